/*
 * Turns what a technician picks in a search of the ERP stock into rows of the program database.
 * The searches run on the ERP connection passed in and hand back VareTreff values; such a value,
 * put into a NyLinje or NyLeveranse, is what the two storing functions write. The location from
 * hentBilLager can narrow the item search and go into the material line. Typed text passes through
 * søkeMønster before a search and through the quantity parsers before storing. No state is kept
 * here between calls.
 */
#include "technician/Kostnader.h"

#include "core/AppState.h"
#include "core/Penger.h"
#include "core/ChangeNotice.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "core/ui/Messages.h"
#include "customers/ServiceMateriell.h"
#include "orders/MateriellGrid.h"
#include "output/frmVisSide.h"

#include <QSqlError>

#include <cmath>
#include <limits>

namespace vyra {

int lagerNummer(const QVariant& lager)
{
    if (lager.isNull())
        return 0;
    return int(std::lround(leadingNumber(lager.toString())));
}

// The inner join gives no row when the order is unknown or has no matching technician; funnet then
// stays false and lagerNr stays 0. The main warehouse replaces the number only when a technician
// was found whose Lager gives 0.
BilLager hentBilLager(Db& db, int oppdragId, DbError* err)
{
    BilLager b;
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("select Person.Lager from Person inner join Oppdrag "
                                          "on Oppdrag.AvtaltTeknikerID = Person.ID where Oppdrag.ID = ?"),
                           {oppdragId}, &e);
    if (!e && q.next()) {
        b.funnet = true;
        b.lagerNr = lagerNummer(q.value(0));
        b.definert = b.lagerNr != 0;
        if (!b.definert)
            b.lagerNr = kHovedLager;
    } else if (!e) {
        // next() returns false both for an empty result and for a failed fetch, so the query's
        // last error is read to tell them apart.
        e = db.errorOf(q.lastError());
    }
    if (err)
        *err = e;
    return b;
}

// "12*4" becomes "12%4%", and an empty text becomes "%", which matches any text. A typed "%" or
// "_" is not escaped and keeps its LIKE meaning.
QString søkeMønster(const QString& hva)
{
    QString p = hva;
    p.replace(QLatin1Char('*'), QLatin1Char('%'));
    if (!p.endsWith(QLatin1Char('%')))
        p += QLatin1Char('%');
    return p;
}

namespace {

// An empty serial number is stored as an empty text, not as Null.
QString tekst(const QString& s)
{
    // Qt binds a null QString as SQL NULL; the literal is empty but not null.
    return s.isNull() ? QStringLiteral("") : s;
}

// Reads columns by position, so both selects must keep item number, name and RECID at 0, 2 and 3.
// With medLager the serial is at 4 and the price at 5; without it the price is at 4. Rows read
// before a failed fetch are still returned, so callers need err to know that the list is complete.
QList<VareTreff> lesTreff(Db& erp, const QString& sql, const QVariantList& params, bool medLager, DbError* err)
{
    QList<VareTreff> treff;
    DbError e;
    QSqlQuery q = erp.query(sql, params, &e);
    while (!e && q.next()) {
        VareTreff t;
        t.itemId = q.value(0).toString();
        t.itemName = q.value(2).toString();
        t.recId = q.value(3).toInt();
        if (medLager) {
            t.available = q.value(1);
            t.serial = q.value(4).isNull() ? QString() : q.value(4).toString();
            t.price = q.value(5);
        } else {
            t.price = q.value(4);
        }
        treff.append(t);
    }
    if (!e)
        e = erp.errorOf(q.lastError());
    if (err)
        *err = e;
    return treff;
}

}  // namespace

