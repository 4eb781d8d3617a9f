/*
 * Fills a sales-person list from the ERP database by the start of the employee ID, and moves its
 * current row with the arrow keys.
 */
#include "orders/SelgerListe.h"

#include "core/AppState.h"
#include "core/db/Db.h"

#include <QTableWidget>

namespace vyra {

int FyllSelgerListe(QTableWidget* grid, const QString& tekst)
{
    grid->setVisible(false);
    grid->setRowCount(0);
    QSqlQuery q = app().ErpConnection->query(
        QStringLiteral("select xebsalesresponsible, emplid, name from empltable where emplid like ? and dataareaid = 'JWF'"),
        {tekst + QLatin1Char('%')});
    while (q.next()) {
        const int row = grid->rowCount();
        grid->insertRow(row);
        for (int c = 0; c < 3; ++c)
            grid->setItem(row, c, new QTableWidgetItem(q.value(c).toString()));
    }
    // Column 1 is made current, as column 0 is the hidden code.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(0, 1);
    return grid->rowCount();
}

void FlyttISelgerListe(QTableWidget* grid, int key)
{
    const int rader = grid->rowCount();
    if (rader == 0 || (key != Qt::Key_Up && key != Qt::Key_Down))
        return;
    // No current row (-1) counts as row 0. In a list of three, Up from 0 gives 2 and Down from 2
    // gives 0.
    int row = qMax(0, grid->currentRow());
    if (key == Qt::Key_Up)
        row = row == 0 ? rader - 1 : row - 1;
    else
        row = row == rader - 1 ? 0 : row + 1;
    grid->setCurrentCell(row, 1);
    grid->selectRow(row);
    grid->scrollToItem(grid->item(row, 1));
}

}  // namespace vyra
