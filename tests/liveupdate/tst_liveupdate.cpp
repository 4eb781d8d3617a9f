// The download window copying stored update files to the workstation, and the start-up install
// of a newer program version that verifies against the maker's key.

#include "LiveUpdateTestSupport.h"
#include "core/Digests.h"
#include "support/UpdateServer.h"
#include "liveupdate/LiveUpdate.h"
#include "liveupdate/ProgramInstall.h"
#include "liveupdate/UpdateStore.h"
#include "core/Wait.h"
#include "core/db/StatementWatch.h"

#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

using namespace vyra;
using namespace vyra::test;

// Tests two ways out of the update store. The LiveUpdate window is filled by AddFile() and then
// copies its entries in DownloadFiles(), while InstallProgramUpdate() picks a newer program,
// verifies it and puts it in the program folder under the next number. store() writes straight to
// the tables, so a test can list any version, date or missing content. The install slots save the
// maker's public key first, store a program and its signature under one version, and then compare
// the folder, the messages and the recorded process starts. Builds are named relative to the
// running version: "newer" is one above it and "newest" two.
class TstLiveUpdate : public QObject, public ProgramFixture {
    Q_OBJECT

    QString dir(const QString& name = {}) { return ts->dir.filePath(name); }

    // A stored row of the given version with its content in chunks (none for an empty content).
    qint64 store(const QString& name, const QString& type, int version, const QByteArray& content,
                 bool obsolete = false)
    {
        // The new row's id ties the chunks to it. A row that is not obsolete gets a null date, not
        // an early one.
        const qint64 id = db().insertAndGetId(
            "INSERT INTO LiveUpdate (FileName, Type, Hash, FileSize, FileVersion, Obsolete) VALUES (?, ?, ?, ?, ?, ?)",
            {name, type, HashBytes(content), content.size(), version,
             obsolete ? QVariant(QDateTime(QDate(2024, 2, 1), QTime(0, 0))) : QVariant()});
        // The last chunk is whatever is left, as mid() stops at the end. Empty content never
        // enters the loop, which leaves a row without chunks for addsOnlyStoredContent().
        for (qsizetype at = 0; at < content.size(); at += kUpdateChunkSize)
            db().exec("INSERT INTO LiveUpdateData (LiveUpdateID, Data) VALUES (?, ?)", {id, content.mid(at, kUpdateChunkSize)});
        return id;
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
    }
    void cleanup() { endProgramDb(); }

