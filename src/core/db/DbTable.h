#pragma once
// A read whose rows a list keeps all of, read in one piece.

#include "core/db/Db.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace vyra {

// The whole answer of a read: its columns' names, and its values row after row.
struct DbTable {
    QStringList columns;
    QList<QVariant> values;
    int rows() const { return columns.isEmpty() ? 0 : int(values.size() / columns.size()); }
};

// Every row of a read at once; empty with *err set on failure, which is told as by Db::query. On
// PostgreSQL the rows come in one round trip and in binary, integers as qint64 and NULL as an
// invalid value; a statement with a column of another type reads as Db::query reads it.
DbTable readAll(Db& db, const QString& sql, const QVariantList& params = {}, DbError* err = nullptr);

// Sends a read that readAll will soon be asked for, so that a server answers while the caller goes
// on (builds its window): the next readAll of the same statement and values takes its rows. Any
// other statement first waits for it, and it is dropped. Nothing on SQLite, which reads at once.
void readAhead(Db& db, const QString& sql, const QVariantList& params = {});

}  // namespace vyra
