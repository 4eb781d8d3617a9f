/*
 * Makes legacy data for tests in two forms: tables in a MemoryLegacyDatabase and the raw bytes of
 * a small Jet 4 file. fillLegacy gives a few rows with awkward values, fillLegacyFirm any number
 * of regular ones. makeJetFile builds its pages from the helpers before it: row encodes a record,
 * dataPage packs records, definitionPage describes columns and usageMap tells which page holds the
 * data. Page numbers written inside the pages must match the order in which they are joined at the
 * end. snapshot turns database tables into text lines for comparison.
 */
#include "support/LegacyFixture.h"

#include "core/db/Db.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace vyra::test {

LegacyTable& legacyTable(MemoryLegacyDatabase& db, const QString& name, const QList<LegacyField>& fields,
                         const QList<QVariantList>& rows)
{
    // Fields and rows are replaced, not added to, so a second call with the same name leaves only
    // its own content. The returned reference should be used before another table is added, since
    // that may move this one.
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
    // Jet keeps yes as -1 and no as 0. The names hold a quote and an embedded null character, one
    // date lies before 1970 and one is missing, and Merknader is in turn a text, null and an empty
    // string.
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
    // 4Timer starts with a digit, so SQL accepts it as a column name only in quotes; Årligkontroll
    // has a letter outside ASCII.
    legacyTable(db, QStringLiteral("Anlegg"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("KundeID"), Long}, {QStringLiteral("Betegnelse"), Text},
                 {QStringLiteral("ServiceKontrakt"), Boolean}, {QStringLiteral("Service"), Boolean},
                 {QStringLiteral("4Timer"), Boolean}, {QStringLiteral("Årligkontroll"), Boolean}},
                {{5, 1, QStringLiteral("Hovedanlegg"), -1, -1, -1, -1}});
    // Order 21 has all three dates; order 22 has only a planned time, before 1970 and with
    // seconds.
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
    // 1234.5678 uses all four decimals of a Jet Currency, and -0.25 is exact in binary, so a
    // Single holds it without rounding.
    legacyTable(db, QStringLiteral("ServiceMateriell"),
                {{QStringLiteral("ID"), Long}, {QStringLiteral("OppdragsID"), Long}, {QStringLiteral("Pris"), Currency},
                 {QStringLiteral("Antall"), Single}, {QStringLiteral("Faktureres"), Integer}},
                // Yes in a whole-number field, as the legacy program kept it: -1.
                {{51, 21, 1234.5678, -0.25, -1}});
    // Both ola and per have a yes row and a no row, Ole has only a no, and the last row gives a
    // right to a null name.
    legacyTable(db, QStringLiteral("rettighet"),
                {{QStringLiteral("brukernavn"), Text}, {QStringLiteral("Tabell"), Text}, {QStringLiteral("Endre"), Boolean}},
                {{QStringLiteral("ola"), QStringLiteral("Kunde"), -1},
                 {QStringLiteral("per"), QStringLiteral("Firma"), -1},
                 {QStringLiteral("Ole"), QStringLiteral("Person"), 0},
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
    // Dates count from a fixed day, so the same arguments give the same rows on every run.
    const QDateTime start = at(1998, 1, 5, 8);
    int orderId = 0;
    for (int k = 1; k <= customers; ++k) {
        // The postal number keeps four digits for any k: customer 1 gets 1001, 7999 gets 8999, and
        // 8000 starts again at 1000.
        kunde.rows << QVariantList{k, QStringLiteral("Kunde %1 AS").arg(k), QStringLiteral("Gate %1").arg(k % 97),
                                   QStringLiteral("%1").arg(1000 + k % 8000, 4, 10, QLatin1Char('0')), 0,
                                   start.addDays(k % 3000), QStringLiteral("Merknad for kunde %1").arg(k)};
        // Each customer has one site with the customer's own number, which is why the orders below
        // can use k as AnleggsID. Odd numbers get ServiceKontrakt yes.
        anlegg.rows << QVariantList{k, k, QStringLiteral("Anlegg %1").arg(k), k % 2 ? -1 : 0};
        for (int o = 0; o < ordersPerCustomer; ++o) {
            // Counts across all customers, so order IDs stay unique: with three orders each,
            // customer 2 has orders 4, 5 and 6.
            ++orderId;
            oppdrag.rows << QVariantList{orderId, k, start.addDays(orderId % 4000),
                                         start.addDays(orderId % 4000 + 3), QStringLiteral("Service"),
                                         QStringLiteral("Årlig kontroll av anlegg %1").arg(k), 0};
        }
    }
}

namespace {

void put16(QByteArray& b, int at, int v)
{
    // Low byte first, as Jet stores numbers: 0x1234 becomes 0x34, 0x12. Both bytes must already
    // exist in the array.
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray& b, int at, qint64 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    put16(b, 0, v);
    return b;
}

QByteArray le32(qint64 v)
{
    QByteArray b(4, '\0');
    put32(b, 0, v);
    return b;
}

QByteArray ucs2(const QString& text)
{
    QByteArray b;
    for (const QChar c : text)
        b += le16(c.unicode());
    return b;
}

// The header's engine fields lie under RC4 with a fixed key; zeros there mean no page encryption.
void rc4(QByteArray& b, int at, int length)
{
    const unsigned char key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 4]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    for (int n = 0, i = 0, j = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // RC4 is an XOR with a key stream, so the same call hides and reveals. Over the zeros
        // makeJetFile leaves here, the result is the key stream itself, which a reader turns back
        // into zeros.
        b[at + n] = char(static_cast<unsigned char>(b[at + n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

// A size of 0 makes definitionPage count the column as variable, number it among the variable ones
// and leave out the fixed-length flag.
struct JetColumn {
    QString name;
    int type;
    int size;  // bytes of a fixed column; 0 for a variable one
};

// A table definition page: the columns, their names, and where the usage maps lie.
QByteArray definitionPage(const QList<JetColumn>& columns, int rows, int usageMapRow, int mapPage)
{
    QByteArray p(JetFile::pageSize, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    put32(p, 16, rows);
    p[40] = 0x4E;
    int varCount = 0;
    for (const JetColumn& c : columns)
        varCount += c.size == 0 ? 1 : 0;
    put16(p, 41, int(columns.size()));
    put16(p, 43, varCount);
    put16(p, 45, int(columns.size()));
    // A map pointer holds the page in its upper three bytes and the row in the lowest: page 1, row
    // 2 gives 0x102. Each table takes two rows of the map page, here 0 and 1 for the catalog, 2
    // and 3 for Kunde.
    put32(p, 55, (qint64(mapPage) << 8) | usageMapRow);
    put32(p, 59, (qint64(mapPage) << 8) | (usageMapRow + 1));
    // Column entries start at byte 63 and take 25 bytes each, and the names follow in the same
    // order. With two columns the names begin at 63 + 50 = 113.
    int at = 63;
    int fixedOffset = 0;
    int varNumber = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const JetColumn& c = columns[i];
        p[at] = char(c.type);
        put16(p, at + 5, i);
        // Variable columns have a count of their own: in the catalog Name is 0 and LvProp is 1.
        // The values given to row must come in that order.
        put16(p, at + 7, c.size == 0 ? varNumber++ : 0);
        put16(p, at + 9, i);
        p[at + 15] = char((c.size > 0 ? 0x01 : 0x00) | 0x02);
        // Offsets add up the fixed sizes before the column: Id at 0, Type at 4, Flags at 6. The
        // fixed bytes handed to row must be laid out the same way.
        put16(p, at + 21, c.size > 0 ? fixedOffset : 0);
        put16(p, at + 23, c.size > 0 ? c.size : 255 * 2);
        fixedOffset += c.size;
        at += 25;
    }
    for (const JetColumn& c : columns) {
        const QByteArray name = ucs2(c.name);
        p.replace(at, 2, le16(int(name.size())));
        p.replace(at + 2, name.size(), name);
        at += 2 + int(name.size());
    }
    // The length leaves out the page's first eight bytes. For Kunde the names take 6 and 10 bytes
    // after 113, so 129 - 8 = 121.
    put32(p, 8, at - 8);
    return p;
}

// One row: the column count, fixed values, variable values, their offsets backwards, their count
// and the mask of columns that hold a value.
QByteArray row(int columnCount, const QByteArray& fixed, const QList<QByteArray>& variable, int nullMask)
{
    // For customer "Ola" the column count takes 2 bytes and the ID 4, so the name lies at 6 to 12.
    // Then come the offsets 12 and 6, the count 1 and one mask byte: 19 bytes in all.
    QByteArray r = le16(columnCount) + fixed;
    QList<int> offsets;
    for (const QByteArray& v : variable) {
        offsets << int(r.size());
        r += v;
    }
    // The end of the last value is stored too, because a length is the difference between
    // neighbouring offsets. An empty value gives two equal ones.
    offsets << int(r.size());
    for (qsizetype i = offsets.size() - 1; i >= 0; --i)
        r += le16(offsets[i]);
    r += le16(int(variable.size()));
    // Rounded up to whole bytes: 5 columns need one, 9 need two. Bit i stands for column i, and an
    // int mask reaches no further than 32 columns.
    const int maskBytes = (columnCount + 7) / 8;
    for (int i = 0; i < maskBytes; ++i)
        r += char((nullMask >> (8 * i)) & 0xFF);
    return r;
}

// A data page of the table whose definition is on `owner`, rows from the page's end backwards.
QByteArray dataPage(int owner, const QList<QByteArray>& rows, QList<int>* starts = nullptr)
{
    QByteArray p(JetFile::pageSize, '\0');
    p[0] = 0x01;
    p[1] = 0x01;
    put32(p, 4, owner);
    put16(p, 12, int(rows.size()));
    int end = JetFile::pageSize;
    for (int i = 0; i < rows.size(); ++i) {
        // The first row ends at the page's end and each later one just before it, while the offset
        // table grows from byte 14. Rows and table together must fit on one page.
        end -= int(rows[i].size());
        p.replace(end, rows[i].size(), rows[i]);
        put16(p, 14 + 2 * i, end);
        if (starts)
            *starts << end;
    }
    // The free space between the offset table and the lowest row. Two rows of 19 bytes leave
    // pageSize - 38 - 14 - 4 bytes.
    put16(p, 2, end - 14 - 2 * int(rows.size()));
    return p;
}

// A usage map of the inline kind: a bit per page from page 0.
QByteArray usageMap(int page)
{
    // A kind byte of 0, a start page of 0 and four bytes of bits, so the map reaches pages 0 to
    // 31. Page 3 sets bit 0x08 in the first of them; page 0 gives an empty map.
    QByteArray m = QByteArray(1, '\0') + le32(0) + QByteArray(4, '\0');
    if (page > 0)
        m[5 + page / 8] = char(1 << (page % 8));
    return m;
}

}  // namespace

int JetFile::kundeRowStart(int r) const
{
    // Reads back the offset that dataPage stored for row r, counted from 0, and adds the page's
    // place in the file. The casts keep a byte of 0x80 or more from turning negative.
    const int at = kundeDataPage * pageSize + 14 + 2 * r;
    return kundeDataPage * pageSize + (static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

JetFile makeJetFile(const QStringList& kunder)
{
    using namespace JetType;
    QByteArray header(JetFile::pageSize, '\0');
    header[1] = 0x01;
    // The name has 15 characters; the length 16 takes its closing null byte along.
    header.replace(4, 16, QByteArray("Standard Jet DB", 16));
    put32(header, 0x14, 1);  // Jet 4
    // Covers the bytes from 0x18 on, so the version number at 0x14 stays readable.
    rc4(header, 0x18, 128);

    const int mapPage = 1;
    const QByteArray maps = dataPage(0, {usageMap(JetFile::catalogDataPage), usageMap(0), usageMap(JetFile::kundeDataPage),
                                         usageMap(0)});
    const QList<JetColumn> objects{{QStringLiteral("Id"), Long, 4}, {QStringLiteral("Name"), Text, 0},
                                   {QStringLiteral("Type"), Integer, 2}, {QStringLiteral("Flags"), Long, 4},
                                   {QStringLiteral("LvProp"), LongBinary, 0}};
    // The mask 0x0F marks the first four columns as filled and leaves LvProp null. Its empty value
    // is still passed, so that the variable count matches the definition.
    auto object = [](int id, const QString& name, int flags) {
        return row(5, le32(id) + le16(1) + le32(flags), {ucs2(name), QByteArray()}, 0x0F);
    };
    // The Id of a table in the catalog is the page of its definition: MSysObjects, on page 2,
    // lists itself and Kunde.
    const QByteArray catalog =
        dataPage(2, {object(2, QStringLiteral("MSysObjects"), 2),
                     object(JetFile::kundeDefinitionPage, QStringLiteral("Kunde"), 0)});
    QList<QByteArray> rows;
    // IDs count from 1 while rows count from 0, so the customer with ID 1 is row 0 in
    // kundeRowStart.
    for (int i = 0; i < kunder.size(); ++i)
        rows << row(2, le32(i + 1), {ucs2(kunder[i])}, 0x03);

    JetFile f;
    // The order here decides the page numbers: header 0, maps 1, catalog definition 2, catalog
    // rows 3, Kunde definition 4, Kunde rows 5. The page constants in JetFile must name these
    // places, and each part must be exactly one page long.
    f.bytes = header + maps + definitionPage(objects, 2, 0, mapPage) + catalog
            + definitionPage({{QStringLiteral("ID"), Long, 4}, {QStringLiteral("Navn"), Text, 0}}, int(kunder.size()), 2,
                             mapPage)
            + dataPage(JetFile::kundeDefinitionPage, rows);
    return f;
}

QStringList snapshot(Db& db, const QStringList& tables)
{
    QStringList rows;
    for (const QString& table : tables) {
        // Each table needs an ID column: sorting by it makes the text independent of the order in
        // which rows are stored.
        QSqlQuery q = db.query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ID"));
        while (q.next()) {
            QStringList values;
            const QSqlRecord r = q.record();
            // Gives lines such as Firma:id=7|navn=Gammelt Firma. Lower case makes column names
            // that differ only in case compare equal; a null and an empty text look the same.
            for (int i = 0; i < r.count(); ++i)
                values << r.fieldName(i).toLower() + QLatin1Char('=') + q.value(i).toString();
            rows << table + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

}  // namespace vyra::test
