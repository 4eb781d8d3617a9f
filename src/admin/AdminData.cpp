/*
 * Reads and writes the firm's administration data: persons and rights profiles, post codes, order
 * types, customer groups, the login log and a few supervisor fixes. All of it goes through the one
 * database handle of the application. Changes that must hold together run inside inTransaction,
 * which commits or rolls back and reports the error; single statements mostly go through
 * ExecuteSql or InsertAndGetId. The checks for an existing or used name are separate calls that
 * the writing functions do not make themselves, so a caller asks first and writes afterwards.
 * Functions that change rows other views may show send a change notice once the commit has
 * succeeded.
 */
#include "admin/AdminData.h"

#include "core/ChangeNotice.h"
#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "core/ui/Messages.h"
#include "customers/ServiceMateriell.h"
#include "output/PageModel.h"
#include "output/PrintRoutines.h"
#include "people/PersonData.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <utility>
#include <QSqlQuery>

namespace vyra {

namespace {

Db& db() { return app().db(); }

// Runs the statements in one transaction; on a failure everything is undone and the error box
// names module and procedure.
bool inTransaction(const QString& module, const QString& procedure,
                   const std::function<DbError(QString* failedSql)>& work)
{
    DbError e;
    // Holds the statement being tried, for the error box. It starts as BEGIN, work overwrites it
    // through the pointer before each of its own statements, and it becomes COMMIT at the end, so
    // a failure is reported with the SQL that caused it.
    QString sql = QStringLiteral("BEGIN");
    if (db().transaction()) {
        e = work(&sql);
        if (!e) {
            sql = QStringLiteral("COMMIT");
            if (db().commit())
                return true;
            // Fetched before the rollback below, so that the reported error is the one from the
            // commit.
            e = db().lastError();
        }
        // Reached both when work returned an error and when the commit failed; a transaction that
        // never began skips it.
        db().rollback();
    } else {
        e = db().lastError();
    }
    ReportSqlError(e, sql, module, procedure);
    return false;
}

// Tells the user about the missing right itself, so callers just return false without a message of
// their own.
bool erSupervisor()
{
    if (hasRight(Right::Supervisor))
        return true;
    msgBox(QStringLiteral("Du har ikke rettighet til dette. Det krever SuperVisor!"), MsgButtons::Ok,
           MsgIcon::Information);
    return false;
}

// Collects the first column of the result. A query that failed is not active and next() returns
// false on it, so the caller gets the same empty list as for a table without rows.
QStringList stringColumn(const QString& sql, const QVariantList& params = {})
{
    QStringList r;
    QSqlQuery q = db().query(sql, params);
    while (q.next())
        r << q.value(0).toString();
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rights boxes

const QList<RettighetBoks>& rettighetBokser()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid and the table is walked and sorted once.
    static const QList<RettighetBoks> boxes = [] {
        QList<RettighetBoks> r;
        for (const RightInfo& info : rightsTable())
            if (info.box >= 0)
                r << RettighetBoks{info.box, QString::fromUtf8(info.caption), QString::fromUtf8(info.column),
                                   QString::fromUtf8(info.group)};
        std::sort(r.begin(), r.end(), [](const RettighetBoks& a, const RettighetBoks& b) { return a.index < b.index; });
        return r;
    }();
    return boxes;
}

// Returns the spelling from the rights table, not the caller's text. That matters because giProfil
// puts the result straight into an UPDATE statement, where a column name cannot be a bound
// parameter.
QString rettighetKolonne(const QString& name)
{
    for (const RettighetBoks& b : rettighetBokser())
        if (b.column.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return b.column;
    return {};
}

// ---------------------------------------------------------------------------------------------
// Persons

QString personListeSql()
{
    // coalesce sorts persons without a name as the empty text on both databases, and the ID keeps
    // persons with equal names in a fixed order.
    return QStringLiteral("SELECT ID AS \"Id\", Navn AS \"Navn\", LoginNavn AS \"Loginnavn\" FROM Person "
                          "WHERE Slettet = 0 AND PersonType = ? ORDER BY coalesce(Navn, '') COLLATE nb, ID");
}

namespace {

// A count that guards a change: a failed read is shown and counts as a hit, so that nothing is
// written on a guess.
bool teltFinnes(const QString& sql, const QVariantList& verdier, const QString& prosedyre)
{
    const DbValue n = db().scalar(sql, verdier);
    if (n.failed()) {
        ReportSqlError(n.error(), sql, QStringLiteral("Rettigheter"), prosedyre);
        return true;
    }
    return n.toInt() > 0;
}

}  // namespace

bool loginNavnOpptatt(const QString& loginNavn, int currentId)
{
    // The condition is true when the name is free, so the CASE turns it round: free gives 0 and
    // the function answers false. A condition that comes out as null falls into ELSE, gives 1 and
    // counts as taken, as does a failed read.
    const SaveCondition ledig = loginNavnLedigBetingelse(loginNavn, currentId, true);
    return teltFinnes(QStringLiteral("SELECT CASE WHEN ") + ledig.sql + QStringLiteral(" THEN 0 ELSE 1 END"), ledig.values,
                      QStringLiteral("LoginNavn"));
}

int lagNyPerson(const QString& navn, const QString& personType)
{
    DbError e;
    const qint64 id =
        db().insertAndGetId(QStringLiteral("INSERT INTO Person (Navn, PersonType) VALUES (?, ?)"), {navn, personType}, &e);
    // The condition of the ?: is the whole of "e || id <= 0", so an error and a missing ID both
    // give 0.
    return e || id <= 0 ? 0 : int(id);
}

// ---------------------------------------------------------------------------------------------
// Profiles

QStringList profilNavn()
{
    return stringColumn(QStringLiteral("SELECT DISTINCT Navn FROM Profil ORDER BY Navn"));
}

bool profilFinnes(const QString& navn)
{
    return teltFinnes(QStringLiteral("SELECT count(*) FROM Profil WHERE Navn = ?"), {navn}, QStringLiteral("Profil"));
}

bool lagreProfil(const QString& navn, const QList<QPair<QString, int>>& verdier)
{
    // Each row is its own statement without a surrounding transaction, and the loop goes on after
    // a failure, so one refused row does not stop the rest. Rows already stored under the name are
    // not removed here.
    bool ok = true;
    for (const auto& [felt, verdi] : verdier)
        if (ExecuteSql(QStringLiteral("INSERT INTO Profil (Navn, FeltNavn, Verdi) VALUES (?, ?, ?)"), {navn, felt, verdi},
                       QStringLiteral("FrmRettighet"), QStringLiteral("LagreProfil"))
            != 0)
            ok = false;
    return ok;
}

bool giProfil(const QString& navn, int personId)
{
    // The profile is read completely into this list, and the inner block ends the query before the
    // transaction begins. A profile with no usable rows leaves the list empty; the transaction
    // then commits without an update and the result is true.
    QList<QPair<QString, int>> verdier;
    {
        QSqlQuery q = db().query(QStringLiteral("SELECT FeltNavn, Verdi FROM Profil WHERE Navn = ?"), {navn});
        while (q.next()) {
            // The column comes from our own list, never from the row: a row may name anything.
            const QString column = rettighetKolonne(q.value(0).toString());
            if (!column.isEmpty())
                verdier.append({column, q.value(1).toInt() == 1 ? 1 : 0});
        }
    }
    return inTransaction(QStringLiteral("FrmRettighet"), QStringLiteral("Lagre Ny Profil på Ansatt"),
                         [&](QString* sql) -> DbError {
                             // One UPDATE per column, all for the same person. If a column occurs
                             // twice in the profile, the row read last decides. An error leaves
                             // the loop at once, and inTransaction undoes the columns already
                             // written.
                             for (const auto& [column, verdi] : verdier) {
                                 *sql = QStringLiteral("UPDATE Person SET %1 = ? WHERE ID = ?").arg(column);
                                 if (DbError e = db().exec(*sql, {verdi, personId}))
                                     return e;
                             }
                             return {};
                         });
}

int slettProfil(const QString& navn)
{
    return ExecuteSql(QStringLiteral("DELETE FROM Profil WHERE Navn = ?"), {navn}, QStringLiteral("frmRettighet"),
                      QStringLiteral("Slette Profil"));
}

// ---------------------------------------------------------------------------------------------
// Post codes

QString fraWindows1252(const QByteArray& bytes)
{
    // 0x80..0x9F differ from Latin-1; 0 marks the five bytes the code page leaves undefined.
    static const char16_t high[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
                                      0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    // Every byte becomes exactly one character. Bytes outside 0x80..0x9F have the same number in
    // Unicode and are copied; the others go through the table. Byte 0x85 takes entry 5 and becomes
    // 0x2026, while byte 0x81 finds 0 in entry 1 and becomes the replacement character 0xFFFD.
    QString r;
    r.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0)
            r.append(QChar(high[b - 0x80] ? high[b - 0x80] : char16_t(0xFFFD)));
        else
            r.append(QChar(char16_t(b)));
    }
    return r;
}

QString postnummerTekst(QByteArray bytes)
{
    // A DOS end-of-file mark ends the text.
    if (const qsizetype slutt = bytes.indexOf('\x1a'); slutt >= 0)
        bytes.truncate(slutt);
    // The byte-order mark settles the encoding, so no guessing follows. Its three bytes are
    // dropped because the importer expects the text to begin with the quote of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // Letters outside ASCII in Windows-1252 are single bytes that almost never form valid UTF-8, so a
    // file that decodes as UTF-8 and holds such letters was written as UTF-8.
    bool ascii = true;
    for (const char c : std::as_const(bytes))
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII reads the same either way and goes straight to the Windows-1252 conversion.
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder does its work when the result is turned into a QString, so this must be a
        // QString and must come before hasError(); with auto the error state would be asked before
        // anything was decoded.
        const QString t = utf8(bytes);
        if (!utf8.hasError())
            return t;
    }
    return fraWindows1252(bytes);
}

PostnummerResultat ImporterPostnummer(const QString& path, const std::function<void(int)>& progress)
{
    PostnummerResultat r;
    QFile file(path);
    // The file name must match, letter case ignored, and the folder does not matter. The open
    // comes last in the condition, so a file with another name is never opened.
    if (path.isEmpty() || QFileInfo(path).fileName().compare(QLatin1String("POSTNRSS.TXT"), Qt::CaseInsensitive) != 0
        || !file.open(QIODevice::ReadOnly)) {
        r.melding = QStringLiteral("Fant ikke, eller kunne ikke åpne: ") + path;
        return r;
    }
    QStringList lines = postnummerTekst(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    // The file ends with a line break; what follows the last one is no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The text was split at line feeds only, so lines from a Windows file still carry a carriage
    // return here.
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    const QString first = lines.value(0);
    // Checks the start of the file before any line is parsed: quote, four characters, quote,
    // semicolon. value(0) gives an empty text when there are no lines, and the length test comes
    // first, so an empty file ends here instead of indexing past the end.
    if (first.size() < 7 || first[0] != QLatin1Char('"') || first[5] != QLatin1Char('"') || first[6] != QLatin1Char(';')) {
        r.melding = path + QStringLiteral(" er ikke av riktig type!");
        return r;
    }

    // The whole file is read before anything is written, so a bad line changes nothing.
    const auto kolonne = db().column(QStringLiteral("PostSted"), QStringLiteral("PostSted"));
    // The limit follows the real column when the database reports a positive length, else 50.
    // Checking it while parsing gives the user a line number instead of a database error in the
    // middle of the import.
    const int maksSted = kolonne && kolonne->length > 0 ? kolonne->length : 50;
    QList<QPair<QString, QString>> codes;
    QHash<QString, bool> seen;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const QString code = l.mid(1, 4);
        // The place name starts at index 8, after its opening quote, so the search begins there.
        // In "0150";"OSLO"; the semicolon is found at 13, and mid(8, 13 - 9) takes the four
        // letters without the closing quote. A shorter line gets -1.
        const int semi = l.size() >= 9 ? l.indexOf(QLatin1Char(';'), 8) : -1;
        bool digits = code.size() == 4;
        for (const QChar c : code)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Fills the shared result and returns a copy, so that a bad line can leave the import with
        // a single return. The line's own text is added after arg(), so a percent sign in it is
        // not taken for a placeholder.
        const auto feil = [&](const QString& hva) {
            r.feilLinje = i + 1;
            r.melding = QStringLiteral("Greide ikke Oppdatere PostNummer\r\n") + hva.arg(i + 1) + l.left(60);
            return r;
        };
        const bool form = digits && l.size() >= 8 && l[0] == QLatin1Char('"') && l[5] == QLatin1Char('"')
                       && l[6] == QLatin1Char(';');
        // A line that is right up to its eighth character but has no semicolon after the place
        // gets its own message; other malformed lines get the general one below.
        if (form && semi < 0)
            return feil(QStringLiteral("Linje %1 mangler \";\" etter stedet: "));
        // A semicolon at 8 would make the length in mid() -1, which means the rest of the line, so
        // 9 is the least that is accepted. At 9 the place is empty, and that is allowed.
        if (!form || semi < 9)
            return feil(QStringLiteral("Feil i linje %1: "));
        const QString sted = l.mid(8, semi - 9);
        if (sted.size() > maksSted)
            return feil(QStringLiteral("Stedet i linje %1 er lengre enn ") + QString::number(maksSted)
                        + QStringLiteral(" tegn: "));
        // Comes after the checks, so a malformed repeat of a known code still stops the import,
        // while a well-formed one is passed over.
        if (seen.contains(code))
            continue;
        seen.insert(code, true);
        codes.append({code, sted});
    }

    // Several rows a statement: one round trip per row would make a large file slow on a server.
    constexpr int kRowsPerInsert = 200;
    // The old codes are deleted in the same transaction that inserts the new ones, so a failed
    // insert brings the old ones back.
    const bool ok = inTransaction(QStringLiteral("Rettigheter"), QStringLiteral("Slett Postnummer"),
                                  [&](QString* sql) -> DbError {
                                      *sql = QStringLiteral("DELETE FROM PostSted");
                                      if (DbError e = db().exec(*sql))
                                          return e;
                                      for (int start = 0; start < codes.size(); start += kRowsPerInsert) {
                                          // The last batch takes what is left: 450 codes go in as
                                          // 200, 200 and 50. Each row adds two parameters, so a
                                          // statement binds at most 400 values.
                                          const int n = std::min<int>(kRowsPerInsert, codes.size() - start);
                                          QStringList rows;
                                          QVariantList params;
                                          for (int k = start; k < start + n; ++k) {
                                              rows << QStringLiteral("(?, ?)");
                                              params << codes[k].first << codes[k].second;
                                          }
                                          *sql = QStringLiteral("INSERT INTO PostSted (PostNummer, PostSted) VALUES ")
                                              + rows.join(QStringLiteral(", "));
                                          if (DbError e = db().exec(*sql, params))
                                              return e;
                                          // Called after the batch is written but before the
                                          // commit, so the counts may still be undone. They arrive
                                          // in bursts: the first 200 rows give 10, 20 and so on up
                                          // to 200.
                                          if (progress)
                                              for (int k = start + 1; k <= start + n; ++k)
                                                  if (k % 10 == 0)
                                                      progress(k);
                                      }
                                      return {};
                                  });
    // The error box has been shown by inTransaction. feilLinje stays 0 here, which tells a
    // database failure from a malformed line.
    if (!ok) {
        r.melding = QStringLiteral("Greide ikke Oppdatere PostNummer");
        return r;
    }
    r.ok = true;
    r.antall = int(codes.size());
    r.melding = QStringLiteral("Postnummer ferdig Importert!");
    return r;
}

// ---------------------------------------------------------------------------------------------
// Order types

QString rensTekst(const QString& text)
{
    // Works on a copy, since replace() changes the string it is called on.
    return QString(text).replace(QLatin1Char('|'), QLatin1Char('-'));
}

QString oppdragsTypeSql()
{
    // The inner joins turn each flag into its text from Bool. A type with a flag value that has no
    // row in Bool, null included, drops out of the list.
    return QStringLiteral(
        "SELECT t.ID AS \"ID\", t.Tekst AS \"Tekst\", b1.Tekst AS \"Garanti\", b2.Tekst AS \"Service\", "
        "b3.Tekst AS \"Ledig\", b4.Tekst AS \"Faktureres\" FROM OppdragsType t "
        "INNER JOIN Bool b1 ON b1.Verdi = t.Garanti INNER JOIN Bool b2 ON b2.Verdi = t.Service "
        "INNER JOIN Bool b3 ON b3.Verdi = t.Ledig INNER JOIN Bool b4 ON b4.Verdi = t.Faktureres "
        "ORDER BY t.Tekst COLLATE nb, t.ID");
}

bool oppdragsTypeFinnes(const QString& tekst, int unntatt)
{
    // The type being edited is passed as unntatt so that it does not collide with itself. A count
    // that could not be read answers true, as if the text were taken.
    return teltFinnes(QStringLiteral("SELECT count(*) FROM OppdragsType WHERE ")
                          + oppdragsTypeTreff(QStringLiteral("Tekst"), QStringLiteral("?")) + QStringLiteral(" AND ID <> ?"),
                      {tekst, unntatt}, QStringLiteral("OppdragsType"));
}

int oppdragsTypeMaksLengde()
{
    // The text is stored in both columns, so the shorter one decides, and never more than 50:
    // lengths of 30 and 40 give 30. A column whose length is not known leaves the limit as it is.
    int lengde = 50;
    for (const auto& [tabell, kolonne] : {std::pair{"Oppdrag", "OppdragsType"}, std::pair{"OppdragsType", "Tekst"}})
        if (const auto c = db().column(QString::fromLatin1(tabell), QString::fromLatin1(kolonne)); c && c->length > 0)
            lengde = std::min(lengde, c->length);
    return lengde;
}

int lagOppdragsType(const QString& tekst)
{
    return InsertAndGetId(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES (?, 1)"), {tekst},
                          QStringLiteral("Oppdragstype"));
}

bool endreOppdragsTypeTekst(int id, const QString& ny)
{
    const bool ok = inTransaction(QStringLiteral("Rettigheter"), QStringLiteral("Endre OppdragsType"),
                         [&](QString* sql) -> DbError {
                             // The rename takes the row only while it still holds the text read:
                             // another workstation that renamed it meanwhile has carried the
                             // orders to its text, and that text is what this rename carries on.
                             QVariant gammel;
                             // Number of rows the UPDATE changed. It stays 0 when the text was
                             // changed between the read and the write, and the loop then reads the
                             // new text and tries again.
                             int n = 0;
                             for (int forsøk = 0; n == 0; ++forsøk) {
                                 // Tested after ten updates that hit nothing. Returning an error
                                 // here makes inTransaction roll back and show this message.
                                 if (forsøk == 10)
                                     return DbError{-1, QStringLiteral("OppdragsType endres av en annen bruker; prøv igjen om litt")};
                                 *sql = QStringLiteral("SELECT Tekst FROM OppdragsType WHERE ID = ?");
                                 DbError e;
                                 gammel = db().scalar(*sql, {id}, &e);
                                 if (e)
                                     return e;
                                 // No such type any more, or one without a text: there is nothing
                                 // to carry on. The empty error counts as success, so the caller
                                 // gets true although nothing was changed.
                                 if (gammel.isNull())
                                     return {};
                                 *sql = QStringLiteral("UPDATE OppdragsType SET Tekst = ? WHERE ID = ? AND Tekst = ?");
                                 if (DbError e = db().exec(*sql, {ny, id, gammel}, &n))
                                     return e;
                             }
                             // While no other type keeps the old text, every order that the
                             // invoicing list or the reconciliation can still select follows the
                             // rename: waiting for invoicing, or invoiced without its ERP number.
                             *sql = QStringLiteral("UPDATE Oppdrag SET OppdragsType = ? WHERE ")
                                 + oppdragsTypeTreff(QStringLiteral("OppdragsType"), QStringLiteral("?"))
                                 + QStringLiteral(" AND (Fakturert = 0 AND Slettet = 0 OR Fakturert = 1 AND AxaptaFakNr IS NULL) "
                                                  "AND NOT EXISTS (SELECT 1 FROM OppdragsType t WHERE ")
                                 + oppdragsTypeTreff(QStringLiteral("t.Tekst"), QStringLiteral("?"))
                                 + QStringLiteral(" AND t.ID <> ?)");
                             // The values follow the question marks: the new text, the old text
                             // for the orders, the old text for the other types, and the ID. The
                             // renamed type is left out of the last test because matching ignores
                             // letter case: after a change from "Service" to "SERVICE" its own row
                             // would still match the old text and hold back its orders.
                             return db().exec(*sql, {ny, gammel, gammel, id});
                         });
    // Sent after the commit, so that whoever reads the orders again finds the new text.
    if (ok)
        changeNotice().notify(ChangedTable::Oppdrag);
    return ok;
}

bool settOppdragsTypeFlagg(int id, const QString& column, bool on)
{
    // The column name is put into the SQL text, so only these exact spellings are let through;
    // anything else returns false without a message.
    static const QStringList flags{QStringLiteral("Garanti"), QStringLiteral("Service"), QStringLiteral("Faktureres")};
    if (!flags.contains(column))
        return false;
    return ExecuteSql(QStringLiteral("UPDATE OppdragsType SET %1 = ? WHERE ID = ?").arg(column), {on ? 1 : 0, id},
                      QStringLiteral("Rettigheter"), QStringLiteral("OppdragsType ") + column)
        == 0;
}

bool oppdragsTypeIBruk(const QString& tekst)
{
    // A failed count answers true, so a caller that asks before deleting keeps the type when in
    // doubt.
    return teltFinnes(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE ")
                          + oppdragsTypeTreff(QStringLiteral("OppdragsType"), QStringLiteral("?")),
                      {tekst}, QStringLiteral("OppdragsType"));
}

// Does not look for orders that carry the text; that is what oppdragsTypeIBruk is for, and it has
// to be asked beforehand. True means that no error occurred, also when no row had the ID.
bool slettOppdragsType(int id)
{
    return ExecuteSql(QStringLiteral("DELETE FROM OppdragsType WHERE ID = ?"), {id}, QStringLiteral("Rettigheter"),
                      QStringLiteral("Slett OppdragsType"))
        == 0;
}

// ---------------------------------------------------------------------------------------------
// ERP customer groups

QStringList kundeGrupper()
{
    return stringColumn(QStringLiteral("SELECT GroupName FROM CustomerGroups ORDER BY GroupName"));
}

QString kundeGruppeMonster(const QString& typed)
{
    // "AB" becomes "AB%", "AB%" stays as it is, and "A|B" becomes "A-B%". The empty test comes
    // before the percent sign is added, since otherwise an empty field would be stored as "%"
    // alone.
    QString t = rensTekst(typed);
    if (t.isEmpty())
        return {};
    if (!t.endsWith(QLatin1Char('%')))
        t += QLatin1Char('%');
    return t;
}

bool lagreKundeGruppe(const QString& monster)
{
    // Stores the pattern as given, so it should already have passed through kundeGruppeMonster. -1
    // means the insert failed, and this adds a second box that names the group.
    if (InsertAndGetId(QStringLiteral("INSERT INTO CustomerGroups (GroupName) VALUES (?)"), {monster},
                       QStringLiteral("CustomerGroups"))
        == -1) {
        msgBox(QStringLiteral("Greide ikke lagre den nye Gruppen!"));
        return false;
    }
    return true;
}

bool slettKundeGruppe(const QString& gruppe)
{
    // Compares with the stored text, so the name must include its trailing percent sign.
    return ExecuteSql(QStringLiteral("DELETE FROM CustomerGroups WHERE GroupName = ?"), {gruppe},
                      QStringLiteral("Rettigheter"), QStringLiteral("Slett KundeGruppe"))
        == 0;
}

// ---------------------------------------------------------------------------------------------
// Login log

QString varighetTekst(qint64 seconds)
{
    // The widths are minimums, so long times are not cut: 359999 seconds give "099:59:59" and
    // 3600000 give "1000:00:00". Negative values are not handled here; the login log raises them
    // to 0 first.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 3, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool SkrivLoginLog(PageDocument& doc)
{
    struct Row {
        QDateTime inn, ut;
        QString navn;
        bool ok;
    };
    QList<Row> rows;
    {
        QSqlQuery q = db().query(QStringLiteral("SELECT Opprettet, LogOut, Username, OK FROM UserLog ORDER BY Opprettet, ID"));
        while (q.next())
            rows.append({dbDateTime(q.value(0)), dbDateTime(q.value(1)), q.value(2).toString(), q.value(3).toInt() == 1});
    }
    // Tested before the document is started, so an empty log leaves it untouched.
    if (rows.isEmpty())
        return false;
    auto dato = [](const QDateTime& d) { return d.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); };

    doc.setOrientation(PageOrientation::Portrait);
    doc.startDoc();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    doc.setFontBold(false);
    const double topBefore = doc.marginTop();
    // The rows start at 2000 on every page, which leaves room above them for the column heads
    // drawn at the end. The earlier top margin is put back after the last row.
    doc.setMarginTop(2000);
    doc.setMarginLeft(800);
    doc.setMarginRight(800);
    doc.setCurrentX(800);
    doc.setCurrentY(2000);
    const double left = doc.marginLeft();
    for (const Row& r : rows) {
        // A line that would not fit starts the next page at the top margin.
        if (doc.currentY() + doc.lineHeight() > doc.pageHeight() - doc.marginBottom())
            doc.newPage();
        // Kept for the whole row, because each cell sets its position anew and must land on the
        // same height as the first.
        const double y = doc.currentY();
        auto at = [&](int x, const QString& text) {
            doc.setCurrentX(left + x);
            doc.setCurrentY(y);
            doc.print(text);
        };
        at(0, dato(r.inn));
        // A session without a logout time leaves both the logout and the duration column blank. A
        // logout earlier than the login is shown as "000:00:00".
        if (r.ut.isValid()) {
            at(2000, dato(r.ut));
            at(4000, varighetTekst(std::max<qint64>(0, r.inn.secsTo(r.ut))));
        }
        // A long user name is cut to its column, short of the (always empty) "Passord" column, so
        // that it never reads as a password.
        at(5200, FitTextToWidth(doc, r.navn, 7000 - 5200 - 100));
        at(8800, r.ok ? QStringLiteral("Login OK") : QStringLiteral("Login Failed"));
        doc.printLine();
    }
    doc.setMarginTop(topBefore);
    doc.endDoc();

    doc.setPenWidth(10);
    doc.setFontBold(true);
    // The heads are added in a second pass, when the number of pages is final, by reopening each
    // page as an overlay.
    for (int p = 1; p <= doc.pageCount(); ++p) {
        doc.startOverlay(p);
        // One text line and a gap of 50 above the first row: with a text height of 240 the heads
        // stand at 1710. The height is measured after bold is switched on, as the heads are
        // printed in bold.
        const double y = 2000 - doc.textHeight(QStringLiteral("H")) - 50;
        const QList<QPair<int, QString>> heads{{0, QStringLiteral("Log In Date")},
                                               {2000, QStringLiteral("Log Out Date")},
                                               {4000, QStringLiteral("Login Time")},
                                               {5200, QStringLiteral("LoginNavn")},
                                               {7000, QStringLiteral("Passord")}};
        for (const auto& [x, text] : heads) {
            doc.setCurrentX(left + x);
            doc.setCurrentY(y);
            doc.print(text);
        }
        doc.printLine();
        doc.drawLine(left, doc.currentY(), doc.pageWidth() - doc.marginRight(), doc.currentY());
        doc.endOverlay();
    }
    doc.setFontBold(false);
    return true;
}

int SlettLoginLog(const QDate& tilOgMed)
{
    int n = 0;
    const bool ok = inTransaction(QStringLiteral("Rettigheter"), QStringLiteral("SlettLog"), [&](QString* sql) {
        *sql = QStringLiteral("DELETE FROM UserLog WHERE Opprettet < ?");
        // Compares with the start of the following day, so the chosen day is included whatever the
        // time: for 31 January everything before 1 February 00:00 goes, also an entry from
        // 23:59:59.
        return db().exec(*sql, {QDateTime(tilOgMed.addDays(1), QTime(0, 0))}, &n);
    });
    // 0 means that nothing was old enough, so a failure needs its own value.
    return ok ? n : -1;
}

// ---------------------------------------------------------------------------------------------
// Unlock and fixes

bool faktureringLast(DbError* err)
{
    // Reads the firm row with the lowest ID. A failed read also comes out as false, so a caller
    // that must tell "free" from "unknown" has to pass err and look at it.
    return db().scalar(QStringLiteral("SELECT Faktureres FROM Firma ORDER BY ID"), {}, err).toInt() == 1;
}

bool forhandlerRyddet()
{
    return db().scalar(QStringLiteral("SELECT ForhandlerOK FROM Firma ORDER BY ID")).toInt() != 0;
}

bool apneFakturering()
{
    // The right is checked before the transaction starts, so a user without it causes no database
    // work.
    if (!erSupervisor())
        return false;
    return inTransaction(QStringLiteral("Frmrettigheter"), QStringLiteral("Åpne Fakturering"), [](QString* sql) {
        *sql = QStringLiteral("UPDATE Firma SET Faktureres = 0");
        return db().exec(*sql);
    });
}

bool slettLikeForhandlerNavn()
{
    if (!erSupervisor())
        return false;
    // Empties the invoice name where it equals the name under the nb collation, then sets the flag
    // that forhandlerRyddet reads. Both are in one transaction, so the flag is never set without
    // the cleanup having been stored.
    const bool ok = inTransaction(QStringLiteral("Frmrettigheter"), QStringLiteral("Command10 -Oppdater ForhandlerNavn"),
                                  [](QString* sql) -> DbError {
                                      *sql = QStringLiteral("UPDATE Kunde SET FakturaNavn = '' "
                                                            "WHERE FakturaNavn = Navn COLLATE nb");
                                      if (DbError e = db().exec(*sql))
                                          return e;
                                      *sql = QStringLiteral("UPDATE Firma SET ForhandlerOK = 1");
                                      return db().exec(*sql);
                                  });
    if (!ok)
        msgBox(QStringLiteral("Greide ikke Oppdatere ForhandlerNavn!"));
    return ok;
}

bool retteLagerNummer()
{
    if (!erSupervisor())
        return false;
    // Touches only material lines on orders that meet the pending condition; lines on other orders
    // keep '282'. Running it again does no harm, since changed lines no longer match.
    const bool ok = inTransaction(QStringLiteral("Frmrettigheter"), QStringLiteral("Rette LagerNummer"), [](QString* sql) {
        *sql = QStringLiteral(
            "UPDATE ServiceMateriell SET LagerNr = '4' WHERE LagerNr = '282' AND OppdragsID IN "
            "(SELECT o.ID FROM Oppdrag o WHERE ")
            + ventendeBetingelse(QStringLiteral("o")) + QStringLiteral(")");
        return db().exec(*sql);
    });
    if (ok)
        changeNotice().notify(ChangedTable::ServiceMateriell);
    return ok;
}

}  // namespace vyra
