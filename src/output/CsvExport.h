#pragma once
// The ";"-separated export of a report's rows: a header line of field names ("ID" written
// "DataID"), one line per row, CR LF line ends, in the Windows code page 1252 that spreadsheets on
// the firm's machines read. Values are written as Norwegian settings show them (decimal comma,
// dd.MM.yyyy), without their line breaks; a value holding ";" or a quote is quoted so that it stays
// one field.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;
class QSqlQuery;

namespace vyra {

// One value as its CSV field (quoted when needed).
QString csvField(const QVariant& value);
// Text in code page 1252; a character it lacks becomes "?".
QByteArray toWindows1252(const QString& text);

// Writes the rows of a query, from its first row to its end (a forward-only query is run again
// to get back to its first row). False with a reason when the file or the rows fail.
bool writeCsv(const QString& path, QSqlQuery& rows, QString* error = nullptr);
// Writes the rows of a grid's model (a QSqlQueryModel gives its field names and raw values).
bool writeCsv(const QString& path, QAbstractItemModel* rows, QString* error = nullptr);

}  // namespace vyra
