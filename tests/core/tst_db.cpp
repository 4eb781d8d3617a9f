// The database layer: one portable dialect, the same results on SQLite and PostgreSQL.

#include "core/db/Db.h"
#include "core/db/DbTable.h"
#include "core/db/SqliteCheckpointer.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>
#include <vector>

using namespace vyra;
using namespace vyra::test;

class TstDb : public QObject, public ProgramFixture {
    Q_OBJECT

    // Texts a list of values must carry as they are: quotes, a backslash, a tab, an empty one.
    inline static const QStringList kNavn{QString::fromUtf8("Ærlig \"Øst\""), "a\\b", "O'Hara; --", "", "tab\there"};

    QStringList column(const QString& sql, const QVariantList& params = {})
    {
        QStringList r;
        DbError e;
        QSqlQuery q = db().query(sql, params, &e);
        if (e)
            qWarning() << sql << e.text;
        while (q.next())
            r << (q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString());
        return r;
    }

    // Empty when every function, the collation and the version marker answer.
    static QString extensionsWork(Db& c)
    {
        DbError e;
        const QVariant v = c.scalar("SELECT dayof(adddays(?, 1)) + vyra_sql_version() * 0 "
                                    "WHERE 'Å' = 'å' COLLATE nb",
                                    {QDateTime(QDate(2024, 2, 28), QTime(12, 0))}, &e);
        if (e)
            return e.text;
        return v.toInt() == 29 ? QString() : QStringLiteral("got %1").arg(v.toString());
    }

