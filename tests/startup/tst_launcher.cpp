// Start-up without a database: the newest signed program file, one copy per user, the platform
// test, and the module choice after the login.

#include "core/AppState.h"
#include "core/ProgramFiles.h"
#include "liveupdate/ProgramInstall.h"
#include "liveupdate/UpdateStore.h"
#include "startup/StartUp.h"
#include "startup/frmVelgModul.h"
#include "support/Doubles.h"

#include <QFile>
#include <QLockFile>
#include <QPushButton>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>

using namespace vyra;
using namespace vyra::test;

namespace {

// Holds one newly generated key pair and frees it in the destructor. Two objects have different
// keys even when they are of the same type, so a test can sign as the maker and as somebody else.
// The member is a raw pointer with one owner: keep a Key as a local or pass it by reference, not
// by value.
struct Key {
    EVP_PKEY* key = nullptr;
    explicit Key(const char* type)
    {
        // RSA takes its key size as an extra argument, read from a variable argument list as
        // size_t, so the cast must stay. Ed25519 has one fixed size and takes no such argument.
        key = QByteArray(type) == "RSA" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t(2048))
                                        : EVP_PKEY_Q_keygen(nullptr, nullptr, type);
    }
    ~Key() { EVP_PKEY_free(key); }
    QString publicPem() const
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PUBKEY(bio, key);
        char* data = nullptr;
        // The memory BIO keeps ownership of the buffer and does not end it with a zero byte. So
        // the text is built with the length n, and copied before BIO_free releases the buffer.
        const long n = BIO_get_mem_data(bio, &data);
        const QString pem = QString::fromLatin1(data, n);
        BIO_free(bio);
        return pem;
    }
    QByteArray sign(const QByteArray& message) const
    {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const int id = EVP_PKEY_get_base_id(key);
        // Ed25519 does its own hashing and rejects a separate digest, so it gets null here. RSA
        // needs one and gets SHA-256.
        EVP_DigestSignInit(ctx, nullptr, id == EVP_PKEY_ED25519 ? nullptr : EVP_sha256(), nullptr, key);
        size_t len = 0;
        const auto* m = reinterpret_cast<const unsigned char*>(message.constData());
        // The one-shot call is used because Ed25519 cannot sign in pieces. With a null buffer it
        // signs nothing and only reports how many bytes to reserve: 64 for Ed25519, 256 for a
        // 2048-bit RSA key.
        EVP_DigestSign(ctx, nullptr, &len, m, message.size());
        QByteArray sig(static_cast<qsizetype>(len), '\0');
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len, m, message.size());
        // The second call sets len to the bytes really written, which may be fewer than were
        // reserved, so the array is cut to that.
        sig.resize(static_cast<qsizetype>(len));
        EVP_MD_CTX_free(ctx);
        return sig;
    }
};

// Gives "<missing>" for a file that cannot be opened, so a comparison can tell that from a file
// that exists and is empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole content, since WriteOnly truncates a file that exists. The file is closed on
// return, so the bytes are on disk before the next step of a test reads or starts them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A program file built with a version note ("older": one major version below the running
// program, "same", "newer", "newest"), told apart from other files of its version by a tag at
// its end.
QByteArray build(const QByteArray& tag, const QString& which = QStringLiteral("same"))
{
    // The macro must be a string literal, as it is joined with the rest of the path at compile
    // time. The tag goes after the bytes of the build, which stay as they are. A build that cannot
    // be opened gives a text such as "<no build newer>" plus the tag, which shows up in a failed
    // comparison.
    QFile f(QStringLiteral(VYRA_VERSIONED_PROGRAM_DIR "/versioned_") + which);
    return (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no build " + which.toLatin1() + ">")) + tag;
}

}  // namespace

