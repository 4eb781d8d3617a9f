#include "core/Wait.h"

#include "core/AppState.h"
#include "core/FirstPress.h"
#include "core/FocusBack.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vyra {

namespace {

constexpr int labelOffsetTwips = 135;

// What the waits of this thread hold back until the outermost ends.
struct HeldBack {
    int depth = 0;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> calls;
};

HeldBack& heldBack()
{
    static HeldBack held;
    return held;
}

// One wait that runs events: calls put off with later() that come meanwhile wait for the outermost
// wait's end, and then go to the event loop again in the order they came.
class HoldBack {
public:
    HoldBack() { ++heldBack().depth; }
    ~HoldBack()
    {
        HeldBack& held = heldBack();
        if (--held.depth > 0)
            return;
        for (auto& [context, call] : std::exchange(held.calls, {}))
            if (context)
                Wait::later(context, std::move(call));
    }
    HoldBack(const HoldBack&) = delete;
    HoldBack& operator=(const HoldBack&) = delete;
};

bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

bool isDrag(QEvent::Type t)
{
    return t == QEvent::DragEnter || t == QEvent::DragMove || t == QEvent::Drop;
}

// What a window is told when the focus or the activation moves: handlers of windows act on these
// (a field's leaving saves, asks), so they wait like input.
bool isFocusChange(QEvent::Type t)
{
    switch (t) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
        return true;
    default:
        return false;
    }
}

// An event held for its receiver. A mouse event is kept as its values and made anew as it is handed
// on: the events of one pointing device share their points, whose positions Qt rewrites as later
// events are made, so a copy kept meanwhile would come back at another place and lose its click.
struct HeldEvent {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;
    std::function<void(QObject*)> sendAnew;
};
using HeldEvents = std::vector<HeldEvent>;

// Whether a focus or activation event held for a widget still tells how things stand: one that a
// later change took back (the wait window's own coming and going) is dropped.
bool stillTrue(const QObject* receiver, const QEvent* event)
{
    const auto* const w = static_cast<const QWidget*>(receiver);
    switch (event->type()) {
    case QEvent::FocusIn: return w->hasFocus();
    case QEvent::FocusOut:
    case QEvent::FocusAboutToChange: return !w->hasFocus();
    case QEvent::WindowActivate: return w->isActiveWindow();
    case QEvent::WindowDeactivate: return !w->isActiveWindow();
    default: return true;
    }
}

// Posts held events to their receivers, in order, as it goes: a deferred deletion, which Qt makes
// only once control is back in the event loop that ran when it was asked for.
class HandOn : public QObject {
public:
    explicit HandOn(HeldEvents held)
        : m_held(std::move(held))
    {
    }
    ~HandOn() override
    {
        for (HeldEvent& h : m_held) {
            if (!h.receiver)
                continue;
            if (h.sendAnew)
                QMetaObject::invokeMethod(
                    h.receiver, [r = h.receiver, send = std::move(h.sendAnew)] { if (r) send(r); }, Qt::QueuedConnection);
            else if (!h.receiver->isWidgetType() || stillTrue(h.receiver, h.event.get()))
                QCoreApplication::postEvent(h.receiver, h.event.release());
        }
    }
    HandOn(const HandOn&) = delete;
    HandOn& operator=(const HandOn&) = delete;

private:
    HeldEvents m_held;
};

