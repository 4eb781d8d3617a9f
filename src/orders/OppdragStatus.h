#pragma once
// A work order's road through the office: its stage as every list names it, and the transitions
// that the office makes, each with who may make it and what it needs. The work-order window holds
// a change until it saves; these routines are the rules it and the lists share.

#include "core/db/Db.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vyra {

// The stage columns of one Oppdrag row; an invalid date stands for Null.
struct OppdragStatus {
    QDateTime Startet;
    QDateTime Utført;
    bool UtførtOK = false;
    bool Gjennstår = false;
    bool Godkjent = false;
    QDateTime GodkjentDato;
    int GodkjentAv = 0;
    bool Fakturert = false;
    QDateTime FakturertDato;
    int FakturertAv = 0;
    // What approval and the done marks need.
    int AxaptaKunde = 0;
    QString Selger;
    QString OppdragsType;
    QString OppdragBeskrivelse;
    QString TeknikerKommentar;
};

enum class OppdragStage { IkkeStartet, StartetIkkeUtfort, UtfortIkkeGodkjent, GodkjentIkkeFakturert, Fakturert };

// "Ikke Startet", "Startet, Ikke Utført", "Utført, Ikke Godkjent", "Godkjent, ikke Fakturert", "Fakturert".
QString stageCaption(OppdragStage stage);
OppdragStage stageOf(const OppdragStatus& s);
// The same rule as an SQL expression over the columns of Oppdrag, giving the stage's caption.
QString stageSql();

enum class Overgang {
    UtfortKontor,        // "Arbeid Fullført" in the work-order window
    GjenstarKontor,      // "Arbeid Gjenstår": as done, and work remains
    Godkjenn,
    TrekkGodkjenning,
    Fakturer,
    TrekkFakturering,
    NullstillFakturert,  // neither the ERP system nor a batch file knows the invoiced order
};

// Why a transition may not be made. Rettighet and Tilstand are never told the user: the window
// keeps the check box unavailable instead.
enum class Hindring { Ingen, Rettighet, Tilstand, Tekster, FakturaMottaker, Selger };

struct OppdragRettigheter {
    bool KanGodkjenne = false;
    bool kanfakturere = false;
    bool Supervisor = false;
};

Hindring hindringFor(Overgang overgang, const OppdragStatus& s, const OppdragRettigheter& r);
// The message the user sees for a refusal of the transition, empty for those that show none.
QString hindringTekst(Overgang overgang, Hindring hindring);
// Makes the transition on the record (refusals are the caller's business): dates are today's.
void utfør(Overgang overgang, OppdragStatus& s, const QDate& idag, int brukerId);

// Reads and writes the stage columns of one order. Reading a missing order gives RecordNotFound's
// error number -1.
DbError lesStatus(Db& db, int oppdragId, OppdragStatus* s);
DbError skrivStatus(Db& db, int oppdragId, const OppdragStatus& s);

}  // namespace vyra
