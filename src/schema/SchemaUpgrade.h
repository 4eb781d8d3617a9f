#pragma once
// The schema upgrade: every known schema step above the version recorded in SchemaVersion is
// applied in ascending order, each in one transaction together with its SchemaVersion row, so a
// step that fails leaves nothing behind and runs again at the next start.

#include "core/db/Db.h"

#include <QString>
#include <functional>

namespace vyra {

// The wait window as the upgrade drives it; either hook may be empty.
struct SchemaWait {
    std::function<void(const QString&)> msg;
    std::function<void()> removeMessage;
};

// Applies the pending steps up to highestStep (0: every known step). False when a step failed;
// *error then holds the server's text, the steps before it stay recorded, and the caller ends
// the program as it does for any unexpected error.
bool UpdateSchema(Db& db, int highestStep = 0, QString* error = nullptr, const SchemaWait& wait = {});

// Writes one SchemaVersion row; a version of 0 or less is left out.
DbError LogSchemaVersion(Db& db, int version, const QString& comment);
// "Schema updated by VYRA v1.2 (build 3)": the program that applied a step.
QString schemaComment();
// The highest recorded version; 0 when none (NULL versions do not count).
int recordedSchemaVersion(Db& db, DbError* err = nullptr);
// Every known step's version number, in the order they are applied.
QList<int> knownSchemaVersions();
int newestSchemaVersion();

}  // namespace vyra
