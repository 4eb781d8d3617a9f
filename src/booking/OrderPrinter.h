#pragma once
// The printers of printed work orders in this run.

#include <QString>

namespace vyra {

struct OrderPrinter {
    // The printer chosen for printed work orders (never stored; empty = not chosen).
    QString OrderPrinterName;
    // The printer the printouts that choose one last made current (empty = the system's default).
    QString CurrentPrinter;
};

OrderPrinter& orderPrinter();

}  // namespace vyra
