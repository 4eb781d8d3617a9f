#pragma once
// The statements and lists behind the office main window: what it reads for one customer, its
// sites, deliveries and work orders, the stepping order and the customer search. Nothing here needs
// a window, so tests and benchmarks reach it without a screen.

#include "core/db/Db.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace vyra {

// The customers that are not deleted, in name order, as read once when the main window loads;
// PageUp and PageDown step through this snapshot.
class KundeNavigasjon {
public:
    // Reads the snapshot; false, with *err set, when the statement failed.
    bool load(Db& db, DbError* err = nullptr);
    bool isEmpty() const { return m_ids.isEmpty(); }
    int count() const { return int(m_ids.size()); }
    // "Neste": the customer after `current`, the first after the last. Any other direction: the one
    // before, the last before the first. A customer not in the snapshot gives the first one.
    int step(int current, bool forward) const;

private:
    QVector<int> m_ids;
};

// The IDs of the customers that are not deleted, in Norwegian name order (no name first, then by
// ID among equal names): the order of the main window's stepping and of its first customer.
QString kundeRekkefolgeSql();

// The first customer that is not deleted, by Norwegian name order; 0 when there is none, and 0
// with *err set when the read failed.
int forsteKunde(Db& db, DbError* err = nullptr);

// Customer and site of the work order with that number (deleted ones included); false when the
// order, its site or its customer is missing, and false with *err set when the read failed.
bool finnOppdrag(Db& db, int oppdragId, int* kundeId, int* anleggId, DbError* err = nullptr);

// Statements of the window's lists; each takes its values as bound parameters in the order given.
// Contact persons: Slettet, KundeID.
QString personerSql();
// Sites of a customer with the first alarm receiver: KundeID, Slettet.
QString anleggSql();
// Work orders of a site with their technician and yes/no texts: Slettet, AnleggsID.
QString oppdragSql();
// The customer search on one column of Kunde: [pattern,] Slettet. Empty when the column is not a
// plain column name.
QString finnKundeSql(const QString& column, bool withPattern);
// The LIKE pattern of a search term: every "*" becomes "%", and "%" is appended.
QString sokeMonster(const QString& term);

// One row of the delivered-products list: columns 0 to 10 as the list shows them.
using LeveranseRad = QStringList;
// The products delivered to a site (not deleted, newest first) followed by the material lines of
// all the site's work orders.
QList<LeveranseRad> hentLeveranseRader(Db& db, int anleggId, DbError* err = nullptr);

// Whose contact person a new one is: a customer's (KundeID) or an installer firm's (InstallatørID).
enum class KontaktEier { Kunde, Installasjonsfirma };
// Asks for the new contact's name and inserts the contact person, created by the logged-in user;
// the new ID, or 0 when the name was empty ("Kan ikke lage Person uten Navn!") or the insert failed.
int LagKontaktPerson(KontaktEier eier, int eierId);

}  // namespace vyra
