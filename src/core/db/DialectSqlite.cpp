/*
 * Makes SQLite answer the program's SQL: it builds column types and catalogue queries, and adds
 * callbacks for dates, Unicode case, LIKE and Norwegian sorting. registerSqliteExtensions hands
 * the callbacks to one connection, and SQLite then calls them while statements run, so this must
 * come before any SQL that names them. Date callbacks read through dateArg and those that return a
 * date write one text form, so one result can feed the next. A compiled LIKE pattern stays with
 * its statement, while one collator serves all comparisons.
 */
#include "core/db/DialectSqlite.h"
#include "core/db/Db.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <cstdio>

namespace vyra {

QString DialectSqlite::typeName(ColumnKind kind, int length) const
{
    switch (kind) {
    case ColumnKind::Integer: return QStringLiteral("INTEGER");
    case ColumnKind::SmallInt: return QStringLiteral("SMALLINT");
    case ColumnKind::Real: return QStringLiteral("REAL");
    // A length of 0 or less becomes 255. SQLite does not enforce the size, so longer text is still
    // stored whole.
    case ColumnKind::VarChar: return QStringLiteral("VARCHAR(%1)").arg(length > 0 ? length : 255);
    case ColumnKind::Text: return QStringLiteral("TEXT");
    // NUMERIC affinity keeps our "yyyy-MM-dd HH:mm:ss" text as it is.
    case ColumnKind::DateTime: return QStringLiteral("DATETIME");
    case ColumnKind::Blob: return QStringLiteral("BLOB");
    }
    return QStringLiteral("TEXT");
}

QString DialectSqlite::identityKeyColumn(const QString& column, const QString& constraintName) const
{
    // SQLite accepts AUTOINCREMENT only on a column typed exactly INTEGER that is the primary key,
    // so the type cannot come from another integer name. AUTOINCREMENT also keeps the ids of
    // deleted rows from being given out again.
    return column + QStringLiteral(" INTEGER CONSTRAINT ") + quoteIdentifier(constraintName)
        + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
}

QString DialectSqlite::listTablesSql() const
{
    // The underscore is escaped because LIKE reads a bare one as any character: without it a table
    // named sqlitedata would be hidden along with SQLite's own sqlite_sequence.
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                          "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name");
}

QString DialectSqlite::listViewsSql() const
{
    return QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name");
}

namespace {

QString textArg(sqlite3_value* v)
{
    // The text is asked for before its byte count, since sqlite3_value_text may convert the value
    // and the count must be that of the converted text. SQL NULL comes back as a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because b is gone when this
    // function returns.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Tries one format after another and keeps the first that parses, so "2024-03-05" falls through to
// the date-only form and becomes midnight. NULL and unreadable text both give an invalid
// QDateTime, which callers turn into SQL NULL.
QDateTime dateArg(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    const QString s = textArg(v).trimmed();
    QDateTime dt = plainDateTime(s);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    return dt;
}

QString dateText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Called for every row a statement writes: formatted by hand, Qt's date formatter costs far more
// than the write.
void fnGetdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    char text[32];
    // Gives the same form as dateText, 19 characters for a four-digit year, zero-padded so that
    // comparing texts also orders them by time.
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                                t.hour(), t.minute(), t.second());
    sqlite3_result_text(ctx, text, n, SQLITE_TRANSIENT);
}

// Shared by the callbacks that take one part out of a date: f sees only valid dates and returns
// the number.
template <typename F>
void dateToInt(sqlite3_context* ctx, sqlite3_value* v, F f)
{
    const QDateTime dt = dateArg(v);
    if (!dt.isValid())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, f(dt));
}

void fnYear(sqlite3_context* c, int, sqlite3_value** a) { dateToInt(c, a[0], [](const QDateTime& d) { return d.date().year(); }); }
void fnMonth(sqlite3_context* c, int, sqlite3_value** a) { dateToInt(c, a[0], [](const QDateTime& d) { return d.date().month(); }); }
void fnDay(sqlite3_context* c, int, sqlite3_value** a) { dateToInt(c, a[0], [](const QDateTime& d) { return d.date().day(); }); }
void fnHour(sqlite3_context* c, int, sqlite3_value** a) { dateToInt(c, a[0], [](const QDateTime& d) { return d.time().hour(); }); }
void fnMinute(sqlite3_context* c, int, sqlite3_value** a) { dateToInt(c, a[0], [](const QDateTime& d) { return d.time().minute(); }); }
// ISO weeks belong to the year of their Thursday, so 2021-01-01 gives 53, and pairing this with
// yearof goes wrong around New Year.
void fnIsoWeek(sqlite3_context* c, int, sqlite3_value** a) { dateToInt(c, a[0], [](const QDateTime& d) { return d.date().weekNumber(); }); }
// Monday is 1 and Sunday is 7.
void fnWeekday(sqlite3_context* c, int, sqlite3_value** a) { dateToInt(c, a[0], [](const QDateTime& d) { return d.date().dayOfWeek(); }); }

