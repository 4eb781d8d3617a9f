#pragma once
// A small firm for the technician tests: two customers (one without a post code), three sites of
// the first (one without a designation, one deleted), the technicians Ola (whose alternative is
// Berit) and Berit (no alternative), the supervisor Sara, and orders around Ola's open list.

#include "core/db/Db.h"

#include <QDateTime>
#include <QVariantMap>

namespace vyra::test {

struct TeknikerSeed {
    int kunde = 0;
    int kundeUtenPost = 0;
    int anlegg = 0;
    int anleggUtenNavn = 0;
    int anleggSlettet = 0;
    int anleggAnnen = 0;
    int ola = 0;
    int berit = 0;
    int sara = 0;
    // Ola's open orders: without a start date, on 20, 22 (approved) and 25 March 2010.
    int utenDato = 0;
    int mars20 = 0;
    int mars22Godkjent = 0;
    int mars25 = 0;
    // Not in Ola's list: done, deleted, Berit's.
    int ferdig = 0;
    int slettet = 0;
    int berits = 0;
};

TeknikerSeed seedTeknikere(Db& db);
int leggTilOppdrag(Db& db, int anlegg, int tekniker, const QVariantMap& kolonner = {});

}  // namespace vyra::test
