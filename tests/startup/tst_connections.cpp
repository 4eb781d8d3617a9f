// Stored connections, the quick-connect list and dial-up before connecting.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "startup/Connections.h"
#include "startup/FrmDialUp.h"
#include "core/Twips.h"
#include "startup/frmQuickConnect.h"
#include "support/ColumnDrag.h"
#include "support/ErpFixture.h"
#include "support/Doubles.h"
#include "support/TestDb.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// What the stored connections' list cuts: a heading or a value wider than its column, and a
// sideways scroll bar under a list without rows.
QStringList cutTexts(QTreeWidget* list)
{
    // One sentence per cut text. An empty result means everything fits, so callers test isEmpty()
    // and join the sentences for the failure message.
    QStringList cut;
    QHeaderView* h = list->header();
    // Item views draw a cell's text with the focus frame margin plus one pixel free on both sides.
    // With a style margin of 2 that makes 2 * (2 + 1) = 6, so a text 100 px wide needs a column of
    // 106.
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int c = 0; c < list->columnCount(); ++c) {
        if (h->sectionSize(c) < headingWidth(h, c))
            cut << QString("the heading \"%1\" needs %2 px, its column has %3").arg(list->headerItem()->text(c)).arg(headingWidth(h, c)).arg(h->sectionSize(c));
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QString text = list->topLevelItem(r)->text(c);
            const int need = list->fontMetrics().horizontalAdvance(text) + margin;
            // An empty cell has nothing to cut, so a column narrower than the bare margin is not
            // reported for it.
            if (!text.isEmpty() && h->sectionSize(c) < need)
                cut << QString("\"%1\" needs %2 px, its column \"%3\" has %4").arg(text).arg(need).arg(list->headerItem()->text(c)).arg(h->sectionSize(c));
        }
    }
    // With rows present a sideways scroll bar is accepted, since whole values may need more width
    // than the viewport has. Without rows there is no value to justify it.
    if (list->topLevelItemCount() == 0 && list->horizontalScrollBar()->isVisible())
        cut << QString("the list scrolls sideways: its columns take %1 px, it shows %2").arg(h->length()).arg(list->viewport()->width());
    return cut;
}

// Each test writes numbered keys such as "Server2" to the settings section "Connections", queues
// the replies of the process and message doubles, runs the function or dialog, and then checks the
// settings, the messages shown and the programs run. Queues are filled before the call that uses
// them, and the secret store is switched on or off before entry() is called.
class TstConnections : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;
    // Fetches the store from app() at each call and dereferences it unchecked, so the settings
    // must be in place before any helper below is used.
    SettingsStore& s() { return *app().settings; }
    QString get(const QString& key) { return s().get("Connections", key, "<none>"); }
    void put(const QString& key, const QString& value) { s().save("Connections", key, value); }

    // A PostgreSQL entry with a password login.
    void entry(int i, const QString& server, const QString& user = {}, const QString& password = {},
               const QString& dialUp = {})
    {
        // Entries count from 1, and the number is appended to every key name: entry 2 has
        // "Server2", "Database2" and so on.
        const QString n = QString::number(i);
        put("Engine" + n, "PostgreSQL");
        put("Server" + n, server);
        put("Database" + n, "db" + n);
        // An empty user name makes this an entry with the operating system's login, "1". It then
        // gets no Username or Password key at all, rather than empty ones.
        put("Security" + n, user.isEmpty() ? "1" : "0");
        if (!user.isEmpty()) {
            put("Username" + n, user);
            // What gets stored depends on the secret store at this moment: a reference starting
            // with "keychain:" while it is available, the word "ask" when it is not. A test of the
            // second case must therefore set ts->secrets->available to false before calling
            // entry().
            put("Password" + n, protectPassword(password));
        }
        put("Language" + n, "Norsk");
        put("DialUp" + n, dialUp);
        put("AutoDial" + n, dialUp.isEmpty() ? "0" : "1");
        // The total never sinks when an earlier entry is written again: with three entries stored,
        // entry(1, ...) gives max(1, 3) = 3.
        put("Total", QString::number(std::max(i, storedConnectionTotal())));
    }

    static ProcessResult nmcliNames(const QStringList& names)
    {
        // The reply of a run that ended with exit code 0, one name per line with a final newline:
        // {"Kontor", "Hjem"} becomes "Kontor\nHjem\n".
        return ProcessResult{true, 0, names.join("\n") + "\n"};
    }

    // Connects to a local program database in `dir`, with the installation's [ERP] section holding
    // the key=value pairs ("%1" in a value: the folder).
    bool connectLocallyWithErp(const QTemporaryDir& dir, const QStringList& erp)
    {
        // The database is created in a block of its own, so the handle is gone before
        // ConnectToDatabase opens the same file.
        const QString file = dir.filePath("p.db");
        { auto db = Db::open(DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true}); }
        put("Total", "1");
        put("Engine1", "SQLite");
        put("File1", file);
        // QuickConnect "1" together with LastConnection "1" makes the start take entry 1 directly,
        // without showing the quick-connect list.
        put("QuickConnect", "1");
        put("LastConnection", "1");
        ConnectOptions o;
        o.installationSettings = dir.filePath("install.ini");
        {
            // The store is filled and synced inside this block, so the values are in the file
            // before ConnectToDatabase reads it.
            SettingsStore install(o.installationSettings);
            // The key is what stands before the first "=", the value everything after it, so a
            // value may hold further "=" signs. In the folder /tmp/x the pair "File=%1/erp.db"
            // stores /tmp/x/erp.db, "Engine=" stores an empty value, and a value without "%1" goes
            // in unchanged.
            for (const QString& pair : erp)
                install.save("ERP", pair.section('=', 0, 0), pair.section('=', 1).arg(dir.path()));
            install.sync();
        }
        // No dialog belongs in this start. qFatal ends the whole test program and names the
        // dialog, instead of leaving the test hanging in a modal loop. The lambda needs its return
        // type spelled out because it returns nothing.
        o.runModal = [](QDialog& d) -> int { qFatal("unexpected %s", qPrintable(d.objectName())); };
        // True only when the start succeeded and also left an open program database. A failing ERP
        // connection is not part of this result; callers check app().erpOnline() for that.
        return ConnectToDatabase(o) && app().DbConnection && app().DbConnection->isOpen();
    }

