#pragma once
// The shared toolbox for statements on the program database: running them with the standard error
// box, inserting and getting the new key, and turning texts, dates and numbers into SQL text.
//
// Values that a user typed reach statements as bound parameters (the overloads with a parameter
// list); EscapeSql is for the places where a statement must quote a text itself.

#include "core/db/Db.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace vyra {

// Runs a batch of ';'-separated statements on the main connection. Returns 0 on success; otherwise
// shows the standard error box naming module and procedure and returns the error number.
int ExecuteSql(const QString& sql, const QString& module, const QString& procedure);
// One statement with '?' parameters bound in order.
int ExecuteSql(const QString& sql, const QVariantList& params, const QString& module, const QString& procedure);
// The same error box for a statement that the program itself refused before sending it; returns
// the error's number.
int ReportSqlError(const DbError& error, const QString& sql, const QString& module, const QString& procedure);

// Runs one INSERT and returns the new row's ID; 0 when the table has no identity column; -1 after
// the error box when the insert failed. The table name only serves the error box.
int InsertAndGetId(const QString& insert, const QString& table);
int InsertAndGetId(const QString& insert, const QVariantList& params, const QString& table);
// The error box of a failed insert into table, also for one the program refused before sending it;
// returns -1 as the insert would.
int ReportInsertError(const DbError& error, const QString& table);

// A text as it may stand between the apostrophes of an SQL string literal: "'" doubled and "|"
// turned into "-" (so a text that passes through here never stores a "|").
QString EscapeSql(const QString& text);
// The first n characters of a text, as a column of n characters holds it: a character outside the
// Basic Multilingual Plane counts once and is never cut in two.
QString LeftChars(const QString& text, qsizetype n);

// A date literal both engines read: '2010-01-27 13:05:09', quotes included. Only for values the
// program makes itself; a date the user typed is bound as a parameter.
QString SqlTimestamp(const QDateTime& value);

// major * 10000 + minor; throws std::overflow_error when that leaves the 32-bit range.
int MakeVersionNumber(int major, int minor);

// A typed number with decimal comma as SQL number text ("12,5" -> "12.5"), or the empty text when
// it is not a plain non-negative number.
QString NumberToSql(const QString& text);

// The text without the blanks around it, as SQL's trim() takes them: tabs and line ends stay.
QString TrimBlanks(const QString& text);

// Trims the text, turns "." into "," (the caller's text stays changed) and tells whether what is
// left is a plain non-negative number with decimal comma.
bool IsDecimalText(QString& text);

// The condition that a work order's type text (ordre) names the order type (type): the two texts
// equal without regard to letter case or blanks around them, never the type's text as a pattern, so
// "_" and "%" in a type's text match only themselves. Every statement that matches orders to their
// types uses it.
QString oppdragsTypeTreff(const QString& ordre, const QString& type);
// The condition that the order's type text (ordre) names a type that is invoiced (or, with
// faktureres false, one that is not): whether an order's lines are billed, and which orders the
// invoicing run takes.
QString oppdragsTypeFaktureres(const QString& ordre, bool faktureres = true);
// A stored yes/no flag (a line's Faktureres) is set when it holds 1, as every statement asks it: a
// value no window writes reads the same in the program as in the list and the sums.
bool flaggSatt(const QVariant& verdi);

// The place name of a post code, or the empty text (Null code, no row, or any failure).
QString HentPostSted(const QVariant& postNummer);

// Creates a new, empty file whose name begins with prefix, in a folder of the user's temp folder
// that only this user may enter; returns its full path, or the empty text when none could be made.
QString MakeTempFileName(const QString& prefix);

// The folder of the user's temp folder that only this user may enter (mode 0700, checked); the
// empty text when it cannot be made safe.
QString privateTempFolder();

// What follows the last "\" and, of that, what follows the last "/".
QString FileNameFromPath(const QString& path);

}  // namespace vyra
