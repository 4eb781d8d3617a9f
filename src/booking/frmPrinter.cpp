/*
 * Offers the installed printers in a fixed-size dialog and leaves the answer in the run-wide
 * OrderPrinter rather than in the dialog. OK stores the selected name before closing, while
 * cancelling goes through reject, which empties it. A caller therefore reads the outcome from
 * orderPrinter() after the dialog has closed.
 */
#include "booking/frmPrinter.h"

#include "booking/OrderPrinter.h"
#include "core/AppState.h"
#include "core/Twips.h"

#include <QComboBox>
#include <QPushButton>

namespace vyra {

OrderPrinter& orderPrinter()
{
    return app().subsystemState<OrderPrinter>();
}

frmPrinter::frmPrinter(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmPrinter"));
    setWindowTitle(QStringLiteral("Valg av Ordre Printer"));
    // Fixed border and no control box: the window is left through its two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    useWindowFont(this);
    setFixedSize(twipRect(0, 0, 4215, 1095).size());

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->setGeometry(twipRect(120, 120, 3975, 315));
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(120, 600, 1215, 375));
    Command2 = new QPushButton(QStringLiteral("Avbryt"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipRect(2880, 600, 1215, 375));
    // As auto-default buttons, QDialog would let Enter press one of them while the focus is in the
    // list.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);

    AppState& a = app();
    const QStringList navn = a.printers->names();
    Combo1->addItems(navn);
    const QString& sist = orderPrinter().CurrentPrinter;
    const QString gjeldende = sist.isEmpty() ? a.printers->defaultName() : sist;
    // A current printer missing from the list gives -1 from indexOf, so nothing is selected and OK
    // refuses until one is picked.
    Combo1->setCurrentIndex(gjeldende.isEmpty() ? -1 : int(navn.indexOf(gjeldende)));

    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, &frmPrinter::reject);
}

void frmPrinter::Command1_Click()
{
    if (Combo1->currentIndex() < 0) {
        msgBox(QStringLiteral("Du må først velge en Skriver!"));
        return;
    }
    orderPrinter().OrderPrinterName = Combo1->currentText();
    accept();
}

void frmPrinter::reject()
{
    // QDialog sends Escape here too, so a name from an earlier choice does not outlive a cancel.
    orderPrinter().OrderPrinterName.clear();
    QDialog::reject();
}

}  // namespace vyra
