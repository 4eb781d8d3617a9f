#include "core/GridFill.h"

#include "core/BoundRecord.h"

#include <QHeaderView>
#include <QLocale>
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
    g->verticalHeader()->setDefaultSectionSize(twipsToPixels(270));
    g->horizontalHeader()->setHighlightSections(false);
    g->setWordWrap(false);
    return g;
}

}  // namespace

QTableWidget* makeListGrid(QWidget* parent, const QString& name)
{
    return listGrid<QTableWidget>(parent, name);
}

QTableView* makeListView(QWidget* parent, const QString& name)
{
    return listGrid<QTableView>(parent, name);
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
    for (int r = 0; r < rader; ++r)
        for (int c = 0; c < kolonner; ++c)
            grid->setItem(r, c, celler.at(r * kolonner + c));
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
