// Where the program lets window events run while it works (the technician chosen under "Velg
// Tekniker", the site card's close, the find window's pick, a preview shown over a window), a close
// of the calling window or of the main window that the window system sends meanwhile waits for the
// work's end and is done afterwards, with its question: the program lives, the work ends on a
// window still there, and nothing is asked or saved twice.

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/NorwegianLocale.h"
#include "core/WindowNames.h"
#include "core/db/Db.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "invoicing/FakturaRapport.h"
#include "output/frmVisSide.h"
#include "sites/frmAnlegg.h"
#include "support/Doubles.h"
#include "support/KundeSeed.h"
#include "support/ProgramFixture.h"
#include "support/SiteSeed.h"
#include "support/TeknikerSeed.h"
#include "support/XKeys.h"
#include "technician/frmTeknikker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace vyra;
using namespace vyra::test;

namespace {

const QString kAnleggSpørsmål = QStringLiteral("Data er endret på: Anlegg\r\nØnsker du å lagre?");

// The close the window manager sends a window: it reaches the window's QWindow from the queue.
void closeFromWindowSystem(QWidget* w)
{
    QVERIFY(w && w->windowHandle());
    QCoreApplication::postEvent(w->windowHandle(), new QCloseEvent);
}

void doubleClick(QTableWidget* g, int row)
{
    int col = 0;
    while (col < g->columnCount() && g->isColumnHidden(col))
        ++col;
    const QPoint p = g->visualRect(g->model()->index(row, col)).center();
    const QPointF lp(p), gp(g->viewport()->mapToGlobal(p));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(t, lp, lp, gp, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(g->viewport(), &e);
    }
}

int rowOf(const QTableWidget* g, int id)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0) && g->item(r, 0)->text() == QString::number(id))
            return r;
    return -1;
}

}  // namespace

class TstEventsHeld : public QObject, public ProgramFixture {
    Q_OBJECT

    QPointer<frmKunde> main;
    int brukerlogg = 0;

    bool showMain()
    {
        main = new frmKunde;
        main->onProgramEnd = [] {};
        if (!main->load())
            return false;
        main->show();
        app().windows.adopt(WindowNames::frmKunde, main);
        return QTest::qWaitForWindowExposed(main);
    }

    void logIn(const QStringList& rights)
    {
        app().login.BrukerRettigheter.fill(false);
        for (const QString& r : rights)
            app().login.setRight(r, true);
    }

    // The site card of Andersen's second site, opened from the main window's list.
    frmAnlegg* openSiteCard(const SiteSeed& s)
    {
        app().login.AktivBrukerNavn = QStringLiteral("Ola Tester");
        app().login.BrukerloggID = brukerlogg = s.brukerlogg;
        logIn(kAlleRettigheter);
        if (!showMain())
            return nullptr;
        const int row = rowOf(main->AnleggGrid, s.anleggTo);
        if (row < 0)
            return nullptr;
        doubleClick(main->AnleggGrid, row);
        return qobject_cast<frmAnlegg*>(app().windows.find(WindowNames::frmAnlegg));
    }

