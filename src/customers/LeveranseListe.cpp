/*
 * Fills the list of delivered products and deletes single rows from it. Both halves depend on the
 * column layout made by hentLeveranseRader: deletion reads the record's kind and ID back from the
 * cell texts, so a change to columns 0, 1 or 5 there must be followed here.
 */
#include "customers/LeveranseListe.h"

#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/GridFill.h"
#include "core/Rights.h"
#include "core/SqlRoutines.h"
#include "customers/KundeData.h"
#include "customers/ServiceMateriell.h"

#include <QTableWidget>

namespace vyra {

DbError HentLeveranser(int anleggId, QTableWidget* grid)
{
    grid->setRowCount(0);
    DbError e;
    const QList<LeveranseRad> rows = hentLeveranseRader(app().db(), anleggId, &e);
    if (e)
        return e;
    if (grid->columnCount() < 11)
        grid->setColumnCount(11);
    grid->setRowCount(int(rows.size()));
    // Cells are collected row by row, so row 2, column 3 sits at 2 * 11 + 3 = 25.
    QList<QTableWidgetItem*> celler;
    celler.reserve(rows.size() * 11);
    for (const LeveranseRad& rad : rows)
        for (int c = 0; c < 11; ++c)
            celler << readOnlyCell(rad.value(c));
    settInnCeller(grid, 0, 11, celler);
    return {};
}

bool SlettLevertProdukt(QTableWidget* grid, int row, const QString& modul)
{
    // The right is tested last, so it is asked for only when the row exists.
    if (row < 0 || row >= grid->rowCount() || !requireRight(Right::KanEndreLeveranse))
        return false;
    const auto tekst = [grid, row](int c) { return grid->item(row, c) ? grid->item(row, c)->text() : QString(); };
    const bool materiell = tekst(0) == QLatin1String("0");
    const int id = tekst(materiell ? 1 : 0).toInt();
    // A work order's line goes only while its order is open; these windows never open an approved
    // one. A closed order refuses before the question, and the delete itself checks again.
    const MateriellEndring hvem{false, modul, QStringLiteral("Leveransegrid_KeyUp")};
    if (materiell && sjekkMateriellLinje(id, hvem) != 0)
        return false;
    if (msgBox(QStringLiteral("Er det sikkert du vil slette levert produkt: ") + tekst(5), MsgButtons::YesNo,
               MsgIcon::None, MsgResult::Yes)
        != MsgResult::Yes)
        return false;
    const int feil = materiell ? slettMateriellLinje(id, hvem)
                               : ExecuteSql(QStringLiteral("delete from Leveranse where ID = ?"), {id}, modul,
                                            QStringLiteral("Leveransegrid_KeyUp"));
    if (feil != 0)
        return false;
    // slettMateriellLinje sends its own notice, so only a delivery is announced here. It also
    // returns 0 for a line that was already gone, and the row then leaves the grid too.
    if (!materiell)
        changeNotice().notify(ChangedTable::Leveranse, {id});
    grid->removeRow(row);
    return true;
}

}  // namespace vyra
