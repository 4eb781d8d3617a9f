// The page model: text layout, page breaks, overlays, fitting texts to widths, the page head and
// foot, and the replay to PDF through Qt's printing.

#include "output/PageModel.h"
#include "output/PrintRoutines.h"
#include "support/Doubles.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QWidget>
#include <QTest>

#include <cmath>

using namespace vyra;
using namespace vyra::test;

namespace {

// Returns copies of the text ops on one page whose text equals the given text exactly, in drawing
// order. A text that was wrapped or broken is stored in pieces, so it is found only by a piece.
// The list is empty when nothing matches, so callers of first() rely on the op being there.
QList<PageOp> textOps(const PageDocument& doc, int page, const QString& text)
{
    QList<PageOp> r;
    for (const PageOp& op : doc.page(page).ops)
        if (op.kind == PageOp::Kind::Text && op.text == text)
            r << op;
    return r;
}

// Has pdftotext write to standard output ("-") and keep the physical layout. A tool that is not
// installed or takes longer than 20 seconds gives an empty string, so a check that some text is
// absent proves something only next to one that other text is present.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A printout of n pages as the reports draw them: body rows, then head and foot.
void drawReport(PageDocument& doc, QImage& logo, const QString& title, int rows)
{
    doc.setOrientation(PageOrientation::Portrait);
    doc.startDoc();
    doc.setFont(PageFont{QStringLiteral("Arial"), 10});
    for (int i = 1; i <= rows; ++i) {
        doc.setCurrentX(1440);
        doc.print(QStringLiteral("Rad %1").arg(i));
        doc.setCurrentX(4000);
        // The column runs from 4000 to 7000 twips; the name is cut to fit it, so it cannot wrap
        // and upset the row.
        doc.printLine(FitTextToWidth(doc, QStringLiteral("Kunde Ærlig Øvre Åsen med et langt navn nr %1").arg(i), 3000));
    }
    doc.endDoc();
    // Stamped last, because the foot reads "Side n av m" and the page count is known only when the
    // body is done.
    PrintHeadAndFoot(doc, logo, title, 1, doc.pageCount());
}

// Every op of every page, each field at full precision, for comparing two documents.
QStringList allOps(const PageDocument& doc)
{
    QStringList r;
    // Seventeen significant digits tell any two different doubles apart, so equal strings mean
    // equal positions, not merely positions that round alike.
    for (int p = 1; p <= doc.pageCount(); ++p)
        for (const PageOp& op : doc.page(p).ops)
            r << QStringLiteral("p%1 k%2 %3 %4 %5 %6 [%7] %8 %9 b%10i%11u%12 a%13 w%14")
                     .arg(p)
                     .arg(int(op.kind))
                     .arg(op.x, 0, 'g', 17)
                     .arg(op.y, 0, 'g', 17)
                     .arg(op.x2, 0, 'g', 17)
                     .arg(op.y2, 0, 'g', 17)
                     .arg(op.text, op.font->name)
                     .arg(op.font->size)
                     .arg(op.font->bold)
                     .arg(op.font->italic)
                     .arg(op.font->underline)
                     .arg(op.angle)
                     .arg(op.penWidth);
    return r;
}

// A list of many pages whose rows repeat their texts in several fonts: cut to columns, wrapped,
// broken at line breaks, aligned right and centred, and measured for placing.
void drawMixedList(PageDocument& doc)
{
    // The six texts include one too wide for its column, one with a line break and an empty one,
    // so each of those paths is measured again and again.
    const QStringList names{QStringLiteral("Åse Bygg AS"), QStringLiteral("Kari Nordmann"),
                            QStringLiteral("Et svært langt kundenavn som ikke får plass i kolonnen sin"),
                            QStringLiteral("Linje 1\r\nLinje 2"), QStringLiteral("Ærlig Øvre Åsen"), QString()};
    doc.setOrientation(PageOrientation::Landscape);
    doc.setFont(PageFont{QStringLiteral("Arial"), 9});
    doc.startDoc();
    // The style changes run on other cycles than the six names, so the same text comes back in
    // another style: rows 0 and 6 both print the first name, but row 0 is bold and row 6 is not.
    for (int i = 0; i < 300; ++i) {
        const QString name = names.at(i % names.size());
        doc.setFontBold(i % 7 == 0);
        doc.setCurrentX(700);
        doc.print(FitLineToWidth(doc, name, 2500));
        doc.setFontSize(i % 5 == 0 ? 10 : 9);
        doc.setCurrentX(3300);
        // With i % 11 beside the six names a text repeats every 66 rows, so the 300 rows ask for
        // each one at least four times.
        doc.print(FitTextToWidth(doc, name + QStringLiteral(" nr %1").arg(i % 11), 1800));
        doc.setFontName(i % 3 == 0 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial"));
        doc.setFontItalic(i % 4 == 0);
        // Aligns right by hand: the text is to end at 13000. The width must be taken after the
        // font changes above, or it would belong to another font than the one printed.
        doc.setCurrentX(13000 - doc.textWidth(name));
        doc.print(name);
        // Centring shows only where the long text below is printed too, which is at multiples of
        // 18; on row 9, for example, that text is aligned left.
        doc.setTextAlign(i % 6 == 0 ? TextAlign::Center : TextAlign::Left);
        if (i % 9 == 0) {
            doc.setCurrentX(14000);
            doc.print(QStringLiteral("ord ") + name + QStringLiteral(" og enda flere ord til slutt"));
        }
        // Alignment and font go back before the row ends, so the next row starts from the same
        // state and only its own settings count.
        doc.setTextAlign(TextAlign::Left);
        doc.setFont(PageFont{QStringLiteral("Arial"), 9});
        doc.printLine();
    }
    doc.endDoc();
    QImage logo;
    PrintHeadAndFoot(doc, logo, QStringLiteral("Kunde Liste"), 1, doc.pageCount());
}

}  // namespace

// Qt Test runs each private slot as a test, in the order declared; a slot whose name ends in _data
// fills the table for the test of the same name, which then runs once per row.
class TstPageModel : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. If a check here fails, Qt Test runs none of them, so missing
    // fonts show up as one clear failure instead of many wrong widths.
    void initTestCase()
    {
        // The printouts' fonts must be the installed metric-compatible ones, or every width differs.
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Liberation Sans")));
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Liberation Serif")));
        // QFontInfo reports the font really matched, where QFont would only repeat the family
        // asked for.
        QCOMPARE(QFontInfo(PageFont{QStringLiteral("Arial"), 10}.toQFont()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(PageFont{QStringLiteral("Times New Roman"), 9}.toQFont()).family(),
                 QStringLiteral("Liberation Serif"));
    }

    void measuresInTwipsWithRealMetrics()
    {
        PageDocument doc;
        doc.setFont(PageFont{QStringLiteral("Arial"), 10});
        // Liberation Sans has Arial's advance widths: "M" is 1706/2048 em, 10 pt = 200 twips.
        QVERIFY(qAbs(doc.textWidth(QStringLiteral("MMMMMMMMMM")) - 10 * 200 * 1706.0 / 2048) < 1);
        // At 20 twips to the point the em is now 400 twips, so one M should measure 400 * 1706 /
        // 2048, about 333.2.
        doc.setFontSize(20);
        QVERIFY(qAbs(doc.textWidth(QStringLiteral("M")) - 400 * 1706.0 / 2048) < 0.5);
        // A carriage return with its line feed is one break, giving two lines, not three.
        QCOMPARE(doc.textHeight(QStringLiteral("a\r\nb")), 2 * doc.lineHeight());
        // The width of a text with several lines is that of its widest line, here the second.
        QCOMPARE(doc.textWidth(QStringLiteral("ab\nabcd")), doc.textWidth(QStringLiteral("abcd")));
    }

    // A document measures each text once per font; what it draws must be what measuring every
    // text anew draws, also where one text comes back in another font or size.
    void measuringOnceDrawsTheSamePages()
    {
        TestState ts;
        // The foot prints date and time, so the clock is held still; otherwise the two documents
        // could differ just because a minute passed between them.
        ts.clock->current = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
        PageDocument once, anew;
        // This document is the reference: it measures every text anew, while the other keeps its
        // default.
        anew.setMeasureOnce(false);
        drawMixedList(once);
        drawMixedList(anew);
        // Makes sure page breaks are part of the comparison, since a wrong height or width would
        // move them.
        QVERIFY(once.pageCount() >= 3);
        QCOMPARE(allOps(once), allOps(anew));
        // A text measured in one font and then in another, and again after a new document.
        once.setFont(PageFont{QStringLiteral("Arial"), 9});
        const double plain = once.textWidth(QStringLiteral("Kari Nordmann"));
        once.setFontBold(true);
        const double bold = once.textWidth(QStringLiteral("Kari Nordmann"));
        QVERIFY(bold > plain);
        // A new document keeps the current font, so the next measurement of this document is still
        // in bold.
        once.startDoc();
        anew.setFont(PageFont{QStringLiteral("Arial"), 9, true});
        QCOMPARE(once.textWidth(QStringLiteral("Kari Nordmann")), bold);
        QCOMPARE(anew.textWidth(QStringLiteral("Kari Nordmann")), bold);
        // Back in the plain font the text must get its plain width again, not the bold one
        // measured last.
        once.setFontBold(false);
        QCOMPARE(once.textWidth(QStringLiteral("Kari Nordmann")), plain);
    }

    void printWrapsBreaksLinesAndPages()
    {
        PageDocument doc;
        doc.startDoc();
        doc.setFont(PageFont{QStringLiteral("Arial"), 10});
        // Taken after the font is set, since the line height follows the font; the positions below
        // are counted in it.
        const double lh = doc.lineHeight();
        doc.print(QStringLiteral("Første"));
        QCOMPARE(doc.currentX(), 1440 + doc.textWidth(QStringLiteral("Første")));
        // The text starts with a break, so "Andre" begins a line at the left margin and nothing is
        // stored for the empty piece before it. "Tredje" ends up two line heights below the first
        // line.
        doc.print(QStringLiteral("\r\nAndre\nTredje"));
        QCOMPARE(doc.pageTexts(1), (QStringList{"Første", "Andre", "Tredje"}));
        QCOMPARE(textOps(doc, 1, "Tredje").first().y, 1440 + 2 * lh);
        QCOMPARE(textOps(doc, 1, "Tredje").first().x, 1440.0);

        // A long text wraps at the right margin, at a word, and goes on at the left margin.
        doc.printLine();
        const double y = doc.currentY();
        QString words;
        for (int i = 0; i < 40; ++i)
            words += QStringLiteral("ord%1 ").arg(i);
        doc.print(words.trimmed());
        const double right = doc.pageWidth() - doc.marginRight();
        int lines = 0;
        for (const PageOp& op : doc.page(1).ops) {
            // Passes over the three lines printed earlier; the one twip of slack absorbs rounding
            // in the position.
            if (op.y < y - 1)
                continue;
            ++lines;
            QVERIFY2(op.x2 <= right + 0.5, qPrintable(op.text));
            QCOMPARE(op.x, 1440.0);
            // Starting with "ord" shows two things at once: no word was split, and the space at
            // the break was not carried over to the new line.
            QVERIFY(op.text.startsWith(QLatin1String("ord")));
        }
        QVERIFY(lines >= 3);

        // Lines that pass the bottom margin go on at the top margin of a new page.
        doc.startDoc();
        // 2880 is the top and bottom margin together. Rounding down gives the whole lines on a
        // page, and since the numbering starts at 0, the line with the number perPage is the first
        // one on page 2.
        const int perPage = int((doc.pageHeight() - 2880) / lh);
        for (int i = 0; i < perPage + 1; ++i)
            doc.printLine(QString::number(i));
        doc.endDoc();
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(doc.pageTexts(2), QStringList{QString::number(perPage)});
        QCOMPARE(textOps(doc, 2, QString::number(perPage)).first().y, 1440.0);

        // A word wider than the whole line is cut, and the loop ends.
        doc.setMarginLeft(5000);
        // Puts the right edge at 5100, which leaves a line of only 100 twips, half the em of a 10
        // pt font. The layout must still place something on each line to get to the end of the
        // word.
        doc.setMarginRight(doc.pageWidth() - 5100);
        doc.startDoc();
        doc.print(QStringLiteral("Vidunderlig"));
        QVERIFY(doc.pageTexts(1).size() > 2);
        // Joined without a separator the pieces give the word back, so no letter is lost or
        // printed twice at a cut.
        QCOMPARE(doc.pageTexts(1).join(QString()), QStringLiteral("Vidunderlig"));
    }

    void textAfterTextOnTheLine_data()
    {
        // The print position starts where `room` just fits before the right margin, moved by `shift`.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("room");
        QTest::addColumn<double>("shift");
        QTest::addColumn<QStringList>("parts");  // "text|S": where printing began, "text|M": next line's margin
        QTest::newRow("ends at the margin") << "Oslo" << "Oslo" << 0.0 << QStringList{"Oslo|S"};
        QTest::newRow("a twip too wide: the word moves whole") << "Oslo" << "Oslo" << 1.0 << QStringList{"Oslo|M"};
        // The text breaks at its space: the first word stays where printing began, the second goes
        // to the next line, and the space between them is dropped.
        QTest::newRow("first word fits") << "Oslo Bergen" << "Oslo" << 0.0 << QStringList{"Oslo|S", "Bergen|M"};
        // There is room for "Osl" only. The word is not cut, because it fits on a line of its own,
        // and the rest of the text goes down with it.
        QTest::newRow("no word fits: all moves") << "Oslo Bergen" << "Osl" << 0.0 << QStringList{"Oslo Bergen|M"};
    }
    void textAfterTextOnTheLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, room);
        QFETCH(double, shift);
        QFETCH(QStringList, parts);
        PageDocument doc;
        doc.startDoc();
        doc.setFont(PageFont{QStringLiteral("Arial"), 10});
        // Puts text on the line first, so the print below starts on a line already in use.
        doc.print(QStringLiteral("Kunde:"));
        const double right = doc.pageWidth() - doc.marginRight();
        // With shift 0 the room text ends exactly at the right margin; with shift 1 it would end
        // one twip beyond it, which is enough to move the word.
        const double start = right - doc.textWidth(room) + shift;
        doc.setCurrentX(start);
        const double y = doc.currentY();
        doc.print(text);
        QStringList got;
        // Turns each op into a short code for where it landed. One that is at neither expected
        // place gets its coordinates instead, so a failing comparison shows where the text went.
        for (const PageOp& op : doc.page(1).ops) {
            if (op.kind != PageOp::Kind::Text || op.text == QLatin1String("Kunde:"))
                continue;
            QVERIFY2(op.x2 <= right + 0.5, qPrintable(op.text));
            if (op.x == start && op.y == y)
                got << op.text + "|S";
            else if (op.x == doc.marginLeft() && op.y == y + doc.lineHeight())
                got << op.text + "|M";
            else
                got << op.text + QStringLiteral("@%1,%2").arg(op.x).arg(op.y);
        }
        QCOMPARE(got, parts);
    }

    void overlaysDrawOnFinishedPages()
    {
        PageDocument doc;
        doc.startDoc();
        doc.printLine(QStringLiteral("Side en"));
        doc.newPage();
        doc.printLine(QStringLiteral("Side to"));
        doc.endDoc();
        doc.startOverlay(1);
        // 300 twips above the paper's edge is well inside the bottom margin, where ordinary
        // printing would go on to a new page.
        doc.setCurrentY(doc.pageHeight() - 300);
        // Inside an overlay nothing starts a new page, even below the bottom margin.
        doc.printLine(QStringLiteral("Overlegg"));
        doc.printLine(QStringLiteral("Mer"));
        doc.endOverlay();
        QCOMPARE(doc.pageCount(), 2);
        QCOMPARE(doc.pageTexts(1), (QStringList{"Side en", "Overlegg", "Mer"}));
        QCOMPARE(doc.pageTexts(2), QStringList{"Side to"});
    }

    void fitTextToWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // Widths in twips of Arial 10 pt (Liberation Sans): "Oslo" is 200 * (1593+1024+455+1139)/2048.
        const double oslo = 200.0 * (1593 + 1024 + 455 + 1139) / 2048;
        QTest::newRow("empty") << QString() << 1000 << QString();
        QTest::newRow("negative width") << QStringLiteral("Oslo") << -1 << QString();
        QTest::newRow("fits") << QStringLiteral("Oslo") << 1000 << QStringLiteral("Oslo");
        QTest::newRow("exactly 98 %") << QStringLiteral("Oslo") << int(std::ceil(oslo / 0.98)) << QStringLiteral("Oslo");
        // 98 % of 418 is about 409.6. "Osl.." measures about 411.1 and is still too wide, so one
        // more letter has to go.
        QTest::newRow("a little too wide") << QStringLiteral("Oslo") << int(std::floor(oslo / 0.98)) - 1
                                           << QStringLiteral("Os..");
        QTest::newRow("long name") << QStringLiteral("Kristiansand kommune, teknisk etat") << 2000
                                   << QStringLiteral("Kristiansand kommu..");
        QTest::newRow("only dots fit") << QStringLiteral("Oslo") << 120 << QStringLiteral("..");
        QTest::newRow("not even dots fit") << QStringLiteral("Oslo") << 50 << QString();
        QTest::newRow("zero width") << QStringLiteral("Oslo") << 0 << QString();
        QTest::newRow("line break kept") << QStringLiteral("A\r\nB") << 1000 << QStringLiteral("A\r\nB");
    }

    void fitTextToWidth()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(QString, expected);
        PageDocument doc;
        doc.setFont(PageFont{QStringLiteral("Arial"), 10});
        const QString r = FitTextToWidth(doc, text, width);
        QCOMPARE(r, expected);
        QVERIFY(doc.textWidth(r) <= width * 0.98 || r.isEmpty());
        // The result's length counts the two dots, so size - 1 letters are one more than were
        // kept: for "Os.." the longer try is "Osl..".
        if (r.endsWith(QLatin1String("..")) && r.size() > 2) {
            // One more character would not have fitted.
            const QString longer = text.left(r.size() - 1) + QLatin1String("..");
            QVERIFY(doc.textWidth(longer) > width * 0.98);
        }
    }

    void linesFittedAheadAreTheOnesFittedInPlace_data()
    {
        QTest::addColumn<int>("lines");
        // The threads take 64 lines at a time: one line, a whole take, the line after it, and
        // enough lines for every thread.
        QTest::newRow("one") << 1;
        QTest::newRow("one take") << 64;
        QTest::newRow("the line after a take") << 65;
        // 5000 lines make 79 takes, the last one not full.
        QTest::newRow("many takes") << 5000;
    }
    void linesFittedAheadAreTheOnesFittedInPlace()
    {
        QFETCH(int, lines);
        const QStringList texts{QStringLiteral("Kristiansand kommune, teknisk etat"), QStringLiteral("Oslo"),
                                QStringLiteral("Linje 1\r\nLinje 2 med mer tekst"), QString(),
                                QStringLiteral("Ærlig Øvre Åsen \U0001F600\U0001F600\U0001F600"),
                                QStringLiteral("Et svært langt kundenavn som ikke får plass i kolonnen sin")};
        // Seven widths against six texts: within 42 lines every text has met every width,
        // including zero and a negative one.
        const QList<int> widths{2000, 120, 50, -1, 0, 1000, 5000};
        QList<QPair<QString, int>> cells;
        // The numbers make many texts unique. The empty text falls on odd i only, so it never gets
        // a number and stays empty.
        for (int i = 0; i < lines; ++i)
            cells.append({texts.at(i % texts.size()) + (i % 4 == 0 ? QString::number(i) : QString()),
                          widths.at(i % widths.size())});
        // One pool for two batches, the second in another size: its threads take the new font.
        LineFitPool pool;
        for (const double size : {9.0, 12.0}) {
            PageDocument inPlace;
            inPlace.setFont(PageFont{QStringLiteral("Arial"), size});
            PageDocument ahead;
            ahead.setFont(PageFont{QStringLiteral("Arial"), size});
            ahead.startDoc();
            inPlace.startDoc();
            // The batch is handed out in the order of the cells, so the loop below has to ask in
            // that same order to be served from it.
            pool.prefit(ahead, cells);
            for (const auto& [text, width] : cells) {
                if (text.isEmpty())
                    continue;  // as the lists leave empty cells out
                const QString expected = FitLineToWidth(inPlace, text, width);
                const QString fitted = FitLineToWidth(ahead, text, width);
                QCOMPARE(fitted, expected);
                // The fitted text's width comes along for the print that follows.
                ahead.setCurrentX(500);
                inPlace.setCurrentX(500);
                ahead.print(fitted);
                inPlace.print(expected);
                // Both prints started at 500, so equal end positions mean the width that came with
                // the fitted text is the one measured in place.
                QCOMPARE(ahead.currentX(), inPlace.currentX());
            }
        }
    }

    void linesFittedAheadAreLeftWhenAskedOtherwise()
    {
        PageDocument doc;
        doc.setFont(PageFont{QStringLiteral("Arial"), 9});
        const QString text = QStringLiteral("Servicekontrakt med responstid");
        // The pool is a temporary and is gone after this statement, so nothing below may depend on
        // it being alive; the batch has to stay with the document.
        LineFitPool().prefit(doc, {{text, 5000}, {text, 1200}});
        const QString at1200 = [&] {
            PageDocument other;
            other.setFont(PageFont{QStringLiteral("Arial"), 9});
            return FitLineToWidth(other, text, 1200);
        }();
        // Another width than the next one fitted ahead: fitted in place, and the batch waits.
        QCOMPARE(FitLineToWidth(doc, text, 1200), at1200);
        QCOMPARE(FitLineToWidth(doc, text, 5000), text);
        // Another font: fitted in place in that font.
        doc.setFontSize(20);
        // Text and width match the next entry in the batch and only the font size differs, so an
        // entry fitted at 9 pt must not be handed out here.
        const QString big = FitLineToWidth(doc, text, 1200);
        QVERIFY(big.size() < at1200.size());
        doc.setFontSize(9);
        QCOMPARE(FitLineToWidth(doc, text, 1200), at1200);
    }

    void fitLineAndTheOtherMeasures()
    {
        PageDocument doc;
        doc.setFont(PageFont{QStringLiteral("Arial"), 10});
        // The carriage return and the line feed each become a space, hence the two spaces.
        // FitTextToWidth, in contrast, keeps the break.
        QCOMPARE(FitLineToWidth(doc, QStringLiteral("Linje 1\r\nLinje 2"), 5000), QStringLiteral("Linje 1  Linje 2"));
        QCOMPARE(FitLineToWidth(doc, QStringLiteral("a\nb"), 5000), QStringLiteral("a b"));
        QCOMPARE(FitLineToWidth(doc, QString(), 5000), QString());
        QCOMPARE(FitLineToWidth(doc, QStringLiteral("x"), -5), QString());
        // The same text fitted in a bigger font comes back shorter.
        const QString text = QStringLiteral("Servicekontrakt med responstid");
        const QString small = FitTextToWidth(doc, text, 2500);
        doc.setFontSize(14);
        const QString big = FitTextToWidth(doc, text, 2500);
        QVERIFY(big.size() < small.size());

        // A window measures in its own font, a printer in the font it is given.
        QWidget form;
        QFont f(QStringLiteral("Liberation Sans"));
        // A size in pixels does not depend on the screen's resolution. At 15 twips to the pixel
        // this is 600 twips, three times the 10 pt used for the short text above, so the form must
        // cut earlier.
        f.setPixelSize(40);
        form.setFont(f);
        const QString onForm = FitTextToForm(text, 2500, &form);
        QVERIFY(onForm.endsWith(QLatin1String("..")));
        QVERIFY(onForm.size() < small.size());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        QFont pf(QStringLiteral("Liberation Sans"));
        pf.setPointSize(10);
        // The printer measures at its own resolution, yet has to cut at the same letter as the
        // page model did at 10 pt.
        QCOMPARE(FitTextToPrinter(printer, pf, text, 2500), small);
        QCOMPARE(FitTextToPrinter(printer, pf, text, -1), QString());
    }

    void headAndFootOnEveryPage()
    {
        TestState ts;
        ts.clock->current = QDateTime(QDate(2024, 3, 5), QTime(14, 7));
        // Stray spaces and mixed case on purpose: the foot is expected to show "Kari Nordmann".
        app().login.AktivBrukerNavn = QStringLiteral("  kari NORDMANN ");
        PageDocument doc;
        doc.setOrientation(PageOrientation::Landscape);
        doc.startDoc();
        for (int p = 1; p <= 3; ++p) {
            if (p > 1)
                doc.newPage();
            doc.printLine(QStringLiteral("Innhold %1").arg(p));
        }
        doc.endDoc();
        // A column heading overlay drawn before stays.
        doc.startOverlay(2);
        doc.print(QStringLiteral("Kolonne"));
        doc.endOverlay();
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::red);
        PrintHeadAndFoot(doc, logo, QStringLiteral("Kundeliste"), 1, doc.pageCount());

        const double right = doc.pageWidth() - doc.marginRight();
        const QString version = QStringLiteral("VYRA v%1.%2 (%3)")
                                    .arg(programVersionMajor()).arg(programVersionMinor()).arg(programVersionRevision());
        for (int n = 1; n <= 3; ++n) {
            const QStringList texts = doc.pageTexts(n);
            QVERIFY(texts.contains(QStringLiteral("Innhold %1").arg(n)));
            const QString side = QStringLiteral("Side %1 av 3").arg(n);
            // The check on the count ends the test when the text is missing, so first() below is
            // not reached with an empty list.
            QCOMPARE(textOps(doc, n, side).size(), 1);
            const PageOp foot = textOps(doc, n, side).first();
            QCOMPARE(foot.font, (PageFont{QStringLiteral("Times New Roman"), 9, false}));
            QVERIFY(qAbs(foot.x2 - right) < 0.01);
            // The foot rule lies 200 twips below the bottom margin's edge, that is 1240 above the
            // edge of the paper, and the foot texts start 30 below it.
            const double footRule = doc.pageHeight() - 1440 + 200;
            QCOMPARE(foot.y, footRule + 30);
            // value(0) gives a default op when the text is not found, so the comparisons that
            // follow can report it.
            const PageOp who = textOps(doc, n, QStringLiteral("05.03.24 14:07, Kari Nordmann")).value(0);
            QCOMPARE(who.x, doc.marginLeft());
            QCOMPARE(who.y, foot.y);
            const PageOp ver = textOps(doc, n, version).value(0);
            // The version is centred on the paper, not between the margins.
            QVERIFY(qAbs((ver.x + ver.x2) / 2 - doc.pageWidth() / 2.0) < 0.01);

            const PageOp title = textOps(doc, n, QStringLiteral("Kundeliste")).value(0);
            QCOMPARE(title.font, (PageFont{QStringLiteral("Times New Roman"), 14, true}));
            QVERIFY(qAbs(title.x2 - right) < 0.01);
            QVERIFY(qAbs(title.y2 - (doc.marginTop() + 100)) < 0.01);

            int rules = 0;
            bool logoSeen = false;
            for (const PageOp& op : doc.page(n).ops) {
                if (op.kind == PageOp::Kind::Line) {
                    ++rules;
                    QCOMPARE(op.x, doc.marginLeft());
                    QCOMPARE(op.x2, right);
                    // The pen width tells the two rules apart: the thick one runs along the bottom
                    // of the title, the other one above the foot.
                    if (op.penWidth == 30)
                        QVERIFY(qAbs(op.y - title.y2) < 0.01);
                    else
                        QCOMPARE(op.y, footRule);
                }
                if (op.kind == PageOp::Kind::Picture) {
                    logoSeen = true;
                    QCOMPARE(op.x, doc.marginLeft());
                    // The logo is 20 pixels high at 15 twips each, so 300 twips. Its bottom is 100
                    // below the top margin, level with the bottom of the title and the head rule.
                    QCOMPARE(op.y, doc.marginTop() - 20 * 15 + 100);
                    QCOMPARE(op.y2, doc.marginTop() + 100);
                }
            }
            QCOMPARE(rules, 2);
            QVERIFY(logoSeen);
        }
        QVERIFY(doc.pageTexts(2).contains(QStringLiteral("Kolonne")));
        // Stamping leaves the usual bottom margin in place, and the font and pen of the foot as
        // the current ones, so whoever draws afterwards has to set their own.
        QCOMPARE(doc.marginBottom(), 1440.0);
        QCOMPARE(doc.font(), (PageFont{QStringLiteral("Times New Roman"), 9, false}));
        QCOMPARE(doc.penWidth(), 10.0);

        // A first page after the last stamps nothing.
        PageDocument other;
        other.startDoc();
        other.endDoc();
        PrintHeadAndFoot(other, logo, QStringLiteral("X"), 2, 1);
        QVERIFY(other.page(1).ops.isEmpty());
    }

    void pdfThroughQtPrintingHoldsTheTexts()
    {
        TestState ts;
        app().login.AktivBrukerNavn = QStringLiteral("Åse Øverby");
        PageDocument doc;
        QImage logo;
        drawReport(doc, logo, QStringLiteral("Kunder på Ærøy"), 90);
        QCOMPARE(doc.pageCount(), 2);

        const QString pdf = QDir(testOutputDir()).filePath(QStringLiteral("pagemodel-report.pdf"));
        // The output folder may still hold the file of an earlier run, which would hide that
        // nothing was written this time.
        QFile::remove(pdf);
        QString error;
        QVERIFY2(writePdf(doc, pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Kunder på Ærøy")), qPrintable(text.left(500)));
        QVERIFY(text.contains(QStringLiteral("Side 1 av 2")));
        QVERIFY(text.contains(QStringLiteral("Side 2 av 2")));
        QVERIFY(text.contains(QStringLiteral("Åse Øverby")));
        QVERIFY(text.contains(QStringLiteral("Kunde Ærlig Øvre")));
        // pdftotext ends each page with a form feed, so this counts the pages.
        QCOMPARE(text.count(QLatin1Char('\f')), 2);

        // The same pages through a printer (here one that writes PDF), only the pages asked for.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString printed = QDir(ts.dir.path()).filePath(QStringLiteral("printed.pdf"));
        printer.setOutputFileName(printed);
        QVERIFY(printPages(doc, printer, 2, 2, &error));
        const QString p2 = pdfText(printed);
        // The foot was stamped with the full page count beforehand, so a page printed alone still
        // says "av 2".
        QVERIFY(p2.contains(QStringLiteral("Side 2 av 2")));
        QVERIFY(!p2.contains(QStringLiteral("Side 1 av 2")));

        // No folder can be created under /proc, so writing fails whichever user runs the test.
        QVERIFY(!writePdf(doc, QStringLiteral("/proc/vyra/finnes-ikke/x.pdf"), &error));
        QVERIFY(!error.isEmpty());
    }
};

// Creates the QApplication that the fonts, the widget and the printer need, and then runs the
// class.
QTEST_MAIN(TstPageModel)
#include "tst_pagemodel.moc"