// Lays out a program folder in a temporary directory, runs StartUp on it with replaced seams, and
// judges the result by startedProgramFile(), the process runs recorded in ts, the messages shown
// and the dialogs asked for. StartProgram() returns false in all these tests, both when another
// program took over and when the wizard was cancelled, so its result alone does not tell which
// happened. An empty dialogs list means the start ended before connecting.
class TstLauncher : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;
    // Plays the folder where the program is installed. The lock folder "run" and the private
    // folder "privat" lie inside it too.
    std::unique_ptr<QTemporaryDir> dir;
    // Object names of the dialogs the start asked for, in order, filled in by the runModal seam.
    // Two starts in one test add to the same list.
    QStringList dialogs;

    QString path(const QString& name) const { return dir->filePath(name); }

    // Seams that stop at the wizard (cancelled), so a start that goes on ends there.
    StartUpSeams seams(const QString& programName)
    {
        StartUpSeams s;
        // The name decides the role of the start: "vyra" is the plain program, which may hand over
        // to a numbered file, while a name such as "vyra12" is a numbered file, which does not.
        s.programFile = path(programName);
        s.lockFolder = path("run");
        s.osUserName = "kari";
        s.driversInstalled = [] { return true; };
        // VerifyProgramSignature can also be called with a path, as signatures() does. The lambda
        // picks the form that takes the bytes and the signature already read.
        s.verifySignature = [](const QByteArray& p, const QByteArray& sig) { return VerifyProgramSignature(p, sig); };
        s.programVersion = ProgramFileVersionNumber;
        s.runningVersion = RunningVersionNumber();
        s.privateProgramFolder = path("privat");
        // Notes the dialog's name and answers Rejected without showing it. The lambda holds this,
        // so the seams must not outlive the test object.
        s.runModal = [this](QDialog& d) {
            dialogs << d.objectName();
            return int(QDialog::Rejected);
        };
        // The connection step has a runModal of its own. Giving it the same function puts its
        // dialogs in the same list and cancels them too.
        s.connect.runModal = s.runModal;
        return s;
    }

