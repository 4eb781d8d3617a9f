/*
 * Builds a small copy of the ERP tables that the program reads: customers, contacts, employees, a
 * sales table, items, prices, stock places and stock. openErpFixture opens the SQLite file and
 * calls buildErpFixture, which makes the customer side and ends with buildErpStock. Each step
 * stops at the first statement that fails and passes its error up. The rows are chosen in
 * contrasting pairs, mostly the same key in "JWF" and "DAT", so that a search lacking a condition
 * finds a row too many; a new row can change the counts of existing searches.
 */
#include "support/ErpFixture.h"

namespace vyra::test {

namespace {
DbError buildErpStock(Db& db);
}  // namespace

// Needs a database without these tables, since the plain CREATE statements fail on a second run.
// Nothing here undoes the statements already run when a later one fails.
DbError buildErpFixture(Db& db)
{
    // One CREATE per table; later needs add their columns and rows here.
    const QStringList statements{
        QStringLiteral("CREATE TABLE custtable (recid INTEGER NOT NULL PRIMARY KEY, accountnum VARCHAR(20), "
                       "name VARCHAR(60), address VARCHAR(250), zipcode VARCHAR(10), custgroup VARCHAR(10), "
                       "phone VARCHAR(20), dataareaid VARCHAR(4))"),
        QStringLiteral("CREATE TABLE contactperson (recid INTEGER NOT NULL PRIMARY KEY, custaccount VARCHAR(20), "
                       "name VARCHAR(60), dataareaid VARCHAR(4))"),
        QStringLiteral("CREATE TABLE empltable (recid INTEGER NOT NULL PRIMARY KEY, emplid VARCHAR(10), "
                       "name VARCHAR(60), xebsalesresponsible VARCHAR(10), dataareaid VARCHAR(4))"),
        // The sales table the ERP system fills from the invoice batch files; the office window probes it.
        QStringLiteral("CREATE TABLE QIVA_VYRASalesTable (salesid VARCHAR(20), xebintegrationreferencenumber INTEGER, "
                       "InvoiceID VARCHAR(20), InvoiceDate DATETIME)"),
        QStringLiteral("INSERT INTO QIVA_VYRASalesTable (salesid, xebintegrationreferencenumber) VALUES ('SO-1001', 1)"),
    };
    // A DbError counts as true when it holds a failure, so the loop ends at the first one. The
    // tables must exist before the rows below go in.
    for (const QString& s : statements)
        if (DbError e = db.exec(s))
            return e;

    const QList<QVariantList> customers{
        {erp::CustBjornstad, QStringLiteral(" 10020 "), QStringLiteral("Bjørnstad Eiendom AS"),
         QStringLiteral("Postboks 12 Sentrum\nKirkegata 5"), QStringLiteral(" 0155 "), QStringLiteral("10"),
         QStringLiteral("22 00 00 01"), QStringLiteral("JWF")},
        {erp::CustAasen, QStringLiteral("10021"), QStringLiteral("Åsen & Sønn ANS"), QStringLiteral("Ørneveien 3"),
         QStringLiteral("7030"), QStringLiteral("20"), QString(), QStringLiteral("JWF")},
        {erp::CustBjerke, QStringLiteral("10022"), QStringLiteral("Bjerke Bakeri"), QStringLiteral("Storgata 1"),
         QStringLiteral("0155"), QStringLiteral("31"), QString(), QStringLiteral("JWF")},
        // Another company account's customer: no search of ours may find it.
        {erp::CustAnnetFirma, QStringLiteral("10020"), QStringLiteral("Bjørnstad Eiendom AS"),
         QStringLiteral("Annen vei 1"), QStringLiteral("0155"), QStringLiteral("10"), QString(), QStringLiteral("DAT")},
    };
    // The first customer's account number and post code are stored with blanks around them, "
    // 10020 " and " 0155 ", so a plain comparison with "10020" misses it and finds the twin in
    // "DAT" instead.
    for (const QVariantList& c : customers)
        if (DbError e = db.exec(QStringLiteral("INSERT INTO custtable (recid, accountnum, name, address, zipcode, "
                                               "custgroup, phone, dataareaid) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                c))
            return e;

    const QList<QVariantList> contacts{
        {9001, QStringLiteral(" 10020 "), QStringLiteral("Per Bjørnstad"), QStringLiteral("JWF")},
        {9002, QStringLiteral(" 10020 "), QStringLiteral("Lise Lie"), QStringLiteral("JWF")},
        {9003, QStringLiteral(" 10020 "), QStringLiteral("Annen Kontakt"), QStringLiteral("DAT")},
    };
    // The contacts carry the account with the same blanks as the customer. Of the three for "
    // 10020 ", two are in "JWF"; the third shows up only when the data area is left out.
    for (const QVariantList& c : contacts)
        if (DbError e = db.exec(QStringLiteral("INSERT INTO contactperson (recid, custaccount, name, dataareaid) "
                                               "VALUES (?, ?, ?, ?)"),
                                c))
            return e;

    const QList<QVariantList> employees{
        {8001, QStringLiteral("AB"), QStringLiteral("Anne Berg"), QStringLiteral("S1"), QStringLiteral("JWF")},
        {8002, QStringLiteral("AK"), QStringLiteral("Arne Kvam"), QStringLiteral("S2"), QStringLiteral("JWF")},
        {8003, QStringLiteral("BH"), QStringLiteral("Berit Holm"), QStringLiteral("S1"), QStringLiteral("JWF")},
        {8004, QStringLiteral("AX"), QStringLiteral("Annen Selger"), QStringLiteral("S9"), QStringLiteral("DAT")},
    };
    // Two employees share the responsible code S1, so that code alone does not point to one
    // person. A name search for "Ann" meets Anne Berg in "JWF" and Annen Selger in "DAT", and only
    // the data area tells them apart.
    for (const QVariantList& e : employees)
        if (DbError err = db.exec(QStringLiteral("INSERT INTO empltable (recid, emplid, name, xebsalesresponsible, "
                                                 "dataareaid) VALUES (?, ?, ?, ?, ?)"),
                                  e))
            return err;

    // New-order tab: account numbers that would change a statement they were pasted into.
    const QStringList nyttOppdrag{
        QStringLiteral("INSERT INTO custtable (recid, accountnum, name, address, zipcode, custgroup, dataareaid) "
                       "VALUES (5101, '20%', 'Prosent Partner AS', 'Hagegata 2', '0155', '40', 'JWF')"),
        QStringLiteral("INSERT INTO custtable (recid, accountnum, name, address, zipcode, custgroup, dataareaid) "
                       "VALUES (5102, '20771', 'Tjuesju Sytti AS', 'Bakgata 3', '0155', '40', 'JWF')"),
        QStringLiteral("INSERT INTO custtable (recid, accountnum, name, address, zipcode, custgroup, dataareaid) "
                       "VALUES (5103, '30''1', 'O''Brien Bygg', 'Kaia 1', '0155', '40', 'JWF')"),
        QStringLiteral("INSERT INTO contactperson (recid, custaccount, name, dataareaid) VALUES (9101, '20%', 'Pia Prosent', 'JWF')"),
        QStringLiteral("INSERT INTO contactperson (recid, custaccount, name, dataareaid) VALUES (9102, '20771', 'Feil Kontakt', 'JWF')"),
        QStringLiteral("INSERT INTO contactperson (recid, custaccount, name, dataareaid) VALUES (9103, '30''1', 'Olav Apostrof', 'JWF')"),
    };
    // Used as a LIKE pattern, account 20% also matches 20771 and brings in 'Feil Kontakt';
    // compared as a plain value it gives only 'Pia Prosent'. The doubled quote in '30''1' is SQL's
    // way of writing the account 30'1, which would end a quoted text early if pasted in as it is.
    for (const QString& sql : nyttOppdrag)
        if (DbError e = db.exec(sql))
            return e;
    return buildErpStock(db);
}

namespace {

// ---- Stock and services (the costs window) ----
// Runs the insert once per row.
DbError settInn(Db& db, const QString& insert, const QList<QVariantList>& rows)
{
    for (const QVariantList& r : rows)
        if (DbError e = db.exec(insert, r))
            return e;
    return {};
}

// Items of "JWF" at car stock 23, the main warehouse 11 and stock 7, with their sales (2) and
// purchase (0) prices, and the services of item group "tj" / model group "tjeneste"; a twin of
// each kind in data area "DAT" that no search may find.
DbError buildErpStock(Db& db)
{
    const QStringList statements{
        QStringLiteral("CREATE TABLE INVENTTABLE (RECID INTEGER NOT NULL PRIMARY KEY, ITEMID VARCHAR(20), "
                       "ITEMNAME VARCHAR(60), ITEMGROUPID VARCHAR(10), MODELGROUPID VARCHAR(10), DATAAREAID VARCHAR(4))"),
        QStringLiteral("CREATE TABLE INVENTTABLEMODULE (ITEMID VARCHAR(20), MODULETYPE INTEGER, PRICE NUMERIC(12,2), "
                       "DATAAREAID VARCHAR(4))"),
        QStringLiteral("CREATE TABLE INVENTDIM (INVENTDIMID VARCHAR(20), INVENTLOCATIONID VARCHAR(10), "
                       "INVENTSERIALID VARCHAR(20), DATAAREAID VARCHAR(4))"),
        QStringLiteral("CREATE TABLE INVENTSUM (ITEMID VARCHAR(20), INVENTDIMID VARCHAR(20), AVAILPHYSICAL NUMERIC(12,2), "
                       "DATAAREAID VARCHAR(4))"),
    };
    // No foreign keys are declared, so the database accepts a price or stock row without its item.
    // The codes in the lists below have to agree by hand.
    for (const QString& s : statements)
        if (DbError e = db.exec(s))
            return e;
    const QList<QVariantList> items{
        {erp::ItemKabel, "1200", "Kabel 2x0,8", "mat", "std", "JWF"},
        {erp::ItemDetektor, "1210", "Detektor O'Brien", "mat", "std", "JWF"},
        {erp::ItemSirene, "1250", "Sirene ute", "mat", "std", "JWF"},
        {erp::ItemSkjermetKabel, "2100", "Skjermet kabel", "mat", "std", "JWF"},
        {erp::ItemBatteri, "3000", "Batteri 12V", "mat", "std", "JWF"},
        {erp::ItemAnnetFirma, "1200", "Kabel annet firma", "mat", "std", "DAT"},
        {erp::TjMontor, "TJ-100", "Arbeid montør", "tj", "tjeneste", "JWF"},
        {erp::TjNatt, "TJ-300", "Arbeid natt", "tj", "tjeneste", "JWF"},
        {erp::TjKjoring, "TJ-200", "Kjøring", "tj", "tjeneste", "JWF"},
        {erp::TjFeilModell, "TJ-900", "Arbeid gammel modell", "tj", "std", "JWF"},
        {erp::TjAnnetFirma, "TJ-100", "Arbeid annet firma", "tj", "tjeneste", "DAT"},
    };
    // Item codes are unique only within a data area: 1200 and TJ-100 each occur in both, under
    // different record IDs. TJ-900 has the item group of a service but the model group "std", so a
    // search that tests only the item group finds it too.
    if (DbError e = settInn(db, QStringLiteral("INSERT INTO INVENTTABLE (RECID, ITEMID, ITEMNAME, ITEMGROUPID, "
                               "MODELGROUPID, DATAAREAID) VALUES (?, ?, ?, ?, ?, ?)"), items))
        return e;
    const QList<QVariantList> prices{
        {"1200", 2, 12.5, "JWF"},   {"1200", 0, 7.0, "JWF"},    {"1210", 2, 349.75, "JWF"}, {"1250", 2, 990.0, "JWF"},
        {"2100", 2, 18.0, "JWF"},   {"3000", 2, 210.0, "JWF"},  {"1200", 2, 99.0, "DAT"},   {"TJ-100", 2, 850.5, "JWF"},
        {"TJ-100", 0, 400.0, "JWF"}, {"TJ-300", 2, 1234.5, "JWF"}, {"TJ-200", 2, 6.25, "JWF"}, {"TJ-900", 2, 1.0, "JWF"},
        {"TJ-100", 2, 1.0, "DAT"},
    };
    // Item 1200 has three price rows: 12.5 for sales and 7.0 for purchase in "JWF", and 99.0 in
    // "DAT". A join on the item code alone therefore triples the item. Only 1200 and TJ-100 have a
    // purchase price, so an inner join on type 0 drops the others.
    if (DbError e = settInn(db, QStringLiteral("INSERT INTO INVENTTABLEMODULE (ITEMID, MODULETYPE, PRICE, DATAAREAID) "
                               "VALUES (?, ?, ?, ?)"), prices))
        return e;
    const QList<QVariantList> dims{
        {"D1", "23", QVariant(), "JWF"}, {"D2", "23", "SN-001", "JWF"}, {"D3", "23", "SN-002", "JWF"},
        {"D4", "11", QVariant(), "JWF"}, {"D5", "7", QVariant(), "JWF"},  {"D1", "23", QVariant(), "DAT"},
    };
    // D1 stands for stock 23 in both data areas, so a join on it needs the area as well. D2 and D3
    // are the same stock with one serial number each, while D1, D4 and D5 have none.
    if (DbError e = settInn(db, QStringLiteral("INSERT INTO INVENTDIM (INVENTDIMID, INVENTLOCATIONID, INVENTSERIALID, "
                               "DATAAREAID) VALUES (?, ?, ?, ?)"), dims))
        return e;
    // At stock 23: 1250 has none left (0) and 2100 just above it (0.5).
    const QList<QVariantList> sums{
        {"1200", "D1", 50, "JWF"}, {"1210", "D2", 1, "JWF"},  {"1210", "D3", 1, "JWF"},  {"1250", "D1", 0, "JWF"},
        {"2100", "D1", 0.5, "JWF"}, {"1200", "D5", 9, "JWF"}, {"3000", "D4", 0, "JWF"},  {"1200", "D4", -2, "JWF"},
        {"1200", "D1", 40, "DAT"},
    };
    // Item 1210 has one piece under each of two serial numbers, so stock 23 holds 1 + 1 = 2 in two
    // rows. Item 1200 has 50 at stock 23, 9 at stock 7 and -2 at the main warehouse, 57 in all for
    // "JWF"; leaving out the area adds the 40 of "DAT". Item 3000 has no row at stock 23, which
    // differs from 1250 with its row of 0.
    if (DbError e = settInn(db, QStringLiteral("INSERT INTO INVENTSUM (ITEMID, INVENTDIMID, AVAILPHYSICAL, DATAAREAID) "
                               "VALUES (?, ?, ?, ?)"), sums))
        return e;
    return {};
}

}  // namespace

// The caller owns the connection. The path should name a new file, since one that already holds
// the tables makes the build fail.
std::unique_ptr<Db> openErpFixture(const QString& path, QString* error)
{
    DbParams p;
    p.engine = Engine::Sqlite;
    p.file = path;
    p.createIfMissing = true;
    std::unique_ptr<Db> db = Db::open(p, error);
    if (!db)
        return nullptr;
    // On a failed build the connection goes with `db` at the return and the caller gets null; the
    // file is not removed here. The text is copied only if the caller gave a place for it.
    if (DbError e = buildErpFixture(*db)) {
        if (error)
            *error = e.text;
        return nullptr;
    }
    return db;
}

}  // namespace vyra::test
