#pragma once
// The program schema built once for a whole ctest run (the schema-template tests).

#include <QString>

namespace vyra::test {

// Builds the newest schema into folder, on the engine the run is for; every ProgramDatabase of a
// test that names the folder in VYRA_TEST_TEMPLATES copies it instead of building its own. Empty
// when built; otherwise why not.
QString buildSharedTemplate(const QString& folder);

}  // namespace vyra::test
