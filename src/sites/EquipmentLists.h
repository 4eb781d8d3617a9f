#pragma once
// The equipment of one site as the site card and the technician window list it: its access-card
// batches and its alarm transmissions, each as a grid headed by the statement's column names with
// the row's ID in column 0. Every call lists the site afresh.

#include "core/db/Db.h"

#include <QString>

class QTableWidget;

namespace vyra {

// Access-card batches, newest delivery first, undated ones last.
QString adgangskortSql();
// Alarm transmissions ordered by their number as text ("10" before "9"), rows without one first.
QString alarmOverføringerSql();

// Fill the grid for the site; a failing statement is returned and leaves the grid empty.
DbError HentAdgangskort(QTableWidget* grid, int anleggId);
DbError HentAlarmOverføringer(QTableWidget* grid, int anleggId);

// The first data row whose column 0 reads as the ID becomes current, selected and scrolled to the
// top; -1 when there is none.
int velgRadMedId(QTableWidget* grid, qint64 id);

}  // namespace vyra
