// The program: start-up, and the one place where the windows are wired together.

#include "core/AppState.h"
#include "core/StartUp.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "technician/frmTeknikker.h"

#include <QApplication>

namespace {

void registerWindows(vyra::WindowRegistry& windows)
{
    vyra::registerFrmKunde(windows);
    windows.registerFactory(QStringLiteral("frmTeknikker"), [](const QString&) { return new vyra::frmTeknikker; });
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VYRA"));
    QApplication::setOrganizationName(QStringLiteral("VYRA"));
    registerWindows(vyra::app().windows);
    vyra::StartUp startUp(vyra::StartUpSeams::system());
    if (!startUp.StartProgram())
        return startUp.exitCode();
    return a.exec();
}
