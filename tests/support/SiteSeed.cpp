/*
 * Extends the customer seed with access cards, alarm lines and an approved order with material,
 * all on the site anleggTo. The rows differ in the things lists sort and shorten by: missing and
 * present dates, missing and present numbers, long and short remarks. The returned IDs let a test
 * name each row.
 */
#include "support/SiteSeed.h"

#include "support/TestDb.h"

#include <QTest>

namespace vyra::test {

QString langMerknad()
{
    // The first 50 characters end in "til po", in the middle of a word, so a shortened remark is
    // easy to tell from the full one.
    return QStringLiteral("Nøkkel hos vaktmester, ring før besøk. Kode til porten: 4471");
}

SiteSeed seedAnlegg(Db& db)
{
    SiteSeed s;
    static_cast<KundeSeed&>(s) = seedKunder(db);
    // Clears the cards already there, so the three batches below are the whole table.
    if (DbError e = db.exec(QStringLiteral("delete from AdgangsKort")))
        qFatal("seed: %s", qPrintable(e.text));
    s.produkt = db.scalar(QStringLiteral("select ProduktID from Leveranse where ID = ?"), {s.leveranse}).toInt();
    s.installatør = db.scalar(QStringLiteral("select InstallatørID from Leveranse where ID = ?"), {s.leveranse}).toInt();
    db.exec(QStringLiteral("update Produkt set Gruppe = 'Innbrudd' where ID = ?"), {s.produkt});

    const QString kort = QStringLiteral(
        "insert into AdgangsKort (AnleggsID, Kortype, LevertDato, Antall, TagNrFra, TagNrTil, Faktureres, AvtaltPris, "
        "Merknader) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Antall agrees with the tag range, both ends counted: 1 to 5 is 5, 100 to 119 is 20, 200 to
    // 209 is 10.
    s.kortUdatert = seedInsert(db, kort, {s.anleggTo, "Prox", QVariant(), 5, 1, 5, 0, 0, "Ikke levert"});
    s.kortGammel = seedInsert(db, kort, {s.anleggTo, "Mifare", QDateTime(QDate(2022, 4, 1), QTime(0, 0)), 20, 100, 119, 1, 900,
                                  langMerknad()});
    s.kortNy = seedInsert(db, kort, {s.anleggTo, "Prox", QDateTime(QDate(2023, 11, 2), QTime(0, 0)), 10, 200, 209, 1, 450, ""});

    const QString alarm = QStringLiteral(
        "insert into AlarmOverføring (AnleggsID, OverføringsNummer, OverførtTil, ProduktID, Merknad) "
        "values (?, ?, ?, ?, ?)");
    // The numbers are passed as text: sorted as text "10" comes before "9", sorted by value after
    // it.
    s.alarm9 = seedInsert(db, alarm, {s.anleggTo, "9", "Securitas", s.produkt, langMerknad()});
    s.alarm10 = seedInsert(db, alarm, {s.anleggTo, "10", "Alarmsentralen", 0, "Kort"});
    s.alarmUten = seedInsert(db, alarm, {s.anleggTo, QVariant(), "Nokas", 0, QVariant()});

    s.oppdragGodkjent = seedInsert(db, QStringLiteral("insert into Oppdrag (AnleggsID, OppdragsType, AvtaltTeknikerID, "
                                               "Godkjent, Fakturert, Slettet) values (?, 'Service', ?, 1, 0, 0)"),
                            {s.anleggTo, s.tekniker});
    s.materiellGodkjent = seedInsert(db, QStringLiteral("insert into ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, "
                                                 "Antall) values (?, 'V', 'K-7', 'Kabel', 10)"),
                              {s.oppdragGodkjent});
    return s;
}

}  // namespace vyra::test
