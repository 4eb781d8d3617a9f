// Schema steps 1.1 to 1.15.

#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "core/ui/Messages.h"
#include "schema/SchemaSteps.h"

namespace vyra::schema {

namespace {

// Brings a database from 1.1 to 1.15, mostly by appending columns to existing tables; steps1to15
// lists the functions in version order. Step 1.1 changes nothing but keeps its place in the list.
// Three steps do more than add columns: 1.5 also creates ServiceMateriell, 1.6 corrects data
// through correct(), and 1.8 looks at the table before it changes it. A failed schema change ends
// its step with the error, whereas a failed correction in 1.6 is reported and passed over.
DbError step1_1(const StepContext&) { return {}; }

DbError step1_2(const StepContext& c)
{
    if (DbError e = addColumns(c.db, QStringLiteral("Fil"), {col("Kommentar", "varchar", 500)}))
        return e;
    if (DbError e = addColumns(c.db, QStringLiteral("Anlegg"), {col("ASPFjern", "int", 0, true, "0")}))
        return e;
    // Existing orders start as neither approved nor invoiced, with 0 in the flags and NULL in the
    // dates. Step 1.6 reads Fakturert and clears FakturertDato, so it needs this step before it.
    if (DbError e = addColumns(c.db, QStringLiteral("Oppdrag"),
                               {col("Godkjent", "int", 0, true, "0"), col("GodkjentAv", "int", 0, true, "0"),
                                col("Fakturert", "int", 0, true, "0"), col("FakturertAv", "int", 0, true, "0"),
                                col("GodkjentDato", "datetime"), col("FakturertDato", "datetime")}))
        return e;
    if (DbError e = addColumns(c.db, QStringLiteral("Person"),
                               {col("KanGodkjenne", "int", 0, true, "0"), col("KanFakturere", "int", 0, true, "0")}))
        return e;
    return addColumns(c.db, QStringLiteral("PostSted"), {col("Slettet", "int", 0, true, "0")});
}

DbError step1_3(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Oppdrag"), {col("FattTlf", "varchar", 30)});
}

DbError step1_4(const StepContext& c)
{
    // The columns are appended in list order, so they follow the week in the table.
    QList<ColumnDef> days;
    for (const char* d : {"Mandag", "Tirsdag", "Onsdag", "Torsdag", "Fredag", "Lørdag", "Søndag"})
        days << col(d, "varchar", 12);
    return addColumns(c.db, QStringLiteral("Kunde"), days);
}

DbError step1_5(const StepContext& c)
{
    QList<ColumnDef> flags;
    for (const char* f : {"Gjennstår", "ArbeidOK", "KundeTarKontakt", "TaKontaktMedKunde", "Faktura", "ServiceK",
                          "Garanti", "Prosjekt"})
        flags << col(f, "smallint", 0, true, "0");
    // Signatur is added outside the loop because it is an int, while the flags are smallint.
    flags << col("Signatur", "int", 0, true, "0");
    if (DbError e = addColumns(c.db, QStringLiteral("Oppdrag"), flags))
        return e;
    // Antall is a whole number here; step 1.27 replaces it with a real one. Serienummer is already
    // among the columns, which step 1.8 has to allow for.
    const TableDef t = keyedTable(
        QStringLiteral("ServiceMateriell"),
        {col("Dato", "datetime", 0, false, "getdate()"), col("OppdragsID", "integer", 0, true, "0"),
         col("ProduktID", "integer", 0, true, "0"), col("Antall", "integer", 0, true, "0"),
         col("Pris", "real", 0, true, "0"), col("VareNr", "varchar", 50), col("Beskrivelse", "varchar", 100),
         col("Merknad", "ntext"), col("Serienummer", "varchar", 100), col("Type", "varchar", 1, true, "V")});
    if (DbError e = CreateTable(c.db, t))
        return e;
    if (DbError e = AddIndex(c.db, t.name, true, {QStringLiteral("ID")}))
        return e;
    // This index is not unique, since one order can have many lines.
    return AddIndex(c.db, t.name, false, {QStringLiteral("OppdragsID")});
}

// The sites this correction marks deleted: correction data for one firm's database; on a
// database the program builds itself Anlegg is empty when the step runs.
const char* const kDeletedSites = "5303,304,1509,1579,1747,2619,3363,3729,7809,2619,3363,3729,7809,2619,9559,9134,9147";

// A failing correction is reported as the shared statement routine reports it, then by the
// step's own message, and the step goes on.
bool correct(Db& db, const QString& sql, const QString& label)
{
    // The savepoint keeps a failed statement from blocking the enclosing transaction, so the next
    // correction can still run.
    const DbError e = inSavepoint(db, [&] { return db.exec(sql); });
    if (!e)
        return true;
    ReportSqlError(e, sql, QStringLiteral("SqLDBModule"), label);
    return false;
}

// Marks the listed sites deleted and clears the invoicing time of orders that are not invoiced.
// Sites the list does not name keep their flag, and invoiced orders keep their time.
DbError step1_6(const StepContext& c)
{
    // The message box appears only on failure, and the second correction runs either way. Numbers
    // repeated in the list, such as 2619, do no harm: a row matches once. An Anlegg table without
    // these sites counts as success, since an update of no rows is no error.
    if (!correct(c.db, QStringLiteral("Update Anlegg set slettet=1 where id in(%1)").arg(QLatin1String(kDeletedSites)),
                 QStringLiteral("Rett Slettede anlegg=1")))
        msgBox(QStringLiteral("Greide ikke Oppdatere Anlegg"));
    // Step 1.2 made Fakturert not null with default 0, so this comparison misses no order through
    // a NULL.
    if (!correct(c.db, QStringLiteral("Update Oppdrag set fakturertdato=Null where fakturert=0"),
                 QStringLiteral("Rett Slettede anlegg=0")))
        msgBox(QStringLiteral("Greide ikke Oppdatere Oppdrag FakturertDato"));
    // Success is returned even when both corrections failed.
    return {};
}

DbError step1_8(const StepContext& c)
{
    // Column data cached before step 1.5 made the table would be out of date, so it is dropped
    // before the lookup.
    c.db.forgetColumnCache();
    // A table made by step 1.5 has this column already, and adding it again would fail as a
    // duplicate. Only a table without it goes on.
    if (c.db.column(QStringLiteral("Servicemateriell"), QStringLiteral("SerieNummer")))
        return {};
    return addColumns(c.db, QStringLiteral("Servicemateriell"), {col("SerieNummer", "varchar", 100)});
}

DbError step1_11(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Oppdrag"), {col("AxaptaKunde", "int", 0, true, "0")});
}

DbError step1_12(const StepContext& c)
{
    // Lager may be NULL, and stays so for existing persons. Step 1.42 copies it to the order lines
    // only where it is filled, and its 10 characters fit the 15 of LagerNr.
    return addColumns(c.db, QStringLiteral("Person"), {col("Lager", "varchar", 10)});
}

DbError step1_13(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Kunde"), {col("HMS", "ntext")});
}

DbError step1_15(const StepContext& c)
{
    if (DbError e = addColumns(c.db, QStringLiteral("Person"), {col("Alternativ", "int", 0, true, "0")}))
        return e;
    // Existing orders get 0 here. Step 1.49 puts an index on this column.
    return addColumns(c.db, QStringLiteral("Oppdrag"), {col("OrgOppdrag", "int", 0, true, "0")});
}

}  // namespace

QList<SchemaStep> steps1to15()
{
    // Versions 7, 9, 10 and 14 have no entry, so the numbers ascend with gaps. The empty text of
    // 1.1 shows no wait message, and 1.6 names its correction instead of a version.
    return {
        {10001, QString(), false, step1_1},
        {10002, stepText(2), false, step1_2},
        {10003, stepText(3), false, step1_3},
        {10004, stepText(4), false, step1_4},
        {10005, stepText(5), false, step1_5},
        {10006, QStringLiteral("Retter Slettede Anlegg"), false, step1_6},
        {10008, stepText(8), false, step1_8},
        {10011, stepText(11), false, step1_11},
        {10012, stepText(12), false, step1_12},
        {10013, stepText(13), false, step1_13},
        {10015, stepText(15), false, step1_15},
    };
}

}  // namespace vyra::schema
