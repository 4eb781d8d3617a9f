#include "customers/LeveranseListe.h"

#include "core/AppState.h"
#include "core/GridFill.h"
#include "customers/KundeData.h"

#include <QTableWidget>

namespace vyra {

void HentLeveranser(int anleggId, QTableWidget* grid)
{
    grid->setRowCount(0);
    const QList<LeveranseRad> rows = hentLeveranseRader(app().db(), anleggId);
    if (grid->columnCount() < 11)
        grid->setColumnCount(11);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 11; ++c)
            grid->setItem(r, c, readOnlyCell(rows[r].value(c)));
}

}  // namespace vyra
