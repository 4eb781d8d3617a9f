// The wait window on the offscreen screen: sized to its text, centred, on top, undraggable;
// and the one with "Avbryt" that a long report shows. And letting events run without a window: a
// caller's window keeps its input and closes until the call is over, while timers and a box serve.

#include "core/DTPicker.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "core/Wait.h"
#include "support/Doubles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QPointer>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace vyra;
using namespace vyra::test;

namespace {

// A control that takes what is dropped on it, as the booking week takes an order.
class DropTarget : public QWidget {
public:
    DropTarget() { setAcceptDrops(true); }
    int dropped = 0;
    int left = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    void dragLeaveEvent(QDragLeaveEvent*) override { ++left; }
    void dropEvent(QDropEvent* e) override
    {
        ++dropped;
        e->acceptProposedAction();
    }
};

// A window of the user's that tells what reached it: keys, and its close (after which it is gone).
class Desk : public QWidget {
public:
    explicit Desk(QStringList& got)
        : got(got)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setFocusPolicy(Qt::StrongFocus);
    }
    QStringList& got;

protected:
    void keyPressEvent(QKeyEvent* e) override { got << QStringLiteral("press %1").arg(e->text()); }
    void keyReleaseEvent(QKeyEvent* e) override { got << QStringLiteral("release %1").arg(e->text()); }
    void closeEvent(QCloseEvent* e) override
    {
        got << QStringLiteral("close");
        e->accept();
    }
};

// What the window system hands the window's native side: where a held key or close is caught.
void fromTheWindowSystem(QWidget* w, QEvent::Type type)
{
    QWindow* window = w->windowHandle();
    if (type == QEvent::Close)
        QCoreApplication::postEvent(window, new QCloseEvent);
    else
        QCoreApplication::postEvent(window, new QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")));
}

}  // namespace

class TstWait : public QObject {
    Q_OBJECT

    std::unique_ptr<TestState> ts;

    static QPoint screenCentre() { return QGuiApplication::primaryScreen()->geometry().center(); }

    static void verifySizedTo(Wait* w)
    {
        const QPoint offset = w->LblMsg->pos();
        QCOMPARE(offset, QPoint(twipsToPixels(135), twipsToPixels(135)));
        // Never narrower than its caption: "Vennligst vent!" stays whole in the title bar.
        QCOMPARE(w->size(), QSize(qMax(2 * offset.x() + w->LblMsg->width(), titleRoom(w)), 2 * offset.y() + w->LblMsg->height()));
        QVERIFY((w->frameGeometry().center() - screenCentre()).manhattanLength() <= 2);
    }

private slots:
    void init() { ts = std::make_unique<TestState>(); }
    void cleanup()
    {
        Wait::RemoveMessage();
        ts.reset();
    }

    void firstTextSizesAndCentresTheWindow()
    {
        QCOMPARE(Wait::current(), nullptr);
        Wait::Msg(QStringLiteral("Kobler til VYRA-basen...\r\nVennligst vent"));
        Wait* w = Wait::current();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Vennligst vent!"));
        QCOMPARE(w->LblMsg->objectName(), QStringLiteral("LblMsg"));
        QCOMPARE(w->LblMsg->text(), QStringLiteral("Kobler til VYRA-basen...\r\nVennligst vent"));
        QCOMPARE(w->LblMsg->font().pointSize(), 12);
        QVERIFY(w->LblMsg->font().bold());
        // Two label lines high.
        const QFontMetrics fm(w->LblMsg->font());
        QVERIFY(w->LblMsg->height() >= 2 * fm.height());
        QVERIFY(w->LblMsg->height() < 3 * fm.height());
        verifySizedTo(w);
        QCOMPARE(w->palette().color(QPalette::Window), w->palette().color(QPalette::ToolTipBase));
        QCOMPARE(w->cursor().shape(), Qt::WaitCursor);
        QCOMPARE(w->LblMsg->cursor().shape(), Qt::WaitCursor);
    }

