// Running statements: binding values as the engine stores them, and reading values back.
#include "core/db/Db.h"

#include "core/db/DbIntern.h"
#include "core/db/DbTable.h"
#include "core/db/HeldRows.h"
#include "core/db/PgBinary.h"
#include "core/db/StatementWatch.h"

#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace vyra {

using namespace detail;

namespace {

// Text as both engines store it alike: U+0000 ends a value on PostgreSQL (whose driver puts values
// into the statement text) and passes on unseen through SQLite, so it is left out; half of a
// surrogate pair, which the engines mangle each its own way, becomes U+FFFD, and so do U+FFFE and
// U+FFFF, which PostgreSQL keeps and SQLite gives back as U+FFFD.
bool storedAsReplacement(QChar c)
{
    return c.isSurrogate() || c.unicode() >= 0xFFFE;
}

QString storableText(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && !s[i].isNull() && !s[i].isSurrogate() && s[i].unicode() < 0xFFFE)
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
        } else if (storedAsReplacement(c)) {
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
        if (const QString lang = overLongText(columns[i], params[i].toString(), c->length); !lang.isEmpty())
            return DbError{-1, lang};
    }
    return std::nullopt;
}

}  // namespace

QString overLongText(const QString& field, const QString& text, qsizetype most)
{
    const qsizetype n = characters(storableText(text));
    if (n <= most)
        return {};
    return QStringLiteral("Teksten i feltet %1 er for lang: %2 tegn, feltet tar høyst %3.").arg(field).arg(n).arg(most);
}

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
    // Where the driver drops SQLite's code (its own commit, its open), the library's text names it.
    if (m_params.engine == Engine::Sqlite && (!ok || n == 0)) {
        if (r.text.contains(QLatin1String("database or disk is full"), Qt::CaseInsensitive)) {
            n = 13;
            ok = true;
        } else if (r.text.contains(QLatin1String("unable to open database file"), Qt::CaseInsensitive)) {
            n = 14;
            ok = true;
        }
    }
    r.number = (ok && n != 0) ? n : -1;
    // SQLITE_BUSY and SQLITE_LOCKED (with their extended codes): the busy time-out ran out.
    if (m_params.engine == Engine::Sqlite && ok && ((n & 0xff) == 5 || (n & 0xff) == 6))
        r.text = QStringLiteral("Databasen er opptatt: en annen arbeidsstasjon skriver i den. Prøv igjen om litt.\n(%1)")
                     .arg(r.text);
    // SQLITE_READONLY, SQLITE_CORRUPT and SQLITE_FULL: the user hears the reason, not the library's
    // English. SQLite undoes a statement that fails so: nothing of it was kept.
    if (m_params.engine == Engine::Sqlite && ok && (n & 0xff) == 8)
        r.text = QStringLiteral("Databasen er skrivebeskyttet: du har ikke skrivetilgang til databasefilen %1, og "
                                "ingenting ble lagret.")
                     .arg(m_params.file);
    if (m_params.engine == Engine::Sqlite && ok && (n & 0xff) == 11)
        r.text = QStringLiteral("Databasefilen %1 er skadet og kan ikke leses.").arg(m_params.file);
    if (m_params.engine == Engine::Sqlite && ok && (n & 0xff) == 14)
        r.text = QStringLiteral("SQLite fikk ikke åpnet databasefilen %1 eller filene ved siden av den (%2)")
                     .arg(m_params.file, r.text);
    if (m_params.engine == Engine::Sqlite && ok && (n & 0xff) == 13)
        r.text = QStringLiteral("Disken er full: det er ikke plass til endringen i databasefilen %1, og ingenting ble "
                                "lagret.")
                     .arg(m_params.file);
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

DbRows Db::query(const QString& sql, const QVariantList& params, DbError* err)
{
    if (DbError refused; nested(&refused)) {
        if (err)
            *err = refused;
        return {QSqlQuery(m_db), refused};
    }
    settle();
    if (const StatementWatch& watch = statementWatch())
        watch(sql, params);
    if (const std::optional<DbError> langt = overLongValue(*this, sql, params)) {
        if (err)
            *err = *langt;
        return {QSqlQuery(m_db), *langt};
    }
    if (m_reopenable) {
        DbError lost;
        if (!readyForStatement(sql, &lost)) {
            if (err)
                *err = lost;
            return {QSqlQuery(m_db), lost};
        }
    }
    QSqlQuery q(m_db);
    // The whole answer is read in the call: PostgreSQL's driver would otherwise fetch a forward-only
    // result row by row afterwards, outside the bound, and SQLite would step its rows when they are
    // asked for, between other statements on the connection; the end of the rows and a result cut
    // off (a lost link, another statement on the connection) would look alike to every loop that
    // walks them. A read that ends early so is this read's failure, said as any other. The rows
    // come forward only and are held once, packed, rather than in the driver's whole result (or
    // its cache) and then again wherever the caller keeps them.
    const bool whole = m_params.engine != Engine::Odbc;
    q.setForwardOnly(true);
    const QString statement = translate(sql);
    QVariantList values;
    values.reserve(params.size());
    for (const QVariant& v : params)
        values << toDbValue(v);
    std::optional<QSqlQuery> held;
    bool ok = driverCall([&] {
        if (values.isEmpty()) {
            if (!q.exec(statement))
                return false;
        } else {
            if (!q.prepare(statement))
                return false;
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec())
                return false;
        }
        if (!whole || !q.isSelect())
            return true;
        held = holdRows(q, m_params.engine == Engine::Postgres);
        return held.has_value();
    });
    if (held)
        q = std::move(*held);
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
    return {std::move(q), e};
}

