#pragma once
// The two lists the invoicing window prints into the preview: the doubtful orders (approved, of a
// type that is not invoiced, with lines of value) before the list is filled, and the report of a
// batch after a run. Both print one line per order in the same columns.

#include <QDateTime>
#include <QList>
#include <QString>

class QImage;
class QSqlQuery;
class QWidget;

namespace vyra {

class PageDocument;

struct RapportRad {
    QString id;
    QString kunde;
    QString type;
    QString verdi;  // as printed
};

// A value text read back exactly, in hundredths: every blank removed; 0 when it is no amount.
qint64 Reformater(QString& tekst);

// The rows of the doubtful-orders statement, read to its end; columns found by name in any case.
// The value is left to the caller, who works it out from the orders' lines by the money rule.
QList<RapportRad> tvilsommeRader(QSqlQuery& rows);
// The report of doubtful orders drawn into doc (logo holds the page-head picture).
void tegnTvilsommeOppdrag(PageDocument& doc, QImage& logo, const QList<RapportRad>& rader);
// Draws it into the preview and shows that modally over owner.
void VisTvilsommeOppdrag(const QList<RapportRad>& rader, QWidget* owner);

// The batch report drawn into doc: the orders written, who invoiced and when, the file.
void tegnBatch(PageDocument& doc, QImage& logo, int batchnr, const QString& fil, const QList<RapportRad>& rader,
               const QString& bruker, const QDateTime& når);
// Draws it into the preview and shows that modally over owner.
void SkrivBatch(int batchnr, const QString& fil, const QList<RapportRad>& rader, QWidget* owner);

}  // namespace vyra
