// The data fixes and indexes of the schema steps, each on rows seeded just before it runs.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "core/db/StatementWatch.h"
#include "customers/KundeData.h"
#include "documents/FileStore.h"
#include "invoicing/FakturaAvstemming.h"
#include "invoicing/Fakturering.h"
#include "invoicing/StatusService.h"
#include "startup/NewDatabase.h"
#include "schema/SchemaUpgrade.h"
#include "support/Doubles.h"
#include "support/ProgramFixture.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Each test climbs an empty database to the version just before a schema step, seeds rows on both
// sides of that step's conditions, runs the step and compares the rows, indexes or query plan with
// what is expected. The climb goes through upgradeTo(), so a test names its versions in rising
// order and seeds a row before the step that is to change it. The small helpers write and read the
// rows. Those that meet a statement error log it as a warning, and the comparison that follows has
// to show the failure. The tests are written for both SQLite and PostgreSQL: shared checks compare
// the rows, and branches on the engine read its own catalogue or plan text.
class TstSchemaSteps : public QObject, public ProgramFixture {
    Q_OBJECT

    void upgradeTo(int version, const SchemaWait& wait = {})
    {
        // Version 10022 is the one written 1.22 in the comments, so the last two digits are the
        // step. A failing check here marks the test as failed but returns from this helper alone,
        // and the calling test goes on to its next line.
        QString error;
        QVERIFY2(UpdateSchema(db(), version, &error, wait), qPrintable(error));
        // Success from the upgrade is not enough: the version stored in the database must have
        // reached the step too, because the next climb is expected to start from there.
        QCOMPARE(recordedSchemaVersion(db()), version);
    }
    // Returns the new row's number, narrowed to int for use as a bound value later. A failed
    // insert is logged with its statement and does not stop the test, so callers that depend on a
    // valid number check it themselves or notice it when they read the row back.
    int insert(const QString& sql, const QVariantList& params = {})
    {
        DbError e;
        const qint64 id = db().insertAndGetId(sql, params, &e);
        if (e)
            qWarning() << sql << e.text;
        return int(id);
    }
    // Reads a single value. A failed statement leaves a warning in the log. Since toInt() on an
    // empty QVariant gives 0, a warning is what tells a failed read from a real 0 when a test
    // compares with 0.
    QVariant value(const QString& sql, const QVariantList& params = {})
    {
        DbError e;
        const QVariant v = db().scalar(sql, params, &e);
        if (e)
            qWarning() << sql << e.text;
        return v;
    }
    // Brings a date to one fixed text form, so that the same expected string serves on both
    // engines. A missing or unreadable date becomes the text NULL, which lets a test state that a
    // date is absent with the same kind of comparison.
    QString date(const QString& sql, const QVariantList& params = {})
    {
        const QDateTime d = dbDateTime(value(sql, params));
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QStringLiteral("NULL");
    }
    // Collects the first column in the order of the query, so the statement needs an ORDER BY if
    // the comparison is to be stable. Null is written as NULL to keep it apart from an empty text,
    // a difference that the order-type check of 1.31 depends on.
    QStringList column(const QString& sql)
    {
        QStringList r;
        QSqlQuery q = db().query(sql);
        while (q.next())
            r << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        return r;
    }
    // Inserts an order with just the columns a test cares about; the others get the table's
    // defaults. The column text and the value list must agree in number and order. With
    // "Fakturert, FakturertDato" and two values the statement becomes INSERT INTO Oppdrag
    // (Fakturert, FakturertDato) VALUES (?,?).
    int order(const QString& columns, const QVariantList& values)
    {
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        return insert(QStringLiteral("INSERT INTO Oppdrag (%1) VALUES (%2)").arg(columns, marks.join(',')), values);
    }

