#pragma once
// Esc belongs to the window before any of its controls sees it. The press is taken; the release (not
// a repeat) closes the window, so the key never reaches the window that comes to the front below it.
// Drop-downs, calendars and boxes are windows of their own and keep their Esc: they close on its
// press, and its release, which then reaches this window, does nothing here.

#include <functional>

class QWidget;

namespace vyra {

// `first`, asked at the release before the window closes, returns true when it used the key (a
// calendar that is open closes before its window does).
void escLukker(QWidget* window, std::function<bool()> first = {});
// Esc does nothing in this window: no control sees it, and a dialog does not close on it.
void escGjorIngenting(QWidget* window);

}  // namespace vyra
