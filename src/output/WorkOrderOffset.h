#pragma once
// Millimetres added to the printed work order's positions: read from the settings at the main
// window's load, set in the system window and the booking window's printer set-up.

#include "core/AppState.h"

namespace vyra {

struct WorkOrderOffset {
    int X = 0;
    int Y = 0;
};

inline WorkOrderOffset& workOrderOffset()
{
    return app().subsystemState<WorkOrderOffset>();
}

}  // namespace vyra
