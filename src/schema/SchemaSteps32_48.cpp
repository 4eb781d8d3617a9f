// Schema steps 1.32 to 1.47, 1.48, which makes room for salted password hashes, and the indexes
// of 1.49, 1.50 and 1.51.

#include "core/db/Db.h"
#include "core/Wait.h"
#include "schema/SchemaSteps.h"

#include <QCoreApplication>

namespace vyra::schema {

namespace {

DbError step1_32(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Firma"), {col("ReturMail", "varchar", 200)});
}

DbError step1_33(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("ServiceMateriell"), {col("LagerNr", "varchar", 15, true, "0")});
}

DbError step1_34(const StepContext& c)
{
    TableDef t;
    t.name = QStringLiteral("CustomerGroups");
    t.columns << col("GroupName", "varchar", 100, true);
    return CreateTable(c.db, t);
}

DbError step1_35(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Firma"),
                      {col("FakturaBatchnr", "int", 0, true, "0"), col("Faktureres", "int", 0, true, "0")});
}

DbError step1_36(const StepContext& c)
{
    return c.db.exec(
        QStringLiteral("Update Oppdrag set Startet=godkjentdato where startet is null and godkjentdato is not null"));
}

DbError step1_37(const StepContext& c)
{
    return c.db.exec(
        QStringLiteral("Update Oppdrag set utført=godkjentdato where utført is null and godkjentdato is not null"));
}

DbError step1_38(const StepContext& c)
{
    return c.db.exec(QStringLiteral("Update Oppdrag set utførtok=1 where utført is not null "));
}

// The word the windows show for a value that is not given.
DbError step1_39(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Fil"), {col("Eier", "varchar", 50, true, "'Ukjent'")});
}

DbError step1_40(const StepContext& c)
{
    if (DbError e = addColumns(c.db, QStringLiteral("Firma"), {col("SisteFakturaLinje", "int", 0, true, "0")}))
        return e;
    return addColumns(c.db, QStringLiteral("Oppdrag"),
                      {col("SalgsAnsvarlig", "varchar", 10), col("Selger", "varchar", 10),
                       col("DriftsAnsvarlig", "varchar", 10), col("SelgerNavn", "varchar", 50)});
}

DbError step1_41(const StepContext& c)
{
    return CreateTable(c.db, keyedTable(QStringLiteral("Fakturert"),
                                        {col("Dato", "datetime"), col("Bruker", "int", 0, true),
                                         col("Batchnr", "int", 0, true), col("FørsteFaknr", "int", 0, true),
                                         col("SisteFaknr", "int", 0, true), col("EksportMappe", "varchar", 100),
                                         col("Eksportfil", "varchar", 100), col("OppdragsID", "int", 0, true),
                                         col("Fakturert", "smallint", 0, true), col("FakturaVerdi", "real", 0, true, "0")}));
}

// Lines of an order whose agreed technician has a car stock take that stock; then every line
// whose stock holds the number 0 takes the main stock "11". A stock that is no number is left
// as it is.
DbError step1_42(const StepContext& c)
{
    return run(c.db,
               {QStringLiteral("Update ServiceMateriell set LagerNr = (SELECT Person.Lager FROM Oppdrag INNER JOIN Person "
                               "ON Oppdrag.AvtaltTeknikerID = Person.ID WHERE Oppdrag.ID = ServiceMateriell.OppdragsID) "
                               "WHERE EXISTS (SELECT 1 FROM Oppdrag INNER JOIN Person ON Oppdrag.AvtaltTeknikerID = "
                               "Person.ID WHERE Oppdrag.ID = ServiceMateriell.OppdragsID AND Person.Lager IS NOT NULL)"),
                QStringLiteral("Update ServiceMateriell set LagerNr='11' where trim(LagerNr) <> '' and "
                               "replace(trim(LagerNr), '0', '') = ''")});
}

DbError step1_43(const StepContext& c)
{
    return addColumns(c.db, QStringLiteral("Firma"), {col("FakturaMappe", "varchar", 100)});
}

DbError step1_44(const StepContext& c)
{
    return c.db.exec(
        QStringLiteral("Update Oppdrag set Axaptafaknr='9999999999', Axaptafakdato=getdate() where fakturert=1"));
}

