// The user closes the invoicing window, or the program, while "Fakturer" waits for another desk's
// run to give up the invoicing lock: on a real X server under openbox, on a PostgreSQL server, with
// Escape, the window manager's close and alt+F4 sent through the X server. The program lives, no
// question is asked for a window that is gone (the close is done once the run is over), nothing is
// marked without its batch file, and the lock is free afterwards.

#include "core/AppState.h"
#include "core/Wait.h"
#include "core/WindowNames.h"
#include "core/db/Db.h"
#include "core/ui/Clock.h"
#include "customers/frmKunde.h"
#include "invoicing/Fakturering.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmOppdrag.h"
#include "output/frmVisSide.h"
#include "support/ErpFixture.h"
#include "support/KundeSeed.h"
#include "support/OrderSeed.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/XDesk.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <algorithm>

#include <utility>

using namespace vyra;
using namespace vyra::test;

namespace {

const QString kVenter = QStringLiteral("Venter på at Fakturering blir ledig!");
const QString kHolder = QStringLiteral("Kari Kontor på ws2 siden 18.12.2026 05:10");

bool lockWaitShown()
{
    Wait* w = Wait::current();
    return w && w->LblMsg->text() == kVenter && w->windowHandle() && w->windowHandle()->isExposed();
}

// What the X server delivered to the program, seen as it comes off the connection: the program's
// waits hold input and closes at the first filter of the application, each wait anew, so an
// application filter of the test would see them only now and then.
class XArrivals : public QAbstractNativeEventFilter {
public:
    XArrivals()
    {
        auto* c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 16, "WM_DELETE_WINDOW"), nullptr);
        m_delete = r ? r->atom : XCB_ATOM_NONE;
        free(r);
        qApp->installNativeEventFilter(this);
    }
    ~XArrivals() override { qApp->removeNativeEventFilter(this); }
    XArrivals(const XArrivals&) = delete;
    XArrivals& operator=(const XArrivals&) = delete;
    int presses = 0;
    int releases = 0;
    int closes = 0;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        switch (e->response_type & ~0x80) {
        case XCB_KEY_PRESS: ++presses; break;
        case XCB_KEY_RELEASE: ++releases; break;
        case XCB_CLIENT_MESSAGE:
            // WM_PROTOCOLS' WM_DELETE_WINDOW, what the close button and alt+F4 make openbox send.
            if (const auto* m = static_cast<const xcb_client_message_event_t*>(message);
                m->format == 32 && m->data.data32[0] == m_delete)
                ++closes;
            break;
        default: break;
        }
        return false;
    }

private:
    xcb_atom_t m_delete = XCB_ATOM_NONE;
};

// A point of the window's inside that no other window shown covers.
QPoint uncovered(QWidget* w)
{
    const QRect inside(w->mapToGlobal(QPoint(0, 0)), w->size());
    const QWidgetList others = QApplication::topLevelWidgets();
    for (int y = inside.bottom() - 20; y > inside.top(); y -= 20)
        for (int x = inside.left() + 20; x < inside.right(); x += 20) {
            const bool covered = std::any_of(others.cbegin(), others.cend(),
                                             [&](const QWidget* o) { return o != w && o->isVisible() && o->frameGeometry().contains(x, y); });
            if (!covered)
                return {x, y};
        }
    return inside.center();
}

}  // namespace

