/*
 * Lists the sites that carry codes, in a grid and on paper. The query fixes seven columns by
 * position, and the fill, the red marking and the printout all address them by index. Printing
 * reads the grid rather than the database, so it follows the order on screen and learns of deleted
 * customers from the red background the fill has painted. The drawing takes two passes: the rows
 * first, then the column heads once the number of pages is known.
 */
#include "sites/SiteCodes.h"

#include "core/AppState.h"
#include "core/GridFill.h"
#include "core/db/Db.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"

#include <QTableWidget>

namespace vyra {

// The inner join leaves out sites without a customer, and a site whose three codes are all NULL
// fails each comparison and is left out too. The closing Anlegg.ID keeps equal rows in a fixed
// order.
QString kodeListeSql()
{
    return QStringLiteral(
        "select Kunde.Slettet as \"slettet\", Anlegg.KundeID as \"KundeID\", Kunde.Navn as \"Kunde\", "
        "Anlegg.Betegnelse as \"Anlegg\", Anlegg.LandKode as \"LandKode\", Anlegg.InstKode as \"InstKode\", "
        "Anlegg.KundeKode as \"KundeKode\" "
        "from Kunde inner join Anlegg on Kunde.ID = Anlegg.KundeID "
        "where (Anlegg.LandKode <> 0) or (Anlegg.InstKode <> 0) or (Anlegg.KundeKode <> 0) "
        "order by Anlegg.LandKode, Anlegg.InstKode, Anlegg.KundeKode, Kunde.Navn, Anlegg.ID");
}

DbError fyllKodeListe(QTableWidget* grid)
{
    const DbError e = fillGridFromQuery(grid, app().db(), kodeListeSql(), {});
    // The marking runs on the rows the grid holds whether or not the query succeeded; the error
    // goes back to the caller afterwards.
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* flag = grid->item(r, 0);
        // Empty or non-numeric text reads as 0 and counts as not deleted, while any other number
        // marks the row.
        if (!flag || flag->text().toInt() == 0)
            continue;
        for (int c = 2; c <= 6 && c < grid->columnCount(); ++c)
            if (QTableWidgetItem* it = grid->item(r, c))
                it->setBackground(kSlettetKundeFarge);
    }
    return e;
}

namespace {

QString cellText(const QTableWidget* grid, int row, int col)
{
    const QTableWidgetItem* it = grid->item(row, col);
    return it ? it->text() : QString();
}

// Column 2 stands for the whole row. The style check demands a real brush, since an unpainted cell
// has Qt::NoBrush.
bool erMerket(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* it = grid->item(row, 2);
    return it && it->background().color() == kSlettetKundeFarge && it->background().style() != Qt::NoBrush;
}

// Text 300 wide with edge 9250 starts at 8950, so codes of different lengths end on the same line.
void høyreJustert(PageDocument& doc, const QString& text, int edge)
{
    doc.setCurrentX(edge - doc.textWidth(text));
    doc.print(text);
}

}  // namespace

void tegnKodeListe(PageDocument& doc, const QTableWidget* grid)
{
    doc.setOrientation(PageOrientation::Portrait);
    doc.startDoc();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(10);
    doc.setFontBold(false);
    const double h = doc.textHeight(QStringLiteral("H"));
    const double top = doc.marginTop();
    // Three line heights are kept free above the rows for the heads. With h = 230 the rows start
    // 690 below the old margin and the heads 410 below it.
    doc.setMarginTop(top + 3 * h);
    doc.setCurrentY(doc.marginTop());
    doc.setMarginLeft(1000);
    doc.setCurrentX(1000);
    doc.setMarginRight(1000);

    int rader = 0;
    for (int r = 0; r < grid->rowCount(); ++r) {
        if (erMerket(grid, r)) {
            doc.setPenStyle(Qt::NoPen);
            doc.setBrushColor(QColor(200, 200, 200));
            const double y = doc.currentY();
            // The box goes down before the text of its row, which would otherwise be covered by
            // the grey.
            doc.drawRect(doc.marginLeft() - 20, y, doc.pageWidth() - doc.marginLeft() + 20, y + h + 20);
            doc.setBrushColor(QColor());
            // Without the solid pen the rules between the rows would be drawn with no pen and
            // vanish.
            doc.setPenStyle(Qt::SolidLine);
        }
        // Names are cut to their columns: a long customer name ran over the site.
        doc.setCurrentX(doc.marginLeft());
        doc.print(FitTextToWidth(doc, cellText(grid, r, 2), int(5000 - doc.marginLeft())));
        doc.setCurrentX(5000);
        doc.print(FitTextToWidth(doc, cellText(grid, r, 3), 3500));
        høyreJustert(doc, cellText(grid, r, 4), 9250);
        høyreJustert(doc, cellText(grid, r, 5), 10000);
        høyreJustert(doc, cellText(grid, r, 6), 10750);
        doc.printLine();
        // A thin rule follows rows 3, 6, 9 and so on; the count runs on across pages.
        if (++rader % 3 == 0) {
            doc.setPenWidth(3);
            doc.drawLine(doc.marginLeft(), doc.currentY(), doc.pageWidth() - doc.marginLeft(), doc.currentY());
        }
    }
    doc.printLine();
    doc.printLine();
    doc.print(QStringLiteral("Kunder som er slettet fra basen er merket med grå boks"));
    doc.endDoc();

    // Only now is the page count final, so the heads are laid over the finished pages, numbered
    // from 1.
    doc.setMarginTop(top + 2 * h - 50);
    for (int p = 1; p <= doc.pageCount(); ++p) {
        doc.startOverlay(p);
        doc.setFontBold(true);
        doc.setCurrentY(doc.marginTop());
        doc.setCurrentX(doc.marginLeft());
        doc.print(QStringLiteral("Kunde"));
        doc.setCurrentX(5000);
        doc.print(QStringLiteral("Anlegg"));
        høyreJustert(doc, QStringLiteral("Land"), 9250);
        høyreJustert(doc, QStringLiteral("Inst."), 10000);
        høyreJustert(doc, QStringLiteral("Kunde"), 10750);
        doc.printLine();
        doc.setPenWidth(10);
        doc.drawLine(doc.marginLeft(), doc.currentY(), doc.pageWidth() - doc.marginRight(), doc.currentY());
        doc.setFontBold(false);
        doc.endOverlay();
    }
    // The top margin is put back for the caller; the left and right margins stay at 1000.
    doc.setMarginTop(top);
}

void SkrivKodeListe(const QTableWidget* grid)
{
    frmVisSide* preview = frmVisSide::get();
    tegnKodeListe(*preview->VSPrinter1, grid);
    // The page count is valid only after the list has been drawn.
    PrintHeadAndFoot(QStringLiteral("Oversikt Anleggs Koder"), 1, preview->VSPrinter1->pageCount());
    preview->showPreview();
}

}  // namespace vyra
