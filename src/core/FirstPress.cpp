#include "core/FirstPress.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace vyra {

namespace {

// X sends a held key's repeats as a release and a press with the same time; a press that comes this
// close after a release made while the key was down is one of them.
constexpr qint64 kRepeatPairMs = 100;

// Whether the X server has the key down now. A release that Qt could not pair with the press that
// follows it (that press was not yet read) comes unmarked; the server's keyboard says what it was.
bool keyStillDown(const QKeyEvent* e)
{
    const quint32 code = e->nativeScanCode();
    if (code == 0 || code > 255 || QGuiApplication::platformName() != QLatin1String("xcb"))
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

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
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
    struct Judged {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        quint64 id = 0;
        ulong time = 0;
        bool repeat = false;
        const QWidget* window = nullptr;
        bool acts = true;
    };

    bool judge(const QKeyEvent* e, const QWidget* window, bool record)
    {
        Down& k = m_keys[physicalKeyId(e)];
        const bool here = k.down && k.window && k.window == window;
        if (e->type() != QEvent::KeyRelease) {
            const bool paired = k.down && k.pairOpen && std::llabs(qint64(e->timestamp()) - qint64(k.releasedAt)) <= kRepeatPairMs;
            if (record)
                k.pairOpen = false;
            if (e->isAutoRepeat() || paired)
                return here;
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
        if (record)
            m_keys.remove(physicalKeyId(e));
        return here;
    }

    QHash<quint64, Down> m_keys;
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

}  // namespace vyra
