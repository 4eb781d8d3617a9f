/*
 * Looks again through queued calls until a wait window with cmdAvbryt exists, then acts once.
 */
#include "support/WaitWindowWatch.h"

#include <QLabel>

namespace vyra::test {

WaitWindowWatch::WaitWindowWatch(std::function<void(Wait&)> act)
    : m_act(std::move(act))
{
    QMetaObject::invokeMethod(this, [this] { look(); }, Qt::QueuedConnection);
}

void WaitWindowWatch::look()
{
    Wait* wait = Wait::current();
    if (!wait || !wait->cmdAvbryt) {
        QMetaObject::invokeMethod(this, [this] { look(); }, Qt::QueuedConnection);
        return;
    }
    // Stored before the action runs, which may change the window.
    text = wait->LblMsg->text();
    if (m_act)
        m_act(*wait);
}

}  // namespace vyra::test
