#include "core/TabOrder.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QList>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace vyra {

namespace {

bool takesTab(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

// The direct child widgets of a container in reading order: rows by their top, a control joining
// the row while its top lies within half the height of the row's first control; each row by left.
QList<QWidget*> inReadingOrder(QWidget* container)
{
    QList<QWidget*> children;
    for (QObject* o : container->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow())
            children << w;
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    QList<QWidget*> ordered;
    for (qsizetype i = 0; i < children.size();) {
        const QRect first = children[i]->geometry();
        qsizetype end = i + 1;
        while (end < children.size()) {
            const QRect r = children[end]->geometry();
            if (r.top() - first.top() >= std::max(1, std::min(first.height(), r.height()) / 2))
                break;
            ++end;
        }
        QList<QWidget*> row = children.mid(i, end - i);
        std::stable_sort(row.begin(), row.end(),
                         [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
        ordered << row;
        i = end;
    }
    return ordered;
}

void collect(QWidget* w, QList<QWidget*>& chain);

void collectChildren(QWidget* container, QList<QWidget*>& chain)
{
    for (QWidget* c : inReadingOrder(container))
        collect(c, chain);
}

void collect(QWidget* w, QList<QWidget*>& chain)
{
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        // The tab bar itself, not the tab control: Qt moves a control that has its focus with all
        // the controls inside it, the pages' fields too, and ordering those after it split the
        // window's chain in two, so that Tab from the tab bar went round the tabs alone.
        chain << tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i)
            collectChildren(tabs->widget(i), chain);
        return;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
        for (int i = 0; i < stack->count(); ++i)
            collectChildren(stack->widget(i), chain);
        return;
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget()) {
        collectChildren(scroll->widget(), chain);
        return;
    }
    if (takesTab(w) || w->focusProxy()) {
        chain << w;
        return;
    }
    if (qobject_cast<QAbstractScrollArea*>(w))
        return;  // its viewport and scroll bars are its own
    collectChildren(w, chain);
}

class FirstShow : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            QList<QWidget*> chain;
            collectChildren(static_cast<QWidget*>(o), chain);
            for (qsizetype i = 1; i < chain.size(); ++i)
                QWidget::setTabOrder(chain[i - 1], chain[i]);
            o->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

}  // namespace

void orderTabsByPlace(QWidget* window)
{
    window->installEventFilter(new FirstShow(window));
}

}  // namespace vyra
