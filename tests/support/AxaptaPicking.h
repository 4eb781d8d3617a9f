#pragma once
// "Finn Axapta Kunde" as a user picks from it: Enter in the search field of the window that opens
// it, then a row picked with the keys or the mouse, the keys as a desk delivers them (each press
// and release to the window that has the focus at the time, XKeys.h DeskSteps).

#include <QString>

#include <functional>

class QLineEdit;

namespace vyra::test {

enum class PickWay {
    TabDownEnter,  // Tab until the list has the focus, Down, Enter
    DownEnter,     // Down from the search text until the last row is current, Enter
    ClickEnter,    // a click on the last row, Enter
    DoubleClick,   // a double-click on the last row
};

struct PickRun {
    int pickersShown = 0;  // the search windows that opened
    int leftOpen = 0;      // those still open once the keys are done (closed then)
    int rows = -1;         // the rows the first one found
    QString fault;         // a step that could not be taken
};

// The cases of a picking test, as QTest rows: columns "search" (the text typed), "way" (a PickWay),
// "rows" (the rows the search finds) and "picked" (the ERP record ID of its last row): one and two
// matches, each picked each way.
void addPickRows();

// Types Enter in `field` (its window active, the field focused) and picks the last row of the
// picker that opens the way `way` says.
PickRun pickWithEnter(QLineEdit* field, PickWay way);

// The test of a row of addPickRows: types the row's search text in `field` (its window shown) and
// picks with Enter; exactly one search window opened, none left, and `recordId` (the opener's
// record ID of the ERP customer) gives the row's record ID.
void expectOnePick(QLineEdit* field, const std::function<QString()>& recordId);

}  // namespace vyra::test
