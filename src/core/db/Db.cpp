#include "core/db/Db.h"

#include "core/db/DialectPostgres.h"
#include "core/db/DialectSqlite.h"
#include "core/db/PgBinary.h"
#include "core/db/Dialect.h"
#include "core/db/SqliteCheckpointer.h"
#include "core/db/StatementWatch.h"

#include <optional>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTimeZone>

#include <sqlite3.h>

namespace vyra {

namespace {

// The SQLite connection under Qt's driver; null when there is none.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

QAtomicInt connectionCounter;

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QChar foldNordic(QChar c)
{
    switch (c.unicode()) {
    case 0x00C6: return QChar(0x00E6);  // Æ
    case 0x00D8: return QChar(0x00F8);  // Ø
    case 0x00C5: return QChar(0x00E5);  // Å
    default: return c;
    }
}

// Walks a statement and calls onCode for each stretch outside literals, quoted names and comments,
// and onOther for the rest, so the translations never touch what a user typed.
template <typename Code, typename Other>
void scanSql(const QString& sql, Code onCode, Other onOther)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    qsizetype start = 0;
    auto flushCode = [&](qsizetype end) {
        if (end > start)
            onCode(QStringView(sql).mid(start, end - start));
    };
    while (i < n) {
        const QChar c = sql[i];
        qsizetype end = -1;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            end = i + 1;
            while (end < n) {
                if (sql[end] == c) {
                    if (end + 1 < n && sql[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    ++end;
                    break;
                }
                ++end;
            }
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            end = sql.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? n : end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            end = sql.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('$') && i + 1 < n && sql[i + 1] == QLatin1Char('$')) {
            end = sql.indexOf(QLatin1String("$$"), i + 2);
            end = end < 0 ? n : end + 2;
        }
        if (end < 0) {
            ++i;
            continue;
        }
        flushCode(i);
        onOther(QStringView(sql).mid(i, end - i));
        i = end;
        start = end;
    }
    flushCode(n);
}

struct SqlToken {
    enum Kind { Word, Quoted, Space, Punct } kind;
    qsizetype from;
    qsizetype to;
};

QList<SqlToken> tokenize(const QString& sql)
{
    QList<SqlToken> tokens;
    qsizetype at = 0;
    scanSql(
        sql,
        [&](QStringView code) {
            qsizetype i = 0;
            while (i < code.size()) {
                qsizetype j = i + 1;
                SqlToken::Kind kind = SqlToken::Punct;
                if (isWordChar(code[i])) {
                    kind = SqlToken::Word;
                    while (j < code.size() && isWordChar(code[j]))
                        ++j;
                } else if (code[i].isSpace()) {
                    kind = SqlToken::Space;
                    while (j < code.size() && code[j].isSpace())
                        ++j;
                }
                tokens << SqlToken{kind, at + i, at + j};
                i = j;
            }
            at += code.size();
        },
        [&](QStringView other) {
            const bool comment = other.startsWith(QLatin1String("--")) || other.startsWith(QLatin1String("/*"));
            tokens << SqlToken{comment ? SqlToken::Space : SqlToken::Quoted, at, at + other.size()};
            at += other.size();
        });
    return tokens;
}

// PostgreSQL takes '\' as LIKE's escape character unless a statement names another; SQLite (and
// the like() we give it) takes none. Every LIKE without an ESCAPE of its own gets ESCAPE '', so a
// backslash in a name or a search is a plain character on both engines. The pattern is a value,
// a literal, a name, a call or a parenthesis, or a chain of them joined by ||.
QString withoutDefaultLikeEscape(const QString& sql)
{
    const QList<SqlToken> t = tokenize(sql);
    const qsizetype n = t.size();
    auto text = [&](qsizetype i) { return QStringView(sql).mid(t[i].from, t[i].to - t[i].from); };
    auto isPunct = [&](qsizetype i, char c) { return i < n && t[i].kind == SqlToken::Punct && text(i)[0] == QLatin1Char(c); };
    auto skipSpace = [&](qsizetype i) {
        while (i < n && t[i].kind == SqlToken::Space)
            ++i;
        return i;
    };
    // The token after the parenthesis that opens at i.
    auto skipGroup = [&](qsizetype i) {
        int depth = 0;
        for (; i < n; ++i) {
            if (isPunct(i, '('))
                ++depth;
            else if (isPunct(i, ')') && --depth == 0)
                return i + 1;
        }
        return qsizetype(-1);
    };
    QList<qsizetype> inserts;  // offsets in sql where ESCAPE '' goes
    for (qsizetype i = 0; i < n; ++i) {
        if (t[i].kind != SqlToken::Word || (text(i).compare(QLatin1String("ilike"), Qt::CaseInsensitive) != 0
                                            && text(i).compare(QLatin1String("like"), Qt::CaseInsensitive) != 0))
            continue;
        qsizetype k = i + 1;
        qsizetype end = -1;  // the token after the pattern
        for (;;) {
            k = skipSpace(k);
            if (k >= n)
                break;
            if (isPunct(k, '(')) {
                k = skipGroup(k);
            } else if (t[k].kind == SqlToken::Quoted || isPunct(k, '?')) {
                ++k;
            } else if (t[k].kind == SqlToken::Word) {
                ++k;
                while (isPunct(k, '.') && k + 1 < n && (t[k + 1].kind == SqlToken::Word || t[k + 1].kind == SqlToken::Quoted))
                    k += 2;
                const qsizetype call = skipSpace(k);
                if (isPunct(call, '('))
                    k = skipGroup(call);
            } else {
                break;
            }
            if (k < 0)
                break;
            end = k;
            const qsizetype next = skipSpace(k);
            if (!(isPunct(next, '|') && isPunct(next + 1, '|')))
                break;
            k = next + 2;
        }
        if (end < 0)
            continue;
        const qsizetype after = skipSpace(end);
        if (after < n && t[after].kind == SqlToken::Word
            && text(after).compare(QLatin1String("escape"), Qt::CaseInsensitive) == 0)
            continue;
        inserts << (end < n ? t[end].from : sql.size());
    }
    if (inserts.isEmpty())
        return sql;
    QString out;
    out.reserve(sql.size() + inserts.size() * 10);
    qsizetype from = 0;
    for (qsizetype at : std::as_const(inserts)) {
        out += QStringView(sql).mid(from, at - from);
        out += QLatin1String(" ESCAPE ''");
        from = at;
    }
    out += QStringView(sql).mid(from);
    return out;
}

}  // namespace

DbParams DbParams::postgresFromText(const QString& text)
{
    DbParams p;
    p.engine = Engine::Postgres;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = part.left(eq).trimmed().toLower();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("host"))
            p.host = value;
        else if (key == QLatin1String("port"))
            p.port = value.toInt();
        else if (key == QLatin1String("user"))
            p.user = value;
        else if (key == QLatin1String("password"))
            p.password = value;
        else if (key == QLatin1String("database") || key == QLatin1String("dbname"))
            p.database = value;
    }
    return p;
}

