#include "core/AppState.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication a(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VYRA"));
    QApplication::setOrganizationName(QStringLiteral("VYRA"));
    vyra::app();
    QMainWindow w;
    w.setWindowTitle(vyra::programTitle());
    w.resize(900, 600);
    w.show();
    return a.exec();
}
