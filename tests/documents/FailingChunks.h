#pragma once
// Failures injected into storing chunks, for the document tests.

#include "core/db/Db.h"

namespace vyra::test {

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