Db::Db(const DbParams& p)
    : m_params(p)
    , m_connectionName(QStringLiteral("vyra-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
    , m_dialect(Dialect::forEngine(p.engine))
{
}

Db::~Db()
{
    // The checkpoints' connection goes first: the owner's close then copies what is left of the
    // log into the file and removes it.
    if (m_checkpointer)
        m_checkpointer->ownerNow(sqliteHandle(m_db));
    m_checkpointer.reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

std::unique_ptr<Db> Db::open(const DbParams& params, QString* error)
{
    DbError e;
    std::unique_ptr<Db> db = open(params, e);
    if (!db && error)
        *error = e.text;
    return db;
}

std::unique_ptr<Db> Db::open(const DbParams& params, DbError& error)
{
    // SQLite's own number for a database file it cannot open.
    constexpr int SqliteCantOpen = 14;
    std::unique_ptr<Db> db(new Db(params));
    auto fail = [&](int number, const QString& why) -> std::unique_ptr<Db> {
        error = DbError{number != 0 ? number : -1, why};
        return nullptr;
    };
    if (!QSqlDatabase::isDriverAvailable(db->m_dialect->driverName()))
        return fail(-1, QStringLiteral("Databasedriveren %1 er ikke installert.").arg(db->m_dialect->driverName()));
    if (params.engine == Engine::Sqlite && !params.createIfMissing && !QFileInfo::exists(params.file))
        return fail(SqliteCantOpen, QStringLiteral("Finner ikke databasefilen: %1").arg(params.file));
    // SQLite takes an empty file for an empty database and would build a new one in it: an empty
    // file that was meant to be a database (a failed copy) must say so instead.
    if (params.engine == Engine::Sqlite && !params.createIfMissing && QFileInfo(params.file).size() == 0
        && QFileInfo(params.file + QStringLiteral("-wal")).size() == 0)
        return fail(SqliteCantOpen, QStringLiteral("Filen %1 er tom og er ingen database.").arg(params.file));
    // A new database file is the user's own: created readable by nobody else before SQLite fills it.
    if (params.engine == Engine::Sqlite && params.createIfMissing && !QFileInfo::exists(params.file)) {
        QFile created(params.file);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    db->m_db = QSqlDatabase::addDatabase(db->m_dialect->driverName(), db->m_connectionName);
    switch (params.engine) {
    case Engine::Sqlite:
        db->m_db.setDatabaseName(params.file);
        db->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        break;
    case Engine::Postgres:
    case Engine::Odbc:
        db->m_db.setHostName(params.host);
        if (params.port > 0)
            db->m_db.setPort(params.port);
        db->m_db.setDatabaseName(params.database);
        db->m_db.setUserName(params.user);
        db->m_db.setPassword(params.password);
        break;
    }
    if (!db->m_db.open())
        return fail(db->errorOf(db->m_db.lastError()).number, db->m_db.lastError().text());
    DbError why;
    if (!db->prepareSession(&why))
        return fail(why.number, why.text);
    db->m_reopenable = params.engine == Engine::Postgres;
    error = DbError{};
    return db;
}

QString lostConnectionText()
{
    return QStringLiteral("Forbindelsen til databasen ble brutt, og ingenting ble lagret.");
}

namespace {

// Whether a statement ends the transaction it runs in.
bool endsTransaction(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(commit|end|abort|rollback(?!\\s+to\\b))\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// The server's farewell to a session it ends (an administrator, a shutdown, a crash elsewhere) or
// a broken link, by its SQLSTATE as errorOf numbers it; libpq may still call the connection good
// until it has read the socket's end.
bool isFarewell(const DbError& e)
{
    static const QList<int> states = [] {
        QList<int> r;
        for (const char* s : {"08000", "08003", "08006", "08001", "08004", "08007", "08P01", "57P01", "57P02", "57P03"}) {
            bool ok = false;
            const QString code = QString::fromLatin1(s);
            int n = code.toInt(&ok);
            if (!ok)
                n = code.toInt(&ok, 36);
            r << n;
        }
        return r;
    }();
    return states.contains(e.number);
}

bool isCommit(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(commit|end)\\b"), QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

}  // namespace

// A statement runs on a lost connection only when it cannot run twice: the loss is seen before the
// statement is sent (the server's farewell is read first), and the connection is opened again only
// when no transaction was open, since the server has undone what an open one had done. A loss
// seen only when the answer should come is reported, not retried: the server may have run it.
bool Db::readyForStatement(const QString& sql, DbError* error)
{
    if (m_reopening || !m_reopenable)
        return true;
    if (m_lostInTransaction && endsTransaction(sql)) {
        // The caller ends the transaction that was lost: nothing of it was kept, and a commit
        // must say so.
        m_lostInTransaction = false;
        m_txOpen = false;
        if (isCommit(sql)) {
            *error = DbError{-1, lostConnectionText()};
            return false;
        }
    }
    if (m_lostInTransaction) {
        *error = DbError{-1, lostConnectionText()};
        return false;
    }
    switch (pgLink(*this, true)) {
    case PgLink::Idle:
        m_txOpen = false;
        return true;
    case PgLink::InTransaction:
        m_txOpen = true;
        return true;
    case PgLink::None:
    case PgLink::Busy:
        return true;
    case PgLink::Lost:
        break;
    }
    if (m_txOpen) {
        m_lostInTransaction = true;
        *error = DbError{-1, lostConnectionText()};
        return false;
    }
    if (m_sessionBound || !reopen()) {
        *error = DbError{-1, lostConnectionText()};
        return false;
    }
    return true;
}

void Db::afterStatement(DbError* error)
{
    if (!m_reopenable)
        return;
    const PgLink link = error->failed() && isFarewell(*error) ? PgLink::Lost : pgLink(*this, false);
    switch (link) {
    case PgLink::Idle:
        m_txOpen = false;
        return;
    case PgLink::InTransaction:
        m_txOpen = true;
        return;
    case PgLink::None:
    case PgLink::Busy:
        return;
    case PgLink::Lost:
        break;
    }
    if (!error->failed())
        return;
    // Closed here, so that the next statement sees the loss whatever libpq still thinks of it.
    m_db.close();
    if (m_txOpen && !m_reopening)
        m_lostInTransaction = true;
    error->number = -1;
    error->text = lostConnectionText();
}

bool Db::reopen()
{
    m_reopening = true;
    m_db.close();
    // A server that cannot be reached must not hold the window for the system's own time-out.
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    DbError e;
    const bool ok = m_db.open() && prepareSession(&e);
    m_reopening = false;
    m_txOpen = false;
    m_lostInTransaction = false;
    return ok;
}

bool Db::prepareSession(DbError* error)
{
    if (m_params.engine == Engine::Sqlite) {
        sqlite3* const handle = sqliteHandle(m_db);
        if (!handle || !registerSqliteExtensions(handle)) {
            *error = DbError{-1, QStringLiteral("SQLite-tilkoblingen mangler sine funksjoner.")};
            return false;
        }
        // A file that is no database opens without complaint; the first read tells.
        DbError e;
        scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, &e);
        if (e) {
            // A file that starts as a database is one: what failed is the access (a read-only
            // folder, a lock file that cannot be made), and the user must hear that instead.
            QFile f(m_params.file);
            const bool looksValid = f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
            *error = DbError{e.number, (looksValid ? QStringLiteral("Databasen %1 kan ikke åpnes: %2")
                                                   : QStringLiteral("Filen %1 er ikke en gyldig database: %2"))
                                           .arg(m_params.file, e.text)};
            return false;
        }
        // Takes effect only in a database that has no page yet. A stored document's 16 KB chunk
        // takes one page and a share of another, where 4 KB pages made a chain of five per chunk
        // and five times the writes; existing files keep the size they were made with.
        exec(QStringLiteral("PRAGMA page_size=%1").arg(kSqlitePageSize));
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
            m_checkpointer = SqliteCheckpointer::attach(handle, m_params.file);
        // SQLite's own 2 MB of pages is little for a firm's file: lists that look up customers and
        // sites by key would otherwise read most of their pages from the file again.
        exec(QStringLiteral("PRAGMA cache_size=-65536"));
        return true;
    }
    if (m_params.engine == Engine::Postgres) {
        exec(QStringLiteral("SET client_min_messages TO warning"));
        const QByteArray zone = QTimeZone::systemTimeZoneId();
        if (!zone.isEmpty())
            exec(QStringLiteral("SET TIME ZONE '%1'").arg(QString::fromLatin1(zone).remove(QLatin1Char('\''))));
        return installPostgresExtensions(error);
    }
    return true;
}

bool Db::extensionsComplete(DbError* error)
{
    QSqlQuery q = query(DialectPostgres::extensionStateSql(), {}, error);
    return q.isActive() && q.next() && q.value(0).toInt() == DialectPostgres::extensionFunctions().size()
        && q.value(1).toInt() == 1 && q.value(2).toInt() >= DialectPostgres::extensionVersion();
}

bool Db::installPostgresExtensions(DbError* error)
{
    // Two workstations opening a new database at once would replace the same functions side by
    // side and one would fail; a statement failing half-way would leave a set that looks whole.
    // So the set goes in as one transaction, one workstation at a time, and is checked whole.
    if (extensionsComplete(error) || error->failed())
        return !error->failed();
    if (!transaction()) {
        *error = m_lastError;
        return false;
    }
    auto fail = [&](const DbError& e) {
        *error = e;
        rollback();
        return false;
    };
    if (DbError e = exec(QStringLiteral("SELECT pg_advisory_xact_lock(1448694338)")))
        return fail(e);
    // Another workstation may have installed the set while this one waited for the lock.
    DbError e;
    if (extensionsComplete(&e) || e)
        return e ? fail(e) : commit() || fail(m_lastError);
    for (const QString& s : DialectPostgres::extensionStatements())
        if ((e = exec(s)))
            return fail(e);
    return commit() || fail(m_lastError);
}

QString Db::translate(const QString& sql) const
{
    const bool pg = m_params.engine == Engine::Postgres;
    QString out;
    out.reserve(sql.size() + 8);
    scanSql(
        sql,
        [&](QStringView code) {
            for (qsizetype i = 0; i < code.size(); ++i) {
                const QChar c = code[i];
                if (pg && (c == QLatin1Char('l') || c == QLatin1Char('L')) && i + 4 <= code.size()
                    && code.mid(i, 4).compare(QLatin1String("like"), Qt::CaseInsensitive) == 0
                    && (i == 0 || !isWordChar(code[i - 1])) && (i + 4 == code.size() || !isWordChar(code[i + 4]))
                    && (out.isEmpty() || !isWordChar(out.back()))) {
                    out += QLatin1String("ILIKE");
                    i += 3;
                    continue;
                }
                out += foldNordic(c);
            }
        },
        [&](QStringView other) { out += other; });
    return pg && out.contains(QLatin1String("like"), Qt::CaseInsensitive) ? withoutDefaultLikeEscape(out) : out;
}

QString pgNativeStatement(const Db& db, const QString& sql)
{
    const QString translated = db.translate(sql);
    QString out;
    out.reserve(translated.size() + 8);
    int n = 0;
    scanSql(
        translated,
        [&](QStringView code) {
            for (const QChar c : code) {
                if (c == QLatin1Char('?'))
                    out += QLatin1Char('$') + QString::number(++n);
                else
                    out += c;
            }
        },
        [&](QStringView other) { out += other; });
    return out;
}

QString Db::catalogName(const QString& identifier) const
{
    if (m_params.engine == Engine::Postgres)
        return identifier.toLower();
    QString s = identifier;
    for (QChar& c : s)
        c = foldNordic(c);
    return s;
}

namespace {

// Text as both engines store it alike: U+0000 ends a value on PostgreSQL (whose driver puts values
// into the statement text) and passes on unseen through SQLite, so it is left out; half of a
// surrogate pair, which the engines mangle each its own way, becomes U+FFFD.
QString storableText(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && !s[i].isNull() && !s[i].isSurrogate())
        ++i;
    if (i == n)
        return s;
    // Reserved first, so that a text of nothing but NULs stays an empty text, not a NULL.
    QString out;
    out.reserve(n);
    out += QStringView(s).left(i);
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c.isNull())
            continue;
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out;
}

qsizetype characters(const QString& s)
{
    qsizetype n = 0;
    for (const QChar c : s)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// Splits at the commas outside parentheses.
QStringList topLevelParts(QStringView s)
{
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << s.mid(start, i - start).trimmed().toString();
            start = i + 1;
        }
    }
    parts << s.mid(start).trimmed().toString();
    return parts;
}

// The position of the ')' that closes the '(' at open, or -1.
qsizetype closingParen(const QString& s, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('('))
            ++depth;
        else if (s[i] == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

// The columns that the '?' values of an INSERT or UPDATE go into, in value order (empty where a
// value goes into no column of its own); empty for other statements, and for shapes it cannot read
// whole (the values after such a place go unchecked).
QStringList valueColumns(const QString& statement, QString* table)
{
    static const QRegularExpression insertRe(
        QStringLiteral("^\\s*insert\\s+into\\s+(\\w+)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression updateRe(
        QStringLiteral("^\\s*update\\s+(\\w+)\\s+set\\s+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression valuesRe(QStringLiteral("^\\s*(values\\s*\\(|select\\s)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endOfListRe(QStringLiteral("\\s(from|where)\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression assignRe(
        QStringLiteral("^(\\w+)\\s*=\\s*\\?$"), QRegularExpression::UseUnicodePropertiesOption);
    // Literals, quoted names and comments stand aside: only their length is kept.
    QString sql;
    scanSql(
        statement, [&](QStringView code) { sql += code; },
        [&](QStringView other) { sql += QString(other.size(), QLatin1Char('x')); });
    QStringList out;
    if (const auto m = insertRe.match(sql); m.hasMatch()) {
        *table = m.captured(1);
        const qsizetype open = m.capturedEnd() - 1;
        const qsizetype close = closingParen(sql, open);
        if (close < 0)
            return {};
        const QStringList columns = topLevelParts(QStringView(sql).mid(open + 1, close - open - 1));
        const QString rest = sql.mid(close + 1);
        const auto v = valuesRe.match(rest);
        if (!v.hasMatch())
            return {};
        QString list;
        if (v.captured(1).startsWith(QLatin1Char('v'), Qt::CaseInsensitive)) {
            const qsizetype vOpen = v.capturedEnd() - 1;
            const qsizetype vClose = closingParen(rest, vOpen);
            if (vClose < 0)
                return {};
            list = rest.mid(vOpen + 1, vClose - vOpen - 1);
        } else {
            list = rest.mid(v.capturedEnd());
            const auto e = endOfListRe.match(list);
            if (e.hasMatch())
                list.truncate(e.capturedStart());
        }
        const QStringList exprs = topLevelParts(list);
        if (exprs.size() != columns.size())
            return {};
        for (qsizetype i = 0; i < exprs.size(); ++i) {
            const qsizetype marks = exprs[i].count(QLatin1Char('?'));
            if (exprs[i] == QLatin1String("?"))
                out << columns[i];
            else
                for (qsizetype k = 0; k < marks; ++k)
                    out << QString();
        }
        return out;
    }
    if (const auto m = updateRe.match(sql); m.hasMatch()) {
        *table = m.captured(1);
        QString list = sql.mid(m.capturedEnd());
        const auto e = endOfListRe.match(list);
        if (e.hasMatch())
            list.truncate(e.capturedStart());
        for (const QString& part : topLevelParts(list)) {
            if (const auto a = assignRe.match(part); a.hasMatch())
                out << a.captured(1);
            else
                for (qsizetype k = 0; k < part.count(QLatin1Char('?')); ++k)
                    out << QString();
        }
        return out;
    }
    return {};
}

// A text longer than its column refused before it reaches the engine, the same on both: PostgreSQL
// would refuse it in its own words, SQLite would keep it whole.
std::optional<DbError> overLongValue(Db& db, const QString& sql, const QVariantList& params)
{
    bool anyText = false;
    for (const QVariant& v : params)
        anyText = anyText || v.typeId() == QMetaType::QString;
    if (!anyText)
        return std::nullopt;
    QString table;
    const QStringList columns = valueColumns(sql, &table);
    for (qsizetype i = 0; i < columns.size() && i < params.size(); ++i) {
        if (columns[i].isEmpty() || params[i].typeId() != QMetaType::QString)
            continue;
        const std::optional<ColumnInfo> c = db.column(table, columns[i]);
        if (!c || c->length <= 0)
            continue;
        const qsizetype n = characters(storableText(params[i].toString()));
        if (n > c->length)
            return DbError{-1, QStringLiteral("Teksten i feltet %1 er for lang: %2 tegn, feltet tar høyst %3.")
                                   .arg(columns[i])
                                   .arg(n)
                                   .arg(c->length)};
    }
    return std::nullopt;
}

}  // namespace

QVariant Db::toDbValue(const QVariant& v) const
{
    if (v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString:
        return storableText(v.toString());
    default:
        return v;
    }
}

DbError Db::errorOf(const QSqlError& e) const
{
    DbError r;
    if (e.type() == QSqlError::NoError)
        return r;
    r.text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    const QString code = e.nativeErrorCode();
    bool ok = false;
    int n = code.toInt(&ok);
    if (!ok && !code.isEmpty())
        n = code.toInt(&ok, 36);  // SQLSTATE with letters, e.g. 42P01
    r.number = (ok && n != 0) ? n : -1;
    // SQLITE_BUSY and SQLITE_LOCKED (with their extended codes): the busy time-out ran out.
    if (m_params.engine == Engine::Sqlite && ok && ((n & 0xff) == 5 || (n & 0xff) == 6))
        r.text = QStringLiteral("Databasen er opptatt: en annen arbeidsstasjon skriver i den. Prøv igjen om litt.\n(%1)")
                     .arg(r.text);
    return r;
}

namespace {
StatementWatch& statementWatch()
{
    static StatementWatch watch;
    return watch;
}
}  // namespace

void watchStatements(StatementWatch watch)
{
    statementWatch() = std::move(watch);
}

QSqlQuery Db::query(const QString& sql, const QVariantList& params, DbError* err)
{
    if (const StatementWatch& watch = statementWatch())
        watch(sql, params);
    if (const std::optional<DbError> langt = overLongValue(*this, sql, params)) {
        if (err)
            *err = *langt;
        return QSqlQuery(m_db);
    }
    if (m_reopenable) {
        DbError lost;
        if (!readyForStatement(sql, &lost)) {
            if (err)
                *err = lost;
            return QSqlQuery(m_db);
        }
    }
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(translate(sql));
    } else {
        ok = q.prepare(translate(sql));
        if (ok) {
            for (const QVariant& v : params)
                q.addBindValue(toDbValue(v));
            ok = q.exec();
        }
    }
    DbError e = ok ? DbError{} : errorOf(q.lastError());
    // Qt refuses a statement on a closed or broken connection without recording an error.
    if (!ok && !e.failed())
        e = DbError{-1, QStringLiteral("Forbindelsen til databasen er ikke åpen.")};
    if (m_reopenable)
        afterStatement(&e);
    if (err)
        *err = e;
    if (!ok && !err)
        q.finish();
    return q;
}

DbError Db::exec(const QString& sql, const QVariantList& params, int* rowsAffected)
{
    if (sql.trimmed().isEmpty())
        return DbError{-1, QStringLiteral("Tom SQL-setning.")};
    DbError e;
    QSqlQuery q = query(sql, params, &e);
    if (rowsAffected)
        *rowsAffected = e ? 0 : q.numRowsAffected();
    return e;
}

DbError Db::execBatch(const QString& batch)
{
    const QStringList parts = splitSqlBatch(batch);
    if (parts.isEmpty())
        return DbError{-1, QStringLiteral("Tom SQL-setning.")};
    for (const QString& s : parts)
        if (DbError e = exec(s))
            return e;
    return {};
}

QVariant Db::scalar(const QString& sql, const QVariantList& params, DbError* err)
{
    QSqlQuery q = query(sql, params, err);
    if (q.isActive() && q.next())
        return q.value(0);
    return {};
}

qint64 Db::insertAndGetId(const QString& insert, const QVariantList& params, DbError* err)
{
    static const QRegularExpression tableRe(QStringLiteral("^\\s*insert\\s+into\\s+\"?([\\w]+)\"?"),
                                            QRegularExpression::CaseInsensitiveOption
                                                | QRegularExpression::UseUnicodePropertiesOption);
    QString sql = insert.trimmed();
    while (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    const auto m = tableRe.match(sql);
    const bool hasId = m.hasMatch() && column(m.captured(1), QStringLiteral("ID")).has_value();
    if (hasId)
        sql += m_dialect->returningClause(QStringLiteral("ID"));
    DbError e;
    QSqlQuery q = query(sql, params, &e);
    if (err)
        *err = e;
    if (e)
        return -1;
    if (hasId && q.next() && !q.value(0).isNull())
        return q.value(0).toLongLong();
    return 0;
}

bool Db::noteDriverResult(bool ok)
{
    m_lastError = ok ? DbError{} : errorOf(m_db.lastError());
    if (!ok && !m_lastError)
        m_lastError = DbError{-1, QStringLiteral("Forbindelsen til databasen er ikke åpen.")};
    return ok;
}

bool Db::transaction()
{
    // A deferred BEGIN that reads first gets SQLITE_BUSY on its first write, without waiting, once
    // another connection has written: IMMEDIATE waits for the lock up front (the busy time-out).
    if (m_params.engine == Engine::Sqlite) {
        m_lastError = exec(QStringLiteral("BEGIN IMMEDIATE"));
        return !m_lastError;
    }
    if (m_reopenable) {
        DbError lost;
        if (!readyForStatement(QStringLiteral("BEGIN"), &lost)) {
            m_lastError = lost;
            return false;
        }
    }
    const bool ok = noteDriverResult(m_db.transaction());
    if (m_reopenable)
        afterStatement(&m_lastError);
    return ok;
}

bool Db::commit()
{
    if (m_reopenable) {
        if (m_lostInTransaction) {
            m_lostInTransaction = false;
            m_txOpen = false;
            m_lastError = DbError{-1, lostConnectionText()};
            return false;
        }
        const bool ok = noteDriverResult(m_db.commit());
        afterStatement(&m_lastError);
        // A commit that failed is over on PostgreSQL, lost or not.
        m_txOpen = false;
        m_lostInTransaction = false;
        return ok;
    }
    if (noteDriverResult(m_db.commit()))
        return true;
    // PostgreSQL ends a transaction whose commit fails; SQLite may keep it open (a deferred
    // constraint, a lock it could not get), and every later statement would run inside it, never
    // to be kept. Ended here, both engines leave the connection free, and the commit's error stays
    // the one reported.
    if (m_params.engine == Engine::Sqlite)
        if (sqlite3* const handle = sqliteHandle(m_db); handle && !sqlite3_get_autocommit(handle))
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool Db::rollback()
{
    if (m_reopenable) {
        // A transaction whose connection is gone is over on the server, nothing of it kept.
        const bool lost = m_lostInTransaction || pgLink(*this, false) == PgLink::Lost;
        m_lostInTransaction = false;
        if (lost) {
            m_txOpen = false;
            m_lastError = {};
            return true;
        }
        if (noteDriverResult(m_db.rollback()))
            return true;
        afterStatement(&m_lastError);
        if (pgLink(*this, false) != PgLink::Lost)
            return false;
        m_lostInTransaction = false;
        m_txOpen = false;
        m_lastError = {};
        return true;
    }
    return noteDriverResult(m_db.rollback());
}

QStringList Db::tables()
{
    QStringList r;
    QSqlQuery q = query(m_dialect->listTablesSql());
    while (q.next())
        r << q.value(0).toString();
    return r;
}

QStringList Db::views()
{
    QStringList r;
    QSqlQuery q = query(m_dialect->listViewsSql());
    while (q.next())
        r << q.value(0).toString();
    return r;
}

bool Db::tableExists(const QString& table)
{
    const QString want = catalogName(table);
    for (const QString& t : tables())
        if (t.compare(want, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<ColumnInfo> Db::columns(const QString& table)
{
    const QString key = catalogName(table).toLower();
    auto it = m_columnCache.constFind(key);
    if (it != m_columnCache.constEnd())
        return *it;
    QList<ColumnInfo> cols;
    if (m_params.engine == Engine::Sqlite) {
        QSqlQuery q = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(catalogName(table))));
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(1).toString();
            c.kind = m_dialect->kindOf(q.value(2).toString(), &c.length);
            c.nullable = q.value(3).toInt() == 0 && q.value(5).toInt() == 0;
            cols << c;
        }
    } else {
        QSqlQuery q = query(QStringLiteral("SELECT column_name, data_type, character_maximum_length, is_nullable "
                                           "FROM information_schema.columns WHERE table_schema = current_schema() "
                                           "AND table_name = ? ORDER BY ordinal_position"),
                            {catalogName(table)});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.kind = m_dialect->kindOf(q.value(1).toString(), nullptr);
            c.length = q.value(2).toInt();
            c.nullable = q.value(3).toString() == QLatin1String("YES");
            cols << c;
        }
    }
    if (!cols.isEmpty())
        m_columnCache.insert(key, cols);
    return cols;
}

std::optional<ColumnInfo> Db::column(const QString& table, const QString& name)
{
    const QString want = catalogName(name);
    for (const ColumnInfo& c : columns(table))
        if (c.name.compare(want, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

QDateTime plainDateTime(QStringView s)
{
    const qsizetype n = s.size();
    if (n != 10 && n != 16 && n != 19)
        return {};
    int at = 0;
    bool ok = true;
    const auto digits = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++at) {
            const char16_t c = s[at].unicode();
            ok = ok && c >= u'0' && c <= u'9';
            value = value * 10 + (c - u'0');
        }
        return value;
    };
    const auto sep = [&](char16_t a, char16_t b = 0) {
        const char16_t c = s[at++].unicode();
        ok = ok && (c == a || (b && c == b));
    };
    const int y = digits(4);
    sep(u'-');
    const int mo = digits(2);
    sep(u'-');
    const int d = digits(2);
    int h = 0, mi = 0, sec = 0;
    if (n > 10) {
        sep(u' ', u'T');
        h = digits(2);
        sep(u':');
        mi = digits(2);
        if (n == 19) {
            sep(u':');
            sec = digits(2);
        }
    }
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (!ok || !date.isValid() || !time.isValid())
        return {};
    QDateTime dt(date, time);
    // A local time that does not exist (the hour skipped in spring) is left to Qt's own parser.
    if (dt.date() != date || dt.time() != time)
        return {};
    return dt;
}

QDateTime dbDateTime(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    QDateTime dt = plainDateTime(s);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid() && s.size() == 10)
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QString jsonList(const QList<int>& values)
{
    QString t;
    t.reserve(values.size() * 8 + 2);
    t += QLatin1Char('[');
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            t += QLatin1Char(',');
        t += QString::number(values[i]);
    }
    return t + QLatin1Char(']');
}

QString jsonList(const QStringList& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

QStringList splitSqlBatch(const QString& batch)
{
    QStringList parts;
    QString current;
    scanSql(
        batch,
        [&](QStringView code) {
            qsizetype from = 0;
            for (qsizetype i = 0; i < code.size(); ++i) {
                if (code[i] == QLatin1Char(';')) {
                    current += code.mid(from, i - from);
                    if (!current.trimmed().isEmpty())
                        parts << current.trimmed();
                    current.clear();
                    from = i + 1;
                }
            }
            current += code.mid(from);
        },
        [&](QStringView other) { current += other; });
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

}  // namespace vyra
