// The documents tab's grid in the office and the technician window, driven by real mouse and key
// events on the offscreen platform.

#include "DocTestSupport.h"
#include "core/NorwegianLocale.h"
#include "core/SqlRoutines.h"
#include "core/Wait.h"
#include "support/ReadFailure.h"
#include "support/StatementSeam.h"
#include "core/db/PgBinary.h"
#include "documents/CustomerDocuments.h"
#include "documents/DocumentGrid.h"
#include "documents/DocumentSession.h"
#include "documents/StatusAreaProgress.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/PgServers.h"
#include "support/ProgramFixture.h"
#include "support/RecordingProgress.h"
#include "support/WaitWindowWatch.h"
#include "support/XKeys.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

#include <sys/socket.h>

using namespace vyra;
using namespace vyra::test;

class TstDocumentGrid : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<QTableWidget> table;
    std::unique_ptr<DocumentGrid> grid;

    int add(const QString& name, const QByteArray& content, int kundeId = 7)
    {
        return addDocument(kundeId, writeFile(ts->dir.filePath(name), content));
    }
    void make(DocumentWindow w)
    {
        table = std::make_unique<QTableWidget>();
        table->resize(1200, 300);
        grid = std::make_unique<DocumentGrid>(table.get(), w);
        for (int c = 0; c < table->columnCount(); ++c)
            if (c > 0 || w == DocumentWindow::Technician)
                table->setColumnWidth(c, 150);
        table->show();
        QVERIFY(QTest::qWaitForWindowExposed(table.get()));
    }
    QStringList row(int r)
    {
        QStringList out;
        for (int c = 0; c < table->columnCount(); ++c)
            out << (table->item(r, c) ? table->item(r, c)->text() : QString());
        return out;
    }
    void doubleClickOn(int r, int c)
    {
        const QRect cell = table->visualRect(table->model()->index(r, c));
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString mark(int id) { return db().scalar("SELECT ÅpnetAv FROM Fil WHERE ID = ?", {id}).toString(); }

private slots:
    void init()
    {
        useNorwegianLocale();  // as the program does at start-up, whatever the machine's locale
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        ts->state.login.AktivBrukerNavn = QStringLiteral("Ola");
        ts->state.login.setRight(Right::KanEndreDok, true);
    }
    void cleanup()
    {
        grid.reset();
        table.reset();
        endProgramDb();
    }

    void officeGrid()
    {
        const int b = add("b.txt", QByteArray(1234, 'b'));
        const int a = add("a.pdf", "a");
        add("annen kunde.txt", "x", 8);
        make(DocumentWindow::Office);
        grid->fill(7);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "Dokument Navn");
        QCOMPARE(table->columnWidth(0), 0);
        QStringList first = row(0);
        first[4] = "dato";
        QCOMPARE(first, (QStringList{QString::number(a), "Ola", "", "a.pdf", "dato", "   1", ""}));
        QCOMPARE(row(1)[5], "  1 234");

        // The owner column edits the comment too.
        ts->messages->inputs.enqueue("Kontrakt");
        doubleClickOn(1, 1);
        QCOMPARE(ts->messages->prompts, QStringList{"Kommentar"});
        QCOMPARE(row(1)[2], "Kontrakt");
        QCOMPARE(db().scalar("SELECT Kommentar FROM Fil WHERE ID = ?", {b}).toString(), "Kontrakt");

        // Further right it opens; the mark shows in the row until the program ends.
        doubleClickOn(1, 3);
        QCOMPARE(ts->processes->openedDocuments, QStringList{privateTempFolder() + "/" + QString::number(b) + "/b.txt"});
        QCOMPARE(row(1)[6], "Ola");
        ts->processes->end(1);
        ts->clock->current = ts->clock->current.addSecs(30);
        documentSession().watcher.pass();
        QCOMPARE(row(1)[6], "");

        // A supervisor releases another user's document and the cell empties.
        db().exec("UPDATE Fil SET ÅpnetAv = 'Kari' WHERE ID = ?", {a});
        grid->fill(7);
        QCOMPARE(row(0)[6], "Kari");
        ts->state.login.setRight(Right::Supervisor, true);
        doubleClickOn(0, 4);
        QCOMPARE(ts->messages->lastText(), "Filen er allerede i bruk av: Kari\nØnsker du å gjøre filen tilgjengelig igjen?");
        QCOMPARE(row(0)[6], "");
        QCOMPARE(mark(a), "");

        table->setCurrentCell(0, 3);
        xKeyClick(table.get(), Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), "Er det sikkert du vil slette dokumentet: a.pdf fra Basen?");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(row(0)[3], "b.txt");

        // Adding shows its progress in the status area, which rests again afterwards.
        QWidget area;
        auto* bar = new QProgressBar(&area);
        auto* label6 = new QLabel(&area);
        auto* label7 = new QLabel(&area);
        StatusAreaProgress status(bar, label6, label7);
        setDocumentProgress(&status);
        ts->files->answers.enqueue(ts->dir.filePath("a.pdf"));
        grid->addDocument(7);
        setDocumentProgress(nullptr);
        QCOMPARE(label6->text(), QString());
        QCOMPARE(label7->text(), QString());
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(label6->palette().color(QPalette::Window), status.NormalLabelColor);
        status.setStatus("Lagrer fil i Basen", true);
        QCOMPARE(label6->palette().color(QPalette::Window), QColor(Qt::red));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(ts->files->captions, QStringList{QString()});
    }

    // A file's date reads in both windows as every list writes a date, whatever the machine's
    // locale: the time only when it is not midnight, seconds only when there are any.
    void fileDateAsTheListsWriteDates_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with seconds") << QVariant(QDateTime(QDate(2026, 12, 16), QTime(12, 24, 5))) << "16.12.2026 12:24:05";
        QTest::newRow("whole minute") << QVariant(QDateTime(QDate(2026, 12, 31), QTime(7, 5))) << "31.12.2026 07:05";
        QTest::newRow("midnight") << QVariant(QDateTime(QDate(2027, 1, 1), QTime(0, 0))) << "01.01.2027";
        QTest::newRow("no date") << QVariant(QMetaType(QMetaType::QDateTime)) << "";
    }

    void fileDateAsTheListsWriteDates()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        const int id = add("a.pdf", "a");
        QVERIFY(!db().exec("UPDATE Fil SET Filedate = ? WHERE ID = ?", {stored, id}));
        for (const auto& [window, column] : {std::pair{DocumentWindow::Office, 4}, std::pair{DocumentWindow::Technician, 3}}) {
            make(window);
            grid->fill(7);
            QCOMPARE(table->rowCount(), 1);
            QCOMPARE(row(0)[column], shown);
            grid.reset();
            table.reset();
        }
    }

    void technicianGrid()
    {
        const int id = add("plan.pdf", "plan");
        make(DocumentWindow::Technician);
        grid->addDocument(0);
        QCOMPARE(ts->messages->texts(), QStringList{"Kunde ikke definert!"});

        grid->fill(7);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->horizontalHeaderItem(5)->text(), "Åpnet Av:");
        QCOMPARE(row(0).mid(0, 3), (QStringList{QString::number(id), "", "plan.pdf"}));
        // Listed once per work order: another document shows only after invalidate().
        add("tillegg.txt", "t");
        grid->fill(7);
        QCOMPARE(table->rowCount(), 1);
        grid->invalidate();
        grid->fill(7);
        QCOMPARE(table->rowCount(), 2);

        // The number column edits the comment, but not of a document in use.
        db().exec("UPDATE Fil SET ÅpnetAv = 'Kari' WHERE ID = ?", {id});
        ts->state.login.setRight(Right::Supervisor, true);
        ts->messages->inputs.enqueue("ny");
        doubleClickOn(0, 0);
        QCOMPARE(ts->messages->lastText(), "Filen er allerede i bruk av: Kari");
        QVERIFY(ts->messages->prompts.isEmpty());
        db().exec("UPDATE Fil SET ÅpnetAv = NULL WHERE ID = ?", {id});
        doubleClickOn(0, 0);
        QCOMPARE(row(0)[1], "ny");
        // Opening leaves the technician grid as its last filling showed it.
        doubleClickOn(0, 2);
        QCOMPARE(mark(id), "Ola");
        QCOMPARE(row(0)[5], "");
    }

    // The document's mark that cannot be read is no answer: opening in the office window and the
    // technician's comment say that the read failed and why (the server stopped, the session ended
    // by the server while the read waits, "Avbryt"), never that the document is gone or free. Nothing
    // is opened, marked or written; once the server answers the same action goes through.
    void unreadMarkIsNoAnswer_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("feil");
        // "tatt imellom": another desk takes the document between the check and the take, and the
        // holder is then read: named as read, or the read's failure told, never an empty name.
        for (const char* handling : {"åpne på kontoret", "kommentar hos teknikeren", "tatt imellom"})
            for (const char* feil : {"ingen feil", "server stoppet", "forbindelsen brutt", "Avbryt"})
                QTest::addRow("%s, %s", handling, feil) << QString(handling) << QString(feil);
    }

    void unreadMarkIsNoAnswer()
    {
        QFETCH(QString, handling);
        QFETCH(QString, feil);
        const bool feiler = feil != "ingen feil";
        if (feiler && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
        const bool imellom = handling == "tatt imellom";
        const bool åpne = handling == "åpne på kontoret" || imellom;
        const int id = add("plan.pdf", "plan");
        make(åpne ? DocumentWindow::Office : DocumentWindow::Technician);
        grid->fill(7);
        QCOMPARE(table->rowCount(), 1);
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        if (imellom) {
            std::unique_ptr<Db> kari = pdb->connect();
            QVERIFY(kari);
            const auto ta = [&] {
                QVERIFY(!kari->exec("UPDATE Fil SET ÅpnetAv = 'Kari' WHERE ID = ?", {id}));
            };
            std::optional<ReadFailsAt> underveis;
            std::optional<ChangeBetweenStatements> uten;
            const QString markering = "UPDATE Fil SET ÅpnetAv = ? WHERE ID = ? AND";
            if (feiler)
                underveis.emplace(db(), *annen, feil, "Fil", "SELECT ÅpnetAv FROM Fil", markering, ta);
            else
                uten.emplace(ChangeBetweenStatements::at(markering), ta);
            doubleClickOn(0, 3);
            if (underveis) {
                QVERIFY(underveis->failure);
                QCOMPARE(underveis->failure->error(), QString());
                QCOMPARE(underveis->released, QString());
                QCOMPARE(ts->messages->texts(), QStringList{underveis->failure->message()});
                if (feil != "server stoppet")
                    QCOMPARE(underveis->failure->waitText(), QString("Venter på databaseserveren ..."));
            } else {
                QVERIFY(uten->done());
                QCOMPARE(ts->messages->texts(), QStringList{"Filen er allerede i bruk av: Kari"});
            }
            QVERIFY(!Wait::current());
            QCOMPARE(ts->processes->openedDocuments, QStringList());
            QCOMPARE(annen->scalar("SELECT ÅpnetAv FROM Fil WHERE ID = ?", {id}).toString(), QString("Kari"));
            return;
        }
        const QString kopi = privateTempFolder() + "/" + QString::number(id) + "/plan.pdf";
        const auto gjør = [&] {
            ts->messages->inputs.enqueue("ny");
            doubleClickOn(0, åpne ? 3 : 0);
        };

        bool holdt = false;
        const auto slipp = qScopeGuard([&] {
            if (holdt)
                annen->rollback();
        });
        std::optional<SessionsRefused> økter;
        std::optional<WaitWindowWatch> vindu;
        if (feil == "server stoppet") {
            økter.emplace(db().params().database);
            QCOMPARE(økter->refuse(true), QString());
            QCOMPARE(endServerSession(db(), *annen), QString());
        } else if (feiler) {
            DbBounds grenser;
            grenser.answerWindowAfterMs = 200;
            grenser.silenceMs = 10000;
            db().setBounds(grenser);
            const int pid = db().scalar("SELECT pg_backend_pid()").toInt();
            QVERIFY(annen->transaction());
            holdt = true;
            QVERIFY(!annen->exec("LOCK TABLE Fil IN ACCESS EXCLUSIVE MODE"));
            // Held until the user's stop has ended the wait: an answer that comes before is one.
            vindu.emplace([&, pid](Wait& wait) {
                if (feil == "Avbryt") {
                    wait.cmdAvbryt->click();
                    return;
                }
                (void)annen->scalar("SELECT pg_terminate_backend(?, 10000)", {pid});
                annen->rollback();
                holdt = false;
            });
        }
        gjør();
        if (holdt) {
            annen->rollback();
            holdt = false;
        }
        if (feiler) {
            QCOMPARE(ts->messages->texts(),
                     QStringList{feil == "Avbryt" ? "Du avbrøt ventingen på databaseserveren, så dataene ble ikke lest."
                                                  : "Forbindelsen til databasen ble brutt, så dataene kunne ikke leses."});
            if (vindu)
                QCOMPARE(vindu->text, QString("Venter på databaseserveren ..."));
            QVERIFY(!Wait::current());
            QVERIFY(ts->messages->prompts.isEmpty());
            QCOMPARE(ts->processes->openedDocuments, QStringList());
            QCOMPARE(annen->scalar("SELECT COALESCE(ÅpnetAv, '') || '|' || COALESCE(Kommentar, '') FROM Fil WHERE ID = ?", {id})
                         .toString(),
                     QString("|"));
            if (økter)
                QCOMPARE(økter->refuse(false), QString());
            vindu.reset();
            ts->messages->shown.clear();
            ts->messages->inputs.clear();
            gjør();
        }
        QCOMPARE(ts->messages->texts(), QStringList());
        if (åpne) {
            QCOMPARE(ts->processes->openedDocuments, QStringList{kopi});
            QCOMPARE(mark(id), "Ola");
        } else {
            QCOMPARE(ts->messages->prompts, QStringList{"Kommentar"});
            QCOMPARE(row(0)[1], "ny");
        }
    }

    // A server that stops answering while a document goes in or comes out holds the window for a
    // bounded time: after a moment the wait window shows with "Avbryt", which ends the wait at once,
    // as the bound does when nobody presses it. The user hears that the server was silent, nothing
    // is stored or written, and the grid works on. An answer before the window's time shows none.
    void silentServerUnderATransfer_data()
    {
        QTest::addColumn<QString>("transfer");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("said");
        const QString notStored = "Greide ikke lagre filen!\nDatabaseserveren svarte ikke, og ingenting ble lagret.";
        const QString notRead = "Kunne ikke lese filen fra databasen:\n  Databaseserveren svarte ikke, så dataene kunne "
                                "ikke leses.\n\nNedlastning feilet!";
        // "Avbryt" is the user's own stop, and is told as his.
        const QString notStoredStopped = "Greide ikke lagre filen!\nDu avbrøt ventingen på databaseserveren, og "
                                         "ingenting ble lagret.";
        const QString notReadStopped = "Kunne ikke lese filen fra databasen:\n  Du avbrøt ventingen på "
                                       "databaseserveren, så dataene ble ikke lest.\n\nNedlastning feilet!";
        QTest::newRow("upload, Avbryt while the chunks go") << "upload" << "Avbryt" << notStoredStopped;
        QTest::newRow("upload, Avbryt at the copy's end") << "upload end" << "Avbryt" << notStoredStopped;
        QTest::newRow("upload, nobody presses") << "upload" << "bound" << notStored;
        QTest::newRow("upload, answered before the window's time") << "upload" << "early" << QString();
        QTest::newRow("fetch, Avbryt") << "fetch" << "Avbryt" << notReadStopped;
        QTest::newRow("fetch, nobody presses") << "fetch" << "bound" << notRead;
        QTest::newRow("fetch, answered before the window's time") << "fetch" << "early" << QString();
    }

    void silentServerUnderATransfer()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server can go silent");
        QFETCH(QString, transfer);
        QFETCH(QString, end);
        QFETCH(QString, said);
        const bool upload = transfer != "fetch";
        // While the chunks go the upload stalls once the link holds no more: more than it holds.
        const QByteArray content = bytesOf(transfer == "upload" ? 64 * 16384 : 3 * 16384 + 100, 5);
        const QString path = writeFile(ts->dir.filePath("plan.pdf"), content);
        const int stored = upload ? 0 : add("plan.pdf", content);
        make(DocumentWindow::Office);
        grid->fill(7);
        std::unique_ptr<Db> other = pdb->connect();
        QVERIFY(other);

        DbBounds bounds;
        bounds.answerWindowAfterMs = end == "early" ? 10000 : 200;
        bounds.silenceMs = end == "bound" ? 1500 : 10000;
        db().setBounds(bounds);
        const int pid = db().scalar("SELECT pg_backend_pid()").toInt();
        if (transfer == "upload") {
            // A link of little room, as over a slow network: the chunks fill it soon.
            const int room = 4096;
            QCOMPARE(::setsockopt(pgSocket(db()), SOL_SOCKET, SO_SNDBUF, &room, sizeof room), 0);
        }
        // The server stops at the transfer's start (for an upload, once the first chunk or the last
        // has gone); an early answer comes well before the window's time, and a wait the program
        // did not bound ends only long after the bound.
        std::unique_ptr<StoppedBackend> stop;
        const auto stopServer = [&] {
            if (!stop)
                stop = std::make_unique<StoppedBackend>(pid, end == "early" ? 300 : 15000);
        };
        ActingProgress progress;
        progress.onValue = [&](int v) {
            if (transfer == "upload" || (transfer == "upload end" && v == 100))
                stopServer();
        };
        progress.onStatus = [&](const QString& s) {
            if (transfer == "fetch" && s == "Laster fil til lokal mappe")
                stopServer();
        };
        setDocumentProgress(&progress);
        const auto unset = qScopeGuard([] { setDocumentProgress(nullptr); });

        int shownAt = -1;  // the bar's value when the window showed
        const WaitWindowWatch window([&](Wait& wait) {
            shownAt = progress.value;
            if (end == "Avbryt")
                wait.cmdAvbryt->click();
        });

        QElapsedTimer took;
        took.start();
        if (upload) {
            ts->files->answers.enqueue(path);
            grid->addDocument(7);
        } else {
            doubleClickOn(0, 3);
        }
        QVERIFY(stop && stop->stopped());
        if (end == "Avbryt")
            QVERIFY2(took.elapsed() < bounds.silenceMs, "the wait did not end at Avbryt");
        if (end == "bound") {
            const QString bounded = endedByTheBound(took.elapsed(), bounds.silenceMs);
            QVERIFY2(bounded.isEmpty(), qPrintable(bounded));
        }
        QCOMPARE(ts->messages->texts(), said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(window.text, end == "early" ? QString() : QString("Venter på databaseserveren ..."));
        if (transfer == "upload" && end != "early")
            QVERIFY2(shownAt < 100, qPrintable(QString("the wait was not among the chunks: %1%").arg(shownAt)));
        if (transfer == "upload end")
            QCOMPARE(shownAt, 100);
        QVERIFY(!Wait::current());
        stop->resume();
        // Stored whole or not at all; fetched whole or not written.
        const bool done = end == "early";
        QCOMPARE(other->scalar("SELECT count(*) FROM Fil").toInt(), upload && !done ? 0 : 1);
        QCOMPARE(other->scalar("SELECT count(*) FROM FilData").toInt(), upload && !done ? 0 : int(content.size() + 16383) / 16384);
        QCOMPARE(table->rowCount(), upload && !done ? 0 : 1);
        if (!upload) {
            const QString copy = privateTempFolder() + "/" + QString::number(stored) + "/plan.pdf";
            QCOMPARE(ts->processes->openedDocuments, done ? QStringList{copy} : QStringList());
            QCOMPARE(QFile::exists(copy), done);
            QCOMPARE(mark(stored), done ? "Ola" : "");
        }

        // The grid works on: a document goes in and comes out whole.
        ts->messages->shown.clear();
        int r = 0;
        if (upload) {
            ts->files->answers.enqueue(writeFile(ts->dir.filePath("tillegg.pdf"), content));
            grid->addDocument(7);
            r = table->rowCount() - 1;
            QCOMPARE(row(r)[3], "tillegg.pdf");
        }
        if (upload || !done)
            doubleClickOn(r, 3);
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(ts->processes->openedDocuments.size(), 1);
        QVERIFY(readFile(ts->processes->openedDocuments.last()) == content);
        QCOMPARE(row(r)[6], "Ola");
    }
};

QTEST_MAIN(TstDocumentGrid)
#include "tst_documentgrid.moc"
