#include "support/ProgramDb.h"
#include "support/SharedTemplate.h"

#include "startup/NewDatabase.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

namespace vyra::test {

namespace {

// The newest schema is built once per test program and copied for every ProgramDatabase: the
// whole ladder takes seconds on PostgreSQL, a copy a fraction of one.
struct SchemaTemplate {
    QString source;  // file (SQLite) or database name (PostgreSQL)
    QString error;
    std::unique_ptr<QTemporaryDir> dir;  // of a file the program built itself
};

QString buildSchema(const DbParams& params)
{
    std::unique_ptr<Db> db = Db::open(params);
    if (!db)
        return QStringLiteral("cannot open the schema template");
    if (DbError e = createProgramDatabaseTables(*db))
        return e.text;
    QString error;
    UpdateSchema(*db, 0, &error);
    return error;
}

// The PostgreSQL template's name, for the clean-up when the program ends.
QString& postgresTemplateName()
{
    static QString name;
    return name;
}

std::unique_ptr<SchemaTemplate> buildTemplate()
{
    auto r = std::make_unique<SchemaTemplate>();
    DbParams p;
    if (testEngine() == Engine::Sqlite) {
        r->dir = std::make_unique<QTemporaryDir>();
        p.engine = Engine::Sqlite;
        p.file = r->dir->filePath(QStringLiteral("template.db"));
        p.createIfMissing = true;
    } else {
        p = postgresServerParams();
        p.database = QStringLiteral("vyra_tpl_%1_%2")
                         .arg(QCoreApplication::applicationPid())
                         .arg(QRandomGenerator::global()->generate() % 100000000);
        if (DbError e = execOnServer(postgresServerParams(), QStringLiteral("CREATE DATABASE ") + p.database)) {
            r->error = e.text;
            return r;
        }
        postgresTemplateName() = p.database;
        qAddPostRoutine([] {
            execOnServer(postgresServerParams(),
                         QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(postgresTemplateName()));
        });
    }
    r->error = buildSchema(p);
    r->source = p.engine == Engine::Sqlite ? p.file : p.database;
    return r;
}

// The file in the shared template folder that names the template of the engine the test runs for.
QString sharedMarker(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("program-%1.template").arg(testEngineName()));
}

// The server a PostgreSQL template lives on: a marker left by a run on another server is stale.
QString serverText()
{
    return testEngine() == Engine::Postgres ? qEnvironmentVariable("VYRA_TEST_PG") : QStringLiteral("sqlite");
}

// The template the ctest run built before its tests (vyra-test-template), when there is one for
// this engine and server: then no test program builds the schema on its own.
std::unique_ptr<SchemaTemplate> sharedTemplate()
{
    const QString folder = qEnvironmentVariable("VYRA_TEST_TEMPLATES");
    if (folder.isEmpty())
        return nullptr;
    QFile marker(sharedMarker(folder));
    if (!marker.open(QIODevice::ReadOnly))
        return nullptr;
    const QStringList lines = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'));
    if (lines.size() < 2 || lines.at(0) != serverText() || lines.at(1).isEmpty())
        return nullptr;
    auto r = std::make_unique<SchemaTemplate>();
    r->source = lines.at(1);
    return r;
}

// One template per engine: a program (a benchmark) may make databases on both. Released at the
// program's end, so that the folder of a template file goes with it.
SchemaTemplate& schemaTemplate()
{
    static std::unique_ptr<SchemaTemplate> sqlite;
    static std::unique_ptr<SchemaTemplate> postgres;
    std::unique_ptr<SchemaTemplate>& t = testEngine() == Engine::Sqlite ? sqlite : postgres;
    if (!t)
        t = sharedTemplate();
    if (!t)
        t = buildTemplate();
    return *t;
}

// Built before the TestDatabase base, which copies it.
QString templateSource()
{
    return schemaTemplate().error.isEmpty() ? schemaTemplate().source : QString();
}

}  // namespace

QString buildSharedTemplate(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot make %1").arg(folder);
    const QString markerPath = sharedMarker(folder);
    // The previous run's template goes first: its schema may be older than this build's.
    QFile old(markerPath);
    if (old.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'));
        old.close();
        QFile::remove(markerPath);
        if (lines.size() >= 2 && lines.at(0) == serverText()) {
            if (testEngine() == Engine::Postgres)
                execOnServer(postgresServerParams(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(lines.at(1)));
            else
                QFile::remove(lines.at(1));
        }
    }
    DbParams p;
    if (testEngine() == Engine::Sqlite) {
        p.engine = Engine::Sqlite;
        p.file = QDir(folder).filePath(QStringLiteral("program-%1.db").arg(QCoreApplication::applicationPid()));
        p.createIfMissing = true;
        QFile::remove(p.file);
    } else {
        p = postgresServerParams();
        p.database = QStringLiteral("vyra_tpl_shared_%1").arg(QCoreApplication::applicationPid());
        execOnServer(postgresServerParams(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(p.database));
        if (DbError e = execOnServer(postgresServerParams(), QStringLiteral("CREATE DATABASE ") + p.database))
            return e.text;
    }
    if (const QString error = buildSchema(p); !error.isEmpty())
        return error;
    // SQLite's write-ahead log folds into the file when its last connection closes, so the file
    // alone is the whole template by now. The marker is written last: a test that finds it finds
    // the template whole.
    const QString source = p.engine == Engine::Sqlite ? p.file : p.database;
    QSaveFile marker(markerPath);
    if (!marker.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(markerPath);
    marker.write((serverText() + QLatin1Char('\n') + source + QLatin1Char('\n')).toUtf8());
    return marker.commit() ? QString() : QStringLiteral("cannot write %1").arg(markerPath);
}

ProgramDatabase::ProgramDatabase()
    : TestDatabase(templateSource())
{
    if (!schemaTemplate().error.isEmpty())
        m_schemaError = schemaTemplate().error;
    else if (!ok())
        m_schemaError = error();
}

}  // namespace vyra::test
