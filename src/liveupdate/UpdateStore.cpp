/*
 * Keeps published files in two database tables, LiveUpdate for the description and LiveUpdateData
 * for the content. Versions are packed into one integer so that SQL can compare them with max()
 * and ">". Both routines that change the store work in a transaction, stop at the first error and
 * roll back, and delete a file's chunks before its row. Reading joins the chunks again and returns
 * them only after the size and digest check has passed.
 */
#include "liveupdate/UpdateStore.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "documents/FileStore.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>

namespace vyra {

int ProgramVersionNumber(int major, int minor, int patch)
{
    // The limit of 999 gives minor and patch three digits each, so numeric order is version order.
    // The limit on major keeps the result within int: 2146.999.999 becomes 2146999999, below
    // 2147483647, while major 2147 could overflow.
    if (major < 0 || major > 2146 || minor < 0 || minor > 999 || patch < 0 || patch > 999)
        return -1;
    return major * 1000000 + minor * 1000 + patch;
}

int RunningVersionNumber()
{
    return ProgramVersionNumber(programVersionMajor(), programVersionMinor(), programVersionRevision());
}

QString VersionText(int versionNumber)
{
    // Undoes the packing: 1048001 gives 1, then 1048 % 1000 = 48, then 1, so "1.48.1". Callers
    // must sort out -1 first, which would read "0.0.-1".
    return QString::number(versionNumber / 1000000) + QLatin1Char('.') + QString::number(versionNumber / 1000 % 1000)
         + QLatin1Char('.') + QString::number(versionNumber % 1000);
}

int StoredProgramVersion(Db& db, const QString& exceptHash, DbError* error)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT max(FileVersion) FROM LiveUpdate WHERE lower(FileName) = lower(?) "
                                                "AND Type = ? AND Obsolete IS NULL AND upper(Hash) <> ?"),
                                 {programUpdateName(), programUpdateType(), exceptHash.toUpper()}, error);
    // -1 lies below every valid version number, so with no other version stored any valid release
    // passes the comparison in replaceOne.
    return v.isNull() ? -1 : v.toInt();
}

bool ProgUpdateExist(const QString& File, int Version, Db& LocalDB, DbError* error)
{
    // The comparison is strict: for Version 1048001 a stored 1048001 is no update, but 1048002 is.
    const QVariant n = LocalDB.scalar(QStringLiteral("SELECT count(*) FROM LiveUpdate WHERE lower(FileName) = lower(?) "
                                                     "AND FileVersion > ? AND Obsolete IS NULL"),
                                      {File, Version}, error);
    return n.toInt() > 0;
}

namespace {

// Deletes the old rows before the new one is complete, so it must run inside the caller's
// transaction, which undoes a half-finished replacement.
DbError replaceOne(Db& db, const UpdateFile& f)
{
    DbError e;
    if (f.name.compare(programUpdateName(), Qt::CaseInsensitive) == 0 && f.type == programUpdateType()) {
        // Rows with the same digest are left out, so storing the same program again is not refused
        // because of its own earlier row.
        const int held = StoredProgramVersion(db, f.hash, &e);
        if (e)
            return e;
        if (held >= f.version)
            return DbError{-1, QStringLiteral("Programversjon %1 ble ikke lagret: basen har allerede versjon %2.")
                                   .arg(VersionText(f.version), VersionText(held))};
    }
    // The IDs are collected before anything is deleted, so the query is not read while its table
    // changes.
    QSqlQuery old = db.query(QStringLiteral("SELECT ID FROM LiveUpdate WHERE lower(FileName) = lower(?) AND Type = ?"),
                             {f.name, f.type}, &e);
    if (e)
        return e;
    QVariantList ids;
    while (old.next())
        ids << old.value(0);
    // next() returns false both at the end and on an error; without this test a broken read would
    // pass as a complete list and leave old rows behind.
    if (old.lastError().isValid())
        return db.errorOf(old.lastError());
    for (const QVariant& id : ids) {
        if ((e = db.exec(QStringLiteral("DELETE FROM LiveUpdateData WHERE LiveUpdateID = ?"), {id})))
            return e;
        if ((e = db.exec(QStringLiteral("DELETE FROM LiveUpdate WHERE ID = ?"), {id})))
            return e;
    }
    const qint64 newId = db.insertAndGetId(
        QStringLiteral("INSERT INTO LiveUpdate (FileName, Type, Hash, FileSize, FileVersion) VALUES (?, ?, ?, ?, ?)"),
        {f.name, f.type, f.hash.toUpper(), f.size, f.version}, &e);
    if (e)
        return e;
    // 2500 bytes become chunks of 1024, 1024 and 452, as mid() stops at the end of the content.
    // Empty content stores no chunk, and LiveUpdate::AddFile does not find such a file.
    for (qsizetype at = 0; at < f.content.size(); at += kUpdateChunkSize)
        if ((e = db.exec(QStringLiteral("INSERT INTO LiveUpdateData (LiveUpdateID, Data) VALUES (?, ?)"),
                         {newId, f.content.mid(at, kUpdateChunkSize)})))
            return e;
    return {};
}

}  // namespace

