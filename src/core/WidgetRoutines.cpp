/*
 * Small helpers over Qt widgets: table reads that turn absence into an empty string or -1, thin
 * wrappers that fix the defaults for column widths and digit fields, and the placing of a list
 * over a field. Keys are handled in two halves: seAlleTaster routes the events of a window and its
 * controls to the window's own eventFilter, and vinduTast turns such an event into a key code.
 */
#include "core/WidgetRoutines.h"

#include "core/AppState.h"
#include "core/ColumnWidths.h"
#include "core/DigitFields.h"
#include "core/EscapeKey.h"
#include "core/Twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

namespace vyra {

QString celle(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* it = grid->item(row, col);
    return it ? it->text() : QString();
}

int gjeldendeRad(const QTableWidget* grid)
{
    const int r = grid->currentRow();
    return r >= 0 && r < grid->rowCount() ? r : -1;
}

int valgtRad(const QTableWidget* grid)
{
    // selectedRows() lists only rows selected in full, so one marked cell in a grid of several
    // columns still gives -1.
    const QItemSelectionModel* sel = grid->selectionModel();
    const QModelIndexList rows = sel ? sel->selectedRows() : QModelIndexList();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void lesKolonnebredder(QTableWidget* grid, const QString& section, int from, int to)
{
    // Grows the grid until column `to` exists but never shrinks it: with `to` 4, a grid of 3
    // columns gets 5.
    if (grid->columnCount() <= to)
        grid->setColumnCount(to + 1);
    for (int c = 0; c < from; ++c)
        grid->setColumnHidden(c, true);
    lesBredder(grid, {section, from, to, 800});
}

void lagreKolonnebredder(const QTableWidget* grid, const QString& section, int from, int to)
{
    lagreBredder(grid, {section, from, to, 800});
}

void kunSifre(QLineEdit* field)
{
    vyra::kunSifre(field, QString(), [](QChar) { QApplication::beep(); });
}

void kunKroner(QLineEdit* field)
{
    vyra::kunSifre(field, QString(), [](QChar c) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            msgBox(QStringLiteral("Prisen skrives i hele kroner, uten komma!"));
        else
            QApplication::beep();
    });
}

void leggOver(QListWidget* list, QWidget* field, bool sameWidth)
{
    const QRect f = field->geometry();
    list->setGeometry(f.x(), f.y(), sameWidth ? f.width() : list->width(), list->height());
    if (list->parentWidget() == field->parentWidget())
        allowOverlap(list, field);
}

void seAlleTaster(QWidget* window)
{
    escLukker(window);
    window->installEventFilter(window);
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(window);
}

int vinduTast(QWidget* window, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return 0;
    auto* ke = static_cast<QKeyEvent*>(event);
    // Esc is taken before the window's filter sees it (escLukker); should one pass, it is no key.
    if (ke->key() == Qt::Key_Escape)
        return -1;
    // Auto-repeat also sends releases while the key is held down; skipping them gives one code per
    // keystroke, at the real release.
    return event->type() == QEvent::KeyRelease && !ke->isAutoRepeat() ? ke->key() : 0;
}

}  // namespace vyra
