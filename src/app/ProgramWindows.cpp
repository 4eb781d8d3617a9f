#include "app/ProgramWindows.h"

#include "admin/Rettigheter.h"
#include "admin/frmVaktListe.h"
#include "core/AppState.h"
#include "core/WindowRegistry.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "technician/frmTeknikker.h"

namespace vyra {

void registerProgramWindows(WindowRegistry& windows)
{
    registerFrmKunde(windows);
    windows.registerFactory(QStringLiteral("frmTeknikker"), [](const QString&) { return new frmTeknikker; });
    windows.registerFactory(QStringLiteral("Rettigheter"), [](const QString&) -> QWidget* {
        QWidget* main = app().windows.find(QStringLiteral("frmKunde"));
        auto* w = new Rettigheter(main);
        if (!w->Form_Load()) {
            delete w;
            return nullptr;
        }
        return w;
    });
    windows.registerFactory(QStringLiteral("frmVaktListe"), [](const QString&) -> QWidget* {
        auto* w = new frmVaktListe;
        w->Form_Load();
        return w;
    });
}

}  // namespace vyra
