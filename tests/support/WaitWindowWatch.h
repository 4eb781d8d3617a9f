#pragma once
// Acts in the wait window with "Avbryt" once it shows, as a user at the screen would.

#include "core/Wait.h"

#include <QObject>
#include <QString>

#include <functional>

namespace vyra::test {

// Looks for the window by a posted call, not a timer: the window lets no timer of the program run.
// The call goes with the object.
class WaitWindowWatch : public QObject {
public:
    explicit WaitWindowWatch(std::function<void(Wait&)> act = {});
    // The window's text when it showed; empty while it has not.
    QString text;

private:
    void look();
    std::function<void(Wait&)> m_act;
};

}  // namespace vyra::test
