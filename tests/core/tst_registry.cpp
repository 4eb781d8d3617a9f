// Registry-style reads of the settings stores: the user's (HKEY_CURRENT_USER) and the
// installation-wide one (HKEY_LOCAL_MACHINE).

#include "core/AppState.h"
#include "core/Registry.h"
#include "support/Doubles.h"

#include <QFile>
#include <QSettings>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Fills two settings stores with the same sections and keys, then reads them back through
// ReadRegistryString under the two root keys. init() builds a new TestState and the file contents
// before each data row, and cleanup() drops it, so the recorded messages belong to one row alone.
// reads() takes paths that lead to a store and requires that no box is shown. rootsAndFormat()
// takes paths that lead nowhere and judges them by the empty result and by the messages recorded
// in ts.
class TstRegistry : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;

private slots:
    void init()
    {
        ts = std::make_unique<TestState>();
        for (SettingsStore* store : {app().settings.get(), app().installation.get()}) {
            // The host name tells the stores apart: a read that went to the wrong one gives
            // "bruker" where "maskin" is expected.
            const QString scope = store == app().settings.get() ? "bruker" : "maskin";
            store->save("LiveUpdate", "Server", "http://" + scope + ".example");
            store->save("Vindu", "Tom", "");
            store->save("Vindu", "Blanke", "   foran og bak  ");
            store->save("Vindu", "Lang254", QString(254, 'x'));
            store->save("Vindu", "Lang255", QString(255, 'x'));
            // The NUL is added as a QChar because a QString made from a plain literal would end at
            // it.
            store->save("Vindu", "MedNul", QString("før") + QChar(0) + "etter");
            // The steps below work on the files themselves, through other QSettings objects and a
            // raw append, so the stores' values have to be there first.
            store->sync();
        }
        // A nested group the program's own sections never make.
        QSettings(app().settings->fileName(), QSettings::IniFormat).setValue("software/vyra/profil", "Standard");
        // A temporary QSettings writes its change when it is destroyed at the end of the
        // statement, so the file is complete before the append below.
        QSettings(app().installation->fileName(), QSettings::IniFormat).setValue("software/vyra/profil", "Felles");
        // Values an administrator types into the file, without quotes.
        for (const QString& file : {app().settings->fileName(), app().installation->fileName()}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::Append));
            // The leading line break starts the section on a line of its own, whatever the file
            // ends with. QSettings by itself reads an unquoted value with commas as a list, while
            // the rows expect the typed text back whole.
            f.write("\n[skrevet]\nby=Oslo, Norge\nliste=a;b\nsitert=\"c;d, e\"\ntre=x,y , z\n");
        }
    }
    void cleanup() { ts.reset(); }

    void reads_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("subKey");  // appended to the root with "\"; none when empty
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("user");  // the result under HKEY_CURRENT_USER
        QTest::addColumn<QString>("machine");  // under HKEY_LOCAL_MACHINE
        QTest::newRow("a value") << "" << "LiveUpdate" << "Server" << "http://bruker.example" << "http://maskin.example";
        QTest::newRow("names in any case") << "" << "LIVEUPDATE" << "server" << "http://bruker.example"
                                           << "http://maskin.example";
        QTest::newRow("nested sub keys") << "" << "Software\\VYRA" << "Profil" << "Standard" << "Felles";
        // "standard" is the default that reads() passes, so in a result column it means that
        // nothing usable was found.
        QTest::newRow("a missing value") << "" << "LiveUpdate" << "Mangler" << "standard" << "standard";
        QTest::newRow("a missing sub key") << "" << "Finnes\\Ikke" << "Server" << "standard" << "standard";
        QTest::newRow("the root key itself") << "" << "" << "Server" << "standard" << "standard";
        // A value that exists and is empty stays empty; the default does not replace it.
        QTest::newRow("an empty value") << "" << "Vindu" << "Tom" << "" << "";
        // The three blanks in front go, the two at the end stay.
        QTest::newRow("leading blanks removed") << "" << "Vindu" << "Blanke" << "foran og bak  " << "foran og bak  ";
        QTest::newRow("254 characters fit") << "" << "Vindu" << "Lang254" << QString(254, 'x') << QString(254, 'x');
        QTest::newRow("255 characters do not") << "" << "Vindu" << "Lang255" << "standard" << "standard";
        QTest::newRow("up to the first NUL") << "" << "Vindu" << "MedNul" << "før" << "før";
        QTest::newRow("a comma typed in the file") << "" << "Skrevet" << "By" << "Oslo, Norge" << "Oslo, Norge";
        QTest::newRow("a semicolon typed in the file") << "" << "Skrevet" << "Liste" << "a;b" << "a;b";
        // The blank before the second comma must survive, so joining list parts with one fixed
        // separator would not pass.
        QTest::newRow("two commas") << "" << "Skrevet" << "Tre" << "x,y , z" << "x,y , z";
        QTest::newRow("quoted in the file") << "" << "Skrevet" << "Sitert" << "c;d, e" << "c;d, e";
    }
    void reads()
    {
        QFETCH(QString, subKey);
        QFETCH(QString, name);
        QFETCH(QString, user);
        QFETCH(QString, machine);
        // Without a sub key the root stands alone. A backslash left at its end would make the path
        // malformed, as rootsAndFormat() expects.
        const QString tail = subKey.isEmpty() ? QString() : "\\" + subKey;
        QCOMPARE(ReadRegistryString("HKEY_CURRENT_USER" + tail, name, "standard"), user);
        QCOMPARE(ReadRegistryString("HKEY_LOCAL_MACHINE" + tail, name, "standard"), machine);
        QVERIFY(ts->messages->shown.isEmpty());
        // The program's own reads of its settings take the same values.
        if (subKey == "Skrevet") {
            QCOMPARE(app().settings->get(subKey, name), user);
            QCOMPARE(app().installation->get(subKey, name), machine);
        }
    }

    // Roots that stand for no key here give an empty text and no message; a malformed path is reported.
    void rootsAndFormat_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("HKEY_LOCAL") << "HKEY_LOCAL\\LiveUpdate" << "";
        QTest::newRow("HKEY_LOCAL alone") << "HKEY_LOCAL" << "";
        QTest::newRow("HKEY_CLASSES_ROOT") << "HKEY_CLASSES_ROOT\\LiveUpdate" << "";
        QTest::newRow("HKEY_USERS") << "HKEY_USERS\\LiveUpdate" << "";
        // The part after HKEY_ is matched by case: a match here would return the user's Server
        // value instead of an empty text.
        QTest::newRow("a root in lower case") << "HKEY_current_user\\LiveUpdate" << "";
        QTest::newRow("ending in a backslash") << "HKEY_CURRENT_USER\\LiveUpdate\\" << "Incorrect Format:\n\nHKEY_CURRENT_USER\\LiveUpdate\\";
        QTest::newRow("a root alone ending in a backslash") << "HKEY_LOCAL_MACHINE\\" << "Incorrect Format:\n\nHKEY_LOCAL_MACHINE\\";
        QTest::newRow("no HKEY_ root") << "Software\\LiveUpdate" << "Incorrect Format:\n\nSoftware\\LiveUpdate";
        QTest::newRow("lower-case hkey_") << "hkey_current_user\\LiveUpdate" << "Incorrect Format:\n\nhkey_current_user\\LiveUpdate";
        QTest::newRow("empty") << "" << "Incorrect Format:\n\n";
    }
    void rootsAndFormat()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        // A default is passed, yet the result is empty: the default answers for a missing value,
        // not for a path that names no store.
        QCOMPARE(ReadRegistryString(path, "Server", "standard"), QString());
        QCOMPARE(ts->messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(ts->messages->shown[0].buttons, MsgButtons::Ok);
    }
};

QTEST_MAIN(TstRegistry)
#include "tst_registry.moc"
