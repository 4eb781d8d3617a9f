#pragma once
// A program database as a firm has it after a few months of use, for tests that start where a
// user starts rather than on empty tables:
//  - the user logged in through the program's own login at start: her person row (an office
//    supervisor with the rights of a first user, the invoicing and approval rights), her open row
//    in the login log, her rights loaded;
//  - the connection to the database stored in the settings, as the connection wizard leaves it;
//  - the ERP database on-line with its customers, items and several employees (ErpFixture);
//  - the firm record with its counters and an invoice folder that exists;
//  - three technicians with the initials of ERP employees, two order types (one invoiced), post
//    places, customers with sites, and orders of the past months: one invoiced, one internal order
//    approved with a line (the invoicing window reports it as doubtful), one deleted, one neither
//    dated nor given a technician;
//  - the machine's locale: C.UTF-8, as Debian sets it up, unless the test names another.

#include "core/db/Db.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vyra::test {

struct UsedFirm {
    int user = 0;                // the logged-in office user
    QList<int> technicians;      // active technicians, initials "AB", "AK", "BH" of the ERP employees
    int customer = 0;            // a customer with two sites and an ERP invoice receiver in its history
    int site = 0;                // its first site
    QList<int> orders;           // the orders of the past months, oldest first
    QString invoiceFolder;       // the firm's invoice folder, with a trailing slash
};

// On the open program database in app().DbConnection (either engine) reached through `params`:
// the firm above, the ERP fixture opened in `folder` and connected, the login done through the
// program's own routine. Needs a TestState (settings, secrets, clock). The locale becomes the
// machine's (`locale` as LANG gives it: "C.UTF-8", "nb_NO.UTF-8"). Empty, or why it failed.
QString makeUsedFirm(const DbParams& params, const QString& folder, UsedFirm* firm,
                     const QByteArray& locale = "C.UTF-8");

// The locale a machine set up with LANG = name gives a program that does not choose its own.
void useMachineLocale(const QByteArray& name);

}  // namespace vyra::test
