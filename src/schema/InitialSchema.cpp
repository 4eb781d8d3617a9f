// Schema version 1.0: 21 tables in their fixed order, then three views.

#include "schema/SchemaSteps.h"

#include "core/Rights.h"

#include <functional>

namespace vyra::schema {

namespace {

// Builds the first tables of a new database from a list held as data, and two more tables for file
// updates through a second entry point. The list gives columns, their order and the indexes. The
// first entry point walks it, making a table before its indexes, and leaves the views to the end
// because they read from the tables. Both take the database and the progress messages from the
// StepContext, and both stop at the first DbError and return it, undoing nothing themselves. The
// step text is the shared first line of those messages; the second line names what is being made.
const QString kStepText = QStringLiteral("Generer database Versjon 1.0!");

// The four stamp columns that most registers carry, to be joined into a column list with +. With
// false, Opprettet gets no default expression, so an insert that wants the date must give it;
// Verdiliste is the one table here that asks for that.
QList<ColumnDef> audit(bool openedDefault = true)
{
    // The default covers only an insert that leaves Opprettet out: an explicit NULL is not
    // replaced. Endret has no default, and nothing here updates it, so whoever changes a row must
    // set it.
    return {dateCol(QStringLiteral("Opprettet"), openedDefault ? QStringLiteral("GetDate()") : QString()),
            varCol(QStringLiteral("Opprettet_AV"), 50), dateCol(QStringLiteral("Endret")),
            varCol(QStringLiteral("Endret_Av"), 50)};
}

// A one-character column whose default is a fixed letter, so a row inserted without it still says
// which register it came from. The column name varies: Kunde calls it TabellType, while
// Installatør, Leverandør and Oppdrag call it PersonType.
ColumnDef typeMarker(const QString& name, const QString& letter)
{
    return MakeColumn(name, QStringLiteral("varchar"), 1, false, QStringLiteral("'%1'").arg(letter));
}

// One index over a single column; an index over several columns would need a list here and in the
// call of AddIndex.
struct Index {
    QString column;
    bool unique;
};

// One entry of the creation list. The wait text is only shown to the user, while the table and its
// indexes take their name from def.name. The two may be spelled differently, as in "Tabell:
// VaktListe" for vaktListe.
struct Table {
    QString waitText;
    TableDef def;
    QList<Index> indexes;
};

// Firm, person and customer contact fields shared by several registers.
QList<ColumnDef> contactColumns()
{
    // PostNummer is text of four characters, which keeps a leading zero: "0150" would become 150
    // as a number. It also has to match PostSted.PostNummer, the column the views join on.
    return {varCol(QStringLiteral("Org_nummer"), 50), varCol(QStringLiteral("Navn"), 50),
            varCol(QStringLiteral("Adresse"), 50),    varCol(QStringLiteral("PostBoks"), 30),
            varCol(QStringLiteral("PostNummer"), 4),  varCol(QStringLiteral("Telefon"), 20),
            varCol(QStringLiteral("Fax"), 20),        varCol(QStringLiteral("URL"), 50),
            varCol(QStringLiteral("Email"), 50)};
}

// Takes the columns exactly as given and adds no ID. A table that needs one must list
// identityCol() itself, as PostSted and Verdiliste do; keyedTable is used where ID is left out of
// the list but still indexed.
TableDef plainTable(const QString& name, const QList<ColumnDef>& columns)
{
    TableDef t;
    t.name = name;
    t.columns = columns;
    return t;
}

// Returns the tables in creation order, which is also the order of the progress messages. Columns
// keep the order in which the lists are joined. A change here reaches only databases created
// afterwards, since this code never alters an existing table.
QList<Table> initialTables()
{
    // These shorthands read the literals as UTF-8, because names such as NesteBesøk and ÅrligSK
    // hold letters outside ASCII. This file must therefore stay saved as UTF-8, or the column
    // names would no longer match those in the views and queries.
    const auto S = [](const char* n) { return smallCol(QString::fromUtf8(n)); };
    const auto I = [](const char* n) { return intCol(QString::fromUtf8(n)); };
    const auto V = [](const char* n, int len) { return varCol(QString::fromUtf8(n), len); };
    const auto D = [](const char* n) { return dateCol(QString::fromUtf8(n)); };
    const auto T = [](const char* n) { return textCol(QString::fromUtf8(n)); };
    // The braces follow the field order of Index, column first and then unique. The lambda below
    // makes the non-unique kind, for columns such as KundeID whose value may repeat, as when one
    // customer has several rows in Anlegg.
    const Index uniqueId{QStringLiteral("ID"), true};
    const auto plain = [](const char* n) { return Index{QString::fromUtf8(n), false}; };

    QList<Table> r;

    r << Table{QStringLiteral("Tabell: AdgangsKort"),
               keyedTable(QStringLiteral("AdgangsKort"),
                          audit() + QList<ColumnDef>{I("AnleggsID"), D("Produsert"), D("LevertDato"), I("Antall"),
                                                     S("Faktureres"), I("TagNrFra"), I("TagNrTil"), V("Kortype", 50),
                                                     I("AvtaltPris"), T("Merknader")}),
               {plain("AnleggsID"), uniqueId}};

    r << Table{QStringLiteral("Tabell: Alarmoverføring"),
               keyedTable(QStringLiteral("AlarmOverføring"),
                          audit() + QList<ColumnDef>{I("AnleggsID"), I("ProduktID"), V("OverføringsNummer", 50),
                                                     V("OverførtTil", 50), T("Merknad")}),
               {uniqueId, plain("AnleggsID")}};

    r << Table{QStringLiteral("Tabell: Anlegg"),
               keyedTable(QStringLiteral("Anlegg"),
                          audit() + QList<ColumnDef>{I("KundeID"), V("TilbudService", 50), V("Betegnelse", 50),
                                                     D("NesteBesøk"), I("InstallatørID"), I("InstallertAVID"),
                                                     V("AlarmKlasse", 50), D("FGAttest"), V("Dokumentasjon", 50),
                                                     S("Referanse"), I("KostPris"), T("Merknader"),
                                                     D("NesteAkkskift"), I("LandKode"), I("InstKode"),
                                                     I("KundeKode"), S("Slettet"), S("ÅrligSK"), S("FGKontroll"),
                                                     S("TekniskVakt"), S("TelefonSupportDag"),
                                                     S("TelefonSupport24T"), S("FriFeilretting"),
                                                     S("InklusiveDeler"), S("SWOppgradering"),
                                                     S("InklusiveReise"), nvarCol(QStringLiteral("Responstid"), 50),
                                                     T("ServiceTekst")}),
               {plain("InstallertAVID"), plain("InstallatørID"), plain("InstKode"), uniqueId, plain("KundeID"),
                plain("KundeKode"), plain("LandKode")}};

    // Has no ID and no index. Tekst holds four characters, enough for the 'Nei' and 'Ja' that
    // createInitialSchema inserts.
    r << Table{QStringLiteral("Tabell: Bool"), plainTable(QStringLiteral("Bool"), {S("Verdi"), V("Tekst", 4)}), {}};

    r << Table{QStringLiteral("Tabell: DokumentMal"),
               keyedTable(QStringLiteral("DokumentMal"), audit() + QList<ColumnDef>{V("Navn", 50), T("Dokument")}),
               {uniqueId}};

    r << Table{QStringLiteral("Tabell: Fil"),
               keyedTable(QStringLiteral("Fil"),
                          {V("FileName", 255), V("FeltNavn", 255), V("DokType", 255), V("ÅpnetAv", 50),
                           V("Hash", 50), I("KundeID"), nullIntCol(QStringLiteral("FileSize")), D("Filedate")}),
               {}};

    // The content lies apart from the descriptive columns of Fil, so rows of Fil can be read
    // without loading the blobs. No index is listed for FilID.
    r << Table{QStringLiteral("Tabell: FilData"),
               keyedTable(QStringLiteral("FilData"),
                          {nullIntCol(QStringLiteral("FilID")), blobCol(QStringLiteral("Data"))}),
               {}};

    r << Table{QStringLiteral("Tabell: Firma"),
               keyedTable(QStringLiteral("Firma"),
                          {V("Logo1", 250), V("Logo2", 250), V("Navn", 50), V("Adresse", 50), V("Post", 50),
                           V("Telefon", 20), V("Fax", 20), V("Email", 50), V("BankGiro", 20), V("PostGiro", 20),
                           V("MVAno", 20), I("Yoffset"), I("Xoffset")}),
               {}};

    // The type marker comes first, then the stamps, the shared contact fields and the table's own
    // columns. The first operand is spelled out as QList<ColumnDef> because a bare brace list
    // cannot stand on the left of +.
    r << Table{QStringLiteral("Tabell: Installatør"),
               keyedTable(QStringLiteral("Installatør"),
                          QList<ColumnDef>{typeMarker(QStringLiteral("PersonType"), QStringLiteral("I"))} + audit()
                              + contactColumns() + QList<ColumnDef>{T("Merknader"), S("Slettet")}),
               {uniqueId}};

    // Three address blocks, plain, Faktura and Post, repeat the same eight fields with the same
    // lengths, so a value copied from one block to another always fits. Keep the lengths equal
    // when changing one. Only the plain PostNummer is indexed, and it is the one the views join to
    // PostSted.
    r << Table{QStringLiteral("Tabell: Kunde"),
               keyedTable(QStringLiteral("Kunde"),
                          QList<ColumnDef>{typeMarker(QStringLiteral("TabellType"), QStringLiteral("K"))} + audit()
                              + QList<ColumnDef>{V("Org_nummer", 50), V("KundeNummer", 50), V("Navn", 50),
                                                 V("Adresse", 50), V("PostBoks", 30), V("PostNummer", 4),
                                                 V("Telefon", 20), V("Fax", 20), V("URL", 50), V("Email", 50),
                                                 V("FakturaNavn", 50), V("FakturaAdresse", 50),
                                                 V("FakturaPostBoks", 30), V("FakturaPostNummer", 4),
                                                 V("FakturaTelefon", 20), V("FakturaFax", 20), V("FakturaURL", 50),
                                                 V("FakturaEmail", 50), T("Merknader"), V("Forsikring", 50),
                                                 V("Kategori", 50), V("KundeAnsvarlig", 50), V("Bransje", 30),
                                                 S("Slettet"), V("Postnavn", 50), V("PostAdresse", 50),
                                                 V("PostPostBoks", 30), V("PostPostNummer", 4),
                                                 V("PostTelefon", 20), V("PostFax", 20), V("PostURL", 50),
                                                 V("PostEmail", 50)}),
               {plain("Forsikring"), uniqueId, plain("PostNummer")}};

    r << Table{QStringLiteral("Tabell: Leverandør"),
               keyedTable(QStringLiteral("Leverandør"),
                          QList<ColumnDef>{I("OLDID"), typeMarker(QStringLiteral("PersonType"), QStringLiteral("L"))}
                              + audit() + contactColumns() + QList<ColumnDef>{T("Merknader"), S("Slettet")}),
               {uniqueId}};

    r << Table{QStringLiteral("Tabell: Leveranse"),
               keyedTable(QStringLiteral("Leveranse"),
                          audit() + QList<ColumnDef>{S("Slettet"), I("AnleggsID"), I("ProduktID"),
                                                     V("SerieNummer", 50), I("InstallatørID"), D("InstallertDato"),
                                                     I("InstallertAvID"), T("Merknader"), V("Selger", 30)}),
               {plain("AnleggsID"), plain("InstallatørID"), plain("InstallertAvID"), uniqueId, plain("ProduktID")}};

    r << Table{QStringLiteral("Tabell: Melding"),
               keyedTable(QStringLiteral("Melding"),
                          {I("PersonID"), D("Dato"), V("Melding", 100), S("Slettet"), V("Type", 30), D("TilOgMed")}),
               {}};

    r << Table{QStringLiteral("Tabell: Oppdrag"),
               keyedTable(QStringLiteral("Oppdrag"),
                          QList<ColumnDef>{typeMarker(QStringLiteral("PersonType"), QStringLiteral("O"))} + audit()
                              + QList<ColumnDef>{I("AnleggsID"), S("Slettet"), V("OppdragsType", 50),
                                                 I("AvtaltTeknikerID"), D("Utføres"), D("UtføresTil"),
                                                 S("UtførtOK"), D("Utført"), I("UtførtTeknikerID"),
                                                 T("OppdragBeskrivelse"), T("Merknad"), T("TeknikerKommentar"),
                                                 V("Tidsrom", 20), V("FNavn", 30), V("FGate", 30),
                                                 V("FAdresse", 30), I("FPost"), V("FAtt", 30), S("OppdragOK"),
                                                 V("FakturaNavn", 50), V("FakturaAdresse", 50),
                                                 V("FakturaPostNr", 4), S("Skrevet")}),
               {plain("AnleggsID"), uniqueId, plain("AvtaltTeknikerID"), plain("UtførtTeknikerID")}};

    // Built in steps rather than as one expression, because the columns for the rights come from a
    // loop in the middle. PersonType is an ordinary column here, without a default letter, so
    // whoever inserts a person must supply it.
    QList<ColumnDef> person{I("KundeID"), I("LeverandørID"), I("InstallatørID")};
    person += audit();
    person += {V("Navn", 50),       V("Adresse", 50), V("PostBoks", 30), V("PostNummer", 4), V("Telefon", 20),
               V("Fax", 20),        V("URL", 50),     V("Email", 50),    S("Reklame"),       V("JuleGave", 50),
               S("Referanse"),      V("PersonType", 1), T("Merknader"),  S("Slettet"),       V("AlternativTlf", 20),
               V("MobilTlf", 20),   V("Initsialer", 4), V("ArbeidsSted", 50)};
    // Adds one small column for each right marked initialSchema, in the order of rightsTable().
    // Marking another right changes the table for new databases only; one that already exists does
    // not get the column from here.
    for (const RightInfo& right : rightsTable())
        if (right.initialSchema)
            person << S(right.column);
    person += {V("Passord", 20), V("LoginNavn", 50)};
    r << Table{QStringLiteral("Tabell: Person"), keyedTable(QStringLiteral("Person"), person),
               {uniqueId, plain("KundeID"), plain("PostNummer")}};

    r << Table{QStringLiteral("Tabell: PostSted"),
               plainTable(QStringLiteral("PostSted"), {identityCol(), V("PostNummer", 4), V("PostSted", 50)}),
               {}};

    r << Table{QStringLiteral("Tabell: Produkt"),
               keyedTable(QStringLiteral("Produkt"),
                          QList<ColumnDef>{I("OLDID")} + audit()
                              + QList<ColumnDef>{I("LeverandørID"), V("VersjonsNummer", 50), V("Beskrivelse", 50),
                                                 V("ProduktType", 50), V("Gruppe", 50), T("Merknad"),
                                                 S("Slettet")}),
               {uniqueId, plain("LeverandørID")}};

    r << Table{QStringLiteral("Tabell: UserLog"),
               keyedTable(QStringLiteral("UserLog"),
                          {dateCol(QStringLiteral("Opprettet"), QStringLiteral("GetDate()")), D("LogOut"),
                           V("Username", 30), V("Passord", 15), S("OK")}),
               {}};

    // Does not use audit(): the user columns are spelled OpprettetAv and EndretAv, without the
    // underscore, and Opprettet has no default date.
    r << Table{QStringLiteral("Tabell: VaktListe"),
               keyedTable(QStringLiteral("vaktListe"),
                          {D("Opprettet"), V("OpprettetAv", 50), D("Endret"), V("EndretAv", 50), I("Uke"), I("År"),
                           I("Vakt"), I("Reserve")}),
               {}};

    // The ID index is not unique here, unlike the other ID indexes in this list.
    r << Table{QStringLiteral("Tabell: VerdiListe"),
               plainTable(QStringLiteral("Verdiliste"),
                          QList<ColumnDef>{identityCol()} + audit(false)
                              + QList<ColumnDef>{V("Type", 3), V("Verdi", 50)}),
               {Index{QStringLiteral("ID"), false}}};

    // Has neither an ID nor an index, so a row can only be found by its contents, and nothing in
    // this definition stops two equal rows.
    r << Table{QStringLiteral("Tabell: Profil"),
               plainTable(QStringLiteral("Profil"), {V("Navn", 50), V("FeltNavn", 50), I("Verdi")}), {}};
    return r;
}

// The views without the owner prefix, their nested joins written flat: SQLite cannot see the
// tables inside a parenthesised join, and the flat form gives the same rows.
QStringList initialViews()
{
    // Detektorer counts per facility: three deliveries of products of type 'detektor' to facility
    // 7 give one row with AntallAvID 3, and a facility without any gives no row rather than 0. In
    // the other two, the left join keeps a customer whose post number is not in PostSted, with an
    // empty place name; a post number listed twice there would double the customer's rows.
    return {
        QStringLiteral(
            "CREATE VIEW AlleKunder AS SELECT Kunde.Kategori, Kunde.Navn as KundeNavn, Kunde.Adresse, Kunde.PostBoks, "
            "Kunde.PostNummer, PostSted.PostSted, Kunde.Telefon, Anlegg.Betegnelse, Person.Navn as PersonNavn, "
            "Person.PersonType FROM Kunde LEFT JOIN PostSted ON PostSted.PostNummer = Kunde.PostNummer INNER JOIN "
            "Anlegg ON Kunde.ID = Anlegg.KundeID LEFT JOIN Person ON Kunde.ID = Person.KundeID WHERE "
            "(((Kunde.Kategori) Like 'Angi KundeType :') AND ((Anlegg.Betegnelse) Like 'Angi Anleggstype : ') AND "
            "((Kunde.Slettet)=0) AND ((Person.Slettet)=0))"),
        QStringLiteral(
            "CREATE VIEW Detektorer AS SELECT Produkt.ProduktType, Count(Leveranse.ID) AS AntallAvID, "
            "Leveranse.AnleggsID FROM Produkt INNER JOIN Leveranse ON Produkt.ID = Leveranse.ProduktID GROUP BY "
            "Produkt.ProduktType, Leveranse.AnleggsID HAVING (((Produkt.ProduktType)='detektor')) "),
        QStringLiteral(
            "CREATE VIEW MedOverføring AS SELECT Kunde.Kategori, AlarmOverføring.OverførtTil, Kunde.Navn, "
            "Kunde.Adresse, Kunde.PostBoks, Kunde.PostNummer, PostSted.PostSted, Anlegg.Betegnelse, "
            "AlarmOverføring.OverføringsNummer, Anlegg.Slettet FROM Kunde INNER JOIN Anlegg ON Kunde.ID = Anlegg.KundeID "
            "INNER JOIN AlarmOverføring ON Anlegg.ID = AlarmOverføring.AnleggsID LEFT JOIN PostSted ON "
            "PostSted.PostNummer = Kunde.PostNummer WHERE (((AlarmOverføring.OverførtTil) Like 'Angi alarmstasjon') "
            "AND ((Kunde.Slettet)=0) AND ((Anlegg.Slettet)=0))"),
    };
}

}  // namespace

// Expects a database without these tables. After a failure, the tables made so far remain unless
// the caller rolls them back.
DbError createInitialSchema(const StepContext& c)
{
    c.removeMessage();
    for (const Table& t : initialTables()) {
        c.msg(kStepText + QStringLiteral("\r\n") + t.waitText);
        if (DbError e = CreateTable(c.db, t.def))
            return e;
        // Indexes come straight after their table, one at a time, so a failure stops before the
        // next table is begun. A table with an empty index list simply passes through.
        for (const Index& i : t.indexes)
            if (DbError e = AddIndex(c.db, t.def.name, i.unique, {i.column}))
                return e;
        // Every list that shows a yes/no column joins Bool, so it needs its two rows at once.
        if (t.def.name == QLatin1String("Bool")) {
            // Verdi 0 and 1 are the values the yes/no columns are joined on. With a row missing,
            // an inner join would drop the records holding that value.
            if (DbError e = run(c.db, {QStringLiteral("INSERT INTO Bool (Verdi, Tekst) VALUES (0, 'Nei')"),
                                       QStringLiteral("INSERT INTO Bool (Verdi, Tekst) VALUES (1, 'Ja')")}))
                return e;
        }
    }
    // The views come after the whole loop because they name tables from both ends of the list,
    // such as AlarmOverføring near the start and Produkt near the end.
    c.msg(kStepText + QStringLiteral("\r\nLager Spørringer"));
    return run(c.db, initialViews());
}

// Uses none of the tables above and creates no indexes beyond what keyedTable brings. If the
// second table fails, the first is already made, and the error goes back to the caller.
DbError createLiveUpdateTables(const StepContext& c)
{
    c.msg(kStepText + QStringLiteral("\r\nTabell: LiveUpDate"));
    if (DbError e = CreateTable(
            c.db, keyedTable(QStringLiteral("LiveUpdate"),
                             {nvarCol(QStringLiteral("FileName"), 255), nullIntCol(QStringLiteral("FileVersion")),
                              nullIntCol(QStringLiteral("FileSize")), nvarCol(QStringLiteral("Destination"), 1024),
                              nvarCol(QStringLiteral("Flags"), 255), dateCol(QStringLiteral("Obsolete")),
                              dateCol(QStringLiteral("FileDate")), nvarCol(QStringLiteral("CRC"), 50)})))
        return e;
    c.msg(kStepText + QStringLiteral("\r\nTabell: LiveUpDateData"));
    // LiveUpdateID ties a blob to its row in LiveUpdate, the same split as between Fil and
    // FilData. The result of this last step is returned as it is, error or success.
    return CreateTable(c.db, keyedTable(QStringLiteral("LiveUpdateData"),
                                        {nullIntCol(QStringLiteral("LiveUpdateID")), blobCol(QStringLiteral("Data"))}));
}

}  // namespace vyra::schema
