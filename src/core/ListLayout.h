#pragma once
// Column widths of a list in the settings section "Settings": one key per column, the form's name
// + "!" + the list's name + ".Hdr" + n + ".Width" (n from 1), the width in twips.

class QWidget;
class QAbstractItemView;

namespace vyra {

// Stores the widths of the columns the user has sized (core/ColumnWidths.h).
void SaveListLayout(QWidget* form, QAbstractItemView* list);
// Sets each column to its stored width (a column without one keeps its own), widened to its heading
// where that is narrower. A list not yet shown shows with its window.
void GetListLayout(QWidget* form, QAbstractItemView* list);

}  // namespace vyra