private slots:
    // Qt Test calls this before every test function and every data row, so no row sees files,
    // settings, messages or dialogs left by another.
    void init()
    {
        ts = std::make_unique<TestState>();
        dir = std::make_unique<QTemporaryDir>();
        dialogs.clear();
    }
    void cleanup()
    {
        // Deletes the temporary folder with all its files. This runs after a failed test as well.
        dir.reset();
        ts.reset();
    }

    void newestNumber_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("newest");
        QTest::newRow("none") << QStringList{"vyra"} << 0;
        // Numbers are compared as numbers: 12 beats 3, although "vyra3" sorts after "vyra12" as
        // text.
        QTest::newRow("3 and 12") << QStringList{"vyra", "vyra3", "vyra12"} << 12;
        QTest::newRow("no digits") << QStringList{"vyra", "vyraX", "vyra_old"} << 0;
        // Letter case does not matter, so VYRA7 counts. Anything after the digits rules a name
        // out, so 9, 20 and 5 are passed over and 7 is left.
        QTest::newRow("case and suffixes") << QStringList{"VYRA7", "vyra9.sig", "vyra20.bak", "vyra5x"} << 7;
    }
    void newestNumber()
    {
        QFETCH(QStringList, files);
        QFETCH(int, newest);
        for (const QString& f : files)
            writeFile(path(f), "x");
        // Present in every row with a number above all the others, so a scan that took it in would
        // return 99 and fail each row.
        QVERIFY(QDir().mkpath(path("vyra99-folder")));
        QCOMPARE(FindNewestExeNumber(dir->path()), newest);
    }

    void signatures_data()
    {
        QTest::addColumn<QString>("keyType");
        // Both key types are run because they are signed differently: Ed25519 without a separate
        // digest, RSA with SHA-256.
        QTest::newRow("Ed25519") << "ED25519";
        QTest::newRow("RSA") << "RSA";
    }
    void signatures()
    {
        QFETCH(QString, keyType);
        const Key maker(keyType.toLatin1().constData());
        // Same type as the maker's key, so that a signature made with it is refused for its key
        // and not for its format.
        const Key other(keyType.toLatin1().constData());
        const QByteArray program = "program bytes";
        writeFile(path("vyra4"), program);
        writeFile(path("vyra4.sig"), maker.sign(program));
        QVERIFY(!VerifyProgramSignature(path("vyra4")));  // no key set: refused
        app().settings->save("LiveUpdate", "PublicKey", maker.publicPem());
        QVERIFY(!VerifyProgramSignature(path("vyra4")));  // a user's own key counts for nothing
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        QVERIFY(VerifyProgramSignature(path("vyra4")));
        writeFile(path("vyra4.sig"), other.sign(program));
        QVERIFY(!VerifyProgramSignature(path("vyra4")));
        // The right signature goes back first, so the single byte added to the program is the sole
        // reason for the next refusal.
        writeFile(path("vyra4.sig"), maker.sign(program));
        writeFile(path("vyra4"), program + "!");
        QVERIFY(!VerifyProgramSignature(path("vyra4")));
        QFile::remove(path("vyra4.sig"));
        QVERIFY(!VerifyProgramSignature(path("vyra4")));
    }

    void launcherStartsNewestSignedFile()
    {
        const Key maker("ED25519");
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        for (const QString& f : {QString("vyra"), QString("vyra3"), QString("vyra12")}) {
            // The three files carry the same version and differ in their tag, so the number
            // decides, and the tag shows which file was copied.
            writeFile(path(f), build(f.toLatin1()));
            writeFile(path(f + ".sig"), maker.sign(build(f.toLatin1())));
        }
        StartUp s(seams("vyra"));
        // False here means that this process is to end, because the newer program file has been
        // started in its place.
        QVERIFY(!s.StartProgram());
        QCOMPARE(s.startedProgramFile(), path("vyra12"));
        QCOMPARE(ts->processes->runs.size(), 1);
        // It starts from a private copy, told where it is installed.
        QCOMPARE(ts->processes->runs[0].program, path("privat/vyra12"));
        QCOMPARE(ts->processes->runs[0].args, (QStringList{"--programmappe", dir->path()}));
        QCOMPARE(readAll(path("privat/vyra12")), build("vyra12"));
        // writeFile() sets no execute permission on the installed file, so the launcher must have
        // set it on the copy.
        QVERIFY(QFileInfo(path("privat/vyra12")).isExecutable());
        // The mask leaves just these three bits, and an empty result means none is set. Read
        // permission for the group is not in the mask, so this check does not cover it.
        QCOMPARE(QFileInfo(path("privat")).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther
                                                            | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        // The full pause of one second, as no time passed on the fake clock while the copy was
        // made. pauseWaitsWhatIsLeftOfItsSecond() covers the shorter wait.
        QCOMPARE(ts->clock->slept, 1000);
        QVERIFY(dialogs.isEmpty());  // ended before connecting
    }

    // The plain program file is the running version; the numbered files are "number:build:signature"
    // with the build as build() names it and the signature "good" or "bad".
    void launcherStartsTheNewestVersionNeverAnOlder_data()
    {
        QTest::addColumn<QStringList>("numbered");
        QTest::addColumn<QString>("started");  // empty: none, the running version goes on
        QTest::newRow("vyra newer than vyra1, both verified") << QStringList{"1:older:good"} << "";
        // A numbered file need not be newer than the running program: the same version is enough
        // to be started.
        QTest::newRow("equal versions") << QStringList{"1:same:good"} << "vyra1";
        QTest::newRow("vyra1 newer") << QStringList{"1:newer:good"} << "vyra1";
        // vyra2 has both the highest version and the highest number, but its signature does not
        // verify, so the choice falls back to vyra1.
        QTest::newRow("unverified newer") << QStringList{"1:same:good", "2:newest:bad"} << "vyra1";
        // The version counts before the number: vyra1 holds "newest" and wins over vyra2, which
        // holds "newer".
        QTest::newRow("a lower number newer") << QStringList{"1:newest:good", "2:newer:good"} << "vyra1";
        // Each file fails on one count: vyra1 is newer but badly signed, vyra2 is well signed but
        // older than the running program. None is started.
        QTest::newRow("only an older one verified") << QStringList{"1:newer:bad", "2:older:good"} << "";
        // With equal versions the higher number decides, so vyra2 is started.
        QTest::newRow("equal versions, the last installed") << QStringList{"1:same:good", "2:same:good"} << "vyra2";
        // A valid signature is not enough. The file is a bare script line with no version note, so
        // it cannot be ranked against the running program.
        QTest::newRow("signed but without a version") << QStringList{"1:none:good"} << "";
    }
    void launcherStartsTheNewestVersionNeverAnOlder()
    {
        QFETCH(QStringList, numbered);
        QFETCH(QString, started);
        const Key maker("ED25519");
        const Key other("ED25519");
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        writeFile(path("vyra"), build("vyra"));
        for (const QString& f : numbered) {
            const QStringList parts = f.split(':');
            const QString name = "vyra" + parts[0];
            const QByteArray bytes = parts[1] == "none" ? QByteArray("#!/bin/sh\n") : build(name.toLatin1(), parts[1]);
            writeFile(path(name), bytes);
            // A "bad" file has a well-formed signature over the right bytes, made with another
            // key. The conditional yields a reference to one of the two keys, so no Key is copied.
            writeFile(path(name + ".sig"), (parts[2] == "good" ? maker : other).sign(bytes));
        }
        StartUp s(seams("vyra"));
        QVERIFY(!s.StartProgram());
        QCOMPARE(s.startedProgramFile(), started.isEmpty() ? QString() : path(started));
        // Collects the content of each private copy that was run, not its path, so a copy with the
        // right name and the wrong bytes fails too.
        QList<QByteArray> programs;
        for (const auto& r : ts->processes->runs)
            if (r.program.startsWith(path("privat")))
                programs << readAll(r.program);
        if (started.isEmpty()) {
            QCOMPARE(programs, QList<QByteArray>{});
            QCOMPARE(dialogs, QStringList{"frmWizard"});  // the running version goes on to connect
        } else {
            QCOMPARE(programs, QList<QByteArray>{readAll(path(started))});
            QVERIFY(dialogs.isEmpty());
        }
        // Files that are badly signed, older or without a version are passed over in silence. Only
        // the dialog list and the runs show what was decided.
        QVERIFY(ts->messages->texts().isEmpty());
    }

    void whatStartsIsWhatWasVerified_data()
    {
        // The installed file is replaced right after its check: by a planted program, by nothing.
        QTest::addColumn<QByteArray>("swappedIn");
        QTest::newRow("planted program") << QByteArray("planted");
        QTest::newRow("emptied") << QByteArray();
    }
    void whatStartsIsWhatWasVerified()
    {
        QFETCH(QByteArray, swappedIn);
        const Key maker("ED25519");
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        writeFile(path("vyra5"), build("signed five"));
        writeFile(path("vyra5.sig"), maker.sign(build("signed five")));
        StartUpSeams s = seams("vyra");
        int checks = 0;
        // The real check runs first and its verdict is kept. The installed file is swapped before
        // the launcher gets the answer, the latest moment at which a second read of the file could
        // still matter.
        s.verifySignature = [&](const QByteArray& p, const QByteArray& sig) {
            const bool ok = VerifyProgramSignature(p, sig);
            ++checks;
            // Removed first, so that the new content becomes a new file under the old name and
            // does not overwrite the old file in place.
            QFile::remove(path("vyra5"));
            writeFile(path("vyra5"), swappedIn);
            return ok;
        };
        StartUp start(s);
        QVERIFY(!start.StartProgram());
        // One check per start. The swap happens inside it, so a second check would meet the
        // replaced file and not the signed one.
        QCOMPARE(checks, 1);
        QCOMPARE(ts->processes->runs.size(), 1);
        // The program that was run must hold the bytes that were checked, which shows that the
        // private copy is written from those bytes and not read again from the installed file.
        QCOMPARE(readAll(ts->processes->runs[0].program), build("signed five"));
    }

    void aPlantedNewerFileDoesNotBlockTheSignedOlder()
    {
        const Key maker("ED25519");
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        writeFile(path("vyra7"), build("signed seven"));
        writeFile(path("vyra7.sig"), maker.sign(build("signed seven")));
        // No signature file is written for vyra8. It has the higher number and the higher version,
        // so it comes first in either order and has to be passed over.
        writeFile(path("vyra8"), build("planted eight", "newest"));
        StartUp s(seams("vyra"));
        QVERIFY(!s.StartProgram());
        QCOMPARE(s.startedProgramFile(), path("vyra7"));
        // value(0) gives an empty entry if nothing was run, so the test then fails on the
        // comparison and does not index outside the list.
        QCOMPARE(readAll(ts->processes->runs.value(0).program), build("signed seven"));
    }

    void aPrivateFolderOthersMayWriteIsRefused()
    {
        const Key maker("ED25519");
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        writeFile(path("vyra5"), build("signed five"));
        writeFile(path("vyra5.sig"), maker.sign(build("signed five")));
        // A link to a folder elsewhere could be re-pointed between the copy and the start.
        QVERIFY(QDir().mkpath(path("elsewhere")));
        // The private folder's name exists before the start, but as a link. The folder behind it
        // is an ordinary one, so it is the link itself that must be refused.
        QVERIFY(QFile::link(path("elsewhere"), path("privat")));
        StartUp s(seams("vyra"));
        QVERIFY(!s.StartProgram());
        QVERIFY(s.startedProgramFile().isEmpty());
        for (const auto& r : ts->processes->runs)
            QVERIFY2(!r.program.contains("vyra5"), qPrintable(r.program));
        // Nothing may be written through the link either: the refusal has to come before the copy,
        // not just before the start.
        QVERIFY(!QFile::exists(path("elsewhere/vyra5")));
        QCOMPARE(dialogs, QStringList{"frmWizard"});  // went on with the running version
    }

    void launcherSkipsUnsignedAndNumberedStarts()
    {
        const Key maker("ED25519");
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        writeFile(path("vyra12"), build("planted", "newer"));
        writeFile(path("vyra13"), build("newer", "newer"));
        writeFile(path("vyra13.sig"), maker.sign(build("newer", "newer")));
        // The order matters: the signature was made over the earlier bytes, and this write leaves
        // it belonging to content that is gone. vyra12 is the other case, with no signature at
        // all.
        writeFile(path("vyra13"), build("changed after signing", "newer"));
        {
            StartUp s(seams("vyra"));
            QVERIFY(!s.StartProgram());
            QVERIFY(s.startedProgramFile().isEmpty());
        }
        // Refused files stay where they are; no start ever runs them unchecked.
        for (const char* kept : {"vyra12", "vyra13", "vyra13.sig"})
            QVERIFY2(QFile::exists(path(kept)), kept);
        {
            // Now vyra13 matches its signature again and could be started. What keeps it from
            // running is that this start is made as vyra12.
            writeFile(path("vyra13"), build("newer", "newer"));
            // A numbered file never starts another.
            StartUp s(seams("vyra12"));
            QVERIFY(!s.StartProgram());
            QVERIFY(s.startedProgramFile().isEmpty());
        }
        // The recorded runs cover both starts, and "vyra1" matches vyra12 as well as vyra13.
        for (const auto& r : ts->processes->runs)
            QVERIFY2(!r.program.contains("vyra1"), qPrintable(r.program));
        QCOMPARE(dialogs, (QStringList{"frmWizard", "frmWizard"}));  // both went on to connect
    }

    void launcherFallsBackPastRefusedFiles()
    {
        const Key maker("ED25519");
        writeFile(path("vyra3"), build("three"));
        writeFile(path("vyra3.sig"), maker.sign(build("three")));
        writeFile(path("vyra4"), build("four"));
        // Signed with the right key but over other bytes, so vyra4 is refused even once the key is
        // in place, and vyra3 is the one left to start.
        writeFile(path("vyra4.sig"), maker.sign(build("other bytes")));
        {
            // Without the maker's key nothing verifies, and nothing installed is thrown away.
            StartUp s(seams("vyra"));
            QVERIFY(!s.StartProgram());
            QVERIFY(s.startedProgramFile().isEmpty());
            QVERIFY(QFile::exists(path("vyra4")) && QFile::exists(path("vyra3")));
        }
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        // Made after the inner block has ended the first StartUp, as both use the same lock
        // folder.
        StartUp s(seams("vyra"));
        QVERIFY(!s.StartProgram());
        QCOMPARE(s.startedProgramFile(), path("vyra3"));
        QVERIFY(QFile::exists(path("vyra4")) && QFile::exists(path("vyra4.sig")));
    }

    // The maker's key in the installation file changes (a new key, or a wrong one pasted in): the
    // launcher starts the newest version the key in force accepts and deletes none, so the firm's
    // versions start again once the right key is back.
    void aChangedKeyCostsNoInstalledVersion_data()
    {
        QTest::addColumn<QString>("signers");  // who signed vyra3, vyra4 and vyra5: o(ld key), n(ew key)
        QTest::addColumn<QString>("started");  // under the new key
        QTest::newRow("all signed with the old key") << "ooo" << "";
        // Letter i is the signer of file i. Under the new key vyra4 and vyra5 are refused and
        // vyra3 starts. With the old key back, vyra5 verifies again and starts.
        QTest::newRow("only the oldest with the new key") << "noo" << "vyra3";
        QTest::newRow("the newest with the new key") << "oon" << "vyra5";
    }
    void aChangedKeyCostsNoInstalledVersion()
    {
        QFETCH(QString, signers);
        QFETCH(QString, started);
        const Key oldKey("ED25519");
        const Key newKey("ED25519");
        const QStringList files{"vyra3", "vyra4", "vyra5"};
        for (int i = 0; i < files.size(); ++i) {
            writeFile(path(files[i]), build(files[i].toLatin1()));
            writeFile(path(files[i] + ".sig"), (signers[i] == 'o' ? oldKey : newKey).sign(build(files[i].toLatin1())));
        }
        app().installation->save("LiveUpdate", "PublicKey", newKey.publicPem());
        {
            StartUp s(seams("vyra"));
            QVERIFY(!s.StartProgram());
            QCOMPARE(s.startedProgramFile(), started.isEmpty() ? QString() : path(started));
            QStringList programs;
            for (const auto& r : ts->processes->runs)
                if (r.program.startsWith(path("privat")))
                    programs << QFileInfo(r.program).fileName();
            QCOMPARE(programs, started.isEmpty() ? QStringList() : QStringList{started});
        }
        for (const QString& f : files) {
            // The content is compared too: a refused file must stay as it was installed, since it
            // may verify again under another key.
            QCOMPARE(readAll(path(f)), build(f.toLatin1()));
            QVERIFY2(QFile::exists(path(f + ".sig")), qPrintable(f));
        }
        // The old key put back: the newest installed version starts again.
        app().installation->save("LiveUpdate", "PublicKey", oldKey.publicPem());
        StartUp again(seams("vyra"));
        QVERIFY(!again.StartProgram());
        // If vyra5 was signed with the new key ("oon"), the old key refuses it and vyra4 is the
        // newest left. In the other rows vyra5 starts.
        QCOMPARE(again.startedProgramFile(), path(signers[2] == 'o' ? "vyra5" : "vyra4"));
    }

    // The maker's key as an administrator writes it into the installation-wide file by hand.
    void makerKeyAsWrittenInTheFile_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("usable");
        // The pasted text has real line breaks, so just its first line stands after "publickey=",
        // and the rest are loose lines in the file.
        QTest::newRow("PEM lines pasted as they stand") << "pasted" << false;
        QTest::newRow("no PEM at all") << "garbage" << false;
        // Each line break is written as a backslash and an n, and the whole value is quoted, so it
        // stays on one line and is turned back into a PEM text when read.
        QTest::newRow("one line with \\n") << "one line" << true;
    }
    void makerKeyAsWrittenInTheFile()
    {
        QFETCH(QString, form);
        QFETCH(bool, usable);
        const Key maker("ED25519");
        const QString pem = maker.publicPem().trimmed();
        QByteArray value;
        if (form == "pasted")
            value = pem.toLatin1();
        else if (form == "garbage")
            value = "maker-key-goes-here";
        else
            value = '"' + pem.toLatin1().replace("\n", "\\n") + '"';
        const QString file = app().installation->fileName();
        // The store is dropped before the file is written and made anew afterwards, so the key is
        // read from the file as it stands. The file name had to be fetched while the store still
        // existed.
        app().installation.reset();
        // Section and key are in lower case here, while other tests save them as "LiveUpdate" and
        // "PublicKey". Both spellings must lead to the same value.
        writeFile(file, "[liveupdate]\npublickey=" + value + "\n");
        app().installation = std::make_unique<SettingsStore>(file);
        QCOMPARE(makerKeyState(), usable ? MakerKeyState::Usable : MakerKeyState::Unreadable);

        // Both files are properly signed, so in the rows with an unusable key it is the key alone
        // that keeps them from starting.
        for (const QString& f : {QString("vyra3"), QString("vyra4")}) {
            writeFile(path(f), build(f.toLatin1()));
            writeFile(path(f + ".sig"), maker.sign(build(f.toLatin1())));
        }
        StartUp s(seams("vyra"));
        QVERIFY(!s.StartProgram());
        if (usable) {
            QCOMPARE(s.startedProgramFile(), path("vyra4"));
            QVERIFY(ts->messages->texts().isEmpty());
            return;
        }
        // A key that cannot be read is a set-up fault: nothing installed is thrown away, and the
        // user is told why the new version does not start.
        QVERIFY(s.startedProgramFile().isEmpty());
        for (const char* kept : {"vyra3", "vyra3.sig", "vyra4", "vyra4.sig"})
            QVERIFY2(QFile::exists(path(kept)), kept);
        // The whole list is compared: one message, although two installed files were waiting. The
        // text names the very file the administrator has to change.
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Produsentens offentlige nøkkel kan ikke leses (publickey i seksjonen [liveupdate] i " + file
                                  + ").\r\nNye programversjoner kan ikke kontrolleres og startes ikke.\r\n"
                                    "Kontakt Systemansvarlige!"}));
        QCOMPARE(dialogs, QStringList{"frmWizard"});  // the start went on with the running version
    }

    void secondCopyIsRefused()
    {
        // QLockFile does not create folders, so the lock folder must exist before the first lock
        // is taken.
        QVERIFY(QDir().mkpath(path("run")));
        QLockFile first(path("run/vyra.lock"));
        // A wait of 0 tries once and returns at once. The lock is held by this process under the
        // name the start uses, and so stands for a running copy.
        QVERIFY(first.tryLock(0));
        StartUp s(seams("vyra"));
        QVERIFY(!s.StartProgram());
        QCOMPARE(ts->messages->texts(), QStringList{"VYRA er allerede startet!"});
        QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Information);
        QVERIFY(dialogs.isEmpty());
        first.unlock();
        // The first copy gone, the next start gets past the lock.
        StartUp again(seams("vyra"));
        QVERIFY(!again.StartProgram());
        QCOMPARE(dialogs, QStringList{"frmWizard"});
    }

    // The pause is one second in all: time spent preparing inside it is not waited again.
    void pauseWaitsWhatIsLeftOfItsSecond()
    {
        // Every look at this clock takes 300 ms.
        struct SlowClock : FakeClock {
            // Returns the time as it was and then moves on. The first look gives 0 ms, the second
            // 300 ms, so the launcher sees 300 ms spent.
            QDateTime now() override
            {
                const QDateTime t = current;
                current = current.addMSecs(300);
                return t;
            }
        };
        auto owned = std::make_unique<SlowClock>();
        // app() takes over the clock on the move below, so a plain pointer is kept to read it
        // after the start.
        SlowClock* clock = owned.get();
        const QDateTime start = clock->current;
        app().clock = std::move(owned);
        const Key maker("ED25519");
        app().installation->save("LiveUpdate", "PublicKey", maker.publicPem());
        for (const QString& f : {QString("vyra"), QString("vyra2")}) {
            writeFile(path(f), build(f.toLatin1()));
            writeFile(path(f + ".sig"), maker.sign(build(f.toLatin1())));
        }
        StartUp s(seams("vyra"));
        QVERIFY(!s.StartProgram());
        QCOMPARE(s.startedProgramFile(), path("vyra2"));
        // 1000 ms less the 300 ms seen between the two looks.
        QCOMPARE(clock->slept, 700);
        // Each look moves the clock by 300 ms, also the second one, whose step comes after the
        // time was read: 300 + 300 + 700 = 1300.
        QCOMPARE(start.msecsTo(clock->current), 1300);  // the two looks, and the wait between them
    }

    void missingDriversEndTheProgram()
    {
        StartUpSeams s = seams("vyra");
        s.driversInstalled = [] { return false; };
        StartUp start(s);
        QVERIFY(!start.StartProgram());
        QCOMPARE(start.exitCode(), 1);
        QVERIFY(ts->messages->lastText().startsWith("Qt SQL drivere (QSQLITE, QPSQL) er ikke riktig installert!\r\n\r\n"));
        // The drivers are checked before the pause, so a program that cannot run ends without
        // making the user wait.
        QCOMPARE(ts->clock->slept, 0);
    }

    void moduleChoice_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("technician");
        QTest::addColumn<QString>("button");  // pressed in the choice; empty: no choice expected
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("message");
        // The module choice refuses only an office person: the text names the right he lacks.
        const QString none = "Du har ingen rettigheter. Kontakt Systemansvarlige!\r\n\r\nFor å starte VYRA trengs "
                             "rettigheten \"Kan Se Kunde\".\r\nRettigheter gis i System, fanen Rettigheter.";
        const QStringList both{"KanBrukebegge", "KanseKunde"};
        // Both rights together open the choice. Each button gives its own module, and Avbryt and
        // the close box give none, without a message, since the user chose it himself.
        QTest::newRow("both, VYRA") << both << false << "Command1" << int(Module::Office) << "";
        QTest::newRow("both, Tekniker") << both << false << "Command2" << int(Module::Technician) << "";
        QTest::newRow("both, Avbryt") << both << false << "Command3" << int(Module::None) << "";
        QTest::newRow("both, close box") << both << false << "close" << int(Module::None) << "";
        // Being a technician does not skip the choice when he holds both rights; he can pick the
        // office module too.
        QTest::newRow("technician with both, VYRA") << both << true << "Command1" << int(Module::Office) << "";
        QTest::newRow("technician only") << QStringList{} << true << "" << int(Module::Technician) << "";
        // Seeing customers does not move a technician to the office: without the right to use both
        // he goes straight to his own module.
        QTest::newRow("technician who sees customers") << QStringList{"KanseKunde"} << true << "" << int(Module::Technician) << "";
        QTest::newRow("office only") << QStringList{"KanseKunde"} << false << "" << int(Module::Office) << "";
        // The right to use both modules gives no entry by itself; an office person also needs the
        // right to see customers. The same goes for Supervisor alone in the next row.
        QTest::newRow("both-right without customers") << QStringList{"KanBrukebegge"} << false << "" << int(Module::None) << none;
        QTest::newRow("supervisor only") << QStringList{"Supervisor"} << false << "" << int(Module::None) << none;
        QTest::newRow("no rights") << QStringList{} << false << "" << int(Module::None) << none;
    }
    void moduleChoice()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, technician);
        QFETCH(QString, button);
        QFETCH(int, module);
        QFETCH(QString, message);
        for (const QString& r : rights)
            app().login.setRight(r, true);
        app().login.AktivBrukerErTekniker = technician;
        QString caption;
        // Stands in for running the dialog modally: it is shown, one button is pressed, and the
        // result is read. No event loop is needed, because click() and close() act before they
        // return.
        const Module m = ChooseModule([&](QDialog& d) {
            auto& choice = static_cast<frmVelgModul&>(d);
            choice.show();
            caption = choice.windowTitle() + ":" + choice.Command1->text() + "/" + choice.Command2->text() + "/"
                + choice.Command3->text();
            if (button == "close")
                choice.close();
            else
                choice.findChild<QPushButton*>(button)->click();
            return choice.result();
        });
        QCOMPARE(int(m), module);
        // The caption is filled in only inside the runner, so an empty one proves that no dialog
        // came up in the rows that expect none.
        QCOMPARE(caption, button.isEmpty() ? QString() : QString("Velg Modul:VYRA/Tekniker/Avbryt"));
        QCOMPARE(ts->messages->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(ts->messages->shown[0].icon, MsgIcon::None);
    }
};

// Gives a main with a QApplication, which the widgets need. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstLauncher)
#include "tst_launcher.moc"
