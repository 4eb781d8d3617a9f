#pragma once
// The start-up install of a newer program version from the update store: written beside the
// running program as the next numbered program file once its signature verifies, then started.

#include "core/ProgramFiles.h"

#include <QString>

namespace vyra {

// True when a file can be created, written, read back and deleted in the folder.
bool ProgramFolderWritable(const QString& folder);

// Installs a newer stored program version (above the running one, not Obsolete) into the folder
// and starts it. True when the new program was started and this one must end; false when there
// was nothing to install, the folder is not writable, or the copy was missing or refused (the
// program then goes on with the running version).
bool InstallProgramUpdate(const QString& folder = ProgramFolder());

}  // namespace vyra
