// The schema upgrade: a new database gets the whole schema, each step once, in one transaction.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "startup/NewDatabase.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QTest>
#include <thread>

using namespace vyra;
using namespace vyra::test;

class TstSchema : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;

    static std::unique_ptr<TestDatabase> programDb()
    {
        auto t = std::make_unique<TestDatabase>();
        if (t->ok())
            createProgramDatabaseTables(t->db());
        return t;
    }
    static QList<int> versions(Db& db)
    {
        QList<int> r;
        QSqlQuery q = db.query(QStringLiteral("SELECT Version FROM SchemaVersion ORDER BY ID"));
        while (q.next())
            r << q.value(0).toInt();
        return r;
    }
    static QStringList lower(QStringList l)
    {
        for (QString& s : l)
            s = s.toLower();
        l.sort();
        return l;
    }

private slots:
    void init() { ts = std::make_unique<TestState>(); }
    void cleanup() { ts.reset(); }

    void newDatabaseGetsWholeSchemaOnce()
    {
        auto t = programDb();
        QVERIFY2(t->ok(), qPrintable(t->error()));
        Db& db = t->db();
        QStringList waits;
        int removed = 0;
        SchemaWait wait{[&](const QString& s) { waits << s; }, [&] { ++removed; }};
        QString error;
        QVERIFY2(UpdateSchema(db, 0, &error, wait), qPrintable(error));

        QCOMPARE(db.tables().size(), 30);
        QCOMPARE(lower(db.views()), lower({"AlleKunder", "Detektorer", "MedOverføring"}));
        QList<int> expected{10000, 10001, 10002, 10003, 10004, 10005, 10006, 10008, 10011, 10012, 10013};
        for (int v = 10015; v <= 10055; ++v)
            expected << v;
        QCOMPARE(versions(db), expected);
        QCOMPARE(knownSchemaVersions(), expected);
        QCOMPARE(db.scalar("SELECT count(*) FROM SchemaVersion WHERE Comment = ? AND UpdateDate IS NOT NULL",
                           {schemaComment()}).toInt(), 52);
        QVERIFY(schemaComment().startsWith("Schema updated by VYRA v"));

        QCOMPARE(waits.first(), QStringLiteral("Generer database Versjon 1.0!"));
        QCOMPARE(waits.at(1), QStringLiteral("Generer database Versjon 1.0!\r\nTabell: AdgangsKort"));
        QCOMPARE(waits.at(2), QStringLiteral("Generer database Versjon 1.0!\r\nTabell: Alarmoverføring"));
        for (const char* w : {"Generer database Versjon 1.0!\r\nLager Spørringer",
                              "Generer database Versjon 1.0!\r\nTabell: LiveUpDateData",
                              "Retter Slettede Anlegg", "Oppdaterer database til Versjon 1.2!",
                              "Oppdaterer database til Versjon 1.17!\r\nSetter Oppdrag før 1. jan 2007 til Utført",
                              "Oppdaterer Anlegg 'Overføring' med Kontraktsdata"})
            QVERIFY2(waits.contains(QString::fromUtf8(w)), w);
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
        QVERIFY(db.exec("INSERT INTO Oppdrag (FPost) VALUES (NULL)").failed());
        QVERIFY(!db.exec("INSERT INTO Fil (FileName) VALUES ('a.pdf')"));
        QCOMPARE(db.scalar("SELECT Eier FROM Fil").toString(), QStringLiteral("Ukjent"));
        QVERIFY(db.scalar("SELECT FileSize FROM Fil").isNull());
        QVERIFY(!db.exec("INSERT INTO ServiceMateriell (OppdragsID, Antall) VALUES (1, 2.5)"));
        QCOMPARE(db.scalar("SELECT Type FROM ServiceMateriell").toString(), QStringLiteral("V"));
        QCOMPARE(db.scalar("SELECT Antall FROM ServiceMateriell").toDouble(), 2.5);
        QCOMPARE(db.column("ServiceMateriell", "OldAntall")->kind, ColumnKind::Integer);
        QCOMPARE(db.columns("Person").size(), 58 + 7);
        // A salted hash fits in the password column.
        const QString hash = QString(120, QLatin1Char('a'));
        QVERIFY(!db.exec("INSERT INTO Person (Navn, Passord) VALUES ('Åse', ?)", {hash}));
        QCOMPARE(db.scalar("SELECT Passord FROM Person").toString(), hash);
        QCOMPARE(db.column("Person", "Passord")->length, 255);
        // Identity keys without a primary key, and the qualified index names.
        QVERIFY(!db.exec("INSERT INTO Verdiliste (Type, Verdi) VALUES ('Oty', 'A')"));
        QVERIFY(!db.exec("INSERT INTO Verdiliste (Type, Verdi) VALUES ('Oty', 'A')"));
        QCOMPARE(db.scalar("SELECT count(DISTINCT ID) FROM Verdiliste").toInt(), 2);
        QVERIFY(db.exec("CREATE INDEX Kunde_Idx_ID ON Kunde (ID)").failed());
        // The views run.
        DbError e;
        db.query("SELECT * FROM MedOverføring", {}, &e);
        QVERIFY2(!e, qPrintable(e.text));
        db.query("SELECT * FROM AlleKunder", {}, &e);
        QVERIFY2(!e, qPrintable(e.text));

        // A second run adds nothing.
        waits.clear();
        QVERIFY(UpdateSchema(db, 0, &error, wait));
        QCOMPARE(versions(db).size(), 52);
        QVERIFY(waits.isEmpty());
    }

    void everyColumnDefaultIsApplied()
    {
        auto t = programDb();
        QVERIFY2(t->ok(), qPrintable(t->error()));
        Db& db = t->db();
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
                switch (db.column(table, c.name)->kind) {
                case ColumnKind::DateTime: values << QDateTime(QDate(2000, 1, 1), QTime(0, 0)); break;
                case ColumnKind::Blob: values << QByteArray("x"); break;
                case ColumnKind::VarChar:
                case ColumnKind::Text: values << QStringLiteral("x"); break;
                default: values << 0;
                }
            }
            QVERIFY(!db.exec(QStringLiteral("DELETE FROM %1").arg(table)));
            const QString insert = names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", "));
            DbError e = db.exec(insert, values);
            QVERIFY2(!e, qPrintable(table + ": " + e.text));
            for (const Column& c : columns) {
                QString def = c.def.trimmed();
                if (def.isEmpty() || def.startsWith("nextval("))
                    continue;
                ++defaults;
                while (def.startsWith('(') && def.endsWith(')'))
                    def = def.mid(1, def.size() - 2);
                def = def.section("::", 0, 0);
                const QVariant v = db.scalar(QStringLiteral("SELECT %1 FROM %2").arg(c.name, table));
                const QString where = table + "." + c.name + " = " + c.def + ", got " + v.toString();
                if (def.compare("getdate()", Qt::CaseInsensitive) == 0) {
                    QVERIFY2(dbDateTime(v).isValid(), qPrintable(where));
                    QVERIFY2(qAbs(dbDateTime(v).secsTo(QDateTime::currentDateTime())) < 3600, qPrintable(where));
                    ++times;
                } else if (def.startsWith('\'')) {
                    QCOMPARE(v.toString(), def.mid(1, def.size() - 2).replace("''", "'"));
                    texts << table.toLower() + "." + c.name.toLower() + "=" + v.toString();
                } else {
                    bool number = false;
                    const double n = def.toDouble(&number);
                    QVERIFY2(number && !v.isNull() && v.toDouble() == n, qPrintable(where));
                    numberSum += n;
                }
            }
        }
        // The same schema on both engines: as many defaults, of each kind.
        texts.sort();
        QCOMPARE(defaults, 162);
        QCOMPARE(times, 16);
        QCOMPARE(numberSum, 0.0);
        QCOMPARE(texts, (QStringList{"fil.eier=Ukjent", "installatør.persontype=I", "kunde.tabelltype=K",
                                     "leverandør.persontype=L", "oppdrag.persontype=O", "servicemateriell.type=V"}));
    }

    void highestStepAndRecordedVersion()
    {
        auto t = programDb();
        Db& db = t->db();
        QString error;
        QVERIFY2(UpdateSchema(db, 10000, &error), qPrintable(error));
        QCOMPARE(versions(db), QList<int>{10000});
        QCOMPARE(db.tables().size(), 25);
        const QList<std::pair<const char*, int>> columnCounts{
            {"AdgangsKort", 15}, {"AlarmOverføring", 10}, {"Anlegg", 33}, {"Bool", 2}, {"DokumentMal", 7},
            {"Fil", 9}, {"FilData", 3}, {"Firma", 14}, {"Installatør", 17}, {"Kunde", 38}, {"Leverandør", 18},
            {"Leveranse", 14}, {"Melding", 7}, {"Oppdrag", 29}, {"Person", 58}, {"PostSted", 3}, {"Produkt", 13},
            {"UserLog", 6}, {"vaktListe", 9}, {"Verdiliste", 7}, {"Profil", 3}, {"LiveUpdate", 9},
            {"LiveUpdateData", 3}};
        for (const auto& [table, count] : columnCounts)
            QVERIFY2(db.columns(QString::fromUtf8(table)).size() == count, table);
        QVERIFY(UpdateSchema(db, 10000, &error));
        QCOMPARE(versions(db), QList<int>{10000});

        QVERIFY(UpdateSchema(db, 10006, &error));
        QCOMPARE(recordedSchemaVersion(db), 10006);
        // 1.7 is no step: a database recorded there goes on with 1.8.
        QVERIFY(!LogSchemaVersion(db, 10007, schemaComment()));
        QVERIFY(!db.exec("INSERT INTO SchemaVersion (Comment) VALUES ('x')"));
        QVERIFY(UpdateSchema(db, 10008, &error));
        QCOMPARE(versions(db).mid(7), (QList<int>{10007, 0, 10008}));
    }

    void failingStepLeavesNothing()
    {
        auto t = programDb();
        Db& db = t->db();
        QString error;
        // The last table of 1.0 already stands: nothing of 1.0 remains after it fails.
        QVERIFY(!db.exec("CREATE TABLE Profil (Navn varchar(50))"));
        QVERIFY(!UpdateSchema(db, 10000, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!db.tableExists("AdgangsKort"));
        QCOMPARE(recordedSchemaVersion(db), 0);
        QVERIFY(!db.exec("DROP TABLE Profil"));
        QVERIFY2(UpdateSchema(db, 10001, &error), qPrintable(error));

        // Step 1.2 fails at its third table after adding columns to the first two.
        QVERIFY(!db.exec("ALTER TABLE Oppdrag ADD COLUMN Godkjent integer"));
        QVERIFY(!UpdateSchema(db, 10002, &error));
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
        auto t = programDb();
        bool ok[2] = {false, false};
        QString errors[2];
        auto start = [&](int i) {
            std::unique_ptr<Db> db = t->connect();
            ok[i] = db && UpdateSchema(*db, 10000, &errors[i]);
        };
        std::thread a(start, 0);
        std::thread b(start, 1);
        a.join();
        b.join();
        QVERIFY2(ok[0], qPrintable(errors[0]));
        QVERIFY2(ok[1], qPrintable(errors[1]));
        QCOMPARE(versions(t->db()), QList<int>{10000});
    }

    void programDatabasesAreNewestAndApart()
    {
        ProgramDatabase a;
        ProgramDatabase b;
        QVERIFY2(a.schemaError().isEmpty(), qPrintable(a.schemaError()));
        QCOMPARE(recordedSchemaVersion(a.db()), newestSchemaVersion());
        QCOMPARE(a.db().tables().size(), 30);
        QVERIFY(!a.db().exec("INSERT INTO Kunde (Navn) VALUES ('Bare i a')"));
        QCOMPARE(b.db().scalar("SELECT count(*) FROM Kunde").toInt(), 0);
        QCOMPARE(b.db().insertAndGetId("INSERT INTO Kunde (Navn) VALUES ('b')"), 1);
    }

    void schemaObjectNames()
    {
        TableDef t;
        t.name = QStringLiteral("Kunde");
        AddPrimaryKey(t, QStringLiteral("ID"));
        QCOMPARE(t.primaryKeyName, QStringLiteral("PrimaryKey_Kunde"));
        QCOMPARE(indexName("Anlegg", {"AnleggsID"}), QStringLiteral("Anlegg_Idx_AnleggsID"));
        QCOMPARE(indexName("X", {"A", "B"}), QStringLiteral("X_Idx_A_B"));
        const ColumnDef c = MakeColumn("Navn", "varchar");
        QVERIFY(!c.notNull);
        QVERIFY(c.defaultText.isEmpty());
        QVERIFY(SqlDmoInstalled());
        QVERIFY(missingSqlDrivers().isEmpty());
    }
};

QTEST_MAIN(TstSchema)
#include "tst_schema.moc"
