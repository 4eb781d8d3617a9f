// The work-order window's material and service lines: the grid, its sum, and the corrections of a
// line's date, quantity, price, comment and invoiceable flag, each written at once.

#include "core/db/Db.h"
#include "orders/frmOppdrag.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Penger.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "orders/MateriellGrid.h"
#include "orders/OppdragData.h"
#include "orders/frmOppdragIntern.h"
#include "core/WidgetRoutines.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableWidget>

namespace vyra {

namespace {

// Shows an order's material and service lines in a grid and writes each correction straight to the
// database. Edits and deletions take the same path: the right, a check of the line, the question,
// the statement, and the grid after a result of 0, so a refused change is not shown. Column 0
// holds the line's id, which ties a row to its record. The sum comes from the lines just read when
// the grid is filled, and from the database after later changes.
void settCelle(QTableWidget* g, int row, int col, const QString& text)
{
    // A cell without an item gets a new one, which the grid then owns.
    if (QTableWidgetItem* item = g->item(row, col))
        item->setText(text);
    else
        g->setItem(row, col, new QTableWidgetItem(text));
}

// A cell without an item reads as empty text, so an id taken from it becomes 0.
QString celle(QTableWidget* g, int row, int col)
{
    return g->item(row, col) ? g->item(row, col)->text() : QString();
}

}  // namespace

void frmOppdrag::fyllMateriell()
{
    // One pass builds both lists: the cell texts, and the raw quantities and prices. The sum is
    // thus worked out from the values themselves, not from formatted text.
    QList<std::pair<QVariant, QVariant>> antallOgPris;
    QList<QStringList> rader;
    for (const MateriellLinje& l : hentMateriellLinjer(app().db(), OppdragID)) {
        antallOgPris.append({l.antall, l.pris});
        rader.append(materiellCeller(l));
    }
    fyllMateriellGrid(Mgrid, rader);
    gjørPlassForLinjene();
    lblSum[1]->setText(beløpTekst(linjeSum(antallOgPris)));
}

// Reads the lines' sum from the database, so it must run after the write it is to reflect.
void frmOppdrag::oppdaterSum()
{
    lblSum[1]->setText(beløpTekst(materiellSum(app().db(), OppdragID)));
}

// Shows a line without storing it. The sum is read from the database, so the line counts in it if
// it was stored before this call.
void frmOppdrag::LeggTilMateriellRad(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                                     const QString& serienummer, const QString& antall, double pris, bool faktureres)
{
    leggTilMateriellCeller(Mgrid, nyMateriellCeller(id, produktId, vareNr, vareNavn, serienummer, antall, pris, faktureres));
    oppdaterSum();
}

void frmOppdrag::Mgrid_DblClick(int row, int col)
{
    // Only date, quantity, price, comment and the invoiceable flag are corrected here.
    if (row < 0 || row >= Mgrid->rowCount() || !QList<int>{2, 6, 7, 8, 9}.contains(col)
        || !requireRight(Right::KanEndreService))
        return;
    AppState& a = app();
    const int id = celle(Mgrid, row, 0).toInt();
    // Read once and sent with the check and the write alike, so both judge an approved order by
    // the same permission.
    const bool godkjent = property("godkjentTillatt").toBool();
    const auto hvem = [godkjent](const QString& prosedyre) {
        return MateriellEndring{godkjent, QStringLiteral("Servicemateriell"), prosedyre};
    };
    // A closed order says so before anything is asked; the statement that writes checks again.
    if (sjekkMateriellLinje(id, hvem(QStringLiteral("Mgrid_DblClick"))) != 0)
        return;
    switch (col) {
    case 2: {
        bool ok = false;
        // A cancelled box leaves ok false, which gives an invalid date and so the same message as
        // an unreadable one.
        const QString svar = inputBox(QStringLiteral("Dato: "), QStringLiteral("Endre Dato"), celle(Mgrid, row, col), &ok);
        const QDateTime dato = ok ? ReadRegionalDateTime(svar) : QDateTime();
        if (svar.trimmed().isEmpty() || !dato.isValid()) {
            msgBox(QStringLiteral("Ikke gyldig dato!"));
            return;
        }
        const QDateTime start = ReadRegionalDateTime(tekst(3));
        // The lower limit compares days, the upper one moments. With a start of 05.03 at 10:00, a
        // line dated 05.03 at 00:00 passes; at 12:00 today, today at 13:00 is refused. An
        // unreadable start sets no lower limit.
        if ((start.isValid() && dato.date() < start.date()) || dato > a.clock->now()) {
            msgBox(QStringLiteral("Dato kan settet til Min: ") + tekst(3) + QStringLiteral(" og Maks til dagens dato!"));
            return;
        }
        if (endreMateriellLinje(QStringLiteral("Dato = ?"), {dato}, id,
                                hvem(QStringLiteral("frmOppdrag-Endre Dato Servicemateriell")))
            != 0) {
            msgBox(QStringLiteral("Greide ikke Oppdatere Basen!"));
            return;
        }
        settCelle(Mgrid, row, col, RegionalDateText(dato));
        return;
    }
    case 6:
    case 7: {
        const bool antall = col == 6;
        const QString prosedyre = antall ? QStringLiteral("frmOppdrag-Endre Antall Servicemateriell")
                                         : QStringLiteral("frmOppdrag-Endre Pris Servicemateriell");
        bool ok = false;
        const QString svar = inputBox(antall ? QStringLiteral("Antall: ") : QStringLiteral("Pris: "),
                                      antall ? QStringLiteral("Endre Antall") : QStringLiteral("Endre Pris"),
                                      celle(Mgrid, row, col), &ok);
        const QString tall = ok ? NumberToSql(svar) : QString();
        bool gyldig = false;
        double verdi = tall.toDouble(&gyldig);
        if (tall.isEmpty()) {
            msgBox(QStringLiteral("Det må angis et Positivt tall!"));
            return;
        }
        if (!gyldig) {
            // Such as 1.2.3: the database refuses it, as the statement below would.
            ReportSqlError(DbError{-1, QStringLiteral("Ugyldig tall: ") + tall}, tall, QStringLiteral("Servicemateriell"),
                           prosedyre);
            return;
        }
        // A price is stored as it will be billed: more than two decimals are rounded away here.
        if (!antall)
            verdi = prisAvrundet(verdi);
        if (endreMateriellLinje(antall ? QStringLiteral("Antall = ?") : QStringLiteral("Pris = ?"), {verdi}, id,
                                hvem(prosedyre))
            != 0)
            return;
        // The cell shows what was stored: the quantity as the converted text, the price from the
        // rounded number, so 12.344 appears as 12.34.
        settCelle(Mgrid, row, col, antall ? tall : materiellTall(verdi));
        oppdaterSum();
        return;
    }
    case 8: {
        // The box opens empty rather than with the present comment. A blank answer leaves the
        // stored comment alone, so a comment can be replaced here but not cleared.
        const QString svar = inputBox(QStringLiteral("Kommentar"), QStringLiteral("Kostnader"), QString());
        if (svar.trimmed().isEmpty())
            return;
        // The replaced text is used for both the statement and the cell: "a|b" is stored and shown
        // as "a-b".
        const QString lagret = QString(svar).replace(QLatin1Char('|'), QLatin1Char('-'));
        if (endreMateriellLinje(QStringLiteral("Merknad = ?"), {lagret}, id,
                                hvem(QStringLiteral("frmOppdrag-Endre Kommentar Servicemateriell")))
            == 0)
            settCelle(Mgrid, row, col, lagret);
        return;
    }
    case 9: {
        // Both answers write: Yes stores 1 and No stores 0, so No is not a way to cancel.
        const bool ja = msgBox(QStringLiteral("Faktureres?"), MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
                        == MsgResult::Yes;
        if (endreMateriellLinje(QStringLiteral("Faktureres = ?"), {ja ? 1 : 0}, id,
                                hvem(QStringLiteral("frmOppdrag-Endre Faktureres Servicemateriell")))
            == 0)
            settCelle(Mgrid, row, col, ja ? QStringLiteral("Ja") : QStringLiteral("Nei"));
        return;
    }
    default:
        return;
    }
}

// Reached from eventFilter when Delete is released in the grid. It asks for another right than the
// corrections do.
void frmOppdrag::Mgrid_Delete()
{
    const int row = Mgrid->currentRow();
    if (row < 0 || row >= Mgrid->rowCount() || !requireRight(Right::KanEndreLeveranse))
        return;
    const MateriellEndring hvem{property("godkjentTillatt").toBool(), QStringLiteral("FrmOppdrag"),
                                QStringLiteral("mgrid_KeyUp")};
    if (sjekkMateriellLinje(celle(Mgrid, row, 0).toInt(), hvem) != 0)
        return;
    if (msgBox(QStringLiteral("Er det sikkert du vil slette levert produkt: ") + celle(Mgrid, row, 3), MsgButtons::YesNo,
               MsgIcon::None, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    if (slettMateriellLinje(celle(Mgrid, row, 0).toInt(), hvem) != 0)
        return;
    // The id is read from the row up to the statement, so the row is removed after the delete has
    // succeeded, and the sum is read last.
    Mgrid->removeRow(row);
    oppdaterSum();
}

void frmOppdrag::lagreKolonnebredder()
{
    // The qualifier is needed: inside this member the plain name finds the member itself, which
    // takes no arguments, and hides the free function.
    vyra::lagreKolonnebredder(Mgrid, detail::kMateriellSeksjon, 2, 9);
}

}  // namespace vyra
