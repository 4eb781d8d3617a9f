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

// The version number (ProgramVersionNumber of major, minor and patch) that a program file's bytes
// carry in their version note; -1 when they carry none.
int ProgramFileVersionNumber(const QByteArray& program);

// The version of the program the launcher starts in the folder (the newest numbered program file
// whose signature verifies); -1 when it starts none.
int InstalledProgramVersion(const QString& folder);

// The message that refuses a signed program file whose own version is not the one it was
// published under.
QString ProgramVersionMismatchText(int own, int listed);

// Whether a signed program file may be installed as the version it was published under: the
// version number is not signed, so the file's own version must be the listed one, and at least
// `lowest`. False with *refusal the message to show (empty when the version is merely not newer).
bool ProgramVersionAccepted(const QByteArray& program, int listed, int lowest, QString* refusal);

// The message that refuses a program file whose signature the maker's key does not accept
// (`hasSignature` false: there is none at all).
QString ProgramSignatureRefusalText(bool hasSignature);

// Tells a supervisor which installed program versions the maker's key refuses (after a change of
// the key, or a wrong one set): they stay installed and are not started. Nothing is said without a
// usable key (that fault has a message of its own) or when none is refused.
void TellRefusedProgramVersions(const QString& folder = ProgramFolder());

// Installs a newer stored program version (above the running one, not Obsolete) into the folder
// and starts it. True when the new program was started and this one must end; false when there
// was nothing to install, the folder is not writable, or the copy was missing or refused (the
// program then goes on with the running version). The stored version number is not signed: the
// file must carry that same version in its own verified bytes, newer than the running one and
// than the one the folder's launcher starts.
bool InstallProgramUpdate(const QString& folder = ProgramFolder(), int running = RunningVersionNumber());

}  // namespace vyra
