// A customer's documents: add with MD5, list, comment, delete; open under the check-out mark, watch
// the program, store a changed working copy again.

#include "DocTestSupport.h"
#include "core/Digests.h"
#include "core/SqlRoutines.h"
#include "documents/CustomerDocuments.h"
#include "documents/DocumentSession.h"
#include "documents/FileStore.h"
#include "support/Doubles.h"
#include "support/RecordingProgress.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace vyra;
using namespace vyra::test;

namespace {

// Builds test content that the same size and seed reproduce, so an expected value can be made
// afresh instead of kept. Two different seeds differ at each position. The i / 7 term stops the
// pattern repeating every 256 bytes: with seed 3, byte 7 is 3 + 217 + 1 = 221. Consecutive
// 16384-byte chunks therefore differ, and a swapped or repeated chunk would show in a comparison.
QByteArray bytesOf(int size, char seed)
{
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(seed + i * 31 + i / 7);
    return b;
}

}  // namespace

// Runs the document functions and the watcher against a real database, while messages, processes
// and the clock are doubles reached through ts. Most tests store a document with addStored, open
// it through the watcher, change the working copy or the database behind its back, and let
// endProgram play the end of the external program. The outcome is then read from the Fil and
// FilData tables, the recorded messages and the recorded progress. The process double numbers
// started programs from 1, and the tests pass those handles to endProgram.
class TstDocuments : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<RecordingProgress> progress;
    // Fetched from the session at each call, so no reference is kept from one test to the next.
    DocumentWatcher& watcher() { return documentSession().watcher; }

    // A document of customer 7 with the given content, stored under the given name.
    int addStored(const QString& name, const QByteArray& content)
    {
        // The source file is named by a hash and the row renamed afterwards, because stored names
        // under test, such as "../../x" or one of 304 bytes, could not serve as file names here.
        // Progress texts during the first storing therefore show the "kilde-" name, not the stored
        // one.
        const QString path = ts->dir.filePath("kilde-" + QString::number(qHash(name)));
        writeFile(path, content);
        const int id = addDocument(7, path);
        db().exec("UPDATE Fil SET FileName = ? WHERE ID = ?", {name, id});
        return id;
    }
    // NULL (never opened) and '' (released) both come back as an empty string, so comparing with
    // "" accepts either.
    QString mark(int id) { return db().scalar("SELECT ÅpnetAv FROM Fil WHERE ID = ?", {id}).toString(); }
    QString hash(int id) { return db().scalar("SELECT Hash FROM Fil WHERE ID = ?", {id}).toString(); }
    // The IDs in storage order. An unchanged list after a close shows that the chunks were not
    // written anew; single entries let a test damage a chosen chunk.
    QList<qint64> chunkIds(int id)
    {
        QList<qint64> r;
        QSqlQuery q = db().query("SELECT ID FROM FilData WHERE FilID = ? ORDER BY ID", {id});
        while (q.next())
            r << q.value(0).toLongLong();
        return r;
    }
    // The path most recently handed to the process double. It needs at least one opened document,
    // and it moves on when another one is opened.
    QString workingCopy() { return ts->processes->openedDocuments.last(); }
    int lastHandle() { return int(ts->processes->running.size()); }
    // The program ends after a while, and the next tick sees it.
    void endProgram(int handle)
    {
        ts->processes->end(handle);
        ts->clock->current = ts->clock->current.addSecs(30);
        watcher().pass();
    }

