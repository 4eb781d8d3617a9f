#include "support/ProgramDb.h"

#include "core/NewDatabase.h"
#include "schema/SchemaUpgrade.h"

namespace vyra::test {

ProgramDatabase::ProgramDatabase()
{
    if (!ok()) {
        m_schemaError = error();
        return;
    }
    if (DbError e = createProgramDatabaseTables(db())) {
        m_schemaError = e.text;
        return;
    }
    UpdateSchema(db(), 0, &m_schemaError);
}

}  // namespace vyra::test
