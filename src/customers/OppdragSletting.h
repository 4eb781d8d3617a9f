#pragma once
// A work order is deleted here alone, by every window that deletes one: an invoiced order (here or
// in the ERP system) never, an approved one only by a user who may approve. The statement that
// deletes carries the rule as its condition, so an order approved or invoiced on another
// workstation after the window listed it is refused all the same, and the user is told why.

#include "core/db/Db.h"

#include <QString>
#include <functional>

namespace vyra {

inline constexpr const char* kOppdragFakturertSlettes = "Oppdraget er fakturert og kan ikke slettes!";
inline constexpr const char* kOppdragGodkjentSlettes =
    "Oppdraget er godkjent og kan bare slettes av en som kan godkjenne!";

enum class OppdragSlettes {
    Merkes,   // Slettet = 1: the order stays in the site's history of deleted orders
    Fjernes,  // the row goes for good, with its material and service lines
};

struct OppdragSletting {
    OppdragSlettes måte = OppdragSlettes::Merkes;
    // The module and procedure the error box names.
    QString modul;
    QString prosedyre;
    // The window's own questions, given whether the order is done; false when the user declines.
    std::function<bool(bool utført)> spør;
};

enum class SlettUtfall {
    Slettet,
    Avbrutt,  // the user declined, or the order was gone before anything was asked
    Nektet,   // the order's state forbids it; the user has been told why
    Borte,    // another workstation deleted the order while the user answered
    Merket,   // another workstation had marked the order deleted; the user has been told
    Feil,     // a statement failed; the user has seen the error
};

SlettUtfall slettOppdrag(Db& db, int oppdragId, const OppdragSletting& hvordan);

}  // namespace vyra
