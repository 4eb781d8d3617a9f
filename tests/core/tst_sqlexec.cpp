// Running statements on the main connection: the standard error boxes, new keys, post places and
// date literals, on both engines.

#include "core/SqlRoutines.h"
#include "support/Doubles.h"
#include "support/ProgramFixture.h"

#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Runs statements through the program's routines against a small database that init() makes anew
// for every data row, then checks the return value, the recorded boxes and the stored rows.
// ExecuteSql answers 0 or an error number, InsertAndGetId a key, 0 or -1, and both show a box on
// failure; HentPostSted gives an empty text and stays silent. Where a box quotes the engine, the
// same statement is sent again straight through Db to learn the expected number and text, which
// keeps the tests free of engine-specific wording.
class TstSqlExec : public QObject, public ProgramFixture {
    Q_OBJECT

    QString expectedExecuteBox(int number, const QString& description, const QString& sql)
    {
        // The number is filled in first, then description and SQL together in one call, so a "%3"
        // inside the description is not taken for a place to fill.
        return QStringLiteral("Det oppstod feil nr: %1\r\n%2\r\n\r\n"
                              "Feil Oppstod i Modulen/Prosedyren: frmOppdrag / Slette Logo1\r\n\r\nSQL:%3")
            .arg(number)
            .arg(description, sql);
    }

private slots:
    void init()
    {
        const QString fresh = startEmptyDb(ts, edb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // execBatch returns an error that tests false on success. The dialect supplies the key and
        // type names, so one text serves both engines. OppdragsType has an identity key and a
        // UNIQUE text for refused inserts; CustomerGroups has neither, so repeated rows are
        // accepted and can be counted.
        QVERIFY(!db().execBatch(QStringLiteral(
            "CREATE TABLE OppdragsType (%1, Tekst %2 NOT NULL UNIQUE, Dato %3);"
            "CREATE TABLE CustomerGroups (Kode %2);"
            "CREATE TABLE PostSted (PostNummer %4, PostSted %2)")
            .arg(db().dialect().identityKeyColumn("ID", "PrimaryKey_OppdragsType"),
                 db().dialect().typeName(ColumnKind::VarChar, 50),
                 db().dialect().typeName(ColumnKind::DateTime),
                 db().dialect().typeName(ColumnKind::VarChar, 4))));
    }
    void cleanup() { endProgramDb(); }

    void executeSqlShowsTheStandardErrorBox_data()
    {
        QTest::addColumn<QString>("sql");
        // An empty statement is a failure with a box, not a silent success.
        QTest::newRow("empty statement") << "";
        QTest::newRow("missing table") << "DELETE FROM Logo WHERE ID = 1";
        QTest::newRow("second statement fails") << "INSERT INTO CustomerGroups (Kode) VALUES ('A'); UPDATE Mangler SET X = 1";
    }
    void executeSqlShowsTheStandardErrorBox()
    {
        QFETCH(QString, sql);
        const int n = ExecuteSql(sql, QStringLiteral("frmOppdrag"), QStringLiteral("Slette Logo1"));
        QVERIFY(n != 0);
        QCOMPARE(ts->messages->shown.size(), 1);
        const MessageRequest& box = ts->messages->shown.first();
        QCOMPARE(box.buttons, MsgButtons::Ok);
        QCOMPARE(box.icon, MsgIcon::None);
        // The description is the engine's own; the same failure gives the same text.
        db().execBatch(QStringLiteral("DELETE FROM CustomerGroups"));
        // The error comes back as a value here, so its number and text can be used to build the
        // expected box.
        const DbError again = db().execBatch(sql);
        QCOMPARE(again.number, n);
        QVERIFY(!again.text.isEmpty());
        QCOMPARE(box.text, expectedExecuteBox(n, again.text, sql));
    }

    void executeSqlRunsBatchesAndBindsValues()
    {
        // Pasted into a literal, this text would end it and drop the table. Bound, it is stored as
        // typed, which the count of 1 below confirms.
        const QString typed = QStringLiteral("O'Brien'); DROP TABLE OppdragsType; --");
        QCOMPARE(ExecuteSql(QStringLiteral("INSERT INTO CustomerGroups (Kode) VALUES ('A'); "
                                           "INSERT INTO CustomerGroups (Kode) VALUES ('B')"),
                            "m", "p"),
                 0);
        QCOMPARE(ExecuteSql(QStringLiteral("INSERT INTO OppdragsType (Tekst) VALUES (?)"), {typed}, "m", "p"), 0);
        // EscapeSql turns Ola's|x into Ola''s-x, and the engine stores Ola's-x. The check below
        // has to write that apostrophe doubled again.
        QCOMPARE(ExecuteSql(QStringLiteral("INSERT INTO OppdragsType (Tekst) VALUES ('") + EscapeSql("Ola's|x") + "')",
                            "m", "p"),
                 0);
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(db().scalar("SELECT count(*) FROM CustomerGroups").toInt(), 2);
        QCOMPARE(db().scalar("SELECT count(*) FROM OppdragsType WHERE Tekst = ?", {typed}).toInt(), 1);
        QCOMPARE(db().scalar("SELECT count(*) FROM OppdragsType WHERE Tekst = 'Ola''s-x'").toInt(), 1);
        // A bound statement that fails shows the same box.
        const int n = ExecuteSql(QStringLiteral("INSERT INTO OppdragsType (Tekst) VALUES (?)"), {typed}, "m", "p");
        // The same text is already in the table and Tekst is UNIQUE, so this second insert is
        // refused.
        QVERIFY(n != 0);
        QCOMPARE(ts->messages->shown.size(), 1);
        QVERIFY(ts->messages->lastText().startsWith(QStringLiteral("Det oppstod feil nr: %1\r\n").arg(n)));
    }

    void executeSqlWithoutConnectionReportsInsteadOfCrashing()
    {
        app().DbConnection.reset();
        QVERIFY(ExecuteSql(QStringLiteral("DELETE FROM CustomerGroups"), "m", "p") != 0);
        QCOMPARE(ts->messages->shown.size(), 1);
        // A failure is -1 and not 0, because 0 is the answer for a successful insert into a table
        // without an identity column.
        QCOMPARE(InsertAndGetId(QStringLiteral("INSERT INTO CustomerGroups (Kode) VALUES ('A')"), "CustomerGroups"), -1);
        QCOMPARE(ts->messages->shown.size(), 2);
        QCOMPARE(HentPostSted(QStringLiteral("7300")), QString());
    }

    // A connection closed under the program fails every statement, each with its box. A session the
    // PostgreSQL server ended (a restart, a dropped network) is opened again: the statements run,
    // each once, without a box.
    void aLostConnectionFailsAndNeverSucceeds()
    {
        const bool pg = testEngine() == Engine::Postgres;
        // The second connection ends the first one's session from outside, and later counts what
        // was really stored.
        std::unique_ptr<Db> other = edb->connect();
        QVERIFY(other);
        if (pg)
            QCOMPARE(endServerSession(db(), *other), QString());
        else
            db().qdb().close();
        // The comparison covers both engines: on PostgreSQL both passes must return 0, otherwise
        // both must return an error number.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(ExecuteSql(QStringLiteral("INSERT INTO CustomerGroups (Kode) VALUES ('A')"), "m", "p") != 0, !pg);
        QCOMPARE(InsertAndGetId(QStringLiteral("INSERT INTO OppdragsType (Tekst) VALUES ('X')"), "OppdragsType"), pg ? 1 : -1);
        // The three boxes are two from the loop and one from InsertAndGetId.
        QCOMPARE(ts->messages->shown.size(), pg ? 0 : 3);
        QCOMPARE(db().exec(QStringLiteral("SELECT 1")).failed(), !pg);
        // One row for each pass of the loop. Kode is not unique, so a statement sent twice would
        // not be refused but would show as a third row.
        if (pg)
            QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM CustomerGroups WHERE Kode = 'A'")).toInt(), 2);
    }

    void insertAndGetId()
    {
        QCOMPARE(InsertAndGetId(QStringLiteral("INSERT INTO OppdragsType (Tekst) VALUES ('Service')"), "OppdragsType"), 1);
        QCOMPARE(InsertAndGetId(QStringLiteral("INSERT INTO OppdragsType (Tekst) VALUES (?)"), {"Garanti"}, "OppdragsType"), 2);
        // No identity column: 0 and no box.
        QCOMPARE(InsertAndGetId(QStringLiteral("INSERT INTO CustomerGroups (Kode) VALUES ('K1')"), "CustomerGroups"), 0);
        QVERIFY(ts->messages->shown.isEmpty());

        // A refused insert: one box ending in the table name as the caller spelt it, sent once.
        const QString sql = QStringLiteral("INSERT INTO OppdragsType (Tekst) VALUES ('Service')");
        // "Service" is already stored, so the UNIQUE column refuses it. The table name differs in
        // case from the schema's on purpose: the box must repeat this spelling.
        QCOMPARE(InsertAndGetId(sql, "Oppdragstype"), -1);
        QCOMPARE(ts->messages->shown.size(), 1);
        QCOMPARE(ts->messages->shown.first().icon, MsgIcon::None);
        DbError again;
        QCOMPARE(db().insertAndGetId(sql, {}, &again), -1);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Det oppstod feil %1 %2\r\nVed opprettelse av ny Oppdragstype")
                                               .arg(again.number)
                                               .arg(again.text));
        // Only Service and Garanti remain; neither refused attempt left a row.
        QCOMPARE(db().scalar("SELECT count(*) FROM OppdragsType").toInt(), 2);
    }

