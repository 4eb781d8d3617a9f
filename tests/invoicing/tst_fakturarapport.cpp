// The two printed lists of the invoicing window, drawn into a page document: where each column of
// a row lands, the heads on every page, the cut of long texts, the batch report's closing lines.

#include "support/FakturaSeed.h"

#include "core/AppState.h"
#include "core/Penger.h"
#include "invoicing/FakturaRapport.h"
#include "output/PageModel.h"

#include <QRectF>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// The text operations of one page that read exactly t.
QList<PageOp> funnet(const PageDocument& doc, int side, const QString& t)
{
    QList<PageOp> r;
    for (const PageOp& op : doc.page(side).ops)
        if (op.kind == PageOp::Kind::Text && op.text == t)
            r << op;
    return r;
}

// What an op covers on its page: a text its line box, a line its stroke, a picture its frame.
QRectF flate(const PageOp& op)
{
    if (op.kind == PageOp::Kind::Line) {
        const double halv = qMax(op.penWidth, 1.0) / 2;
        return QRectF(QPointF(qMin(op.x, op.x2) - halv, qMin(op.y, op.y2) - halv),
                      QPointF(qMax(op.x, op.x2) + halv, qMax(op.y, op.y2) + halv));
    }
    return QRectF(QPointF(op.x, op.y), QPointF(op.x2, op.y2)).normalized();
}

// The ops the report draws itself (not the shared page head and foot): its Arial texts and the
// thin rule under its column heads.
bool rapportensEgen(const PageOp& op)
{
    if (op.kind == PageOp::Kind::Text)
        return op.font->name == QLatin1String("Arial");
    return op.kind == PageOp::Kind::Line && op.penWidth == 10 && op.y < 2000;
}

// Every overlap of one of the report's own ops with any other op of the page, and every one of
// them that leaves the page; empty when there is none.
QStringList overlapp(const PageDocument& doc)
{
    QStringList r;
    const QRectF side(0, 0, doc.pageWidth(), doc.pageHeight());
    for (int n = 1; n <= doc.pageCount(); ++n) {
        const QList<PageOp>& ops = doc.page(n).ops;
        for (int i = 0; i < ops.size(); ++i) {
            if (!rapportensEgen(ops[i]))
                continue;
            const QRectF a = flate(ops[i]);
            if (!side.contains(a))
                r << QStringLiteral("side %1: '%2' utenfor siden").arg(n).arg(ops[i].text);
            for (int j = 0; j < ops.size(); ++j) {
                if (j == i || (rapportensEgen(ops[j]) && j < i))
                    continue;
                const QRectF felles = a.intersected(flate(ops[j]));
                if (felles.width() > 0.5 && felles.height() > 0.5)
                    r << QStringLiteral("side %1: '%2' over '%3'").arg(n).arg(ops[i].text, ops[j].text);
            }
        }
    }
    return r;
}

QImage logo()
{
    QImage i(20, 10, QImage::Format_RGB32);
    i.fill(Qt::black);
    return i;
}

}  // namespace