// The input of every window but the wait window, its close by the window manager and what its
// widgets are told of focus and activation, held while the outermost While runs and handed to them
// again afterwards, in the order it came: a window is never closed, and none of its handlers runs,
// in the middle of the caller's work. A window blocked by a modal one would lose its input instead:
// the window of While is therefore not modal. A box that something else showed meanwhile (a modal
// window that was not there when the wait began) takes its own input, so that it can be answered.
class InputHold : public QObject {
public:
    explicit InputHold(const QWidget* working = nullptr)
        : m_working(working ? working->window()->windowHandle() : nullptr)
    {
        s_holding = true;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isVisible())
                m_before.push_back(w);
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override
    {
        QCoreApplication::instance()->removeEventFilter(this);
        s_holding = false;
        // Handed on once the caller's call is over and its event loop runs again: a close in a
        // box the caller shows next would still delete the window under it.
        auto* const handOn = new HandOn(std::move(m_held));
        handOn->deleteLater();
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (receiver->isWidgetType()) {
            // Focus and activation reach the widgets themselves.
            if (!isFocusChange(type))
                return false;
            QWidget* const top = static_cast<QWidget*>(receiver)->window();
            if (takesItsOwn(top->windowHandle()) || worksIn(top->windowHandle()))
                return false;
            hold(receiver, event);
            return true;
        }
        // Input and the close are held where they reach a window, before any widget of it sees them.
        if (!receiver->isWindowType())
            return false;
        auto* const window = static_cast<QWindow*>(receiver);
        if (takesItsOwn(window))
            return false;
        if (worksIn(window) && type != QEvent::Close && !isEscape(event))
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Taken here, the key comes as a key, and is held; the shortcut acts when it is handed on.
            event->accept();
            return true;
        }
        if (isDrag(type)) {
            refuseDrag(window, event);
            return true;
        }
        if (!isInput(type) && type != QEvent::Close)
            return false;
        hold(receiver, event);
        return true;
    }

public:
    static bool holding() { return s_holding; }
    // A statement's wait inside the hold: the window the user works in waits like the others, so
    // that nothing he does there reaches the connection meanwhile.
    class Strict {
    public:
        Strict() { ++s_strict; }
        ~Strict() { --s_strict; }
        Strict(const Strict&) = delete;
        Strict& operator=(const Strict&) = delete;
    };

private:
    // A drag cannot wait (its data goes with it): a window refuses it while the caller works, so that
    // a drop writes nothing in the middle of it, and the one dragged from is told it was not taken.
    static void refuseDrag(QWindow* window, QEvent* event)
    {
        auto* const drag = static_cast<QDropEvent*>(event);
        drag->setDropAction(Qt::IgnoreAction);
        drag->ignore();
        if (event->type() == QEvent::Drop) {
            // The control the drag came over before the wait lets its marks go.
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(window, &leave);
        }
    }

    void hold(QObject* receiver, const QEvent* event)
    {
        HeldEvent h{QPointer<QObject>(receiver), nullptr, {}};
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const auto* m = static_cast<const QMouseEvent*>(event);
            h.sendAnew = [type = m->type(), pos = m->position(), scene = m->scenePosition(), global = m->globalPosition(),
                          button = m->button(), buttons = m->buttons(), modifiers = m->modifiers(),
                          device = QPointer<const QPointingDevice>(m->pointingDevice()),
                          time = m->timestamp()](QObject* r) {
                QMouseEvent e(type, pos, scene, global, button, buttons, modifiers,
                              device ? device.get() : QPointingDevice::primaryPointingDevice());
                e.setTimestamp(time);
                QCoreApplication::sendEvent(r, &e);
            };
            break;
        }
        default:
            h.event.reset(event->clone());
        }
        m_held.push_back(std::move(h));
    }

    bool worksIn(const QWindow* window) const { return window && window == m_working && s_strict == 0; }

    static bool isEscape(const QEvent* event)
    {
        const QEvent::Type t = event->type();
        return (t == QEvent::KeyPress || t == QEvent::KeyRelease || t == QEvent::ShortcutOverride)
            && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }

    // The wait window, and a box shown during the wait with what it opens (its menus, its own boxes).
    bool takesItsOwn(const QWindow* window) const
    {
        if (!window)
            return false;
        const Wait* const wait = Wait::current();
        if (wait && wait->windowHandle() == window)
            return true;
        const auto before = [this](const QWindow* w) {
            return std::any_of(m_before.begin(), m_before.end(), [w](const QPointer<QWindow>& b) { return b == w; });
        };
        // A box shown meanwhile is answered whatever window it stands over: that window is most
        // often one the user worked in before, and the box would wait for ever.
        if (!before(window) && window->modality() != Qt::NonModal)
            return true;
        for (const QWindow* w = window; w; w = w->transientParent())
            if (before(w))
                return false;
        return window->type() == Qt::Popup || (window->transientParent() && takesItsOwn(window->transientParent()));
    }

    static inline bool s_holding = false;
    static inline int s_strict = 0;
    const QPointer<QWindow> m_working;
    std::vector<QPointer<QWindow>> m_before;
    HeldEvents m_held;
};

