/*
 * Decides whether a work-order transition may be made, and builds the guard that ties a save of an
 * order to the state of its row at that moment. hindringFor works on values already loaded,
 * testing rights first, then the order's state, then missing fields, and gives the first hindrance
 * it meets; hindringTekst turns that into the user's message. The guard works its SQL condition
 * out from the columns being saved, so the row's present state decides and not the loaded values.
 */
#include "orders/OppdragStatus.h"

#include "core/AppState.h"
#include "customers/ServiceMateriell.h"

namespace vyra {

namespace {

bool teksterUtfylt(const OppdragStatus& s)
{
    // Blanks count as filled: only the empty text is missing.
    return !s.OppdragsType.isEmpty() && !s.OppdragBeskrivelse.isEmpty() && !s.TeknikerKommentar.isEmpty();
}

}  // namespace

Hindring hindringFor(Overgang overgang, const OppdragStatus& s, const OppdragRettigheter& r)
{
    // A supervisor's rights stand in for the done mark: with UtførtOK false and Supervisor true,
    // an unapproved order still passes the state test for Godkjenn.
    const bool meldtUtført = s.UtførtOK || r.Supervisor;
    switch (overgang) {
    case Overgang::UtfortKontor:
    case Overgang::GjenstarKontor:
        if (!(r.KanGodkjenne || r.kanfakturere))
            return Hindring::Rettighet;
        if (s.Godkjent)
            return Hindring::Tilstand;
        return teksterUtfylt(s) ? Hindring::Ingen : Hindring::Tekster;
    case Overgang::Godkjenn:
        if (!r.KanGodkjenne)
            return Hindring::Rettighet;
        if (s.Godkjent || !meldtUtført)
            return Hindring::Tilstand;
        // The invoice receiver is asked for before the sales person, so an order lacking both is
        // refused with FakturaMottaker first.
        if (s.AxaptaKunde == 0)
            return Hindring::FakturaMottaker;
        return s.Selger.isEmpty() ? Hindring::Selger : Hindring::Ingen;
    case Overgang::TrekkGodkjenning:
        if (!r.KanGodkjenne)
            return Hindring::Rettighet;
        return s.Godkjent && !s.Fakturert && meldtUtført ? Hindring::Ingen : Hindring::Tilstand;
    case Overgang::Fakturer:
        if (!r.kanfakturere)
            return Hindring::Rettighet;
        return s.Godkjent && !s.Fakturert && meldtUtført ? Hindring::Ingen : Hindring::Tilstand;
    case Overgang::TrekkFakturering:
        if (!r.kanfakturere || !r.KanGodkjenne)
            return Hindring::Rettighet;
        return s.Fakturert && meldtUtført ? Hindring::Ingen : Hindring::Tilstand;
    case Overgang::NullstillFakturert:
        return s.Fakturert ? Hindring::Ingen : Hindring::Tilstand;
    }
    // Each enumerator has returned above, so only a value outside the enumeration comes here, and
    // it is refused.
    return Hindring::Tilstand;
}

QString hindringTekst(Overgang overgang, Hindring hindring)
{
    switch (hindring) {
    case Hindring::Tekster:
        // The text ends on an opening quote, which either alternative below closes.
        return QStringLiteral("Både 'Oppdrags Type', 'Oppdrags Beskrivelse' og 'Teknikers Kommentar\r\n"
                              "MÅ være utfylt FØR Oppdraget kan Merkes med '")
               + (overgang == Overgang::GjenstarKontor ? QStringLiteral("Arbeid Gjenstår'") : QStringLiteral("Oppdrag OK'"));
    case Hindring::FakturaMottaker:
        return QStringLiteral("Faktura mottager MÅ velges!");
    case Hindring::Selger:
        return QStringLiteral("Selger MÅ velges!");
    default:
        return {};
    }
}

RecordGuard oppdragLagringsvakt(int oppdragId, bool godkjentTillatt, bool fakturertTillatt, int tekniker, bool fakturert)
{
    RecordGuard vakt;
    vakt.refusal = QString::fromUtf8(kMateriellLåst);
    vakt.condition = [oppdragId, godkjentTillatt, fakturertTillatt, tekniker, fakturert](const QStringList& kolonner) {
        static const QStringList merker{QStringLiteral("Godkjent"),     QStringLiteral("GodkjentDato"),
                                        QStringLiteral("GodkjentAv"),   QStringLiteral("Fakturert"),
                                        QStringLiteral("FakturertDato"), QStringLiteral("FakturertAv"),
                                        QStringLiteral("AxaptaFakNr"),  QStringLiteral("AxaptaFakDato")};
        // One other column is enough to lose the exception for invoiced orders: Godkjent with
        // Merknad gives false, and the third value below is then 0 even with fakturertTillatt.
        bool bareMerker = true;
        for (const QString& k : kolonner)
            bareMerker = bareMerker && merker.contains(k, Qt::CaseInsensitive);
        Db& db = app().db();
        SaveCondition c{oppdragÅpenBetingelse(db, QStringLiteral("?"), tekniker != 0),
                        {oppdragId, godkjentTillatt ? 1 : 0, bareMerker && fakturertTillatt ? 1 : 0}};
        // Values are bound by position, so the technician must come before the order ID that the
        // EXISTS clause adds.
        if (tekniker != 0)
            c.values << tekniker;
        // An order is marked invoiced only while it is approved: by the row, unless this save
        // writes the approval with it.
        if (fakturert && kolonner.contains(QStringLiteral("Fakturert"), Qt::CaseInsensitive)
            && !kolonner.contains(QStringLiteral("Godkjent"), Qt::CaseInsensitive)) {
            c.sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM Oppdrag WHERE Oppdrag.ID = ? AND Oppdrag.Godkjent = 1)");
            c.values << oppdragId;
        }
        return c;
    };
    // Reads the order when called, not when the guard is made.
    vakt.reason = [oppdragId, tekniker, fakturert] { return oppdragLukketTekst(app().db(), oppdragId, tekniker, fakturert); };
    return vakt;
}

}  // namespace vyra
