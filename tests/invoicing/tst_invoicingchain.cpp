// From a done work order to the batch file, as the office walks it on a firm's database: the main
// window shows the customer, a double click on the order in its list opens the work order, the
// approval is ticked there and the window closed with saving; the menu "Fakturering" opens the
// invoicing window (after the report of doubtful orders), its run writes the batch. The rows and the
// file are read afterwards. Under the machine's locale C.UTF-8, and under nb_NO.

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "core/db/StatementWatch.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "support/ErpFixture.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmOppdrag.h"
#include "output/PageModel.h"
#include "output/frmVisSide.h"
#include "support/Doubles.h"
#include "support/PgServers.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/UsedFirm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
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
int rowOf(QTableWidget* grid, const QString& text);

// The main window's "Fakturert" cell of the order in its list.
QString invoicedIn(frmKunde* kunde, int order)
{
    const int row = rowOf(kunde->ServiceGrid, QString::number(order));
    for (int c = 0; row >= 0 && c < kunde->ServiceGrid->columnCount(); ++c)
        if (kunde->ServiceGrid->horizontalHeaderItem(c)->text() == QLatin1String("Fakturert"))
            return kunde->ServiceGrid->item(row, c)->text().trimmed();
    return QString();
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

    // The used firm with an order a technician reported done yesterday, with a line, receiver and
    // seller; the main window open on its customer with the order's site chosen.
    void seedDoneOrder(const QByteArray& locale, int* order, frmKunde** kunde)
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        ts->clock->current = QDateTime(QDate(2024, 3, 27), QTime(10, 15));
        const DbParams params = pdb->params();
        const QString failed = makeUsedFirm(params, ts->dir.path(), &firm, locale);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        registerProgramWindows(app().windows);

        const QDateTime yesterday(QDate(2024, 3, 26), QTime(0, 0));
        *order = int(db().insertAndGetId(
            "INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType, OppdragBeskrivelse, Utføres, UtføresTil, "
            "UtførtOK, Utført, AxaptaKunde, Selger, Slettet, Opprettet_AV) "
            "VALUES (?, ?, 'Service', 'Bytte batteri', ?, ?, 1, ?, ?, 'AB', 0, 'Kari Nordmann')",
            {firm.site, firm.technicians.at(0), yesterday, yesterday, yesterday, erp::CustAasen}));
        QVERIFY(*order > 0);
        QVERIFY(db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, Antall, "
                                    "Pris, Faktureres) VALUES (?, 'V', ?, 'BAT-12V7', 'Batteri', 2, 349.75, 1)",
                                    {*order, yesterday})
                > 0);

        // The main window opens on the customer shown last.
        app().settings->save(QStringLiteral("StartUp"), QStringLiteral("SisteKunde"), QString::number(firm.customer));
        QPointer<QWidget> main = app().windows.open(WindowNames::frmKunde);
        *kunde = qobject_cast<frmKunde*>(main.data());
        QVERIFY(*kunde);
        (*kunde)->onProgramEnd = [] {};
        QVERIFY(QTest::qWaitForWindowExposed(*kunde));

        // The site: its orders show in the list below.
        const int siteRow = rowOf((*kunde)->AnleggGrid, QString::number(firm.site));
        QVERIFY2(siteRow >= 0, "the site is not in the main window's list");
        clickCell((*kunde)->AnleggGrid, siteRow, 1);
    }

    // A double click on the order in the main window's list of the chosen site: the work order.
    QPointer<frmOppdrag> openOrder(frmKunde* kunde, int order)
    {
        const int orderRow = rowOf(kunde->ServiceGrid, QString::number(order));
        if (orderRow < 0)
            return nullptr;
        clickCell(kunde->ServiceGrid, orderRow, 1, true);
        QPointer<frmOppdrag> w = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        if (w && !QTest::qWaitForWindowExposed(w))
            return nullptr;
        return w;
    }

    // Approval ticked in the work order, the window closed with saving.
    void approveAndClose(QPointer<frmOppdrag>& w)
    {
        QVERIFY(w->ChkGodkjenne->isEnabled());
        QTest::mouseClick(w->ChkGodkjenne, Qt::LeftButton, {}, QPoint(8, w->ChkGodkjenne->height() / 2));
        QVERIFY(w->ChkGodkjenne->isChecked());
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // The batch file's head line of the run, as fields.
    QStringList headLine()
    {
        QFile file(firm.invoiceFolder + "VYRAFAK5.txt");
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll().split('\r').value(0)).split(QLatin1Char(';'));
    }

