/*
 * Copies the legacy database's rows into the program's tables and finds out beforehand what that
 * would replace. RowsToReplace counts the rows at stake and collects the obstacles, and three
 * functions put its result into words; run does not call it, so a caller has to ask first. run
 * holds one transaction over Import for the database's tables, HentBrukere for the users of
 * rettighet, and the importing user's own row. A second path, insertRecord behind the Importer
 * methods, inserts single rows outside run. Both paths share the cached names and lengths and the
 * checks of legacyValue and textsFit.
 */
#include "legacy/LegacyImport.h"

#include "core/AppState.h"
#include "core/Login.h"
#include "core/PasswordHash.h"
#include "core/SqlRoutines.h"
#include "core/Penger.h"
#include "core/db/Db.h"
#include "core/db/Dialect.h"
#include "core/ui/Messages.h"
#include "legacy/LegacyDatabase.h"
#include "people/PersonData.h"
#include "startup/LoginUser.h"

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <algorithm>
#include <map>

namespace vyra {

namespace {

// A table read short is refused whole: copying the part read would replace the firm's rows with it.
bool wholeOrRefused(const std::optional<LegacyTable>& t, DbError* error)
{
    // A table the file does not have passes here; the callers test for that case themselves and
    // have nothing to copy.
    if (!t || t->damage().isEmpty())
        return true;
    if (error)
        *error = DbError{-1, t->damage()};
    return false;
}

bool isInteger(int type)
{
    return type == JetType::Byte || type == JetType::Integer || type == JetType::Long;
}

bool isUpper(const QString& name, const char* upper)
{
    // The first argument alone is raised to upper case, so the literal passed as the second must
    // already be in it, or nothing matches.
    return name.toUpper() == QLatin1String(upper);
}

// The right of seeing, and of changing, that a legacy table's name gives.
const char* const kIgnoredRightTables[] = {"DokumentMal", "Rettighet", "Firma", "UserLog", "MSysCompactError"};

// Site fields of the legacy service contract that the program keeps elsewhere.
const char* const kDroppedSiteFields[] = {"TilbudService", "Årligkontroll", "Service", "Vedlikehold", "TelefonSupport",
                                          "4Timer", "8Timer", "ReisetidInk", "KjøringInk"};

bool isDroppedSiteField(const QString& name)
{
    // Compared with exact letter case; fromUtf8 is needed for the names with Å and Ø, which a
    // Latin-1 reading of the bytes would garble.
    for (const char* f : kDroppedSiteFields)
        if (name == QString::fromUtf8(f))
            return true;
    return false;
}

// An insert of bound values into the program's own table and columns, quoted as the catalogue names them.
QString insertSql(const QString& table, const QStringList& columns)
{
    // Two columns give two quoted names and "?, ?"; the values have to be bound in the order of
    // columns.
    QStringList quoted, marks;
    for (const QString& c : columns) {
        quoted << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoteIdentifier(table), quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString dateText(const QDateTime& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// A unit price of a material or delivery line is stored as it will be billed, as every other way
// of writing one stores it, and a Faktureres flag as 0 or 1.
QVariant somLagret(const QString& table, const QString& column, const QVariant& value)
{
    // The legacy database keeps some yes/no flags in whole-number fields, with -1 for yes; every
    // rule here asks for 1.
    const int type = value.typeId();
    // legacyValue has turned whole numbers into 64-bit integers by now, so a legacy -1 becomes 1
    // and 0 stays 0. A flag of another type goes through unchanged.
    if (column.compare(QLatin1String("Faktureres"), Qt::CaseInsensitive) == 0
        && (type == QMetaType::LongLong || type == QMetaType::Int))
        return value.toLongLong() != 0 ? 1 : 0;
    const bool linje = table.compare(QLatin1String("ServiceMateriell"), Qt::CaseInsensitive) == 0
                       || table.compare(QLatin1String("Leveranse"), Qt::CaseInsensitive) == 0;
    if (!linje || column.compare(QLatin1String("Pris"), Qt::CaseInsensitive) != 0)
        return value;
    bool ok = false;
    const double pris = value.toDouble(&ok);
    return ok ? QVariant(prisAvrundet(pris)) : value;
}

}  // namespace

// Converts a legacy value by its Jet type. False means the type has no conversion here and *out
// was not touched; true can still leave a null in *out, for an invalid date, so the code that
// copies fields tests for null afterwards.
bool legacyValue(int jetType, const QVariant& value, QVariant* out)
{
    switch (jetType) {
    // Jet's yes is -1, and other non-zero numbers count as yes too; the result is 0 or 1.
    case JetType::Boolean:
        *out = value.toDouble() != 0 ? 1 : 0;
        return true;
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long:
        *out = value.toLongLong();
        return true;
    // A Single of 0.1 becomes 0.100000001... as a double; written with seven digits and read back
    // it is 0.1.
    case JetType::Single:
        // A Single holds about seven digits; more would only show the binary fraction.
        *out = QString::number(value.toFloat(), 'g', 7).toDouble();
        return true;
    case JetType::Double:
    case JetType::Currency:
        *out = value.toDouble();
        return true;
    case JetType::DateTime: {
        QDateTime d = value.toDateTime();
        if (!d.isValid()) {
            *out = QVariant();
            return true;
        }
        // Drops the milliseconds: 12:30:15.400 becomes 12:30:15.
        d.setTime(QTime(d.time().hour(), d.time().minute(), d.time().second()));
        *out = d;
        return true;
    }
    case JetType::Text:
    case JetType::Memo: {
        QString s = value.toString();
        // Zero characters are removed, since PostgreSQL does not accept them in a text.
        s.remove(QChar(0));
        *out = s;
        return true;
    }
    // Binary, LongBinary, Guid and Numeric end here, as does a number not in JetType.
    default:
        return false;
    }
}

namespace {

// The login name of the user who runs the import, as the run looks him up afterwards.
QString importingLoginName()
{
    // Falls back on the user's name when no login name was kept. run uses the same function, so
    // the check for clashes and the run look for the same person.
    const LoginState& login = app().login;
    return login.LoginName.isEmpty() ? login.AktivBrukerNavn : login.LoginName;
}

// The login names of the persons the run leaves that are not deleted: the legacy persons where the
// file has any (they replace the database's), else the database's own, and a person for each legacy
// user; and the importing user, who is matched to the one of them the login finds by his name, or
// made when none has it.
QStringList loginClashes(Db& db, LegacyDatabase& legacy, DbError* e)
{
    // One name as spelled: imported when it comes from the legacy file, own for the importing
    // user. Names go in as the importing user, then the persons, then the legacy users, an order
    // the last step needs because it looks for persons already there.
    struct Spelling {
        QString name;
        bool imported;
        bool own = false;
    };
    // Names the login cannot tell apart share a key: letter case, and characters that do not show.
    const auto nbLess = [](const QString& a, const QString& b) { return compareNb(a, b) < 0; };
    std::map<QString, QList<Spelling>, decltype(nbLess)> byKey(nbLess);
    const auto add = [&](const QString& name, bool imported, bool own = false) {
        const QString bare = LoginNavnUtenOmkrets(name);
        if (!bare.isEmpty())
            byKey[bare] << Spelling{name, imported, own};
    };
    add(importingLoginName(), false, true);
    const auto persons = legacy.readTable(QStringLiteral("Person"));
    if (persons && !persons->rows.isEmpty()) {
        for (int r = 0; r < persons->rows.size(); ++r) {
            const QVariant slettet = persons->value(r, QStringLiteral("Slettet"));
            if (!legacyIsNull(slettet) && slettet.toDouble() != 0)
                continue;
            const QVariant login = persons->value(r, QStringLiteral("LoginNavn"));
            if (!legacyIsNull(login))
                add(login.toString(), true);
        }
    } else {
        // Persons of the database remain when the file brings none, because Import deletes the
        // table before it copies rows into it.
        DbRows q = db.query(QStringLiteral("SELECT LoginNavn FROM Person WHERE Slettet = 0"), {}, e);
        if (*e)
            return {};
        while (q.next())
            add(q.value(0).toString(), false);
        // The end of the rows and a lost connection look alike.
        if (q.lastError().isValid()) {
            *e = db.errorOf(q.lastError());
            return {};
        }
    }
    // A legacy user is one person per name as spelled.
    if (const auto rettighet = legacy.readTable(QStringLiteral("rettighet"))) {
        // Ten rows with "Ola" come down to one entry, while "Ola" and "OLA" remain two and can be
        // found as a clash later.
        QSet<QString> brukere;
        for (int r = 0; r < rettighet->rows.size(); ++r) {
            const QVariant bruker = rettighet->value(r, QStringLiteral("brukernavn"));
            if (!legacyIsNull(bruker) && !bruker.toString().isEmpty())
                brukere.insert(bruker.toString());
        }
        // A user who is also a person under the very same login name is that person: the run gives
        // the person his rights.
        for (const QString& b : std::as_const(brukere)) {
            // An exact spelling is required to count as the same person here; a spelling that
            // differs in case is added and shows up as a clash.
            const auto same = byKey.find(LoginNavnUtenOmkrets(b));
            if (same == byKey.end()
                || std::none_of(same->second.cbegin(), same->second.cend(),
                                [&b](const Spelling& s) { return !s.own && s.name == b; }))
                add(b, true);
        }
    }
    QStringList clashes;
    for (const auto& entry : byKey) {
        QList<Spelling> spellings = entry.second;
        const bool imported = std::any_of(spellings.cbegin(), spellings.cend(), [](const Spelling& s) { return s.imported; });
        // The importing user and the one person the login finds by his name are one person; a name
        // the login would not find him by (a tab around it) would leave him a second one.
        const auto own = std::find_if(spellings.cbegin(), spellings.cend(), [](const Spelling& s) { return s.own; });
        if (own != spellings.cend()) {
            const QString ownName = TrimBlanks(own->name);
            const qsizetype matched = std::count_if(spellings.cbegin(), spellings.cend(), [&](const Spelling& s) {
                return !s.own && compareNb(TrimBlanks(s.name), ownName) == 0;
            });
            // With own "ola" and a person "Ola", own is removed and one spelling is left, no
            // clash. With "OLA" there as well, two are left and reported.
            if (matched > 0)
                spellings.removeAt(own - spellings.cbegin());
        }
        // A group needs two spellings and at least one from the legacy file; doubles among the
        // database's own names are let through.
        if (spellings.size() < 2 || !imported)
            continue;
        QStringList quoted;
        for (const Spelling& s : spellings) {
            // A character that does not show (a soft hyphen) is named, or the spellings look alike.
            QString shown;
            // A soft hyphen comes out as <U+00AD>: the code in hexadecimal, filled up to four
            // digits.
            for (const QChar c : s.name)
                shown += c.category() == QChar::Other_Format
                             ? QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper()
                             : QString(c);
            quoted << QLatin1Char('"') + shown + QLatin1Char('"');
        }
        quoted.sort();
        clashes << QStringLiteral("  ") + quoted.join(QStringLiteral(", "));
    }
    return clashes;
}

}  // namespace

// Tells the caller what run would delete and what stands in its way, without changing anything.
// r.pointing lists kept rows that would be left pointing at deleted ones, r.loginClashes the names
// that would be shared. The first error stops the later queries, and the counts gathered up to
// then are returned along with it.
ReplacedRows RowsToReplace(Db& db, LegacyDatabase& legacy, int ownPersonId, DbError* error)
{
    ReplacedRows r;
    DbError e;
    // Rows in all, and rows beyond what a new database is given at its first login.
    auto count = [&](const QString& table, const QString& ownRows, const QVariantList& params, int* rows) {
        const auto legacyRows = legacy.readTable(table);
        // A table the file lacks or has empty is not deleted by Import, so its count stays 0 and
        // nothing of it is called replaced.
        if (e || !legacyRows || legacyRows->rows.isEmpty())
            return;
        // One query gives both numbers: five persons, one of them the importing user, give 5 and
        // 4, and the 4 sets used. coalesce covers an empty table, where sum gives null.
        QSqlQuery q = db.query(QStringLiteral("SELECT count(*), coalesce(sum(CASE WHEN %1 THEN 0 ELSE 1 END), 0) FROM %2")
                                   .arg(ownRows, table),
                               params, &e);
        if (e)
            return;
        if (!q.next()) {
            e = q.lastError().isValid() ? db.errorOf(q.lastError()) : DbError{-1, QStringLiteral("Ingen svar fra basen")};
            return;
        }
        *rows = q.value(0).toInt();
        r.used = r.used || q.value(1).toInt() > 0;
    };
    // Rows named as a new database names them do not make it a used one, though they are counted.
    count(QStringLiteral("Firma"), QStringLiteral("Navn = 'Nytt Firma'"), {}, &r.firma);
    count(QStringLiteral("Kunde"), QStringLiteral("Navn = 'Ny Kunde'"), {}, &r.kunder);
    count(QStringLiteral("Person"), QStringLiteral("ID = ?"), {ownPersonId}, &r.personer);

    // The kept rows that point at a customer or a person the run deletes (the importing user's
    // own row is made again under a new id, so it counts too): sites and deliveries by who
    // installed them too.
    const bool kunder = r.kunder > 0;
    const bool personer = r.personer > 0;
    const QString kunde = QStringLiteral("EXISTS (SELECT 1 FROM Kunde WHERE Kunde.ID = %1)");
    const QString person = QStringLiteral("EXISTS (SELECT 1 FROM Person WHERE Person.ID = %1)");
    struct Pointing {
        QString table;
        QStringList toKunde, toPerson;
    };
    // Per table, the conditions under which a row points at a customer and at a person. Oppdrag is
    // traced to its customer through Anlegg.
    const QList<Pointing> pointing{
        {QStringLiteral("Anlegg"),
         {kunde.arg(QStringLiteral("Anlegg.KundeID"))},
         {person.arg(QStringLiteral("Anlegg.InstallertAVID"))}},
        {QStringLiteral("Oppdrag"),
         {QStringLiteral("EXISTS (SELECT 1 FROM Anlegg INNER JOIN Kunde ON Kunde.ID = Anlegg.KundeID "
                         "WHERE Anlegg.ID = Oppdrag.AnleggsID)")},
         {person.arg(QStringLiteral("Oppdrag.AvtaltTeknikerID")), person.arg(QStringLiteral("Oppdrag.UtførtTeknikerID"))}},
        {QStringLiteral("Leveranse"), {}, {person.arg(QStringLiteral("Leveranse.InstallertAvID"))}},
        {QStringLiteral("Fil"), {kunde.arg(QStringLiteral("Fil.KundeID"))}, {}},
        {QStringLiteral("Melding"), {}, {person.arg(QStringLiteral("Melding.PersonID"))}},
        {QStringLiteral("vaktListe"), {}, {person.arg(QStringLiteral("vaktListe.Vakt")), person.arg(QStringLiteral("vaktListe.Reserve"))}},
        // Contact persons the run keeps, when the file brings customers but no persons.
        {QStringLiteral("Person"), personer ? QStringList() : QStringList{kunde.arg(QStringLiteral("Person.KundeID"))}, {}},
    };
    for (const Pointing& p : pointing) {
        // The conditions are joined with OR, so an Anlegg row that points at both a customer and a
        // person counts once. If neither kind is replaced the list is empty and the table is
        // skipped.
        QStringList conditions;
        if (kunder)
            conditions += p.toKunde;
        if (personer)
            conditions += p.toPerson;
        if (e || conditions.isEmpty())
            continue;
        const int n = db.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                    .arg(p.table, conditions.join(QStringLiteral(" OR "))),
                                {}, &e)
                          .toInt();
        if (n > 0)
            r.pointing << QStringLiteral("  ") + p.table + QStringLiteral(": ") + QString::number(n)
                              + (n == 1 ? QStringLiteral(" rad") : QStringLiteral(" rader"));
    }
    if (!e)
        r.loginClashes = loginClashes(db, legacy, &e);
    if (error)
        *error = e;
    return r;
}

QString PointingRefusal(const ReplacedRows& rows)
{
    return QStringLiteral("Importen ble ikke startet: disse radene i basen viser til kunder eller personer som importen "
                          "sletter, og ville etterpå vise til kunder og personer som ikke finnes, eller til andre fra "
                          "JOX Basen:\r\n")
         + rows.pointing.join(QStringLiteral("\r\n"))
         + QStringLiteral("\r\nImporter til en ny base. Ingenting er endret i basen.");
}

QString LoginClashRefusal(const ReplacedRows& rows)
{
    return QStringLiteral("Importen ble ikke startet: disse loginnavnene ville høre til mer enn én person, for navnene "
                          "skiller seg bare i store og små bokstaver, i mellomrom rundt dem eller i tegn som ikke vises:\r\n")
         + rows.loginClashes.join(QStringLiteral("\r\n"))
         + QStringLiteral("\r\nRett navnene i JOX Basen eller i basen. Ingenting er endret i basen.");
}

QString ReplaceQuestion(const ReplacedRows& rows)
{
    auto line = [](const QString& table, int n, const QString& what) {
        return n == 0 ? QString()
                      : QStringLiteral("  ") + table + QStringLiteral(": ") + QString::number(n)
                            + (n == 1 ? QStringLiteral(" rad") : QStringLiteral(" rader")) + what + QStringLiteral("\r\n");
    };
    return QStringLiteral("Importen sletter det som ligger i disse tabellene fra før, og legger inn radene fra JOX "
                          "Basen i stedet:\r\n")
         + line(QStringLiteral("Firma"), rows.firma, QString()) + line(QStringLiteral("Kunde"), rows.kunder, QString())
         + line(QStringLiteral("Person"), rows.personer, QStringLiteral(" (brukere og kontaktpersoner)"))
         + QStringLiteral("Radene slettes for godt; ingen anlegg, oppdrag eller andre rader i basen viser til dem.\r\n"
                          "\r\nVil du erstatte dem?");
}

LegacyStatistics HentGamleAvdelinger(LegacyDatabase& legacy)
{
    // count(ID) / max(Opprettet) over the rows that pass, as the grid's queries do.
    auto stats = [&](const QString& name, bool onlyActive, const QString& counted, QString* count, QString* latest) {
        // Rows are gone through once for both figures. The count skips a null in the counted
        // field, as SQL's count does, but such a row's date still takes part in the latest.
        int n = 0;
        QDateTime last;
        if (const auto t = legacy.readTable(name)) {
            for (int r = 0; r < t->rows.size(); ++r) {
                if (onlyActive) {
                    const QVariant s = t->value(r, QStringLiteral("slettet"));
                    // A null slettet fails the SQL test slettet = 0, so the row is left out here.
                    if (legacyIsNull(s) || s.toDouble() != 0)
                        continue;
                }
                if (!legacyIsNull(t->value(r, counted)))
                    ++n;
                const QDateTime d = t->value(r, QStringLiteral("Opprettet")).toDateTime();
                if (d.isValid() && (!last.isValid() || d > last))
                    last = d;
            }
        }
        *count = QString::number(n);
        *latest = last.isValid() ? dateText(last) : QStringLiteral("?");
    };
    LegacyStatistics s;
    stats(QStringLiteral("kunde"), true, QStringLiteral("ID"), &s.kunder, &s.sisteKunde);
    stats(QStringLiteral("Produkt"), true, QStringLiteral("ID"), &s.produkter, &s.sisteProdukt);
    // Orders are counted by Opprettet, so one without a creation date is not in the number, and
    // slettet is not looked at.
    stats(QStringLiteral("Oppdrag"), false, QStringLiteral("Opprettet"), &s.servicer, &s.sisteService);
    return s;
}

// Looks for codes that no task uses and for identities used more than once, by working out SQL
// joins in nested loops. ubrukte counts joined rows, flerbrukte counts identities. If one of the
// three tables is missing, the result goes back before tabellerFinnes is set.
KodeSjekk sjekkbasen(LegacyDatabase& legacy)
{
    KodeSjekk k;
    const auto koder = legacy.readTable(QStringLiteral("Koder"));
    const auto bruk = legacy.readTable(QStringLiteral("OppgavenesKoder"));
    const auto objekt = legacy.readTable(QStringLiteral("Objekt"));
    if (!koder || !bruk || !objekt)
        return k;
    k.tabellerFinnes = true;
    auto same = [](const QVariant& a, const QVariant& b) {
        return !legacyIsNull(a) && !legacyIsNull(b) && a.toLongLong() == b.toLongLong();
    };
    for (int r = 0; r < koder->rows.size(); ++r) {
        if (koder->value(r, QStringLiteral("Type")).toDouble() != 1 || legacyIsNull(koder->value(r, QStringLiteral("Type")))
            || !legacyIsNull(koder->value(r, QStringLiteral("utgåttdato"))))
            continue;
        const QVariant id = koder->value(r, QStringLiteral("ID"));
        int objekter = 0;
        // Each match adds 1; a code whose ObjektID names no object gives 0 and drops out, as with
        // an inner join.
        for (int o = 0; o < objekt->rows.size(); ++o)
            objekter += same(objekt->value(o, QStringLiteral("ID")), koder->value(r, QStringLiteral("ObjektID")));
        // The outer join gives one row without task when no task row names the code.
        int utenOppgave = 0;
        bool brukt = false;
        for (int b = 0; b < bruk->rows.size(); ++b)
            if (same(bruk->value(b, QStringLiteral("KodeID")), id)) {
                brukt = true;
                utenOppgave += legacyIsNull(bruk->value(b, QStringLiteral("OppgaveID")));
            }
        // With one matching object, a code no row names adds 1, a code named by two rows with
        // tasks adds 0, and one named by a single row without OppgaveID adds 1.
        k.ubrukte += objekter * (brukt ? utenOppgave : 1);
    }
    QHash<QString, int> perIdent;
    for (int b = 0; b < bruk->rows.size(); ++b) {
        if (legacyIsNull(bruk->value(b, QStringLiteral("OppgaveID"))))
            continue;
        for (int r = 0; r < koder->rows.size(); ++r)
            if (same(bruk->value(b, QStringLiteral("KodeID")), koder->value(r, QStringLiteral("ID")))) {
                const QVariant ident = koder->value(r, QStringLiteral("Ident"));
                // The "=" in front keeps an empty Ident apart from a null one, which gets the
                // empty key. Lower case puts "a1" and "A1" together.
                ++perIdent[legacyIsNull(ident) ? QString() : QStringLiteral("=") + ident.toString().toLower()];
            }
    }
    for (int n : std::as_const(perIdent))
        k.flerbrukte += n > 1;
    return k;
}

LegacyImport::LegacyImport(Db& db, LegacyDatabase& legacy) : m_db(db), m_legacy(legacy) {}

// Gives the database's own spelling of a table name, or an empty text when it has no such table.
// The list is read once and kept.
QString LegacyImport::tableOf(const QString& name)
{
    if (m_tables.isEmpty())
        for (const QString& t : m_db.tables())
            m_tables.insert(t.toLower(), t);
    return m_tables.value(name.toLower());
}

// Gives the column as the database spells it, empty when it has none. The first question for a
// table also fills m_lengths, which textsFit depends on.
QString LegacyImport::columnOf(const QString& table, const QString& field)
{
    auto it = m_columns.find(table);
    if (it == m_columns.end()) {
        QHash<QString, QString> cols;
        QHash<QString, int> lengths;
        for (const ColumnInfo& c : m_db.columns(table)) {
            cols.insert(c.name.toLower(), c.name);
            if (c.kind == ColumnKind::VarChar && c.length > 0)
                lengths.insert(c.name, c.length);
        }
        m_lengths.insert(table, lengths);
        it = m_columns.insert(table, cols);
    }
    return it->value(field.toLower());
}

bool LegacyImport::execInsert(const QString& table, const QStringList& columns, const QVariantList& values,
                              DbError* error)
{
    // The statement's text is the key, so rows with the same columns reuse one prepared query, and
    // a row that lacks a field gets another.
    const QString sql = insertSql(table, columns);
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        QSqlQuery q(m_db.qdb());
        if (!q.prepare(m_db.translate(sql))) {
            if (error)
                *error = m_db.errorOf(q.lastError());
            return false;
        }
        it = m_prepared.insert(sql, q);
    }
    for (int i = 0; i < values.size(); ++i)
        it->bindValue(i, m_db.toDbValue(values[i]));
    if (!it->exec()) {
        if (error) {
            *error = m_db.errorOf(it->lastError());
            // The caller's test is on the error, so a failed insert whose error does not count as
            // one is replaced by the driver's text under code -1.
            if (!error->failed())
                *error = DbError{-1, it->lastError().text()};
        }
        return false;
    }
    return true;
}

bool LegacyImport::textsFit(const QString& table, const QStringList& columns, const QVariantList& values,
                            const QString& row, DbError* error)
{
    // SQLite would keep an over-long text whole and PostgreSQL refuse it without naming it: the
    // import refuses it on both, naming where it is, and the legacy file can be mended.
    columnOf(table, QString());
    // The call above is made for its side effect, filling m_lengths for a table not asked about
    // before.
    const QHash<QString, int>& lengths = m_lengths[table];
    for (int i = 0; i < columns.size(); ++i) {
        // value gives 0 for a column without a limit, which passes. A text of exactly room
        // characters fits; one more is refused.
        const int room = lengths.value(columns[i]);
        if (room <= 0 || values[i].userType() != QMetaType::QString)
            continue;
        const qsizetype length = values[i].toString().size();
        if (length <= room)
            continue;
        if (error)
            *error = DbError{-1, QStringLiteral("Feltet %1 i %2 har %3 tegn; det er plass til %4.")
                                     .arg(columns[i], row)
                                     .arg(length)
                                     .arg(room)};
        return false;
    }
    return true;
}

bool LegacyImport::advanceIdentity(const QString& table, DbError* error)
{
    // Rows written with their own keys leave PostgreSQL's identity behind; SQLite follows by itself.
    if (m_db.engine() != Engine::Postgres)
        return true;
    const QString id = columnOf(table, QStringLiteral("ID"));
    if (id.isEmpty())
        return true;
    // With a highest ID of 57 the next own key becomes 58. The table name goes in quoted, because
    // PostgreSQL parses it as an identifier, and the column name plain, because it is taken
    // literally.
    const DbError e = m_db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), (SELECT max(%1) FROM %2))")
                                      .arg(quoteIdentifier(id), quoteIdentifier(table)),
                                  {quoteIdentifier(table), id})
                          .error();
    if (e && error)
        *error = e;
    return !e;
}