    // The engine's plan for a statement. PostgreSQL explains no prepared statement, so its values
    // go in as literals there; with few rows it would read a table whole, so that plan is taken away.
    QString plan(QString sql, const QStringList& literals)
    {
        // A literal in single quotes is bound as text without its quotes, and one without quotes
        // as a whole number: '9990' becomes the text 9990, while 7 becomes the number 7. The
        // caller writes the literals in the order of the question marks.
        QVariantList params;
        for (const QString& l : literals)
            params << (l.startsWith(QLatin1Char('\'')) ? QVariant(l.mid(1, l.size() - 2)) : QVariant(l.toLongLong()));
        if (db().engine() == Engine::Postgres) {
            // Each round replaces the first question mark still left, so the literals fall into
            // place from left to right. There must be no more literals than marks, and a literal
            // followed by another may hold no question mark itself, or the next one would land
            // inside it.
            for (const QString& l : literals)
                sql.replace(sql.indexOf(QLatin1Char('?')), 1, l);
            params.clear();
            db().exec(QStringLiteral("SET enable_seqscan = off"));
        }
        // Both engines describe the plan without running the statement, but under different
        // keywords. The parameter list is empty by now on PostgreSQL, where the values already
        // stand in the text.
        QSqlQuery q = db().query((db().engine() == Engine::Sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ")
                                                                   : QStringLiteral("EXPLAIN "))
                                     + sql,
                                 params);
        QStringList lines;
        // SQLite gives several columns for each plan step with the description last, and
        // PostgreSQL gives a single text column. Taking the last column therefore reads the
        // description on both.
        while (q.next())
            lines << q.value(q.record().count() - 1).toString();
        // The setting belongs to the session, not to the statement. It is put back once the plan's
        // rows are read, so that later statements of the same test are planned in the usual way.
        if (db().engine() == Engine::Postgres)
            db().exec(QStringLiteral("SET enable_seqscan = on"));
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what another one seeded. If a check fails here, the test function itself is not run.
    void init()
    {
        // The ladder from its first step: an empty database, not the template at the newest schema.
        const QString fresh = startEmptyDb(ts, edb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        QVERIFY(!createProgramDatabaseTables(db()));
    }
    // Runs after each test function and data row, also when a check in it failed, so the database
    // opened by init() is closed before the next one starts.
    void cleanup() { endProgramDb(); }

    // Covers two kinds of step: 1.6 corrects rows that are already there, and the climb to 1.8
    // adds a column to a table that lacks it.
    void deletedSitesAndSerialNumber()
    {
        upgradeTo(10005);
        // Sites 304 and 9147 are on the step's list and start as not deleted. Sites 500 and 501
        // are not on it and start with one flag of each kind. Sorted by number the flags go from
        // 0, 1, 0, 0 to 1, 1, 0, 1, so both an extra deletion and a lost flag would show.
        for (const auto& [id, deleted] : {std::pair{304, 0}, {9147, 0}, {500, 1}, {501, 0}})
            QVERIFY(!db().exec("INSERT INTO Anlegg (ID, Slettet) VALUES (?, ?)", {id, deleted}));
        // The two orders differ in the invoiced flag as well as the day. After the step the
        // invoiced one still has its date, while the one not invoiced has lost it, since an
        // invoice date belongs to an invoiced order.
        const int invoiced = order("Fakturert, FakturertDato", {1, "2008-01-01 10:00:00"});
        const int open = order("Fakturert, FakturertDato", {0, "2008-01-02 10:00:00"});
        upgradeTo(10006);
        // The listed sites are deleted; the others keep their flag.
        QCOMPARE(column("SELECT Slettet FROM Anlegg ORDER BY ID"), (QStringList{"1", "1", "0", "1"}));
        QCOMPARE(date("SELECT FakturertDato FROM Oppdrag WHERE ID = ?", {invoiced}), QStringLiteral("2008-01-01 10:00:00"));
        QCOMPARE(date("SELECT FakturertDato FROM Oppdrag WHERE ID = ?", {open}), QStringLiteral("NULL"));
        QVERIFY(ts->messages->texts().isEmpty());

        // A material-line table without a serial number gets it as its last column.
        QVERIFY(!db().exec("ALTER TABLE ServiceMateriell DROP COLUMN Serienummer"));
        // The column was removed by a plain statement, so column information kept from before
        // would still name it. It has to be forgotten before the step runs and before the check
        // below reads the table's columns.
        db().forgetColumnCache();
        upgradeTo(10008);
        // PostgreSQL stores unquoted names in lower case, so the name is compared in lower case on
        // both engines.
        QCOMPARE(db().columns("ServiceMateriell").constLast().name.toLower(), QStringLiteral("serienummer"));
    }

    // A correction that fails must be told to the user without stopping the upgrade: upgradeTo()
    // still demands success and the recorded version 10006, although one of the step's statements
    // cannot work.
    void failedCorrectionIsReportedAndStepGoesOn()
    {
        upgradeTo(10005);
        // With the column renamed, the correction of deleted sites refers to a name that no longer
        // exists and fails, while the correction of invoice dates works on another table and is
        // not touched by the change.
        QVERIFY(!db().exec("ALTER TABLE Anlegg RENAME COLUMN Slettet TO Borte"));
        const int open = order("Fakturert, FakturertDato", {0, "2008-01-02 10:00:00"});
        upgradeTo(10006);
        const QStringList texts = ts->messages->texts();
        // Exactly two messages are expected, in this order: first the error with the place it came
        // from, then the short text about the table that could not be updated. A third would mean
        // that the other correction had failed as well.
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts.at(0).startsWith("Det oppstod feil nr: "));
        QVERIFY(texts.at(0).contains("Feil Oppstod i Modulen/Prosedyren: SqLDBModule / Rett Slettede anlegg=1"));
        QCOMPARE(texts.at(1), QStringLiteral("Greide ikke Oppdatere Anlegg"));
        // The order that is not invoiced lost its date in spite of the failure, which shows that
        // the corrections of one step do not depend on one another.
        QCOMPARE(date("SELECT FakturertDato FROM Oppdrag WHERE ID = ?", {open}), QStringLiteral("NULL"));
    }

    // One long climb with new rows added at each stop. Rows from an earlier stop are still in the
    // database when later steps run, so each group is checked right after its own step, before
    // another step can change it again.
    void orderFixesUpTo1_31()
    {
        upgradeTo(10016);
        const QString cols = QStringLiteral("OppdragOK, Utføres, Utført");
        // The first two orders stand on either side of the limit: the last day of 2006 is handled,
        // and midnight on 1 January 2007 is already outside. The third is marked as done, with
        // both a planned and a done date, and shows how its missing dates are filled in.
        const int old = order(cols, {0, "2006-12-31 14:00:00", QVariant()});
        const int newYear = order(cols, {0, "2007-01-01 00:00:00", QVariant()});
        const int doneEarlier = order(cols, {1, "2007-03-01 08:00:00", "2007-03-02 09:00:00"});
        upgradeTo(10017);
        // Joining the flags to one text checks four columns in one comparison. A null among them
        // would make the whole text null and fail the comparison, so the flags must have been set
        // and not just be absent.
        const QString q = QStringLiteral("SELECT OppdragOK || '/' || UtførtOK || '/' || Godkjent || '/' || Fakturert "
                                         "FROM Oppdrag WHERE ID = ?");
        QCOMPARE(value(q, {old}).toString(), QStringLiteral("1/1/1/1"));
        for (const char* c : {"Startet", "Utført", "GodkjentDato", "FakturertDato"})
            QCOMPARE(date(QStringLiteral("SELECT %1 FROM Oppdrag WHERE ID = ?").arg(c), {old}),
                     QStringLiteral("2006-12-31 14:00:00"));
        QCOMPARE(value(q, {newYear}).toString(), QStringLiteral("0/0/0/0"));
        QCOMPARE(date("SELECT Startet FROM Oppdrag WHERE ID = ?", {newYear}), QStringLiteral("NULL"));
        // For the order that was done already, the done date of 2 March stays. The missing start
        // date is taken from the planned date, 1 March 08:00, and the missing approval date from
        // the done date, 2 March 09:00.
        QCOMPARE(date("SELECT Utført FROM Oppdrag WHERE ID = ?", {doneEarlier}), QStringLiteral("2007-03-02 09:00:00"));
        QCOMPARE(date("SELECT Startet FROM Oppdrag WHERE ID = ?", {doneEarlier}), QStringLiteral("2007-03-01 08:00:00"));
        QCOMPARE(date("SELECT GodkjentDato FROM Oppdrag WHERE ID = ?", {doneEarlier}), QStringLiteral("2007-03-02 09:00:00"));

        // 1.22: only imported orders without a technician go.
        const QString who = QStringLiteral("AvtaltTeknikerID, Opprettet_AV");
        // The second and third orders each break one of the two conditions for removal: one was
        // created by a user, the other has technician 5. Both must survive, so neither condition
        // may be enough by itself.
        const int imported = order(who, {0, "Importert"});
        const int byUser = order(who, {0, "Ola"});
        const int withTechnician = order(who, {5, "Importert"});
        upgradeTo(10022);
        QCOMPARE(value("SELECT count(*) FROM Oppdrag WHERE ID = ?", {imported}).toInt(), 0);
        QCOMPARE(value("SELECT count(*) FROM Oppdrag WHERE ID IN (?, ?)", {byUser, withTechnician}).toInt(), 2);

        // 1.25: done orders get their flag and missing dates; present ones stay.
        const int started = order("OppdragOK, Startet, Utføres", {1, "2009-01-01 07:00:00", "2009-01-02 08:00:00"});
        const int notDone = order("OppdragOK, Utføres", {0, "2009-01-02 08:00:00"});
        upgradeTo(10025);
        QCOMPARE(value("SELECT UtførtOK FROM Oppdrag WHERE ID = ?", {started}).toInt(), 1);
        QCOMPARE(date("SELECT Startet FROM Oppdrag WHERE ID = ?", {started}), QStringLiteral("2009-01-01 07:00:00"));
        QCOMPARE(date("SELECT Utført FROM Oppdrag WHERE ID = ?", {started}), QStringLiteral("2009-01-02 08:00:00"));
        QCOMPARE(value("SELECT UtførtOK FROM Oppdrag WHERE ID = ?", {notDone}).toInt(), 0);
        QCOMPARE(date("SELECT Utført FROM Oppdrag WHERE ID = ?", {notDone}), QStringLiteral("NULL"));

        // 1.27: the whole-number quantity becomes a real one, the old value kept beside it.
        const int line = insert("INSERT INTO ServiceMateriell (OppdragsID, Antall) VALUES (1, 3)");
        upgradeTo(10027);
        QCOMPARE(value("SELECT Antall FROM ServiceMateriell WHERE ID = ?", {line}).toDouble(), 3.0);
        QCOMPARE(value("SELECT OldAntall FROM ServiceMateriell WHERE ID = ?", {line}).toInt(), 3);
        QCOMPARE(db().column("ServiceMateriell", "Antall")->kind, ColumnKind::Real);
        // The real column stands last in the table, so it was added as a new column and not
        // changed where it stood. Code that reads this table by position would meet the old
        // quantity at the old place.
        QCOMPARE(db().columns("ServiceMateriell").constLast().name.toLower(), QStringLiteral("antall"));
        // A quantity with a fraction must now be accepted by the table, which is the purpose of
        // the change of type.
        QVERIFY(!db().exec("UPDATE ServiceMateriell SET Antall = 2.5"));

        // 1.29: orders done before September 2007 are approved and invoiced by the user logged in.
        ts->state.login.AktivBrukerID = 7;
        // The limit is taken from the done date. One minute before midnight on 31 August is inside
        // and midnight on 1 September is outside. The third order was planned for May but has no
        // done date, so an early planned date alone is not enough.
        const int august = order("Utført, Godkjent, GodkjentAv", {"2007-08-31 23:59:00", 1, 3});
        const int september = order("Utført", {"2007-09-01 00:00:00"});
        const int notDoneYet = order("Utføres", {"2007-05-01 00:00:00"});
        upgradeTo(10029);
        // The August order was approved by user 3 beforehand, yet the expected text begins with 7:
        // the user logged in replaces the earlier approver and also stands as the one who
        // invoiced. The three work flags follow as 1.
        QCOMPARE(value("SELECT GodkjentAv || '/' || FakturertAv || '/' || ArbeidOK || '/' || OppdragOK || '/' || UtførtOK "
                       "FROM Oppdrag WHERE ID = ?", {august}).toString(),
                 QStringLiteral("7/7/1/1/1"));
        // The invoice date is the moment of the upgrade and not the done date from 2007. Two
        // minutes of slack allow for a slow run between the step and this check.
        QVERIFY(qAbs(dbDateTime(value("SELECT FakturertDato FROM Oppdrag WHERE ID = ?", {august}))
                         .secsTo(QDateTime::currentDateTime())) < 120);
        QCOMPARE(value("SELECT count(*) FROM Oppdrag WHERE ID IN (?, ?) AND Godkjent = 0 AND FakturertAv = 0",
                       {september, notDoneYet}).toInt(), 2);

        // 1.31: every order type of the value list becomes an invoiced work-order type.
        for (const QVariant& v : {QVariant("C"), QVariant("A"), QVariant("B"), QVariant("O'Brien"), QVariant()})
            QVERIFY(!db().exec("INSERT INTO Verdiliste (Type, Verdi) VALUES ('Oty', ?)", {v}));
        // A row of another type in the same value list. It must not turn up among the order types,
        // which the count of 5 and the exact list below would reveal.
        QVERIFY(!db().exec("INSERT INTO Verdiliste (Type, Verdi) VALUES ('Krt', 'Kort')"));
        upgradeTo(10031);
        // The values were seeded as C, A, B, O'Brien and null, but the new types are numbered in
        // alphabetical order. The null has become an empty text and comes first; column() would
        // have shown NULL if it were still null. The apostrophe shows that a value with a quote in
        // it gets through whole.
        QCOMPARE(column("SELECT Tekst FROM OppdragsType ORDER BY ID"), (QStringList{"", "A", "B", "C", "O'Brien"}));
        QCOMPARE(value("SELECT count(*) FROM OppdragsType WHERE Faktureres = 1 AND Service = 0 AND Garanti = 0 "
                       "AND Ledig = 0 AND Opprettet IS NOT NULL").toInt(), 5);
        // The messages are those of the whole climb from the start of the test, so this one check
        // covers the steps in between that have no rows of their own here.
        QVERIFY(ts->messages->texts().isEmpty());
    }

    // Continues the row corrections from 1.36 on a database of its own. As in the test above, rows
    // stay from stop to stop, and the lists ordered by ID further down count on the rows inserted
    // earlier.
    void laterFixesUpTo1_48()
    {
        upgradeTo(10035);
        // The first order is deleted and has an approval date but neither start nor done date; the
        // second has no dates at all. The pair shows that the approval date is what triggers the
        // correction, and that without one the order is left as not done.
        const int approvedOnly = order("Slettet, GodkjentDato", {1, "2010-05-05 10:00:00"});
        const int bare = order("Slettet", {0});
        QVERIFY(!db().exec("INSERT INTO Fil (FileName) VALUES ('gammel.pdf')"));
        QVERIFY(!db().exec("INSERT INTO Firma (Navn) VALUES ('Firma')"));
        upgradeTo(10041);
        // 1.36 to 1.38: an approval date stands in for missing start and done dates, deleted orders too.
        QCOMPARE(date("SELECT Startet FROM Oppdrag WHERE ID = ?", {approvedOnly}), QStringLiteral("2010-05-05 10:00:00"));
        QCOMPARE(date("SELECT Utført FROM Oppdrag WHERE ID = ?", {approvedOnly}), QStringLiteral("2010-05-05 10:00:00"));
        QCOMPARE(value("SELECT UtførtOK FROM Oppdrag WHERE ID = ?", {approvedOnly}).toInt(), 1);
        QCOMPARE(date("SELECT Utført FROM Oppdrag WHERE ID = ?", {bare}), QStringLiteral("NULL"));
        QCOMPARE(value("SELECT UtførtOK FROM Oppdrag WHERE ID = ?", {bare}).toInt(), 0);
        // The file was stored without an owner, and the steps fill in a fixed text for it.
        QCOMPARE(value("SELECT Eier FROM Fil").toString(), QStringLiteral("Ukjent"));
        QCOMPARE(value("SELECT SisteFakturaLinje + FakturaBatchnr + Faktureres FROM Firma").toInt(), 0);

        // 1.42: lines take the car stock of their order's technician; a stock of 0 becomes "11",
        // and a stock that is no number stays.
        const int withStock = insert("INSERT INTO Person (Navn, Lager) VALUES ('A', 'B7')");
        const int noStock = insert("INSERT INTO Person (Navn) VALUES ('B')");
        const int zeroStock = insert("INSERT INTO Person (Navn, Lager) VALUES ('C', '0')");
        QList<int> lines;
        // Five lines cover the rule. With technician stock B7 the line's 0 becomes B7. Without a
        // technician stock, 0 becomes 11. With technician stock 0, the line's 5 ends as 11 and not
        // as 0 or 5. Without a technician, X5 stays because it is no number, and 00 counts as zero
        // and becomes 11.
        for (const auto& [technician, stock] : {std::pair{withStock, "0"}, {noStock, "0"}, {zeroStock, "5"},
                                                {0, "X5"}, {0, "00"}}) {
            const int o = order("AvtaltTeknikerID", {technician});
            lines << insert("INSERT INTO ServiceMateriell (OppdragsID, LagerNr) VALUES (?, ?)", {o, stock});
        }
        upgradeTo(10042);
        QCOMPARE(column("SELECT LagerNr FROM ServiceMateriell ORDER BY ID"), (QStringList{"B7", "11", "11", "X5", "11"}));

        // 1.44 to 1.46.
        const int invoiced = order("Fakturert, AxaptaFakNr", {1, "F1"});
        const int markedByUser = order("Fakturert, FakturertAv, AxaptaFakNr", {0, 4, "F2"});
        const int open = order("Fakturert, AxaptaFakNr", {0, "F3"});
        // Two persons of type S, one with a name and one without, beside the three persons from
        // 1.42 who have no type set here. The name is copied for the first alone; the one without
        // a name has nothing to copy and stays null.
        insert("INSERT INTO Person (Navn, PersonType) VALUES ('Tekniker', 'S')");
        insert("INSERT INTO Person (PersonType) VALUES ('S')");
        upgradeTo(10046);
        // The two replacement numbers have different lengths: ten nines for the order that was
        // flagged already, eight for the one recognised by its invoicing user. The latter also
        // gets the flag and a date and keeps user 4, while the open order keeps F3.
        QCOMPARE(value("SELECT AxaptaFakNr FROM Oppdrag WHERE ID = ?", {invoiced}).toString(), QStringLiteral("9999999999"));
        QCOMPARE(value("SELECT AxaptaFakNr || '/' || Fakturert || '/' || FakturertAv FROM Oppdrag WHERE ID = ?",
                       {markedByUser}).toString(),
                 QStringLiteral("99999999/1/4"));
        QVERIFY(dbDateTime(value("SELECT FakturertDato FROM Oppdrag WHERE ID = ?", {markedByUser})).isValid());
        QCOMPARE(value("SELECT AxaptaFakNr || '/' || Fakturert FROM Oppdrag WHERE ID = ?", {open}).toString(),
                 QStringLiteral("F3/0"));
        QCOMPARE(column("SELECT NavnBB FROM Person ORDER BY ID"), (QStringList{"NULL", "NULL", "NULL", "Tekniker", "NULL"}));

        // 1.47: each customer's transmission sites take the contract data of its alarm site.
        const int k1 = insert("INSERT INTO Kunde (Navn) VALUES ('K1')");
        const int k2 = insert("INSERT INTO Kunde (Navn) VALUES ('K2')");
        const QString site = QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse, ÅrligSK, InklusiveReise, "
                                            "Responstid, ServiceTekst, NesteBesøk) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // An apostrophe, a line break and double quotes in one text. It must arrive unchanged at
        // the other sites, which it would not if the step built its statement by putting the raw
        // text between quotes.
        const QString quoted = QStringLiteral("2 t 'raskt'\r\n\"ellers\"");
        insert(site, {k1, "Alarm hoved", 1, 1, quoted, "Tekst", "2011-02-03 00:00:00"});
        // The first target has values of its own, which are overwritten. The second begins with a
        // small letter and has nulls, and is found all the same. The last site belongs to a
        // customer without an alarm site, so there is nothing to copy and its values must stay.
        const int target1 = insert(site, {k1, "Overføring 1", 0, 0, "x", QVariant(), "2012-01-01 00:00:00"});
        const int target2 = insert(site, {k1, "overføring 2", 0, 0, QVariant(), QVariant(), QVariant()});
        const int lone = insert(site, {k2, "Overføring", 0, 0, "beholdes", QVariant(), "2013-01-01 00:00:00"});
        QStringList waits;
        // The first callback receives the texts shown while the user waits and collects them for
        // the checks below. The second one is left empty.
        upgradeTo(10047, SchemaWait{[&](const QString& s) { waits << s; }, {}});
        for (int target : {target1, target2}) {
            QCOMPARE(value("SELECT ÅrligSK + InklusiveReise FROM Anlegg WHERE ID = ?", {target}).toInt(), 2);
            QCOMPARE(value("SELECT Responstid FROM Anlegg WHERE ID = ?", {target}).toString(), quoted);
            QCOMPARE(value("SELECT ServiceTekst FROM Anlegg WHERE ID = ?", {target}).toString(), QStringLiteral("Tekst"));
            QCOMPARE(date("SELECT NesteBesøk FROM Anlegg WHERE ID = ?", {target}), QStringLiteral("2011-02-03 00:00:00"));
        }
        QCOMPARE(value("SELECT Responstid FROM Anlegg WHERE ID = ?", {lone}).toString(), QStringLiteral("beholdes"));
        QCOMPARE(waits.first(), QStringLiteral("Oppdaterer Anlegg 'Overføring' med Kontraktsdata"));
        // Two texts are expected although two sites are updated: the general one first, then one
        // that names a site by its number. Which of the two targets it names is left open, so the
        // check below accepts either.
        QCOMPARE(waits.size(), 2);
        QVERIFY(waits.contains(QStringLiteral("Oppdaterer Anlegg %1 'Overføring' med Kontraktsdata").arg(target1))
                || waits.contains(QStringLiteral("Oppdaterer Anlegg %1 'Overføring' med Kontraktsdata").arg(target2)));

        // 1.48 keeps the stored passwords while it widens the column.
        QVERIFY(!db().exec("UPDATE Person SET Passord = 'hemmelig' WHERE Navn = 'A'"));
        upgradeTo(10048);
        QCOMPARE(value("SELECT Passord FROM Person WHERE Navn = 'A'").toString(), QStringLiteral("hemmelig"));
        QCOMPARE(db().column("Person", "Passord")->length, 255);
        QVERIFY(ts->messages->texts().isEmpty());
    }

    // 1.50 on a firm that has customers: the search's indexes, and the search finds what it found.
    void customerSearchIndexes()
    {
        // The search is run with the same statement and patterns before and after the step. The
        // indexes may change how the rows are found, but not which rows come or in what order.
        upgradeTo(10049);
        // The names mix capital and small letters, and one begins with Å while another begins with
        // Aa, which Norwegian sorting treats alike and pattern matching does not.
        for (const char* navn : {"Ås Hytter", "berg bygg", "Aas Regnskap", "Berg AS"})
            insert("INSERT INTO Kunde (Navn) VALUES (?)", {QString::fromUtf8(navn)});
        const QString sql = QStringLiteral("SELECT Navn FROM Kunde WHERE Navn LIKE ? ORDER BY Navn COLLATE nb, ID");
        QStringList before;
        // The patterns cover a beginning, a letter in the middle, and a beginning with a Norwegian
        // letter. The first two are written in the opposite case of some of the names, so they
        // also show that case is ignored.
        for (const char* pattern : {"berg%", "%S%", "å%"}) {
            QSqlQuery q = db().query(sql, {QString::fromUtf8(pattern)});
            while (q.next())
                before << q.value(0).toString();
            // A separator after each pattern's rows keeps a row that moved from one pattern to the
            // next from giving the same joined list.
            before << QStringLiteral("|");
        }
        QStringList waits;
        upgradeTo(10050, SchemaWait{[&](const QString& s) { waits << s; }, {}});
        QCOMPARE(waits, QStringList{"Oppdaterer database til Versjon 1.50!"});
        QStringList after;
        for (const char* pattern : {"berg%", "%S%", "å%"}) {
            QSqlQuery q = db().query(sql, {QString::fromUtf8(pattern)});
            while (q.next())
                after << q.value(0).toString();
            after << QStringLiteral("|");
        }
        QCOMPARE(after, before);
        // The pattern %S% finds Berg AS, Ås Hytter and Aas Regnskap in that order: Aa sorts as Å,
        // so Aas Regnskap comes last. Yet å% finds Ås Hytter alone, since the match compares the
        // letters as written. This list guards against both runs being wrong in the same way.
        QCOMPARE(after, (QStringList{"Berg AS", "berg bygg", "|", "Berg AS", "Ås Hytter", "Aas Regnskap", "|",
                                     "Ås Hytter", "|"}));
        if (db().engine() == Engine::Sqlite) {
            // SQLite keeps the text of the statement that created an index, so comparing the text
            // checks the table, the column and the collation at once. An index with another
            // collation could not serve this ORDER BY.
            QCOMPARE(value("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = 'Kunde_Idx_Navn_nb'").toString(),
                     QStringLiteral("CREATE INDEX Kunde_Idx_Navn_nb ON Kunde (Navn COLLATE nb)"));
        } else {
            // PostgreSQL needs the extension before a trigram index can exist. Such an index also
            // helps patterns that begin with a percent sign, which an ordinary sorted index does
            // not.
            QCOMPARE(value("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'").toInt(), 1);
            QVERIFY(value("SELECT indexdef FROM pg_indexes WHERE indexname = 'kunde_idx_navn_trgm'")
                        .toString()
                        .endsWith(QLatin1String("USING gin (navn gin_trgm_ops)")));
        }
    }

    // 1.51: the booking week finds its orders through the end-date index, the week's last day and
    // an order without an end date included, and finds the same orders as before.
    void bookingWeekIndex()
    {
        upgradeTo(10050);
        // The bounds run from Monday 4 March to Saturday 9 March 2024, both at midnight. An order
        // that starts exactly at the last bound is inside, and one that starts a second later is
        // outside.
        const QDateTime fra(QDate(2024, 3, 4), QTime(0, 0)), til(QDate(2024, 3, 9), QTime(0, 0));
        const QString cols = QStringLiteral("Utføres, UtføresTil, Slettet, Tidsrom");
        const struct {
            QDateTime start, slutt;
            const char* navn;
        } rows[] = {
            {fra.addDays(-10), fra.addDays(-1), "før"},         // ends the day before the week
            {fra.addDays(-3), fra, "inn"},                       // ends on the first day
            {til, til.addDays(2), "siste"},                      // starts on the last bound
            {til.addSecs(1), til.addDays(1), "etter"},           // starts after it
            {fra.addDays(1), QDateTime(), "uten slutt"},         // no end date: never in a week
        };
        // A missing end date is bound as a null of the date type and not as an untyped one, so the
        // column's kind is known even when there is no value.
        for (const auto& r : rows)
            order(cols, {r.start, r.slutt.isValid() ? QVariant(r.slutt) : QVariant(QMetaType(QMetaType::QDateTime)), 0,
                         QString::fromUtf8(r.navn)});
        // An order touches the week if it starts no later than the last bound and ends no earlier
        // than the first. The statement therefore takes the last bound first, and the values are
        // bound as til, then fra. A null end date makes the second comparison unknown, which
        // leaves the order out.
        const QString sql = QStringLiteral("SELECT Tidsrom FROM Oppdrag WHERE Utføres <= ? AND UtføresTil >= ? "
                                           "AND Slettet = 0 ORDER BY Utføres");
        auto week = [&] {
            QStringList r;
            QSqlQuery q = db().query(sql, {til, fra});
            while (q.next())
                r << q.value(0).toString();
            return r;
        };
        const QStringList before = week();
        // The result before the step is compared with a fixed list, so that the later comparison
        // with it has a known right answer to build on: the order ending on the first bound and
        // the one starting on the last.
        QCOMPARE(before, (QStringList{"inn", "siste"}));
        upgradeTo(10051);
        QCOMPARE(week(), before);

        // The literals follow the statement's question marks, with the last day before the first,
        // just as the values were bound above.
        const QString p = plan(sql, {QStringLiteral("'2024-03-09 00:00:00'"), QStringLiteral("'2024-03-04 00:00:00'")});
        QVERIFY2(p.contains(QStringLiteral("oppdrag_idx_utførestil"), Qt::CaseInsensitive), qPrintable(p));
        QCOMPARE(value(db().engine() == Engine::Sqlite
                           ? "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = 'person_idx_persontype'"
                           : "SELECT count(*) FROM pg_indexes WHERE indexname = 'person_idx_persontype'")
                     .toInt(),
                 1);
    }

    // 1.52: a stored file's chunks are found through the index on their owner, in the order they
    // were stored, whatever other files' chunks (or chunks without an owner) lie between them.
    void storedChunksIndex_data()
    {
        // Documents and live update files are kept in two pairs of tables with the same shape. The
        // flag chooses the pair, and the same test body runs on both.
        QTest::addColumn<bool>("filTables");
        QTest::addColumn<QString>("index");
        QTest::newRow("documents") << true << "fildata_idx_filid";
        QTest::newRow("live update files") << false << "liveupdatedata_idx_liveupdateid";
    }
    void storedChunksIndex()
    {
        QFETCH(bool, filTables);
        QFETCH(QString, index);
        upgradeTo(10051);
        const QString owners = filTables ? QStringLiteral("Fil") : QStringLiteral("LiveUpdate");
        const QString chunks = filTables ? QStringLiteral("FilData (FilID, Data)")
                                         : QStringLiteral("LiveUpdateData (LiveUpdateID, Data)");
        const int first = insert(QStringLiteral("INSERT INTO %1 (FileName) VALUES ('a')").arg(owners));
        const int second = insert(QStringLiteral("INSERT INTO %1 (FileName) VALUES ('b')").arg(owners));
        // The chunks of the two files are stored alternately with one chunk without an owner
        // between them. Reading by owner must give a0, a1, a2 and b0, b1, b2; reading in plain
        // table order would mix them and bring the ownerless one along.
        const QList<std::pair<QVariant, const char*>> rows{
            {second, "b0"}, {first, "a0"}, {QVariant(QMetaType(QMetaType::Int)), "-"}, {second, "b1"},
            {first, "a1"}, {first, "a2"}, {second, "b2"}};
        for (const auto& [owner, data] : rows)
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(chunks), {owner, QByteArray(data)}));
        // Goes through the program's own reading function, so the test covers the statement the
        // program uses. Returning true lets the reading go on to the next chunk. An error text is
        // added to the list, where it makes the comparison fail and shows the reason.
        auto fetchWhere = [&](const QString& where, const QVariantList& params) {
            QStringList r;
            const DbError e = forEachStoredChunk(db(), filTables, where, params, [&](const QByteArray& c) {
                r << QString::fromLatin1(c);
                return true;
            });
            if (e)
                r << e.text;
            return r;
        };
        auto fetch = [&](int id) { return fetchWhere(owners + QStringLiteral(".ID = ?"), {id}); };
        QCOMPARE(fetch(first), (QStringList{"a0", "a1", "a2"}));
        upgradeTo(10052);
        QCOMPARE(fetch(first), (QStringList{"a0", "a1", "a2"}));
        QCOMPARE(fetch(second), (QStringList{"b0", "b1", "b2"}));

