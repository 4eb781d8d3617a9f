/*
 * Seeds customers, sites, people and orders in the order their references need: each row is
 * inserted after those whose IDs it carries. Orders go through leggTilOppdrag(), which blanks some
 * columns of the shared order seed and then lays the caller's columns on top.
 */
#include "support/TeknikerSeed.h"

#include "support/OrderSeed.h"
#include "support/TestDb.h"

#include <QStringList>
#include <QTest>

namespace vyra::test {

namespace {

// Month first, then day, at midnight in 2010: dag(3, 20) is 20 March 2010.
QDateTime dag(int m, int d)
{
    return QDateTime(QDate(2010, m, d), QTime(0, 0));
}

}  // namespace

int leggTilOppdrag(Db& db, int anlegg, int tekniker, const QVariantMap& kolonner)
{
    OrderSeed o;
    o.anlegg = anlegg;
    o.tekniker = tekniker;
    // The work-order tests' order without its dates, comment and contact.
    QVariantMap c{{"Utføres", QVariant()}, {"UtføresTil", QVariant()}, {"TeknikerKommentar", QVariant()}, {"FNavn", QVariant()}};
    // The caller's value replaces the blank of the same name: with {"Utføres", dag(3, 20)} the
    // order gets that start date while UtføresTil stays null.
    for (auto it = kolonner.begin(); it != kolonner.end(); ++it)
        c.insert(it.key(), it.value());
    return addOrder(db, o, c);
}

TeknikerSeed seedTeknikere(Db& db)
{
    TeknikerSeed s;
    db.exec("insert into PostSted (PostNummer, PostSted) values ('0155', 'OSLO')");
    s.kunde = seedInsert(db, "insert into Kunde (Navn, Adresse, PostNummer, Org_nummer, Mandag) "
                      "values ('Bjørnstad Gård', 'Storgata 5', '0155', '987 654 321', '08-16')");
    s.kundeUtenPost = seedInsert(db, "insert into Kunde (Navn, Adresse) values ('Åsen Hytte', 'Fjellveien 1')");
    s.anlegg = seedInsert(db, "insert into Anlegg (KundeID, Betegnelse, AlarmKlasse, Responstid, ÅrligSK) "
                       "values (?, 'Hovedbygg', 'Klasse 2', '4 timer', 1)",
                   {s.kunde});
    seedInsert(db, "insert into Anlegg (KundeID, Betegnelse, AlarmKlasse) values (?, 'Fjøs', 'Klasse 1')", {s.kunde});
    s.anleggUtenNavn = seedInsert(db, "insert into Anlegg (KundeID) values (?)", {s.kunde});
    s.anleggSlettet = seedInsert(db, "insert into Anlegg (KundeID, Betegnelse, Slettet) values (?, 'Revet låve', 1)", {s.kunde});
    s.anleggAnnen = seedInsert(db, "insert into Anlegg (KundeID, Betegnelse) values (?, 'Hytta')", {s.kundeUtenPost});
    // Berit comes before Ola because his Alternativ holds her ID.
    s.berit = seedInsert(db, "insert into Person (Navn, PersonType, Alternativ, Slettet) values ('Berit Vikar', 'S', 0, 0)");
    s.ola = seedInsert(db, "insert into Person (Navn, PersonType, Alternativ, Slettet) values ('Ola Tekniker', 'S', ?, 0)", {s.berit});
    seedInsert(db, "insert into Person (Navn, PersonType, Alternativ, Slettet) values ('Åge Sluttet', 'S', 0, 1)");
    // The doubled quote is one apostrophe to SQL, so the stored name is Sara O'Hara, which would
    // break a statement that had the name pasted in unescaped.
    s.sara = seedInsert(db, "insert into Person (Navn, PersonType, Alternativ, Slettet) values ('Sara O''Hara', 'B', 0, 0)");

    // Names no Utføres, so the null from leggTilOppdrag() stands and the order has no start date.
    s.utenDato = leggTilOppdrag(db, s.anleggAnnen, s.ola, {{"Tidsrom", "Etter avtale"}});
    s.mars20 = leggTilOppdrag(db, s.anlegg, s.ola, {{"Utføres", dag(3, 20)}, {"UtføresTil", dag(3, 20)}, {"Tidsrom", "08-12"},
                                                     {"ProsjektNummer", "P-7"}, {"SalgsOrdre", "SO-9"}, {"Saksbehandler", "Kari"},
                                                     {"AxaptaKunde", 4711}});
    s.mars22Godkjent = leggTilOppdrag(db, s.anlegg, s.ola, {{"Utføres", dag(3, 22)}, {"Godkjent", 1}});
    s.mars25 = leggTilOppdrag(db, s.anlegg, s.ola, {{"Utføres", dag(3, 25)}, {"OrgOppdrag", 999}});
    // This order and the next two lie on 21, 23 and 24 March, among the open ones on 20, 22 and
    // 25. One let in by mistake would therefore turn up inside Ola's list and not just at its end.
    s.ferdig = leggTilOppdrag(db, s.anlegg, s.ola, {{"Utføres", dag(3, 21)}, {"UtførtOK", 1}, {"Utført", dag(3, 21)},
                                                     {"TeknikerKommentar", "Ferdig"}});
    s.slettet = leggTilOppdrag(db, s.anlegg, s.ola, {{"Utføres", dag(3, 23)}, {"Slettet", 1}});
    s.berits = leggTilOppdrag(db, s.anlegg, s.berit, {{"Utføres", dag(3, 24)}});
    return s;
}

}  // namespace vyra::test
