#include "documents/FileStore.h"

#include "core/AppState.h"
#include "documents/DocumentProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace vyra {

namespace {

// Whole percent, halves to the even number.
int percentOf(double part, double whole)
{
    return int(std::nearbyint(part / whole * 100.0));
}

// Chunks fetched per round trip: enough to keep the engines busy, few enough to bound memory.
constexpr int kChunksPerFetch = 64;

}  // namespace

StoreOutcome appendFileChunks(Db& db, QFile& file, int filId, bool showProgress, const QString& title)
{
    StoreOutcome out;
    DocumentProgress& progress = documentProgress();
    const qint64 size = file.size();
    QSqlQuery insert(db.qdb());
    if (!insert.prepare(db.translate(QStringLiteral("INSERT INTO FilData (FilID, Data) VALUES (?, ?)")))) {
        out.error = db.errorOf(insert.lastError());
        return out;
    }
    qint64 remaining = size;
    int shown = 0;
    while (remaining > 0) {
        const QByteArray chunk = file.read(qMin<qint64>(remaining, kFilChunkSize));
        if (chunk.isEmpty()) {
            out.error = DbError{-1, QStringLiteral("Greide ikke lese filen: %1").arg(file.errorString())};
            return out;
        }
        insert.bindValue(0, filId);
        insert.bindValue(1, chunk);
        if (!insert.exec()) {
            out.error = db.errorOf(insert.lastError());
            return out;
        }
        remaining -= chunk.size();
        out.bytes += chunk.size();
        if (showProgress) {
            const int p = percentOf(double(size - remaining), double(size));
            if (p != shown) {
                progress.setProgressText(title + QStringLiteral(" legges i Basen,  ") + QString::number(p)
                                         + QStringLiteral("% overført"));
                progress.setBarValue(p);
                progress.refresh();
                shown = p;
            }
        }
    }
    return out;
}

void beginStoreProgress()
{
    DocumentProgress& progress = documentProgress();
    progress.setBarRange(0, 100);
    progress.setStatus(QStringLiteral("Lagrer fil i Basen"), true);
    progress.refresh();
}

void endStoreProgress()
{
    DocumentProgress& progress = documentProgress();
    progress.setStatus(QString(), false);
    progress.setBarValue(0);
    progress.setProgressText(QString());
    progress.refresh();
}

int LagreFilIBasen(const QString& path, const QString& fileName, const QString& fieldName, Db& db,
                   bool showProgress, int filId, DbError* error)
{
    if (error)
        *error = {};
    const auto finish = [&](int result) {
        if (showProgress)
            endStoreProgress();
        return result;
    };

    const QFileInfo info(path);
    if (!info.isFile()) {
        if (showProgress)
            documentProgress().setBarRange(0, 100);
        msgBox(QStringLiteral("Kunne ikke finne filen: ") + path);
        return finish(0);
    }
    if (showProgress)
        beginStoreProgress();
    QFile file(path);
    DbError failure;
    int newId = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        failure = DbError{-1, QStringLiteral("Greide ikke lese filen: %1").arg(file.errorString())};
    } else if (!db.transaction()) {
        failure = db.lastError();
    } else {
        int target = filId;
        if (target == 0) {
            const qint64 id = db.insertAndGetId(
                QStringLiteral("INSERT INTO Fil (FileName, FeltNavn, FileSize, Filedate) VALUES (?, ?, ?, ?)"),
                {fileName, fieldName, file.size(), info.lastModified()}, &failure);
            target = int(qMax<qint64>(id, 0));
            newId = target;
        }
        if (!failure)
            failure = appendFileChunks(db, file, target, showProgress, FileNameFromPath(path)).error;
        if (!failure && !db.commit())
            failure = db.lastError();
        if (failure) {
            db.rollback();
            newId = 0;
        }
    }
    if (error)
        *error = failure;
    return finish(newId);
}

