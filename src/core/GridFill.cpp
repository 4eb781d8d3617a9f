#include "core/GridFill.h"

#include "core/BoundRecord.h"

#include <QHeaderView>
#include <QLocale>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QTableWidget>

namespace vyra {

namespace {

template <class Grid>
Grid* listGrid(QWidget* parent, const QString& name)
{
    auto* g = new Grid(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    enLinjesRader(g);
    tabForlaterGrid(g);
    g->horizontalHeader()->setHighlightSections(false);
    g->setWordWrap(false);
    return g;
}

}  // namespace

void tabForlaterGrid(QTableView* grid)
{
    grid->setTabKeyNavigation(false);
}

void enLinjesRader(QTableView* grid)
{
    grid->verticalHeader()->setDefaultSectionSize(twipsToPixels(270));
}

QTableWidget* makeListGrid(QWidget* parent, const QString& name)
{
    return listGrid<QTableWidget>(parent, name);
}

QTableView* makeListView(QWidget* parent, const QString& name)
{
    return listGrid<QTableView>(parent, name);
}

void settInnCeller(QTableWidget* grid, int fra, int kolonner, const QList<QTableWidgetItem*>& celler)
{
    if (kolonner <= 0 || celler.isEmpty())
        return;
    const int rader = int(celler.size()) / kolonner;
    // A sorted grid places each cell as it comes, and must hear of it.
    QAbstractItemModel* modell = grid->isSortingEnabled() ? nullptr : grid->model();
    {
        // Each cell put in alone has the model tell the grid, its header and its item signals, and
        // the grid work out where the cell stands to repaint it.
        const QSignalBlocker stille(modell);
        for (int r = 0; r < rader; ++r)
            for (int c = 0; c < kolonner; ++c)
                grid->setItem(fra + r, c, celler.at(r * kolonner + c));
    }
    if (modell)
        emit modell->dataChanged(modell->index(fra, 0), modell->index(fra + rader - 1, kolonner - 1));
}

QTableWidgetItem* readOnlyCell(const QString& text)
{
    auto* it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

DbError fillGridFromQuery(QTableWidget* grid, Db& db, const QString& sql, const QVariantList& params,
                          const QStringList& dateColumns)
{
    DbError e;
    QSqlQuery q = db.query(sql, params, &e);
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
    // The rows go in at once: a row inserted at a time has the grid and its header make room, and
    // tell of it, a few thousand times.
    const int kolonner = rec.count();
    QList<QTableWidgetItem*> celler;
    while (q.next()) {
        for (int c = 0; c < kolonner; ++c) {
            const QVariant v = q.value(c);
            celler << readOnlyCell(isDate[c] ? datoTekst(v) : v.toString());
        }
    }
    const int rader = kolonner > 0 ? int(celler.size()) / kolonner : 0;
    grid->setRowCount(rader);
    settInnCeller(grid, 0, kolonner, celler);
    grid->setUpdatesEnabled(true);
    return {};
}

QString datoTekst(const QVariant& v)
{
    const QDateTime dt = dbDateTime(v);
    if (!dt.isValid())
        return v.isNull() ? QString() : v.toString();
    return RegionalDateText(dt);
}

QString tallTekst(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    return QLocale().toString(d, 'g', QLocale::FloatingPointShortest);
}

}  // namespace vyra
