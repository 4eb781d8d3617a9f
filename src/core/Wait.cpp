#include "core/Wait.h"

#include "core/AppState.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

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

// The input of every window but the wait window, held while the outermost While runs and handed
// to its windows again afterwards, in the order it came. A window blocked by a modal one would lose
// it instead: the window of While is therefore not modal.
class InputHold : public QObject {
public:
    InputHold()
    {
        s_holding = true;
        qApp->installEventFilter(this);
    }
    ~InputHold() override
    {
        qApp->removeEventFilter(this);
        s_holding = false;
        // Posted: the handlers run once the caller is back in the event loop, not in its work.
        for (auto& [window, event] : m_held)
            if (window)
                QCoreApplication::postEvent(window, event.release());
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        // Held where it reaches a window, before any widget of it sees it.
        if (!receiver->isWindowType())
            return false;
        auto* const window = static_cast<QWindow*>(receiver);
        const Wait* const wait = Wait::current();
        if (wait && wait->windowHandle() == window)
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Taken here, the key comes as a key, and is held; the shortcut acts when it is handed on.
            event->accept();
            return true;
        }
        if (!isInput(event->type()))
            return false;
        m_held.push_back({QPointer<QWindow>(window), std::unique_ptr<QEvent>(event->clone())});
        return true;
    }

public:
    static bool holding() { return s_holding; }

private:
    static inline bool s_holding = false;
    std::vector<std::pair<QPointer<QWindow>, std::unique_ptr<QEvent>>> m_held;
};

}  // namespace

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

Wait::Wait(bool cancellable, bool modal)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(WindowNames::Wait.text());
    setWindowTitle(QStringLiteral("Vennligst vent!"));
    setAttribute(Qt::WA_ShowWithoutActivating);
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
    const Wait* const before = current();
    const bool hadWindow = before != nullptr;
    const bool hadAvbryt = before && before->cmdAvbryt;
    const QString beforeText = before ? before->LblMsg->text() : QString();
    bool stopped = false;
    {
        const HoldBack holding;
        // The outermost wait holds the other windows' input; one inside it finds it held already.
        std::optional<InputHold> input;
        if (!InputHold::holding())
            input.emplace();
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
    RemoveMessage();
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
