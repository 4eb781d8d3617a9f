#pragma once
// Window geometry in twips. The windows were drawn for MS Sans Serif 8 at 96 dpi (15 twips to a
// pixel); Linux fonts are wider and taller, so every window turns twips into pixels here, with one
// scale taken from the program font's metrics. Saved placements and column widths go back through
// the same scale, so what one run stores, the next restores unchanged.

#include <QFont>
#include <QRect>

class QWidget;

namespace vyra {

// The face windows are drawn in: the program font at 8 points.
QFont windowFont();
// Gives the window (and so its children) that face.
void useWindowFont(QWidget* window);

// Pixels per design pixel (1 where the program font is no larger than the design font).
double twipScale();
// For tests: computes the scale again from the current program font.
void resetTwipScale();

int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
QRect twipRect(int left, int top, int width, int height);

}  // namespace vyra
