#pragma once
// The wait window: tells the user what a long operation is doing while the user-interface thread
// is busy with it. Wait::Msg shows or replaces the text, Wait::RemoveMessage takes the window away.
// There is at most one; it is kept in the window registry under "Wait".
//
// A long operation the user may stop calls Wait::Progress instead: the same window with an
// "Avbryt" button under the text. Progress lets pending events run, so the button answers while
// the caller keeps the thread; the window is modal meanwhile, so that no other window starts work
// inside the running one.

#include <QPoint>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QWindow;
class QPushButton;

namespace vyra {

class Wait : public QWidget {
    Q_OBJECT

public:
    // Sets the text, creating the window first when there is none. The window sizes itself to the
    // text, centred, and repaints at once, so the text shows although the caller keeps the thread.
    static void Msg(const QString& message);
    // Closes and discards the window; the next Msg makes a new one. Nothing happens without one.
    static void RemoveMessage();
    // Sets the text of a window with the "Avbryt" button (a plain window open before is replaced by
    // one), lets pending events run and tells whether to go on: false once "Avbryt" was pressed.
    static bool Progress(const QString& message);
    // The window with "Avbryt" until done() is true, for work on another thread. Only the window
    // system, this window's input and posted events run meanwhile: the input of other windows, their
    // close, what their widgets are told of focus, calls put off with later(), timers and sockets
    // wait for the end of the outermost wait and then run in the order they came, so that nothing
    // of the program acts in the middle of the caller's work, and no window goes from under it. A
    // box shown meanwhile takes its own input. The window has the keyboard: Escape and Enter are
    // "Avbryt", and the window that had it before gets it back. A press of "Avbryt" calls onAvbryt
    // once; the work is to end soon after. A window that showed before shows again afterwards.
    static void While(const QString& message, const std::function<bool()>& done, const std::function<void()>& onAvbryt);
    // Lets pending events run, without a window: the screen is painted, and timers, sockets and
    // posted events serve, while the input of every window, its close by the window manager and
    // what its widgets are told of focus are held as in While and handed on once the caller's call
    // is over; calls put off with later() wait for the end too. A box shown meanwhile takes its own
    // input. With ms > 0 it goes on for ms milliseconds, waiting for events. This, the waits above
    // and a modal box's own loop are the only places where the program lets events run.
    static void letEventsRun(int ms = 0);
    // As letEventsRun until done() is true; false when ms (when not negative) ran out first.
    static bool letEventsRunUntil(const std::function<bool()>& done, int ms = -1);
    // While one lives, the user works in the window of `window` as letEventsRun lets events run for
    // that window's own work (its "Avbryt" answers, its controls take clicks and keys), while the
    // other windows' input is held as ever; the window's close and its Escape still wait for the
    // work's end. A statement's wait inside holds that window's input too.
    class KeepsInput {
    public:
        explicit KeepsInput(QWidget* window);
        ~KeepsInput();
        KeepsInput(const KeepsInput&) = delete;
        KeepsInput& operator=(const KeepsInput&) = delete;

    private:
        QPointer<QWidget> m_before;
    };
    // Calls call from the event loop, as a queued call to context would, but never while a wait of
    // this window runs events (While, Progress, the window's first showing): one that comes then is
    // held back until the outermost wait ends, in order with the others. Nothing happens once
    // context is gone.
    static void later(QObject* context, std::function<void()> call);
    // The open wait window, or null.
    static Wait* current();

    QLabel* LblMsg;
    QPushButton* cmdAvbryt = nullptr;  // only in a window made by Progress

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* receiver, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    Wait(bool cancellable, bool modal);
    // The window with "Avbryt" showing message, made (replacing a plain one) when there is none;
    // modal when it is made so.
    static Wait* withAvbryt(const QString& message, bool modal = true);
    void setMessage(const QString& message);
    void showNow();
    void takeKeyboard();
    void centre();

    bool m_sized = false;
    bool m_removing = false;
    bool m_cancelled = false;
    bool m_takesKeyboard = false;
    QPoint m_place;
    // The window that took the keyboard from this one while it showed (one that opened meanwhile):
    // it gets the keyboard once the wait is over.
    QPointer<QWidget> m_keyboardAfter;
    // The windows on the screen when this one was made: the user may go to one of them on purpose.
    QList<QPointer<QWindow>> m_shownBefore;
    // Those shown by then, on the screen or still opening: a box that comes later takes its own input.
    QList<QPointer<QWindow>> m_openBefore;
};

}  // namespace vyra
