#pragma once
// A small firm for the new-order tests: one customer with a site and two contact persons, a
// technician, two order types, post places and the firm row with its start number.

#include "core/db/Db.h"

namespace vyra::test {

struct BookingSeed {
    int kunde = 0;
    int anlegg = 0;
    int tekniker = 0;
    int kontaktPer = 0;  // "Per Vaktmester", telephone and mobile
    int kontaktLise = 0; // "Lise Regnskap", no numbers
};

BookingSeed seedBooking(Db& db, int startNummer = 0);

// Connection text of a database, as the numbering helper takes it: "sqlite:<file>" or the
// PostgreSQL parameters.
QString connectionText(const DbParams& p);
DbParams paramsFromText(const QString& text);

}  // namespace vyra::test
