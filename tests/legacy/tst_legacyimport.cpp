// The import of a legacy database through the in-memory reader, on both engines: values of every
// Jet type, the special tables, the legacy users and their rights, the logged-in user, and that a
// failure, a cancel or a missing right leaves the program database as it was.

#include "core/db/Db.h"
#include "support/LegacyFixture.h"
#include "core/AppState.h"
#include "core/Login.h"
#include "core/PasswordHash.h"
#include "legacy/LegacyImport.h"
#include "startup/LoginUser.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Runs the legacy import from a database held in memory into a program database, then reads the
// result back with SQL. Before a test, init supplies the program's own rows, a logged-in
// supervisor and a filled legacy database; the test changes legacy or the login state to set up
// its case and then starts the import. The login state in app() is shared by test and import: the
// import takes the user and his right from it and points it at his person afterwards. Tests of
// failure compare table snapshots from before and after. The later tests call parts by themselves:
// the per-table importers, the record inserter and the code check.
class TstLegacyImport : public QObject, public ProgramFixture {
    Q_OBJECT

    MemoryLegacyDatabase legacy;
    // Key of the importing user's row as init inserted it. A finished import can give him another
    // person, so tests look him up again by login name; after an undone run the session must still
    // hold this key.
    int m_tester = 0;

    // The params are bound to the question marks in the statement. The result stays a QVariant so
    // that the caller picks the conversion: toInt for flags and counts, dbDateTime for dates,
    // isNull where NULL itself is the expected result.
    QVariant field(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params);
    }

    // The rights of a person that are set, by column name.
    QStringList rightsOf(qint64 id)
    {
        // Selects all columns and sorts them out by name below, so a right added to the table is
        // covered without a change here.
        QSqlQuery q = db().query(QStringLiteral("SELECT * FROM Person WHERE ID = ?"), {id});
        QStringList set;
        // A missing person gives a marker instead of an empty list, because an empty list is a
        // valid answer: the user "per" is expected to have no rights at all.
        if (!q.next())
            return {QStringLiteral("no row")};
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            // The engines differ in the case of the column names they report, so names are
            // compared and returned in lower case.
            const QString n = r.fieldName(i).toLower();
            // A right counts when it is stored as exactly 1. NULL converts to 0, and a Jet yes
            // copied unconverted as -1 would be missed here and fail the test.
            if ((n.startsWith(QLatin1String("kan")) || n == QLatin1String("supervisor")) && q.value(i).toInt() == 1)
                set << n;
        }
        // Sorting makes the result independent of the column order in the table; lower() sorts the
        // expected list the same way.
        set.sort();
        return set;
    }

    // Brings expected rights into the form rightsOf returns. Lower-casing has to come before the
    // sort, as case affects the order: KanseKunde, KanEndreKunde becomes kanendrekunde,
    // kansekunde.
    static QStringList lower(QStringList l)
    {
        for (QString& s : l)
            s = s.toLower();
        l.sort();
        return l;
    }

    // Builds a new LegacyImport for the run, so no counter or callback is carried over from an
    // earlier one. The callback gets a row number and a total, and a false from it cancels the
    // run. Tests that need the import object afterwards, such as for failedStep, create their own.
    LegacyImport::Outcome runImport(DbError* e = nullptr, const std::function<bool(int, int)>& onRow = {})
    {
        LegacyImport import(db(), legacy);
        import.onRow = onRow;
        return import.run(e);
    }

    // The tables whose snapshots must be equal before and after a run that changes nothing. Person
    // is not in the list; the tests that take snapshots append it.
    const QStringList kTables{QStringLiteral("Firma"),     QStringLiteral("Kunde"),   QStringLiteral("Person"),
                              QStringLiteral("Produkt"),   QStringLiteral("Verdiliste"), QStringLiteral("Anlegg"),
                              QStringLiteral("Oppdrag"),   QStringLiteral("UserLog"), QStringLiteral("Leveranse"),
                              QStringLiteral("ServiceMateriell"), QStringLiteral("LiveUpdate")};

