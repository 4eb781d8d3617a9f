// The schema upgrade: a new database gets the whole schema, each step once, in one transaction.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "startup/NewDatabase.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QHash>
#include <QSqlError>
#include <QRegularExpression>
#include <QTest>
#include <thread>

using namespace vyra;
using namespace vyra::test;

// Runs the schema upgrade on an empty database and compares the result with column lists kept in
// text files, on SQLite and PostgreSQL alike. Before each test, init starts a database holding
// only the tables a new one has, and the tests then call UpdateSchema with the highest step
// wanted, 0 meaning all of them. The static helpers bring both engines' catalogues to one sorted,
// lower-case form, so that a single list serves both. Other tests cover defaults, rollback of a
// failed step, two connections upgrading at once and the SQLite length triggers. Calls that return
// an error object are negated to mean success.
class TstSchema : public QObject, public ProgramFixture {
    Q_OBJECT

    static QList<int> versions(Db& db, const QString& where = {}, const QVariantList& params = {})
    {
        // Ordered by ID, the versions come in the order they were recorded, not by number, so a
        // step run twice or out of turn shows. A NULL version reads as 0.
        QList<int> r;
        // The where text goes into the statement as it stands, so values belong in params.
        QSqlQuery q = db.query(QStringLiteral("SELECT Version FROM SchemaVersion %1 ORDER BY ID").arg(where), params);
        while (q.next())
            r << q.value(0).toInt();
        return r;
    }

    // A column's type as the engine's catalogue gives it, in the words of the dialect's types
    // (integer, smallint, real, varchar(n), text, datetime, blob), so that both engines' schemas
    // compare with one list. A type outside them stays as the engine wrote it, and differs.
    static QString postgresType(const QString& type, const QVariant& length, const QVariant& precision)
    {
        // A varchar without a length falls through to the end and keeps the engine's own name, so
        // it cannot match an entry that has a length.
        if (type == QLatin1String("character varying") && !length.isNull())
            return QStringLiteral("varchar(%1)").arg(length.toInt());
        // Only whole seconds count as datetime. A plain timestamp has precision 6 and comes out as
        // "timestamp without time zone precision 6", which shows up in the comparison.
        if (type == QLatin1String("timestamp without time zone") && precision.toInt() == 0)
            return QStringLiteral("datetime");
        static const QHash<QString, QString> same{{"integer", "integer"}, {"smallint", "smallint"},
                                                  {"double precision", "real"}, {"text", "text"}, {"bytea", "blob"}};
        if (same.contains(type))
            return same.value(type);
        // Appends whatever length or precision there is, so that the difference can be read from
        // the failed comparison.
        return type + (length.isNull() ? QString() : QStringLiteral("(%1)").arg(length.toInt()))
               + (precision.isNull() ? QString() : QStringLiteral(" precision %1").arg(precision.toInt()));
    }

    // Every column of every table, "table.column type", sorted: a column that a later step adds
    // sits last on SQLite whatever its place in a new database, so the catalogue's order says nothing.
    static QStringList catalogue(Db& db)
    {
        const bool pg = db.engine() == Engine::Postgres;
        QStringList r;
        for (const QString& table : db.tables()) {
            QSqlQuery q = pg ? db.query("SELECT column_name, data_type, character_maximum_length, datetime_precision "
                                        "FROM information_schema.columns "
                                        "WHERE table_schema = current_schema() AND table_name = ?",
                                        {table})
                             : db.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
            while (q.next()) {
                const QString name = pg ? q.value(0).toString() : q.value(1).toString();
                const QString type = pg ? postgresType(q.value(1).toString(), q.value(2), q.value(3))
                                        : q.value(2).toString().toLower();
                r << (table + QLatin1Char('.') + name).toLower() + QLatin1Char(' ') + type;
            }
        }
        r.sort();
        return r;
    }

