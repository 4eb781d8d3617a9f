// The sites tab: sites, their deliveries and their work orders.
#include "core/db/Db.h"
#include "customers/BookingBookState.h"
#include "customers/frmKunde.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/HandOvers.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "customers/FinnRecord.h"
#include "customers/LeveranseListe.h"
#include "customers/OppdragSletting.h"
#include "customers/ServiceMateriell.h"
#include "customers/frmKundeIntern.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

using namespace detail;

// Fills the site list at most once until m_anleggHentet is cleared, then chooses its first row,
// and the rest of the tab follows from that choice. The chosen row's ID goes into m_anleggId,
// which the deliveries and contract fields are read by, while the work orders are read by the
// selected row itself; the two must therefore agree. Selecting a row in code sends no cellClicked,
// so AnleggGrid_Click is called directly. A failed read leaves the flag false and the next call
// tries again; a customer without sites ends in tomAnlegg.
void frmKunde::HentAnleggene()
{
    if (m_anleggHentet)
        return;
    m_anleggHentet = fyllGrid(AnleggGrid, anleggSql(), {m_aktivKundeId, Check3->isChecked() ? 1 : 0},
                              {QStringLiteral("NesteBesøk")});
    if (AnleggGrid->rowCount() > 0) {
        AnleggGrid->selectRow(0);
        AnleggGrid->setCurrentCell(0, 0);
        m_anleggId = celle(AnleggGrid, 0, 0).toInt();
        Command8->setEnabled(hasRight(Right::KanSeService));
        AnleggGrid_Click();
    } else {
        tomAnlegg();
    }
}

void frmKunde::tomAnlegg()
{
    m_anleggId = 0;
    tomGrid(ServiceGrid);
    tomGrid(LeveranseGrid);
    Command8->setEnabled(false);
}

