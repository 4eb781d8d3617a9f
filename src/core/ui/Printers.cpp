/*
 * Lists the system's printers through Qt and makes high-resolution QPrinter objects, which the
 * print dialog can then adjust.
 */
#include "core/ui/Printers.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace vyra {

QStringList SystemPrinters::names()
{
    return QPrinterInfo::availablePrinterNames();
}

QString SystemPrinters::defaultName()
{
    return QPrinterInfo::defaultPrinterName();
}

std::unique_ptr<QPrinter> SystemPrinters::create(const QString& name)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Checked against the current list: a name whose printer is gone leaves QPrinter's default in
    // place.
    if (!name.isEmpty() && names().contains(name))
        p->setPrinterName(name);
    return p;
}

bool SystemPrinters::choose(QPrinter* printer)
{
    QPrintDialog dlg(printer, QApplication::activeWindow());
    return dlg.exec() == QDialog::Accepted;
}

}  // namespace vyra