    void sizesAndPercentages_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        // Sizes are cut down to whole units, not rounded: 500 / 1024 gives 0, and 1048575 bytes
        // stay at 1023 KB although they lack one byte of 1 MB.
        QTest::newRow("500 bytes") << qint64(500) << "0 KB";
        QTest::newRow("the last KB size") << qint64(1048575) << "1023 KB";
        QTest::newRow("exactly 1 MB") << qint64(1048576) << "1 MB";
        QTest::newRow("a byte short of 3 MB") << qint64(3 * 1048576 - 1) << "2 MB";
    }
    void sizesAndPercentages()
    {
        QFETCH(qint64, size);
        QFETCH(QString, text);
        QCOMPARE(AbbrevateBytes(size), text);
        QCOMPARE(Percent(1, 3), 33);
        QCOMPARE(Percent(3, 3), 100);
        // A total of zero gives 0 percent instead of a division by zero.
        QCOMPARE(Percent(1, 0), 0);
    }

    void copiesStoredFilesWhereTheirTypeSays()
    {
        const QByteArray program = bytesOf(2049, 1);
        const QByteArray help = bytesOf(1500, 2);
        // Two rows share the name. The 100 bytes of the lower version must show up neither in the
        // list's size nor in the written file.
        store("VYRA.EXE", "MAINPROG", 10001, bytesOf(100, 3));
        store("VYRA.EXE", "MAINPROG", 10003, program, true);  // the newest counts, obsolete or not
        store("VYRAHELP.CHM", "HELP", 0, help);
        QDir().mkpath(dir("prog"));
        // A file from an earlier download is in the way and has to be overwritten with the new
        // content.
        writeFile(dir("prog/New_VYRA.EXE"), "an earlier copy");

        LiveUpdate w;
        // The folder ends in a slash here and has none in addsOnlyStoredContent(). In both forms
        // New_VYRA.EXE must land directly inside it.
        w.programFolder = dir("prog/");
        QCOMPARE(w.windowTitle(), QString("Laster ned oppdateringer..."));
        QCOMPARE(w.Command1->text(), QString("Avbryt"));
        // The name is asked for in lower case and stored in upper case, so the lookup ignores
        // case, and the list shows the stored spelling.
        QVERIFY(w.AddFile("vyra.exe", db()));
        QVERIFY(w.AddFile("VYRAHELP.CHM", db()));
        QVERIFY(!w.isVisible());
        QCOMPARE(lineTexts(w.ListView1, 0), (QStringList{"VYRA.EXE", "2 KB", "0%", "", "", "", ""}));
        // The bar counts chunks over all files, not bytes or files: 2049 bytes make three and 1500
        // make two, so it ends at 5.
        QCOMPARE(w.ProgressBar1->maximum(), 3 + 2);
        w.DownloadFiles();

        QVERIFY(!w.isVisible());
        QVERIFY(!w.Downloading());
        // The type decides the place and the name: MAINPROG goes to the program folder with New_
        // in front, HELP to the user's runtime folder under its own name.
        QCOMPARE(readFile(dir("prog/New_VYRA.EXE")), program);
        QCOMPARE(readFile(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/VYRAHELP.CHM"), help);
        QCOMPARE(w.writtenPath(1), dir("prog/New_VYRA.EXE"));
        QCOMPARE(lineTexts(w.ListView1, 1), (QStringList{"VYRAHELP.CHM", "1 KB", "100%", "", "", "", ""}));
        QCOMPARE(w.ListView1->headerItem()->text(0) + "|" + w.ListView1->headerItem()->text(6), QString("Fil Navn|Versjon"));
        QCOMPARE(w.ProgressBar1->value(), 5);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void addsOnlyStoredContent_data()
    {
        QTest::addColumn<bool>("olderWithContent");
        QTest::addColumn<bool>("newestWithContent");
        QTest::addColumn<bool>("added");
        QTest::newRow("nothing stored") << false << false << false;
        // The newest row decides alone. When it has no chunks, the file is not added, and the
        // older row's content is not used in its place.
        QTest::newRow("newest without chunks") << true << false << false;
        QTest::newRow("newest with chunks") << false << true << true;
    }
    void addsOnlyStoredContent()
    {
        QFETCH(bool, olderWithContent);
        QFETCH(bool, newestWithContent);
        QFETCH(bool, added);
        if (olderWithContent)
            store("VYRA.EXE", "MAINPROG", 10001, "old");
        // Only the first case stores no row at this version. In the second the empty content gives
        // a row without chunks.
        if (olderWithContent || newestWithContent)
            store("VYRA.EXE", "MAINPROG", 10002, newestWithContent ? QByteArray("new") : QByteArray());
        LiveUpdate w;
        w.programFolder = dir();
        QCOMPARE(w.AddFile("vyra.exe", db()), added);
        QCOMPARE(w.entryCount(), added ? 1 : 0);
        // The download is also run with an empty list, where it must write nothing and say
        // nothing.
        w.DownloadFiles();
        QCOMPARE(QFile::exists(dir("New_VYRA.EXE")), added);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void unwritableTargetIsReportedAndTheNextStillCopied()
    {
        store("VYRA.EXE", "MAINPROG", 10002, "program");
        store("VYRAHELP.CHM", "HELP", 0, "help");
        // A name that leads out of the folder. It is added like the others, but gets the failure
        // message when its turn comes to be written.
        store("../evil", "HEN", 0, "data");
        LiveUpdate w;
        // This folder is never made, so opening the program file for writing fails.
        w.programFolder = dir("missing/");
        // The help file is added last, so its copy shows that two failures before it did not end
        // the run.
        QVERIFY(w.AddFile("VYRA.EXE", db()) && w.AddFile("../evil", db()) && w.AddFile("VYRAHELP.CHM", db()));
        w.DownloadFiles();
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Kunne ikke skrive til filen: \r\n  " + dir("missing/New_VYRA.EXE") + "\r\n\r\nOppdatering feilet!",
                              "Kunne ikke skrive til filen: \r\n  ../evil\r\n\r\nOppdatering feilet!"}));
        QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Warning);
        QCOMPARE(readFile(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/VYRAHELP.CHM"), QByteArray("help"));
        QVERIFY(!QFile::exists(dir("../evil")));
        // An entry that failed has no written path, which tells a caller not to use the file.
        QVERIFY(w.writtenPath(1).isEmpty());
    }

    // The stored version number is the update list's, which no signature covers: the program file
    // must carry that same version in its verified bytes, and it must be newer than the running one.
    void installsSignedNewerVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("build");  // versionedProgram(), or "script": a file without version
        QTest::addColumn<bool>("obsolete");
        QTest::addColumn<QString>("signature");  // "good", "flipped" (a byte of the program changed), "none"
        QTest::addColumn<QString>("refusal");  // the message of a refused version, "" for none
        const int running = RunningVersionNumber();
        // One major version back, which is 1000000 less in the number, so it stays below the
        // running version whatever the minor part is.
        const int older = ProgramVersionNumber(programVersionMajor() - 1, programVersionMinor());
        auto mismatch = [](int own, int listed) { return ProgramVersionMismatchText(own, listed); };
        QTest::newRow("the next patch version, signed") << running + 1 << "newer" << false << "good" << "";
        // A store with nothing newer is the usual case at a start, so it ends without a message,
        // unlike the refusals below.
        QTest::newRow("the running version") << running << "same" << false << "good" << "";
        // Obsolete rows are passed over here without a message, whereas the download window takes
        // the newest row even when it is obsolete.
        QTest::newRow("newer but obsolete") << running + 1 << "newer" << true << "good" << "";
        // A refused install says why, or every supervisor's start copies the program and drops it unseen.
        QTest::newRow("a flipped byte") << running + 1 << "newer" << false << "flipped"
                                        << "Ny programversjon ble ikke installert!\r\nProdusentens nøkkel godkjenner "
                                           "ikke signaturen til programfilen.\r\nKontakt Systemansvarlige";
        QTest::newRow("unsigned") << running + 1 << "newer" << false << "none"
                                  << "Ny programversjon ble ikke installert!\r\nProgramfilen har ingen signatur.\r\n"
                                     "Kontakt Systemansvarlige";
        QTest::newRow("signed older build listed as newer") << running + 1 << "older" << false << "good"
                                                            << mismatch(older, running + 1);
        QTest::newRow("signed build of the running version listed as newer")
            << running + 1 << "same" << false << "good" << mismatch(running, running + 1);
        // Being newer is not enough: the file carries running + 1 but is listed as running + 2,
        // and the two must be equal.
        QTest::newRow("newer build listed higher than it is")
            << running + 2 << "newer" << false << "good" << mismatch(running + 1, running + 2);
        // The file is newer than both the running version and its listing, and is still refused
        // for the difference.
        QTest::newRow("newer build listed lower than it is")
            << running + 1 << "newest" << false << "good" << mismatch(running + 2, running + 1);
        // The signature is good, so only the missing version stops this one. A file without a
        // version counts as -1, which the message words as having none.
        QTest::newRow("signed file without a version") << running + 1 << "script" << false << "good"
                                                       << mismatch(-1, running + 1);
    }
    void installsSignedNewerVersion()
    {
        QFETCH(int, version);
        QFETCH(QString, build);
        QFETCH(bool, obsolete);
        QFETCH(QString, signature);
        QFETCH(QString, refusal);
        // The listed version is part of the condition because one row lists a "newer" build as
        // running + 2, and that one must not install.
        const bool installed = build == "newer" && version == RunningVersionNumber() + 1 && !obsolete
                            && signature == "good";
        const MakerKey maker(dir());
        QVERIFY2(maker.ok(), qPrintable(maker.error()));
        // The install reads the key from these settings, so it has to be saved before
        // InstallProgramUpdate() is called.
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        // The hex text of 3000 bytes is 6000 characters, so the script also reaches past the byte
        // that is flipped below.
        const QByteArray program = build == "script" ? "#!/bin/sh\n" + bytesOf(3000).toHex() : versionedProgram(build);
        QVERIFY(program.size() > 1500);
        QByteArray stored = program;
        // XOR with 1 is certain to change the byte. The signature is made over the unchanged
        // program, so it no longer fits what is stored.
        if (signature == "flipped")
            stored[1500] = char(stored[1500] ^ 1);
        store("VYRA.EXE", "MAINPROG", version, stored, obsolete);
        // The signature is a row of its own, with the program's name plus .sig, its own type and
        // the same version.
        if (signature != "none")
            store("VYRA.EXE.sig", "MAINSIG", version, maker.sign(program), obsolete);
        const QString folder = dir("prog");
        QDir().mkpath(folder);
        // The highest number has to be found as a number and without regard to case: VYRA10 makes
        // the next one 11, while a text order would end at vyra2.
        for (const char* f : {"vyra", "vyra2", "VYRA10"})
            writeFile(folder + "/" + f, f);

        QCOMPARE(InstallProgramUpdate(folder), installed);
        const QString numbered = folder + "/vyra11";
        QCOMPARE(QFile::exists(numbered), installed);
        QStringList left = QDir(folder).entryList(QDir::Files);
        // Sorting by character code gives the same order on any system: upper case first, and
        // vyra11 before vyra2.
        std::sort(left.begin(), left.end());
        // A refused program leaves no trace in the folder: no numbered file, no signature and no
        // half-written copy.
        QCOMPARE(left, installed ? (QStringList{"VYRA10", "vyra", "vyra11", "vyra11.sig", "vyra2"})
                                 : (QStringList{"VYRA10", "vyra", "vyra2"}));
        // Whether it installed or refused, the wait shown during the work must have ended.
        QVERIFY(!Wait::current());
        if (installed) {
            QCOMPARE(readFile(numbered), program);
            QVERIFY(QFileInfo(numbered).isExecutable());
            QCOMPARE(ts->messages->texts(), QStringList{"Ny programversjon er installert.\r\nVYRA Starter på nytt!"});
            QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Information);
            QCOMPARE(ts->processes->runs.size(), 1);
            // Started from a private copy of the verified bytes, told where it is installed.
            const QString copy = QDir(PrivateProgramFolder()).filePath("vyra11");
            // The start goes to the copy, so the folder of the installed program has to be passed
            // along as arguments.
            QCOMPARE(ts->processes->runs[0].program, copy);
            QCOMPARE(ts->processes->runs[0].args, ProgramFolderArguments(folder));
            QCOMPARE(readFile(copy), program);
        } else {
            // A version that is not newer, or is obsolete, is passed over in silence. The other
            // refusals give exactly one message.
            QCOMPARE(ts->messages->texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
            QVERIFY(ts->processes->runs.isEmpty());
        }
    }

    // A supervisor's starts: a real newer build installs once, and the program it starts finds
    // nothing newer; a signed older build listed as newer never installs, however often it starts.
    void installsOnceAcrossStarts_data()
    {
        QTest::addColumn<QString>("build");
        QTest::newRow("newer build") << "newer";
        QTest::newRow("older build listed as newer") << "older";
    }
    void installsOnceAcrossStarts()
    {
        QFETCH(QString, build);
        const MakerKey maker(dir());
        QVERIFY2(maker.ok(), qPrintable(maker.error()));
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        const QByteArray program = versionedProgram(build);
        // Both builds are listed one above the running version. For "newer" that is true, for
        // "older" it is not, and only the file's own bytes tell them apart.
        const int listed = RunningVersionNumber() + 1;
        store("VYRA.EXE", "MAINPROG", listed, program);
        store("VYRA.EXE.sig", "MAINSIG", listed, maker.sign(program));
        const QString folder = dir("prog");
        QDir().mkpath(folder);
        writeFile(folder + "/vyra", "vyra");

        // Stands in for the version of the program that makes each start, and is passed to
        // InstallProgramUpdate() instead of this test's own version.
        int running = RunningVersionNumber();
        for (int start = 1; start <= 3; ++start) {
            const bool started = InstallProgramUpdate(folder, running);
            // Only the first start may install. At the second the running version equals the
            // listed one, so nothing in the store is newer.
            QCOMPARE(started, build == "newer" && start == 1);
            if (started)
                running = ProgramFileVersionNumber(readFile(folder + "/vyra1"));  // what the launcher starts next
        }
        // A folder with only the plain file has number 0, so the first installed version gets
        // number 1.
        QCOMPARE(FindNewestExeNumber(folder), build == "newer" ? 1 : 0);
        QCOMPARE(running, build == "newer" ? listed : RunningVersionNumber());
        QCOMPARE(ts->processes->runs.size(), build == "newer" ? 1 : 0);
        // A wrong listing is told at each of the three starts, since nothing changes between them
        // that would settle it.
        if (build == "older")
            QCOMPARE(ts->messages->texts(),
                     QStringList(3, ProgramVersionMismatchText(ProgramVersionNumber(programVersionMajor() - 1,
                                                                                    programVersionMinor()),
                                                               listed)));
    }

    // A supervisor's start never installs a version back: the store's program must be newer than
    // both the running program and the one the folder's launcher starts (the plain file started by
    // hand runs an older version than the folder holds).
    void neverInstallsBack_data()
    {
        QTest::addColumn<QString>("installed");  // the signed build the launcher starts
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("installs");
        // The stored build is one above the running version but one below the folder's, so a
        // comparison with the running version alone would install it.
        QTest::newRow("folder starts a newer patch than stored") << "newest" << "newer" << false;
        QTest::newRow("folder starts the stored version") << "newer" << "newer" << false;
        QTest::newRow("stored patch above the folder's") << "newer" << "newest" << true;
    }
    void neverInstallsBack()
    {
        QFETCH(QString, installed);
        QFETCH(QString, stored);
        QFETCH(bool, installs);
        const MakerKey maker(dir());
        QVERIFY2(maker.ok(), qPrintable(maker.error()));
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        const QString folder = dir("prog");
        QDir().mkpath(folder);
        writeFile(folder + "/vyra", "vyra");
        const QByteArray inFolder = versionedProgram(installed);
        writeFile(folder + "/vyra1", inFolder);
        // The program already in the folder is signed with the same key, so it counts as one that
        // the launcher can start.
        writeFile(folder + "/vyra1.sig", maker.sign(inFolder));
        const QByteArray program = versionedProgram(stored);
        // The listed version is read from the program's bytes, so a refusal here cannot come from
        // a mismatch.
        const int version = ProgramFileVersionNumber(program);
        store("VYRA.EXE", "MAINPROG", version, program);
        store("VYRA.EXE.sig", "MAINSIG", version, maker.sign(program));

        // The running version is passed as the lower one, as when the plain file is started by
        // hand.
        QCOMPARE(InstallProgramUpdate(folder, RunningVersionNumber()), installs);
        QCOMPARE(FindNewestExeNumber(folder), installs ? 2 : 1);
        // Refusing to go back is no fault, so it gives no message.
        QCOMPARE(ts->messages->texts(), installs ? QStringList{"Ny programversjon er installert.\r\nVYRA Starter på nytt!"}
                                                 : QStringList());
        QCOMPARE(ts->processes->runs.size(), installs ? 1 : 0);
        if (installs)
            QCOMPARE(readFile(folder + "/vyra2"), program);
    }

    void programVersions()
    {
        // The build's whole version: the next release counts as newer, a patch release too.
        QCOMPARE(RunningVersionNumber(),
                 programVersionMajor() * 1000000 + programVersionMinor() * 1000 + programVersionRevision());
        QCOMPARE(ProgramFileVersionNumber(versionedProgram("same")), RunningVersionNumber());
        QCOMPARE(ProgramFileVersionNumber(versionedProgram("newer")), RunningVersionNumber() + 1);
        // A file without a version gives -1, which is below any real version and so cannot pass as
        // newer.
        QCOMPARE(ProgramFileVersionNumber("#!/bin/sh\n"), -1);
        // The number is split back into its parts for the message: 1047000 is 1.47.0 and 1048001
        // is 1.48.1.
        QCOMPARE(ProgramVersionMismatchText(1047000, 1048001),
                 QString("Ny programversjon ble ikke installert!\r\nProgramfilen er versjon 1.47.0, men er lagt ut som "
                         "versjon 1.48.1.\r\nKontakt Systemansvarlige"));
        QCOMPARE(ProgramVersionMismatchText(-1, 1049000),
                 QString("Ny programversjon ble ikke installert!\r\nProgramfilen har ingen versjon, men er lagt ut "
                         "som versjon 1.49.0.\r\nKontakt Systemansvarlige"));
    }

    // After a change of the maker's key a supervisor learns which installed versions the key in
    // force refuses; they stay installed.
    void refusedInstalledVersionsAreNamed_data()
    {
        QTest::addColumn<QString>("signers");  // vyra1 "same", vyra2 "newer", vyra3 "newest": m(aker), o(ther key)
        QTest::addColumn<QStringList>("named");
        const QString newer = " (versjon " + VersionText(RunningVersionNumber() + 1) + ")";
        const QString newest = " (versjon " + VersionText(RunningVersionNumber() + 2) + ")";
        QTest::newRow("all verify") << "mmm" << QStringList{};
        // The naming goes from the highest number down and ends at the first version that
        // verifies, so vyra1 is not named here.
        QTest::newRow("the newest two refused") << "moo" << QStringList{"vyra3" + newest, "vyra2" + newer};
        // vyra3 verifies and is the one to be started, so the refused vyra2 below it makes no
        // difference and is not named.
        QTest::newRow("only an older one refused") << "mom" << QStringList{};
    }
    void refusedInstalledVersionsAreNamed()
    {
        QFETCH(QString, signers);
        QFETCH(QStringList, named);
        // Each key pair gets its own folder, so that the second cannot overwrite the files of the
        // first.
        QDir().mkpath(dir("maker"));
        QDir().mkpath(dir("other"));
        const MakerKey maker(dir("maker"));
        const MakerKey other(dir("other"));
        QVERIFY2(maker.ok() && other.ok(), qPrintable(maker.error() + other.error()));
        // Only the maker's key is put in force. What the other key signed has a signature, but one
        // that this key refuses.
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        const QString folder = dir("prog");
        QDir().mkpath(folder);
        const QStringList builds{"same", "newer", "newest"};
        for (int i = 0; i < 3; ++i) {
            const QByteArray program = versionedProgram(builds[i]);
            const QString file = folder + "/vyra" + QString::number(i + 1);
            writeFile(file, program);
            // Character i of signers decides who signs vyra(i + 1), so "moo" gives one good
            // signature and two refused ones.
            writeFile(file + ".sig", (signers[i] == 'm' ? maker : other).sign(program));
        }
        TellRefusedProgramVersions(folder);
        if (named.isEmpty()) {
            QCOMPARE(ts->messages->texts(), QStringList());
        } else {
            // The message has the section and key in lower case, although they were saved as
            // LiveUpdate and PublicKey.
            QCOMPARE(ts->messages->texts(),
                     QStringList{"Produsentens nøkkel (publickey i seksjonen [liveupdate] i " + app().installation->fileName()
                                 + ") godkjenner ikke disse installerte programversjonene, som derfor ikke startes:\r\n  "
                                 + named.join("\r\n  ") + "\r\nKontakt Systemansvarlige!"});
            QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Warning);
        }
        // Three programs and three signatures: telling about a refused version must not remove it.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 6);
    }

    // Two supervisor starts on a desk, with the maker's key set, not set, set but unreadable, or in
    // a settings file that is there but cannot be read. A desk that cannot verify copies nothing
    // out of the store; without a key it says so once for each stored version, with where the key
    // goes, and a key or file that cannot be read is a fault told at each start.
    void supervisorStartsByMakerKey_data()
    {
        QTest::addColumn<QString>("key");     // "set", "none", "unreadable" (not PEM), "unreadable file"
        QTest::addColumn<bool>("newer");      // a newer build is in the store
        QTest::addColumn<bool>("newerAgain");  // a still newer build is stored between the starts
        QTest::addColumn<QStringList>("said");  // what the two starts say, in order
        QTest::addColumn<bool>("copied");
        // The rows are made before init() has run, so the path in this test's own folder is not
        // yet known.
        const QString file = "<file>";  // the installation-wide settings file, filled in by the test
        const QString none = "Ny Programversjon er tilgjengelig, MEN\r\nProdusentens offentlige nøkkel er ikke satt opp "
                             "på denne maskinen, så programfilen kan ikke kontrolleres og blir ikke installert.\r\n"
                             "Nøkkelen settes i "
                           + file + ", seksjon [liveupdate], nøkkel publickey.\r\nKontakt Systemansvarlige";
        const QString unreadable = "Produsentens offentlige nøkkel kan ikke leses (publickey i seksjonen [liveupdate] i "
                                 + file + ").\r\nNye programversjoner kan ikke kontrolleres og startes ikke.\r\n"
                                          "Kontakt Systemansvarlige!";
        const QString unreadableFile = "Innstillingsfilen " + file
                                     + " finnes, men kan ikke leses.\r\nProdusentens offentlige nøkkel (publickey i "
                                       "seksjonen [liveupdate]) ligger i den, så nye programversjoner kan ikke "
                                       "kontrolleres og startes ikke.\r\nKontakt Systemansvarlige!";
        const QString installed = "Ny programversjon er installert.\r\nVYRA Starter på nytt!";
        // Two starts but one message, as the second start runs the installed version and finds
        // nothing newer.
        QTest::newRow("key set, a newer build") << "set" << true << false << QStringList{installed} << true;
        QTest::newRow("key set, nothing newer") << "set" << false << false << QStringList{} << false;
        // The second start is silent because this version has been told about. The next row stores
        // another version between the starts, which is told anew.
        QTest::newRow("no key, a newer build") << "none" << true << false << QStringList{none} << false;
        QTest::newRow("no key, a still newer build between") << "none" << true << true << QStringList{none, none}
                                                             << false;
        QTest::newRow("no key, nothing newer") << "none" << false << false << QStringList{} << false;
        // Unlike a missing key, this is told at both starts for the same stored version.
        QTest::newRow("unreadable key, a newer build") << "unreadable" << true << false
                                                       << QStringList{unreadable, unreadable} << false;
        QTest::newRow("unreadable settings file, a newer build") << "unreadable file" << true << false
                                                                 << QStringList{unreadableFile, unreadableFile} << false;
        // With nothing newer in the store there is nothing to verify, so the unreadable file is
        // not mentioned.
        QTest::newRow("unreadable settings file, nothing newer") << "unreadable file" << false << false << QStringList{}
                                                                 << false;
    }
    void supervisorStartsByMakerKey()
    {
        QFETCH(QString, key);
        QFETCH(bool, newer);
        QFETCH(bool, newerAgain);
        QFETCH(QStringList, said);
        QFETCH(bool, copied);
        const MakerKey maker(dir());
        QVERIFY2(maker.ok(), qPrintable(maker.error()));
        QCOMPARE(app().installation->fileName(), dir("installation.ini"));
        if (key == "set")
            app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        // Only the opening line of a PEM key: the setting is there and not empty, but no key can
        // be read from it.
        if (key == "unreadable")
            app().installation->save("LiveUpdate", "PublicKey", "-----BEGIN PUBLIC KEY-----");
        if (key == "unreadable file") {
            // There, and not to be opened: a folder in its place, as root reads every file.
            QFile::remove(dir("installation.ini"));
            QVERIFY(QDir().mkpath(dir("installation.ini")));
        }
        // Empties the store before filling it, chunks before the rows they belong to, so it holds
        // one version at a time. The listed version comes from the program itself and cannot
        // mismatch.
        const auto storeBuild = [&](const QString& build) {
            const QByteArray program = versionedProgram(build);
            const int version = ProgramFileVersionNumber(program);
            QVERIFY(!db().exec("DELETE FROM LiveUpdateData"));
            QVERIFY(!db().exec("DELETE FROM LiveUpdate"));
            store("VYRA.EXE", "MAINPROG", version, program);
            store("VYRA.EXE.sig", "MAINSIG", version, maker.sign(program));
        };
        storeBuild(newer ? "newer" : "same");
        const QString folder = dir("prog");
        QDir().mkpath(folder);
        writeFile(folder + "/vyra", "vyra");
        // Whether a start read the stored program's chunks (the test's own statements aside).
        bool read = false;
        bool watching = true;
        // Set only after the first storeBuild(), so its statements are not seen. The flag leaves
        // out those of the later one between the starts.
        watchStatements([&](const QString& sql, const QVariantList&) {
            read = read || (watching && sql.contains("LiveUpdateData"));
        });
        // A failed check returns from the slot at once. The guard still removes the watcher, which
        // would otherwise refer to local variables that are gone.
        const auto unwatch = qScopeGuard([] { watchStatements({}); });

        int running = RunningVersionNumber();
        for (int start = 1; start <= 2; ++start) {
            if (start == 2 && newerAgain) {
                watching = false;
                storeBuild("newest");
                watching = true;
            }
            // After an install the next start runs as vyra1, the first number in a folder that
            // held only the plain file.
            if (InstallProgramUpdate(folder, running))
                running = ProgramFileVersionNumber(readFile(folder + "/vyra1"));  // what the launcher starts next
        }
        said.replaceInStrings("<file>", app().installation->fileName());
        QCOMPARE(ts->messages->texts(), said);
        // In these rows an install gives the only information message, and a desk that cannot
        // verify gives warnings.
        for (const MessageRequest& m : std::as_const(ts->messages->shown))
            QCOMPARE(m.icon, copied ? MsgIcon::Information : MsgIcon::Warning);
        // This proves that the check for a usable key comes before the content is fetched: without
        // one, no statement touched the chunk table.
        QCOMPARE(read, copied);
        QStringList left = QDir(folder).entryList(QDir::Files);
        std::sort(left.begin(), left.end());
        QCOMPARE(left, copied ? (QStringList{"vyra", "vyra1", "vyra1.sig"}) : QStringList{"vyra"});
        QCOMPARE(ts->processes->runs.size(), copied ? 1 : 0);
        QVERIFY(!Wait::current());
    }

    void unwritableProgramFolderIsReportedOnce()
    {
        // The row has no signature and its content carries no version. Since only the folder is
        // named in the message, the test for write access comes before those checks.
        store("VYRA.EXE", "MAINPROG", RunningVersionNumber() + 1, "program");
        QVERIFY(!InstallProgramUpdate(dir("no-such-folder")));
        // The whole list is compared, so a second message about the same failed start would also
        // fail the test.
        QCOMPARE(ts->messages->texts(),
                 QStringList{"Ny Programversjon er tilgjengelig, MEN\r\nDu har ikke skriverettigheter i Program Mappen!\r\n"
                             "Kontakt Systemansvarlige"});
        QVERIFY(ts->processes->runs.isEmpty());
    }
};

QTEST_MAIN(TstLiveUpdate)
#include "tst_liveupdate.moc"