class TstFakturaRapport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    void init()
    {
        ts = std::make_unique<TestState>();
        app().login.AktivBrukerNavn = QStringLiteral("Ola Kontor");
        ts->clock->current = QDateTime(QDate(2024, 3, 27), QTime(10, 15, 7));
    }

    void cleanup() { ts.reset(); }

    void oneDoubtfulOrder()
    {
        PageDocument doc;
        QImage l = logo();
        tegnTvilsommeOppdrag(doc, l, {{"1234", "Bjørnstad\r\nGård", "Intern", beløpTekst(123456750)}});
        QCOMPARE(doc.pageCount(), 1);
        const PageOp id = funnet(doc, 1, "1234  ").value(0);
        QCOMPARE(id.x2, 2000.0);
        QCOMPARE(id.y, 2000.0);
        // A line break in a name prints as a blank, on the row's one line.
        const PageOp kunde = funnet(doc, 1, "Bjørnstad  Gård").value(0);
        QCOMPARE(kunde.x, 2000.0);
        QCOMPARE(kunde.y, 2000.0);
        QCOMPARE(funnet(doc, 1, "Intern").value(0).x, 5000.0);
        const PageOp verdi = funnet(doc, 1, "1 234 567,50").value(0);
        QVERIFY(qAbs(verdi.x2 - 10000.0) < 0.5);
        QCOMPARE(funnet(doc, 1, "Oppdrag nr:").value(0).y, 1700.0);
        QVERIFY(funnet(doc, 1, "Oppdrag nr:").value(0).font->bold);
        QVERIFY(qAbs(funnet(doc, 1, "Fakturaverdi").value(0).x2 - 10000.0) < 0.5);
        QCOMPARE(funnet(doc, 1, "Oppdrag uten Oppdragstype 'Faktureres'").size(), 1);
        QCOMPARE(funnet(doc, 1, "Side 1 av 1").size(), 1);
    }

    // Nothing of either list lies on anything else: the page head stays above the column heads,
    // their rule above the first row, "Oppdrag nr:" clear of "Kunde"; on one page and on several,
    // with the widest values and cut names.
    void nothingOverlaps_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::addColumn<int>("rader");
        QTest::newRow("doubtful orders, one row") << false << 1;
        QTest::newRow("doubtful orders, three pages") << false << 150;
        QTest::newRow("batch, one row") << true << 1;
        QTest::newRow("batch, three pages") << true << 150;
    }

    void nothingOverlaps()
    {
        QFETCH(bool, batch);
        QFETCH(int, rader);
        PageDocument doc;
        QImage l = logo();
        QList<RapportRad> liste;
        for (int i = 0; i < rader; ++i)
            liste << RapportRad{QString::number(9999990 + i), QString(60, QLatin1Char('W')), QString(60, QLatin1Char('M')),
                                beløpTekst(-99999999999)};
        if (batch)
            tegnBatch(doc, l, 12, "/srv/faktura/VYRAFAK12.txt", liste, "Ola Kontor", app().clock->now());
        else
            tegnTvilsommeOppdrag(doc, l, liste);
        QVERIFY(doc.pageCount() >= (rader > 1 ? 3 : 1));
        const QStringList feil = overlapp(doc);
        QVERIFY2(feil.isEmpty(), qPrintable(feil.join(QLatin1Char('\n'))));
        QVERIFY(funnet(doc, doc.pageCount(), "Oppdrag nr:").value(0).x2 < 2000);
    }

    void longNamesAreCut()
    {
        PageDocument doc;
        QImage l = logo();
        const QString lang = QString(80, QLatin1Char('W'));
        tegnTvilsommeOppdrag(doc, l, {{"7", lang, lang, beløpTekst(100)}});
        QStringList kuttet;
        for (const PageOp& op : doc.page(1).ops)
            if (op.kind == PageOp::Kind::Text && op.text.endsWith(".."))
                kuttet << op.text;
        QCOMPARE(kuttet.size(), 2);
        QVERIFY(kuttet.first().startsWith("WWW"));
        QVERIFY(doc.textWidth(kuttet.first()) <= 3000);
    }

    // A batch longer than a page: the column heads and their rule on every page, the closing lines
    // and the note once at the end, the foot counting every page.
    void batchOverSeveralPages()
    {
        PageDocument doc;
        QImage l = logo();
        QList<RapportRad> rader;
        for (int i = 1; i <= 120; ++i)
            rader << RapportRad{QString::number(i), "Kunde", "Service", beløpTekst(qint64(i) * 100)};
        tegnBatch(doc, l, 12, "/srv/faktura/VYRAFAK12.txt", rader, "Ola Kontor", app().clock->now());
        QVERIFY(doc.pageCount() >= 2);
        for (int side = 1; side <= doc.pageCount(); ++side) {
            QCOMPARE(funnet(doc, side, "Oppdrag nr:").size(), 1);
            QCOMPARE(funnet(doc, side, "Faktura Batch nr: 12").size(), 1);
            QCOMPARE(funnet(doc, side, QStringLiteral("Side %1 av %2").arg(side).arg(doc.pageCount())).size(), 1);
            // Rows start at 2000 on every page, below the heads.
            double øverst = 1e9;
            for (const PageOp& op : doc.page(side).ops)
                if (op.kind == PageOp::Kind::Text && op.text.endsWith("  ") && op.text.trimmed().toInt() > 0)
                    øverst = qMin(øverst, op.y);
            if (øverst < 1e9)
                QCOMPARE(øverst, 2000.0);
        }
        const int siste = doc.pageCount();
        QCOMPARE(funnet(doc, siste, "Fakturering utført av: Ola Kontor den 27.03.2024 10:15:07").size(), 1);
        QCOMPARE(funnet(doc, siste, "Faktureringsdata lagret i fil: /srv/faktura/VYRAFAK12.txt").size(), 1);
        const PageOp merk = funnet(doc, siste, "MERK!").value(0);
        QVERIFY(merk.font->bold);
        QCOMPARE(funnet(doc, siste, "de er KUN merket 'Fakturert' i VYRA!").size(), 1);
        QCOMPARE(funnet(doc, 1, "1  ").size(), 1);
        QCOMPARE(funnet(doc, siste, "120  ").size(), 1);
    }
};

QTEST_MAIN(TstFakturaRapport)
#include "tst_fakturarapport.moc"
