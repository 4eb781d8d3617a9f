#include "customers/ServiceMateriell.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/SqlRoutines.h"
#include "core/ui/Messages.h"

namespace vyra {

namespace {

// The one rule of whether an order is open for changes; fakturertTillatt is "0" (never once
// invoiced) or "?" (unless the window allows it). A deleted order is closed to every write.
QString åpenBetingelse(const Db& db, const QString& oppdragsId, const QString& fakturertTillatt, bool medTekniker,
                       bool slettetTillatt = false)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM Oppdrag WHERE Oppdrag.ID = %1 %5"
                          "AND COALESCE(trim(Oppdrag.AxaptaFakNr), '') = '' "
                          "AND (COALESCE(Oppdrag.Godkjent, 0) = 0 OR 1 = ?) "
                          "AND (COALESCE(Oppdrag.Fakturert, 0) = 0 OR 1 = %3)%4%2)")
        // The server holds the order's row while the statement runs; SQLite's writers take turns.
        .arg(oppdragsId, db.engine() == Engine::Postgres ? QStringLiteral(" FOR SHARE") : QString(), fakturertTillatt,
             medTekniker ? QStringLiteral(" AND Oppdrag.AvtaltTeknikerID = ?") : QString(),
             slettetTillatt ? QString() : QStringLiteral("AND COALESCE(Oppdrag.Slettet, 0) = 0 "));
}

// A line taken off a deleted order adds nothing to it: the delivered-products list removes the
// lines of deleted orders as of any other.
QString fjernBetingelse(const Db& db)
{
    return åpenBetingelse(db, QStringLiteral("ServiceMateriell.OppdragsID"), QStringLiteral("0"), false, true);
}

}  // namespace

QString materiellÅpenBetingelse(const Db& db, const QString& oppdragsId)
{
    return åpenBetingelse(db, oppdragsId, QStringLiteral("0"), false);
}

QString oppdragÅpenBetingelse(const Db& db, const QString& oppdragsId, bool medTekniker)
{
    return åpenBetingelse(db, oppdragsId, QStringLiteral("?"), medTekniker);
}

QString oppdragLukketTekst(Db& db, int oppdragId, int tekniker, bool fakturerer)
{
    DbRows q = db.query(QStringLiteral("select COALESCE(Oppdrag.Slettet, 0), COALESCE(Oppdrag.AvtaltTeknikerID, 0), Person.Navn, "
                                       "COALESCE(Oppdrag.Fakturert, 0), COALESCE(trim(Oppdrag.AxaptaFakNr), ''), "
                                       "COALESCE(Oppdrag.Godkjent, 0) "
                                       "from Oppdrag left join Person on Person.ID = Oppdrag.AvtaltTeknikerID where Oppdrag.ID = ?"),
                        {oppdragId});
    // The write was refused by the order's state; what that state is now is said only as read.
    if (q.failed())
        return QString::fromUtf8(kOppdragTilstandUlest) + QStringLiteral("\r\n") + q.error().text;
    if (!q.next() || q.value(0).toInt() != 0)
        return RecordDeletedText(QStringLiteral("Oppdrag"));
    if (tekniker != 0 && q.value(1).toInt() == 0)
        return QStringLiteral("Oppdraget er tatt fra teknikeren av en annen bruker siden du hentet det, og endringene kan ikke "
                              "lagres.");
    if (tekniker != 0 && q.value(1).toInt() != tekniker)
        return QStringLiteral("Oppdraget er gitt til %1 av en annen bruker siden du hentet det, og endringene kan ikke lagres.")
            .arg(q.value(2).toString().isEmpty() ? QStringLiteral("en annen tekniker") : q.value(2).toString());
    const QString erpFaktura = q.value(4).toString();
    const bool fakturert = q.value(3).toInt() != 0 || !erpFaktura.isEmpty();
    const bool godkjent = q.value(5).toInt() != 0;
    if (fakturerer && !fakturert && !godkjent)
        return QString::fromUtf8(kOppdragIkkeGodkjent);
    // The ERP invoice closes the order whatever its marks say, and the window shows its number.
    if (!erpFaktura.isEmpty())
        return QString::fromUtf8(kOppdragErpFakturert).arg(erpFaktura);
    if (fakturert || godkjent)
        return QString::fromUtf8(kMateriellLåst);
    // Open again by now: another workstation changed it back between the write and this read.
    return QString::fromUtf8(kOppdragEndretSamtidig);
}

QString ventendeTilstand(const QString& ordre)
{
    return QStringLiteral("%1.Slettet = 0 AND %1.Godkjent = 1 AND %1.Fakturert = 0 "
                          "AND (%1.AxaptaFakNr IS NULL OR %1.AxaptaFakNr = '')")
        .arg(ordre);
}

QString ventendeBetingelse(const QString& ordre, bool fakturerbar)
{
    return ventendeTilstand(ordre) + QStringLiteral(" AND ")
           + oppdragsTypeFaktureres(ordre + QStringLiteral(".OppdragsType"), fakturerbar);
}

