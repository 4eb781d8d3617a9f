#include "core/FocusBack.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace vyra {

namespace {

class FocusBack : public QObject {
public:
    static FocusBack& instance()
    {
        static FocusBack* rule = [] {
            auto* r = new FocusBack(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(r);
            // A window greyed while it has the keys loses its control at once, before it loses the
            // keyboard: the control that had them last is the one kept.
            QObject::connect(qApp, &QApplication::focusChanged, r, [r](QWidget*, QWidget* now) {
                if (now && now->window())
                    r->m_had.insert(now->window(), now);
            });
            return r;
        }();
        return *rule;
    }

protected:
    // The window system tells the window itself first, before Qt hands the focus to a control: the
    // control left there is still as it was while the window was away.
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !receiver->isWindowType())
            return false;
        QWidget* const window = widgetOf(static_cast<QWindow*>(receiver));
        if (!window || window->windowType() == Qt::Popup)
            return false;
        if (type == QEvent::FocusOut) {
            m_had.removeIf([](const auto& kept) { return !kept.value(); });
            // Where the window's keys are as it goes, should the program have moved them last.
            if (QWidget* had = window->focusWidget())
                m_had.insert(window, had);
            return false;
        }
        const QPointer<QWidget> had = m_had.value(window);
        QWidget* const now = window->focusWidget();
        // Moved by the program while the window was away: that is where the keys go.
        if (!had || (now && now != had))
            return false;
        if (had->window() == window && had->isVisible() && had->isEnabled() && (had->focusPolicy() & Qt::ClickFocus))
            had->setFocus(Qt::ActiveWindowFocusReason);
        return false;
    }

private:
    using QObject::QObject;

    static QWidget* widgetOf(const QWindow* handle)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowHandle() == handle)
                return w;
        return nullptr;
    }

    // Per window, the control that had the keys when the window last lost them.
    QHash<const QWidget*, QPointer<QWidget>> m_had;
};

void installFocusBack()
{
    focusComesBack();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installFocusBack)

void focusComesBack()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        FocusBack::instance();
}

}  // namespace vyra
