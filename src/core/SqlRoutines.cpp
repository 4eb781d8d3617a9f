/*
 * Sends statements over the one connection held by app() and turns texts, dates and numbers into
 * SQL text. A missing or closed connection becomes a DbError of its own, so it takes the same way
 * out as an error from the database. ExecuteSql ends in ReportSqlError and InsertAndGetId in
 * ReportInsertError; both show a message box before they return. The text helpers further down
 * touch no database.
 */
#include "core/SqlRoutines.h"

#include "core/AppState.h"
#include "core/db/Db.h"

#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace vyra {

namespace {

const QString crlf = QStringLiteral("\r\n");

DbError noConnection()
{
    return DbError{-1, QStringLiteral("Ingen forbindelse til databasen.")};
}

// The pointer may be null as well as closed, so it is tested first. The functions here call
// app().db() only after this has returned true.
bool connected()
{
    return app().DbConnection && app().DbConnection->isOpen();
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit() would also accept digits of other scripts, which SQL does not read as a
    // number.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

// A folder in the temp folder that belongs to this user alone. The name is fixed, so an existing
// one is used only when it is a real folder of ours that nobody else may enter.
QString privateTempFolder()
{
    QString base = app().TempMappe.isEmpty() ? QDir::tempPath() : app().TempMappe;
    const QString folder = QDir(base).filePath(QStringLiteral("vyra-%1").arg(getuid()));
    const QByteArray native = QFile::encodeName(folder);
    // An existing folder is the normal case from the second run on; whether it may be used is
    // decided by the check below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // lstat, not stat, so that a symbolic link is seen as a link and refused. A folder of mode
    // 0750 fails as well: 0750 & 077 leaves 050.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
        || (st.st_mode & 077) != 0)
        return {};
    return folder;
}

int ReportSqlError(const DbError& e, const QString& sql, const QString& module, const QString& procedure)
{
    // A link lost is no fault of the statement, whose text would only puzzle the user.
    msgBox(QStringLiteral("Det oppstod feil nr: ") + QString::number(e.number) + crlf + e.text + crlf + crlf
           + QStringLiteral("Feil Oppstod i Modulen/Prosedyren: ") + module + QStringLiteral(" / ") + procedure
           + (e.connectionLost ? QString() : crlf + crlf + QStringLiteral("SQL:") + sql));
    return e.number;
}

int ExecuteSql(const QString& sql, const QString& module, const QString& procedure)
{
    const DbError e = connected() ? app().db().execBatch(sql) : noConnection();
    return e ? ReportSqlError(e, sql, module, procedure) : 0;
}

int ExecuteSql(const QString& sql, const QVariantList& params, const QString& module, const QString& procedure)
{
    // Without parameters the text runs as a batch and may hold several statements; with parameters
    // it goes to exec as a single one.
    if (params.isEmpty())
        return ExecuteSql(sql, module, procedure);
    const DbError e = connected() ? app().db().exec(sql, params) : noConnection();
    return e ? ReportSqlError(e, sql, module, procedure) : 0;
}

int InsertAndGetId(const QString& insert, const QString& table)
{
    return InsertAndGetId(insert, {}, table);
}

int InsertAndGetId(const QString& insert, const QVariantList& params, const QString& table)
{
    // Filled in beforehand so that the error box has something to say when the insert is never
    // tried; the insert itself gets &e for its own error.
    DbError e = noConnection();
    const qint64 id = connected() ? app().db().insertAndGetId(insert, params, &e) : -1;
    if (id < 0)
        return ReportInsertError(e, table);
    return static_cast<int>(id);
}

int ReportInsertError(const DbError& e, const QString& table)
{
    msgBox(QStringLiteral("Det oppstod feil ") + QString::number(e.number) + QLatin1Char(' ') + e.text + crlf
           + QStringLiteral("Ved opprettelse av ny ") + table);
    return -1;
}

QString EscapeSql(const QString& text)
{
    QString r = text;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    r.replace(QLatin1Char('|'), QLatin1Char('-'));
    return r;
}

QString LeftChars(const QString& text, qsizetype n)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The second half of a surrogate pair adds nothing to the count, so the cut falls where
        // character n + 1 begins. With n = 2, an "a", an emoji and a "b" give the first three
        // QChars: the "a" and both halves of the emoji.
        if (text[i].isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            continue;
        if (count++ == n)
            return text.left(i);
    }
    return text;
}

