/*
 * Reads one work order and everything tied to it from the databases, then draws it as a landscape
 * sheet into the preview window's document. SkrivArbeidsseddel fetches the order row first and
 * leaves before touching the preview if there is none. Sheet::run then collects the remaining rows
 * and places text at fixed positions, moving the document's font, margins and cursor as it goes
 * down the page. Failures travel up as an optional SheetError and end in one message box, so an
 * empty optional means success. The head and foot come last, because they need the finished page
 * count.
 */
#include "output/Arbeidsseddel.h"

#include "core/AppState.h"
#include "core/Penger.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "output/PrintRoutines.h"
#include "output/ValueText.h"
#include "output/frmVisSide.h"

#include <QSqlRecord>
#include <optional>

namespace vyra {

namespace {

// Carries a failure from where it is found to the message box in SkrivArbeidsseddel, which prints
// its three fields under the order number.
struct SheetError {
    int number = 0;
    QString description;
    QString source;
};

// The platform's number for reading a field where there is no row.
constexpr int NoCurrentRecord = 3021;
const QString Source = QStringLiteral("SkrivArbeidsseddel");

// Reads one row; no row is an error when the sheet cannot do without it.
std::optional<SheetError> readRow(Db& db, const QString& sql, const QVariantList& params, QSqlRecord* row,
                                  bool* found)
{
    // A failed query returns an error, while an empty result returns nullopt with found set to
    // false and row untouched. Callers therefore have to test both before they use the row.
    DbError e;
    QSqlQuery q = db.query(sql, params, &e);
    if (e)
        return SheetError{e.number, e.text, db.engine() == Engine::Postgres ? QStringLiteral("QPSQL")
                                                                             : QStringLiteral("QSQLITE")};
    *found = q.next();
    if (*found)
        *row = q.record();
    return std::nullopt;
}

QString text(const QSqlRecord& r, const char* field)
{
    // The name is decoded as UTF-8 because some columns, such as Utføres, hold letters outside
    // ASCII.
    return defaultValueText(r.value(QString::fromUtf8(field)));
}

// A unit price as it is billed (2,675 prints 2,68).
QString prisTekst(const QVariant& pris)
{
    return defaultValueText(pris.isNull() ? pris : QVariant(prisAvrundet(pris.toDouble())));
}

// Draws one sheet into a document it only refers to, so that document must outlive it.
class Sheet {
public:
    Sheet(PageDocument& d, int id)
        : d(d), id(id)
    {
    }

