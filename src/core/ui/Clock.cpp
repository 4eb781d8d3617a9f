#include "core/ui/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace vyra {

QDateTime SystemClock::now()
{
    return QDateTime::currentDateTime();
}

void SystemClock::sleep(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(std::min<qint64>(20, std::max<qint64>(0, deadline.remainingTime())));
    }
}

}  // namespace vyra