    void hentPostSted_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("place");
        QTest::newRow("known") << QVariant(QStringLiteral("7300")) << "ORKANGER";
        // Codes are text: taken as a number, 0150 would become 150 and find nothing.
        QTest::newRow("leading zero") << QVariant(QStringLiteral("0150")) << "OSLO";
        QTest::newRow("unknown") << QVariant(QStringLiteral("9999")) << "";
        // The code exists but its place is NULL, which reads the same as an unknown code.
        QTest::newRow("null place") << QVariant(QStringLiteral("1234")) << "";
        QTest::newRow("null code") << QVariant() << "";
        QTest::newRow("typed quote") << QVariant(QStringLiteral("7'")) << "";
        QTest::newRow("number") << QVariant(7300) << "ORKANGER";
    }
    void hentPostSted()
    {
        QFETCH(QVariant, code);
        QFETCH(QString, place);
        // The rows are added here because init() gives each data row a new, empty table.
        QVERIFY(!db().execBatch(QStringLiteral("INSERT INTO PostSted VALUES ('7300', 'ORKANGER');"
                                               "INSERT INTO PostSted VALUES ('0150', 'OSLO');"
                                               "INSERT INTO PostSted VALUES ('1234', NULL)")));
        QCOMPARE(HentPostSted(code), place);
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void hentPostStedSwallowsFailures()
    {
        // Without the table the lookup itself fails, and unlike ExecuteSql it shows no box.
        QVERIFY(!db().execBatch(QStringLiteral("DROP TABLE PostSted")));
        QCOMPARE(HentPostSted(QStringLiteral("7300")), QString());
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void sqlTimestampIsReadByTheEngine()
    {
        const QDateTime when(QDate(2010, 1, 27), QTime(13, 5, 9));
        QCOMPARE(ExecuteSql(QStringLiteral("INSERT INTO OppdragsType (Tekst, Dato) VALUES (?, ?)"), {"A", when}, "m", "p"), 0);
        // Row A was stored with a bound date and B is stored with a literal one hour later,
        // 14:05:09. The queries below then compare each way of writing a date with the other.
        QCOMPARE(ExecuteSql("INSERT INTO OppdragsType (Tekst, Dato) VALUES ('B', " + SqlTimestamp(when.addSecs(3600)) + ")",
                            "m", "p"),
                 0);
        QCOMPARE(db().scalar("SELECT Tekst FROM OppdragsType WHERE Dato = " + SqlTimestamp(when)).toString(), "A");
        // Only B counts, as A lies exactly on the limit; a shift between bound and literal dates
        // would change the number.
        QCOMPARE(db().scalar("SELECT count(*) FROM OppdragsType WHERE Dato > " + SqlTimestamp(when)).toInt(), 1);
        QCOMPARE(dbDateTime(db().scalar("SELECT Dato FROM OppdragsType WHERE Tekst = 'B'")), when.addSecs(3600));
    }
};

QTEST_MAIN(TstSqlExec)
#include "tst_sqlexec.moc"
