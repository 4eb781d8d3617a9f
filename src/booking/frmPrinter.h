#pragma once
// frmPrinter, "Valg av Ordre Printer": the choice of the printer for printed work orders, once per
// run. Its result is orderPrinter().OrderPrinterName: the chosen printer's name, or empty when cancelled.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace vyra {

class frmPrinter : public QDialog {
    Q_OBJECT
public:
    // Lists the installed printers with the program's current printer selected.
    explicit frmPrinter(QWidget* owner = nullptr);

    QComboBox* Combo1 = nullptr;
    QPushButton* Command1 = nullptr;  // "OK"
    QPushButton* Command2 = nullptr;  // "Avbryt"

public slots:
    void reject() override;

private:
    void Command1_Click();
};

}  // namespace vyra
