#pragma once
// A legacy database in memory with the older product's tables, fields of every Jet type and the
// rows whose copies the tests check; and a program database's rows as text, to compare before and
// after an import.

#include "legacy/LegacyDatabase.h"

#include <QDateTime>
#include <QStringList>

namespace vyra {
class Db;
}

namespace vyra::test {

// Adds a table with fields (name, Jet type) and rows.
LegacyTable& legacyTable(MemoryLegacyDatabase& db, const QString& name, const QList<LegacyField>& fields,
                         const QList<QVariantList>& rows = {});

// The firm, customers, persons, products, value list, sites, orders, login log, deliveries (every
// Jet type), material lines (Currency, Single) and the users' rights.
void fillLegacy(MemoryLegacyDatabase& db);

// A legacy database of `customers` customers with `ordersPerCustomer` orders each.
void fillLegacyFirm(MemoryLegacyDatabase& db, int customers, int ordersPerCustomer);

// Every row of the tables, each as one text, in key order: what an import must leave unchanged.
QStringList snapshot(Db& db, const QStringList& tables);

inline QVariant null() { return QVariant(); }
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

}  // namespace vyra::test
