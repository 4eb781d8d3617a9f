#include "customers/OppdragSletting.h"

#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/Rights.h"
#include "core/SqlRoutines.h"
#include "core/ui/Messages.h"
#include "customers/ServiceMateriell.h"

namespace vyra {

namespace {

struct SlettTilstand {
    bool finnes = false;
    bool slettet = false;
    bool utført = false;
    bool godkjent = false;
    bool fakturert = false;
};

// False after the error box: a guard whose read failed deletes nothing.
bool lesSlettTilstand(Db& db, int oppdragId, const OppdragSletting& hvordan, SlettTilstand* t)
{
    const QString sql = QStringLiteral("select Utført, Godkjent, Fakturert, AxaptaFakNr, COALESCE(Slettet, 0) from Oppdrag where ID = ?");
    DbRows q = db.query(sql, {oppdragId});
    if (q.failed()) {
        ReportSqlError(q.error(), sql, hvordan.modul, hvordan.prosedyre);
        return false;
    }
    *t = {};
    if (q.next()) {
        t->finnes = true;
        t->utført = !q.value(0).isNull();
        t->godkjent = q.value(1).toInt() != 0;
        t->fakturert = q.value(2).toInt() != 0 || !q.value(3).toString().trimmed().isEmpty();
        t->slettet = q.value(4).toInt() != 0;
    }
    return true;
}

// Tells the user why the order may not go; false when nothing stands in the way.
bool sierNei(const SlettTilstand& t, bool kanGodkjenne)
{
    if (t.slettet)
        msgBox(RecordDeletedText(QStringLiteral("Oppdrag")), MsgButtons::Ok, MsgIcon::Warning);
    else if (t.fakturert)
        msgBox(QString::fromUtf8(kOppdragFakturertSlettes));
    else if (t.godkjent && !kanGodkjenne)
        msgBox(QString::fromUtf8(kOppdragGodkjentSlettes));
    else
        return false;
    return true;
}

}  // namespace

SlettUtfall slettOppdrag(Db& db, int oppdragId, const OppdragSletting& hvordan)
{
    const bool kanGodkjenne = hasRight(Right::KanGodkjenne);
    SlettTilstand før;
    if (!lesSlettTilstand(db, oppdragId, hvordan, &før))
        return SlettUtfall::Feil;
    if (!før.finnes)
        return SlettUtfall::Avbrutt;
    if (sierNei(før, kanGodkjenne))
        return før.slettet ? SlettUtfall::Merket : SlettUtfall::Nektet;
    if (hvordan.spør && !hvordan.spør(før.utført))
        return SlettUtfall::Avbrutt;

    // An order goes under the condition its lines change by: what was read above is only what
    // the questions were worded by.
    const QString åpen = materiellÅpenBetingelse(db, QStringLiteral("?"));
    const QVariantList verdier{oppdragId, oppdragId, kanGodkjenne ? 1 : 0};
    int n = 0;
    DbError e;
    QString sql;
    if (hvordan.måte == OppdragSlettes::Merkes) {
        sql = QStringLiteral("update Oppdrag set Slettet = 1 where ID = ? and ") + åpen;
        e = db.exec(sql, verdier, &n);
    } else {
        sql = QStringLiteral("delete from Oppdrag where ID = ? and ") + åpen;
        if (!db.transaction()) {
            ReportSqlError(db.lastError(), sql, hvordan.modul, hvordan.prosedyre);
            return SlettUtfall::Feil;
        }
        e = db.exec(sql, verdier, &n);
        // The lines go only with their order.
        if (!e && n > 0) {
            sql = QStringLiteral("delete from ServiceMateriell where OppdragsID = ?");
            e = db.exec(sql, {oppdragId});
        }
        if (e || n == 0) {
            db.rollback();
        } else if (!db.commit()) {
            e = db.lastError();
            sql = QStringLiteral("commit");
        }
    }
    if (e) {
        ReportSqlError(e, sql, hvordan.modul, hvordan.prosedyre);
        return SlettUtfall::Feil;
    }
    if (n > 0) {
        // The order's lines leave the delivered-products lists with it.
        changeNotice().notify(ChangedTable::Oppdrag, {oppdragId});
        changeNotice().notify(ChangedTable::ServiceMateriell);
        return SlettUtfall::Slettet;
    }

    // Nothing deleted: another workstation deleted, marked, approved or invoiced the order meanwhile.
    SlettTilstand nå;
    if (!lesSlettTilstand(db, oppdragId, hvordan, &nå))
        return SlettUtfall::Feil;
    if (!nå.finnes)
        return SlettUtfall::Borte;
    if (!sierNei(nå, kanGodkjenne))
        msgBox(QString::fromUtf8(kMateriellLåst));
    return nå.slettet ? SlettUtfall::Merket : SlettUtfall::Nektet;
}

}  // namespace vyra