void LegacyImport::forgottenType(const QString& table, const LegacyField& field)
{
    // Once per table and field: a field of such a type would otherwise ask for an OK on every row.
    const QString key = table.toLower() + QLatin1Char('\n') + field.name.toLower();
    if (m_reportedTypes.contains(key))
        return;
    m_reportedTypes.insert(key);
    msgBox(QStringLiteral("2 Her har vi glemt DataType: ") + QString::number(field.type));
}

// The row is counted before onRow is asked, so a stop comes after the row was inserted.
// m_cancelled lets run report a stop and not a failure.
bool LegacyImport::countRow()
{
    ++RowCount;
    if (onRow && !onRow(RowCount, RowTotal)) {
        m_cancelled = true;
        return false;
    }
    return true;
}

// Copies one table row by row, with fields matched by name. False means a failure, described in
// error, or a stop through onRow; in both cases rows may already be written, and run rolls them
// back. True also covers tables that are skipped or empty.
bool LegacyImport::Import(const QString& Tabell, DbError* error)
{
    // The update store, and the rows the program itself owns (the yes/no texts that lists join,
    // the schema's versions), are never taken from the legacy file.
    if (isUpper(Tabell, "LIVEUPDATE") || isUpper(Tabell, "LIVEUPDATEDATA") || isUpper(Tabell, "BOOL")
        || isUpper(Tabell, "SCHEMAVERSION"))
        return true;
    const auto legacy = m_legacy.readTable(Tabell);
    if (!wholeOrRefused(legacy, error))
        return false;
    // An empty legacy table returns before the DELETE below, so it does not wipe the program's
    // rows.
    if (!legacy || legacy->rows.isEmpty())
        return true;
    RowTotal = static_cast<int>(legacy->rows.size());
    const QString table = tableOf(Tabell).isEmpty() ? Tabell : tableOf(Tabell);
    // These three are replaced as a whole; rows of the other tables are added to what is there.
    if (isUpper(Tabell, "FIRMA") || isUpper(Tabell, "KUNDE") || isUpper(Tabell, "PERSON")) {
        if (DbError e = m_db.exec(QStringLiteral("DELETE FROM ") + quoteIdentifier(table))) {
            if (error)
                *error = e;
            return false;
        }
    }
    const bool verdiliste = isUpper(Tabell, "VERDILISTE");
    const bool produkt = isUpper(Tabell, "PRODUKT");
    const bool anlegg = isUpper(Tabell, "ANLEGG");
    const bool userLog = isUpper(Tabell, "USERLOG");
    const bool person = isUpper(Tabell, "PERSON");
    const bool oppdrag = isUpper(Tabell, "OPPDRAG");
    // Log rows from before 1 January 2006 are left out, and so are those without a date.
    const QDate loggStart(2006, 1, 1);
    bool withIds = false;

    const int idField = legacy->fieldIndex(QStringLiteral("ID"));
    int rowNumber = 0;
    for (const QVariantList& row : legacy->rows) {
        ++rowNumber;
        if (userLog) {
            const QVariant opprettet = row.value(legacy->fieldIndex(QStringLiteral("Opprettet")));
            if (legacyIsNull(opprettet) || opprettet.toDateTime().date() < loggStart)
                continue;
        }
        QStringList columns;
        QVariantList values;
        bool rowHasId = false;
        QVariant utføres;
        // Gruppe is set to "Ny" on each product, and the legacy Gruppe is skipped below, or the
        // column would stand twice in the insert.
        if (produkt) {
            columns << columnOf(table, QStringLiteral("Gruppe"));
            values << QStringLiteral("Ny");
        }
        for (int i = 0; i < legacy->fields.size(); ++i) {
            const LegacyField& f = legacy->fields[i];
            const QVariant v = row.value(i);
            // A null is left out of the insert, so the column gets the database's default.
            if (f.isSystem() || legacyIsNull(v))
                continue;
            // Whatever ServiceKontrakt holds, ÅrligSK is written as 0; a null one was passed over
            // above.
            if (anlegg && f.name == QStringLiteral("ServiceKontrakt")) {
                if (const QString c = columnOf(table, QStringLiteral("ÅrligSK")); !c.isEmpty()) {
                    columns << c;
                    values << 0;
                }
                continue;
            }
            if (anlegg && isDroppedSiteField(f.name))
                continue;
            QVariant out;
            if (!legacyValue(f.type, v, &out)) {
                forgottenType(table, f);
                continue;
            }
            if (legacyIsNull(out))
                continue;
            // Login-log rows get keys of their own: the program's log already holds the keys
            // of its own logins, the importing user's among them.
            if (userLog && isUpper(f.name, "ID"))
                continue;
            QString column;
            if (verdiliste && isUpper(f.name, "ID")) {
                // The legacy key of a value-list row is its type code; the row gets a key of its own.
                column = columnOf(table, QStringLiteral("Type"));
                out = v.toString();
            } else {
                if (produkt && isUpper(f.name, "GRUPPE"))
                    continue;
                column = columnOf(table, f.name);
            }
            if (column.isEmpty())
                continue;
            const QString lower = column.toLower();
            // The log keeps its rows but not the passwords written in them.
            if (userLog && f.name == QStringLiteral("Passord") && out.userType() == QMetaType::QString)
                out = QString();
            else if (person && lower == QStringLiteral("passord") && !out.toString().isEmpty()
                     && !IsPasswordHash(out.toString()))
                out = MakePasswordHash(out.toString());  // never kept in clear
            // UtføresTil is skipped here because it is filled from Utføres after the loop; taking
            // both would name the column twice.
            if (oppdrag && lower == QStringLiteral("utførestil"))
                continue;
            if (oppdrag && lower == QStringLiteral("utføres"))
                utføres = out;
            if (lower == QStringLiteral("id"))
                rowHasId = true;
            columns << column;
            values << somLagret(table, column, out);
        }
        if (oppdrag && utføres.isValid()) {
            if (const QString c = columnOf(table, QStringLiteral("UtføresTil")); !c.isEmpty()) {
                columns << c;
                values << utføres;
            }
        }
        if (columns.isEmpty())
            continue;
        // Names the row for an error message, by its ID if it has one and otherwise by its number,
        // counted from 1 with skipped log rows included.
        const QString where = QStringLiteral("tabellen ") + table
            + (idField >= 0 && !legacyIsNull(row.value(idField))
                   ? QStringLiteral(", raden med ID ") + row.value(idField).toString()
                   : QStringLiteral(", rad nr. ") + QString::number(rowNumber));
        if (!textsFit(table, columns, values, where, error) || !execInsert(table, columns, values, error))
            return false;
        ++m_copied;
        withIds = withIds || rowHasId;
        if (!countRow())
            return false;
    }
    // Needed if a row brought its own key; otherwise the sequence supplied the keys and is already
    // right.
    return !withIds || advanceIdentity(table, error);
}

