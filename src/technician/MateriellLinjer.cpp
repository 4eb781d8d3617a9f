/*
 * Lets the user view and change the material lines of one order in a grid it is handed but did not
 * create. HentMateriell remembers the order and fills the grid. After that a double-click goes
 * through Mgrid_DblClick to the edit routine for that column, and the Delete key arrives through
 * the event filter. Each edit asks the user, writes to the database and only then changes the
 * cell, so a refused or failed write leaves the grid showing what is stored. Column 0 carries the
 * line's ID, which every update and delete uses as its key.
 */
#include "technician/MateriellLinjer.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/SqlRoutines.h"
#include "core/WidgetRoutines.h"
#include "core/db/Db.h"
#include "orders/MateriellGrid.h"
#include "output/frmVisSide.h"

#include <QKeyEvent>
#include <QTableWidget>
#include <QWidget>

namespace vyra {

namespace {

const QString kModul = QStringLiteral("Servicemateriell");

// Reuses the item already in the cell, so its alignment and flags survive the new text. An empty
// cell gets a new item, which the grid then owns.
void settCelle(QTableWidget* g, int row, int col, const QString& text)
{
    if (QTableWidgetItem* item = g->item(row, col))
        item->setText(text);
    else
        g->setItem(row, col, new QTableWidgetItem(text));
}

}  // namespace

MateriellLinjer::MateriellLinjer(QTableWidget* Mgrid, QWidget* eier) : QObject(eier), m_grid(Mgrid), m_eier(eier)
{
    settOppMateriellGrid(m_grid, QStringLiteral("Mgrid_Flex"));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &MateriellLinjer::Mgrid_DblClick);
    // The grid has no signal for the Delete key, so its events pass through eventFilter below.
    m_grid->installEventFilter(this);
}

void MateriellLinjer::HentMateriell(int oppdragId)
{
    // Kept for endreDato, which looks up this order's start when a date is changed.
    m_oppdragId = oppdragId;
    QList<QStringList> rader;
    if (oppdragId != 0) {
        Db& db = app().db();
        DbError e;
        for (const MateriellLinje& l : hentMateriellLinjer(db, oppdragId, &e))
            rader.append(materiellCeller(l));
        if (e)
            ReportSqlError(e, QStringLiteral("ServiceMateriell"), QStringLiteral("frmTekniker"),
                           QStringLiteral("HentMateriell"));
    }
    // Runs for order 0 and after a failed read too, so lines of the order shown before never
    // remain under the new one.
    fyllMateriellGrid(m_grid, rader);
}

void MateriellLinjer::LeggTilMateriellRad(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                                          const QString& serienummer, const QString& antall, double pris,
                                          bool faktureres)
{
    leggTilMateriellCeller(m_grid,
                           nyMateriellCeller(id, produktId, vareNr, vareNavn, serienummer, antall, pris, faktureres));
}

bool MateriellLinjer::kanEndre() const
{
    // A card that is not editable disables the grid with it: nothing is written from there.
    return m_grid->isEnabled() && hasRight(Right::KanEndreService);
}

void MateriellLinjer::Mgrid_DblClick(int row, int col)
{
    if (row < 0 || row >= m_grid->rowCount() || !kanEndre())
        return;
    // The ID must come from the row itself, as the row number says nothing about the database
    // line.
    const int id = celle(m_grid, row, 0).toInt();
    // These numbers are the grid's column positions and must follow its layout: 2 date, 6
    // quantity, 8 comment, 9 invoicing. The same numbers return in the settCelle calls below.
    switch (col) {
    case 2:
        endreDato(row, id);
        return;
    case 6:
        endreAntall(row, id);
        return;
    case 8:
        endreKommentar(row, id);
        return;
    case 9:
        endreFaktureres(row, id);
        return;
    default:
        return;
    }
}

void MateriellLinjer::endreDato(int row, int id)
{
    bool ok = false;
    const QString svar = inputBox(QStringLiteral("Dato: "), QStringLiteral("Endre Dato"), celle(m_grid, row, 2), &ok);
    // Cancel, a blank answer and unreadable text all end as an invalid QDateTime, so the one test
    // below covers them.
    const QDateTime dato = ok && !svar.trimmed().isEmpty() ? ReadRegionalDateTime(svar.trimmed()) : QDateTime();
    if (!dato.isValid()) {
        msgBox(QStringLiteral("Ikke gyldig dato!"));
        return;
    }
    const QDate idag = app().clock->now().date();
    // The order's execution start as it stands now, the earliest date a line may take: read when a
    // date is changed, not each time an order is shown.
    const DbValue start = app().db().scalar(QStringLiteral("select Utføres from Oppdrag where ID = ?"), {m_oppdragId});
    // A start that could not be read is no order without one: the date is then not changed.
    if (start.failed()) {
        msgBox(QStringLiteral("Greide ikke Oppdatere Basen!\r\n") + start.error().text, MsgButtons::Ok, MsgIcon::Critical);
        return;
    }
    const QDateTime utføres = dbDateTime(start);
    // Only the days are compared. With a start on 10 March at 14:00, a line dated 10 March 08:00
    // is accepted and 9 March is refused. Today is still allowed, and an order without a start has
    // only the upper limit.
    if (dato.date() > idag || (utføres.isValid() && dato.date() < utføres.date())) {
        const QString fra = utføres.isValid() ? RegionalDateText(utføres) : QString();
        msgBox(QStringLiteral("Dato kan settet til Min: ") + fra + QStringLiteral(" og Maks til dagens dato!"));
        return;
    }
    if (endreMateriellLinje(QStringLiteral("Dato = ?"), {dato}, id,
                            {false, kModul, QStringLiteral("frmOppdrag-Endre Antall Servicemateriell")})
        != 0) {
        msgBox(QStringLiteral("Greide ikke Oppdatere Basen!"));
        return;
    }
    settCelle(m_grid, row, 2, svar);
}

