// The web update check against a server of the test's own on 127.0.0.1: the update list read,
// new files fetched, checked by MD5 and, for the program, by the maker's signature, stored, and
// the program installed from the store as the next numbered program file.

#include "LiveUpdateTestSupport.h"
#include "core/Digests.h"
#include "core/Wait.h"
#include "liveupdate/LiveUpdate.h"
#include "liveupdate/ProgramInstall.h"
#include "liveupdate/UpdateStore.h"
#include "liveupdate/WebUpdate.h"
#include "support/UpdateServer.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace vyra;
using namespace vyra::test;

namespace {

// Remembers the wait text that stood while the program paused.
class WaitWatchingClock : public FakeClock {
public:
    // One entry for each pause, empty when no wait window was up. The tests compare the whole
    // list, so an empty list also says that the check did not pause at all.
    QStringList waitTexts;
    void sleep(int ms) override
    {
        // Read before the base class is called, while the window that the pause is meant for is
        // still up. Wait::current() is null when no message shows, hence the test before its label
        // is used.
        waitTexts << (Wait::current() ? Wait::current()->LblMsg->text() : QString());
        FakeClock::sleep(ms);
    }
};

// Builds one line of the update list as ParseUpdateList reads it: name;type;hash;version;size,
// with the true hash and size of the content and no line break. Four bytes "data" at version 0 end
// in ";0;4". The bytes are Latin-1, the encoding in which the list's Norwegian letters are read.
// Tests that need a false hash or size pass other content or write the line out themselves.
QByteArray line(const QString& name, const QString& type, const QByteArray& content, int version)
{
    return (name + ";" + type + ";" + HashBytes(content) + ";" + QString::number(version) + ";"
            + QString::number(content.size()))
        .toLatin1();
}

// The folder on the server where the check looks for the list and the files. The keys of
// server->answers and the entries of server->requested are full paths, so both are written with
// this in front.
const QString kFolder = "/krq/filer/UpdatesVYRA/";

}  // namespace

