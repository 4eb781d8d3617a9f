// The two printed lists of the invoicing window, drawn into a page document: where each column of
// a row lands, the heads on every page, the cut of long texts, the batch report's closing lines.

#include "FakturaSeed.h"

#include "core/AppState.h"
#include "invoicing/FakturaRapport.h"
#include "output/PageModel.h"

#include <QtTest>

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
        tegnTvilsommeOppdrag(doc, l, {{"1234", "Bjørnstad\r\nGård", "Intern", verdiTekst(1234567.5)}});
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

    void longNamesAreCut()
    {
        PageDocument doc;
        QImage l = logo();
        const QString lang = QString(80, QLatin1Char('W'));
        tegnTvilsommeOppdrag(doc, l, {{"7", lang, lang, verdiTekst(1)}});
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
            rader << RapportRad{QString::number(i), "Kunde", "Service", verdiTekst(i)};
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
