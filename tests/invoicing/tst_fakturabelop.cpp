// One amount wherever it shows: a line's price and quantity give the same figure in the work
// order's sum, the invoicing list, its total, the batch report and what the batch file bills.

#include "core/db/Db.h"
#include "support/FakturaSeed.h"
#include "support/ProgramFixture.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/Penger.h"
#include "invoicing/FakturaAvstemming.h"
#include "invoicing/FaktureringsListe.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmOppdrag.h"
#include "output/PageModel.h"

#include <QLabel>
#include <QPointF>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <limits>

using namespace vyra;
using namespace vyra::test;

namespace {

// What the ERP bills for an L line, worked out from the file's own texts: the price field in
// hundredths times the quantity field, rounded to hundredths, a half away from zero.
qint64 billedFromFile(const QString& pris, const QString& antall)
{
    const auto decimal = [](QString t, int* decimals) {
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const qsizetype point = t.indexOf(QLatin1Char('.'));
        *decimals = point < 0 ? 0 : int(t.size() - point - 1);
        return t.remove(QLatin1Char('.')).toLongLong();
    };
    int pd = 0, ad = 0;
    const qint64 p = decimal(pris, &pd);
    const qint64 a = decimal(antall, &ad);
    if (pd != 2)
        return std::numeric_limits<qint64>::min();
    qint64 div = 1;
    for (int i = 0; i < ad; ++i)
        div *= 10;
    const qint64 prod = p * a;
    const qint64 abs = prod < 0 ? -prod : prod;
    const qint64 r = abs / div + ((abs % div) * 2 >= div ? 1 : 0);
    return prod < 0 ? -r : r;
}

}  // namespace

