// Random and damaged input for the parsers of outside files that need no database: the update
// list from the maker's server, the Windows code page of the post-code file, the CSV fields of
// the exports, and the page texts of the printouts. Each round must end without a crash or a
// sanitizer finding and keep its parser's promise.

#include "support/FuzzInput.h"
#include "admin/AdminData.h"
#include "invoicing/Fakturering.h"
#include "orders/FakturaStatus.h"
#include "liveupdate/WebUpdate.h"
#include "output/CsvExport.h"
#include "output/PageModel.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace vyra;
using namespace vyra::test;

namespace {

// A standard reader of ";"-separated fields with "" inside quotes: what a spreadsheet does.
QStringList splitCsvLine(const QString& line)
{
    // One pass with a single state, inside or outside quotes. The line "a;""b""";c gives two
    // fields, a;"b" and c: the first semicolon is text because it stands inside the quotes, the
    // second separates.
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            // A doubled quote has to be tested before the closing one, or the first of the pair
            // would end the field. The extra step of i skips the second of the pair.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            // A quote opens a quoted field only while nothing has been read into the field; in a"b
            // it is kept as a character.
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field has no separator after it, so it is added here. An empty line therefore gives
    // one empty field, not none.
    fields << field;
    return fields;
}

// Builds the text of a well-formed list and, beside it, the entries the parser must give back from
// it, in the same order. Entries are appended, so the caller hands in an empty list.
QByteArray validUpdateList(FuzzInput& in, QList<UpdateListLine>* lines)
{
    QByteArray body;
    const int n = 1 + in.below(5);
    for (int i = 0; i < n; ++i) {
        UpdateListLine l;
        l.name = QStringLiteral("fil%1.dat").arg(in.below(1000));
        l.type = QStringLiteral("TYPE%1").arg(in.below(10));
        // Makes 32 hex characters of a random number: its decimal digits are hex-coded as text and
        // filled up with zeros on the right. 42 becomes 3432 and then 28 zeros.
        l.hash = QString::fromLatin1(QByteArray::number(quint64(in.below(1 << 30))).toHex().leftJustified(32, '0'));
        l.version = in.below(100000);
        l.size = in.below(1 << 30);
        *lines << l;
        body += (l.name + ';' + l.type + ';' + l.hash + ';' + QString::number(l.version) + ';' + QString::number(l.size))
                    .toLatin1();
        // Lines are always parted by a line break, but the last one gets its own only about half
        // the time: a list must read the same with or without it.
        if (i + 1 < n || in.chance(50))
            body += "\r\n";
    }
    return body;
}

}  // namespace

// The tests share no state. Each round seeds its own input with the round number, which the
// failure messages mostly print, so a failing round can be made again by itself. A failed check
// leaves its test at once, and the later rounds are not run.
class TstFuzzParsers : public QObject {
    Q_OBJECT

private slots:
    void updateList()
    {
        for (int round = 0; round < fuzzRounds(3000); ++round) {
            FuzzInput in{quint32(round)};
            QList<UpdateListLine> expected;
            const QByteArray valid = validUpdateList(in, &expected);
            const auto parsed = ParseUpdateList(valid);
            // The first operand guards the second: a refused list has no size to ask for. The
            // equal size also makes the indexing below valid.
            QVERIFY2(parsed && parsed->size() == expected.size(), qPrintable(QString::number(round)));
            for (qsizetype i = 0; i < expected.size(); ++i) {
                const UpdateListLine& a = parsed->at(i);
                const UpdateListLine& b = expected.at(i);
                QVERIFY2(a.name == b.name && a.type == b.type && a.hash == b.hash && a.version == b.version
                             && a.size == b.size,
                         qPrintable(QString::number(round)));
            }
            // Two kinds of bad input: a good list with damage in it, which gets further into the
            // parser, and plain random bytes.
            for (const QByteArray& body : {in.mutate(valid), in.bytes(300)}) {
                QString error;
                const auto damaged = ParseUpdateList(body, &error);
                // Damage may still leave a readable list, so both outcomes are accepted. A refusal
                // must explain itself with the fixed opening text; an accepted list must meet the
                // limits checked below.
                if (!damaged) {
                    QVERIFY2(error.startsWith("Feil i oppdateringslisten: "), qPrintable(QString::number(round)));
                    continue;
                }
                for (const UpdateListLine& l : *damaged)
                    QVERIFY2(l.size >= 0 && l.hash.size() == 32 && !(l.name + l.type + l.hash).contains(QLatin1Char('\n')),
                             qPrintable(QString::number(round)));
            }
        }
    }

