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

// 10000 x major + minor; the running program's own number comes from the build's version (1.48.0
// gives 10048), so that each release counts as newer than the one before.
int ProgramVersionNumber(int major, int minor);
int RunningVersionNumber();
// The number as users read it: major "." minor.
QString VersionText(int versionNumber);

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
// transaction, so an interrupted store leaves the earlier files as they were.
DbError ReplaceUpdateFiles(Db& db, const QList<UpdateFile>& files);

// The content of a stored file, its chunks joined in ID order.
QByteArray StoredUpdateContent(Db& db, qint64 liveUpdateId, DbError* error = nullptr);

// The plain base name an update list's file name may be stored and written under; empty when
// the name is empty or would reach outside the update folder ("..", a path, a drive).
QString SafeUpdateName(const QString& name);

}  // namespace vyra
