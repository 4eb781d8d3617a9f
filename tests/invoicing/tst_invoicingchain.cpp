// From a done work order to the batch file, as the office walks it on a firm's database: the main
// window shows the customer, a double click on the order in its list opens the work order, the
// approval is ticked there and the window closed with saving; the menu "Fakturering" opens the
// invoicing window (after the report of doubtful orders), its run writes the batch. The rows and the
// file are read afterwards. Under the machine's locale C.UTF-8, and under nb_NO.

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "support/ErpFixture.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmOppdrag.h"
#include "output/PageModel.h"
#include "output/frmVisSide.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/UsedFirm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// Reads each print preview that shows (modally) and closes it, as the user does: the texts of
// each, in the order they showed.
QTimer* readPreviews(QList<QStringList>* shown);

QStringList texts(const PageDocument& doc)
{
    QStringList r;
    for (int p = 1; p <= doc.pageCount(); ++p)
        r += doc.pageTexts(p);
    return r;
}

// The row of a grid whose first column holds the text; -1 when none.
int rowOf(QTableWidget* grid, const QString& text)
{
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0) && grid->item(r, 0)->text() == text)
            return r;
    return -1;
}

void clickCell(QTableWidget* grid, int row, int column, bool twice = false)
{
    grid->scrollToItem(grid->item(row, column));
    const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

QTimer* readPreviews(QList<QStringList>* shown)
{
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, t, [shown] {
        frmVisSide* v = frmVisSide::loaded();
        if (!v || !v->isVisible())
            return;
        *shown << texts(*v->VSPrinter1);
        v->close();
    });
    t->start();
    return t;
}

}  // namespace

class TstInvoicingChain : public QObject, public ProgramFixture {
    Q_OBJECT

    UsedFirm firm;
    QList<QPointer<QTimer>> waits;

private slots:
    void cleanup()
    {
        for (const QPointer<QTimer>& t : std::as_const(waits))
            delete t.data();
        waits.clear();
        for (WindowName name : {WindowNames::frmVisSide, WindowNames::frmFakturering, WindowNames::frmOppdrag, WindowNames::frmKunde})
            if (QWidget* w = app().windows.find(name))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        endProgramDb();
    }

