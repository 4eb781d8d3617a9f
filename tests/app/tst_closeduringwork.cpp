// A window's close that the window manager delivers while work paints the screen
// (the invoicing window's fill, the booking save's wait for the numbering, a report under the wait
// cursor): it is done once the work is over, with its question if it has one; the work is neither
// cut off nor done twice. The close is there before the work starts, so that the first events the
// work lets run carry it. And the invoicing window closed by the program during its run.

#include "booking/NyttOppdrag.h"
#include "booking/NyttOppdragFane.h"
#include "core/AppState.h"
#include "core/WindowNames.h"
#include "core/db/Db.h"
#include "customers/frmKunde.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmOppdrag.h"
#include "output/frmVisSide.h"
#include "support/ErpFixture.h"
#include "support/KundeSeed.h"
#include "support/OrderSeed.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/XKeys.h"
#include "invoicing/Fakturering.h"

#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace vyra;
using namespace vyra::test;

// Posts a close to a window just before work starts, and checks that the work finishes first and
// the close follows. Each test opens the main window through the registry, with an ERP fixture,
// seeded customers and an order; onProgramEnd sets a flag that stands for the end of the program.
// The work runs synchronously, so the state read straight after it, before events are handled
// again, tells whether the close cut in. The last test closes the invoicing window from inside its
// own question.
class TstCloseDuringWork : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;
    // Becomes null by itself when the window is deleted, which cleanup relies on.
    QPointer<frmKunde> main;
    bool programEnded = false;

    // The order approved and done, with a line to bill.
    void billable()
    {
        QDir folder(ts->dir.path());
        QVERIFY(folder.mkpath(QStringLiteral("faktura")));
        app().FakturaMappe = folder.filePath(QStringLiteral("faktura")) + QLatin1Char('/');
        // The type is added just when absent, so that calling this on a database that already has
        // it gives no duplicate. Faktureres must be 1 for orders of this type to be billed.
        if (db().scalar("SELECT count(*) FROM OppdragsType WHERE Tekst = 'Service'").toInt() == 0)
            QVERIFY(!db().exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)"));
        QVERIFY(!db().exec("UPDATE Oppdrag SET Godkjent = 1, GodkjentAv = ?, GodkjentDato = ?, Utført = ?, UtførtOK = 1, "
                           "AxaptaKunde = ?, OppdragsType = 'Service' WHERE ID = ?",
                           {s.tekniker, QDateTime(QDate(2024, 3, 22), QTime(8, 0)), QDateTime(QDate(2024, 3, 21), QTime(9, 0)),
                            erp::CustAasen, s.oppdragNy}));
        // Two batteries at 349.75 give the order 699.50 to bill; without a billable line the run
        // would have nothing to do.
        QVERIFY(db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, Type, VareNr, Beskrivelse, Antall, Pris, "
                                    "Faktureres, LagerNr) VALUES (?, 'V', 'BAT-12V7', 'Batteri', 2, 349.75, 1, '0')",
                                    {s.oppdragNy})
                > 0);
    }

    // Reads the first column of the list, which holds the order ids. An empty cell gives an empty
    // string, so a half-filled row still shows as a difference in a comparison.
    static QStringList listed(frmFakturering* w)
    {
        QStringList ids;
        for (int r = 0; r < w->FakGrid->rowCount(); ++r)
            ids << (w->FakGrid->item(r, 0) ? w->FakGrid->item(r, 0)->text() : QString());
        return ids;
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedKunder(db());
        loggInnPåKontoret(s);
        QString erp;
        app().ErpConnection = openErpFixture(QDir(ts->dir.path()).filePath(QStringLiteral("erp.db")), &erp);
        QVERIFY2(app().ErpConnection, qPrintable(erp));
        registerFrmKunde(app().windows);
        registerOrderWindows(app().windows);
        registerNyttOppdrag(app().windows);
        app().windows.registerFactory(WindowNames::frmFakturering, [](const QString&) { return new frmFakturering; });
        // The same test object serves all rows, so the flag from the row before has to be cleared.
        programEnded = false;
        main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        // Takes the place of the real end of the program, so that closing the main window can be
        // observed without ending the test run.
        main->onProgramEnd = [this] { programEnded = true; };
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    void cleanup()
    {
        // A test that failed halfway may leave these windows open. They are deleted first,
        // outright, so that no close question comes up, and before the main window and the
        // database go.
        for (WindowName n : {WindowNames::frmFakturering, WindowNames::NyttOppdrag})
            if (QWidget* w = app().windows.find(n))
                delete w;
        if (QWidget* v = frmVisSide::loaded())
            delete v;
        if (main) {
            // The hook is removed before the close, so that closing here does not count as an end
            // of the program.
            main->onProgramEnd = {};
            main->close();
        }
        releaseWindows();
        endProgramDb();
    }

    // The work × whose close comes meanwhile.
    void closeComesWhileWorkPaints_data()
    {
        QTest::addColumn<QString>("work");
        QTest::addColumn<QString>("closes");
        QTest::newRow("invoicing fill, its window") << "fill" << "caller";
        QTest::newRow("invoicing fill, the main window") << "fill" << "main";
        QTest::newRow("booking save, its window") << "save" << "caller";
        QTest::newRow("booking save, the main window") << "save" << "main";
        // The report is started from the main window itself, so its caller and the main window are
        // the same and one row is enough.
        QTest::newRow("report, the main window") << "report" << "main";
    }

    void closeComesWhileWorkPaints()
    {
        QFETCH(QString, work);
        QFETCH(QString, closes);
        // Print previews are read and closed as the user closes them.
        QTimer previews;
        previews.setInterval(20);
        // A preview can open inside the work, when the test has no control. The timer fires as
        // soon as events are handled there and closes it.
        connect(&previews, &QTimer::timeout, this, [] {
            if (frmVisSide* v = frmVisSide::loaded(); v && v->isVisible())
                v->close();
        });
        previews.start();

        QPointer<QWidget> caller = main.data();
        QStringList listBefore;
        std::function<void()> run;
        const QString beskrivelse = QStringLiteral("Bytte røykvarsler i 2. etasje");
        if (work == "fill") {
            billable();
            main->mnuFakturering->trigger();
            auto* invoicing = qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
            QVERIFY(invoicing);
            QVERIFY(QTest::qWaitForWindowExposed(invoicing));
            // Taken before the refill as the measure of a whole list. A fill that was cut short
            // has fewer rows, one that was done twice has more.
            listBefore = listed(invoicing);
            QVERIFY(listBefore.contains(QString::number(s.oppdragNy)));
            caller = invoicing;
            run = [invoicing] { invoicing->HentServicer(); };
        } else if (work == "save") {
            if (db().scalar("SELECT count(*) FROM OppdragsType WHERE Tekst = 'Service'").toInt() == 0)
                QVERIFY(!db().exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)"));
            auto* booking = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag, QStringLiteral("BOK")));
            QVERIFY(booking);
            QVERIFY(QTest::qWaitForWindowExposed(booking));
            NyttOppdragFane* fane = booking->Fane;
            fane->LastKunde(s.andersen, QStringLiteral("Andersen"), QStringLiteral("Storgata 1"));
            fane->VelgAnlegg(s.anleggEn);
            fane->VelgTeknikerOgDag(s.tekniker, QStringLiteral("Tekniker"), QDate(2024, 3, 25));
            fane->txtFields6->setText(QStringLiteral("Service"));
            xKeyClicks(fane->txtFields0, beskrivelse);
            // Unsaved changes are the condition for the save rows: a close that came through
            // before the save was done would have something to ask about.
            QVERIFY(fane->HarEndringer());
            QVERIFY(fane->Lagre->isEnabled());
            caller = booking;
            run = [fane] { fane->Lagre->click(); };
        } else {
            run = [this] { main->MnuIkkeLverteArbeidsSedler->trigger(); };
        }
        QVERIFY(caller);
        const QStringList before = ts->messages->texts();

        // The window manager's close, waiting for the first events the work lets run.
        QPointer<QWidget> closed = closes == "main" ? main.data() : caller.data();
        // Posted to the QWindow, where the platform delivers its closes, and left in the queue
        // until the work handles events. A direct call to close would be over before the work
        // began. Qt owns the event once it is posted.
        QCoreApplication::postEvent(closed->windowHandle(), new QCloseEvent);
        run();
        // Must be read right after run, before anything handles events again, or the delayed close
        // would already have been carried out and look like one in the middle of the work.
        const bool openAtTheEnd = closed && closed->isVisible() && !programEnded;
        // With its own window closing, the list is compared now, while the window still exists.
        if (work == "fill" && closes == "caller" && caller)
            QCOMPARE(listed(qobject_cast<frmFakturering*>(caller.data())), listBefore);
        const QStringList saidDuring = ts->messages->texts().mid(before.size());

        QVERIFY2(openAtTheEnd, "the window was closed in the middle of the work");
        // Done once the work is over.
        if (closes == "main")
            QTRY_VERIFY(programEnded);
        else
            QTRY_VERIFY(!closed || !closed->isVisible());
        QCOMPARE(saidDuring, QStringList());
        if (work == "save") {
            // Saved once, with its number; nothing left to ask about at the close.
            QCOMPARE(db().scalar("SELECT count(*) FROM Oppdrag WHERE OppdragBeskrivelse = ? AND Nummer IS NOT NULL",
                                 {beskrivelse})
                         .toInt(),
                     1);
            // The count above asks for a numbered order, this one for any order with the text.
            // Both being 1 rules out a second copy saved without a number.
            QCOMPARE(db().scalar("SELECT count(*) FROM Oppdrag WHERE OppdragBeskrivelse = ?", {beskrivelse}).toInt(), 1);
        }
        // The list filled whole, whatever closed meanwhile.
        if (work == "fill" && closes == "main")
            QCOMPARE(listed(qobject_cast<frmFakturering*>(caller.data())), listBefore);
        // Compared again after the close, so a question asked at that point would show here.
        QCOMPARE(ts->messages->texts(), before);
    }

    // The invoicing window closed by the program while its run asks whether to bill: the run goes
    // on to its end on the window, which closes then; billed with its file, or not at all.
    void invoicingRunClosedByTheProgramMeanwhile_data()
    {
        QTest::addColumn<bool>("ja");
        QTest::newRow("Ja") << true;
        QTest::newRow("Nei") << false;
    }

    void invoicingRunClosedByTheProgramMeanwhile()
    {
        QFETCH(bool, ja);
        QTimer previews;
        previews.setInterval(20);
        connect(&previews, &QTimer::timeout, this, [] {
            if (frmVisSide* v = frmVisSide::loaded(); v && v->isVisible())
                v->close();
        });
        previews.start();
        billable();
        // Batch number 0 makes the next file VYRAFAK1.txt, and Faktureres 0 means that no run is
        // marked as going on.
        QVERIFY(!db().exec("UPDATE Firma SET FakturaBatchnr = 0, SisteFakturaLinje = 0, Faktureres = 0"));
        main->mnuFakturering->trigger();
        QPointer<frmFakturering> invoicing = qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
        QVERIFY(invoicing);
        QVERIFY(QTest::qWaitForWindowExposed(invoicing));
        // Starts as true so that the test fails if the question never comes and the hook never
        // runs.
        bool closedAtTheQuestion = true;
        ts->messages->answers.enqueue(ja ? MsgResult::Yes : MsgResult::No);
        // Runs while the question is up, in the middle of the invoicing run. close must return
        // false there, and the hook then removes itself so that it acts once.
        ts->messages->onShow = [&](const MessageRequest&) {
            closedAtTheQuestion = invoicing->close();
            ts->messages->onShow = {};
        };
        invoicing->Command2->click();
        QVERIFY(!closedAtTheQuestion);
        // Waits for the window to be deleted and not just hidden, as the QPointer turns null at
        // that point.
        QTRY_VERIFY(!invoicing);
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Er det sikkert at det skal faktureres? ")});
        // Yes must give both the mark on the order and the file, No neither of them. One without
        // the other would be a run broken off halfway.
        QCOMPARE(db().scalar("select Fakturert from Oppdrag where ID = ?", {s.oppdragNy}).toInt(), ja ? 1 : 0);
        QCOMPARE(QDir(app().FakturaMappe).entryList(QDir::Files), ja ? QStringList{QStringLiteral("VYRAFAK1.txt")} : QStringList());
        QCOMPARE(db().scalar("select Faktureres from Firma").toInt(), 0);
        // The mark in Firma and the lock must both be released after Yes as well as No, or the
        // next run would be refused.
        QVERIFY(!faktureringsLåsTatt());
    }
};

QTEST_MAIN(TstCloseDuringWork)
#include "tst_closeduringwork.moc"
