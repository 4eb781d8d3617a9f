/*
 * Writes rows from a query or an item model to a semicolon-separated file. Both writeCsv overloads
 * gather the field names and wrap their source in a callback that fills one row per call and
 * returns false at the end; writeRows pulls from it until then. Values pass through csvField and
 * finished lines through toWindows1252. The file is written with QSaveFile, so the target path
 * changes only when the commit succeeds.
 */
#include "output/CsvExport.h"

#include "output/ValueText.h"

#include <QAbstractItemModel>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <functional>

namespace vyra {

namespace {

// Only the whole name counts, in any case: "id" becomes DataID, while KundeID stays.
QString headerName(const QString& field)
{
    return field.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DataID") : field;
}

using RowReader = std::function<bool(QVariantList& values)>;

// readError, when given, is what cut the rows short: the file is then not written, since a part of
// the rows would pass for all of them.
bool writeRows(const QString& path, const QStringList& fields, const RowReader& next, QString* error,
               const std::function<QString()>& readError = {})
{
    // The rows go to a temporary file that replaces the target on commit(). Leaving without a
    // commit keeps an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QStringList header;
    for (const QString& f : fields)
        header << csvField(headerName(f));
    file.write(toWindows1252(header.join(QLatin1Char(';')) + QLatin1String("\r\n")));
    QVariantList values;
    while (next(values)) {
        QStringList line;
        for (const QVariant& v : values)
            line << csvField(v);
        file.write(toWindows1252(line.join(QLatin1Char(';')) + QLatin1String("\r\n")));
    }
    // The callback returns false both at the end and on a read error, so the cause is asked for
    // only after the loop.
    if (const QString cut = readError ? readError() : QString(); !cut.isEmpty()) {
        file.cancelWriting();
        if (error)
            *error = QStringLiteral("Radene kunne ikke leses til ende, så filen ble ikke lagret.\n(%1)").arg(cut);
        return false;
    }
    // commit() also fails if an earlier write did, which is why the write() calls above are not
    // checked one by one.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

QString csvField(const QVariant& value)
{
    QString s = defaultValueText(value);
    // One line per row: a value's line breaks go.
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    if (s.contains(QLatin1Char(';')) || s.contains(QLatin1Char('"'))) {
        // Quotes are doubled before the outer pair is added, or that pair would be doubled too: 5"
        // rør; blå becomes "5"" rør; blå".
        s.replace(QLatin1Char('"'), QLatin1String("\"\""));
        s = QLatin1Char('"') + s + QLatin1Char('"');
    }
    return s;
}

QByteArray toWindows1252(const QString& text)
{
    // Code page 1252 is Latin-1 but for 0x80-0x9F, which hold typographic signs and the euro.
    static const char16_t high[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // In these ranges the byte equals the character's code, so no lookup is needed.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        char byte = '?';
        // Index k stands for byte 0x80 + k, and a zero entry is a byte with no character. Control
        // characters from 0x80 to 0x9F are not found here and become "?".
        for (int k = 0; k < 32; ++k) {
            if (high[k] != 0 && high[k] == c) {
                byte = char(0x80 + k);
                break;
            }
        }
        // A pair of surrogates is one character and one "?"; a lone half takes nothing with it
        // (a separator after it must stay a separator).
        if (byte == '?' && QChar(c).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        out.append(byte);
    }
    return out;
}

bool writeCsv(const QString& path, QSqlQuery& rows, QString* error)
{
    // A forward-only query cannot go back, so it is run again: from its text when nothing is
    // bound, otherwise as prepared, with its bound values kept. Other queries must already be
    // active.
    bool ok;
    if (rows.isForwardOnly())
        ok = rows.boundValues().isEmpty() ? rows.exec(rows.lastQuery()) : rows.exec();
    else
        ok = rows.isActive();
    if (!ok) {
        if (error)
            *error = rows.lastError().text();
        return false;
    }
    const QSqlRecord rec = rows.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    // A scrollable query may have been read partway, so first() rewinds it. One just run again
    // stands before its first row, where next() is right.
    bool first = !rows.isForwardOnly();
    const auto next = [&](QVariantList& values) {
        const bool has = first ? rows.first() : rows.next();
        first = false;
        if (!has)
            return false;
        values.clear();
        for (int i = 0; i < fields.size(); ++i)
            values << rows.value(i);
        return true;
    };
    return writeRows(path, fields, next, error,
                     [&] { return rows.lastError().isValid() ? rows.lastError().text() : QString(); });
}

bool writeCsv(const QString& path, QAbstractItemModel* rows, QString* error)
{
    if (!rows) {
        if (error)
            *error = QStringLiteral("Ingen rader å lagre.");
        return false;
    }
    // Models may load their rows in batches, and rowCount() covers only those loaded. Without this
    // loop a long list would be cut off.
    while (rows->canFetchMore({}))
        rows->fetchMore({});
    // Null for other kinds of model, whose column captions and edit values are then used.
    auto* sqlModel = qobject_cast<QSqlQueryModel*>(rows);
    QStringList fields;
    for (int c = 0; c < rows->columnCount(); ++c)
        fields << (sqlModel ? sqlModel->record().fieldName(c)
                            : rows->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    int row = 0;
    const auto next = [&](QVariantList& values) {
        if (row >= rows->rowCount())
            return false;
        values.clear();
        // Fetched once per row, not once per cell.
        const QSqlRecord rec = sqlModel ? sqlModel->record(row) : QSqlRecord();
        for (int c = 0; c < fields.size(); ++c)
            values << (sqlModel ? rec.value(c) : rows->data(rows->index(row, c), Qt::EditRole));
        ++row;
        return true;
    };
    return writeRows(path, fields, next, error);
}

}  // namespace vyra
