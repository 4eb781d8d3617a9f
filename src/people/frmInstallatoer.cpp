/*
 * Runs the window where installer firms and their contact persons are kept. Choosing a row in
 * List1 drives everything: HentInstallatør saves the firm shown so far, loads the chosen one and
 * has Hentpersoner fill the grid. m_id is the firm whose values stand in the fields, which during
 * a change of row is not yet the one marked in the list. m_fyller silences the row signal while
 * the list is being filled. Closing saves through the same routine and is refused when that fails.
 */
#include "people/frmInstallatoer.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Controls.h"
#include "core/ColumnWidths.h"
#include "core/EscapeKey.h"
#include "core/HandOvers.h"
#include "core/FormLayout.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/TabOrder.h"
#include "core/Twips.h"
#include "core/WidgetRoutines.h"
#include "core/db/Db.h"
#include "customers/KundeData.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

namespace vyra {

namespace {

const Kolonnebredder kBredder{QStringLiteral("Installatør_Flex"), 1, 5, 1600};
const QString kInstallatorTabell = QStringLiteral("Installatør");

// One bound text field of the form. The index is a key, used in txtFields and in the object name,
// and not a position: the numbers have gaps, while the order of the table decides the place on the
// form.
struct Felt {
    int index;
    const char* caption;
    const char* column;
    int maxLength;
};
// The 0 for Merknader is not applied as a length, since index 13 becomes a QPlainTextEdit and
// skips setMaxLength.
const Felt kFelt[] = {
    {0, "Org_nummer:", "Org_nummer", 50}, {1, "Navn:", "Navn", 50},       {4, "Adresse:", "Adresse", 50},
    {5, "PostBoks:", "PostBoks", 30},     {6, "PostNummer:", "PostNummer", 4}, {7, "Telefon:", "Telefon", 20},
    {9, "Fax:", "Fax", 20},               {10, "Email:", "Email", 50},    {12, "URL:", "URL", 50},
    {13, "Merknader:", "Merknader", 0},
};
constexpr int kPostNummer = 6;



}  // namespace

// Fields, the deleted box and the grid start disabled and the button for a new firm hidden;
// Form_Load opens them to users who have the right to edit.
frmInstallatoer::frmInstallatoer(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::frmInstallatør.text());
    setWindowTitle(QStringLiteral("Installatør"));
    useWindowFont(this);

    auto* l = new QLabel(QStringLiteral("Registrerte Installatører"), this);
    l->setGeometry(twipRect(120, 120, 3000, 255));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twipRect(120, 420, 3000, 3900));
    Check1 = new QCheckBox(QStringLiteral("Vis Slettede"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twipRect(120, 4440, 1740, 285));
    Command1 = new QPushButton(QStringLiteral("Lag NY"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(1980, 4400, 1140, 375));
    Command1->hide();

    int y = 120;
    for (const Felt& f : kFelt) {
        auto* c = new QLabel(QString::fromUtf8(f.caption), this);
        c->setGeometry(twipRect(3360, y, 1320, 285));
        QWidget* w;
        if (f.index == 13) {
            auto* p = new QPlainTextEdit(this);
            p->setGeometry(twipRect(4740, y, 4020, 960));
            w = p;
        } else {
            auto* e = new QLineEdit(this);
            e->setMaxLength(f.maxLength);
            // The postal code field is short to leave room for the place name: it ends at 4740 +
            // 700 = 5440 and Label1 begins at 5520.
            e->setGeometry(twipRect(4740, y, f.index == kPostNummer ? 700 : 4020, 285));
            w = e;
        }
        w->setObjectName(QStringLiteral("txtFields_%1").arg(f.index));
        w->setEnabled(false);
        BindControl(w, kInstallatorTabell, QString::fromUtf8(f.column));
        txtFields.insert(f.index, w);
        y += 315;
    }
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    senketKant(Label1);
    // The postal code is the fifth field in the table, so its row lies four steps of 315 below the
    // first. Moving it in kFelt means changing this as well.
    Label1->setGeometry(twipRect(5520, 120 + 4 * 315, 3240, 285));
    chkFields = new QCheckBox(QStringLiteral("Slettet:"), this);
    chkFields->setObjectName(QStringLiteral("chkFields"));
    chkFields->setGeometry(twipRect(3360, 4140, 1800, 285));
    chkFields->setEnabled(false);
    BindControl(chkFields, kInstallatorTabell, QStringLiteral("Slettet"));

    auto* k = new QLabel(QStringLiteral("Kontaktpersoner"), this);
    k->setGeometry(twipRect(120, 4920, 3000, 255));
    Check2 = new QCheckBox(QStringLiteral("VisSlettede"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(twipRect(3360, 4900, 1800, 285));
    PersonGrid = new QTableWidget(0, 6, this);
    tabForlaterGrid(PersonGrid);
    PersonGrid->setObjectName(QStringLiteral("PersonGrid"));
    PersonGrid->setGeometry(twipRect(120, 5220, 8640, 2400));
    PersonGrid->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Navn"), QStringLiteral("Adresse"),
                                           QStringLiteral("Postboks"), QStringLiteral("telefon"), QStringLiteral("Mobiltlf")});
    PersonGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PersonGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    PersonGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PersonGrid->verticalHeader()->hide();
    enLinjesRader(PersonGrid);
    PersonGrid->setEnabled(false);
    PersonGrid->installEventFilter(this);
    setFixedSize(twipsToPixels(8880), twipsToPixels(7740));

    escGjorIngenting(this);

    // textChanged also fires when a record is loaded into the field, so the place name follows
    // both typing and a change of firm. With fewer than four characters the label is emptied. The
    // cast holds because only index 13 is not a QLineEdit.
    connect(static_cast<QLineEdit*>(txtFields.value(kPostNummer)), &QLineEdit::textChanged, this,
            [this](const QString& t) { Label1->setText(t.size() == 4 ? HentPostSted(t) : QString()); });
    // Row -1 means that nothing is chosen, as when the list is cleared.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_fyller && row >= 0)
            HentInstallatør();
    });
    connect(Check1, &QCheckBox::clicked, this, &frmInstallatoer::HentAlle);
    connect(Check2, &QCheckBox::clicked, this, &frmInstallatoer::Hentpersoner);
    connect(Command1, &QPushButton::clicked, this, &frmInstallatoer::Command1_Click);
    // The ID is read from column 0, which is hidden from the user but still filled.
    connect(PersonGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (row >= 0 && PersonGrid->item(row, 0))
            apneKontakt(PersonGrid->item(row, 0)->text().toInt());
    });
}