namespace {

quint32 bigEndian32(const uchar* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// A one-dimensional array of integers in PostgreSQL's binary form (array_send): dimensions, a
// NULL flag and the element type, then each dimension's size and lower bound, then each element
// as its length (-1: NULL, read as 0) and its big-endian bytes. False for any other shape.
bool intArray(const QByteArray& bytes, QVector<int>* values)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const uchar* const end = p + bytes.size();
    if (end - p < 12)
        return false;
    const quint32 dims = bigEndian32(p);
    p += 12;
    if (dims == 0)
        return p == end;
    if (dims != 1 || end - p < 8)
        return false;
    const qint64 count = bigEndian32(p);
    p += 8;
    values->reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        if (end - p < 4)
            return false;
        const qint32 length = qint32(bigEndian32(p));
        p += 4;
        if (length == -1) {
            values->append(0);
        } else if ((length == 4 || length == 8) && end - p >= length) {
            values->append(int(bigEndian32(p + length - 4)));
            p += length;
        } else {
            return false;
        }
    }
    return p == end;
}

}  // namespace

QVector<int> Db::intColumn(const QString& sql, DbError* err)
{
    if (DbError refused; nested(&refused)) {
        if (err)
            *err = refused;
        return {};
    }
    settle();
    QVector<int> values;
    DbError e;
    sqlite3* const handle = m_params.engine == Engine::Sqlite ? sqliteHandle(m_db) : nullptr;
    // PostgreSQL sends the column as one array in binary: a row each took twice the time of the
    // read itself to travel and be taken apart. A link lost under it is said as for any read; any
    // other failure goes the ordinary way below, which tells the error as the driver words it.
    if (m_params.engine == Engine::Postgres && pgBinaryAvailable(*this)) {
        if (const StatementWatch& watch = statementWatch())
            watch(sql, {});
        bool whole = false;
        const QString statement = QStringLiteral("SELECT array_send(ARRAY(%1))").arg(sql);
        const DbError binary = pgQueryBinary(*this, statement, {}, [&](const QVariantList& row) {
            whole = intArray(row.value(0).toByteArray(), &values);
            return false;
        });
        if (binary.connectionLost || (!binary && whole)) {
            if (binary)
                values.clear();
            if (err)
                *err = binary;
            return values;
        }
        values.clear();
    }
    if (!handle) {
        QSqlQuery q = query(sql, {}, &e);
        while (!e && q.next())
            values.append(q.value(0).toInt());
        if (!e && q.lastError().isValid())
            e = errorOf(q.lastError());
    } else {
        if (const StatementWatch& watch = statementWatch())
            watch(sql, {});
        const QByteArray statement = translate(sql).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(handle, statement.constData(), int(statement.size()), &stmt, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            values.append(sqlite3_column_int(stmt, 0));
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE)
            e = errorOf(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                                  QString::number(sqlite3_extended_errcode(handle))));
        sqlite3_finalize(stmt);
    }
    if (e)
        values.clear();
    if (err)
        *err = e;
    return values;
}

void readAhead(Db& db, const QString& sql, const QVariantList& params)
{
    if (db.engine() == Engine::Postgres && pgBinaryAvailable(db))
        pgReadAhead(db, sql, params);
}

DbTable readAll(Db& db, const QString& sql, const QVariantList& params, DbError* err)
{
    DbTable t;
    DbError e;
    // The Qt driver prepares, runs and drops each statement with values, a round trip each, and
    // hands every value over as text to be parsed again. A link lost under the binary read is said
    // as for any read. A column the binary read does not take, and the server's refusal outside a
    // transaction, go the ordinary way below, which tells the error as the driver words it; inside
    // one the refusal stands, as the transaction it failed would refuse the second try in its stead.
    if (db.engine() == Engine::Postgres) {
        if (const StatementWatch& watch = statementWatch())
            watch(sql, params);
        e = pgQueryBinary(
            db, sql, params,
            [&](const QVariantList& row) {
                t.values.append(row);
                return true;
            },
            &t.columns);
        if (!e || e.connectionLost || (e.number != kNotBinary && pgLink(db, false) != PgLink::Idle)) {
            if (e)
                t = {};
            if (err)
                *err = e;
            return t;
        }
        t = {};
    }
    QSqlQuery q = db.query(sql, params, &e);
    if (!e) {
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        for (int c = 0; c < n; ++c)
            t.columns << rec.fieldName(c);
        while (q.next())
            for (int c = 0; c < n; ++c)
                t.values << q.value(c);
        if (q.lastError().isValid())
            e = db.errorOf(q.lastError());
    }
    if (e)
        t = {};
    if (err)
        *err = e;
    return t;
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

DbValue Db::scalar(const QString& sql, const QVariantList& params, DbError* err)
{
    DbRows q = query(sql, params);
    DbError e = q.error();
    QVariant v;
    if (!e && q.next())
        v = q.value(0);
    // A row lost on the way (a connection gone while the answer came) is a failure, not "no row".
    else if (!e && q.lastError().isValid())
        e = errorOf(q.lastError());
    if (err)
        *err = e;
    return {std::move(v), std::move(e)};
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
    // On its own the row's key would be lost with the answer; in a transaction of its own it is
    // known before the commit, and a lost commit is settled by looking for it.
    const bool own = hasId && m_reopenable && !m_txOpen;
    if (own && !transaction()) {
        if (err)
            *err = m_lastError;
        return -1;
    }
    DbError e;
    QSqlQuery q = query(sql, params, &e);
    const qint64 id = !e && hasId && q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (own) {
        if (e)
            rollback();
        else if (!commitOrLook(QStringLiteral("SELECT ID FROM %1 WHERE ID = ?").arg(m.captured(1)), {id}))
            e = m_lastError;
    }
    if (err)
        *err = e;
    return e ? -1 : id;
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

}  // namespace vyra
