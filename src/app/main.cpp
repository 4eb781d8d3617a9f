// The program: start-up, and the one place where the windows are wired together.

#include "core/AppState.h"
#include "core/StartUp.h"
#include "technician/frmTeknikker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>

namespace {

// The office module's main window until the customer register takes its place.
class OfficeWindow : public QMainWindow {
public:
    OfficeWindow()
    {
        setObjectName(QStringLiteral("frmKunde"));
        setWindowTitle(vyra::programTitle() + QStringLiteral(" ") + vyra::programVersionText());
        resize(900, 600);
    }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        QMainWindow::closeEvent(e);
        QCoreApplication::quit();
    }
};

void registerWindows(vyra::WindowRegistry& windows)
{
    windows.registerFactory(QStringLiteral("frmKunde"), [](const QString&) { return new OfficeWindow; });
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