// Sets up the grid, opens the form according to the user's rights, fills the list and finally
// returns to the firm that was shown when the window was last closed.
bool frmInstallatør::Form_Load()
{
    GetFormLayout(this);
    PersonGrid->setColumnHidden(0, true);
    lesBredder(PersonGrid, kBredder);
    sisteKolonneFyller(PersonGrid);
    // Without the right the grid stays disabled, so its double-click, Insert and Delete are out of
    // reach too.
    if (hasRight(Right::KanEndreInstallatoer)) {
        for (QWidget* w : std::as_const(txtFields))
            w->setEnabled(true);
        chkFields->setEnabled(true);
        PersonGrid->setEnabled(true);
        Command1->show();
    }
    HentAlle();
    // HentAlle has already chosen the first row. Moving to the stored firm makes the row signal
    // load it; when the firm is no longer in the list, the first one stays.
    const int siste = app().settings->get(QStringLiteral("Installatør"), QStringLiteral("Siste"), QStringLiteral("0")).toInt();
    if (siste != 0) {
        for (int i = 0; i < List1->count(); ++i) {
            if (List1->item(i)->data(Qt::UserRole).toInt() == siste) {
                List1->setCurrentRow(i);
                break;
            }
        }
    }
    return true;
}

// Check1 decides between deleted and undeleted firms; the two are not shown together. Also runs
// each time the box is clicked.
void frmInstallatør::HentAlle()
{
    const QString sql = Check1->isChecked()
                            ? QStringLiteral("Select Id, navn from Installatør where slettet=1 order by navn collate nb, Id")
                            : QStringLiteral("Select Id, navn from Installatør where slettet=0 order by navn collate nb, Id");
    // Clearing and filling can move the current row, and each move would otherwise save and load a
    // firm halfway through.
    m_fyller = true;
    List1->clear();
    QSqlQuery q = app().db().query(sql);
    while (q.next()) {
        auto* it = new QListWidgetItem(q.value(1).toString());
        it->setData(Qt::UserRole, q.value(0).toInt());
        List1->addItem(it);
    }
    m_fyller = false;
    if (List1->count() > 0) {
        // setCurrentRow sends no signal when the row is already current, so in that case the firm
        // is loaded directly.
        if (List1->currentRow() == 0)
            HentInstallatør();
        else
            List1->setCurrentRow(0);
    }
}

// Saves the firm being left before anything of the new one is read, as loading replaces the
// contents of the fields. m_id is 0 until the first firm is loaded, and then there is nothing to
// save.
void frmInstallatør::HentInstallatør()
{
    if (m_id != 0 && !SaveFormRecordOrStay(this, m_id, kInstallatorTabell, true)) {
        // The edits could not be saved: the installer they belong to stays chosen and shown.
        for (int row = 0; row < List1->count(); ++row)
            if (List1->item(row)->data(Qt::UserRole).toInt() == m_id) {
                // Without the blocker, putting the mark back would send the row signal and start
                // this method, and the failing save, over again.
                const QSignalBlocker block(List1);
                List1->setCurrentRow(row);
            }
        return;
    }
    QListWidgetItem* it = List1->currentItem();
    if (!it)
        return;
    // Changed only after the save above, which needs the old ID.
    m_id = it->data(Qt::UserRole).toInt();
    LoadFormRecord(this, m_id, kInstallatorTabell);
    Hentpersoner();
}

