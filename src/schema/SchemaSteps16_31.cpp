// Schema steps 1.16 to 1.31.

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "schema/SchemaSteps.h"

namespace vyra::schema {

namespace {

// Brings a database from 1.16 to 1.31 with one function per version, which steps16to31 hands out
// in ascending order. The steps build on each other: 1.17 adds Startet to Oppdrag and 1.25 fills
// its gaps later, while 1.27 changes the type of a column made in 1.5. Most steps return the first
// DbError they meet and leave the rest undone. Steps 1.27 and 1.31 instead run single changes in
// savepoints, so that a failed one is undone alone and the step still succeeds.
DbError step1_16(const StepContext& c)
{
    const TableDef t = keyedTable(QStringLiteral("SisteFakturaSted"),
                                  {col("AnleggsID", "int", 0, true, "0"), col("AxaptaID", "int", 0, true, "0"),
                                   col("Opprettet", "datetime", 0, true, "getdate()"), col("Navn", "varchar", 50),
                                   col("Person", "varchar", 50), col("Telefon", "varchar", 20)});
    if (DbError e = CreateTable(c.db, t))
        return e;
    return AddIndex(c.db, t.name, false, {QStringLiteral("Anleggsid")});
}

DbError step1_17(const StepContext& c)
{
    // The three columns come first because the statements below write Startet. They have no
    // default, so existing orders hold NULL in them until then.
    if (DbError e = addColumns(c.db, QStringLiteral("Oppdrag"),
                               {col("Startet", "datetime"), col("AxaptaFakNr", "varchar", 20),
                                col("AxaptaFakDato", "datetime")}))
        return e;
    // The limit is exclusive: an order planned for 31 December 2006 at 23:59 is closed by the
    // first statement, one planned for 1 January 2007 at 00:00 is not.
    const QString newYear2007 = SqlTimestamp(QDateTime(QDate(2007, 1, 1), QTime(0, 0)));
    // The order matters. The first statement sets Oppdragok, which every later one selects on, so
    // orders that already had it are changed too, whatever their date. Utført is filled before it
    // is copied: an order planned for 3 May 2006 without a done date gets 3 May as Utført, then as
    // Godkjentdato and Fakturertdato, while one done on 4 May keeps that date in all three.
    return run(c.db, {QStringLiteral("Update Oppdrag set Oppdragok=1 where utføres<") + newYear2007,
                      QStringLiteral("Update Oppdrag set Startet=utføres where oppdragok=1"),
                      QStringLiteral("Update Oppdrag set Utført=utføres where oppdragok=1 and utført is null"),
                      QStringLiteral("Update Oppdrag set utførtok=1 where oppdragok=1"),
                      QStringLiteral("Update Oppdrag set Godkjent=1 where oppdragok=1"),
                      QStringLiteral("Update Oppdrag set godkjentdato=utført where oppdragok=1"),
                      QStringLiteral("Update Oppdrag set Fakturert=1 where oppdragok=1"),
                      QStringLiteral("Update Oppdrag set Fakturertdato=utført where oppdragok=1")});
}

DbError step1_18(const StepContext& c)
{
    // A not-null column can join a table with rows only because it has a default: every existing
    // order gets Nummer 0.
    if (DbError e = addColumns(c.db, QStringLiteral("Oppdrag"), {col("Nummer", "int", 0, true, "0")}))
        return e;
    return addColumns(c.db, QStringLiteral("Firma"), {col("StartNummer", "int", 0, true, "0")});
}

DbError step1_19(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Leveranse"), {col("Antall", "int", 0, true, "0")});
}

DbError step1_20(const StepContext& c)
{
    if (DbError e = addColumns(c.db, QStringLiteral("Leveranse"),
                               {col("VareNr", "varchar", 50), col("Beskrivelse", "varchar", 100),
                                col("Type", "varchar", 1), col("AxaptaVareID", "int", 0, true, "0")}))
        return e;
    return addColumns(c.db, QStringLiteral("ServiceMateriell"), {col("AxaptaVareID", "int", 0, true, "0")});
}

DbError step1_21(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("LiveUpdate"), {col("Type", "nvarchar", 10), col("Hash", "nvarchar", 255)});
}

DbError step1_22(const StepContext& c)
{
    // Both conditions must hold, so imported orders with an agreed technician stay, as do orders
    // without one that were made in another way.
    return c.db.exec(QStringLiteral("delete from Oppdrag where avtaltteknikerid=0 and opprettet_av='Importert'"));
}

DbError step1_23(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Oppdrag"),
                      {col("SalgsOrdre", "nvarchar", 30), col("ProsjektNummer", "nvarchar", 30),
                       col("Saksbehandler", "nvarchar", 30)});
}

DbError step1_24(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Person"), {col("KanBrukeBegge", "smallint", 0, true, "0")});
}

DbError step1_25(const StepContext& c)
{
    // Unlike step 1.17, this fills Startet only where it is missing, so a start time recorded
    // since then is kept. No date limits the statements: they reach every order with Oppdragok 1.
    return run(c.db, {QStringLiteral("Update Oppdrag set utførtok=1 where oppdragok=1"),
                      QStringLiteral("Update Oppdrag set Startet=utføres where oppdragok=1 and startet is null"),
                      QStringLiteral("Update Oppdrag set Utført=utføres where oppdragok=1 and utført is null")});
}

DbError step1_26(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Firma"), {col("ForhandlerOK", "int", 0, true, "0")});
}

