#pragma once
// The update store: the files the maker publishes (program, help file, data files) kept in the
// program database as a LiveUpdate row and its content in LiveUpdateData chunks of 1024 bytes, so
// that every workstation takes them from there.

#include "core/db/Db.h"

#include <QByteArray>
#include <QString>

namespace vyra {

constexpr int kUpdateChunkSize = 1024;

// The program file's name and type in the update list and the store.
inline QString programUpdateName() { return QStringLiteral("VYRA.EXE"); }
inline QString programUpdateType() { return QStringLiteral("MAINPROG"); }
// The program's detached signature travels as a row of its own beside the program file: the
// program's name + ".sig", this type, the program's version.
inline QString signatureUpdateType() { return QStringLiteral("MAINSIG"); }
inline QString helpUpdateName() { return QStringLiteral("VYRAHELP.CHM"); }
inline QString helpUpdateType() { return QStringLiteral("HELP"); }

// The whole version as one number, 1000000 x major + 1000 x minor + patch (1.48.1 gives 1048001),
// so that a release that changes only its last part counts as newer too; -1 for a part out of
// range (minor or patch above 999, major above 2146). The running program's own number comes from
// the build's version.
int ProgramVersionNumber(int major, int minor, int patch = 0);
int RunningVersionNumber();
// The number as users read it: major "." minor "." patch.
QString VersionText(int versionNumber);

// The highest version of the program file that the store holds as current (not Obsolete), leaving
// out rows of the given digest (the same file, whatever number it was stored under); -1 for none.
int StoredProgramVersion(Db& db, const QString& exceptHash, DbError* error = nullptr);

// True when a current (not Obsolete) row of that file name, in any letter case, holds a version
// above the given one.
bool ProgUpdateExist(const QString& File, int Version, Db& LocalDB, DbError* error = nullptr);

// One file to store: its list values and content.
struct UpdateFile {
    QString name;
    QString type;
    QString hash;
    qint64 size = 0;
    int version = 0;
    QByteArray content;
};

// Stores the files in place of every earlier row of the same name and type (with their chunks),
// the content cut into chunks of kUpdateChunkSize in content order. All of them or none: one
// transaction, so an interrupted store leaves the earlier files as they were. A program file is
// stored only above the version the store holds (StoredProgramVersion, checked inside the
// transaction, so another workstation's store in between is seen); otherwise nothing is stored and
// the error says which version the store holds. Digests are kept in upper case.
DbError ReplaceUpdateFiles(Db& db, const QList<UpdateFile>& files);

// Removes, with their chunks and in one transaction, the stored data files that the update list no
// longer names (name in any letter case, and type): the store keeps what the maker publishes now.
// The program file, its signature and the help file stay whatever the list names.
DbError RemoveUnlistedDataFiles(Db& db, const QList<std::pair<QString, QString>>& listed);

// The content of a stored file, its chunks joined in ID order.
QByteArray StoredUpdateContent(Db& db, qint64 liveUpdateId, DbError* error = nullptr);

// The plain base name an update list's file name may be stored and written under; empty when
// the name is empty or would reach outside the update folder ("..", a path, a drive).
QString SafeUpdateName(const QString& name);

}  // namespace vyra
