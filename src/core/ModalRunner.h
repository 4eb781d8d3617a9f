#pragma once
// How start-up shows its modal windows. The program runs them with exec(); tests hand in a runner
// that works the real window's controls and returns the result the window set.

#include <functional>

class QDialog;

namespace vyra {

using ModalRunner = std::function<int(QDialog&)>;

// Shows the dialog modally and returns its result.
int execModal(QDialog& dialog);

}  // namespace vyra
