#pragma once
// The help file: the workstation's copy in the user's own runtime folder kept equal to the one in
// the update store, and made the program's help file.

#include <QString>

namespace vyra {

// The user's runtime folder with a trailing "/", which only the user can write (a copy in the
// shared temporary folder could be held or planted by another user); empty when there is none.
QString HelpFileFolder();

void UpdateHelpFile();

// The program's help file once UpdateHelpFile has found or fetched it; empty before.
QString& helpFile();

}  // namespace vyra