private slots:
    // Qt Test calls this before each test function and each data row, so document IDs start from 1
    // again and no mark or message carries over.
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        // startProgramDb returns an empty text on success, otherwise the reason, which becomes the
        // failure message.
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // The apostrophe is deliberate test data: the name is written to the database as owner and
        // as check-out mark, and would break a statement that pasted it in unquoted.
        ts->state.login.AktivBrukerNavn = QStringLiteral("Ola O'Hara");
        ts->state.login.setRight(Right::KanEndreDok, true);
        progress = std::make_unique<RecordingProgress>();
        // Only a bare pointer is passed on; the member keeps the recorder alive for the whole
        // test, and cleanup lets go of it after the database is closed.
        setDocumentProgress(progress.get());
    }
    void cleanup()
    {
        endProgramDb();
        progress.reset();
    }

    void addListCommentAndDelete()
    {
        const QString path = ts->dir.filePath("Tilbud.pdf");
        writeFile(path, bytesOf(20000, 3));
        const int a = addDocument(7, path);
        // Storing the same file twice is allowed and gives two independent documents; b is later
        // used to show that deleting a leaves its twin alone.
        const int b = addDocument(7, path);
        QVERIFY(a > 0 && b > a);
        QVERIFY(ts->messages->shown.isEmpty());
        addStored("Avtale.txt", "avtale");
        QCOMPARE(progress->texts.last(), "kilde-" + QString::number(qHash(QStringLiteral("Avtale.txt")))
                                             + " legges i Basen,  100% overført");

        const QList<DocumentRow> rows = documentsOfCustomer(7);
        // Avtale.txt was stored last but is listed first, so the list goes by name; the two equal
        // names follow in ID order.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].FileName, "Avtale.txt");
        QCOMPARE(rows[1].ID, a);
        QCOMPARE(rows[1].FileName, "Tilbud.pdf");
        QCOMPARE(rows[1].Eier, "Ola O'Hara");
        QCOMPARE(rows[1].FileSize, 20000);
        // The stored date has whole seconds, so the milliseconds are taken off the file's time
        // before comparing: 12:00:05.567 becomes 12:00:05.000.
        QCOMPARE(rows[1].Filedate, QFileInfo(path).lastModified().addMSecs(-QFileInfo(path).lastModified().time().msec()));
        QCOMPARE(hash(a), HashFile(path));
        QCOMPARE(HentFilFraBasen({}, {}, b), bytesOf(20000, 3));
        QVERIFY(documentsOfCustomer(8).isEmpty());

        // Cancel keeps the comment; OK stores what was typed, "|" included.
        QString typed;
        // No input is queued, which the message double treats as a cancelled prompt.
        QVERIFY(!editComment(a, "gammel", &typed));
        QCOMPARE(ts->messages->prompts, QStringList{"Kommentar"});
        ts->messages->inputs.enqueue("Pris | frakt");
        QVERIFY(editComment(a, "gammel", &typed));
        QCOMPARE(typed, "Pris | frakt");
        QCOMPARE(documentsOfCustomer(7)[1].Kommentar, "Pris | frakt");

        const QString question = "Er det sikkert du vil slette dokumentet: Tilbud.pdf fra Basen?";
        ts->messages->answers.enqueue(MsgResult::No);
        QVERIFY(!deleteDocument(a, "Tilbud.pdf", true));
        QCOMPARE(ts->messages->lastText(), question);
        QCOMPARE(ts->messages->shown.last().defaultButton, MsgResult::Yes);
        // With no answer queued the double's reply counts as yes, so this call goes through with
        // the deletion.
        QVERIFY(deleteDocument(a, "Tilbud.pdf", true));
        // The final empty status clears the line once the deletion is over.
        QCOMPARE(progress->statuses.mid(progress->statuses.size() - 2), (QStringList{"Sletter Fil fra Basen (rot)", ""}));
        QCOMPARE(db().scalar("SELECT count(*) FROM Fil WHERE ID = ?", {a}).toInt(), 0);
        QCOMPARE(db().scalar("SELECT count(*) FROM FilData WHERE FilID = ?", {a}).toInt(), 0);
        QCOMPARE(HentFilFraBasen({}, {}, b), bytesOf(20000, 3));
        // Gone already (another workstation deleted it): error 0 and no description.
        QVERIFY(!deleteDocument(a, "Tilbud.pdf", false));
        // The text ends in a space because the error description after the number is empty.
        QCOMPARE(ts->messages->lastText(), "Noe gikk galt ved sletting av: Tilbud.pdf\nFeil: 0 ");
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Warning);

        // Without the right neither the document nor its comment changes; no question is asked.
        ts->state.login.setRight(Right::KanEndreDok, false);
        ts->messages->shown.clear();
        ts->messages->prompts.clear();
        // This empty input must stay unused. Had a prompt come up, '' would have been stored, and
        // the NULL check at the end tells that apart from an untouched comment.
        ts->messages->inputs.enqueue("");
        QVERIFY(!deleteDocument(b, "Tilbud.pdf", false));
        QVERIFY(!editComment(b, "", &typed));
        QCOMPARE(ts->messages->texts(), QStringList(2, "Du har ikke rettighet til å Endre Dokumenter!"));
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Warning);
        QVERIFY(ts->messages->prompts.isEmpty());
        QCOMPARE(HentFilFraBasen({}, {}, b), bytesOf(20000, 3));
        QVERIFY(db().scalar("SELECT Kommentar FROM Fil WHERE ID = ?", {b}).isNull());
    }

    // A comment the database refuses is neither reported stored nor handed to the grid.
    void refusedCommentIsReported()
    {
        const int id = addStored("Plan.pdf", "plan");
        // exec gives a result that tests false when the statement went through, hence the negation
        // here and in the tests below.
        QVERIFY(!db().exec("UPDATE Fil SET Kommentar = 'gammel' WHERE ID = ?", {id}));
        // Has to come after the two steps above, since both addStored and the 'gammel' line update
        // Fil themselves. An empty text means the block is in place.
        QCOMPARE(failStatementsOn(db(), "UPDATE", "Fil"), QString());
        ts->messages->inputs.enqueue("ny");
        // Stays empty when storing fails, so a caller can't show a comment the database does not
        // hold.
        QString typed;
        QVERIFY(!editComment(id, "gammel", &typed));
        QCOMPARE(typed, QString());
        const QString shown = ts->messages->lastText();
        QVERIFY2(shown.startsWith("Det oppstod feil nr: ") && shown.contains("stoppet"), qPrintable(shown));
        // The report names the place and quotes the SQL with its question marks, not with the
        // values bound to them.
        QVERIFY2(shown.endsWith("Feil Oppstod i Modulen/Prosedyren: DokGrid / Kommentar\r\n\r\n"
                                "SQL:UPDATE Fil SET Kommentar = ? WHERE ID = ?"),
                 qPrintable(shown));
        QCOMPARE(documentsOfCustomer(7)[0].Kommentar, "gammel");
    }

    // Both NULL and '' count as free. A mark blocks deletion whoever holds it, the current user
    // included, and then the refusal is shown in place of the question.
    void onlyAFreeDocumentCanBeDeleted_data()
    {
        QTest::addColumn<QVariant>("holder");
        QTest::addColumn<QStringList>("texts");
        const QString question = "Er det sikkert du vil slette dokumentet: Plan.pdf fra Basen?";
        QTest::newRow("never opened") << QVariant() << QStringList{question};
        QTest::newRow("released") << QVariant("") << QStringList{question};
        QTest::newRow("open elsewhere") << QVariant("Kari")
                                        << QStringList{"Dokumentet Plan.pdf er i bruk av: Kari\n"
                                                       "Det kan ikke slettes før det er lukket."};
        QTest::newRow("open here") << QVariant("Ola O'Hara")
                                   << QStringList{"Dokumentet Plan.pdf er i bruk av: Ola O'Hara\n"
                                                  "Det kan ikke slettes før det er lukket."};
    }
    void onlyAFreeDocumentCanBeDeleted()
    {
        QFETCH(QVariant, holder);
        QFETCH(QStringList, texts);
        const int id = addStored("Plan.pdf", bytesOf(20000, 6));
        QVERIFY(!db().exec("UPDATE Fil SET ÅpnetAv = ? WHERE ID = ?", {holder, id}));
        // Queued for the blocked rows too: there it goes unused, and a wrongly asked question
        // would be answered yes and lose the document.
        ts->messages->answers.enqueue(MsgResult::Yes);
        const bool free = holder.toString().isEmpty();
        QCOMPARE(deleteDocument(id, "Plan.pdf", false), free);
        QCOMPARE(ts->messages->texts(), texts);
        QCOMPARE(db().scalar("SELECT count(*) FROM Fil WHERE ID = ?", {id}).toInt(), free ? 0 : 1);
        // A document that can't be found reads as a single zero byte, not as an empty array.
        QCOMPARE(HentFilFraBasen({}, {}, id), free ? QByteArray(1, '\0') : bytesOf(20000, 6));
    }

    // The trigger blocks only the delete on Fil. The 40000 bytes lie in three chunks in FilData,
    // and reading them all back shows that the row and its chunks go together or not at all.
    void failedDeleteKeepsChunksAndRow()
    {
        const int id = addStored("a.txt", bytesOf(40000, 1));
        // SQLite takes the trigger body inline, while PostgreSQL needs a function created first
        // for the trigger to call.
        if (db().engine() == Engine::Sqlite) {
            QVERIFY(!db().exec("CREATE TRIGGER NoDelete BEFORE DELETE ON Fil BEGIN SELECT RAISE(ABORT, 'nei'); END"));
        } else {
            QVERIFY(!db().exec("CREATE FUNCTION no_delete() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'nei'; END $$ "
                               "LANGUAGE plpgsql"));
            QVERIFY(!db().exec("CREATE TRIGGER no_delete BEFORE DELETE ON Fil FOR EACH ROW EXECUTE FUNCTION no_delete()"));
        }
        QVERIFY(!deleteDocument(id, "a.txt", false));
        QVERIFY(ts->messages->lastText().startsWith("Noe gikk galt ved sletting av: a.txt\nFeil: "));
        QCOMPARE(HentFilFraBasen({}, {}, id), bytesOf(40000, 1));
    }

    // Four groups of three digits with their three separating spaces: unused digits vanish but the
    // separators stay. 512 gets three leading spaces, 1234 gets two, and zero shows only the three
    // spaces. Digits beyond twelve join the first group, so nothing is cut off.
    void fileSizeFormat_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0) << "   ";
        QTest::newRow("small") << qint64(512) << "   512";
        QTest::newRow("thousands") << qint64(1234) << "  1 234";
        QTest::newRow("millions") << qint64(52428800) << " 52 428 800";
        QTest::newRow("full") << qint64(123456789012) << "123 456 789 012";
        QTest::newRow("beyond the pattern") << qint64(1234567890123) << "1234 567 890 123";
    }
    void fileSizeFormat()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(formatFileSize(bytes), shown);
    }

    void openMarksAndAnUnchangedCloseClears()
    {
        const QByteArray content = bytesOf(30000, 5);
        const int id = addStored("Rapport.odt", content);
        // Kept for comparison after the close: the same IDs mean the content was not stored again.
        const QList<qint64> chunks = chunkIds(id);
        QSignalSpy marked(&watcher(), &DocumentWatcher::marked);
        QSignalSpy freed(&watcher(), &DocumentWatcher::freed);

        QCOMPARE(watcher().open(id, "Rapport.odt", DocumentWindow::Office), OpenResult::Opened);
        QCOMPARE(mark(id), "Ola O'Hara");
        QCOMPARE(marked.size(), 1);
        // Each document gets a folder named by its ID, so equal names belonging to different
        // documents do not collide.
        QCOMPARE(workingCopy(), privateTempFolder() + "/" + QString::number(id) + "/Rapport.odt");
        QCOMPARE(readFile(workingCopy()), content);
        QVERIFY(progress->statuses.contains("Laster fil til lokal mappe (rot)"));
        QVERIFY(watcher().Timer1.isActive());
        QCOMPARE(watcher().Timer1.interval(), 1000);

        // Still running: nothing changes.
        watcher().pass();
        QCOMPARE(mark(id), "Ola O'Hara");
        endProgram(1);
        QCOMPARE(mark(id), "");
        QCOMPARE(chunkIds(id), chunks);
        QCOMPARE(freed.size(), 1);
        QCOMPARE(freed[0][0].toInt(), id);
        // The timer runs only while something is watched and stops with the last document.
        QVERIFY(!watcher().Timer1.isActive());
        QVERIFY(watcher().OpenDocuments.isEmpty());

        // Opened again, the unchanged copy serves without a transfer.
        progress->statuses.clear();
        QCOMPARE(watcher().open(id, "Rapport.odt", DocumentWindow::Office), OpenResult::Opened);
        QVERIFY(!progress->statuses.contains("Laster fil til lokal mappe (rot)"));
        endProgram(2);
        // A copy that differs from the stored content is replaced by it.
        writeFile(workingCopy(), "rester fra en gammel kjøring");
        QCOMPARE(watcher().open(id, "Rapport.odt", DocumentWindow::Office), OpenResult::Opened);
        QCOMPARE(readFile(workingCopy()), content);
    }

    void anEditedCloseStoresTheNewContent()
    {
        const int id = addStored("Tegning.dwg", bytesOf(20000, 2));
        // Read before the edit, because storing again replaces content, hash and size but keeps
        // the original file date.
        const QVariant filedate = db().scalar("SELECT Filedate FROM Fil WHERE ID = ?", {id});
        QCOMPARE(watcher().open(id, "Tegning.dwg", DocumentWindow::Technician), OpenResult::Opened);
        const QByteArray edited = bytesOf(40960, 9);
        writeFile(workingCopy(), edited);
        progress->texts.clear();
        endProgram(1);
        QCOMPARE(mark(id), "");
        QCOMPARE(HentFilFraBasen({}, {}, id), edited);
        // 40960 bytes make chunks of 16384, 16384 and 8192, replacing the two chunks of the first
        // 20000 bytes. Progress after each chunk is 16384 / 40960 = 40%, then 80%, then 100%.
        QCOMPARE(chunkIds(id).size(), 3);
        QCOMPARE(hash(id), HashBytes(edited));
        QCOMPARE(db().scalar("SELECT FileSize FROM Fil WHERE ID = ?", {id}).toInt(), 40960);
        QCOMPARE(db().scalar("SELECT Filedate FROM Fil WHERE ID = ?", {id}), filedate);
        QCOMPARE(progress->texts, (QStringList{"Tegning.dwg legges i Basen,  40% overført",
                                               "Tegning.dwg legges i Basen,  80% overført",
                                               "Tegning.dwg legges i Basen,  100% overført"}));
        // The working copy carries no execute permission for owner, group or others.
        QCOMPARE(QFile::permissions(workingCopy()) & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }

    // Only a supervisor in the office window is offered the release; the same right in the
    // technician window gets the plain refusal.
    void aDocumentInUse_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("markAfter");
        QTest::addColumn<QString>("text");
        const QString refusal = "Filen er allerede i bruk av: Kari";
        const QString question = refusal + "\nØnsker du å gjøre filen tilgjengelig igjen?";
        QTest::newRow("office user") << int(DocumentWindow::Office) << false << int(MsgResult::Ok)
                                     << int(OpenResult::InUse) << "Kari" << refusal;
        QTest::newRow("technician supervisor") << int(DocumentWindow::Technician) << true << int(MsgResult::Ok)
                                               << int(OpenResult::InUse) << "Kari" << refusal;
        QTest::newRow("office supervisor releases") << int(DocumentWindow::Office) << true << int(MsgResult::Yes)
                                                    << int(OpenResult::Released) << "" << question;
        // Released is returned for a no as well: it says that the question was put, not that the
        // mark is gone. The mark itself has to be read to know.
        QTest::newRow("office supervisor keeps") << int(DocumentWindow::Office) << true << int(MsgResult::No)
                                                 << int(OpenResult::Released) << "Kari" << question;
    }
    void aDocumentInUse()
    {
        QFETCH(int, window);
        QFETCH(bool, supervisor);
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(QString, markAfter);
        QFETCH(QString, text);
        const int id = addStored("Plan.pdf", "plan");
        db().exec("UPDATE Fil SET ÅpnetAv = 'Kari' WHERE ID = ?", {id});
        ts->state.login.setRight(Right::Supervisor, supervisor);
        ts->messages->answers.enqueue(MsgResult(answer));
        QCOMPARE(int(watcher().open(id, "Plan.pdf", DocumentWindow(window))), result);
        QCOMPARE(ts->messages->texts(), QStringList{text});
        QCOMPARE(mark(id), markAfter);
        // Releasing does not open the document; that takes a new call to open.
        QVERIFY(ts->processes->openedDocuments.isEmpty());
        // Checked in one direction only: if checkFree says yes, the mark must be empty.
        QVERIFY(!watcher().checkFree(id) || markAfter.isEmpty());
    }

    // Only the last part of a stored name is used for the working copy, with backslashes counted
    // as separators too. A name that leaves nothing usable, such as "..", becomes "Dokument"
    // followed by the ID.
    void storedNamesStayInThePrivateFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::newRow("up and out") << "../../x" << "x";
        QTest::newRow("absolute") << "/etc/x" << "x";
        QTest::newRow("backslashes") << "..\\..\\x" << "x";
        QTest::newRow("dot dot") << ".." << "Dokument1";
    }
    void storedNamesStayInThePrivateFolder()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        // One level down, so that "../../x" from the private folder lands in this test's own folder.
        QVERIFY(QDir(ts->dir.path()).mkpath("temp"));
        // Set before opening, since the private folder is placed under this path.
        ts->state.TempMappe = ts->dir.filePath("temp") + '/';
        const int id = addStored(stored, "innhold");
        // The expected folder and the name "Dokument1" both build on this ID.
        QCOMPARE(id, 1);
        QCOMPARE(watcher().open(id, stored, DocumentWindow::Office), OpenResult::Opened);
        const QString expected = privateTempFolder() + "/1/" + name;
        QCOMPARE(workingCopy(), expected);
        QCOMPARE(readFile(expected), QByteArray("innhold"));
        // Proves that the next check looks in the right place: an unfiltered "../../x" would have
        // landed exactly at this path.
        QCOMPARE(QFileInfo(QDir(privateTempFolder()).filePath("../../x")).absoluteFilePath(), ts->dir.filePath("x"));
        QVERIFY(!QFile::exists(ts->dir.filePath("x")));
    }

    // Storing again is all or nothing: when the chunk inserts fail, content, hash and size all
    // stay as they were, and the user is told where the edited file lies. The document remains
    // marked and watched, so a later close can store the same edits.
    void aFailureWhileStoringAgainKeepsTheOldContent()
    {
        const QByteArray original = bytesOf(40000, 4);
        const int id = addStored("Liste.xlsx", original);
        const QString oldHash = hash(id);
        QCOMPARE(watcher().open(id, "Liste.xlsx", DocumentWindow::Office), OpenResult::Opened);
        const QByteArray edited = bytesOf(50000, 8);
        writeFile(workingCopy(), edited);
        // Must follow addStored, which inserts chunks itself.
        QVERIFY(!failChunkInsertsAfter(db(), 1));
        endProgram(1);
        QVERIFY(ts->messages->lastText().startsWith("Greide ikke lagre endringene i Liste.xlsx i Basen!\nFeil: "));
        QVERIFY(ts->messages->lastText().endsWith("\nDen endrede filen er tatt vare på i: " + workingCopy()));
        QCOMPARE(HentFilFraBasen({}, {}, id), original);
        QCOMPARE(hash(id), oldHash);
        QCOMPARE(db().scalar("SELECT FileSize FROM Fil WHERE ID = ?", {id}).toInt(), 40000);
        // The edits stay in the copy under the mark until the user closes the document in VYRA.
        QCOMPARE(mark(id), "Ola O'Hara");
        QVERIFY(watcher().isWatched(id));
        QVERIFY(!stopFailingChunkInserts(db()));
        // The program has already ended; close makes a new attempt to store, and only its success
        // clears the mark.
        QVERIFY(watcher().close(id));
        QCOMPARE(HentFilFraBasen({}, {}, id), edited);
        QCOMPARE(hash(id), HashBytes(edited));
        QCOMPARE(mark(id), "");
        QVERIFY(watcher().OpenDocuments.isEmpty());
    }

    void editsOfADocumentDeletedMeanwhileAreKept()
    {
        const int id = addStored("Avtale.odt", bytesOf(20000, 7));
        QCOMPARE(watcher().open(id, "Avtale.odt", DocumentWindow::Office), OpenResult::Opened);
        const QByteArray edited = bytesOf(30000, 3);
        writeFile(workingCopy(), edited);
        // A supervisor releases it and deletes it while its program still runs.
        QVERIFY(!db().exec("UPDATE Fil SET ÅpnetAv = '' WHERE ID = ?", {id}));
        ts->messages->answers.enqueue(MsgResult::Yes);
        QVERIFY(deleteDocument(id, "Avtale.odt", false));
        // Drops the deletion question, so that only the text from the close is compared.
        ts->messages->shown.clear();
        endProgram(1);
        QCOMPARE(ts->messages->texts(),
                 QStringList{"Dokumentet Avtale.odt finnes ikke lenger i Basen!\nDen endrede filen er tatt vare på i: "
                             + workingCopy()});
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Warning);
        QCOMPARE(readFile(workingCopy()), edited);
        // Unlike a failed storing, there is no row left to try again with, so the watch ends. The
        // edits live on in the working copy, and no new row is made for them.
        QVERIFY(watcher().OpenDocuments.isEmpty());
        QCOMPARE(db().scalar("SELECT count(*) FROM Fil").toInt(), 0);
    }

    void aProgramThatHandsTheDocumentOn()
    {
        const int id = addStored("Notat.odt", "første");
        QCOMPARE(watcher().open(id, "Notat.odt", DocumentWindow::Office), OpenResult::Opened);
        // The launcher ends at once: a running instance has the document now.
        ts->processes->end(1);
        watcher().pass();
        QCOMPARE(mark(id), "Ola O'Hara");
        QVERIFY(watcher().Timer1.isActive());
        // Saved in that instance: stored again, still marked.
        writeFile(workingCopy(), "andre versjon");
        // Pushes the modification time ahead, so the change shows even if both writes fall within
        // the same clock step.
        QFile(workingCopy()).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
        watcher().pass();
        QCOMPARE(HentFilFraBasen({}, {}, id), QByteArray("andre versjon"));
        QCOMPARE(mark(id), "Ola O'Hara");
        // A double-click on it asks whether the user is done with it.
        ts->messages->answers.enqueue(MsgResult::No);
        QCOMPARE(watcher().open(id, "Notat.odt", DocumentWindow::Office), OpenResult::Kept);
        QCOMPARE(ts->messages->lastText(), "Dokumentet er fortsatt åpent: Notat.odt\nEr du ferdig med dokumentet?");
        // Nothing is queued this time, which counts as yes: the document is closed and not opened
        // again.
        QCOMPARE(watcher().open(id, "Notat.odt", DocumentWindow::Office), OpenResult::Closed);
        QCOMPARE(mark(id), "");
        QVERIFY(!watcher().Timer1.isActive());
        QVERIFY(watcher().OpenDocuments.isEmpty());
    }

    void twoDocumentsKeepTheTimerUntilBothEnd()
    {
        const int a = addStored("a.txt", "a");
        const int b = addStored("b.txt", "b");
        QCOMPARE(watcher().open(a, "a.txt", DocumentWindow::Office), OpenResult::Opened);
        QCOMPARE(watcher().open(b, "b.txt", DocumentWindow::Office), OpenResult::Opened);
        // The programs end in the reverse order of their start. The clock moves for both
        // documents, but a keeps its mark because its own program still runs.
        endProgram(2);
        QCOMPARE(mark(a), "Ola O'Hara");
        QCOMPARE(mark(b), "");
        QVERIFY(watcher().Timer1.isActive());
        // An ended document stays in the list until the last one is done, so the size is not the
        // number of documents still open.
        QCOMPARE(watcher().OpenDocuments.size(), 2);
        endProgram(1);
        QVERIFY(!watcher().Timer1.isActive());
        QVERIFY(watcher().OpenDocuments.isEmpty());
    }

    void onlyPlainFilesAreStored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("device without end") << "device";
        QTest::newRow("pipe without writer") << "fifo";
        QTest::newRow("folder") << "folder";
    }
    // The kind of file has to be settled before any reading: /dev/zero never reaches an end, and
    // opening a pipe for reading normally waits for a writer. A mistake here would show as a
    // hanging test rather than a failed one. addDocument answers 0 when nothing was stored.
    void onlyPlainFilesAreStored()
    {
        QFETCH(QString, kind);
        QString path = "/dev/zero";
        if (kind == "fifo") {
            path = ts->dir.filePath("rør");
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "folder") {
            path = ts->dir.path();
        }
        QCOMPARE(addDocument(7, path), 0);
        QCOMPARE(ts->messages->texts(), QStringList{"Greide ikke lagre filen!"});
        QCOMPARE(db().scalar("SELECT count(*) FROM Fil").toInt(), 0);
    }

    void aCopyNotFetchedWholeIsNeitherOpenedNorMarked_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a chunk lost") << "chunk";
        QTest::newRow("content changed in the base") << "content";
        QTest::newRow("target folder unwritable") << "folder";
    }
    // A fetch that falls short must leave no trace: no program started, no mark, nothing watched
    // and the timer off, but always a message.
    void aCopyNotFetchedWholeIsNeitherOpenedNorMarked()
    {
        QFETCH(QString, damage);
        const int id = addStored("Avtale.pdf", bytesOf(40000, 3));
        const QString folder = privateTempFolder() + "/" + QString::number(id);
        // The 40000 bytes lie in three chunks. Losing the middle one changes the length, while the
        // replacement for the first has the same 16384 bytes in size, so only the content gives it
        // away. In the last case a folder occupies the path where the copy should be written.
        if (damage == "chunk")
            QVERIFY(!db().exec("DELETE FROM FilData WHERE ID = ?", {chunkIds(id).at(1)}));
        else if (damage == "content")
            QVERIFY(!db().exec("UPDATE FilData SET Data = ? WHERE ID = ?", {bytesOf(16384, 9), chunkIds(id).at(0)}));
        else  // a file where the working folder's document would go
            QVERIFY(QDir().mkpath(folder + "/Avtale.pdf"));
        QCOMPARE(watcher().open(id, "Avtale.pdf", DocumentWindow::Office), OpenResult::Failed);
        QVERIFY(ts->processes->openedDocuments.isEmpty());
        QCOMPARE(mark(id), "");
        QVERIFY(watcher().OpenDocuments.isEmpty());
        QVERIFY(!watcher().Timer1.isActive());
        QVERIFY(!ts->messages->texts().isEmpty());
        // The folder case is left out because its obstacle exists at that path by design, and the
        // trouble there lies in writing, not in reading the database.
        if (damage != "folder") {
            QVERIFY2(ts->messages->lastText().startsWith("Kunne ikke lese filen fra databasen:\n  "),
                     qPrintable(ts->messages->lastText()));
            QVERIFY(!QFile::exists(folder + "/Avtale.pdf"));
        }
    }

    // A stored picture (a logo) read with a chunk missing or changed reads as no picture, never as
    // part of one.
    void aPictureNotReadWholeReadsAsNone_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("whole") << "";
        QTest::newRow("a chunk lost") << "chunk";
        QTest::newRow("the last chunk lost") << "last";
        QTest::newRow("content changed in the base") << "content";
    }
    // The same picture is read by field name, by file name and by ID, and all three ways must
    // agree. Losing the last chunk leaves a well-formed beginning with no gap in it, so a reader
    // that merely joined the chunks would return part of a picture.
    void aPictureNotReadWholeReadsAsNone()
    {
        QFETCH(QString, damage);
        const QByteArray bilde = bytesOf(40000, 5);
        const int id = addStored("logo.png", bilde);
        QVERIFY(!db().exec("UPDATE Fil SET FeltNavn = 'Logo2' WHERE ID = ?", {id}));
        const QList<qint64> chunks = chunkIds(id);
        if (damage == "chunk")
            QVERIFY(!db().exec("DELETE FROM FilData WHERE ID = ?", {chunks.at(1)}));
        else if (damage == "last")
            QVERIFY(!db().exec("DELETE FROM FilData WHERE ID = ?", {chunks.last()}));
        else if (damage == "content")
            QVERIFY(!db().exec("UPDATE FilData SET Data = ? WHERE ID = ?", {bytesOf(16384, 9), chunks.at(0)}));
        // A single zero byte is the answer for no picture.
        const QByteArray forventet = damage.isEmpty() ? bilde : QByteArray(1, '\0');
        QCOMPARE(HentFilFraBasen({}, "Logo2", 0), forventet);
        QCOMPARE(HentFilFraBasen("logo.png", {}, 0), forventet);
        QCOMPARE(HentFilFraBasen({}, {}, id), forventet);
    }

    void longNamesFitTheFileSystem_data()
    {
        // 255 bytes is the limit of a name; the copy is written under the name and a short suffix.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("local");
        // 236 letters, which together with ".txt" make the 240 bytes that are kept.
        const QString a240 = QString(236, 'a');
        QTest::newRow("240 bytes stay") << a240 + ".txt" << a240 + ".txt";
        QTest::newRow("241 bytes lose the stem's end") << a240 + "b.txt" << a240 + ".txt";
        // The type is kept and the stem shortened by whole letters: ".odt" leaves 236 bytes, room
        // for 118 letters of two bytes. With four-byte letters the same 236 bytes hold 59.
        QTest::newRow("two-byte letters cut whole") << QString(150, QChar(0xe6)) + ".odt" << QString(118, QChar(0xe6)) + ".odt";
        QTest::newRow("four-byte letters cut whole")
            << QString::fromUcs4(std::u32string(70, U'\U0001F600').c_str()) + ".txt"
            << QString::fromUcs4(std::u32string(59, U'\U0001F600').c_str()) + ".txt";
        QTest::newRow("no type") << QString(255, 'c') << QString(240, 'c');
    }
    void longNamesFitTheFileSystem()
    {
        QFETCH(QString, name);
        QFETCH(QString, local);
        const int id = addStored(name, "innhold");
        QCOMPARE(watcher().open(id, name, DocumentWindow::Office), OpenResult::Opened);
        QCOMPARE(QFileInfo(workingCopy()).fileName(), local);
        QCOMPARE(readFile(workingCopy()), QByteArray("innhold"));
        QCOMPARE(mark(id), "Ola O'Hara");
    }

    // A file is turned down for its name or for its content. "oppstart.sh" has no "#!" line and is
    // caught by its type, while the two in disguise have harmless names and are caught by their
    // first bytes. The row with 0 stands for a start that was tried but found no program.
    void programsThatCannotOrMayNotStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QString>("text");
        const QString runs = "\nFeil nr: 5 Filtypen kan kjøre programkode og startes ikke.";
        QTest::newRow("shell script") << "oppstart.sh" << QByteArray("echo hei\n") << -1 << runs;
        QTest::newRow("desktop entry") << "snarvei.desktop" << QByteArray("[Desktop Entry]\nExec=rm -rf ~\n") << -1 << runs;
        // The literal is split after \x7f because the E of ELF would otherwise be read as another
        // hex digit. The explicit length 7 covers that byte, the three letters and the three bytes
        // after them.
        QTest::newRow("program in disguise") << "bilde.jpg" << QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(200, '\0')
                                             << -1 << runs;
        QTest::newRow("script in disguise") << "notat.txt" << QByteArray("#!/bin/sh\nrm -rf ~\n") << -1 << runs;
        QTest::newRow("java web start") << "start.jnlp" << QByteArray("<jnlp codebase=\"http://x\"/>") << -1 << runs;
        QTest::newRow("debian package") << "pakke.deb" << QByteArray("!<arch>\ndebian-binary   ") << -1 << runs;
        QTest::newRow("rpm package") << "pakke.rpm" << QByteArray("\xed\xab\xee\xdb", 4) << -1 << runs;
        QTest::newRow("flatpak reference") << "app.flatpakref" << QByteArray("[Flatpak Ref]\nName=x\n") << -1 << runs;
        QTest::newRow("no program for it") << "data.xyz" << QByteArray("data") << 0
                                           << "\nFeil nr: 1155 Ingen program er knyttet til denne filtypen.";
    }
    void programsThatCannotOrMayNotStart()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, handle);
        QFETCH(QString, text);
        const int id = addStored(name, content);
        ts->processes->openDocumentResult = handle;
        QCOMPARE(watcher().open(id, name, DocumentWindow::Office), OpenResult::Failed);
        const QString path = privateTempFolder() + "/" + QString::number(id) + "/" + name;
        QCOMPARE(ts->messages->texts(), QStringList{"Greide ikke starte prammet for filen: " + path + text});
        // Rows with -1 leave no opening recorded; the row with 0 records one attempt.
        QCOMPARE(ts->processes->openedDocuments.size(), handle == 0 ? 1 : 0);
        // A failed start must not leave the document checked out, or others would be locked out of
        // a file nobody has open.
        QCOMPARE(mark(id), "");
        QVERIFY(watcher().OpenDocuments.isEmpty());
        QCOMPARE(QFile::permissions(path) & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }
};

// Supplies main with an application object. The moc include after it is needed because the
// Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TstDocuments)
#include "tst_documents.moc"
