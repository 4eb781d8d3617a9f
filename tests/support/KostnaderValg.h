#pragma once
// Picking a service in the costs window as a user does it: search by number, Enter, then a click
// and a double click on the row found, with the quantity answered in the box that asks for it.

#include <QString>

namespace vyra {
class frmKostnader;
}

namespace vyra::test {

class ScriptedMessages;

// Searches the services for `vareNr` and picks the one row found, answering the quantity question
// with `antall`. A failed comparison is recorded for the running test, which goes on no further.
void velgTjeneste(frmKostnader* kost, const QString& vareNr, const QString& antall, ScriptedMessages* meldinger);

}  // namespace vyra::test
