/*
 * Searches for and picks a service through the costs window's own widgets, with the quantity
 * answered from the scripted messages.
 */
#include "support/KostnaderValg.h"

#include "support/Doubles.h"
#include "support/XKeys.h"

#include "technician/frmKostnader.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace vyra::test {

void velgTjeneste(frmKostnader* kost, const QString& vareNr, const QString& antall, ScriptedMessages* meldinger)
{
    kost->Option2->setChecked(true);
    kost->Text5->setText(vareNr);
    xKeyClick(kost->Text5, Qt::Key_Return);
    QCOMPARE(kost->VareGrid->rowCount(), 1);
    // Queued before the clicks, because the question comes while they are being handled and the
    // answer must already be waiting.
    meldinger->inputs.enqueue(antall);
    const QPoint p = kost->VareGrid->visualRect(kost->VareGrid->model()->index(0, 1)).center();
    QTest::mouseClick(kost->VareGrid->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(kost->VareGrid->viewport(), Qt::LeftButton, {}, p);
}

}  // namespace vyra::test
