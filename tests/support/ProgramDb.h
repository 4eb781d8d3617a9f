#pragma once
// A throwaway program database at the newest schema: every table and view the program uses.

#include "support/TestDb.h"

namespace vyra::test {

class ProgramDatabase : public TestDatabase {
public:
    ProgramDatabase();
    // Empty when the schema was built; otherwise why not.
    QString schemaError() const { return m_schemaError; }

private:
    QString m_schemaError;
};

// Builds the newest schema once for a whole test run into folder, on the engine the run is for;
// every ProgramDatabase of a test that names the folder in VYRA_TEST_TEMPLATES copies it instead
// of building its own. Empty when built; otherwise why not.
QString buildSharedTemplate(const QString& folder);

}  // namespace vyra::test
