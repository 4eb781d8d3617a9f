#pragma once
// The start of a test on the program database: a fresh AppState with every seam replaced by its
// double (ts), a fresh program database copied from the schema template (pdb) or an empty one (edb),
// connected as app().DbConnection, and the logged-in user with her rights.

#include "core/AppState.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QStringList>
#include <memory>

namespace vyra::test {

// Makes both and connects the database; empty when ready, otherwise why not.
QString startProgramDb(std::unique_ptr<TestState>& ts, std::unique_ptr<ProgramDatabase>& pdb);
// The same with an empty database, for a test of routines on small tables of its own that the
// program's tables of those names would get in the way of.
QString startEmptyDb(std::unique_ptr<TestState>& ts, std::unique_ptr<TestDatabase>& edb);

// The logged-in user: her person ID and name, with the rights named.
void logIn(int id, const QString& name, const QStringList& rights = {});
// Gives the logged-in user these rights besides those she has.
void grantRights(const QStringList& rights);

// A test class derives from this after QObject: init() calls startProgramDb(ts, pdb), a seed's
// start or startEmptyDb(ts, edb), and cleanup() endProgramDb().
class ProgramFixture {
protected:
    std::unique_ptr<TestState> ts;
    std::unique_ptr<ProgramDatabase> pdb;
    std::unique_ptr<TestDatabase> edb;

    Db& db() { return app().db(); }
    // The AppState with its connections and windows goes before the database they use.
    void endProgramDb()
    {
        ts.reset();
        pdb.reset();
        edb.reset();
    }
};

}  // namespace vyra::test