// The window whose own work lets events run, set by Wait::KeepsInput.
QPointer<QWidget>& workingWindow()
{
    static QPointer<QWidget> working;
    return working;
}

}  // namespace

Wait::KeepsInput::KeepsInput(QWidget* window)
    : m_before(workingWindow())
{
    workingWindow() = window;
}

Wait::KeepsInput::~KeepsInput()
{
    workingWindow() = m_before;
}

void Wait::later(QObject* context, std::function<void()> call)
{
    QMetaObject::invokeMethod(
        context,
        [context, call = std::move(call)]() mutable {
            HeldBack& held = heldBack();
            if (held.depth > 0)
                held.calls.append({QPointer<QObject>(context), std::move(call)});
            else
                call();
        },
        Qt::QueuedConnection);
}

void Wait::letEventsRun(int ms)
{
    if (ms > 0)
        letEventsRunUntil([] { return false; }, ms);
    else
        letEventsRunUntil([] { return true; }, 0);
}

bool Wait::letEventsRunUntil(const std::function<bool()>& done, int ms)
{
    const HoldBack holding;
    std::optional<InputHold> input;
    if (!InputHold::holding())
        input.emplace(workingWindow());
    // What is pending runs at least once, so that a call that only wants the screen painted gets it.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    const QDeadlineTimer deadline(ms < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(ms));
    // Wakes the wait below at the deadline when nothing else comes.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        if (ms >= 0 && !wake.isActive())
            wake.start(std::max<qint64>(1, deadline.remainingTime()));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

Wait::Wait(bool cancellable, bool modal)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(WindowNames::Wait.text());
    setWindowTitle(QStringLiteral("Vennligst vent!"));
    keysActWhereFirstPressed();
    focusComesBack();
    // The window of While has the keyboard, so that Escape reaches "Avbryt"; the others show
    // without taking it from the window the user works in.
    m_takesKeyboard = cancellable && !modal;
    setAttribute(Qt::WA_ShowWithoutActivating, !m_takesKeyboard);
    // A window that opens meanwhile would take it (the window manager gives a new window the
    // keyboard): this one takes it back. One that was on the screen before and that the user goes
    // to (a click, the window manager's close keys) keeps it.
    if (m_takesKeyboard) {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->isExposed())
                m_shownBefore.append(w);
            if (w->isVisible())
                m_openBefore.append(w);
        }
        QCoreApplication::instance()->installEventFilter(this);
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    setPalette(pal);
    setAutoFillBackground(true);
    setCursor(Qt::WaitCursor);

    LblMsg = new QLabel(this);
    LblMsg->setObjectName(QStringLiteral("LblMsg"));
    LblMsg->setTextFormat(Qt::PlainText);
    LblMsg->setAttribute(Qt::WA_TranslucentBackground);
    LblMsg->setAutoFillBackground(false);
    LblMsg->setCursor(Qt::WaitCursor);
    QFont f(QStringLiteral("Arial"), 12);
    f.setBold(true);
    LblMsg->setFont(f);
    LblMsg->move(twipsToPixels(labelOffsetTwips), twipsToPixels(labelOffsetTwips));

    if (cancellable) {
        // Events run while the caller works: only this window may take input meanwhile.
        if (modal)
            setWindowModality(Qt::ApplicationModal);
        cmdAvbryt = new QPushButton(QStringLiteral("Avbryt"), this);
        cmdAvbryt->setObjectName(QStringLiteral("cmdAvbryt"));
        cmdAvbryt->setCursor(Qt::ArrowCursor);
        connect(cmdAvbryt, &QPushButton::clicked, this, [this] {
            m_cancelled = true;
            cmdAvbryt->setEnabled(false);
        });
    }
}