DbError step1_45(const StepContext& c)
{
    if (DbError e = addColumns(c.db, QStringLiteral("Person"), {col("NavnBB", "varchar", 50)}))
        return e;
    return c.db.exec(QStringLiteral("Update person set Navnbb=navn where persontype='S'"));
}

DbError step1_46(const StepContext& c)
{
    if (DbError e = addColumns(c.db, QStringLiteral("Person"), {col("KanServiceKontrakt", "smallint", 0, true, "0")}))
        return e;
    return c.db.exec(QStringLiteral("Update Oppdrag set AxaptaFaknr='99999999',AxaptaFakdato=Getdate(), Fakturert=1, "
                                    "Fakturertdato=getdate() Where Fakturert=0 and fakturertav<>0"));
}

// Each customer's transmission site takes the service-contract data of the customer's alarm site.
DbError step1_47(const StepContext& c)
{
    static const QStringList kColumns{
        QStringLiteral("ÅrligSK"),          QStringLiteral("FGKontroll"),        QStringLiteral("TekniskVakt"),
        QStringLiteral("TelefonSupportDag"), QStringLiteral("TelefonSupport24T"), QStringLiteral("FriFeilretting"),
        QStringLiteral("InklusiveDeler"),   QStringLiteral("SWOppgradering"),    QStringLiteral("InklusiveReise"),
        QStringLiteral("Responstid"),       QStringLiteral("ServiceTekst"),      QStringLiteral("NesteBesøk")};
    QStringList select;
    QStringList assign;
    for (const QString& col : kColumns) {
        select << QStringLiteral("Anlegg.") + col;
        assign << col + QStringLiteral(" = ?");
    }
    QList<QVariantList> rows;
    {
        DbError e;
        QSqlQuery q = c.db.query(
            QStringLiteral("SELECT %1, Anlegg_1.ID AS TargetID FROM Kunde INNER JOIN Anlegg ON Kunde.ID = Anlegg.KundeID "
                           "INNER JOIN Anlegg AS Anlegg_1 ON Kunde.ID = Anlegg_1.KundeID WHERE (Anlegg.Betegnelse LIKE "
                           "'alarm%') AND (Anlegg_1.Betegnelse LIKE 'overføring%') ORDER BY Anlegg_1.KundeID")
                .arg(select.join(QStringLiteral(", "))),
            {}, &e);
        if (e)
            return e;
        while (q.next()) {
            QVariantList r;
            for (int i = 0; i <= kColumns.size(); ++i)
                r << q.value(i);
            rows << r;
        }
    }
    const QString update = QStringLiteral("UPDATE Anlegg SET %1 WHERE ID = ?").arg(assign.join(QStringLiteral(", ")));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (DbError e = c.db.exec(update, rows[i]))
            return e;
        if (i + 1 < rows.size())
            c.msg(QStringLiteral("Oppdaterer Anlegg %1 'Overføring' med Kontraktsdata").arg(rows[i + 1].constLast().toInt()));
        if (QCoreApplication::instance())
            Wait::letEventsRun();
    }
    c.removeMessage();
    return {};
}

// Person.Passord holds a salted hash, longer than the 20 characters of the first schema.
DbError step1_48(const StepContext& c)
{
    Db& db = c.db;
    if (db.engine() != Engine::Sqlite)
        return db.exec(QStringLiteral("ALTER TABLE Person ALTER COLUMN Passord TYPE %1")
                           .arg(db.dialect().typeName(ColumnKind::VarChar, 255)));
    // SQLite cannot change a column's declared type: the values move to a new column of the
    // wider type, which then takes the old name.
    if (DbError e = run(db, {QStringLiteral("ALTER TABLE Person ADD COLUMN PassordNy %1")
                                 .arg(db.dialect().typeName(ColumnKind::VarChar, 255)),
                             QStringLiteral("UPDATE Person SET PassordNy = Passord"),
                             QStringLiteral("ALTER TABLE Person DROP COLUMN Passord"),
                             QStringLiteral("ALTER TABLE Person RENAME COLUMN PassordNy TO Passord")}))
        return e;
    db.forgetColumnCache();
    return {};
}

