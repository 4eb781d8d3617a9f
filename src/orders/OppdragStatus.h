#pragma once
// The transitions of a work order that the office makes in the work-order window, each with who
// may make it and what it needs, and the messages that refuse them.

#include "core/BoundRecord.h"

#include <QString>

namespace vyra {

// What a transition of one order needs to know of it.
struct OppdragStatus {
    bool UtførtOK = false;
    bool Godkjent = false;
    bool Fakturert = false;
    int AxaptaKunde = 0;
    QString Selger;
    QString OppdragsType;
    QString OppdragBeskrivelse;
    QString TeknikerKommentar;
};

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

// What a save of the order's own fields carries: the order is open for changes at the moment of
// the save, as for its material lines (approved only where the window allows it, never invoiced).
// A save of the approval and invoicing marks alone may also meet an invoiced order where the window
// allows that (a user who may withdraw the invoicing, on an order loaded invoiced); an ERP invoice
// number or a deletion closes the order to every save. With a technician, the order must still be
// given to him; with fakturert (the window marks the order invoiced), it must still be approved.
// A refusal names the state the order is in now.
RecordGuard oppdragLagringsvakt(int oppdragId, bool godkjentTillatt, bool fakturertTillatt, int tekniker = 0,
                                bool fakturert = false);

}  // namespace vyra