    std::optional<SheetError> run(const QSqlRecord& order)
    {
        Db& db = app().db();
        // The material rows are read in full before drawing starts, so a failure here returns with
        // the document as it was. The block around the query releases it before the next one is
        // run.
        QList<QSqlRecord> lines;
        {
            DbError e;
            QSqlQuery q = db.query(QStringLiteral("SELECT Dato, VareNr, Beskrivelse, Serienummer, Antall, Pris, Merknad "
                                                  "FROM ServiceMateriell WHERE OppdragsID = ? ORDER BY ID"),
                                   {id}, &e);
            if (e)
                return SheetError{e.number, e.text, Source};
            while (q.next())
                lines << q.record();
        }
        // A customer missing from the ERP system is no error: erpFound stays false and the block
        // is skipped, though its heading is still drawn. The site's customer below is required.
        QSqlRecord erp;
        bool erpFound = false;
        // Without the ERP system the sheet is printed with an empty invoicing block.
        if (app().erpOnline()) {
            if (auto err = readRow(*app().ErpConnection,
                                   QStringLiteral("SELECT accountnum, name, address, zipcode FROM custtable WHERE recid = ?"),
                                   {order.value(QStringLiteral("AxaptaKunde"))}, &erp, &erpFound))
                return err;
        }
        QSqlRecord kunde;
        bool kundeFound = false;
        if (auto err = readRow(db, QStringLiteral("SELECT Kunde.Navn, Kunde.Adresse, Kunde.PostNummer FROM Anlegg "
                                                  "INNER JOIN Kunde ON Anlegg.KundeID = Kunde.ID WHERE Anlegg.ID = ?"),
                               {order.value(QStringLiteral("AnleggsID"))}, &kunde, &kundeFound))
            return err;
        if (!kundeFound)
            return SheetError{NoCurrentRecord,
                              QStringLiteral("Fant ikke kunden til anlegg nr: %1").arg(text(order, "AnleggsID")), Source};

        // Positions are in twips, 20 to a point, so 1000 is 50 points. The orientation has to be
        // set before pageWidth() is asked, because landscape swaps the paper's sides.
        d.setOrientation(PageOrientation::Landscape);
        d.setMarginLeft(1000);
        d.setMarginRight(1000);
        // Every page's text starts two lines of the heading font below the top margin, where the
        // page head ends: the first page's blocks and the material lines that run on to another.
        const double headTop = d.marginTop();
        font(12, true);
        // The order of these steps matters: lineHeight() goes by the font just set, and startDoc()
        // puts the cursor at the top margin as it stands then.
        d.setMarginTop(headTop + 2 * d.lineHeight());
        d.startDoc();
        const int W = d.pageWidth();
        // Left edge of the invoicing column. On A4 landscape W is 16840, so F is 8720; the left
        // rule ends at 8120 and the right one runs from 8720 to 15840.
        const int F = qRound(W / 2.0 + 300);

        font(12, true);
        d.setCurrentX(1000);
        d.print(QStringLiteral("Anleggs Data"));
        d.setCurrentX(F);
        d.print(QStringLiteral("Fakturerings Data"));
        // print() leaves the cursor on the heading's line, so the rule goes one line height below
        // it.
        const double rule = d.currentY() + d.lineHeight();
        d.drawLine(1000, rule, F - 600, rule);
        d.drawLine(F, rule, W - 1000, rule);

        font(9, false);
        const double blockTop = rule + 100;
        d.setCurrentY(blockTop);
        field(1000, QStringLiteral("Navn: "), 1900, text(kunde, "Navn"));
        field(1000, QStringLiteral("Adresse:"), 1900, text(kunde, "Adresse"));
        const QString postNr = text(kunde, "PostNummer");
        field(1000, QStringLiteral("PostSted:"), 1900, postNr + QLatin1String("  ") + HentPostSted(postNr));
        d.printLine();
        field(1000, QStringLiteral("Kontakt"), 1900, text(order, "FAtt"));
        field(1000, QStringLiteral("Tlf: "), 1900, text(order, "FattTlf"));

        if (erpFound) {
            // Back to the top of the block, to draw beside the site's six lines. When nothing
            // wraps, four values and a blank line leave the cursor five lines down, and the two
            // blank lines that follow take it to seven, clear of the site's block.
            d.setCurrentY(blockTop);
            // A value that runs on to another line (a long name, a multi-line address) goes on under
            // its first line, not into the site's block.
            d.setMarginLeft(F + 900);
            field(F, QStringLiteral("Nr./Navn"), F + 900, text(erp, "accountnum").trimmed() + QLatin1String("  ") + text(erp, "name"));
            field(F, QStringLiteral("Adresse"), F + 900, text(erp, "address"));
            const QString zip = text(erp, "zipcode").trimmed();
            field(F, QStringLiteral("Post"), F + 900, zip + QLatin1String("  ") + HentPostSted(zip));
            field(F, QStringLiteral("Kontakt "), F + 900, text(order, "FNavn"));
            d.setMarginLeft(1000);
            d.printLine();
        }
        d.printLine();
        d.printLine();

        font(12, true);
        d.setFontUnderline(true);
        d.setCurrentX(1000);
        d.printLine(QStringLiteral("Oppdrag nr: %1").arg(id));
        d.printLine();
        d.setFontUnderline(false);

        font(8, false);
        QSqlRecord tekniker;
        bool teknikerFound = false;
        if (auto err = readRow(db, QStringLiteral("SELECT Navn FROM Person WHERE ID = ?"),
                               {order.value(QStringLiteral("AvtaltTeknikerID"))}, &tekniker, &teknikerFound))
            return err;
        if (!teknikerFound)
            return SheetError{NoCurrentRecord,
                              QStringLiteral("Fant ikke tekniker nr: %1").arg(text(order, "AvtaltTeknikerID")), Source};
        field(1000, QStringLiteral("Registrert"), 2700,
              text(order, "Opprettet") + QLatin1String("   Av: ") + text(order, "Opprettet_AV"));
        d.printLine();
        field(1000, QStringLiteral("Utføres: "), 2700, text(order, "Utføres"));
        field(1000, QStringLiteral("Tekniker"), 2700, text(tekniker, "Navn"));
        // With the margin at the value column, long texts wrap under their own first line. The
        // labels still start at 1000, because setCurrentX places them regardless of the margin.
        d.setMarginLeft(2700);
        field(1000, QStringLiteral("Oppdrag"), 2700, text(order, "OppdragsType"));
        field(1000, QStringLiteral("Beskrivelse"), 2700, text(order, "OppdragBeskrivelse"));
        field(1000, QStringLiteral("Teknikers kommentar:"), 2700, text(order, "TeknikerKommentar"));
        d.setMarginLeft(1000);
        d.setCurrentX(1000);
        d.printLine();
        d.printLine();

        font(8, true);
        // The titles go through the same columns as the rows but are printed uncut.
        materialLine(QStringLiteral("Dato"), QStringLiteral("VareNr"), QStringLiteral("Beskrivelse"),
                     QStringLiteral("Serienummer"), QStringLiteral("Antall"), QStringLiteral("Pris"),
                     QStringLiteral("Merknad"), false);
        d.drawLine(1000, d.currentY(), W - 1000, d.currentY());
        font(8, false);
        // Rows that pass the bottom margin continue on a new page through the document's own page
        // break. The column titles are not repeated there.
        for (const QSqlRecord& l : lines) {
            const QVariant dato = l.value(QStringLiteral("Dato"));
            materialLine(dato.isNull() ? QString() : dbDateTime(dato).toString(QStringLiteral("dd.MM.yyyy")),
                         text(l, "VareNr"), text(l, "Beskrivelse"), text(l, "Serienummer"), text(l, "Antall"),
                         prisTekst(l.value(QStringLiteral("Pris"))), text(l, "Merknad"), true);
        }
        d.endDoc();
        // Put back because the next sheet drawn in this document reads this margin as its headTop
        // and would otherwise start two lines lower.
        d.setMarginTop(headTop);
        return std::nullopt;
    }

private:
    void font(double size, bool bold)
    {
        d.setFont(PageFont{QStringLiteral("Arial"), size, bold});
    }