private slots:
    // Qt Test calls init() and cleanup() around each test function and also around each row of a
    // data-driven one, so no row sees the settings, messages or secrets of the row before.
    void init() { ts = std::make_unique<TestState>(); }
    void cleanup() { ts.reset(); }

    void readingAnEntry()
    {
        // These values are in place before the read, so the checks below can tell fields left
        // alone from fields cleared.
        app().connection.UserName = "before";
        app().connection.Password = "beforepw";
        entry(1, "srv1");
        // With the key gone, the "Norsk" expected below cannot come from the value entry() wrote.
        s().remove("Connections", "Language1");
        readStoredConnection(1, app().connection);
        // A reference, not a copy: after the second readStoredConnection below, c shows entry 2.
        const ConnectionSettings& c = app().connection;
        QCOMPARE(c.engine, Engine::Postgres);
        QCOMPARE(c.Server, "srv1");
        QVERIFY(c.IntegratedLogin);
        QCOMPARE(c.UserName, "before");  // an integrated entry keeps them
        QCOMPARE(c.Password, "beforepw");
        QCOMPARE(c.Language, "Norsk");
        // The stored login is switched off here although UserName still holds "before"; dbParams
        // must go by IntegratedLogin, not by whether a name is present.
        QCOMPARE(dbParams(c).user, "");  // the operating system's own login

        // The server text carries its port: dbParams splits "srv2:5433" into the host "srv2" and
        // the port 5433. The apostrophe in the password has to survive both storing and reading.
        entry(2, "srv2:5433", "ola", "hemmelig'pw");
        // Starts as the opposite of the expected answer, so the check fails if
        // readStoredConnection leaves the flag untouched.
        bool ask = true;
        readStoredConnection(2, app().connection, &ask);
        QVERIFY(!ask);
        QCOMPARE(c.UserName, "ola");
        QCOMPARE(c.Password, "hemmelig'pw");
        const DbParams p = dbParams(c);
        QCOMPARE(p.host, "srv2");
        QCOMPARE(p.port, 5433);
        QCOMPARE(p.user, "ola");
        QCOMPARE(p.password, "hemmelig'pw");
        QCOMPARE(p.database, "db2");
    }

    void passwordsStayOutOfTheSettingsFile()
    {
        ConnectionSettings c;
        c.engine = Engine::Postgres;
        c.Server = "srv";
        c.Database = "VYRA";
        c.IntegratedLogin = false;
        c.UserName = "ola";
        c.Password = "Sv4rt-hemmelig";
        // The return value is the number of the entry written, counted from 1, so the first one in
        // an empty store is 1.
        QCOMPARE(appendStoredConnection(c, {}, true), 1);
        c.Database = "VYRA2";
        // A different database name makes this a second entry even though server and login are
        // equal. The empty language of the first call leaves "Language1" out, while this call
        // stores "Language2".
        QCOMPARE(appendStoredConnection(c, "Norsk", true), 2);
        // Writes pending values to disk, since the check below reads the raw file and would
        // otherwise prove nothing.
        s().sync();
        QFile file(s().fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("Sv4rt"));
        // Two entries with the same password hold two separate secrets, so deleting one entry
        // cannot take away the other's password.
        QCOMPARE(ts->secrets->values.size(), 2);
        QCOMPARE(get("Total"), "2");
        QCOMPARE(get("LastConnection"), "2");
        QCOMPARE(get("Language1"), "<none>");
        QCOMPARE(get("Language2"), "Norsk");
        QCOMPARE(get("Security1"), "0");
        readStoredConnection(1, c);
        QCOMPARE(c.Password, "Sv4rt-hemmelig");

        // No secret store: nothing kept, and the user is asked at start.
        ts->secrets->available = false;
        c.Database = "VYRA3";
        QCOMPARE(appendStoredConnection(c, {}, true), 3);
        // Set to false first, so that true can only come from the read of an entry whose password
        // was not kept.
        bool ask = false;
        readStoredConnection(3, c, &ask);
        QVERIFY(ask);
        // A hand-written plain value is taken as the password.
        put("Password3", "klartekst");
        // The flag is true from the previous read; a usable stored value has to set it back to
        // false.
        readStoredConnection(3, c, &ask);
        QVERIFY(!ask);
        QCOMPARE(c.Password, "klartekst");
    }

    // The wizard run again for a database stored already: that entry is brought up to date and
    // chosen, and no second one appears.
    void theSameDatabaseIsStoredOnce_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("server");
        // For SQLite rows this is a file name in the test folder rather than a database name;
        // empty stands for the file entry 1 already has.
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");  // empty: the operating system's login
        QTest::addColumn<int>("entry");     // the entry it lands in; 4: a new one
        QTest::newRow("same server, database and login") << "PostgreSQL" << "srv2" << "db2" << "ola" << 2;
        // Server names are compared without regard to upper and lower case, so "SRV2" lands in the
        // entry of "srv2".
        QTest::newRow("server name in other letters") << "PostgreSQL" << "SRV2" << "db2" << "ola" << 2;
        QTest::newRow("the last entry") << "PostgreSQL" << "srv3" << "db3" << "" << 3;
        QTest::newRow("same local file") << "SQLite" << "" << "" << "" << 1;
        // The login is part of what identifies an entry: the same database under another user name
        // gets an entry of its own, and so does the switch to the system login in the next row.
        QTest::newRow("another login") << "PostgreSQL" << "srv2" << "db2" << "kari" << 4;
        QTest::newRow("the operating system's login") << "PostgreSQL" << "srv2" << "db2" << "" << 4;
        QTest::newRow("another database") << "PostgreSQL" << "srv2" << "db9" << "ola" << 4;
        QTest::newRow("another local file") << "SQLite" << "" << "annen.db" << "" << 4;
    }
    void theSameDatabaseIsStoredOnce()
    {
        QFETCH(QString, engine);
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(int, entry);
        const QString file = ts->dir.filePath("vyra.db");
        put("Engine1", "SQLite");
        put("File1", file);
        put("Total", "1");
        // The fetched variable entry hides the member function of the same name, so the function
        // has to be reached through this.
        this->entry(2, "srv2", "ola", "gammelt");
        this->entry(3, "srv3");
        // Taken before the update, because appendStoredConnection may overwrite "Password2" and
        // the old reference is needed for the last check.
        const QString oldSecret = get("Password2");

        ConnectionSettings c;
        c.engine = engine == "SQLite" ? Engine::Sqlite : Engine::Postgres;
        c.Server = server;
        // Only SQLite rows fill File: an empty name gives entry 1's own file, "annen.db" another
        // file in the same folder. Server rows leave it empty.
        c.File = c.engine == Engine::Sqlite ? (database.isEmpty() ? file : ts->dir.filePath(database)) : QString();
        c.Database = database;
        c.IntegratedLogin = user.isEmpty();
        c.UserName = user;
        c.Password = user.isEmpty() ? QString() : "nytt";
        c.DialEntry = "Kontor";
        QCOMPARE(appendStoredConnection(c, "Norsk", true), entry);
        // Three entries exist beforehand. Landing in 1, 2 or 3 keeps the total at 3; a new entry 4
        // raises it to 4.
        QCOMPARE(get("Total"), QString::number(std::max(entry, 3)));
        QCOMPARE(get("LastConnection"), QString::number(entry));
        QCOMPARE(get("DialUp" + QString::number(entry)), "Kontor");
        ConnectionSettings back;
        readStoredConnection(entry, back);
        // Rows without a user name compare two empty passwords here; the others prove that the new
        // password, not "gammelt", is read back.
        QCOMPARE(back.Password, c.Password);
        // A password replaced in its entry leaves the secret store with it.
        QCOMPARE(ts->secrets->values.contains(oldSecret.mid(QString("keychain:").size())), entry != 2);
    }

    void deletingMovesLaterEntriesDown()
    {
        entry(1, "srv1");
        entry(2, "srv2", "ola", "pw2");
        entry(3, "srv3", "kari", "pw3");
        // Entry 2 has a language and entry 3 now has none, so moving 3 down must also remove
        // "Language2" and not just copy the keys that exist.
        s().remove("Connections", "Language3");
        // The reference itself is expected to move to "Password2" unchanged, so the secret does
        // not have to be stored anew under another key.
        const QString secret3 = get("Password3");
        deleteStoredConnection(2);
        QCOMPARE(get("Total"), "2");
        QCOMPARE(get("Server2"), "srv3");
        QCOMPARE(get("Username2"), "kari");
        QCOMPARE(get("Password2"), secret3);
        QCOMPARE(get("Language2"), "<none>");  // entry 3 had none
        // The vacated last number must be left without any key; a leftover could surface in the
        // next entry that gets number 3.
        for (const QString& k : connectionEntryKeys())
            QCOMPARE(get(k + "3"), "<none>");
        // Entry 1 uses the system login and has no secret, so two were stored at first and one
        // remains, that of the moved entry.
        QCOMPARE(ts->secrets->values.size(), 1);  // entry 2's password left the store
        ConnectionSettings c;
        readStoredConnection(2, c);
        QCOMPARE(c.Password, "pw3");
        // Now the last entry is deleted. Nothing lies behind it to move down, so its keys just go
        // and entry 1 stays as it was.
        deleteStoredConnection(2);
        QCOMPARE(get("Total"), "1");
        QCOMPARE(get("Server2"), "<none>");
        QCOMPARE(get("Server1"), "srv1");
    }

    void quickConnectList()
    {
        entry(1, "srv1");
        entry(2, "srv2", "ola", "pw", "Mobil");
        // The password has nine characters, so the eight stars expected below show that its length
        // does not come through. Its first letter lies outside ASCII and has to survive the secret
        // store.
        entry(3, "srv3", "kari", "åtte-tegn");
        put("LastConnection", "2");
        ts->processes->results.enqueue(nmcliNames({"Kontor", "Hjem"}));  // the phonebook lacks "Mobil"
        frmQuickConnect list;
        QCOMPARE(list.windowTitle(), "SQL Hurtigtilkobling:");
        QCOMPARE(ts->processes->runs[0].program, "nmcli");
        QCOMPARE(ts->processes->runs[0].args, (QStringList{"-t", "-f", "NAME", "connection", "show"}));
        // Entry 2 is left out because its dial-up name is unknown to the phonebook. From here on
        // rows and entry numbers differ: the second row is entry 3.
        QCOMPARE(list.listedEntries(), (QList<int>{1, 3}));
        QStringList headers;
        for (int c = 0; c < 8; ++c)
            headers << list.ListView1->headerItem()->text(c);
        QCOMPARE(headers, (QStringList{"Server", "Database", "Autentisering", "Bruker Navn", "Passord", "Språk",
                                       "Nettverkstilkobling", "Automatisk tilkobling"}));
        QTreeWidgetItem* second = list.ListView1->topLevelItem(1);
        QCOMPARE(list.ListView1->currentItem(), second);  // position 2: entry 3
        QCOMPARE(second->text(2), "Lagret Brukernavn");
        QCOMPARE(second->text(3), "kari");
        QCOMPARE(second->text(4), "********");  // never the length
        QCOMPARE(list.ListView1->topLevelItem(0)->text(2), "Systeminnlogging");
        QCOMPARE(list.ListView1->topLevelItem(0)->text(4), "");
        QVERIFY(!list.Check1->isChecked());
        // The check box is written to the settings at each click, without waiting for OK.
        list.Check1->click();
        QCOMPARE(get("QuickConnect"), "1");
        list.Check1->click();
        QCOMPARE(get("QuickConnect"), "0");

        // The window has to be on screen before a column is dragged, because the header needs its
        // final geometry for the mouse positions to hit.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(dragColumnWidth(list.ListView1, 0, 150));
        list.OKButton->click();
        QCOMPARE(list.result(), int(QDialog::Accepted));
        // OK stores the entry's number, 3, and not the position of its row, 2.
        QCOMPARE(get("LastConnection"), "3");
        QCOMPARE(app().connection.Server, "srv3");
        QCOMPARE(app().connection.Password, "åtte-tegn");
        // The column the user sized, and no other.
        QCOMPARE(twipsToPixels(s().get("Settings", "frmQuickConnect!ListView1.Hdr1.Width").toInt()), 150);
        QVERIFY(!s().contains("Settings", "frmQuickConnect!ListView1.Hdr8.Width"));
    }

    // A later start shows the list as the earlier ones left the settings: the wizard's entry, and the
    // column widths stored by an earlier OK or none yet.
    void quickConnectListOnALaterStart_data()
    {
        QTest::addColumn<bool>("widthsStored");
        QTest::newRow("no widths stored yet") << false;
        QTest::newRow("widths stored") << true;
    }

    void quickConnectListOnALaterStart()
    {
        QFETCH(bool, widthsStored);
        ConnectionSettings c;
        c.engine = Engine::Postgres;
        c.Server = "srv1";
        c.Database = "VYRA";
        appendStoredConnection(c, {}, true);
        int width = 0;
        if (widthsStored) {
            frmQuickConnect earlier;
            earlier.show();
            QVERIFY(QTest::qWaitForWindowExposed(&earlier));
            // Clearly wider than the column is now, so the stored width differs from the default
            // and lies above the least width the heading needs. A narrower one would be widened
            // when the list opens.
            width = earlier.ListView1->header()->sectionSize(0) + 40;
            QVERIFY(dragColumnWidth(earlier.ListView1, 0, width));
            earlier.OKButton->click();
            QVERIFY(s().contains("Settings", "frmQuickConnect!ListView1.Hdr1.Width"));
        }

        frmQuickConnect list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.ListView1->isVisible());
        // The window must have room for more than the list's own minimum, or the list would be
        // squeezed by what stands around it.
        QVERIFY(list.height() > list.ListView1->minimumHeight());
        QTreeWidgetItem* row = list.ListView1->topLevelItem(0);
        QCOMPARE(list.ListView1->topLevelItemCount(), 1);
        QCOMPARE(row->text(0), "srv1");
        QCOMPARE(row->text(1), "VYRA");
        QCOMPARE(row->text(2), "Systeminnlogging");
        const QRect shown = list.ListView1->visualItemRect(row);
        // An item can exist in the tree and still lie outside the visible area or have no height,
        // so its place in the viewport is checked as well as its text.
        QVERIFY(shown.height() > 0 && list.ListView1->viewport()->rect().contains(shown.topLeft()));
        QCOMPARE(list.ListView1->currentItem(), row);
        if (widthsStored)
            QCOMPARE(list.ListView1->header()->sectionSize(0), width);
        // Stored or not, every heading shows whole ("Automatisk tilkobling" is wider than a default column).
        for (int c = 0; c < 8; ++c)
            QVERIFY2(list.ListView1->header()->sectionSize(c) >= headingWidth(list.ListView1->header(), c),
                     qPrintable(list.ListView1->headerItem()->text(c)));
    }

    // Each stored connection as this program keeps it: a local file needs no login, a server takes
    // the system login or a stored user name, whose password shows as stars only where the secret
    // store kept it. The server's address is read whole, port and all, even after the column was
    // left narrow.
    void quickConnectShowsWhatIsKept_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("secretStore");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("local file") << "SQLite" << "/home/kari/.local/share/VYRA/Prøvefirma.db" << "" << true
                                    << "Lokal fil" << "";
        QTest::newRow("system login") << "PostgreSQL" << "db.firma.local" << "" << true << "Systeminnlogging" << "";
        QTest::newRow("password kept") << "PostgreSQL" << "192.168.100.200:54321" << "kari" << true
                                       << "Lagret Brukernavn" << "********";
        QTest::newRow("password not kept") << "PostgreSQL" << "192.168.100.200:54321" << "kari" << false
                                           << "Lagret Brukernavn" << "Spørres ved start";
    }
    void quickConnectShowsWhatIsKept()
    {
        QFETCH(QString, engine);
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(bool, secretStore);
        QFETCH(QString, login);
        QFETCH(QString, password);
        // Has to come before entry(), which decides while storing whether the password is kept or
        // the entry is marked to ask for it.
        ts->secrets->available = secretStore;
        entry(1, server, user, "hemmelig");
        // entry() always writes a PostgreSQL entry, so the engine is replaced afterwards and a
        // local file gets its path under "File1".
        put("Engine1", engine);
        if (engine == "SQLite")
            put("File1", server);
        // 40 twips are less than 3 px at 96 dots per inch, far too narrow for any server address.
        // The list must widen the column over this stored value.
        s().save("Settings", "frmQuickConnect!ListView1.Hdr1.Width", "40");
        frmQuickConnect list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTreeWidgetItem* row = list.ListView1->topLevelItem(0);
        QVERIFY(row);
        QCOMPARE(row->text(0), server);
        QCOMPARE(row->text(2), login);
        QCOMPARE(row->text(3), user);
        QCOMPARE(row->text(4), password);
        const int needed = list.ListView1->fontMetrics().horizontalAdvance(server);
        QVERIFY2(list.ListView1->header()->sectionSize(0) >= needed,
                 qPrintable(QString("%1 < %2").arg(list.ListView1->header()->sectionSize(0)).arg(needed)));
        // The login and the password's state show whole, the list scrolling sideways where it must.
        QTRY_VERIFY2(cutTexts(list.ListView1).isEmpty(), qPrintable(cutTexts(list.ListView1).join('\n')));
    }

    // No connection stored yet: every heading whole, and no sideways scroll under an empty list.
    void quickConnectEmptyListShowsEveryHeading()
    {
        frmQuickConnect list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.ListView1->topLevelItemCount(), 0);
        QTRY_VERIFY2(cutTexts(list.ListView1).isEmpty(), qPrintable(cutTexts(list.ListView1).join('\n')));
    }

    // The list opens with a row chosen whatever the settings say about the last connection, and
    // OK without a row (the user took the choice away) says what to do instead of doing nothing.
    void quickConnectAlwaysOffersARow_data()
    {
        QTest::addColumn<bool>("firstHidden");  // entry 1 reached through a dial-up entry the phonebook lacks
        QTest::addColumn<QString>("lastConnect");
        QTest::addColumn<QString>("lastConnection");
        QTest::addColumn<int>("chosen");  // the entry whose row is chosen
        // LastConnect names the first entry and LastConnection the second; the second row is
        // chosen, so LastConnection decides.
        QTest::newRow("the last one used") << false << "C1" << "2" << 2;
        QTest::newRow("the last one used is the last row") << false << "C1" << "3" << 3;
        // Neither "C9" nor "0" matches one of the three rows, so the choice falls back to the
        // first row.
        QTest::newRow("a key that names no row") << false << "C9" << "0" << 1;
        // With entry 1 hidden the rows are entries 2 and 3. "C1" names no row and 4 lies past the
        // end, so the first visible row is chosen, which is entry 2.
        QTest::newRow("first entry hidden, last one deleted since") << true << "C1" << "4" << 2;
    }
    void quickConnectAlwaysOffersARow()
    {
        QFETCH(bool, firstHidden);
        QFETCH(QString, lastConnect);
        QFETCH(QString, lastConnection);
        QFETCH(int, chosen);
        entry(1, "srv1", {}, {}, firstHidden ? "Mobil" : "");
        entry(2, "srv2");
        entry(3, "srv3");
        put("LastConnect", lastConnect);
        put("LastConnection", lastConnection);
        if (firstHidden)
            ts->processes->results.enqueue(nmcliNames({"Kontor"}));
        frmQuickConnect list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTreeWidgetItem* row = list.ListView1->currentItem();
        QVERIFY(row && row->isSelected());
        QCOMPARE(row->text(0), "srv" + QString::number(chosen));

        // A click with Ctrl on the chosen row takes the choice away: OK says what to do, and stays.
        QTest::mouseClick(list.ListView1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list.ListView1->visualItemRect(row).center());
        // Qt can keep a current item while nothing is selected, so OK has to go by the selection;
        // the current item alone would let it connect with a row the user had unmarked.
        QVERIFY(list.ListView1->selectedItems().isEmpty());
        list.OKButton->click();
        QCOMPARE(ts->messages->texts(), QStringList{"Velg tilkoblingen du vil bruke i listen, og trykk OK."});
        QVERIFY(list.isVisible());
        // A refused OK leaves the stored choice as it was, even where that value names no row.
        QCOMPARE(get("LastConnection"), lastConnection);

        // Chosen again, OK connects with it.
        QTest::mouseClick(list.ListView1->viewport(), Qt::LeftButton, {}, list.ListView1->visualItemRect(row).center());
        // The row pointer from before is still valid, since the refused OK did not rebuild the
        // list.
        list.OKButton->click();
        QCOMPARE(list.result(), int(QDialog::Accepted));
        QCOMPARE(app().connection.Server, "srv" + QString::number(chosen));
        QCOMPARE(get("LastConnection"), QString::number(chosen));
    }

    void quickConnectDeleteAndWizard()
    {
        entry(1, "srv1");
        entry(2, "srv2");
        entry(3, "srv3");
        frmQuickConnect list;
        list.ListView1->setCurrentItem(list.ListView1->topLevelItem(1));
        list.Command2->click();
        // The remaining entries are numbered anew without a gap: the former entry 3 is now entry
        // 2, and the open list follows at once.
        QCOMPARE(list.listedEntries(), (QList<int>{1, 2}));
        QCOMPARE(list.ListView1->topLevelItem(1)->text(0), "srv3");
        QCOMPARE(get("Total"), "2");
        list.Command1->click();
        // The wizard button closes the list with a result of its own, so the caller can tell it
        // from OK and from cancelling.
        QCOMPARE(list.result(), int(frmQuickConnect::WizardRequested));

        // Number 1 is deleted twice because the remaining entry moves down to 1 after the first
        // call.
        deleteStoredConnection(1);
        deleteStoredConnection(1);
        frmQuickConnect empty;
        QCOMPARE(empty.ListView1->topLevelItemCount(), 0);
        QVERIFY(!empty.OKButton->isEnabled());
    }

    void dialUpBeforeConnecting()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.db");
        { auto db = Db::open(DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true}); }
        put("Total", "1");
        put("Engine1", "SQLite");
        put("Server1", "maskin");
        put("File1", file);
        put("Database1", "p");
        put("Security1", "1");
        put("DialUp1", "Mobil");
        put("AutoDial1", "1");
        put("QuickConnect", "1");
        put("LastConnection", "1");
        ConnectOptions o;
        o.installationSettings = dir.filePath("install.ini");
        o.runModal = [](QDialog& d) -> int { qFatal("unexpected %s", qPrintable(d.objectName())); };

        // Not up: dialled; still not up afterwards: the code is nmcli's exit code.
        ts->processes->results.enqueue(nmcliNames({"Kontor"}));
        // The second of three replies: the first lists the connections before dialling, this one
        // answers the dialling with exit code 4, and the third lists them again. The order of the
        // queue must follow the order of the runs.
        ts->processes->results.enqueue(ProcessResult{true, 4, "Error: Connection activation failed."});
        ts->processes->results.enqueue(nmcliNames({"Kontor"}));
        QVERIFY(!ConnectToDatabase(o));
        // Run 0 is the look at the existing connections, so the dialling is run 1.
        QCOMPARE(ts->processes->runs[1].args, (QStringList{"connection", "up", "id", "Mobil"}));
        QCOMPARE(ts->messages->texts(), QStringList{"Tilkobling feilet.\r\nFeilkode: 4"});
        QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Critical);
        QCOMPARE(dialError().number, 4);

        // Already up through the entry: no dialling; no ERP is configured, so none is tried.
        ts->processes->runs.clear();
        ts->messages->shown.clear();
        ts->processes->results.enqueue(nmcliNames({"Kontor", "Mobil"}));
        QVERIFY(ConnectToDatabase(o));
        // The single run is the check that finds "Mobil" in the list; a second one would mean it
        // was dialled although it is up.
        QCOMPARE(ts->processes->runs.size(), 1);
        QVERIFY(app().DbConnection && app().DbConnection->isOpen());
        QVERIFY(!app().erpOnline());
        QCOMPARE(ts->messages->texts(), QStringList{});

        // Dialling asked for without an entry to dial (empty or blank): connects without dialling.
        for (const QString& none : {QString(), QStringLiteral("  ")}) {
            put("DialUp1", none);
            ts->processes->runs.clear();
            // Without this the open connection of the start before would satisfy the check below
            // even if this start opened none.
            app().DbConnection.reset();
            QVERIFY(ConnectToDatabase(o));
            // An empty or blank name skips even the look at the existing connections, although
            // AutoDial1 is still "1".
            QVERIFY(ts->processes->runs.isEmpty());
            QVERIFY(app().DbConnection && app().DbConnection->isOpen());
            QCOMPARE(ts->messages->texts(), QStringList{});
        }
    }

    void erpOnlyWhereConfigured_data()
    {
        QTest::addColumn<QStringList>("settings");  // key=value pairs of the section [ERP]
        QTest::addColumn<QString>("message");      // "%1": the temporary folder
        QTest::addColumn<bool>("online");
        QTest::newRow("none") << QStringList{} << QString() << false;
        QTest::newRow("blank keys") << QStringList{"Engine=", "Server= ", "File="} << QString() << false;
        // A catalog does not count as a configured ERP without an engine, server or file, so no
        // connection is tried and no message appears.
        QTest::newRow("catalog alone") << QStringList{"Catalog=RizoRadu"} << QString() << false;
        QTest::newRow("file gone") << QStringList{"Engine=sqlite", "File=%1/borte/erp.db"}
                                   << "Greide ikke koble til Axapta\r\nFeil: 14 Finner ikke databasefilen: %1/borte/erp.db"
                                   << false;
        // The file name is empty, so the expected text ends with the colon and a space.
        QTest::newRow("engine without file") << QStringList{"Engine=sqlite"}
                                             << "Greide ikke koble til Axapta\r\nFeil: 14 Finner ikke databasefilen: "
                                             << false;
        QTest::newRow("no database") << QStringList{"Engine=sqlite", "File=%1/tekst.db"}
                                     << "Greide ikke koble til Axapta\r\nFeil: 26 Filen %1/tekst.db er ikke en gyldig "
                                        "database: file is not a database"
                                     << false;
        // The reason in this text comes from the ODBC driver manager, so the row depends on
        // unixODBC and its wording.
        QTest::newRow("unknown data source")
            << QStringList{"Engine=odbc", "Server=vyra_finnes_ikke"}
            << "Greide ikke koble til Axapta\r\nFeil: -1 [unixODBC][Driver Manager]Data source name not found and no "
               "default driver specified QODBC: Unable to connect"
            << false;
        QTest::newRow("fixture") << QStringList{"Engine=sqlite", "File=%1/erp.db"} << QString() << true;
    }

    void erpOnlyWhereConfigured()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, message);
        QFETCH(bool, online);
        QTemporaryDir dir;
        QVERIFY(openErpFixture(dir.filePath("erp.db")));
        QFile text(dir.filePath("tekst.db"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // The file exists but starts with "xxxx" instead of the SQLite header, so it fails with
        // "file is not a database" and not as a missing file.
        text.write(QByteArray(4096, 'x'));
        text.close();
        // The start succeeds in every row: an ERP database that cannot be reached costs a message
        // but does not keep the user out of the program.
        QVERIFY(connectLocallyWithErp(dir, settings));
        QCOMPARE(app().erpOnline(), online);
        // Rows that expect no message must show none at all. In the others the folder replaces
        // each "%1", as it did in the settings.
        QCOMPARE(ts->messages->texts(), message.isEmpty() ? QStringList{} : QStringList{message.arg(dir.path())});
        if (!message.isEmpty())
            QCOMPARE(ts->messages->shown[0].icon, MsgIcon::None);
    }

    // A PostgreSQL ERP server that refuses the login: the message carries the server's reason.
    void erpServerRefusing()
    {
        const DbParams server = postgresServerParams();
        QTemporaryDir dir;
        // Server and port are good and only the catalog does not exist, so the refusal comes from
        // a server that answered.
        QVERIFY(connectLocallyWithErp(dir, {"Engine=postgres", "Server=" + server.host + ":" + QString::number(server.port),
                                            "Catalog=vyra_finnes_ikke"}));
        QVERIFY(!app().erpOnline());
        // The driver numbers no failed login: -1, with what it means and the server's reason.
        QCOMPARE(ts->messages->texts().size(), 1);
        const QString text = ts->messages->lastText();
        // Only the fixed parts are compared: the start with the number, then the explanation
        // followed by the server's own words with host and port. What lies between may vary.
        QVERIFY2(text.startsWith("Greide ikke koble til Axapta\r\nFeil: -1 ")
                     && text.contains(" finnes ikke på serveren. Serverens svar: connection to server at \"" + server.host
                                      + "\", port " + QString::number(server.port) + " failed: FATAL:  "),
                 qPrintable(text));
    }

    void aPlainStoredPasswordGoesToTheSecretStore()
    {
        // An older version kept the password as typed; the first connection that works moves it.
        QTemporaryDir dir;
        const DbParams server = postgresServerParams();
        const QString where = server.host + ":" + QString::number(server.port);
        // The test server trusts its logins, so any password connects.
        entry(1, where, server.user.isEmpty() ? QStringLiteral("vyra") : server.user);
        // entry() wrote "db1"; the connection has to succeed here, so the test server's real
        // database takes its place.
        put("Database1", server.database);
        // Written after entry(), which would have replaced the plain text with a reference to the
        // secret store.
        put("Password1", "klartekst");
        entry(2, "annen:5432", "ola", "x");
        put("Password2", "urørt");
        put("QuickConnect", "1");
        put("LastConnection", "1");
        ConnectOptions o;
        o.installationSettings = dir.filePath("none.ini");
        o.runModal = [](QDialog& d) -> int { qFatal("unexpected %s", qPrintable(d.objectName())); };
        QVERIFY(ConnectToDatabase(o));
        QVERIFY2(get("Password1").startsWith("keychain:"), qPrintable(get("Password1")));
        // Reading the reference back proves that the password reached the secret store; the prefix
        // alone would also fit a reference to nothing.
        QCOMPARE(unprotectPassword(get("Password1")).value_or(QString()), "klartekst");
        QCOMPARE(get("Password2"), "urørt");  // another login is left as it is
        // The mask picks the rights of group and others, and none of them may be set: the settings
        // file belongs to its owner alone.
        QCOMPARE(QFile::permissions(s().fileName()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                       | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
    }

    // A server that takes the connection and never answers: the connect gives up within its
    // bound, and the user hears why, as with any other failed connect.
    void silentServerEndsInTheMessage()
    {
        // The operating system completes the TCP connection for a listening socket even if the
        // program never accepts it. The client therefore gets its connection, sends its greeting
        // and waits for an answer that does not come.
        QTcpServer silent;
        // Without a port number the system picks a free one, which serverPort() reports below.
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        entry(1, "127.0.0.1:" + QString::number(silent.serverPort()), "ola", "pw");
        put("QuickConnect", "1");
        put("LastConnection", "1");
        ConnectOptions o;
        // The temporary folder is removed at the end of this statement, so the path names a file
        // that does not exist and no installation settings apply.
        o.installationSettings = QTemporaryDir().filePath("none.ini");
        o.runModal = [](QDialog& d) -> int { qFatal("unexpected %s", qPrintable(d.objectName())); };
        // One answer for each box, in order: Ok closes the error message, No declines the wizard.
        // Yes would open a dialog and end in the qFatal above.
        ts->messages->answers << MsgResult::Ok << MsgResult::No;
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!ConnectToDatabase(o));
        // The constant is in seconds, the timer in milliseconds: a timeout of 5 would allow 15000
        // ms here.
        QVERIFY2(waited.elapsed() < 3 * kConnectTimeoutSeconds * 1000, qPrintable(QString::number(waited.elapsed())));
        const QStringList texts = ts->messages->texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].startsWith("Greide ikke å Koble til VYRA Basen!\r\nServeren svarer ikke på denne adressen. "
                                     "Serverens svar: ")
                     && texts[0].contains("timeout expired"),
                 qPrintable(texts[0]));
        QCOMPARE(texts[1], "Ønsker du å starte tilkoblings veiviseren?");
        QVERIFY(!app().DbConnection);
    }

    // "Avbryt" at the password of an entry that keeps none leads back to the list, where the user
    // picks another entry; "Avbryt" in the list then still ends the start.
    void cancelledPasswordGoesBackToTheList()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("p.db");
        { auto db = Db::open(DbParams{Engine::Sqlite, file, {}, 0, {}, {}, {}, true}); }
        // Switched off before entry(), so the entry is stored without a password and the start has
        // to ask for it.
        ts->secrets->available = false;
        entry(1, "127.0.0.1:1", "sjef", "hans");
        // Entry 2 is written by hand as a local file, so the total has to be raised by hand too.
        put("Total", "2");
        put("Engine2", "SQLite");
        put("File2", file);
        put("LastConnection", "1");
        ConnectOptions o;
        o.installationSettings = dir.filePath("none.ini");
        QStringList dialogs;
        QList<int> picks{1, 2};
        // Stands in for the user. In the list it picks the next number from picks and clicks OK,
        // or cancels when none is left; any other dialog, here the password question, is
        // cancelled. The names collected give the order in which the dialogs came.
        o.runModal = [&](QDialog& d) {
            dialogs << d.objectName();
            if (auto* list = qobject_cast<frmQuickConnect*>(&d)) {
                if (picks.isEmpty())
                    return int(QDialog::Rejected);
                // Picks are entry numbers from 1 and rows count from 0, so pick 2 takes row 1.
                list->ListView1->setCurrentItem(list->ListView1->topLevelItem(picks.takeFirst() - 1));
                list->OKButton->click();
                // The click sets the dialog's result without a modal loop running, and passing it
                // on gives the caller what exec() would have returned.
                return list->result();
            }
            return int(QDialog::Rejected);
        };
        QVERIFY(ConnectToDatabase(o));
        QCOMPARE(dialogs, (QStringList{"frmQuickConnect", "frmPassord", "frmQuickConnect"}));
        QCOMPARE(app().connection.File, file);
        QVERIFY(app().DbConnection && app().DbConnection->isOpen());
        // The local file chosen the second time is remembered, not the entry whose password was
        // cancelled.
        QCOMPARE(get("LastConnection"), "2");
        QCOMPARE(ts->messages->texts(), QStringList{});

        // Avbryt at the password, then in the list: the start ends.
        app().DbConnection.reset();
        dialogs.clear();
        picks = {1};
        // The successful start left "2" here; both runs are to begin from the same settings.
        put("LastConnection", "1");
        QVERIFY(!ConnectToDatabase(o));
        QCOMPARE(dialogs, (QStringList{"frmQuickConnect", "frmPassord", "frmQuickConnect"}));
        QVERIFY(!app().DbConnection);
    }

    void failedOpenAsksAgain()
    {
        ConnectOptions o;
        o.installationSettings = QTemporaryDir().filePath("none.ini");
        QStringList dialogs;
        QStringList texts;
        o.runModal = [&](QDialog& d) {
            dialogs << d.objectName();
            // The password dialog is recognised by its input field, so this function needs no
            // knowledge of its class.
            if (auto* pw = d.findChild<QLineEdit*>("txtPassword")) {
                for (auto* l : d.findChildren<QLabel*>())
                    texts << l->text();
                for (auto* b : d.findChildren<QPushButton*>())
                    texts << b->text();
                // Types a password and accepts, so the attempt goes on to connect and fails there.
                pw->setText("skrevet");
                return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
        // LastConnection missing: entry 0 (nothing) is tried, and "Ja" to the question shows the
        // quick-connect list (cancelled here, which ends the start).
        entry(1, "127.0.0.1:1");
        // Ok closes the error message and Yes accepts the question that follows it.
        ts->messages->answers << MsgResult::Ok << MsgResult::Yes;
        QVERIFY(!ConnectToDatabase(o));
        QCOMPARE(ts->messages->texts(), (QStringList{"Greide ikke å Koble til VYRA Basen!",
                                                     "Ønsker du å starte tilkoblings veiviseren?"}));
        QCOMPARE(dialogs, QStringList{"frmQuickConnect"});

        // A password that no secret store kept is asked for before connecting.
        dialogs.clear();
        ts->messages->shown.clear();
        // Must come before the entry is written again, which now gets a user name and the mark
        // "ask" instead of a reference.
        ts->secrets->available = false;
        entry(1, "127.0.0.1:1", "ola", "pw");
        QCOMPARE(get("Password1"), "ask");
        put("QuickConnect", "1");
        put("LastConnection", "1");
        ts->messages->answers << MsgResult::Ok << MsgResult::No;
        QVERIFY(!ConnectToDatabase(o));
        // The list does not appear this time: QuickConnect is on and entry 1 exists, so only the
        // password is missing.
        QCOMPARE(dialogs, QStringList{"frmPassord"});
        QCOMPARE(texts, (QStringList{"Passord for ola på 127.0.0.1:1:", "OK", "Avbryt"}));
        // The typed password is put into the current connection although the connect then failed.
        QCOMPARE(app().connection.Password, "skrevet");
        QCOMPARE(ts->messages->texts().size(), 2);
    }
};

// Creates the QApplication that the widgets need before any test runs. The moc output is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TstConnections)
#include "tst_connections.moc"
