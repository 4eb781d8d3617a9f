// The booking window together with the windows around it, each opened through the program's own
// window registry as a user reaches it: from the customer window and from the technician window a
// day cell and a site are chosen, the order tab is filled and "Lagre" writes the order; the lower
// list's double-clicks open the technician card and the order window with what was chosen.

#include "core/db/Db.h"
#include "support/KundeSeed.h"
#include "support/OrderSeed.h"

#include "app/ProgramWindows.h"
#include "booking/NyttOppdrag.h"
#include "booking/NyttOppdragFane.h"
#include "booking/OppdragLagring.h"
#include "core/AppState.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "support/ErpFixture.h"
#include "orders/frmOppdrag.h"
#include "people/frmPerson.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/XKeys.h"
#include "technician/frmTeknikker.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

class TstBookingWiring : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;

    static NyttOppdrag* bok() { return qobject_cast<NyttOppdrag*>(app().windows.find(WindowNames::NyttOppdrag)); }

    static int radFor(NyttOppdrag* w, int person)
    {
        for (int r = 0; r < w->BookeGrid->rowCount(); ++r)
            if (w->BookeGrid->item(r, 0) && w->BookeGrid->item(r, 0)->data(Qt::UserRole).toInt() == person)
                return r;
        return -1;
    }

    static QPoint midt(QTableWidget* g, int r, int c)
    {
        return g->visualRect(g->model()->index(r, c)).center();
    }

    static void klikkCelle(QTableWidget* g, int r, int c)
    {
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, midt(g, r, c));
    }

    static void dobbeltklikkCelle(QTableWidget* g, int r, int c)
    {
        klikkCelle(g, r, c);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, midt(g, r, c));
    }

    static void klikkListe(QListWidget* l, int rad, bool dobbelt = false)
    {
        const QPoint p = l->visualItemRect(l->item(rad)).center();
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, p);
        if (dobbelt)
            QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, p);
    }

    static int radMedData(QListWidget* l, int data)
    {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->data(Qt::UserRole).toInt() == data)
                return i;
        return -1;
    }

    // An order of Tore's at the first site on the day, for the time span.
    int toresOppdrag(const QString& tidsrom, const QDate& dag)
    {
        return int(db().insertAndGetId(
            QStringLiteral("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, Utføres, UtføresTil, Tidsrom, Slettet, "
                           "OppdragsType, UtførtOK, Skrevet) VALUES (?, ?, ?, ?, ?, 0, 'Service', 0, 0)"),
            {s.anleggEn, s.tekniker, QDateTime(dag, QTime(0, 0)), QDateTime(dag, QTime(0, 0)), tidsrom}));
    }

    // The calendar as the main window's menu opens it, shown; null when it did not come.
    NyttOppdrag* bokFraHovedvinduet()
    {
        auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        if (!kunde)
            return nullptr;
        kunde->onProgramEnd = [] {};
        kunde->Bok->trigger();
        NyttOppdrag* w = bok();
        return w && QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }

    // Tore's cell on Wednesday 13 March 2024 (today), site `anlegg`, the order tab filled and saved.
    void bookOnsdag(NyttOppdrag* w, int anlegg)
    {
        QVERIFY(w->Tab1->isTabVisible(1));
        const int r = radFor(w, s.tekniker);
        QVERIFY(r >= 0);
        klikkCelle(w->BookeGrid, r, 3);
        QCOMPARE(w->LblPerson->property("Tag").toString(), QString::number(s.tekniker));
        QCOMPARE(w->MSFlexGrid1->rowCount(), 0);
        const int sted = radMedData(w->Anlegg, anlegg);
        QVERIFY(sted >= 0);
        klikkListe(w->Anlegg, sted);

        QTabBar* faner = w->Tab1->tabBar();
        QTest::mouseClick(faner, Qt::LeftButton, {}, faner->tabRect(1).center());
        QCOMPARE(w->Tab1->currentIndex(), 1);
        NyttOppdragFane* f = w->Fane;
        QTest::mouseClick(f->VelgTyper, Qt::LeftButton);
        int type = -1;
        for (int i = 0; i < f->TypeList->count(); ++i)
            if (f->TypeList->item(i)->text() == QLatin1String("Service"))
                type = i;
        QVERIFY(type >= 0);
        klikkListe(f->TypeList, type, true);
        QCOMPARE(f->txtFields6->text(), QStringLiteral("Service"));
        f->txtFields0->setFocus();
        xKeyClicks(f->txtFields0, QStringLiteral("Bytte batteri"));
        xKeyClicks(f->txtFields1, QStringLiteral("08-12"));
        QVERIFY(f->Lagre->isEnabled());
        QTest::mouseClick(f->Lagre, Qt::LeftButton);
    }

    // The saved order as the database holds it.
    QStringList nyeOppdrag()
    {
        QStringList r;
        QSqlQuery q = db().query(QStringLiteral("SELECT AnleggsID, AvtaltTeknikerID, Utføres, UtføresTil, OppdragsType, "
                                                "OppdragBeskrivelse, Tidsrom FROM Oppdrag WHERE Nummer > 0"));
        while (q.next())
            r << QStringList{q.value(0).toString(), q.value(1).toString(),
                             dbDateTime(q.value(2)).toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                             dbDateTime(q.value(3)).toString(QStringLiteral("yyyy-MM-dd hh:mm")), q.value(4).toString(),
                             q.value(5).toString(), q.value(6).toString()}
                     .join(QLatin1Char('|'));
        return r;
    }

    QString forventet(int anlegg)
    {
        return QStringLiteral("%1|%2|2024-03-13 00:00|2024-03-13 00:00|Service|Bytte batteri|08-12")
            .arg(anlegg)
            .arg(s.tekniker);
    }

    // The list below the grid shows the new order under the chosen day, and the grid its entry.
    void listenViser(NyttOppdrag* w)
    {
        QCOMPARE(w->Tab1->currentIndex(), 0);
        const int id = db().scalar(QStringLiteral("SELECT max(ID) FROM Oppdrag")).toInt();
        QCOMPARE(w->MSFlexGrid1->rowCount(), 1);
        QCOMPARE(w->MSFlexGrid1->item(0, 0)->text(), QString::number(id));
        QCOMPARE(w->MSFlexGrid1->item(0, 3)->text(), QStringLiteral("08-12"));
        QCOMPARE(w->BookeGrid->item(radFor(w, s.tekniker), 3)->text(), QStringLiteral("08-12-Andersen AS"));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedKunder(db());
        QVERIFY(!db().exec(QStringLiteral("UPDATE Person SET NavnBB = 'Tore', Initsialer = 'AB' WHERE ID = ?"), {s.tekniker}));
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)")));
        QString feil;
        app().ErpConnection = openErpFixture(ts->dir.filePath(QStringLiteral("erp.db")), &feil);
        QVERIFY2(app().ErpConnection, qPrintable(feil));
        ts->clock->current = QDateTime(QDate(2024, 3, 13), QTime(9, 0));  // a Wednesday
        registerProgramWindows(app().windows);
        app().login.AktivBrukerNavn = QStringLiteral("Ola Kontor");
        app().login.AktivBrukerInitialer = QStringLiteral("AB");
        for (const QString& r : kAlleRettigheter)
            app().login.setRight(r, true);
    }

    void cleanup()
    {
        for (WindowName navn : {WindowNames::frmOppdrag, WindowNames::frmPerson, WindowNames::NyttOppdrag, WindowNames::frmTeknikker, WindowNames::frmKunde})
            delete app().windows.find(navn);
        endProgramDb();
    }

    // The customer window's "Nytt Oppdrag" button: its customer and sites reach the order tab.
    void orderFromTheCustomerWindow()
    {
        auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(kunde);
        kunde->onProgramEnd = [] {};
        QVERIFY(QTest::qWaitForWindowExposed(kunde));
        QCOMPARE(kunde->LblID->text(), QString::number(s.andersen));
        QTest::mouseClick(kunde->Command8, Qt::LeftButton);
        NyttOppdrag* w = bok();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->AktivKundeID(), s.andersen);
        // The site not current in the customer window.
        const int andre = w->AnleggsID->text().toInt() == s.anleggEn ? s.anleggTo : s.anleggEn;
        bookOnsdag(w, andre);
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(nyeOppdrag(), QStringList{forventet(andre)});
        listenViser(w);
    }

    // The customer window's list of its current site's orders shows the order just saved in the
    // booking window it opened, by either opener, without the site being chosen again.
    void theCustomerWindowListsTheOrderJustSaved_data()
    {
        QTest::addColumn<bool>("insertKey");
        QTest::newRow("Nytt Oppdrag") << false;
        QTest::newRow("Insert in the order list") << true;
    }
    void theCustomerWindowListsTheOrderJustSaved()
    {
        QFETCH(bool, insertKey);
        auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(kunde);
        kunde->onProgramEnd = [] {};
        QVERIFY(QTest::qWaitForWindowExposed(kunde));
        const int rad = kunde->AnleggGrid->currentRow();
        QVERIFY(rad >= 0);
        const int anlegg = kunde->AnleggGrid->item(rad, 0)->text().toInt();
        const int foer = kunde->ServiceGrid->rowCount();
        if (insertKey) {
            kunde->ServiceGrid->setFocus();
            xKeyClick(kunde->ServiceGrid, Qt::Key_Insert);
        } else {
            QTest::mouseClick(kunde->Command8, Qt::LeftButton);
        }
        NyttOppdrag* w = bok();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        bookOnsdag(w, anlegg);
        QCOMPARE(ts->messages->texts(), QStringList());
        const int id = db().scalar(QStringLiteral("SELECT max(ID) FROM Oppdrag")).toInt();
        QCOMPARE(kunde->ServiceGrid->rowCount(), foer + 1);
        QStringList vist;
        for (int r = 0; r < kunde->ServiceGrid->rowCount(); ++r)
            vist << kunde->ServiceGrid->item(r, 0)->text().trimmed();
        QVERIFY2(vist.contains(QString::number(id)), qPrintable(vist.join(' ')));
    }

    // The technician window's "BookeBok" for a technician who may book: without a customer window
    // open one is made, unseen, and its customer and sites serve the order tab.
    void orderFromTheTechnicianWindow()
    {
        app().login.AktivBrukerID = s.tekniker;
        app().login.AktivBrukerNavn = QStringLiteral("Tore Tekniker");
        app().login.AktivBrukerErTekniker = true;
        app().login.setRight(Right::KanBrukeBegge, true);
        auto* tek = qobject_cast<frmTeknikker*>(app().windows.open(WindowNames::frmTeknikker));
        QVERIFY(tek);
        QVERIFY(QTest::qWaitForWindowExposed(tek));
        QVERIFY(!app().windows.find(WindowNames::frmKunde));
        tek->mnuBookebok->trigger();
        NyttOppdrag* w = bok();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWidget* kunde = app().windows.find(WindowNames::frmKunde);
        QVERIFY(kunde);
        QVERIFY(!kunde->isVisible());
        QCOMPARE(w->AktivKundeID(), s.andersen);
        QCOMPARE(w->Anlegg->count(), 2);
        bookOnsdag(w, s.anleggTo);
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(nyeOppdrag(), QStringList{forventet(s.anleggTo)});
        listenViser(w);
    }

    // The list of the chosen day's orders lies under the grid, not over its bottom rows, whether
    // the window opens with the heights a user dragged to or without any.
    void theLowerListLiesUnderTheGrid_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("no stored heights") << false;
        QTest::newRow("stored heights") << true;
    }
    void theLowerListLiesUnderTheGrid()
    {
        QFETCH(bool, stored);
        if (stored) {
            app().settings->save(QStringLiteral("Nyttopdrag_Booke"), QStringLiteral("Height"), QStringLiteral("2500"));
            app().settings->save(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("Height"), QStringLiteral("2000"));
            app().settings->save(QStringLiteral("Nyttopdrag_Frame"), QStringLiteral("Top"), QStringLiteral("4130"));
        }
        auto* kunde = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(kunde);
        kunde->onProgramEnd = [] {};
        QTest::mouseClick(kunde->Command8, Qt::LeftButton);
        NyttOppdrag* w = bok();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QRect grid(w->BookeGrid->mapTo(w, QPoint(0, 0)), w->BookeGrid->size());
        const QRect list(w->MSFlexGrid1->mapTo(w, QPoint(0, 0)), w->MSFlexGrid1->size());
        QVERIFY2(list.top() > grid.bottom(), qPrintable(QStringLiteral("grid %1..%2, list from %3")
                                                            .arg(grid.top())
                                                            .arg(grid.bottom())
                                                            .arg(list.top())));
        QVERIFY(list.height() > 0);
        QVERIFY(list.bottom() <= w->Tab1->geometry().bottom());
    }

    // A double-click on a technician's name opens the technician card with that technician; on an
    // order of the lower list, the order window with that order.
    void lowerListAndGridOpeners()
    {
        const auto nytt = [&](const QString& tidsrom, const QDate& dag) { return toresOppdrag(tidsrom, dag); };
        // Orders of other days first, so that no number of the grid or the list (the technician's,
        // a row's, the first order's) is the order's own by chance.
        int annen = 0;
        do
            annen = nytt(QStringLiteral("07"), QDate(2024, 3, 20));
        while (annen <= s.tekniker + 2);
        const int forste = nytt(QStringLiteral("08-09"), QDate(2024, 3, 12));
        const int oppdrag = nytt(QStringLiteral("10-14"), QDate(2024, 3, 12));
        NyttOppdrag* w = bokFraHovedvinduet();
        QVERIFY(w);
        const int r = radFor(w, s.tekniker);
        QVERIFY(r >= 0);

        dobbeltklikkCelle(w->BookeGrid, r, 0);
        auto* person = qobject_cast<frmPerson*>(app().windows.find(WindowNames::frmPerson));
        QVERIFY(person);
        QVERIFY(person->isVisible());
        QVERIFY(person->isModal());
        QCOMPARE(person->personId(), s.tekniker);
        QCOMPARE(person->felt.value(QStringLiteral("Navn"))->property("text").toString(), QStringLiteral("Tore Tekniker"));
        delete person;

        klikkCelle(w->BookeGrid, r, 2);
        QCOMPARE(w->MSFlexGrid1->rowCount(), 2);
        QCOMPARE(w->MSFlexGrid1->item(0, 0)->text(), QString::number(forste));
        // The second row of the list: the order of the row double-clicked opens, no other.
        dobbeltklikkCelle(w->MSFlexGrid1, 1, 3);
        auto* ordre = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(ordre);
        QVERIFY(ordre->isVisible());
        QCOMPARE(ordre->OppdragID, oppdrag);
        QCOMPARE(ordre->property("Tag").toString(), QStringLiteral("BookeBok"));
    }

    // The calendar follows the work order opened from its lower list: an order put on another
    // day there leaves the day's list and its cell and stands in the new day's cell, the chosen
    // cell and the other order's row staying chosen.
    void theCalendarFollowsTheWorkOrderWindow()
    {
        const int forste = toresOppdrag(QStringLiteral("08-09"), QDate(2024, 3, 12));
        const int flyttes = toresOppdrag(QStringLiteral("10-14"), QDate(2024, 3, 12));
        NyttOppdrag* w = bokFraHovedvinduet();
        QVERIFY(w);
        const int r = radFor(w, s.tekniker);
        QVERIFY(r >= 0);
        klikkCelle(w->BookeGrid, r, 2);
        QCOMPARE(kolonne(w->MSFlexGrid1, 0), (QStringList{QString::number(forste), QString::number(flyttes)}));
        QVERIFY(w->BookeGrid->item(r, 2)->text().contains(QStringLiteral("10-14")));
        QVERIFY(!w->BookeGrid->item(r, 4)->text().contains(QStringLiteral("10-14")));
        w->MSFlexGrid1->selectRow(0);

        dobbeltklikkCelle(w->MSFlexGrid1, 1, 3);
        QPointer<frmOppdrag> ordre = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(ordre);
        QCOMPARE(ordre->OppdragID, flyttes);
        for (int i : {3, 2})
            qobject_cast<QLineEdit*>(ordre->txtFields[i])->setText(QStringLiteral("14.03.2024"));
        ts->messages->answers << MsgResult::Yes;
        ordre->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});

        QTRY_COMPARE(kolonne(w->MSFlexGrid1, 0), QStringList{QString::number(forste)});
        QVERIFY(!w->BookeGrid->item(r, 2)->text().contains(QStringLiteral("10-14")));
        QVERIFY(w->BookeGrid->item(r, 4)->text().contains(QStringLiteral("10-14")));
        QCOMPARE(w->BookeGrid->currentRow(), r);
        QCOMPARE(w->BookeGrid->currentColumn(), 2);
        QCOMPARE(w->MSFlexGrid1->currentRow(), 0);
        QCOMPARE(w->LblDato->text(), DagTekst(QDate(2024, 3, 12), false));
    }

    // Two people move one order. The work order, opened from the booking window's list on Tore's
    // order of Tuesday 12.03, has "Utføres Fra" typed as Thursday 14.03 and left with Tab (or Berit
    // picked as its technician), when the order is dragged in the booking window (or moved on
    // another workstation) to a technician's day. Closing the work order with Ja asks about what
    // the move changed of who does it and when, each field once and the technician by name: Ja
    // stores the order as the work order showed it, Nei as the move left it. A move that changed
    // nothing the work order shows asks nothing.
    void twoPeopleMoveOneOrder_data()
    {
        QTest::addColumn<QString>("edit");    // "dag": "Utføres Fra" typed; "tekniker": Berit picked
        QTest::addColumn<bool>("elsewhere");  // moved on another workstation, else in the booking window
        QTest::addColumn<QString>("to");      // whose row the order is moved to
        QTest::addColumn<int>("day");         // the day column moved to: 1 Monday 11.03 .. 5 Friday 15.03
        QTest::addColumn<int>("answer");      // to the question about the other change
        QTest::addColumn<QString>("asked");   // its lines; empty: not asked
        QTest::addColumn<QString>("stored");  // technician, from, to
        const int ja = int(MsgResult::Yes), nei = int(MsgResult::No);
        const QString alt = "Utføres Fra: 15.03.2024\r\nUtføres til: 15.03.2024\r\nTekniker: Berit Vikar";
        const QString dager = "Utføres Fra: 15.03.2024\r\nUtføres til: 15.03.2024";
        QTest::newRow("day typed, moved to Berit's Friday, Ja") << "dag" << false << "Berit" << 5 << ja << alt
                                                               << "Tore Tekniker 14.03.2024 14.03.2024";
        QTest::newRow("day typed, moved to Berit's Friday, Nei") << "dag" << false << "Berit" << 5 << nei << alt
                                                                << "Berit Vikar 15.03.2024 15.03.2024";
        QTest::newRow("day typed, moved to Berit's Friday on another workstation, Ja")
            << "dag" << true << "Berit" << 5 << ja << alt << "Tore Tekniker 14.03.2024 14.03.2024";
        QTest::newRow("day typed, moved to Berit's Friday on another workstation, Nei")
            << "dag" << true << "Berit" << 5 << nei << alt << "Berit Vikar 15.03.2024 15.03.2024";
        QTest::newRow("day typed, moved to Berit on that day, Ja")
            << "dag" << false << "Berit" << 4 << ja << "Tekniker: Berit Vikar" << "Tore Tekniker 14.03.2024 14.03.2024";
        QTest::newRow("day typed, moved to Berit on that day, Nei")
            << "dag" << false << "Berit" << 4 << nei << "Tekniker: Berit Vikar" << "Berit Vikar 14.03.2024 14.03.2024";
        QTest::newRow("day typed, moved to Tore's Friday") << "dag" << false << "Tore" << 5 << ja << dager
                                                          << "Tore Tekniker 14.03.2024 14.03.2024";
        QTest::newRow("day typed, moved to that day") << "dag" << false << "Tore" << 4 << ja << ""
                                                     << "Tore Tekniker 14.03.2024 14.03.2024";
        QTest::newRow("day typed, dropped on its own day") << "dag" << false << "Tore" << 2 << ja << ""
                                                          << "Tore Tekniker 14.03.2024 14.03.2024";
        QTest::newRow("technician picked, moved to Friday, Ja") << "tekniker" << false << "Tore" << 5 << ja << dager
                                                               << "Berit Vikar 12.03.2024 12.03.2024";
        QTest::newRow("technician picked, moved to Friday, Nei") << "tekniker" << false << "Tore" << 5 << nei << dager
                                                                << "Berit Vikar 15.03.2024 15.03.2024";
        QTest::newRow("technician picked, moved to Berit's Monday")
            << "tekniker" << false << "Berit" << 1 << ja << "Utføres Fra: 11.03.2024\r\nUtføres til: 11.03.2024"
            << "Berit Vikar 12.03.2024 12.03.2024";
    }
    void twoPeopleMoveOneOrder()
    {
        QFETCH(QString, edit);
        QFETCH(bool, elsewhere);
        QFETCH(QString, to);
        QFETCH(int, day);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(QString, stored);
        const int berit = int(db().insertAndGetId(
            QStringLiteral("INSERT INTO Person (KundeID, Navn, NavnBB, PersonType, Slettet) VALUES (0, 'Berit Vikar', 'Berit', 'S', 0)")));
        QVERIFY(berit > 0);
        const int oppdrag = toresOppdrag(QStringLiteral("10-14"), QDate(2024, 3, 12));
        NyttOppdrag* w = bokFraHovedvinduet();
        QVERIFY(w);
        const int r = radFor(w, s.tekniker);
        const int rBerit = radFor(w, berit);
        QVERIFY(r >= 0 && rBerit >= 0);
        klikkCelle(w->BookeGrid, r, 2);
        QCOMPARE(kolonne(w->MSFlexGrid1, 0), QStringList{QString::number(oppdrag)});
        dobbeltklikkCelle(w->MSFlexGrid1, 0, 3);
        QPointer<frmOppdrag> ordre = qobject_cast<frmOppdrag*>(app().windows.find(WindowNames::frmOppdrag));
        QVERIFY(ordre);
        QCOMPARE(ordre->OppdragID, oppdrag);
        ordre->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ordre));
        auto* fra = static_cast<QLineEdit*>(ordre->txtFields[3]);
        auto* til = static_cast<QLineEdit*>(ordre->txtFields[2]);
        QCOMPARE(ordre->Label1[1]->text(), QStringLiteral("Tore Tekniker"));
        if (edit == QLatin1String("dag")) {
            fra->setFocus();
            QTRY_VERIFY(fra->hasFocus());
            xKeyClick(fra, Qt::Key_A, Qt::ControlModifier);
            xKeyClicks(fra, QStringLiteral("14.03.2024"));
            xKeyClick(fra, Qt::Key_Tab);
            QTRY_VERIFY(!fra->hasFocus());
            QCOMPARE(til->text(), QStringLiteral("14.03.2024"));
        } else {
            QTest::mouseClick(ordre->VisPListe1, Qt::LeftButton);
            const int rad = radMedData(ordre->PersonList, berit);
            QVERIFY(rad >= 0);
            klikkListe(ordre->PersonList, rad, true);
            QCOMPARE(ordre->Label1[1]->text(), QStringLiteral("Berit Vikar"));
        }
        QCOMPARE(ts->messages->texts(), QStringList());

        const int mål = to == QLatin1String("Berit") ? berit : s.tekniker;
        if (elsewhere) {
            // What the booking window writes, from a workstation of its own: no word of it here.
            const QDateTime dag(QDate(2024, 3, 10 + day), QTime(0, 0));
            QVERIFY(!pdb->connect()->exec(
                QStringLiteral("UPDATE Oppdrag SET AvtaltTeknikerID = ?, Utføres = ?, UtføresTil = ? WHERE ID = ?"),
                {mål, dag, dag, oppdrag}));
        } else {
            QMimeData data;
            data.setData(QString::fromLatin1(kOppdragMime), QByteArray::number(oppdrag));
            QWidget* vp = w->BookeGrid->viewport();
            const QPoint p = midt(w->BookeGrid, mål == berit ? rBerit : r, day);
            QDragEnterEvent inn(p, Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &inn);
            QDragMoveEvent over(p, Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &over);
            ts->messages->answers << MsgResult::Yes;
            QDropEvent drop(QPointF(p), Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(vp, &drop);
            QCOMPARE(ts->messages->shown.size(), 1);
            QVERIFY2(ts->messages->lastText().startsWith(QStringLiteral("Ønsker du å flytte 10-14\r\n FRA Tirsdag 12")),
                     qPrintable(ts->messages->lastText()));
            ts->messages->shown.clear();
        }

        ts->messages->answers << MsgResult::Yes;
        if (!asked.isEmpty())
            ts->messages->answers << MsgResult(answer);
        ordre->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList said{QStringLiteral("Data er endret på: Oppdrag\r\nØnsker du å lagre?")};
        if (!asked.isEmpty())
            said << QStringLiteral("Oppdrag er endret av en annen bruker siden du hentet den:\r\n") + asked
                        + QStringLiteral("\r\n\r\nVil du lagre dine verdier over disse? Svarer du Nei, får feltene de "
                                         "lagrede verdiene.");
        QCOMPARE(ts->messages->texts(), said);
        QTRY_VERIFY(!ordre || !ordre->isVisible());
        const QVariant navn = db().scalar(
            QStringLiteral("SELECT Person.Navn FROM Oppdrag INNER JOIN Person ON Person.ID = Oppdrag.AvtaltTeknikerID "
                           "WHERE Oppdrag.ID = ?"),
            {oppdrag});
        const auto dag = [&](const char* felt) {
            return dbDateTime(db().scalar(QStringLiteral("SELECT %1 FROM Oppdrag WHERE ID = ?").arg(QString::fromUtf8(felt)),
                                          {oppdrag}))
                .toString(QStringLiteral("dd.MM.yyyy"));
        };
        QCOMPARE(navn.toString() + QLatin1Char(' ') + dag("Utføres") + QLatin1Char(' ') + dag("UtføresTil"), stored);
    }

    // A change in one window shows at once in the other open windows that list it: the order
    // booked from the technician window stands in his list of open orders without "Velg
    // Tekniker" again, and an order dragged to another day shows its new day in that list and in
    // the customer window's "Oppdrag på Anlegget", the chosen rows staying chosen.
    void theOtherOpenWindowsFollowABookingAndAMove()
    {
        app().login.AktivBrukerID = s.tekniker;
        app().login.AktivBrukerNavn = QStringLiteral("Tore Tekniker");
        app().login.AktivBrukerErTekniker = true;
        app().login.setRight(Right::KanBrukeBegge, true);
        const auto nytt = [&](const QDate& dag) {
            return int(db().insertAndGetId(
                QStringLiteral("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, Utføres, UtføresTil, Tidsrom, Slettet, "
                               "OppdragsType, UtførtOK, Skrevet, Godkjent, Fakturert) "
                               "VALUES (?, ?, ?, ?, '07', 0, 'Service', 0, 0, 0, 0)"),
                {s.anleggTo, s.tekniker, QDateTime(dag, QTime(0, 0)), QDateTime(dag, QTime(0, 0))}));
        };
        const int tidligere = nytt(QDate(2024, 3, 11));
        auto* tek = qobject_cast<frmTeknikker*>(app().windows.open(WindowNames::frmTeknikker));
        QVERIFY(tek);
        QVERIFY(QTest::qWaitForWindowExposed(tek));
        const auto tekRader = [tek] {
            QStringList r;
            const QAbstractItemModel* m = tek->SGrid->model();
            for (int i = 0; i < m->rowCount(); ++i)
                r << m->index(i, 0).data().toString() + QLatin1Char(' ') + m->index(i, 2).data().toString();
            return r;
        };
        const QStringList før = tekRader();
        const QString mandag = QString::number(tidligere) + QStringLiteral(" 11.03.2024");
        QVERIFY2(før.contains(mandag), qPrintable(før.join(QStringLiteral(", "))));
        const int valgt = tek->SGrid->currentIndex().row();

        tek->mnuBookebok->trigger();
        NyttOppdrag* w = bok();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* kunde = qobject_cast<frmKunde*>(app().windows.find(WindowNames::frmKunde));
        QVERIFY(kunde);
        kunde->onProgramEnd = [] {};
        bookOnsdag(w, s.anleggTo);
        QCOMPARE(ts->messages->texts(), QStringList());
        const int id = db().scalar(QStringLiteral("SELECT max(ID) FROM Oppdrag")).toInt();
        const QString onsdag = QString::number(id) + QStringLiteral(" 13.03.2024");
        QTRY_VERIFY2(tekRader().contains(onsdag), qPrintable(tekRader().join(QStringLiteral(", "))));
        QCOMPARE(tekRader().size(), før.size() + 1);
        QCOMPARE(tekRader().at(tek->SGrid->currentIndex().row()), før.at(valgt));

        // The customer window shows the site of both orders with the new one chosen.
        kunde->velgAnleggRad(s.anleggTo);
        kunde->AnleggGrid_Click();
        kunde->velgOppdragRad(id);
        const auto kundeDag = [kunde](int oppdrag) {
            for (int r = 0; r < kunde->ServiceGrid->rowCount(); ++r)
                if (kunde->ServiceGrid->item(r, 0)->text().trimmed().toInt() == oppdrag)
                    return kunde->ServiceGrid->item(r, 3)->text().left(10);
            return QString();
        };
        QCOMPARE(kundeDag(id), QStringLiteral("13.03.2024"));

        // Dragged from Wednesday to Thursday.
        const int r = radFor(w, s.tekniker);
        QMimeData data;
        data.setData(QString::fromLatin1(kOppdragMime), QByteArray::number(id));
        QWidget* vp = w->BookeGrid->viewport();
        const QPoint p = midt(w->BookeGrid, r, 4);
        QDragEnterEvent inn(p, Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &inn);
        QDragMoveEvent over(p, Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &over);
        ts->messages->answers << MsgResult::Yes;
        QDropEvent drop(QPointF(p), Qt::MoveAction, &data, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &drop);
        QVERIFY(ts->messages->lastText().startsWith(QStringLiteral("Ønsker du å flytte 08-12")));
        QTRY_COMPARE(kundeDag(id), QStringLiteral("14.03.2024"));
        QCOMPARE(kunde->ServiceGrid->item(kunde->ServiceGrid->currentRow(), 0)->text().trimmed().toInt(), id);
        const QString torsdag = QString::number(id) + QStringLiteral(" 14.03.2024");
        QTRY_VERIFY2(tekRader().contains(torsdag), qPrintable(tekRader().join(QStringLiteral(", "))));
        QVERIFY(!tekRader().contains(onsdag));
        QCOMPARE(tekRader().size(), før.size() + 1);
    }
};

QTEST_MAIN(TstBookingWiring)
#include "tst_bookingwiring.moc"
