#pragma once
// A window's placement in the settings store: one section named after the window, keys "State",
// "Left", "Top", "Width" and "Height", measures in twips through the window conversion (core/Twips.h).
// "Left" and "Top" are the place of the window's frame, "Width" and "Height" the window's own size,
// its frame left out: the frame is known only once the window manager has framed the window, maybe
// late, and a size that counted it would come back a frame larger or smaller. "WidthByUser" "1"
// marks a width the user gave the window himself; a width without it (stored for him, or by a
// version that did not mark it) is the program's, and the window may widen past it for its lists.

class QWidget;

namespace vyra {

// Restores the window's placement (called while the window loads). A placement that does not fit
// the screen falls back to the left or top edge 0 and to the design size; a maximized window and
// the size of a fixed-size window are left alone. Never reports anything.
void GetFormLayout(QWidget* window);

// Closes an open print preview ("frmVisSide"), then stores the window's state, its frame's place
// and its own size as they are now. Never reports anything.
void SaveFormLayout(QWidget* window);

// The window's width is the user's: he sized it on the screen in this run, or it comes back from a
// placement stored with his width. SaveFormLayout stores the mark with the width.
void widthIsUsers(QWidget* window);
bool hasUsersWidth(const QWidget* window);

}  // namespace vyra
