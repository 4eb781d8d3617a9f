#pragma once
// A small firm for the new-order tests: one customer with a site and two contact persons, a
// technician, two order types, post places and the firm row with its start number.

#include "core/db/Db.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <memory>

namespace vyra::test {

struct BookingSeed {
    int kunde = 0;
    int anlegg = 0;
    int tekniker = 0;
    int kontaktPer = 0;  // "Per Vaktmester", telephone and mobile
    int kontaktLise = 0; // "Lise Regnskap", no numbers
};

BookingSeed seedBooking(Db& db, int startNummer = 0);

// The start of every test here: seam doubles, a fresh program database with the seed as the main
// connection, and the user "Kari O'Neill" (initials KO). The empty text, or why it failed.
QString startBookingTest(std::unique_ptr<TestState>& ts, std::unique_ptr<ProgramDatabase>& pdb, BookingSeed& s);

// Connection text of a database, as the numbering helper takes it: "sqlite:<file>" or the
// PostgreSQL parameters.
QString connectionText(const DbParams& p);
DbParams paramsFromText(const QString& text);

}  // namespace vyra::test
