#include "support/ProgramDb.h"

#include "startup/NewDatabase.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace vyra::test {

namespace {

// The newest schema is built once per test program and copied for every ProgramDatabase: the
// whole ladder takes seconds on PostgreSQL, a copy a fraction of one.
struct SchemaTemplate {
    QString source;  // file (SQLite) or database name (PostgreSQL)
    QString error;
    QTemporaryDir dir;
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

SchemaTemplate* buildTemplate()
{
    auto* r = new SchemaTemplate;
    DbParams p;
    if (testEngine() == Engine::Sqlite) {
        p.engine = Engine::Sqlite;
        p.file = r->dir.filePath(QStringLiteral("template.db"));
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

// One template per engine: a program (a benchmark) may make databases on both.
SchemaTemplate& schemaTemplate()
{
    static SchemaTemplate* sqlite = nullptr;
    static SchemaTemplate* postgres = nullptr;
    SchemaTemplate*& t = testEngine() == Engine::Sqlite ? sqlite : postgres;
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

ProgramDatabase::ProgramDatabase()
    : TestDatabase(templateSource())
{
    if (!schemaTemplate().error.isEmpty())
        m_schemaError = schemaTemplate().error;
    else if (!ok())
        m_schemaError = error();
}

}  // namespace vyra::test
