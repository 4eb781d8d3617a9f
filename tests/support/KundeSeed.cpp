/*
 * Fills a fresh database with a small firm and hands back the row IDs in a KundeSeed, which the
 * other functions use to find its rows. seedKunder comes first and inserts parents before
 * children, since sites, orders and lines need IDs that earlier inserts returned. The two login
 * functions change only app().login, while klarTilFakturering turns the open order oppdragNy into
 * one ready for invoicing. A failed statement in run ends the program, whereas klarTilFakturering
 * returns a text for the test to check.
 */
#include "support/KundeSeed.h"

#include "support/TestDb.h"

#include "core/AppState.h"
#include "support/ErpFixture.h"

#include <QDir>

#include <QTest>

namespace vyra::test {

// Both login functions grant this whole list, and the names reach setRight exactly as spelled
// here, mixed case included.
const QStringList kAlleRettigheter{
    "Supervisor",     "KanseKunde",       "KanEndreKunde",    "Kanseperson",     "KanseAnlegg",
    "KanEndreAnlegg", "KanseService",     "KanEndreService",  "KanseVaktliste",  "KanseInstallatør",
    "KanseLeveranse", "KanEndreLeveranse", "KanEndreVerdiliste", "KanSedok",     "KanEndredok",
    "KanGodkjenne",   "kanfakturere"};

namespace {


void run(Db& db, const QString& sql, const QVariantList& params = {})
{
    // The statement goes into the message because the seed runs many of them, and the database's
    // text alone may not tell which one failed.
    if (DbError e = db.exec(sql, params))
        qFatal("seed: %s: %s", qPrintable(sql), qPrintable(e.text));
}

}  // namespace

KundeSeed seedKunder(Db& db)
{
    run(db, "insert into PostSted (PostNummer, PostSted) values ('0150', 'Oslo')");
    run(db, "insert into PostSted (PostNummer, PostSted) values ('7010', 'Trondheim')");
    run(db, "insert into Firma (FakturaMappe) values ('/tmp/faktura')");

    KundeSeed s;
    const QString kunde = QStringLiteral(
        "insert into Kunde (Navn, Adresse, PostNummer, Telefon, Kategori, Forsikring, HMS, Slettet) "
        "values (?, ?, ?, ?, ?, ?, ?, ?)");
    // Inserted out of name order, so that ID order and name order differ.
    s.zeta = seedInsert(db, kunde, {"Zeta Sikring", "Industriveien 2", "7010", "73000000", "Bedrift", "Ikke Spesifisert", "", 0});
    s.asen = seedInsert(db, kunde, {"Åsen Hytter", "Fjellveien 9", "7010", "73111111", "Privat", "", "", 0});
    s.andersen = seedInsert(db, kunde, {"Andersen AS", "Storgata 1", "0150", "22000000", "Bedrift", "Gjensidig",
                                 "Hund på eiendommen", 0});
    s.ostby = seedInsert(db, kunde, {"Østby Sameie", "Vollen 3", "0150", "22333333", "Borettslag", "", "", 0});
    s.berit = seedInsert(db, kunde, {"berit Olsen", "Bakken 4", "0150", "22444444", "Privat", "", "", 0});
    s.aerlig = seedInsert(db, kunde, {"Ærlig Bygg", "Kaia 5", "7010", "73555555", "Bedrift", "", "", 0});
    // The one customer with Slettet 1. Norwegian sorts Aa as Å, so this name belongs near Åsen
    // Hytter, not at the top of the list.
    s.slettet = seedInsert(db, kunde, {"Aasen Slettet", "Borte 1", "0150", "", "Privat", "", "", 1});

    // The technician is a Person row with KundeID 0 and PersonType 'S'; the contacts below carry a
    // customer's ID and leave PersonType to the column's default.
    s.tekniker = seedInsert(db, "insert into Person (KundeID, Navn, PersonType, Slettet) values (0, 'Tore Tekniker', 'S', 0)");
    s.kontakt = seedInsert(db, "insert into Person (KundeID, Navn, MobilTlf, PostNummer, Merknader, Slettet) "
                        "values (?, 'Kari Kontakt', '99887766', '0150', 'Har nøkkel', 0)",
                    {s.andersen});
    seedInsert(db, "insert into Person (KundeID, Navn, Slettet) values (?, 'Gammel Kontakt', 1)", {s.andersen});

    const QString anlegg = QStringLiteral(
        "insert into Anlegg (KundeID, Betegnelse, NesteBesøk, Opprettet, Slettet, ÅrligSK, TelefonSupportDag, Responstid) "
        "values (?, ?, ?, ?, ?, ?, ?, ?)");
    // Lager and Kontor have opposite values in ÅrligSK and TelefonSupportDag, and only Lager has a
    // NesteBesøk, so a test can tell which site a value came from.
    s.anleggEn = seedInsert(db, anlegg, {s.andersen, "Lager", QDateTime(QDate(2024, 3, 1), QTime(0, 0)),
                                  QDateTime(QDate(2020, 1, 1), QTime(8, 0)), 0, 1, 0, "4 timer"});
    s.anleggTo = seedInsert(db, anlegg, {s.andersen, "Kontor", QVariant(), QDateTime(QDate(2021, 1, 1), QTime(8, 0)), 0, 0, 1,
                                  "24 timer"});
    s.anleggSlettet = seedInsert(db, anlegg, {s.andersen, "Revet", QVariant(), QDateTime(QDate(2019, 1, 1), QTime(8, 0)), 1, 0,
                                       0, ""});
    // Two rows on one site, the alphabetically later name first, so sorting by name gives another
    // order than the inserts.
    run(db, "insert into AlarmOverføring (AnleggsID, OverførtTil) values (?, 'Securitas')", {s.anleggEn});
    run(db, "insert into AlarmOverføring (AnleggsID, OverførtTil) values (?, 'Alarmsentralen')", {s.anleggEn});

    const QString oppdrag = QStringLiteral(
        "insert into Oppdrag (AnleggsID, OppdragsType, Utføres, AvtaltTeknikerID, OppdragBeskrivelse, UtførtOK, "
        "Godkjent, Fakturert, Slettet) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The last four numbers are UtførtOK, Godkjent, Fakturert and Slettet: this order is done and
    // approved, but not invoiced.
    s.oppdragGammel = seedInsert(db, oppdrag, {s.anleggTo, "Service", QDateTime(QDate(2023, 5, 2), QTime(0, 0)), s.tekniker,
                                        "Årlig kontroll", 1, 1, 0, 0});
    // Utført is not among the columns of the shared insert, so the date is set afterwards.
    run(db, "update Oppdrag set Utført = ? where ID = ?", {QDateTime(QDate(2023, 5, 3), QTime(0, 0)), s.oppdragGammel});
    s.oppdragNy = seedInsert(db, oppdrag, {s.anleggTo, "Feilretting", QDateTime(QDate(2024, 1, 10), QTime(12, 30)), s.tekniker,
                                    "Sirene tuter", 0, 0, 0, 0});
    s.oppdragSlettet = seedInsert(db, oppdrag, {s.anleggTo, "Service", QDateTime(QDate(2022, 1, 1), QTime(0, 0)), s.tekniker,
                                         "Feilregistrert", 0, 0, 0, 1});
    // 999999 lies far above the IDs the few persons get in a fresh database. An inner join on the
    // technician would drop this order; a left join keeps it without a name.
    s.oppdragUtenTekniker = seedInsert(db, oppdrag, {s.anleggTo, "Service", QDateTime(QDate(2024, 2, 1), QTime(0, 0)), 999999,
                                              "Ingen tekniker", 0, 0, 0, 0});

    const int produkt = seedInsert(db, "insert into Produkt (ProduktType, Beskrivelse, VersjonsNummer) "
                                "values ('sentral', 'Galaxy 520', 'v2.1')");
    const int installator = seedInsert(db, "insert into Installatør (Navn) values ('Lås og Alarm AS')");
    // This delivery is described by the Produkt row its ProduktID points at. leveranseErp is the
    // other case: it carries VareNr and Beskrivelse itself, and no product is added here for its
    // number 77.
    s.leveranse = seedInsert(db, "insert into Leveranse (AnleggsID, ProduktID, Antall, AxaptaVareID, InstallatørID, "
                          "InstallertAvID, InstallertDato, SerieNummer, Merknader, Slettet) "
                          "values (?, ?, 0, 0, ?, ?, ?, 'SN-1', 'I teknisk rom', 0)",
                      {s.anleggTo, produkt, installator, s.tekniker, QDateTime(QDate(2023, 6, 1), QTime(0, 0))});
    s.leveranseErp = seedInsert(db, "insert into Leveranse (AnleggsID, ProduktID, Antall, AxaptaVareID, VareNr, Beskrivelse, "
                             "InstallertDato, Slettet) values (?, 77, 3, 77, 'D-100', 'Røykdetektor', ?, 0)",
                         {s.anleggTo, QDateTime(QDate(2023, 9, 1), QTime(10, 15))});
    seedInsert(db, "insert into Leveranse (AnleggsID, ProduktID, Antall, Beskrivelse, Slettet) values (?, 0, 1, 'Fjernet', 1)",
        {s.anleggTo});
    // Hangs on the deleted order; the quantity 2.5 shows if a reader cuts it to a whole number.
    s.materiell = seedInsert(db, "insert into ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, Antall) "
                          "values (?, 'V', ?, 'B-12', 'Batteri 12V', 2.5)",
                      {s.oppdragSlettet, QDateTime(QDate(2022, 1, 1), QTime(0, 0))});
    // This 'T' line stays on oppdragNy when klarTilFakturering adds its 'V' line, so the order
    // then has both.
    seedInsert(db, "insert into ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall) "
            "values (?, 'T', 'T-1', 'Arbeid', 1)",
        {s.oppdragNy});

    s.brukerlogg = seedInsert(db, "insert into UserLog (Username, OK) values ('ola', 1)");
    return s;
}

void loggInnPåKontoret(const KundeSeed& s)
{
    // AktivBrukerID is left as it was here, unlike in loggInnSomTekniker, which sets it to the
    // technician.
    app().login.AktivBrukerNavn = QStringLiteral("Ola Tester");
    app().login.BrukerloggID = s.brukerlogg;
    for (const QString& r : kAlleRettigheter)
        app().login.setRight(r, true);
}

void loggInnSomTekniker(const KundeSeed& s)
{
    app().login.AktivBrukerID = s.tekniker;
    app().login.AktivBrukerNavn = QStringLiteral("Tore Tekniker");
    app().login.AktivBrukerInitialer = QStringLiteral("TT");
    app().login.LoginName = QStringLiteral("tore");
    app().login.ValgtModul = QStringLiteral("VYRA");
    app().login.BrukerloggID = s.brukerlogg;
    for (const QString& r : kAlleRettigheter)
        app().login.setRight(r, true);
}


QString klarTilFakturering(Db& db, const KundeSeed& s, const QString& folder)
{
    if (!QDir(folder).mkpath(QStringLiteral(".")))
        return QStringLiteral("no folder ") + folder;
    // absolutePath ends without a slash, so one is added whether `folder` came with or without it.
    app().FakturaMappe = QDir(folder).absolutePath() + QLatin1Char('/');
    // There is no WHERE, so this resets the firm row that seedKunder inserted. Without such a row
    // the update changes nothing and still reports no error.
    if (const DbError e = db.exec("UPDATE Firma SET FakturaBatchnr = 0, SisteFakturaLinje = 0, Faktureres = 0"))
        return e.text;
    // Added only when missing, so a second call makes no duplicate; a type already there keeps its
    // own Faktureres value.
    if (db.scalar("SELECT count(*) FROM OppdragsType WHERE Tekst = 'Service'").toInt() == 0)
        if (const DbError e = db.exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)"))
            return e.text;
    // The seed made this order a 'Feilretting'; it becomes a 'Service' order to match the type
    // ensured above.
    if (const DbError e = db.exec("UPDATE Oppdrag SET Godkjent = 1, GodkjentAv = ?, GodkjentDato = ?, Utført = ?, UtførtOK = 1, "
                                  "AxaptaKunde = ?, OppdragsType = 'Service' WHERE ID = ?",
                                  {s.tekniker, QDateTime(QDate(2024, 3, 22), QTime(8, 0)),
                                   QDateTime(QDate(2024, 3, 21), QTime(9, 0)), erp::CustAasen, s.oppdragNy}))
        return e.text;
    // Success is judged by the returned ID alone. The line comes to 2 * 349.75 = 699.50, and each
    // further call adds another one.
    if (db.insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall, Pris, "
                          "Faktureres, LagerNr) VALUES (?, 'V', 'BAT-12V7', 'Batteri', 2, 349.75, 1, '0')",
                          {s.oppdragNy})
        <= 0)
        return QStringLiteral("no line");
    return {};
}

}  // namespace vyra::test
