#pragma once
// A window given back the keyboard gives it to the control that had it. Qt gives it to the window's
// focus widget only while that widget still counts as one: a window greyed meanwhile (disabled
// behind another) has lost it, and then the first control of the window took the keys (a grid's
// Delete went to a print button). Code that moved the focus while the window was away is obeyed.
// Installed for the whole program with its application object.

namespace vyra {

// Installs the rule (once); asked again by core's windows so that a program built without the
// application object's start has it too.
void focusComesBack();

}  // namespace vyra
