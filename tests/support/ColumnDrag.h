#pragma once
// A column sized as a user sizes it: the right edge of its heading dragged with the mouse. A width
// set by the program alone is no user's choice and is not stored (core/ColumnWidths.h).

class QAbstractItemView;

namespace vyra::test {

// Drags the column's edge until the column is `width` px wide; false when the heading is not shown
// or the column did not take the width.
bool dragColumnWidth(QAbstractItemView* list, int column, int width);

}  // namespace vyra::test
