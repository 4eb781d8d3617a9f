/*
 * Draws two order lists into a PageDocument and shows them in the preview form. The body goes
 * first: startListe opens the document and skrivRader prints a line per order. Once endDoc has
 * closed it and the page count is known, column heads and page head and foot are laid over the
 * finished pages. The drawing functions work only on what they are passed; the two that open the
 * preview fetch the form and session data.
 */
#include "invoicing/FakturaRapport.h"

#include "core/AppState.h"
#include "core/Penger.h"
#include "core/db/Db.h"
#include "output/PageModel.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace vyra {

namespace {

// The first row stands 300 below the column heads, which leaves room for their text and the rule.
constexpr int kRadStart = 2000;
constexpr int kKolonneHode = 1700;
// The page head stands above this, clear of the column heads at 1700.
constexpr int kHodeTopp = 1400;
// "Oppdrag nr:" in bold must end before the customer column at 2000.
constexpr int kVenstre = 600;

// Moves back from slutt by the text's own width: a text 600 wide ending at 10000 starts at 9400.
// The width is measured in the current font, so bold must be set before the call.
void høyrestilt(PageDocument& doc, const QString& tekst, double slutt)
{
    doc.setCurrentX(slutt - doc.textWidth(tekst));
    doc.print(tekst);
}

void startListe(PageDocument& doc)
{
    doc.setOrientation(PageOrientation::Portrait);
    doc.setFont(PageFont{QStringLiteral("Arial"), 10, false});
    doc.setMarginLeft(kVenstre);
    // The top margin is the row start while the body is printed; the callers change it to
    // kHodeTopp once the last row is out.
    doc.setMarginTop(kRadStart);
    doc.startDoc();
    doc.setCurrentY(kRadStart);
}

void skrivRader(PageDocument& doc, const QList<RapportRad>& rader)
{
    for (const RapportRad& r : rader) {
        // The two trailing blanks keep the number clear of the customer name, which starts at
        // 2000.
        høyrestilt(doc, r.id + QStringLiteral("  "), 2000);
        doc.setCurrentX(2000);
        // Cut to 3000, the customer ends by 5000 where the type begins; the type in turn ends by
        // 8000, leaving 2000 for the value.
        doc.print(FitLineToWidth(doc, r.kunde, 3000));
        doc.setCurrentX(5000);
        doc.print(FitLineToWidth(doc, r.type, 3000));
        høyrestilt(doc, r.verdi, 10000);
        doc.printLine();
    }
}

// The column heads with their rule, on every page after the document has ended.
void kolonneHoder(PageDocument& doc)
{
    doc.setFontBold(true);
    doc.setPenWidth(10);
    for (int side = 1; side <= doc.pageCount(); ++side) {
        doc.startOverlay(side);
        doc.setCurrentY(kKolonneHode);
        doc.setCurrentX(doc.marginLeft());
        doc.print(QStringLiteral("Oppdrag nr:"));
        doc.setCurrentX(2000);
        doc.print(QStringLiteral("Kunde"));
        doc.setCurrentX(5000);
        doc.print(QStringLiteral("OppdragsType"));
        høyrestilt(doc, QStringLiteral("Fakturaverdi"), 10000);
        // Ending the line moves the current y below the heads, and the rule is placed from there.
        doc.printLine();
        // Clear of the heads' descenders, above the first row at 2000.
        const double y = doc.currentY() + 30;
        doc.drawLine(doc.marginLeft(), y, doc.pageWidth() - doc.marginRight(), y);
        doc.endOverlay();
    }
}

// The first matching column wins. A name not in the result gives an invalid QVariant, which the
// caller's toString turns into an empty text.
QVariant kolonne(const QSqlQuery& q, const QString& navn)
{
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(navn, Qt::CaseInsensitive) == 0)
            return q.value(i);
    return {};
}

}  // namespace

// Changes the caller's text too: its spaces are gone afterwards. A result of 0 may be a real zero
// or an unreadable text.
qint64 Reformater(QString& tekst)
{
    tekst.remove(QLatin1Char(' '));
    qint64 v = 0;
    return lesBeløp(tekst, &v) ? v : 0;
}

QList<RapportRad> tvilsommeRader(QSqlQuery& rows)
{
    QList<RapportRad> rader;
    while (rows.next())
        rader << RapportRad{kolonne(rows, QStringLiteral("onr.")).toString(),
                            kolonne(rows, QStringLiteral("Kundenavn")).toString(),
                            kolonne(rows, QStringLiteral("Oppdragstype")).toString(), QString()};
    return rader;
}

void tegnTvilsommeOppdrag(PageDocument& doc, QImage& logo, const QList<RapportRad>& rader)
{
    startListe(doc);
    skrivRader(doc, rader);
    doc.setMarginTop(kHodeTopp);
    doc.endDoc();
    // Needs the ended document, since it loops over the final page count.
    kolonneHoder(doc);
    PrintHeadAndFoot(doc, logo, QStringLiteral("Oppdrag uten Oppdragstype 'Faktureres'"), 1, doc.pageCount());
}

void VisTvilsommeOppdrag(const QList<RapportRad>& rader, QWidget* owner)
{
    frmVisSide* vis = frmVisSide::get();
    vis->HideExcel();
    tegnTvilsommeOppdrag(*vis->VSPrinter1, vis->Picture1, rader);
    vis->showModal(owner);
}

void tegnBatch(PageDocument& doc, QImage& logo, int batchnr, const QString& fil, const QList<RapportRad>& rader,
               const QString& bruker, const QDateTime& når)
{
    startListe(doc);
    skrivRader(doc, rader);
    doc.printLine();
    doc.printLine();
    doc.printLine();
    doc.printLine(QStringLiteral("Fakturering utført av: ") + bruker + QStringLiteral(" den ")
                  + når.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
    doc.printLine(QStringLiteral("Faktureringsdata lagret i fil: ") + fil);
    doc.printLine();
    doc.setFontBold(true);
    doc.printLine(QStringLiteral("MERK!"));
    doc.printLine(QStringLiteral("Oppdrag med Fakturaverdi=0 er IKKE sendt Axapta for fakturering, "));
    doc.print(QStringLiteral("de er KUN merket 'Fakturert' i VYRA!"));
    doc.setFontBold(false);
    doc.setMarginTop(kHodeTopp);
    doc.endDoc();
    kolonneHoder(doc);
    PrintHeadAndFoot(doc, logo, QStringLiteral("Faktura Batch nr: ") + QString::number(batchnr), 1, doc.pageCount());
}

void SkrivBatch(int batchnr, const QString& fil, const QList<RapportRad>& rader, QWidget* owner)
{
    frmVisSide* vis = frmVisSide::get();
    vis->HideExcel();
    // User and time are read here, so the printed time is that of the drawing.
    tegnBatch(*vis->VSPrinter1, vis->Picture1, batchnr, fil, rader, app().login.AktivBrukerNavn, app().clock->now());
    vis->showModal(owner);
}

}  // namespace vyra