Wait* Wait::current()
{
    return qobject_cast<Wait*>(app().windows.find(WindowNames::Wait));
}

void Wait::Msg(const QString& message)
{
    Wait* w = current();
    if (!w) {
        w = new Wait(false, false);
        app().windows.adopt(WindowNames::Wait, w);
    }
    w->setMessage(message);
}

Wait* Wait::withAvbryt(const QString& message, bool modal)
{
    Wait* w = current();
    if (w && !w->cmdAvbryt) {
        RemoveMessage();
        w = nullptr;
    }
    if (!w) {
        w = new Wait(true, modal);
        app().windows.adopt(WindowNames::Wait, w);
    }
    if (w->LblMsg->text() != message)
        w->setMessage(message);
    return w;
}

bool Wait::Progress(const QString& message)
{
    Wait* w = withAvbryt(message);
    {
        const HoldBack holding;
        QCoreApplication::processEvents();
    }
    // The window may have been taken away by what the events ran.
    w = current();
    return !(w && w->m_cancelled);
}

void Wait::While(const QString& message, const std::function<bool()>& done, const std::function<void()>& onAvbryt)
{
    // The window the user worked in gets the keyboard back from the outermost wait's window.
    const QPointer<QWidget> activeBefore = InputHold::holding() ? nullptr : QApplication::activeWindow();
    const Wait* const before = current();
    const bool hadWindow = before != nullptr;
    const bool hadAvbryt = before && before->cmdAvbryt;
    const QString beforeText = before ? before->LblMsg->text() : QString();
    bool stopped = false;
    {
        const HoldBack holding;
        // The outermost wait holds the other windows' input; one inside it finds it held already,
        // the window the user works in included.
        std::optional<InputHold> input;
        if (!InputHold::holding())
            input.emplace();
        const InputHold::Strict strict;
        while (!done()) {
            // Looked up each round: what the posted events ran may have replaced the window.
            Wait* const w = withAvbryt(message, false);
            if (w->m_cancelled && !stopped) {
                stopped = true;
                onAvbryt();
                continue;
            }
            // Asked again right before the wait: an end that came while the window was painted woke
            // that loop, not this one. One that comes later wakes this one.
            if (done())
                break;
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers
                                            | QEventLoop::WaitForMoreEvents);
        }
    }
    Wait* const w = current();
    if (hadAvbryt && w && w->cmdAvbryt) {
        w->setMessage(beforeText);
        return;
    }
    const bool hadKeyboard = w && w->isActiveWindow();
    // A window that opened during the wait is the one the user is to work in next.
    const QPointer<QWidget> after = w && w->m_keyboardAfter && w->m_keyboardAfter->isVisible() ? w->m_keyboardAfter : activeBefore;
    RemoveMessage();
    if (hadKeyboard && after && after->isVisible())
        after->activateWindow();
    if (hadAvbryt) {
        withAvbryt(beforeText);
    } else if (hadWindow) {
        Msg(beforeText);
    }
}

void Wait::RemoveMessage()
{
    if (Wait* w = current()) {
        w->m_removing = true;
        w->close();
        delete w;
    }
}