// An item comes back once per matching stock record, so one with several serial numbers gives
// several rows. The location is bound first and the pattern last, in the order of their
// placeholders.
QList<VareTreff> finnVarer(Db& erp, const QString& mønster, bool påNummer, int lagerNr, bool bareMedBeholdning,
                           DbError* err)
{
    const QString sql =
        QStringLiteral("SELECT INVENTSUM.ITEMID, INVENTSUM.AVAILPHYSICAL, INVENTTABLE.ITEMNAME, INVENTTABLE.RECID, "
                       "INVENTDIM.INVENTSERIALID, INVENTTABLEMODULE.PRICE "
                       "FROM INVENTSUM INNER JOIN INVENTDIM ON INVENTSUM.INVENTDIMID = INVENTDIM.INVENTDIMID AND "
                       "INVENTSUM.DATAAREAID = INVENTDIM.DATAAREAID INNER JOIN "
                       "INVENTTABLE ON INVENTSUM.ITEMID = INVENTTABLE.ITEMID AND "
                       "INVENTSUM.DATAAREAID = INVENTTABLE.DATAAREAID INNER JOIN "
                       "INVENTTABLEMODULE ON INVENTSUM.ITEMID = INVENTTABLEMODULE.ITEMID AND "
                       "INVENTSUM.DATAAREAID = INVENTTABLEMODULE.DATAAREAID "
                       "WHERE (INVENTDIM.INVENTLOCATIONID = ?) ")
        + (bareMedBeholdning ? QStringLiteral("AND (INVENTSUM.AVAILPHYSICAL > 0) ") : QString())
        + QStringLiteral("AND (INVENTTABLE.DATAAREAID LIKE 'jwf') AND (INVENTTABLEMODULE.MODULETYPE = 2) ")
        + (påNummer ? QStringLiteral("AND (INVENTSUM.ITEMID LIKE ?) ORDER BY INVENTSUM.ITEMID, INVENTDIM.INVENTSERIALID")
                    : QStringLiteral("AND (INVENTTABLE.ITEMNAME LIKE ?) ORDER BY INVENTTABLE.ITEMNAME, "
                                     "INVENTDIM.INVENTSERIALID"));
    // The location is text in the ERP system.
    return lesTreff(erp, sql, {QString::number(lagerNr), mønster}, true, err);
}

// The outer join to INVENTSUM keeps services that have no stock record. AVAILPHYSICAL is selected
// but not read; it holds position 1 so that the name and RECID stay where lesTreff expects them.
QList<VareTreff> finnTjenester(Db& erp, const QString& mønster, bool påNummer, DbError* err)
{
    const QString sql =
        QStringLiteral("SELECT INVENTTABLE.ITEMID, INVENTSUM.AVAILPHYSICAL, INVENTTABLE.ITEMNAME, INVENTTABLE.RECID, "
                       "INVENTTABLEMODULE.PRICE "
                       "FROM INVENTTABLE LEFT OUTER JOIN INVENTTABLEMODULE ON INVENTTABLE.ITEMID = INVENTTABLEMODULE.ITEMID AND "
                       "INVENTTABLE.DATAAREAID = INVENTTABLEMODULE.DATAAREAID LEFT OUTER JOIN INVENTSUM ON "
                       "INVENTTABLE.ITEMID = INVENTSUM.ITEMID AND INVENTTABLE.DATAAREAID = INVENTSUM.DATAAREAID "
                       "WHERE (INVENTTABLE.DATAAREAID LIKE 'jwf') AND (INVENTTABLE.ITEMGROUPID LIKE 'tj') AND "
                       "(INVENTTABLE.MODELGROUPID LIKE 'tjeneste') AND (INVENTTABLEMODULE.MODULETYPE = 2) ")
        + (påNummer ? QStringLiteral("AND (INVENTTABLE.ITEMID LIKE ?) ORDER BY INVENTTABLE.ITEMID")
                    : QStringLiteral("AND (INVENTTABLE.ITEMNAME LIKE ?) ORDER BY INVENTTABLE.ITEMNAME"));
    return lesTreff(erp, sql, {mønster}, false, err);
}

bool ordreFaktureres(Db& db, int oppdragId, DbError* err)
{
    const DbValue n = db.scalar(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE ID = ? AND ")
                                    + oppdragsTypeFaktureres(QStringLiteral("Oppdrag.OppdragsType")),
                                {oppdragId}, err);
    return n.toInt() > 0;
}