// Runs the real check over HTTP with the user and the clock played by the fixture. A test puts the
// list and the files on the server, queues the user's replies in ts->messages->answers, calls
// check(), and then looks at four traces: the messages shown, the rows in the store, the paths the
// server was asked for and the program folder. The replies must be queued before the check,
// because it runs to its end before it returns.
class TstWebUpdate : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<UpdateServer> server;
    // The maker's key pair, made anew for each test. sign() uses the private half; init saves the
    // public half in the installation's settings, where the check finds it.
    std::unique_ptr<MakerKey> maker;
    // Not owned here: ts->state.clock holds the object, so the pointer is good only as long as
    // that state keeps this clock.
    WaitWatchingClock* clock = nullptr;
    QString dir(const QString& name) { return ts->dir.filePath(name); }

    // A second call for the same name replaces the first answer. A program's signature is a file
    // of its own, served as the name with ".sig" after it.
    void serve(const QString& name, const QByteArray& body, int status = 200) { server->answers[kFolder + name] = {status, body}; }
    // CR LF stands between the lines but not after the last; a test that wants a list ending in a
    // break adds it to its last line. No lines at all give an empty body.
    void serveList(const QList<QByteArray>& lines, int status = 200) { serve("vyra.aspx", lines.join("\r\n"), status); }
    // Each row becomes name/type/version, such as "HEN.DAT/HEN/0". The sort makes the result
    // independent of the order in which the files were stored, so tests can compare whole lists.
    QStringList storedFiles()
    {
        QStringList r;
        QSqlQuery q = db().query("SELECT FileName, Type, FileVersion FROM LiveUpdate ORDER BY FileName, Type");
        while (q.next())
            r << q.value(0).toString() + "/" + q.value(1).toString() + "/" + q.value(2).toString();
        return r;
    }
    // Looks up by name alone, without the type, so it suits tests where the name has a single row.
    QByteArray storedContent(const QString& name)
    {
        return StoredUpdateContent(db(), db().scalar("SELECT ID FROM LiveUpdate WHERE FileName = ?", {name}).toLongLong());
    }
    // Runs the check as the main window's menu does, with the program folder of this test.
    std::unique_ptr<LiveUpdate> check(qint64 bound = -1)
    {
        // Handed back to the caller so that the window's title, list and visibility can be
        // examined after the check has ended.
        auto w = std::make_unique<LiveUpdate>();
        w->programFolder = dir("prog");
        // A negative bound leaves the window's own download limit in force, which is the 536870912
        // bytes that listedSizes meets.
        if (bound >= 0)
            w->downloadBound = bound;
        w->SjekkWebUpdate(false);
        return w;
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        server = std::make_unique<UpdateServer>();
        QVERIFY(server->listening());
        // The real network class, so that status lines, redirects, refused connections and slow
        // answers go through actual sockets to the test's server.
        ts->state.network = std::make_unique<QtNetwork>();
        auto c = std::make_unique<WaitWatchingClock>();
        // The plain pointer must be taken before the move; afterwards c is empty and clock would
        // be null.
        clock = c.get();
        ts->state.clock = std::move(c);
        maker = std::make_unique<MakerKey>(ts->dir.path());
        QVERIFY2(maker->ok(), qPrintable(maker->error()));
        // Without this key a program file is refused, whatever its signature; the "nokey" row of
        // refusedFiles removes it again. The server's address is saved for the same reason: a
        // check without one ends before any request.
        app().installation->save("LiveUpdate", "PublicKey", maker->publicPem());
        app().installation->save("LiveUpdate", "Server", server->url().toString());
        QVERIFY(QDir().mkpath(dir("prog")));
    }
    void cleanup()
    {
        // The wait window is reached through static functions and does not belong to this object,
        // so one left by a failed test has to be taken down here or the next test would find it.
        // maker was built on ts->dir and is therefore dropped before endProgramDb.
        Wait::RemoveMessage();
        maker.reset();
        server.reset();
        endProgramDb();
    }

    // Follows one program update over two workstations. The first fetches it from the server,
    // stores it in the database and installs it; the second installs it from the database with
    // InstallProgramUpdate. Three lines are listed, but the help file is already stored with the
    // same hash, so two are offered and fetched.
    void newProgramIsFetchedStoredAndInstalled()
    {
        const int version = RunningVersionNumber() + 1;
        // A build of that version: the install takes only a file that carries the version it is listed under.
        const QByteArray program = versionedProgram("newer");
        // 1025 bytes take two chunks in the store, so reading the file back also depends on the
        // chunks being joined in order.
        const QByteArray changes = bytesOf(1025, 7);
        const QByteArray help = "help";
        QVERIFY(!ReplaceUpdateFiles(db(), {UpdateFile{"VYRAHELP.CHM", "HELP", HashBytes(help), 4, 0, help}}));
        // The break after the last line must not count as a further, empty line.
        serveList({line("VYRA.EXE", "MAINPROG", program, version), line("ENDR.TXT", "ENDRINGER", changes, 5),
                   line("VYRAHELP.CHM", "HELP", help, 0) + "\r\n"});
        serve("VYRA.EXE", program);
        serve("VYRA.EXE.sig", maker->sign(program));
        serve("ENDR.TXT", changes);
        ts->messages->answers << MsgResult::Yes;

        const auto w = check();
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?",
                              "Ny Programversjon: " + VersionText(version) + "\r\nAvslutt VYRA og start på nytt!"}));
        QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Question);
        QCOMPARE(w->windowTitle(), QString("Henter Fil(er) fra Internett."));
        QVERIFY(!w->isVisible());
        QCOMPARE(w->ListView1->topLevelItemCount(), 2);  // the stored help file is not offered
        // The columns are name, size, progress, hash, type, an empty one, and version. Progress
        // ends as "100%" for a fetched file and as "Feil!" for one that failed.
        QCOMPARE(lineTexts(w->ListView1, 0), (QStringList{"VYRA.EXE", QString::number(program.size()), "100%", HashBytes(program), "MAINPROG",
                                     "", QString::number(version)}));
        QVERIFY(!server->requested.contains(kFolder + "VYRAHELP.CHM"));

        // Installed here as the first numbered program file, and stored for the other workstations.
        QCOMPARE(readFile(dir("prog/vyra1")), program);
        QVERIFY(QFileInfo(dir("prog/vyra1")).isExecutable());
        // ENDR.TXT was listed with version 5 but is stored with 0, while the program and its
        // signature both carry the listed version.
        QCOMPARE(storedFiles(), (QStringList{"ENDR.TXT/ENDRINGER/0", "VYRA.EXE/MAINPROG/" + QString::number(version),
                                             "VYRA.EXE.sig/MAINSIG/" + QString::number(version), "VYRAHELP.CHM/HELP/0"}));
        QCOMPARE(storedContent("ENDR.TXT"), changes);
        QCOMPARE(storedContent("VYRA.EXE"), program);
        // The flag is on while the check runs, as menuRunsTheCheckWithTheMainWindowDisabled shows,
        // and has to be off again afterwards.
        QVERIFY(!app().FillingControls);

        // Another workstation's supervisor starts: the stored version goes in after its vyra3.
        QVERIFY(QDir().mkpath(dir("other")));
        // Opening for writing is enough to create the empty files. The highest number decides the
        // next name: with vyra3 present the new file becomes vyra4, and the free numbers 1 and 2
        // are not filled.
        for (const char* f : {"vyra", "vyra3"}) {
            QFile x(dir("other/") + f);
            QVERIFY(x.open(QIODevice::WriteOnly));
        }
        ts->messages->shown.clear();
        QVERIFY(InstallProgramUpdate(dir("other")));
        QCOMPARE(readFile(dir("other/vyra4")), program);
        // The process started is the copy in the private program folder, not vyra4 in the folder
        // installed to; that folder is passed on in the arguments.
        QCOMPARE(ts->processes->runs.last().program, QDir(PrivateProgramFolder()).filePath("vyra4"));
        QCOMPARE(ts->processes->runs.last().args, ProgramFolderArguments(dir("other")));
    }

    // The live update as the README tells maker and firm to do it: the list's MD5 written by md5sum
    // (lower case), the program signed with openssl; a supervisor's check on one workstation, a
    // supervisor's start on another.
    void readmeWalkOnTwoWorkstations()
    {
        const QByteArray program = versionedProgram("newer");  // the next patch release
        const int version = RunningVersionNumber() + 1;
        // toHex gives lower case letters where HashBytes gives upper case, so this list line tests
        // that the letter case of a hash does not matter.
        const QByteArray md5sum = QCryptographicHash::hash(program, QCryptographicHash::Md5).toHex();
        serveList({"VYRA.EXE;MAINPROG;" + md5sum + ";" + QByteArray::number(version) + ";"
                   + QByteArray::number(program.size()) + "\r\n"});
        serve("VYRA.EXE", program);
        serve("VYRA.EXE.sig", maker->sign(program));

        // Workstation A: "System", "Live Update".
        ts->messages->answers << MsgResult::Yes;
        check();
        QCOMPARE(ts->messages->texts(), (QStringList{"Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?",
                                                        "Ny Programversjon: " + VersionText(version)
                                                            + "\r\nAvslutt VYRA og start på nytt!"}));
        // Adding 1 to the number gives the next patch only while the patch is below 999: 1.2.999
        // is 1002999, and one more is 1003000, which reads as 1.3.0.
        QCOMPARE(VersionText(version), QString("%1.%2.%3").arg(programVersionMajor()).arg(programVersionMinor()).arg(programVersionRevision() + 1));
        QCOMPARE(readFile(dir("prog/vyra1")), program);
        // Stored in upper case although listed in lower case. The second check below compares the
        // two forms and must still find them equal, or the same file would be offered each time.
        QCOMPARE(db().scalar("SELECT Hash FROM LiveUpdate WHERE FileName = 'VYRA.EXE'").toString(), QString(md5sum.toUpper()));
        // Checked again: the stored file is not offered a second time.
        ts->messages->shown.clear();
        check();
        QCOMPARE(ts->messages->texts(), QStringList());

        // Workstation B: a supervisor's start installs it from the store and starts it; the
        // version it starts finds nothing newer.
        QVERIFY(QDir().mkpath(dir("b")));
        writeFile(dir("b/vyra"), "vyra");
        QVERIFY(InstallProgramUpdate(dir("b")));
        QCOMPARE(ts->messages->texts(), QStringList{"Ny programversjon er installert.\r\nVYRA Starter på nytt!"});
        QCOMPARE(readFile(dir("b/vyra1")), program);
        QCOMPARE(FindNewestExeNumber(dir("b")), 1);
        // The version given is that of the program doing the asking. The stored one equals it, so
        // there is nothing to install and no vyra2 appears.
        QVERIFY(!InstallProgramUpdate(dir("b"), ProgramFileVersionNumber(readFile(dir("b/vyra1")))));
        QVERIFY(!InstallProgramUpdate(dir("b")));  // the plain file started by hand: its launcher's is newer
        QCOMPARE(FindNewestExeNumber(dir("b")), 1);
        // One process in all: the two later calls returned false and started nothing.
        QCOMPARE(ts->processes->runs.size(), 1);
    }

    // Never a version back: a list that names a version below what the store or this workstation's
    // program folder holds leaves both as they are.
    void olderThanHeldIsNotTaken_data()
    {
        QTest::addColumn<QString>("stored");     // build in the store, "" none
        QTest::addColumn<QString>("installed");  // build the folder's launcher starts, "" none
        QTest::addColumn<QString>("listed");     // build the list names
        QTest::addColumn<bool>("taken");
        QTest::newRow("store holds a newer patch") << "newest" << "" << "newer" << false;
        // Same version number, different bytes and so a different hash. A difference in content
        // alone does not make a program new; its version has to be higher than the one held.
        QTest::newRow("store holds the listed version by other bytes") << "newer-other" << "" << "newer" << false;
        QTest::newRow("folder starts a newer patch") << "" << "newest" << "newer" << false;
        QTest::newRow("folder starts the listed version") << "" << "newer" << "newer" << false;
        QTest::newRow("store holds an older patch") << "newer" << "" << "newest" << true;
        QTest::newRow("folder starts an older patch") << "" << "newer" << "newest" << true;
    }
    void olderThanHeldIsNotTaken()
    {
        QFETCH(QString, stored);
        QFETCH(QString, installed);
        QFETCH(QString, listed);
        QFETCH(bool, taken);
        // "newer" builds are one above the running version and "newest" two above. Matching on the
        // start of the text lets "newer-other" count as "newer".
        auto versionOf = [](const QString& build) { return RunningVersionNumber() + (build.startsWith("newest") ? 2 : 1); };
        if (!stored.isEmpty()) {
            // The part before the dash names the build; the bytes appended for "-other" change the
            // hash and leave the version as it was. The signature is made after that, over the
            // bytes actually stored.
            QByteArray p = versionedProgram(stored.section('-', 0, 0));
            if (stored.endsWith("-other"))
                p += "other bytes";
            const QByteArray sig = maker->sign(p);
            QVERIFY(!ReplaceUpdateFiles(db(), {UpdateFile{"VYRA.EXE", "MAINPROG", HashBytes(p), p.size(), versionOf(stored), p},
                                               UpdateFile{"VYRA.EXE.sig", "MAINSIG", HashBytes(sig), sig.size(),
                                                          versionOf(stored), sig}}));
        }
        if (!installed.isEmpty()) {
            const QByteArray p = versionedProgram(installed);
            // The file and its signature are laid out as an earlier install on this workstation,
            // with number 1, so that a version taken now has to become vyra2.
            writeFile(dir("prog/vyra1"), p);
            writeFile(dir("prog/vyra1.sig"), maker->sign(p));
        }
        const QStringList storedBefore = storedFiles();
        const QByteArray program = versionedProgram(listed);
        serveList({line("VYRA.EXE", "MAINPROG", program, versionOf(listed))});
        serve("VYRA.EXE", program);
        serve("VYRA.EXE.sig", maker->sign(program));
        ts->messages->answers << MsgResult::Yes;
        check();
        if (!taken) {
            // No question either: the line is dropped before the user is asked, and what shows
            // instead is the wait text that there is nothing new.
            QCOMPARE(ts->messages->texts(), QStringList());
            QCOMPARE(clock->waitTexts, QStringList{"Ingen Nye Oppdateringer Tilgjengelig!"});
            QCOMPARE(storedFiles(), storedBefore);
            // 0 stands for a folder without a numbered program file. Where vyra1 was laid out the
            // answer stays 1, so nothing was installed beside it.
            QCOMPARE(FindNewestExeNumber(dir("prog")), installed.isEmpty() ? 0 : 1);
            // Nor does the store take it from any other path.
            if (!stored.isEmpty()) {
                // The rule sits in the store as well as in the check: written directly, the lower
                // version is refused with a text naming both versions, and the rows stay as they
                // were. An equal version with other bytes gets the same refusal.
                const DbError e = ReplaceUpdateFiles(
                    db(), {UpdateFile{"VYRA.EXE", "MAINPROG", HashBytes(program), program.size(), versionOf(listed), program}});
                QCOMPARE(e.text, "Programversjon " + VersionText(versionOf(listed)) + " ble ikke lagret: basen har allerede versjon "
                                     + VersionText(versionOf(stored)) + ".");
                QCOMPARE(storedFiles(), storedBefore);
            }
            return;
        }
        // value(1) gives an empty text when there is no second message, so a missing message fails
        // the comparison instead of going past the end of the list.
        QCOMPARE(ts->messages->texts().value(1), "Ny Programversjon: " + VersionText(versionOf(listed)) + "\r\nAvslutt VYRA og start på nytt!");
        QCOMPARE(storedContent("VYRA.EXE"), program);
        // The new file takes the next number and leaves an earlier vyra1 in place.
        QCOMPARE(readFile(dir(installed.isEmpty() ? "prog/vyra1" : "prog/vyra2")), program);
    }

    // Another workstation's check stores a newer version while this one fetches: the store keeps the
    // newer one, and the user is told why this one was not stored.
    void newerStoredMeanwhileIsKept()
    {
        const QByteArray program = versionedProgram("newer");
        const QByteArray newest = versionedProgram("newest");
        const int version = RunningVersionNumber() + 1;
        serveList({line("VYRA.EXE", "MAINPROG", program, version)});
        serve("VYRA.EXE", program);
        serve("VYRA.EXE.sig", maker->sign(program));
        const QByteArray newestSig = maker->sign(newest);
        // The signature is asked for after the list has been compared with the store and the user
        // has said yes. Storing the newer version at this moment therefore gets past the first
        // comparison, and only the store's own refusal can keep it.
        server->onRequest = [&](const QString& path) {
            if (path == kFolder + "VYRA.EXE.sig")
                QVERIFY(!ReplaceUpdateFiles(db(), {UpdateFile{"VYRA.EXE", "MAINPROG", HashBytes(newest), newest.size(), version + 1, newest},
                                                   UpdateFile{"VYRA.EXE.sig", "MAINSIG", HashBytes(newestSig), newestSig.size(),
                                                              version + 1, newestSig}}));
        };
        ts->messages->answers << MsgResult::Yes;
        check();
        // The first line comes from the check and the rest is the store's own reason, which names
        // the version refused and the version kept.
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?",
                              "Greide ikke laste ned filen: VYRA.EXE\r\nProgramversjon " + VersionText(version)
                                  + " ble ikke lagret: basen har allerede versjon " + VersionText(version + 1) + "."}));
        QCOMPARE(storedContent("VYRA.EXE"), newest);
    }

    // A server that sends the list a byte at a time is cut off at the bound, with the reason; one
    // that never answers is the user's to give up on with "Avbryt", during the list and a file.
    void slowServerIsBoundAndCancellable_data()
    {
        QTest::addColumn<QString>("held");     // the path the server holds up
        QTest::addColumn<bool>("silent");      // held without a word, else a byte at a time
        QTest::addColumn<QStringList>("messages");
        const QString question = "Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?";
        // %1 is the reason the transfer ended. The rows with "Avbryt" expect no such text: a user
        // who cancels is not told that contact was lost.
        const QString lost = "Feil nr: 5 %1\r\nKilde: VYRA\r\nFår ikke kontakt med Internett!\r\nAutomatisk Oppdatering Avbrutt";
        QTest::newRow("list trickles") << "vyra.aspx" << false << QStringList{lost.arg(transferTooSlowText(300))};
        QTest::newRow("file trickles") << "A.DAT" << false << QStringList{question, lost.arg(transferTooSlowText(300))};
        QTest::newRow("list silent, Avbryt") << "vyra.aspx" << true << QStringList{};
        QTest::newRow("file silent, Avbryt") << "A.DAT" << true << QStringList{question};
    }
    void slowServerIsBoundAndCancellable()
    {
        QFETCH(QString, held);
        QFETCH(bool, silent);
        QFETCH(QStringList, messages);
        // At a byte every 20 ms the 4000 bytes would take 80 seconds. The list is shorter, 49
        // bytes, yet still needs 980 ms, so both run well past the bound of 300 ms.
        const QByteArray data(4000, 'd');
        serveList({line("A.DAT", "HEN", data, 0)});
        serve("A.DAT", data);
        UpdateServer::Answer& a = server->answers[kFolder + held];
        a.trickleMs = silent ? 0 : 20;
        a.silent = silent;
        // Built here and not by check(), because the bounds must be set before the run and the
        // button has to be within reach during it.
        LiveUpdate w;
        w.programFolder = dir("prog");
        w.listBoundMs = w.fileBoundMs = 300;
        // With ten minutes allowed only the click can end the wait; at 300 ms the bound might come
        // first and put up its message.
        if (silent) {
            // The user presses the "Avbryt" that is on the screen once the server has the request.
            w.listBoundMs = w.fileBoundMs = 600000;
            server->onRequest = [&](const QString& path) {
                if (path != kFolder + held)
                    return;
                // Which button is on the screen depends on the stage: the wait window's own while
                // the list is fetched, the update window's Command1 while a file is. The click
                // comes from inside the server's handler, during the wait, which proves that the
                // window still answers then.
                QPushButton* avbryt = held == "vyra.aspx" ? (Wait::current() ? Wait::current()->cmdAvbryt : nullptr) : w.Command1;
                QVERIFY(avbryt && avbryt->isVisible());
                avbryt->click();
            };
        }
        ts->messages->answers << MsgResult::Yes;
        w.SjekkWebUpdate(false);
        QCOMPARE(ts->messages->texts(), messages);
        // Only the user's click counts as cancelled; a transfer cut off at its bound leaves this
        // false.
        QCOMPARE(w.cancelled(), silent);
        QVERIFY(!w.isVisible());
        QVERIFY(!Wait::current());
        QVERIFY(!app().FillingControls);
        QVERIFY(storedFiles().isEmpty());
    }

    // A refused file says why: the digests side by side, or what was wrong with the signature.
    void refusedFiles_data()
    {
        // Each row has one thing wrong and the rest in order, so the reason shown can come from
        // that fault alone. Refused programs are shown without an icon, refused data files with
        // the information icon.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("fault");  // "hash": the list's hash is not the file's; "signature": another key signed
        QTest::addColumn<MsgIcon>("icon");
        QTest::addColumn<QString>("reason");  // after the refusal's first line; "%1": the settings file
        const QByteArray content = "#!/bin/sh\necho new\n";
        // The list names the hash of the content with "!" added, while the file arrives without
        // it. The text shows both hashes and the number of bytes received, 19 here.
        const QString digests = "\r\nMD5 i listen: " + HashBytes(content + "!") + "\r\nMD5 av filen som kom ("
                              + QString::number(content.size()) + " byte): " + HashBytes(content);
        QTest::newRow("program with a wrong hash") << "VYRA.EXE" << "MAINPROG" << "hash" << MsgIcon::None << digests;
        QTest::newRow("program signed by another key")
            << "VYRA.EXE" << "MAINPROG" << "signature" << MsgIcon::None
            << "\r\nSignaturen VYRA.EXE.sig godkjennes ikke av produsentens nøkkel (publickey i seksjonen [liveupdate] i %1).";
        QTest::newRow("program without signature") << "VYRA.EXE" << "MAINPROG" << "unsigned" << MsgIcon::None
                                                   << "\r\nSignaturen VYRA.EXE.sig kunne ikke hentes: 404 Error";
        QTest::newRow("program and no maker's key set")
            << "VYRA.EXE" << "MAINPROG" << "nokey" << MsgIcon::None
            << "\r\nProdusentens nøkkel (publickey i seksjonen [liveupdate] i %1) er ikke satt opp.";
        QTest::newRow("data file with a wrong hash") << "HEN.DAT" << "HEN" << "hash" << MsgIcon::Information << digests;
        QTest::newRow("a name outside the folder") << "../x" << "HEN" << "" << MsgIcon::Information << "";
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, fault);
        QFETCH(MsgIcon, icon);
        QFETCH(QString, reason);
        const QByteArray content = "#!/bin/sh\necho new\n";
        QByteArray listed = line(name, type, content, RunningVersionNumber() + 1);
        if (fault == "hash")
            listed = line(name, type, content + "!", RunningVersionNumber() + 1);
        if (fault == "nokey")
            app().installation->remove("LiveUpdate", "PublicKey");
        serveList({listed});
        serve(name, content);
        if (fault == "signature") {
            QVERIFY(QDir().mkpath(dir("other-key")));
            // A key pair in a folder of its own, so that it stays apart from the maker's. The
            // signature is well made but belongs to a key that the settings do not name.
            const MakerKey other(dir("other-key"));
            serve(name + ".sig", other.sign(content));
        } else if (fault != "unsigned") {
            // With "nokey" and "hash" the genuine signature is served as well, so that it cannot
            // be the cause of the refusal.
            serve(name + ".sig", maker->sign(content));
        }
        ts->messages->answers << MsgResult::Yes;

        check();
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?",
                              "Greide ikke laste ned filen: " + name + QString(reason).replace("%1", app().installation->fileName())}));
        QCOMPARE(ts->messages->shown[1].icon, icon);
        QVERIFY(storedFiles().isEmpty());
        QCOMPARE(QDir(dir("prog")).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{});
        // The name is turned down before any request: the server has seen the list only, although
        // it had an answer ready. Taken from the program folder, "../x" would have landed in the
        // folder above, so that place is checked too.
        if (name == "../x") {
            QCOMPARE(server->requested, QStringList{kFolder + "vyra.aspx"});
            QVERIFY(!QFile::exists(dir("x")));
        }
    }

    void nothingNew_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QStringList>("messages");
        // One below the running version. A program line counts as news only with a higher version,
        // even when nothing is stored yet.
        const QByteArray older = line("VYRA.EXE", "MAINPROG", "old", RunningVersionNumber() - 1);
        const QByteArray data = line("HEN.DAT", "HEN", "data", 0);
        const QString question = "Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?";
        // The body is a proper list with a new file in it, so it is the status alone that makes
        // the check find nothing.
        QTest::newRow("list answers 500") << 500 << data << MsgResult::Yes << QStringList{};
        QTest::newRow("list answers 404") << 404 << data << MsgResult::Yes << QStringList{};
        QTest::newRow("empty list") << 200 << QByteArray() << MsgResult::Yes << QStringList{};
        QTest::newRow("program a version older") << 200 << older << MsgResult::Yes << QStringList{};
        QTest::newRow("the user says no") << 200 << data << MsgResult::No << QStringList{question};
    }
    void nothingNew()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, list);
        QFETCH(MsgResult, answer);
        QFETCH(QStringList, messages);
        serveList({list}, status);
        serve("HEN.DAT", "data");
        ts->messages->answers << answer;
        check();
        QCOMPARE(ts->messages->texts(), messages);
        // The text about nothing new belongs to the runs where no question was asked; after a
        // "Nei" the check ends without it.
        QCOMPARE(clock->waitTexts, messages.isEmpty() ? QStringList{"Ingen Nye Oppdateringer Tilgjengelig!"} : QStringList{});
        QVERIFY(storedFiles().isEmpty());
        QCOMPARE(server->requested, QStringList{kFolder + "vyra.aspx"});
    }

    void unreadableListEndsTheCheck_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");  // "%1": the installation-wide settings file
        // arg fills the lowest numbered marker it finds, here %2, with the error number and its
        // text together. %1 is kept for the settings file, which the test itself puts in.
        const QString lost = "Feil nr: %2\r\nKilde: VYRA\r\nFår ikke kontakt med Internett!\r\nAutomatisk Oppdatering Avbrutt";
        const QString unset = "Ingen oppdateringstjener er satt opp.\r\nAdressen settes i %1, seksjon [liveupdate], nøkkel server.\r\n"
                              "Automatisk Oppdatering Avbrutt";
        QTest::newRow("server gone") << "gone" << lost.arg("1 Serveren avviste tilkoblingen (Connection refused)");
        QTest::newRow("four fields") << "A;HEN;" + HashBytes("a") + ";0"
                                     << lost.arg("0 Feil i oppdateringslisten: A;HEN;" + HashBytes("a") + ";0");
        QTest::newRow("no server set") << "unset" << unset;
        // Two blanks in the setting count as no address at all and give the same message as a
        // missing one.
        QTest::newRow("server set blank") << "blank" << unset;
        QTest::newRow("server without a host") << "nohost" << lost.arg("0 Adressen til oppdateringstjeneren kan ikke leses: http:");
    }
    void unreadableListEndsTheCheck()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // The words "gone", "unset", "blank" and "nohost" choose a way to break the set-up. Any
        // other text is itself served as the list, which is how the row with four fields works.
        if (fault == "gone")
            server.reset();  // its port now refuses
        else if (fault == "unset")
            app().installation->remove("LiveUpdate", "Server");
        else if (fault == "blank")
            app().installation->save("LiveUpdate", "Server", "  ");
        else if (fault == "nohost")
            app().installation->save("LiveUpdate", "Server", "http:");
        else
            serveList({fault.toLatin1()});
        const auto w = check();
        QCOMPARE(ts->messages->texts(), QStringList{message.replace("%1", app().installation->fileName())});
        QVERIFY(!Wait::current());
        QVERIFY(!app().FillingControls);
        QVERIFY(storedFiles().isEmpty());
    }

    // The store keeps what the last list names: a data file the list no longer names goes with its
    // chunks once the user has the store brought up to date (or there is nothing new to fetch); the
    // program file, its signature and the help file stay. A "Nei", or a list the server does not
    // give, changes nothing.
    void dataFilesDroppedFromTheListLeaveTheStore_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<QByteArray>>("list");
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QStringList>("stored");  // the data files afterwards
        const QByteArray keep = line("KEEP.DAT", "HEN", "keep", 0);
        const QByteArray fresh = line("NEW.DAT", "HEN", "new", 0);
        const QStringList before{"KEEP.DAT/HEN/0", "OLD.DAT/HEN/0"};
        QTest::newRow("dropped, another new") << 200 << QList<QByteArray>{keep, fresh} << MsgResult::Yes
                                              << QStringList{"KEEP.DAT/HEN/0", "NEW.DAT/HEN/0"};
        QTest::newRow("dropped, nothing new") << 200 << QList<QByteArray>{keep} << MsgResult::Yes
                                              << QStringList{"KEEP.DAT/HEN/0"};
        QTest::newRow("dropped, the user says no") << 200 << QList<QByteArray>{keep, fresh} << MsgResult::No << before;
        // A stored file is known by name and type together: OLD.DAT of type HEN leaves the store,
        // and OLD.DAT of type OPLAP is fetched as a new file.
        QTest::newRow("the same name of another type") << 200 << QList<QByteArray>{keep, line("OLD.DAT", "OPLAP", "old", 0)}
                                                       << MsgResult::Yes
                                                       << QStringList{"KEEP.DAT/HEN/0", "OLD.DAT/OPLAP/0"};
        // The letter case of the name does not count, so old.dat matches the stored OLD.DAT. With
        // the same hash it is neither dropped nor fetched, and the stored spelling stays.
        QTest::newRow("the name in other letter case") << 200 << QList<QByteArray>{keep, line("old.dat", "HEN", "old", 0)}
                                                       << MsgResult::Yes << before;
        // The one line is a program older than the running one, so nothing is fetched and no
        // question comes, yet the data files are dropped: for that it is enough that a list was
        // read.
        QTest::newRow("every data file dropped") << 200 << QList<QByteArray>{line("VYRA.EXE", "MAINPROG", "old", 1)}
                                                 << MsgResult::Yes << QStringList{};
        // A failed answer and an empty body are not taken as a list that names no files. If they
        // were, a server in trouble would empty the store on the next check.
        QTest::newRow("list answers 500") << 500 << QList<QByteArray>{keep} << MsgResult::Yes << before;
        QTest::newRow("empty list") << 200 << QList<QByteArray>{} << MsgResult::Yes << before;
    }
    void dataFilesDroppedFromTheListLeaveTheStore()
    {
        QFETCH(int, status);
        QFETCH(QList<QByteArray>, list);
        QFETCH(MsgResult, answer);
        QFETCH(QStringList, stored);
        const QByteArray program = bytesOf(3000);
        // The hashes equal those of the list lines for the same content, so KEEP.DAT is not
        // offered again. The program row has version 1, the same as in the row where it is the
        // only file listed.
        QVERIFY(!ReplaceUpdateFiles(db(), {UpdateFile{"KEEP.DAT", "HEN", HashBytes("keep"), 4, 0, "keep"},
                                           UpdateFile{"OLD.DAT", "HEN", HashBytes("old"), 3, 0, "old"},
                                           UpdateFile{"VYRAHELP.CHM", "HELP", HashBytes("help"), 4, 0, "help"},
                                           UpdateFile{"VYRA.EXE", "MAINPROG", HashBytes(program), program.size(), 1, program},
                                           UpdateFile{"VYRA.EXE.sig", "MAINSIG", HashBytes("sig"), 3, 1, "sig"}}));
        serveList(list, status);
        serve("NEW.DAT", "new");
        serve("OLD.DAT", "old");
        // Both spellings have an answer, so if a change of letter case were wrongly taken for a
        // new file, the fetch would succeed and the store would show it.
        serve("old.dat", "old");
        ts->messages->answers << answer;
        check();
        QStringList data;
        for (const QString& f : storedFiles())
            if (!f.startsWith("VYRA"))
                data << f;
        QCOMPARE(data, stored);
        // The program, its signature and the help file whatever the list names; no chunk left without its file.
        QCOMPARE(storedFiles().filter(QRegularExpression("^VYRA")),
                 (QStringList{"VYRA.EXE/MAINPROG/1", "VYRA.EXE.sig/MAINSIG/1", "VYRAHELP.CHM/HELP/0"}));
        QCOMPARE(storedContent("VYRA.EXE"), program);
        // Counts chunks whose file row is gone. Dropping a file has to remove both, since
        // storedFiles cannot show a chunk left behind.
        QCOMPARE(db().scalar("SELECT count(*) FROM LiveUpdateData WHERE NOT EXISTS "
                             "(SELECT 1 FROM LiveUpdate WHERE LiveUpdate.ID = LiveUpdateData.LiveUpdateID)")
                     .toInt(),
                 0);
    }

    void failedFileEndsTheRunAndKeepsEarlierOnes()
    {
        // The files are taken in list order and stored one by one: A.DAT is in the store before
        // B.DAT fails, and the run ends there without asking for C.DAT.
        serveList({line("A.DAT", "HEN", "first", 0), line("B.DAT", "HEN", "second", 0), line("C.DAT", "HEN", "third", 0)});
        serve("A.DAT", "first");
        serve("B.DAT", "second", 500);
        serve("C.DAT", "third");
        ts->messages->answers << MsgResult::Yes;
        const auto w = check();
        QCOMPARE(storedFiles(), QStringList{"A.DAT/HEN/0"});
        QCOMPARE(w->ListView1->topLevelItem(1)->text(2), QString("Feil!"));
        QVERIFY(!server->requested.contains(kFolder + "C.DAT"));
        // Only the question. A file answered with status 500 is marked in the list and brings up
        // no message of its own.
        QCOMPARE(ts->messages->texts().size(), 1);
    }

    void cancelStopsBeforeTheNextFile()
    {
        serveList({line("A.DAT", "HEN", "first", 0)});
        serve("A.DAT", "first");
        LiveUpdate w;
        w.programFolder = dir("prog");
        // The click comes while the question is on the screen, before its "Yes" is given. The
        // cancel has to outweigh that answer, so the list stays the one thing requested.
        ts->messages->onShow = [&](const MessageRequest&) { w.Command1->click(); };
        ts->messages->answers << MsgResult::Yes;
        w.SjekkWebUpdate(false);
        QVERIFY(w.cancelled());
        QVERIFY(!w.isVisible());
        QVERIFY(storedFiles().isEmpty());
        QCOMPARE(server->requested, QStringList{kFolder + "vyra.aspx"});
    }

    // The size a file is stored with is the size it has, whatever the list says: the list's size
    // is shown, never compared with the content.
    void listedSizes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("listed");  // -1: the file's own size + 1, -2: 3 bytes
        QTest::addColumn<bool>("stored");
        // The data column holds codes as well as sizes: -1 stands for one byte more than the
        // content, 100001 here, and -2 for 3 bytes. Both are settled in the test, once the content
        // is known.
        QTest::newRow("data file listed a byte too large") << "ENDR.TXT" << qint64(-1) << true;
        QTest::newRow("data file larger than listed") << "ENDR.TXT" << qint64(-2) << true;
        QTest::newRow("program larger than listed") << "VYRA.EXE" << qint64(-2) << true;
        // What one check may fetch in all is bounded, and the list is held to it before anything comes.
        QTest::newRow("listed the whole bound") << "ENDR.TXT" << qint64(512) * 1024 * 1024 << true;
        QTest::newRow("listed 2 GB less a byte") << "ENDR.TXT" << qint64(2147483647) << false;
        // One more than the largest 32-bit int. The size must be read and shown as a 64-bit
        // number, or the refusal would name a wrong or negative amount.
        QTest::newRow("listed 2 GB") << "ENDR.TXT" << qint64(2147483648) << false;
    }
    void listedSizes()
    {
        QFETCH(QString, name);
        QFETCH(qint64, listed);
        QFETCH(bool, stored);
        const bool program = name == "VYRA.EXE";
        const QByteArray content = program ? versionedProgram("newer") : bytesOf(100000);
        const int version = program ? RunningVersionNumber() + 1 : 0;
        const QString type = program ? "MAINPROG" : "ENDRINGER";
        // The listed size may be false, but the hash is that of the real content, so the file
        // still passes its MD5 check.
        const qint64 size = listed == -1 ? content.size() + 1 : listed == -2 ? 3 : listed;
        serveList({(name + ";" + type + ";" + HashBytes(content) + ";" + QString::number(version) + ";"
                    + QString::number(size)).toLatin1()});
        serve(name, content);
        serve(name + ".sig", maker->sign(content));
        ts->messages->answers << MsgResult::Yes;
        check();
        // The refusal comes in place of the question, and the file itself is not requested.
        if (!stored) {
            QCOMPARE(ts->messages->texts(),
                     QStringList{"Oppdateringene er for store: listen ber om " + QString::number(size)
                                 + " byte, og én sjekk henter høyst 536870912 byte.\r\nIngenting er hentet. "
                                   "Kontakt Systemansvarlige!"});
            QVERIFY(storedFiles().isEmpty());
            QVERIFY(!server->requested.contains(kFolder + name));
            return;
        }
        // What is stored is the length of the content received and not the listed number, which
        // here may be as low as 3 or as high as the whole bound.
        QCOMPARE(db().scalar("SELECT FileSize FROM LiveUpdate WHERE FileName = ?", {name}).toLongLong(),
                 qint64(content.size()));
        QCOMPARE(storedContent(name), content);
        if (!program)
            return;
        // Every other workstation installs it from the store.
        QVERIFY(QDir().mkpath(dir("other")));
        ts->messages->shown.clear();
        QVERIFY(InstallProgramUpdate(dir("other")));
        QCOMPARE(ts->messages->texts(), QStringList{"Ny programversjon er installert.\r\nVYRA Starter på nytt!"});
        QCOMPARE(readFile(dir("other/vyra1")), content);
    }

    // An update list cannot fill the firm's database: the files one check fetches are bounded in
    // all. A list that asks for more is refused before the question and nothing is fetched; a
    // server that sends more than it listed is cut off where the bound ends, and what came before
    // stays stored.
    void oneCheckFetchesAtMostItsBound_data()
    {
        QTest::addColumn<QByteArray>("first");    // served as A.DAT, listed with sentFirst's size
        QTest::addColumn<int>("listedFirst");
        QTest::addColumn<QByteArray>("second");   // served and listed as B.DAT
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("refusal");     // "" when the question is asked
        const QString tooMuch = "Oppdateringene er for store: listen ber om 11 byte, og én sjekk henter høyst 10 "
                                "byte.\r\nIngenting er hentet. Kontakt Systemansvarlige!";
        // The sums against a bound of 10: 4 + 6 fills it and is allowed, 4 + 7 is 11 and is
        // refused before the question. In the third row the listed 4 + 6 passes, but the first
        // file really is 8 bytes long, which leaves 2 for the second.
        QTest::newRow("two files that fill the bound") << QByteArray("four") << 4 << QByteArray("sixsix")
                                                       << QStringList{"A.DAT/HEN/0", "B.DAT/HEN/0"} << "";
        QTest::newRow("a byte past the bound") << QByteArray("four") << 4 << QByteArray("seven!!") << QStringList{}
                                               << tooMuch;
        QTest::newRow("a server that sends more than it listed")
            << QByteArray("eight!!!") << 4 << QByteArray("sixsix") << QStringList{"A.DAT/HEN/0"} << "";
    }
    void oneCheckFetchesAtMostItsBound()
    {
        QFETCH(QByteArray, first);
        QFETCH(int, listedFirst);
        QFETCH(QByteArray, second);
        QFETCH(QStringList, stored);
        QFETCH(QString, refusal);
        // Written out by hand because line() would list the true size. The hash is still that of
        // the bytes sent, so A.DAT is accepted although longer than listed.
        serveList({("A.DAT;HEN;" + HashBytes(first) + ";0;" + QString::number(listedFirst)).toLatin1(),
                   line("B.DAT", "HEN", second, 0)});
        serve("A.DAT", first);
        serve("B.DAT", second);
        ts->messages->answers << MsgResult::Yes;
        check(10);
        QCOMPARE(storedFiles(), stored);
        if (!refusal.isEmpty()) {
            QCOMPARE(ts->messages->texts(), QStringList{refusal});
            QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Warning);
            QCOMPARE(server->requested, QStringList{kFolder + "vyra.aspx"});
            return;
        }
        if (stored.size() == 2) {
            QCOMPARE(ts->messages->texts(), QStringList{"Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?"});
            return;
        }
        // The limit for B.DAT is what A.DAT left over, 10 - 8 = 2 bytes, and its six bytes are cut
        // off there. A.DAT had already been stored and stays.
        QCOMPARE(ts->messages->texts().value(1), QString("Feil nr: 5 Svaret er lengre enn 2 byte\r\nKilde: VYRA\r\n"
                                                         "Får ikke kontakt med Internett!\r\nAutomatisk Oppdatering Avbrutt"));
    }

    // The list's version number is not signed: the web check stores a program file only when the
    // file's own version is the listed one, as the install from the store requires.
    void programMustCarryItsListedVersion_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("refusal");  // "" when stored
        const int listed = RunningVersionNumber() + 1;
        QTest::newRow("its own version") << "newer" << "";
        // The older build is a whole major version back with patch 0, and the message names both
        // the version found in the file and the one listed.
        QTest::newRow("an older build listed as newer")
            << "older"
            << ProgramVersionMismatchText(ProgramVersionNumber(programVersionMajor() - 1, programVersionMinor()), listed);
        QTest::newRow("the running build listed as newer") << "same"
                                                           << ProgramVersionMismatchText(RunningVersionNumber(), listed);
        // Higher is refused as well as lower: the file holds the running version + 2 and is listed
        // as + 1. The two have to be equal.
        QTest::newRow("a newer build listed lower") << "newest"
                                                    << ProgramVersionMismatchText(RunningVersionNumber() + 2, listed);
    }
    void programMustCarryItsListedVersion()
    {
        QFETCH(QString, build);
        QFETCH(QString, refusal);
        const int listed = RunningVersionNumber() + 1;
        const QByteArray program = versionedProgram(build);
        serveList({line("VYRA.EXE", "MAINPROG", program, listed)});
        serve("VYRA.EXE", program);
        // Signed properly in every row, so a refusal can come from the version alone. A true
        // signature proves who made the file, not which version the list may call it.
        serve("VYRA.EXE.sig", maker->sign(program));
        ts->messages->answers << MsgResult::Yes;
        check();
        const QString question = "Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?";
        if (!refusal.isEmpty()) {
            QCOMPARE(ts->messages->texts(), (QStringList{question, refusal}));
            QVERIFY(storedFiles().isEmpty());
            QCOMPARE(QDir(dir("prog")).entryList(QDir::Files), QStringList());
            return;
        }
        QCOMPARE(ts->messages->texts(),
                 (QStringList{question, "Ny Programversjon: " + VersionText(listed) + "\r\nAvslutt VYRA og start på nytt!"}));
        QCOMPARE(readFile(dir("prog/vyra1")), program);
        QCOMPARE(storedFiles(), (QStringList{"VYRA.EXE/MAINPROG/" + QString::number(listed),
                                             "VYRA.EXE.sig/MAINSIG/" + QString::number(listed)}));
    }

    // A program row stored under a wrong version (by an older program) is healed when the maker
    // corrects the line: same file, the right version.
    void correctedLineHealsTheStore_data()
    {
        QTest::addColumn<int>("storedVersion");
        QTest::addColumn<bool>("offered");
        // The stored number is one above the listed one, which would normally mean that the listed
        // program is older and not taken. It is offered all the same because the stored bytes are
        // the listed file, so only the number was wrong.
        QTest::newRow("stored under a wrong version") << RunningVersionNumber() + 2 << true;
        QTest::newRow("stored under the listed version") << RunningVersionNumber() + 1 << false;
    }
    void correctedLineHealsTheStore()
    {
        QFETCH(int, storedVersion);
        QFETCH(bool, offered);
        const int listed = RunningVersionNumber() + 1;
        const QByteArray program = versionedProgram("newer");
        const QByteArray signature = maker->sign(program);
        QVERIFY(!ReplaceUpdateFiles(db(), {UpdateFile{"VYRA.EXE", "MAINPROG", HashBytes(program), program.size(), storedVersion, program},
                                           UpdateFile{"VYRA.EXE.sig", "MAINSIG", HashBytes(signature), signature.size(),
                                                      storedVersion, signature}}));
        serveList({line("VYRA.EXE", "MAINPROG", program, listed)});
        serve("VYRA.EXE", program);
        serve("VYRA.EXE.sig", signature);
        ts->messages->answers << MsgResult::Yes;
        check();
        // Both rows must change together: the signature is stored under the same version as the
        // program it belongs to.
        QCOMPARE(storedFiles(), (QStringList{"VYRA.EXE/MAINPROG/" + QString::number(offered ? listed : storedVersion),
                                             "VYRA.EXE.sig/MAINSIG/" + QString::number(offered ? listed : storedVersion)}));
        QCOMPARE(ts->messages->texts().value(0),
                 offered ? QString("Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?") : QString());
        if (!offered)
            return;
        // The next supervisor's start installs it without a word of refusal.
        QVERIFY(QDir().mkpath(dir("other")));
        ts->messages->shown.clear();
        // The install compares the version inside the file with the one it is stored under. Left
        // at the wrong number, the row would be refused at each start.
        QVERIFY(InstallProgramUpdate(dir("other")));
        QCOMPARE(ts->messages->texts(), QStringList{"Ny programversjon er installert.\r\nVYRA Starter på nytt!"});
    }

    // The program's signature is fetched with the program file; a line of its type is no data file.
    void signatureTypeLineIsRefused_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("as the store names it") << "MAINSIG";
        QTest::newRow("in lower case") << "mainsig";
    }
    void signatureTypeLineIsRefused()
    {
        QFETCH(QString, type);
        const QByteArray program = versionedProgram("newer");
        const QByteArray signature = maker->sign(program);
        const int version = RunningVersionNumber() + 1;
        // The program is already stored as listed, so the signature line is the one thing offered
        // and stands first in the window's list.
        QVERIFY(!ReplaceUpdateFiles(db(), {UpdateFile{"VYRA.EXE", "MAINPROG", HashBytes(program), program.size(), version, program},
                                           UpdateFile{"VYRA.EXE.sig", "MAINSIG", HashBytes(signature), signature.size(),
                                                      version, signature}}));
        const QByteArray data = "not a signature";
        serveList({line("VYRA.EXE", "MAINPROG", program, version), line("VYRA.EXE.sig", type, data, 0)});
        serve("VYRA.EXE.sig", data);
        ts->messages->answers << MsgResult::Yes;
        const auto w = check();
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Oppdatering(er) er tilgjengelig. Ønsker du å laste ned nå?",
                              "Greide ikke laste ned filen: VYRA.EXE.sig\r\nTypen " + type
                                  + " er forbeholdt programfilens signatur, som hentes sammen med programfilen."}));
        QCOMPARE(w->ListView1->topLevelItem(0)->text(2), QString("Feil!"));
        // Refused by its type before any request goes out. A file stored that way would have
        // replaced the true signature, and the stored program could then no longer be installed.
        QVERIFY(!server->requested.contains(kFolder + "VYRA.EXE.sig"));
        QCOMPARE(storedContent("VYRA.EXE.sig"), signature);
        QCOMPARE(storedFiles(), (QStringList{"VYRA.EXE/MAINPROG/" + QString::number(version),
                                             "VYRA.EXE.sig/MAINSIG/" + QString::number(version)}));
        // The store still installs.
        QVERIFY(QDir().mkpath(dir("other")));
        ts->messages->shown.clear();
        QVERIFY(InstallProgramUpdate(dir("other")));
    }

    // An answer counts when its status line holds "200", wherever.
    void statusLines_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::addColumn<bool>("stored");
        QTest::newRow("200 OK") << 200 << QByteArray("OK") << true;
        // The number is 201, but the text after it holds "200", and that is enough. 203 is refused
        // although it too is a success code.
        QTest::newRow("201 Created 200") << 201 << QByteArray("Created 200") << true;
        QTest::newRow("203 Non-Authoritative") << 203 << QByteArray("Non-Authoritative Information") << false;
        QTest::newRow("404 Not Found") << 404 << QByteArray("Not Found") << false;
    }
    void statusLines()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        QFETCH(bool, stored);
        const QByteArray data = "data";
        // The answer's fields are status, body, redirect target and reason text. List and file get
        // the same status line, so a refused one already stops the check at the list, with the
        // text about nothing new.
        server->answers[kFolder + "vyra.aspx"] = {status, line("HEN.DAT", "HEN", data, 0), {}, reason};
        server->answers[kFolder + "HEN.DAT"] = {status, data, {}, reason};
        ts->messages->answers << MsgResult::Yes;
        check();
        QCOMPARE(storedFiles(), stored ? QStringList{"HEN.DAT/HEN/0"} : QStringList{});
        QCOMPARE(clock->waitTexts, stored ? QStringList{} : QStringList{"Ingen Nye Oppdateringer Tilgjengelig!"});
    }

    // The program and its signature come from the configured server only.
    void redirects_data()
    {
        QTest::addColumn<QString>("redirected");  // the file answered by a redirect
        QTest::addColumn<bool>("elsewhere");      // to another port, else to another path of the same server
        QTest::newRow("program to another port") << "VYRA.EXE" << true;
        QTest::newRow("signature to another port") << "VYRA.EXE.sig" << true;
        QTest::newRow("program within the same server") << "VYRA.EXE" << false;
    }
    void redirects()
    {
        QFETCH(QString, redirected);
        QFETCH(bool, elsewhere);
        const QByteArray program = versionedProgram("newer");
        // A second server on the same machine, so the port is the only difference. That already
        // counts as another server.
        UpdateServer other;
        QVERIFY(other.listening());
        const QString moved = kFolder + "flyttet/" + redirected;
        // The place redirected to holds the right bytes, with the right hash and signature. If the
        // redirect were followed the update would go through, so a refusal must come from the
        // redirect itself.
        const QByteArray body = redirected.endsWith(".sig") ? maker->sign(program) : program;
        serveList({line("VYRA.EXE", "MAINPROG", program, RunningVersionNumber() + 1)});
        serve("VYRA.EXE", program);
        serve("VYRA.EXE.sig", maker->sign(program));
        (elsewhere ? other.answers : server->answers)[moved] = {200, body, {}};
        server->answers[kFolder + redirected] = {302, {}, ((elsewhere ? other.url() : server->url()).toString() + moved).toLatin1()};
        ts->messages->answers << MsgResult::Yes;
        check();
        // Holds for all three rows: the other server gets no request at all, which is more than
        // its answer being thrown away.
        QCOMPARE(other.requested, QStringList{});
        QCOMPARE(QFile::exists(dir("prog/vyra1")), !elsewhere);
        QCOMPARE(storedFiles().isEmpty(), elsewhere);
    }

    void menuRunsTheCheckWithTheMainWindowDisabled()
    {
        serveList({line("HEN.DAT", "HEN", "data", 0)});
        serve("HEN.DAT", "data");
        QWidget main;
        app().windows.adopt(WindowNames::frmKunde, &main);
        registerLiveUpdate(app().windows);
        QStringList seen;
        // Runs while the question is up, the one moment at which the state during the check can be
        // seen; after open returns everything has been set back.
        ts->messages->onShow = [&](const MessageRequest&) {
            seen << QString(main.isEnabled() ? "enabled" : "disabled") + (app().FillingControls ? ", filling" : "");
        };
        ts->messages->answers << MsgResult::Yes;
        // The check runs to its end inside open, which then returns null because the window is not
        // kept. That is why the results can be read straight afterwards, and why find has nothing
        // to give.
        QVERIFY(!app().windows.open(WindowNames::LiveUpdate, "Sjekk"));  // no window stays open
        QCOMPARE(seen, QStringList{"disabled, filling"});
        QVERIFY(main.isEnabled());
        QVERIFY(!app().FillingControls);
        QCOMPARE(storedFiles(), QStringList{"HEN.DAT/HEN/0"});
        QVERIFY(!app().windows.find(WindowNames::LiveUpdate));
    }

    void listLines_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("lines");  // name|type|hash|version|size; "error" for a refused list
        // An MD5 hash is 32 hexadecimal digits. Only the length and the digits matter here, since
        // parsing does not compare the hash with any content.
        const QByteArray h(32, 'A');
        QTest::newRow("two lines, the last without a break")
            << QByteArray("VYRA.EXE;MAINPROG;" + h + ";30017;12\r\nHJELP.CHM;HELP;" + h + ";0;5")
            << QStringList{"VYRA.EXE|MAINPROG|" + h + "|30017|12", "HJELP.CHM|HELP|" + h + "|0|5"};
        QTest::newRow("ending in CR LF") << QByteArray("A;HEN;" + h + ";1;2\r\n") << QStringList{"A|HEN|" + h + "|1|2"};
        // The bytes E6, F8 and E5 are æ, ø and å in Latin-1. Read as UTF-8 they would not be valid
        // text.
        QTest::newRow("Norwegian letters") << QByteArray("\xe6\xf8\xe5.txt;HEN;" + h + ";0;1")
                                           << QStringList{"æøå.txt|HEN|" + h + "|0|1"};
        QTest::newRow("four fields") << QByteArray("A;HEN;" + h + ";1") << QStringList{"error"};
        QTest::newRow("size not a number") << QByteArray("A;HEN;" + h + ";1;x") << QStringList{"error"};
        QTest::newRow("negative size") << QByteArray("A;HEN;" + h + ";1;-1") << QStringList{"error"};
        // Zero is a size the parser accepts and -1 is not, so the border lies between them.
        QTest::newRow("size 0") << QByteArray("A;HEN;" + h + ";1;0") << QStringList{"A|HEN|" + h + "|1|0"};
        QTest::newRow("short hash") << QByteArray("A;HEN;ABC;1;2") << QStringList{"error"};
    }
    void listLines()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, lines);
        // A refused list and a list without lines are different answers: the result tests false
        // only when a line could not be read, and the lines may be used only after that test.
        const auto parsed = ParseUpdateList(body);
        QStringList r;
        if (!parsed)
            r << "error";
        else
            for (const UpdateListLine& l : *parsed)
                r << QStringList{l.name, l.type, l.hash, QString::number(l.version), QString::number(l.size)}.join('|');
        QCOMPARE(r, lines);
    }
};

// The tests build windows and buttons, so the main function written here must set up a widget
// application before any of them run; QTEST_MAIN does so when the Qt widgets module is in use.
QTEST_MAIN(TstWebUpdate)
#include "tst_webupdate.moc"
