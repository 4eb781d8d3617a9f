#pragma once
// Key events as a real X server delivers them through Qt's xcb platform. QTest's own key events
// carry no text for Delete, Tab, Enter or Escape and none for Ctrl chords, so a field that filters
// keys by their text passes an offscreen test and fails on a desk. These events carry what xcb
// gives: Delete "\x7f", Backspace "\b", Tab "\t", Enter and Return "\r", Escape "\x1b", Ctrl+A
// "\x01", Ctrl+C "\x03", Ctrl+V "\x16", and no text for arrows, Home, End and the function keys.

#include <QString>
#include <Qt>

class QLineEdit;
class QWidget;

namespace vyra::test {

// The text X gives with `key` under `modifiers` (Shift or Ctrl only).
QString xKeyText(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Sends the press and the release of `key` to `target` as X sends them (through the application's
// event filters, as a real key does).
void xKeyClick(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Types each character of `text` as X sends it (a printable character carries itself as text).
void xKeyClicks(QWidget* target, const QString& text);

// Edits a digits-only field with the editing, moving, clipboard and leaving keys as X sends them,
// starting from "1234"; returns the first step that left the wrong text or did not reach the field
// (Enter) or move on from it (Tab), empty when none did.
// The field ends holding "3434".
QString editDigitsWithXKeys(QLineEdit* field);

}  // namespace vyra::test