// Column names and values are two lists paired by position, so a change to one needs the same
// change in the other. The ERP RECID goes into both ProduktID and AxaptaVareID, and a price that
// is Null is stored as 0.
int opprettMateriellLinje(const NyLinje& l)
{
    return leggTilMateriellLinje(
        l.oppdragId,
        {QStringLiteral("ProduktID"), QStringLiteral("Antall"), QStringLiteral("VareNr"), QStringLiteral("Beskrivelse"),
         QStringLiteral("Serienummer"), QStringLiteral("Type"), QStringLiteral("AxaptaVareID"), QStringLiteral("Pris"),
         QStringLiteral("Faktureres"), QStringLiteral("LagerNr")},
        {l.vare.recId, l.antall, tekst(l.vare.itemId), tekst(l.vare.itemName), tekst(l.vare.serial),
         l.tjeneste ? QStringLiteral("T") : QStringLiteral("V"), l.vare.recId, prisAvrundet(l.vare.price.toDouble()),
         l.faktureres ? 1 : 0, QString::number(l.lagerNr)},
        {l.godkjentTillatt, QStringLiteral("Servicemateriell"), QStringLiteral("VareGrid_DblClick")});
}

// Thirteen columns take twelve bound values, because getdate() fills Opprettet from the database
// server's clock.
int opprettLeveranse(const NyLeveranse& l)
{
    const int id = InsertAndGetId(
        QStringLiteral("insert into Leveranse (InstallertDato, InstallatørID, InstallertAvID, Opprettet, Opprettet_AV, "
                       "AnleggsID, ProduktID, Antall, VareNr, Beskrivelse, SerieNummer, AxaptaVareID, Pris) "
                       "values (?, ?, ?, getdate(), ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {l.installert, l.installatørId, l.teknikerId, l.opprettetAv, l.anleggId, l.vare.recId,
         l.antall, tekst(l.vare.itemId), tekst(l.vare.itemName), tekst(l.vare.serial), l.vare.recId,
         prisAvrundet(l.vare.price.toDouble())},
        QStringLiteral("Leveranse"));
    // Listeners are told only of a row that was really inserted.
    if (id > 0)
        changeNotice().notify(ChangedTable::Leveranse, {id});
    return id;
}

bool antallFraTekst(const QString& godkjent, double* antall)
{
    bool ok = false;
    const double v = QString(godkjent).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (ok && antall)
        *antall = v;
    return ok;
}

// "2,00" gives 2, "007" gives 7 and an empty text gives 0, while "2,5" is refused. *antall is
// written only on success.
QString leveranseAntall(const QString& godkjent, int* antall)
{
    const int komma = int(godkjent.indexOf(QLatin1Char(',')));
    QString hele = komma < 0 ? godkjent : godkjent.left(komma);
    const QString brøk = komma < 0 ? QString() : godkjent.mid(komma + 1);
    // The split is at the first comma, so a second one lands in this part and is refused like a
    // nonzero decimal.
    for (const QChar c : brøk)
        if (c != QLatin1Char('0'))
            return QStringLiteral("Antall levert MÅ være et helt tall!");
    // Without leading zeros, the length tested below counts only digits that matter.
    while (hele.startsWith(QLatin1Char('0')))
        hele.remove(0, 1);
    bool ok = hele.isEmpty();
    // Ten digits fit easily in a qlonglong, so 2147483648 is parsed and then stopped by the
    // comparison with the int maximum. Anything longer is not parsed and leaves ok false, which
    // gives the same message.
    const qlonglong n = hele.isEmpty() ? 0 : (hele.size() <= 10 ? hele.toLongLong(&ok) : 0);
    if (!ok || n > std::numeric_limits<int>::max())
        return QStringLiteral("Antall levert kan ikke være større enn %1!").arg(std::numeric_limits<int>::max());
    if (antall)
        *antall = int(n);
    return {};
}

}  // namespace vyra
