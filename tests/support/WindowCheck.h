#pragma once
// The generic check of a window as a user reads it: every tab page is shown in turn, and each
// finding names the window, the tab, the control and its text:
//  - a label, push or tool button, check box, option button, frame title or grid heading that
//    shows less than its whole text (measured with the control's own font and its style's margins;
//    labels bound to a data field show data, not a caption, and are left out);
//  - a framed label (a field that shows a value) whose frame leaves an edge the colour of the
//    window around it, so that the field reads as open on that side;
//  - two visible controls in one container that overlap, unless the window marked the pair with
//    allowOverlap() (core/Twips.h, the dynamic property kMayOverlap), and a control over a frame's
//    title;
//  - a control that sticks out of its container's visible area;
//  - in a grid: a row cut at its bottom edge where the grid cannot scroll, a cell whose lines need
//    more height than its row, a column of data after the first without a heading, a column that
//    cuts a value it shows while the grid has room to spare, a row of one line of text twice as
//    high as the line;
//  - an empty multi-line box that shows a vertical scroll bar;
//  - a grid that holds Tab, stepping through its cells instead of on to the next control;
//  - a window taller or wider than its screen's available area, or lying partly outside it;
//  - a window drawn with a fixed border that can be sized, which the window manager frames with a
//    sizing strip under its controls;
//  - a page of controls that scrolls: a part of it no scroll bar reaches, or a blank strip wider
//    than a scroll bar past its last control in a direction it scrolls;
//  - a date, time or number a grid's column cuts, whether or not the grid has room;
//  - in a window the screen's room sizes (maximized, or scrolling its controls), a list the window
//    sizes to its room (fillsRoom, core/ScreenFit.h) that shows fewer rows than the screen has
//    room for.
// A picture of each tab page goes to the test output folder for a person to look at.

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace vyra::test {

// Checks the shown window; `name` heads every finding and the pictures' file names. The tabs are
// left as they were.
QStringList checkWindow(QWidget* window, const QString& name);

// Room a shown window gives its controls and leaves blank, each finding with its figure:
//  - a blank strip along the right or bottom edge of the window's inside (of the page it scrolls,
//    where it scrolls) and of the tab pages shown, wider than `margin` past the controls and at
//    least a quarter of their extent long: under all of them, or under one column of two;
//  - a list as wide as its window that leaves more than `margin` blank right of its last column;
//  - a page that scrolls more than `margin` past its last control, right or down.
// A maximized main window is the screen's size and left out.
QStringList checkNeedlessSpace(QWidget* window, const QString& name, int margin);

// Before QApplication: on the offscreen platform, one screen of this size at 96 dpi (or at the
// VYRA_TEST_DPI CTest names), so windows open at the size they have on a desk rather than on the
// platform's small default screen.
void useOffscreenScreen(QSize size);

}  // namespace vyra::test