    // A value that wraps continues at the left margin, not at valueX, so callers move the margin
    // when long values must stay in their column.
    void field(double labelX, const QString& label, double valueX, const QString& value)
    {
        d.setCurrentX(labelX);
        d.print(label);
        d.setCurrentX(valueX);
        d.printLine(value);
    }

    void at(double x, const QString& s)
    {
        d.setCurrentX(x);
        d.print(s);
    }

    void rightAligned(double end, const QString& s)
    {
        // The width is measured in the current font, so the font must be set before this is
        // called.
        d.setCurrentX(end - d.textWidth(s));
        d.print(s);
    }

    void materialLine(const QString& dato, const QString& vareNr, const QString& beskrivelse, const QString& serienr,
                      const QString& antall, const QString& pris, const QString& merknad, bool fit)
    {
        // Cut widths keep the columns apart: an article number from 1900 ends by 3500, before the
        // description at 4000. A serial number ends by 9000, which leaves 800 for the quantity
        // that ends at 9800. Quantity and price are printed whole.
        const auto cut = [&](const QString& s, int width) { return fit ? FitTextToWidth(d, s, width) : s; };
        at(1000, dato);
        at(1900, cut(vareNr, 1600));
        at(4000, cut(beskrivelse, 3500));
        // The numbers at their widest keep a gap to the serial number and to each other.
        at(7500, cut(serienr, 1500));
        rightAligned(9800, antall);
        rightAligned(11000, pris);
        at(11200, cut(merknad, 4300));
        d.printLine();
    }

    PageDocument& d;
    int id;
};

}  // namespace

void SkrivArbeidsseddel(int oppdragId)
{
    QSqlRecord order;
    bool found = false;
    std::optional<SheetError> err = readRow(
        app().db(),
        QStringLiteral("SELECT AnleggsID, AxaptaKunde, AvtaltTeknikerID, Opprettet, Opprettet_AV, Utføres, OppdragsType, "
                       "OppdragBeskrivelse, TeknikerKommentar, FAtt, FattTlf, FNavn FROM Oppdrag WHERE ID = ?"),
        {oppdragId}, &order, &found);
    if (!err && !found) {
        msgBox(QStringLiteral("Fant ikke Oppdrag nr: %1").arg(oppdragId));
        return;
    }
    frmVisSide* v = nullptr;
    if (!err) {
        v = frmVisSide::get();
        v->HideExcel();  // a work order has no rows to export
        err = Sheet(*v->VSPrinter1, oppdragId).run(order);
    }
    if (err) {
        // The two texts are filled in by one arg() call, so a percent sign with a digit inside the
        // description is not taken for a placeholder.
        msgBox(QStringLiteral("Det oppstod feil i utskriften av Oppdrag nr: %1\r\nFeil nr: %2\r\n%3\r\n%4\r\n\r\n"
                              "Vennligst rapporter dette til Systemansvarlig")
                   .arg(oppdragId)
                   .arg(err->number)
                   .arg(err->description, err->source));
        // The order query can fail before a preview has been fetched here, when v is still null,
        // so the window is looked up and tested.
        if (frmVisSide* open = frmVisSide::loaded())
            open->close();
        return;
    }
    // v is set whenever this point is reached, since a failed order query has already returned
    // above.
    PrintHeadAndFoot(QStringLiteral("Oppdrag: %1").arg(oppdragId), 1, v->VSPrinter1->pageCount());
    v->showPreview();
}

}  // namespace vyra
