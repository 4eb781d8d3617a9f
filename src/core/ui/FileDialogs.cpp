#include "core/ui/FileDialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace vyra {

QString WidgetFileDialogs::openFile(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString WidgetFileDialogs::saveFile(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), caption, dir, filter);
}

QString WidgetFileDialogs::folder(const QString& caption, const QString& dir)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, dir);
}

}  // namespace vyra
