// The help file: the copy in the user's runtime folder refreshed from the update store when it
// differs, and made the program's help file.

#include "support/KundeSeed.h"
#include "LiveUpdateTestSupport.h"
#include "app/ProgramWindows.h"
#include "core/Digests.h"
#include "documents/DocumentProgress.h"
#include "liveupdate/HelpFile.h"
#include "liveupdate/UpdateStore.h"
#include "support/RecordingProgress.h"

using namespace vyra;
using namespace vyra::test;

// Stores a VYRAHELP.CHM row, prepares what lies in the local copy's place, runs the refresh and
// compares what it leaves: the bytes of the copy, the path set as help file, the messages and, in
// some slots, the progress texts. init() gives each row of each slot a new program database and a
// new progress recorder, so texts from one row cannot leak into the next. Most slots call
// UpdateHelpFile() themselves, while one reaches it by opening the customer window.
class TstHelpFile : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<RecordingProgress> progress;
    // The user's own runtime folder, never the temporary folder that all users share.
    QString local() { return qEnvironmentVariable("XDG_RUNTIME_DIR") + "/VYRAHELP.CHM"; }
    // A file that cannot be opened gives a marker text, so a missing copy is told apart from an
    // empty one and can stand as an expected result.
    QByteArray readLocal()
    {
        QFile f(local());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        progress = std::make_unique<RecordingProgress>();
        // Only a bare pointer is passed on, so the recorder stays owned here and has to live until
        // cleanup() has ended the program database.
        setDocumentProgress(progress.get());
    }
    void cleanup()
    {
        endProgramDb();
        progress.reset();
    }

    void refreshesWhenItDiffers_data()
    {
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<bool>("storedHash");
        QTest::addColumn<QByteArray>("localCopy");  // "(none)": no local copy
        QTest::addColumn<QByteArray>("result");
        QTest::addColumn<QStringList>("titles");     // progress texts of the transfer
        QTest::addColumn<bool>("helpFileSet");
        const QByteArray stored = bytesOf(2049);
        // Three chunks, the percentage rounded as the transfer shows it.
        const QString f = "%1 overføres fra Base til Lokal mappe. %2%";
        // One of three chunks is 33.3%, shown as 33, and two are 66.7%, shown as 67. With no local
        // copy the text has the name without its extension, but a replaced copy is named with it.
        const QStringList fetchedNew{f.arg("VYRAHELP").arg(33), f.arg("VYRAHELP").arg(67), f.arg("VYRAHELP").arg(100)};
        QTest::newRow("no local copy") << "HELP" << true << QByteArray("(none)") << stored << fetchedNew << true;
        // The bytes would be the same after a needless transfer, so the empty list of titles is
        // what proves that nothing was fetched.
        QTest::newRow("equal copy kept") << "HELP" << true << stored << stored << QStringList{} << true;
        QTest::newRow("other copy replaced")
            << "HELP" << true << QByteArray("old help") << stored
            << QStringList{f.arg("VYRAHELP.CHM").arg(33), f.arg("VYRAHELP.CHM").arg(67), f.arg("VYRAHELP.CHM").arg(100)}
            << true;
        // Without a stored hash there is nothing to compare with, so an existing copy stays even
        // though its bytes differ. The next row shows that a missing copy is still fetched.
        QTest::newRow("no stored hash keeps a copy") << "HELP" << false << QByteArray("old help") << QByteArray("old help")
                                                     << QStringList{} << true;
        QTest::newRow("no stored hash, no copy") << "HELP" << false << QByteArray("(none)") << stored << fetchedNew << true;
        // The name alone is not enough: under a type other than HELP the row is passed over, and
        // no help file is set.
        QTest::newRow("stored under another type") << "HEN" << true << QByteArray("(none)") << QByteArray("<missing>")
                                                   << QStringList{} << false;
    }
    void refreshesWhenItDiffers()
    {
        QFETCH(QString, storedType);
        QFETCH(bool, storedHash);
        QFETCH(QByteArray, localCopy);
        QFETCH(QByteArray, result);
        QFETCH(QStringList, titles);
        QFETCH(bool, helpFileSet);
        const QByteArray stored = bytesOf(2049);
        QVERIFY(!ReplaceUpdateFiles(app().db(), {UpdateFile{"VYRAHELP.CHM", storedType, HashBytes(stored), 2049, 0, stored}}));
        // The hash is cleared afterwards in the table, as the row is first stored with a proper
        // one.
        if (!storedHash)
            QVERIFY(!app().db().exec("UPDATE LiveUpdate SET Hash = NULL"));
        if (localCopy != "(none)") {
            QFile f(local());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(localCopy);
        }
        UpdateHelpFile();
        QCOMPARE(readLocal(), result);
        QCOMPARE(progress->texts, titles);
        QCOMPARE(helpFile(), helpFileSet ? local() : QString());
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void customerWindowLoadRefreshesIt()
    {
        seedKunder(app().db());
        // The right to see customers is given before the window is opened, and the refresh must
        // then come from its loading, as nothing here calls it directly.
        app().login.setRight(Right::KanSeKunde, true);
        const QByteArray stored = bytesOf(100);
        QVERIFY(!ReplaceUpdateFiles(app().db(), {UpdateFile{"VYRAHELP.CHM", "HELP", HashBytes(stored), 100, 0, stored}}));
        registerProgramWindows(app().windows);
        const std::unique_ptr<QWidget> main(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        QCOMPARE(readLocal(), stored);
        QCOMPARE(helpFile(), local());
    }

    void neverTheSharedTemporaryFolder()
    {
        const QByteArray stored = bytesOf(100);
        QVERIFY(!ReplaceUpdateFiles(app().db(), {UpdateFile{"VYRAHELP.CHM", "HELP", HashBytes(stored), 100, 0, stored}}));
        // Another user's copy there, which this user could not replace.
        const QString shared = app().TempMappe + "VYRAHELP.CHM";
        // The folder text is joined to the name without a separator, so TempMappe has to end in
        // one.
        QFile other(shared);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("another user's copy");
        // Closing writes the text out before the refresh runs and lets the same object be opened
        // for reading afterwards.
        other.close();
        UpdateHelpFile();
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(readLocal(), stored);
        QCOMPARE(helpFile(), local());
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("another user's copy"));
    }

    void aLinkInTheCopysPlaceIsNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("linked");  // "(none)": the link points nowhere
        QTest::newRow("dangling link") << QByteArray("(none)");
        // Here a comparison that read through the link would find equal content and keep the link,
        // so this row requires the link itself to be noticed.
        QTest::newRow("link to a file like the stored one") << bytesOf(100);
        QTest::newRow("link to another file") << QByteArray("elsewhere");
    }
    void aLinkInTheCopysPlaceIsNotFollowed()
    {
        QFETCH(QByteArray, linked);
        const QByteArray stored = bytesOf(100);
        QVERIFY(!ReplaceUpdateFiles(app().db(), {UpdateFile{"VYRAHELP.CHM", "HELP", HashBytes(stored), 100, 0, stored}}));
        const QString target = ts->dir.filePath("elsewhere/target");
        // The folder is made for the dangling link too. Without it a write through the link would
        // fail anyway, and the missing target would prove nothing.
        QVERIFY(QDir().mkpath(ts->dir.filePath("elsewhere")));
        if (linked != "(none)") {
            QFile t(target);
            QVERIFY(t.open(QIODevice::WriteOnly));
            t.write(linked);
        }
        QVERIFY(QFile::link(target, local()));
        UpdateHelpFile();
        QVERIFY(ts->messages->shown.isEmpty());
        // Reading the copy follows links, so the content check below could pass with the link
        // still there.
        QVERIFY(!QFileInfo(local()).isSymLink());
        QCOMPARE(readLocal(), stored);
        QCOMPARE(helpFile(), local());
        // What the link pointed at is as it was.
        QFile t(target);
        if (linked == "(none)") {
            QVERIFY(!t.exists());
        } else {
            QVERIFY(t.open(QIODevice::ReadOnly));
            QCOMPARE(t.readAll(), linked);
        }
    }

    void undeletableCopyIsReported()
    {
        QVERIFY(!ReplaceUpdateFiles(app().db(), {UpdateFile{"VYRAHELP.CHM", "HELP", HashBytes("help"), 4, 0, "help"}}));
        // A folder in the copy's place: there, but it cannot be removed as a file.
        QVERIFY(QDir().mkpath(local() + "/inside"));
        UpdateHelpFile();
        QCOMPARE(ts->messages->texts().size(), 1);
        // Only the start is compared, as the reason after "Feil: " varies.
        QVERIFY2(ts->messages->lastText().startsWith("Greide ikke slette lokal fil!\r\nFeil: "),
                 qPrintable(ts->messages->lastText()));
        // A copy that could not be replaced must not become the help file, and the transfer must
        // not have begun.
        QVERIFY(helpFile().isEmpty());
        QVERIFY(progress->texts.isEmpty());
    }
};

QTEST_MAIN(TstHelpFile)
#include "tst_helpfile.moc"
