/*
 * Settles what became of an order marked invoiced, and turns to the batch files only when the ERP
 * sales table has no row for it. The answer starts as Ukjent and a failed read leaves it there, so
 * a source that could not be read never passes for "Nei". The text form is built from that answer.
 * Two further functions narrow down which orders a reconciliation may put back, one as an SQL
 * condition and one by the billed sum.
 */
#include "orders/FakturaStatus.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "orders/FakturaBatchFelt.h"
#include "orders/OppdragData.h"

#include <QSqlError>
#include <QDir>
#include <QFile>

namespace vyra {

int batchLinjeOppdrag(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char(';'));
    // The ID has index 28, so a line needs at least 29 fields to carry one.
    if (fields.size() <= batchfelt::kOppdrag)
        return 0;
    const QString field = fields.at(batchfelt::kOppdrag);
    int i = 0;
    while (i < field.size() && field.at(i) == QLatin1Char(' '))
        ++i;
    int n = 0;
    bool any = false;
    // Before each step n is below 100000000, so it can reach at most 99999999 * 10 + 9 =
    // 999999999, which fits an int.
    for (; i < field.size() && field.at(i).isDigit() && n < 100000000; ++i) {
        n = n * 10 + field.at(i).digitValue();
        any = true;
    }
    return any ? n : 0;
}

// IDs are appended to what the list already holds. Files read before a failure have left theirs in
// it, so the list counts only when the result is true.
bool lesBatchOppdrag(const QString& folder, QList<int>* ids)
{
    // No folder set is no proof that a batch file does not exist.
    if (folder.trimmed().isEmpty())
        return false;
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return false;
    // QDir matches name filters without regard to case by default, so "VYRAFAK12.txt" is found
    // too.
    const QString navn = QStringLiteral("VyraFak*");
    const QStringList files = dir.entryList({navn, batchfelt::kVentendeFør + navn + batchfelt::kVentendeEtter},
                                            QDir::Files | QDir::Hidden, QDir::NoSort);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        // A line ends at CR LF or at a lone CR (or LF).
        const QString text = QString::fromLatin1(f.readAll());
        if (f.error() != QFileDevice::NoError)
            return false;
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // A head line without a readable ID still adds an entry, the number 0.
        for (const QString& line : t.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1Char('H')))
                ids->append(batchLinjeOppdrag(line));
    }
    return true;
}

FakturaStatus lesFakturaStatus(int oppdragId)
{
    FakturaStatus r;
    AppState& a = app();
    if (!a.AxaptaSalgOk) {
        // Without the ERP sales table nothing can be settled; the order keeps its mark.
        r.svar = FakturaStatus::Svar::Ja;
        return r;
    }
    if (!a.erpOnline())
        return r;
    DbError e;
    QSqlQuery q = a.ErpConnection->query(QStringLiteral("select InvoiceID, InvoiceDate from QIVA_VYRASalesTable "
                                                        "where xebintegrationreferencenumber = ?"),
                                         {QString::number(oppdragId)}, &e);
    if (e)
        return r;
    if (q.next()) {
        const QString nr = q.value(0).toString().trimmed();
        if (nr.isEmpty()) {
            r.svar = FakturaStatus::Svar::Ja;
        } else {
            r.svar = FakturaStatus::Svar::Fakturanummer;
            r.fakturaNr = nr;
            r.fakturaDato = dbDateTime(q.value(1));
        }
        return r;
    }
    // next() is false both at the end of the rows and on an error. Without this test a broken read
    // would look like an order the ERP does not know.
    if (q.lastError().isValid())
        return r;
    QList<int> ids;
    if (!lesBatchOppdrag(a.FakturaMappe, &ids))
        return r;
    r.svar = ids.contains(oppdragId) ? FakturaStatus::Svar::Ja : FakturaStatus::Svar::Nei;
    return r;
}

QString HentFakturaStatus(int oppdragId)
{
    const FakturaStatus s = lesFakturaStatus(oppdragId);
    switch (s.svar) {
    case FakturaStatus::Svar::Nei:
        return QStringLiteral("Nei");
    case FakturaStatus::Svar::Ja:
        return QStringLiteral("Ja");
    case FakturaStatus::Svar::Fakturanummer:
        return s.fakturaNr + QLatin1Char(';') + RegionalDateText(s.fakturaDato);
    case FakturaStatus::Svar::Ukjent:
        break;
    }
    return {};
}

// The name goes in as SQL text, not as a bound value, and must differ from "m", which the subquery
// uses itself. With "o" the condition begins "o.Fakturert = 1 AND o.AxaptaFakNr IS NULL".
QString avstemmesBetingelse(const QString& oppdrag)
{
    return QStringLiteral("%1.Fakturert = 1 AND %1.AxaptaFakNr IS NULL AND ").arg(oppdrag)
        + oppdragsTypeFaktureres(oppdrag + QStringLiteral(".OppdragsType"))
        + QStringLiteral(" AND EXISTS (SELECT 1 FROM ServiceMateriell m WHERE m.OppdragsID = %1.ID AND m.Faktureres = 1)")
              .arg(oppdrag);
}

QList<int> medFakturerbartBeløp(Db& db, const QList<int>& ider, DbError* err)
{
    QHash<int, qint64> beløp;
    const DbError e = ordreBeløp(db, ider, true, &beløp);
    if (err)
        *err = e;
    QList<int> med;
    // An order missing from the sums reads as 0 and is left out, while a negative sum stays in.
    // After an error the list is empty, so callers must look at err to tell that from no match.
    if (!e)
        for (int id : ider)
            if (beløp.value(id) != 0)
                med << id;
    return med;
}

}  // namespace vyra
