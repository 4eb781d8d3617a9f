#pragma once
// The steps of the schema upgrade, one function per step, grouped by version range.

#include "core/db/Db.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"

#include <QList>
#include <QString>

namespace vyra::schema {

// What a step may reach besides the database: the wait window.
struct StepContext {
    Db& db;
    const SchemaWait& wait;
    void msg(const QString& text) const
    {
        if (wait.msg)
            wait.msg(text);
    }
    void removeMessage() const
    {
        if (wait.removeMessage)
            wait.removeMessage();
    }
};

using StepFn = DbError (*)(const StepContext&);

struct SchemaStep {
    int version;
    QString text;        // the wait text; empty shows none
    bool eventsFirst;    // let pending window events run before the text shows
    StepFn apply;
};

QList<SchemaStep> steps1to15();
QList<SchemaStep> steps16to31();
QList<SchemaStep> steps32to48();

// "Oppdaterer database til Versjon 1.N!", with a detail line after CR LF when given.
QString stepText(int minor, const QString& detail = {});

// Appends columns to a table one after the other, stopping at the first failure.
DbError addColumns(Db& db, const QString& table, const QList<ColumnDef>& columns);
// Runs statements in order, stopping at the first failure.
DbError run(Db& db, const QStringList& statements);

// A column from the values of its row in a step's table.
ColumnDef col(const char* name, const char* type, int length = 0, bool notNull = false, const char* def = "");
// Column shorthands in the form of the schema tables.
ColumnDef intCol(const QString& name);        // int, not null, default "0"
ColumnDef smallCol(const QString& name);      // smallint, not null, default "0"
ColumnDef realCol(const QString& name);       // real, not null, default "0"
ColumnDef varCol(const QString& name, int length);
ColumnDef nvarCol(const QString& name, int length);
ColumnDef dateCol(const QString& name, const QString& defaultText = {});
ColumnDef textCol(const QString& name);       // ntext
ColumnDef blobCol(const QString& name);       // image
ColumnDef nullIntCol(const QString& name);    // int, null, no default
ColumnDef identityCol(const QString& name = QStringLiteral("ID"));

// Makes a new table with an identity ID keyed "PrimaryKey_" + name (or no key).
TableDef keyedTable(const QString& name, const QList<ColumnDef>& columnsAfterId);

// Step 1.0: the initial schema and the update-store tables.
DbError createInitialSchema(const StepContext& c);
DbError createLiveUpdateTables(const StepContext& c);

}  // namespace vyra::schema
