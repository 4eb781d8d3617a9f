#pragma once
// A window that greys (disables) another while it is open stays above it. The window manager keeps
// a window above the one it is transient for (WM_TRANSIENT_FOR), whichever of the two the user
// clicks; Qt names that owner only for windows of a dialog's type, and the program's windows are
// ordinary ones, placed and sized as their users left them. A click on the greyed window hands the
// keys back to the open one, which holds the user's unsaved work.

class QWidget;

namespace vyra {

// Greys `greyed` and keeps `window` above it for as long as `window` lives; a window greyed by
// nobody (null) is left as it is.
void greyBehind(QWidget* greyed, QWidget* window);

}  // namespace vyra