void fnDateOf(sqlite3_context* ctx, int, sqlite3_value** a)
{
    const QDateTime dt = dateArg(a[0]);
    if (!dt.isValid())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, dateText(QDateTime(dt.date(), QTime(0, 0))));
}

void fnDaysBetween(sqlite3_context* ctx, int, sqlite3_value** a)
{
    const QDateTime from = dateArg(a[0]);
    const QDateTime to = dateArg(a[1]);
    if (!from.isValid() || !to.isValid())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, from.date().daysTo(to.date()));
}

void fnAddDays(sqlite3_context* ctx, int, sqlite3_value** a)
{
    const QDateTime dt = dateArg(a[0]);
    if (!dt.isValid() || sqlite3_value_type(a[1]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, dateText(dt.addDays(sqlite3_value_int64(a[1]))));
}

// Replaces SQLite's built-in lower, which folds only ASCII by default and would leave Æ as it is.
void fnLower(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textArg(a[0]).toLower());
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, textArg(a[0]).toUpper());
}

// LIKE with '%' and '_' on case-folded text, so that Æ matches æ as A matches a. The pattern is
// compiled once into tokens (a character, any one character, any run); matching keeps only the last
// '%' to fall back to, so it takes at most pattern x value steps however many '%' a search holds.
constexpr int AnyOne = -1;
// Both wildcards are negative, so they can never equal a byte or a UTF-16 unit of the value.
constexpr int AnyRun = -2;

template <typename Ch>
bool likeMatch(const QList<int>& pat, const Ch* s, qsizetype sn)
{
    const qsizetype pn = pat.size();
    qsizetype pi = 0;
    qsizetype si = 0;
    qsizetype runAt = -1;    // the token after the last '%' passed
    qsizetype runFrom = 0;   // where in the value that '%' now ends
    while (si < sn) {
        if (pi < pn && pat[pi] == AnyRun) {
            // The run starts out empty; it grows only if what follows it fails to match.
            runAt = ++pi;
            runFrom = si;
        } else if (pi < pn && (pat[pi] == AnyOne || pat[pi] == int(s[si]))) {
            ++pi;
            ++si;
        } else if (runAt >= 0) {
            // Lets the last '%' take one more character and tries again after it. With a%bc on
            // abbc, the b at 1 matches but the next b is not c, so the run grows to end at 2 and
            // bc then fits.
            pi = runAt;
            si = ++runFrom;
        } else {
            return false;
        }
    }
    // The value is used up, so only runs, which may be empty, can still match: a% matches a, but
    // a_ does not.
    while (pi < pn && pat[pi] == AnyRun)
        ++pi;
    return pi == pn;
}

// A LIKE pattern folded and compiled once per statement (SQLite keeps it beside the constant argument).
struct LikePattern {
    QList<int> tokens;
    bool isAscii = false;   // every literal is ASCII: an ASCII value is matched on its bytes
    int escape = 0;         // the escape character it was compiled with, 0 for none
};

