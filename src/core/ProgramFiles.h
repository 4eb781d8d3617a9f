#pragma once
// The program files of a workstation: the plain program file "vyra" starts the newest numbered one
// ("vyra" + N) that the live update has installed, once its signature shows it is the maker's, and
// only when its version is not older than the plain file's own.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace vyra {

// The folder of the running program file, ending in exactly one "/". A program started from its
// private copy (below) is told the folder it was installed in and answers that.
QString ProgramFolder();
// The arguments that tell a private copy its program folder.
QStringList ProgramFolderArguments(const QString& folder);
// The highest N among the files "vyra" + N in the folder (names compared without regard to case;
// a name whose remainder does not start with digits counts 0); 0 when there is none.
int FindNewestExeNumber(const QString& folder = ProgramFolder());
// The numbered program file of N as it is spelled in the folder; empty when there is none.
QString numberedProgramFile(const QString& folder, int n);

// The file beside a program file that holds its detached signature.
QString signatureFileOf(const QString& programFile);

// The maker's public key in the installation-wide settings (section "LiveUpdate", key
// "PublicKey"): not set, set but no PEM public key (lines pasted into the file as they stand leave
// only the first) or in a settings file that is there but cannot be read, or usable.
enum class MakerKeyState { NotSet, Unreadable, Usable };
MakerKeyState makerKeyState();
// True when the installation-wide settings file exists but cannot be read.
bool installationSettingsUnreadable();
// What the user is told when the key is set but cannot be read, or its file cannot be read.
QString unreadableMakerKeyText();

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

// Checks a program's bytes against their detached signature.
using ProgramVerifier = std::function<bool(const QByteArray& program, const QByteArray& signature)>;

// The version number a program file's bytes carry; -1 when they carry none.
using ProgramVersionReader = std::function<int(const QByteArray& program)>;

// A numbered program file and the bytes of it that were verified.
struct VerifiedProgram {
    QString file;
    QByteArray bytes;
    // The numbered files ranked above it that verify refused, newest first.
    QStringList refused;
    // The version its verified bytes carry.
    int version = -1;
};

// The numbered program file of the folder with the highest version (of equal ones the highest
// number) that verify accepts and whose version is at least `lowest`, read once: the bytes
// returned are the bytes verified. A refused one is passed over, never deleted: after a change of
// the maker's key every installed version would fail at once, and each is needed again once the
// key is mended. Without a usable key nothing is tried.
VerifiedProgram NewestVerifiedProgram(const QString& folder, const ProgramVerifier& verify,
                                      const ProgramVersionReader& versionOf, int lowest);

// The user's own folder for program copies (the runtime folder, which only the user can write).
QString PrivateProgramFolder();
// Writes verified program bytes as an executable file `name` in the private folder and returns
// its path: what starts is exactly what was verified, whatever happens to the installed file
// meanwhile. Empty when the folder is not the user's alone or the copy cannot be written.
QString PrivateProgramCopy(const QByteArray& bytes, const QString& name, const QString& folder = PrivateProgramFolder());

}  // namespace vyra
