#pragma once
// A throwaway database on the engine the test runs for (VYRA_TEST_ENGINE: "sqlite", the default,
// or "postgres" on the server that test.sh starts, named by VYRA_TEST_PG).

#include "core/db/Db.h"

#include <QTemporaryDir>
#include <memory>

namespace vyra::test {

Engine testEngine();
QString testEngineName();

class TestDatabase {
public:
    TestDatabase();
    virtual ~TestDatabase();  // tests own a ProgramDatabase through a TestDatabase pointer
    // Opens one more connection to the same database (a second workstation).
    std::unique_ptr<Db> connect() const;
    // Hands the connection over (to AppState, say); db() stays valid only while the owner keeps it.
    std::unique_ptr<Db> take();
    Db& db() { return *m_db; }
    const DbParams& params() const { return m_params; }
    bool ok() const { return m_db != nullptr; }
    QString error() const { return m_error; }

protected:
    // A fresh database copied from a template: a database of that name on the PostgreSQL server,
    // or a database file on SQLite.
    explicit TestDatabase(const QString& templateSource);

private:
    void create(const QString& templateSource);

    QTemporaryDir m_dir;
    DbParams m_params;
    std::unique_ptr<Db> m_db;
    QString m_error;
};

// Inserts a row of a test's seed and returns its new ID; a seed that cannot be written ends the run.
int seedInsert(Db& db, const QString& sql, const QVariantList& params = {});
// The next key a seed's insert into the table gets, so that the keys of different tables
// differ and a key taken from the wrong table finds nothing; a table that cannot be set ends the run.
void startKeysAt(Db& db, const QString& table, int next);

// From here on, every commit on db of a transaction that inserted into table fails, on either
// engine: the insert leaves a row behind that breaks a deferred foreign key. Empty when set up.
QString failCommitsAfterInsertInto(Db& db, const QString& table);

// From here on, every statement of that kind ("UPDATE", "DELETE" or "INSERT") on table fails on db,
// on either engine, with an error that names "stoppet". Empty when set up.
QString failStatementsOn(Db& db, const QString& kind, const QString& table);
// Lets them run again. Empty when done.
QString allowStatementsOn(Db& db, const QString& kind, const QString& table);

// After a refused or failed write: a new write through db lands and is seen through other, so db
// was not left inside a transaction (on PostgreSQL an aborted one, on SQLite one holding the write
// lock). Empty when it does.
QString writeLands(Db& db, Db& other);

// Ends db's session on the PostgreSQL server from other, as a server's restart or an administrator
// does, and waits until it is gone. Empty when done.
QString endServerSession(Db& db, Db& other);

// Parameters of the PostgreSQL test server (database "postgres"); fails the test run when unset.
DbParams postgresServerParams();

}  // namespace vyra::test