// Lists either the deleted or the undeleted contacts of the firm in m_id, by Check2. The order of
// the selected columns must match the headings, and the ID must stay first, since the grid's
// handlers read it from column 0 and the name from column 1.
void frmInstallatør::Hentpersoner()
{
    fillGridFromQuery(PersonGrid, app().db(),
                      QStringLiteral("Select Id,Navn, Adresse,Postboks, telefon,Mobiltlf from person "
                                     "where installatørid = ? and slettet = ? order by Id"),
                      {m_id, Check2->isChecked() ? 1 : 0});
    PersonGrid->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Navn"), QStringLiteral("Adresse"),
                                           QStringLiteral("Postboks"), QStringLiteral("telefon"), QStringLiteral("Mobiltlf")});
}

// The row is inserted at once with a placeholder name, and the user then edits it like any other
// firm. No is the default answer.
void frmInstallatør::Command1_Click()
{
    if (msgBox(QStringLiteral("Vil du lage NY installatør ? "), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
        != MsgResult::Yes)
        return;
    const int id = InsertAndGetId(
        QStringLiteral("INSERT INTO Installatør (Navn, Opprettet, Opprettet_av) VALUES ('Ny Installatør', getdate(), ?)"),
        {app().login.AktivBrukerNavn}, kInstallatorTabell);
    if (id <= 0)
        return;
    auto* it = new QListWidgetItem(QStringLiteral("Ny Installatør"));
    // The ID must be on the item before it becomes current, because the row signal makes
    // HentInstallatør read it from there.
    it->setData(Qt::UserRole, id);
    List1->addItem(it);
    // Goes through the row signal, so the firm shown until now is saved first. The new one stands
    // last until the list is filled again, whatever its name.
    List1->setCurrentItem(it);
}

// Opens the person window, marks it as opened from here and then hands it the person to show; if
// the window does not open, nothing more is done.
void frmInstallatør::apneKontakt(int personId)
{
    QWidget* w = app().windows.open(WindowNames::frmPerson, QStringLiteral("FraInstallatør"));
    if (!w)
        return;
    w->setProperty("Tag", QStringLiteral("FraInstallatør"));
    handOver<PersonWindowHandOver>(w)->visPerson(personId);
}

// Insert makes a contact for the firm shown and opens it for editing; Delete removes the chosen
// one after a question. The grid is read again after either, so it matches the database.
void frmInstallatør::PersonGrid_KeyUp(int key)
{
    if (key == Qt::Key_Insert) {
        // A contact needs a firm to belong to.
        if (m_id == 0)
            return;
        const int id = LagKontaktPerson(KontaktEier::Installasjonsfirma, m_id);
        if (id == 0)
            return;
        Hentpersoner();
        apneKontakt(id);
    } else if (key == Qt::Key_Delete) {
        const int row = valgtRad(PersonGrid);
        if (row < 0)
            return;
        if (msgBox(QStringLiteral("Ønsker du å Slette ") + PersonGrid->item(row, 1)->text() + QStringLiteral("?"),
                   MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
            != MsgResult::Yes)
            return;
        // The contact is only marked as deleted; the row stays and can be seen with Check2.
        ExecuteSql(QStringLiteral("Update person set slettet=1 where id = ?"), {PersonGrid->item(row, 0)->text().toInt()},
                   QStringLiteral("FrmInstallatør"), QStringLiteral("Slett Kontaktperson"));
        Hentpersoner();
    }
}

bool frmInstallatør::eventFilter(QObject* o, QEvent* e)
{
    if (o == PersonGrid && e->type() == QEvent::KeyRelease)
        PersonGrid_KeyUp(static_cast<QKeyEvent*>(e)->key());
    // The grid also gets the key itself, so its own keyboard handling is unchanged.
    return QWidget::eventFilter(o, e);
}

// Saves the firm shown, and only when that has worked stores column widths, the last firm and the
// layout. A refused close therefore leaves the window open with the edits in it.
void frmInstallatør::closeEvent(QCloseEvent* e)
{
    // Once closed, a further close event must not save everything again.
    if (m_lukket) {
        e->accept();
        return;
    }
    if (m_id != 0 && !SaveFormRecordOrStay(this, m_id, kInstallatorTabell, true)) {
        e->ignore();
        return;
    }
    m_lukket = true;
    lagreBredder(PersonGrid, kBredder);
    // With no firm loaded the earlier stored choice is kept, not replaced by 0.
    if (m_id != 0) {
        app().settings->save(QStringLiteral("Installatør"), QStringLiteral("Siste"), QString::number(m_id));
    }
    SaveFormLayout(this);
    // The customer window is brought back only if it is already loaded; find is used so that
    // closing here does not open a new one.
    if (QWidget* k = app().windows.find(WindowNames::frmKunde))
        k->show();
    e->accept();
}

void registerFrmInstallatør(WindowRegistry& windows)
{
    windows.registerFactory(WindowNames::frmInstallatør, [](const QString&) { return new frmInstallatør; });
}

}  // namespace vyra
