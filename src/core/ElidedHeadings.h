#pragma once
// Headings narrower than their text. Qt 6.4's styles draw such a heading centred and cut at both
// ends ("beidsSte"), whatever the header's elide mode: a header given over to forkortOverskrifter
// draws it cut from the right with "…" ("Arbeids…"), as its elide mode asks.

class QHeaderView;

namespace vyra {

// From now on each heading of `header` narrower than its text is drawn cut from the right with "…",
// or as the header's elide mode says where that was set to another end. A heading that fits is
// drawn as before. Calling it again changes nothing.
void forkortOverskrifter(QHeaderView* header);

}  // namespace vyra
