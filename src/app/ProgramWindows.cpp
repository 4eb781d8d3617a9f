#include "app/ProgramWindows.h"

#include "core/AppState.h"
#include "core/WindowRegistry.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "liveupdate/HelpFile.h"
#include "liveupdate/LiveUpdate.h"
#include "liveupdate/ProgramInstall.h"
#include "technician/frmTeknikker.h"

namespace vyra {

void registerProgramWindows(WindowRegistry& windows)
{
    registerFrmKunde(windows);
    windows.registerFactory(QStringLiteral("frmTeknikker"), [](const QString&) { return new frmTeknikker; });
    registerLiveUpdate(windows);
    app().UpdateHelpFile = [] { UpdateHelpFile(); };
    app().InstallProgramUpdate = [] { return InstallProgramUpdate(); };
}

}  // namespace vyra
