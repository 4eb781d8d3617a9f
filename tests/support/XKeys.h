#pragma once
// Key events as a real X server delivers them through Qt's xcb platform. QTest's own key events
// carry no text for Delete, Tab, Enter or Escape and none for Ctrl chords, so a field that filters
// keys by their text passes an offscreen test and fails on a desk. These events carry what xcb
// gives: Delete "\x7f", Backspace "\b", Tab "\t", Enter and Return "\r", Escape "\x1b", Ctrl+A
// "\x01", Ctrl+C "\x03", Ctrl+V "\x16", and no text for arrows, Home, End and the function keys.

#include <QObject>
#include <QString>
#include <Qt>

#include <functional>
#include <queue>

class QLineEdit;
class QWidget;
class QWindow;

namespace vyra::test {

// The text X gives with `key` under `modifiers` (Shift or Ctrl only).
QString xKeyText(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Sends the press and the release of `key` to `target` as X sends them (through the application's
// event filters, as a real key does).
void xKeyClick(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types each character of `text` as X sends it (a printable character carries itself as text).
void xKeyClicks(QWidget* target, const QString& text);

// Edits a digits-only field with the editing, moving, clipboard and leaving keys as X sends them,
// starting from "1234"; returns the first step that left the wrong text or did not reach the field
// (Enter) or move on from it (Tab), empty when none did.
// The field ends holding "3434".
QString editDigitsWithXKeys(QLineEdit* field);

// Keys as a desk delivers them, one step at a time: a key's press and its release are steps of their
// own, each sent through the window system to the window that has the keyboard focus when its turn
// comes, and from there to that window's focus widget (a window a modal one blocks gets nothing).
// A window that closes on a press thus leaves the release to the window the focus goes back to, as
// the window manager hands it on. Each step runs from the event loop that turns at the time, the
// loop of a modal window a step opened included, once the windows shown and hidden meanwhile have
// settled.
class DeskSteps : public QObject {
public:
    // `when`, if given, is asked as the step's turn comes: the key goes only while it holds.
    DeskSteps& press(Qt::Key key, std::function<bool()> when = {});
    DeskSteps& release(Qt::Key key, std::function<bool()> when = {});
    // Press and release; `when` is asked at the press, and a key pressed is released.
    DeskSteps& key(Qt::Key key, const std::function<bool()>& when = {});
    // Another step (a click, a look at the windows), in its turn.
    DeskSteps& then(std::function<void()> step);
    // Runs the steps; true once every one has run, false when they had not within `timeoutMs`.
    bool run(int timeoutMs = 20000);
    // The window the keys go to now: an open popup, else the focus window, else, as a window
    // manager hands the focus on when the focus window went, the top-level window shown last that
    // no modal window blocks.
    static QWindow* focusTarget();

private:
    void next();
    std::queue<std::function<void()>> m_steps;
    bool m_done = false;
};

}  // namespace vyra::test
