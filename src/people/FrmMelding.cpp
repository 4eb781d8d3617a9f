/*
 * Lets the user edit one row of the Melding table in a modal dialog. The constructor builds the
 * fields and binds them to their columns, and Form_Load fills them from the row. From then on the
 * kDataChanged property on the four bound controls is the shared record of whether anything was
 * edited; the pick list and the date handlers set it themselves. The row is written or deleted
 * only in closeEvent, which may also refuse to close, and which calls onClosed at the end.
 */
#include "people/FrmMelding.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Controls.h"
#include "core/DTPicker.h"
#include "core/EscapeKey.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/WindowRegistry.h"
#include "core/ValueLists.h"
#include "core/TabOrder.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vyra {

namespace {

const QString kMeldingTabell = QStringLiteral("Melding");

// A control on which the property was never set counts as unchanged, because a missing property
// gives an invalid QVariant, and that reads as false.
bool meldingEndret(QWidget* w)
{
    return w->property(kDataChanged).toBool();
}

}  // namespace

// Reads nothing from the database; that waits for Form_Load. Loading and saving are later given
// just the dialog, the ID and the table, so the BindControl calls here are what tie a field to its
// column.
FrmMelding::FrmMelding(int meldingId, QWidget* parent)
    : QDialog(parent), m_id(meldingId)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::FrmMelding.text());
    setWindowTitle(QStringLiteral("Registrer Meldinger"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    useWindowFont(this);

    TeknikkerNavn = new QLabel(QStringLiteral("Melding:"), this);
    TeknikkerNavn->setObjectName(QStringLiteral("TeknikkerNavn"));
    QFont bold = TeknikkerNavn->font();
    bold.setBold(true);
    TeknikkerNavn->setFont(bold);
    TeknikkerNavn->setAlignment(Qt::AlignCenter);
    TeknikkerNavn->setGeometry(twipRect(120, 120, 4560, 300));

    etikett(this, QStringLiteral("Type Melding"), twipRect(120, 560, 1200, 255));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    senketKant(Label2);
    Label2->setGeometry(twipRect(1380, 540, 2800, 285));
    BindControl(Label2, kMeldingTabell, QStringLiteral("Type"));
    Command3 = new QPushButton(QStringLiteral("::"), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(twipRect(4260, 540, 420, 285));

    etikett(this, QStringLiteral("Tekst"), twipRect(120, 980, 1200, 255));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(50);
    Text1->setGeometry(twipRect(1380, 960, 3300, 285));
    BindControl(Text1, kMeldingTabell, QStringLiteral("Melding"));

    auto picker = [this](const QString& name, int top) {
        auto* d = new DTPicker(this);
        d->setObjectName(name);
        // Both ends of the period must hold a date, since the CloseUp handlers compare them
        // directly.
        d->setCanBeNull(false);
        d->setGeometry(twipRect(1380, top, 1800, 300));
        return d;
    };
    etikett(this, QStringLiteral("Fra Dato:"), twipRect(120, 1400, 1200, 255));
    DTPicker1 = picker(QStringLiteral("DTPicker1"), 1380);
    BindControl(DTPicker1, kMeldingTabell, QStringLiteral("Dato"));
    etikett(this, QStringLiteral("Til Dato:"), twipRect(120, 1820, 1200, 255));
    DTPicker2 = picker(QStringLiteral("DTPicker2"), 1800);
    BindControl(DTPicker2, kMeldingTabell, QStringLiteral("TilOgMed"));

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setProperty(kTag, QStringLiteral("MTL"));
    // The list begins where the type label ends (540 + 285 = 825) and reaches down to 2225, so
    // while open it covers the text and both dates.
    List1->setGeometry(twipRect(1380, 825, 2800, 1400));
    List1->hide();
    // The pick list drops down over the fields below the type.
    for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(DTPicker1), static_cast<QWidget*>(DTPicker2)})
        allowOverlap(List1, w);
    List1->installEventFilter(this);
    // Esc does not close the editor: only the close box does, through the text check.
    escGjorIngenting(this);

    setFixedSize(twipsToPixels(4800), twipsToPixels(2320));

    connect(Command3, &QPushButton::clicked, this, &FrmMelding::Command3_Click);
    connect(List1, &QListWidget::itemDoubleClicked, this, &FrmMelding::List1_DblClick);
    // The calendar sets the date after its click: compare once it has.
    omDagVelges(DTPicker1, Dagvalg::Klikk, this, [this] { DTPicker1_CloseUp(); });
    omDagVelges(DTPicker2, Dagvalg::Klikk, this, [this] { DTPicker2_CloseUp(); });
}

