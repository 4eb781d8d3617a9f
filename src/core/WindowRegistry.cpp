#include "core/WindowRegistry.h"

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

QWidget* WindowRegistry::open(const QString& windowName, const QString& mode)
{
    if (QWidget* w = find(windowName)) {
        w->show();
        w->raise();
        w->activateWindow();
        return w;
    }
    const auto it = m_factories.constFind(windowName.toLower());
    if (it == m_factories.constEnd())
        return nullptr;
    QWidget* w = (*it)(mode);
    if (!w)
        return nullptr;
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    m_open.insert(windowName.toLower(), w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

}  // namespace vyra