    bool loggedOut()
    {
        return !db().scalar(QStringLiteral("select LogOut from UserLog where ID = ?"), {brukerlogg}).isNull();
    }

private slots:
    void initTestCase() { useNorwegianLocale(); }

    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        registerProgramWindows(app().windows);
    }

    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app().windows.adopt(WindowNames::frmKunde, nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->hide();
        // A window owned by another goes with it.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
        endProgramDb();
    }

    void closeArrivingMeanwhileWaitsForTheWork_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("mainCloses");  // else the window that called
        for (const char* place : {"Velg Tekniker", "site card's close", "find window's pick", "preview"}) {
            QTest::addRow("%s, its window closed", place) << QString(place) << false;
            QTest::addRow("%s, the main window closed", place) << QString(place) << true;
        }
    }
    void closeArrivingMeanwhileWaitsForTheWork()
    {
        QFETCH(QString, place);
        QFETCH(bool, mainCloses);

        QPointer<QWidget> caller;
        std::function<void()> work;            // the call that lets events run
        std::function<void()> workDone;        // what the call did, checked once it returned
        QStringList asked;                     // the boxes of the whole row, the close's included
        // Whether the window the close was sent to was still open when the work was over.
        bool openAtTheEnd = false;
        QPointer<QWidget> closed;
        int site = 0;
        // Read by the work and by the check after it, which run after the row's set-up block ends.
        QLineEdit* navn = nullptr;
        QString picked;
        auto sendClose = [&] {
            closed = mainCloses ? static_cast<QWidget*>(main) : caller.data();
            closeFromWindowSystem(closed);
        };

        if (place == "Velg Tekniker") {
            const TeknikerSeed s = seedTeknikere(db());
            app().login.AktivBrukerID = s.sara;
            app().login.AktivBrukerNavn = QStringLiteral("Sara O'Hara");
            logIn(kAlleRettigheter + QStringList{"Supervisor", "KanEndredok"});
            QVERIFY(showMain());
            auto* w = qobject_cast<frmTeknikker*>(app().windows.open(WindowNames::frmTeknikker));
            QVERIFY(w && w->mnuTek.size() == 2);
            QCOMPARE(ts->messages->texts(), (QStringList{"FirmaOpplysninger ikke satt!\nKan ikke vise/skrive ut Logoer.",
                                                         "Ingen registrerte Servicer (Oppdrag)"}));
            ts->messages->shown.clear();
            caller = w;
            work = [&] {
                sendClose();
                qobject_cast<frmTeknikker*>(caller)->mnuTek[1]->trigger();
                openAtTheEnd = closed && closed->isVisible();
            };
            workDone = [&, ola = s.ola] {
                auto* t = qobject_cast<frmTeknikker*>(caller);
                if (!t)
                    return;
                QCOMPARE(t->TeknikerID, ola);
                QCOMPARE(t->windowTitle(), QStringLiteral("Vyra Tekniker: Ola Tekniker"));
                QVERIFY(t->isEnabled());
            };
        } else if (place == "site card's close") {
            const SiteSeed s = seedAnlegg(db());
            frmAnlegg* card = openSiteCard(s);
            QVERIFY(card);
            caller = card;
            // The card's close hands the main window back, on the site the card showed.
            site = s.anleggTo;
            // A second close of the card comes during its own; the card is gone at the end either way.
            work = [&] {
                sendClose();
                caller->close();
                openAtTheEnd = mainCloses ? closed && closed->isVisible() : true;
            };
            workDone = [&] {
                QVERIFY(!app().windows.find(WindowNames::frmAnlegg));
                if (main)
                    QCOMPARE(main->AnleggGrid->currentRow(), rowOf(main->AnleggGrid, site));
            };
        } else if (place == "find window's pick") {
            const KundeSeed s = seedKunder(db());
            loggInnPåKontoret(s);
            brukerlogg = app().login.BrukerloggID;
            QVERIFY(showMain());
            navn = qobject_cast<QLineEdit*>(main->txtFields[2]);
            QVERIFY(navn);
            // The pick is made in the search window's own loop, as the user's double click makes it.
            work = [&] {
                QTimer::singleShot(0, this, [&] {
                    FinnRecord* f = main->finnRecord();
                    QVERIFY(f && QTest::qWaitForWindowExposed(f) && f->DbGrid1->rowCount() > 0);
                    caller = f;
                    picked = f->DbGrid1->item(0, 1)->text();
                    sendClose();
                    doubleClick(f->DbGrid1, 0);
                    // The pick itself takes the search window away.
                    openAtTheEnd = closed && (closed == f || closed->isVisible());
                });
                navn->setFocus();
                navn->clear();
                xKeyClick(navn, Qt::Key_F3);
            };
            workDone = [&] {
                QVERIFY(!picked.isEmpty());
                if (main)
                    QCOMPARE(navn->text(), picked);
            };
        } else {
            const SiteSeed s = seedAnlegg(db());
            frmAnlegg* card = openSiteCard(s);
            QVERIFY(card);
            caller = card;
            site = s.anleggTo;
            // An edit on the card: its close asks to save it.
            auto* betegnelse = qobject_cast<QLineEdit*>(card->txtFields[0]);
            QVERIFY(betegnelse);
            betegnelse->setFocus();
            betegnelse->end(false);
            xKeyClicks(betegnelse, QStringLiteral(" nord"));
            if (!mainCloses) {
                asked << kAnleggSpørsmål;
                ts->messages->answers << MsgResult::Yes;
            }
            // The user reads the preview and closes it.
            auto* readIt = new QTimer(this);
            connect(readIt, &QTimer::timeout, readIt, [readIt] {
                if (frmVisSide* v = frmVisSide::loaded(); v && v->isVisible()) {
                    readIt->deleteLater();
                    v->close();
                }
            });
            work = [&, readIt] {
                readIt->start(10);
                sendClose();
                VisTvilsommeOppdrag({RapportRad{QStringLiteral("17"), QStringLiteral("Andersen"),
                                                QStringLiteral("Service"), QString()}},
                                    caller);
                openAtTheEnd = closed && closed->isVisible();
            };
            workDone = [&] { QVERIFY(!frmVisSide::loaded()); };
        }
        const bool mainLoggedOutBefore = brukerlogg != 0 && loggedOut();
        QVERIFY(!mainLoggedOutBefore);

        work();
        QVERIFY2(openAtTheEnd, "the window was closed under the work");
        workDone();
        // The close comes once the work is over.
        QTRY_VERIFY(!closed || !closed->isVisible());
        QCOMPARE(ts->messages->texts(), asked);
        if (place == "preview" && !mainCloses)
            QCOMPARE(db().scalar(QStringLiteral("select Betegnelse from Anlegg where ID = ?"), {site}).toString(),
                     QStringLiteral("Kontor nord"));
        if (mainCloses && brukerlogg != 0)
            QVERIFY(loggedOut());
    }

    // Enter typed again while the pick loads the customer reaches the search window after it has
    // gone: the customer is not read a second time over what the user does next.
    void enterTypedDuringThePickPicksNothingMore()
    {
        const KundeSeed s = seedKunder(db());
        loggInnPåKontoret(s);
        QVERIFY(showMain());
        auto* navn = qobject_cast<QLineEdit*>(main->txtFields[2]);
        QVERIFY(navn);
        QString picked;
        QTimer::singleShot(0, this, [&] {
            FinnRecord* f = main->finnRecord();
            QVERIFY(f && QTest::qWaitForWindowExposed(f) && f->DbGrid1->rowCount() > 0);
            picked = f->DbGrid1->item(0, 1)->text();
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                QCoreApplication::postEvent(f->windowHandle(), new QKeyEvent(t, Qt::Key_Return, Qt::NoModifier, "\r"));
            doubleClick(f->DbGrid1, 0);
        });
        navn->setFocus();
        navn->clear();
        xKeyClick(navn, Qt::Key_F3);
        QCOMPARE(navn->text(), picked);
        // What the user types next in the customer's name stays.
        navn->setText(QStringLiteral("Andersen og Sønn"));
        QVERIFY(!main->finnRecord()->isVisible());
        // The keys held during the pick are handed on once its call is over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(navn->text(), QStringLiteral("Andersen og Sønn"));
        QCOMPARE(ts->messages->texts(), QStringList());
    }
};

QTEST_MAIN(TstEventsHeld)
#include "tst_eventsheld.moc"
