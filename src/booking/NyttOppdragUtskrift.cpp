// Printing: the week printout, the work orders, and the work orders' print offsets.
#include "booking/NyttOppdrag.h"

#include "booking/Arbeidsordre.h"
#include "booking/NyttOppdragIntern.h"
#include "core/AppState.h"
#include "core/Twips.h"
#include "core/WaitCursor.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"
#include "output/WorkOrderOffset.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

using namespace detail;

void NyttOppdrag::Utskrift_Click()
{
    if (bareTekniker()) {
        msgBox(QStringLiteral("Du har ikke Rettighet til å skrive ut!"));
        return;
    }
    SkrivBookebok();
}

void NyttOppdrag::SkrivBookebok()
{
    WaitCursor wait;
    QString overskrift[6];
    for (int c = 0; c < 6; ++c)
        overskrift[c] = BookeGrid->horizontalHeaderItem(c)->text();
    QList<BookeUtskriftRad> rader;
    for (int r = 0; r < BookeGrid->rowCount(); ++r) {
        BookeUtskriftRad rad;
        for (int c = 0; c < 6; ++c) {
            rad.celler[c] = celle(BookeGrid, r, c)->text();
            rad.linjer = std::max(rad.linjer, int(rad.celler[c].count(QStringLiteral("\r\n"))) + 1);
        }
        rader << rad;
    }
    frmVisSide* vis = frmVisSide::get();
    vis->HideExcel();
    vyra::SkrivBookebok(*vis->VSPrinter1, overskrift, rader);
    vis->showPreview();
}

void NyttOppdrag::CmdSkrivService_Click()
{
    // An order ID only from an order row of the list; anything else in column 0 chooses none.
    const int lr = MSFlexGrid1->currentRow();
    bool ok = false;
    int id = lr >= 0 ? celle(MSFlexGrid1, lr, 0)->text().trimmed().toInt(&ok) : 0;
    if (!ok)
        id = 0;
    // The day of the grid's current column; the name column stands for the day before the start.
    const int c = BookeGrid->currentColumn() < 0 ? 1 : BookeGrid->currentColumn();
    SkrivArbeidsordre(this, CmdSkrivService->property("Tag").toString(), id, kolonneDag(c), Combo2->currentText());
}

void NyttOppdrag::Command1_Click()
{
    // Placed as drawn, moved in as far as a smaller window needs.
    const QRect tegnet = twipRect(7155, 3060, 4215, 1890);
    Frame3->move(std::max(0, std::min(tegnet.x(), width() - tegnet.width())),
                 std::max(0, std::min(tegnet.y(), height() - tegnet.height())));
    Frame3->setVisible(true);
    Frame3->raise();
    Tab1->setEnabled(false);
    Text3->setText(QString::number(workOrderOffset().X));
    Text1->setText(QString::number(workOrderOffset().Y));
    // The tab that held the focus is disabled now: the first offset takes it, ready to be typed over.
    Text3->setFocus(Qt::OtherFocusReason);
    Text3->selectAll();
}

void NyttOppdrag::Command2_Click()
{
    AppState& a = app();
    workOrderOffset().Y = offsetMillimetres(Text1->text());
    workOrderOffset().X = offsetMillimetres(Text3->text());
    // Stored as read, decimals and all; the main window's load rounds it as above.
    const auto lagre = [&](const QLineEdit* boks, const QString& nokkel) {
        if (!boks->text().isEmpty())
            a.settings->save(QStringLiteral("ArbeidsOrdre"), nokkel, offsetSettingText(boks->text()));
    };
    lagre(Text1, QStringLiteral("Top"));
    lagre(Text3, QStringLiteral("Left"));
    lukkOffsetRamme();
}

void NyttOppdrag::lukkOffsetRamme()
{
    Frame3->setVisible(false);
    Tab1->setEnabled(true);
    // Back to the button that opened the frame, as a dialog hands the focus back.
    if (Command1->isVisible())
        Command1->setFocus(Qt::OtherFocusReason);
}

}  // namespace vyra
