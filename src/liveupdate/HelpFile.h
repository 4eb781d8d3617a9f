#pragma once
// The help file: the workstation's copy in the temp folder kept equal to the one in the update
// store, and made the program's help file.

namespace vyra {

void UpdateHelpFile();

}  // namespace vyra
