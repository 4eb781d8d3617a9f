#include "invoicing/FakturaAvstemming.h"

#include "core/ChangeNotice.h"
#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "orders/FakturaStatus.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace vyra {

namespace {

// SQL Server takes at most 2100 values in one statement.
constexpr int kBit = 1000;

struct ErpSalg {
    QString fakturaNr;
    QDateTime dato;
};

}  // namespace

QList<int> avstemmingsOppdrag(Db& db, DbError* feil)
{
    // Only an order with an invoiceable line can bill a sum other than 0, so the orders are found
    // from those lines through their index: the orders marked invoiced are nearly all the orders
    // the firm ever had, and summing the lines of each took the opening of the window.
    DbError e;
    QSqlQuery q = db.query(
        QStringLiteral("SELECT o.ID FROM Oppdrag o WHERE o.ID IN (SELECT m.OppdragsID FROM ServiceMateriell m "
                       "WHERE m.Faktureres = 1) AND ")
            + avstemmesBetingelse(QStringLiteral("o")) + QStringLiteral(" ORDER BY o.ID"),
        {}, &e);
    QList<int> valgt;
    while (!e && q.next())
        valgt << q.value(0).toInt();
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    if (!e)
        valgt = medFakturerbartBeløp(db, valgt, &e);
    if (e)
        valgt.clear();
    if (feil)
        *feil = e;
    return valgt;
}

Avstemming SjekkGamleOppdrag()
{
    Avstemming res;
    AppState& a = app();
    Db& db = a.db();
    DbError e;
    const QList<int> valgt = avstemmingsOppdrag(db, &e);
    if (e || valgt.isEmpty() || !a.erpOnline())
        return res;

    // The batch files are read after the orders: a run marks its orders only once its file is in
    // place, so every order selected above already has its file there to be found.
    QList<int> iFil;
    const bool filerLest = lesBatchOppdrag(a.FakturaMappe, &iFil);
    const QSet<int> batch(iFil.cbegin(), iFil.cend());

    QHash<int, ErpSalg> salg;
    for (int start = 0; start < valgt.size(); start += kBit) {
        const QList<int> bit = valgt.mid(start, kBit);
        QStringList merker;
        QVariantList verdier;
        for (int id : bit) {
            merker << QStringLiteral("?");
            verdier << QString::number(id);
        }
        QSqlQuery erp = a.ErpConnection->query(
            QStringLiteral("SELECT InvoiceID, InvoiceDate, xebintegrationreferencenumber FROM QIVA_VYRASalesTable "
                           "WHERE xebintegrationreferencenumber IN (")
                + merker.join(QStringLiteral(", ")) + QLatin1Char(')'),
            verdier, &e);
        if (e)
            return res;
        while (erp.next()) {
            const int id = erp.value(2).toInt();
            if (!salg.contains(id))
                salg.insert(id, {erp.value(0).toString().trimmed(), dbDateTime(erp.value(1))});
        }
        if (erp.lastError().isValid())
            return res;
    }

    for (int id : valgt) {
        const auto it = salg.constFind(id);
        if (it != salg.cend()) {
            if (it->fakturaNr.isEmpty())
                continue;
            if (!db.exec(QStringLiteral("UPDATE Oppdrag SET AxaptaFakNr = ?, AxaptaFakDato = ? WHERE ID = ?"),
                         {LeftChars(it->fakturaNr, 20), it->dato, id})) {
                ++res.fakturanummer;
                changeNotice().notify(ChangedTable::Oppdrag, {id});
            }
            continue;
        }
        // Without the batch files there is no proof that a file does not name the order.
        if (!filerLest || batch.contains(id))
            continue;
        int n = 0;
        if (!db.exec(QStringLiteral("UPDATE Oppdrag SET Fakturert = 0 WHERE ID = ? AND ") + avstemmesBetingelse(QStringLiteral("Oppdrag")),
                     {id}, &n)
            && n > 0) {
            res.tilbake += n;
            changeNotice().notify(ChangedTable::Oppdrag, {id});
        }
    }
    return res;
}

}  // namespace vyra
