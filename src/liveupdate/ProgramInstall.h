#pragma once
// The start-up install of a newer program version from the update store: written beside the
// running program as the next numbered program file once its signature verifies, then started.

#include "core/ProgramFiles.h"
#include "liveupdate/UpdateStore.h"

#include <QByteArray>
#include <QString>

namespace vyra {

// True when a file can be created, written, read back and deleted in the folder.
bool ProgramFolderWritable(const QString& folder);

// The version number (10000 x major + minor) that a program file's bytes carry in their version
// note; -1 when they carry none.
int ProgramFileVersionNumber(const QByteArray& program);

// The message that refuses a signed program file whose own version is not the one it was
// published under.
QString ProgramVersionMismatchText(int own, int listed);

// Installs a newer stored program version (above the running one, not Obsolete) into the folder
// and starts it. True when the new program was started and this one must end; false when there
// was nothing to install, the folder is not writable, or the copy was missing or refused (the
// program then goes on with the running version). The stored version number is not signed: the
// file must carry that same version in its own verified bytes, newer than the running one.
bool InstallProgramUpdate(const QString& folder = ProgramFolder(), int running = RunningVersionNumber());

}  // namespace vyra
