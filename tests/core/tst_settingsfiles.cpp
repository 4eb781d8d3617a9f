// The installation-wide settings file: the one the README tells the administrator to write is the
// one the program reads.

#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vyra;

class TstSettingsFiles : public QObject {
    Q_OBJECT

    QTemporaryDir root;

private slots:
    void initTestCase()
    {
        // The system's configuration folder moved under a temporary root: /etc/xdg is <root>/etc/xdg.
        QVERIFY(root.isValid());
        qputenv("XDG_CONFIG_DIRS", root.filePath("etc/xdg").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", root.filePath("home/.config").toLocal8Bit());
    }

    void theReadmeNamesTheFileTheProgramReads()
    {
        QFile readme(QStringLiteral(VYRA_README));
        QVERIFY(readme.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(readme.readAll());
        QVERIFY2(!text.contains("VYRA.conf"), "the README names a settings file the program never reads");
        const QRegularExpressionMatch named = QRegularExpression("`(/etc/xdg/[^`]+)`").match(text);
        QVERIFY2(named.hasMatch(), "the README names no installation-wide settings file");
        const QString file = root.path() + named.captured(1);
        QCOMPARE(installationSettingsFile(), file);

        // Written by hand as the README shows, with the section and key names it gives.
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[liveupdate]\nserver=http://oppdatering.example:8080\n");
        ini.close();
        QCOMPARE(SettingsStore(installationSettingsFile()).get("LiveUpdate", "Server"),
                 QString("http://oppdatering.example:8080"));
    }
};

QTEST_GUILESS_MAIN(TstSettingsFiles)
#include "tst_settingsfiles.moc"
