#pragma once
// A program database cut down to what the login touches: Person without three of the rights columns
// that later schema steps add, UserLog, Kunde and Firma.

#include "core/db/Db.h"

namespace vyra::test {

// Creates the tables; false (with a warning) on failure.
bool createLoginTables(Db& db);
// Inserts a person; rights are column names set to 1. Returns the new ID.
int addPerson(Db& db, const QString& loginName, const QString& name, const QStringList& rights,
              const QString& type = QStringLiteral("B"), bool askPassword = false, const QVariant& password = {},
              int deleted = 0);

}  // namespace vyra::test