namespace {

int låst(Db& db, int oppdragId)
{
    msgBox(oppdragLukketTekst(db, oppdragId));
    return -1;
}

// After a refused write to the line: its order's state, or why the order could not be read (no
// order 0, which would be told as deleted).
int linjensOppdragLåst(Db& db, int linjeId)
{
    const DbValue oppdrag = db.scalar(QStringLiteral("select OppdragsID from ServiceMateriell where ID = ?"), {linjeId});
    if (oppdrag.failed()) {
        msgBox(QString::fromUtf8(kOppdragTilstandUlest) + QStringLiteral("\r\n") + oppdrag.error().text);
        return -1;
    }
    return låst(db, oppdrag.toInt());
}

}  // namespace

int leggTilMateriellLinje(int oppdragId, const QStringList& kolonner, const QVariantList& verdier,
                          const MateriellEndring& hvem)
{
    Db& db = app().db();
    const QString sql = QStringLiteral("insert into ServiceMateriell (Dato, OppdragsID, ") + kolonner.join(QStringLiteral(", "))
                        + QStringLiteral(") select getdate(), ?") + QStringLiteral(", ?").repeated(int(kolonner.size()))
                        + QStringLiteral(" where ") + materiellÅpenBetingelse(db, QStringLiteral("?"));
    const int id = InsertAndGetId(sql, QVariantList{oppdragId} << verdier << oppdragId << (hvem.godkjentTillatt ? 1 : 0),
                                  QStringLiteral("Servicemateriell"));
    if (id == 0)
        låst(db, oppdragId);
    else if (id > 0)
        changeNotice().notify(ChangedTable::ServiceMateriell, {id});
    return id;
}

int endreMateriellLinje(const QString& set, const QVariantList& verdier, int linjeId, const MateriellEndring& hvem)
{
    Db& db = app().db();
    const QString sql = QStringLiteral("update ServiceMateriell set ") + set + QStringLiteral(" where ID = ? and ")
                        + materiellÅpenBetingelse(db);
    int n = 0;
    const DbError e = db.exec(sql, QVariantList(verdier) << linjeId << (hvem.godkjentTillatt ? 1 : 0), &n);
    if (e)
        return ReportSqlError(e, sql, hvem.modul, hvem.prosedyre);
    if (n == 0)
        return linjensOppdragLåst(db, linjeId);
    changeNotice().notify(ChangedTable::ServiceMateriell, {linjeId});
    return 0;
}

int sjekkMateriellLinje(int linjeId, const MateriellEndring& hvem)
{
    Db& db = app().db();
    const QString sql = QStringLiteral("select count(*) from ServiceMateriell where ID = ? and not ") + fjernBetingelse(db);
    const DbValue lukket = db.scalar(sql, {linjeId, hvem.godkjentTillatt ? 1 : 0});
    if (lukket.failed())
        return ReportSqlError(lukket.error(), sql, hvem.modul, hvem.prosedyre);
    if (lukket.toInt() == 0)
        return 0;
    const QString tilstand = QStringLiteral(
        "select CASE WHEN COALESCE(Oppdrag.Fakturert, 0) <> 0 or COALESCE(trim(Oppdrag.AxaptaFakNr), '') <> '' THEN 1 "
        "ELSE 0 END "
        "from ServiceMateriell inner join Oppdrag on Oppdrag.ID = ServiceMateriell.OppdragsID where ServiceMateriell.ID = ?");
    const DbValue fakturert = db.scalar(tilstand, {linjeId});
    if (fakturert.failed())
        return ReportSqlError(fakturert.error(), tilstand, hvem.modul, hvem.prosedyre);
    msgBox(fakturert.toInt() > 0 ? QString::fromUtf8(kMateriellFakturert) : QString::fromUtf8(kMateriellGodkjent));
    return -1;
}

int slettMateriellLinje(int linjeId, const MateriellEndring& hvem)
{
    Db& db = app().db();
    const QString sql = QStringLiteral("delete from ServiceMateriell where ID = ? and ") + fjernBetingelse(db);
    int n = 0;
    if (const DbError e = db.exec(sql, {linjeId, hvem.godkjentTillatt ? 1 : 0}, &n))
        return ReportSqlError(e, sql, hvem.modul, hvem.prosedyre);
    if (n > 0) {
        changeNotice().notify(ChangedTable::ServiceMateriell, {linjeId});
        return 0;
    }
    // Nothing deleted: the order is closed, or another workstation took the line first.
    const QString finnes = QStringLiteral("select count(*) from ServiceMateriell where ID = ?");
    const DbValue igjen = db.scalar(finnes, {linjeId});
    if (igjen.failed())
        return ReportSqlError(igjen.error(), finnes, hvem.modul, hvem.prosedyre);
    return igjen.toInt() == 0 ? 0 : linjensOppdragLåst(db, linjeId);
}

}  // namespace vyra
