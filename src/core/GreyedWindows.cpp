#include "core/GreyedWindows.h"

#include <QEvent>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

namespace vyra {

namespace {

// Tells the window manager whose window `window` is. Qt takes the property away each time it maps
// an ordinary window, so it is said again after every showing.
void nameOwner(QWidget* window, QWidget* owner)
{
    // Only the X server's own platform: the offscreen one offers the interface without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window->windowHandle() || !owner->windowHandle())
        return;
    const auto id = xcb_window_t(window->winId());
    const auto parent = xcb_window_t(owner->winId());
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &parent);
    xcb_flush(x11->connection());
}

const QString kName = QStringLiteral("vyraGreyedKeeper");

class Keeper : public QObject {
public:
    explicit Keeper(QWidget* window) : QObject(window), m_window(window)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }

    ~Keeper() override
    {
        for (const QPointer<QWidget>& g : std::as_const(m_greyed))
            if (g)
                g->removeEventFilter(this);
    }

    // The window greyed last is the owner; a click on any of them brings the open window back.
    void add(QWidget* greyed)
    {
        m_greyed.removeAll(nullptr);
        m_greyed.removeAll(greyed);
        m_greyed << greyed;
        greyed->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show) {
            // Qt maps the window after the event.
            QTimer::singleShot(0, this, [this] { apply(); });
        } else if (event->type() == QEvent::WindowActivate && watched != m_window) {
            // The greyed window takes no key: the open one gets them, in front.
            QTimer::singleShot(0, this, [this, greyed = QPointer<QWidget>(qobject_cast<QWidget*>(watched))] {
                if (m_window && greyed && !greyed->isEnabled() && m_window->isVisible()) {
                    m_window->raise();
                    m_window->activateWindow();
                }
            });
        }
        return false;
    }

private:
    void apply()
    {
        m_greyed.removeAll(nullptr);
        // A window not shown yet is named its owner once it is: a native window made early would
        // be placed before the program places it.
        if (m_greyed.isEmpty() || !m_window || !m_window->isVisible() || !m_greyed.last()->windowHandle())
            return;
        m_window->windowHandle()->setTransientParent(m_greyed.last()->windowHandle());
        nameOwner(m_window, m_greyed.last());
    }

    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_greyed;
};

}  // namespace

void greyBehind(QWidget* greyed, QWidget* window)
{
    if (!greyed || !window || greyed == window)
        return;
    greyed->setEnabled(false);
    QObject* keeper = window->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
    static_cast<Keeper*>(keeper ? keeper : new Keeper(window))->add(greyed);
}

}  // namespace vyra
