#include "core/WindowLoad.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vyra {

namespace {

// Tab in a multi-line field moves on as from every other field, and never types a TAB into the
// text (which would be stored, printed and passed on to the invoice batch's fields), not even
// where no other control can take the focus.
class TabFlytter : public QObject {
public:
    explicit TabFlytter(QWidget* field)
        : QObject(field)
    {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        // The window moves the focus as for any other field's Tab.
        QCoreApplication::sendEvent(static_cast<QWidget*>(watched)->window(), key);
        return true;
    }
};

void tabFlytterVidere(QWidget* window)
{
    for (auto* e : window->findChildren<QPlainTextEdit*>()) {
        e->setTabChangesFocus(true);
        new TabFlytter(e);
    }
    for (auto* e : window->findChildren<QTextEdit*>()) {
        e->setTabChangesFocus(true);
        new TabFlytter(e);
    }
}

}  // namespace

bool WindowLoad::load()
{
    ++m_loads;
    if (auto* window = dynamic_cast<QWidget*>(this))
        tabFlytterVidere(window);
    return Form_Load();
}

}  // namespace vyra
