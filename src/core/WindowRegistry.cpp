#include "core/WindowRegistry.h"

#include "core/WindowLoad.h"

#include <QWidget>

namespace vyra {

void WindowRegistry::registerFactory(const QString& windowName, Factory factory)
{
    m_factories.insert(windowName.toLower(), std::move(factory));
}

bool WindowRegistry::isRegistered(const QString& windowName) const
{
    return m_factories.contains(windowName.toLower());
}

QStringList WindowRegistry::names() const
{
    QStringList r = m_factories.keys();
    r.sort();
    return r;
}

QWidget* WindowRegistry::find(const QString& windowName) const
{
    const auto it = m_open.constFind(windowName.toLower());
    return it == m_open.constEnd() ? nullptr : it->data();
}

void WindowRegistry::adopt(const QString& windowName, QWidget* window)
{
    m_open.insert(windowName.toLower(), window);
}

QWidget* WindowRegistry::create(const QString& windowName, const QString& mode) const
{
    const auto it = m_factories.constFind(windowName.toLower());
    return it == m_factories.constEnd() ? nullptr : (*it)(mode);
}

QWidget* WindowRegistry::open(const QString& windowName, const QString& mode)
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
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    m_open.insert(windowName.toLower(), w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace vyra