// Turns the rights table into persons: rows are sorted by user, each name is matched to a person
// or made one, and the rights of each row are set on that person. It has to run after Person is
// copied, which would delete persons made before.
bool LegacyImport::HentBrukere(DbError* error)
{
    const auto t = m_legacy.readTable(QStringLiteral("rettighet"));
    if (!wholeOrRefused(t, error))
        return false;
    if (!t)
        return true;
    const int iNavn = t->fieldIndex(QStringLiteral("brukernavn"));
    const int iTabell = t->fieldIndex(QStringLiteral("Tabell"));
    const int iEndre = t->fieldIndex(QStringLiteral("Endre"));
    // The order is sorted, not the rows, so r + 1 remains the row's number in the legacy table for
    // the messages.
    QList<int> order;
    for (int r = 0; r < t->rows.size(); ++r)
        order << r;
    auto navn = [&](int r) { return t->rows[r].value(iNavn).toString(); };
    // Jet orders without regard to case; equal names in any case stay together.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // "ola", "OLA", "ola" become OLA, ola, ola: exact duplicates come to lie side by side,
        // which the comparison with forrige relies on. Without the second test they could be three
        // groups.
        const int c = navn(a).compare(navn(b), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : navn(a) < navn(b);
    });
    const QString aktiv = app().login.AktivBrukerNavn;
    const QString personTable = tableOf(QStringLiteral("Person"));
    const QStringList nameColumns{columnOf(personTable, QStringLiteral("LoginNavn")),
                                  columnOf(personTable, QStringLiteral("Navn"))};
    QString forrige;
    qint64 id = 0;
    for (int r : order) {
        const QString bruker = navn(r);
        if (bruker.isEmpty())
            continue;  // rights of no user
        if (bruker != forrige) {
            forrige = bruker;
            // A person of the copied Person table whom the login finds by this name is this user.
            DbError e;
            const LoginPerson person = findLoginPerson(bruker, m_db, &e);
            if (e) {
                if (error)
                    *error = e;
                return false;
            }
            id = person.id;
        }
        // 0 means the login finds no person by this name. The new ID stays in id for the user's
        // remaining rows, so the person is made once.
        if (id == 0) {
            if (!textsFit(personTable, nameColumns, {bruker, bruker},
                          QStringLiteral("tabellen rettighet, rad nr. ") + QString::number(r + 1), error))
                return false;
            DbError e;
            id = m_db.insertAndGetId(
                QStringLiteral("INSERT INTO Person (PersonType, Navn, LoginNavn, Opprettet, Endret, Opprettet_AV, "
                               "Endret_Av, BrukPassord, Passord) VALUES ('B', ?, ?, getdate(), getdate(), ?, ?, ?, ?)"),
                {bruker, bruker, aktiv, aktiv, 0, QVariant()}, &e);
            if (id <= 0) {
                if (error)
                    *error = e;
                return false;
            }
            ++m_copied;
        }
        const QString tabell = t->rows[r].value(iTabell).toString();
        // The table's "see" right, and its "change" right when the row allows changes.
        QStringList rights;
        // A row with Endre 0 gives the seeing right alone; one with Endre set gives both. Rights
        // are set to 1 here and not taken away.
        for (const RightInfo& info : rightsTable())
            if (info.legacyTable && tabell == QString::fromUtf8(info.legacyTable)
                && (!info.legacyChange || t->rows[r].value(iEndre).toDouble() != 0))
                rights << QString::fromUtf8(info.column) + QStringLiteral(" = 1");
        // No right goes with this row. Names on the ignored list pass in silence, others are shown
        // to the user, and the import goes on either way.
        if (rights.isEmpty()) {
            bool ignored = false;
            for (const char* n : kIgnoredRightTables)
                ignored = ignored || tabell == QString::fromUtf8(n);
            if (!ignored)
                msgBox(QStringLiteral("Her har vi glemt: ") + tabell);
            continue;
        }
        if (DbError e = m_db.exec(QStringLiteral("UPDATE Person SET ") + rights.join(QStringLiteral(", "))
                                      + QStringLiteral(" WHERE ID = ?"),
                                  {id})) {
            if (error)
                *error = e;
            return false;
        }
    }
    return true;
}

