#pragma once
// The customer groups that limit every search for an ERP customer: table CustomerGroups, read into
// kundegruppeFilter(). Each group name is a LIKE pattern ("10%" takes groups 10, 100, ...).

#include "core/db/Db.h"

namespace vyra {

// Reads the group names, trimmed and in name order; a failing statement leaves the filter empty and
// is returned.
DbError LagKundegruppeFilter();

// The firm's customer groups as LIKE patterns; empty = every group. Built at the main window's load
// and when the system window closes.
QStringList& kundegruppeFilter();

}  // namespace vyra
