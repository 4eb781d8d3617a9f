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

}  // namespace vyra::test