// Inserts one legacy row under the rules of kind. Gives the new ID; 0 when no field had a place,
// or when a FellesRecord went in, as no ID is fetched for it; -1 on failure. Callers must
// therefore test for below 0, not for 0.
qint64 LegacyImport::insertRecord(Inserter kind, const LegacyTable& legacy, int row, const QString& Tabell,
                                  int avdeling, bool OldID, DbError* error)
{
    const QString table = tableOf(Tabell).isEmpty() ? Tabell : tableOf(Tabell);
    const bool record = kind == Inserter::Record;
    const bool felles = kind == Inserter::FellesRecord;
    QStringList columns;
    QVariantList values;
    auto add = [&](const QString& column, const QVariant& value) {
        columns << column;
        values << value;
    };
    auto text = [](const QVariant& v) {
        QVariant out;
        legacyValue(JetType::Text, v, &out);
        return out;
    };
    for (int i = 0; i < legacy.fields.size(); ++i) {
        const LegacyField& f = legacy.fields[i];
        const QVariant v = legacy.rows[row].value(i);
        const QString column = columnOf(table, f.name);
        if (column.isEmpty()) {
            // A legacy ArbeidsBetegnelse without a column of that name becomes Navn, and an empty
            // one "Ukjent". Other unknown fields are dropped.
            if (record && isUpper(Tabell, "ARBEIDSMAPPE") && isUpper(f.name, "ARBEIDSBETEGNELSE")
                && !columnOf(table, QStringLiteral("Navn")).isEmpty())
                add(columnOf(table, QStringLiteral("Navn")),
                    legacyIsNull(v) || v.toString().isEmpty() ? QStringLiteral("Ukjent") : text(v));
            continue;
        }
        if (f.isSystem())
            continue;
        // With OldID on, the old key is written after the loop from the legacy ID, and the field
        // itself must not fill the same column. A Record drops it in either case.
        if (isUpper(f.name, "OLDID") && (record || OldID))
            continue;
        // Stands before the null test below, because a null or blank Type has to become "Strek"
        // instead of being left out.
        if (record && isUpper(Tabell, "KODELABEL") && isUpper(f.name, "TYPE")) {
            add(column, legacyIsNull(v) || v.toString().trimmed().isEmpty() ? QVariant(QStringLiteral("Strek")) : text(v));
            continue;
        }
        if (isUpper(f.name, "ID")) {
            // The value list's legacy key is its type code; other tables give the row a key of their own.
            if (felles && isUpper(Tabell, "VERDILISTE") && !legacyIsNull(v)
                && !columnOf(table, QStringLiteral("Type")).isEmpty())
                add(columnOf(table, QStringLiteral("Type")), v.toString());
            continue;
        }
        if (legacyIsNull(v))
            continue;
        // A given department replaces the row's own; -1 leaves it as it is. A null one was passed
        // over above and stays unset.
        if (record && avdeling >= 0 && isInteger(f.type) && isUpper(f.name, "AVDELINGSID")) {
            add(column, avdeling);
            continue;
        }
        QVariant out;
        if (!legacyValue(f.type, v, &out)) {
            forgottenType(table, f);
            continue;
        }
        if (!legacyIsNull(out))
            add(column, somLagret(table, column, out));
    }
    // The new key can differ from the legacy one, so the latter is kept in Oldid where the table
    // has that column.
    if (OldID && !felles) {
        const QString oldId = columnOf(table, QStringLiteral("Oldid"));
        const QVariant id = legacy.value(row, QStringLiteral("ID"));
        if (!oldId.isEmpty() && !legacyIsNull(id))
            add(oldId, id.toLongLong());
    }
    if (columns.isEmpty())
        return 0;  // nothing of the row has a place here
    const QVariant legacyId = legacy.value(row, QStringLiteral("ID"));
    const QString where = QStringLiteral("tabellen ") + table
        + (!legacyIsNull(legacyId) ? QStringLiteral(", raden med ID ") + legacyId.toString()
                                   : QStringLiteral(", rad nr. ") + QString::number(row + 1));
    if (!textsFit(table, columns, values, where, error))
        return -1;
    if (felles)
        return execInsert(table, columns, values, error) ? 0 : -1;
    DbError e;
    const qint64 id = m_db.insertAndGetId(insertSql(table, columns), values, &e);
    if (id < 0 && error)
        *error = e;
    return id;
}

