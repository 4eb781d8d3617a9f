#pragma once
// The wait window: tells the user what a long operation is doing while the user-interface thread
// is busy with it. Wait::Msg shows or replaces the text, Wait::RemoveMessage takes the window away.
// There is at most one; it is kept in the window registry under "Wait".

#include <QPoint>
#include <QString>
#include <QWidget>

class QLabel;

namespace vyra {

class Wait : public QWidget {
    Q_OBJECT

public:
    // Sets the text, creating the window first when there is none. The window sizes itself to its
    // first text only and repaints at once, so the text shows although the caller keeps the thread.
    static void Msg(const QString& message);
    // Closes and discards the window; the next Msg makes a new one. Nothing happens without one.
    static void RemoveMessage();
    // The open wait window, or null.
    static Wait* current();

    QLabel* LblMsg;

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    explicit Wait();
    void setMessage(const QString& message);
    void centre();

    bool m_sized = false;
    bool m_removing = false;
    QPoint m_place;
};

}  // namespace vyra
