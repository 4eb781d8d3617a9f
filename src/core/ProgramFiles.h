#pragma once
// The program files of a workstation: the plain program file "vyra" starts the newest numbered one
// ("vyra" + N) that the live update has installed, once its signature shows it is the maker's.

#include <QString>
#include <functional>

namespace vyra {

// The folder of the running program file, ending in exactly one "/".
QString ProgramFolder();
// The highest N among the files "vyra" + N in the folder (names compared without regard to case;
// a name whose remainder does not start with digits counts 0); 0 when there is none.
int FindNewestExeNumber(const QString& folder = ProgramFolder());
// The numbered program file of N as it is spelled in the folder; empty when there is none.
QString numberedProgramFile(const QString& folder, int n);

// The file beside a program file that holds its detached signature.
QString signatureFileOf(const QString& programFile);

// True when the file carries a valid signature of the maker: a detached signature in the file
// beside it (signatureFileOf), made over the file's bytes with SHA-256 (or Ed25519), checked against
// the maker's public key in the installation-wide settings (section "LiveUpdate", key "PublicKey",
// PEM text); a user cannot set it for himself. Without a key, or with a missing or wrong
// signature, the file is refused.
bool VerifyProgramSignature(const QString& path);
// The same check of a program's bytes and their signature held in memory.
bool VerifyProgramSignature(const QByteArray& program, const QByteArray& signature);

// rwxr-xr-x: a numbered program file is written as data and must be started.
void MakeProgramExecutable(const QString& path);
// Removes a program file and its signature (a refused file must never start).
void DeleteProgramFile(const QString& path);

// The newest numbered program file of the folder that verify accepts. A refused one is deleted
// with its signature and the next lower one tried, unless the maker's key is not configured at
// all: then nothing verifies and nothing is deleted, so a set-up fault costs no installed version.
QString NewestVerifiedProgramFile(const QString& folder, const std::function<bool(const QString&)>& verify);

}  // namespace vyra
