#pragma once
// Files and injected failures for the document tests.

#include "core/db/Db.h"

#include <QFile>

namespace vyra::test {

// Writes the bytes to path (the test stops when it cannot) and returns the path.
inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Bytes that look random, the same for the same size and seed: a byte out of place shows.
inline QByteArray bytesOf(int size, int seed = 1)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x);
    }
    return b;
}

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// From now on a FilData insert fails once the file already has `chunks` chunks: a failure in the
// middle of storing a file.
inline DbError failChunkInsertsAfter(Db& db, int chunks)
{
    if (db.engine() == Engine::Sqlite)
        return db.exec(QStringLiteral("CREATE TRIGGER FailChunk BEFORE INSERT ON FilData "
                                      "WHEN (SELECT count(*) FROM FilData WHERE FilID = NEW.FilID) >= %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                           .arg(chunks));
    if (DbError e = db.exec(QStringLiteral(
            "CREATE FUNCTION fail_chunk() RETURNS trigger AS $$ BEGIN "
            "IF (SELECT count(*) FROM FilData WHERE FilID = NEW.FilID) >= %1 THEN "
            "RAISE EXCEPTION 'injected failure'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                                .arg(chunks)))
        return e;
    return db.exec(QStringLiteral("CREATE TRIGGER fail_chunk BEFORE INSERT ON FilData FOR EACH ROW "
                                  "EXECUTE FUNCTION fail_chunk()"));
}

inline DbError stopFailingChunkInserts(Db& db)
{
    return db.exec(db.engine() == Engine::Sqlite ? QStringLiteral("DROP TRIGGER FailChunk")
                                                 : QStringLiteral("DROP TRIGGER fail_chunk ON FilData"));
}

}  // namespace vyra::test