    void chain_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8");
        QTest::newRow("nb_NO") << QByteArray("nb_NO.UTF-8");
    }

    void chain()
    {
        QFETCH(QByteArray, locale);
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        ts->clock->current = QDateTime(QDate(2024, 3, 27), QTime(10, 15));
        const DbParams params = pdb->params();
        const QString failed = makeUsedFirm(params, ts->dir.path(), &firm, locale);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        registerProgramWindows(app().windows);

        // A technician reported the order done yesterday, with a line, receiver and seller.
        const QDateTime yesterday(QDate(2024, 3, 26), QTime(0, 0));
        const int order = int(db().insertAndGetId(
            "INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType, OppdragBeskrivelse, Utføres, UtføresTil, "
            "UtførtOK, Utført, AxaptaKunde, Selger, Slettet, Opprettet_AV) "
            "VALUES (?, ?, 'Service', 'Bytte batteri', ?, ?, 1, ?, ?, 'AB', 0, 'Kari Nordmann')",
            {firm.site, firm.technicians.at(0), yesterday, yesterday, yesterday, erp::CustAasen}));
        QVERIFY(order > 0);
        QVERIFY(db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, Antall, "
                                    "Pris, Faktureres) VALUES (?, 'V', ?, 'BAT-12V7', 'Batteri', 2, 349.75, 1)",
                                    {order, yesterday})
                > 0);

        // The main window opens on the customer shown last.
        app().settings->save(QStringLiteral("StartUp"), QStringLiteral("SisteKunde"), QString::number(firm.customer));
        QPointer<QWidget> main = app().windows.open(WindowNames::frmKunde);
        auto* kunde = qobject_cast<frmKunde*>(main.data());
        QVERIFY(kunde);
        kunde->onProgramEnd = [] {};
        QVERIFY(QTest::qWaitForWindowExposed(kunde));

        // The site, then the order in its list: the work order opens on it.
        const int siteRow = rowOf(kunde->AnleggGrid, QString::number(firm.site));
        QVERIFY2(siteRow >= 0, "the site is not in the main window's list");
        clickCell(kunde->AnleggGrid, siteRow, 1);
        const int orderRow = rowOf(kunde->ServiceGrid, QString::number(order));
        QVERIFY2(orderRow >= 0, "the order is not in the site's list");
        clickCell(kunde->ServiceGrid, orderRow, 1, true);
        QPointer<frmOppdrag> w = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY2(w, "no work order window");
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(!kunde->isEnabled());

        // Approved, closed with saving.
        QVERIFY(w->ChkGodkjenne->isEnabled());
        QTest::mouseClick(w->ChkGodkjenne, Qt::LeftButton, {}, QPoint(8, w->ChkGodkjenne->height() / 2));
        QVERIFY(w->ChkGodkjenne->isChecked());
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(kunde->isEnabled());
        QCOMPARE(db().scalar("SELECT Godkjent FROM Oppdrag WHERE ID = ?", {order}).toInt(), 1);
        QCOMPARE(db().scalar("SELECT GodkjentAv FROM Oppdrag WHERE ID = ?", {order}).toInt(), firm.user);
        const auto invoicedText = [&] {
            const int row = rowOf(kunde->ServiceGrid, QString::number(order));
            for (int c = 0; row >= 0 && c < kunde->ServiceGrid->columnCount(); ++c)
                if (kunde->ServiceGrid->horizontalHeaderItem(c)->text() == QLatin1String("Fakturert"))
                    return kunde->ServiceGrid->item(row, c)->text().trimmed();
            return QString();
        };
        QCOMPARE(invoicedText(), QStringLiteral("Nei"));

        // "Fakturering": the firm's approved internal order comes in the report of doubtful orders
        // first, then the list holds the approved order.
        QList<QStringList> previews;
        waits << readPreviews(&previews);
        kunde->mnuFakturering->trigger();
        QPointer<frmFakturering> f = qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
        QVERIFY2(f, qPrintable("no invoicing window; " + ts->messages->texts().join(" | ")));
        QCOMPARE(previews.size(), 1);
        QVERIFY(previews.at(0).contains("Oppdrag uten Oppdragstype 'Faktureres'"));
        QVERIFY(previews.at(0).contains(QString::number(firm.orders.at(1)) + "  "));
        const int listRow = rowOf(f->FakGrid, QString::number(order));
        QVERIFY2(listRow >= 0, "the approved order is not in the invoicing list");
        // Norwegian numbers whatever the machine's locale.
        QCOMPARE(f->FakGrid->item(listRow, 1)->text().trimmed(), QStringLiteral("699,50"));

        // The run: the question, the batch report, the file (the list is read again before and
        // after it, each time with its report of doubtful orders).
        ts->messages->shown.clear();
        ts->messages->answers.enqueue(MsgResult::Yes);
        previews.clear();
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        QCOMPARE(ts->messages->texts(), QStringList{"Er det sikkert at det skal faktureres? "});
        QStringList report;
        for (const QStringList& p : std::as_const(previews))
            if (p.contains("Faktura Batch nr: 5"))
                report = p;
        QVERIFY2(!report.isEmpty(), "no batch report");
        QVERIFY2(report.contains("Fakturering utført av: Kari Nordmann den 27.03.2024 10:15:00"), qPrintable(report.join(" | ")));
        QCOMPARE(QDir(firm.invoiceFolder).entryList(QDir::Files), QStringList{"VYRAFAK5.txt"});
        QFile file(firm.invoiceFolder + "VYRAFAK5.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The head: line 101 of the firm, the ERP customer, the day done, the site's address, the
        // seller and the order; then its invoiceable line.
        const QByteArray expected = "H;101;1;10021;26032024;Storgata 5;;;;AB;JWF;;;;;;;;;0155 ;;;;OSLO;;AB;JWF;;"
                                    + QByteArray::number(order)
                                    + ";;\r\n"
                                      "L;101;1;BAT-12V7;Batteri;;2;;349,75;;;;;;;;;;;;;;;;0;;;;;;\r\n";
        QCOMPARE(file.readAll(), expected);
        QCOMPARE(db().scalar("SELECT Fakturert FROM Oppdrag WHERE ID = ?", {order}).toInt(), 1);

        // The main window, open on the site all along, shows the order invoiced without the site
        // being chosen again.
        QTRY_COMPARE(invoicedText(), QStringLiteral("Ja"));
    }
};

QTEST_MAIN(TstInvoicingChain)
#include "tst_invoicingchain.moc"
