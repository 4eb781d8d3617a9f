#include "technician/frmTeknikker.h"

#include "core/AppState.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace vyra {

frmTeknikker::frmTeknikker(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmTeknikker"));
    setWindowTitle(QStringLiteral("Vyra Tekniker: ") + app().login.AktivBrukerNavn);
    resize(900, 600);
}

void frmTeknikker::closeEvent(QCloseEvent* e)
{
    QMainWindow::closeEvent(e);
    QCoreApplication::quit();
}

}  // namespace vyra
