/*
 * Turns query results into table cells. fillGridFromQuery takes its columns from the statement
 * itself, so changing an alias in a select changes the heading, while HentLeveranser writes a
 * fixed set of 11 columns and leaves the headings alone. Both make their items through cell(),
 * which lets them be selected but not edited, and both clear the old rows before new ones go in.
 */
#include "customers/GridFill.h"

#include "core/AppState.h"
#include "customers/KundeData.h"

#include <QHeaderView>
#include <QSqlRecord>
#include <QTableWidget>

namespace vyra {

QTableWidget* makeListGrid(QWidget* parent, const QString& name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(twipsToPixels(270));
    g->horizontalHeader()->setHighlightSections(false);
    g->setWordWrap(false);
    return g;
}

namespace {

QTableWidgetItem* cell(const QString& text)
{
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

}  // namespace

DbError fillGridFromQuery(QTableWidget* grid, Db& db, const QString& sql, const QVariantList& params,
                          const QStringList& dateColumns)
{
    DbError e;
    QSqlQuery q = db.query(sql, params, &e);
    // Repainting is held back while rows go in one at a time; each return below has to switch it
    // on again, or the grid would stop redrawing.
    grid->setUpdatesEnabled(false);
    grid->setRowCount(0);
    if (e) {
        grid->setUpdatesEnabled(true);
        return e;
    }
    const QSqlRecord rec = q.record();
    QStringList headings;
    QList<bool> isDate;
    for (int c = 0; c < rec.count(); ++c) {
        headings << rec.fieldName(c);
        isDate << dateColumns.contains(rec.fieldName(c), Qt::CaseInsensitive);
    }
    if (grid->columnCount() != rec.count())
        grid->setColumnCount(rec.count());
    grid->setHorizontalHeaderLabels(headings);
    int row = 0;
    while (q.next()) {
        grid->insertRow(row);
        for (int c = 0; c < rec.count(); ++c) {
            const QVariant v = q.value(c);
            grid->setItem(row, c, cell(isDate[c] ? datoTekst(v) : v.toString()));
        }
        ++row;
    }
    grid->setUpdatesEnabled(true);
    return {};
}

void HentLeveranser(int anleggId, QTableWidget* grid)
{
    grid->setRowCount(0);
    const QList<LeveranseRad> rows = hentLeveranseRader(app().db(), anleggId);
    // A grid with more than 11 columns keeps its extra ones, and value(c) gives empty text should
    // a row be short.
    if (grid->columnCount() < 11)
        grid->setColumnCount(11);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 11; ++c)
            grid->setItem(r, c, cell(rows[r].value(c)));
}

}  // namespace vyra
