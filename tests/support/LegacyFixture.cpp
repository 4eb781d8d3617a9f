#include "support/LegacyFixture.h"

#include "core/db/Db.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace vyra::test {

LegacyTable& legacyTable(MemoryLegacyDatabase& db, const QString& name, const QList<LegacyField>& fields,
                         const QList<QVariantList>& rows)
{
    LegacyTable& t = db.table(name);
    t.fields = fields;
    t.rows = rows;
    return t;
}

void fillLegacy(MemoryLegacyDatabase& db)
{
    using namespace JetType;
    const LegacyField guid{QStringLiteral("s_GUID"), Guid, kJetSystemField};
    legacyTable(db, QStringLiteral("Firma"), {{QStringLiteral("ID"), Long}, {QStringLiteral("Navn"), Text}},
                {{7, QStringLiteral("Gammelt Firma")}});
    legacyTable(db, QStringLiteral("Kunde"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("Navn"), Text}, {QStringLiteral("Slettet"), Boolean},
                 {QStringLiteral("Opprettet"), DateTime}, {QStringLiteral("Merknader"), Memo}, guid},
                {{1, QStringLiteral("O'Brien AS"), 0, at(1985, 3, 15, 14, 5), QStringLiteral("Første"), QByteArray("g1")},
                 {2, QStringLiteral("Null") + QChar(0) + QStringLiteral("tegn"), -1, at(1969, 7, 20, 20, 17), null(),
                  QByteArray("g2")},
                 {3, QStringLiteral("Tredje"), 0, null(), QString(), QByteArray("g3")}});
    legacyTable(db, QStringLiteral("Person"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("Navn"), Text}, {QStringLiteral("PersonType"), Text},
                 {QStringLiteral("LoginNavn"), Text}, {QStringLiteral("BrukPassord"), Boolean},
                 {QStringLiteral("Passord"), Text}},
                {{11, QStringLiteral("Kari Kontakt"), QStringLiteral("K"), null(), 0, QStringLiteral("hemmelig")}});
    legacyTable(db, QStringLiteral("Produkt"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("Beskrivelse"), Text}, {QStringLiteral("Gruppe"), Text},
                 {QStringLiteral("Slettet"), Boolean}, {QStringLiteral("Opprettet"), DateTime}},
                {{40, QStringLiteral("Detektor"), QStringLiteral("Gammel"), 0, at(2001, 2, 3, 4, 5, 6)},
                 {41, QStringLiteral("Slettet detektor"), null(), -1, at(2009, 1, 1)}});
    legacyTable(db, QStringLiteral("Verdiliste"),
                {{QStringLiteral("ID"), Text}, {QStringLiteral("Verdi"), Text}},
                {{QStringLiteral("FOR"), QStringLiteral("Forsikring")}});
    legacyTable(db, QStringLiteral("Anlegg"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("KundeID"), Long}, {QStringLiteral("Betegnelse"), Text},
                 {QStringLiteral("ServiceKontrakt"), Boolean}, {QStringLiteral("Service"), Boolean},
                 {QStringLiteral("4Timer"), Boolean}, {QStringLiteral("Årligkontroll"), Boolean}},
                {{5, 1, QStringLiteral("Hovedanlegg"), -1, -1, -1, -1}});
    legacyTable(db, QStringLiteral("Oppdrag"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("AnleggsID"), Long}, {QStringLiteral("Opprettet"), DateTime},
                 {QStringLiteral("Utføres"), DateTime}, {QStringLiteral("UtføresTil"), DateTime}},
                {{21, 5, at(2004, 5, 6, 7, 8, 9), at(2004, 6, 1, 8), at(2004, 6, 1, 16)},
                 {22, 5, null(), at(1965, 1, 2, 3, 4, 5), null()}});
    legacyTable(db, QStringLiteral("UserLog"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("Opprettet"), DateTime}, {QStringLiteral("Username"), Text},
                 {QStringLiteral("Passord"), Text}, {QStringLiteral("OK"), Boolean}},
                {{1, at(2005, 12, 31, 23, 59), QStringLiteral("ola"), QStringLiteral("pw1"), -1},
                 {2, at(2006, 1, 1), QStringLiteral("ola"), QStringLiteral("pw2"), -1},
                 {3, null(), QStringLiteral("ola"), QStringLiteral("pw3"), 0}});
    // Every Jet type the program has a column for, and two it has none for.
    legacyTable(db, QStringLiteral("Leveranse"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("AnleggsID"), Long}, {QStringLiteral("ProduktID"), Integer},
                 {QStringLiteral("InstallatørID"), Byte}, {QStringLiteral("Slettet"), Boolean},
                 {QStringLiteral("SerieNummer"), Text}, {QStringLiteral("Merknader"), Memo},
                 {QStringLiteral("InstallertDato"), DateTime}, {QStringLiteral("Pris"), Double},
                 {QStringLiteral("Bilde"), LongBinary}, {QStringLiteral("Ukjent"), Text},
                 {QStringLiteral("s_Lineage"), Binary, kJetSystemField}},
                {{31, 5, 40, 255, -1, QStringLiteral("SN-1"), QStringLiteral("Lang\nmerknad"), at(1971, 1, 1), 3.5,
                  QByteArray("bilde"), QStringLiteral("x"), QByteArray("l")},
                 {32, -5, -32768, 0, 0, QStringLiteral("SN-2"), null(), at(1970, 12, 31, 23, 59, 59), 1234.5678,
                  QByteArray("bilde"), null(), QByteArray("l")}});
    legacyTable(db, QStringLiteral("ServiceMateriell"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("OppdragsID"), Long}, {QStringLiteral("Pris"), Currency},
                 {QStringLiteral("Antall"), Single}},
                {{51, 21, 1234.5678, -0.25}});
    legacyTable(db, QStringLiteral("rettighet"),
                {{QStringLiteral("brukernavn"), Text}, {QStringLiteral("Tabell"), Text}, {QStringLiteral("Endre"), Boolean}},
                {{QStringLiteral("ola"), QStringLiteral("Kunde"), -1},
                 {QStringLiteral("per"), QStringLiteral("Firma"), -1},
                 {QStringLiteral("Ola"), QStringLiteral("Person"), 0},
                 {QStringLiteral("ola"), QStringLiteral("Anlegg"), 0},
                 {QStringLiteral("per"), QStringLiteral("Regnskap"), 0},
                 {null(), QStringLiteral("Kunde"), -1}});
    legacyTable(db, QStringLiteral("LiveUpdate"), {{QStringLiteral("ID"), Long}, {QStringLiteral("FileName"), Text}},
                {{1, QStringLiteral("GAMMEL.EXE")}});
    // Rows the program owns itself.
    legacyTable(db, QStringLiteral("Bool"), {{QStringLiteral("Verdi"), Integer}, {QStringLiteral("Tekst"), Text}},
                {{0, QStringLiteral("Nei")}, {-1, QStringLiteral("Ja")}});
    legacyTable(db, QStringLiteral("SchemaVersion"), {{QStringLiteral("Comment"), Text}, {QStringLiteral("Version"), Long}},
                {{QStringLiteral("Gammel"), 999999}});
}

