/*
 * Brings a database up to the newest schema one step at a time, and supplies small builders that
 * describe columns and tables. UpdateSchema reads the highest recorded version, walks the list
 * from allSteps and gives each pending step its own transaction: take the lock, read the version
 * again, apply, write the SchemaVersion row, commit. That row must stay inside the transaction,
 * since it vouches for the changes made there. Errors travel as DbError values that test true on
 * failure. SQLite and PostgreSQL part ways in how the transaction is begun and ended, and
 * PostgreSQL gets a closing round of grants.
 */
#include "schema/SchemaUpgrade.h"

#include "core/AppState.h"
#include "core/db/Db.h"
#include "core/Wait.h"
#include "schema/FirmAccess.h"
#include "schema/SchemaSteps.h"

#include <QCoreApplication>
#include <QSqlError>

namespace vyra {

namespace schema {

// The name is read as UTF-8, so it may hold Norwegian letters; type and default are read as
// Latin-1. A null def becomes a null QString.
ColumnDef col(const char* name, const char* type, int length, bool notNull, const char* def)
{
    return MakeColumn(QString::fromUtf8(name), QString::fromLatin1(type), length, notNull, QString::fromLatin1(def));
}

// NOT NULL comes with a default of 0 here, because a table that already has rows cannot take a NOT
// NULL column without one.
ColumnDef intCol(const QString& name) { return MakeColumn(name, QStringLiteral("integer"), 0, true, QStringLiteral("0")); }
ColumnDef smallCol(const QString& name) { return MakeColumn(name, QStringLiteral("SmallInt"), 0, true, QStringLiteral("0")); }
ColumnDef realCol(const QString& name) { return MakeColumn(name, QStringLiteral("real"), 0, true, QStringLiteral("0")); }
ColumnDef varCol(const QString& name, int length) { return MakeColumn(name, QStringLiteral("varchar"), length); }
ColumnDef nvarCol(const QString& name, int length) { return MakeColumn(name, QStringLiteral("nvarchar"), length); }
// The length and the nullable flag are spelled out because the default text comes after them in
// MakeColumn's arguments.
ColumnDef dateCol(const QString& name, const QString& defaultText)
{
    return MakeColumn(name, QStringLiteral("dateTime"), 0, false, defaultText);
}
ColumnDef textCol(const QString& name) { return MakeColumn(name, QStringLiteral("nText")); }
ColumnDef blobCol(const QString& name) { return MakeColumn(name, QStringLiteral("image")); }
ColumnDef nullIntCol(const QString& name) { return MakeColumn(name, QStringLiteral("integer")); }

// No default text is passed, unlike in intCol: the database numbers the rows itself.
ColumnDef identityCol(const QString& name)
{
    ColumnDef c = MakeColumn(name, QStringLiteral("integer"), 0, true);
    c.identity = true;
    return c;
}

// The key names "ID" outright, so it relies on identityCol() without an argument giving a column
// of that name. columnsAfterId must not bring another one.
TableDef keyedTable(const QString& name, const QList<ColumnDef>& columnsAfterId)
{
    TableDef t;
    t.name = name;
    t.columns << identityCol();
    t.columns += columnsAfterId;
    AddPrimaryKey(t, QStringLiteral("ID"));
    return t;
}

// Stops at the first failure and leaves the columns already added; undoing them is up to the
// transaction around the step. An empty list counts as success.
DbError addColumns(Db& db, const QString& table, const QList<ColumnDef>& columns)
{
    for (const ColumnDef& c : columns)
        if (DbError e = AddColumn(db, table, c))
            return e;
    return {};
}

DbError run(Db& db, const QStringList& statements)
{
    for (const QString& s : statements)
        if (DbError e = db.exec(s))
            return e;
    return {};
}

// A minor of 7 gives "Oppdaterer database til Versjon 1.7!", with any detail on a line of its own
// below.
QString stepText(int minor, const QString& detail)
{
    QString t = QStringLiteral("Oppdaterer database til Versjon 1.%1!").arg(minor);
    if (!detail.isEmpty())
        t += QStringLiteral("\r\n") + detail;
    return t;
}

namespace {

DbError step1_0(const StepContext& c)
{
    if (DbError e = createInitialSchema(c))
        return e;
    return createLiveUpdateTables(c);
}

// The order here is the order of application, and newestSchemaVersion takes the last entry, so a
// new step goes at the end with a higher version than those before it.
QList<SchemaStep> allSteps()
{
    QList<SchemaStep> r{{10000, QStringLiteral("Generer database Versjon 1.0!"), false, step1_0}};
    r += steps1to15();
    r += steps16to31();
    r += steps32to48();
    return r;
}

// One step's transaction, taken so that two workstations never apply the same step: the
// second waits for the first and then finds the step recorded.
bool beginLocked(Db& db, DbError* e)
{
    // IMMEDIATE takes SQLite's write lock at once instead of at the first write, so the version
    // read afterwards cannot be overtaken by another writer.
    if (db.engine() == Engine::Sqlite) {
        *e = db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        return !e->failed();
    }
    // If the driver reports no error text for a failed start, an error is made up here, so that
    // false never comes with a DbError that looks like success.
    if (!db.transaction()) {
        *e = db.lastError();
        if (!e->failed())
            *e = DbError{-1, QStringLiteral("BEGIN")};
        return false;
    }
    *e = db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(1448694337)"));
    // The advisory lock ends with its transaction, so nothing unlocks it by hand. Rolling back
    // here means a caller that gets false has no transaction left to end.
    if (e->failed()) {
        db.rollback();
        return false;
    }
    return true;
}

// Mirrors beginLocked: what a plain statement opened on SQLite is closed by a plain statement, and
// the other engine goes through the connection's own commit.
DbError commitStep(Db& db)
{
    if (db.engine() == Engine::Sqlite)
        return db.exec(QStringLiteral("COMMIT"));
    if (!db.commit())
        return DbError{-1, db.qdb().lastError().text()};
    return {};
}

// The result of the rollback is not looked at, because the caller already holds the error that
// matters. Column knowledge gathered during the step may describe columns that are gone again.
void rollbackStep(Db& db)
{
    if (db.engine() == Engine::Sqlite)
        db.exec(QStringLiteral("ROLLBACK"));
    else
        db.rollback();
    db.forgetColumnCache();
}

}  // namespace

}  // namespace schema

using namespace schema;

QString schemaComment()
{
    return QStringLiteral("Schema updated by %1 v%2.%3 (build %4)")
        .arg(programTitle())
        .arg(programVersionMajor())
        .arg(programVersionMinor())
        .arg(programVersionRevision());
}

DbError LogSchemaVersion(Db& db, int version, const QString& comment)
{
    if (version > 0)
        return db.exec(QStringLiteral("INSERT INTO SchemaVersion (Comment, Version) VALUES (?, ?);"),
                       {comment, version});
    return db.exec(QStringLiteral("INSERT INTO SchemaVersion (Comment) VALUES (?);"), {comment});
}

// MAX over an empty table is NULL, which becomes 0, so every known step is then pending.
int recordedSchemaVersion(Db& db, DbError* err)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(Version) as MaxVersion FROM SchemaVersion;"), {}, err);
    return v.isNull() ? 0 : v.toInt();
}