private slots:
    void cleanup()
    {
        for (const QPointer<QTimer>& t : std::as_const(waits))
            delete t.data();
        waits.clear();
        for (WindowName name : {WindowNames::frmVisSide, WindowNames::frmFakturering, WindowNames::frmOppdrag,
                                WindowNames::NyttOppdrag, WindowNames::frmStatusService, WindowNames::frmVaktListe,
                                WindowNames::frmInstallatør, WindowNames::frmKunde})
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
        int order = 0;
        frmKunde* kunde = nullptr;
        seedDoneOrder(locale, &order, &kunde);
        if (QTest::currentTestFailed())
            return;
        QPointer<frmOppdrag> w = openOrder(kunde, order);
        QVERIFY2(w, "no work order window");
        QVERIFY(!kunde->isEnabled());
        approveAndClose(w);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(kunde->isEnabled());
        QCOMPARE(db().scalar("SELECT Godkjent FROM Oppdrag WHERE ID = ?", {order}).toInt(), 1);
        QCOMPARE(db().scalar("SELECT GodkjentAv FROM Oppdrag WHERE ID = ?", {order}).toInt(), firm.user);
        const auto invoicedText = [&] { return invoicedIn(kunde, order); };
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
    // A customer's edits typed in the main window and not yet saved reach every window and printout
    // it hands the customer to, and the invoicing run of the window already open: the hand-over
    // saves them first, asking as leaving the customer asks. The head line of the batch carries
    // the address the screen showed.
    void customerEditsSavedBeforeTheHandOver_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::newRow("the work order from the order list") << "arbeidsordre";
        QTest::newRow("the invoicing menu") << "fakturering";
        QTest::newRow("the invoicing run, its window already open") << "fakturer";
        QTest::newRow("the button for a new order") << "nytt oppdrag";
        QTest::newRow("the booking book from the menu") << "Bok";
        QTest::newRow("the booking book already open") << "Bok åpen";
        QTest::newRow("the status overview") << "mnuStatusService";
        QTest::newRow("the duty list") << "MnuVaktListe";
        QTest::newRow("the installers") << "MnuInstallatør";
        QTest::newRow("the printout of customers") << "MnuKundeListe";
        QTest::newRow("the printout of customers with a service contract") << "mnuKunderMedServicekontrakt";
        QTest::newRow("the printout of customers without a service contract") << "mnuKunderUtenServicekontrakt";
        QTest::newRow("the printout of customers with a response time") << "MnuKunderMedRespons";
        QTest::newRow("the printout of delivered sites") << "mnuSkrivAnlegg";
        QTest::newRow("the printout of the next service visits") << "MnuNesteSK";
        QTest::newRow("the printout of the customer's service history") << "mnuSkrivServiceHistorie";
        QTest::newRow("the printout of work sheets not handed in") << "MnuIkkeLverteArbeidsSedler";
    }

    void customerEditsSavedBeforeTheHandOver()
    {
        QFETCH(QString, opener);
        int order = 0;
        frmKunde* kunde = nullptr;
        seedDoneOrder("nb_NO.UTF-8", &order, &kunde);
        if (QTest::currentTestFailed())
            return;
        const bool kjøring = opener == "fakturering" || opener == "fakturer";
        if (kjøring)
            QVERIFY(!db().exec("UPDATE Oppdrag SET Godkjent = 1, GodkjentAv = ?, GodkjentDato = getdate() WHERE ID = ?",
                               {firm.user, order}));
        QList<QStringList> previews;
        waits << readPreviews(&previews);
        // Windows opened before the edits, which the hand-over brings forward or runs.
        if (opener == "fakturer") {
            kunde->mnuFakturering->trigger();
            QVERIFY(app().windows.find(WindowNames::frmFakturering));
        } else if (opener == "Bok åpen") {
            kunde->Bok->trigger();
            QVERIFY(app().windows.find(WindowNames::NyttOppdrag));
        }
        QCOMPARE(ts->messages->texts(), QStringList());
        QVERIFY(kunde->isEnabled());
        for (const auto& [felt, tekst] : {std::pair{2, QStringLiteral("Hansen Elektro AS")},
                                          std::pair{3, QStringLiteral("Kongens gate 9")}}) {
            auto* e = qobject_cast<QLineEdit*>(kunde->txtFields.value(felt));
            QVERIFY(e);
            e->setFocus();
            e->selectAll();
            QTest::keyClicks(e, tekst);
        }
        ts->messages->shown.clear();
        const QString spørsmål = QStringLiteral("Data er endret på: Kunde\r\nØnsker du å lagre?");
        ts->messages->answers.enqueue(MsgResult::Yes);
        const auto lagret = [&] {
            QCOMPARE(db().scalar("SELECT Adresse FROM Kunde WHERE ID = ?", {firm.customer}).toString(),
                     QStringLiteral("Kongens gate 9"));
            QCOMPARE(db().scalar("SELECT Navn FROM Kunde WHERE ID = ?", {firm.customer}).toString(),
                     QStringLiteral("Hansen Elektro AS"));
        };

        if (opener == "nytt oppdrag" || opener.startsWith("Bok")) {
            if (opener == "nytt oppdrag")
                QTest::mouseClick(kunde->Command8, Qt::LeftButton);
            else
                kunde->Bok->trigger();
            QCOMPARE(ts->messages->texts().value(0), spørsmål);
            lagret();
            QVERIFY(app().windows.find(WindowNames::NyttOppdrag));
            app().windows.find(WindowNames::NyttOppdrag)->close();
            return;
        }
        if (auto* menyvalg = kunde->findChild<QAction*>(opener)) {
            menyvalg->trigger();
            QCOMPARE(ts->messages->texts().value(0), spørsmål);
            lagret();
            for (WindowName navn : {WindowNames::frmStatusService, WindowNames::frmVaktListe, WindowNames::frmInstallatør})
                if (QWidget* w = app().windows.find(navn))
                    w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(kunde->isEnabled());
            return;
        }
        QVERIFY2(opener == "arbeidsordre" || kjøring, qPrintable("no hand-over named " + opener));
        if (opener == "arbeidsordre") {
            QPointer<frmOppdrag> w = openOrder(kunde, order);
            QCOMPARE(ts->messages->texts(), QStringList{spørsmål});
            QVERIFY2(w, "no work order window");
            approveAndClose(w);
            if (QTest::currentTestFailed())
                return;
            ts->messages->shown.clear();
        }

        if (opener != "fakturer") {
            kunde->mnuFakturering->trigger();
            if (opener == "fakturering")
                QCOMPARE(ts->messages->texts(), QStringList{spørsmål});
        }
        QPointer<frmFakturering> f = qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
        QVERIFY2(f, qPrintable("no invoicing window; " + ts->messages->texts().join(" | ")));
        const int listRow = rowOf(f->FakGrid, QString::number(order));
        QVERIFY2(listRow >= 0, "the approved order is not in the invoicing list");
        if (opener != "fakturer")
            QCOMPARE(f->FakGrid->item(listRow, 10)->text(), QStringLiteral("Hansen Elektro AS"));
        ts->messages->shown.clear();
        if (opener != "fakturer")
            ts->messages->answers.clear();
        ts->messages->answers.enqueue(MsgResult::Yes);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        if (opener == "fakturer") {
            QCOMPARE(ts->messages->texts().mid(0, 2).join(" | "), QStringList({spørsmål, "Er det sikkert at det skal faktureres? "}).join(" | "));
            lagret();
        }
        const QStringList h = headLine();
        QCOMPARE(h.value(0), QStringLiteral("H"));
        QCOMPARE(h.value(28), QString::number(order));
        QCOMPARE(h.value(5), QStringLiteral("Kongens gate 9"));
    }

    // The server holds the run's read of the order lines past the wait window's time while the main
    // window listens for the orders the run marks: the run bills once, whole (one batch file with
    // every line, the order marked, the counter one on), and the main window's list follows after.
    void runHeldByTheServerBillsOnce()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no answer is waited for");
        int order = 0;
        frmKunde* kunde = nullptr;
        seedDoneOrder("nb_NO.UTF-8", &order, &kunde);
        if (QTest::currentTestFailed())
            return;
        const QDateTime yesterday(QDate(2024, 3, 26), QTime(0, 0));
        for (const char* vare : {"DET-1", "DET-2", "SIR-3"})
            QVERIFY(db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, "
                                        "Antall, Pris, Faktureres) VALUES (?, 'V', ?, ?, 'Detektor', 1, 100, 1)",
                                        {order, yesterday, vare})
                    > 0);
        QVERIFY(!db().exec("UPDATE Oppdrag SET Godkjent = 1, GodkjentAv = ?, GodkjentDato = getdate() WHERE ID = ?",
                           {firm.user, order}));
        const int counter = db().scalar("SELECT FakturaBatchnr FROM Firma ORDER BY ID").toInt();
        QList<QStringList> previews;
        waits << readPreviews(&previews);
        kunde->mnuFakturering->trigger();
        QPointer<frmFakturering> f = qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
        QVERIFY2(f, qPrintable("no invoicing window; " + ts->messages->texts().join(" | ")));
        QVERIFY(rowOf(f->FakGrid, QString::number(order)) >= 0);

        // Another workstation's work keeps the server from the lines' read for three seconds.
        const int pid = db().scalar("SELECT pg_backend_pid()").toInt();
        std::unique_ptr<StoppedBackend> held;
        watchStatements([&](const QString& sql, const QVariantList&) {
            if (!held && sql.contains("FROM ServiceMateriell WHERE OppdragsID IN"))
                held = std::make_unique<StoppedBackend>(pid, 3000);
        });
        const auto unwatch = qScopeGuard([] { watchStatements({}); });
        ts->messages->shown.clear();
        ts->messages->answers.clear();
        ts->messages->answers.enqueue(MsgResult::Yes);
        QTest::mouseClick(f->Command2, Qt::LeftButton);
        watchStatements({});
        QVERIFY2(held && held->stopped(), "the lines were not read");
        QCOMPARE(ts->messages->texts().join(" | "), QString("Er det sikkert at det skal faktureres? "));

        const QString name = QString("VYRAFAK%1.txt").arg(counter + 1);
        QCOMPARE(QDir(firm.invoiceFolder).entryList(QDir::Files), QStringList{name});
        QFile file(firm.invoiceFolder + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QStringList items;
        for (const QByteArray& line : lines)
            if (line.startsWith("L;"))
                items << QString::fromLatin1(line.split(';').value(3));
        QCOMPARE(items, QStringList({"BAT-12V7", "DET-1", "DET-2", "SIR-3"}));
        QCOMPARE(db().scalar("SELECT Fakturert FROM Oppdrag WHERE ID = ?", {order}).toInt(), 1);
        QCOMPARE(db().scalar("SELECT FakturaBatchnr FROM Firma ORDER BY ID").toInt(), counter + 1);

        // The main window, open on the site all along, shows the order invoiced afterwards.
        QTRY_COMPARE(invoicedIn(kunde, order), QStringLiteral("Ja"));
    }
};

QTEST_MAIN(TstInvoicingChain)
#include "tst_invoicingchain.moc"
