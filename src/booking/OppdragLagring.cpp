#include "booking/OppdragLagring.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/SqlRoutines.h"
#include "core/WaitCursor.h"
#include "core/db/Db.h"
#include "orders/OppdragData.h"

#include <QDateTime>

namespace vyra {

namespace {

constexpr int kTidsromLengde = 20;
constexpr int kFakturaNavnLengde = 50;

QVariant dagVerdi(const QDate& dag)
{
    return dag.isValid() ? QVariant(QDateTime(dag, QTime(0, 0))) : QVariant(QMetaType(QMetaType::QDateTime));
}

}  // namespace

QString storForbokstav(const QString& ord)
{
    return ord.isEmpty() ? ord : ord.left(1).toUpper() + ord.mid(1);
}

QString kortMåned(const QDate& dag)
{
    if (!dag.isValid())
        return {};
    static const QStringList måneder{QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                     QStringLiteral("apr"), QStringLiteral("mai"), QStringLiteral("jun"),
                                     QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                     QStringLiteral("okt"), QStringLiteral("nov"), QStringLiteral("des")};
    return måneder.at(dag.month() - 1);
}

QString ukedag(const QDate& dag)
{
    if (!dag.isValid())
        return {};
    static const QStringList dager{QStringLiteral("mandag"), QStringLiteral("tirsdag"), QStringLiteral("onsdag"),
                                   QStringLiteral("torsdag"), QStringLiteral("fredag"), QStringLiteral("lørdag"),
                                   QStringLiteral("søndag")};
    return dager.at(dag.dayOfWeek() - 1);
}

QString DagTekst(const QDate& dag, bool hvertOrd)
{
    if (!dag.isValid())
        return {};
    const QString måned = kortMåned(dag);
    return storForbokstav(ukedag(dag)) + QLatin1Char(' ')
           + QStringLiteral("%1").arg(dag.day(), 2, 10, QLatin1Char('0')) + QLatin1Char(' ')
           + (hvertOrd ? storForbokstav(måned) : måned) + QLatin1Char(' ') + QString::number(dag.year());
}

DbError HuskFakturaSted(Db& db, int kundeId, int axaptaId, const QString& navn)
{
    if (DbError e = db.exec(QStringLiteral("DELETE FROM SisteFakturaSted WHERE AnleggsID = ? AND AxaptaID = ?"),
                            {kundeId, axaptaId}))
        return e;
    return db.exec(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, Navn, AxaptaID) VALUES (?, ?, ?)"),
                   {kundeId, navn, axaptaId});
}

namespace {

// The firm's numbering, one workstation at a time: taken before anything of the transaction is
// written, so that a save never waits for it while holding what another one waits for. An
// invoicing run holds the firm's row until it ends; the save waits a bounded time under the wait
// cursor, not with a frozen window for the whole run. *opptatt tells that the time ran out.
DbError låsNummereringen(Db& db, bool* opptatt = nullptr)
{
    const Dialect& d = db.dialect();
    const QString lås = d.lockTableSql(QStringLiteral("Firma"));
    if (lås.isEmpty())
        return {};
    WaitCursor venter(true);
    const QString grense = d.lockWaitSql(db.bounds().lockWaitMs);
    if (!grense.isEmpty())
        if (DbError e = db.exec(grense))
            return e;
    DbError e = db.exec(lås);
    if (opptatt)
        *opptatt = e && d.isLockTimeout(e.number);
    if (!e && !grense.isEmpty())
        e = db.exec(d.lockWaitSql(0));
    return e;
}

// The next number given to the order, inside the caller's transaction after låsNummereringen.
int tildelNummer(Db& db, int oppdragId, DbError& e)
{
    const int start = db.scalar(QStringLiteral("SELECT StartNummer FROM Firma"), {}, &e).toInt();
    if (e)
        return 0;
    const QVariant maks = db.scalar(QStringLiteral("SELECT max(Nummer) AS Maks FROM Oppdrag"), {}, &e);
    if (e)
        return 0;
    if (!maks.isValid()) {
        e = DbError{-1, QStringLiteral("Ingen rad")};
        return 0;
    }
    const int høyeste = maks.toInt();
    const int nummer = høyeste < start ? start : høyeste + 1;
    e = db.exec(QStringLiteral("UPDATE Oppdrag SET Nummer = ? WHERE ID = ?"), {nummer, oppdragId});
    return e ? 0 : nummer;
}

}  // namespace