void MateriellLinjer::endreAntall(int row, int id)
{
    bool ok = false;
    const QString svar =
        inputBox(QStringLiteral("Antall: "), QStringLiteral("Endre Antall"), celle(m_grid, row, 6), &ok);
    // The number the answer starts with, "." as decimal point, whatever the workstation's own sign.
    const double antall = ok ? leadingNumber(QString(svar).remove(QLatin1Char(' '))) : 0;
    // Cancel has become 0 and is refused here along with zero and negative numbers. Spaces are
    // removed first, so "1 500" counts as 1500 and not as 1. Written as a negation, the test would
    // also refuse a NaN.
    if (!(antall > 0)) {
        msgBox(QStringLiteral("Det må angis et Positivt tall!"));
        return;
    }
    if (endreMateriellLinje(QStringLiteral("Antall = ?"), {antall}, id,
                            {false, kModul, QStringLiteral("frmOppdrag-Endre Antall Servicemateriell")})
        != 0)
        return;
    // Shows the number that was stored, formatted anew, not the text typed.
    settCelle(m_grid, row, 6, materiellTall(antall));
}

void MateriellLinjer::endreKommentar(int row, int id)
{
    const QString svar = inputBox(QStringLiteral("Kommentar"), QStringLiteral("Endre Kommentar"), QString());
    // A blank answer keeps the stored comment, so a comment can be replaced here but not emptied.
    if (svar.trimmed().isEmpty())
        return;
    // "a|b" is stored as "a-b". The cell below gets the same changed text, so grid and database
    // agree.
    const QString lagret = QString(svar).replace(QLatin1Char('|'), QLatin1Char('-'));
    if (endreMateriellLinje(QStringLiteral("Merknad = ?"), {lagret}, id,
                            {false, kModul, QStringLiteral("frmTekniker-Endre Kommentar Servicemateriell")})
        != 0)
        return;
    settCelle(m_grid, row, 8, lagret);
}

void MateriellLinjer::endreFaktureres(int row, int id)
{
    // Any answer but Yes counts as No and is written as 0; there is no way out that leaves the
    // flag unwritten.
    const bool ja =
        msgBox(QStringLiteral("Faktureres?"), MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes) == MsgResult::Yes;
    if (endreMateriellLinje(QStringLiteral("Faktureres = ?"), {ja ? 1 : 0}, id,
                            {false, kModul, QStringLiteral("frmTekniker-Endre Faktureres Servicemateriell")})
        != 0)
        return;
    settCelle(m_grid, row, 9, ja ? QStringLiteral("Ja") : QStringLiteral("Nei"));
}

void MateriellLinjer::Mgrid_Delete()
{
    // Removing a line needs only an editable card: a technician takes back a wrong pick without
    // the right to change lines.
    const int row = gjeldendeRad(m_grid);
    if (row < 0 || !m_grid->isEnabled())
        return;
    if (msgBox(QStringLiteral("Er det sikkert du vil slette levert produkt: ") + celle(m_grid, row, 5),
               MsgButtons::YesNo, MsgIcon::None, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    // The technician's card never opens an approved order's lines.
    if (slettMateriellLinje(celle(m_grid, row, 0).toInt(),
                            {false, QStringLiteral("frmTekniker"), QStringLiteral("mgrid_KeyUp")})
        != 0) {
        msgBox(QStringLiteral("Greide ikke slette leveransen!"));
        return;
    }
    // Only after the database has let the line go; until then the row must stay, as its ID is read
    // from it.
    m_grid->removeRow(row);
}

bool MateriellLinjer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyRelease) {
        auto* ke = static_cast<QKeyEvent*>(event);
        // A key held down sends repeated releases marked as auto-repeat. Skipping them gives one
        // question for each press.
        if (ke->key() == Qt::Key_Delete && !ke->isAutoRepeat())
            Mgrid_Delete();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vyra
