#include "orders/OppdragStatus.h"

#include <QSqlError>
#include <QSqlQuery>

namespace vyra {

QString stageCaption(OppdragStage stage)
{
    switch (stage) {
    case OppdragStage::IkkeStartet:
        return QStringLiteral("Ikke Startet");
    case OppdragStage::StartetIkkeUtfort:
        return QStringLiteral("Startet, Ikke Utført");
    case OppdragStage::UtfortIkkeGodkjent:
        return QStringLiteral("Utført, Ikke Godkjent");
    case OppdragStage::GodkjentIkkeFakturert:
        return QStringLiteral("Godkjent, ikke Fakturert");
    case OppdragStage::Fakturert:
        return QStringLiteral("Fakturert");
    }
    return {};
}

OppdragStage stageOf(const OppdragStatus& s)
{
    if (s.Fakturert)
        return OppdragStage::Fakturert;
    if (s.Godkjent)
        return OppdragStage::GodkjentIkkeFakturert;
    if (s.Utført.isValid())
        return OppdragStage::UtfortIkkeGodkjent;
    return s.Startet.isValid() ? OppdragStage::StartetIkkeUtfort : OppdragStage::IkkeStartet;
}

QString stageSql()
{
    return QStringLiteral("case when Oppdrag.Fakturert = 1 then 'Fakturert' "
                          "when Oppdrag.Godkjent = 1 then 'Godkjent, ikke Fakturert' "
                          "when Oppdrag.Utført is not null then 'Utført, Ikke Godkjent' "
                          "when Oppdrag.Startet is not null then 'Startet, Ikke Utført' "
                          "else 'Ikke Startet' end");
}

namespace {

bool teksterUtfylt(const OppdragStatus& s)
{
    // Blanks count as filled: only the empty text is missing.
    return !s.OppdragsType.isEmpty() && !s.OppdragBeskrivelse.isEmpty() && !s.TeknikerKommentar.isEmpty();
}

QDateTime dag(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

}  // namespace

Hindring hindringFor(Overgang overgang, const OppdragStatus& s, const OppdragRettigheter& r)
{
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
    return Hindring::Tilstand;
}

QString hindringTekst(Overgang overgang, Hindring hindring)
{
    switch (hindring) {
    case Hindring::Tekster:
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

void utfør(Overgang overgang, OppdragStatus& s, const QDate& idag, int brukerId)
{
    switch (overgang) {
    case Overgang::GjenstarKontor:
        s.Gjennstår = true;
        [[fallthrough]];
    case Overgang::UtfortKontor:
        // Marking it done by hand replaces an earlier done date.
        s.Utført = dag(idag);
        s.UtførtOK = true;
        break;
    case Overgang::Godkjenn:
        s.Godkjent = true;
        s.GodkjentDato = dag(idag);
        s.GodkjentAv = brukerId;
        s.UtførtOK = true;
        if (!s.Utført.isValid())
            s.Utført = dag(idag);
        break;
    case Overgang::TrekkGodkjenning:
        s.Godkjent = false;
        s.GodkjentDato = {};
        s.GodkjentAv = 0;
        break;
    case Overgang::Fakturer:
        s.Fakturert = true;
        s.FakturertDato = dag(idag);
        s.FakturertAv = brukerId;
        break;
    case Overgang::TrekkFakturering:
    case Overgang::NullstillFakturert:
        s.Fakturert = false;
        s.FakturertDato = {};
        s.FakturertAv = 0;
        break;
    }
}

namespace {

QVariant dato(const QDateTime& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDateTime)); }

}  // namespace

DbError lesStatus(Db& db, int oppdragId, OppdragStatus* s)
{
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("select Startet, Utført, UtførtOK, Gjennstår, Godkjent, GodkjentDato, "
                                          "GodkjentAv, Fakturert, FakturertDato, FakturertAv, AxaptaKunde, Selger, "
                                          "OppdragsType, OppdragBeskrivelse, TeknikerKommentar from Oppdrag where ID = ?"),
                           {oppdragId}, &e);
    if (e)
        return e;
    if (!q.next())
        return q.lastError().isValid() ? db.errorOf(q.lastError()) : DbError{-1, QStringLiteral("Fant ikke Oppdraget!")};
    *s = OppdragStatus{};
    s->Startet = dbDateTime(q.value(0));
    s->Utført = dbDateTime(q.value(1));
    s->UtførtOK = q.value(2).toInt() == 1;
    s->Gjennstår = q.value(3).toInt() == 1;
    s->Godkjent = q.value(4).toInt() == 1;
    s->GodkjentDato = dbDateTime(q.value(5));
    s->GodkjentAv = q.value(6).toInt();
    s->Fakturert = q.value(7).toInt() == 1;
    s->FakturertDato = dbDateTime(q.value(8));
    s->FakturertAv = q.value(9).toInt();
    s->AxaptaKunde = q.value(10).toInt();
    s->Selger = q.value(11).toString();
    s->OppdragsType = q.value(12).toString();
    s->OppdragBeskrivelse = q.value(13).toString();
    s->TeknikerKommentar = q.value(14).toString();
    return {};
}

DbError skrivStatus(Db& db, int oppdragId, const OppdragStatus& s)
{
    return db.exec(QStringLiteral("update Oppdrag set Startet = ?, Utført = ?, UtførtOK = ?, Gjennstår = ?, "
                                  "Godkjent = ?, GodkjentDato = ?, GodkjentAv = ?, Fakturert = ?, FakturertDato = ?, "
                                  "FakturertAv = ? where ID = ?"),
                   {dato(s.Startet), dato(s.Utført), s.UtførtOK ? 1 : 0, s.Gjennstår ? 1 : 0, s.Godkjent ? 1 : 0,
                    dato(s.GodkjentDato), s.GodkjentAv, s.Fakturert ? 1 : 0, dato(s.FakturertDato), s.FakturertAv,
                    oppdragId});
}

}  // namespace vyra