void Wait::setMessage(const QString& message)
{
    LblMsg->setText(message);
    LblMsg->adjustSize();
    // Sized to each text, not to the first alone ("Oppgraderer databasen" after "Kobler til" would
    // be cut), and never narrower than its caption in the title bar.
    const QPoint offset = LblMsg->pos();
    QSize size(qMax(2 * offset.x() + LblMsg->width(), titleRoom(this)), 2 * offset.y() + LblMsg->height());
    if (cmdAvbryt) {
        // The button under the text, centred, at the size its caption needs.
        const QSize b = cmdAvbryt->sizeHint().expandedTo(QSize(twipsToPixels(1215), 0));
        size.setWidth(qMax(size.width(), 2 * offset.x() + b.width()));
        cmdAvbryt->setGeometry((size.width() - b.width()) / 2, size.height(), b.width(), b.height());
        size.rheight() += b.height() + offset.y();
    }
    if (!m_sized || size != this->size()) {
        m_sized = false;
        setFixedSize(size);
        centre();
        show();
        // The border and caption are known once it is shown; centre by the outer size.
        centre();
        m_place = pos();
        m_sized = true;
        if (m_takesKeyboard)
            takeKeyboard();
    }
    repaint();
    showNow();
}

// The caller blocks next (a connect, a schema upgrade): on a real display the window appears only
// once the server has mapped it and the program has answered with its paint, so both are waited
// for here, for a short while at most. Only the window system's own events run meanwhile: a timer,
// a socket or a key of the program that ran here would act in the middle of the caller's work (and
// QGuiApplication::sync would run them all).
void Wait::showNow()
{
    constexpr QEventLoop::ProcessEventsFlags windowSystemOnly =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    const HoldBack holding;
    QElapsedTimer t;
    t.start();
    while (windowHandle() && !windowHandle()->isExposed() && t.elapsed() < 1000)
        QCoreApplication::processEvents(windowSystemOnly, 20);
    // The paint is sent to the display as it is drawn.
    repaint();
}

void Wait::centre()
{
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QSize outer = frameGeometry().size();
        move(s->geometry().center() - QPoint(outer.width() / 2, outer.height() / 2));
    }
}

// Every key typed here is the wait window's: none starts a shortcut of another window, none is
// handed on. Escape and Enter are "Avbryt" (space too, on the button), on their release, so that
// no release of them is left for the window under it once the wait ends.
bool Wait::event(QEvent* event)
{
    if (m_takesKeyboard && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

bool Wait::eventFilter(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::FocusIn || !receiver->isWindowType() || !isVisible() || m_removing)
        return false;
    auto* const window = static_cast<QWindow*>(receiver);
    if (window == windowHandle() || window->type() == Qt::Popup || m_shownBefore.contains(window))
        return false;
    // A box shown meanwhile takes its own input, and so does what it opens. A window that was
    // opening as the wait began (the person register, modal as it is) is no such box.
    for (const QWindow* w = window; w; w = w->transientParent())
        if (w->modality() != Qt::NonModal
            && std::none_of(m_openBefore.begin(), m_openBefore.end(), [w](const QPointer<QWindow>& b) { return b == w; }))
            return false;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            m_keyboardAfter = top;
    takeKeyboard();
    return false;
}

void Wait::takeKeyboard()
{
    // A window open as modal (the person register) would block this one, and its keys would be
    // lost: this one belongs to it meanwhile, which the modal window lets through.
    if (QWindow* modal = QGuiApplication::modalWindow(); modal && modal != windowHandle() && windowHandle()
        && windowHandle()->transientParent() != modal)
        windowHandle()->setTransientParent(modal);
    cmdAvbryt->setFocus();
    activateWindow();
}

void Wait::keyPressEvent(QKeyEvent* event)
{
    if (!m_takesKeyboard) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void Wait::keyReleaseEvent(QKeyEvent* event)
{
    if (!m_takesKeyboard) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Only the release of a key pressed here reaches this window (keyActsIn): one pressed in the
    // window under it before this one showed does nothing.
    if (event->isAutoRepeat())
        return;
    const int key = event->key();
    if ((key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) && cmdAvbryt->isEnabled())
        cmdAvbryt->click();
}

// Only RemoveMessage takes the window away.
void Wait::closeEvent(QCloseEvent* event)
{
    if (m_removing)
        event->accept();
    else
        event->ignore();
}

// The user cannot drag it: it goes back to where it placed itself.
void Wait::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_sized && pos() != m_place)
        move(m_place);
}

}  // namespace vyra
