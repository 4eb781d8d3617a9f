/*
 * Small helpers shared by the site windows: reading grid cells, keeping column widths in the
 * settings, restricting input, placing drop-down lists and handling keys. Widths are stored in
 * twips and converted on the way in and out. For keys, a window first routes its children's events
 * to itself, then lets its event filter sort them through vinduTast.
 */
#include "sites/SiteWidgets.h"

#include "core/AppState.h"
#include "core/DigitFields.h"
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

// Gives -1 when no row is current, so callers must test before using it as an index.
int gjeldendeRad(const QTableWidget* grid)
{
    const int r = grid->currentRow();
    return r >= 0 && r < grid->rowCount() ? r : -1;
}

// With from 2 and to 6 the grid gets at least 7 columns, and 0 and 1 are hidden. A missing,
// unreadable or negative width becomes 800 twips; a stored 0 is kept.
void lesKolonnebredder(QTableWidget* grid, const QString& section, int from, int to)
{
    if (grid->columnCount() <= to)
        grid->setColumnCount(to + 1);
    for (int c = 0; c < from; ++c)
        grid->setColumnHidden(c, true);
    for (int c = from; c <= to; ++c) {
        bool ok = false;
        const int w = app().settings->get(section, QStringLiteral("ColWidth%1").arg(c)).toInt(&ok);
        setTwipColumnWidth(grid, c, ok && w >= 0 ? w : 800);
    }
}

void lagreKolonnebredder(const QTableWidget* grid, const QString& section, int from, int to)
{
    for (int c = from; c <= to && c < grid->columnCount(); ++c)
        app().settings->save(section, QStringLiteral("ColWidth%1").arg(c),
                             QString::number(pixelsToTwips(grid->columnWidth(c))));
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
    // Both geometries are relative to the parent, so the overlap is registered only for siblings.
    if (list->parentWidget() == field->parentWidget())
        allowOverlap(list, field);
}

// Reaches only the children that exist now, so it has to be called after the last widget is
// created.
void seAlleTaster(QWidget* window)
{
    window->installEventFilter(window);
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(window);
}

// Returns -1 for Escape, which the caller must swallow, the key code for a real key release, and 0
// for everything else. Escape closes on the first press; its repeats and its release also give -1.
int vinduTast(QWidget* window, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return 0;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress && !ke->isAutoRepeat())
            window->close();
        return -1;
    }
    return event->type() == QEvent::KeyRelease && !ke->isAutoRepeat() ? ke->key() : 0;
}

bool rett(const char* right)
{
    return app().login.right(QString::fromUtf8(right));
}


}  // namespace vyra
