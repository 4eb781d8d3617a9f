/*
 * Fills grids with one site's access cards and alarm transmissions by running fixed statements
 * with the site's ID as their one bound value, and finds a row again by its ID. Both statements
 * must keep ID as their first column, since velgRadMedId searches column 0.
 */
#include "sites/EquipmentLists.h"

#include "core/AppState.h"
#include "core/GridFill.h"
#include "core/db/Db.h"

#include <QTableWidget>

namespace vyra {

// The closing ID in the sort keeps batches with the same delivery date in a fixed order.
QString adgangskortSql()
{
    return QStringLiteral(
        "select ID as \"ID\", Kortype as \"Type\", Produsert as \"Produsert\", LevertDato as \"Levert\", "
        "Antall as \"Ant\", TagNrFra as \"Fra\", TagNrTil as \"Til\", Faktureres as \"Faktureres\", "
        "AvtaltPris as \"AvtaltPris\", substr(Merknader, 1, 50) as \"Merknad\" "
        "from AdgangsKort where AnleggsID = ? order by LevertDato desc nulls last, ID");
}

// The left join keeps transmissions that have no matching product; their "Produkt" is NULL.
QString alarmOverføringerSql()
{
    return QStringLiteral(
        "select AlarmOverføring.ID as \"ID\", AlarmOverføring.OverførtTil as \"OverførtTil\", "
        "AlarmOverføring.OverføringsNummer as \"Nummer\", substr(AlarmOverføring.Merknad, 1, 50) as \"Merknad\", "
        "Produkt.Beskrivelse as \"Produkt\" "
        "from AlarmOverføring left join Produkt on AlarmOverføring.ProduktID = Produkt.ID "
        "where AlarmOverføring.AnleggsID = ? order by AlarmOverføring.OverføringsNummer nulls first, AlarmOverføring.ID");
}

// The two names passed along repeat aliases in adgangskortSql, so rename them together.
DbError HentAdgangskort(QTableWidget* grid, int anleggId)
{
    return fillGridFromQuery(grid, app().db(), adgangskortSql(), {anleggId},
                             {QStringLiteral("Produsert"), QStringLiteral("Levert")});
}

DbError HentAlarmOverføringer(QTableWidget* grid, int anleggId)
{
    return fillGridFromQuery(grid, app().db(), alarmOverføringerSql(), {anleggId});
}

int velgRadMedId(QTableWidget* grid, qint64 id)
{
    // Rows without an item in column 0 are passed over, and without a match the current selection
    // stays.
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* it = grid->item(r, 0);
        if (it && it->text().toLongLong() == id) {
            grid->setCurrentCell(r, 0);
            grid->selectRow(r);
            grid->scrollToItem(grid->item(r, 0), QAbstractItemView::PositionAtTop);
            return r;
        }
    }
    return -1;
}

}  // namespace vyra
