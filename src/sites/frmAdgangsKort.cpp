/*
 * Edits one batch of access cards in a fixed-size modal window. The constructor builds the fields
 * and binds them to columns of one table, and visBatch then loads a record into them and keeps its
 * ID in a hidden label. Closing is what saves: closeEvent writes the record, may delete it if it
 * has no card type, and then has the site card refresh its list. Users without the right to change
 * batches get disabled fields, and closing writes nothing for them.
 */
#include "sites/frmAdgangsKort.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/TabOrder.h"
#include "core/WidgetRoutines.h"
#include "sites/frmAnlegg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vyra {

namespace {
// Shared by the bindings, the load and the save, which must all name the same table.
const QString kTabell = QStringLiteral("Adgangskort");
}

frmAdgangsKort::frmAdgangsKort(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::frmAdgangsKort.text());
    setWindowTitle(QStringLiteral("AdgangsKort"));
    setWindowModality(Qt::ApplicationModal);
    useWindowFont(this);

    const int lx = 120, lw = 1500, fx = 1680;
    // Top of row n in twips: row 0 is at 150 and row 3 at 1230. Labels and fields both use it,
    // which keeps them level.
    auto rad = [](int n) { return 150 + n * 360; };
    const int merknadBredde = 3200, merknadHøyde = 1300, knappX = fx + 2920, knappBredde = 300;
    // The window ends past the remarks box, the last field, and the "::" button, which stands out
    // furthest, by the margins the fields keep at the top and left edges.
    setFixedSize(twipRect(0, 0, knappX + knappBredde + lx, rad(9) + merknadHøyde + rad(0)).size());
    // The position in this list is the row number, so a caption must stand in the same place as
    // the row its field is given below.
    const QStringList ledetekster{QStringLiteral("Kortype:"),   QStringLiteral("Produsert:"),
                                  QStringLiteral("Produsert av:"), QStringLiteral("LevertDato:"),
                                  QStringLiteral("Antall:"),    QStringLiteral("Faktureres:"),
                                  QStringLiteral("TagNrFra:"),  QStringLiteral("TagNrTil:"),
                                  QStringLiteral("AvtaltPris:"), QStringLiteral("Merknader:")};
    for (int i = 0; i < ledetekster.size(); ++i)
        (new QLabel(ledetekster[i], this))->setGeometry(twipRect(lx, rad(i) + 30, lw, 240));
    // The index is the key in txtFields and part of the object name, not the row: field 6 stands
    // in row 0 and field 0 in row 1. A maxLen of 0 leaves the length at the default of QLineEdit.
    auto felt = [&](int index, const QString& column, int row, int width, int maxLen = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        e->setGeometry(twipRect(fx, rad(row), width, 285));
        if (maxLen > 0)
            e->setMaxLength(maxLen);
        BindControl(e, kTabell, column);
        txtFields.insert(index, e);
        return e;
    };
    felt(6, QStringLiteral("Kortype"), 0, 2900, 50);
    felt(0, QStringLiteral("Produsert"), 1, 1500);
    felt(3, QStringLiteral("Opprettet_av"), 2, 3200);
    felt(1, QStringLiteral("LevertDato"), 3, 1500);
    felt(2, QStringLiteral("Antall"), 4, 1000);
    chkFields3 = new QCheckBox(this);
    chkFields3->setObjectName(QStringLiteral("chkFields_3"));
    chkFields3->setGeometry(twipRect(fx, rad(5) + 20, 300, 240));
    BindControl(chkFields3, kTabell, QStringLiteral("Faktureres"));
    felt(4, QStringLiteral("TagNrFra"), 6, 1500);
    felt(5, QStringLiteral("TagNrTil"), 7, 1500);
    felt(7, QStringLiteral("AvtaltPris"), 8, 1500);
    txtFields8 = new QPlainTextEdit(this);
    txtFields8->setObjectName(QStringLiteral("txtFields_8"));
    txtFields8->setGeometry(twipRect(fx, rad(9), merknadBredde, merknadHøyde));
    BindControl(txtFields8, kTabell, QStringLiteral("Merknader"));
    // Antall, TagNrFra and TagNrTil take digits only; the price below also explains itself when a
    // comma or point is typed.
    for (int i : {2, 4, 5})
        kunSifre(txtFields[i]);
    kunKroner(txtFields[7]);

    Command1 = new QPushButton(QStringLiteral("::"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(knappX, rad(0), knappBredde, 285));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setProperty(kTag, QStringLiteral("Krt"));
    List1->resize(twipsToPixels(2900), twipsToPixels(1800));
    List1->setVisible(false);
    // Needs the final geometry of the card type field, so it comes after that field has been
    // placed.
    leggOver(List1, txtFields[6]);
    LblID = new QLabel(this);
    LblID->setObjectName(QStringLiteral("LblID"));
    LblID->setVisible(false);

    connect(Command1, &QPushButton::clicked, this, [this] {
        if (List1->isVisible()) {
            List1->hide();
            return;
        }
        // Filled anew each time the list opens, so it shows the current values; a second click on
        // the button just hides it.
        HentVerdiliste(List1);
        List1->raise();
        List1->show();
        List1->setFocus();
    });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        txtFields[6]->setText(it->text());
        List1->hide();
    });
    // Has to come last, since widgets created later would not send their keys through eventFilter.
    seAlleTaster(this);
}

