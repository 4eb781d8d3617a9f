#pragma once
// What a user reads in a list's columns as the list shows them, scrolled to its left edge: a cell
// cut short ends in "…" where its text does not fit its column, and a column beyond the list's
// right edge is reached only by scrolling sideways.

#include <QList>
#include <QString>
#include <QStringList>

class QTableView;

namespace vyra::test {

// Findings, each with its figures: a column of `whole` (by heading) whose value in some row is cut,
// and a column of `inView` that does not stand whole in view without scrolling sideways. `list`
// names the list in the findings.
QStringList columnsSeen(const QTableView* grid, const QString& list, const QStringList& whole,
                        const QStringList& inView);
// The same for a list without headings, its columns by number.
QStringList columnsSeenAt(const QTableView* grid, const QString& list, const QList<int>& whole,
                          const QList<int>& inView);

}  // namespace vyra::test