// Every loading of a work order asks for its follow-up order by OrgOppdrag.
DbError step1_49(const StepContext& c)
{
    return AddIndex(c.db, QStringLiteral("Oppdrag"), false, {QStringLiteral("OrgOppdrag")});
}

// The customer search compares names case-insensitively, Norwegian letters included, and lists
// them in Norwegian order. SQLite walks an index kept in that order and tests the pattern on the
// index entries, so neither the rows that do not match nor the order cost a sort or a table read.
// PostgreSQL finds "x%" and "%x%" alike through a trigram index, where the server lets this
// database have pg_trgm; without the extension the step still succeeds and the search reads the
// whole table as before.
DbError step1_50(const StepContext& c)
{
    Db& db = c.db;
    if (db.engine() == Engine::Sqlite)
        return db.exec(QStringLiteral("CREATE INDEX Kunde_Idx_Navn_nb ON Kunde (Navn COLLATE nb)"));
    // A refused CREATE EXTENSION would abort the step's transaction: it runs in a block of its own.
    if (DbError e = db.exec(QStringLiteral("DO $$ BEGIN CREATE EXTENSION IF NOT EXISTS pg_trgm; "
                                           "EXCEPTION WHEN OTHERS THEN NULL; END $$")))
        return e;
    // The extension may also have been put in a schema of its own by the server's administrator.
    DbError e;
    const QVariant schema = db.scalar(QStringLiteral("SELECT n.nspname FROM pg_opclass c "
                                                     "JOIN pg_namespace n ON n.oid = c.opcnamespace "
                                                     "JOIN pg_am a ON a.oid = c.opcmethod "
                                                     "WHERE c.opcname = 'gin_trgm_ops' AND a.amname = 'gin'"),
                                      {}, &e);
    if (e || !schema.isValid())
        return e;
    return db.exec(QStringLiteral("CREATE INDEX Kunde_Idx_Navn_trgm ON Kunde USING gin (Navn %1.gin_trgm_ops)")
                       .arg(quoteIdentifier(schema.toString())));
}

// The booking week asks for the orders that end on or after its first day and start before its
// end. Most orders of a firm lie in the past: the end date finds the few that reach into the week,
// and the start date beside it in the index rules out the later ones without reading their rows.
// The technicians, whom the booking, technician and status windows list, are a handful among the
// contact persons that share their table.
DbError step1_51(const StepContext& c)
{
    if (DbError e = c.db.exec(QStringLiteral("CREATE INDEX Oppdrag_Idx_UtføresTil ON Oppdrag (UtføresTil, Utføres)")))
        return e;
    return AddIndex(c.db, QStringLiteral("Person"), false, {QStringLiteral("PersonType")});
}

// A stored file is fetched chunk by chunk in the order they were stored. Without an index the
// engines found a file's chunks by reading past the chunks of every file stored before it, and a
// report's logo, the file of a field, by reading every file.
DbError step1_52(const StepContext& c)
{
    return run(c.db, {QStringLiteral("CREATE INDEX FilData_Idx_FilID ON FilData (FilID, ID)"),
                      QStringLiteral("CREATE INDEX LiveUpdateData_Idx_LiveUpdateID ON LiveUpdateData (LiveUpdateID, ID)"),
                      QStringLiteral("CREATE INDEX Fil_Idx_FeltNavn ON Fil (FeltNavn)")});
}

// SQLite stored a text longer than its column whole where PostgreSQL refused it: the check the
// program makes before each write is made by the engine as well, for whatever writes past it.
DbError step1_53(const StepContext& c)
{
    return MakeLengthChecks(c.db);
}

// The status list of orders reads a month of one of four dates, newest first: without an index
// on that date the engines read every order the firm ever had, and its site and customer, first.
// The orders not yet done are listed by their creation date behind the missing done date: an index
// on the done date alone looks to the engines as if it found them, and reads all of them.
DbError step1_54(const StepContext& c)
{
    const QString oppdrag = QStringLiteral("Oppdrag");
    for (const QStringList& kolonner : {QStringList{QStringLiteral("Utført"), QStringLiteral("Opprettet")},
                                        QStringList{QStringLiteral("GodkjentDato")},
                                        QStringList{QStringLiteral("FakturertDato")}})
        if (DbError e = AddIndex(c.db, oppdrag, false, kolonner))
            return e;
    return {};
}