// The quantity becomes a real number. Each change that fails is passed over without a word,
// as long as a column Antall holding the quantity remains.
DbError step1_27(const StepContext& c)
{
    Db& db = c.db;
    // inSavepoint returns the error, so the negation means success. Each change runs only when the
    // one before it succeeded.
    const bool added = !inSavepoint(db, [&] {
        return AddColumn(db, QStringLiteral("ServiceMateriell"), col("NyAnt", "real", 0, true, "0"));
    });
    // NyAnt starts at 0 in every row. Without a successful copy the renaming must not begin, or
    // the quantities would read 0.
    const bool copied = added && !inSavepoint(db, [&] {
        return db.exec(QStringLiteral("Update servicemateriell set nyant=antall"));
    });
    // The old column has to give up its name before the new one can take it. It stays in the table
    // as OldAntall with the whole-number quantities, and its default lets inserts leave it out.
    const bool renamed = copied && !inSavepoint(db, [&] {
        return db.exec(QStringLiteral("ALTER TABLE ServiceMateriell RENAME COLUMN Antall TO OldAntall"));
    });
    if (renamed)
        inSavepoint(db, [&] { return db.exec(QStringLiteral("ALTER TABLE ServiceMateriell RENAME COLUMN NyAnt TO Antall")); });
    // The renames are plain SQL, so column data cached before them would still describe the old
    // Antall.
    db.forgetColumnCache();
    return {};
}

DbError step1_28(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Leveranse"), {col("Pris", "real", 0, true, "0")});
}

DbError step1_29(const StepContext& c)
{
    // The user logged in during the upgrade is entered as both approver and invoicer of the orders
    // closed here.
    const int user = app().login.AktivBrukerID;
    // Orders done before 1 September 2007 are closed in one statement. The approval and invoicing
    // dates become the time of the upgrade, not the done date that step 1.17 used. The user number
    // is bound twice, once for each placeholder.
    return c.db.exec(QStringLiteral("Update oppdrag set utførtok=1,Oppdragok=1,Godkjent=1,godkjentav=?,"
                                    "godkjentdato=getdate(),Fakturert=1,Fakturertav=?,fakturertdato=getdate(), "
                                    "ArbeidOk=1 where (utført is not null) and (utført<")
                         + SqlTimestamp(QDateTime(QDate(2007, 9, 1), QTime(0, 0))) + QStringLiteral(")"),
                     {user, user});
}

DbError step1_30(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("ServiceMateriell"), {col("Faktureres", "int", 0, true, "0")});
}

DbError step1_31(const StepContext& c)
{
    // Tekst is not null and has no default, so every insert must supply it; the flags may be left
    // out and become 0.
    if (DbError e = CreateTable(c.db, keyedTable(QStringLiteral("OppdragsType"),
                                                 {col("Opprettet", "datetime", 0, true, "getdate()"),
                                                  col("Tekst", "varchar", 200, true), col("Service", "int", 0, true, "0"),
                                                  col("Garanti", "int", 0, true, "0"), col("Ledig", "int", 0, true, "0"),
                                                  col("Faktureres", "int", 0, true, "0")})))
        return e;
    // All texts are collected first, and the query ends with this block, so no select is still
    // open on the connection when the inserts and their savepoints begin.
    QStringList texts;
    {
        DbError e;
        // The sort order decides the order of the inserts, and with it the order in which the new
        // types get their identity numbers.
        QSqlQuery q = c.db.query(QStringLiteral("Select * from verdiliste where type='Oty' order by Verdi COLLATE nb NULLS FIRST"),
                                 {}, &e);
        if (e)
            return e;
        // A missing text becomes the empty one (not NULL, which Tekst refuses).
        while (q.next()) {
            const QString v = q.value(QStringLiteral("Verdi")).toString();
            texts << (v.isNull() ? QStringLiteral("") : v);
        }
    }
    for (const QString& t : texts) {
        // Each text has its own savepoint: if the third of five fails, the other four are still
        // stored. Nothing makes Tekst unique, so a value listed twice gives two types.
        DbError e = inSavepoint(c.db, [&] {
            DbError ie;
            // The new ID is not needed; only the error passed out through the pointer counts.
            c.db.insertAndGetId(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES (?, 1)"), {t}, &ie);
            return ie;
        });
        // The failure is shown to the user, and the loop goes on to the next text. The step then
        // returns success.
        if (e)
            msgBox(QStringLiteral("Det oppstod feil %1 %2\r\nVed opprettelse av ny Oppdragstype").arg(e.number).arg(e.text));
    }
    return {};
}

}  // namespace

QList<SchemaStep> steps16to31()
{
    // The version is 10000 plus the minor number, here without gaps. From 1.25 on, pending window
    // events run before the wait text shows.
    return {
        {10016, stepText(16), false, step1_16},
        {10017, stepText(17, QStringLiteral("Setter Oppdrag før 1. jan 2007 til Utført")), false, step1_17},
        {10018, stepText(18), false, step1_18},
        {10019, stepText(19), false, step1_19},
        {10020, stepText(20), false, step1_20},
        {10021, stepText(21), false, step1_21},
        {10022, stepText(22), false, step1_22},
        {10023, stepText(23), false, step1_23},
        {10024, stepText(24), false, step1_24},
        {10025, stepText(25, QStringLiteral("Retter UtførtOK på Oppdrag etter 1. jan 2007.")), true, step1_25},
        {10026, stepText(26), true, step1_26},
        {10027, stepText(27), true, step1_27},
        {10028, stepText(28), true, step1_28},
        {10029, stepText(29), true, step1_29},
        {10030, stepText(30), true, step1_30},
        {10031, stepText(31), true, step1_31},
    };
}

}  // namespace vyra::schema
