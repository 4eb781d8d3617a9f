#include "core/ui/Clock.h"

#include "core/Wait.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace vyra {

QDateTime SystemClock::now()
{
    return QDateTime::currentDateTime();
}

// The screen is painted and timers serve meanwhile; the user's input and closes wait for the
// caller's work to end, so no window goes from under it.
void SystemClock::sleep(int ms)
{
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(std::max(0, ms)));
        return;
    }
    Wait::letEventsRun(std::max(1, ms));
}

}  // namespace vyra
