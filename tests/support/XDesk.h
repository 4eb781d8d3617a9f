#pragma once
// A desk on a real X server under a window manager: keys and clicks sent through the X server as a
// keyboard and a mouse send them (xdotool's XTest), the window manager's close of a window, the
// window that has the X server's keyboard focus, message boxes answered by keys, and steps run
// from whatever event loop turns meanwhile. Only under Qt's xcb platform.

#include "core/ui/Messages.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

namespace vyra::test {

// Every wait of a desk's step is bounded: a hang fails the test.
inline constexpr int kDeskBoundMs = 30000;

// The window that has the X server's keyboard focus.
WId xFocus();

// Runs xdotool with args; false (with a warning saying why) when it failed.
bool xdo(const QStringList& args);

// What the title bar's close button makes the window manager send the window.
void xClose(QWidget* window);

// Waits until the window is shown with the keyboard of the X server.
bool xHasTheKeyboard(QWidget* w);

// The window's centre on the screen, as xdotool's mousemove takes it ("x y").
QString centreOf(QWidget* w);

// Real message boxes, each answered through the X server, once it has the keyboard, by the key
// queued for it (Return, the default button, when none is).
class DeskMessages : public Messages {
public:
    // Queued instead of a key: the box is left to the row's own steps; or clicked through X.
    static inline const QString kByTheTest = QStringLiteral("-");
    static inline const QString kClick = QStringLiteral("click");
    QStringList texts;
    QQueue<QString> keys;
    int open = 0;
    int leftUnanswered = 0;  // boxes still up at the bound
    bool hadParent = false;  // of the last box left to the row or clicked
    // Called once the box is answered, before the program goes on.
    std::function<void()> answered;
    // Called once the box has the keyboard, before its key is sent.
    std::function<void()> shown;

    MsgResult show(const MessageRequest& request) override;
    QString input(const QString&, const QString&, const QString&, bool* ok) override
    {
        *ok = false;
        return {};
    }
};

// What reached the program's windows from the X server, seen before anything holds it; a key's
// repeats are left out.
class Arrivals : public QObject {
public:
    Arrivals();
    bool seen(QEvent::Type type, int key = 0) const;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QList<std::pair<QEvent::Type, int>> m_seen;
};

// Steps run from the event loop that turns meanwhile (a wait's own, which runs posted calls and
// no timer): each waits for its condition, then acts.
class Steps : public QObject {
public:
    Steps& step(std::function<bool()> when, std::function<void()> act);
    void start();
    bool done() const { return m_steps.isEmpty(); }
    QString failed;

private:
    void next();
    QQueue<std::pair<std::function<bool()>, std::function<void()>>> m_steps;
    QElapsedTimer m_took;
    int m_given = 0;  // steps given, to name the one whose condition never came
};

}  // namespace vyra::test