int NummererOppdrag(Db& db, int oppdragId, DbError* err)
{
    DbError e;
    auto feil = [&](const DbError& f) {
        db.rollback();
        if (err)
            *err = f;
        return 0;
    };
    // A BEGIN refused leaves alone what is open on the connection: the rollback is only this one's.
    if (!db.transaction()) {
        if (err)
            *err = db.lastError();
        return 0;
    }
    if (DbError l = låsNummereringen(db))
        return feil(l);
    const int nummer = tildelNummer(db, oppdragId, e);
    if (e)
        return feil(e);
    if (!db.commit())
        return feil(db.lastError());
    if (err)
        *err = {};
    return nummer;
}

namespace {

// A contact person is a name on one line: line breaks, tabs and other control characters pasted
// with it stand as one blank each run, and a name of blanks alone is no name.
QString kontaktPåEnLinje(const QString& tekst)
{
    QString r;
    bool iSkille = false;
    for (const QChar c : tekst) {
        const bool skille = c.category() == QChar::Other_Control || c == QChar::LineSeparator
                            || c == QChar::ParagraphSeparator;
        if (skille && !iSkille)
            r += QLatin1Char(' ');
        else if (!skille)
            r += c;
        iSkille = skille;
    }
    return r.trimmed().isEmpty() ? QString() : r;
}

}  // namespace