    void windowsCodePage()
    {
        // Every byte but the five the code page leaves undefined comes back as it was.
        for (int round = 0; round < fuzzRounds(3000); ++round) {
            FuzzInput in{quint32(round)};
            const QByteArray bytes = in.bytes(200);
            const QString text = fraWindows1252(bytes);
            // One character for each byte, undefined ones included. The comparison by index
            // further down rests on this and on the same check of the way back.
            QCOMPARE(text.size(), bytes.size());
            const QByteArray back = toWindows1252(text);
            QCOMPARE(back.size(), bytes.size());
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const auto b = static_cast<unsigned char>(bytes.at(i));
                // These five come back as a question mark, not dropped, so the bytes after them
                // keep their places. 0x80, the euro sign, is defined and must return as 0x80.
                const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
                QVERIFY2(back.at(i) == (undefined ? '?' : bytes.at(i)), qPrintable(QString::number(round)));
            }
        }
    }

    void csvFieldsStayFields()
    {
        for (int round = 0; round < fuzzRounds(3000); ++round) {
            FuzzInput in{quint32(round)};
            QStringList values;
            QStringList fields;
            const int n = 1 + in.below(6);
            for (int i = 0; i < n; ++i) {
                values << in.text(40);
                fields << csvField(values.last());
            }
            // No separator follows the last field, so n values must be read back as n fields.
            const QString line = fields.join(QLatin1Char(';'));
            QVERIFY2(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
                     qPrintable(QString::number(round)));
            // The code page keeps every separator, whatever stands beside it (a lone surrogate).
            QVERIFY2(toWindows1252(line).count(';') == line.count(QLatin1Char(';')), qPrintable(QString::number(round)));
            const QStringList read = splitCsvLine(line);
            QCOMPARE(read.size(), values.size());
            for (int i = 0; i < n; ++i) {
                // Line breaks are the one thing the field may lose: a value of a, CR, LF, b is
                // expected back as ab. Quotes, semicolons and spaces must survive unchanged.
                QString plain = values[i];
                plain.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
                QVERIFY2(read[i] == plain, qPrintable(QStringLiteral("round %1 field %2").arg(round).arg(i)));
            }
        }
    }

    void invoiceBatchFilesReadBack()
    {
        // Whatever the orders' texts hold, each order's H line is read back as that order, and
        // every line keeps the field count of a plain one.
        FakturaOrdre plain;
        plain.id = 1;
        plain.linjer << FakturaOrdre::Linje{"V1", "Vare", 1.0, 10.0, true, 11, "S"};
        // This is the number of separators, one less than the number of fields if no text holds a
        // semicolon. It is the measure for the lines made from random texts below.
        const qsizetype fields = lagFakLinjer(plain, 1, "K1", "Sted").first().count(QLatin1Char(';'));
        QTemporaryDir dir;
        for (int round = 0; round < fuzzRounds(400); ++round) {
            FuzzInput in{quint32(round)};
            QStringList lines;
            QList<int> expected;
            const int orders = 1 + in.below(4);
            for (int o = 0; o < orders; ++o) {
                FakturaOrdre ordre;
                ordre.id = 1 + in.below(1000000);
                ordre.funnet = true;
                ordre.adresse = in.text(30);
                ordre.postNummer = in.text(6);
                // The day stops at 28 so that the date exists in whichever month is drawn,
                // February included.
                ordre.utført = QDateTime(QDate(2000 + in.below(30), 1 + in.below(12), 1 + in.below(28)), QTime(0, 0));
                ordre.fAtt = in.text(30);
                ordre.kommentar = in.text(80);
                ordre.selger = in.text(10);
                ordre.salgsAnsvarlig = in.text(10);
                // An order may have no lines at all.
                const int n = in.below(4);
                // The first number moves in eighths and the second in sevenths, both shifted so
                // that they can be negative: a draw of 10 gives 10 / 8 - 20 = -18.75. Sevenths
                // seldom end as decimals, which puts the number formatting to work.
                for (int l = 0; l < n; ++l)
                    ordre.linjer << FakturaOrdre::Linje{in.text(12), in.text(40), in.below(2000) / 8.0 - 20,
                                                        in.below(100000) / 7.0 - 500, in.chance(70), in.below(40),
                                                        in.text(12)};
                const QStringList made = lagFakLinjer(ordre, o + 1, in.text(12), in.text(20));
                // An order that produced no lines leaves nothing in the file to read back, so its
                // id is not expected either.
                if (!made.isEmpty())
                    expected << ordre.id;
                lines << made;
            }
            for (const QString& l : lines)
                QVERIFY2(!l.contains(QLatin1Char('\r')) && !l.contains(QLatin1Char('\n')) && l.count(QLatin1Char(';')) == fields,
                         qPrintable(QStringLiteral("round %1: %2").arg(round).arg(l)));
            const QString file = dir.filePath("VYRAFAK1.txt");
            QFile f(file);
            // Opening for writing empties the file, so the same name serves all the rounds and
            // nothing of the round before is left.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(batchTekst(lines));
            f.close();
            QList<int> read;
            QVERIFY(lesBatchOppdrag(dir.path(), &read));
            // Compares the order of the ids too, not just which ones were found.
            QVERIFY2(read == expected, qPrintable(QString::number(round)));

            // A damaged file is read without a fault; what it names is its own affair.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(in.mutate(batchTekst(lines)));
            f.close();
            read.clear();
            // Only the result of the call is checked here, not the ids.
            QVERIFY(lesBatchOppdrag(dir.path(), &read));
        }
    }

    void pageTexts()
    {
        for (int round = 0; round < fuzzRounds(300); ++round) {
            FuzzInput in{quint32(round)};
            PageDocument doc;
            doc.startDoc();
            const int prints = 1 + in.below(20);
            for (int p = 0; p < prints; ++p) {
                // About one print in ten gets a size below one point, the rest whole sizes from 4
                // up, so that line heights near nothing are laid out too.
                doc.setFontSize(in.chance(10) ? 0.5 : 4 + in.below(40));
                doc.setFontBold(in.chance(30));
                doc.setTextAlign(TextAlign(in.below(3)));
                // Set on every print, with 0 for the upright ones, so that a slanted text does not
                // pass its angle on to the next.
                doc.setTextAngle(in.chance(20) ? in.below(360) : 0);
                // The position can lie left of the page's edge, down to -2000. When it is not set,
                // the print starts from where the document stands.
                if (in.chance(20))
                    doc.setCurrentX(in.below(20000) - 2000);
                const QString text = in.text(400);
                if (in.chance(50))
                    doc.print(text);
                else
                    doc.printLine(text);
            }
            doc.endDoc();
            QVERIFY(doc.pageCount() >= 1);
            for (const Page& page : doc.pages())
                for (const PageOp& op : page.ops) {
                    // The random text may hold line breaks; the document has to turn them into
                    // separate operations or drop them, never pass them on within one.
                    QVERIFY2(!op.text.contains(QLatin1Char('\r')) && !op.text.contains(QLatin1Char('\n')),
                             qPrintable(QString::number(round)));
                    // Tiny fonts, odd angles and far positions must not lead to an infinite or
                    // undefined coordinate. Both end points are checked, whatever the kind of
                    // operation.
                    QVERIFY2(std::isfinite(op.x) && std::isfinite(op.y) && std::isfinite(op.x2) && std::isfinite(op.y2),
                             qPrintable(QString::number(round)));
                }
        }
    }
};

// The class with Q_OBJECT is declared in this source file, so its moc output is included after it;
// without that the program would not link.
QTEST_MAIN(TstFuzzParsers)
#include "tst_fuzz_parsers.moc"
