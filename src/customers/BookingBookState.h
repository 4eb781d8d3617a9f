#pragma once
// Whether the booking window is loaded. The booking window, of a higher subsystem, keeps it, and the
// main window's openers look here before they open it.

#include "core/AppState.h"

namespace vyra {

struct BookingBookState {
    bool open = false;
};

inline bool& BookingBookOpen()
{
    return app().subsystemState<BookingBookState>().open;
}

}  // namespace vyra