QList<int> knownSchemaVersions()
{
    QList<int> r;
    for (const SchemaStep& s : allSteps())
        r << s.version;
    return r;
}

// constLast needs a list that is not empty; the 1.0 step in allSteps guarantees that.
int newestSchemaVersion()
{
    return knownSchemaVersions().constLast();
}

bool UpdateSchema(Db& db, int highestStep, QString* error, const SchemaWait& wait)
{
    const StepContext c{db, wait};
    // A step may rewrite a whole table: the user sees the wait and can stop it there.
    const LongWork longWork(db);
    // Does not roll back: where a step's transaction is open, rollbackStep has to run first.
    auto fail = [&](const DbError& e) {
        c.removeMessage();
        if (error)
            *error = e.text;
        return false;
    };
    DbError e;
    const int recorded = recordedSchemaVersion(db, &e);
    if (e)
        return fail(e);
    // Ownership is checked once, at the first pending step, so a user who does not own the tables
    // can still start on a database that is up to date.
    bool ownerChecked = false;
    for (const SchemaStep& step : allSteps()) {
        // With 10000 recorded and highestStep 0, the 1.0 step is skipped and every later one runs.
        if (step.version <= recorded || (highestStep > 0 && step.version > highestStep))
            continue;
        // Only the owner of the tables can change them: anyone else would stop half way through
        // the first step with the server's "must be owner".
        if (!ownerChecked) {
            ownerChecked = true;
            if (const QString no = firmUpgradeProblem(db); !no.isEmpty())
                return fail(DbError{-1, no});
        }
        if (step.version != 10000)
            c.removeMessage();
        if (step.eventsFirst && QCoreApplication::instance())
            Wait::letEventsRun();
        if (!step.text.isEmpty())
            c.msg(step.text);
        if (!beginLocked(db, &e))
            return fail(e);
        // Another workstation may have applied the step while this one waited for the lock.
        if (recordedSchemaVersion(db, &e) >= step.version && !e) {
            // Nothing was written, so this commit merely ends the transaction and lets go of the
            // lock.
            if ((e = commitStep(db)))
                return fail(e);
            continue;
        }
        // If reading the version again failed, e is already set: apply, log and commit are all
        // passed over and the rollback below follows.
        if (!e)
            e = step.apply(c);
        if (!e)
            e = LogSchemaVersion(db, step.version, schemaComment());
        if (!e)
            e = commitStep(db);
        if (e) {
            rollbackStep(db);
            return fail(e);
        }
        db.forgetColumnCache();
    }
    // The firm's users may use what the owner has just made, and what an older version made
    // before anyone granted it.
    // Granting rewrites catalogue rows: two starts at once take turns under the steps' lock, and
    // the second finds nothing left to grant.
    if (db.engine() == Engine::Postgres) {
        // Reached on PostgreSQL even when no step was pending. A failure here returns false, yet
        // the steps committed above stay in place.
        if (!beginLocked(db, &e))
            return fail(e);
        e = grantToFirmUsers(db);
        if (!e)
            e = commitStep(db);
        if (e) {
            rollbackStep(db);
            return fail(e);
        }
    }
    c.removeMessage();
    return true;
}

}  // namespace vyra
