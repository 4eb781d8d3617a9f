#pragma once
// The whole answer of a read, taken while its statement runs and held once: packed rather than as a
// value object per cell, and given up as the caller walks past it.

#include <QSqlQuery>

#include <optional>

namespace vyra::detail {

// Reads every row of q (run forward only, before its first row) into a query of its own, which the
// caller walks as any query; walking forward gives up the rows left behind, which it cannot go back
// to. rowsAreAffected: numRowsAffected() gives the number of rows (PostgreSQL counts a read's rows
// so), otherwise the driver's count once the rows are read. None when the rows could not be read to
// their end: q.lastError() says why.
std::optional<QSqlQuery> holdRows(QSqlQuery& q, bool rowsAreAffected);

}  // namespace vyra::detail
