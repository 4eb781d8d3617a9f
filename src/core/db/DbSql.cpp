// The statement text: the engines' differences translated, batches split into their statements.
#include "core/db/Db.h"

#include "core/db/DbIntern.h"
#include "core/db/PgBinary.h"

namespace vyra {

using namespace detail;

namespace {

// Letters outside ASCII count too, so a name with æ, ø or å stays one word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// SQLite ignores case in names for ASCII letters only, so "Ærend" and "ærend" would be two
// different names there. These three capitals are therefore brought to lower case by hand.
QChar foldNordic(QChar c)
{
    switch (c.unicode()) {
    case 0x00C6: return QChar(0x00E6);  // Æ
    case 0x00D8: return QChar(0x00F8);  // Ø
    case 0x00C5: return QChar(0x00E5);  // Å
    default: return c;
    }
}

// A half-open range, from up to but not including to, of offsets into the tokenized text. Comments
// are stored as Space, so code looking for the next meaningful token skips both alike.
struct SqlToken {
    enum Kind { Word, Quoted, Space, Punct } kind;
    qsizetype from;
    qsizetype to;
};

// The offsets come from adding up the sizes of the pieces, which holds only as long as scanSql
// hands over the whole text, in order, to one callback or the other.
QList<SqlToken> tokenize(const QString& sql)
{
    QList<SqlToken> tokens;
    qsizetype at = 0;
    scanSql(
        sql,
        [&](QStringView code) {
            qsizetype i = 0;
            while (i < code.size()) {
                // Punctuation stays one character long, so "||" arrives as two Punct tokens and
                // has to be tested as two.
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
    // The bounds test lets callers ask about an index at or past the end, as the look-ahead for
    // "||" and "(" does.
    auto isPunct = [&](qsizetype i, char c) { return i < n && t[i].kind == SqlToken::Punct && text(i)[0] == QLatin1Char(c); };
    auto skipSpace = [&](qsizetype i) {
        while (i < n && t[i].kind == SqlToken::Space)
            ++i;
        return i;
    };
    // The token after the parenthesis that opens at i.
    auto skipGroup = [&](qsizetype i) {
        // For "(a(b))" the depth goes 1, 2, 1, 0, and the index after the last parenthesis is
        // returned. A group that never closes gives -1.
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
        // Stays -1 when no pattern can be read after the word, and that LIKE is then left as it
        // is.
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
                // Steps over a qualified name such as k.navn, a dot and a part at a time. A
                // parenthesis after it makes it a call, whose arguments belong to the pattern too.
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
            // Taken before the following space is skipped, so the clause lands right behind the
            // pattern: "navn LIKE ? AND x" becomes "navn LIKE ? ESCAPE '' AND x".
            end = k;
            const qsizetype next = skipSpace(k);
            if (!(isPunct(next, '|') && isPunct(next + 1, '|')))
                break;
            k = next + 2;
        }
        if (end < 0)
            continue;
        // A LIKE with its own ESCAPE is passed over, since a second one would be a syntax error.
        const qsizetype after = skipSpace(end);
        if (after < n && t[after].kind == SqlToken::Word
            && text(after).compare(QLatin1String("escape"), Qt::CaseInsensitive) == 0)
            continue;
        // A pattern that ends the statement has no token after it, so the clause goes at the end
        // of the text.
        inserts << (end < n ? t[end].from : sql.size());
    }
    if (inserts.isEmpty())
        return sql;
    QString out;
    // Ten is the length of the inserted " ESCAPE ''".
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

// Only code is changed; what scanSql hands to the second callback is copied untouched, so a
// capital Æ in a literal keeps its case. On PostgreSQL LIKE becomes ILIKE, because SQLite's LIKE
// ignores the case of ASCII letters while PostgreSQL's does not.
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
                // LIKE must stand as a whole word: "dislike", "likes" and an ILIKE already written
                // are left alone. The look at out's last character covers a word at the start of a
                // piece, where code has nothing before it.
                if (pg && (c == QLatin1Char('l') || c == QLatin1Char('L')) && i + 4 <= code.size()
                    && code.mid(i, 4).compare(QLatin1String("like"), Qt::CaseInsensitive) == 0
                    && (i == 0 || !isWordChar(code[i - 1])) && (i + 4 == code.size() || !isWordChar(code[i + 4]))
                    && (out.isEmpty() || !isWordChar(out.back()))) {
                    out += QLatin1String("ILIKE");
                    // Three here and one from the loop's own step pass the four letters.
                    i += 3;
                    continue;
                }
                out += foldNordic(c);
            }
        },
        [&](QStringView other) { out += other; });
    // A cheap test that spares statements without the word a second scan. It may also hit inside a
    // literal, which costs only the tokenizing.
    return pg && out.contains(QLatin1String("like"), Qt::CaseInsensitive) ? withoutDefaultLikeEscape(out) : out;
}

// Numbers the placeholders from left to right after translation: "a = ? AND b = ?" becomes "a = $1
// AND b = $2". The values must therefore be given in the order of the question marks, and one
// inside a literal is not counted.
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

// Gives a name the form it has after translate and the engine's own folding, so that lookups
// match. PostgreSQL lowers unquoted names entirely; elsewhere ASCII letters keep the case they
// were written in, which is why callers still compare without regard to case.
QString Db::catalogName(const QString& identifier) const
{
    if (m_params.engine == Engine::Postgres)
        return identifier.toLower();
    QString s = identifier;
    for (QChar& c : s)
        c = foldNordic(c);
    return s;
}

// Splits at semicolons in code only, so one inside a literal or comment stays in its statement.
// Parts are trimmed and lose their semicolon; "A; ; B" gives "A" and "B". A part holding nothing
// but a comment is not empty and is kept.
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
            // The rest of the piece is carried over, since a statement goes on across the literals
            // and comments between pieces.
            current += code.mid(from);
        },
        [&](QStringView other) { current += other; });
    // The last statement needs no closing semicolon.
    if (!current.trimmed().isEmpty())
        parts << current.trimmed();
    return parts;
}

}  // namespace vyra
