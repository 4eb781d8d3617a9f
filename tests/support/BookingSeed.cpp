/*
 * Puts a small set of rows into a program database and logs a user in on the state that uses it.
 * startBookingTest opens the database first and runs seedBooking on app().db() only if that
 * worked. connectionText and paramsFromText turn connection parameters into one line of text and
 * back, so the "sqlite:" prefix must stay the same in both.
 */
#include "core/db/Db.h"
#include "support/BookingSeed.h"

#include "core/AppState.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"

#include <QTest>

namespace vyra::test {

// The customer goes in before its site and contacts, whose rows take the ID returned for it. The
// technician's row has no KundeID and carries PersonType 'S'.
BookingSeed seedBooking(Db& db, int startNummer)
{
    BookingSeed s;
    seedInsert(db, QStringLiteral("INSERT INTO Firma (Navn, StartNummer) VALUES ('Vakt og Alarm AS', ?)"), {startNummer});
    db.exec(QStringLiteral("INSERT INTO PostSted (PostNummer, PostSted) VALUES ('0155', 'OSLO')"));
    db.exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)"));
    db.exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Montasje', 1)"));
    s.kunde = seedInsert(db, QStringLiteral("INSERT INTO Kunde (Navn, Adresse) VALUES ('Bjørnstad Gård', 'Storgata 5')"));
    s.anlegg = seedInsert(db, QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse) VALUES (?, 'Hovedbygg')"), {s.kunde});
    s.tekniker = seedInsert(db, QStringLiteral("INSERT INTO Person (Navn, NavnBB, PersonType) VALUES ('Ola Tekniker', 'Ola T', 'S')"));
    s.kontaktPer = seedInsert(db, QStringLiteral("INSERT INTO Person (KundeID, Navn, Telefon, MobilTlf) "
                                          "VALUES (?, 'Per Vaktmester', '22 11 00 00', '900 00 001')"),
                       {s.kunde});
    s.kontaktLise = seedInsert(db, QStringLiteral("INSERT INTO Person (KundeID, Navn) VALUES (?, 'Lise Regnskap')"), {s.kunde});
    return s;
}

QString startBookingTest(std::unique_ptr<TestState>& ts, std::unique_ptr<ProgramDatabase>& pdb, BookingSeed& s)
{
    if (const QString error = startProgramDb(ts, pdb); !error.isEmpty())
        return error;
    s = seedBooking(app().db());
    app().login.AktivBrukerNavn = QStringLiteral("Kari O'Neill");
    app().login.AktivBrukerInitialer = QStringLiteral("KO");
    return {};
}

QString connectionText(const DbParams& p)
{
    if (p.engine == Engine::Sqlite)
        return QStringLiteral("sqlite:") + p.file;
    // The last three values go in with one call, so a password holding "%5" stays as it is; in
    // chained calls the database name would replace it.
    return QStringLiteral("host=%1;port=%2;user=%3;password=%4;database=%5")
        .arg(p.host)
        .arg(p.port)
        .arg(p.user, p.password, p.database);
}

DbParams paramsFromText(const QString& text)
{
    if (text.startsWith(QLatin1String("sqlite:"))) {
        DbParams p;
        p.engine = Engine::Sqlite;
        // 7 is the length of "sqlite:", so "sqlite:/tmp/a.db" gives the file "/tmp/a.db".
        p.file = text.mid(7);
        return p;
    }
    return DbParams::postgresFromText(text);
}

}  // namespace vyra::test
