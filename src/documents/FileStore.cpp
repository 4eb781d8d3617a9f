#include "documents/FileStore.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "core/db/Db.h"
#include "core/db/PgBinary.h"
#include "documents/DocumentProgress.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QSqlError>
#include <QSqlQuery>

#include <openssl/evp.h>

#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace vyra {

namespace {

// Whole percent, halves to the even number.
int percentOf(double part, double whole)
{
    return int(std::nearbyint(part / whole * 100.0));
}

// Chunks fetched per round trip: enough to keep the engines busy, few enough to bound memory.
constexpr int kChunksPerFetch = 64;

// MD5 of the bytes that pass, as upper-case hex. OpenSSL's is several times as fast as Qt 6.4's
// own, which a large file otherwise waits for on every store and fetch; Qt's serves where OpenSSL
// offers no MD5 (a FIPS-only set-up).
class Md5Sum {
public:
    Md5Sum()
        : m_ctx(EVP_MD_CTX_new())
    {
        if (m_ctx && EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1) {
            EVP_MD_CTX_free(m_ctx);
            m_ctx = nullptr;
        }
        if (!m_ctx)
            m_qt.emplace(QCryptographicHash::Md5);
    }
    ~Md5Sum() { EVP_MD_CTX_free(m_ctx); }
    Md5Sum(const Md5Sum&) = delete;
    Md5Sum& operator=(const Md5Sum&) = delete;

    void addData(const QByteArray& bytes)
    {
        if (m_ctx)
            EVP_DigestUpdate(m_ctx, bytes.constData(), size_t(bytes.size()));
        else
            m_qt->addData(bytes);
    }
    QString hex()
    {
        QByteArray result;
        if (m_ctx) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            if (EVP_DigestFinal_ex(m_ctx, digest, &length) == 1)
                result = QByteArray(reinterpret_cast<const char*>(digest), int(length));
        } else {
            result = m_qt->result();
        }
        return QString::fromLatin1(result.toHex().toUpper());
    }

private:
    EVP_MD_CTX* m_ctx;
    std::optional<QCryptographicHash> m_qt;
};

// Hands the chunks to a function on a thread of its own while they travel to or from the
// database: the digest of a large file, and writing its copy, each took as long as a third of the
// transfer. Chunks wait in a queue of bounded size; without a thread the function runs at once.
class ChunkPipe {
public:
    explicit ChunkPipe(std::function<void(const QByteArray&)> take) : m_take(std::move(take))
    {
        try {
            m_worker = std::thread([this] { work(); });
        } catch (const std::system_error&) {
        }
    }
    ~ChunkPipe() { finish(); }
    ChunkPipe(const ChunkPipe&) = delete;
    ChunkPipe& operator=(const ChunkPipe&) = delete;

    void push(const QByteArray& bytes)
    {
        if (!m_worker.joinable()) {
            m_take(bytes);
            return;
        }
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_queuedBytes < kMaxQueuedBytes; });
        m_queue.push_back(bytes);
        m_queuedBytes += bytes.size();
        m_ready.notify_one();
    }
    // Waits until every queued chunk is taken.
    void finish()
    {
        if (!m_worker.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_one();
        m_worker.join();
    }

private:
    static constexpr qint64 kMaxQueuedBytes = 8 * 1024 * 1024;

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            const QByteArray bytes = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            m_take(bytes);
            lock.lock();
            m_queuedBytes -= bytes.size();
            m_room.notify_one();
        }
    }

    std::function<void(const QByteArray&)> m_take;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<QByteArray> m_queue;
    qint64 m_queuedBytes = 0;
    bool m_stopping = false;
    std::thread m_worker;
};

class Md5 {
public:
    void addData(const QByteArray& bytes) { m_pipe.push(bytes); }
    QString hex()
    {
        m_pipe.finish();
        return m_sum.hex();
    }

private:
    Md5Sum m_sum;
    ChunkPipe m_pipe{[this](const QByteArray& bytes) { m_sum.addData(bytes); }};
};

}  // namespace

