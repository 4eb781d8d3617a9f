#pragma once
// Fields that take only digits (and perhaps a sign). The keys are read by their text, which on X
// is a control character for Delete ("\x7f"), Backspace, Tab, Enter, Esc and the Ctrl chords:
// those keys edit and move as in any other field and never count as a refused character.

#include <QString>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace vyra {

// A key that edits or moves rather than types: no text, a control character as text, or a chord
// with Ctrl, Alt or Meta.
bool redigeringsTast(const QKeyEvent* e);

// Lets only the digits 0 to 9 and the characters of `ogsa` be typed into the field; any other
// typed character is dropped and `avvist` gets it. Editing and moving keys pass.
void kunSifre(QLineEdit* field, const QString& ogsa, const std::function<void(QChar)>& avvist);

}  // namespace vyra
