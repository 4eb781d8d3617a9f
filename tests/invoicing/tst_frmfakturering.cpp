// The invoicing window on the screen: its list and total, taking rows out, the doubtful orders'
// report before the list, and the run from its button: the lock, the question, the batch report.

#include "core/db/Db.h"
#include "core/db/StatementWatch.h"
#include "support/FakturaSeed.h"
#include "support/PgServers.h"
#include "support/ColumnDrag.h"
#include "support/ColumnsSeen.h"
#include "support/ProgramFixture.h"
#include "support/XKeys.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "invoicing/Fakturering.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmAxaptaCust.h"
#include "orders/frmOppdrag.h"
#include "output/PageModel.h"
#include "technician/Kostnader.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <unistd.h>

using namespace vyra;
using namespace vyra::test;

namespace {

// A clock whose waits pass at once; after a number of milliseconds another workstation frees the lock.
class FrigjørendeKlokke : public Clock {
public:
    QDateTime current = QDateTime(QDate(2024, 3, 27), QTime(10, 15, 0, 300));
    qint64 slept = 0;
    qint64 frigjørEtter = -1;
    Db* annen = nullptr;
    QDateTime now() override { return current; }
    void sleep(int ms) override
    {
        slept += ms;
        current = current.addMSecs(ms);
        if (frigjørEtter >= 0 && slept >= frigjørEtter && annen) {
            slippFaktureringsLås(*annen);
            frigjørEtter = -1;
        }
    }
};

}  // namespace