StoreOutcome appendFileChunks(Db& db, QFile& file, int filId, bool showProgress, const QString& title)
{
    StoreOutcome out;
    DocumentProgress& progress = documentProgress();
    const qint64 size = file.size();
    // PostgreSQL takes the chunks as a binary COPY; through the Qt driver each would travel as
    // escaped text, a round trip apiece.
    std::optional<PgBinaryCopy> copy;
    QSqlQuery insert(db.qdb());
    if (pgBinaryAvailable(db))
        copy.emplace(db, QStringLiteral("FilData"), QStringList{QStringLiteral("FilID"), QStringLiteral("Data")});
    else if (!insert.prepare(db.translate(QStringLiteral("INSERT INTO FilData (FilID, Data) VALUES (?, ?)"))))
        out.error = db.errorOf(insert.lastError());
    if (out.error)
        return out;
    qint64 remaining = size;
    int shown = 0;
    Md5 md5;
    while (remaining > 0) {
        const QByteArray chunk = file.read(qMin<qint64>(remaining, kFilChunkSize));
        if (chunk.isEmpty()) {
            out.error = DbError{-1, QStringLiteral("Greide ikke lese filen: %1").arg(file.errorString())};
            return out;
        }
        if (copy) {
            out.error = copy->addRow({filId, chunk});
        } else {
            insert.bindValue(0, filId);
            insert.bindValue(1, chunk);
            if (!insert.exec())
                out.error = db.errorOf(insert.lastError());
        }
        if (out.error)
            return out;
        remaining -= chunk.size();
        out.bytes += chunk.size();
        md5.addData(chunk);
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
    // The server's verdict on the rows of a copy comes at its end.
    if (copy)
        out.error = copy->finish();
    if (out.error)
        return out;
    out.digest = md5.hex();
    return out;
}

DbError storeChunksAsRecorded(Db& db, QFile& file, int filId, const QString& title)
{
    const StoreOutcome stored = appendFileChunks(db, file, filId, true, title);
    if (stored.error)
        return stored.error;
    return db.exec(QStringLiteral("UPDATE Fil SET FileSize = ?, Hash = ? WHERE ID = ?"),
                   {stored.bytes, stored.digest, filId});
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
        StoreOutcome stored;
        if (!failure) {
            stored = appendFileChunks(db, file, target, showProgress, FileNameFromPath(path));
            failure = stored.error;
        }
        // Length and digest let a later fetch tell a whole copy from a cut-off one; chunks added
        // to an existing row leave a digest that no longer fits, so it goes.
        if (!failure)
            failure = filId == 0
                ? db.exec(QStringLiteral("UPDATE Fil SET FileSize = ?, Hash = ? WHERE ID = ?"),
                          {stored.bytes, stored.digest, target})
                : db.exec(QStringLiteral("UPDATE Fil SET FileSize = COALESCE(FileSize, 0) + ?, Hash = NULL WHERE ID = ?"),
                          {stored.bytes, target});
        // A new row is whole once its digest is in: that tells a commit whose answer was lost.
        if (!failure
            && !(filId == 0 ? db.commitOrLook(QStringLiteral("SELECT ID FROM Fil WHERE ID = ? AND Hash = ?"),
                                              {target, stored.digest})
                            : db.commit()))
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
    // PostgreSQL hands the chunks over in binary, a page at a time.
    const bool binary = pgBinaryAvailable(db);
    qint64 lastId = 0;
    for (;;) {
        QVariantList values = params;
        values << lastId;
        int rows = 0;
        bool stopped = false;
        if (binary) {
            const DbError e = pgQueryBinary(db, statement, values, [&](const QVariantList& row) {
                ++rows;
                lastId = row.at(0).toLongLong();
                stopped = !onChunk(row.at(1).toByteArray());
                return !stopped;
            });
            if (e)
                return e;
        } else {
            DbError e;
            QSqlQuery q = db.query(statement, values, &e);
            if (e)
                return e;
            while (!stopped && q.next()) {
                ++rows;
                lastId = q.value(0).toLongLong();
                stopped = !onChunk(q.value(1).toByteArray());
            }
            // A page that ends early because the fetch broke off (a lost server, a damaged page) is
            // not the end of the file.
            if (!stopped && q.lastError().isValid())
                return db.errorOf(q.lastError());
        }
        if (stopped || rows < kChunksPerFetch)
            return {};
    }
}

DbError checkFetchedWhole(Db& db, bool filTables, qint64 id, qint64 bytes, const QString& digest)
{
    DbError e;
    QSqlQuery q = db.query(filTables ? QStringLiteral("SELECT FileSize, Hash FROM Fil WHERE ID = ?")
                                     : QStringLiteral("SELECT FileSize, Hash FROM LiveUpdate WHERE ID = ?"),
                           {id}, &e);
    if (e)
        return e;
    if (!q.next())
        return DbError{-1, QStringLiteral("Filen finnes ikke lenger i basen.")};
    const QVariant size = q.value(0);
    const QString hash = q.value(1).toString().trimmed();
    if (!size.isNull() && size.toLongLong() != bytes)
        return DbError{-1, QStringLiteral("Filen ble ikke hentet hel fra basen (%1 av %2 byte).")
                               .arg(bytes)
                               .arg(size.toLongLong())};
    if (!hash.isEmpty() && hash.compare(digest, Qt::CaseInsensitive) != 0)
        return DbError{-1, QStringLiteral("Filen som ble hentet fra basen stemmer ikke med kontrollsummen.")};
    return {};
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
    Db& db = app().db();
    DbError e;
    QList<qint64> ider;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID FROM Fil WHERE ") + where + QStringLiteral(" ORDER BY ID"), params, &e);
    while (!e && q.next())
        ider << q.value(0).toLongLong();
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    q.finish();
    QByteArray result;
    // Each stored file is checked against its recorded size and digest, as a fetched document is:
    // a missing chunk must not pass for the whole picture.
    for (qsizetype i = 0; !e && i < ider.size(); ++i) {
        QByteArray fil;
        e = forEachStoredChunk(db, true, QStringLiteral("Fil.ID = ?"), {ider.at(i)}, [&](const QByteArray& chunk) {
            fil += chunk;
            return true;
        });
        if (!e)
            e = checkFetchedWhole(db, true, ider.at(i), fil.size(), HashBytes(fil));
        result += fil;
    }
    // Nothing stored, or nothing read whole, reads as the single byte the callers know as "no
    // picture": part of a picture is never shown or passed on.
    if (e || result.isEmpty())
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

    // Written beside the target and renamed into its place at the end, so a failed transfer leaves
    // the old file as it was. Unlike QSaveFile's, the copy is not forced to disk before the rename:
    // it reaches the disk as any copied file does, the original stays in the database, and the
    // forced write took a third of a large file's fetch. A link is followed, as in QSaveFile.
    const QFileInfo targetInfo(m_path);
    const QString target = targetInfo.isSymLink() ? targetInfo.symLinkTarget() : m_path;
    QTemporaryFile out(target + QStringLiteral(".XXXXXX"));
    bool writable = out.open();
    int fetched = 0;
    qint64 bytes = 0;
    Md5 md5;
    // Only the writer's thread touches the copy until it is finished.
    ChunkPipe writer([&out, &writable](const QByteArray& chunk) {
        if (writable && out.write(chunk) != chunk.size())
            writable = false;
    });
    DbError e = forEachStoredChunk(
        app().db(), m_fil, m_fil ? QStringLiteral("Fil.ID = ?") : QStringLiteral("LiveUpdate.ID = ?"), {m_fileId},
        [&](const QByteArray& chunk) {
            writer.push(chunk);
            bytes += chunk.size();
            md5.addData(chunk);
            ++fetched;
            // The display follows the whole percent: painting it for every chunk of a large file
            // took longer than fetching the chunk.
            const int percent = m_count > 0 ? percentOf(double(fetched), double(m_count)) : 0;
            if (m_active && m_count > 0 && percent != m_percent) {
                m_percent = percent;
                progress.setBarValue(fetched);
                progress.setProgressText(m_title + QStringLiteral(" overføres fra Base til Lokal mappe. ")
                                         + QString::number(m_percent) + QStringLiteral("%"));
                progress.refresh();
            }
            return true;
        });
    writer.finish();
    // Only a copy that is the whole stored file takes the target's place.
    if (!e)
        e = checkFetchedWhole(app().db(), m_fil, m_fileId, bytes, md5.hex());
    bool written = false;
    if (writable && !e) {
        out.close();
        written = out.error() == QFileDevice::NoError
            && ::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(target).constData()) == 0;
    }
    if (written) {
        out.setAutoRemove(false);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // A read from the database that failed or came short is said as such: the file was never
    // the trouble then.
    if (!written && e)
        msgBox(QStringLiteral("Kunne ikke lese filen fra databasen:\n  ") + e.text + QStringLiteral("\n\nNedlastning feilet!"),
               MsgButtons::Ok, MsgIcon::Warning);
    else if (!written)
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
