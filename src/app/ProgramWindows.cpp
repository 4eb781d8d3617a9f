#include "app/ProgramWindows.h"

#include "core/WindowRegistry.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "orders/frmOppdrag.h"
#include "technician/frmTeknikker.h"

namespace vyra {

void registerProgramWindows(WindowRegistry& windows)
{
    registerFrmKunde(windows);
    registerOrderWindows(windows);
    windows.registerFactory(QStringLiteral("frmTeknikker"), [](const QString&) { return new frmTeknikker; });
}

}  // namespace vyra
