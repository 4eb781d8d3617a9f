#include "invoicing/FaktureringsListe.h"

#include "core/BoundRecord.h"
#include "core/Penger.h"
#include "core/SqlRoutines.h"
#include "orders/OppdragData.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vyra {

namespace {

// The columns of both lists; the doubtful orders leave out the line count.
QString kolonner(bool medVarelinjer)
{
    return QStringLiteral("SELECT o.ID AS \"ONr.\", s.Verdi AS \"FakturaVerdi\", ")
           + (medVarelinjer ? QStringLiteral("c.Antall AS \"Varelinjer\", ") : QString())
           + QStringLiteral("t.Navn AS \"Tekniker\", t.ArbeidsSted AS \"ArbeidsSted\", o.GodkjentDato AS \"GodkjentDato\", "
                            "o.Utført AS \"Utført\", o.AxaptaKunde AS \"AxaptaKunde\", o.OppdragsType AS \"Oppdragstype\", "
                            "substr(o.OppdragBeskrivelse, 1, 50) AS \"OppdragBeskrivelse\", k.Navn AS \"KundeNavn\", "
                            "g.Navn AS \"Godkjenner\" ");
}

QString fra(bool fakturerbare)
{
    // The type is asked for, not joined: an order that two types' texts match is listed once.
    return QStringLiteral("FROM Oppdrag o INNER JOIN Anlegg a ON a.ID = o.AnleggsID INNER JOIN Kunde k ON k.ID = a.KundeID "
                          "LEFT JOIN Person g ON g.ID = o.GodkjentAv LEFT JOIN Person t ON t.ID = o.AvtaltTeknikerID "
                          "LEFT JOIN (SELECT OppdragsID, sum(Pris * Antall) AS Verdi FROM ServiceMateriell ")
           + (fakturerbare ? QStringLiteral("WHERE Faktureres = 1 ") : QString())
           + QStringLiteral("GROUP BY OppdragsID) s ON s.OppdragsID = o.ID "
                            "LEFT JOIN (SELECT OppdragsID, count(*) AS Antall FROM ServiceMateriell GROUP BY OppdragsID) c "
                            "ON c.OppdragsID = o.ID "
                            "WHERE ")
           + ventendeBetingelse(QStringLiteral("o"), fakturerbare)
           + (fakturerbare ? QString() : QStringLiteral(" AND s.Verdi IS NOT NULL"));
}

// The statement's end after the columns and tables: the filter and the order.
QString filterOgOrden(const FaktureringsFilter& f, QVariantList* verdier)
{
    QString filter;
    if (f.arbeidssted == kUkjentArbeidssted) {
        filter += QStringLiteral(" AND t.ArbeidsSted IS NULL");
    } else if (!f.arbeidssted.isEmpty()) {
        filter += QStringLiteral(" AND t.ArbeidsSted = ?");
        *verdier << f.arbeidssted;
    }
    if (!f.oppdragsType.isEmpty()) {
        filter += QStringLiteral(" AND ") + oppdragsTypeTreff(QStringLiteral("o.OppdragsType"), QStringLiteral("?"));
        *verdier << f.oppdragsType;
    }
    // An order without a done date comes first on both engines (SQLite sorts NULL first, PostgreSQL
    // last): the batch follows the list's order.
    return filter + QStringLiteral(" ORDER BY CASE WHEN o.Utført IS NULL THEN 0 ELSE 1 END, o.Utført, o.ID");
}

// The error of a query once its rows are read: the end of the rows and a lost connection look alike.
DbError lesefeil(Db& db, const QSqlQuery& q)
{
    return q.lastError().isValid() ? db.errorOf(q.lastError()) : DbError{};
}

}  // namespace

DbError lesErpKunder(Db& erp, const QStringList& recider, QHash<QString, ErpFakturaKunde>* kunder, QString* sql)
{
    for (qsizetype start = 0; start < recider.size(); start += kErpKunderPerSpørring) {
        QStringList merker;
        QVariantList id;
        for (const QString& v : recider.mid(start, kErpKunderPerSpørring)) {
            merker << QStringLiteral("?");
            id << v.toInt();
        }
        const QString erpSql =
            QStringLiteral("SELECT recid, accountnum, name FROM custtable WHERE dataareaid = 'JWF' AND recid IN (")
            + merker.join(QStringLiteral(", ")) + QLatin1Char(')');
        DbError e;
        QSqlQuery k = erp.query(erpSql, id, &e);
        while (!e && k.next())
            kunder->insert(k.value(0).toString(), ErpFakturaKunde{k.value(2).toString(), k.value(1).toString()});
        if (!e)
            e = lesefeil(erp, k);
        if (e) {
            if (sql)
                *sql = erpSql;
            return e;
        }
    }
    return {};
}