qint64 LegacyImport::ImporterRecord(const LegacyTable& legacy, int row, const QString& Tabell, int avdeling,
                                    bool OldID, DbError* error)
{
    return insertRecord(Inserter::Record, legacy, row, Tabell, avdeling, OldID, error);
}

qint64 LegacyImport::ImporterUnderRecord(const LegacyTable& legacy, int row, const QString& Tabell, bool OldID,
                                         DbError* error)
{
    return insertRecord(Inserter::UnderRecord, legacy, row, Tabell, -1, OldID, error);
}

bool LegacyImport::ImporterFellesRecord(const LegacyTable& legacy, int row, const QString& Tabell, DbError* error)
{
    return insertRecord(Inserter::FellesRecord, legacy, row, Tabell, -1, false, error) >= 0;
}

// Copies one legacy table into its target if the target is empty; a missing legacy table, a
// missing target and a filled target count as success with nothing done. It opens no transaction,
// so undoing a stop or a failure halfway is the caller's matter.
bool LegacyImport::perTableImport(const QString& caption, const QString& legacyTable, const QString& target,
                                  Inserter kind, DbError* error)
{
    if (onTable)
        onTable(caption);
    RowCount = 0;
    const auto legacy = m_legacy.readTable(legacyTable);
    if (!wholeOrRefused(legacy, error))
        return false;
    if (!legacy)
        return true;
    RowTotal = static_cast<int>(legacy->rows.size());
    const QString table = tableOf(target);
    if (table.isEmpty())
        return true;
    // Only into an empty table.
    if (m_db.scalar(QStringLiteral("SELECT count(*) FROM ") + quoteIdentifier(table)).toInt() > 0)
        return true;
    for (int r = 0; r < legacy->rows.size(); ++r) {
        const qint64 id = kind == Inserter::UnderRecord
                              ? ImporterUnderRecord(*legacy, r, target, true, error)
                              : (ImporterFellesRecord(*legacy, r, target, error) ? 0 : -1);
        if (id < 0)
            return false;
        if (!countRow())
            return false;
    }
    return true;
}

