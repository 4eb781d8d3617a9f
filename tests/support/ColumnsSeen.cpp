/*
 * Measures a table's cell texts and column positions against the space they have and describes
 * each misfit in a line of text. columnsSeen turns headings into column numbers and hands them to
 * columnsSeenAt, which does the measuring. An empty result means that nothing was found, which is
 * also what a column without rows gives for cut text.
 */
#include "support/ColumnsSeen.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

namespace vyra::test {

namespace {

// The first column with exactly this heading, so a later duplicate is not reached; -1 without a
// model or a match.
int columnOf(const QTableView* grid, const QString& heading)
{
    const QAbstractItemModel* m = grid->model();
    for (int c = 0; m && c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == heading)
            return c;
    return -1;
}

// QAbstractItemModel numbers its columns from 1 when a model gives no headings, so heading "3" on
// column 2 counts as none and the name is "column 2", counted from 0.
QString nameOf(const QTableView* grid, int c)
{
    const QString heading = grid->model()->headerData(c, Qt::Horizontal).toString();
    return heading.isEmpty() || heading == QString::number(c + 1) ? QStringLiteral("column %1").arg(c)
                                                                   : QLatin1Char('"') + heading + QLatin1Char('"');
}

}  // namespace

QStringList columnsSeenAt(const QTableView* grid, const QString& list, const QList<int>& whole, const QList<int>& inView)
{
    QStringList found;
    const QAbstractItemModel* m = grid->model();
    // The cell's text stands inside the focus frame's margin on either side, within the grid line.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    const int line = grid->showGrid() ? 1 : 0;
    for (int c : whole) {
        // With a grid line and a margin of 4, a column of 100 px leaves 100 - 1 - 8 = 91 px for
        // text.
        const int room = grid->columnWidth(c) - line - 2 * margin;
        // The first row whose value is cut: its text, blanks and all, is wider than the room, as the
        // list draws it.
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, c);
            const QVariant value = i.data(Qt::DisplayRole);
            const auto* d = qobject_cast<const QStyledItemDelegate*>(grid->itemDelegateForIndex(i));
            // The delegate may format the value, so its text is measured, not the raw value.
            const QString text = d ? d->displayText(value, grid->locale()) : value.toString();
            const QVariant font = i.data(Qt::FontRole);
            const QFont f = font.isValid() ? font.value<QFont>() : grid->font();
            // A hidden column never passes here, so it is reported at its first row however short
            // the text.
            if (!grid->isColumnHidden(c) && QFontMetricsF(f).horizontalAdvance(text) <= room)
                continue;
            found << QStringLiteral("%1's %2 shows \"%3\" as \"%4\": %5 px wide, the text needs %6")
                         .arg(list, nameOf(grid, c), text, QFontMetrics(f).elidedText(text, grid->textElideMode(), room))
                         .arg(grid->columnWidth(c))
                         .arg(QFontMetrics(f).horizontalAdvance(text) + line + 2 * margin);
            // One finding per column is enough; later rows are not measured.
            break;
        }
    }
    QStringList widths;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 0)
            widths << QStringLiteral("%1 %2").arg(nameOf(grid, c)).arg(grid->columnWidth(c));
    const int scrolled = grid->horizontalScrollBar()->value();
    for (int c : inView) {
        // sectionPosition does not count scrolling, so it is compared with the view only at scroll
        // 0; any other scroll position is itself a finding. A column at 180 and 60 px wide ends at
        // 240 and fails in a 200 px view.
        const int start = grid->horizontalHeader()->sectionPosition(c);
        const int end = start + grid->columnWidth(c);
        if (grid->isColumnHidden(c) || grid->columnWidth(c) == 0 || end > grid->viewport()->width() || scrolled != 0)
            found << QStringLiteral("%1's %2 lies at %3-%4 px, the list shows 0-%5 (scrolled %6 px; columns %7)")
                         .arg(list, nameOf(grid, c))
                         .arg(start)
                         .arg(end)
                         .arg(grid->viewport()->width())
                         .arg(scrolled)
                         .arg(widths.join(QStringLiteral(", ")));
    }
    return found;
}

QStringList columnsSeen(const QTableView* grid, const QString& list, const QStringList& whole, const QStringList& inView)
{
    QStringList found;
    const auto columns = [&](const QStringList& headings) {
        QList<int> r;
        for (const QString& heading : headings) {
            const int c = columnOf(grid, heading);
            if (c < 0)
                found << QStringLiteral("%1 has no column \"%2\"").arg(list, heading);
            else
                r << c;
        }
        return r;
    };
    // Both lists are looked up before `found` is read below, so a missing heading from either is
    // in the result; one missing from both is reported twice.
    const QList<int> w = columns(whole);
    const QList<int> v = columns(inView);
    return found + columnsSeenAt(grid, list, w, v);
}

}  // namespace vyra::test
