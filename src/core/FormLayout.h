#pragma once
// A window's placement in the settings store: one section named after the window, keys "State",
// "Left", "Top", "Width" and "Height", measures in twips through the window conversion (core/Twips.h).

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace vyra {

// The two halves of a placement's round trip: the client size a stored outer size leaves inside a
// frame of these margins, and the outer rectangle a frame position and client size make.
QSize clientSizeOf(const QSize& outer, const QMargins& frame);
QRect outerRectOf(const QPoint& framePos, const QSize& client, const QMargins& frame);

// Restores the window's placement (called while the window loads). A placement that does not fit
// the screen falls back to the left or top edge 0 and to the design size; a maximized window and
// the size of a fixed-size window are left alone. A window not shown yet has no frame to take off
// the stored outer size: it is taken off once the window is shown and framed, so that what
// SaveFormLayout stores comes back exactly. Never reports anything.
void GetFormLayout(QWidget* window);

// Closes an open print preview ("frmVisSide"), then stores the window's state and outer geometry
// as they are now. Never reports anything.
void SaveFormLayout(QWidget* window);

}  // namespace vyra
