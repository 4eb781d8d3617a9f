#pragma once
// Window geometry in twips. The windows were drawn for MS Sans Serif 8 at 96 dpi (15 twips to a
// pixel); Linux fonts are wider and taller, so every window turns twips into pixels here, with one
// scale taken from the program font's metrics. Saved placements and column widths go back through
// the same scale, so what one run stores, the next restores unchanged.
//
// Overlapping controls: where a window deliberately places one control over another (a list that
// pops up over fields, two frames that take turns), it says so with allowOverlap(a, b). That sets
// the dynamic property kMayOverlap on each: a QStringList of the object names of the siblings it
// may overlap. The window check of the tests accepts such pairs and fails on every other overlap.

#include <QFont>
#include <QRect>

class QHeaderView;
class QTableView;
class QWidget;

namespace vyra {

inline constexpr char kMayOverlap[] = "mayOverlap";

// The face windows are drawn in: the program font at the desktop's size, at least 8 points.
QFont windowFont();
// Gives the window (and so its children) that face, and keeps the window within its screen with
// lists that follow their values (core/ScreenFit.h).
void useWindowFont(QWidget* window);

// Pixels per design pixel (1 where the program font is no larger than the design font).
double twipScale();
// For tests: computes the scale again from the current program font.
void resetTwipScale();

int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
QRect twipRect(int left, int top, int width, int height);

// Marks two sibling controls (both named) as placed over each other on purpose.
void allowOverlap(QWidget* a, QWidget* b);

// The width a grid column needs to show its whole heading: text (bold where the header highlights
// the selection's sections), the style's margins on both sides and the sort indicator where the
// header shows one.
int headingWidth(const QHeaderView* header, int logicalIndex);
// Sets a column to a width given in twips, widened to its heading where that is narrower.
void setTwipColumnWidth(QTableView* grid, int column, int twips);

}  // namespace vyra
