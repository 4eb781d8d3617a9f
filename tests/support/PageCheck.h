#pragma once
// The generic check of a printout as a reader reads it, page by page. A finding names the
// printout, the page and the texts:
//  - two texts whose inked parts overlap, or that stand side by side on a line without a visible
//    gap between them (two columns that read as one);
//  - a text crossed by a rule, a rectangle's edge or a picture;
//  - a date, a time or an amount cut short with "..", which no reader can tell the value of;
//  - a text or a picture that leaves the printable area of the paper (the paper less a sixth of an inch on each
//    side, what a desk printer reaches).
// Texts are measured as they are drawn: the glyphs' own bounds in the op's font, at its position
// and angle, so that line boxes that touch (rows set close) are no finding. A picture of each page
// (the first pages of a long printout) goes to the test output folder, with the findings framed
// in red, for a person to look at.

#include <QString>
#include <QStringList>

namespace vyra {
class PageDocument;
}

namespace vyra::test {

// The paper's edge a desk printer cannot print on, in twips.
constexpr double kUnprintableEdge = 240;

// Checks every page of the document; `name` heads every finding and names the pictures.
QStringList checkPages(const PageDocument& doc, const QString& name);

}  // namespace vyra::test