// The reconciliation on opening the invoicing window looks for the orders with invoiceable lines:
// the lines' index by that flag finds them, where every order marked invoiced was summed before.
DbError step1_55(const StepContext& c)
{
    return AddIndex(c.db, QStringLiteral("ServiceMateriell"), false,
                    {QStringLiteral("Faktureres"), QStringLiteral("OppdragsID")});
}

// Lists that a window fills as it opens read a whole table for their rows without an index that
// finds them: the main window's customers by name (the snapshot it steps through with PageUp and
// PageDown, sorted anew at every opening), the installer's contact persons, the technician's open
// orders (a few thousand of a firm's million) and the place of every post number that a list
// shows beside an address (SQLite read all the places once for each row).
DbError step1_56(const StepContext& c)
{
    return run(c.db, {QStringLiteral("CREATE INDEX Kunde_Idx_Aktiv_Navn_nb ON Kunde (Navn COLLATE nb, ID) WHERE Slettet = 0"),
                      QStringLiteral("CREATE INDEX Person_Idx_InstallatørID ON Person (InstallatørID)"),
                      QStringLiteral("CREATE INDEX Oppdrag_Idx_Tekniker_Åpne ON Oppdrag (AvtaltTeknikerID, UtførtOK, Slettet)"),
                      QStringLiteral("CREATE INDEX PostSted_Idx_PostNummer ON PostSted (PostNummer)")});
}

// Every change of an order that touches an indexed column writes an entry in each of the orders'
// indexes, and invoicing marks a month's orders at once. The index on the order number stands
// beside the primary key on the same column, and the one on the agreed technician is the first
// column of the technician's open orders' index: neither finds a row the other does not.
// An index that a DBA dropped or a restore left out is already gone: every removal here accepts that,
// or every desk would stop at the step and the database stay a version behind.
DbError step1_57(const StepContext& c)
{
    return run(c.db, {QStringLiteral("DROP INDEX IF EXISTS Oppdrag_Idx_ID"),
                      QStringLiteral("DROP INDEX IF EXISTS Oppdrag_Idx_AvtaltTeknikerID")});
}

// Every start looks the user up by login name, trimmed and compared under the Norwegian collation,
// and the main window lists the documents of the customer it shows: without an index on either
// both engines compared every person row of the firm, contacts included, and every document row.
DbError step1_58(const StepContext& c)
{
    return run(c.db, {QStringLiteral("CREATE INDEX Person_Idx_LoginNavn ON Person ((trim(LoginNavn) COLLATE nb))"),
                      QStringLiteral("CREATE INDEX Fil_Idx_KundeID ON Fil (KundeID)")});
}

// The main window reads the order of every customer that is not deleted at each opening, customers
// without a name first. SQLite takes an index as holding a statement's columns only when it has
// every column the statement names, its condition's column included: without Slettet, each entry
// of the walk went by the table's row as well. PostgreSQL's index keeps NULL last unless told.
DbError step1_59(const StepContext& c)
{
    const QString kolonner = c.db.engine() == Engine::Sqlite ? QStringLiteral("Navn COLLATE nb, ID, Slettet")
                                                             : QStringLiteral("Navn COLLATE nb NULLS FIRST, ID");
    return run(c.db, {QStringLiteral("DROP INDEX IF EXISTS Kunde_Idx_Aktiv_Navn_nb"),
                      QStringLiteral("CREATE INDEX Kunde_Idx_Aktiv_Navn_nb ON Kunde (%1) WHERE Slettet = 0").arg(kolonner)});
}

// The technician's open orders, a few thousand, each find their site's customer by the site's
// number: with the customer beside the number in one index, PostgreSQL answers each from the index
// alone instead of reading the site's row as well.
DbError step1_60(const StepContext& c)
{
    return AddIndex(c.db, QStringLiteral("Anlegg"), false, {QStringLiteral("ID"), QStringLiteral("KundeID")});
}

