/*
 * Lets the user pick one of two modules and leaves the choice in app().login.ValgtModul for the
 * caller to read after the dialog closes; cancelling rejects and leaves it empty.
 */
#include "startup/frmVelgModul.h"

#include "core/AppState.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vyra {

frmVelgModul::frmVelgModul(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmVelgModul"));
    setWindowTitle(QStringLiteral("Velg Modul"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    Command1 = new QPushButton(QStringLiteral("VYRA"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Tekniker"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3 = new QPushButton(QStringLiteral("Avbryt"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    auto* row = new QHBoxLayout(this);
    for (QPushButton* b : {Command1, Command2, Command3}) {
        b->setMinimumSize(110, 40);
        row->addWidget(b);
    }
    row->setSizeConstraint(QLayout::SetFixedSize);
    // Emptied before a button can be pressed, so a choice from an earlier showing does not outlive
    // a cancel.
    app().login.ValgtModul.clear();
    connect(Command1, &QPushButton::clicked, this, [this] {
        app().login.ValgtModul = QStringLiteral("VYRA");
        accept();
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        // The stored word has a spelling of its own; a comparison must use it, not the button's
        // text.
        app().login.ValgtModul = QStringLiteral("Teknikker");
        accept();
    });
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace vyra