    // The columns a schema must have, from the file of that name beside this test, in the same form.
    static QStringList expectedCatalogue(const QString& name)
    {
        QFile f(QStringLiteral(VYRA_SCHEMA_FILES "/%1").arg(name));
        // Stops the whole run. QVERIFY cannot be used here, as it returns without a value, and an
        // empty list would only give a misleading difference later.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(f.fileName()));
        QStringList r;
        // Blank lines and lines starting with "#" are left out, so the files can carry notes. The
        // rest is sorted here, so their order is free.
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
                r << line.trimmed().toLower();
        r.sort();
        return r;
    }
    // Takes what stands before the first dot, so "kunde.navn varchar(50)" gives "kunde", and keeps
    // each table once.
    static QStringList tablesOf(const QStringList& catalogue)
    {
        QStringList r;
        for (const QString& line : catalogue)
            r << line.section(QLatin1Char('.'), 0, 0);
        r.removeDuplicates();
        r.sort();
        return r;
    }
    static QStringList tables(Db& db) { return lower(db.tables()); }
    // Lowers before sorting, since capitals sort ahead of small letters and would give another
    // order.
    static QStringList lower(QStringList l)
    {
        for (QString& s : l)
            s = s.toLower();
        l.sort();
        return l;
    }

private slots:
    // The ladder from its first step: an empty database with the tables a new database has.
    void init()
    {
        // The text returned is the reason for a failure; empty means the database is ready.
        const QString fresh = startEmptyDb(ts, edb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        QVERIFY(!createProgramDatabaseTables(db()));
    }
    void cleanup() { endProgramDb(); }

    void newDatabaseGetsWholeSchemaOnce()
    {
        Db& db = this->db();
        QStringList waits;
        int removed = 0;
        // Collects the texts and counts the removals, so that both the progress shown and its
        // clearing can be checked.
        SchemaWait wait{[&](const QString& s) { waits << s; }, [&] { ++removed; }};
        QString error;
        QVERIFY2(UpdateSchema(db, 0, &error, wait), qPrintable(error));

        const QStringList newest = expectedCatalogue("schema-newest.txt");
        QCOMPARE(tables(db), tablesOf(newest));
        QCOMPARE(catalogue(db), newest);
        QCOMPARE(lower(db.views()), lower({"AlleKunder", "Detektorer", "MedOverføring"}));
        // The numbering has gaps: 10007, 10009, 10010 and 10014 are not steps. With the run from
        // 10015 to 10062 this makes 11 + 48 = 59 versions.
        QList<int> expected{10000, 10001, 10002, 10003, 10004, 10005, 10006, 10008, 10011, 10012, 10013};
        for (int v = 10015; v <= 10062; ++v)
            expected << v;
        QCOMPARE(versions(db), expected);
        QCOMPARE(knownSchemaVersions(), expected);
        // The filter must let through the full list, which shows that every recorded step has both
        // the program's comment and a date.
        QCOMPARE(versions(db, "WHERE Comment = ? AND UpdateDate IS NOT NULL", {schemaComment()}), expected);
        QVERIFY(schemaComment().startsWith("Schema updated by VYRA v"));

        // The first texts are checked by position, as the heading must come before the tables.
        // Those further down need only occur somewhere.
        QCOMPARE(waits.first(), QStringLiteral("Generer database Versjon 1.0!"));
        QCOMPARE(waits.at(1), QStringLiteral("Generer database Versjon 1.0!\r\nTabell: AdgangsKort"));
        QCOMPARE(waits.at(2), QStringLiteral("Generer database Versjon 1.0!\r\nTabell: Alarmoverføring"));
        for (const char* w : {"Generer database Versjon 1.0!\r\nLager Spørringer",
                              "Generer database Versjon 1.0!\r\nTabell: LiveUpDateData",
                              "Retter Slettede Anlegg", "Oppdaterer database til Versjon 1.2!",
                              "Oppdaterer database til Versjon 1.17!\r\nSetter Oppdrag før 1. jan 2007 til Utført",
                              "Oppdaterer Anlegg 'Overføring' med Kontraktsdata"})
            QVERIFY2(waits.contains(QString::fromUtf8(w)), w);
        // Step 1.1 runs, as the recorded versions show, but does so without this announcement.
        QVERIFY(!waits.contains("Oppdaterer database til Versjon 1.1!"));
        QVERIFY(removed >= 45);

        // Lists join Bool, so it has its two rows.
        QCOMPARE(db.scalar("SELECT Tekst FROM Bool WHERE Verdi = 0").toString(), QStringLiteral("Nei"));
        QCOMPARE(db.scalar("SELECT Tekst FROM Bool WHERE Verdi = 1").toString(), QStringLiteral("Ja"));

        // Defaults and types as the schema gives them.
        QVERIFY(!db.exec("INSERT INTO Oppdrag (AnleggsID) VALUES (1)"));
        QCOMPARE(db.scalar("SELECT PersonType FROM Oppdrag").toString(), QStringLiteral("O"));
        QVERIFY(dbDateTime(db.scalar("SELECT Opprettet FROM Oppdrag")).isValid());
        QCOMPARE(db.scalar("SELECT FPost FROM Oppdrag").toInt(), 0);
        // A default fills in only a column that is left out; an explicit NULL must still be
        // refused.
        QVERIFY(db.exec("INSERT INTO Oppdrag (FPost) VALUES (NULL)").failed());
        QVERIFY(!db.exec("INSERT INTO Fil (FileName) VALUES ('a.pdf')"));
        QCOMPARE(db.scalar("SELECT Eier FROM Fil").toString(), QStringLiteral("Ukjent"));
        // FileSize has no default, so an unknown size stays NULL and is not mistaken for 0.
        QVERIFY(db.scalar("SELECT FileSize FROM Fil").isNull());
        // 2.5 shows that Antall keeps fractions, while OldAntall beside it is still an integer
        // column.
        QVERIFY(!db.exec("INSERT INTO ServiceMateriell (OppdragsID, Antall) VALUES (1, 2.5)"));
        QCOMPARE(db.scalar("SELECT Type FROM ServiceMateriell").toString(), QStringLiteral("V"));
        QCOMPARE(db.scalar("SELECT Antall FROM ServiceMateriell").toDouble(), 2.5);
        QCOMPARE(db.column("ServiceMateriell", "OldAntall")->kind, ColumnKind::Integer);
        // A salted hash fits in the password column.
        const QString hash = QString(120, QLatin1Char('a'));
        QVERIFY(!db.exec("INSERT INTO Person (Navn, Passord) VALUES ('Åse', ?)", {hash}));
        QCOMPARE(db.scalar("SELECT Passord FROM Person").toString(), hash);
        QCOMPARE(db.column("Person", "Passord")->length, 255);
        // Identity keys without a primary key, and the qualified index names.
        QVERIFY(!db.exec("INSERT INTO Verdiliste (Type, Verdi) VALUES ('Oty', 'A')"));
        // The same pair is accepted twice, so nothing makes Type and Verdi unique, and the
        // identity must still give the rows different IDs.
        QVERIFY(!db.exec("INSERT INTO Verdiliste (Type, Verdi) VALUES ('Oty', 'A')"));
        QCOMPARE(db.scalar("SELECT count(DISTINCT ID) FROM Verdiliste").toInt(), 2);
        // Fails because the schema has already used that index name.
        QVERIFY(db.exec("CREATE INDEX Kunde_Idx_ID ON Kunde (ID)").failed());
        // The views run, to their last row.
        for (const char* view : {"MedOverføring", "AlleKunder"}) {
            DbRows q = db.query(QStringLiteral("SELECT * FROM ") + QString::fromUtf8(view));
            QVERIFY2(!q.failed(), qPrintable(q.error().text));
            while (q.next()) {
            }
            // An error while fetching ends the loop just as the last row does, so only this check
            // tells the two apart.
            QVERIFY2(!q.lastError().isValid(), qPrintable(q.lastError().text()));
        }

        // A second run adds nothing.
        waits.clear();
        // No texts, versions or columns may be added, since this happens at every start of a
        // program whose database is up to date.
        QVERIFY(UpdateSchema(db, 0, &error, wait));
        QCOMPARE(versions(db), expected);
        QCOMPARE(catalogue(db), newest);
        QVERIFY(waits.isEmpty());
    }

    void everyColumnDefaultIsApplied()
    {
        Db& db = this->db();
        QString error;
        QVERIFY2(UpdateSchema(db, 0, &error), qPrintable(error));
        const bool pg = db.engine() == Engine::Postgres;
        // Every default the built schema declares, as its catalogue tells it; each must be what a
        // row that leaves the column out gets.
        int defaults = 0, times = 0;
        double numberSum = 0;
        QStringList texts;
        for (const QString& table : db.tables()) {
            struct Column {
                QString name, def;
                // Set for a column that refuses NULL and has neither a default nor a number of its
                // own, so that the insert must supply a value.
                bool mustGive = false;
            };
            QList<Column> columns;
            QSqlQuery q = pg ? db.query("SELECT column_name, column_default, is_nullable = 'NO' AND column_default IS NULL "
                                        "AND is_identity = 'NO' FROM information_schema.columns "
                                        "WHERE table_schema = current_schema() AND table_name = ?",
                                        {table.toLower()})
                             : db.query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
            while (q.next()) {
                if (pg)
                    columns << Column{q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()};
                else
                    columns << Column{q.value(1).toString(), q.value(4).toString(),
                                      q.value(3).toInt() != 0 && q.value(4).isNull() && q.value(5).toInt() == 0};
            }
            QVERIFY2(!columns.isEmpty(), qPrintable(table));
            QStringList names, marks;
            QVariantList values;
            for (const Column& c : columns) {
                if (!c.mustGive)
                    continue;
                names << c.name;
                marks << "?";
                // The value only has to suit the column's kind; these columns have no default and
                // are not checked afterwards.
                switch (db.column(table, c.name)->kind) {
                case ColumnKind::DateTime: values << QDateTime(QDate(2000, 1, 1), QTime(0, 0)); break;
                case ColumnKind::Blob: values << QByteArray("x"); break;
                case ColumnKind::VarChar:
                case ColumnKind::Text: values << QStringLiteral("x"); break;
                default: values << 0;
                }
            }
            // Steps may have put rows in the table, as with the two in Bool. Emptied first, it
            // holds just the inserted row, which the query without a WHERE below then reads.
            QVERIFY(!db.exec(QStringLiteral("DELETE FROM %1").arg(table)));
            // An INSERT with an empty column list is not valid on both engines, so a table where
            // nothing must be given uses DEFAULT VALUES.
            const QString insert = names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", "));
            DbError e = db.exec(insert, values);
            QVERIFY2(!e, qPrintable(table + ": " + e.text));
            for (const Column& c : columns) {
                // A default from a sequence is passed over, since its value changes from row to
                // row.
                QString def = c.def.trimmed();
                if (def.isEmpty() || def.startsWith("nextval("))
                    continue;
                ++defaults;
                // Peels off outer parentheses a pair at a time, "((0))" becoming "0". "getdate()"
                // does not begin with one and keeps its own.
                while (def.startsWith('(') && def.endsWith(')'))
                    def = def.mid(1, def.size() - 2);
                // PostgreSQL adds the type to a text default; "'K'::character varying" is cut to
                // "'K'".
                def = def.section("::", 0, 0);
                const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM %2").arg(c.name, table));
                const QString where = table + "." + c.name + " = " + c.def + ", got " + v.toString();
                if (def.compare("getdate()", Qt::CaseInsensitive) == 0) {
                    QVERIFY2(dbDateTime(v).isValid(), qPrintable(where));
                    // An hour's slack allows for the time the test takes and for a server clock
                    // that is a little off, yet catches a fixed date or another time zone.
                    QVERIFY2(qAbs(dbDateTime(v).secsTo(QDateTime::currentDateTime())) < 3600, qPrintable(where));
                    ++times;
                } else if (def.startsWith('\'')) {
                    // Removes the outer quotes and turns doubled quotes into single ones, to get
                    // from the SQL literal to the stored text.
                    QCOMPARE(v.toString(), def.mid(1, def.size() - 2).replace("''", "'"));
                    texts << table.toLower() + "." + c.name.toLower() + "=" + v.toString();
                } else {
                    // Whatever is neither a time nor a text must be a number. A default of an
                    // unforeseen form does not convert and fails here, so none is passed over
                    // silently.
                    bool number = false;
                    const double n = def.toDouble(&number);
                    QVERIFY2(number && !v.isNull() && v.toDouble() == n, qPrintable(where));
                    numberSum += n;
                }
            }
        }
        // The same schema on both engines: as many defaults, of each kind.
        texts.sort();
        // Each default counted is a time, a text or a number: 162 less 16 times and 6 texts leaves
        // 140 numbers. A step that adds a column with a default changes these totals on purpose.
        QCOMPARE(defaults, 162);
        QCOMPARE(times, 16);
        QCOMPARE(numberSum, 0.0);
        QCOMPARE(texts, (QStringList{"fil.eier=Ukjent", "installatør.persontype=I", "kunde.tabelltype=K",
                                     "leverandør.persontype=L", "oppdrag.persontype=O", "servicemateriell.type=V"}));
    }

    void highestStepAndRecordedVersion()
    {
        Db& db = this->db();
        QString error;
        QVERIFY2(UpdateSchema(db, 10000, &error), qPrintable(error));
        QCOMPARE(versions(db), QList<int>{10000});
        const QStringList first = expectedCatalogue("schema-1.0.txt");
        QCOMPARE(tables(db), tablesOf(first));
        QCOMPARE(catalogue(db), first);
        QVERIFY(UpdateSchema(db, 10000, &error));
        // Asking for the same highest step again must not record it twice.
        QCOMPARE(versions(db), QList<int>{10000});

        QVERIFY(UpdateSchema(db, 10006, &error));
        QCOMPARE(recordedSchemaVersion(db), 10006);
        // 1.7 is no step: a database recorded there goes on with 1.8.
        QVERIFY(!LogSchemaVersion(db, 10007, schemaComment()));
        // A row without a version, as its NULL is read back as 0 below, must not disturb the
        // choice of the next step.
        QVERIFY(!db.exec("INSERT INTO SchemaVersion (Comment) VALUES ('x')"));
        QVERIFY(UpdateSchema(db, 10008, &error));
        // The first seven entries are 10000 to 10006, so position 7 is where the rows added since
        // begin. None of the earlier steps may come again.
        QCOMPARE(versions(db).mid(7), (QList<int>{10007, 0, 10008}));
    }

    void failingStepLeavesNothing()
    {
        Db& db = this->db();
        QString error;
        // The last table of 1.0 already stands: nothing of 1.0 remains after it fails.
        QVERIFY(!db.exec("CREATE TABLE Profil (Navn varchar(50))"));
        QVERIFY(!UpdateSchema(db, 10000, &error));
        QVERIFY(!error.isEmpty());
        // AdgangsKort is the first table that 1.0 makes, so its absence shows that the work done
        // before the failure was rolled back.
        QVERIFY(!db.tableExists("AdgangsKort"));
        QCOMPARE(recordedSchemaVersion(db), 0);
        QVERIFY(!db.exec("DROP TABLE Profil"));
        QVERIFY2(UpdateSchema(db, 10001, &error), qPrintable(error));

        // Step 1.2 fails at its third table after adding columns to the first two.
        QVERIFY(!db.exec("ALTER TABLE Oppdrag ADD COLUMN Godkjent integer"));
        QVERIFY(!UpdateSchema(db, 10002, &error));
        // The connection may still remember columns from the step that was rolled back; without
        // this the checks below could be answered from memory instead of the database.
        db.forgetColumnCache();
        QVERIFY(!db.column("Fil", "Kommentar"));
        QVERIFY(!db.column("Anlegg", "ASPFjern"));
        QCOMPARE(versions(db), (QList<int>{10000, 10001}));
        // Once the obstacle is gone, the step runs whole at the next start.
        QVERIFY(!db.exec("ALTER TABLE Oppdrag DROP COLUMN Godkjent"));
        QVERIFY2(UpdateSchema(db, 10002, &error), qPrintable(error));
        QVERIFY(db.column("Fil", "Kommentar"));
        QCOMPARE(recordedSchemaVersion(db), 10002);
    }

    void twoWorkstationsApplyEachStepOnce()
    {
        // Each thread writes only its own place in the two arrays, and they are read after both
        // joins, so no lock is needed. The checks wait until then because a QVERIFY inside the
        // lambda would return from the lambda alone.
        bool ok[2] = {false, false};
        QString errors[2];
        auto start = [&](int i) {
            // Opened inside the thread, because a Qt database connection may be used only in the
            // thread that created it.
            std::unique_ptr<Db> db = edb->connect();
            ok[i] = db && UpdateSchema(*db, 10000, &errors[i]);
        };
        std::thread a(start, 0);
        std::thread b(start, 1);
        a.join();
        b.join();
        QVERIFY2(ok[0], qPrintable(errors[0]));
        QVERIFY2(ok[1], qPrintable(errors[1]));
        // A single row means that the second connection found the step done and did not apply or
        // record it again.
        QCOMPARE(versions(db()), QList<int>{10000});
    }

    void programDatabasesAreNewestAndApart()
    {
        // Both stay alive together, so a store shared between them would show.
        ProgramDatabase a;
        ProgramDatabase b;
        QVERIFY2(a.schemaError().isEmpty(), qPrintable(a.schemaError()));
        QCOMPARE(recordedSchemaVersion(a.db()), newestSchemaVersion());
        QCOMPARE(catalogue(a.db()), expectedCatalogue("schema-newest.txt"));
        QVERIFY(!a.db().exec("INSERT INTO Kunde (Navn) VALUES ('Bare i a')"));
        QCOMPARE(b.db().scalar("SELECT count(*) FROM Kunde").toInt(), 0);
        // The first ID is 1 although a row was already added in the other database, so the
        // numbering is separate too.
        QCOMPARE(b.db().insertAndGetId("INSERT INTO Kunde (Navn) VALUES ('b')"), 1);
    }

    // SQLite keeps a text of any length: the engine's length checks must name every text column
    // of every table with its length, those of a later step's columns too.
    void everyTextColumnHasTheEnginesLengthCheck_data()
    {
        QTest::addColumn<bool>("laterColumn");
        QTest::newRow("newest schema") << false;
        QTest::newRow("a text column added later") << true;
    }

    void everyTextColumnHasTheEnginesLengthCheck()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("PostgreSQL refuses an over-long text itself");
        QFETCH(bool, laterColumn);
        ProgramDatabase a;
        QVERIFY2(a.schemaError().isEmpty(), qPrintable(a.schemaError()));
        Db& db = a.db();
        // Added after all the steps have run, so the triggers already exist and must be brought up
        // to date to include "kunde.senere 12".
        if (laterColumn)
            QVERIFY(!AddColumn(db, QStringLiteral("Kunde"), ColumnDef{QStringLiteral("Senere"), QStringLiteral("varchar"), 12}));
        QStringList columns;
        for (const QString& table : db.tables())
            for (const ColumnInfo& c : db.columns(table))
                if (c.kind == ColumnKind::VarChar && c.length > 0)
                    columns << QStringLiteral("%1.%2 %3").arg(table, c.name).arg(c.length).toLower();
        columns.sort();
        // What the triggers check, on insert and on change alike.
        for (const QString& when : {QStringLiteral("_Lengde_Ny"), QStringLiteral("_Lengde_Endret")}) {
            QStringList checked;
            for (const QString& table : db.tables()) {
                // A missing trigger gives an empty text and so no matches; the table's columns are
                // then absent from the list and the comparison fails.
                const QString sql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"),
                                              {table + when})
                                        .toString();
                // Reads the column and its limit out of the trigger: length(NEW."Navn") > 50 gives
                // "Navn" and "50". A trigger worded differently would not be recognised, so this
                // pattern must follow any change to its text.
                static const QRegularExpression check(QStringLiteral("length\\(NEW\\.\"([^\"]+)\"\\) > (\\d+)"));
                for (auto it = check.globalMatch(sql); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    checked << QStringLiteral("%1.%2 %3").arg(table, m.captured(1), m.captured(2)).toLower();
                }
            }
            checked.sort();
            // Equal lists rule out a forgotten column, a wrong length and a check on a column that
            // is gone.
            QCOMPARE(checked, columns);
        }
    }

    // Pins the names built for keys and indexes. Later steps and existing databases refer to
    // objects by name, so a changed pattern would no longer find them.
    void schemaObjectNames()
    {
        TableDef t;
        t.name = QStringLiteral("Kunde");
        AddPrimaryKey(t, QStringLiteral("ID"));
        QCOMPARE(t.primaryKeyName, QStringLiteral("PrimaryKey_Kunde"));
        QCOMPARE(indexName("Anlegg", {"AnleggsID"}), QStringLiteral("Anlegg_Idx_AnleggsID"));
        QCOMPARE(indexName("X", {"A", "B"}), QStringLiteral("X_Idx_A_B"));
        // With only a name and a type given, a column accepts NULL and has no default.
        const ColumnDef c = MakeColumn("Navn", "varchar");
        QVERIFY(!c.notNull);
        QVERIFY(c.defaultText.isEmpty());
        QVERIFY(SqlDmoInstalled());
        QVERIFY(missingSqlDrivers().isEmpty());
    }
};

// Gives the test its main function; the moc output must follow in this file because the class is
// declared here.
QTEST_MAIN(TstSchema)
#include "tst_schema.moc"