bool FrmMelding::Form_Load()
{
    if (m_id == 0)
        return true;
    // Today is set before the row is read; in the opposite order it would overwrite the stored
    // dates.
    const QDate today = app().clock->now().date();
    DTPicker1->setDate(today);
    DTPicker2->setDate(today);
    LoadFormRecord(this, m_id, kMeldingTabell);
    return true;
}

// Works as a toggle: a second click closes the list without choosing. The list is filled again at
// each opening.
void FrmMelding::Command3_Click()
{
    if (List1->isVisible()) {
        List1->hide();
        return;
    }
    HentVerdiliste(List1);
    List1->show();
    List1->raise();
    // With the focus here, Insert and Delete reach the list at once, without a click in it first.
    List1->setFocus();
}

void FrmMelding::List1_DblClick()
{
    QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    Label2->setText(item->text());
    // The type is set from code and not typed, so it is marked as changed here; closeEvent saves
    // only when one of the four flags is set.
    Label2->setProperty(kDataChanged, true);
    List1->hide();
}

// Moves the to-date along when the from-date passes it: with 5 to 8 March, picking 10 March as
// from-date gives 10 to 10 March. Both dates are then marked, as both columns change. Equal dates
// are a valid period of one day and are left alone.
void FrmMelding::DTPicker1_CloseUp()
{
    if (DTPicker1->date() > DTPicker2->date()) {
        DTPicker2->setDate(DTPicker1->date());
        DTPicker1->setProperty(kDataChanged, true);
        DTPicker2->setProperty(kDataChanged, true);
    }
}

// The mirror case: with 5 to 8 March, picking 3 March as to-date gives 3 to 3 March.
void FrmMelding::DTPicker2_CloseUp()
{
    if (DTPicker2->date() < DTPicker1->date()) {
        DTPicker1->setDate(DTPicker2->date());
        DTPicker1->setProperty(kDataChanged, true);
        DTPicker2->setProperty(kDataChanged, true);
    }
}

bool FrmMelding::eventFilter(QObject* o, QEvent* e)
{
    if (o == List1 && e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Insert)
            NyVerdi(List1);
        else if (key == Qt::Key_Delete)
            SlettVerdi(List1);
    }
    // The key is passed on as well, so the list still gets its ordinary handling of it.
    return QDialog::eventFilter(o, e);
}

void FrmMelding::closeEvent(QCloseEvent* e)
{
    // A further close event after a completed close must not ask, save or call onClosed a second
    // time.
    if (m_closed) {
        e->accept();
        return;
    }
    // A text of blanks alone counts as empty. Yes deletes the row for good; any other answer keeps
    // the dialog open, so a message is not left without text by closing.
    if (Text1->text().trimmed().isEmpty()) {
        if (msgBox(QStringLiteral("Det er ingen MeldingsTekst.\r\nVil du slette Meldingen?"), MsgButtons::YesNo,
                   MsgIcon::Question, MsgResult::Yes)
            != MsgResult::Yes) {
            e->ignore();
            return;
        }
        ExecuteSql(QStringLiteral("delete from Melding where id = ?"), {m_id}, QStringLiteral("FrmMelding"),
                   QStringLiteral("Unload Slett Melding"));
    } else if (meldingEndret(Label2) || meldingEndret(Text1) || meldingEndret(DTPicker1) || meldingEndret(DTPicker2)) {
        // A message whose edits could not be saved stays open with them.
        if (!SaveFormRecordOrStay(this, m_id, kMeldingTabell, true)) {
            e->ignore();
            return;
        }
    }
    // Set before the callback, so that a close event arising from onClosed takes the short way out
    // above.
    m_closed = true;
    e->accept();
    if (onClosed)
        onClosed();
}

void registerFrmMelding(WindowRegistry& windows)
{
    windows.registerFactory(WindowNames::FrmMelding, [](const QString&) { return new FrmMelding; });
}

}  // namespace vyra
