// A new program database: a file in the chosen folder on SQLite, a database on the PostgreSQL
// server, each with SchemaVersion and JOXIDTBL only; a typed name never leaves its place.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "startup/NewDatabase.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"
#include "support/Doubles.h"
#include "support/PgServers.h"
#include "support/TestDb.h"

#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Creates new program databases through CreateSQLDB on the engine that testEngine names, and
// checks both what is made and what the user is told when the attempt is refused. Before each
// test, init sets up a fresh message recorder and a temporary root whose "data" subfolder is the
// server's folder; cleanup then drops the PostgreSQL databases listed in made. A test that uses
// the shared PostgreSQL server must therefore list a name there before it tries to create it.
// Results are read from the returned parameters, from DatabaseExists and from the texts collected
// in ts. Tests bound to one engine skip themselves on the other.
class TstNewDatabase : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;
    // Sits one level above the server's folder, so that a file landing outside that folder can be
    // seen here. The directory is deleted together with this object.
    std::unique_ptr<QTemporaryDir> root;
    DatabaseServer server;
    // Names for cleanup to drop. They are added before the attempt, because a failing QVERIFY
    // returns from the test at once and nothing after it would run.
    QStringList made;

    // Builds the message the user should see. Both arguments are filled in one pass, so a "%2"
    // inside a typed name stays as it is; two chained arg calls would put the suffix there.
    static QString failed(const QString& name, const QString& suffix = {})
    {
        return QStringLiteral("Kunne ikke opprette database %1 på server SERVER%2").arg(name, suffix);
    }

