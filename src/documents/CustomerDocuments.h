#pragma once
// The documents of a customer: Fil rows with the customer's KundeID, as the office and the
// technician window list, add, comment and delete them.

#include <QDateTime>
#include <QList>
#include <QString>

namespace vyra {

struct DocumentRow {
    int ID = 0;
    QString Eier;
    QString Kommentar;
    QString FileName;
    QDateTime Filedate;
    qint64 FileSize = 0;
    QString ÅpnetAv;
};

// The customer's documents ordered by file name.
QList<DocumentRow> documentsOfCustomer(int kundeId);

// The office grid's rows with their headings ("Dok nr", "Eier", "Kommentar", "Dokument Navn",
// "Fil Dato", "Størrelse", "Åpnet av"), for a model on the documents tab; one value: the customer.
QString officeDocumentListSql();

// A size as the pattern "### ### ### ###" shows it: groups of three digits apart, the pattern's
// blanks kept where no digit stands before them ("  1 234" for 1234).
QString formatFileSize(qint64 bytes);
// Filedate as every list shows a date (core/GridFill.h datoTekst).
QString formatFileDate(const QDateTime& when);

// Adds the file at path as a document of the customer, owned by the logged-in user, with its MD5,
// size and date, and stores its content with progress. Returns the new document's ID; 0 when
// nothing was stored (the user has been told: "Greide ikke lagre filen!").
int addDocument(int kundeId, const QString& path);

// Asks for the document's new comment ("Kommentar") with the current one preset and stores it,
// after the same right check as deleting. False when refused, cancelled or not stored (the error
// shown); *typed gets the text for the grid cell.
bool editComment(int filId, const QString& current, QString* typed);

// Deletes a document after the right check ("Du har ikke rettighet til å Endre Dokumenter!"), the
// check that nobody has it open (the holder is named) and the question, chunks and row together; true when it is gone and the list should be filled
// again. The office window passes showStatus to show "Sletter Fil fra Basen" meanwhile.
bool deleteDocument(int filId, const QString& fileName, bool showStatus);

}  // namespace vyra
