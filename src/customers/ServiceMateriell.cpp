#include "customers/ServiceMateriell.h"

#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/SqlRoutines.h"
#include "core/ui/Messages.h"

namespace vyra {

namespace {

// The one rule of whether an order is open for changes; fakturertTillatt is "0" (never once
// invoiced) or "?" (unless the window allows it).
QString åpenBetingelse(const Db& db, const QString& oppdragsId, const QString& fakturertTillatt)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM Oppdrag WHERE Oppdrag.ID = %1 "
                          "AND COALESCE(trim(Oppdrag.AxaptaFakNr), '') = '' "
                          "AND (COALESCE(Oppdrag.Godkjent, 0) = 0 OR 1 = ?) "
                          "AND (COALESCE(Oppdrag.Fakturert, 0) = 0 OR 1 = %3)%2)")
        // The server holds the order's row while the statement runs; SQLite's writers take turns.
        .arg(oppdragsId, db.engine() == Engine::Postgres ? QStringLiteral(" FOR SHARE") : QString(), fakturertTillatt);
}

}  // namespace

QString materiellÅpenBetingelse(const Db& db, const QString& oppdragsId)
{
    return åpenBetingelse(db, oppdragsId, QStringLiteral("0"));
}

QString oppdragÅpenBetingelse(const Db& db, const QString& oppdragsId)
{
    return åpenBetingelse(db, oppdragsId, QStringLiteral("?"));
}

QString ventendeBetingelse(const QString& ordre, bool fakturerbar)
{
    return QStringLiteral("%1.Slettet = 0 AND %1.Godkjent = 1 AND %1.Fakturert = 0 "
                          "AND (%1.AxaptaFakNr IS NULL OR %1.AxaptaFakNr = '') AND ")
               .arg(ordre)
           + oppdragsTypeFaktureres(ordre + QStringLiteral(".OppdragsType"), fakturerbar);
}

namespace {

int låst()
{
    msgBox(QString::fromUtf8(kMateriellLåst));
    return -1;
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
        låst();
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
        return låst();
    changeNotice().notify(ChangedTable::ServiceMateriell, {linjeId});
    return 0;
}

int sjekkMateriellLinje(int linjeId, const MateriellEndring& hvem)
{
    Db& db = app().db();
    const QString sql = QStringLiteral("select count(*) from ServiceMateriell where ID = ? and not ")
                        + materiellÅpenBetingelse(db);
    const DbValue lukket = db.scalar(sql, {linjeId, hvem.godkjentTillatt ? 1 : 0});
    if (lukket.failed())
        return ReportSqlError(lukket.error(), sql, hvem.modul, hvem.prosedyre);
    if (lukket.toInt() == 0)
        return 0;
    const QString tilstand = QStringLiteral(
        "select count(*) from ServiceMateriell inner join Oppdrag on Oppdrag.ID = ServiceMateriell.OppdragsID "
        "where ServiceMateriell.ID = ? and (COALESCE(Oppdrag.Fakturert, 0) <> 0 "
        "or COALESCE(trim(Oppdrag.AxaptaFakNr), '') <> '')");
    const DbValue fakturert = db.scalar(tilstand, {linjeId});
    if (fakturert.failed())
        return ReportSqlError(fakturert.error(), tilstand, hvem.modul, hvem.prosedyre);
    msgBox(fakturert.toInt() > 0 ? QString::fromUtf8(kMateriellFakturert) : QString::fromUtf8(kMateriellGodkjent));
    return -1;
}

int slettMateriellLinje(int linjeId, const MateriellEndring& hvem)
{
    Db& db = app().db();
    const QString sql = QStringLiteral("delete from ServiceMateriell where ID = ? and ") + materiellÅpenBetingelse(db);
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
    return igjen.toInt() == 0 ? 0 : låst();
}

}  // namespace vyra