LikePattern makeLikePattern(sqlite3_value* v, int escape)
{
    LikePattern p;
    p.escape = escape;
    p.isAscii = true;
    const QString folded = textArg(v).toCaseFolded();
    p.tokens.reserve(folded.size());
    for (qsizetype i = 0; i < folded.size(); ++i) {
        int c = folded[i].unicode();
        // An escaped character skips the wildcard tests: with escape \, the pattern 50\% ends in a
        // literal percent sign. An escape at the very end has nothing to escape and stands for
        // itself.
        if (escape != 0 && c == escape && i + 1 < folded.size())
            c = folded[++i].unicode();
        else if (c == '%')
            c = AnyRun;
        else if (c == '_')
            c = AnyOne;
        if (c >= 0x80)
            p.isAscii = false;
        // Runs of '%' are one run.
        if (c == AnyRun && !p.tokens.isEmpty() && p.tokens.back() == AnyRun)
            continue;
        p.tokens << c;
    }
    return p;
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** a)
{
    // like(pattern, value [, escape])
    if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    int esc = 0;
    if (argc == 3) {
        const QString e = textArg(a[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        // The pattern is folded before it is scanned, so the escape must be folded too, or an
        // escape of X would never be found.
        esc = e[0].toCaseFolded().unicode();
    }
    // SQLite keeps this only while the pattern argument is constant. The escape is not part of
    // that promise, so a pattern compiled with another one is set aside and built anew.
    auto* cached = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, 0));
    if (cached && cached->escape != esc)
        cached = nullptr;
    LikePattern local;
    if (!cached)
        local = makeLikePattern(a[0], esc);
    const LikePattern& pat = cached ? *cached : local;

    bool match = false;
    const auto* bytes = sqlite3_value_text(a[1]);
    const int n = sqlite3_value_bytes(a[1]);
    bool asciiValue = pat.isAscii;
    if (asciiValue) {
        // The buffer outlives the call, so matching many rows does not allocate for each one.
        thread_local QByteArray folded;
        folded.resize(n);
        for (int i = 0; i < n && asciiValue; ++i) {
            const unsigned char b = bytes[i];
            // The first byte outside ASCII ends the loop and sends the value to the full Unicode
            // folding below, even where the pattern is plain ASCII.
            asciiValue = b < 0x80;
            folded[i] = char(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
        }
        if (asciiValue)
            match = likeMatch<unsigned char>(pat.tokens, reinterpret_cast<const unsigned char*>(folded.constData()), n);
    }
    if (!asciiValue) {
        const QString val = textArg(a[1]).toCaseFolded();
        match = likeMatch<char16_t>(pat.tokens, reinterpret_cast<const char16_t*>(val.utf16()), val.size());
    }
    sqlite3_result_int(ctx, match ? 1 : 0);
    // This comes last because SQLite takes ownership and may delete the pattern at once, and
    // because pat still refers to local until the match is done.
    if (!cached)
        sqlite3_set_auxdata(ctx, 0, new LikePattern(std::move(local)),
                            [](void* p) { delete static_cast<LikePattern*>(p); });
}

using Utf16Buffer = QVarLengthArray<char16_t, 64>;

// The UTF-8 text as UTF-16 in the buffer, as QString::fromUtf8 reads it.
QStringView utf16(const void* text, int length, Utf16Buffer& buffer)
{
    const auto* bytes = static_cast<const uchar*>(text);
    // UTF-8 never has fewer bytes than the text has UTF-16 units, æ being two bytes and one unit,
    // so length is room enough; the size is cut to the real one after decoding.
    buffer.resize(length);
    int i = 0;
    while (i < length && bytes[i] < 0x80) {
        buffer[i] = bytes[i];
        ++i;
    }
    if (i < length) {
        // The ASCII prefix ends on a character boundary, so decoding can start there.
        // ConvertInitialBom keeps a U+FEFF that comes first in the rest, which would otherwise be
        // dropped as a byte order mark.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        auto* start = reinterpret_cast<QChar*>(buffer.data());
        const QChar* end = decoder.appendToBuffer(start + i, QByteArrayView(bytes + i, length - i));
        buffer.resize(end - start);
    }
    return QStringView(buffer.constData(), buffer.size());
}

int collateNb(void*, int l1, const void* s1, int l2, const void* s2)
{
    // A sort compares every name many times: the texts are widened on the stack, not allocated.
    Utf16Buffer a, b;
    return compareNb(utf16(s1, l1, a), utf16(s2, l2, b));
}

}  // namespace

int compareNb(QStringView a, QStringView b)
{
    // Built once, on first use, with a fixed locale, so the order does not follow the machine's
    // settings. Texts that differ only in case compare as equal, and under the nb collation SQLite
    // then treats them as equal in =, DISTINCT and unique indexes too.
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::NorwegianBokmal, QLocale::Norway)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

bool registerSqliteExtensions(void* handle)
{
    auto* db = static_cast<sqlite3*>(handle);
    if (!db)
        return false;
    // SQLite may reuse the result of a deterministic function within a statement and allows it in
    // indexes. getdate goes without the flag because its answer changes with the clock.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Fn {
        const char* name;
        int args;
        int flags;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
    };
    // The operator x LIKE y calls like(y, x), and ESCAPE adds a third argument, so both counts are
    // registered; otherwise one form would keep SQLite's own matching.
    const Fn fns[] = {
        {"getdate", 0, SQLITE_UTF8, fnGetdate},
        {"yearof", 1, det, fnYear},
        {"monthof", 1, det, fnMonth},
        {"dayof", 1, det, fnDay},
        {"hourof", 1, det, fnHour},
        {"minuteof", 1, det, fnMinute},
        {"isoweekof", 1, det, fnIsoWeek},
        {"weekdayof", 1, det, fnWeekday},
        {"dateof", 1, det, fnDateOf},
        {"daysbetween", 2, det, fnDaysBetween},
        {"adddays", 2, det, fnAddDays},
        {"lower", 1, det, fnLower},
        {"upper", 1, det, fnUpper},
        {"like", 2, det, fnLike},
        {"like", 3, det, fnLike},
    };
    bool ok = true;
    // A failure does not stop the loop: the other functions are still registered, and the caller
    // gets false.
    for (const Fn& fn : fns)
        ok &= sqlite3_create_function(db, fn.name, fn.args, fn.flags, nullptr, fn.f, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_collation(db, "nb", SQLITE_UTF8, nullptr, collateNb) == SQLITE_OK;
    return ok;
}

bool DialectSqlite::isLockTimeout(int errorNumber) const
{
    return errorNumber > 0 && ((errorNumber & 0xff) == 5 || (errorNumber & 0xff) == 6);
}

}  // namespace vyra
