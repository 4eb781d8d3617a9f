#include "support/XKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <QPointer>

namespace vyra::test {

QString xKeyText(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::ControlModifier) {
        // Ctrl with a letter gives the control character of that letter.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QString(QChar(char16_t(key - Qt::Key_A + 1)));
        return {};
    }
    switch (key) {
    case Qt::Key_Delete: return QStringLiteral("\x7f");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backtab: return {};
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Space: return QStringLiteral(" ");
    default: break;
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(char16_t('0' + (key - Qt::Key_0))));
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char16_t c = char16_t('a' + (key - Qt::Key_A));
        return QString(QChar(modifiers & Qt::ShiftModifier ? QChar(c).toUpper() : QChar(c)));
    }
    if (key >= 0x20 && key < 0x7f) return QString(QChar(char16_t(key)));
    return {};  // arrows, Home, End, Page keys, function keys
}

namespace {

void send(QWidget* target, QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers,
          const QString& text)
{
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

Qt::Key keyFor(QChar c, Qt::KeyboardModifiers* modifiers)
{
    *modifiers = Qt::NoModifier;
    if (c.isLetter() && c.unicode() < 0x80) {
        if (c.isUpper()) *modifiers = Qt::ShiftModifier;
        return Qt::Key(Qt::Key_A + (c.toLower().unicode() - 'a'));
    }
    if (c.unicode() == '\t') return Qt::Key_Tab;
    if (c.unicode() == '\r' || c.unicode() == '\n') return Qt::Key_Return;
    if (c.unicode() < 0x80) return Qt::Key(c.unicode());
    return Qt::Key(c.toUpper().unicode());  // Qt names Æ, Ø, Å and other Latin-1 letters by code
}

}  // namespace

void xKeyClick(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const QString text = xKeyText(key, modifiers);
    send(target, QEvent::KeyPress, key, modifiers, text);
    send(target, QEvent::KeyRelease, key, modifiers, text);
}

void xKeyClicks(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        Qt::KeyboardModifiers modifiers;
        const Qt::Key key = keyFor(c, &modifiers);
        const QString t(c);
        send(target, QEvent::KeyPress, key, modifiers, t);
        send(target, QEvent::KeyRelease, key, modifiers, t);
    }
}

QString editDigitsWithXKeys(QLineEdit* f)
{
    f->setFocus();
    f->setText(QStringLiteral("1234"));
    f->setCursorPosition(0);
    xKeyClick(f, Qt::Key_Delete);
    xKeyClick(f, Qt::Key_Right);
    xKeyClick(f, Qt::Key_Backspace);
    if (f->text() != QLatin1String("34"))
        return QStringLiteral("Delete, Right, Backspace gave ") + f->text();
    xKeyClick(f, Qt::Key_A, Qt::ControlModifier);
    if (f->selectedText() != QLatin1String("34"))
        return QStringLiteral("Ctrl+A selected ") + f->selectedText();
    xKeyClick(f, Qt::Key_C, Qt::ControlModifier);
    xKeyClick(f, Qt::Key_End);
    xKeyClick(f, Qt::Key_V, Qt::ControlModifier);
    if (f->text() != QLatin1String("3434"))
        return QStringLiteral("Ctrl+C, End, Ctrl+V gave ") + f->text();
    xKeyClick(f, Qt::Key_Home);
    xKeyClick(f, Qt::Key_Left);
    // Enter and Tab must reach the field itself: Enter ends the editing, Tab moves on.
    int enters = 0;
    const QMetaObject::Connection entered = QObject::connect(f, &QLineEdit::returnPressed, [&enters] { ++enters; });
    xKeyClick(f, Qt::Key_Return);
    QObject::disconnect(entered);
    if (enters != 1)
        return QStringLiteral("Enter did not reach the field");
    f->setFocus();
    xKeyClick(f, Qt::Key_Tab);
    if (f->window()->focusWidget() == f)
        return QStringLiteral("Tab did not move on from the field");
    if (f->text() != QLatin1String("3434"))
        return QStringLiteral("Home, Left, Enter, Tab gave ") + f->text();
    return {};
}

