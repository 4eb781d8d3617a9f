#pragma once
// Files kept in the program database: a Fil row (or a LiveUpdate row) and its content in chunks,
// read back in chunk-ID order.

#include "core/SqlRoutines.h"
#include "core/db/Db.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QFile;

namespace vyra {

// Bytes per FilData row.
constexpr int kFilChunkSize = 16384;

// Stores the file at path as a new Fil row (FileName, FeltNavn, FileSize, Filedate) with its
// chunks, or, with a filId, as further chunks of that existing row. Returns the new row's ID; 0 when
// a filId was given, when the file was not found ("Kunne ikke finne filen: " is shown) or when
// storing failed (*error tells why, and nothing of this call stays in the database).
int LagreFilIBasen(const QString& path, const QString& fileName, const QString& fieldName, Db& db,
                   bool showProgress, int filId = 0, DbError* error = nullptr);

// The stored file chosen by filId when it is not 0, else by FileName, else by FeltNavn, as one byte
// array; a single 0 byte when nothing is stored (a logo that was never set).
QByteArray HentFilFraBasen(const QString& fileName, const QString& fieldName, int filId);

// Reasons a transfer can fail, as the user reads them.
struct StoreOutcome {
    qint64 bytes = 0;
    QString digest;  // MD5 of the bytes appended, upper-case hex
    DbError error;
};

// Appends the content of an opened file as chunks of filId within the caller's transaction, with
// the store's progress texts when showProgress is set (title is the name shown in them).
StoreOutcome appendFileChunks(Db& db, QFile& file, int filId, bool showProgress, const QString& title);

// appendFileChunks with progress, then the row's FileSize and Hash set to what was stored (a file
// still being written to may differ from the digest taken before).
DbError storeChunksAsRecorded(Db& db, QFile& file, int filId, const QString& title);

// The store's progress display: the state text on red and the bar at 0..100, and back to rest.
void beginStoreProgress();
void endStoreProgress();

// The transfer of one stored file to a local path: prepare it with LagreFilFraBasen, then exec()
// runs it and returns when the file has been written or the user has been told it could not be.
class frmLastNed {
public:
    // The caption the window would carry, were it ever seen.
    static QString caption() { return QStringLiteral("0% Overført av fil fra Base til Lokal mappe."); }

    // Tabell "Fil" in any letter case chooses Fil/FilData, any other text LiveUpdate/LiveUpdateData.
    void LagreFilFraBasen(const QString& Filename, int FileID, const QString& sfilTittel, const QString& Tabell);
    // Runs the prepared transfer; true when the file was written. New files get owner-only
    // read and write rights.
    bool exec();
    int lastPercentage() const { return m_percent; }
    int chunkCount() const { return m_count; }

private:
    QString m_path;
    QString m_title;
    int m_fileId = 0;
    bool m_fil = true;
    int m_count = 0;
    int m_percent = 0;
    bool m_active = false;
};

// Calls onChunk with each stored chunk of the chosen rows in chunk-ID order, fetching a few at a
// time; stops early when onChunk returns false. Returns the database's failure, if any, also one
// that cuts a page of chunks short.
// where is the condition on the owning table (Fil or LiveUpdate), with its values in params.
DbError forEachStoredChunk(Db& db, bool filTables, const QString& where, const QVariantList& params,
                           const std::function<bool(const QByteArray&)>& onChunk);

// Whether `bytes` bytes with the MD5 `digest` (upper-case hex) are the whole stored file `id` of
// Fil (filTables) or LiveUpdate: its FileSize and Hash must match where the row has them. A row
// that is gone, or that cannot be read, is a failure too.
DbError checkFetchedWhole(Db& db, bool filTables, qint64 id, qint64 bytes, const QString& digest);

}  // namespace vyra
