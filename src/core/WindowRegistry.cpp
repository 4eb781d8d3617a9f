/*
 * Keeps two tables keyed by lower-cased window name: the factories, and guarded pointers to the
 * windows in use. open() looks in the second table first and only on a miss builds, loads and
 * records a window, so a failed load leaves nothing behind in m_open. A QPointer turns null when
 * its window is destroyed, so a closed window's entry reads as not open and the next open()
 * overwrites it.
 */
#include "core/WindowRegistry.h"

#include "core/WindowLoad.h"

#include <QWidget>

namespace vyra {

void WindowRegistry::registerFactory(WindowName windowName, Factory factory)
{
    m_factories.insert(windowName.text().toLower(), Registered{windowName, std::move(factory)});
}

bool WindowRegistry::isRegistered(WindowName windowName) const
{
    return m_factories.contains(windowName.text().toLower());
}

QList<WindowName> WindowRegistry::names() const
{
    QStringList keys = m_factories.keys();
    keys.sort();
    QList<WindowName> r;
    for (const QString& k : keys)
        r.append(m_factories.value(k).name);
    return r;
}

QWidget* WindowRegistry::find(WindowName windowName) const
{
    const auto it = m_open.constFind(windowName.text().toLower());
    return it == m_open.constEnd() ? nullptr : it->data();
}

void WindowRegistry::adopt(WindowName windowName, QWidget* window)
{
    m_open.insert(windowName.text().toLower(), window);
}

QWidget* WindowRegistry::create(WindowName windowName, const QString& mode) const
{
    const auto it = m_factories.constFind(windowName.text().toLower());
    return it == m_factories.constEnd() ? nullptr : it->factory(mode);
}

QWidget* WindowRegistry::open(WindowName windowName, const QString& mode)
{
    if (QWidget* w = find(windowName)) {
        w->show();
        w->raise();
        w->activateWindow();
        return w;
    }
    QWidget* w = create(windowName, mode);
    if (!w)
        return nullptr;
    if (auto* l = dynamic_cast<WindowLoad*>(w); l && !l->load()) {
        delete w;
        return nullptr;
    }
    // Closing must destroy the window: one merely hidden would still be found by find() and shown
    // again without a new load step.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    m_open.insert(windowName.text().toLower(), w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace vyra
