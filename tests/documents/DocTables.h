/*
 * Builds the stored-file tables in a test database and can make chunk storage break off partway.
 * One CREATE text serves both engines because the column types come from the database's dialect,
 * while the injected failure needs separate SQL for SQLite and PostgreSQL. The failure is a
 * trigger on FilData, so the tables must exist before it is set, and it stays until it is dropped.
 */
#pragma once
// The stored-file tables as the initial schema makes them, for the document tests.

#include "core/db/Db.h"

namespace vyra::test {

inline DbError createDocumentTables(Db& db)
{
    const Dialect& d = db.dialect();
    const QString vc255 = d.typeName(ColumnKind::VarChar, 255);
    const QString nvc = d.typeName(ColumnKind::VarChar, 255);
    // The first arg call fills the nine lowest markers, %1 to %9, and the second fills %10 to %12,
    // so the arguments must follow marker order. FilID and LiveUpdateID are plain integers with no
    // foreign key.
    return db.execBatch(
        QStringLiteral("CREATE TABLE Fil (%1, FileName %2, FeltNavn %2, DokType %2, ÅpnetAv %3, Hash %3, "
                       "KundeID %4 NOT NULL DEFAULT 0, FileSize %4, Filedate %5, Kommentar %6, "
                       "Eier %3 NOT NULL DEFAULT '');"
                       "CREATE TABLE FilData (%7, FilID %4, Data %8);"
                       "CREATE TABLE LiveUpdate (%9, FileName %10, Type %11, Hash %10);"
                       "CREATE TABLE LiveUpdateData (%12, LiveUpdateID %4, Data %8)")
            .arg(d.identityKeyColumn("ID", "PrimaryKey_Fil"), vc255, d.typeName(ColumnKind::VarChar, 50),
                 d.typeName(ColumnKind::Integer), d.typeName(ColumnKind::DateTime),
                 d.typeName(ColumnKind::VarChar, 500), d.identityKeyColumn("ID", "PrimaryKey_FilData"),
                 d.typeName(ColumnKind::Blob), d.identityKeyColumn("ID", "PrimaryKey_LiveUpdate"))
            .arg(nvc, d.typeName(ColumnKind::VarChar, 10), d.identityKeyColumn("ID", "PrimaryKey_LiveUpdateData")));
}

}  // namespace vyra::test

namespace vyra::test {

// From now on a FilData insert fails once the file already has `chunks` chunks: a failure in the
// middle of storing a file.
inline DbError failChunkInsertsAfter(Db& db, int chunks)
{
    // The count runs before the new row is in: with chunks = 2 the inserts that see 0 and 1 pass,
    // and the third sees 2 and fails.
    if (db.engine() == Engine::Sqlite)
        return db.exec(QStringLiteral("CREATE TRIGGER FailChunk BEFORE INSERT ON FilData "
                                      "WHEN (SELECT count(*) FROM FilData WHERE FilID = NEW.FilID) >= %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                           .arg(chunks));
    // The function must exist before the trigger that names it. Without RETURN NEW, PostgreSQL
    // would silently skip the rows below the limit.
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
    // PostgreSQL trigger names belong to a table, so the drop must name FilData.
    return db.exec(db.engine() == Engine::Sqlite ? QStringLiteral("DROP TRIGGER FailChunk")
                                                 : QStringLiteral("DROP TRIGGER fail_chunk ON FilData"));
}

}  // namespace vyra::test