bool LegacyImport::ImportLeverandører(DbError* error)
{
    return perTableImport(QStringLiteral("Leverandører"), QStringLiteral("Leverandør"), QStringLiteral("Leverandør"),
                          Inserter::UnderRecord, error);
}

bool LegacyImport::ImportPostSteder(DbError* error)
{
    return perTableImport(QStringLiteral("PostSteder"), QStringLiteral("Poststed"), QStringLiteral("PostSted"),
                          Inserter::FellesRecord, error);
}

bool LegacyImport::ImportVerdiliste(DbError* error)
{
    return perTableImport(QStringLiteral("VerdiListe"), QStringLiteral("Verdiliste"), QStringLiteral("Verdiliste"),
                          Inserter::FellesRecord, error);
}

// Runs the whole import in one transaction: the tables, then the users, then the importing user as
// Supervisor. On a failure or a stop the changes are rolled back, and m_step tells where it
// happened.
LegacyImport::Outcome LegacyImport::run(DbError* error)
{
    AppState& a = app();
    if (!hasRight(Right::Supervisor))
        return Outcome::NotAllowed;
    m_cancelled = false;
    m_copied = 0;
    m_step.clear();
    // The copy of Person takes the user's own row away; the row made again keeps its password.
    const QString loginName = importingLoginName();
    QVariant ownPassword, ownBrukPassord = 0;
    bool hadOwnRow = false;
    {
        // Read before the copy, which can delete this row. hadOwnRow stays false if the login has
        // no row, and then no password is written over a found person.
        QSqlQuery q = m_db.query(QStringLiteral("SELECT Passord, BrukPassord FROM Person WHERE ID = ?"),
                                 {a.login.AktivBrukerID});
        if (q.next()) {
            hadOwnRow = true;
            ownPassword = q.value(0);
            ownBrukPassord = q.value(1).isNull() ? 0 : q.value(1).toInt();
        }
    }
    if (!m_db.transaction()) {
        if (error)
            *error = m_db.lastError();
        return Outcome::Failed;
    }
    auto undo = [&] {
        m_db.rollback();
        m_prepared.clear();  // after the rollback: PostgreSQL refuses even to free them in a failed transaction
        m_db.forgetColumnCache();
        return m_cancelled ? Outcome::Cancelled : Outcome::Failed;
    };
    DbError e;
    // Goes by the database's tables, not the file's, so a legacy table without a counterpart is
    // not read here.
    for (const QString& table : m_db.tables()) {
        if (onTable)
            onTable(table);
        m_step = QStringLiteral("i tabellen ") + table;
        RowCount = 0;
        if (!Import(table, &e)) {
            if (error)
                *error = e;
            return undo();
        }
    }
    m_prepared.clear();
    m_step = QStringLiteral("ved brukerne og deres rettigheter (tabellen rettighet)");
    if (!HentBrukere(&e)) {
        if (error)
            *error = e;
        return undo();
    }

    if (m_copied == 0) {
        // A file with none of the program's tables, or only empty ones: nothing to bring over,
        // and the logged-in user is left as he was.
        m_db.rollback();
        m_prepared.clear();
        m_db.forgetColumnCache();
        return Outcome::NothingFound;
    }
    m_step = QStringLiteral("da den innloggede brukeren ble gjort til Supervisor");
    // The person his next login finds: not a deleted one, whatever the letter case or blanks.
    qint64 ownId = findLoginPerson(loginName, m_db, &e).id;
    if (!e) {
        if (ownId > 0) {
            // The found person becomes Supervisor, or the import could leave its user without the
            // right to run it.
            e = m_db.exec(QStringLiteral("UPDATE Person SET Supervisor = 1 WHERE ID = ?"), {ownId});
            // The legacy user who is the importing user logs in as before.
            if (!e && hadOwnRow)
                e = m_db.exec(QStringLiteral("UPDATE Person SET Passord = ?, BrukPassord = ? WHERE ID = ?"),
                              {ownPassword, ownBrukPassord, ownId});
        } else {
            // No person has the name: a new one gets the rights of a first user. ones has a "1"
            // for each name in rights, so columns and values match in number.
            const QStringList rights = firstUserRights();
            QStringList ones;
            for (int i = 0; i < rights.size(); ++i)
                ones << QStringLiteral("1");
            ownId = m_db.insertAndGetId(
                QStringLiteral("INSERT INTO Person (PersonType, Navn, LoginNavn, %1, BrukPassord, Passord) "
                               "VALUES ('B', ?, ?, %2, ?, ?)")
                    .arg(rights.join(QStringLiteral(", ")), ones.join(QStringLiteral(", "))),
                {a.login.AktivBrukerNavn, loginName, ownBrukPassord,
                 ownPassword.isNull() ? QVariant(QString()) : ownPassword},
                &e);
        }
    }
    if (e) {
        if (error)
            *error = e;
        return undo();
    }
    m_step = QStringLiteral("da endringene ble lagret");
    if (!m_db.commit()) {
        if (error)
            *error = m_db.lastError();
        return undo();
    }
    m_db.forgetColumnCache();
    // Rights are read again under the ID found or made above, which may differ from the one the
    // user logged in with.
    HentRettigheter(static_cast<int>(ownId));
    return Outcome::Done;
}

}  // namespace vyra
