#include "sites/SiteWidgets.h"

#include "core/AppState.h"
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

namespace {

class DigitFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* ke = static_cast<QKeyEvent*>(event);
        const QString t = ke->text();
        if (t.isEmpty() || ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Escape)
            return false;
        const QChar c = t.at(0);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            return false;
        QApplication::beep();
        return true;
    }
};

}  // namespace

void kunSifre(QLineEdit* field)
{
    field->installEventFilter(new DigitFilter(field));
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
    window->installEventFilter(window);
    for (QWidget* w : window->findChildren<QWidget*>())
        w->installEventFilter(window);
}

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
