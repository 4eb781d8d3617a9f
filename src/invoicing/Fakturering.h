#pragma once
// The invoicing run without its window: the lock in the firm record, the lines of one order in the
// ERP's batch format, and one batch written and marked as a whole. Every statement runs on the
// main connection; the orders' ERP customers are read from the ERP connection.
//
// A batch is all or nothing: the marks and the counters are changed in one transaction, and every
// failure before the commit rolls the marks back and takes the file away again. The file is written
// and made durable under a name the reconciliation does not read before the commit, and renamed into
// place only after it: the ERP never sees a file whose marks were not kept, so a file it has taken
// away cannot have its orders written again. A run that ends between the two leaves the file
// waiting; the invoicing window puts it in place as it opens (and the next run, in any case) when
// the counter reached its number, and removes it when not. The transaction also holds the firm row,
// so two runs never share a batch number even when the lock was released by hand in between. A
// number whose file is already there belongs to a batch this database does not count: the user
// says whether its orders were billed (they are then marked and passed over) or the run stops.

#include "core/db/Db.h"
#include "invoicing/FakturaRapport.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

namespace vyra {

class Clock;

// The orders a message names one by one at most; the rest are counted.
inline constexpr int kVisteOppdrag = 30;

// Orders read and marked in one statement: each statement costs the server its planning and the
// connection its round trips, so a month's run goes in one or two.
inline constexpr int kFakturaBit = 5000;

// What the run takes from one row of the invoicing list: the order, and what the row showed of it.
// The run bills the order as it stands when marked, and leaves it out when its ERP customer's
// account or the amount it bills is no longer what the office saw.
struct FakturaRad {
    int id = 0;
    int varelinjer = 0;             // material and service lines of the order
    QString konto;                  // the ERP customer's account number; empty: the row is red
    std::optional<qint64> verdi{};  // the amount shown, in hundredths; none shown: not compared
    QVariant kunde{};               // the customer that owned the order's site; null: not compared
    QString kundeNavn{};            // that customer's name as the row showed it
};

// The steps at which a test makes the run fail.
enum class FakturaSteg : int { Merking, Teller, Fil, Commit, Flytting };

struct FakturaResultat {
    bool ok = false;
    int batchnr = 0;           // the number used; 0 when no order was written
    QString fil;               // the batch file's path (the waiting one when ok is false); empty when none was kept
    QList<int> skrevet;        // the orders written, in list order
    QList<int> bareMerket;     // orders without lines: marked invoiced, not in the file
    QStringList meldinger;     // orders that could not be read, for the user after the run
    // Orders of the list that no longer met its conditions when the run marked, each with why
    // ("12 ble ikke fakturert: ikke lenger godkjent"); neither written nor marked.
    QStringList utelatt;
    // The orders written as the batch report prints them, in file order: their customers and the
    // sums of the lines the file bills, as the run read them.
    QList<RapportRad> rapport;
    QString feil;              // why nothing was kept, or what became of a file left waiting
    bool firmaMangler = false; // the firm record is missing: feil is the user's message itself
    // The file waits beside the folder for the next run to settle, feil says so: with ok, the
    // orders are invoiced and only the file's rename failed; without, whether the commit was kept
    // is not known.
    bool filBeholdt = false;
};

// Field texts of a batch line. A ";" or a line break inside a value would shift the ERP import's
// fields, so each becomes one blank; a NUL is left out.
QString fakturaFelt(const QString& text);
// 12.5 -> "12,50": two decimals, rounded as the money rule rounds, decimal comma, no thousands
// separator.
QString fakturaPris(const QVariant& pris);
// The quantity in the workstation's number form, whole quantities without decimals, an ASCII minus.
QString fakturaAntall(double antall);
// "ddMMyyyy", empty for no date.
QString fakturaDato(const QVariant& dato);
// The batch file's name for a number: "VYRAFAK" + n + ".txt".
QString batchFilnavn(int batchnr);

// What the batch file takes of one order, its site's customer and its lines.
struct FakturaOrdre {
    struct Linje {
        QVariant vareNr, beskrivelse, antall, pris, faktureres, lagerNr, serie;
    };
    int id = 0;
    bool fakturert = false;
    bool funnet = false;  // its site and customer are there
    QVariant adresse, postNummer, utført, fAtt, kommentar, selger, salgsAnsvarlig;
    QVariant kundeId;          // the customer that owns the order's site
    QVariant kundeNavn, type;  // for the batch report
    QVariant axaptaKunde;      // the ERP customer's record ID, as the marking found it
    QVariant fakturertAv, fakturertDato;  // as they were before the run marked the order
    QList<Linje> linjer;       // in line order
};

// The H line and the L lines of one order numbered r, without line ends; none for an order
// without material or service lines.
QStringList lagFakLinjer(const FakturaOrdre& ordre, int r, const QString& konto, const QString& postSted);

// Lines joined with CR LF after each, in the ERP's code page.
QByteArray batchTekst(const QStringList& linjer);

// What the user is told of the orders a run left out: one line each, at most kVisteOppdrag of them,
// then how many more.
QString utelattTekst(const QStringList& utelatt);

// Takes the lock when it is free; false when another run holds it. The lock is the firm record's
// flag together with a lock that ends with its holder: a flag whose holder is gone does not block.
// `holder` names who takes it, where and since when, for the message the others get. A lock that
// cannot be taken at all (no write access to the database, a lock file that cannot be made) gives
// the reason in *feil, where waiting would not help.
bool taFaktureringsLås(Db& db, const QString& holder, QString* feil = nullptr);
// The same for the logged-in user on the main connection.
bool taFaktureringsLås(QString* feil = nullptr);
// Whether a living holder has the lock; *holder gets who, where and since when, where known.
bool faktureringsLåsTatt(QString* holder = nullptr);
void slippFaktureringsLås(Db& db);
void slippFaktureringsLås();
// "Fikk ikke tilgang til å Fakturere!", with the lock's holder where known.
QString ikkeTilgangTekst();
// Waits for the lock as the run does: up to 10 tries about a second apart on the clock, letting
// events run. Each try takes the lock when it is free (ta), or only looks whether it is free.
bool ventPåFaktureringsLås(Clock& clock, int forsøk = 10, bool ta = true);

// The one statement that makes an order invoiced: the orders of a list (one bound value) marked by
// a user (the value before it), each only while the order meets the condition on Oppdrag: that no
// one else has marked it, or every condition of the list the orders were chosen from.
QString merkFakturertSql(const Db& db, const QString& vilkår = QStringLiteral("Fakturert = 0"));
// Marks the orders invoiced by the user with it, bit orders to a statement.
DbError merkOrdreFakturert(Db& db, const QList<int>& ider, int brukerId, int bit = kFakturaBit,
                           const QString& vilkår = QStringLiteral("Fakturert = 0"));

// Marks the orders of a printed list invoiced by the user, each only while it still waits for the
// ERP as the list showed it (not deleted, approved, not invoiced, no ERP invoice number), by the one
// statement that marks orders invoiced. *utelatt gets each order left out and why, as the run says
// it; one invoiced by another run meanwhile keeps that run's mark and is named too, since the paper
// that hands it over still carries it. All or nothing: a marking that fails keeps none of its marks.
DbError merkUtskrevneFakturert(Db& db, const QList<int>& ider, int brukerId, QStringList* utelatt,
                               int bit = kFakturaBit);

// A batch file in the invoice folder above the firm's counter: a database restored from an older
// backup, or a folder that holds another database's batches. Its number, path, the orders its H lines
// name and the highest line number among them.
struct EtterlattBatch {
    int nr = 0;
    QString fil;
    QList<int> oppdrag;
    int sisteLinje = 0;
};

// The batch files from the number after the firm's counter up, as long as they follow each other.
// False with *feil set when the counter or a file cannot be read.
bool etterlatteBatcher(Db& db, const QString& mappe, QList<EtterlattBatch>* batcher, QString* feil);
// The question before such files are taken over: the files, and the orders they hold with their
// customers in this database.
QString etterlatteBatcherSpørsmål(Db& db, const QString& mappe, const QList<EtterlattBatch>& batcher);
// What the user is told when they are not taken over.
QString flyttEtterlatteTekst(const QString& mappe, const QList<EtterlattBatch>& batcher);

// Puts batch files left waiting by a run that ended after its commit into place (and removes those
// whose commit was not kept), under the run's lock. *lagtPåPlass gets the paths of the files put in
// place. Does nothing while another workstation holds the lock: its run settles them.
DbError ordneVentendeBatcher(const QString& mappe, QStringList* lagtPåPlass);

// Writes one batch of the rows into the folder (ending in a separator) and marks its orders
// invoiced by the user, as one whole. feilVed, when set, makes the named step fail (tests).
// Orders are read and marked bit orders to a statement, each list of them bound as one value.
// Batch files above the firm's counter are taken over (their orders marked, the counters moved past
// them) only with overta, which the user's answer gives; without, the run stops and says so.
FakturaResultat fakturerBatch(const QString& mappe, const QList<FakturaRad>& rader, int brukerId,
                              const std::function<bool(FakturaSteg)>& feilVed = {}, int bit = kFakturaBit,
                              bool overta = false);

}  // namespace vyra
