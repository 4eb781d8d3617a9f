#pragma once
// Routines of the work-order window that need no window: the rule of the planned dates, the sum
// of the material lines, the follow-up order and the history of invoice receivers.

#include "core/db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace vyra {

// The planned start and end after the focus has left one of them. A field left with a text that is
// no date sets ugyldig and changes nothing (the window shows its date before again); an emptied
// start empties the end with it; the other follows when the two are out of order; a span of more
// than 5 calendar days sets forLang and puts back `forrige`, what the field that was left held when
// the user entered it.
struct PlanlagteDatoer {
    QString fra;
    QString til;
    bool forLang = false;
    bool ugyldig = false;
};
PlanlagteDatoer planlagteDatoer(const QString& fra, const QString& til, bool fraForlatt, const QString& forrige);
// "Kan MAX sette 5 dager lang Jobb!"
QString forLangJobbTekst();

// The days a done date may take, whether picked or typed: from the planned start to today, or,
// with a start after today or none, the 360 days up to today.
struct UtførtOmråde {
    QDate fra;
    QDate til;
};
UtførtOmråde utførtOmråde(const QDateTime& start, const QDate& idag);
// Why the done date typed or picked (utført, against the planned start's text) is refused, as the
// user is told; empty when it is taken. A done order (utførtOK) keeps a done date.
QString utførtNektet(const QString& utført, const QString& start, bool utførtOK, const QDate& idag);

// The total of what the ERP bills for every line of the order, invoiceable or not, in hundredths
// (the money rule).
qint64 materiellSum(Db& db, int oppdragId);
// What the ERP bills for each of the orders by the money rule over its lines (the invoiceable ones
// alone when bareFakturerbare), in hundredths; an order without such lines has no entry. Every
// selection of orders by their amount goes by it: an SQL sum of the lines is binary.
DbError ordreBeløp(Db& db, const QList<int>& ider, bool bareFakturerbare, QHash<int, qint64>* beløp);

// What a follow-up order copies from the order it continues.
struct OppfølgingsData {
    int orgOppdrag = 0;
    int anleggsId = 0;
    int teknikerId = 0;  // the agreed technician's alternative
    QString oppdragsType;
    QString beskrivelse;  // the technician's comment, LF, "--------" and the old description
    QString merknad;
    int axaptaKunde = 0;
    bool prosjekt = false, garanti = false, serviceK = false, faktura = false, taKontakt = false, kundeTarKontakt = false;
    QString opprettetAv;
};
// The description of a follow-up order.
QString oppfølgingsBeskrivelse(const QString& kommentar, const QString& beskrivelse);
// Creates the follow-up for the next working day after today, unless the order already has one
// (then 0 and *finnes is set). The test and the insert run in one transaction that first writes
// the continued order's row, so two workstations cannot both create one. -1 on a failure, reported by the standard error box.
int lagOppfølging(const OppfølgingsData& d, bool* finnes);

enum class OppfølgingsStart { Fri, Finnes, Feil };
// The first step of a follow-up of the order orgOppdrag, in the transaction the caller has just
// begun. Writing the continued order's row, unchanged, makes a
// second workstation wait here until this one has committed, or fail, on either engine: the test
// for an earlier follow-up (deleted or not) then stays true until the insert. On Finnes and Feil
// the transaction is rolled back; a failure is reported as modul's "LagNyttOppdrag".
OppfølgingsStart startOppfølging(Db& db, int orgOppdrag, const QString& modul);

// The most characters of an order's contact and his telephone (Fatt, FNavn, FattTlf).
constexpr int kKontaktLengde = 30;

// Adds the order's contact as a person of the customer unless the customer already has a person of
// that name (deleted ones too; blanks around the name and letter case, æ, ø and å included, do not
// make another person). A name longer than the person's name column is refused with the column's
// name and length, never cut. *lagtTil tells whether a row was added.
DbError LagKontaktPerson(Db& db, int kundeId, const QString& navn, bool* lagtTil = nullptr);

// Records the invoice receiver of a customer: the pair's earlier rows go, one row comes in.
DbError registrerFakturaSted(Db& db, int kundeId, int axaptaId, const QString& navn, const QString& person);

}  // namespace vyra