    // Each text sizes the window anew, larger or smaller, centred again: a longer text is never cut.
    void laterTextsResizeTheWindow_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");
        QTest::newRow("longer") << QStringLiteral("Kobler til")
                                << QStringLiteral("Oppgraderer databasen til versjon 1.47 & 1.48, dette kan ta litt tid\r\nlinje 2\r\nlinje 3");
        QTest::newRow("shorter") << QStringLiteral("Oppgraderer databasen til versjon 1.47, dette kan ta litt tid")
                                 << QStringLiteral("Ferdig");
    }

    void laterTextsResizeTheWindow()
    {
        QFETCH(QString, first);
        QFETCH(QString, next);
        Wait::Msg(first);
        Wait* w = Wait::current();
        Wait::Msg(next);
        QCOMPARE(Wait::current(), w);
        QCOMPARE(w->LblMsg->text(), next);
        verifySizedTo(w);
        QVERIFY(w->rect().contains(w->LblMsg->geometry()));
        // Still undraggable at its new place.
        const QPoint place = w->pos();
        w->move(place + QPoint(30, 30));
        QCOMPARE(w->pos(), place);
    }

    void removeMessageThenANewSmallWindow()
    {
        Wait::Msg(QStringLiteral("Oppretter ny database, dette tar litt tid"));
        QPointer<Wait> old = Wait::current();
        const QSize big = old->size();
        Wait::RemoveMessage();
        QVERIFY(old.isNull());
        QCOMPARE(Wait::current(), nullptr);
        Wait::RemoveMessage();  // nothing to remove: nothing happens

        Wait::Msg(QStringLiteral("Ok"));
        Wait* w = Wait::current();
        QVERIFY(w);
        QVERIFY(w->width() < big.width());
        verifySizedTo(w);
    }

    void ampersandIsShown()
    {
        Wait::Msg(QStringLiteral("Lagre & send"));
        Wait* w = Wait::current();
        QCOMPARE(w->LblMsg->text(), QStringLiteral("Lagre & send"));
        QVERIFY(w->LblMsg->width() >= QFontMetrics(w->LblMsg->font()).horizontalAdvance(QStringLiteral("Lagre & send")));
    }

    void noCloseButtonNoDragOnlyRemoveMessage()
    {
        Wait::Msg(QStringLiteral("Fakturerer..."));
        Wait* w = Wait::current();
        const Qt::WindowFlags f = w->windowFlags();
        QVERIFY(!f.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!f.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(f.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(f.testFlag(Qt::CustomizeWindowHint));
        QCOMPARE(w->windowType(), Qt::Tool);  // no taskbar entry
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(!w->isModal());

        const QPoint place = w->pos();
        w->move(place + QPoint(40, 25));
        QCOMPARE(w->pos(), place);
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(Wait::current(), w);
    }

    void progressOffersAvbrytAndTellsWhenPressed()
    {
        Wait::Msg(QStringLiteral("Kobler til"));
        QPointer<Wait> plain = Wait::current();
        QVERIFY(!plain->cmdAvbryt);
        // A plain window open before gives way to one with the button.
        QVERIFY(Wait::Progress(QStringLiteral("Kunde Liste\r\nSide 2")));
        QVERIFY(plain.isNull());
        Wait* w = Wait::current();
        QVERIFY(w && w->cmdAvbryt);
        QVERIFY(w->isVisible());
        QCOMPARE(w->cmdAvbryt->text(), QStringLiteral("Avbryt"));
        QCOMPARE(w->LblMsg->text(), QStringLiteral("Kunde Liste\r\nSide 2"));
        // Modal: while the report lets events run, no other window starts anything.
        QVERIFY(w->isModal());
        QCOMPARE(QApplication::activeModalWidget(), w);
        // The button under the text, whole, inside the window; the window centred.
        const QRect b = w->cmdAvbryt->geometry();
        QVERIFY(b.top() >= w->LblMsg->geometry().bottom());
        QVERIFY(w->rect().contains(b));
        QVERIFY(b.width() >= w->cmdAvbryt->sizeHint().width() && b.height() >= w->cmdAvbryt->sizeHint().height());
        QVERIFY((w->frameGeometry().center() - screenCentre()).manhattanLength() <= 2);
        // The caption whole in a window whose text is short.
        QVERIFY(w->width() >= titleRoom(w));

        // A longer page text widens the window, the button still whole under it.
        const QString longer = QStringLiteral("Ikke Innleverte ArbeidsSedler for alle teknikere\r\nSide 3");
        QVERIFY(Wait::Progress(longer));
        QCOMPARE(Wait::current(), w);
        QCOMPARE(w->LblMsg->text(), longer);
        QVERIFY(w->rect().contains(w->LblMsg->geometry()));
        QVERIFY(w->rect().contains(w->cmdAvbryt->geometry()));
        QVERIFY(w->cmdAvbryt->geometry().top() >= w->LblMsg->geometry().bottom());
        QVERIFY((w->frameGeometry().center() - screenCentre()).manhattanLength() <= 2);

        QTest::mouseClick(w->cmdAvbryt, Qt::LeftButton);
        QVERIFY(!Wait::Progress(QStringLiteral("Kunde Liste\r\nSide 4")));
        QVERIFY(!w->cmdAvbryt->isEnabled());
        QVERIFY(!Wait::Progress(QStringLiteral("Kunde Liste\r\nSide 4")));
        QVERIFY(!w->close());

        // The next long operation starts with a new window, not stopped.
        Wait::RemoveMessage();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(Wait::Progress(QStringLiteral("Anleggsliste\r\nSide 2")));
        QVERIFY(Wait::current()->cmdAvbryt->isEnabled());
    }

    // The window whose own work lets events run takes the user's clicks meanwhile (its "Avbryt"
    // answers), while another window's click, its own close by the window manager and its Escape
    // wait for the work's end; a statement's wait inside holds its clicks too.
    void theWindowAtWorkKeepsItsInput_data()
    {
        QTest::addColumn<bool>("statementWaits");
        QTest::newRow("events let run for its work") << false;
        QTest::newRow("a statement's wait inside the work") << true;
    }
    void theWindowAtWorkKeepsItsInput()
    {
        QFETCH(bool, statementWaits);
        QWidget work;
        auto* avbryt = new QPushButton(QStringLiteral("Avbryt"), &work);
        avbryt->setGeometry(10, 10, 100, 30);
        QWidget other;
        auto* lukk = new QPushButton(QStringLiteral("Lukk"), &other);
        lukk->setGeometry(10, 10, 100, 30);
        work.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&work));
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        int stopped = 0, closedOther = 0;
        connect(avbryt, &QPushButton::clicked, this, [&] { ++stopped; });
        connect(lukk, &QPushButton::clicked, this, [&] { ++closedOther; });
        // As the window system gives them: to the window, at a point of it.
        const auto click = [](QWidget* button) {
            const QPointF at = button->mapTo(button->window(), button->rect().center());
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(button->window()->windowHandle(),
                                            new QMouseEvent(t, at, at, button->mapToGlobal(button->rect().center()),
                                                            Qt::LeftButton,
                                                            t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                            Qt::NoModifier));
        };
        {
            const Wait::KeepsInput keep(&work);
            bool done = false;
            // The statement's wait begins before the clicks come and ends after them.
            if (statementWaits)
                QMetaObject::invokeMethod(
                    this, [&] { Wait::While(QStringLiteral("Venter"), [&] { return done; }, [] {}); },
                    Qt::QueuedConnection);
            click(lukk);
            click(avbryt);
            QCoreApplication::postEvent(work.windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(work.windowHandle(), new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(work.windowHandle(), new QCloseEvent);
            QMetaObject::invokeMethod(this, [&] { done = true; }, Qt::QueuedConnection);
            QVERIFY(Wait::letEventsRunUntil([&] { return done; }, 10000));
            Wait::letEventsRun();
            QCOMPARE(stopped, statementWaits ? 0 : 1);
            QCOMPARE(closedOther, 0);
            QVERIFY(work.isVisible());
        }
        QTRY_VERIFY(!work.isVisible());
        QCOMPARE(closedOther, 1);
        QCOMPARE(stopped, 1);
    }

    // A day picked in a date field while a statement waits (the click came in the middle of the
    // caller's work) is read once the wait is over, never inside it; a window gone meanwhile reads
    // nothing.
    void aDayPickedDuringAWaitIsReadAfterIt_data()
    {
        QTest::addColumn<bool>("returnPicks");
        QTest::addColumn<bool>("activated");
        QTest::addColumn<bool>("windowGoes");
        QTest::addColumn<int>("reads");
        QTest::newRow("clicked") << false << false << false << 1;
        QTest::newRow("activated where Return picks too") << true << true << false << 1;
        QTest::newRow("activated where only a click picks") << false << true << false << 0;
        QTest::newRow("clicked, the window closed during the wait") << false << false << true << 0;
    }

    void aDayPickedDuringAWaitIsReadAfterIt()
    {
        QFETCH(bool, returnPicks);
        QFETCH(bool, activated);
        QFETCH(bool, windowGoes);
        QFETCH(int, reads);
        DTPicker picker;
        auto window = std::make_unique<QObject>();
        bool waiting = false;
        int read = 0;
        int readInTheWait = 0;
        omDagVelges(&picker, returnPicks ? Dagvalg::KlikkEllerAktivert : Dagvalg::Klikk, window.get(), [&] {
            ++read;
            readInTheWait += waiting ? 1 : 0;
        });
        // The pick comes as the wait runs; the wait ends once what was posted after it has run.
        bool done = false;
        QMetaObject::invokeMethod(
            &picker,
            [&] {
                if (activated)
                    emit picker.dayActivated();
                else
                    emit picker.dayClicked();
                if (windowGoes)
                    window.reset();
                QMetaObject::invokeMethod(&picker, [&done] { done = true; }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        waiting = true;
        Wait::While(QStringLiteral("Venter på svar"), [&done] { return done; }, [] {});
        waiting = false;
        QCOMPARE(readInTheWait, 0);
        // Calls put off run in the order they came: once this one has run, the pick has been read.
        bool after = false;
        Wait::later(&picker, [&after] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(read, reads);
    }

    // A drag cannot wait for the caller: while events run in a wait, a window refuses what is dragged
    // over it or dropped on it, so that a drop writes nothing in the middle of the caller's work, and
    // the control the drag came over before the wait lets its marks go. After the wait it takes it.
    void aDropDuringAWaitIsRefused_data()
    {
        QTest::addColumn<bool>("enteredInTheWait");
        QTest::addColumn<bool>("droppedInTheWait");
        QTest::addColumn<bool>("taken");
        QTest::newRow("dragged over before the wait, dropped during it") << false << true << false;
        QTest::newRow("dragged over and dropped during the wait") << true << true << false;
        QTest::newRow("dragged over before the wait, dropped after it") << false << false << true;
    }

    void aDropDuringAWaitIsRefused()
    {
        QFETCH(bool, enteredInTheWait);
        QFETCH(bool, droppedInTheWait);
        QFETCH(bool, taken);
        DropTarget target;
        target.resize(200, 100);
        target.show();
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        QMimeData data;
        data.setText(QStringLiteral("Oppdrag 7"));
        const QPoint at(50, 50);
        // As the window system hands a drag to the window.
        const auto enter = [&] {
            QDragEnterEvent e(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target.windowHandle(), &e);
            return e.isAccepted();
        };
        const auto drop = [&] {
            QDropEvent e(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target.windowHandle(), &e);
            return e.isAccepted() && e.dropAction() != Qt::IgnoreAction;
        };
        bool entered = false;
        bool dropped = false;
        if (!enteredInTheWait)
            entered = enter();
        bool done = false;
        QMetaObject::invokeMethod(
            &target,
            [&] {
                if (enteredInTheWait)
                    entered = enter();
                if (droppedInTheWait)
                    dropped = drop();
                done = true;
            },
            Qt::QueuedConnection);
        QVERIFY(Wait::letEventsRunUntil([&done] { return done; }, 10000));
        if (!droppedInTheWait)
            dropped = drop();
        QCOMPARE(entered, !enteredInTheWait);
        QCOMPARE(dropped, taken);
        QCOMPARE(target.dropped, taken ? 1 : 0);
        // Told that the drag went, where it had come in before the wait and was refused in it.
        QCOMPARE(target.left, !enteredInTheWait && droppedInTheWait ? 1 : 0);
    }

    // A box that work done meanwhile shows over the window the user works in is answered by its
    // keys, while the window under it waits.
    void aBoxOverTheWindowAtWorkTakesItsInput()
    {
        QWidget main;
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        int answer = 0;
        bool done = false;
        QTimer::singleShot(0, this, [&] {
            QMessageBox box(QMessageBox::Information, QStringLiteral("VYRA"), QStringLiteral("Ferdig!"), QMessageBox::Ok, &main);
            // Answered by Escape as the keyboard gives it; a box left without its input is hidden at the bound.
            QTimer::singleShot(0, &box, [&box] {
                for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
                    QCoreApplication::postEvent(box.windowHandle(), new QKeyEvent(t, Qt::Key_Escape, Qt::NoModifier));
            });
            QTimer::singleShot(10000, &box, [&box] { box.hide(); });
            answer = box.exec();
            done = true;
        });
        QVERIFY(Wait::letEventsRunUntil([&] { return done; }, 20000));
        QCOMPARE(answer, int(QMessageBox::Ok));
    }

    // Escape and the window manager's close of the caller's window, sent before the call or while
    // it runs, reach the window only once the caller's call is over, in the order they came; timers
    // serve meanwhile. The call runs from the event loop, as a handler does.
    void letEventsRunHoldsInputUntilTheCallIsOver_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("untilDone");
        QTest::addColumn<bool>("sentBefore");
        QTest::newRow("once, pending before") << 0 << false << true;
        QTest::newRow("for 1 ms, pending before") << 1 << false << true;
        QTest::newRow("for 150 ms, sent meanwhile") << 150 << false << false;
        QTest::newRow("until done, sent meanwhile") << -1 << true << false;
    }

    void letEventsRunHoldsInputUntilTheCallIsOver()
    {
        QFETCH(int, ms);
        QFETCH(bool, untilDone);
        QFETCH(bool, sentBefore);
        QStringList got;
        QPointer<Desk> w = new Desk(got);
        const auto gone = qScopeGuard([&] { delete w; });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->setFocus();
        const auto send = [&] {
            fromTheWindowSystem(w, QEvent::KeyPress);
            fromTheWindowSystem(w, QEvent::KeyRelease);
            fromTheWindowSystem(w, QEvent::Close);
        };
        QStringList during;
        bool alive = false;
        int ticks = 0;
        bool called = false;
        QTimer::singleShot(0, w, [&] {
            QTimer tick;
            tick.setInterval(5);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                if (++ticks == 2 && !sentBefore)
                    send();
            });
            tick.start();
            if (sentBefore)
                send();
            if (untilDone)
                QVERIFY(Wait::letEventsRunUntil([&] { return ticks >= 4; }, ms));
            else
                Wait::letEventsRun(ms);
            during = got;
            alive = w && w->isVisible();
            called = true;
        });
        QTRY_VERIFY(called);
        QCOMPARE(during, QStringList());
        QVERIFY(alive);
        if (ms > 1 || untilDone)
            QVERIFY2(ticks >= 2, "no timer fired while events ran");
        // Handed on afterwards: the key, then the close, which deletes the window.
        QTRY_VERIFY(!w);
        QCOMPARE(got, (QStringList{QStringLiteral("press \x1b"), QStringLiteral("release \x1b"), QStringLiteral("close")}));
    }

    // A bound that runs out first is told as such; one that is done at once tells true at once.
    void letEventsRunUntilTellsWhetherItWasDone_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("doneAfterMs");
        QTest::addColumn<bool>("done");
        QTest::newRow("done at once") << 0 << 0 << true;
        QTest::newRow("done by a timer") << 5000 << 20 << true;
        QTest::newRow("bound runs out first") << 30 << 5000 << false;
        QTest::newRow("no bound") << -1 << 20 << true;
    }

    void letEventsRunUntilTellsWhetherItWasDone()
    {
        QFETCH(int, ms);
        QFETCH(int, doneAfterMs);
        QFETCH(bool, done);
        bool fired = doneAfterMs == 0;
        QTimer t;
        t.setSingleShot(true);
        QObject::connect(&t, &QTimer::timeout, [&] { fired = true; });
        t.start(doneAfterMs);
        QElapsedTimer took;
        took.start();
        QCOMPARE(Wait::letEventsRunUntil([&] { return fired; }, ms), done);
        if (!done)
            QVERIFY(took.elapsed() >= ms);
    }

    // A box that a timer shows while events run takes its own keys and is answered; a call put off
    // with later() meanwhile runs only once the caller's call is over.
    void aBoxShownMeanwhileIsAnsweredAndLaterCallsWait()
    {
        QStringList got;
        QPointer<Desk> w = new Desk(got);
        const auto gone = qScopeGuard([&] { delete w; });
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QStringList order;
        int answer = -1;
        bool called = false;
        QTimer::singleShot(0, w, [&] {
            Wait::later(w, [&] { order << QStringLiteral("later"); });
            QTimer::singleShot(10, w, [&] {
                QMessageBox box(QMessageBox::Question, QStringLiteral("VYRA"), QStringLiteral("Lagre?"),
                                QMessageBox::Yes | QMessageBox::No);
                box.setDefaultButton(QMessageBox::Yes);
                QTimer::singleShot(10, &box, [&box] {
                    QCoreApplication::postEvent(box.windowHandle(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return,
                                                                                  Qt::NoModifier, QStringLiteral("\r")));
                });
                answer = box.exec();
                order << QStringLiteral("box");
            });
            Wait::letEventsRunUntil([&] { return answer != -1; }, 10000);
            order << QStringLiteral("call over");
            called = true;
        });
        QTRY_VERIFY(called);
        QCOMPARE(answer, int(QMessageBox::Yes));
        QTRY_COMPARE(order, (QStringList{QStringLiteral("box"), QStringLiteral("call over"), QStringLiteral("later")}));
    }
};

QTEST_MAIN(TstWait)
#include "tst_wait.moc"
