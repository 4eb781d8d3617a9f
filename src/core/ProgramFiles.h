#pragma once
// The program files of a workstation: the plain program file "vyra" starts the newest numbered one
// ("vyra" + N) that the live update has installed, once its signature shows it is the maker's.

#include <QString>

namespace vyra {

// The folder of the running program file, ending in exactly one "/".
QString ProgramFolder();
// The highest N among the files "vyra" + N in the folder (names compared without regard to case;
// a name whose remainder does not start with digits counts 0); 0 when there is none.
int FindNewestExeNumber(const QString& folder = ProgramFolder());
// The numbered program file of N as it is spelled in the folder; empty when there is none.
QString numberedProgramFile(const QString& folder, int n);

// True when the file carries a valid signature of the maker: a detached signature in the file
// beside it (path + ".sig"), made over the file's bytes with SHA-256 (or Ed25519), checked against
// the maker's public key in the settings (section "LiveUpdate", key "PublicKey", PEM text). Without
// a key, or with a missing or wrong signature, the file is refused.
bool VerifyProgramSignature(const QString& path);

}  // namespace vyra
