/*
 * Shows progress on widgets the window owns, held through QPointer so that a call after one is
 * destroyed skips it.
 */
#include "documents/StatusAreaProgress.h"

#include <QLabel>
#include <QProgressBar>

namespace vyra {

StatusAreaProgress::StatusAreaProgress(QProgressBar* Bar, QLabel* Label6, QLabel* Label7)
    : m_bar(Bar)
    , m_status(Label6)
    , m_text(Label7)
{
    NormalLabelColor = Label7->palette().color(QPalette::Window);
    // A label does not fill its own background by default, so the colour chosen in setStatus would
    // not show without this.
    m_status->setAutoFillBackground(true);
}

void StatusAreaProgress::setBarRange(int minimum, int maximum)
{
    if (m_bar)
        m_bar->setRange(minimum, maximum);
}

void StatusAreaProgress::setBarValue(int value)
{
    if (m_bar)
        m_bar->setValue(value);
}

void StatusAreaProgress::setStatus(const QString& text, bool busy)
{
    if (!m_status)
        return;
    m_status->setText(text);
    QPalette p = m_status->palette();
    p.setColor(QPalette::Window, busy ? QColor(Qt::red) : NormalLabelColor);
    m_status->setPalette(p);
}

void StatusAreaProgress::setProgressText(const QString& text)
{
    if (m_text)
        m_text->setText(text);
}

void StatusAreaProgress::refresh()
{
    // repaint() draws at once, where update() would wait for the event loop, which a caller busy
    // with long work has not returned to.
    for (QWidget* w : {static_cast<QWidget*>(m_bar.data()), static_cast<QWidget*>(m_status.data()),
                       static_cast<QWidget*>(m_text.data())})
        if (w && w->isVisible())
            w->repaint();
}

}  // namespace vyra