        const QString table = filTables ? QStringLiteral("FilData") : QStringLiteral("LiveUpdateData");
        const QString owner = filTables ? QStringLiteral("FilID") : QStringLiteral("LiveUpdateID");
        // Asks for one owner's chunks above a given number, sorted by number. The expected index
        // is on the owner, so its name in the plan shows that the chunks of other files are not
        // read through.
        const QString p = plan(QStringLiteral("SELECT Data FROM %1 WHERE %2 = ? AND ID > ? ORDER BY ID").arg(table, owner),
                               {QString::number(first), QStringLiteral("0")});
        QVERIFY2(p.contains(index, Qt::CaseInsensitive), qPrintable(p));
        // The part below concerns files looked up by field name, which applies to the document
        // tables alone, so the live update row ends here.
        if (!filTables)
            return;
        // A report's logo is the file of a field: found by its name, not by reading every file.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Fil SET FeltNavn = 'Logo2' WHERE ID = ?"), {second}));
        QCOMPARE(fetchWhere(QStringLiteral("Fil.FeltNavn = ?"), {QStringLiteral("Logo2")}), (QStringList{"b0", "b1", "b2"}));
        // Here the owner is not given by number but found through the field name, so the plan has
        // to name the index on the file table's field as the way into the join.
        const QString byField =
            plan(QStringLiteral("SELECT FilData.Data FROM Fil INNER JOIN FilData ON Fil.ID = FilData.FilID "
                                "WHERE Fil.FeltNavn = ? AND FilData.ID > ? ORDER BY FilData.ID"),
                 {QStringLiteral("'Logo2'"), QStringLiteral("0")});
        QVERIFY2(byField.contains(QStringLiteral("fil_idx_feltnavn"), Qt::CaseInsensitive), qPrintable(byField));
    }

    // A text longer than its column, written past the program's own check by a statement of its
    // own, is refused by SQLite as PostgreSQL refuses it: exactly the column's length is kept, one
    // character more is not, in a new row or a changed one. On a database upgraded from the version
    // before, a text stored long before stops no change of another column of its row.
    void engineRefusesOverLongText_data()
    {
        // The flag decides whether a text that is too long is stored before the step. Both kinds
        // climb through 10052 to 10053, and for the rest the same checks are made on them.
        QTest::addColumn<bool>("upgraded");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("other");  // another column of the row, changed on its own
        for (const bool upgraded : {false, true}) {
            const char* how = upgraded ? "upgraded, " : "new, ";
            QTest::addRow("%scustomer name", how) << upgraded << "Kunde" << "Navn" << 50 << "Adresse";
            QTest::addRow("%spost place", how) << upgraded << "PostSted" << "PostSted" << 50 << "PostNummer";
            QTest::addRow("%scontact phone added by a step", how) << upgraded << "Oppdrag" << "FattTlf" << 30 << "Fatt";
            QTest::addRow("%sNordic names, one letter's column", how)
                << upgraded << QString::fromUtf8("AlarmOverføring") << QString::fromUtf8("OverførtTil") << 50
                << QString::fromUtf8("OverføringsNummer");
        }
        // The shortest case: one character is accepted and two are refused, which would reveal a
        // limit that is off by one.
        QTest::newRow("new, a marker of one character") << false << "Oppdrag" << "PersonType" << 1 << "Fatt";
    }

    void engineRefusesOverLongText()
    {
        QFETCH(bool, upgraded);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, length);
        QFETCH(QString, other);
        upgradeTo(10052);
        QCOMPARE(db().column(table, column)->length, length);
        // The text consists of the letter å, which takes two bytes in UTF-8. Fifty of them are 100
        // bytes but 50 characters, so the step must count characters to let this text in. One more
        // letter makes the text that must be refused.
        const QString stored = QString(length, QChar(0x00E5));
        const QString over = stored + QLatin1Char('x');
        // Past the program's check, as a statement of its own would write.
        auto raw = [&](const QString& sql, const QVariantList& values) {
            // Works directly on the connection's Qt database, after the usual translation of the
            // statement. An empty text means success; otherwise the engine's own error comes back,
            // which the checks below search for the refusal.
            QSqlQuery q(db().qdb());
            q.prepare(db().translate(sql));
            for (const QVariant& v : values)
                q.addBindValue(v);
            return q.exec() ? QString() : q.lastError().text();
        };
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column);
        // Zero means that there is no old row that is too long. The last checks use this both to
        // choose the expected count and to decide whether the old row is tested.
        int old = 0;
        if (upgraded) {
            // PostgreSQL refuses the long text before the step as well, so such a row can be
            // seeded on SQLite alone. There the insert must succeed, as the step's check does not
            // exist yet.
            if (db().engine() == Engine::Sqlite) {
                QCOMPARE(raw(insert, {over}), QString());
                old = int(value(QStringLiteral("SELECT max(ID) FROM %1").arg(table)).toInt());
            }
        }
        upgradeTo(10053);
        // SQLite's refusal is the step's own text with the column and its length filled in, for
        // instance "Teksten i feltet Navn er for lang: feltet tar høyst 50 tegn." PostgreSQL
        // answers with its built-in message, of which a fixed part is searched for.
        const QString refused = db().engine() == Engine::Sqlite
                                    ? QStringLiteral("Teksten i feltet %1 er for lang: feltet tar høyst %2 tegn.").arg(column).arg(length)
                                    : QStringLiteral("value too long");
        QVERIFY2(raw(insert, {over}).contains(refused), qPrintable(raw(insert, {over})));
        QCOMPARE(raw(insert, {stored}), QString());
        // The refused rows were not stored, so the highest number belongs to the row with exactly
        // the allowed length that was just inserted.
        const int id = value(QStringLiteral("SELECT max(ID) FROM %1").arg(table)).toInt();
        QCOMPARE(value(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table), {id}).toString(), stored);
        const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, column);
        // The same limit has to hold when an existing row is changed. The refused change is
        // followed by a short one that must go through, which shows that the refusal stops the
        // long value and does not lock the row or the column.
        QVERIFY(raw(update, {over, id}).contains(refused));
        QCOMPARE(raw(update, {QStringLiteral("b"), id}), QString());
        QCOMPARE(value(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table), {id}).toString(), "b");
        // No text that is too long may have got in after the step. The one stored before it still
        // counts, so the answer is 1 where such a row was seeded and 0 elsewhere.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM %1 WHERE length(%2) > ?").arg(table, column), {length}).toInt(),
                 old ? 1 : 0);
        // The old row gets a new value in another column. That must succeed, and the long text
        // must still be there in full: it is neither shortened nor allowed to block other changes.
        if (old) {
            QCOMPARE(raw(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(table, other), {QStringLiteral("1"), old}),
                     QString());
            QCOMPARE(value(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(column, table), {old}).toString(), over);
        }
    }

    // 1.54: each list of the status window reads the month of its date column through an index
    // that holds that date, from its first bound to its last, newest first, and finds the same
    // orders as before.
    void statusDateIndex_data()
    {
        // Each row gives the date column and condition of one list. The felles text is put after
        // SET for all the orders, so a case that needs nothing extra uses Slettet = Slettet, which
        // changes nothing but keeps the statement valid.
        QTest::addColumn<QString>("dato");
        QTest::addColumn<QString>("vilkår");
        QTest::addColumn<QString>("felles");  // what every order of the case has besides its date
        QTest::addColumn<QString>("indeks");
        QTest::newRow("not started") << "Opprettet" << "o.Utført IS NULL AND o.Startet IS NULL" << "Slettet = Slettet"
                                     << "oppdrag_idx_utført_opprettet";
        QTest::newRow("started") << "Opprettet" << "o.Utført IS NULL AND o.Startet IS NOT NULL"
                                 << "Startet = Opprettet" << "oppdrag_idx_utført_opprettet";
        // The list of done orders takes its month from Utført, while the two lists before it
        // demand that Utført is null and take the month from Opprettet. All three are expected to
        // use the same index.
        QTest::newRow("done") << "Utført" << "o.Utført IS NOT NULL AND o.Godkjent = 0" << "Godkjent = 0"
                              << "oppdrag_idx_utført_opprettet";
        QTest::newRow("approved") << "GodkjentDato" << "o.Godkjent = 1 AND o.Fakturert = 0" << "Godkjent = 1"
                                  << "oppdrag_idx_godkjentdato";
        QTest::newRow("invoiced") << "FakturertDato" << "o.Fakturert = 1" << "Fakturert = 1"
                                  << "oppdrag_idx_fakturertdato";
    }
    void statusDateIndex()
    {
        QFETCH(QString, dato);
        QFETCH(QString, vilkår);
        QFETCH(QString, felles);
        QFETCH(QString, indeks);
        upgradeTo(10053);
        // The list joins orders to site and customer with inner joins, so an order without both
        // would drop out whatever its date. The technician is joined from the left and may be
        // missing.
        const int kunde = insert("INSERT INTO Kunde (Navn) VALUES ('K')");
        const int anlegg = insert("INSERT INTO Anlegg (KundeID) VALUES (?)", {kunde});
        const QDateTime fra(QDate(2024, 3, 4), QTime(0, 0)), til(QDate(2024, 4, 4), QTime(0, 0));
        // The rows surround both bounds by a second: 4 March 00:00:00 and 4 April 00:00:00 are
        // inside, a second before the first or after the last is outside. The deleted order lies
        // in the middle of the month, so its flag alone keeps it out.
        const struct {
            QDateTime dato;
            int slettet;
            const char* navn;
        } rows[] = {
            {fra.addSecs(-1), 0, "før"}, {fra, 0, "første"},       {fra.addDays(10), 0, "midt"},
            {fra.addDays(11), 1, "slettet"}, {til, 0, "siste"}, {til.addSecs(1), 0, "etter"},
            {QDateTime(), 0, "uten dato"},
        };
        // The date column's name is added last, so the date must also be the last value. A missing
        // date is bound as a null of the date type.
        for (const auto& r : rows)
            order(QStringLiteral("AnleggsID, Slettet, Tidsrom, ") + dato,
                  {anlegg, r.slettet, QString::fromUtf8(r.navn),
                   r.dato.isValid() ? QVariant(r.dato) : QVariant(QMetaType(QMetaType::QDateTime))});
        // There is no WHERE, so all the seeded orders are brought into the state of the case. For
        // the started orders the start date is copied from the creation date, which leaves the
        // undated order without either.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET ") + felles));
        const QString sql = QStringLiteral("SELECT o.Tidsrom FROM Oppdrag o INNER JOIN Anlegg a ON a.ID = o.AnleggsID "
                                           "INNER JOIN Kunde k ON k.ID = a.KundeID "
                                           "LEFT JOIN Person t ON t.ID = o.AvtaltTeknikerID "
                                           "WHERE o.Slettet = 0 AND o.%1 >= ? AND o.%1 <= ? AND %2 "
                                           "ORDER BY o.%1 DESC, o.ID DESC")
                                .arg(dato, vilkår);
        auto month = [&] {
            QStringList r;
            QSqlQuery q = db().query(sql, {fra, til});
            while (q.next())
                r << q.value(0).toString();
            return r;
        };
        const QStringList before = month();
        // Newest first: the order on the last bound, the one ten days in, then the one on the
        // first bound. The fixed list makes sure that the list was right before the step, so that
        // being equal afterwards means something.
        QCOMPARE(before, (QStringList{"siste", "midt", "første"}));
        upgradeTo(10054);
        QCOMPARE(month(), before);
        // PostgreSQL's choice of plan over a test's few rows changes from run to run (the site's
        // index as often as not, statistics or none): there the index itself is checked, and SQLite,
        // whose choice is fixed, shows that the month is read through it.
        if (db().engine() == Engine::Postgres) {
            QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'oppdrag' "
                                                "AND indexname = ?"),
                                 {indeks})
                         .toInt(),
                     1);
        } else {
            // Bound in the order of the statement, first bound and then last. The joins are part
            // of the explained statement, so the plan must pick the date index even with the
            // site's and customer's tables beside it.
            const QString p = plan(sql, {QStringLiteral("'2024-03-04 00:00:00'"), QStringLiteral("'2024-04-04 00:00:00'")});
            QVERIFY2(p.contains(indeks, Qt::CaseInsensitive), qPrintable(p));
        }
    }

    // 1.55: the reconciliation of the invoicing window finds the orders with invoiceable lines
    // through the lines' index, and the same orders as before it.
    void reconciliationIndex()
    {
        upgradeTo(10054);
        // Two order types, one to be invoiced and one not. The orders refer to a type by its text,
        // and one of them writes it in small letters to show that case does not matter.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1), ('Intern', 0)")));
        // Each row beside the plain ones changes one condition. A credit of -50 is chosen because
        // its sum is not zero, while 100 and -100 cancel out and are left out. With mixed lines,
        // the 100 that is not invoiceable is ignored and the 30 alone gets the order chosen.
        const struct {
            const char* navn;
            int fakturert;
            const char* fakNr;  // null for none
            const char* type;
            QList<QPair<double, int>> linjer;  // amount, invoiceable
            bool valgt;
        } rows[] = {
            {"sum", 1, nullptr, "Service", {{100, 1}}, true},
            {"credit", 1, nullptr, "Service", {{-50, 1}}, true},
            {"lower case type", 1, nullptr, "service", {{10, 1}}, true},
            {"mixed lines", 1, nullptr, "Service", {{100, 0}, {30, 1}}, true},
            {"sum 0", 1, nullptr, "Service", {{100, 1}, {-100, 1}}, false},
            {"not invoiceable", 1, nullptr, "Service", {{100, 0}}, false},
            {"no line", 1, nullptr, "Service", {}, false},
            {"ERP number", 1, "F1", "Service", {{100, 1}}, false},
            {"not invoiced", 0, nullptr, "Service", {{100, 1}}, false},
            {"internal type", 1, nullptr, "Intern", {{100, 1}}, false},
        };
        QStringList forventet;
        for (const auto& r : rows) {
            const int id = order(QStringLiteral("Tidsrom, Fakturert, AxaptaFakNr, OppdragsType"),
                                 {QString::fromUtf8(r.navn), r.fakturert,
                                  r.fakNr ? QVariant(QString::fromUtf8(r.fakNr)) : QVariant(QMetaType(QMetaType::QString)),
                                  QString::fromUtf8(r.type)});
            // The quantity is fixed at 2 and the price is half the amount, so a line of 100 is
            // stored as 2 times 50. The two lines of 100 and -100 then still sum to exactly 0.
            for (const auto& [beløp, faktureres] : r.linjer)
                insert(QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, Antall, Pris, Faktureres) VALUES (?, 2, ?, ?)"),
                       {id, beløp / 2, faktureres});
            if (r.valgt)
                forventet << QString::fromUtf8(r.navn);
        }
        QString sql;
        // Runs the reconciliation's own query and turns the order numbers into names for the
        // comparison. While it runs, the first statement it sends is kept; on the second call the
        // text is already filled in and stays as it was.
        const auto valgt = [&] {
            watchStatements([&sql](const QString& s, const QVariantList&) {
                if (sql.isEmpty())
                    sql = s;
            });
            DbError e;
            const QList<int> ider = avstemmingsOppdrag(db(), &e);
            // The watcher holds a reference to a local variable, so it is removed as soon as the
            // query is done. It also keeps the name look-ups below from being watched.
            watchStatements({});
            if (e)
                qWarning() << e.text;
            QStringList navn;
            for (int id : ider)
                navn << value(QStringLiteral("SELECT Tidsrom FROM Oppdrag WHERE ID = ?"), {id}).toString();
            return navn;
        };
        // The expected names were gathered in the order of insertion, so the reconciliation is
        // also held to giving its orders by rising number.
        QCOMPARE(valgt(), forventet);
        upgradeTo(10055);
        QCOMPARE(valgt(), forventet);
        if (db().engine() == Engine::Postgres) {
            QCOMPARE(value(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'servicemateriell' "
                                          "AND indexname = 'servicemateriell_idx_faktureres_oppdragsid'"))
                         .toInt(),
                     1);
        } else {
            // The statement that was caught is explained without values. The plan must enter the
            // lines' index by the invoiceable flag and must not read the whole order table, which
            // is what SCAN o would say.
            const QString p = plan(sql, {});
            QVERIFY2(p.contains(QStringLiteral("ServiceMateriell_Idx_Faktureres_OppdragsID (Faktureres=?)")), qPrintable(p));
            QVERIFY2(!p.contains(QStringLiteral("SCAN o")), qPrintable(p));
        }
    }

    // 1.56 and 1.58: the lists that windows fill as they open, and the login's look-up of the user
    // by the trimmed login name (case and blanks aside), find their rows through an index, and the
    // same rows in the same order as before.
    void openingListIndexes_data()
    {
        // Each row describes one list completely: the step, the rows to seed, the statement with
        // at most one value, and the result. A new list can therefore be added without changing
        // the test body.
        QTest::addColumn<int>("steg");  // the step that adds the index
        QTest::addColumn<QStringList>("rader");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("verdi");  // the statement's one value as a literal, if it has one
        QTest::addColumn<QStringList>("forventet");
        QTest::addColumn<QString>("tabell");
        QTest::addColumn<QString>("indeks");
        // The two spellings of Anders are equal to the collation, so their numbers decide and the
        // small one, inserted first, comes first. Øyvind sorts after Zoe. Åse is deleted and
        // missing from the result.
        QTest::newRow("customers by name")
            << 10056 << QStringList{"INSERT INTO Kunde (Navn, Slettet) VALUES ('Øyvind', 0)",
                           "INSERT INTO Kunde (Navn, Slettet) VALUES ('anders', 0)",
                           "INSERT INTO Kunde (Navn, Slettet) VALUES ('Åse', 1)",
                           "INSERT INTO Kunde (Navn, Slettet) VALUES ('Zoe', 0)",
                           "INSERT INTO Kunde (Navn, Slettet) VALUES ('Anders', 0)"}
            << "SELECT ID, Navn FROM Kunde WHERE Slettet = 0 ORDER BY Navn COLLATE nb, ID" << QString()
            << QStringList{"anders", "Anders", "Zoe", "Øyvind"} << "kunde" << "kunde_idx_aktiv_navn_nb";
        QTest::newRow("installer's contacts")
            << 10056 << QStringList{"INSERT INTO Person (Navn, InstallatørID, Slettet) VALUES ('andre', 8, 0)",
                           "INSERT INTO Person (Navn, InstallatørID, Slettet) VALUES ('første', 7, 0)",
                           "INSERT INTO Person (Navn, InstallatørID, Slettet) VALUES ('slettet', 7, 1)",
                           "INSERT INTO Person (Navn, InstallatørID, Slettet) VALUES ('siste', 7, 0)"}
            << "SELECT Navn FROM Person WHERE InstallatørID = ? AND Slettet = 0 ORDER BY ID" << "7"
            << QStringList{"første", "siste"} << "person" << "person_idx_installatørid";
        // Of five orders, one is done, one is deleted and one belongs to technician 6. The two
        // that remain come in order of their numbers.
        QTest::newRow("technician's open orders")
            << 10056 << QStringList{"INSERT INTO Oppdrag (Tidsrom, AvtaltTeknikerID, UtførtOK, Slettet) VALUES ('åpen', 5, 0, 0)",
                           "INSERT INTO Oppdrag (Tidsrom, AvtaltTeknikerID, UtførtOK, Slettet) VALUES ('utført', 5, 1, 0)",
                           "INSERT INTO Oppdrag (Tidsrom, AvtaltTeknikerID, UtførtOK, Slettet) VALUES ('slettet', 5, 0, 1)",
                           "INSERT INTO Oppdrag (Tidsrom, AvtaltTeknikerID, UtførtOK, Slettet) VALUES ('en annen', 6, 0, 0)",
                           "INSERT INTO Oppdrag (Tidsrom, AvtaltTeknikerID, UtførtOK, Slettet) VALUES ('også åpen', 5, 0, 0)"}
            << "SELECT Tidsrom FROM Oppdrag WHERE Slettet = 0 AND UtførtOK = 0 AND AvtaltTeknikerID = ? ORDER BY ID"
            << "5" << QStringList{"åpen", "også åpen"} << "oppdrag" << "oppdrag_idx_tekniker_åpne";
        QTest::newRow("place of a post number")
            << 10056 << QStringList{"INSERT INTO PostSted (PostNummer, PostSted) VALUES ('0150', 'OSLO')",
                           "INSERT INTO PostSted (PostNummer, PostSted) VALUES ('9990', 'BÅTSFJORD')"}
            << "SELECT PostSted FROM PostSted WHERE PostNummer = ?" << "'9990'" << QStringList{"BÅTSFJORD"}
            << "poststed" << "poststed_idx_postnummer";
        // The name with blanks around it matches after trimming, and the one in capitals matches
        // by the collation. The plain o in oyvind is a different letter from ø, the deleted user
        // is left out, and a person without a login name matches nothing.
        QTest::newRow("user by login name")
            << 10058 << QStringList{"INSERT INTO Person (Navn, LoginNavn, Slettet) VALUES ('kontakt', NULL, 0)",
                           "INSERT INTO Person (Navn, LoginNavn, Slettet) VALUES ('ole', ' Øyvind ', 0)",
                           "INSERT INTO Person (Navn, LoginNavn, Slettet) VALUES ('slettet', 'øyvind', 1)",
                           "INSERT INTO Person (Navn, LoginNavn, Slettet) VALUES ('annen', 'oyvind', 0)",
                           "INSERT INTO Person (Navn, LoginNavn, Slettet) VALUES ('dublett', 'ØYVIND', 0)"}
            << "SELECT Navn FROM Person WHERE trim(LoginNavn) = ? COLLATE nb AND Slettet = 0 ORDER BY ID"
            << "'øyvind'" << QStringList{"ole", "dublett"} << "person" << "person_idx_loginnavn";
        // The file without a name is expected first and reads as an empty text. NULLS FIRST is
        // written out because the two engines place nulls at opposite ends by default.
        QTest::newRow("documents of a customer")
            << 10058 << QStringList{"INSERT INTO Fil (KundeID, FileName) VALUES (7, 'b.pdf')",
                           "INSERT INTO Fil (KundeID, FileName) VALUES (8, 'a.pdf')",
                           "INSERT INTO Fil (KundeID, FileName) VALUES (7, NULL)",
                           "INSERT INTO Fil (KundeID, FileName) VALUES (7, 'a.pdf')"}
            << "SELECT ID, FileName FROM Fil WHERE KundeID = ? ORDER BY FileName NULLS FIRST, ID" << "7"
            << QStringList{"", "a.pdf", "b.pdf"} << "fil" << "fil_idx_kundeid";
    }
    void openingListIndexes()
    {
        QFETCH(int, steg);
        QFETCH(QStringList, rader);
        QFETCH(QString, sql);
        QFETCH(QString, verdi);
        QFETCH(QStringList, forventet);
        QFETCH(QString, tabell);
        QFETCH(QString, indeks);
        upgradeTo(steg - 1);
        for (const QString& r : rader)
            QVERIFY2(!db().exec(r), qPrintable(r));
        // The literal is turned into a bound value in the same way as in plan(). When the
        // statement takes no value the list made here is not used, so the 0 that an empty text
        // would give does not reach the query.
        const QVariantList v{verdi.startsWith(QLatin1Char('\'')) ? QVariant(verdi.mid(1, verdi.size() - 2)) : QVariant(verdi.toInt())};
        auto rows = [&] {
            QStringList r;
            QSqlQuery q = db().query(sql, verdi.isEmpty() ? QVariantList() : v);
            // The last column is read because some of the statements select the number before the
            // name, and the name is what is compared.
            while (q.next())
                r << q.value(q.record().count() - 1).toString();
            return r;
        };
        QCOMPARE(rows(), forventet);
        upgradeTo(steg);
        QCOMPARE(rows(), forventet);
        // PostgreSQL's plan over a test's few rows is its own choice (see statusDateIndex).
        if (db().engine() == Engine::Postgres) {
            QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = ? AND indexname = ?"),
                                 {tabell, indeks})
                         .toInt(),
                     1);
        } else {
            const QString p = plan(sql, verdi.isEmpty() ? QStringList() : QStringList{verdi});
            QVERIFY2(p.contains(indeks, Qt::CaseInsensitive), qPrintable(p));
        }
    }

    // 1.57: the orders lose the index on their number beside the primary key and the one on the
    // agreed technician beside the technician's open orders' index; a statement that found its
    // rows through either finds the same rows through the other.
    void duplicateOrderIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("verdi");  // {Tidsrom}: the number of that order
        QTest::addColumn<QStringList>("forventet");
        QTest::addColumn<QString>("borte");
        QTest::addColumn<QString>("indeks");  // as the plan names it on SQLite, then on PostgreSQL
        // The number of an order is not known until it is inserted, so the value is written as the
        // order's name in braces and replaced in the test.
        QTest::newRow("order by its number") << "SELECT Tidsrom FROM Oppdrag WHERE ID = ?" << "{utført}"
                                             << QStringList{"utført"} << "oppdrag_idx_id"
                                             << "INTEGER PRIMARY KEY|PrimaryKey_Oppdrag";
        QTest::newRow("orders of a technician")
            << "SELECT Tidsrom FROM Oppdrag WHERE AvtaltTeknikerID = ? ORDER BY ID" << "5"
            << QStringList{"åpen", "utført", "slettet"} << "oppdrag_idx_avtaltteknikerid"
            << "Oppdrag_Idx_Tekniker_Åpne (AvtaltTeknikerID=?)|oppdrag_idx_tekniker_åpne";
    }
    void duplicateOrderIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, verdi);
        QFETCH(QStringList, forventet);
        QFETCH(QString, borte);
        QFETCH(QString, indeks);
        upgradeTo(10056);
        const struct {
            const char* tidsrom;
            int tekniker, utført, slettet;
        } ordre[] = {{"åpen", 5, 0, 0}, {"utført", 5, 1, 0}, {"en annen", 6, 0, 0}, {"slettet", 5, 0, 1}};
        for (const auto& o : ordre) {
            const int id = order(QStringLiteral("Tidsrom, AvtaltTeknikerID, UtførtOK, Slettet"),
                                 {QString::fromUtf8(o.tidsrom), o.tekniker, o.utført, o.slettet});
            // Just the order whose name stands in the braces changes the value: {utført} becomes
            // that order's number. A plain value such as 5 passes through the loop unchanged.
            verdi.replace(QLatin1Char('{') + QString::fromUtf8(o.tidsrom) + QLatin1Char('}'), QString::number(id));
        }
        // The value is written into the text in place of the question mark, since column() takes
        // no values to bind.
        auto rows = [&] { return column(QString(sql).replace(QLatin1Char('?'), verdi)); };
        const QString indeksSql = db().engine() == Engine::Postgres
                                      ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'oppdrag' "
                                                       "AND indexname = ?")
                                      : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                                       "AND lower(name) = ?");
        QCOMPARE(rows(), forventet);
        // The old index must be there before the step, or its absence afterwards would prove
        // nothing.
        QCOMPARE(value(indeksSql, {borte}).toInt(), 1);
        upgradeTo(10057);
        QCOMPARE(rows(), forventet);
        QCOMPARE(value(indeksSql, {borte}).toInt(), 0);
        const int motor = db().engine() == Engine::Postgres ? 1 : 0;
        const QString p = plan(sql, {verdi});
        // The text holds the SQLite name before the bar and the PostgreSQL name after it, and the
        // engine's number picks the part. The index that remains must carry the statement that the
        // removed one used to serve.
        QVERIFY2(p.contains(indeks.section(QLatin1Char('|'), motor, motor), Qt::CaseInsensitive), qPrintable(p));
    }

    // 1.59: the main window's customer order is read from the index of active customers alone, on
    // SQLite too, and walks the same customers in the same order as before the step.
    void customerOrderFromItsIndexAlone_data()
    {
        QTest::addColumn<QStringList>("navn");  // one customer each; "-" deleted, "NULL" without a name
        QTest::addColumn<QStringList>("forventet");
        // In Norwegian the alphabet ends with æ, ø, å, so Ærlig, Øyvind and Åse follow zoe in that
        // order, whatever order they were inserted in.
        QTest::newRow("Norwegian letters after z") << QStringList{"Åse", "Øyvind", "zoe", "Ærlig", "Anders"}
                                                   << QStringList{"Anders", "zoe", "Ærlig", "Øyvind", "Åse"};
        QTest::newRow("case and duplicates by number")
            << QStringList{"berit", "Berit", "anders", "berit"} << QStringList{"anders", "berit", "Berit", "berit"};
        QTest::newRow("deleted ones left out") << QStringList{"-Åse", "Bodil", "-Anders"} << QStringList{"Bodil"};
        QTest::newRow("without a name") << QStringList{"Bodil", "NULL", "anders"}
                                        << QStringList{"NULL", "anders", "Bodil"};
        // Åse would be the last by name but is deleted, so the walk has to end at Anders and count
        // one customer.
        QTest::newRow("the last one deleted") << QStringList{"Anders", "-Åse"} << QStringList{"Anders"};
    }
    void customerOrderFromItsIndexAlone()
    {
        QFETCH(QStringList, navn);
        QFETCH(QStringList, forventet);
        upgradeTo(10058);
        // A leading minus sign marks a deleted customer and is cut off before the name is stored:
        // "-Åse" is stored as Åse with the flag 1. The word NULL stands for a customer with no
        // name at all.
        for (const QString& n : navn)
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Kunde (Navn, Slettet) VALUES (?, ?)"),
                               {n == QLatin1String("NULL") ? QVariant() : QVariant(n.startsWith(QLatin1Char('-')) ? n.mid(1) : n),
                                n.startsWith(QLatin1Char('-')) ? 1 : 0}));
        // The names in the order PageDown shows them, from the first customer by name.
        auto rekkefolge = [&] {
            KundeNavigasjon nav;
            if (!nav.load(db()))
                return QStringList{QStringLiteral("load failed")};
            QStringList r;
            int id = forsteKunde(db());
            for (int i = 0; i < nav.count(); ++i, id = nav.step(id, true)) {
                const QVariant v = db().scalar(QStringLiteral("SELECT Navn FROM Kunde WHERE ID = ?"), {id});
                r << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            }
            return r;
        };
        QCOMPARE(rekkefolge(), forventet);
        upgradeTo(10059);
        QCOMPARE(rekkefolge(), forventet);
        if (db().engine() == Engine::Sqlite) {
            const QString p = plan(kundeRekkefolgeSql(), {});
            // A covering index holds all the columns the statement needs, so the table itself is
            // not read. A temporary B-tree would mean that SQLite sorts the rows itself, so its
            // absence shows that the index already gives the right order.
            QVERIFY2(p.contains(QStringLiteral("COVERING INDEX Kunde_Idx_Aktiv_Navn_nb")), qPrintable(p));
            QVERIFY2(!p.contains(QStringLiteral("TEMP B-TREE")), qPrintable(p));
        }
    }

    // 1.60: the sites' customers by the site's number stand in an index of their own; the
    // technician's open orders with their customers, a site without a customer and a customer
    // gone among them, are the same rows after it.
    void siteCustomerIndex()
    {
        upgradeTo(10059);
        // Three sites: one with a customer, one with customer number 0, and one whose number is
        // 1000 above the single customer and so points at nobody.
        const int kunde = insert(QStringLiteral("INSERT INTO Kunde (Navn, Slettet) VALUES ('Åse', 0)"));
        const int anlegg = insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Slettet) VALUES (?, 0)"), {kunde});
        const int utenKunde = insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Slettet) VALUES (0, 0)"));
        const int borte = insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Slettet) VALUES (?, 0)"), {kunde + 1000});
        for (const auto& [tidsrom, sted] : {std::pair{"første", anlegg}, std::pair{"uten kunde", utenKunde},
                                            std::pair{"kunden borte", borte}, std::pair{"andre", anlegg}})
            order(QStringLiteral("Tidsrom, AnleggsID, AvtaltTeknikerID"), {QString::fromUtf8(tidsrom), sted, 5});
        // The inner join to the customers drops the orders whose site has no matching customer. Of
        // four orders, the first and the last are left, in order of their numbers.
        const QString sql = QStringLiteral(
            "SELECT Oppdrag.Tidsrom || ' ' || Kunde.Navn FROM Anlegg INNER JOIN Oppdrag ON Anlegg.ID = Oppdrag.AnleggsID "
            "INNER JOIN Kunde ON Anlegg.KundeID = Kunde.ID WHERE Oppdrag.AvtaltTeknikerID = 5 ORDER BY Oppdrag.ID");
        const QString indeksSql = db().engine() == Engine::Postgres
                                      ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'anlegg' "
                                                       "AND indexname = 'anlegg_idx_id_kundeid'")
                                      : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                                       "AND lower(name) = 'anlegg_idx_id_kundeid'");
        const QStringList forventet{QStringLiteral("første Åse"), QStringLiteral("andre Åse")};
        QCOMPARE(column(sql), forventet);
        // The index must be missing before the step and present after it, so that it is the step
        // itself that is shown to create it.
        QCOMPARE(value(indeksSql).toInt(), 0);
        upgradeTo(10060);
        QCOMPARE(column(sql), forventet);
        QCOMPARE(value(indeksSql).toInt(), 1);
    }

    // 1.61: on PostgreSQL the invoice date has no index, so that invoicing's marking, which changes
    // that date and no other indexed column, writes no entry into any of the orders' indexes; SQLite,
    // which writes only the changed columns' indexes, keeps it. The status window's month of invoiced
    // orders lists the same orders either way, its first and last moment included.
    void invoiceMarkingWritesNoIndex()
    {
        upgradeTo(10060);
        const int kunde = insert(QStringLiteral("INSERT INTO Kunde (Navn, Slettet) VALUES ('Åse', 0)"));
        const int anlegg = insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Slettet) VALUES (?, 0)"), {kunde});
        // The last day is given as midnight at its beginning, and the seeded dates show that the
        // whole of that day counts: midnight on 1 April is still in the list, and a second later
        // is not.
        const QDateTime fra(QDate(2024, 3, 1), QTime(0, 0)), til(QDate(2024, 3, 31), QTime(0, 0));
        // The status query gives order numbers, and this map turns them back into the names used
        // in the comparison. A number that is not in the map is shown as it is, so an unexpected
        // order is easy to recognise.
        QMap<int, QString> navn;
        const struct {
            const char* tidsrom;
            QDateTime dato;
            int fakturert;
        } fakturerte[] = {{"før", fra.addSecs(-1), 1},       {"første", fra, 1},
                          {"siste", til.addDays(1), 1},      {"etter", til.addDays(1).addSecs(1), 1},
                          {"ikke fakturert", fra.addDays(3), 0}, {"uten dato", QDateTime(), 1}};
        for (const auto& f : fakturerte) {
            const int id = order(QStringLiteral("Tidsrom, AnleggsID, Slettet, Godkjent, Fakturert, FakturertDato"),
                                 {QString::fromUtf8(f.tidsrom), anlegg, 0, 1, f.fakturert,
                                  f.dato.isValid() ? QVariant(f.dato) : QVariant(QMetaType(QMetaType::QDateTime))});
            QVERIFY(id > 0);
            navn.insert(id, QString::fromUtf8(f.tidsrom));
        }
        // Approved orders that are not invoiced yet, kept by number for the marking below. They
        // must stay out of the March list and turn up in today's list once they are marked.
        QList<int> åpne;
        for (const char* t : {"a", "b", "c"}) {
            åpne << order(QStringLiteral("Tidsrom, AnleggsID, Slettet, Godkjent, Fakturert"),
                          {QString::fromUtf8(t), anlegg, 0, 1, 0});
            QVERIFY(åpne.last() > 0);
            navn.insert(åpne.last(), QString::fromUtf8(t));
        }
        StatusFilter filter;
        filter.fra = fra;
        filter.til = til;
        auto måned = [&] {
            const StatusSporring s = statusSporring(StatusSteg::Fakturert, filter);
            QStringList r;
            QSqlQuery q = db().query(s.sql, s.verdier);
            while (q.next())
                r << navn.value(q.value(0).toInt(), q.value(0).toString());
            return r;
        };
        const QStringList før = måned();
        QCOMPARE(før, (QStringList{"siste", "første"}));
        upgradeTo(10061);
        QCOMPARE(måned(), før);
        const bool pg = db().engine() == Engine::Postgres;
        const QString indeksSql = pg ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = 'oppdrag' "
                                                      "AND indexname = 'oppdrag_idx_fakturertdato'")
                                     : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                                      "AND lower(name) = 'oppdrag_idx_fakturertdato'");
        // The same step leaves the two engines different on purpose: the index is gone on
        // PostgreSQL and still present on SQLite.
        QCOMPARE(value(indeksSql).toInt(), pg ? 0 : 1);

        // Marked now, they are the newest of the invoiced orders from today on (a midnight in between too).
        filter.fra = QDateTime(QDate::currentDate(), QTime(0, 0));
        filter.til = filter.fra.addDays(1);
        // The counts read below cover the current transaction alone, so the marking and the
        // reading of the counts must both come before the commit.
        QVERIFY(db().transaction());
        QVERIFY(!merkOrdreFakturert(db(), åpne, 7));
        if (pg) {
            // This transaction's own counts: every marked order's new version stayed out of the indexes.
            QCOMPARE(value(QStringLiteral("SELECT pg_stat_get_xact_tuples_updated('oppdrag'::regclass)")).toInt(), 3);
            QCOMPARE(value(QStringLiteral("SELECT pg_stat_get_xact_tuples_hot_updated('oppdrag'::regclass)")).toInt(), 3);
        }
        QVERIFY(db().commit());
        QCOMPARE(column(QStringLiteral("SELECT Tidsrom FROM Oppdrag WHERE Fakturert = 1 AND FakturertAv = 7 "
                                       "AND FakturertDato IS NOT NULL ORDER BY ID")),
                 (QStringList{"a", "b", "c"}));
        // The newly marked orders come in falling order of their numbers, and the orders of March
        // are outside the new period.
        QCOMPARE(måned(), (QStringList{"c", "b", "a"}));
    }

    // A step that removes an index goes through when the index is already gone (dropped by a DBA,
    // left out by a restore), and the database reaches the step's version; what the step builds
    // after the removal stands as after a plain run.
    void removalOfAMissingIndex_data()
    {
        // A row lists what is dropped before the step and which names are looked for after it,
        // with the expected result for each engine. The expected names are in lower case, as the
        // test collects them.
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("missing");  // dropped before the step
        QTest::addColumn<QStringList>("after");    // the table's indexes among these, after the step
        QTest::addColumn<QStringList>("onSqlite");
        QTest::addColumn<QStringList>("onPostgres");
        const QStringList both{"Oppdrag_Idx_ID", "Oppdrag_Idx_AvtaltTeknikerID"};
        QTest::newRow("1.57 both gone") << 10057 << "Oppdrag" << both << both << QStringList{} << QStringList{};
        QTest::newRow("1.57 the second gone") << 10057 << "Oppdrag" << QStringList{"Oppdrag_Idx_AvtaltTeknikerID"}
                                              << both << QStringList{} << QStringList{};
        const QStringList aktive{"kunde_idx_aktiv_navn_nb"};
        // This step removes the index and builds it again, so it must stand afterwards on both
        // engines even though there was nothing to remove.
        QTest::newRow("1.59 rebuilt though gone") << 10059 << "Kunde" << aktive << aktive << aktive << aktive;
        // Only PostgreSQL removes it; SQLite's step leaves the table as it finds it.
        const QStringList dato{"oppdrag_idx_fakturertdato"};
        QTest::newRow("1.61 invoice date gone") << 10061 << "Oppdrag" << dato << dato << QStringList{} << QStringList{};
        QTest::newRow("1.61 nothing gone") << 10061 << "Oppdrag" << QStringList{} << dato << dato << QStringList{};
    }
    void removalOfAMissingIndex()
    {
        QFETCH(int, step);
        QFETCH(QString, table);
        QFETCH(QStringList, missing);
        QFETCH(QStringList, after);
        QFETCH(QStringList, onSqlite);
        QFETCH(QStringList, onPostgres);
        upgradeTo(step - 1);
        const bool pg = db().engine() == Engine::Postgres;
        for (const QString& index : missing)
            QVERIFY(!db().exec(QStringLiteral("DROP INDEX %1").arg(index)));
        upgradeTo(step);
        // Collects, in the order of the list, the names that exist on the table after the step. An
        // expected list must therefore keep that order.
        QStringList found;
        for (const QString& index : after) {
            const QString sql = pg ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE tablename = ? AND indexname = ?")
                                   : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                                    "AND lower(tbl_name) = ? AND lower(name) = ?");
            if (value(sql, {table.toLower(), index.toLower()}).toInt() > 0)
                found << index.toLower();
        }
        QCOMPARE(found, pg ? onPostgres : onSqlite);
        // The climb goes on to the newest version, so that a later step that counts on the earlier
        // ones also works from this state.
        upgradeTo(newestSchemaVersion());
    }

    // 1.62: a run marks every open order of a page at once, and on PostgreSQL each mark stays out of
    // the indexes only where its page has room for the order's new version. Orders that inserts
    // wrote one after the other (the legacy import, a month's orders made together) filled their
    // pages: after the step the orders a run may mark have room, and so have orders inserted after
    // it; the orders no run marks keep their place and every order its values. SQLite has no such
    // room to keep and marks them all as before.
    void invoiceMarkingFindsRoomOnPagesThatInsertsFilled()
    {
        upgradeTo(10061);
        const bool pg = db().engine() == Engine::Postgres;
        const int kunde = insert(QStringLiteral("INSERT INTO Kunde (Navn, Slettet) VALUES ('Åse', 0)"));
        const int anlegg = insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Slettet) VALUES (?, 0)"), {kunde});
        // As long as a firm's orders, about 280 bytes.
        const QString beskrivelse = QStringLiteral("Årlig kontroll av sentral, detektorer, sirener og sender. ").repeated(3);
        // A run marks the open approved ones; the rest it never marks: not approved, invoiced, deleted.
        const auto lagOrdre = [&](int antall, QList<int>* åpne, QList<int>* andre) {
            // The orders are inserted in one transaction, one after the other, which packs them
            // together on the pages. The two kinds are mixed in a fixed pattern, so a full page
            // holds both.
            QVERIFY(db().transaction());
            for (int i = 0; i < antall; ++i) {
                // The remainder picks the kind: 0, 1 and 2 are open and approved, 3 is not
                // approved, 4 is invoiced and 5 is deleted. Out of 600 orders, 300 may be marked
                // and 300 may not.
                const int slag = i % 6;
                const int id = order(QStringLiteral("Tidsrom, OppdragBeskrivelse, AnleggsID, Slettet, Godkjent, Fakturert"),
                                     {QString::number(i), beskrivelse, anlegg, slag == 5 ? 1 : 0, slag == 3 ? 0 : 1,
                                      slag == 4 ? 1 : 0});
                QVERIFY(id > 0);
                (slag < 3 ? åpne : andre)->append(id);
            }
            QVERIFY(db().commit());
        };
        // Each order's place on PostgreSQL (its page and slot), then its values.
        const auto stand = [&] {
            QStringList r;
            // PostgreSQL's ctid gives page and slot in the form (0,1), without a blank. SQLite
            // gets an empty text there instead, so on both engines the part before the first blank
            // is the place, the next part is the number and the rest are values.
            QSqlQuery q = db().query(QStringLiteral("SELECT %1, ID, Slettet, Godkjent, Fakturert, FakturertAv, FakturertDato "
                                                    "FROM Oppdrag ORDER BY ID")
                                         .arg(pg ? QStringLiteral("ctid") : QStringLiteral("''")));
            while (q.next()) {
                QStringList felt;
                for (int k = 0; k < 7; ++k)
                    felt << (q.value(k).isNull() ? QStringLiteral("NULL") : q.value(k).toString());
                r << felt.join(QLatin1Char(' '));
            }
            return r;
        };
        // Marks the orders in one transaction, as a run does: how many of them wrote no index entry.
        // The session's counts may still hold earlier transactions' changes, not yet handed to the server's.
        const auto merk = [&](const QList<int>& ider) {
            // The value -1 stays if a check fails on the way. The work is done in an inner
            // function without a result because the checks leave by a plain return, which is not
            // allowed in a function that returns a number.
            int utenIndeks = -1;
            [&] {
                const QString tellinger = QStringLiteral("SELECT pg_stat_get_xact_tuples_updated('oppdrag'::regclass), "
                                                         "pg_stat_get_xact_tuples_hot_updated('oppdrag'::regclass)");
                // Counts are read before and after the marking and subtracted, so changes from
                // earlier transactions that are still included do not matter. If 300 were counted
                // before and 600 after, the marking accounts for 300.
                QList<int> før(2), etter(2);
                QVERIFY(db().transaction());
                if (pg) {
                    QSqlQuery q = db().query(tellinger);
                    QVERIFY(q.next());
                    før = {q.value(0).toInt(), q.value(1).toInt()};
                }
                QVERIFY(!merkOrdreFakturert(db(), ider, 7));
                if (pg) {
                    QSqlQuery q = db().query(tellinger);
                    QVERIFY(q.next());
                    etter = {q.value(0).toInt(), q.value(1).toInt()};
                }
                QVERIFY(db().commit());
                // On PostgreSQL each order must have been changed exactly once. SQLite has no such
                // counts, so both lists stay at 0 and the result is 0.
                QCOMPARE(etter[0] - før[0], pg ? int(ider.size()) : 0);
                utenIndeks = etter[1] - før[1];
            }();
            return utenIndeks;
        };
        QList<int> åpne, andre;
        lagOrdre(600, &åpne, &andre);
        const QStringList før = stand();
        upgradeTo(10062);
        const QStringList etter = stand();
        QCOMPARE(etter.size(), før.size());
        for (int i = 0; i < før.size(); ++i) {
            // Values as they were; on PostgreSQL the open orders were written anew, the others kept their place.
            QCOMPARE(etter[i].section(' ', 1), før[i].section(' ', 1));
            // The two sides must agree: an open order must have a new place, and any other order
            // must have its old one. A step that rewrote the whole table would fail on the second
            // half.
            if (pg)
                QVERIFY2((etter[i].section(' ', 0, 0) != før[i].section(' ', 0, 0)) == åpne.contains(før[i].section(' ', 1, 1).toInt()),
                         qPrintable(før[i]));
        }
        // A page holds about 28 such orders: nearly all the marks find room on theirs, where none did
        // before (the page's last order's mark may be a few bytes short of it).
        const int gamle = merk(åpne);
        if (pg)
            QVERIFY2(gamle >= åpne.size() * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(gamle).arg(åpne.size())));
        // A second batch of 600 is inserted after the step. It shows that the room is kept for new
        // orders as well and was not just made once for those already stored.
        QList<int> nyeÅpne, nyeAndre;
        lagOrdre(600, &nyeÅpne, &nyeAndre);
        const int nye = merk(nyeÅpne);
        if (pg)
            QVERIFY2(nye >= nyeÅpne.size() * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(nye).arg(nyeÅpne.size())));
        // Both batches are marked by user 7, 300 from each, so 600 in all. The orders seeded as
        // invoiced have no such user and are not counted.
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE Fakturert = 1 AND FakturertAv = 7")).toInt(),
                 int(åpne.size() + nyeÅpne.size()));
    }

    // Where the database user may not create pg_trgm, 1.50 goes through without the trigram index,
    // and the search works as before.
    void customerSearchWithoutTrigrams()
    {
        if (db().engine() != Engine::Postgres)
            QSKIP("PostgreSQL only");
        // The process number in the name keeps test runs at the same time on one server apart. The
        // same name is used for the role and for its database.
        const QString role = QStringLiteral("vyra_utentrgm_%1").arg(QCoreApplication::applicationPid());
        DbParams p = postgresServerParams();
        // The original database name is kept before it is replaced, because roles and databases
        // are created and dropped from a connection to that one.
        const QString server = p.database;
        p.database = role;
        // Runs one statement as the test server's ordinary user on a connection of its own. The
        // inner block ends the life of the database object before removeDatabase() is called,
        // since Qt wants no object to use a connection that is being removed.
        auto onServer = [&](const QString& database, const QString& sql) {
            const QString name = QStringLiteral("utentrgm-") + database;
            bool ok = false;
            {
                QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                c.setHostName(p.host);
                c.setPort(p.port);
                c.setUserName(postgresServerParams().user);
                c.setDatabaseName(database);
                ok = c.open() && QSqlQuery(c).exec(sql);
                c.close();
            }
            QSqlDatabase::removeDatabase(name);
            return ok;
        };
        // A role that owns its tables but may create nothing in the database itself.
        QVERIFY(onServer(server, QStringLiteral("CREATE ROLE %1 LOGIN").arg(role)));
        // Guards run in reverse order of their creation: the database goes first and the role
        // after it. The other way round would fail, because PostgreSQL does not drop a role that
        // still owns tables or has rights in a database.
        const auto dropRole = qScopeGuard([&] { onServer(server, QStringLiteral("DROP ROLE %1").arg(role)); });
        QVERIFY(onServer(server, QStringLiteral("CREATE DATABASE %1").arg(role)));
        // FORCE ends connections that are still open to the database, so it is removed also when a
        // check fails midway.
        const auto dropDatabase =
            qScopeGuard([&] { onServer(server, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(role)); });
        // The role may create tables in the schema but has no right to create things in the
        // database itself, which the extension requires. That is the situation the step has to get
        // through.
        QVERIFY(onServer(role, QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(role)));
        {
            // The block closes the role's connection before the guards drop the database and the
            // role.
            p.user = role;
            QString error;
            std::unique_ptr<Db> own = Db::open(p, &error);
            QVERIFY2(own, qPrintable(error));
            QVERIFY(!createProgramDatabaseTables(*own));
            QVERIFY2(UpdateSchema(*own, 10050, &error), qPrintable(error));
            QCOMPARE(recordedSchemaVersion(*own), 10050);
            QCOMPARE(own->scalar("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'").toInt(), 0);
            // Without the extension no name index of the search may be left behind, not even a
            // half-finished one.
            QCOMPARE(own->scalar("SELECT count(*) FROM pg_indexes WHERE tablename = 'kunde' AND indexname LIKE 'kunde_idx_navn%'")
                         .toInt(),
                     0);
            QVERIFY(!own->exec("INSERT INTO Kunde (Navn) VALUES ('Ås Hytter')"));
            // The pattern is in small letters and begins with a percent sign, so this one look-up
            // shows both that case is ignored and that a match in the middle works without the
            // trigram index.
            QCOMPARE(own->scalar("SELECT Navn FROM Kunde WHERE Navn LIKE ?", {"%hyt%"}).toString(), QStringLiteral("Ås Hytter"));
        }
    }
};

// Supplies the main function that runs the test slots. The class with Q_OBJECT stands in a source
// file, so the generated moc code has to be included after it.
QTEST_MAIN(TstSchemaSteps)
#include "tst_schemasteps.moc"
