#include "core/FirstPress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

namespace vyra {

namespace {

// X sends a held key's repeats as a release and a press with the same time; a press that comes this
// close after a release made while the key was down is one of them.
constexpr qint64 kRepeatPairMs = 100;

bool platformIsX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The X server's time now. A property changed on a window comes back with it, to the connection
// that watches the window: one of our own, since Qt's connection keeps its events to itself.
ulong xServerTime()
{
    static xcb_connection_t* c = nullptr;
    static xcb_window_t w = 0;
    static bool failed = false;
    if (failed)
        return 0;
    if (!c) {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            c = nullptr;
            failed = true;
            return 0;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        w = xcb_generate_id(c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    xcb_change_property(c, XCB_PROP_MODE_APPEND, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) {
        const bool property = (e->response_type & ~0x80) == XCB_PROPERTY_NOTIFY;
        const ulong time = property ? reinterpret_cast<const xcb_property_notify_event_t*>(e)->time : 0;
        std::free(e);
        if (property)
            return time;
    }
    failed = true;
    return 0;
}

// Whether the key comes with a time of the keyboard's: on X one the server delivered, with its key
// code; a key the program makes itself has neither.
bool timed(const QKeyEvent* e)
{
    return e->timestamp() != 0 && (!platformIsX() || e->nativeScanCode() != 0);
}

// Whether a key's time comes before `since`; X's times wrap after 49 days.
bool timedBefore(ulong time, ulong since)
{
    return qint32(quint32(time) - quint32(since)) < 0;
}

// Whether the X server has the key down now. A release that Qt could not pair with the press that
// follows it (that press was not yet read) comes unmarked; the server's keyboard says what it was.
bool keyStillDown(const QKeyEvent* e)
{
    const quint32 code = e->nativeScanCode();
    if (code == 0 || code > 255 || !platformIsX())
        return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    if (!r)
        return false;
    const bool down = (r->keys[code / 8] >> (code % 8)) & 1;
    std::free(r);
    return down;
}

// The same key whatever the modifiers made of it: the keyboard's key where the platform names it.
quint64 physicalKeyId(const QKeyEvent* e)
{
    return e->nativeScanCode() != 0 ? (quint64(1) << 40) | e->nativeScanCode() : quint64(quint32(e->key()));
}

bool isKeyEvent(QEvent::Type t)
{
    return t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride;
}

class FirstPress : public QObject {
public:
    static FirstPress& instance()
    {
        // One for each application object: it goes with it.
        static QPointer<FirstPress> rule;
        if (!rule)
            rule = new FirstPress(QCoreApplication::instance());
        return *rule;
    }

    bool acts(const QKeyEvent* e, const QWidget* window)
    {
        // A key event goes up from the focus widget to its window, through the filter each time,
        // and the window's own Escape asks first: it is judged once.
        const Judged& j = m_judged;
        if (j.event == e && j.type == e->type() && j.id == physicalKeyId(e) && j.time == e->timestamp()
            && j.repeat == e->isAutoRepeat() && j.window == window)
            return j.acts;
        // The override that comes before a press asks whether its shortcut may act: it answers as
        // the press will, and changes nothing.
        const bool acts = judge(e, window, e->type() != QEvent::ShortcutOverride);
        m_judged = {e, e->type(), physicalKeyId(e), e->timestamp(), e->isAutoRepeat(), window, acts};
        return acts;
    }

    void standsFrom(QWidget* window)
    {
        std::erase_if(m_standing, [](const Standing& s) { return !s.window; });
        m_standing.push_back({window, false, 0});
        standsNow(m_standing.back());
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Expose) {
            for (Standing& s : m_standing)
                if (s.window && (s.window == receiver || s.window->windowHandle() == receiver))
                    standsNow(s);
            return false;
        }
        if (!isKeyEvent(event->type()) || !receiver->isWidgetType())
            return false;
        auto* const key = static_cast<QKeyEvent*>(event);
        if (acts(key, static_cast<QWidget*>(receiver)->window()))
            return false;
        // Accepted, so that it goes no further up, and so that an override keeps the shortcut off.
        event->accept();
        return true;
    }

private:
    explicit FirstPress(QObject* parent)
        : QObject(parent)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    struct Down {
        QPointer<const QWidget> window;  // where its first press went
        bool down = false;
        bool pairOpen = false;  // released while still down: the press that follows is a repeat
        ulong releasedAt = 0;
    };
    // A box that takes only the keys pressed while it stands, and from when.
    struct Standing {
        QPointer<const QWidget> window;
        bool stands = false;
        ulong since = 0;
    };
    struct Judged {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        quint64 id = 0;
        ulong time = 0;
        bool repeat = false;
        const QWidget* window = nullptr;
        bool acts = true;
    };

    // The box stands once it shows with the keyboard: what the user presses from then on is meant
    // for it, and what he pressed before was not, however late it comes.
    static void standsNow(Standing& s)
    {
        const QWidget* w = s.window;
        // On X it shows once the server has exposed it; a screen of no server shows what it is given.
        if (s.stands || !w || !w->isActiveWindow() || !w->windowHandle() || (platformIsX() && !w->windowHandle()->isExposed()))
            return;
        s.stands = true;
        s.since = keyTimeNow();
    }

    // Whether a fresh press may act in `window`: in a box, only one made since the box stood (a
    // press without the keyboard's time is the program's own).
    bool pressedWhileItStands(const QKeyEvent* e, const QWidget* window) const
    {
        for (const Standing& s : m_standing)
            if (s.window == window)
                return !timed(e) || (s.stands && !timedBefore(e->timestamp(), s.since));
        return true;
    }

    bool judge(const QKeyEvent* e, const QWidget* window, bool record)
    {
        Down& k = m_keys[physicalKeyId(e)];
        const bool here = k.down && k.window && k.window == window;
        if (e->type() != QEvent::KeyRelease) {
            const bool paired = k.down && k.pairOpen && std::llabs(qint64(e->timestamp()) - qint64(k.releasedAt)) <= kRepeatPairMs;
            // A release and a press with one time are a held key's repeat, whatever the keyboard
            // said when the release came: no finger lets go and presses again in the same instant.
            const bool sameTime = !k.down && k.pairOpen && e->timestamp() != 0 && e->timestamp() == k.releasedAt;
            if (record)
                k.pairOpen = false;
            if (e->isAutoRepeat() || paired)
                return here;
            if (sameTime) {
                if (record)
                    k.down = true;
                return k.window && k.window == window;
            }
            if (!pressedWhileItStands(e, window)) {
                // Its repeats and its release are no box's either.
                if (record) {
                    k.window = nullptr;
                    k.down = true;
                }
                return false;
            }
            if (record) {
                k.window = window;
                k.down = true;
            }
            return true;
        }
        if (e->isAutoRepeat())
            return here;
        if (keyStillDown(e)) {
            if (record) {
                k.pairOpen = true;
                k.releasedAt = e->timestamp();
            }
            return false;
        }
        if (record) {
            // Only the release of a press seen here can be the first half of a held key's pair; a
            // release that comes before its own press (as a synthesised Shift+Tab does) opens none.
            k.pairOpen = k.down;
            k.down = false;
            k.releasedAt = e->timestamp();
        }
        return here;
    }

    QHash<quint64, Down> m_keys;
    std::vector<Standing> m_standing;
    Judged m_judged;
};

void installFirstPressRule()
{
    keysActWhereFirstPressed();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFirstPressRule)

void keysActWhereFirstPressed()
{
    if (QCoreApplication::instance())
        FirstPress::instance();
}

bool keyActsIn(const QKeyEvent* event, const QWidget* window)
{
    if (!QCoreApplication::instance())
        return true;
    return FirstPress::instance().acts(event, window);
}

void onlyKeysPressedWhileItStands(QWidget* window)
{
    if (QCoreApplication::instance() && window)
        FirstPress::instance().standsFrom(window);
}

ulong keyTimeNow()
{
    if (platformIsX())
        if (const ulong t = xServerTime())
            return t;
    // Never 0, which is a key without a time.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return ulong(clock.elapsed()) + 1;
}

}  // namespace vyra
