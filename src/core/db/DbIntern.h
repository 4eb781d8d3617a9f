#pragma once
// Pieces the files of the database connection share; nothing outside the connection uses them.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <sqlite3.h>

namespace vyra::detail {

// The SQLite connection under Qt's driver; null when there is none.
inline sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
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

}  // namespace vyra::detail