void fillLegacyFirm(MemoryLegacyDatabase& db, int customers, int ordersPerCustomer)
{
    using namespace JetType;
    legacyTable(
        db, QStringLiteral("Kunde"),
        {{QStringLiteral("ID"), Long}, {QStringLiteral("Navn"), Text}, {QStringLiteral("Adresse"), Text},
         {QStringLiteral("PostNummer"), Text}, {QStringLiteral("Slettet"), Boolean}, {QStringLiteral("Opprettet"), DateTime},
         {QStringLiteral("Merknader"), Memo}});
    legacyTable(db, QStringLiteral("Anlegg"),
                                      {{QStringLiteral("ID"), Long}, {QStringLiteral("KundeID"), Long},
                                       {QStringLiteral("Betegnelse"), Text}, {QStringLiteral("ServiceKontrakt"), Boolean}});
    legacyTable(
        db, QStringLiteral("Oppdrag"),
        {{QStringLiteral("ID"), Long}, {QStringLiteral("AnleggsID"), Long}, {QStringLiteral("Opprettet"), DateTime},
         {QStringLiteral("Utføres"), DateTime}, {QStringLiteral("OppdragsType"), Text},
         {QStringLiteral("OppdragBeskrivelse"), Memo}, {QStringLiteral("Slettet"), Boolean}});
    // Taken after all three exist: adding a table may move the others.
    LegacyTable& kunde = db.table(QStringLiteral("Kunde"));
    LegacyTable& anlegg = db.table(QStringLiteral("Anlegg"));
    LegacyTable& oppdrag = db.table(QStringLiteral("Oppdrag"));
    const QDateTime start = at(1998, 1, 5, 8);
    int orderId = 0;
    for (int k = 1; k <= customers; ++k) {
        kunde.rows << QVariantList{k, QStringLiteral("Kunde %1 AS").arg(k), QStringLiteral("Gate %1").arg(k % 97),
                                   QStringLiteral("%1").arg(1000 + k % 8000, 4, 10, QLatin1Char('0')), 0,
                                   start.addDays(k % 3000), QStringLiteral("Merknad for kunde %1").arg(k)};
        anlegg.rows << QVariantList{k, k, QStringLiteral("Anlegg %1").arg(k), k % 2 ? -1 : 0};
        for (int o = 0; o < ordersPerCustomer; ++o) {
            ++orderId;
            oppdrag.rows << QVariantList{orderId, k, start.addDays(orderId % 4000),
                                         start.addDays(orderId % 4000 + 3), QStringLiteral("Service"),
                                         QStringLiteral("Årlig kontroll av anlegg %1").arg(k), 0};
        }
    }
}

QStringList snapshot(Db& db, const QStringList& tables)
{
    QStringList rows;
    for (const QString& table : tables) {
        QSqlQuery q = db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ID"));
        while (q.next()) {
            QStringList values;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                values << r.fieldName(i).toLower() + QLatin1Char('=') + q.value(i).toString();
            rows << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

}  // namespace vyra::test
