// The program: start-up, with the windows of ProgramWindows.

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "startup/StartUp.h"
#include "core/ui/QtTexts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    vyra::readLocalTimeZoneOnce();
    QApplication a(argc, argv);
    const vyra::AppStateRelease release;  // windows and connections end before QApplication does
    vyra::loadQtTranslation();
    QApplication::setApplicationName(QStringLiteral("VYRA"));
    QApplication::setOrganizationName(QStringLiteral("VYRA"));
    vyra::registerProgramWindows(vyra::app().windows);
    vyra::StartUp startUp(vyra::programStartUpSeams());
    if (!startUp.StartProgram())
        return startUp.exitCode();
    return a.exec();
}
