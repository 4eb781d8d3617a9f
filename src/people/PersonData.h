#pragma once
// The person register's work on the database, apart from its window: the register list, new
// technicians and users, login names and passwords, and moving a technician's waiting material
// lines to a new car stock.

#include "core/BoundRecord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <QVariant>

namespace vyra {

// The register list: ID and name of the technicians ('S') or the program users ('B'), either the
// deleted ones only or the others, in Norwegian name order.
QString PersonListeSql(bool teknikere, bool visSlettet);

// Inserts a new technician ("Ny Service person") or user ("Ny Vyra bruker"), created by the
// logged-in user; the new ID, or -1 after the error box.
int LagNyPerson(bool tekniker);

// The name of the person with that ID; empty for 0 or a missing row.
QString PersonNavn(int id);

// The login name of the person with that ID as stored, without blanks around it.
QString PersonLoginNavn(int id);

// A login name without the blanks, tabs, line ends and other control characters around it.
QString LoginNavnUtenOmkrets(const QString& loginNavn);
// True when no other person that is not deleted has this login name (names compare without
// regard to case, as the login compares them, and without what is around them on either side).
bool LoginNavnLedig(const QString& loginNavn, int personId);
// The same rule as a condition with its values, for the statement that writes the name: that no
// other person than personId (not deleted, or any at all with medSlettede) has the name.
SaveCondition loginNavnLedigBetingelse(const QString& loginNavn, int personId, bool medSlettede);
// The guard of a bound save of the person's row that writes a login name, or keeps one it brings
// back into use: navn gives, from the columns the save writes, the name to keep free of others
// (empty: none), and the save is refused, nothing written, when another person has it by then
// (another workstation may have taken it after the window's check); nekt says what the user is told.
RecordGuard loginNavnVakt(int personId, std::function<QString(const QStringList& kolonner)> navn, bool medSlettede,
                          std::function<QString()> nekt);
// 'LoginNavn "x" er allerede i bruk av en annen person, og blir ikke lagret!'
QString loginNavnOpptattTekst(const QString& loginNavn);

// Stores the password's hash as the person's password.
bool LagrePassord(int personId, const QString& passord);

// Feilet: a statement failed and was reported; the new number is not stored on the person.
enum class BilLagerUtfall { FantIkkeTekniker, GammeltLagerIkkeSatt, Endret, Feilet };

// Moves the technician's material lines that still wait for invoicing (order approved, not
// invoiced, not deleted, of an invoiced type, agreed with this technician) from the stored car
// stock to the new one, and stores the new car stock on the person. Only lines whose stock is
// exactly the old number move.
BilLagerUtfall EndreBilLager(int personId, const QString& nyttLager, int* flyttet = nullptr);

}  // namespace vyra
