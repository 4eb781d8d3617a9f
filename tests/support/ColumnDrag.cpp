/*
 * Sends a mouse press, move and release to a list's heading and then reads the column's size back,
 * so a column that refuses the width gives false.
 */
#include "support/ColumnDrag.h"

#include "core/ColumnWidths.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTest>

namespace vyra::test {

bool dragColumnWidth(QAbstractItemView* list, int column, int width)
{
    QHeaderView* h = kolonnehodet(list);
    if (!h || !QTest::qWaitForWindowExposed(list->window()) || !h->isVisible() || h->isSectionHidden(column))
        return false;
    // The edge in view: the list scrolled sideways to the column's end.
    h->setOffset(qMax(0, h->sectionPosition(column) + h->sectionSize(column) - h->viewport()->width() + 4));
    // The press lands on the column's last pixel: a 100 px column starting at 0 and dragged to 150
    // goes from x 99 to x 149.
    const QPoint edge(h->sectionViewportPosition(column) + h->sectionSize(column) - 1, h->height() / 2);
    const QPoint to = edge + QPoint(width - h->sectionSize(column), 0);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(h->viewport(), to);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, to);
    return h->sectionSize(column) == width;
}

}  // namespace vyra::test