class TstFakturaBelop : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    void init()
    {
        const QString feil = startFakturaTest(ts, pdb, s, 4, 100);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
        registerProgramWindows(app().windows);
    }

    void cleanup()
    {
        fjernVisningskroker();
        for (WindowName name : {WindowNames::frmOppdrag, WindowNames::frmFakturering})
            if (QWidget* open = app().windows.find(name))
                open->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        endProgramDb();
    }

    // The half-cent boundaries as the prices read in decimal, a credit line and a credit price.
    void oneFigureEverywhere_data()
    {
        QTest::addColumn<double>("pris");
        QTest::addColumn<double>("antall");
        QTest::addColumn<QString>("filPris");    // field 9 of the L line
        QTest::addColumn<QString>("filAntall");  // field 7
        QTest::addColumn<qint64>("belop");       // hundredths
        QTest::newRow("2,675 × 1") << 2.675 << 1.0 << "2,68" << "1" << qint64(268);
        QTest::newRow("1,005 × 1") << 1.005 << 1.0 << "1,01" << "1" << qint64(101);
        QTest::newRow("12,345 × 100") << 12.345 << 100.0 << "12,35" << "100" << qint64(123500);
        QTest::newRow("just below a half") << 1.0049 << 1.0 << "1,00" << "1" << qint64(100);
        QTest::newRow("0,01 × 2,5") << 0.01 << 2.5 << "0,01" << "2,5" << qint64(3);
        QTest::newRow("a negative quantity") << 2.675 << -1.5 << "2,68" << "-1,5" << qint64(-402);
        QTest::newRow("a negative price") << -12.5 << 1.0 << "-12,50" << "1" << qint64(-1250);
        QTest::newRow("a milliard") << 99999999.99 << 1000.0 << "99999999,99" << "1000" << qint64(9999999999000);
        QTest::newRow("just below a milliard") << 999999.99 << 1000.0 << "999999,99" << "1000" << qint64(99999999000);
    }

    void oneFigureEverywhere()
    {
        QFETCH(double, pris);
        QFETCH(double, antall);
        QFETCH(QString, filPris);
        QFETCH(QString, filAntall);
        QFETCH(qint64, belop);
        const int o = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}});
        varelinje(db(), o, "VARE", "Vare", antall, pris, 1);

        const qint64 abs = belop < 0 ? -belop : belop;
        QString heltall = QString::number(abs / 100);
        const QString øre = QStringLiteral(",%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
        const QString minus = belop < 0 ? QStringLiteral("-") : QString();
        QString gruppert = heltall;
        for (int i = int(gruppert.size()) - 3; i > 0; i -= 3)
            gruppert.insert(i, QLatin1Char(' '));
        // One form wherever it shows: groups of three, the minus right before the digits.
        const QString sum = minus + gruppert + øre;
        const QString vist = sum;
        const QString total = belop > 0 ? vist : QStringLiteral("0,00");

        auto* w = qobject_cast<frmFakturering*>(app().windows.open(WindowNames::frmFakturering, "Kunde"));
        QVERIFY(w);
        QCOMPARE(kolonne(w->FakGrid, 0), QStringList{QString::number(o)});
        QCOMPARE(kolonne(w->FakGrid, 1), QStringList{vist});
        QCOMPARE(w->Label2->text(), total);

        // The work order opened from the list.
        w->FakGrid->setCurrentCell(0, 3);
        emit w->FakGrid->cellDoubleClicked(0, 3);
        QPointer<frmOppdrag> ordre = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(ordre);
        QCOMPARE(ordre->lblSum[1]->text(), sum);
        closeOrder(ordre, ts->messages);
        QVERIFY(!ordre);
        QCOMPARE(ts->messages->texts(), QStringList());

        ts->messages->answers.enqueue(MsgResult::Yes);
        QStringList rapport;
        vedForhåndsvisning([&](PageDocument& doc) { rapport = sideTekster(doc); });
        w->Command2->click();
        QVERIFY2(rapport.contains(vist), qPrintable(rapport.join(QLatin1Char('|'))));

        const QList<QByteArray> linjer = lesFil("VYRAFAK5.txt").split('\n');
        QCOMPARE(linjer.size(), 3);  // H, L and what follows the last CR LF
        const QList<QByteArray> l = linjer[1].trimmed().split(';');
        QCOMPARE(l.value(0), QByteArray("L"));
        QCOMPARE(QString::fromLatin1(l.value(6)), filAntall);
        QCOMPARE(QString::fromLatin1(l.value(8)), filPris);
        QCOMPARE(billedFromFile(filPris, filAntall), belop);
    }

    // A line flag other than 0 or 1 (kept from older data: -1 for yes) is read one way by the list,
    // its total, the run and the file: the order is billed as listed, never left out as changed.
    void aLineFlagIsReadOneWay_data()
    {
        QTest::addColumn<int>("flagg");
        QTest::addColumn<QString>("vist");
        QTest::addColumn<QString>("filPris");  // the second line's price in the file
        QTest::newRow("1") << 1 << "799,50" << "349,75";
        QTest::newRow("0") << 0 << "100,00" << "0,00";
        QTest::newRow("-1, yes as the legacy program kept it") << -1 << "100,00" << "0,00";
        QTest::newRow("2") << 2 << "100,00" << "0,00";
    }

    void aLineFlagIsReadOneWay()
    {
        QFETCH(int, flagg);
        QFETCH(QString, vist);
        QFETCH(QString, filPris);
        const int o = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}});
        varelinje(db(), o, "VARE", "Vare", 1, 100, 1);
        varelinje(db(), o, "BAT-12V7", "Batteri 12V", 2, 349.75, 1);
        QVERIFY(!db().exec("UPDATE ServiceMateriell SET Faktureres = ? WHERE OppdragsID = ? AND VareNr = 'BAT-12V7'",
                           {flagg, o}));

        auto* w = qobject_cast<frmFakturering*>(app().windows.open(WindowNames::frmFakturering, "Kunde"));
        QVERIFY(w);
        QCOMPARE(kolonne(w->FakGrid, 0), QStringList{QString::number(o)});
        QCOMPARE(kolonne(w->FakGrid, 1), QStringList{vist});
        QCOMPARE(w->Label2->text(), vist);

        ts->messages->answers.enqueue(MsgResult::Yes);
        QStringList rapport;
        vedForhåndsvisning([&](PageDocument& doc) { rapport = sideTekster(doc); });
        w->Command2->click();
        for (const QString& t : ts->messages->texts())
            QVERIFY2(!t.contains("ble ikke fakturert"), qPrintable(t));
        QCOMPARE(db().scalar("SELECT Fakturert FROM Oppdrag WHERE ID = ?", {o}).toInt(), 1);
        QVERIFY2(rapport.contains(vist), qPrintable(rapport.join(QLatin1Char('|'))));
        const QList<QByteArray> linjer = lesFil("VYRAFAK5.txt").split('\n');
        QCOMPARE(linjer.size(), 4);  // H, two L and what follows the last CR LF
        QCOMPARE(QString::fromLatin1(linjer[1].trimmed().split(';').value(8)), "100,00");
        QCOMPARE(QString::fromLatin1(linjer[2].trimmed().split(';').value(8)), filPris);
    }

    // The selections by amount go by what the ERP bills, line by line: the reconciliation puts back
    // an invoiced order whose invoiceable lines bill other than 0, the doubtful orders list one of
    // a type not invoiced whose lines bill more than 0, with that value.
    void selectionsByAmountBillLineByLine_data()
    {
        QTest::addColumn<QList<QPointF>>("linjer");  // quantity, price
        QTest::addColumn<qint64>("belop");            // hundredths
        QTest::newRow("a line of 0,004 bills 0,00") << QList<QPointF>{{1, 0.004}} << qint64(0);
        QTest::newRow("a line of 0,005 bills 0,01") << QList<QPointF>{{1, 0.005}} << qint64(1);
        QTest::newRow("just below a half cent") << QList<QPointF>{{1, 0.00499}} << qint64(0);
        QTest::newRow("2 × 0,005 − 0,01 bills 0,01") << QList<QPointF>{{2, 0.005}, {-1, 0.01}} << qint64(1);
        QTest::newRow("a credit of 0,005 bills −0,01") << QList<QPointF>{{-1, 0.005}} << qint64(-1);
        QTest::newRow("lines that cancel in decimal") << QList<QPointF>{{1, 0.1}, {1, 0.2}, {-1, 0.3}} << qint64(0);
    }

    void selectionsByAmountBillLineByLine()
    {
        QFETCH(QList<QPointF>, linjer);
        QFETCH(qint64, belop);
        const int fakturert = godkjentOppdrag(db(), s, {{"Fakturert", 1}});
        const int tvilsom = godkjentOppdrag(db(), s, {{"OppdragsType", "Intern"}});
        for (int o : {fakturert, tvilsom})
            for (const QPointF& l : linjer)
                varelinje(db(), o, "VARE", "Vare", l.x(), l.y(), 1);

        SjekkGamleOppdrag();
        QCOMPARE(db().scalar("SELECT Fakturert FROM Oppdrag WHERE ID = ?", {fakturert}).toInt(), belop != 0 ? 0 : 1);

        DbError e;
        const QList<RapportRad> rader = tvilsommeOppdrag(db(), {}, &e);
        QVERIFY(!e);
        QStringList vist;
        for (const RapportRad& r : rader)
            vist << r.id + ":" + r.verdi;
        QCOMPARE(vist, belop > 0 ? QStringList{QString::number(tvilsom) + ":" + beløpTekst(belop)} : QStringList{});
    }
};

QTEST_MAIN(TstFakturaBelop)
#include "tst_fakturabelop.moc"