QStringList faktureringsArbeidssteder(Db& db, DbError* err)
{
    DbError e;
    QStringList steder;
    QSqlQuery q = db.query(QStringLiteral("SELECT ArbeidsSted FROM Person WHERE PersonType = 'S' AND Slettet = 0 "
                                          "GROUP BY ArbeidsSted ORDER BY ArbeidsSted COLLATE nb"),
                           {}, &e);
    if (!e) {
        while (q.next())
            steder << (q.value(0).isNull() ? kUkjentArbeidssted : q.value(0).toString());
        e = lesefeil(db, q);
    }
    if (err)
        *err = e;
    return steder;
}

QList<RapportRad> tvilsommeOppdrag(Db& db, const FaktureringsFilter& filter, DbError* err, QString* sql)
{
    QVariantList verdier;
    const QString s = kolonner(false) + fra(false) + filterOgOrden(filter, &verdier);
    DbError e;
    QList<RapportRad> rader;
    QSqlQuery q = db.query(s, verdier, &e);
    if (!e) {
        rader = tvilsommeRader(q);
        e = lesefeil(db, q);
    }
    QList<int> ider;
    for (const RapportRad& r : rader)
        ider << r.id.toInt();
    QHash<int, qint64> verdi;
    if (!e)
        e = ordreBeløp(db, ider, false, &verdi);
    // Doubtful is what the ERP would bill more than 0 for, by the money rule: a sum of the lines
    // in binary takes 0,004 for a value and loses 2 × 0,005 − 0,01.
    rader.removeIf([&verdi](const RapportRad& r) { return verdi.value(r.id.toInt()) <= 0; });
    for (RapportRad& r : rader)
        r.verdi = beløpTekst(verdi.value(r.id.toInt()));
    if (e)
        rader.clear();
    if (err)
        *err = e;
    if (sql)
        *sql = s;
    return rader;
}

FaktureringsListe ventendeOppdrag(Db& db, Db& erp, const FaktureringsFilter& filter)
{
    FaktureringsListe liste;
    const auto feilet = [&liste](const DbError& e, const QString& sql) {
        liste.feil = e;
        liste.sql = sql;
        liste.rader.clear();
        return liste;
    };

    QVariantList verdier;
    // The customer's ID last, beyond the columns shown: the run tells a site moved to another customer.
    const QString sql = kolonner(true) + QStringLiteral(", k.ID ") + fra(true) + filterOgOrden(filter, &verdier);
    DbError e;
    QSqlQuery q = db.query(sql, verdier, &e);
    if (e)
        return feilet(e, sql);
    const QSqlRecord rec = q.record();
    const int kundeKolonne = rec.count() - 1;
    for (int i = 0; i < kundeKolonne; ++i)
        liste.kolonner << rec.fieldName(i);
    liste.kolonner << QString();
    const int kontoKolonne = kundeKolonne;
    while (q.next()) {
        liste.kunde.insert(q.value(0).toInt(), q.value(kundeKolonne).toLongLong());
        QStringList rad;
        for (int c = 0; c < kundeKolonne; ++c) {
            const QVariant v = q.value(c);
            if (v.isNull())
                rad << QString();
            else if (c == 5 || c == 6)
                rad << RegionalDateText(dbDateTime(v));
            else
                rad << v.toString();
        }
        rad << QString();
        liste.rader << rad;
    }
    if (DbError les = lesefeil(db, q))
        return feilet(les, sql);

    // The value column shows what the ERP will bill, by the money rule, not the database's binary sum.
    QList<int> ider;
    for (const QStringList& rad : liste.rader)
        ider << rad[0].toInt();
    QHash<int, qint64> verdi;
    if (DbError v = ordreBeløp(db, ider, true, &verdi))
        return feilet(v, sql);
    for (QStringList& rad : liste.rader)
        if (const auto it = verdi.constFind(rad[0].toInt()); it != verdi.cend())
            rad[1] = beløpTekst(*it);
        else
            rad[1].clear();

    // The rows by the ERP record ID in column 7, to be given the customer's name and account.
    QHash<QString, QList<int>> perKunde;
    QStringList kunder;
    for (int i = 0; i < liste.rader.size(); ++i) {
        QStringList& rad = liste.rader[i];
        if (rad[2].isEmpty())
            rad[2] = QStringLiteral("0");
        if (!perKunde.contains(rad[7]))
            kunder << rad[7];
        perKunde[rad[7]] << i;
    }
    QHash<QString, ErpFakturaKunde> erpKunder;
    QString erpSql;
    if (DbError k = lesErpKunder(erp, kunder, &erpKunder, &erpSql))
        return feilet(k, erpSql);
    for (auto k = erpKunder.cbegin(); k != erpKunder.cend(); ++k)
        for (int i : perKunde.value(k.key())) {
            liste.rader[i][7] = k->navn;
            liste.rader[i][kontoKolonne] = k->konto;
        }
    return liste;
}

}  // namespace vyra
