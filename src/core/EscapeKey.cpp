#include "core/EscapeKey.h"

#include "core/FirstPress.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace vyra {

namespace {

class EscFilter : public QObject {
public:
    EscFilter(QWidget* window, bool closes, std::function<bool()> first)
        : QObject(window), m_window(window), m_closes(closes), m_first(std::move(first))
    {
        keysActWhereFirstPressed();
        // An application filter sees the key before the control with the focus and its shortcuts do.
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        auto* w = qobject_cast<QWidget*>(o);
        if (key->key() != Qt::Key_Escape || !w)
            return false;
        if (w->window() != m_window) {
            if (e->type() == QEvent::KeyPress)
                m_pressed = false;
            return false;
        }
        // A repeat or release of an Esc pressed in a box, a calendar or another window before this one
        // had the keyboard is not this window's, even where it reaches it.
        if (!keyActsIn(key, m_window))
            return true;
        if (e->type() == QEvent::KeyPress) {
            if (!key->isAutoRepeat())
                m_pressed = true;
            return true;
        }
        if (key->isAutoRepeat())
            return true;
        // A release whose press a box, a calendar or a drop-down took (and closed on) is not the
        // window's: it reaches the window only because the focus came back to it.
        const bool ours = std::exchange(m_pressed, false);
        if (m_closes && ours && !(m_first && m_first()))
            m_window->close();
        return true;
    }

private:
    QWidget* m_window;
    bool m_closes;
    std::function<bool()> m_first;
    bool m_pressed = false;  // the press of the Esc now down reached this window
};

}  // namespace

void escLukker(QWidget* window, std::function<bool()> first)
{
    new EscFilter(window, true, std::move(first));
}

void escGjorIngenting(QWidget* window)
{
    new EscFilter(window, false, {});
}

}  // namespace vyra