    // Opens a database file, making it when it is not there; null (the reason told) when it fails.
    static std::unique_ptr<Db> openFile(const QString& file)
    {
        DbParams p;
        p.file = file;
        p.createIfMissing = true;
        DbError e;
        std::unique_ptr<Db> db = Db::open(p, e);
        if (!db)
            qWarning() << file << e.text;
        return db;
    }

private slots:
    void init()
    {
        const QString fresh = startEmptyDb(ts, edb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        qInfo() << "engine" << testEngineName();
    }
    void cleanup() { endProgramDb(); }

    void sqliteFilesThatAreNoOpenDatabase_data()
    {
        // What the user is told of a file that is no database, or a database that cannot be read.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");  // %1: the file; a text ending in ": " is a prefix
        QTest::newRow("empty file") << "empty" << "Filen %1 er tom og er ingen database.";
        QTest::newRow("text file") << "text" << "Filen %1 er ikke en gyldig database: ";
        QTest::newRow("database whose lock file cannot be made")
            << "locked"
            << "Databasen %1 kan ikke åpnes: SQLite fikk ikke åpnet databasefilen %1 eller filene ved siden av den ("
               "unable to open database file)";
    }
    void sqliteFilesThatAreNoOpenDatabase()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("files of SQLite");
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("vyra.db");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == "text")
            f.write(QByteArray(4096, 'x'));
        f.close();
        if (kind == "locked") {
            QVERIFY(QFile::remove(file));
            DbParams made;
            made.file = file;
            made.createIfMissing = true;
            DbError e;
            QVERIFY(Db::open(made, e));  // leaves a database in WAL mode, which needs its -shm file
            QVERIFY(QDir().mkpath(file + "-wal"));
            QVERIFY(QDir().mkpath(file + "-shm"));
        }
        const qint64 sizeBefore = QFileInfo(file).size();
        DbParams p;
        p.file = file;
        DbError e;
        QVERIFY(!Db::open(p, e));
        const QString expected = message.arg(file);
        if (expected.endsWith(": "))
            QVERIFY2(e.text.startsWith(expected) && e.text.size() > expected.size(), qPrintable(e.text));
        else
            QCOMPARE(e.text, expected);
        // Nothing was built into the file that was meant to be a database.
        QCOMPARE(QFileInfo(file).size(), sizeBefore);
    }

    // A commit that SQLite refuses keeps the engine's code, so the user reads the layer's own
    // words: a deferred key checked at the commit, and the driver's texts that come without a code.
    void sqliteCommitFailureKeepsItsCode()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("SQLite's commit");
        QTemporaryDir dir;
        std::unique_ptr<Db> db = openFile(dir.filePath("fk.db"));
        QVERIFY(db);
        QVERIFY(!db->execBatch("PRAGMA foreign_keys = ON; CREATE TABLE P (ID INTEGER PRIMARY KEY); "
                               "CREATE TABLE C (PID INTEGER REFERENCES P (ID) DEFERRABLE INITIALLY DEFERRED)"));
        QVERIFY(db->transaction());
        QVERIFY(!db->exec("INSERT INTO C (PID) VALUES (5)"));
        QVERIFY(!db->commit());
        QCOMPARE(db->lastError().number & 0xff, 19);  // SQLITE_CONSTRAINT
        QCOMPARE(db->lastError().text, "FOREIGN KEY constraint failed");
        // The connection is free again: nothing of the refused transaction stays.
        QVERIFY(!db->exec("INSERT INTO P (ID) VALUES (1)"));
        QCOMPARE(db->scalar("SELECT count(*) FROM C").toInt(), 0);
    }

    void sqliteDriverTextsWithoutACode_data()
    {
        QTest::addColumn<QString>("driverText");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");  // %1: the database file
        QTest::newRow("full disk at the driver's commit")
            << "database or disk is full" << 13
            << "Disken er full: det er ikke plass til endringen i databasefilen %1, og ingenting ble lagret.";
        QTest::newRow("file that cannot be opened")
            << "unable to open database file" << 14
            << "SQLite fikk ikke åpnet databasefilen %1 eller filene ved siden av den (unable to open database file)";
        QTest::newRow("anything else") << "no such table: X" << -1 << "no such table: X";
    }
    void sqliteDriverTextsWithoutACode()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("SQLite's driver");
        QFETCH(QString, driverText);
        QFETCH(int, number);
        QFETCH(QString, text);
        const DbError e = db().errorOf(QSqlError("Unable to commit transaction", driverText, QSqlError::TransactionError));
        QCOMPARE(e.number, number);
        QCOMPARE(e.text, text.arg(db().params().file));
    }

    void newSqliteDatabasesAreTheOwnersAlone()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("files of SQLite");
        QTemporaryDir dir;
        const QString file = dir.filePath("ny.db");
        std::unique_ptr<Db> db = openFile(file);
        QVERIFY(db);
        QVERIFY(!db->exec("CREATE TABLE T (ID INTEGER)"));
        for (const QString& f : {file, file + "-wal"})
            QCOMPARE(QFile::permissions(f) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                              | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
    }

    // New files get the larger page; a file made with another page size keeps it and its rows.
    void sqlitePageSize_data()
    {
        QTest::addColumn<int>("madeWith");  // 0: a new file
        QTest::addColumn<int>("expected");
        QTest::newRow("new file") << 0 << kSqlitePageSize;
        QTest::newRow("file made with SQLite's 4 KB pages") << 4096 << 4096;
    }
    void sqlitePageSize()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("files of SQLite");
        QFETCH(int, madeWith);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("vyra.db");
        if (madeWith > 0) {
            {
                QSqlDatabase made = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("made"));
                made.setDatabaseName(file);
                QVERIFY(made.open());
                QSqlQuery q(made);
                QVERIFY(q.exec(QStringLiteral("PRAGMA page_size=%1").arg(madeWith)));
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE T (ID INTEGER)")));
                QVERIFY(q.exec(QStringLiteral("INSERT INTO T VALUES (7)")));
                made.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("made"));
        }
        std::unique_ptr<Db> db = openFile(file);
        QVERIFY(db);
        if (madeWith == 0)
            QVERIFY(!db->exec("CREATE TABLE T (ID INTEGER)"));
        QCOMPARE(db->scalar("PRAGMA page_size").toInt(), expected);
        QCOMPARE(db->scalar("PRAGMA journal_mode").toString(), QStringLiteral("wal"));
        if (madeWith > 0)
            QCOMPARE(db->scalar("SELECT ID FROM T").toInt(), 7);
    }

    // A commit that fills the log is copied into the database file beside the writer, without a
    // further commit asking for it; a reader on another connection sees every row meanwhile, and
    // the close leaves no log behind.
    void largeCommitsReachTheDatabaseFile()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("files of SQLite");
        QTemporaryDir dir;
        const QString file = dir.filePath("vyra.db");
        std::unique_ptr<Db> db = openFile(file);
        QVERIFY(db);
        QVERIFY(!db->exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, Data BLOB)"));
        const int rows = SqliteCheckpointer::kPagesBeforeCheckpoint + 50;
        const QByteArray page(kSqlitePageSize - 200, 'x');  // a row per page
        QVERIFY(db->transaction());
        for (int i = 0; i < rows; ++i)
            QVERIFY(!db->exec("INSERT INTO T (Data) VALUES (?)", {page}));
        QVERIFY(db->commit());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() >= qint64(rows) * page.size(), 20000);

        std::unique_ptr<Db> reader = openFile(file);
        QVERIFY(reader);
        QCOMPARE(reader->scalar("SELECT count(*) FROM T WHERE length(Data) = ?", {page.size()}).toInt(), rows);
        reader.reset();
        db.reset();
        QVERIFY(!QFile::exists(file + "-wal"));
    }

    // A connection closed through its QSqlDatabase has freed the handle the log's checkpoints
    // were hooked on; the Db must still close cleanly, and one reopened must keep its commits.
    void connectionClosedBehindTheDb_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("closed") << false;
        QTest::newRow("closed and opened again") << true;
    }

    void connectionClosedBehindTheDb()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("files of SQLite");
        QFETCH(bool, reopen);
        QTemporaryDir dir;
        const QString file = dir.filePath("vyra.db");
        std::unique_ptr<Db> db = openFile(file);
        QVERIFY(db);
        QVERIFY(!db->exec("CREATE TABLE T (ID INTEGER)"));
        db->qdb().close();
        if (reopen) {
            QVERIFY(db->qdb().open());
            QVERIFY(!db->exec("INSERT INTO T VALUES (7)"));
        }
        db.reset();
        std::unique_ptr<Db> again = openFile(file);
        QVERIFY(again);
        QCOMPARE(again->scalar("SELECT count(*) FROM T").toInt(), reopen ? 1 : 0);
    }

    void boundParametersAndInsertReturningKey()
    {
        QVERIFY(!db().execBatch(QStringLiteral(
            "CREATE TABLE Kunde (%1, Navn %2, Dato %3, Beløp %4);"
            "CREATE TABLE CustomerGroups (Kode %2)")
            .arg(db().dialect().identityKeyColumn("ID", "PrimaryKey_Kunde"),
                 db().dialect().typeName(ColumnKind::VarChar, 50),
                 db().dialect().typeName(ColumnKind::DateTime),
                 db().dialect().typeName(ColumnKind::Real))));
        DbError e;
        const QString evil = QStringLiteral("O'Brien'); DROP TABLE Kunde; --");
        const qint64 id1 = db().insertAndGetId("INSERT INTO Kunde (Navn) VALUES (?)", {evil}, &e);
        QVERIFY2(!e, qPrintable(e.text));
        const qint64 id2 = db().insertAndGetId("insert into kunde (navn, beløp) values (?, ?)", {"Åse", 12.5}, &e);
        QCOMPARE(id1, 1);
        QCOMPARE(id2, 2);
        QCOMPARE(column("SELECT Navn FROM Kunde WHERE ID = ?", {id1}), QStringList{evil});
        QCOMPARE(db().scalar("SELECT Beløp FROM Kunde WHERE ID = 2").toDouble(), 12.5);
        // A table without an identity column gives 0, a failing insert -1.
        QCOMPARE(db().insertAndGetId("INSERT INTO CustomerGroups (Kode) VALUES (?)", {"A"}, &e), 0);
        QCOMPARE(db().insertAndGetId("INSERT INTO Mangler (X) VALUES (1)", {}, &e), -1);
        QVERIFY(e.failed());
        QVERIFY(!e.text.isEmpty());
    }

    // Text the engines would each take their own way is stored alike: U+0000 left out, half of a
    // surrogate pair as U+FFFD; whole pairs and plain text as given.
    void hostileTextStoredAlike_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("stored");
        const QChar nul(0);
        QTest::newRow("NUL inside") << QString("Ola") + nul + QString("'; --") << "Ola'; --";
        QTest::newRow("NUL only") << QString(nul) << "";
        QTest::newRow("high surrogate alone") << QString("a") + QChar(0xD800) + QString("b") << QString("a\uFFFDb");
        QTest::newRow("low surrogate alone at the end") << QString("ab") + QChar(0xDC00) << QString("ab\uFFFD");
        QTest::newRow("pair reversed") << QString() + QChar(0xDE00) + QChar(0xD83D) + QString("x") << QString("\uFFFD\uFFFDx");
        QTest::newRow("whole pair") << QString::fromUtf8("\xF0\x9F\x98\x80 smil") << QString::fromUtf8("\xF0\x9F\x98\x80 smil");
        QTest::newRow("U+FFFF") << QString("a") + QChar(0xFFFF) << QString("a\uFFFD");
        QTest::newRow("U+FFFE first") << QString(QChar(0xFFFE)) + "b" << QString("\uFFFDb");
        QTest::newRow("U+FFFD as given") << QString("\uFFFD") << QString("\uFFFD");
        QTest::newRow("right-to-left override kept") << QString("Per") + QChar(0x202E) + "Olsen"
                                                     << QString("Per") + QChar(0x202E) + "Olsen";
    }

    // A name compared in the Norwegian collation is the same name on both engines, whatever
    // invisible formatting characters it holds: a contact found on one engine is found on the other.
    void invisibleFormattingComparesAlike_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sought");
        QTest::addColumn<bool>("found");
        const QChar rlo(0x202E), zwsp(0x200B), lrm(0x200E);
        QTest::newRow("right-to-left override at the end") << "Per Olsen" << QString("Per Olsen") + rlo << true;
        QTest::newRow("right-to-left override inside") << "Per Olsen" << QString("Per ") + rlo + "Olsen" << true;
        QTest::newRow("stored with it, sought without") << QString(rlo) + "Åse" << "åse" << true;
        QTest::newRow("zero-width space") << "Kari" << QString("Ka") + zwsp + "ri" << true;
        QTest::newRow("left-to-right mark") << "Kari" << QString(lrm) + "KARI" << true;
        QTest::newRow("only the mark") << "Kari" << QString(rlo) << false;
        QTest::newRow("another letter") << "Kari" << QString("Kåri") + rlo << false;
        QTest::newRow("plain letter for a Norwegian one") << "Åse" << "Ase" << false;
        QTest::newRow("the column's whole width, the last letter Norwegian")
            << QString(49, QLatin1Char('a')) + "ø" << QString(49, QLatin1Char('A')) + "Ø" << true;
        QTest::newRow("the column's whole width, the last letter another")
            << QString(49, QLatin1Char('a')) + "ø" << QString(49, QLatin1Char('a')) + "å" << false;
    }

    void invisibleFormattingComparesAlike()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sought);
        QFETCH(bool, found);
        QVERIFY(!db().exec(QStringLiteral("CREATE TABLE T (ID INTEGER, Navn %1)")
                               .arg(db().dialect().typeName(ColumnKind::VarChar, 50))));
        QVERIFY(!db().exec("INSERT INTO T (ID, Navn) VALUES (1, ?)", {stored}));
        QCOMPARE(db().scalar("SELECT count(*) FROM T WHERE Navn = ? COLLATE nb", {sought}).toInt(), found ? 1 : 0);
    }

    void hostileTextStoredAlike()
    {
        QFETCH(QString, given);
        QFETCH(QString, stored);
        QVERIFY(!db().exec(QStringLiteral("CREATE TABLE T (ID INTEGER, Navn %1)")
                               .arg(db().dialect().typeName(ColumnKind::VarChar, 50))));
        DbError e = db().exec("INSERT INTO T (ID, Navn) VALUES (1, ?)", {given});
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(db().scalar("SELECT Navn FROM T WHERE ID = 1").toString(), stored);
        e = db().exec("UPDATE T SET Navn = ? WHERE ID = 1", {given + given});
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(db().scalar("SELECT Navn FROM T WHERE ID = 1").toString(), stored + stored);
        // A comparison with the given text finds what was stored of it.
        QCOMPARE(db().scalar("SELECT count(*) FROM T WHERE Navn = ?", {given + given}).toInt(), 1);
    }

    // A list bound as one parameter picks the rows of its values, however long it is, whatever a
    // text holds; an empty list picks none.
    void valueListsPickTheirRows_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("names");  // by name when not empty
        QTest::addColumn<QStringList>("found");
        QTest::newRow("none") << QList<int>{} << QStringList{} << QStringList{};
        QTest::newRow("one") << QList<int>{2} << QStringList{} << QStringList{"2"};
        QTest::newRow("the first and the last row, one not there")
            << QList<int>{1, 2000, 2001} << QStringList{} << QStringList{"1", "2000"};
        QList<int> all;
        QStringList every;
        for (int i = 1; i <= 2000; ++i) {
            all.prepend(i);
            every << QString::number(i);
        }
        QTest::newRow("every row, twice, backwards") << (all + all) << QStringList{} << every;
        QTest::newRow("texts") << QList<int>{} << kNavn << QStringList{"3", "4", "5", "6", "7"};
        QTest::newRow("texts not there, or in another case")
            << QList<int>{} << QStringList{QString::fromUtf8("ærlig \"øst\""), "a\\", "n"} << QStringList{};
    }

    void valueListsPickTheirRows()
    {
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, names);
        QFETCH(QStringList, found);
        QVERIFY(!db().exec(QStringLiteral("CREATE TABLE T (ID INTEGER, Navn %1)")
                               .arg(db().dialect().typeName(ColumnKind::VarChar, 50))));
        QVERIFY(db().transaction());
        for (int i = 1; i <= 2000; ++i)
            QVERIFY(!db().exec("INSERT INTO T VALUES (?, ?)",
                               {i, i >= 3 && i <= 7 ? kNavn.at(i - 3) : QStringLiteral("n%1").arg(i)}));
        QVERIFY(db().commit());
        const QStringList got =
            names.isEmpty()
                ? column("SELECT ID FROM T WHERE ID IN (" + db().dialect().valueListSql(true) + ") ORDER BY ID", {jsonList(ids)})
                : column("SELECT ID FROM T WHERE Navn IN (" + db().dialect().valueListSql(false) + ") ORDER BY ID",
                         {jsonList(names)});
        QCOMPARE(got, found);
    }

    // A text longer than its column is refused by the layer with the same words on both engines,
    // before the engine sees it; one that fits to the last character is kept whole.
    void overLongTextRefusedAlike_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("error");
        const QString over = "Teksten i feltet Navn er for lang: 6 tegn, feltet tar høyst 5.";
        QTest::newRow("insert, one too many") << "INSERT INTO T (ID, Navn) VALUES (?, ?)" << QVariantList{1, "123456"} << over;
        QTest::newRow("insert, exactly the length") << "INSERT INTO T (ID, Navn) VALUES (?, ?)" << QVariantList{1, "12345"}
                                                    << "";
        QTest::newRow("insert, five letters of two bytes") << "insert into t (id, navn) values (?, ?)"
                                                           << QVariantList{1, "æøåÆØ"} << "";
        QTest::newRow("insert with an expression before") << "INSERT INTO T (ID, Kode, Navn) VALUES (? + 1, ?, ?)"
                                                          << QVariantList{0, "K", "ÆØÅæøå"} << over;
        QTest::newRow("insert from a select") << "INSERT INTO T (ID, Navn) SELECT ?, ? WHERE 1 = 1"
                                              << QVariantList{1, "123456"} << over;
        QTest::newRow("update") << "UPDATE T SET Kode = ?, Navn = ? WHERE ID = ?" << QVariantList{"K", "123456", 7}
                                << over;
        QTest::newRow("other column") << "UPDATE T SET Kode = ? WHERE ID = ?" << QVariantList{"123", 7}
                                      << "Teksten i feltet Kode er for lang: 3 tegn, feltet tar høyst 2.";
    }

    void overLongTextRefusedAlike()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, error);
        QVERIFY(!db().exec(QStringLiteral("CREATE TABLE T (ID INTEGER, Kode %1, Navn %2)")
                               .arg(db().dialect().typeName(ColumnKind::VarChar, 2),
                                    db().dialect().typeName(ColumnKind::VarChar, 5))));
        QVERIFY(!db().exec("INSERT INTO T (ID, Navn) VALUES (7, 'x')"));
        const DbError e = db().exec(sql, values);
        QCOMPARE(e.text, error);
        QCOMPARE(db().scalar("SELECT count(*) FROM T WHERE Navn <> 'x' OR Kode IS NOT NULL").toInt(), error.isEmpty() ? 1 : 0);
    }

    // A write the SQLite file cannot take is refused with the reason in Norwegian, not the
    // library's English, and nothing of it is kept.
    void fileRefusalsSaidInNorwegian_data()
    {
        QTest::addColumn<QString>("pragma");
        QTest::addColumn<QString>("said");
        QTest::newRow("disk full") << "PRAGMA max_page_count = %1"
                                   << "Disken er full: det er ikke plass til endringen i databasefilen %1, og ingenting ble lagret.";
        QTest::newRow("read-only") << "PRAGMA query_only = 1"
                                   << "Databasen er skrivebeskyttet: du har ikke skrivetilgang til databasefilen %1, og "
                                      "ingenting ble lagret.";
    }

    void fileRefusalsSaidInNorwegian()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("the server's own refusals come in its own words");
        QFETCH(QString, pragma);
        QFETCH(QString, said);
        QVERIFY(!db().exec("CREATE TABLE T (ID INTEGER, Data BLOB)"));
        QVERIFY(!db().exec("INSERT INTO T VALUES (1, ?)", {QByteArray(100, 'a')}));
        const int pages = db().scalar("PRAGMA page_count").toInt();
        QVERIFY(!db().exec(pragma.contains("%1") ? pragma.arg(pages) : pragma));
        const DbError e = db().exec("INSERT INTO T VALUES (2, ?)", {QByteArray(200000, 'b')});
        QCOMPARE(e.text, said.arg(db().params().file));
        QVERIFY(!db().exec("PRAGMA query_only = 0"));
        QCOMPARE(db().scalar("SELECT count(*) FROM T").toInt(), 1);
    }

    void statementErrorsAreReportedNotFatal()
    {
        const DbError e = db().exec("SELECT * FROM FinnesIkke");
        QVERIFY(e.failed());
        QVERIFY(!e.text.isEmpty());
        QVERIFY(db().exec("").failed());
        // The connection stays usable.
        QCOMPARE(db().scalar("SELECT 1 + 1").toInt(), 2);
    }

    // A read answers with its failure: a statement that fails is not the same as one without rows.
    void readsCarryTheirFailure_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("feiler");
        QTest::addColumn<QVariant>("verdi");
        QTest::newRow("a row") << "SELECT A FROM T WHERE A = 1" << false << QVariant(1);
        QTest::newRow("no row") << "SELECT A FROM T WHERE A = 2" << false << QVariant();
        QTest::newRow("a NULL row") << "SELECT NULL FROM T" << false << QVariant();
        QTest::newRow("no such table") << "SELECT A FROM FinnesIkke" << true << QVariant();
        QTest::newRow("no such column") << "SELECT B FROM T" << true << QVariant();
    }

    void readsCarryTheirFailure()
    {
        QFETCH(QString, sql);
        QFETCH(bool, feiler);
        QFETCH(QVariant, verdi);
        QVERIFY(!db().execBatch("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1)"));
        const DbRows rows = db().query(sql);
        QCOMPARE(rows.failed(), feiler);
        QCOMPARE(rows.error().text.isEmpty(), !feiler);
        const DbValue v = db().scalar(sql);
        QCOMPARE(v.failed(), feiler);
        QCOMPARE(v.error().number != 0, feiler);
        QCOMPARE(v.isNull(), verdi.isNull());
        if (!verdi.isNull())
            QCOMPARE(v.toInt(), verdi.toInt());
    }

    void batchesRunInOrderAndStopAtFailure()
    {
        const DbError e = db().execBatch(
            "CREATE TABLE T (A VARCHAR(10)); INSERT INTO T VALUES ('1'); INSERT INTO T VALUES ('x;y');"
            "INSERT INTO Nope VALUES (1); INSERT INTO T VALUES (3)");
        QVERIFY(e.failed());
        QCOMPARE(db().scalar("SELECT count(*) FROM T").toInt(), 2);
        QCOMPARE(db().scalar("SELECT A FROM T WHERE A LIKE '%;%'").toString(), "x;y");
        QCOMPARE(splitSqlBatch("a 'x;y' ; b \"c;d\" ; -- e;f\n g"),
                 (QStringList{"a 'x;y'", "b \"c;d\"", "-- e;f\n g"}));
    }

    void rowCountsAreReported()
    {
        db().execBatch("CREATE TABLE T (A INTEGER); INSERT INTO T VALUES (1); INSERT INTO T VALUES (2)");
        int n = -1;
        QVERIFY(!db().exec("UPDATE T SET A = A + 10", {}, &n));
        QCOMPARE(n, 2);
        QVERIFY(!db().exec("UPDATE T SET A = 0 WHERE A = 99", {}, &n));
        QCOMPARE(n, 0);
    }

    void transactionsRollBack()
    {
        db().exec("CREATE TABLE T (A INTEGER)");
        QVERIFY(db().transaction());
        db().exec("INSERT INTO T VALUES (1)");
        QVERIFY(db().rollback());
        QCOMPARE(db().scalar("SELECT count(*) FROM T").toInt(), 0);
        QVERIFY(db().transaction());
        db().exec("INSERT INTO T VALUES (2)");
        QVERIFY(db().commit());
        QCOMPARE(db().scalar("SELECT count(*) FROM T").toInt(), 1);
    }

    // A commit that fails ends its transaction on either engine (SQLite would keep it open): nothing
    // of it stays, the commit's error is the one reported, and the next transaction starts and commits.
    void failedCommitEndsTheTransaction()
    {
        QVERIFY(!db().exec("CREATE TABLE T (A INTEGER)"));
        QVERIFY(!db().exec("CREATE TABLE U (A INTEGER)"));
        QCOMPARE(failCommitsAfterInsertInto(db(), "T"), QString());
        QVERIFY(db().transaction());
        QVERIFY(!db().exec("INSERT INTO U VALUES (1)"));
        QVERIFY(!db().exec("INSERT INTO T VALUES (1)"));
        QVERIFY(!db().commit());
        QVERIFY2(db().lastError().text.contains("foreign key", Qt::CaseInsensitive), qPrintable(db().lastError().text));
        QCOMPARE(db().scalar("SELECT count(*) FROM T").toInt(), 0);
        QCOMPARE(db().scalar("SELECT count(*) FROM U").toInt(), 0);
        QVERIFY2(db().transaction(), qPrintable(db().lastError().text));
        QVERIFY(!db().exec("INSERT INTO U VALUES (2)"));
        QVERIFY(db().commit());
        QCOMPARE(column("SELECT A FROM U"), QStringList{"2"});
        // A second connection sees the same.
        std::unique_ptr<Db> other = edb->connect();
        QVERIFY(other);
        QCOMPARE(other->scalar("SELECT count(*) FROM U").toInt(), 1);
    }

    // A session the server ends (a restart, an administrator), or a link found closed on this side
    // before the next statement, is opened again for the next statement outside a transaction, which
    // then runs once. Inside a transaction every statement fails with a message the user
    // understands, nothing of the transaction is kept, and once the caller has ended it the
    // connection works again.
    void lostServerSession_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<QString>("end");  // how the caller ends the lost transaction
        QTest::addColumn<bool>("closedHere");  // the link closed on this side, not by the server
        QTest::addColumn<bool>("wholeRead");  // a list read whole is the first statement after
        QTest::newRow("outside a transaction") << false << "" << false << false;
        QTest::newRow("inside a transaction, rolled back") << true << "rollback" << false << false;
        QTest::newRow("inside a transaction, committed") << true << "commit" << false << false;
        QTest::newRow("inside a transaction, ROLLBACK as a statement") << true << "ROLLBACK" << false << false;
        QTest::newRow("closed here, outside a transaction") << false << "" << true << false;
        QTest::newRow("closed here, inside a transaction, committed") << true << "commit" << true << false;
        QTest::newRow("closed here, inside a transaction, rolled back") << true << "rollback" << true << false;
        QTest::newRow("a whole read first, outside a transaction") << false << "" << false << true;
        QTest::newRow("a whole read first, closed here, outside a transaction") << false << "" << true << true;
        QTest::newRow("a whole read first, inside a transaction, rolled back") << true << "rollback" << false << true;
    }

    void lostServerSession()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file opened by this process: there is no server session to lose");
        QFETCH(bool, inTransaction);
        QFETCH(QString, end);
        QFETCH(bool, closedHere);
        QFETCH(bool, wholeRead);
        const QString lost = "Forbindelsen til databasen ble brutt, og ingenting ble lagret.";
        std::unique_ptr<Db> other = edb->connect();
        QVERIFY(other);
        QVERIFY(!db().exec("CREATE TABLE T (A INTEGER)"));
        if (inTransaction) {
            QVERIFY(db().transaction());
            QVERIFY(!db().exec("INSERT INTO T VALUES (1)"));
        }
        if (closedHere)
            db().qdb().close();
        else
            QCOMPARE(endServerSession(db(), *other), QString());
        if (wholeRead) {
            DbError r;
            const DbTable t = readAll(db(), "SELECT count(*) FROM T", {}, &r);
            QCOMPARE(r.text, inTransaction ? lost : QString());
            QCOMPARE(t.values, inTransaction ? QVariantList() : QVariantList{qint64(0)});
        }
        DbError e = db().exec("INSERT INTO T VALUES (2)");
        if (inTransaction) {
            QCOMPARE(e.text, lost);
            // The rest of the transaction must not run on its own in a new session.
            QCOMPARE(db().exec("INSERT INTO T VALUES (3)").text, lost);
            if (end == "commit") {
                QVERIFY(!db().commit());
                QCOMPARE(db().lastError().text, lost);
            } else if (end == "rollback") {
                QVERIFY(db().rollback());
            } else {
                QVERIFY(!db().exec(end));
            }
        } else {
            QVERIFY2(!e, qPrintable(e.text));
        }
        QCOMPARE(other->scalar("SELECT count(*) FROM T").toInt(), inTransaction ? 0 : 1);
        QCOMPARE(other->scalar("SELECT count(*) FROM T WHERE A = 2").toInt(), inTransaction ? 0 : 1);
        QCOMPARE(writeLands(db(), *other), QString());
        QVERIFY(db().transaction());
        QVERIFY(!db().exec("INSERT INTO T VALUES (4)"));
        QVERIFY(db().commit());
        QCOMPARE(other->scalar("SELECT count(*) FROM T WHERE A = 4").toInt(), 1);
    }

    void datetimesAreLocalToTheSecond()
    {
        db().exec(QStringLiteral("CREATE TABLE T (D %1)").arg(db().dialect().typeName(ColumnKind::DateTime)));
        const QDateTime bound(QDate(2010, 1, 27), QTime(13, 5, 9, 456));
        db().exec("INSERT INTO T VALUES (?)", {bound});
        db().exec("INSERT INTO T VALUES ('2010-01-27 13:05:10')");
        db().exec("INSERT INTO T VALUES (?)", {QDate(2010, 1, 28)});
        // Bound and literal values compare and order as one kind.
        QCOMPARE(db().scalar("SELECT count(*) FROM T WHERE D >= ? AND D < '2010-01-27 13:05:10'",
                             {QDateTime(QDate(2010, 1, 27), QTime(13, 5, 9))}).toInt(), 1);
        QStringList seen;
        QSqlQuery q = db().query("SELECT D FROM T ORDER BY D DESC");
        while (q.next())
            seen << dbDateTime(q.value(0)).toString("yyyy-MM-dd HH:mm:ss");
        QCOMPARE(seen, (QStringList{"2010-01-28 00:00:00", "2010-01-27 13:05:10", "2010-01-27 13:05:09"}));
        // getdate() is the local time now, in whole seconds, however long the statement took.
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = dbDateTime(db().scalar("SELECT getdate()"));
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(now.isValid());
        QVERIFY2(before.addMSecs(-before.time().msec()) <= now && now <= after.addSecs(1),
                 qPrintable(now.toString(Qt::ISODate)));
        QCOMPARE(now.time().msec(), 0);
    }

    void dateFunctionsAgree_data()
    {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        QTest::newRow("year") << "yearof('2024-02-29 10:11:12')" << "2024";
        QTest::newRow("month") << "monthof('2024-02-29 10:11:12')" << "2";
        QTest::newRow("day") << "dayof('2024-02-29 10:11:12')" << "29";
        QTest::newRow("hour") << "hourof('2024-02-29 10:11:12')" << "10";
        QTest::newRow("iso week at new year") << "isoweekof('2021-01-03 00:00:00')" << "53";
        QTest::newRow("iso week") << "isoweekof('2024-12-30 00:00:00')" << "1";
        QTest::newRow("weekday sunday") << "weekdayof('2024-03-31 12:00:00')" << "7";
        QTest::newRow("days across midnight") << "daysbetween('2024-01-31 23:59:59', '2024-02-01 00:00:01')" << "1";
        QTest::newRow("days backwards") << "daysbetween('2024-03-01 00:00:00', '2024-02-28 12:00:00')" << "-2";
        QTest::newRow("add days leap") << "adddays('2024-02-28 08:30:00', 2)" << "2024-03-01 08:30:00";
        QTest::newRow("date only") << "dateof('2024-02-28 08:30:00')" << "2024-02-28 00:00:00";
    }
    void dateFunctionsAgree()
    {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        const QVariant v = db().scalar("SELECT " + expr);
        const QString got = v.typeId() == QMetaType::QDateTime || expected.contains(':')
            ? dbDateTime(v).toString("yyyy-MM-dd HH:mm:ss")
            : v.toString();
        QCOMPARE(got, expected);
    }

    void norwegianOrderAndCaseInsensitiveNames()
    {
        db().execBatch("CREATE TABLE P (Navn VARCHAR(50));"
                       "INSERT INTO P VALUES ('Åse'); INSERT INTO P VALUES ('zeta'); INSERT INTO P VALUES ('Æra');"
                       "INSERT INTO P VALUES ('anders'); INSERT INTO P VALUES ('Øyvind'); INSERT INTO P VALUES ('Zoe');"
                       "INSERT INTO P VALUES ('berit'); INSERT INTO P VALUES (NULL)");
        QCOMPARE(column("SELECT Navn FROM P ORDER BY Navn COLLATE nb NULLS FIRST"),
                 (QStringList{"NULL", "anders", "berit", "zeta", "Zoe", "Æra", "Øyvind", "Åse"}));
        QCOMPARE(column("SELECT Navn FROM P WHERE Navn = ? COLLATE nb", {"ÆRA"}), QStringList{"Æra"});
        QCOMPARE(column("SELECT Navn FROM P WHERE Navn LIKE ? ORDER BY Navn COLLATE nb", {"%Ø%"}), QStringList{"Øyvind"});
        QCOMPARE(column("SELECT Navn FROM P WHERE Navn LIKE 'z%' ORDER BY Navn COLLATE nb"), (QStringList{"zeta", "Zoe"}));
        QCOMPARE(column("SELECT lower(Navn) FROM P WHERE upper(Navn) = 'ÅSE'"), QStringList{"åse"});
        // A LIKE inside a string literal is data, not a keyword.
        QCOMPARE(column("SELECT 'i LIKE it'"), QStringList{"i LIKE it"});
    }

    // LIKE as a search uses it, the same on both engines: case-folded, '%' and '_' the only wildcards,
    // a backslash a plain character unless the statement names it the escape. Each pattern is given
    // as a bound value, as a literal and as a chain of them.
    void likeMatchesAlike_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("match");
        QTest::newRow("backslash in name") << "AS\\Bergen" << "as\\b%" << "" << true;
        QTest::newRow("backslash before %") << "a\\bc" << "a\\%" << "" << true;
        QTest::newRow("backslash last") << "C:\\temp\\" << "%\\" << "" << true;
        QTest::newRow("backslash not in name") << "AB" << "A\\B" << "" << false;
        QTest::newRow("named escape") << "a_b" << "a\\_b" << "\\" << true;
        QTest::newRow("named escape, other char") << "axb" << "a\\_b" << "\\" << false;
        QTest::newRow("escaped %") << "100%" << "100!%" << "!" << true;
        QTest::newRow("escaped %, digit") << "1000" << "100!%" << "!" << false;
        QTest::newRow("æøå folded") << "Ærlige Østlandske Åser" << "ærlige ø%Å_ER" << "" << true;
        QTest::newRow("ascii pattern, nordic name") << "Øyvind" << "%VIND" << "" << true;
        QTest::newRow("_ is one char") << "Berg" << "B_rg" << "" << true;
        QTest::newRow("_ is not none") << "Bg" << "B_g" << "" << false;
        QTest::newRow("% may be empty") << "Berg" << "%Berg%" << "" << true;
        QTest::newRow("empty pattern, empty name") << "" << "" << "" << true;
        QTest::newRow("empty pattern") << "a" << "" << "" << false;
        // Twelve runs over sixty letters: trying every split of the name never ends.
        QTest::newRow("many runs, no match") << QString(60, 'a') << QString("%a").repeated(12) + "%b" << "" << false;
        QTest::newRow("many runs, last char") << QString(59, 'a') + "B" << QString("%a").repeated(12) + "%b" << "" << true;
        QTest::newRow("many runs, nordic") << QString(60, QChar(0xE6)) << QString("%Æ").repeated(12) + "%ø" << "" << false;
    }
    void likeMatchesAlike()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(QString, escape);
        QFETCH(bool, match);
        QVERIFY(!db().exec("CREATE TABLE L (Navn VARCHAR(100))"));
        QVERIFY(!db().exec("INSERT INTO L VALUES (?)", {name}));
        QString literal = pattern;
        literal.replace('\'', "''");
        const QString esc = escape.isEmpty() ? QString() : QStringLiteral(" ESCAPE '%1'").arg(escape);
        for (const QString& operand : {QStringLiteral("?"), "'" + literal + "'", QStringLiteral("'' || ?")}) {
            DbError e;
            const QString sql = "SELECT count(*) FROM L WHERE Navn LIKE " + operand + esc;
            const int n = db().scalar(sql, operand.contains('?') ? QVariantList{pattern} : QVariantList{}, &e).toInt();
            QVERIFY2(!e, qPrintable(sql + ": " + e.text));
            QCOMPARE(n == 1, match);
        }
    }

    // Two workstations each read and then write in one transaction, at the same time: both wait their
    // turn and every write lands. A workstation that cannot get the lock is told why.
    void concurrentWritersBothSucceed()
    {
        QVERIFY(!db().exec("CREATE TABLE W (Who INTEGER, Seen INTEGER)"));
        constexpr int rounds = 40;
        QStringList failures[2];
        auto writer = [&](int who) {
            std::unique_ptr<Db> c = edb->connect();
            if (!c) {
                failures[who] << "no connection";
                return;
            }
            for (int i = 0; i < rounds; ++i) {
                if (!c->transaction()) {
                    failures[who] << c->lastError().text;
                    continue;
                }
                DbError e;
                const int seen = c->scalar("SELECT count(*) FROM W", {}, &e).toInt();
                if (!e)
                    e = c->exec("INSERT INTO W (Who, Seen) VALUES (?, ?)", {who, seen});
                if (e) {
                    failures[who] << e.text;
                    c->rollback();
                } else if (!c->commit()) {
                    failures[who] << c->lastError().text;
                }
            }
        };
        std::thread a(writer, 0);
        std::thread b(writer, 1);
        a.join();
        b.join();
        QCOMPARE(failures[0], QStringList());
        QCOMPARE(failures[1], QStringList());
        QCOMPARE(db().scalar("SELECT count(*) FROM W").toInt(), 2 * rounds);

        if (testEngine() != Engine::Sqlite)
            return;
        std::unique_ptr<Db> other = edb->connect();
        QVERIFY(other);
        QVERIFY(!other->exec("PRAGMA busy_timeout = 1"));
        QVERIFY(db().transaction());
        QVERIFY(!other->transaction());
        QVERIFY2(other->lastError().text.startsWith("Databasen er opptatt: en annen arbeidsstasjon skriver i den."),
                 qPrintable(other->lastError().text));
        QVERIFY(db().rollback());
        QVERIFY(other->transaction());
        QVERIFY(other->commit());
    }

    // The functions and the collation the layer keeps in a PostgreSQL database: a set that lost a
    // piece, or one from an older version, is made whole by the next connection.
    void postgresFunctionsRepaired_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a function") << "DROP FUNCTION dayof(timestamp)";
        QTest::newRow("the collation") << "DROP COLLATION nb";
        QTest::newRow("the version") << "DROP FUNCTION vyra_sql_version()";
        QTest::newRow("an older version") << "CREATE OR REPLACE FUNCTION vyra_sql_version() RETURNS integer "
                                             "LANGUAGE sql AS $$ SELECT 0 $$";
    }
    void postgresFunctionsRepaired()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("PostgreSQL only");
        QFETCH(QString, damage);
        QVERIFY(!db().exec(damage));
        const std::unique_ptr<Db> next = edb->connect();
        QVERIFY(next);
        QCOMPARE(extensionsWork(*next), QString());
    }

    // Workstations opening a database that has none of the set, all at the same moment.
    void postgresFunctionsInstalledByConcurrentOpens()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("PostgreSQL only");
        QVERIFY(!db().execBatch("DO $$ DECLARE f regprocedure; BEGIN FOR f IN SELECT oid::regprocedure FROM pg_proc "
                                "WHERE pronamespace = current_schema()::regnamespace LOOP "
                                "EXECUTE 'DROP FUNCTION ' || f; END LOOP; END $$;"
                                "DROP COLLATION nb"));
        constexpr int workstations = 8;
        std::latch start(workstations);
        QStringList results[workstations];
        std::vector<std::thread> threads;
        for (int i = 0; i < workstations; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                QString why;
                std::unique_ptr<Db> c = Db::open(edb->params(), &why);
                results[i] << (c ? extensionsWork(*c) : why);
            });
        }
        for (std::thread& th : threads)
            th.join();
        for (const QStringList& r : results)
            QCOMPARE(r, QStringList{QString()});
    }

    void nullsOrderAsWritten_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("rows");
        // Each ordering spelled out, so that an engine's own place for NULL never decides.
        QTest::newRow("ascending, nulls first") << "A NULLS FIRST" << QStringList{"NULL", "1", "2"};
        QTest::newRow("ascending, nulls last") << "A ASC NULLS LAST" << QStringList{"1", "2", "NULL"};
        QTest::newRow("descending, nulls first") << "A DESC NULLS FIRST" << QStringList{"NULL", "2", "1"};
        QTest::newRow("descending, nulls last") << "A DESC NULLS LAST" << QStringList{"2", "1", "NULL"};
        QTest::newRow("text, nulls first") << "T COLLATE nb NULLS FIRST" << QStringList{"NULL", "1", "2"};
        QTest::newRow("text, nulls last") << "T COLLATE nb NULLS LAST" << QStringList{"1", "2", "NULL"};
        QTest::newRow("text descending, nulls first") << "T COLLATE nb DESC NULLS FIRST" << QStringList{"NULL", "2", "1"};
        QTest::newRow("text descending, nulls last") << "T COLLATE nb DESC NULLS LAST" << QStringList{"2", "1", "NULL"};
    }
    void nullsOrderAsWritten()
    {
        QFETCH(QString, order);
        QFETCH(QStringList, rows);
        QVERIFY(!db().execBatch("CREATE TABLE N (A INTEGER, T VARCHAR(10)); INSERT INTO N VALUES (2, 'Ø');"
                                "INSERT INTO N VALUES (NULL, NULL); INSERT INTO N VALUES (1, 'b')"));
        QCOMPARE(column("SELECT A FROM N ORDER BY " + order), rows);
    }

    void likeFoldsCaseAtTheEndsOfTheLetters_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("A and Z") << "AZ" << "az" << true;
        QTest::newRow("a and z in the pattern") << "az" << "AZ" << true;
        // The signs beside A-Z and a-z lie 32 apart as the letters do, but are no letters.
        QTest::newRow("before A") << "@" << "`" << false;
        QTest::newRow("after Z") << "[" << "{" << false;
        QTest::newRow("before a") << "`" << "@" << false;
        QTest::newRow("after z") << "{" << "[" << false;
        QTest::newRow("Æ Ø Å") << "ÆØÅ" << "æøå" << true;
        QTest::newRow("æ ø å in the pattern") << "æøå" << "ÆØÅ" << true;
        QTest::newRow("Æ among ASCII") << "xÆ" << "X_" << true;
    }
    void likeFoldsCaseAtTheEndsOfTheLetters()
    {
        QFETCH(QString, value);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(db().scalar("SELECT CASE WHEN ? LIKE ? THEN 1 ELSE 0 END", {value, pattern}).toInt(), match ? 1 : 0);
        // lower and upper fold the same letters and leave their neighbours.
        QCOMPARE(db().scalar("SELECT lower(?)", {value}).toString(), value.toLower());
        QCOMPARE(db().scalar("SELECT upper(?)", {value}).toString(), value.toUpper());
    }

    void newIdsOfTablesWithNordicNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("spelled");  // as an insert may spell it
        QTest::newRow("Æ") << "Ærend" << "ÆREND";
        QTest::newRow("Ø") << "Økt" << "økt";
        QTest::newRow("Å") << "Årsak" << "åRSAK";
    }
    void newIdsOfTablesWithNordicNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, spelled);
        QVERIFY(!db().exec(QStringLiteral("CREATE TABLE %1 (%2, Navn %3)")
                               .arg(table, db().dialect().identityKeyColumn("ID", "PrimaryKey_" + table),
                                    db().dialect().typeName(ColumnKind::VarChar, 20))));
        DbError e;
        QCOMPARE(db().insertAndGetId(QStringLiteral("INSERT INTO %1 (Navn) VALUES (?)").arg(table), {"første"}, &e), 1);
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(db().insertAndGetId(QStringLiteral("INSERT INTO %1 (Navn) VALUES (?)").arg(spelled), {"andre"}, &e), 2);
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(column(QStringLiteral("SELECT Navn FROM %1 WHERE ID = 2").arg(table)), QStringList{"andre"});
    }

    void nordicIdentifiersFoldCase()
    {
        QVERIFY(!db().exec("CREATE TABLE Ærend (ÅrligSK INTEGER, Område VARCHAR(20))"));
        QVERIFY(!db().exec("INSERT INTO ærend (årligsk, OMRÅDE) VALUES (?, ?)", {5, "Øst"}));
        QCOMPARE(db().scalar("SELECT ÅRLIGSK FROM ÆREND WHERE område = ?", {"Øst"}).toInt(), 5);
        QSqlQuery q = db().query("SELECT ÅrligSK, Område FROM Ærend");
        QVERIFY(q.next());
        QCOMPARE(q.value("ÅrligSK").toInt(), 5);
        QCOMPARE(q.value("område").toString(), "Øst");
        // Quoted names and literals keep their letters.
        QCOMPARE(db().scalar("SELECT 'ÅÆØ'").toString(), "ÅÆØ");
        QVERIFY(db().tableExists("ÆREND"));
        const auto col = db().column("ærend", "årligSK");
        QVERIFY(col.has_value());
        QCOMPARE(col->kind, ColumnKind::Integer);
        const auto area = db().column("Ærend", "Område");
        QCOMPARE(area->kind, ColumnKind::VarChar);
        QCOMPARE(area->length, 20);
    }

    // A whole column of keys in the statement's order, and a failure told as any statement's.
    void intColumnKeepsTheOrder()
    {
        QVERIFY(!db().exec("CREATE TABLE N (ID INTEGER, Navn VARCHAR(20))"));
        for (const auto& [id, navn] : QList<std::pair<int, QString>>{{3, "Øyvind"}, {1, "zeta"}, {2, "Anders"}, {4, "Åse"}})
            QVERIFY(!db().exec("INSERT INTO N (ID, Navn) VALUES (?, ?)", {id, navn}));
        DbError e;
        QCOMPARE(db().intColumn("SELECT ID FROM N ORDER BY Navn COLLATE nb", &e), (QVector<int>{2, 1, 3, 4}));
        QVERIFY(!e);
        QCOMPARE(db().intColumn("SELECT ID FROM N WHERE ID > 9", &e), QVector<int>{});
        QVERIFY(!e);
        // A NULL reads as 0, a wide integer as its value.
        QCOMPARE(db().intColumn("SELECT CAST(NULL AS INTEGER) UNION ALL SELECT CAST(ID AS BIGINT) FROM N WHERE ID = 4", &e),
                 (QVector<int>{0, 4}));
        QVERIFY(!e);
        QCOMPARE(db().intColumn("SELECT ID FROM Mangler", &e), QVector<int>{});
        QVERIFY(e);
        const DbError viaQuery = db().query("SELECT ID FROM Mangler").error();
        QCOMPARE(e.number, viaQuery.number);
        QCOMPARE(e.text, viaQuery.text);
    }

    // A list read whole holds the names and values a query gives, row after row: on PostgreSQL in
    // binary, and a column of a type it does not read so the ordinary way. A failure is told as a
    // query's.
    void readAllReadsAsQueryReads_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("cells");  // "NULL" for a NULL
        QTest::addColumn<bool>("inTransaction");
        const QStringList idNavn{"Id", "Navn"};
        QTest::newRow("integers and texts in the statement's order")
            << R"(SELECT ID AS "Id", Navn AS "Navn" FROM N WHERE Navn IS NOT NULL ORDER BY Navn COLLATE nb)"
            << QVariantList() << idNavn << QStringList{"2", "Anders", "1", "zeta", "3", "Øyvind", "4", "Åse"} << false;
        QTest::newRow("a NULL text, a wide integer and a bound value")
            << R"(SELECT ID AS "Id", Navn AS "Navn", CAST(ID AS BIGINT) * 3000000000 AS "Stor" FROM N WHERE ID >= ? ORDER BY ID)"
            << QVariantList{4} << QStringList{"Id", "Navn", "Stor"}
            << QStringList{"4", "Åse", "12000000000", "5", "NULL", "15000000000"} << false;
        QTest::newRow("a column of a type read the ordinary way")
            << R"(SELECT ID AS "Id", 1.5 AS "Halv" FROM N WHERE Navn = ?)" << QVariantList{"Åse"}
            << QStringList{"Id", "Halv"} << QStringList{"4", "1.5"} << false;
        QTest::newRow("no rows") << R"(SELECT ID AS "Id", Navn AS "Navn" FROM N WHERE ID > 9)" << QVariantList() << idNavn
                                 << QStringList() << false;
        QTest::newRow("a failed read") << "SELECT ID FROM Mangler" << QVariantList() << QStringList() << QStringList() << false;
        QTest::newRow("a failed read in a transaction")
            << "SELECT ID FROM Mangler" << QVariantList() << QStringList() << QStringList() << true;
    }

    void readAllReadsAsQueryReads()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, cells);
        QFETCH(bool, inTransaction);
        QVERIFY(!db().exec("CREATE TABLE N (ID INTEGER, Navn VARCHAR(20))"));
        for (const auto& [id, navn] : QList<std::pair<int, QVariant>>{
                 {3, "Øyvind"}, {1, "zeta"}, {2, "Anders"}, {4, "Åse"}, {5, QVariant()}})
            QVERIFY(!db().exec("INSERT INTO N (ID, Navn) VALUES (?, ?)", {id, navn}));
        const DbError viaQuery = db().query(sql, params).error();
        DbError e{-2, "not read"};
        // Told as its own failure, not as the failed transaction's refusal of any statement after.
        if (inTransaction)
            QVERIFY(db().transaction());
        const DbTable t = readAll(db(), sql, params, &e);
        if (inTransaction) {
            QVERIFY(db().rollback());
            QVERIFY2(e.text.contains("mangler", Qt::CaseInsensitive), qPrintable(e.text));
            QVERIFY(e.number != 0);
        } else {
            QCOMPARE(e.text, viaQuery.text);
            QCOMPARE(e.number, viaQuery.number);
        }
        QCOMPARE(t.columns, columns);
        QStringList read;
        for (const QVariant& v : t.values)
            read << (v.isNull() ? QString("NULL") : v.toString());
        QCOMPARE(read, cells);
        QCOMPARE(t.rows(), columns.isEmpty() ? 0 : int(cells.size() / columns.size()));
    }

    // PostgreSQL reads a table's columns from its catalogue: as information_schema lists them, for
    // every kind of column, a key, a column that takes no NULL, a dropped column, and a view.
    void columnsAsTheSchemaViewListsThem_data()
    {
        QTest::addColumn<QString>("relation");
        QTest::newRow("table") << "Ærend";
        QTest::newRow("view") << "ÆrendSyn";
    }
    void columnsAsTheSchemaViewListsThem()
    {
        QFETCH(QString, relation);
        if (db().engine() != Engine::Postgres)
            QSKIP("PostgreSQL only: SQLite has its own table_info");
        const Dialect& d = db().dialect();
        QStringList defs{d.identityKeyColumn(QStringLiteral("ID"), QStringLiteral("PK_Ærend")),
                         QStringLiteral("Borte INTEGER")};
        for (ColumnKind k : {ColumnKind::Integer, ColumnKind::SmallInt, ColumnKind::Real, ColumnKind::VarChar,
                             ColumnKind::Text, ColumnKind::DateTime, ColumnKind::Blob})
            defs << QStringLiteral("K%1 %2").arg(int(k)).arg(d.typeName(k, 30));
        defs << QStringLiteral("Påkrevd %1 NOT NULL").arg(d.typeName(ColumnKind::VarChar, 7));
        QVERIFY(!db().exec(QStringLiteral("CREATE TABLE Ærend (%1)").arg(defs.join(QStringLiteral(", ")))));
        QVERIFY(!db().exec(QStringLiteral("ALTER TABLE Ærend DROP COLUMN Borte")));
        QVERIFY(!db().exec(QStringLiteral("CREATE VIEW ÆrendSyn AS SELECT ID, K3, Påkrevd FROM Ærend")));
        QStringList expected;
        QSqlQuery q = db().query(QStringLiteral("SELECT column_name, data_type, character_maximum_length, is_nullable "
                                                "FROM information_schema.columns WHERE table_schema = current_schema() "
                                                "AND table_name = ? ORDER BY ordinal_position"),
                                 {db().catalogName(relation)});
        while (q.next())
            expected << QStringLiteral("%1 %2 %3 %4")
                            .arg(q.value(0).toString())
                            .arg(int(d.kindOf(q.value(1).toString(), nullptr)))
                            .arg(q.value(2).toInt())
                            .arg(q.value(3).toString() == QLatin1String("YES"));
        QStringList got;
        for (const ColumnInfo& c : db().columns(relation))
            got << QStringLiteral("%1 %2 %3 %4").arg(c.name).arg(int(c.kind)).arg(c.length).arg(c.nullable);
        QCOMPARE(got.size(), relation == QStringLiteral("Ærend") ? 9 : 3);
        QCOMPARE(got, expected);
    }

    // A read's rows are held packed once its statement has run: every value comes back as the driver
    // gives it, its type and a NULL's type included, in each row of a read longer than one pack and
    // on both sides of where one pack ends and the next begins.
    void heldRowsGiveTheDriversValues_data()
    {
        QTest::addColumn<QString>("column");
        for (const char* c : {"Tall", "Stor", "Liten", "Desimal", "Navn", "Tekst", "Tid", "Data"})
            QTest::newRow(c) << QString::fromLatin1(c);
    }

    void heldRowsGiveTheDriversValues()
    {
        QFETCH(QString, column);
        const Dialect& d = db().dialect();
        QVERIFY(!db().exec(QStringLiteral("CREATE TABLE H (ID INTEGER, Tall %1, Stor %2, Liten %3, Desimal %4, Navn %5, "
                                          "Tekst %6, Tid %7, Data %8)")
                               .arg(d.typeName(ColumnKind::Integer), QStringLiteral("BIGINT"),
                                    d.typeName(ColumnKind::SmallInt), d.typeName(ColumnKind::Real),
                                    d.typeName(ColumnKind::VarChar, 40), d.typeName(ColumnKind::Text),
                                    d.typeName(ColumnKind::DateTime), d.typeName(ColumnKind::Blob))));
        // Texts of Latin-1 and beyond it, empty ones and NULLs; every seventh row all NULL.
        const QStringList texts{"Ærlig Øst på Å", "", "€ 20 ☃", QString::fromUtf8("smil \xF0\x9F\x98\x80"), "zeta"};
        // Decimals that a float does not keep, among the quarters that it does: a price, a tenth,
        // the smallest amount, a half that rounds either way, and the largest amount of money that
        // keeps its hundredths (15 digits), both signs.
        const QList<double> decimals{1234567.89, 0.1, 0.01, 2.675, 9999999999999.99, -9999999999999.99};
        constexpr int kRows = 1100;
        QVERIFY(db().transaction());
        for (int i = 0; i < kRows; ++i) {
            QVariantList v{i};
            if (i % 7 == 3) {
                for (int c = 0; c < 8; ++c)
                    v << QVariant();
            } else {
                v << i * 3 << qlonglong(i) * 3000000000LL << i % 100
                  << (i % 5 == 1 ? decimals.at(i / 5 % decimals.size()) : i * 0.25) << texts.at(i % texts.size())
                  << texts.at((i + 2) % texts.size()).repeated(i % 4) << QDateTime(QDate(2024, 2, 28), QTime(12, i % 60))
                  << QByteArray(i % 5, char(i));
            }
            const DbError e = db().exec("INSERT INTO H (ID, Tall, Stor, Liten, Desimal, Navn, Tekst, Tid, Data) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                        v);
            QVERIFY2(!e, qPrintable(QStringLiteral("%1: %2").arg(e.number).arg(e.text)));
        }
        QVERIFY(db().commit());
        const QString sql = QStringLiteral("SELECT ID, %1 FROM H ORDER BY ID").arg(column);

        // The driver's own values, read as it hands them out row by row.
        QVariantList driver;
        {
            QSqlQuery q(db().qdb());
            q.setForwardOnly(true);
            QVERIFY(q.exec(db().translate(sql)));
            while (q.next())
                driver << q.value(1);
        }
        QCOMPARE(driver.size(), kRows);
        DbRows q = db().query(sql);
        QVERIFY(!q.failed());
        QCOMPARE(q.record().fieldName(1).toLower(), column.toLower());
        int row = 0;
        while (q.next()) {
            const QVariant v = q.value(1);
            const QVariant& want = driver.at(row);
            QVERIFY2(v.typeId() == want.typeId() && v.isNull() == want.isNull() && v == want,
                     qPrintable(QStringLiteral("row %1: %2 (%3) for %4 (%5)")
                                    .arg(row)
                                    .arg(v.toString(), v.typeName() ? v.typeName() : "-", want.toString(),
                                         want.typeName() ? want.typeName() : "-")));
            QCOMPARE(q.isNull(1), want.isNull());
            QCOMPARE(q.value(0).toInt(), row);
            ++row;
        }
        QCOMPARE(row, kRows);
        QVERIFY(!q.lastError().isValid());
    }

    // A read's rows go as it is walked past them: a read not yet walked starts again from its first
    // row, as the export to a file does, and one walked past its first pack cannot go back.
    void heldRowsWalkedPastAreGivenUp()
    {
        QVERIFY(!db().exec("CREATE TABLE H (ID INTEGER)"));
        QVERIFY(db().transaction());
        for (int i = 0; i < 600; ++i)
            QVERIFY(!db().exec("INSERT INTO H (ID) VALUES (?)", {i}));
        QVERIFY(db().commit());
        DbRows q = db().query("SELECT ID FROM H ORDER BY ID");
        QVERIFY(q.first());
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(q.seek(511));
        QVERIFY(q.first());
        QVERIFY(q.seek(512));
        QCOMPARE(q.value(0).toInt(), 512);
        QVERIFY(!q.first());
        QVERIFY(q.seek(599));
        QCOMPARE(q.value(0).toInt(), 599);
        QVERIFY(!q.next());
    }

    void blobsRoundTrip()
    {
        db().exec(QStringLiteral("CREATE TABLE B (Data %1)").arg(db().dialect().typeName(ColumnKind::Blob)));
        QByteArray bytes;
        for (int i = 0; i < 70000; ++i)
            bytes.append(char(i * 7));
        QVERIFY(!db().exec("INSERT INTO B VALUES (?)", {bytes}));
        QCOMPARE(db().scalar("SELECT Data FROM B").toByteArray(), bytes);
    }
};

QTEST_MAIN(TstDb)
#include "tst_db.moc"