QString SqlTimestamp(const QDateTime& value)
{
    // A value without a valid time is written as midnight.
    const QTime t = value.time().isValid() ? value.time() : QTime(0, 0);
    return QLatin1Char('\'') + value.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
         + t.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('\'');
}

int MakeVersionNumber(int major, int minor)
{
    // Computed in 64 bits so that the range can be tested before narrowing: 214748 and 3647 give
    // 2147483647, which just fits, and a minor of 3648 throws.
    const qint64 v = qint64(major) * 10000 + minor;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        throw std::overflow_error("version number out of range");
    return static_cast<int>(v);
}

QString NumberToSql(const QString& text)
{
    QString r = text;
    r.replace(QLatin1Char(','), QLatin1Char('.'));
    // Blanks are not trimmed here, so " 12" gives the empty text, as do a sign and an exponent.
    for (QChar c : std::as_const(r))
        if (c != QLatin1Char('.') && !isAsciiDigit(c))
            return {};
    return r == QLatin1String(".") ? QString() : r;
}

QString TrimBlanks(const QString& text)
{
    // QString::trimmed() would take tabs and line ends too. The bound from < to keeps a text of
    // blanks alone within range; it ends as the empty text.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

bool IsDecimalText(QString& text)
{
    // The caller's text is changed even when the answer is false: " 12.5 " becomes "12,5" and
    // passes, " -3 " becomes "-3" and fails.
    text = TrimBlanks(text);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    if (text.isEmpty())
        return false;
    for (QChar c : std::as_const(text))
        if (c != QLatin1Char(',') && !isAsciiDigit(c))
            return false;
    return true;
}

namespace {

// What two type texts are compared by.
QString typeNøkkel(const QString& tekst)
{
    // The argument is pasted in as SQL, so it must be a column or a "?", not a typed text. "Tekst"
    // and "?" give lower(trim(Tekst)) = lower(trim(?)) in oppdragsTypeTreff.
    return QStringLiteral("lower(trim(%1))").arg(tekst);
}

}  // namespace

QString oppdragsTypeTreff(const QString& ordre, const QString& type)
{
    return typeNøkkel(ordre) + QStringLiteral(" = ") + typeNøkkel(type);
}

QString oppdragsTypeFaktureres(const QString& ordre, bool faktureres)
{
    // The types' keys are made once for the statement, not once for each order and type: a run
    // marks thousands of orders by it.
    return typeNøkkel(ordre)
        + QStringLiteral(" IN (SELECT %1 FROM OppdragsType typ WHERE typ.Faktureres = %2)")
              .arg(typeNøkkel(QStringLiteral("typ.Tekst")), faktureres ? QStringLiteral("1") : QStringLiteral("0"));
}

bool flaggSatt(const QVariant& verdi)
{
    return !verdi.isNull() && verdi.toInt() == 1;
}

QString HentPostSted(const QVariant& postNummer)
{
    if (postNummer.isNull() || !connected())
        return {};
    // Bound as text: the column is varchar, and PostgreSQL will not compare it with a number.
    const QVariant v = app().db().scalar(QStringLiteral("SELECT PostSted FROM PostSted WHERE PostNummer = ?"),
                                         {postNummer.toString()});
    return v.isNull() ? QString() : v.toString();
}

QString MakeTempFileName(const QString& prefix)
{
    const QString folder = privateTempFolder();
    if (folder.isEmpty())
        return {};
    QString safePrefix = prefix;
    // A "/" in the prefix would otherwise name a subfolder that does not exist.
    safePrefix.replace(QLatin1Char('/'), QLatin1Char('_'));
    QTemporaryFile f(QDir(folder).filePath(safePrefix + QStringLiteral("XXXXXX.tmp")));
    // The file must outlive f, which would delete it on return; removing it is left to the caller.
    f.setAutoRemove(false);
    if (!f.open())
        return {};
    return f.fileName();
}

QString FileNameFromPath(const QString& path)
{
    // lastIndexOf gives -1 when there is no separator, and + 1 then keeps the whole text.
    // "C:\tmp/a.txt" becomes "tmp/a.txt" and then "a.txt".
    QString r = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
    return r.mid(r.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace vyra
