#include "documents/CustomerDocuments.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/WaitCursor.h"
#include "core/db/Db.h"
#include "documents/DocumentProgress.h"
#include "documents/FileStore.h"
#include "documents/OpenDocuments.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

namespace vyra {

namespace {

constexpr int kCommentLength = 500;

}  // namespace

QList<DocumentRow> documentsOfCustomer(int kundeId)
{
    QList<DocumentRow> rows;
    QSqlQuery q = app().db().query(
        QStringLiteral("SELECT ID, Eier, Kommentar, FileName, Filedate, FileSize, ÅpnetAv FROM Fil "
                       "WHERE KundeID = ? ORDER BY FileName NULLS FIRST, ID"),
        {kundeId});
    while (q.next()) {
        DocumentRow r;
        r.ID = q.value(0).toInt();
        r.Eier = q.value(1).toString();
        r.Kommentar = q.value(2).toString();
        r.FileName = q.value(3).toString();
        r.Filedate = dbDateTime(q.value(4));
        r.FileSize = q.value(5).toLongLong();
        r.ÅpnetAv = q.value(6).toString();
        rows << r;
    }
    return rows;
}

QString officeDocumentListSql()
{
    return QStringLiteral("SELECT ID AS \"Dok nr\", Eier AS \"Eier\", Kommentar AS \"Kommentar\", "
                          "FileName AS \"Dokument Navn\", Filedate AS \"Fil Dato\", FileSize AS \"Størrelse\", "
                          "ÅpnetAv AS \"Åpnet av\" FROM Fil WHERE KundeID = ? ORDER BY FileName NULLS FIRST, ID");
}

QString formatFileSize(qint64 bytes)
{
    static const QString pattern = QStringLiteral("### ### ### ###");
    QString digits = bytes == 0 ? QString() : QString::number(qAbs(bytes));
    QString out;
    // Digits fill the placeholders from the right; what is left over goes before the first one.
    qsizetype next = digits.size() - 1;
    for (qsizetype i = pattern.size() - 1; i >= 0; --i) {
        if (pattern[i] == QLatin1Char('#')) {
            if (next >= 0)
                out.prepend(digits[next--]);
        } else {
            out.prepend(pattern[i]);
        }
    }
    if (next >= 0)
        out.prepend(digits.left(next + 1));
    if (bytes < 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString formatFileDate(const QDateTime& when)
{
    return when.isValid() ? datoTekst(when) : QString();
}

int addDocument(int kundeId, const QString& path)
{
    Db& db = app().db();
    const QFileInfo info(path);
    // Only a plain file has an end: a device or a pipe would be read for ever on the window's thread.
    if (!info.isFile()) {
        msgBox(QStringLiteral("Greide ikke lagre filen!"));
        return 0;
    }
    const QString digest = HashFile(path);
    QFile file(path);
    if (digest.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        msgBox(QStringLiteral("Greide ikke lagre filen!"));
        return 0;
    }
    // The row and its content go in together: a failure leaves no row without its chunks.
    DbError e;
    int id = 0;
    beginStoreProgress();
    if (!db.transaction()) {
        e = db.lastError();
    } else {
        const qint64 newId = db.insertAndGetId(
            QStringLiteral("INSERT INTO Fil (Eier, FileName, KundeID, Hash, FileSize, Filedate) VALUES (?, ?, ?, ?, ?, ?)"),
            {app().login.AktivBrukerNavn, FileNameFromPath(path), kundeId, digest, file.size(), info.lastModified()}, &e);
        if (!e && newId <= 0)
            e = DbError{-1, QString()};
        if (!e)
            e = storeChunksAsRecorded(db, file, int(newId), FileNameFromPath(path));
        if (!e && !db.commit())
            e = db.lastError();
        if (e)
            db.rollback();
        else
            id = int(newId);
    }
    endStoreProgress();
    // What the database said follows: a server that stopped answering is not a file at fault.
    if (e)
        msgBox(QStringLiteral("Greide ikke lagre filen!") + (e.text.isEmpty() ? QString() : QStringLiteral("\n") + e.text));
    return id;
}

namespace {

// Changing a document, its comment included, needs the right; without it the user is told.
bool mayChangeDocuments()
{
    if (hasRight(Right::KanEndreDok))
        return true;
    msgBox(QStringLiteral("Du har ikke rettighet til å Endre Dokumenter!"), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

}  // namespace

bool editComment(int filId, const QString& current, QString* typed)
{
    if (!mayChangeDocuments())
        return false;
    bool ok = false;
    const QString text = inputBox(QStringLiteral("Kommentar"), QStringLiteral("Kommentar"), current, &ok);
    if (!ok)
        return false;
    // The column holds 500 characters; both engines get the same cut.
    const QString stored = text.left(kCommentLength);
    // A comment that was not stored must not show in the grid as if it were.
    const QString update = QStringLiteral("UPDATE Fil SET Kommentar = ? WHERE ID = ?");
    if (const DbError e = app().db().exec(update, {stored, filId})) {
        ReportSqlError(e, update, QStringLiteral("DokGrid"), QStringLiteral("Kommentar"));
        return false;
    }
    if (typed)
        *typed = stored;
    return true;
}

bool deleteDocument(int filId, const QString& fileName, bool showStatus)
{
    if (!mayChangeDocuments())
        return false;
    // A document somebody has open stays: its holder's program would store the edits into nothing.
    const QString holder =
        app().db().scalar(QStringLiteral("SELECT ÅpnetAv FROM Fil WHERE ID = ?"), {filId}).toString();
    if (!holder.isEmpty()) {
        msgBox(QStringLiteral("Dokumentet ") + fileName + QStringLiteral(" er i bruk av: ") + holder
                   + QStringLiteral("\nDet kan ikke slettes før det er lukket."),
               MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (msgBox(QStringLiteral("Er det sikkert du vil slette dokumentet: ") + fileName + QStringLiteral(" fra Basen?"),
               MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return false;
    DocumentProgress& progress = documentProgress();
    if (showStatus) {
        progress.setStatus(QStringLiteral("Sletter Fil fra Basen"), true);
        progress.refresh();
    }
    Db& db = app().db();
    DbError e;
    int rows = 0;
    {
        WaitCursor busy;
        // Chunks and row go together or not at all.
        if (!db.transaction()) {
            e = db.lastError();
        } else {
            e = db.exec(QStringLiteral("DELETE FROM FilData WHERE FilID = ?"), {filId});
            if (!e)
                e = db.exec(QStringLiteral("DELETE FROM Fil WHERE ID = ? AND (ÅpnetAv IS NULL OR ÅpnetAv = '')"),
                            {filId}, &rows);
            if (!e && rows == 1 && !db.commit())
                e = db.lastError();
            if (e || rows != 1)
                db.rollback();
        }
    }
    const bool deleted = !e && rows == 1;
    if (!deleted)
        msgBox(QStringLiteral("Noe gikk galt ved sletting av: ") + fileName + QStringLiteral("\nFeil: ")
                   + QString::number(e.number) + QLatin1Char(' ') + e.text,
               MsgButtons::Ok, MsgIcon::Warning);
    if (showStatus) {
        progress.setStatus(QString(), false);
        progress.refresh();
    }
    return deleted;
}

}  // namespace vyra
