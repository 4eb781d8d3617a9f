#pragma once
// A key acts only in the window its first press went to. A key held down keeps coming as repeats
// (and, on X, as releases and presses in pairs) to whatever window has the keyboard by then: a box,
// a question, a calendar or a window shown while it is held. Those repeats, and the key's release,
// reach no window but the one that took its first press; a release while the key is still down is
// a repeat's, whatever X marked it, and so is a press that comes with the very time of the release
// before it. A box that asks takes only keys pressed while it stands: a press the user made before
// it had the keyboard (queued by X, or held by a wait) was made for another window, and neither it
// nor its repeats answer the box. The rule is installed for the whole program with its application
// object; the Escape of a window and the wait window's keys ask it too.

class QKeyEvent;
class QWidget;

namespace vyra {

// Installs the rule (once); done at the application object's start, and asked again by the users
// of keys below so that a program built without that start has it too.
void keysActWhereFirstPressed();

// Whether this key event may act in `window` (a top-level widget): a press that is not a repeat,
// or a repeat or release of a key whose first press went to that window.
bool keyActsIn(const QKeyEvent* event, const QWidget* window);

// `window` (a box) takes only keys pressed from the moment it has the keyboard on.
void onlyKeysPressedWhileItStands(QWidget* window);

// The time a key pressed now carries: the X server's time on X; elsewhere milliseconds of a clock
// that starts at the first asking, never ahead of the times the platform gives its input.
ulong keyTimeNow();

}  // namespace vyra
