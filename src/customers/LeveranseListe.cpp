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
    QList<QTableWidgetItem*> celler;
    celler.reserve(rows.size() * 11);
    for (const LeveranseRad& rad : rows)
        for (int c = 0; c < 11; ++c)
            celler << readOnlyCell(rad.value(c));
    settInnCeller(grid, 0, 11, celler);
}

}  // namespace vyra