class TstFrmFakturering : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    QPointer<frmFakturering> w;
    int a = 0;  // 2 lines, 2 × 349,75 invoiceable
    int b = 0;  // no ERP customer: red
    int c = 0;  // no lines

    frmFakturering* åpne()
    {
        w = qobject_cast<frmFakturering*>(app().windows.open(WindowNames::frmFakturering, "Kunde"));
        return w;
    }

    QStringList kol(int k) { return kolonne(w->FakGrid, k); }

    // As the office does it: opens the list's first order, takes the approval away, picks Bjerke
    // Bakeri as the invoice customer, approves again and saves on closing.
    void byttFakturamottaker()
    {
        QVERIFY(!db().exec("UPDATE Oppdrag SET Selger = 'AB', UtførtOK = 1 WHERE ID = ?", {a}));
        app().login.setRight(Right::KanGodkjenne, true);
        app().login.setRight(Right::KanEndreService, true);
        w->FakGrid->setCurrentCell(0, 3);
        emit w->FakGrid->cellDoubleClicked(0, 3);
        QPointer<frmOppdrag> o = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(o);
        QCOMPARE(o->OppdragID, a);
        o->ChkGodkjenne->click();
        QVERIFY(!o->ChkGodkjenne->isChecked());
        o->Text4->setText(QStringLiteral("Bjerke"));
        o->Text4_Enter();
        auto* p = qobject_cast<frmAxaptaCust*>(app().windows.find(WindowNames::frmAxaptaCust));
        QVERIFY(p);
        p->AxaptaGrid->setCurrentCell(0, 3);
        p->AxaptaGrid->selectRow(0);
        vyra::test::xKeyClick(p->AxaptaGrid, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(o->LblAxapta->text(), QStringLiteral("5003"));
        o->ChkGodkjenne->click();
        QVERIFY(o->ChkGodkjenne->isChecked());
        closeOrder(o, ts->messages, {MsgResult::Yes});
        QVERIFY(!o);
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});
        ts->messages->shown.clear();
        // The list shows the customer the order now names.
        QTRY_COMPARE(kol(12).value(0), QStringLiteral("10022"));
        QCOMPARE(kol(7).value(0), QStringLiteral("Bjerke Bakeri"));
        QCOMPARE(kol(0).value(0), QString::number(a));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    void init()
    {
        const QString feil = startFakturaTest(ts, pdb, s, 4, 100);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
        registerProgramWindows(app().windows);
        a = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}});
        varelinje(db(), a, "BAT", "Batteri", 2, 349.75, 1);
        varelinje(db(), a, "ARB", "Arbeid", 1, 1000, 0);
        b = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 2), QTime(8, 0))}, {"AxaptaKunde", 0}});
        varelinje(db(), b, "X", "X", 1, -50, 1);
        c = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 3), QTime(8, 0))}, {"AxaptaKunde", 5001}});
    }

    void cleanup()
    {
        fjernVisningskroker();
        if (w) {
            w->feilVed = {};
            w->close();
        }
        if (QWidget* o = app().windows.find(WindowNames::frmOppdrag))
            o->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        endProgramDb();
    }

    void listAndTotal()
    {
        QVERIFY(åpne());
        QCOMPARE(w->windowTitle(), QStringLiteral("Fakturering"));
        QCOMPARE(kol(0), (QStringList{QString::number(a), QString::number(b), QString::number(c)}));
        QCOMPARE(kol(1), (QStringList{"699,50", "-50,00", "0,00"}));
        QCOMPARE(kol(2), (QStringList{"2", "1", "0"}));
        QCOMPARE(kol(7), (QStringList{"Åsen & Sønn ANS", "0", "Bjørnstad Eiendom AS"}));
        QCOMPARE(kol(12), (QStringList{"10021", "", " 10020 "}));
        // A negative value does not count in the total.
        QCOMPARE(w->Label2->text(), QStringLiteral("699,50"));
        QVERIFY(w->Command2->isEnabled());
        QCOMPARE(w->FakGrid->item(1, 1)->background().color(), QColor(255, 0, 0));
        QCOMPARE(w->FakGrid->item(1, 12)->background().color(), QColor(255, 0, 0));
        QVERIFY(w->FakGrid->item(0, 1)->background().style() == Qt::NoBrush);
        QCOMPARE(w->FakGrid->horizontalHeaderItem(0)->text(), QStringLiteral("ONr."));
        QCOMPARE(w->Combo1->itemText(0), QStringLiteral("Alle"));
        QCOMPARE(w->Combo2->count(), 3);  // Alle, Intern, Service
        QCOMPARE(ts->messages->texts(), QStringList());
    }

    // The list as the window first opens, on a laptop at 120 dpi as on a desk: the window takes the
    // width its columns need as far as the screen has room, the order's number, value and lines
    // stand in view and the names show whole.
    void listOpensWithItsNamesWhole_data()
    {
        QTest::addColumn<QString>("kunde");
        QTest::newRow("a short name") << "Hansen Bakeri AS";
        QTest::newRow("a name as long as a firm's") << "Bjørnstad Eiendom og Utleie AS";
    }

    void listOpensWithItsNamesWhole()
    {
        QFETCH(QString, kunde);
        QVERIFY(!db().exec("UPDATE Kunde SET Navn = ?", {kunde}));
        QVERIFY(åpne());
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(kol(0).size(), 3);
        // The window is wider than drawn: as wide as its columns need, or as the screen's room
        // where that is less (a laptop at 120 dpi), and its names show whole where it has the room.
        // It widens once the work that opened it is over.
        QTRY_VERIFY2(w->width() > twipsToPixels(10230), qPrintable(QString::number(w->width())));
        const bool rom = w->width() < screenWidthRoom(w);
        const QStringList whole = rom ? QStringList{"KundeNavn", "Tekniker", "Oppdragstype"} : QStringList();
        const QStringList inView{"ONr.", "FakturaVerdi", "Varelinjer"};
        QTRY_VERIFY2_WITH_TIMEOUT(columnsSeen(w->FakGrid, QStringLiteral("FakGrid"), whole, inView).isEmpty(),
                                  qPrintable(columnsSeen(w->FakGrid, QStringLiteral("FakGrid"), whole, inView).join(QLatin1Char('\n'))),
                                  2000);
    }

    void escClosesAndStoresTheColumnWidths()
    {
        QVERIFY(åpne());
        // Only a width the user sized is stored.
        QVERIFY(vyra::test::dragColumnWidth(w->FakGrid, 3, twipsToPixels(2400)));
        vyra::test::xKeyClick(w, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        const int lagret = app().settings->get("Fakturering", "FakGrid3").toInt();
        QVERIFY2(qAbs(lagret - 2400) <= 30, qPrintable(QString::number(lagret)));
        QVERIFY(app().settings->get("Fakturering", "FakGrid9").isEmpty());
        QVERIFY(!app().settings->get("frmFakturering", "Width").isEmpty());
    }

    void nothingToInvoice()
    {
        db().exec("UPDATE Oppdrag SET Godkjent = 0");
        QVERIFY(åpne());
        QCOMPARE(w->FakGrid->rowCount(), 0);
        QCOMPARE(w->Label2->text(), QStringLiteral("0,00"));
        QVERIFY(!w->Command2->isEnabled());
    }

    void withoutTheRightTheWindowDoesNotOpen()
    {
        app().login.setRight(Right::KanFakturere, false);
        QVERIFY(!åpne());
        QVERIFY(!app().windows.find(WindowNames::frmFakturering));
    }

    void erpOffline()
    {
        app().ErpConnection.reset();
        QVERIFY(åpne());
        QCOMPARE(ts->messages->texts(), QStringList{"Axapta base er Off-Line!"});
        QCOMPARE(w->FakGrid->rowCount(), 0);
        QCOMPARE(w->FakGrid->horizontalHeaderItem(4)->text(), QStringLiteral("Sum"));
    }

    void removingRows_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<MsgResult>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("left");
        QTest::newRow("one row, yes") << QList<int>{0} << MsgResult::Yes
                                      << QStringLiteral("Er det sikker du ikke skal Fakturere Ordre nr: %1") << 2;
        QTest::newRow("one row, no") << QList<int>{0} << MsgResult::No
                                     << QStringLiteral("Er det sikker du ikke skal Fakturere Ordre nr: %1") << 3;
        QTest::newRow("all three rows") << QList<int>{0, 1, 2} << MsgResult::Yes
                                        << QStringLiteral("Er det sikkert du vil fjerne 3 linjer?") << 0;
    }

    void removingRows()
    {
        QFETCH(QList<int>, rows);
        QFETCH(MsgResult, answer);
        QFETCH(QString, question);
        QFETCH(int, left);
        QVERIFY(åpne());
        w->FakGrid->setCurrentCell(rows.first(), 0);
        for (int r : rows)
            w->FakGrid->selectionModel()->select(w->FakGrid->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ts->messages->answers.enqueue(answer);
        vyra::test::xKeyClick(w->FakGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->texts(), QStringList{question.contains("%1") ? question.arg(a) : question});
        QCOMPARE(w->FakGrid->rowCount(), left);
        QCOMPARE(w->Label2->text(), left == 3 ? QStringLiteral("699,50") : QStringLiteral("0,00"));
        // Taking rows out touches only the list.
        QCOMPARE(db().scalar("SELECT count(*) FROM Oppdrag WHERE Godkjent = 1 AND Fakturert = 0").toInt(), 3);
    }

    void doubtfulOrdersPrintedBeforeTheList()
    {
        const int d = godkjentOppdrag(db(), s, {{"OppdragsType", "Intern"}});
        varelinje(db(), d, "X", "X", 3, 1000000, 0);
        QStringList tekster;
        int radIListen = -1;
        vedForhåndsvisning([&](PageDocument& doc) {
            tekster = sideTekster(doc);
            // The window is still loading: it is not in the registry yet.
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frmFakturering*>(t))
                    radIListen = f->FakGrid->rowCount();
        });
        QVERIFY(åpne());
        QVERIFY(tekster.contains(QString::number(d) + "  "));
        QVERIFY(tekster.contains("3 000 000,00"));
        QVERIFY(tekster.contains("Oppdrag uten Oppdragstype 'Faktureres'"));
        QVERIFY(tekster.contains("Oppdrag nr:"));
        // The list was filled only after the preview closed.
        QCOMPARE(radIListen, 0);
        QCOMPARE(w->FakGrid->rowCount(), 3);
    }

    void runWritesTheBatchAndShowsItsReport()
    {
        QVERIFY(åpne());
        ts->messages->answers.enqueue(MsgResult::Yes);
        QStringList rapport;
        bool blå = false;
        vedForhåndsvisning([&](PageDocument& doc) {
            rapport = sideTekster(doc);
            blå = w->FakGrid->item(0, 0)->background().color() == QColor(0, 0, 255);
        });
        w->Command2->click();
        QCOMPARE(ts->messages->texts(), QStringList{"Er det sikkert at det skal faktureres? "});
        QVERIFY(blå);
        const QString fil = app().FakturaMappe + "VYRAFAK5.txt";
        QVERIFY(rapport.contains("Faktura Batch nr: 5"));
        QVERIFY(rapport.contains("Fakturering utført av: Ola Kontor den 27.03.2024 10:15:00"));
        QVERIFY(rapport.contains("Faktureringsdata lagret i fil: " + fil));
        QVERIFY(rapport.contains("de er KUN merket 'Fakturert' i VYRA!"));
        QVERIFY(rapport.contains(QString::number(a) + "  "));
        // The order without lines was only marked and is not in the report; the red row stays.
        QVERIFY(!rapport.contains(QString::number(c) + "  "));
        QCOMPARE(filerIMappe(), QStringList{"VYRAFAK5.txt"});
        QCOMPARE(tellere(db()), (QList<int>{5, 101, 0}));
        QCOMPARE(fakturerte(db()), (QList<int>{a, c}));
        QCOMPARE(kol(0), QStringList{QString::number(b)});
        QVERIFY(w->isEnabled());
    }

    // The server gone while the run's report is on the screen: the list read when it closes says
    // that it could not be read, shows no statement and does not speak of anything lost; the run
    // stays done.
    void serverGoneWhileTheReportIsShown()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file opened by this process: there is no server to lose");
        std::unique_ptr<Db> other = Db::open(db().params());
        QVERIFY(other);
        SessionsRefused sessions(db().params().database);
        QVERIFY(åpne());
        ts->messages->answers.enqueue(MsgResult::Yes);
        vedForhåndsvisning([&](PageDocument&) {
            QCOMPARE(sessions.refuse(true), QString());
            QCOMPARE(endServerSession(db(), *other), QString());
        });
        w->Command2->click();
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Er det sikkert at det skal faktureres? ",
                              "Oppdragene som venter på fakturering kunne ikke leses:\r\n"
                              "Forbindelsen til databasen ble brutt, så dataene kunne ikke leses."}));
        QCOMPARE(fakturerte(*other), (QList<int>{a, c}));
    }

    // A second type whose text matches the order's type text in another letter case, or would as a
    // pattern: the order is listed, counted and written once.
    void orderOfTwoMatchingTypesInvoicedOnce_data()
    {
        QTest::addColumn<QString>("annenType");
        QTest::newRow("same text in capitals") << "SERVICE";
        QTest::newRow("underscore") << "Serv_ce";
        QTest::newRow("percent") << "S%";
    }

    void orderOfTwoMatchingTypesInvoicedOnce()
    {
        QFETCH(QString, annenType);
        QVERIFY(!db().exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES (?, 1)", {annenType}));
        QVERIFY(åpne());
        QCOMPARE(kol(0), (QStringList{QString::number(a), QString::number(b), QString::number(c)}));
        QCOMPARE(w->Label2->text(), QStringLiteral("699,50"));
        ts->messages->answers.enqueue(MsgResult::Yes);
        vedForhåndsvisning([](PageDocument&) {});
        w->Command2->click();
        QCOMPARE(filerIMappe(), QStringList{"VYRAFAK5.txt"});
        QList<QByteArray> hLinjer;
        for (const QByteArray& l : lesFil("VYRAFAK5.txt").split('\n'))
            if (l.startsWith('H'))
                hLinjer << l.split(';').value(28);
        QCOMPARE(hLinjer, QList<QByteArray>{QByteArray::number(a)});
        QCOMPARE(tellere(db()), (QList<int>{5, 101, 0}));
    }

    // An order whose type text differs from its type's in letter case or by trailing blanks (as data
    // carried over from a server that compared without them has it) is invoiced: the line the costs
    // window adds is billed, the list holds the order, and the run writes the line with its price.
    void typeInAnotherCaseOrWithBlanksIsBilled_data()
    {
        QTest::addColumn<QString>("ordreType");
        QTest::addColumn<QString>("typeTekst");
        QTest::newRow("same text") << "Service" << "Service";
        QTest::newRow("order in capitals") << "SERVICE" << "Service";
        QTest::newRow("trailing blank on the order") << "Service " << "Service";
        QTest::newRow("trailing blank on the type, order in small letters") << "service" << "Service ";
    }

    void typeInAnotherCaseOrWithBlanksIsBilled()
    {
        QFETCH(QString, ordreType);
        QFETCH(QString, typeTekst);
        QVERIFY(!db().exec("UPDATE OppdragsType SET Tekst = ? WHERE Tekst = 'Service'", {typeTekst}));
        const int d = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 4), QTime(8, 0))},
                                                 {"OppdragsType", ordreType}});
        // As the costs window adds a picked item to the order.
        NyLinje l;
        l.oppdragId = d;
        l.vare.itemId = QStringLiteral("BAT");
        l.vare.itemName = QStringLiteral("Batteri");
        l.vare.price = 349.75;
        l.antall = 2;
        l.godkjentTillatt = true;
        DbError e;
        l.faktureres = ordreFaktureres(db(), d, &e);
        QVERIFY2(!e, qPrintable(e.text));
        QVERIFY(opprettMateriellLinje(l) > 0);

        QVERIFY(åpne());
        QVERIFY(kol(0).contains(QString::number(d)));
        ts->messages->answers.enqueue(MsgResult::Yes);
        vedForhåndsvisning([](PageDocument&) {});
        w->Command2->click();
        QCOMPARE(filerIMappe(), QStringList{"VYRAFAK5.txt"});
        QStringList priser;
        bool ordren = false;
        for (const QByteArray& linje : lesFil("VYRAFAK5.txt").split('\n')) {
            const QList<QByteArray> f = linje.trimmed().split(';');
            if (f.value(0) == "H")
                ordren = f.value(28).trimmed().toInt() == d;
            else if (f.value(0) == "L" && ordren)
                priser << QString::fromLatin1(f.value(8));
        }
        QCOMPARE(priser, QStringList{"349,75"});
    }

    // An order changed after the list was filled, from another workstation: the run bills what
    // still meets the list's conditions, as it is when marked; the report prints what the file bills;
    // the orders left out are named with why.
    void orderChangedAfterTheListWasFilled_data()
    {
        QTest::addColumn<QString>("endring");
        QTest::addColumn<QString>("ordre");  // which order is changed: "a" (lines), "c" (no lines)
        QTest::addColumn<QStringList>("iFil");     // orders in the file, with the sums it bills
        QTest::addColumn<QStringList>("merket");
        QTest::addColumn<QString>("melding");      // after the question; %1 the order
        QTest::newRow("approval removed") << "UPDATE Oppdrag SET Godkjent = 0 WHERE ID = ?" << "a"
                                          << QStringList{"d:100.00"} << QStringList{"c", "d"}
                                          << "%1 ble ikke fakturert: ikke lenger godkjent";
        QTest::newRow("approval removed, no lines") << "UPDATE Oppdrag SET Godkjent = 0 WHERE ID = ?" << "c"
                                                    << QStringList{"a:699.50", "d:100.00"} << QStringList{"a", "d"}
                                                    << "%1 ble ikke fakturert: ikke lenger godkjent";
        QTest::newRow("deleted") << "UPDATE Oppdrag SET Slettet = 1 WHERE ID = ?" << "a" << QStringList{"d:100.00"}
                                 << QStringList{"c", "d"} << "%1 ble ikke fakturert: slettet";
        QTest::newRow("type made non-invoiced") << "UPDATE Oppdrag SET OppdragsType = 'Intern' WHERE ID = ?" << "a"
                                                << QStringList{"d:100.00"} << QStringList{"c", "d"}
                                                << "%1 ble ikke fakturert: oppdragstypen faktureres ikke";
        QTest::newRow("ERP invoice number set") << "UPDATE Oppdrag SET AxaptaFakNr = 'F-1001' WHERE ID = ?" << "a"
                                                << QStringList{"d:100.00"} << QStringList{"c", "d"}
                                                << "%1 ble ikke fakturert: har fakturanummer fra Axapta";
        // The ERP bills what the office saw, to the customer it saw: anything else stays for the next list.
        QTest::newRow("price changed") << "UPDATE ServiceMateriell SET Pris = 500 WHERE VareNr = 'BAT' AND OppdragsID = ?"
                                       << "a" << QStringList{"d:100.00"} << QStringList{"c", "d"}
                                       << "%1 ble ikke fakturert: beløpet er endret fra 699,50 til 1 000,00 etter at "
                                          "listen ble hentet";
        QTest::newRow("price of a line not billed changed")
            << "UPDATE ServiceMateriell SET Pris = 5000 WHERE VareNr = 'ARB' AND OppdragsID = ?" << "a"
            << QStringList{"a:699.50", "d:100.00"} << QStringList{"a", "c", "d"} << "";
        QTest::newRow("line added")
            << "INSERT INTO ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall, Pris, Faktureres) "
               "VALUES (?, 'V', 'SEN', 'Sentral', 1, 5000, 1)"
            << "a" << QStringList{"d:100.00"} << QStringList{"c", "d"}
            << "%1 ble ikke fakturert: beløpet er endret fra 699,50 til 5 699,50 etter at listen ble hentet";
        QTest::newRow("line added to an order that had none")
            << "INSERT INTO ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall, Pris, Faktureres) "
               "VALUES (?, 'V', 'SEN', 'Sentral', 1, 100, 1)"
            << "c" << QStringList{"a:699.50", "d:100.00"} << QStringList{"a", "d"}
            << "%1 ble ikke fakturert: beløpet er endret fra 0,00 til 100,00 etter at listen ble hentet";
        // In the order opened from the list: the list follows, and the run bills what it then shows.
        QTest::newRow("invoice customer changed in the order opened from the list")
            << "arbeidsordre" << "a" << QStringList{"a:699.50", "d:100.00"} << QStringList{"a", "c", "d"} << "";
        QTest::newRow("invoice customer changed") << "UPDATE Oppdrag SET AxaptaKunde = 5003 WHERE ID = ?" << "a"
                                                  << QStringList{"d:100.00"} << QStringList{"c", "d"}
                                                  << "%1 ble ikke fakturert: Axapta kunden er endret fra 10021 til 10022 "
                                                     "etter at listen ble hentet";
        QTest::newRow("invoice customer the ERP does not know") << "UPDATE Oppdrag SET AxaptaKunde = 4711 WHERE ID = ?"
                                                                << "a" << QStringList{"d:100.00"} << QStringList{"c", "d"}
                                                                << "%1 ble ikke fakturert: finner ikke Axapta kunden 4711";
        QTest::newRow("customer and amount changed")
            << "UPDATE Oppdrag SET AxaptaKunde = 5001 WHERE ID = ?; "
               "UPDATE ServiceMateriell SET Antall = 3 WHERE VareNr = 'BAT' AND OppdragsID = ?"
            << "a" << QStringList{"d:100.00"} << QStringList{"c", "d"}
            << "%1 ble ikke fakturert: Axapta kunden er endret fra 10021 til 10020 etter at listen ble hentet; "
               "beløpet er endret fra 699,50 til 1 049,25 etter at listen ble hentet";
        // The H line takes the name and address of the customer that owns the site when marked.
        QTest::newRow("site moved to another customer")
            << "UPDATE Anlegg SET KundeID = (SELECT ID FROM Kunde WHERE Navn = 'Hansen Elektro AS') WHERE ID = "
               "(SELECT AnleggsID FROM Oppdrag WHERE ID = ?)"
            << "a" << QStringList{"d:100.00"} << QStringList{"c", "d"}
            << "%1 ble ikke fakturert: kunden er endret fra Bjørnstad Gård til Hansen Elektro AS etter at listen ble "
               "hentet";
        // The same account, padded by the ERP: billed, to that account.
        QTest::newRow("account padded with blanks in the ERP")
            << "erp:UPDATE custtable SET accountnum = ' 10021 ' WHERE recid = 5002" << "a"
            << QStringList{"a:699.50", "d:100.00"} << QStringList{"a", "c", "d"} << "";
        QTest::newRow("customer renamed")
            << "UPDATE Kunde SET Navn = 'Hansen Elektro AS' WHERE ID = (SELECT KundeID FROM Anlegg WHERE ID = "
               "(SELECT AnleggsID FROM Oppdrag WHERE ID = ?))"
            << "a" << QStringList{"a:699.50", "d:100.00"} << QStringList{"a", "c", "d"} << "";
        QTest::newRow("another order approved meanwhile") << "UPDATE Oppdrag SET Godkjent = 1 WHERE ID = ?" << "e"
                                                          << QStringList{"a:699.50", "d:100.00"}
                                                          << QStringList{"a", "c", "d"} << "";
        QTest::newRow("marked by another workstation between the run's read and its mark")
            << "UPDATE Oppdrag SET Fakturert = 1, FakturertAv = 99 WHERE ID = ?" << "a" << QStringList{"d:100.00"}
            << QStringList{"a", "c", "d"} << "";
    }

    void orderChangedAfterTheListWasFilled()
    {
        QFETCH(QString, endring);
        QFETCH(QString, ordre);
        QFETCH(QStringList, iFil);
        QFETCH(QStringList, merket);
        QFETCH(QString, melding);
        const bool underKjøringen = QString(QTest::currentDataTag()).startsWith("marked by another");
        // A second writer waits for the run's transaction on SQLite: only a server lets it in between.
        if (underKjøringen && testEngine() != Engine::Postgres)
            QSKIP("one writer at a time on SQLite");
        const int d = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 4), QTime(8, 0))}});
        varelinje(db(), d, "SIR", "Sirene", 1, 100, 1);
        const int e = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 5), QTime(8, 0))}, {"Godkjent", 0}});
        varelinje(db(), e, "SIR", "Sirene", 1, 100, 1);
        if (endring.contains("Anlegg SET KundeID")) {
            // The order on a site of its own, so that moving it moves no other order.
            QVERIFY(!db().exec("INSERT INTO Kunde (Navn, Adresse, PostNummer) VALUES ('Hansen Elektro AS', 'Havnegata 1', '155')"));
            const qint64 lager = db().insertAndGetId("INSERT INTO Anlegg (KundeID, Betegnelse) VALUES (?, 'Lager')", {s.kunde});
            QVERIFY(lager > 0);
            QVERIFY(!db().exec("UPDATE Oppdrag SET AnleggsID = ? WHERE ID = ?", {lager, a}));
        }
        const QHash<QString, int> ider{{"a", a}, {"b", b}, {"c", c}, {"d", d}, {"e", e}};
        const auto navn = [&](const QStringList& l) {
            QStringList r;
            for (const QString& x : l)
                r << QString::number(ider.value(x.section(':', 0, 0))) + (x.contains(':') ? ":" + x.section(':', 1) : "");
            return r;
        };
        QVERIFY(åpne());
        QCOMPARE(kol(0), (QStringList{QString::number(a), QString::number(b), QString::number(c), QString::number(d)}));
        std::unique_ptr<Db> annen = pdb->connect();
        const int endret = ider.value(ordre);
        // The hooks below hold this row's locals: they go with the row, whether it passes or fails.
        const auto krokeneGår = qScopeGuard([this] {
            fjernVisningskroker();
            if (w)
                w->feilVed = {};
        });
        if (underKjøringen)
            w->feilVed = [&](FakturaSteg steg) {
                if (steg == FakturaSteg::Merking)
                    [&] { QVERIFY(!annen->exec(endring, {endret})); }();
                return false;
            };
        else if (endring == "arbeidsordre")
            byttFakturamottaker();
        else if (endring.startsWith("erp:"))
            QVERIFY(!app().ErpConnection->exec(endring.mid(4)));
        else
            for (const QString& sql : endring.split("; "))
                QVERIFY(!annen->exec(sql, {endret}));

        // An order taken back keeps who marked it invoiced before and when, as older data may hold.
        const bool tilbake = melding.contains("etter at listen") || melding.contains("finner ikke");
        const QDateTime tidligere(QDate(2019, 5, 6), QTime(7, 8, 9));
        QVERIFY(!db().exec("UPDATE Oppdrag SET FakturertAv = 42, FakturertDato = ? WHERE ID = ?", {tidligere, endret}));

        ts->messages->answers.enqueue(MsgResult::Yes);
        QStringList rapport;
        QStringList kunder;
        const auto vedRapport = [&](PageDocument& doc) {
            const QStringList t = sideTekster(doc);
            // The refresh after the run prints an order made non-invoiced among the doubtful ones.
            if (t.contains("Oppdrag uten Oppdragstype 'Faktureres'"))
                return;
            // A row: the order, its customer, its type, its value.
            for (int i = 0; i + 3 < t.size(); ++i)
                if (t[i].endsWith("  ") && t[i].trimmed().toInt() > 0) {
                    kunder << t[i + 1];
                    QCOMPARE(t[i + 2], QStringLiteral("Service"));
                    QString v = t[i + 3];
                    v.remove(' ').replace(',', '.');
                    rapport << t[i].trimmed() + ":" + QString::number(v.toDouble(), 'f', 2);
                }
        };
        vedForhåndsvisning(vedRapport);
        if (endring.contains("Intern"))
            vedForhåndsvisning(vedRapport);
        w->Command2->click();
        if (QString(QTest::currentDataTag()) == "customer renamed")
            QCOMPARE(kunder.value(0), QStringLiteral("Hansen Elektro AS"));
        else
            QVERIFY(!kunder.contains("Hansen Elektro AS"));

        QStringList forventet{"Er det sikkert at det skal faktureres? "};
        if (!melding.isEmpty())
            forventet << melding.arg(endret);
        QCOMPARE(ts->messages->texts(), forventet);
        // The file: each order's H line and the sum of what its L lines bill.
        QStringList fil;
        // Each H line's account is the one the order names as the run marks it.
        const QHash<int, QByteArray> kontoer{
            {5001, " 10020 "}, {5002, endring.startsWith("erp:") ? " 10021 " : "10021"}, {5003, "10022"}};
        for (const QString& f : filerIMappe())
            for (const QByteArray& linje : lesFil(f).split('\n')) {
                const QList<QByteArray> felt = linje.split(';');
                if (felt.value(0) == "H") {
                    const int id = felt.value(28).toInt();
                    QCOMPARE(felt.value(3), kontoer.value(db().scalar("SELECT AxaptaKunde FROM Oppdrag WHERE ID = ?", {id}).toInt()));
                    fil << QString::fromLatin1(felt.value(28)) + ":0.00";
                } else if (felt.value(0) == "L") {
                    const double sum = fil.last().section(':', 1).toDouble()
                                       + QString::fromLatin1(felt.value(6)).replace(',', '.').toDouble()
                                             * QString::fromLatin1(felt.value(8)).replace(',', '.').toDouble();
                    fil.last() = fil.last().section(':', 0, 0) + ":" + QString::number(sum, 'f', 2);
                }
            }
        QCOMPARE(fil, navn(iFil));
        QCOMPARE(rapport, fil);
        QList<int> merketIder;
        for (const QString& m : navn(merket))
            merketIder << m.toInt();
        QCOMPARE(fakturerte(db()), merketIder);
        // What was left out comes back at the refresh, with the red row; so does an order approved
        // since the list was filled, and one left out for a change, as it now is.
        if (tilbake) {
            QSqlQuery f = db().query("SELECT FakturertAv, FakturertDato FROM Oppdrag WHERE ID = ?", {endret});
            QVERIFY(f.next());
            QCOMPARE(f.value(0).toInt(), 42);
            QCOMPARE(dbDateTime(f.value(1)), tidligere);
        }
        QStringList igjen;
        for (const QString& x : {"a", "b", "c", "d", "e"})
            if (x == QLatin1String("b") || (x == ordre && (ordre == "e" || tilbake)))
                igjen << QString::number(ider.value(x));
        QCOMPARE(kol(0), igjen);
    }

    // A month's run may leave many orders out: the box names 30 and counts the rest, so that it
    // keeps its OK button on the screen.
    void leftOutMessageIsCapped_data()
    {
        QTest::addColumn<int>("antall");
        QTest::newRow("30 left out") << 30;
        QTest::newRow("31 left out") << 31;
    }

    void leftOutMessageIsCapped()
    {
        QFETCH(int, antall);
        db().exec("UPDATE Oppdrag SET Godkjent = 0 WHERE ID IN (?, ?)", {a, c});
        QList<int> ordre;
        for (int i = 0; i < antall; ++i) {
            ordre << godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 10), QTime(8, 0))}});
            varelinje(db(), ordre.last(), "SIR", "Sirene", 1, 100, 1);
        }
        QVERIFY(åpne());
        QCOMPARE(w->FakGrid->rowCount(), antall + 1);
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(!annen->exec("UPDATE Oppdrag SET Godkjent = 0 WHERE ID <> ?", {b}));
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Command2->click();
        QStringList linjer;
        for (int id : ordre.mid(0, 30))
            linjer << QStringLiteral("%1 ble ikke fakturert: ikke lenger godkjent").arg(id);
        if (antall > 30)
            linjer << QStringLiteral("og %1 oppdrag til").arg(antall - 30);
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Er det sikkert at det skal faktureres? ", linjer.join("\r\n")}));
        QCOMPARE(fakturerte(db()), QList<int>());
    }

    // Orders and their lines changed in another window of the program: the list follows at once, once
    // for a burst of notices, keeping the order chosen and leaving out the rows the user took out.
    void listFollowsChangeNotices_data()
    {
        QTest::addColumn<QStringList>("tabeller");
        QTest::addColumn<int>("fyllinger");
        QTest::newRow("an order") << QStringList{ChangedTable::Oppdrag} << 1;
        QTest::newRow("a line") << QStringList{ChangedTable::ServiceMateriell} << 1;
        QTest::newRow("an order and its lines in one burst")
            << QStringList{ChangedTable::Oppdrag, ChangedTable::ServiceMateriell, ChangedTable::Oppdrag} << 1;
        QTest::newRow("another table") << QStringList{ChangedTable::Leveranse} << 0;
    }

    void listFollowsChangeNotices()
    {
        QFETCH(QStringList, tabeller);
        QFETCH(int, fyllinger);
        QVERIFY(åpne());
        // The user takes c out of the list and chooses b.
        w->FakGrid->setCurrentCell(2, 0);
        ts->messages->answers.enqueue(MsgResult::Yes);
        vyra::test::xKeyClick(w->FakGrid, Qt::Key_Delete);
        w->FakGrid->setCurrentCell(1, 3);
        const QStringList før = kol(0);
        QCOMPARE(før, (QStringList{QString::number(a), QString::number(b)}));

        // Meanwhile a's price is raised and another order approved, as a window of the program does it.
        QVERIFY(!db().exec("UPDATE ServiceMateriell SET Pris = 500 WHERE VareNr = 'BAT' AND OppdragsID = ?", {a}));
        const int d = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 4), QTime(8, 0))}});
        // Each filling empties the grid first.
        int fylt = 0;
        int meldt = 0;
        QObject lytter;
        connect(w->FakGrid->model(), &QAbstractItemModel::rowsRemoved, &lytter, [&] { ++fylt; });
        connect(&changeNotice(), &ChangeNotice::changed, &lytter, [&] { ++meldt; });
        for (const QString& t : tabeller)
            changeNotice().notify(t, {a});
        QTRY_VERIFY(meldt > 0);
        // The refill waits for the event loop once more; then nothing else is pending.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(fylt, fyllinger);
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Er det sikker du ikke skal Fakturere Ordre nr: %1").arg(c)});
        if (fyllinger == 0) {
            QCOMPARE(kol(0), før);
            QCOMPARE(w->Label2->text(), QStringLiteral("699,50"));
            return;
        }
        QCOMPARE(kol(0), (QStringList{QString::number(a), QString::number(b), QString::number(d)}));
        QCOMPARE(kol(1).value(0), QStringLiteral("1 000,00"));
        QCOMPARE(w->Label2->text(), QStringLiteral("1 000,00"));
        QCOMPARE(w->FakGrid->currentRow(), 1);
        QCOMPARE(w->FakGrid->currentColumn(), 3);
        QVERIFY(w->Command2->isEnabled());
    }

    void lockNeverFreed()
    {
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(taFaktureringsLås(*annen, "Kari Kontor på ws2 siden 27.03.2024 10:02"));
        QVERIFY(åpne());
        w->Command2->click();
        QCOMPARE(ts->messages->texts(), QStringList{"Fikk ikke tilgang til å Fakturere!\r\n"
                                                    "Faktureringen er tatt av Kari Kontor på ws2 siden 27.03.2024 10:02."});
        // Ten tries about a second apart.
        QVERIFY2(ts->clock->slept >= 9500 && ts->clock->slept <= 11000, qPrintable(QString::number(ts->clock->slept)));
        QVERIFY(!Wait::current());
        QCOMPARE(tellere(db()), (QList<int>{4, 100, 1}));
        QCOMPARE(fakturerte(db()), QList<int>{});
        QCOMPARE(filerIMappe(), QStringList{});
        QVERIFY(w->isEnabled());
        QVERIFY(w->Command2->isEnabled());
    }

    // A lock that cannot be taken at all says why at once, instead of waiting for a holder there is not.
    void lockThatCannotBeTakenSaysWhy()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("the server's lock has no file");
        const QString lås = db().params().file + "-fakturering.lock";
        QFile::remove(lås);
        QVERIFY(QDir().mkdir(lås));
        QVERIFY(åpne());
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Command2->click();
        QCOMPARE(ts->messages->texts(), (QStringList{"Er det sikkert at det skal faktureres? ",
                                                     "Kan ikke fakturere: låsfilen " + QDir::toNativeSeparators(lås)
                                                         + " kan ikke åpnes (det er en mappe med det navnet)."}));
        QCOMPARE(ts->clock->slept, 0);
        QVERIFY(!Wait::current());
        QCOMPARE(tellere(db()), (QList<int>{4, 100, 0}));
        QCOMPARE(filerIMappe(), QStringList{});
        QVERIFY(w->isEnabled());
        QVERIFY(QDir().rmdir(lås));
    }

    void lockFreedAfterThreeSecondsThenNo()
    {
        auto* klokke = new FrigjørendeKlokke;
        std::unique_ptr<Db> annen = pdb->connect();
        klokke->annen = annen.get();
        klokke->frigjørEtter = 3000;
        app().clock.reset(klokke);
        QVERIFY(taFaktureringsLås(*annen, "Kari Kontor"));
        QVERIFY(åpne());
        ts->messages->answers.enqueue(MsgResult::No);
        w->Command2->click();
        QCOMPARE(ts->messages->texts(), QStringList{"Er det sikkert at det skal faktureres? "});
        QVERIFY(klokke->slept >= 3000 && klokke->slept < 5000);
        QCOMPARE(tellere(db()), (QList<int>{4, 100, 0}));
        QCOMPARE(fakturerte(db()), QList<int>{});
        QVERIFY(w->isEnabled());
        QVERIFY(w->Command2->isEnabled());
    }

    // A lock left by a run whose workstation died or lost its server does not block the next one.
    void lockLeftByAHolderThatIsGone()
    {
        {
            std::unique_ptr<Db> annen = pdb->connect();
            QVERIFY(taFaktureringsLås(*annen, "Kari Kontor"));
        }
        QCOMPARE(tellere(db()).value(2), 1);
        QVERIFY(åpne());
        QTRY_VERIFY(!faktureringsLåsTatt());
        ts->messages->answers.enqueue(MsgResult::Yes);
        vedForhåndsvisning([](PageDocument&) {});
        w->Command2->click();
        QCOMPARE(ts->messages->texts(), QStringList{"Er det sikkert at det skal faktureres? "});
        QCOMPARE(ts->clock->slept, 0);
        QCOMPARE(fakturerte(db()), (QList<int>{a, c}));
        QCOMPARE(tellere(db()), (QList<int>{5, 101, 0}));
        QVERIFY(!faktureringsLåsTatt());
    }

    void failedRunIsReportedAndKeepsNothing()
    {
        QVERIFY(åpne());
        w->feilVed = [](FakturaSteg s) { return s == FakturaSteg::Fil; };
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Command2->click();
        QCOMPARE(ts->messages->texts().size(), 2);
        QVERIFY(ts->messages->texts().at(1).startsWith("Faktureringen ble avbrutt, ingen oppdrag er fakturert:\r\n"));
        QCOMPARE(filerIMappe(), QStringList{});
        QCOMPARE(tellere(db()), (QList<int>{4, 100, 0}));
        QCOMPARE(fakturerte(db()), QList<int>{});
        QCOMPARE(w->FakGrid->rowCount(), 3);
    }

    // The server holds a statement of the run past the wait window's time and the user presses
    // "Avbryt": he is told that he stopped it and that nothing was billed, and the run leaves the
    // lock as it found it, the flag the System window shows reset and the lock free for the next
    // run, while nothing of the stopped session is left to finish on the server.
    void runStoppedByAvbrytLeavesTheLockFree_data()
    {
        QTest::addColumn<QString>("ved");    // the statement the server holds
        QTest::addColumn<QString>("sagt");   // what the user is told after the question
        const QString fakturert = "Faktureringen ble avbrutt, ingen oppdrag er fakturert:\r\n";
        QTest::newRow("at the lock") << "UPDATE Firma SET Faktureres = 1"
                                     << fakturert + "Du avbrøt ventingen på databaseserveren.";
        const QString lagret = fakturert + "Du avbrøt ventingen på databaseserveren, og ingenting ble lagret.";
        QTest::newRow("at the marking") << "UPDATE Oppdrag SET Fakturert = 1" << lagret;
        QTest::newRow("at the lines") << "FROM ServiceMateriell WHERE OppdragsID IN" << lagret;
        QTest::newRow("at the counter") << "UPDATE Firma SET FakturaBatchnr = ?" << lagret;
        // The commit's outcome is looked up once the stopped session is ended: it was not kept.
        QTest::newRow("at the commit") << "COMMIT" << lagret;
    }

    void runStoppedByAvbrytLeavesTheLockFree()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no answer is waited for");
        QFETCH(QString, ved);
        QFETCH(QString, sagt);
        DbBounds bounds;
        bounds.answerWindowAfterMs = 200;
        bounds.silenceMs = 120000;  // only "Avbryt" ends the wait
        db().setBounds(bounds);
        QVERIFY(åpne());
        const int pid = db().scalar("SELECT pg_backend_pid()").toInt();
        QVERIFY(pid > 0);

        // The server process stops at the statement, as a busy server keeps it; once the program
        // has asked the server to end that session, it runs again and can hear it.
        std::unique_ptr<StoppedBackend> holdt;
        bool endeBedt = false;
        watchStatements([&](const QString& sql, const QVariantList&) {
            if (!holdt && ved != "COMMIT" && sql.contains(ved))
                holdt = std::make_unique<StoppedBackend>(pid);
            else if (endeBedt)
                holdt->resume();
            endeBedt = endeBedt || (holdt && sql.contains("pg_terminate_backend"));
        });
        // The commit goes past the statements' watch: the server is stopped right before it.
        w->feilVed = [&](FakturaSteg steg) {
            if (ved == "COMMIT" && steg == FakturaSteg::Commit)
                holdt = std::make_unique<StoppedBackend>(pid);
            return false;
        };
        const auto slutt = qScopeGuard([&] {
            watchStatements({});
            if (w)
                w->feilVed = {};
            holdt.reset();
        });
        // "Avbryt" once the wait window shows for the held statement, as the user presses it.
        QObject øye;
        bool trykket = false;
        std::function<void()> se = [&] {
            Wait* vent = Wait::current();
            if (holdt && vent && vent->cmdAvbryt && vent->cmdAvbryt->isEnabled()) {
                vent->cmdAvbryt->click();
                trykket = true;
                return;
            }
            QMetaObject::invokeMethod(&øye, se, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(&øye, se, Qt::QueuedConnection);

        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Command2->click();
        QVERIFY2(holdt && holdt->stopped(), "the statement was not held");
        QVERIFY(trykket);
        QCOMPARE(tellere(db()), (QList<int>{4, 100, 0}));
        QCOMPARE(fakturerte(db()), QList<int>{});
        QCOMPARE(filerIMappe(), QStringList{});
        QVERIFY(!faktureringsLåsTatt());
        // Another workstation's run takes the lock at once.
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(taFaktureringsLås(*annen, "Kari Kontor"));
        slippFaktureringsLås(*annen);
        QCOMPARE(ts->messages->texts(), (QStringList{"Er det sikkert at det skal faktureres? ", sagt}));
        QVERIFY(w->isEnabled());
        QVERIFY(w->Command2->isEnabled());
    }

    // A run stopped by "Avbryt" whose server process runs on only later: while it runs, its session
    // holds the lock and the flag; once it is over, the flag is reset without another run, so the
    // System window no longer shows the invoicing as taken. A workstation that takes the lock just
    // before the reset keeps its own flag.
    void stoppedRunFreesItsFlagOnceItsSessionIsOver_data()
    {
        QTest::addColumn<bool>("iVentingen");  // the process runs again as soon as the program asks to end it
        QTest::addColumn<bool>("annenTar");    // another workstation takes the lock just before the reset
        QTest::newRow("ended in the wait") << true << false;
        QTest::newRow("ended in the wait, another workstation takes the lock first") << true << true;
        QTest::newRow("ended after the wait") << false << false;
        QTest::newRow("ended after the wait, another workstation takes the lock first") << false << true;
    }

    void stoppedRunFreesItsFlagOnceItsSessionIsOver()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no answer is waited for");
        QFETCH(bool, iVentingen);
        QFETCH(bool, annenTar);
        DbBounds bounds;
        bounds.answerWindowAfterMs = 200;
        bounds.silenceMs = 120000;  // only "Avbryt" ends the wait
        db().setBounds(bounds);
        QVERIFY(åpne());
        const int pid = db().scalar("SELECT pg_backend_pid()").toInt();
        QVERIFY(pid > 0);
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        const auto flagg = [&] { return annen->scalar("SELECT Faktureres FROM Firma").toInt(); };

        // The server process stops at the run's marking, as a frozen host stops it. Once the
        // program has asked the server to end that session, the other workstation waits for the
        // first statement that could reset the flag, and takes the lock right before it.
        std::unique_ptr<StoppedBackend> holdt;
        bool endeBedt = false;
        bool annensTur = false;
        bool tatt = false;
        watchStatements([&](const QString& sql, const QVariantList&) {
            if (annensTur)
                return;
            if (!holdt && sql.contains("UPDATE Oppdrag SET Fakturert = 1")) {
                holdt = std::make_unique<StoppedBackend>(pid);
                return;
            }
            if (endeBedt && iVentingen)
                holdt->resume();
            if (endeBedt && annenTar && !tatt
                && (sql.contains("pg_try_advisory_lock") || sql.contains("UPDATE Firma SET Faktureres = 0"))) {
                annensTur = true;
                tatt = taFaktureringsLås(*annen, "Kari Kontor");
                annensTur = false;
            }
            endeBedt = endeBedt || (holdt && sql.contains("pg_terminate_backend"));
        });
        const auto slutt = qScopeGuard([&] {
            watchStatements({});
            holdt.reset();
        });
        QObject øye;
        bool trykket = false;
        std::function<void()> se = [&] {
            Wait* vent = Wait::current();
            if (holdt && vent && vent->cmdAvbryt && vent->cmdAvbryt->isEnabled()) {
                vent->cmdAvbryt->click();
                trykket = true;
                return;
            }
            QMetaObject::invokeMethod(&øye, se, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(&øye, se, Qt::QueuedConnection);

        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Command2->click();
        QVERIFY2(holdt && holdt->stopped(), "the statement was not held");
        QVERIFY(trykket);
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Er det sikkert at det skal faktureres? ",
                              "Faktureringen ble avbrutt, ingen oppdrag er fakturert:\r\nDu avbrøt ventingen på "
                              "databaseserveren, og ingenting ble lagret."}));
        if (!iVentingen) {
            // Still running, the session holds the lock, and the flag says so.
            QCOMPARE(processState(pid), 'T');
            QCOMPARE(flagg(), 1);
            QVERIFY(faktureringsLåsTatt());
            holdt->resume();
        }
        if (annenTar) {
            QTRY_VERIFY(tatt);
            QCOMPARE(flagg(), 1);
            QString holder;
            QVERIFY(faktureringsLåsTatt(&holder));
            QVERIFY2(holder.startsWith("Kari Kontor"), qPrintable(holder));
            slippFaktureringsLås(*annen);
        }
        QTRY_COMPARE(flagg(), 0);
        QVERIFY(!faktureringsLåsTatt());
        QTRY_COMPARE(processState(pid), '\0');
        QCOMPARE(tellere(*annen), (QList<int>{4, 100, 0}));
        QCOMPARE(fakturerte(*annen), QList<int>{});
        QCOMPARE(filerIMappe(), QStringList{});
        // The next run, here or elsewhere, takes the lock at once.
        QVERIFY(taFaktureringsLås(*annen, "Kari Kontor"));
        slippFaktureringsLås(*annen);
        QCOMPARE(flagg(), 0);
    }

    // A folder the batch file cannot be written to says why, with the folder's name; nothing is kept.
    void folderThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("hva");
        QTest::addColumn<QString>("grunn");  // %1: the folder
        QTest::newRow("disk full") << "full" << "disken med fakturamappen %1 er full";
        QTest::newRow("no access") << "tilgang" << "du har ikke skrivetilgang til fakturamappen %1";
        QTest::newRow("folder gone") << "borte" << "fakturamappen %1 finnes ikke";
        QTest::newRow("a folder in the file's place") << "mappe" << "det er en mappe med det navnet i fakturamappen %1";
    }

    void folderThatCannotBeWritten()
    {
        QFETCH(QString, hva);
        QFETCH(QString, grunn);
        if (hva == "tilgang" && ::geteuid() == 0)
            QSKIP("root writes everywhere");
        QVERIFY(åpne());
        const QString mappe = app().FakturaMappe;
        const QString temp = mappe + "~VYRAFAK5.txt.tmp";
        // Just before the file is written, as a full disk or a changed folder meets the run.
        w->feilVed = [&](FakturaSteg steg) {
            if (steg != FakturaSteg::Teller)
                return false;
            if (hva == "full")
                QFile::link("/dev/full", temp);
            else if (hva == "tilgang")
                QFile::setPermissions(mappe, QFile::ReadOwner | QFile::ExeOwner);
            else if (hva == "borte")
                QDir(mappe).removeRecursively();
            else
                QDir().mkdir(temp);
            return false;
        };
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->Command2->click();
        QFile::setPermissions(mappe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Er det sikkert at det skal faktureres? ",
                              "Faktureringen ble avbrutt, ingen oppdrag er fakturert:\r\nKunne ikke skrive til filen: "
                                  + QDir::toNativeSeparators(temp) + " (" + grunn.arg(QDir::toNativeSeparators(mappe)) + ")."}));
        QCOMPARE(tellere(db()), (QList<int>{4, 100, 0}));
        QCOMPARE(fakturerte(db()), QList<int>{});
        QVERIFY(!QFileInfo(mappe + "VYRAFAK5.txt").exists());
        QVERIFY(!faktureringsLåsTatt());
    }

    // The orders are invoiced when only the rename of their file failed: the user is told where the
    // file waits, and gets the batch's report all the same.
    void fileNotPutInPlaceIsToldAndTheBatchReported()
    {
        QVERIFY(åpne());
        w->feilVed = [](FakturaSteg s) { return s == FakturaSteg::Flytting; };
        ts->messages->answers.enqueue(MsgResult::Yes);
        QStringList rapport;
        vedForhåndsvisning([&](PageDocument& doc) { rapport = sideTekster(doc); });
        w->Command2->click();
        const QString fil = app().FakturaMappe + "VYRAFAK5.txt";
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Er det sikkert at det skal faktureres? ",
                              "Oppdragene er fakturert, men fakturafilen " + fil + " kunne ikke legges på plass. Den venter som "
                                  + app().FakturaMappe + "~VYRAFAK5.txt.tmp; neste fakturering legger den på plass."}));
        QVERIFY(rapport.contains("Faktura Batch nr: 5"));
        QVERIFY(rapport.contains("Faktureringsdata lagret i fil: " + fil));
        QCOMPARE(filerIMappe(), QStringList{"~VYRAFAK5.txt.tmp"});
        QCOMPARE(tellere(db()), (QList<int>{5, 101, 0}));
        QCOMPARE(fakturerte(db()), (QList<int>{a, c}));
    }

    // The hourglass is off while a box speaks to the user and gone after every way the run ends.
    void cursorRestoredOnEveryWayOut_data()
    {
        QTest::addColumn<QString>("vei");
        QTest::newRow("lock never freed") << "lås";
        QTest::newRow("answered no") << "nei";
        QTest::newRow("lock taken after the question") << "tatt";
        QTest::newRow("failed run") << "feil";
        QTest::newRow("invoiced") << "ok";
    }

    void cursorRestoredOnEveryWayOut()
    {
        QFETCH(QString, vei);
        std::unique_ptr<Db> annen = pdb->connect();
        if (vei == "lås")
            QVERIFY(taFaktureringsLås(*annen, "Kari Kontor"));
        QVERIFY(åpne());
        QVERIFY(!QGuiApplication::overrideCursor());
        QList<bool> medTimeglass;
        ts->messages->onShow = [&](const MessageRequest&) {
            medTimeglass << (QGuiApplication::overrideCursor() != nullptr);
            if (vei == "tatt" && medTimeglass.size() == 1)
                QVERIFY(taFaktureringsLås(*annen, "Kari Kontor"));
        };
        if (vei != "lås")
            ts->messages->answers.enqueue(vei == "nei" ? MsgResult::No : MsgResult::Yes);
        if (vei == "feil")
            w->feilVed = [](FakturaSteg s) { return s == FakturaSteg::Fil; };
        if (vei == "ok")
            vedForhåndsvisning([](PageDocument&) {});
        w->Command2->click();
        ts->messages->onShow = nullptr;
        QVERIFY(!medTimeglass.isEmpty());
        QCOMPARE(medTimeglass, QList<bool>(medTimeglass.size(), false));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(w->isEnabled());
        if (vei == "tatt")
            QCOMPARE(ts->messages->texts().last(), QStringLiteral("Fikk ikke tilgang til å Fakturere!\r\n"
                                                                  "Faktureringen er tatt av Kari Kontor."));
    }

    void doubleClickOpensTheOrder()
    {
        QVERIFY(åpne());
        w->FakGrid->setCurrentCell(0, 3);
        emit w->FakGrid->cellDoubleClicked(0, 3);
        QPointer<frmOppdrag> o = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(o);
        QCOMPARE(o->OppdragID, a);
        QVERIFY(!w->isEnabled());
        closeOrder(o, ts->messages, {MsgResult::No});
        QVERIFY(!o);
        QVERIFY(w->isEnabled());
        // The list is not filled again.
        QCOMPARE(w->FakGrid->currentRow(), 0);
    }

    void doubleClickOnAnEmptyListOpensNothing()
    {
        db().exec("UPDATE Oppdrag SET Godkjent = 0");
        QVERIFY(åpne());
        emit w->FakGrid->cellDoubleClicked(-1, -1);
        QVERIFY(!app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(w->isEnabled());
    }

    void filterUnknownWorkPlace()
    {
        db().exec("UPDATE Person SET ArbeidsSted = 'Oslo' WHERE ID = ?", {s.tekniker});
        db().exec("UPDATE Oppdrag SET AvtaltTeknikerID = 0 WHERE ID = ?", {c});
        QVERIFY(åpne());
        QCOMPARE(w->Combo1->findText("Ukjent") > 0, true);
        w->Combo1->setCurrentIndex(w->Combo1->findText("Ukjent"));
        emit w->Combo1->activated(w->Combo1->currentIndex());
        QCOMPARE(kol(0), QStringList{QString::number(c)});
        QCOMPARE(app().settings->get("Fakturering", "Arbeidssted77"), QStringLiteral("Ukjent"));
        w->Combo1->setCurrentIndex(w->Combo1->findText("Oslo"));
        emit w->Combo1->activated(w->Combo1->currentIndex());
        QCOMPARE(kol(0), (QStringList{QString::number(a), QString::number(b)}));
    }
};

QTEST_MAIN(TstFrmFakturering)
#include "tst_frmfakturering.moc"