// A true DbError means failure here. The message is shown at this point, so callers only tidy
// their lists and do not tell the user again.
bool frmKunde::hentLeveranser()
{
    if (const DbError e = HentLeveranser(m_anleggId, LeveranseGrid)) {
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    return true;
}

bool frmKunde::visAnleggetsLister()
{
    if (!hentLeveranser()) {
        // The orders may still be those of the site shown before; emptied, they cannot be taken
        // for the chosen site's.
        tomGrid(ServiceGrid);
        return false;
    }
    HentServicene();
    return true;
}

// Reads the list again whatever m_anleggHentet says and chooses no row itself. A caller that wants
// a certain site shown selects it afterwards, as LagNyttAnlegg does.
void frmKunde::oppdaterAnlegg()
{
    fyllGrid(AnleggGrid, anleggSql(), {m_aktivKundeId, Check3->isChecked() ? 1 : 0}, {QStringLiteral("NesteBesøk")});
}

void frmKunde::AnleggGrid_Click()
{
    const int row = valgtRad(AnleggGrid);
    if (row < 0)
        return;
    m_anleggId = celle(AnleggGrid, row, 0).toInt();
    // The contract fields are read only when the deliveries could be. Otherwise they are emptied
    // and locked without another read, which could bring a second message for the same failure.
    if (visAnleggetsLister())
        lesAnlegget();
    else
        tomAnleggsfelter();
}

bool frmKunde::lesAnlegget()
{
    // A site that cannot be read shows empty and read-only, never with the fields of the site
    // before (its contract among them), and has nothing to save.
    const DbError e = LoadFormRecord(this, m_anleggId, QStringLiteral("Anlegg"));
    if (e) {
        // Emptied before the message: the box waits for the user, and the former site's contract
        // would stay on screen behind it.
        tomAnleggsfelter();
        msgBox(RecordLoadFailedText(QStringLiteral("Anlegg"), m_anleggId, e), MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    // Lifts the lock that tomAnleggsfelter set if an earlier site could not be read.
    SetFormRecordReadOnly(this, QStringLiteral("Anlegg"), false);
    return true;
}

void frmKunde::tomAnleggsfelter()
{
    ClearFormRecord(this, QStringLiteral("Anlegg"));
    SetFormRecordReadOnly(this, QStringLiteral("Anlegg"), true);
}

// Finds the row by the ID in column 0. Without a match the selection stays as it was.
void frmKunde::velgAnleggRad(int anleggId)
{
    for (int r = 0; r < AnleggGrid->rowCount(); ++r) {
        if (celle(AnleggGrid, r, 0).toInt() == anleggId) {
            AnleggGrid->selectRow(r);
            AnleggGrid->setCurrentCell(r, 0);
            return;
        }
    }
}

void frmKunde::velgAnlegg(int anleggId)
{
    // The list must already hold the site: if the ID is not found, the row selected before stays
    // and visValgtAnlegg shows that one.
    velgAnleggRad(anleggId);
    visValgtAnlegg();
}

// Compares the selected row with m_anleggId. With 12 on screen and row 15 selected, the fields of
// 12 are saved, m_anleggId becomes 15 and its fields are read; with 12 selected again, only the
// lists are refilled and unsaved edits in the fields stay.
void frmKunde::visValgtAnlegg()
{
    const int row = valgtRad(AnleggGrid);
    const int valgt = row >= 0 ? celle(AnleggGrid, row, 0).toInt() : 0;
    // Another site's contract fields are saved before they give way to the chosen site's.
    if (valgt != m_anleggId) {
        // m_anleggId still names the site on screen during the save. If the save fails it keeps
        // that value, and neither fields nor lists are replaced.
        if (!lagreAnlegg())
            return;
        m_anleggId = valgt;
        if (m_anleggId != 0)
            lesAnlegget();
    }
    visAnleggetsLister();
}

void frmKunde::velgOppdragRad(int oppdragId)
{
    for (int r = 0; r < ServiceGrid->rowCount(); ++r) {
        if (celle(ServiceGrid, r, 0).toInt() == oppdragId) {
            ServiceGrid->selectRow(r);
            ServiceGrid->setCurrentCell(r, 1);
            ServiceGrid->scrollToItem(ServiceGrid->item(r, 1), QAbstractItemView::PositionAtTop);
            return;
        }
    }
    // An order no longer in the list leaves nothing selected, so a following Delete or
    // double-click cannot hit some other order.
    ServiceGrid->clearSelection();
}

void frmKunde::HentServicene()
{
    // The site comes from the selected row, not from m_anleggId, so the row must be selected
    // before this is called.
    const int row = valgtRad(AnleggGrid);
    if (row < 0) {
        tomGrid(ServiceGrid);
        return;
    }
    // The parameters follow the order in the query: the tick for deleted orders first, then the
    // site.
    fyllGrid(ServiceGrid, oppdragSql(), {Check4->isChecked() ? 1 : 0, celle(AnleggGrid, row, 0).toInt()},
             {QStringLiteral("Utføres"), QStringLiteral("Utført")});
}

void frmKunde::oppdaterService()
{
    HentServicene();
}

void frmKunde::endringMeldt(const QString& tabell)
{
    if (!m_lastet)
        return;
    if (tabell == ChangedTable::Oppdrag) {
        // The order is remembered by ID, since a refill can move it to another row or drop it.
        const int r = valgtRad(ServiceGrid);
        const int valgt = r >= 0 ? celle(ServiceGrid, r, 0).toInt() : 0;
        HentServicene();
        if (valgt != 0)
            velgOppdragRad(valgt);
    } else if (tabell == ChangedTable::Leveranse || tabell == ChangedTable::ServiceMateriell) {
        // The chosen site's, also where it was chosen since the lists were last read.
        const int row = valgtRad(AnleggGrid);
        const int valgt = row >= 0 ? celle(AnleggGrid, row, 0).toInt() : 0;
        // If the selected row and m_anleggId differ, the whole switch of site is made, with its
        // save. If they agree, only the deliveries are read and the contract fields are left
        // alone.
        if (valgt != m_anleggId)
            visValgtAnlegg();
        else if (m_anleggId != 0)
            hentLeveranser();
    }
}

void frmKunde::HentProdukterOgService()
{
    // Must come first: lesAnlegget below fills the contract fields from the database and would
    // overwrite edits not yet saved.
    if (!lagreAnlegg())
        return;
    if (!hentLeveranser()) {
        tomGrid(ServiceGrid);
        return;
    }
    if (m_anleggId != 0)
        lesAnlegget();
    HentServicene();
}

void frmKunde::kontraktKryss(QCheckBox* ticked, QCheckBox* partner)
{
    // Unticking the partner sends its own toggled signal, which ends here because that box is no
    // longer checked. Both may be off, but a user's tick never leaves both on. While a record is
    // being filled in, its stored values are left as they are.
    if (!app().FillingControls && ticked->isChecked())
        partner->setChecked(false);
}

void frmKunde::LagNyttAnlegg()
{
    if (!requireRight(Right::KanEndreAnlegg))
        return;
    if (msgBox(QStringLiteral("Ønsker du å lage nytt Anlegg? "), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
        != MsgResult::Yes)
        return;
    const int id = InsertAndGetId(
        QStringLiteral("insert into Anlegg (KundeID, Opprettet, Opprettet_AV, Betegnelse) values (?, getdate(), ?, 'Nytt Anlegg')"),
        {m_aktivKundeId, app().login.AktivBrukerNavn}, QStringLiteral("Anlegg"));
    if (id <= 0)
        return;
    // The list is read before the choice, since velgAnlegg can only find a row that is already
    // there.
    oppdaterAnlegg();
    // The new site is the chosen one, its lists empty, before its card opens.
    velgAnlegg(id);
    if (QWidget* w = apneVindu(WindowNames::frmAnlegg, QStringLiteral("Kunde")))
        handOver<SiteWindowHandOver>(w)->HentAnlegg(id);
    // For a customer's first site the button was still disabled by tomAnlegg.
    Command8->setEnabled(hasRight(Right::KanSeService));
}

void frmKunde::AnleggGrid_DblClick()
{
    const int row = valgtRad(AnleggGrid);
    if (row < 0)
        return;
    const int id = celle(AnleggGrid, row, 0).toInt();
    if (QWidget* w = apneVindu(WindowNames::frmAnlegg, QStringLiteral("Kunde")))
        handOver<SiteWindowHandOver>(w)->HentAnlegg(id);
}

void frmKunde::AnleggGrid_KeyUp(int key)
{
    if (key == Qt::Key_Insert) {
        LagNyttAnlegg();
        return;
    }
    if (key != Qt::Key_Delete)
        return;
    const int row = valgtRad(AnleggGrid);
    if (row < 0 || !requireRight(Right::KanEndreAnlegg))
        return;
    if (msgBox(QStringLiteral("Sikkert du ønsker å slette Anlegget? "), MsgButtons::YesNo, MsgIcon::Question,
               MsgResult::No)
        != MsgResult::Yes)
        return;
    // The row is marked, not removed. The count matters as well as the error: an update that
    // matches no row succeeds with changed at 0, and the user then gets the same message as for a
    // failure.
    int changed = 0;
    const DbError e = app().db().exec(QStringLiteral("update Anlegg set Slettet = 1 where ID = ?"),
                                      {celle(AnleggGrid, row, 0).toInt()}, &changed);
    if (!e && changed > 0)
        oppdaterAnlegg();
    else
        msgBox(QStringLiteral("Greide ikke slette anlegget"));
}

void frmKunde::apneLeveranser()
{
    const int row = valgtRad(AnleggGrid);
    if (row < 0)
        return;
    const int anleggId = celle(AnleggGrid, row, 0).toInt();
    if (QWidget* w = apneVindu(WindowNames::FrmLeveranse, QStringLiteral("Kunde"))) {
        // Hentleverte takes no argument, so the site is set on the window before the call.
        w->setProperty("lblAnleggID", anleggId);
        handOver<DeliveryWindowHandOver>(w)->Hentleverte();
    }
}

void frmKunde::LeveranseGrid_DblClick()
{
    if (LeveranseGrid->rowCount() > 0 && requireRight(Right::KanSeLeveranse))
        apneLeveranser();
}

void frmKunde::LeveranseGrid_KeyUp(int key)
{
    // Works on an empty list too, where the double-click does nothing, so a first delivery can be
    // entered from here.
    if (key == Qt::Key_Insert) {
        if (requireRight(Right::KanSeLeveranse))
            apneLeveranser();
        return;
    }
    if (key == Qt::Key_Delete)
        SlettLevertProdukt(LeveranseGrid, valgtRad(LeveranseGrid), QStringLiteral("FrmKunde"));
}

void frmKunde::ServiceGrid_DblClick()
{
    const int row = valgtRad(ServiceGrid);
    if (row < 0 || app().FillingControls)
        return;
    const int id = celle(ServiceGrid, row, 0).toInt();
    if (QWidget* w = apneVindu(WindowNames::frmOppdrag, QStringLiteral("Kunde")))
        handOver<OrderWindowHandOver>(w)->HentOppdraget(id);
}

void frmKunde::ServiceGrid_KeyUp(int key)
{
    if (key != Qt::Key_Insert && key != Qt::Key_Delete)
        return;
    if (BookingBookOpen()) {
        msgBox(QStringLiteral("Bookebok allerede åpen!"));
        return;
    }
    const bool kanEndre = hasRight(Right::KanEndreService);
    // A refusal names the right that is missing and where it is given.
    const auto nektet = [](const QString& hva) {
        msgBox(QStringLiteral("Du har ikke rettigheter til å %1 Service!\r\n\r\nDet krever rettigheten \"%2\".\r\n")
                   .arg(hva, QString::fromUtf8(rightInfo(Right::KanEndreService).caption))
               + rightsGivenText());
    };
    if (key == Qt::Key_Insert) {
        if (!kanEndre)
            nektet(QStringLiteral("lage ny"));
        else if (AnleggGrid->rowCount() == 0)
            msgBox(QStringLiteral("Det må først opprettes anlegg på Kunden!"));
        else
            apneNyttOppdrag();
        return;
    }
    const int row = valgtRad(ServiceGrid);
    if (row < 0)
        return;
    if (!kanEndre) {
        nektet(QStringLiteral("slette"));
        return;
    }
    OppdragSletting hvordan;
    hvordan.modul = QStringLiteral("FrmKunde");
    hvordan.prosedyre = QStringLiteral("ServiceGrid_KeyUp");
    // Passed to slettOppdrag, which supplies whether the order is already carried out; the
    // question is sharper then, and No is the default in both cases.
    hvordan.spør = [](bool utført) {
        const QString question = utført ? QStringLiteral("Servicen er UTFØRT! Vil du likevel SLETTE DEN ?")
                                        : QStringLiteral("Sikkert du vil slette denne SERVICE ?");
        return msgBox(question, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) == MsgResult::Yes;
    };
    switch (slettOppdrag(app().db(), celle(ServiceGrid, row, 0).toInt(), hvordan)) {
    case SlettUtfall::Slettet:
    case SlettUtfall::Merket:
        oppdaterService();
        break;
    case SlettUtfall::Borte:
        msgBox(QStringLiteral("Greide ikke slette Service!"));
        break;
    case SlettUtfall::Avbrutt:
    case SlettUtfall::Nektet:
    case SlettUtfall::Feil:
        break;
    }
}

void frmKunde::apneNyttOppdrag()
{
    apneVindu(WindowNames::NyttOppdrag, QStringLiteral("Kunde"));
}

void frmKunde::Command8_Click()
{
    if (BookingBookOpen()) {
        // The open window may read the customer from this one, so the edits are saved before it
        // comes forward; a failed save leaves the user here.
        if (!lagreVist())
            return;
        if (QWidget* w = app().windows.find(WindowNames::NyttOppdrag)) {
            // A booking window opened from elsewhere is announced and restored, but not taken
            // over. In both cases it is brought to the front and no second one is opened.
            if (w->property("Tag").toString() != QLatin1String("Kunde")) {
                msgBox(QStringLiteral("Bookebok er allerede Åpen, og må først lukkes!"));
                w->showNormal();
            }
            w->raise();
            w->activateWindow();
        }
        return;
    }
    apneNyttOppdrag();
}

}  // namespace vyra
