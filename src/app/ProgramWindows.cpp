#include "app/ProgramWindows.h"

#include "core/WindowRegistry.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "people/FrmMelding.h"
#include "people/frmInstallatør.h"
#include "people/frmPerson.h"
#include "technician/frmTeknikker.h"

namespace vyra {

void registerProgramWindows(WindowRegistry& windows)
{
    registerFrmKunde(windows);
    registerFrmPerson(windows);
    registerFrmInstallatør(windows);
    registerFrmMelding(windows);
    windows.registerFactory(QStringLiteral("frmTeknikker"), [](const QString&) { return new frmTeknikker; });
}

}  // namespace vyra