int LagreNyttOppdrag(const NyttOppdragVerdier& verdier)
{
    NyttOppdragVerdier v = verdier;
    v.kontakt = kontaktPåEnLinje(v.kontakt);
    AppState& a = app();
    if (v.oppdragsType.trimmed().isEmpty()) {
        msgBox(QStringLiteral("OppdragsType MÅ være utfylt!"));
        return 0;
    }
    Db& db = a.db();
    // A server gone away fails every step of the save alike: the user hears it once, with what to
    // do, instead of a box for each step.
    auto forbindelsenBorte = [](const DbError& f) {
        if (!f.connectionLost)
            return false;
        msgBox(QStringLiteral("Noe gikk galt under lagring av Service!\r\n") + (f.outcomeUnknown ? f.text : nothingKeptText(f))
               + (f.outcomeUnknown ? QString()
                                   : QStringLiteral("\r\n\r\nKontroller nettverket og at databaseserveren er i gang, og "
                                                    "trykk Lagre på nytt.")));
        return true;
    };
    // Another workstation holding the database or the numbering (an invoicing run) is said once,
    // on either engine, and nothing is saved.
    auto opptatt = [&db](const DbError& f) {
        if (!db.dialect().isLockTimeout(f.number))
            return false;
        msgBox(kNummereringOpptatt);
        return true;
    };
    // A text longer than its field is refused, named as the window names it, before anything is
    // written: what is saved is what the user sees.
    const struct {
        QString felt;
        QString tekst;
        qsizetype høyst;
    } felter[] = {{QStringLiteral("K.Person"), v.kontakt, kKontaktLengde},
                  {QStringLiteral("Mobil"), v.kontaktMobil, kKontaktLengde},
                  {QStringLiteral("Navn"), v.axaptaKunde != 0 ? v.axaptaNavn : QString(), kFakturaNavnLengde}};
    for (const auto& f : felter)
        if (const QString forLang = overLongText(f.felt, f.tekst, f.høyst); !forLang.isEmpty()) {
            msgBox(FieldRefusedText(f.felt, forLang));
            return 0;
        }
    if (v.axaptaKunde != 0)
        if (DbError e = HuskFakturaSted(db, v.kundeId, v.axaptaKunde, v.axaptaNavn)) {
            if (forbindelsenBorte(e) || opptatt(e))
                return 0;
            ReportSqlError(e, QStringLiteral("SisteFakturaSted"), QStringLiteral("NyttOppdrag"), QStringLiteral("Lagre"));
        }
    int id = 0;
    DbError e;
    if (v.anleggsId == 0) {
        id = ReportInsertError(DbError{-1, QStringLiteral("Det er ikke valgt noe anlegg.")}, QStringLiteral("Oppdrag"));
    } else if (v.tidsrom.size() > kTidsromLengde) {
        id = ReportInsertError(DbError{-1, QStringLiteral("Tidsrom kan ha høyst %1 tegn.").arg(kTidsromLengde)},
                               QStringLiteral("Oppdrag"));
    } else if (!db.transaction()) {
        if (forbindelsenBorte(db.lastError()) || opptatt(db.lastError()))
            return 0;
        id = ReportInsertError(db.lastError(), QStringLiteral("Oppdrag"));
    } else if (bool opptatt = false; (e = låsNummereringen(db, &opptatt))) {
        db.rollback();
        if (opptatt) {
            msgBox(kNummereringOpptatt);
            return 0;
        }
        if (forbindelsenBorte(e))
            return 0;
        id = ReportInsertError(e, QStringLiteral("Oppdrag"));
    } else if ((e = LagKontaktPerson(db, v.kundeId, v.kontakt))) {
        // The contact person goes with the order: a save has one outcome, whatever part fails.
        db.rollback();
        if (forbindelsenBorte(e))
            return 0;
        ReportSqlError(e, QStringLiteral("Person"), QStringLiteral("NyttOppdrag"), QStringLiteral("Lagre"));
        id = 0;
    } else {
        // The order and its number are one whole: an order is never kept without its number.
        const QString& kontakt = v.kontakt;
        id = InsertAndGetId(
            QStringLiteral("INSERT INTO Oppdrag (AxaptaKunde, AnleggsID, Opprettet, Opprettet_AV, Utføres, UtføresTil, "
                           "OppdragsType, AvtaltTeknikerID, Tidsrom, OppdragBeskrivelse, Merknad, FAtt, FattTlf, FNavn, "
                           "ProsjektNummer, SalgsOrdre, Saksbehandler, Selger, SelgerNavn, SalgsAnsvarlig, DriftsAnsvarlig) "
                           "VALUES (?, ?, getdate(), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {v.axaptaKunde, v.anleggsId, a.login.AktivBrukerNavn, dagVerdi(v.utføres), dagVerdi(v.utføresTil),
             v.oppdragsType, v.teknikerId, v.tidsrom, v.beskrivelse, v.merknad, kontakt,
             v.kontaktMobil, kontakt, v.prosjektNummer, v.salgsOrdre, v.saksbehandler, v.selger,
             v.selgerNavn, v.salgsAnsvarlig, a.login.AktivBrukerInitialer},
            QStringLiteral("Oppdrag"));
        if (id <= 0) {
            db.rollback();
        } else if (tildelNummer(db, id, e) == 0) {
            db.rollback();
            msgBox(QStringLiteral("Greide ikke lage Nytt Nummer til Oppdraget!"));
            id = 0;
        } else if (!db.commitOrLook(QStringLiteral("SELECT ID FROM Oppdrag WHERE ID = ? AND Nummer IS NOT NULL"), {id})) {
            if (forbindelsenBorte(db.lastError()))
                return 0;
            id = ReportInsertError(db.lastError(), QStringLiteral("Oppdrag"));
        }
    }
    if (id == 0 || id == -1) {
        msgBox(QStringLiteral("Noe gikk galt under lagring av Service!"));
        return 0;
    }
    changeNotice().notify(ChangedTable::Oppdrag, {id});
    return id;
}

}  // namespace vyra