DbError ReplaceUpdateFiles(Db& db, const QList<UpdateFile>& files)
{
    if (!db.transaction())
        return db.lastError();
    DbError e;
    for (const UpdateFile& f : files)
        if ((e = replaceOne(db, f)))
            break;
    // A failed commit is handled like a failed file: its error is kept and the rollback below
    // follows.
    if (!e && !db.commit())
        e = db.lastError();
    if (e)
        db.rollback();
    return e;
}

// An empty list drops every data file, so call this only with a list that was read completely.
DbError RemoveUnlistedDataFiles(Db& db, const QList<std::pair<QString, QString>>& listed)
{
    QSet<std::pair<QString, QString>> named;
    // Only the name is lowered; the type must match exactly, both here and in the lookup below.
    for (const auto& [name, type] : listed)
        named.insert({name.toLower(), type});
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, FileName, Type FROM LiveUpdate WHERE Type NOT IN (?, ?, ?)"),
                           {programUpdateType(), signatureUpdateType(), helpUpdateType()}, &e);
    if (e)
        return e;
    QVariantList dropped;
    while (q.next())
        if (!named.contains({q.value(1).toString().toLower(), q.value(2).toString()}))
            dropped << q.value(0);
    if (q.lastError().isValid())
        return db.errorOf(q.lastError());
    // With nothing to drop, no transaction is opened.
    if (dropped.isEmpty())
        return {};
    if (!db.transaction())
        return db.errorOf(db.qdb().lastError());
    for (const QVariant& id : std::as_const(dropped)) {
        if ((e = db.exec(QStringLiteral("DELETE FROM LiveUpdateData WHERE LiveUpdateID = ?"), {id})))
            break;
        if ((e = db.exec(QStringLiteral("DELETE FROM LiveUpdate WHERE ID = ?"), {id})))
            break;
    }
    if (!e && !db.commit())
        e = db.errorOf(db.qdb().lastError());
    if (e)
        db.rollback();
    return e;
}

QByteArray StoredUpdateContent(Db& db, qint64 liveUpdateId, DbError* error)
{
    QByteArray content;
    const DbError e = forEachStoredChunk(db, false, QStringLiteral("LiveUpdate.ID = ?"), {liveUpdateId},
                                         [&](const QByteArray& chunk) {
                                             content += chunk;
                                             return true;
                                         });
    const DbError whole = e ? e : checkFetchedWhole(db, false, liveUpdateId, content.size(), HashBytes(content));
    if (error)
        *error = whole;
    // Empty content is also what a failed read returns, so a caller that must tell the two apart
    // has to pass error.
    return whole ? QByteArray() : content;
}

QString SafeUpdateName(const QString& name)
{
    // Barring slashes, backslashes and colons turns away names such as "sub/x.dll" and "C:x.dll".
    // "." and ".." would match the pattern and are therefore tested separately, while "a..b" is
    // accepted.
    static const QRegularExpression plain(QStringLiteral("^[^/\\\\:\\x00-\\x1f]+$"));
    if (!plain.match(name).hasMatch() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

}  // namespace vyra
