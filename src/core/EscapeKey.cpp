#include "core/EscapeKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace vyra {

namespace {

class EscFilter : public QObject {
public:
    EscFilter(QWidget* window, bool closes, std::function<bool()> first)
        : QObject(window), m_window(window), m_closes(closes), m_first(std::move(first))
    {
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
        if (key->key() != Qt::Key_Escape || !w || w->window() != m_window)
            return false;
        if (m_closes && e->type() == QEvent::KeyRelease && !key->isAutoRepeat() && !(m_first && m_first()))
            m_window->close();
        return true;
    }

private:
    QWidget* m_window;
    bool m_closes;
    std::function<bool()> m_first;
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
