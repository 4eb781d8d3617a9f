/*
 * Inserts linked test rows over one database connection and hands back the new keys, so the order
 * of calls matters: a person and a customer site come first, then the orders that carry their IDs.
 * Absence and roster rows return no key, and their inserts are checked on the spot. Tests read the
 * outcome back over the same connection.
 */
#pragma once
// Rows the booking tests build on: technicians, other persons, a customer with a site, orders,
// absences and duty-roster rows, each inserted with bound values.

#include "admin/AdminTestSupport.h"
#include "core/db/Db.h"

#include <QDateTime>
#include <QStringList>
#include <QTest>

namespace vyra::test {

class BookingRows {
public:
    explicit BookingRows(Db& db) : m_db(db) {}

    // Without navnBB the row gets navn in NavnBB too, so a NULL there can't be made through this
    // method; a left-out sted is stored as NULL.
    int person(const QString& navn, const QString& type = QStringLiteral("S"), const QVariant& sted = {},
               const QVariant& navnBB = {}, int slettet = 0)
    {
        return int(m_db.insertAndGetId(QStringLiteral("INSERT INTO Person (Navn, NavnBB, PersonType, ArbeidsSted, Slettet) "
                                                      "VALUES (?, ?, ?, ?, ?)"),
                                       {navn, navnBB.isNull() ? QVariant(navn) : navnBB, type, sted, slettet}));
    }

    // Returns the ID of the site (Anlegg), not of the customer, because oppdrag() links an order
    // to its site.
    int kunde(const QVariant& navn, const QString& adresse = QStringLiteral("Storgata 1"),
              const QString& postnr = QStringLiteral("0150"))
    {
        const int k = int(m_db.insertAndGetId(
            QStringLiteral("INSERT INTO Kunde (Navn, Adresse, PostNummer, Slettet) VALUES (?, ?, ?, 0)"),
            {navn, adresse, postnr}));
        return int(m_db.insertAndGetId(
            QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse, Slettet) VALUES (?, 'Hovedanlegg', 0)"), {k}));
    }

    int oppdrag(int anlegg, int tekniker, const QDateTime& fra, const QVariant& til, const QVariant& tidsrom,
                int slettet = 0)
    {
        return int(m_db.insertAndGetId(
            QStringLiteral("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, Utføres, UtføresTil, Tidsrom, Slettet, "
                           "OppdragsType, OppdragBeskrivelse) VALUES (?, ?, ?, ?, ?, ?, 'Service', 'Bytte batteri')"),
            {anlegg, tekniker, fra, til, tidsrom, slettet}));
    }

    // A failed QVERIFY leaves only this helper: the test is marked as failed, but its calling
    // function runs on.
    void melding(int person, const QDateTime& fra, const QDateTime& til, const QString& type, const QString& tekst,
                 int slettet = 0)
    {
        QVERIFY(!m_db.exec(QStringLiteral("INSERT INTO Melding (PersonID, Dato, TilOgMed, Type, Melding, Slettet) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           {person, fra, til, type, tekst, slettet}));
    }

    void vakt(int aar, int uke, int vakt, int reserve)
    {
        QVERIFY(!m_db.exec(QStringLiteral("INSERT INTO vaktListe (År, Uke, Vakt, Reserve) VALUES (?, ?, ?, ?)"),
                           {aar, uke, vakt, reserve}));
    }

    QStringList rows(const QString& sql, const QVariantList& params = {}) { return test::rows(m_db, sql, params); }

private:
    // Held by reference, so the Db must outlive this object.
    Db& m_db;
};

// Without a time it gives midnight: at(2010, 3, 10) is 10 March 2010 00:00.
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

}  // namespace vyra::test