private slots:
    // Qt Test calls this before each data row, not just once per test function, so changes a row
    // makes to legacy or to the login state do not reach the next. The order matters: the person
    // must exist before the session can name him, and the login must be logged before its key can
    // be put in the legacy log.
    void init()
    {
        // An empty string means the database started; otherwise the text tells why not and becomes
        // the failure message.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // The error that exec returns is true when the statement failed, hence the negation here
        // and in the other checks. This firm and the customer below are the rows an import has to
        // replace.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('Nytt Firma')")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Ny Kunde')")));
        // Order 999 ends two days after its start and has a key the legacy orders do not use. It
        // shows that setting the end to the start is limited to the imported orders.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (ID, Utføres, UtføresTil) VALUES (999, ?, ?)"),
                           {at(2020, 1, 1, 8), at(2020, 1, 3, 16)}));
        // The importing user starts with Supervisor, one further right and no password. Tests of
        // password handling set a hash on this row before they run the import.
        m_tester = int(db().insertAndGetId(
            QStringLiteral("INSERT INTO Person (PersonType, Navn, LoginNavn, Supervisor, KanseKunde, BrukPassord, "
                           "Passord) VALUES ('B', 'Tone Tester', 'tester', 1, 1, 0, NULL)")));
        QVERIFY(m_tester > 0);
        // The session is filled in by hand to match the row. Display name and login name differ on
        // purpose, since the import has to find the user by the latter.
        app().login.AktivBrukerID = m_tester;
        app().login.AktivBrukerNavn = QStringLiteral("Tone Tester");
        app().login.LoginName = QStringLiteral("tester");
        // The session's right is separate from the Supervisor column of the row. The import goes
        // by the session: clearing this alone is enough to have it refused.
        app().login.setRight(Right::Supervisor, true);
        // The importing user has logged in, as he must to import: the log holds his row, under
        // the key the legacy log's copied row also has.
        LogLogin(QStringLiteral("tester"), true);
        // The key is needed below to provoke a collision in the login log, so the test cannot go
        // on without one.
        QVERIFY(app().login.BrukerloggID > 0);
        // The member outlives a single test, so it is emptied first; tables that an earlier test
        // added would otherwise remain.
        legacy = MemoryLegacyDatabase();
        fillLegacy(legacy);
        // Must come after fillLegacy, which supplies the row, and after LogLogin, which supplies
        // the key.
        legacy.table(QStringLiteral("UserLog")).rows[1][0] = app().login.BrukerloggID;
    }

    // Qt Test calls this after a failed test too, so the next init does not meet a database still
    // in use.
    void cleanup() { endProgramDb(); }

    // The written column holds the expected return value of legacyValue. Where it is false the
    // field is to be left out, and the expected value is not looked at.
    void valuesByJetType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QVariant>("expected");
        using namespace JetType;
        // Jet stores Yes as -1, while the program's flags are 0 and 1, so the sign has to go.
        QTest::newRow("Yes -1") << Boolean << QVariant(-1) << true << QVariant(1);
        QTest::newRow("No 0") << Boolean << QVariant(0) << true << QVariant(0);
        QTest::newRow("Byte 255") << Byte << QVariant(255) << true << QVariant(255);
        QTest::newRow("Integer -32768") << Integer << QVariant(-32768) << true << QVariant(-32768);
        QTest::newRow("Long -5") << Long << QVariant(-5) << true << QVariant(-5);
        QTest::newRow("Double 3.5") << Double << QVariant(3.5) << true << QVariant(3.5);
        // The conversion itself does not round. The two decimals of a price belong to the price
        // columns, which importsEveryTable checks with 1234.57.
        QTest::newRow("Double 1234.5678 keeps its digits") << Double << QVariant(1234.5678) << true << QVariant(1234.5678);
        QTest::newRow("Single -0.25") << Single << QVariant(-0.25) << true << QVariant(-0.25);
        // 3.1 as a float, widened to double, is about 3.0999999046. The conversion has to return
        // the short decimal the user once entered, not that tail.
        QTest::newRow("Single 3.1 without binary tail") << Single << QVariant(double(3.1f)) << true << QVariant(3.1);
        QTest::newRow("Currency 12.3456") << Currency << QVariant(12.3456) << true << QVariant(12.3456);
        QTest::newRow("Text O'Brien") << Text << QVariant(QStringLiteral("O'Brien")) << true
                                      << QVariant(QStringLiteral("O'Brien"));
        // The NUL is dropped and the text on both sides kept, so three characters become two.
        // PostgreSQL cannot store a NUL character in a text column.
        QTest::newRow("Memo with NUL") << Memo << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << true
                                       << QVariant(QStringLiteral("ab"));
        // This row and the next lie one second apart across the start of 1971; both have to come
        // through as full dates with their time.
        QTest::newRow("1970-12-31 23:59:59 stays a date")
            << DateTime << QVariant(at(1970, 12, 31, 23, 59, 59)) << true << QVariant(at(1970, 12, 31, 23, 59, 59));
        QTest::newRow("1971-01-01 00:00:00") << DateTime << QVariant(at(1971, 1, 1)) << true << QVariant(at(1971, 1, 1));
        // Day zero of the Jet calendar, which is easily mistaken for an empty date or a bare time.
        QTest::newRow("1899-12-30 stays a date") << DateTime << QVariant(at(1899, 12, 30)) << true
                                                 << QVariant(at(1899, 12, 30));
        // The three binary types have no conversion, and legacyValue reports that by returning
        // false.
        QTest::newRow("Long Binary") << LongBinary << QVariant(QByteArray("x")) << false << QVariant();
        QTest::newRow("GUID") << Guid << QVariant(QByteArray("x")) << false << QVariant();
        QTest::newRow("Binary") << Binary << QVariant(QByteArray("x")) << false << QVariant();
    }

    void valuesByJetType()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(bool, written);
        QFETCH(QVariant, expected);
        QVariant out;
        // The return value is compared first, because out holds a result only when legacyValue
        // returned true.
        QCOMPARE(legacyValue(type, value, &out), written);
        if (written)
            QCOMPARE(out, expected);
    }

    // One run over the whole sample database, checked table by table. The order of the checks
    // counts: the customers are counted before the test inserts one of its own near the end.
    void importsEveryTable()
    {
        DbError e;
        QCOMPARE(runImport(&e), LegacyImport::Outcome::Done);
        QVERIFY2(!e, qPrintable(e.text));

        // Firm and customers replaced; the quoted text and the NUL.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Firma")).toInt(), 1);
        // Looking the firm up by ID 7 also shows that the legacy key was kept.
        QCOMPARE(field(QStringLiteral("SELECT Navn FROM Firma WHERE ID = 7")).toString(), QStringLiteral("Gammelt Firma"));
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Kunde")).toInt(), 3);
        QCOMPARE(field(QStringLiteral("SELECT Navn FROM Kunde WHERE ID = 1")).toString(), QStringLiteral("O'Brien AS"));
        QCOMPARE(field(QStringLiteral("SELECT Navn FROM Kunde WHERE ID = 2")).toString(), QStringLiteral("Nulltegn"));
        QCOMPARE(field(QStringLiteral("SELECT Slettet FROM Kunde WHERE ID = 2")).toInt(), 1);
        // Dates are read through dbDateTime so that one expected value serves both engines,
        // whatever form the driver returns a date in.
        QCOMPARE(dbDateTime(field(QStringLiteral("SELECT Opprettet FROM Kunde WHERE ID = 1"))), at(1985, 3, 15, 14, 5));
        QCOMPARE(dbDateTime(field(QStringLiteral("SELECT Opprettet FROM Kunde WHERE ID = 2"))), at(1969, 7, 20, 20, 17));
        // A Null date takes the column's default.
        QVERIFY(dbDateTime(field(QStringLiteral("SELECT Opprettet FROM Kunde WHERE ID = 3"))).isValid());

        // Every Jet type of the deliveries; fields without a column or type rule are left out.
        QSqlQuery q = db().query(QStringLiteral("SELECT AnleggsID, ProduktID, InstallatørID, Slettet, SerieNummer, "
                                                "Merknader, InstallertDato, Pris FROM Leveranse ORDER BY ID"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 5);
        QCOMPARE(q.value(1).toInt(), 40);
        QCOMPARE(q.value(2).toInt(), 255);
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toString(), QStringLiteral("SN-1"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("Lang\nmerknad"));
        // The install dates of the two deliveries lie on either side of the start of 1971, the
        // same pair valuesByJetType converts singly.
        QCOMPARE(dbDateTime(q.value(6)), at(1971, 1, 1));
        // Compared as text with two decimals, so it does not matter which numeric type the driver
        // hands back for the price.
        QCOMPARE(QString::number(q.value(7).toDouble(), 'f', 2), QStringLiteral("3.50"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), -5);
        QCOMPARE(q.value(1).toInt(), -32768);
        QCOMPARE(q.value(3).toInt(), 0);
        // A missing note has to stay NULL and not turn into an empty text.
        QVERIFY(q.value(5).isNull());
        QCOMPARE(dbDateTime(q.value(6)), at(1970, 12, 31, 23, 59, 59));
        QCOMPARE(q.value(7).toDouble(), 1234.57);  // a price as it will be billed
        // Ends the open select before further statements run on the same connection.
        q.finish();
        // A line's unit price comes in as it will be billed; other numbers keep every digit.
        QCOMPARE(field(QStringLiteral("SELECT Pris FROM ServiceMateriell WHERE ID = 51")).toDouble(), 1234.57);
        // The quantity is negative and a fraction, so neither the sign nor the decimals may be
        // lost on the way.
        QCOMPARE(field(QStringLiteral("SELECT Antall FROM ServiceMateriell WHERE ID = 51")).toDouble(), -0.25);
        QCOMPARE(field(QStringLiteral("SELECT Faktureres FROM ServiceMateriell WHERE ID = 51")).toInt(), 1);

        // The value list's legacy key is its type; products go to group "Ny" with their keys.
        QCOMPARE(field(QStringLiteral("SELECT Type FROM Verdiliste WHERE Verdi = 'Forsikring'")).toString(),
                 QStringLiteral("FOR"));
        QCOMPARE(field(QStringLiteral("SELECT Gruppe FROM Produkt WHERE ID = 40")).toString(), QStringLiteral("Ny"));
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Produkt WHERE Gruppe = 'Ny'")).toInt(), 2);
        // A site's service contract arrives as no yearly contract.
        QCOMPARE(field(QStringLiteral("SELECT ÅrligSK FROM Anlegg WHERE ID = 5")).toInt(), 0);

        // Imported orders end when they start; an order the import did not bring keeps its end.
        QCOMPARE(dbDateTime(field(QStringLiteral("SELECT UtføresTil FROM Oppdrag WHERE ID = 21"))), at(2004, 6, 1, 8));
        QCOMPARE(dbDateTime(field(QStringLiteral("SELECT UtføresTil FROM Oppdrag WHERE ID = 22"))),
                 at(1965, 1, 2, 3, 4, 5));
        QCOMPARE(dbDateTime(field(QStringLiteral("SELECT UtføresTil FROM Oppdrag WHERE ID = 999"))), at(2020, 1, 3, 16));

        // Login log: from 2006 on only, without the password, under keys of its own beside the
        // importing user's login.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM UserLog")).toInt(), 2);
        // A NULL and an empty text both become an empty string here, so either is accepted as no
        // password.
        QCOMPARE(field(QStringLiteral("SELECT Passord FROM UserLog WHERE Username = 'ola'")).toString(), QString());
        // The session's key must go on pointing to the tester's own row. The copied row arrived
        // with this same key and therefore had to be given another.
        QCOMPARE(field(QStringLiteral("SELECT Username FROM UserLog WHERE ID = ?"), {app().login.BrukerloggID}).toString(),
                 QStringLiteral("tester"));
        // The program's own rows stay its own.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Bool")).toInt(), 2);
        QCOMPARE(field(QStringLiteral("SELECT Tekst FROM Bool WHERE Verdi = 1")).toString(), QStringLiteral("Ja"));
        QVERIFY(field(QStringLiteral("SELECT max(Version) FROM SchemaVersion")).toInt() < 999999);
        // The update store is never touched.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM LiveUpdate WHERE FileName = 'GAMMEL.EXE'")).toInt(), 0);

        // A legacy person's password is kept as a hash only.
        const QString hash = field(QStringLiteral("SELECT Passord FROM Person WHERE ID = 11")).toString();
        QVERIFY(IsPasswordHash(hash));
        // Asked through PasswordMatches, as the login would, instead of against a fixed hash text.
        QVERIFY(PasswordMatches(QStringLiteral("hemmelig"), hash));

        // Tables whose rows carried their keys go on numbering after them.
        QVERIFY(db().insertAndGetId(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Etter')")) > 3);
        // PostgreSQL does not advance a key sequence when rows are inserted with explicit keys.
        // Unless the import moves it on, the next insert would be given a key already taken; here
        // the new one has to lie above 32.
        QVERIFY(db().insertAndGetId(QStringLiteral("INSERT INTO Leveranse (SerieNummer) VALUES ('SN-3')")) > 32);

        // Each forgotten type once per table and field, and the unknown rights table.
        QCOMPARE(ts->messages->texts(),
                 (QStringList{QStringLiteral("2 Her har vi glemt DataType: 11"), QStringLiteral("Her har vi glemt: Regnskap")}));
    }

    // A line's Faktureres flag comes in as 0 or 1, whatever whole number the legacy field held: the
    // list, the sums and the run all ask for 1.
    void lineFlagStoredAsZeroOrOne_data()
    {
        // A QVariant, so that the last row can pass Null as well as a number.
        QTest::addColumn<QVariant>("gammel");
        QTest::addColumn<int>("lagret");
        QTest::newRow("yes as -1") << QVariant(-1) << 1;
        QTest::newRow("no") << QVariant(0) << 0;
        QTest::newRow("yes as 1") << QVariant(1) << 1;
        QTest::newRow("yes as 2") << QVariant(2) << 1;
        QTest::newRow("Null: the column's default") << QVariant() << 0;
    }

    // Sets the flag of one line in the legacy table and reads it back after a full run. Both -1
    // and 2 have to end as 1: a sum that asks for 1 would leave out a line stored with either of
    // them.
    void lineFlagStoredAsZeroOrOne()
    {
        QFETCH(QVariant, gammel);
        QFETCH(int, lagret);
        // Column 4 of the first row is the Faktureres field of the line with ID 51, which the
        // query below reads. It is set after init has filled the tables and before the run.
        legacy.table(QStringLiteral("ServiceMateriell")).rows[0][4] = gammel;
        DbError e;
        QCOMPARE(runImport(&e), LegacyImport::Outcome::Done);
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(field(QStringLiteral("SELECT Faktureres FROM ServiceMateriell WHERE ID = 51")).toInt(), lagret);
    }

    // The legacy file has no person rows for its users, just rows of rights per user name and
    // table. The import gathers these into one person per user, and the importing user is added if
    // he is not among them.
    void legacyUsersGetTheirRights()
    {
        QCOMPARE(runImport(), LegacyImport::Outcome::Done);
        // Returns all matching keys, not just the first, so a user who was split over two persons
        // shows as a size of 2.
        auto idOf = [&](const QString& login) {
            QSqlQuery q = db().query(QStringLiteral("SELECT ID FROM Person WHERE LoginNavn = ? ORDER BY ID"), {login});
            QList<qint64> ids;
            while (q.next())
                ids << q.value(0).toLongLong();
            return ids;
        };
        // Each user is one person, whose rows need not follow one another in the file.
        QCOMPARE(idOf(QStringLiteral("ola")).size(), 1);
        QCOMPARE(idOf(QStringLiteral("Ole")).size(), 1);
        QCOMPARE(rightsOf(idOf(QStringLiteral("ola")).first()),
                 lower({QStringLiteral("KanseKunde"), QStringLiteral("KanEndreKunde"), QStringLiteral("KanseAnlegg")}));
        QCOMPARE(rightsOf(idOf(QStringLiteral("Ole")).first()), lower({QStringLiteral("KansePerson")}));
        // A user without rights still becomes a person. The empty list proves that, since rightsOf
        // would answer "no row" for a key that does not exist.
        QCOMPARE(rightsOf(idOf(QStringLiteral("per")).first()), QStringList());
        QCOMPARE(field(QStringLiteral("SELECT PersonType FROM Person WHERE LoginNavn = 'per'")).toString(),
                 QStringLiteral("B"));
        // The creator is recorded by the importing user's display name, not by his login name.
        QCOMPARE(field(QStringLiteral("SELECT Opprettet_AV FROM Person WHERE LoginNavn = 'per'")).toString(),
                 QStringLiteral("Tone Tester"));
        // The firm used no passwords: none asked, none stored.
        QCOMPARE(field(QStringLiteral("SELECT BrukPassord FROM Person WHERE LoginNavn = 'per'")).toInt(), 0);
        // NULL is required, not an empty text; the login without a password is tested on rows
        // where Passord is NULL.
        QVERIFY(field(QStringLiteral("SELECT Passord FROM Person WHERE LoginNavn = 'per'")).isNull());
        // Rights rows without a user name make no person.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Person WHERE LoginNavn = '' OR (PersonType = 'B' AND "
                                      "LoginNavn IS NULL)")).toInt(), 0);

        // The importing user was not among them: made again as supervisor with the first user's rights.
        const QList<qint64> me = idOf(QStringLiteral("tester"));
        QCOMPARE(me.size(), 1);
        // Supervisor and sixteen columns starting with "kan" make seventeen. Adding such a right
        // to the first user's set changes this number, and the 17 in
        // importingUserFoundByLoginName_data with it.
        QCOMPARE(rightsOf(me.first()).size(), 17);
        QVERIFY(rightsOf(me.first()).contains(QStringLiteral("supervisor")));
        // The rows of Person were replaced, so the session has to be moved to the new key; with
        // the old one it could name nobody or another person.
        QCOMPARE(app().login.AktivBrukerID, int(me.first()));
        QCOMPARE(app().login.AktivBrukerNavn, QStringLiteral("Tone Tester"));
    }

    // The importing user is found by login name, not by display name, and keeps the legacy rights.
    void importingUserFoundByLoginName_data()
    {
        QTest::addColumn<QString>("loginName");
        QTest::addColumn<QString>("legacyName");
        // The number of persons expected under the login name after the run. It is 1 in all cases:
        // the user is either matched or made again, never both.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rights");
        // The two legacy rows give three rights, to see and change customers and to see sites.
        // Supervisor, which the importing user gets on top, makes four.
        QTest::newRow("same login name") << QStringLiteral("ola") << QStringLiteral("ola") << 1 << 4;
        // If the match heeded case, OLA would be made again beside ola and get the seventeen
        // rights of a new supervisor instead of these four.
        QTest::newRow("login name in other case") << QStringLiteral("OLA") << QStringLiteral("ola") << 1 << 4;
        // The legacy user carries the importing user's display name as login name. Taking him for
        // the importing user would give 4 rights; the expected 17 show that tester was made again.
        QTest::newRow("display name is no login name") << QStringLiteral("tester") << QStringLiteral("Tone Tester") << 1
                                                       << 17;
    }

    void importingUserFoundByLoginName()
    {
        QFETCH(QString, loginName);
        QFETCH(QString, legacyName);
        QFETCH(int, rows);
        QFETCH(int, rights);
        // Replaces all the rights rows, so the file holds this single user and the result depends
        // on his name alone.
        legacy.table(QStringLiteral("rettighet")).rows = {{legacyName, QStringLiteral("Kunde"), -1},
                                                          {legacyName, QStringLiteral("Anlegg"), 0}};
        // Changes the session and leaves the row in Person as tester, because the session's name
        // is what the import matches by.
        app().login.LoginName = loginName;
        QCOMPARE(runImport(), LegacyImport::Outcome::Done);
        // The nb collation ignores case, so OLA finds ola, and a second person differing only in
        // case would be counted too.
        QSqlQuery q = db().query(QStringLiteral("SELECT ID FROM Person WHERE LoginNavn = ? COLLATE nb"), {loginName});
        QList<qint64> ids;
        while (q.next())
            ids << q.value(0).toLongLong();
        QCOMPARE(ids.size(), rows);
        QCOMPARE(rightsOf(ids.first()).size(), rights);
        QVERIFY(rightsOf(ids.first()).contains(QStringLiteral("supervisor")));
    }

    // The two rows take the two ways to the importing user's person: created anew, or matched to a
    // user who came from the legacy rights.
    void importingUserKeepsPassword_data()
    {
        QTest::addColumn<bool>("amongLegacyUsers");
        QTest::newRow("made again") << false;
        QTest::newRow("among the legacy users") << true;
    }

    void importingUserKeepsPassword()
    {
        QFETCH(bool, amongLegacyUsers);
        // One rights row is enough to make him a legacy user. It is added to the existing rows, so
        // "per" is still there for the checks below.
        if (amongLegacyUsers)
            legacy.table(QStringLiteral("rettighet")).rows << QVariantList{QStringLiteral("tester"), QStringLiteral("Kunde"), 0};
        const QString hash = MakePasswordHash(QStringLiteral("mitt"));
        QVERIFY(!db().exec(QStringLiteral("UPDATE Person SET BrukPassord = 1, Passord = ? WHERE ID = ?"), {hash, m_tester}));
        QCOMPARE(runImport(), LegacyImport::Outcome::Done);
        // Compared as stored text: the hash has to be carried over as it is, because the import
        // has no plain password to make a new one from.
        QCOMPARE(field(QStringLiteral("SELECT Passord FROM Person WHERE LoginNavn = 'tester'")).toString(), hash);
        QCOMPARE(field(QStringLiteral("SELECT BrukPassord FROM Person WHERE LoginNavn = 'tester'")).toInt(), 1);
        // The imported users come without a password, as every new person does, until a supervisor
        // gives one: nobody who types their name can choose it for them.
        QCOMPARE(field(QStringLiteral("SELECT BrukPassord FROM Person WHERE LoginNavn = 'per'")).toInt(), 0);
        QVERIFY(field(QStringLiteral("SELECT Passord FROM Person WHERE LoginNavn = 'per'")).isNull());
    }

    // The importing user's own login name among the legacy persons: the person his next login finds
    // by that name is his, with his password and Supervisor, and no other live person has the name.
    // A deleted legacy person of his name is not he; a name the login would not find him by (a tab
    // after it) would leave him a second person, and the file is refused before the run.
    void importingUserKeepsHisLogin_data()
    {
        QTest::addColumn<QString>("legacyLogin");  // the legacy person's login name
        QTest::addColumn<QString>("personType");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("clash");  // the clash check's line; "" the run goes on
        // Without a look at the deleted mark, the import would match this person and the user
        // would be left with no live row to log in to.
        QTest::newRow("the same name, deleted") << "tester" << "B" << true << "";
        QTest::newRow("a trailing blank") << "tester " << "B" << false << "";
        QTest::newRow("another case") << "TESTER" << "B" << false << "";
        // The person type plays no part in the match: a technician (S) with the name is as much
        // the importing user as one of type B.
        QTest::newRow("another case, a technician") << "Tester" << "S" << false << "";
        QTest::newRow("the same name, a technician") << "tester" << "S" << false << "";
        // The name begins with "tester", so a comparison by prefix would wrongly match it.
        QTest::newRow("none of his name") << "testeren" << "B" << false << "";
        // The expected line starts with two blanks, followed by the legacy name with its tab and
        // the importing user's name, both in quotes.
        QTest::newRow("a tab after it") << "tester\t" << "B" << false << "  \"tester\t\", \"tester\"";
    }
    // First asks RowsToReplace for clashing login names, then runs the import if there are none.
    // The user is given a password beforehand so that the test can tell whether his hash follows
    // him to the person he ends up as.
    void importingUserKeepsHisLogin()
    {
        QFETCH(QString, legacyLogin);
        QFETCH(QString, personType);
        QFETCH(bool, deleted);
        QFETCH(QString, clash);
        const QString hash = MakePasswordHash(QStringLiteral("mitt"));
        QVERIFY(!db().exec(QStringLiteral("UPDATE Person SET BrukPassord = 1, Passord = ? WHERE ID = ?"), {hash, m_tester}));
        using namespace JetType;
        // Person 11 has no login name and must stay out of the matching; person 12 is the one
        // under test. Neither is Supervisor in the file, so a Supervisor flag found later on
        // person 12 was set by the import.
        legacyTable(legacy, QStringLiteral("Person"),
                    {{QStringLiteral("ID"), Long},
                     {QStringLiteral("Navn"), Text},
                     {QStringLiteral("PersonType"), Text},
                     {QStringLiteral("LoginNavn"), Text},
                     {QStringLiteral("Slettet"), Boolean},
                     {QStringLiteral("Supervisor"), Boolean}},
                    {{11, QStringLiteral("Kari Kontakt"), QStringLiteral("K"), null(), 0, 0},
                     {12, QStringLiteral("Tor Gammel"), personType, legacyLogin, deleted ? -1 : 0, 0}});

        DbError e;
        const ReplacedRows rows = RowsToReplace(db(), legacy, m_tester, &e);
        QVERIFY(!e);
        QCOMPARE(rows.loginClashes, clash.isEmpty() ? QStringList() : QStringList{clash});
        // The case with a clash ends here, since such a file is not to reach the run.
        if (!clash.isEmpty())
            return;
        QCOMPARE(runImport(), LegacyImport::Outcome::Done);
        // Looks the user up with the function the login uses, so the checks hold for his next
        // login and not merely for a query made up by the test.
        const LoginPerson me = findLoginPerson(QStringLiteral("tester"));
        QCOMPARE(me.count, 1);
        QCOMPARE(app().login.AktivBrukerID, me.id);
        // The right is checked in the session and in the row, as the two are stored separately.
        QVERIFY(hasRight(Right::Supervisor));
        QVERIFY(rightsOf(me.id).contains(QStringLiteral("supervisor")));
        QCOMPARE(me.passord.toString(), hash);
        QCOMPARE(me.brukPassord.toInt(), 1);
        // The legacy person is he where his login finds it, and stays as it was where it does not.
        const bool matched = !deleted && legacyLogin.trimmed().compare(QStringLiteral("tester"), Qt::CaseInsensitive) == 0;
        // The legacy name shows which way was taken. "TESTER" and "tester " match and keep the
        // name Tor Gammel; "testeren" and the deleted "tester" do not, and the user is made again
        // as Tone Tester. The trimming would accept the name with the tab too, but that case has
        // already returned.
        QCOMPARE(me.navn, matched ? QStringLiteral("Tor Gammel") : QStringLiteral("Tone Tester"));
        QCOMPARE(field(QStringLiteral("SELECT Supervisor FROM Person WHERE Navn = 'Tor Gammel'")).toInt(), matched ? 1 : 0);
        // Counts live persons, ignoring case and surrounding blanks. In the deleted case both
        // persons carry the name, but the legacy one has Slettet set and is left out, which gives
        // 1.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Person WHERE Slettet = 0 AND lower(trim(LoginNavn)) = 'tester'"))
                     .toInt(),
                 1);
    }

    // An imported user logs in as the firm's users without a password do, by the system account's
    // name and without a dialog, whether or not the importing user logs in with a password.
    void importedUsersLogInWithoutPassword_data()
    {
        QTest::addColumn<bool>("firmUsesPasswords");
        QTest::newRow("the firm logs in without passwords") << false;
        QTest::newRow("the importing user has a password") << true;
    }

    // Checks the stored row first and then logs in with it, so a failure tells whether the import
    // or the login is at fault.
    void importedUsersLogInWithoutPassword()
    {
        QFETCH(bool, firmUsesPasswords);
        if (firmUsesPasswords)
            QVERIFY(!db().exec(QStringLiteral("UPDATE Person SET BrukPassord = 1, Passord = ? WHERE ID = ?"),
                               {MakePasswordHash(QStringLiteral("mitt")), m_tester}));
        QCOMPARE(runImport(), LegacyImport::Outcome::Done);
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Person WHERE LoginNavn = 'ola' AND BrukPassord = 0 AND "
                                      "Passord IS NULL")).toInt(),
                 1);
        ts->messages->shown.clear();
        // Clears the tester's session, so that the name and rights checked below can have come
        // from nowhere but this login.
        app().login = LoginState();
        // The function passed in takes the place of showing a dialog. It ends the program if
        // called, so merely reaching the next line proves that no dialog was asked for.
        QVERIFY(LoginUser(QStringLiteral("ola"), [](QDialog&) -> int { qFatal("no dialog expected"); }));
        QCOMPARE(app().login.AktivBrukerNavn, QStringLiteral("ola"));
        // Both halves are needed: the user's own right was loaded, and nothing of the importing
        // supervisor's remained.
        QVERIFY(hasRight(Right::KanSeKunde) && !hasRight(Right::Supervisor));
    }

    // A refused statement, a cancel or a user without the right: the program database as it was.
    void leavesDatabaseAsItWas_data()
    {
        // Names the way the run is stopped; the test function turns it into changed data, a
        // cleared right or a callback.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("outcome");
        QTest::newRow("duplicate key half-way through the orders") << "duplicate" << int(LegacyImport::Outcome::Failed);
        QTest::newRow("cancel at the 10th row") << "cancel" << int(LegacyImport::Outcome::Cancelled);
        QTest::newRow("cancel at the last row") << "cancel-last" << int(LegacyImport::Outcome::Cancelled);
        QTest::newRow("no Supervisor") << "right" << int(LegacyImport::Outcome::NotAllowed);
    }

    // Takes a snapshot, stops the import in the chosen way and requires the same snapshot again.
    // Stopping after rows were already written shows that the whole run is undone and not just the
    // table it was in.
    void leavesDatabaseAsItWas()
    {
        QFETCH(QString, how);
        QFETCH(int, outcome);
        fillLegacyFirm(legacy, 20, 2);  // its customers, sites and orders in place of the small ones
        // The order at index 20, the twenty-first, gets key 3, which an earlier order already has.
        // The insert is refused when a good part of the orders has been written.
        if (how == QLatin1String("duplicate"))
            legacy.table(QStringLiteral("Oppdrag")).rows[20][0] = 3;
        // Clears the right in the session alone; the row in Person still says Supervisor, and the
        // import must refuse all the same.
        if (how == QLatin1String("right"))
            app().login.setRight(Right::Supervisor, false);
        const QStringList tables = kTables + QStringList{QStringLiteral("Person")};
        const QStringList before = snapshot(db(), tables);
        // Makes sure the snapshot has content, as two empty ones would be equal whatever the
        // import did.
        QVERIFY(before.size() > 4);
        std::function<bool(int, int)> onRow;
        // Lets rows 1 to 9 pass and answers false at row 10.
        if (how == QLatin1String("cancel"))
            onRow = [](int n, int) { return n < 10; };
        // Answers false at row 40 of 40 and nowhere else, so the cancel comes when that count is
        // complete. If no total were 40, the run would finish and the comparison of the outcome
        // would fail.
        if (how == QLatin1String("cancel-last"))
            onRow = [](int n, int t) { return !(n == t && t == 40); };
        DbError e;
        QCOMPARE(int(runImport(&e, onRow)), outcome);
        // An error is reported for the refused statement alone. A cancel and a missing right are
        // told by the outcome and leave the error empty.
        QCOMPARE(e.failed(), how == QLatin1String("duplicate"));
        QCOMPARE(snapshot(db(), tables), before);
        // The session must not be left pointing at a person whose row was undone together with the
        // rest.
        QCOMPARE(app().login.AktivBrukerID, m_tester);
        // The connection is fit for work afterwards.
        QVERIFY(db().insertAndGetId(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Etter')")) > 0);
    }

    // A legacy text longer than its column: refused on both engines, naming table, row and field,
    // and the step the run stopped in.
    void overlongText_data()
    {
        QTest::addColumn<QString>("where");  // "kunde": a customer's name; "bruker": a user's name
        QTest::addColumn<int>("extra");      // characters beyond the column's length
        QTest::newRow("customer name as long as its column") << "kunde" << 0;
        QTest::newRow("customer name a character longer") << "kunde" << 1;
        QTest::newRow("user name as long as its column") << "bruker" << 0;
        QTest::newRow("user name a character longer") << "bruker" << 1;
    }
    // Tries a text that exactly fills its column and one a character longer, for an ordinary table
    // and for the users made from the rights rows. The first must be stored whole, the second must
    // stop the run with nothing changed.
    void overlongText()
    {
        QFETCH(QString, where);
        QFETCH(int, extra);
        const bool kunde = where == QLatin1String("kunde");
        const QString column = kunde ? QStringLiteral("Navn") : QStringLiteral("LoginNavn");
        // The length is read from the program database and not written here, so the test follows a
        // change of the schema. The names are compared without case because the engines report
        // them differently.
        int room = 0;
        for (const ColumnInfo& c : db().columns(kunde ? QStringLiteral("Kunde") : QStringLiteral("Person")))
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                room = c.length;
        // With a length of 0 the text would be empty or a single character and would test nothing.
        QVERIFY(room > 0);
        // Ø takes two bytes in UTF-8, so a check that counted bytes would refuse the text that
        // just fits.
        const QString text = QString(room + extra, QChar(u'Ø'));
        if (kunde)
            legacy.table(QStringLiteral("Kunde")).rows[2][1] = text;
        else
            legacy.table(QStringLiteral("rettighet")).rows[0][0] = text;
        const QStringList tables = kTables + QStringList{QStringLiteral("Person")};
        const QStringList before = snapshot(db(), tables);
        // The object is created here and not through runImport, because failedStep is read from it
        // after the run.
        LegacyImport import(db(), legacy);
        DbError e;
        const LegacyImport::Outcome outcome = import.run(&e);
        // Searching for the complete text shows that it was stored uncut.
        if (extra == 0) {
            QCOMPARE(outcome, LegacyImport::Outcome::Done);
            QCOMPARE(field(kunde ? QStringLiteral("SELECT count(*) FROM Kunde WHERE Navn = ?")
                                 : QStringLiteral("SELECT count(*) FROM Person WHERE LoginNavn = ?"),
                           {text})
                         .toInt(),
                     1);
            return;
        }
        QCOMPARE(outcome, LegacyImport::Outcome::Failed);
        // PostgreSQL names tables and columns in lower case.
        QCOMPARE(import.failedStep().toLower(), kunde ? QStringLiteral("i tabellen kunde")
                                                    : QStringLiteral("ved brukerne og deres rettigheter (tabellen rettighet)"));
        // The customer is named by his ID, 3. The rights row is named by its place, and index 0 is
        // reported as row 1. The two numbers are the length found, one above the limit, and the
        // limit itself.
        QCOMPARE(e.text.toLower(), (kunde ? QStringLiteral("Feltet Navn i tabellen Kunde, raden med ID 3 har %1 tegn; det er plass til %2.")
                                     .arg(room + 1)
                                     .arg(room)
                               : QStringLiteral("Feltet LoginNavn i tabellen rettighet, rad nr. 1 har %1 tegn; det er "
                                                "plass til %2.")
                                     .arg(room + 1)
                                     .arg(room)).toLower());
        QCOMPARE(snapshot(db(), tables), before);
    }

    // A file that holds none of the program's tables, or only empty ones, changes nothing.
    void nothingToImport_data()
    {
        QTest::addColumn<bool>("emptyTables");
        QTest::newRow("none of the tables") << false;
        QTest::newRow("the tables without rows") << true;
    }
    // The rows that init put in the program must survive. An import that cleared its tables before
    // looking for legacy rows would leave the program empty here.
    void nothingToImport()
    {
        QFETCH(bool, emptyTables);
        // A database of its own, since the member was filled by init and holds rows to import.
        MemoryLegacyDatabase other;
        if (emptyTables) {
            fillLegacy(other);
            // Removes the rows but keeps the tables and their fields, so the import finds what it
            // looks for and still has nothing to bring.
            for (const QString& t : other.tableNames())
                other.table(t).rows.clear();
        } else {
            // The table has a row but is not one the import knows, so its content must not count
            // as something found.
            legacyTable(other, QStringLiteral("Regnskap"), {{QStringLiteral("ID"), JetType::Long}}, {{1}});
        }
        const QStringList tables = kTables + QStringList{QStringLiteral("Person")};
        const QStringList before = snapshot(db(), tables);
        LegacyImport import(db(), other);
        QCOMPARE(import.run(), LegacyImport::Outcome::NothingFound);
        QCOMPARE(snapshot(db(), tables), before);
    }

    // The per-table importers fill only empty tables, the supplier import keeps the legacy key in Oldid.
    void perTableImporters()
    {
        using namespace JetType;
        // The first supplier has an old key, 99, of his own and the second has none. Both have to
        // end with their legacy ID in OLDID, 17 and 18, so the 99 is not carried over.
        legacyTable(legacy, QStringLiteral("Leverandør"),
                    {{QStringLiteral("ID"), Long}, {QStringLiteral("Navn"), Text}, {QStringLiteral("OLDID"), Long},
                     {QStringLiteral("Merknader"), LongBinary}, {QStringLiteral("Bilde"), LongBinary}},
                    {{17, QStringLiteral("Lev AS"), 99, QByteArray("m"), QByteArray("b")},
                     {18, QStringLiteral("Lev 2"), null(), QByteArray("m"), null()}});
        legacyTable(legacy, QStringLiteral("Poststed"),
                    {{QStringLiteral("ID"), Long}, {QStringLiteral("PostNummer"), Text}, {QStringLiteral("PostSted"), Text}},
                    {{1, QStringLiteral("0150"), QStringLiteral("OSLO")}, {2, QStringLiteral("5003"), QStringLiteral("BERGEN")}});
        // The importers skip a table that holds rows, so suppliers and postal places are emptied
        // here, while the value list below is given a row to make its importer skip.
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM Leverandør")));
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM PostSted")));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Verdiliste (Type, Verdi) VALUES ('X', 'Finnes')")));

        LegacyImport import(db(), legacy);
        QStringList captions;
        import.onTable = [&](const QString& c) { captions << c; };
        DbError e;
        QVERIFY(import.ImportLeverandører(&e));
        // Read before the next importer is called, while it still stands for the two suppliers.
        QCOMPARE(import.RowCount, 2);
        QVERIFY(import.ImportPostSteder(&e));
        // A skipped table counts as success: the call returns true, and its caption is announced
        // like the others.
        QVERIFY(import.ImportVerdiliste(&e));
        QCOMPARE(captions, (QStringList{QStringLiteral("Leverandører"), QStringLiteral("PostSteder"),
                                        QStringLiteral("VerdiListe")}));
        QCOMPARE(field(QStringLiteral("SELECT OLDID FROM Leverandør WHERE Navn = 'Lev AS'")).toInt(), 17);
        QCOMPARE(field(QStringLiteral("SELECT OLDID FROM Leverandør WHERE Navn = 'Lev 2'")).toInt(), 18);
        QCOMPARE(field(QStringLiteral("SELECT PostSted FROM PostSted WHERE PostNummer = '5003'")).toString(),
                 QStringLiteral("BERGEN"));
        // The value list held a row: nothing imported.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Verdiliste")).toInt(), 1);
        // Two binary fields over two rows lead to a single message in all.
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("2 Her har vi glemt DataType: 11")});
        // A second run finds the suppliers there and leaves them.
        QVERIFY(import.ImportLeverandører(&e));
        // A second copy would have made it four.
        QCOMPARE(field(QStringLiteral("SELECT count(*) FROM Leverandør")).toInt(), 2);
    }

    // The record inserter's own rules, on two tables of the older product's kind.
    void recordInserter_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantList>("row");  // ID, Type, ARBEIDSBETEGNELSE, AvdelingsID, OLDID
        // Tells whether the inserter is to store the legacy ID in the Oldid column.
        QTest::addColumn<bool>("oldId");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("navn");
        QTest::addColumn<QVariant>("avdeling");
        QTest::addColumn<QVariant>("oldid");
        // A type of blanks becomes "Strek". The legacy department 3 is replaced by the 9 passed to
        // the inserter, and Oldid gets the legacy ID 17, not the 5 of the legacy OLDID field.
        QTest::newRow("code label of blanks") << "Kodelabel" << QVariantList{17, "   ", "x", 3, 5} << true << "Strek"
                                              << "" << QVariant(9) << QVariant(17);
        // A Null type is treated like blanks, but a Null department stays Null instead of becoming
        // 9. Without the oldId flag Oldid stays Null, and the legacy 5 is dropped.
        QTest::newRow("code label Null type") << "Kodelabel" << QVariantList{18, null(), null(), null(), 5} << false
                                              << "Strek" << "" << QVariant() << QVariant();
        // The table name is in capitals, so the rules for code labels must be found without regard
        // to case.
        QTest::newRow("code label with type") << "KODELABEL" << QVariantList{19, "Rund", null(), 4, null()} << false
                                              << "Rund" << "" << QVariant(9) << QVariant();
        // An empty ARBEIDSBETEGNELSE gives the name "Ukjent", and a filled one, as in the next
        // row, is taken as it is.
        QTest::newRow("work folder without name") << "Arbeidsmappe" << QVariantList{20, "T", "", 4, 6} << true << "T"
                                                  << "Ukjent" << QVariant(9) << QVariant(20);
        // The default type "Strek" belongs to code labels; a work folder with a Null type gets
        // none. The apostrophe has to survive the insert.
        QTest::newRow("work folder O'Neil") << "Arbeidsmappe" << QVariantList{21, null(), "O'Neil", null(), null()}
                                            << false << "" << "O'Neil" << QVariant() << QVariant();
    }

    // Creates both tables for the row, inserts one legacy record and compares the stored columns.
    // Column values are compared for Null first and as numbers only if one is expected, because a
    // Null converts to 0.
    void recordInserter()
    {
        QFETCH(QString, table);
        QFETCH(QVariantList, row);
        QFETCH(bool, oldId);
        QFETCH(QString, type);
        QFETCH(QString, navn);
        QFETCH(QVariant, avdeling);
        QFETCH(QVariant, oldid);
        // The dialect supplies the key column in the engine's own syntax. The constraint name PK_T
        // is a placeholder that is replaced per table below, since PostgreSQL does not accept the
        // same name twice in a schema.
        const QString id = db().dialect().identityKeyColumn(QStringLiteral("ID"), QStringLiteral("PK_T"));
        for (const char* t : {"Kodelabel", "Arbeidsmappe"}) {
            // A check that fails returns at once and never reaches the drops at the end, so tables
            // may be left from before.
            QVERIFY(!db().exec(QStringLiteral("DROP TABLE IF EXISTS ") + QString::fromUtf8(t)));
            QVERIFY(!db().exec(QStringLiteral("CREATE TABLE %1 (%2, Type varchar(20), %3 AvdelingsID integer, "
                                              "Oldid integer)")
                                   .arg(QString::fromUtf8(t), QString(id).replace(QStringLiteral("PK_T"),
                                                                                  QStringLiteral("PK_") + QString::fromUtf8(t)),
                                        QString::fromUtf8(t) == QLatin1String("Kodelabel") ? QString()
                                                                                           : QStringLiteral("Navn varchar(50),"))));
        }
        using namespace JetType;
        // The field names differ from the columns on purpose: TYPE has to find Type, and
        // ARBEIDSBETEGNELSE fills Navn where the table has that column.
        LegacyTable legacyRow{table,
                              {{QStringLiteral("ID"), Long}, {QStringLiteral("TYPE"), Text},
                               {QStringLiteral("ARBEIDSBETEGNELSE"), Text}, {QStringLiteral("AvdelingsID"), Integer},
                               {QStringLiteral("OLDID"), Long}},
                              {row}};
        LegacyImport import(db(), legacy);
        DbError e;
        // Row 0 goes into the named table with 9 as the new department. The result is the key of
        // the new row, and a value of 0 or less means that the insert failed.
        const qint64 key = import.ImporterRecord(legacyRow, 0, table, 9, oldId, &e);
        QVERIFY2(key > 0, qPrintable(e.text));
        QSqlQuery q = db().query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ID = ?"), {key});
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        // An unknown column gives a text and not an invalid value, so it cannot pass for the Null
        // some rows expect.
        auto value = [&](const char* column) {
            const int i = r.indexOf(QString::fromUtf8(column).toLower()) >= 0 ? r.indexOf(QString::fromUtf8(column).toLower())
                                                                              : r.indexOf(QString::fromUtf8(column));
            return i >= 0 ? q.value(i) : QVariant(QStringLiteral("no column"));
        };
        QCOMPARE(value("Type").toString(), type);
        // Kodelabel was created without a Navn column, so there is nothing to compare for it.
        if (table.compare(QLatin1String("Arbeidsmappe"), Qt::CaseInsensitive) == 0)
            QCOMPARE(value("Navn").toString(), navn);
        QCOMPARE(value("AvdelingsID").isNull(), avdeling.isNull());
        if (!avdeling.isNull())
            QCOMPARE(value("AvdelingsID").toInt(), avdeling.toInt());
        QCOMPARE(value("Oldid").isNull(), oldid.isNull());
        if (!oldid.isNull())
            QCOMPARE(value("Oldid").toInt(), oldid.toInt());
        // The select must be closed before the drops, as SQLite refuses to drop a table while a
        // statement is still reading.
        q.finish();
        for (const char* t : {"Kodelabel", "Arbeidsmappe"})
            QVERIFY(!db().exec(QStringLiteral("DROP TABLE ") + QString::fromUtf8(t)));
    }

    void codeCheck_data()
    {
        QTest::addColumn<QList<QVariantList>>("koder");
        QTest::addColumn<QList<QVariantList>>("bruk");
        QTest::addColumn<int>("ubrukte");
        QTest::addColumn<int>("flerbrukte");
        // Koder: ID, Type, Ident, ObjektID, utgåttdato. OppgavenesKoder: OppgaveID, KodeID. Objekt 1 exists.
        QTest::newRow("every code used once")
            << QList<QVariantList>{{1, 1, "A", 1, null()}, {2, 1, "B", 1, null()}}
            << QList<QVariantList>{{10, 1}, {11, 2}} << 0 << 0;
        // No code is in use, yet the result is 1. B has expired, C is of type 2 and D refers to
        // object 9, which does not exist, so A alone is counted.
        QTest::newRow("unused, expired, other type, no object")
            << QList<QVariantList>{{1, 1, "A", 1, null()}, {2, 1, "B", 1, at(2001, 1, 1)}, {3, 2, "C", 1, null()},
                                   {4, 1, "D", 9, null()}}
            << QList<QVariantList>{} << 1 << 0;
        // The row names code 1 but no task, so the mere presence of a row in OppgavenesKoder does
        // not make a code used.
        QTest::newRow("task row without task counts as unused")
            << QList<QVariantList>{{1, 1, "A", 1, null()}} << QList<QVariantList>{{null(), 1}} << 1 << 0;
        // Codes 1 and 2 have the idents "A" and "a", which count as the same, and they belong to
        // tasks 10 and 11. That makes one ident used more than once; B has one task.
        QTest::newRow("ident shared by two tasks")
            << QList<QVariantList>{{1, 1, "A", 1, null()}, {2, 1, "a", 1, null()}, {3, 1, "B", 1, null()}}
            << QList<QVariantList>{{10, 1}, {11, 2}, {12, 3}} << 0 << 1;
    }

    // Fills a legacy database of its own with the codes and their use and has sjekkbasen count
    // them.
    void codeCheck()
    {
        QFETCH(QList<QVariantList>, koder);
        QFETCH(QList<QVariantList>, bruk);
        QFETCH(int, ubrukte);
        QFETCH(int, flerbrukte);
        using namespace JetType;
        MemoryLegacyDatabase l;
        // Asked first while the database has no tables: the check has to report them as missing
        // instead of giving counts that look like a good result.
        QCOMPARE(sjekkbasen(l).tabellerFinnes, false);
        legacyTable(l, QStringLiteral("Koder"),
                    {{QStringLiteral("ID"), Long}, {QStringLiteral("Type"), Long}, {QStringLiteral("Ident"), Text},
                     {QStringLiteral("ObjektID"), Long}, {QStringLiteral("utgåttdato"), DateTime}},
                    koder);
        legacyTable(l, QStringLiteral("OppgavenesKoder"), {{QStringLiteral("OppgaveID"), Long}, {QStringLiteral("KodeID"), Long}},
                    bruk);
        // Object 1 is the only one, which is what makes a code with ObjektID 9 one without an
        // object.
        legacyTable(l, QStringLiteral("Objekt"), {{QStringLiteral("ID"), Long}, {QStringLiteral("Navn"), Text}},
                    {{1, QStringLiteral("Bygg")}});
        const KodeSjekk k = sjekkbasen(l);
        QVERIFY(k.tabellerFinnes);
        QCOMPARE(k.ubrukte, ubrukte);
        QCOMPARE(k.flerbrukte, flerbrukte);
    }
};

// Supplies main and runs the private slots as tests. The moc include after it is needed because a
// class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TstLegacyImport)
#include "tst_legacyimport.moc"
