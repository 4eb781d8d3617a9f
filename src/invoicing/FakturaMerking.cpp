#include "invoicing/FakturaDeler.h"

#include "invoicing/FaktureringsListe.h"

#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/Penger.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "customers/ServiceMateriell.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace vyra {

QString merkFakturertSql(const Db& db, const QString& vilkår)
{
    return QStringLiteral("UPDATE Oppdrag SET Fakturert = 1, FakturertDato = getdate(), FakturertAv = ? WHERE ") + vilkår
        + QStringLiteral(" AND ID IN (") + db.dialect().valueListSql(true) + QLatin1Char(')');
}

DbError merkOrdreFakturert(Db& db, const QList<int>& ider, int brukerId, int bit, const QString& vilkår)
{
    for (qsizetype start = 0; start < ider.size(); start += bit)
        if (DbError e = db.exec(merkFakturertSql(db, vilkår), {brukerId, jsonList(ider.mid(start, bit))}))
            return e;
    changeNotice().notify(ChangedTable::Oppdrag, ider);
    return {};
}

// The post places of the post numbers not yet in steder, in one statement; the first row of a number
// counts, as a lookup of one number would take it.
DbError lesPostSteder(Db& db, const QHash<int, FakturaOrdre>& ordre, QHash<QString, QString>& steder)
{
    QStringList verdier;
    QSet<QString> nye;
    for (const FakturaOrdre& o : ordre) {
        if (o.postNummer.isNull())
            continue;
        const QString post = o.postNummer.toString();
        if (steder.contains(post) || nye.contains(post))
            continue;
        nye.insert(post);
        verdier << post;
    }
    if (nye.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT PostNummer, PostSted FROM PostSted WHERE PostNummer IN (")
                               + db.dialect().valueListSql(false) + QStringLiteral(") ORDER BY ID"),
                           {jsonList(verdier)}, &e);
    while (!e && q.next()) {
        const QString post = q.value(0).toString();
        if (nye.remove(post))
            steder.insert(post, q.value(1).isNull() ? QString() : q.value(1).toString());
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    if (e)
        return e;
    for (const QString& post : std::as_const(nye))
        steder.insert(post, QString());
    return {};
}

namespace {

// The keys in ascending order: rows looked up in the order they lie read fewer pages, and read
// them once, where a set's order sent the lookups all over the tables.
QList<int> sortert(QList<int> ider)
{
    std::sort(ider.begin(), ider.end());
    return ider;
}

QList<int> sortert(const QSet<int>& ider)
{
    return sortert(QList<int>(ider.cbegin(), ider.cend()));
}

}  // namespace

// Each order of the IDs that exists, with whether it is invoiced and whether its site and customer
// are there; with medKunde also the customer's name and address.
DbError lesFakturaKunder(Db& db, const QList<int>& ider, QHash<int, FakturaOrdre>& ordre, bool medKunde)
{
    DbError e;
    // Outer joins all the way: an order without its site or customer comes back with an empty
    // customer, to be told from one that is gone or already invoiced. Without the name and address
    // the customer's key alone is looked up, in its index.
    QSqlQuery q = db.query(QStringLiteral("SELECT Oppdrag.ID, Oppdrag.Fakturert, Kunde.ID, Oppdrag.FakturertAv, "
                                          "Oppdrag.FakturertDato")
                               + (medKunde ? QStringLiteral(", Kunde.Adresse, Kunde.PostNummer, Kunde.Navn") : QString())
                               + QStringLiteral(" FROM Oppdrag LEFT JOIN Anlegg ON Anlegg.ID = Oppdrag.AnleggsID "
                                                "LEFT JOIN Kunde ON Kunde.ID = Anlegg.KundeID WHERE Oppdrag.ID IN (")
                               + db.dialect().valueListSql(true) + QLatin1Char(')'),
                           {jsonList(sortert(ider))}, &e);
    while (!e && q.next()) {
        FakturaOrdre o;
        o.id = q.value(0).toInt();
        o.fakturert = q.value(1).toInt() == 1;
        o.funnet = !q.value(2).isNull();
        o.kundeId = q.value(2);
        o.fakturertAv = q.value(3);
        o.fakturertDato = q.value(4);
        if (medKunde) {
            o.adresse = q.value(5);
            o.postNummer = q.value(6);
            o.kundeNavn = q.value(7);
        }
        ordre.insert(o.id, o);
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    return e;
}

// Why each of the orders is left out of the run now that the marking passed it over, read in one
// statement after the marking; one no longer there was deleted. One marked invoiced elsewhere
// meanwhile is left out silently, as an order billed already, unless medFakturert asks for it:
// the marking passed it over, so another run marked it. medType: the marking asked for a type that
// is invoiced.
DbError lesUtelatt(Db& db, const QList<int>& ider, QHash<int, QString>* grunn, bool medType, bool medFakturert)
{
    if (ider.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Fakturert, Slettet, Godkjent, AxaptaFakNr, CASE WHEN ")
                               + oppdragsTypeFaktureres(QStringLiteral("Oppdrag.OppdragsType"))
                               + QStringLiteral(" THEN 1 ELSE 0 END FROM Oppdrag WHERE ID IN (")
                               + db.dialect().valueListSql(true) + QLatin1Char(')'),
                           {jsonList(ider)}, &e);
    QSet<int> borte(ider.cbegin(), ider.cend());
    while (!e && q.next()) {
        borte.remove(q.value(0).toInt());
        if (q.value(1).toInt() != 0) {
            if (medFakturert)
                grunn->insert(q.value(0).toInt(), QStringLiteral("fakturert av en annen kjøring"));
            continue;
        }
        const QString nrTekst = q.value(4).isNull() ? QString() : q.value(4).toString();
        grunn->insert(q.value(0).toInt(), q.value(2).toInt() != 0              ? QStringLiteral("slettet")
                                         : q.value(3).toInt() != 1            ? QStringLiteral("ikke lenger godkjent")
                                         : medType && q.value(5).toInt() != 1 ? QStringLiteral("oppdragstypen faktureres ikke")
                                         : !nrTekst.isEmpty()                 ? QStringLiteral("har fakturanummer fra Axapta")
                                                                              : QStringLiteral("endret under faktureringen"));
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    for (int id : std::as_const(borte))
        if (!e)
            grunn->insert(id, QStringLiteral("slettet"));
    return e;
}

QString utelattLinje(int id, const QString& grunn)
{
    return QStringLiteral("%1 ble ikke fakturert: %2").arg(id).arg(grunn);
}

DbError merkUtskrevneFakturert(Db& db, const QList<int>& ider, int brukerId, QStringList* utelatt, int bit)
{
    // The paper is marked as one whole. A marking stopped on its way ("Avbryt" while another
    // workstation holds a row, a lost link) then keeps nothing, whatever becomes of its statement
    // on the server. A statement of its own was kept once the other workstation let go of the
    // rows, after the user had been told to check and the list had shown the orders waiting.
    if (!db.transaction())
        return db.lastError();
    DbError e;
    // What this marking marked, in any chunk: an order the paper names twice is this paper's own
    // the second time, not another run's. Each order left out is named once.
    QSet<int> merket;
    QSet<int> nevnt;
    QStringList navngitt;
    for (qsizetype start = 0; !e && start < ider.size(); start += bit) {
        const QList<int> del = ider.mid(start, bit);
        QSqlQuery q = db.query(merkFakturertSql(db, ventendeTilstand(QStringLiteral("Oppdrag"))) + QStringLiteral(" RETURNING ID"),
                               {brukerId, jsonList(del)}, &e);
        while (!e && q.next())
            merket.insert(q.value(0).toInt());
        if (!e && q.lastError().isValid())
            e = db.errorOf(q.lastError());
        QList<int> ikkeMerket;
        for (int id : del)
            if (!merket.contains(id) && !nevnt.contains(id) && !ikkeMerket.contains(id))
                ikkeMerket << id;
        // An order invoiced by a batch run since the print is billed from that run's file: the
        // clerk who bills the paper by hand must hear of it, or the customer gets two invoices.
        QHash<int, QString> grunn;
        if (!e)
            e = lesUtelatt(db, ikkeMerket, &grunn, false, true);
        for (int id : std::as_const(ikkeMerket))
            if (grunn.contains(id)) {
                navngitt << utelattLinje(id, grunn.value(id));
                nevnt.insert(id);
            }
    }
    if (e) {
        db.rollback();
        // The session given up may still wait on the server for the rows another workstation
        // holds, holding those it has marked meanwhile: it is ended, so that it keeps none of them.
        if (e.connectionLost)
            db.endLostSession();
        return e;
    }
    // With nothing marked there is nothing to keep, and no commit whose answer could go astray.
    if (merket.isEmpty()) {
        db.rollback();
    } else if (!db.commitOrLook(QStringLiteral("SELECT ID FROM Oppdrag WHERE ID = ? AND Fakturert = 1 AND FakturertAv = ?"),
                                {*merket.cbegin(), brukerId})) {
        return db.lastError();
    }
    *utelatt << navngitt;
    changeNotice().notify(ChangedTable::Oppdrag, ider);
    return {};
}

// The value of an order as the file bills it: its invoiceable lines' price times quantity.
qint64 fakturaVerdi(const FakturaOrdre& o)
{
    qint64 sum = 0;
    for (const FakturaOrdre::Linje& l : o.linjer)
        if (flaggSatt(l.faktureres))
            sum += linjeBeløp(l.antall, l.pris);
    return sum;
}

// An order's ERP customer as the invoicing list keys it: the record ID's text, empty for none.
QString erpNøkkel(const QVariant& axaptaKunde)
{
    return axaptaKunde.isNull() ? QString() : axaptaKunde.toString();
}

// The ERP customers of the marked orders not yet asked for (spurt), a few statements for a chunk.
DbError lesOrdrenesErpKunder(const QHash<int, FakturaOrdre>& ordre, const QSet<int>& merket,
                             QHash<QString, ErpFakturaKunde>& kunder, QSet<QString>& spurt)
{
    QStringList nye;
    for (int id : merket) {
        const QString rec = erpNøkkel(ordre.value(id).axaptaKunde);
        if (!spurt.contains(rec)) {
            spurt.insert(rec);
            nye << rec;
        }
    }
    if (nye.isEmpty())
        return {};
    // Without the ERP no order's account is known: nothing is billed.
    if (!app().erpOnline())
        return DbError{-1, QStringLiteral("Axapta base er Off-Line!")};
    return lesErpKunder(*app().ErpConnection, nye, &kunder);
}

// Why a marked order will not be billed: its ERP customer is not found, or the account, the customer
// that owns its site or the amount it bills is not what its row showed. Empty when it is billed as
// the office saw it.
QString avvik(const FakturaRad& rad, const FakturaOrdre& o, const QHash<QString, ErpFakturaKunde>& kunder)
{
    const QString rec = erpNøkkel(o.axaptaKunde);
    const auto kunde = kunder.constFind(rec);
    if (kunde == kunder.cend())
        return QStringLiteral("finner ikke Axapta kunden") + (rec.isEmpty() || rec == QLatin1String("0") ? QString()
                                                                                                      : QLatin1Char(' ') + rec);
    QStringList grunner;
    // The ERP may pad an account with blanks: the same number is the same account.
    if (kunde->konto.trimmed() != rad.konto.trimmed())
        grunner << QStringLiteral("Axapta kunden er endret fra %1 til %2 etter at listen ble hentet")
                       .arg(rad.konto.trimmed(), kunde->konto.trimmed());
    // A site moved to another customer: the H line would take the new owner's name and address.
    if (!rad.kunde.isNull() && rad.kunde.toLongLong() != o.kundeId.toLongLong()) {
        QString nå = o.kundeNavn.toString();
        QString før = rad.kundeNavn;
        if (nå == før) {
            før += QStringLiteral(" (nr. %1)").arg(rad.kunde.toLongLong());
            nå += QStringLiteral(" (nr. %1)").arg(o.kundeId.toLongLong());
        }
        grunner << QStringLiteral("kunden er endret fra %1 til %2 etter at listen ble hentet").arg(før, nå);
    }
    if (rad.verdi && *rad.verdi != fakturaVerdi(o))
        grunner << QStringLiteral("beløpet er endret fra %1 til %2 etter at listen ble hentet")
                       .arg(beløpTekst(*rad.verdi), beløpTekst(fakturaVerdi(o)));
    return grunner.join(QStringLiteral("; "));
}

// Takes this run's mark off orders it will not bill, with who marked them and when put back as they
// were. The run still holds their rows, so their lines stay as read until the commit.
DbError taMerketAv(Db& db, const QList<int>& ider, const QHash<int, FakturaOrdre>& ordre)
{
    // Grouped by the values put back: as a rule one statement for them all.
    QList<QList<int>> grupper;
    QHash<QString, qsizetype> gruppe;
    for (int id : ider) {
        const FakturaOrdre& o = ordre[id];
        const QString nøkkel = (o.fakturertAv.isNull() ? QStringLiteral("-") : QLatin1Char('=') + o.fakturertAv.toString())
                               + QLatin1Char('|')
                               + (o.fakturertDato.isNull() ? QStringLiteral("-") : QLatin1Char('=') + o.fakturertDato.toString());
        if (!gruppe.contains(nøkkel)) {
            gruppe.insert(nøkkel, grupper.size());
            grupper << QList<int>();
        }
        grupper[gruppe.value(nøkkel)] << id;
    }
    for (const QList<int>& g : std::as_const(grupper)) {
        const FakturaOrdre& o = ordre[g.first()];
        if (DbError e = db.exec(QStringLiteral("UPDATE Oppdrag SET Fakturert = 0, FakturertAv = ?, FakturertDato = ? "
                                               "WHERE ID IN (")
                                    + db.dialect().valueListSql(true) + QLatin1Char(')'),
                                {o.fakturertAv, o.fakturertDato, jsonList(g)}))
            return e;
    }
    return {};
}

// Marks the orders invoiced by the user where they are not yet, and gives each order marked here
// the fields of its own that the file takes; *merket gets those orders. Only a mark this run made
// counts: an order marked elsewhere meanwhile stays out of the file.
DbError merkFakturaOrdre(Db& db, const QList<int>& ider, int brukerId, QHash<int, FakturaOrdre>& ordre, QSet<int>* merket)
{
    if (ider.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(merkFakturertSql(db, ventendeBetingelse(QStringLiteral("Oppdrag")))
                               + QStringLiteral(" RETURNING ID, Utført, FAtt, TeknikerKommentar, Selger, SalgsAnsvarlig, "
                                                "OppdragsType, AxaptaKunde"),
                           {brukerId, jsonList(sortert(ider))}, &e);
    while (!e && q.next()) {
        const auto it = ordre.find(q.value(0).toInt());
        if (it == ordre.end())
            continue;
        it->utført = q.value(1);
        it->fAtt = q.value(2);
        it->kommentar = q.value(3);
        it->selger = q.value(4);
        it->salgsAnsvarlig = q.value(5);
        it->type = q.value(6);
        it->axaptaKunde = q.value(7);
        merket->insert(it->id);
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    changeNotice().notify(ChangedTable::Oppdrag, ider);
    return e;
}

// The material and service lines of the orders, each in its order's line order.
DbError lesFakturaLinjer(Db& db, const QSet<int>& ider, QHash<int, FakturaOrdre>& ordre)
{
    if (ider.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT OppdragsID, VareNr, Beskrivelse, Antall, Pris, Faktureres, LagerNr, "
                                          "SerieNummer FROM ServiceMateriell WHERE OppdragsID IN (")
                               + db.dialect().valueListSql(true) + QStringLiteral(") ORDER BY OppdragsID, ID"),
                           {jsonList(sortert(ider))}, &e);
    auto it = ordre.end();
    while (!e && q.next()) {
        const int id = q.value(0).toInt();
        if (it == ordre.end() || it->id != id)
            it = ordre.find(id);
        if (it != ordre.end())
            it->linjer << FakturaOrdre::Linje{q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6),
                                               q.value(7)};
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    return e;
}

// The customer's name and address of the marked orders as they stand once the marks hold the orders:
// an address committed on another workstation while the run read the list's customers is the one
// the H line takes.
DbError lesKundeEtterMerking(Db& db, const QSet<int>& merket, QHash<int, FakturaOrdre>& ordre)
{
    if (merket.isEmpty())
        return {};
    QHash<int, FakturaOrdre> kunder;
    const DbError e = lesFakturaKunder(db, sortert(merket), kunder, true);
    for (auto it = kunder.cbegin(); !e && it != kunder.cend(); ++it) {
        FakturaOrdre& o = ordre[it.key()];
        o.adresse = it->adresse;
        o.postNummer = it->postNummer;
        o.kundeNavn = it->kundeNavn;
        o.kundeId = it->kundeId;
    }
    return e;
}

}  // namespace vyra
