#include "core/Wait.h"

#include "core/AppState.h"
#include "core/Twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace vyra {

namespace {

const QString windowName = QStringLiteral("Wait");
constexpr int labelOffsetTwips = 135;

}  // namespace

Wait::Wait()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(windowName);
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
}

Wait* Wait::current()
{
    return qobject_cast<Wait*>(app().windows.find(windowName));
}

void Wait::Msg(const QString& message)
{
    Wait* w = current();
    if (!w) {
        w = new Wait;
        app().windows.adopt(windowName, w);
    }
    w->setMessage(message);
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
    if (!m_sized) {
        const QPoint offset = LblMsg->pos();
        setFixedSize(2 * offset.x() + LblMsg->width(), 2 * offset.y() + LblMsg->height());
        centre();
        show();
        // The border and caption are known once it is shown; centre by the outer size.
        centre();
        m_place = pos();
        m_sized = true;
    }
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