// Disables the fields, the button and the list for users without the right, but still lets the
// window open so the batch can be read.
bool frmAdgangsKort::Form_Load()
{
    if (!hasRight(Right::KanEndreAdgangskort)) {
        for (QLineEdit* e : std::as_const(txtFields))
            e->setEnabled(false);
        txtFields8->setEnabled(false);
        chkFields3->setEnabled(false);
        Command1->setEnabled(false);
        List1->setEnabled(false);
    }
    return true;
}

// Gives 0 until visBatch has set the label.
int frmAdgangsKort::batchId() const
{
    return LblID->text().toInt();
}

void frmAdgangsKort::visBatch(int id)
{
    LblID->setText(QString::number(id));
    LoadFormRecord(this, id, kTabell);
}

// In the list of card types, Insert adds a value and Delete removes one, both on key release.
// Escape is swallowed here after vinduTast has asked the window to close.
bool frmAdgangsKort::eventFilter(QObject* watched, QEvent* event)
{
    const int key = vinduTast(this, event);
    if (key < 0)
        return true;
    if (key == 0)
        return QWidget::eventFilter(watched, event);
    if (watched == List1 && key == Qt::Key_Insert)
        NyVerdi(List1);
    else if (watched == List1 && key == Qt::Key_Delete)
        SlettVerdi(List1);
    // The release is still passed on, so the widget handles it as usual.
    return false;
}

void frmAdgangsKort::closeEvent(QCloseEvent* event)
{
    // Once closing has gone through, a further close event is accepted at once, so the save, the
    // question and the refresh are not repeated.
    if (m_lukket) {
        event->accept();
        return;
    }
    const int id = batchId();
    // Without the right to change batches, closing writes and deletes nothing.
    if (hasRight(Right::KanEndreAdgangskort)) {
        // A card whose edits could not be saved stays open with them.
        if (!SaveFormRecordOrStay(this, id, kTabell, true)) {
            event->ignore();
            return;
        }
        // Asked after the save, on the text now in the field; spaces alone count as no type.
        // Answering No keeps the batch without a type.
        if (EscapeSql(txtFields[6]->text()).trimmed().isEmpty()
            && msgBox(QStringLiteral("Intet Adgangskort er spesifisert!\r\nSkal jeg slette det?"), MsgButtons::YesNo,
                      MsgIcon::Question, MsgResult::Yes)
                   == MsgResult::Yes)
            ExecuteSql(QStringLiteral("delete from AdgangsKort where ID = ?"), {id}, QStringLiteral("frmAdgangsKort"),
                       QStringLiteral("Form_QueryUnload"));
    }
    m_lukket = true;
    hide();
    app().windows.adopt(WindowNames::frmAdgangsKort, nullptr);
    // The cast gives null when no site card is open, and the refresh is then skipped. A deleted
    // batch also passes its ID, so that the card can update itself.
    if (auto* kort = qobject_cast<frmAnlegg*>(app().windows.find(WindowNames::frmAnlegg))) {
        kort->raise();
        kort->oppdaterAdgangskort(id);
    }
    event->accept();
}

}  // namespace vyra