namespace {

// A top-level window the keyboard can reach: shown, and not blocked by a modal window.
bool reachable(const QWidget* top)
{
    if (!top || !top->isVisible() || !top->windowHandle())
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == top || modal->isAncestorOf(top);
}

// The windows that had the focus, the latest last: where a window manager hands it back.
QList<QPointer<QWidget>>& focusHistory()
{
    static QList<QPointer<QWidget>> history;
    return history;
}

void remember(QWidget* window)
{
    if (!window)
        return;
    QList<QPointer<QWidget>>& h = focusHistory();
    h.removeAll(window);
    h.append(window);
}

// From the first steps on, and the window active then first of all.
void watchFocus()
{
    static const bool watching = [] {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
            if (now)
                remember(now->window());
        });
        return true;
    }();
    Q_UNUSED(watching);
    if (QWidget* active = QApplication::activeWindow())
        remember(active);
    else if (QWidget* focus = QApplication::focusWidget())
        remember(focus->window());
}

}  // namespace

QWindow* DeskSteps::focusTarget()
{
    // An open drop-down or calendar has grabbed the keyboard: the keys go to it.
    if (QWidget* popup = QApplication::activePopupWidget(); popup && popup->windowHandle())
        return popup->windowHandle();
    QWidget* top = QApplication::activeWindow();
    if (!reachable(top)) {
        top = nullptr;
        if (QWidget* modal = QApplication::activeModalWidget(); reachable(modal))
            top = modal;
        const QList<QPointer<QWidget>>& h = focusHistory();
        for (auto it = h.crbegin(); !top && it != h.crend(); ++it)
            if (reachable(*it))
                top = *it;
        if (!top)
            return nullptr;
        // The window manager activates it: its focus widget takes the keys again.
        QApplication::setActiveWindow(top);
    }
    return top->windowHandle();
}

namespace {

// A step that sends the press or the release of `key` to the focus at its turn, while `when` holds.
std::function<void()> keyStep(QTest::KeyAction action, Qt::Key key, std::function<bool()> when)
{
    return [action, key, when] {
        if (when && !when())
            return;
        if (QWindow* w = DeskSteps::focusTarget())
            QTest::sendKeyEvent(action, w, key, xKeyText(key), Qt::NoModifier);
    };
}

}  // namespace

DeskSteps& DeskSteps::press(Qt::Key key, std::function<bool()> when)
{
    return then(keyStep(QTest::Press, key, std::move(when)));
}

DeskSteps& DeskSteps::release(Qt::Key key, std::function<bool()> when)
{
    return then(keyStep(QTest::Release, key, std::move(when)));
}

DeskSteps& DeskSteps::key(Qt::Key key, const std::function<bool()>& when)
{
    if (!when)
        return press(key).release(key);
    // Asked once, at the press: a key pressed is released wherever the focus has gone since.
    auto pressed = std::make_shared<bool>(false);
    press(key, [when, pressed] { return *pressed = when(); });
    return release(key, [pressed] { return *pressed; });
}

DeskSteps& DeskSteps::then(std::function<void()> step)
{
    m_steps.push(std::move(step));
    return *this;
}

void DeskSteps::next()
{
    if (m_steps.empty()) {
        m_done = true;
        return;
    }
    std::function<void()> step = std::move(m_steps.front());
    m_steps.pop();
    // The next step is due before this one runs: a modal window this one opens turns the loop
    // that runs it.
    QTimer::singleShot(0, this, [this] { next(); });
    step();
}

bool DeskSteps::run(int timeoutMs)
{
    watchFocus();
    m_done = false;
    QTimer::singleShot(0, this, [this] { next(); });
    return QTest::qWaitFor([this] { return m_done; }, timeoutMs);
}

}  // namespace vyra::test