private slots:
    void init()
    {
        ts = std::make_unique<TestState>();
        root = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(root->path()).mkdir("data"));
        server.engine = testEngine();
        server.folder = root->filePath("data");
        if (server.engine == Engine::Postgres)
            server.server = postgresServerParams();
    }
    void cleanup()
    {
        // FORCE ends sessions still connected to the database, which would otherwise make the drop
        // fail. IF EXISTS covers names that were refused and never became a database, and the
        // result is not looked at.
        if (server.engine == Engine::Postgres)
            for (const QString& n : made)
                execOnServer(server.server, "DROP DATABASE IF EXISTS " + quoteIdentifier(n) + " WITH (FORCE)");
        // One object runs all the tests, so names left here would be dropped again after the next
        // one.
        made.clear();
        root.reset();
        ts.reset();
    }

    void createsMarkedDatabaseReadyForTheSchema()
    {
        // The process id keeps test runs apart when several use the same PostgreSQL server. The
        // SQLite name needs none, since its folder is temporary.
        const QString suffix = QString::number(QCoreApplication::applicationPid());
        // Quotes and statement text stay part of the name.
        const QString name = server.engine == Engine::Sqlite ? QStringLiteral("Ny base")
                                                              : QStringLiteral("Ny \"base\"; DROP %1").arg(suffix);
        made << name;
        QStringList waits;
        int removed = 0;
        DbParams created;
        // The two callbacks stand in for the wait window: the first takes the text to show, the
        // second takes it away. One text and one removal mean that the window does not stay up
        // after success.
        QVERIFY(CreateSQLDB(server, "SERVER", name, &created,
                            SchemaWait{[&](const QString& s) { waits << s; }, [&] { ++removed; }}));
        QCOMPARE(waits, QStringList{"Oppretter database!"});
        QCOMPARE(removed, 1);
        QVERIFY(ts->messages->texts().isEmpty());
        // Looked up in capitals to show that a name is found whatever its case.
        QVERIFY(DatabaseExists(server, name.toUpper()));
        // On SQLite the blank becomes an underscore in the file name, "Ny base" giving Ny_base.db;
        // on PostgreSQL the database carries the name exactly as typed, quotes and semicolon
        // included.
        if (server.engine == Engine::Sqlite)
            QCOMPARE(created.file, QDir(server.folder).filePath("Ny_base.db"));
        else
            QCOMPARE(created.database, name);

        std::unique_ptr<Db> db = Db::open(created);
        QVERIFY(db);
        QStringList tables = db->tables();
        // Lower case comes before the sort, so that neither the order nor the comparison depends
        // on how an engine writes table names.
        for (QString& t : tables)
            t = t.toLower();
        tables.sort();
        QCOMPARE(tables, (QStringList{"joxidtbl", "schemaversion"}));
        QVERIFY(TableExists(*db, "JOXIDTBL"));
        // The SchemaVersion table exists but records no step yet, which reads as 0. The upgrade
        // below then has 10000 to apply.
        QCOMPARE(recordedSchemaVersion(*db), 0);
        QString error;
        QVERIFY2(UpdateSchema(*db, 10000, &error), qPrintable(error));
        QCOMPARE(recordedSchemaVersion(*db), 10000);
        db.reset();

        // The same name again: refused, with the reason in the user's words.
        QVERIFY(!CreateSQLDB(server, "SERVER", name));
        // The list holds exactly one text, so this also shows that the first, successful creation
        // added no message.
        QCOMPARE(ts->messages->texts(),
                 QStringList{failed(name, ".\r\nÅrsak: Det finnes allerede en database med dette navnet "
                                              + (server.engine == Engine::Sqlite
                                                     ? "i mappen " + QDir::toNativeSeparators(server.folder) + "."
                                                     : QString("på serveren.")))});
    }

    // A server as a minimal installation has it, initialised under the C locale, makes SQL_ASCII
    // databases of its own. The program's database is made in UTF8 all the same, opens, takes the
    // schema and folds Norwegian letters; one made in the server's encoding is refused with the
    // reason, in Norwegian and in the server's words.
    void madeOnAServerUnderTheCLocale()
    {
        if (server.engine != Engine::Postgres)
            QSKIP("the locale of a PostgreSQL server");
        // A separate server is needed because the locale is chosen when a server is initialised
        // and the shared one may have another.
        ExtraPgServer plain(QStringLiteral("--locale=C"));
        QVERIFY2(plain.ok(), qPrintable(plain.error()));
        DatabaseServer there;
        there.engine = Engine::Postgres;
        there.server = plain.params();
        DbParams created;
        QVERIFY2(CreateSQLDB(there, "SERVER", QStringLiteral("Prøvefirma"), &created),
                 qPrintable(ts->messages->texts().join('|')));
        {
            DbError e;
            std::unique_ptr<Db> db = Db::open(created, e);
            QVERIFY2(db, qPrintable(e.text));
            QString error;
            QVERIFY2(UpdateSchema(*db, 10000, &error), qPrintable(error));
            // The encoding alone would not be enough: under the C locale lower() changes only
            // ASCII letters and would leave "Æ", "Ø" and "Å" as they are. The next two checks
            // cover lower() and ILIKE with such letters.
            QCOMPARE(db->scalar("SHOW server_encoding").toString(), "UTF8");
            QCOMPARE(db->scalar("SELECT lower('ÆRA ØYVIND ÅSE')").toString(), "æra øyvind åse");
            QVERIFY(db->scalar("SELECT 'Øyvind' ILIKE 'øy%'").toBool());
        }
        // The call returns an error object, so the negation means that it succeeded. With no
        // encoding named, the new database takes the one of the server's template, here SQL_ASCII.
        QVERIFY(!execOnServer(plain.params(), "CREATE DATABASE gammel"));
        DbParams old = plain.params();
        old.database = "gammel";
        DbError why;
        QVERIFY(!Db::open(old, why));
        QVERIFY2(why.text.startsWith("VYRA kan ikke bruke databasen gammel, som har tegnsettet SQL_ASCII (VYRA trenger "
                                     "UTF8). Serveren svarte: "),
                 qPrintable(why.text));
        // Looks for a word from the server's own answer, to be sure that the answer follows the
        // program's sentence.
        QVERIFY2(why.text.contains("encoding"), qPrintable(why.text));
    }

    // The making stops after the server has made the database (a login whose search path names
    // no schema can create nothing in it): the database goes again, the user hears the server's
    // reason, and the same name can be made at once.
    void aDatabaseMadeHalfWayIsRemoved()
    {
        if (server.engine != Engine::Postgres)
            QSKIP("a PostgreSQL login's settings");
        const QString name = QStringLiteral("halvveis_%1").arg(QCoreApplication::applicationPid());
        made << name;
        {
            PgLogin maker("vyra_maker", "CREATEDB");
            QVERIFY2(maker.ok(), qPrintable(maker.error()));
            // A role's setting applies to sessions opened afterwards. CREATE DATABASE does not
            // depend on the search path and succeeds, while a CREATE TABLE without a schema name
            // then finds nowhere to put the table.
            QVERIFY(!execOnServer(server.server, "ALTER ROLE " + maker.name() + " SET search_path = ingen_slik"));
            DatabaseServer there = server;
            there.server = maker.params();
            QVERIFY(!CreateSQLDB(there, "SERVER", name));
            QCOMPARE(ts->messages->texts().size(), 1);
            const QString text = ts->messages->texts().first();
            QVERIFY2(text.startsWith(failed(name, ".\r\nÅrsak: VYRA kan ikke bruke databasen " + name + ". Serveren svarte: ")),
                     qPrintable(text));
            QVERIFY2(text.contains("no schema has been selected"), qPrintable(text));
            // Asked through the server's ordinary login, so the answer does not depend on the
            // restricted role.
            QVERIFY(!DatabaseExists(server, name));
        }
        // Clears the expected refusal, so that a failure of the second attempt prints only its own
        // messages.
        ts->messages->shown.clear();
        QVERIFY2(CreateSQLDB(server, "SERVER", name), qPrintable(ts->messages->texts().join('|')));
    }

    // The local folder as the user may find it when he asks for a new database in it.
    void localFolderAsFound_data()
    {
        QTest::addColumn<QString>("folder");   // relative to the temporary root
        QTest::addColumn<QString>("reason");   // empty: made
        QTest::newRow("there, empty") << QStringLiteral("data") << QString();
        // Neither "ny" nor "VYRA" exists, so both levels must be created.
        QTest::newRow("not made yet, two levels") << QStringLiteral("ny/VYRA") << QString();
        // The "%1" is filled in by the test, because the temporary root is not known when the rows
        // are built.
        QTest::newRow("under a file") << QStringLiteral("fil/VYRA")
                                      << QStringLiteral("Mappen %1 finnes ikke og kan ikke opprettes.");
    }

    void localFolderAsFound()
    {
        if (server.engine != Engine::Sqlite)
            QSKIP("a local database file");
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        // An ordinary file named "fil" blocks the path "fil/VYRA", since no folder can be made
        // beneath a file. It is there for all rows but matters only to that one.
        QFile file(root->filePath("fil"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Replaces the folder from init for this row only; init sets it back before the next.
        server.folder = root->filePath(folder);
        DbParams created;
        const bool made = CreateSQLDB(server, "SERVER", QStringLiteral("Prøvefirma"), &created);
        if (reason.isEmpty()) {
            QVERIFY2(made, qPrintable(ts->messages->texts().join('|')));
            QVERIFY(ts->messages->texts().isEmpty());
            // The file must lie directly in the requested folder. Both sides are made absolute so
            // that only the place is compared.
            QCOMPARE(QFileInfo(created.file).absolutePath(), QFileInfo(server.folder).absoluteFilePath());
            QVERIFY(DatabaseExists(server, QStringLiteral("Prøvefirma")));
            return;
        }
        QVERIFY(!made);
        QCOMPARE(ts->messages->texts(),
                 QStringList{failed("Prøvefirma", ".\r\nÅrsak: " + reason.arg(QDir::toNativeSeparators(server.folder)))});
        QCOMPARE(ts->messages->shown.constLast().icon, MsgIcon::Critical);
    }

    void badNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("control") << QStringLiteral("a\nb");
        // Qt calls this function before init, so server.engine may not be set yet and the engine
        // is asked for directly.
        if (testEngine() == Engine::Sqlite) {
            QTest::newRow("up") << QStringLiteral("../ute");
            QTest::newRow("dots") << QStringLiteral("..");
            QTest::newRow("absolute") << QStringLiteral("/tmp/ute");
            QTest::newRow("backslash") << QStringLiteral("..\\ute");
            QTest::newRow("hidden") << QStringLiteral(".skjult");
            // 60 letters, a blank and 68 letters make 129 characters.
            QTest::newRow("one over 128") << QString(60, QLatin1Char('a')) + QLatin1Char(' ') + QString(68, QLatin1Char('b'));
        } else {
            QTest::newRow("one byte over 63") << QString(64, QLatin1Char('x'));
            // 62 one-byte letters and a two-byte "ø" make 64 bytes, although the name has only 63
            // characters. A check that counted characters would let it through.
            QTest::newRow("63 letters, one of them two bytes") << QString(62, QLatin1Char('x')) + QStringLiteral("ø");
        }
    }

    void badNames()
    {
        QFETCH(QString, name);
        // Listed although it should be refused, so that a database made by mistake is still
        // dropped.
        made << name;
        QVERIFY(!CreateSQLDB(server, "SERVER", name));
        const QString allowed = server.engine == Engine::Sqlite
            ? QStringLiteral("Navnet må ha 1 til 128 tegn, ikke bare blanke, uten kontrolltegn, \"/\" og \"\\\", "
                             "og kan ikke begynne med \".\".")
            : QStringLiteral("Navnet må ha 1 til 63 tegn (Æ, Ø, Å og andre særtegn teller som to), ikke bare blanke, "
                             "uten kontrolltegn.");
        QCOMPARE(ts->messages->texts(), QStringList{failed(name, ". (Ugyldig navn)\n" + allowed)});
        QCOMPARE(ts->messages->shown.constLast().icon, MsgIcon::Critical);
        // A name such as "../ute" would put its file beside "data", so the root must still hold
        // that folder alone. Hidden entries are included because of names that begin with a dot.
        QCOMPARE(QDir(root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"data"});
        QVERIFY(QDir(server.folder).isEmpty());
        // PostgreSQL cuts a longer identifier to 63 bytes with no more than a notice. Had the 64
        // letters "x" been passed on, a database of 63 would stand here.
        if (server.engine == Engine::Postgres)
            QVERIFY(!DatabaseExists(server, name.left(63)));
    }

    void longestNameIsKeptWhole()
    {
        // SQLite: 128 characters, the file's base name cut to 118; PostgreSQL: 63 bytes, "ø" two of them.
        const QString name = server.engine == Engine::Sqlite
            ? QString(60, QLatin1Char('a')) + QLatin1Char(' ') + QString(67, QLatin1Char('b'))
            : QString(60, QLatin1Char('x')) + QStringLiteral("ø") + QString::number(QCoreApplication::applicationPid() % 10);
        made << name;
        DbParams created;
        QVERIFY2(CreateSQLDB(server, "SERVER", name, &created), qPrintable(ts->messages->texts().join('|')));
        QVERIFY(DatabaseExists(server, name));
        QVERIFY(DatabaseExists(server, name.toUpper()));
        // The blank turned underscore counts towards the cut: 60 + 1 + 57 = 118 characters before
        // ".db", so ten of the 67 letters "b" are gone from the file name.
        if (server.engine == Engine::Sqlite)
            QCOMPARE(QFileInfo(created.file).fileName(),
                     QString(60, QLatin1Char('a')) + QLatin1Char('_') + QString(57, QLatin1Char('b')) + ".db");
        else
            QCOMPARE(created.database, name);
    }
};

// Supplies main and runs the private slots. The moc output is included below because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TstNewDatabase)
#include "tst_newdatabase.moc"
