// What a user does while a statement of the program waits for the server's answer, on a real X
// server under a window manager, with keys, clicks and closes sent through the X server as a
// keyboard, a mouse and the window manager send them: the program lives, every box can be answered,
// the statement's outcome is said as it is, a window asked to close closes after the wait, and the
// program's close does its last work. The server's answer is held by a stopped server process.
// Rows: a work order's load and its save at its close, and the invoicing run × the waiting window's
// close button, another window's, the main window's close button and alt+F4, Escape and Enter (press
// and release apart), typed text, a click in the order, a box that a call queued meanwhile shows.

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/NorwegianLocale.h"
#include "core/Wait.h"
#include "core/WindowNames.h"
#include "core/db/Db.h"
#include "core/ui/Messages.h"
#include "booking/NyttOppdrag.h"
#include "customers/frmKunde.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmOppdrag.h"
#include "output/frmVisSide.h"
#include "people/frmPerson.h"
#include "support/ErpFixture.h"
#include "support/KundeSeed.h"
#include "support/OrderSeed.h"
#include "support/PgServers.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/XDesk.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QProcess>
#include <QQueue>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <xcb/xcb.h>

using namespace vyra;
using namespace vyra::test;

namespace {

constexpr int kBoundMs = 30000;  // every wait of a row is bounded: a hang fails the row

bool waitShown()
{
    Wait* w = Wait::current();
    return w && w->cmdAvbryt && w->windowHandle() && w->windowHandle()->isExposed();
}

bool waitHasTheKeyboard()
{
    Wait* w = Wait::current();
    return waitShown() && w->isActiveWindow() && xFocus() == w->winId();
}

// The keys that reached the program's windows from the X server, seen before anything holds or
// judges them: which were repeats, and the press's key code.
class KeyLog : public QObject {
public:
    KeyLog() { qApp->installEventFilter(this); }
    bool pressed(int key) const { return count(QEvent::KeyPress, key, false) > 0; }
    int repeats(int key) const { return count(QEvent::KeyPress, key, true); }
    // The release X sent as the key went up (one the test sends itself carries no time).
    bool released(int key) const
    {
        return std::any_of(m_seen.begin(), m_seen.end(), [key](const Seen& s) {
            return s.type == QEvent::KeyRelease && s.key == key && !s.repeat && s.time != 0;
        });
    }
    quint32 scanCode(int key) const
    {
        for (const Seen& s : m_seen)
            if (s.key == key && s.scanCode)
                return s.scanCode;
        return 0;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (receiver->isWindowType() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
            auto* k = static_cast<QKeyEvent*>(event);
            m_seen.append({event->type(), k->key(), k->isAutoRepeat(), k->nativeScanCode(), k->timestamp()});
        }
        return false;
    }

private:
    struct Seen {
        QEvent::Type type;
        int key;
        bool repeat;
        quint32 scanCode;
        ulong time;
    };
    int count(QEvent::Type type, int key, bool repeat) const
    {
        return int(std::count_if(m_seen.begin(), m_seen.end(),
                                 [&](const Seen& s) { return s.type == type && s.key == key && s.repeat == repeat; }));
    }
    QList<Seen> m_seen;
};

// A key held down through the X server for `ms`, as a finger holds it: the server repeats it as it
// repeats a keyboard's. The program's event loop runs meanwhile.
std::unique_ptr<QProcess> holdKey(const QString& name, int ms)
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral("xdotool"),
             {"keydown", name, "sleep", QString::number(ms / 1000.0, 'f', 3), "keyup", name});
    return p;
}

// A window of another program, given the keyboard: no window of this one is active.
class OtherProgram {
public:
    OtherProgram()
    {
        m_c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_id = xcb_generate_id(m_c);
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_id, screen->root, 0, 0, 320, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(m_c, m_id);
        xcb_flush(m_c);
    }
    ~OtherProgram()
    {
        if (m_id)
            xcb_destroy_window(m_c, m_id);
        xcb_flush(m_c);
        xcb_disconnect(m_c);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    xcb_window_t id() const { return m_id; }

private:
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_id = 0;
};

bool boxHasTheKeyboard()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->windowHandle() && box->windowHandle()->isExposed() && box->isActiveWindow() && xFocus() == box->winId();
}

bool popupShown()
{
    QWidget* p = QApplication::activePopupWidget();
    return p && p->windowHandle() && p->windowHandle()->isExposed();
}

}  // namespace

