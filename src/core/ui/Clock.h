#pragma once
// The workstation's clock, so tests can set the day and let waits pass at once.

#include <QDateTime>

namespace vyra {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() = 0;
    QDate today() { return now().date(); }
    // Waits while the user interface stays alive.
    virtual void sleep(int ms) = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() override;
    void sleep(int ms) override;
};

}  // namespace vyra
