// The desktop's secret store as the wizard hears it: a password kept, no store at all, or a
// keyring that answered and was not opened (its prompt cancelled), by the keychain library's own
// answers, and by a real gnome-keyring whose prompt cannot show.

#include "core/ui/Secrets.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <qt6keychain/keychain.h>

using namespace vyra;

Q_DECLARE_METATYPE(vyra::SecretStored)

namespace {

const QString cancelledPrompt = QString::fromUtf8("Object does not exist at path “/org/freedesktop/secrets/collection/login”");

}  // namespace

class TstSecrets : public QObject {
    Q_OBJECT

private slots:
    // The answers qt6keychain 0.13 gives, with their texts as the library words them.
    void answerTold_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<SecretStored>("told");
        QTest::newRow("kept") << int(QKeychain::NoError) << QString() << SecretStored::Kept;
        QTest::newRow("new-keyring prompt cancelled") << int(QKeychain::OtherError) << cancelledPrompt
                                                      << SecretStored::Declined;
        QTest::newRow("another keyring not opened")
            << int(QKeychain::OtherError)
            << QString::fromUtf8("Object does not exist at path “/org/freedesktop/secrets/collection/kontor”")
            << SecretStored::Declined;
        QTest::newRow("keyring stayed locked") << int(QKeychain::AccessDenied)
                                               << QString("Cannot create an item in a locked collection")
                                               << SecretStored::Declined;
        QTest::newRow("unlock refused") << int(QKeychain::AccessDeniedByUser) << QString() << SecretStored::Declined;
        QTest::newRow("no session bus") << int(QKeychain::OtherError)
                                        << QString("Cannot autolaunch D-Bus without X11 $DISPLAY") << SecretStored::NoStore;
        QTest::newRow("no secret service")
            << int(QKeychain::OtherError)
            << QString("The name org.freedesktop.secrets was not provided by any .service files") << SecretStored::NoStore;
        QTest::newRow("no backend") << int(QKeychain::NoBackendAvailable) << QString("No keychain service available")
                                    << SecretStored::NoStore;
    }
    void answerTold()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(SecretStored, told);
        QCOMPARE(secretStoredFrom(error, text), told);
    }

    // The real store, in a session of its own with a fresh home: gnome-keyring has no login
    // keyring there and asks for one through a prompt that cannot show (no display), as when the
    // user cancels it; without a session bus no store answers at all.
    void realKeyring_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::addColumn<QString>("text");
        QTest::addColumn<SecretStored>("told");
        QTest::newRow("gnome-keyring, its prompt cancelled") << true << cancelledPrompt << SecretStored::Declined;
        QTest::newRow("no session bus") << false << QString("Cannot autolaunch D-Bus without X11 $DISPLAY")
                                        << SecretStored::NoStore;
    }
    void realKeyring()
    {
        QFETCH(bool, keyring);
        QFETCH(QString, text);
        QFETCH(SecretStored, told);
        const QString session = QStandardPaths::findExecutable("dbus-run-session");
        if (keyring && (session.isEmpty() || QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty()))
            QSKIP("dbus-run-session and gnome-keyring are not installed (scripts/deps.sh --test)");
        QTemporaryDir home;
        QVERIFY(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL"})
            env.remove(QString::fromLatin1(v));
        env.insert("HOME", home.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("VYRA_KEYRING_CHILD", "1");
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        const QString self = QCoreApplication::applicationFilePath();
        if (keyring)
            child.start(session, {"--", self, "storeInChild"});
        else
            child.start(self, {"storeInChild"});
        QVERIFY(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(child.exitCode() == 0, qPrintable(out + QString::fromUtf8(child.readAllStandardError())));
        QString said, outcome;
        for (const QString& line : out.split('\n')) {
            if (line.startsWith("text:"))
                said = line.mid(5);
            if (line.startsWith("outcome:"))
                outcome = line.mid(8);
        }
        QCOMPARE(said, text);
        QCOMPARE(outcome, QString::number(int(told)));
    }

    // Run by realKeyring in the session it made: the library's own answer, and what the store tells.
    void storeInChild()
    {
        if (!qEnvironmentVariableIsSet("VYRA_KEYRING_CHILD"))
            QSKIP("run by realKeyring");
        QKeychain::WritePasswordJob job(QStringLiteral("VYRA-test"));
        job.setAutoDelete(false);
        job.setKey(QStringLiteral("probe"));
        job.setTextData(QStringLiteral("hemmelig"));
        QEventLoop loop;
        connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        const SecretStored told = KeychainSecrets().store(QStringLiteral("probe"), QStringLiteral("hemmelig"));
        QTextStream(stdout) << "text:" << job.errorString() << "\noutcome:" << int(told) << Qt::endl;
    }
};

QTEST_GUILESS_MAIN(TstSecrets)
#include "tst_secrets.moc"