// PostgreSQL can keep a changed row beside its old version, and out of every index, only when no
// indexed column changes; the invoice date's index made each order that invoicing marks write an
// entry into all of the orders' indexes, most of a run's time. Without it, the status window's month
// of invoiced orders is one parallel read of the orders. SQLite writes only the indexes of the columns
// that change, so there the index stays.
DbError step1_61(const StepContext& c)
{
    if (c.db.engine() != Engine::Postgres)
        return {};
    return c.db.exec(QStringLiteral("DROP INDEX IF EXISTS Oppdrag_Idx_FakturertDato"));
}

// The marking above stays out of the indexes only where the order's page has room for its new
// version, and a run marks a month's orders at once: often every order of a page, made together
// or brought in by the legacy import. Pages that inserts filled to the brim have no such room, and
// each mark wrote an entry into every index of the orders, several times as slow. New pages are
// filled to half, room for each order's mark in the same run. The orders a run may mark next are
// written anew, so that each moves to a page with room where its own has none; the server's own
// vacuum clears what they leave behind. The table is not rewritten: a rewrite shuts every
// workstation out of the orders while it lasts, and cannot run in the step's transaction.
DbError step1_62(const StepContext& c)
{
    const QString rom = c.db.dialect().pageRoomSql(QStringLiteral("Oppdrag"), 50);
    if (rom.isEmpty())
        return {};
    if (DbError e = c.db.exec(rom))
        return e;
    return c.db.exec(QStringLiteral("UPDATE Oppdrag SET Fakturert = 0 WHERE Fakturert = 0 AND Slettet = 0 AND Godkjent = 1"));
}

}  // namespace

QList<SchemaStep> steps32to48()
{
    return {
        {10032, stepText(32), true, step1_32},
        {10033, stepText(33), true, step1_33},
        {10034, stepText(34), true, step1_34},
        {10035, stepText(35), true, step1_35},
        {10036, stepText(36, QStringLiteral("Sjekker StartDato på alle Oppdrag")), true, step1_36},
        {10037, stepText(37, QStringLiteral("Sjekker UtførtDato på alle Oppdrag")), true, step1_37},
        {10038, stepText(38, QStringLiteral("Sjekker UtførtDato på alle Oppdrag")), true, step1_38},
        {10039, stepText(39, QStringLiteral("Legger inn Opprinnelig eier av Dokument")), true, step1_39},
        {10040, stepText(40, QStringLiteral("Legger inn Felt for siste Fakturalinje")), true, step1_40},
        {10041, stepText(41, QStringLiteral("Lager ny Tabell: Fakturert")), true, step1_41},
        {10042, stepText(42, QStringLiteral("Oppdaterer Kostnader med BilLager")), true, step1_42},
        {10043, stepText(43, QStringLiteral("Oppdaterer FirmaBase med FakturaMappe")), true, step1_43},
        {10044, stepText(44, QStringLiteral("Merker Fakturerte Oppdrag med Dummy Axapta Fak Nr.")), true, step1_44},
        {10045, stepText(45, QStringLiteral("Lager nytt felt i Person tabellen: NavnBB.")), true, step1_45},
        {10046, stepText(46, QStringLiteral("Lager ny Rettighet: Kan endre ServiceKontrakt")), false, step1_46},
        {10047, QStringLiteral("Oppdaterer Anlegg 'Overføring' med Kontraktsdata"), false, step1_47},
        {10048, stepText(48), false, step1_48},
        {10049, stepText(49), false, step1_49},
        {10050, stepText(50), false, step1_50},
        {10051, stepText(51), false, step1_51},
        {10052, stepText(52), false, step1_52},
        {10053, stepText(53), false, step1_53},
        {10054, stepText(54), false, step1_54},
        {10055, stepText(55), false, step1_55},
        {10056, stepText(56), false, step1_56},
        {10057, stepText(57), false, step1_57},
        {10058, stepText(58), false, step1_58},
        {10059, stepText(59), false, step1_59},
        {10060, stepText(60), false, step1_60},
        {10061, stepText(61), false, step1_61},
        {10062, stepText(62), false, step1_62},
    };
}

}  // namespace vyra::schema
