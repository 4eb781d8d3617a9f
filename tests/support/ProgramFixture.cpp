/*
 * Builds a test's application state and database, then hands the open connection to app(), where
 * the code under test finds it. On failure the connection is not handed over and the reason is
 * returned. logIn() and grantRights() write into that same state, so they come after a start.
 */
#include "support/ProgramFixture.h"

namespace vyra::test {

QString startProgramDb(std::unique_ptr<TestState>& ts, std::unique_ptr<ProgramDatabase>& pdb)
{
    ts = std::make_unique<TestState>();
    pdb = std::make_unique<ProgramDatabase>();
    if (!pdb->ok() || !pdb->schemaError().isEmpty())
        return pdb->error() + pdb->schemaError();
    app().DbConnection = pdb->take();
    return {};
}

QString startEmptyDb(std::unique_ptr<TestState>& ts, std::unique_ptr<TestDatabase>& edb)
{
    ts = std::make_unique<TestState>();
    edb = std::make_unique<TestDatabase>();
    if (!edb->ok())
        return edb->error();
    app().DbConnection = edb->take();
    return {};
}

void logIn(int id, const QString& name, const QStringList& rights)
{
    app().login.AktivBrukerID = id;
    app().login.AktivBrukerNavn = name;
    grantRights(rights);
}

void grantRights(const QStringList& rights)
{
    for (const QString& r : rights)
        app().login.setRight(r, true);
}

}  // namespace vyra::test
