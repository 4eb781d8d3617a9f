#include "support/XDesk.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace vyra::test {

namespace {

xcb_connection_t* xConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(const char* name)
{
    xcb_connection_t* c = xConnection();
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

}  // namespace

WId xFocus()
{
    xcb_connection_t* c = xConnection();
    auto* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const WId w = r ? r->focus : 0;
    free(r);
    return w;
}

bool xdo(const QStringList& args)
{
    QProcess t;
    t.setProcessChannelMode(QProcess::MergedChannels);
    t.start(QStringLiteral("xdotool"), args);
    if (!t.waitForFinished(kDeskBoundMs) || t.exitCode() != 0) {
        qWarning("xdotool %s: %s", qPrintable(args.join(' ')), t.readAll().constData());
        return false;
    }
    return true;
}

void xClose(QWidget* window)
{
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(window->winId());
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(xConnection(), 0, e.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(xConnection());
}

bool xHasTheKeyboard(QWidget* w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kDeskBoundMs) {
        if (w->isActiveWindow() && xFocus() == w->winId())
            return true;
        QTest::qWait(20);
    }
    return false;
}

QString centreOf(QWidget* w)
{
    return QString::number(w->mapToGlobal(w->rect().center()).x()) + ' '
         + QString::number(w->mapToGlobal(w->rect().center()).y());
}

MsgResult DeskMessages::show(const MessageRequest& request)
{
    texts << request.text;
    const QString key = keys.isEmpty() ? QStringLiteral("Return") : keys.dequeue();
    // A box's own loop runs timers, also one shown while a statement waits. The look ends with
    // the box, so that none is left to act on a later one.
    QTimer look;
    look.setInterval(20);
    int looks = 0;
    QObject::connect(&look, &QTimer::timeout, &look, [this, &look, &looks, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (key == kByTheTest || key == kClick) {
            // Left to the row, or clicked where it shows; either way taken away at the bound.
            if (!box || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            look.stop();
            hadParent = box->parentWidget() != nullptr;
            if (key == kClick) {
                QWidget* b = box->defaultButton();
                const QPoint at = b->mapToGlobal(b->rect().center());
                xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
            }
            return;
        }
        if (!box)
            return;
        // A box the window manager left without the keyboard (a window it focused for an earlier
        // click took it) gets it as a click on it would give it.
        if (++looks == 100 && xFocus() != box->winId())
            xdo({QStringLiteral("windowactivate"), QString::number(box->winId())});
        if (!box->isActiveWindow() || xFocus() != box->winId())
            return;
        look.stop();
        if (shown)
            std::exchange(shown, {})();
        xdo({QStringLiteral("key"), key});
    });
    look.start();
    // A box left unanswered is taken away at the bound, and counted.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [this] {
        // Hidden, not closed: a close the program holds would leave it up.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++leftUnanswered;
            box->hide();
        }
    });
    if (key == kByTheTest || key == kClick)
        bound.start(kDeskBoundMs);
    ++open;
    const MsgResult answer = WidgetMessages().show(request);
    --open;
    if (answered)
        std::exchange(answered, {})();
    return answer;
}

Arrivals::Arrivals()
{
    qApp->installEventFilter(this);
}

bool Arrivals::seen(QEvent::Type type, int key) const
{
    return std::any_of(m_seen.begin(), m_seen.end(), [&](const auto& s) { return s.first == type && (!key || s.second == key); });
}

bool Arrivals::eventFilter(QObject* receiver, QEvent* event)
{
    // A key's repeats are not its press or release: a key held down repeats until it is let go.
    const bool repeat = (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                     && static_cast<QKeyEvent*>(event)->isAutoRepeat();
    if (receiver->isWindowType() && !repeat) {
        const int key = event->type() == QEvent::KeyRelease ? static_cast<QKeyEvent*>(event)->key() : 0;
        m_seen.append({event->type(), key});
    }
    return false;
}

Steps& Steps::step(std::function<bool()> when, std::function<void()> act)
{
    m_steps.enqueue({std::move(when), std::move(act)});
    ++m_given;
    return *this;
}

void Steps::start()
{
    m_took.start();
    QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
}

void Steps::next()
{
    while (!m_steps.isEmpty() && m_steps.head().first()) {
        auto act = m_steps.dequeue().second;
        act();
    }
    if (m_steps.isEmpty())
        return;
    if (m_took.elapsed() > kDeskBoundMs) {
        failed = QStringLiteral("a step's condition did not come within the bound (step %1 of %2)")
                     .arg(m_given - m_steps.size() + 1)
                     .arg(m_given);
        m_steps.clear();
        return;
    }
    // Polled from the loop, which must go on meanwhile (the window manager's focus asks the
    // program's answer).
    QThread::msleep(5);
    QMetaObject::invokeMethod(this, [this] { next(); }, Qt::QueuedConnection);
}

}  // namespace vyra::test