DbError forEachStoredChunk(Db& db, bool filTables, const QString& where, const QVariantList& params,
                           const std::function<bool(const QByteArray&)>& onChunk)
{
    const QString sql = filTables
        ? QStringLiteral("SELECT FilData.ID, FilData.Data FROM Fil INNER JOIN FilData ON Fil.ID = FilData.FilID "
                         "WHERE (%1) AND FilData.ID > ? ORDER BY FilData.ID LIMIT %2")
        : QStringLiteral("SELECT LiveUpdateData.ID, LiveUpdateData.Data FROM LiveUpdate INNER JOIN LiveUpdateData "
                         "ON LiveUpdate.ID = LiveUpdateData.LiveUpdateID "
                         "WHERE (%1) AND LiveUpdateData.ID > ? ORDER BY LiveUpdateData.ID LIMIT %2");
    const QString statement = sql.arg(where).arg(kChunksPerFetch);
    qint64 lastId = 0;
    for (;;) {
        QVariantList values = params;
        values << lastId;
        DbError e;
        QSqlQuery q = db.query(statement, values, &e);
        if (e)
            return e;
        int rows = 0;
        while (q.next()) {
            ++rows;
            lastId = q.value(0).toLongLong();
            if (!onChunk(q.value(1).toByteArray()))
                return {};
        }
        if (rows < kChunksPerFetch)
            return {};
    }
}

QByteArray HentFilFraBasen(const QString& fileName, const QString& fieldName, int filId)
{
    QString where;
    QVariantList params;
    if (filId != 0) {
        where = QStringLiteral("Fil.ID = ?");
        params << filId;
    } else if (!fileName.isEmpty()) {
        where = QStringLiteral("Fil.FileName = ?");
        params << fileName;
    } else {
        where = QStringLiteral("Fil.FeltNavn = ?");
        params << fieldName;
    }
    QByteArray result;
    forEachStoredChunk(app().db(), true, where, params, [&](const QByteArray& chunk) {
        result += chunk;
        return true;
    });
    // Nothing stored reads as the single byte the callers know as "no picture".
    if (result.isEmpty())
        result = QByteArray(1, '\0');
    return result;
}

void frmLastNed::LagreFilFraBasen(const QString& Filename, int FileID, const QString& sfilTittel,
                                  const QString& Tabell)
{
    m_path = Filename;
    m_title = sfilTittel;
    m_fileId = FileID;
    m_fil = Tabell.compare(QLatin1String("FIL"), Qt::CaseInsensitive) == 0;
    m_percent = 0;
    m_active = true;
    m_count = app().db()
                  .scalar(m_fil ? QStringLiteral("SELECT count(*) AS Antall FROM FilData WHERE FilID = ?")
                                : QStringLiteral("SELECT count(*) AS Antall FROM LiveUpdateData WHERE LiveUpdateID = ?"),
                          {FileID})
                  .toInt();
}

bool frmLastNed::exec()
{
    DocumentProgress& progress = documentProgress();
    progress.setStatus(QStringLiteral("Laster fil til lokal mappe"), true);
    progress.refresh();
    if (m_count > 0)
        progress.setBarRange(0, m_count);

    // Written beside the target and put in its place at the end, so a failed transfer leaves the
    // old file as it was.
    QSaveFile out(m_path);
    bool writable = out.open(QIODevice::WriteOnly);
    int fetched = 0;
    const DbError e = forEachStoredChunk(
        app().db(), m_fil, m_fil ? QStringLiteral("Fil.ID = ?") : QStringLiteral("LiveUpdate.ID = ?"), {m_fileId},
        [&](const QByteArray& chunk) {
            if (writable && out.write(chunk) != chunk.size())
                writable = false;
            ++fetched;
            if (m_active && m_count > 0) {
                progress.setBarValue(fetched);
                m_percent = percentOf(double(fetched), double(m_count));
                if (m_percent != 0)
                    progress.setProgressText(m_title + QStringLiteral(" overføres fra Base til Lokal mappe. ")
                                             + QString::number(m_percent) + QStringLiteral("%"));
                progress.refresh();
            }
            return true;
        });
    bool written = writable && !e && out.commit();
    if (written)
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else
        out.cancelWriting();
    if (!written)
        msgBox(QStringLiteral("Kunne ikke skrive til filen: \n  ") + m_path + QStringLiteral("\n\nNedlastning feilet!"),
               MsgButtons::Ok, MsgIcon::Warning);
    progress.setProgressText(QString());
    progress.setBarValue(0);
    progress.setStatus(QString(), false);
    progress.refresh();
    m_active = false;
    return written;
}

}  // namespace vyra
