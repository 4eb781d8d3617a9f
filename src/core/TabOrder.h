#pragma once
// Tab order as a window reads: top to bottom, and left to right along a row, container by
// container, whatever order the controls were made in.

class QWidget;

namespace vyra {

// Orders the Tab chain of every control in the window when it is first shown (its layouts then
// hold their places). Controls in a frame follow one another where the frame stands; the pages of
// a tab control follow the tab bar.
void orderTabsByPlace(QWidget* window);

}  // namespace vyra