class TstLockWaitClose : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;
    DeskMessages* messages = nullptr;
    QPointer<frmKunde> main;
    QPointer<frmFakturering> invoicing;
    bool programEnded = false;
    std::unique_ptr<Db> otherDesk;
    bool otherHolds = false;

    // The other desk's run is over: its lock goes.
    void otherDeskDone()
    {
        if (otherDesk && std::exchange(otherHolds, false))
            slippFaktureringsLås(*otherDesk);
    }

    // The order approved and done, with a line to bill, and the invoicing window opened from the
    // main window's menu, the order in its list.
    void openInvoicing(QTimer& previews)
    {
        const QString ready = klarTilFakturering(db(), s, QDir(ts->dir.path()).filePath(QStringLiteral("faktura")));
        QVERIFY2(ready.isEmpty(), qPrintable(ready));
        // The batch's print preview is closed as the user closes it.
        previews.setInterval(20);
        connect(&previews, &QTimer::timeout, this, [] {
            if (frmVisSide* v = frmVisSide::loaded(); v && v->isVisible())
                v->close();
        });
        previews.start();
        main->mnuFakturering->trigger();
        invoicing = qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
        QVERIFY2(invoicing, qPrintable(messages->texts.join(" | ")));
        QVERIFY(xHasTheKeyboard(invoicing));
        bool listed = false;
        for (int r = 0; r < invoicing->FakGrid->rowCount(); ++r)
            listed = listed || (invoicing->FakGrid->item(r, 0) && invoicing->FakGrid->item(r, 0)->text() == QString::number(s.oppdragNy));
        QVERIFY2(listed, "the order is not in the invoicing list");
        QCOMPARE(messages->texts, QStringList());
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server under a window manager (tests/app/xdesk.sh)");
        if (testEngine() != Engine::Postgres)
            QSKIP("the lock another desk holds is the PostgreSQL server's");
        if (!xdo({"version"}))
            QSKIP("xdotool is not installed (scripts/deps.sh --test installs it)");
    }

    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedKunder(db());
        loggInnPåKontoret(s);
        auto m = std::make_unique<DeskMessages>();
        messages = m.get();
        app().messages = std::move(m);
        // The wait for the lock takes the time a desk's does.
        app().clock = std::make_unique<SystemClock>();
        QString erp;
        app().ErpConnection = openErpFixture(QDir(ts->dir.path()).filePath(QStringLiteral("erp.db")), &erp);
        QVERIFY2(app().ErpConnection, qPrintable(erp));
        registerFrmKunde(app().windows);
        registerOrderWindows(app().windows);
        app().windows.registerFactory(WindowNames::frmFakturering, [](const QString&) { return new frmFakturering; });
        programEnded = false;
        main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        main->onProgramEnd = [this] { programEnded = true; };
        QVERIFY(QTest::qWaitForWindowExposed(main));
        otherDesk = pdb->connect();
        QVERIFY(otherDesk);
    }

    void cleanup()
    {
        otherDeskDone();
        otherDesk.reset();
        if (Wait::current())
            Wait::RemoveMessage();
        messages->keys.clear();
        messages->answered = {};
        messages->shown = {};
        if (invoicing)
            invoicing->close();
        if (main) {
            main->onProgramEnd = {};
            main->close();
        }
        releaseWindows();
        endProgramDb();
    }

    // What the user does during the wait × whether the other desk's run ends meanwhile, and the
    // answer to the question then.
    void closedWhileTheLockIsWaitedFor_data()
    {
        QTest::addColumn<QString>("does");
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("answer");
        for (const char* does : {"Escape", "X on the invoicing window", "alt+F4 on the main window"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, lock kept").arg(does))) << does << "kept" << "";
            QTest::newRow(qPrintable(QStringLiteral("%1, lock freed, Ja").arg(does))) << does << "freed" << "Ja";
            QTest::newRow(qPrintable(QStringLiteral("%1, lock freed, Nei").arg(does))) << does << "freed" << "Nei";
        }
    }

    void closedWhileTheLockIsWaitedFor()
    {
        QFETCH(QString, does);
        QFETCH(QString, lock);
        QFETCH(QString, answer);
        const bool freed = lock == "freed";
        const bool closesProgram = does.contains("main window");
        QTimer previews;
        openInvoicing(previews);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(taFaktureringsLås(*otherDesk, kHolder));
        otherHolds = true;
        QVERIFY(faktureringsLåsTatt());

        // Where the windows were whenever the program spoke to the user.
        QStringList whenAsked;
        messages->shown = [&] {
            whenAsked << QStringLiteral("invoicing %1, main %2")
                             .arg(invoicing && invoicing->isVisible() ? "open" : "gone",
                                  main && main->isVisible() && !programEnded ? "open" : "gone");
        };
        if (freed)
            messages->keys.enqueue(answer == "Ja" ? "alt+j" : "alt+n");

        auto arrived = std::make_shared<std::unique_ptr<XArrivals>>();
        Steps steps;
        steps.step(lockWaitShown, [arrived] { *arrived = std::make_unique<XArrivals>(); });
        bool closes = true;
        if (does == "Escape") {
            steps.step([] { return true; }, [] { xdo({"keydown", "Escape"}); });
            steps.step([arrived] { return (*arrived)->presses > 0; }, [] { xdo({"keyup", "Escape"}); });
            closes = false;
        } else if (does == "X on the invoicing window") {
            steps.step([] { return true; }, [this] { xClose(invoicing); });
        } else {
            // The main window takes the keyboard by a click where no other window covers it;
            // openbox's alt+F4 closes the window that has the keyboard.
            steps.step([] { return true; }, [this] {
                const QPoint at = uncovered(main);
                xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
            });
            steps.step([this] { return xFocus() == main->winId(); },
                       [] { xdo({"keydown", "alt", "keydown", "F4"}), xdo({"keyup", "F4", "keyup", "alt"}); });
        }
        steps.step([arrived, closes] { return closes ? (*arrived)->closes > 0 : (*arrived)->releases > 0; }, [&] {
            whenAsked << QStringLiteral("after the close: invoicing %1, main %2")
                             .arg(invoicing ? "open" : "gone", main && !programEnded ? "open" : "gone");
            // The other desk's run ends now, while this one still waits.
            if (freed)
                otherDeskDone();
        });
        steps.step([] { return true; }, [arrived] { arrived->reset(); });

        bool clicked = false;
        QTimer::singleShot(0, invoicing, [&] {
            steps.start();
            // Not --sync: the pointer may be where the last row's click left it, and a move to where
            // it is never comes. The X server takes the move before the click all the same.
            const QString at = centreOf(invoicing->Command2);
            xdo({"mousemove", at.section(' ', 0, 0), at.section(' ', 1, 1), "click", "1"});
            clicked = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(clicked, kDeskBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(steps.done(), kDeskBoundMs);
        QCOMPARE(steps.failed, QString());
        QTRY_VERIFY_WITH_TIMEOUT(!Wait::current() && messages->open == 0, kDeskBoundMs);

        // The close is done once the run is over.
        if (closesProgram) {
            QTRY_VERIFY_WITH_TIMEOUT(programEnded, kDeskBoundMs);
            QVERIFY(!db().scalar("select LogOut from UserLog where ID = ?", {s.brukerlogg}).isNull());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!invoicing, kDeskBoundMs);
            QVERIFY(main && main->isVisible());
            QVERIFY(!programEnded);
        }
        const QString spoken = freed ? QStringLiteral("Er det sikkert at det skal faktureres? ")
                                     : QStringLiteral("Fikk ikke tilgang til å Fakturere!\r\nFaktureringen er tatt av %1.").arg(kHolder);
        QCOMPARE(messages->texts, QStringList{spoken});
        QCOMPARE(whenAsked, (QStringList{QStringLiteral("after the close: invoicing open, main open"),
                                         QStringLiteral("invoicing open, main open")}));

        // Billed with its file, or not at all.
        const bool billed = answer == "Ja";
        QCOMPARE(db().scalar("select Fakturert from Oppdrag where ID = ?", {s.oppdragNy}).toInt(), billed ? 1 : 0);
        QCOMPARE(QDir(app().FakturaMappe).entryList(QDir::Files), billed ? QStringList{QStringLiteral("VYRAFAK1.txt")} : QStringList());
        // This desk holds no lock: once the other desk's run is over, the lock is free.
        otherDeskDone();
        QVERIFY(!faktureringsLåsTatt());
        QCOMPARE(db().scalar("select Faktureres from Firma").toInt(), 0);
    }
};

QTEST_MAIN(TstLockWaitClose)
#include "tst_lockwaitclose.moc"