class TstWaitInput : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;
    DeskMessages* messages = nullptr;
    QPointer<frmKunde> main;
    QPointer<frmOppdrag> order;
    QPointer<frmFakturering> invoicing;
    // The window whose statement waits, and the field the user clicks meanwhile.
    QPointer<QWidget> waiting;
    QPointer<QWidget> clickTarget;
    bool programEnded = false;
    // Once the user has acted, before the answer: whether the wait window had the keyboard, and
    // whether the field clicked had it.
    bool keyboardInWait = false;
    bool clickedFieldHadFocus = false;

    static int backendPid() { return app().db().scalar("SELECT pg_backend_pid()").toInt(); }

    // Waits for the window to be shown with the keyboard of the X server.
    static bool hasTheKeyboard(QWidget* w)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kBoundMs) {
            if (w->isActiveWindow() && xFocus() == w->winId())
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    // The server's answer held from here; the user's steps start.
    static void holdAnswer(Steps& steps, std::unique_ptr<StoppedBackend>& stop)
    {
        stop = std::make_unique<StoppedBackend>(backendPid(), kBoundMs);
        QVERIFY(stop->stopped());
        steps.start();
    }

    // Once the statement has been started: the user's steps done and the wait over.
    static void waitEnds(const bool& waited, Steps& steps, std::unique_ptr<StoppedBackend>& stop)
    {
        QTRY_VERIFY_WITH_TIMEOUT(waited, kBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(steps.done(), kBoundMs);
        QCOMPARE(steps.failed, QString());
        QTRY_VERIFY_WITH_TIMEOUT(!Wait::current(), kBoundMs);
        stop.reset();
    }

    // What the user does while the statement waits, from the moment the wait window has the
    // keyboard, and what must have reached the program before the server answers.
    void act(Steps& steps, const QString& does)
    {
        // Looked at ahead of the wait's hold, which comes first.
        auto arrived = std::make_shared<std::unique_ptr<Arrivals>>();
        // Keys go to the window that has the keyboard; the rest to the window under the pointer.
        const bool keys = does == "Escape" || does == "Enter" || does == "typed text";
        steps.step(keys ? waitHasTheKeyboard : waitShown, [arrived] { *arrived = std::make_unique<Arrivals>(); });
        QEvent::Type until = QEvent::None;
        int key = 0;
        if (does == "X on the waiting window") {
            steps.step([] { return true; }, [this] { xClose(waiting); });
            until = QEvent::Close;
        } else if (does == "X on another window") {
            steps.step([] { return true; }, [this] { xClose(order); });
            until = QEvent::Close;
        } else if (does == "X on the main window") {
            steps.step([] { return true; }, [this] { xClose(main); });
            until = QEvent::Close;
        } else if (does == "alt+F4 on the main window") {
            // The main window takes the keyboard by a click; openbox's alt+F4 closes the window that
            // has it.
            steps.step([] { return true; }, [this] {
                xdo({"mousemove", "--sync", QString::number(main->mapToGlobal(QPoint(40, main->height() - 40)).x()),
                     QString::number(main->mapToGlobal(QPoint(40, main->height() - 40)).y()), "click", "1"});
            });
            steps.step([this] { return xFocus() == main->winId(); },
                       [] { xdo({"keydown", "alt", "keydown", "F4"}), xdo({"keyup", "F4", "keyup", "alt"}); });
            until = QEvent::Close;
        } else if (does == "Escape" || does == "Enter") {
            const QString name = does == "Escape" ? "Escape" : "Return";
            key = does == "Escape" ? Qt::Key_Escape : Qt::Key_Return;
            // The press and the release apart, as a keyboard sends them.
            steps.step([] { return true; }, [name] { xdo({"keydown", name}); });
            steps.step([arrived] { return (*arrived)->seen(QEvent::KeyPress); }, [name] { xdo({"keyup", name}); });
            until = QEvent::KeyRelease;
        } else if (does == "typed text") {
            steps.step([] { return true; }, [] { xdo({"type", "--delay", "20", "abc"}); });
            until = QEvent::KeyRelease;
            key = Qt::Key_C;
        } else if (does.startsWith("a click in")) {
            steps.step([] { return true; }, [this] {
                QWidget* field = clickTarget;
                const QPoint at = field->mapToGlobal(field->rect().center());
                xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
            });
            until = QEvent::MouseButtonRelease;
        } else if (does == "a box shown by a handler") {
            // A call queued meanwhile, not put off, that shows a box: it is answered with the keys.
            steps.step([] { return true; }, [this] {
                QMetaObject::invokeMethod(main, [] { msgBox(QStringLiteral("Boks under ventingen")); }, Qt::QueuedConnection);
            });
            steps.step([this] { return messages->texts.contains("Boks under ventingen") && messages->open == 0; }, [] {});
        }
        if (until != QEvent::None)
            steps.step([arrived, until, key] { return (*arrived)->seen(until, key); }, [] {});
        steps.step([] { return true; }, [this] {
            QWidget* focus = QApplication::focusWidget();
            keyboardInWait = focus && focus->window() == Wait::current();
            clickedFieldHadFocus = focus && focus == clickTarget;
        });
        steps.step([] { return true; }, [arrived] { arrived->reset(); });
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a real X server under a window manager (tests/app/xdesk.sh)");
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no answer is waited for");
        if (!xdo({"version"}))
            QSKIP("xdotool is not installed (scripts/deps.sh --test installs it)");
        // Dates as the program reads and writes them from its start on.
        useNorwegianLocale();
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
        QString erp;
        app().ErpConnection = openErpFixture(QDir(ts->dir.path()).filePath(QStringLiteral("erp.db")), &erp);
        QVERIFY2(app().ErpConnection, qPrintable(erp));
        registerFrmKunde(app().windows);
        registerOrderWindows(app().windows);
        registerFrmPerson(app().windows);
        app().windows.registerFactory(WindowNames::frmFakturering, [](const QString&) { return new frmFakturering; });
        DbBounds bounds;
        bounds.answerWindowAfterMs = 300;
        bounds.silenceMs = 60000;
        db().setBounds(bounds);
        programEnded = false;
        main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        main->onProgramEnd = [this] { programEnded = true; };
        QVERIFY(QTest::qWaitForWindowExposed(main));
        order = openOrder(s.oppdragNy, QStringLiteral("Kunde"));
        QVERIFY(order);
        QVERIFY(hasTheKeyboard(order));
        QCOMPARE(messages->texts, QStringList());
    }

    void cleanup()
    {
        if (Wait::current())
            Wait::RemoveMessage();
        messages->keys.clear();
        messages->answered = {};
        if (invoicing)
            invoicing->close();
        if (order)
            order->close();
        if (main) {
            main->onProgramEnd = {};
            main->close();
        }
        releaseWindows();
        endProgramDb();
    }

    // A work order's load, and its save at its close, waiting for the server × what the user does
    // meanwhile.
    void userActsWhileAStatementWaits_data()
    {
        QTest::addColumn<QString>("waits");
        QTest::addColumn<QString>("does");
        for (const char* does : {"X on the waiting window", "X on the main window", "alt+F4 on the main window",
                                 "Escape", "Enter", "typed text", "a click in the waiting window's field",
                                 "a box shown by a handler"})
            QTest::newRow(qPrintable(QStringLiteral("load, %1").arg(does))) << "load" << does;
        for (const char* does : {"X on the waiting window", "alt+F4 on the main window", "Escape", "typed text"})
            QTest::newRow(qPrintable(QStringLiteral("save at the close, %1").arg(does))) << "save" << does;
        for (const char* does : {"X on the waiting window", "X on another window", "alt+F4 on the main window", "Escape",
                                 "Enter", "typed text", "a box shown by a handler"})
            QTest::newRow(qPrintable(QStringLiteral("invoicing run, %1").arg(does))) << "run" << does;
    }

    // The order approved and done, with a line to bill, and the invoicing window opened from the
    // main window's menu, the order in its list.
    void openInvoicing(QTimer& previews)
    {
        const QString ready = klarTilFakturering(db(), s, QDir(ts->dir.path()).filePath(QStringLiteral("faktura")));
        QVERIFY2(ready.isEmpty(), qPrintable(ready));
        // Print previews (the batch's report) are read and closed as the user closes them.
        previews.setInterval(20);
        connect(&previews, &QTimer::timeout, this, [] {
            if (frmVisSide* v = frmVisSide::loaded(); v && v->isVisible())
                v->close();
        });
        previews.start();
        main->mnuFakturering->trigger();
        invoicing = qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
        QVERIFY2(invoicing, qPrintable(messages->texts.join(" | ")));
        QVERIFY(hasTheKeyboard(invoicing));
        bool listed = false;
        for (int r = 0; r < invoicing->FakGrid->rowCount(); ++r)
            listed = listed || (invoicing->FakGrid->item(r, 0) && invoicing->FakGrid->item(r, 0)->text() == QString::number(s.oppdragNy));
        QVERIFY2(listed, "the order is not in the invoicing list");
        QCOMPARE(messages->texts, QStringList());
    }

    void userActsWhileAStatementWaits()
    {
        QFETCH(QString, waits);
        QFETCH(QString, does);
        const bool cancels = does == "Escape" || does == "Enter";
        const bool closesProgram = does.contains("main window");
        const bool run = waits == "run";
        // The save is the order's close: the order closes after it, unless it is stopped.
        const bool closesOrder = (does == "X on the waiting window" && !run) || does == "X on another window"
                              || closesProgram || (waits == "save" && !cancels);
        // The program's end, not the main window, ends the invoicing window.
        const bool closesInvoicing = run && does == "X on the waiting window";
        waiting = order;
        clickTarget = order->txtFields[1];
        const QString saved = QStringLiteral("Etter lunsj");
        QLineEdit* field = qobject_cast<QLineEdit*>(order->txtFields[1]);
        QVERIFY(field);
        if (waits == "save") {
            // Typed, as the user types; the close asks, and "Ja" saves.
            field->setFocus();
            QVERIFY(xdo({"key", "ctrl+a"}));
            QVERIFY(xdo({"type", "--delay", "5", saved}));
            QTRY_COMPARE(field->text(), saved);
            messages->keys.enqueue("alt+j");
        }
        QTimer previews;
        if (run) {
            openInvoicing(previews);
            if (QTest::currentTestFailed())
                return;
            waiting = invoicing;
        }

        Steps steps;
        act(steps, does);
        std::unique_ptr<StoppedBackend> stop;
        const auto hold = [&] { holdAnswer(steps, stop); };
        steps.step([] { return true; }, [&stop] {
            // The answer comes once the user has acted; "Avbryt" ends the wait before.
            if (stop)
                stop->resume();
        });
        bool waited = false;
        if (run) {
            // The run's statements wait once its question is answered "Ja".
            messages->keys.enqueue("alt+j");
            messages->answered = hold;
            QTimer::singleShot(0, invoicing, [&] {
                xdo({"mousemove", "--sync", centreOf(invoicing->Command2).section(' ', 0, 0),
                     centreOf(invoicing->Command2).section(' ', 1, 1), "click", "1"});
                waited = true;
            });
        } else {
            QTimer::singleShot(0, order, [&] {
                hold();
                // As the user starts it, from the event loop: the order read afresh in its window, its close.
                if (waits == "load")
                    order->HentOppdraget(s.oppdragNy);
                else
                    xClose(order);
                waited = true;
            });
        }
        waitEnds(waited, steps, stop);
        if (QTest::currentTestFailed())
            return;

        // What was said, and where the windows are.
        if (closesProgram) {
            QTRY_VERIFY_WITH_TIMEOUT(programEnded, kBoundMs);
            QVERIFY(!db().scalar("select LogOut from UserLog where ID = ?", {s.brukerlogg}).isNull());
        }
        if (closesInvoicing)
            QTRY_VERIFY_WITH_TIMEOUT(!invoicing, kBoundMs);
        else if (run && !closesProgram)
            QVERIFY(invoicing && invoicing->isVisible());
        if (closesOrder || (cancels && waits == "load"))
            QTRY_VERIFY_WITH_TIMEOUT(!order, kBoundMs);
        else
            QVERIFY(order && order->isVisible());
        if (!closesProgram)
            QVERIFY(main && main->isVisible());
        QStringList said;
        if (waits == "save")
            said << QStringLiteral("Data er endret på: Oppdrag\r\nØnsker du å lagre?");
        if (cancels && waits == "load")
            said << QStringLiteral("Greide ikke hente Oppdrag nr: %1\r\n%2")
                        .arg(s.oppdragNy)
                        .arg(QStringLiteral("Du avbrøt ventingen på databaseserveren, så dataene ble ikke lest."));
        if (run)
            said << QStringLiteral("Er det sikkert at det skal faktureres? ");
        if (does == "a box shown by a handler")
            run ? said.append(QStringLiteral("Boks under ventingen")) : said.prepend(QStringLiteral("Boks under ventingen"));
        // The user stopped the wait himself, and is told so; the run was stopped at its lock, so
        // nothing was billed.
        if (cancels && run)
            said << QStringLiteral("Faktureringen ble avbrutt, ingen oppdrag er fakturert:\r\n"
                                   "Du avbrøt ventingen på databaseserveren.");
        if (cancels && waits == "save") {
            QTRY_COMPARE_WITH_TIMEOUT(messages->texts.size(), 2, kBoundMs);
            said << messages->texts.last();
            QVERIFY2(messages->texts.last().contains(QStringLiteral("Du avbrøt ventingen på databaseserveren")), qPrintable(messages->texts.last()));
        }
        if (cancels && run)
            QTRY_COMPARE_WITH_TIMEOUT(messages->texts.size(), int(said.size()), kBoundMs);
        QCOMPARE(messages->texts.join(" | "), said.join(" | "));
        const QString stored = db().scalar("select Tidsrom from Oppdrag where ID = ?", {s.oppdragNy}).toString();
        if (waits == "save") {
            QCOMPARE(stored == saved, !cancels);
            if (cancels)
                QCOMPARE(field->text(), saved);
        } else if (run) {
            // Billed once, or not at all when "Avbryt" stopped the run.
            QCOMPARE(db().scalar("select Fakturert from Oppdrag where ID = ?", {s.oppdragNy}).toInt(), cancels ? 0 : 1);
            QCOMPARE(QDir(app().FakturaMappe).entryList(QDir::Files),
                     cancels ? QStringList() : QStringList{QStringLiteral("VYRAFAK1.txt")});
        } else if (order && !cancels) {
            QCOMPARE(order->windowTitle(), QStringLiteral("Oppdrag nr: %1").arg(s.oppdragNy));
        }
        // Keys meant for the wait window reach no window behind it.
        if (order)
            for (QLineEdit* e : order->findChildren<QLineEdit*>())
                QVERIFY2(!e->text().contains("abc"), qPrintable(e->objectName() + ": " + e->text()));
        for (QWidget* w : {static_cast<QWidget*>(main), static_cast<QWidget*>(invoicing)})
            for (QLineEdit* e : w ? w->findChildren<QLineEdit*>() : QList<QLineEdit*>())
                QVERIFY2(!e->text().contains("abc"), qPrintable(e->objectName() + ": " + e->text()));
        // A click acts after the wait, where it was given; meanwhile the wait window has the keyboard.
        if (does.contains("X on") || does == "typed text")
            QVERIFY(keyboardInWait);
        if (does.contains("click")) {
            QVERIFY(!clickedFieldHadFocus);
            QTRY_COMPARE(QApplication::focusWidget(), order->txtFields[1]);
        }
    }

    // The technicians' register opened from the main window's menu, a new car stock typed in its
    // field; a statement of another window waits meanwhile and the user clicks the name field. The
    // field's leaving asks its question once, after the wait, and the rewrite it asks about is kept.
    void aFieldLeftWhileAStatementWaits()
    {
        QVERIFY(!db().exec("UPDATE Person SET Lager = 'B12' WHERE ID = ?", {s.tekniker}));
        if (db().scalar("SELECT count(*) FROM OppdragsType WHERE Tekst = 'Service'").toInt() == 0)
            QVERIFY(!db().exec("INSERT INTO OppdragsType (Tekst, Faktureres) VALUES ('Service', 1)"));
        QVERIFY(!db().exec("UPDATE Oppdrag SET AvtaltTeknikerID = ?, OppdragsType = 'Service', Godkjent = 1, Fakturert = 0 "
                           "WHERE ID = ?",
                           {s.tekniker, s.oppdragGammel}));
        const qint64 linje = db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, LagerNr) VALUES (?, 'B12')",
                                                 {s.oppdragGammel});
        QVERIFY(linje > 0);
        app().login.setRight(Right::KanEndrePerson, true);
        main->mnuServicePersoner->trigger();
        QPointer<frmPerson> person = qobject_cast<frmPerson*>(app().windows.find(WindowNames::frmPerson));
        QVERIFY(person);
        QVERIFY(hasTheKeyboard(person));
        const auto closePerson = qScopeGuard([&] {
            if (person) {
                messages->keys.enqueue("alt+n");
                person->close();
            }
        });
        const int row = [&] {
            for (int r = 0; r < person->PersonGrid->rowCount(); ++r)
                if (person->PersonGrid->item(r, 0) && person->PersonGrid->item(r, 0)->text() == QString::number(s.tekniker))
                    return r;
            return -1;
        }();
        QVERIFY(row >= 0);
        person->PersonGrid->selectRow(row);
        QTRY_COMPARE(person->personId(), s.tekniker);
        auto* lager = qobject_cast<QLineEdit*>(person->felt.value(QStringLiteral("Lager")));
        QVERIFY(lager && lager->isVisible());
        lager->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), lager);
        QVERIFY(xdo({"key", "ctrl+a"}));
        QVERIFY(xdo({"type", "--delay", "5", "B99"}));
        QTRY_COMPARE(lager->text(), QStringLiteral("B99"));
        QCOMPARE(messages->texts, QStringList());

        clickTarget = person->felt.value(QStringLiteral("Navn"));
        messages->keys.enqueue("alt+j");
        Steps steps;
        act(steps, "a click in another window's field");
        std::unique_ptr<StoppedBackend> stop;
        steps.step([] { return true; }, [&stop] { stop->resume(); });
        bool waited = false;
        QTimer::singleShot(0, order, [&] {
            holdAnswer(steps, stop);
            order->HentOppdraget(s.oppdragNy);
            waited = true;
        });
        waitEnds(waited, steps, stop);
        if (QTest::currentTestFailed())
            return;

        QVERIFY(!clickedFieldHadFocus);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), clickTarget.data(), kBoundMs);
        QTRY_COMPARE_WITH_TIMEOUT(db().scalar("SELECT LagerNr FROM ServiceMateriell WHERE ID = ?", {linje}).toString(),
                                  QStringLiteral("B99"), kBoundMs);
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Ønsker du å endre gamle ikke fakturerte Oppdrag med det nye Lager Nummer?")});
        QCOMPARE(order->windowTitle(), QStringLiteral("Oppdrag nr: %1").arg(s.oppdragNy));
    }

    // Escape held until the X server repeats it (1.5 s) over a box, a question, the done-date
    // calendar, a drop-down, or over the edited order itself: the box, the calendar or the drop-down
    // closes on the first press and the window under it stays open with what was typed; the order's
    // own Escape closes it once the key is up, and its save question is left for the user, not
    // answered by a repeat. The last row: a release that X did not mark as a repeat comes while the
    // key is still down (as on a loaded desk), with the repeats after it.
    void escapeHeldActsOnlyWhereItWasFirstPressed_data()
    {
        QTest::addColumn<QString>("over");
        for (const char* over : {"a message box", "the save question", "the done-date calendar", "a drop-down",
                                 "the order itself", "the order itself, a release not marked as a repeat"})
            QTest::newRow(over) << QString::fromLatin1(over);
    }

    void escapeHeldActsOnlyWhereItWasFirstPressed()
    {
        QFETCH(QString, over);
        const auto keyUp = qScopeGuard([] { xdo({"keyup", "Escape"}); });
        const QString typed = QStringLiteral("Etter lunsj");
        const QString question = QStringLiteral("Data er endret på: Oppdrag\r\nØnsker du å lagre?");
        auto* field = qobject_cast<QLineEdit*>(order->txtFields[1]);
        QVERIFY(field);
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QVERIFY(xdo({"key", "ctrl+a"}));
        QVERIFY(xdo({"type", "--delay", "5", typed}));
        QTRY_COMPARE(field->text(), typed);

        const bool itself = over.startsWith("the order itself");
        QPointer<QWidget> under = order.data();  // the window that must stay open
        QPointer<QWidget> booking;
        const auto closeBooking = qScopeGuard([&booking] {
            if (booking)
                booking->close();
        });
        QStringList said;
        std::function<bool()> isOpen;  // what the Escape is held over has the keyboard
        Steps steps;
        messages->keys.enqueue(DeskMessages::kByTheTest);
        if (over == "a message box") {
            auto* date = qobject_cast<QLineEdit*>(order->txtFields[3]);
            QVERIFY(date);
            date->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), date);
            QVERIFY(xdo({"key", "ctrl+a"}));
            QVERIFY(xdo({"type", "--delay", "5", "99.99.2024"}));
            steps.step([] { return true; }, [] { xdo({"key", "Tab"}); });
            said << QStringLiteral("Ikke gyldig dato!");
            isOpen = boxHasTheKeyboard;
        } else if (over == "the save question") {
            steps.step([] { return true; }, [this, question] {
                QMetaObject::invokeMethod(
                    order, [question] { msgBox(question, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No); },
                    Qt::QueuedConnection);
            });
            said << question;
            isOpen = boxHasTheKeyboard;
        } else if (over == "the done-date calendar") {
            // Its calendar offers the days from the planned start on.
            auto* start = qobject_cast<QLineEdit*>(order->txtFields[3]);
            QVERIFY(start);
            app().FillingControls = true;
            start->setText(RegionalDateText(QDateTime(app().clock->today().addDays(-3), QTime(0, 0))));
            app().FillingControls = false;
            steps.step([] { return true; }, [this] {
                const QString at = centreOf(order->DTPicker1);
                xdo({"mousemove", "--sync", at.section(' ', 0, 0), at.section(' ', 1, 1), "click", "1"});
            });
            isOpen = [this] { return popupShown() && QApplication::activePopupWidget() == order->kalender; };
        } else if (over == "a drop-down") {
            registerNyttOppdrag(app().windows);
            // A seller of the ERP's firm: the booking window opens whole.
            app().login.AktivBrukerInitialer = QStringLiteral("AK");
            auto* w = qobject_cast<NyttOppdrag*>(app().windows.open(WindowNames::NyttOppdrag));
            QVERIFY2(w, qPrintable(messages->texts.join(" | ")));
            booking = w;
            under = w;
            QVERIFY2(hasTheKeyboard(w), qPrintable(messages->texts.join(" | ")));
            QPointer<QComboBox> place = w->Combo2;
            steps.step([] { return true; }, [place] {
                const QString at = centreOf(place);
                xdo({"mousemove", "--sync", at.section(' ', 0, 0), at.section(' ', 1, 1), "click", "1"});
            });
            isOpen = [place] { return popupShown() && place && place->view()->isVisible(); };
        } else {
            isOpen = [this] { return order->isActiveWindow() && xFocus() == order->winId(); };
        }

        KeyLog log;
        std::unique_ptr<QProcess> hold;
        QStringList askedAfter;  // a box still up once the key is up
        steps.step(isOpen, [&hold] { hold = holdKey(QStringLiteral("Escape"), 1500); });
        if (over.contains("not marked")) {
            // Sent as Qt's X platform sends a release it could not pair with the press after it.
            steps.step([&log] { return log.pressed(Qt::Key_Escape); }, [this, &log] {
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, log.scanCode(Qt::Key_Escape), 0, 0,
                                  QStringLiteral("\x1b"));
                QCoreApplication::sendEvent(order->windowHandle(), &release);
            });
        }
        steps.step([&] { return hold && hold->state() == QProcess::NotRunning && log.released(Qt::Key_Escape); }, [&] {
            // Once the key is up: the order's save question, if asked, is answered "Ja" by the user.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                askedAfter << box->text();
                if (QAbstractButton* ja = box->button(QMessageBox::Yes))
                    ja->click();
                else
                    box->reject();
            }
        });
        steps.start();
        QTRY_VERIFY_WITH_TIMEOUT(steps.done(), 2 * kBoundMs);
        QVERIFY2(steps.failed.isEmpty(), qPrintable(QStringLiteral("%1; asked: %2; the keys went to %3")
                                                        .arg(steps.failed, messages->texts.join(" | "),
                                                             QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString())));
        QCOMPARE(hold->exitCode(), 0);
        QVERIFY2(log.repeats(Qt::Key_Escape) > 0, "the X server sent no repeat");

        if (itself) {
            QVERIFY2(askedAfter == QStringList{question},
                     qPrintable(QStringLiteral("asked once the key was up: %1; asked in all: %2; left: %3")
                                    .arg(askedAfter.join(" | "), messages->texts.join(" | "))
                                    .arg(messages->leftUnanswered)));
            QCOMPARE(messages->texts, QStringList{question});
            QCOMPARE(messages->leftUnanswered, 0);
            QTRY_VERIFY_WITH_TIMEOUT(!order, kBoundMs);
            QCOMPARE(db().scalar("select Tidsrom from Oppdrag where ID = ?", {s.oppdragNy}).toString(), typed);
            return;
        }
        QCOMPARE(askedAfter, QStringList());
        QCOMPARE(messages->texts.join(" | "), said.join(" | "));
        QCOMPARE(messages->leftUnanswered, 0);
        QVERIFY(!isOpen());
        QVERIFY(under && under->isVisible());
        QVERIFY(order && order->isVisible());
        QCOMPARE(field->text(), typed);
    }

    // The wait window's Escape is "Avbryt" on its release, and only on the release of an Escape
    // pressed in it: pressed there and still down when the answer comes, or pressed in the order
    // before the wait window showed and released in it, it cancels nothing. The load goes on and
    // the order shows it.
    void waitWindowTakesOnlyAnEscapePressedAndReleasedInIt_data()
    {
        QTest::addColumn<bool>("pressedBefore");
        QTest::newRow("pressed in the wait window, the answer before the release") << false;
        QTest::newRow("pressed in the order before the wait, released in the wait window") << true;
    }

    void waitWindowTakesOnlyAnEscapePressedAndReleasedInIt()
    {
        QFETCH(bool, pressedBefore);
        const auto keyUp = qScopeGuard([] { xdo({"keyup", "Escape"}); });
        KeyLog log;
        Steps steps;
        std::unique_ptr<StoppedBackend> stop;
        if (pressedBefore) {
            QVERIFY(xdo({"keydown", "Escape"}));
            QTRY_VERIFY_WITH_TIMEOUT(log.pressed(Qt::Key_Escape), kBoundMs);
            steps.step(waitHasTheKeyboard, [] { xdo({"keyup", "Escape"}); });
            steps.step([&log] { return log.released(Qt::Key_Escape); }, [&stop] { stop->resume(); });
        } else {
            steps.step(waitHasTheKeyboard, [] { xdo({"keydown", "Escape"}); });
            steps.step([&log] { return log.pressed(Qt::Key_Escape); }, [&stop] { stop->resume(); });
        }
        bool waited = false;
        QTimer::singleShot(0, order, [&] {
            holdAnswer(steps, stop);
            order->HentOppdraget(s.oppdragNy);
            waited = true;
        });
        waitEnds(waited, steps, stop);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(messages->texts, QStringList());
        QVERIFY(order && order->isVisible());
        QCOMPARE(order->windowTitle(), QStringLiteral("Oppdrag nr: %1").arg(s.oppdragNy));
        if (!pressedBefore) {
            // Released in the order once the wait is gone: its press was not the order's.
            QVERIFY(xdo({"keyup", "Escape"}));
            QTRY_VERIFY_WITH_TIMEOUT(log.released(Qt::Key_Escape), kBoundMs);
            QVERIFY(order && order->isVisible());
            QCOMPARE(messages->texts, QStringList());
        }
    }

    // The user register opened from the main window's menu while the server is stalled: its list
    // waits once the window has been shown, and the window manager maps the register after the wait
    // window. The wait window has the keyboard all the same: Escape is "Avbryt", and letters typed
    // reach no field of the register, whose close then asks nothing.
    void aWaitAsAWindowOpensHasTheKeyboard_data()
    {
        QTest::addColumn<QString>("does");
        QTest::newRow("Escape") << QStringLiteral("Escape");
        QTest::newRow("typed text") << QStringLiteral("typed text");
    }

    void aWaitAsAWindowOpensHasTheKeyboard()
    {
        QFETCH(QString, does);
        const auto keyUp = qScopeGuard([] { xdo({"keyup", "Escape"}); });
        app().login.setRight(Right::KanEndrePerson, true);
        QVERIFY(!db().exec("INSERT INTO Person (Navn, PersonType, Slettet) VALUES ('vyra', 'B', 0)"));
        QPointer<frmPerson> person;
        const auto closePerson = qScopeGuard([&] {
            if (person) {
                messages->keys.enqueue("alt+n");
                person->close();
            }
        });
        Steps steps;
        act(steps, does);
        std::unique_ptr<StoppedBackend> stop;
        steps.step([] { return true; }, [&stop] {
            if (stop)
                stop->resume();
        });
        // The server stalls from the register's showing on: its list is read after it.
        class OnShow : public QObject {
        public:
            std::function<void(QObject*)> shown;

        protected:
            bool eventFilter(QObject* o, QEvent* e) override
            {
                if (e->type() == QEvent::Show && qobject_cast<frmPerson*>(o) && shown)
                    std::exchange(shown, {})(o);
                return false;
            }
        } onShow;
        onShow.shown = [&](QObject* o) {
            person = qobject_cast<frmPerson*>(o);
            holdAnswer(steps, stop);
        };
        qApp->installEventFilter(&onShow);
        bool waited = false;
        QTimer::singleShot(0, main, [&] {
            main->mnuBrukere->trigger();
            waited = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(waited, kBoundMs);
        qApp->removeEventFilter(&onShow);
        QVERIFY2(stop, "the register's list did not wait");
        waitEnds(waited, steps, stop);
        if (QTest::currentTestFailed())
            return;
        if (does == "typed text")
            QVERIFY(keyboardInWait);
        QVERIFY(person && person->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(hasTheKeyboard(person), kBoundMs);
        auto* navn = qobject_cast<QLineEdit*>(person->felt.value(QStringLiteral("Navn")));
        QVERIFY(navn);
        // "Avbryt" left the list unread; the keys typed went nowhere but the wait window.
        QCOMPARE(person->PersonGrid->rowCount(), does == "Escape" ? 0 : 1);
        QCOMPARE(navn->text(), does == "Escape" ? QString() : QStringLiteral("vyra"));
        // Nothing held was handed on to the register: it stays open and asks nothing.
        QVERIFY(person && person->isVisible());
        QCOMPARE(messages->texts, QStringList());
        const QStringList said = messages->texts;
        messages->keys.enqueue(DeskMessages::kByTheTest);
        person->close();
        QTRY_VERIFY_WITH_TIMEOUT(!person, kBoundMs);
        QCOMPARE(messages->texts, said);
    }

    // A call queued meanwhile shows a box while the program lets events run and the user works in
    // another program: the box belongs to no window of the program, and takes its own input all the
    // same. A click answers it and the wait goes on to its end.
    void aBoxOfNoWindowShownDuringAWaitTakesItsInput()
    {
        OtherProgram other;
        QVERIFY(other.id());
        QTRY_VERIFY_WITH_TIMEOUT(xdo({"windowactivate", "--sync", QString::number(other.id())}), kBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow() && xFocus() == other.id(), kBoundMs);
        messages->keys.enqueue(DeskMessages::kClick);
        bool answered = false;
        QMetaObject::invokeMethod(
            main.data(),
            [&answered] {
                msgBox(QStringLiteral("Boks uten vindu"));
                answered = true;
            },
            Qt::QueuedConnection);
        QVERIFY(Wait::letEventsRunUntil([&answered] { return answered; }, 2 * kBoundMs));
        QCOMPARE(messages->texts, QStringList{QStringLiteral("Boks uten vindu")});
        QVERIFY(!messages->hadParent);
        QCOMPARE(messages->leftUnanswered, 0);
    }
};

QTEST_MAIN(TstWaitInput)
#include "tst_waitinput.moc"
