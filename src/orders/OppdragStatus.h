#pragma once
// The transitions of a work order that the office makes in the work-order window, each with who
// may make it and what it needs, and the messages that refuse them.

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
}  // namespace vyra
