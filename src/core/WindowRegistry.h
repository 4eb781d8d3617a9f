#pragma once
// Windows by name. A lower subsystem opens a higher one's window by asking here, and each window
// exists at most once: asking for an open one brings it to the front.

#include "core/WindowNames.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

namespace vyra {

class WindowRegistry {
public:
    using Factory = std::function<QWidget*(const QString& mode)>;

    void registerFactory(WindowName windowName, Factory factory);
    bool isRegistered(WindowName windowName) const;
    // The registered names, sorted without regard to letter case.
    QList<WindowName> names() const;
    // Opens the window in the given mode (the caller's mode text: "Kunde", "BOK", ...) or brings
    // the open one to the front: builds it, runs its load step (WindowLoad) and shows it. Null when
    // no factory is registered, or when the factory or the load step gave nothing to show.
    QWidget* open(WindowName windowName, const QString& mode = {});
    // The window as its factory builds it, neither loaded, shown nor remembered; null as open().
    QWidget* create(WindowName windowName, const QString& mode = {}) const;
    // The open window of that name, or null.
    QWidget* find(WindowName windowName) const;
    // Remembers a window created elsewhere (start-up's first window) under its name.
    void adopt(WindowName windowName, QWidget* window);

private:
    struct Registered {
        WindowName name;
        Factory factory;
    };
    QHash<QString, Registered> m_factories;
    QHash<QString, QPointer<QWidget>> m_open;
};

}  // namespace vyra
