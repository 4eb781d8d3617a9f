// A question that bills, deletes or overwrites is answered only by a key pressed while it stands. A
// Return the user presses right after the click or the key that asks it was pressed for the window
// under it: the question stays, and nothing is billed or deleted; a Return pressed once it stands
// answers it with its default button. Under X with openbox the keys and clicks go through the X
// server (the Return queued there before the question showed); offscreen the Return carries the time
// it was pressed, as X's do.

#include "core/AppState.h"
#include "core/FirstPress.h"
#include "core/NorwegianLocale.h"
#include "core/WindowNames.h"
#include "core/db/Db.h"
#include "customers/frmKunde.h"
#include "invoicing/frmFakturering.h"
#include "orders/frmOppdrag.h"
#include "output/frmVisSide.h"
#include "support/Doubles.h"
#include "support/ErpFixture.h"
#include "support/KundeSeed.h"
#include "support/OrderSeed.h"
#include "support/ProgramFixture.h"
#include "support/RealBoxes.h"
#include "support/TestDb.h"
#include "support/XDesk.h"
#include "support/XKeys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

using namespace vyra;
using namespace vyra::test;

namespace {

constexpr int kRowBoundMs = 10000;  // a box that never comes fails its row within this

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Key releases the X server delivered, counted as they come off the connection.
class XReleases : public QAbstractNativeEventFilter {
public:
    XReleases() { qApp->installNativeEventFilter(this); }
    ~XReleases() override { qApp->removeNativeEventFilter(this); }
    XReleases(const XReleases&) = delete;
    XReleases& operator=(const XReleases&) = delete;
    int count = 0;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type == "xcb_generic_event_t" && (static_cast<const xcb_generic_event_t*>(message)->response_type & ~0x80) == XCB_KEY_RELEASE)
            ++count;
        return false;
    }
};

QMessageBox* openBox()
{
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

bool boxGone()
{
    return !openBox();
}

// The box stands: shown, with the keyboard (on X, the X server's too).
bool boxStands()
{
    QMessageBox* box = openBox();
    return box && box->windowHandle() && box->windowHandle()->isExposed() && box->isActiveWindow()
        && (!onX() || xFocus() == box->winId());
}

int rowWith(const QTableWidget* g, int id)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0) && g->item(r, 0)->text() == QString::number(id))
            return r;
    return -1;
}

// The question stands offscreen: shown, and given the keyboard as a window manager gives it.
bool questionStands()
{
    QMessageBox* box = openBox();
    if (!box || !box->windowHandle())
        return false;
    if (!box->isActiveWindow())
        QApplication::setActiveWindow(box);
    return box->isActiveWindow();
}

// A key event as a keyboard gives it, with its repeat mark and the time it was pressed at (now when
// none is given), to the window that has the keys.
void keyTo(QEvent::Type type, Qt::Key key, bool repeat = false, ulong time = 0)
{
    QWindow* target = DeskSteps::focusTarget();
    QVERIFY(target);
    if (time == 0)
        time = keyTimeNow();
    QKeyEvent e(type, key, Qt::NoModifier, xKeyText(key), repeat);
    e.setTimestamp(time);
    QApplication::sendEvent(target, &e);
}

void returnPressedAt(ulong time = 0)
{
    keyTo(QEvent::KeyPress, Qt::Key_Return, false, time);
    keyTo(QEvent::KeyRelease, Qt::Key_Return, false, time);
}

// Sees a question being shown, and the key time then.
class ShowWatch : public QObject {
public:
    bool seen = false;
    ulong at = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        auto* b = qobject_cast<QMessageBox*>(receiver);
        if (event->type() != QEvent::Show || !b || seen)
            return false;
        seen = true;
        at = keyTimeNow();
        // It stands a moment later on the clock, as on a desk.
        while (keyTimeNow() == at) {
        }
        return false;
    }
};

}  // namespace

class TstQuestionKeys : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;
    QPointer<frmKunde> main;
    QPointer<frmFakturering> invoicing;
    QPointer<frmOppdrag> order;
    DeskMessages* desk = nullptr;

    // Where the question is asked from, how the user asks it, and what a "Ja" leaves behind.
    struct Asking {
        QPointer<QWidget> window;
        QPointer<QWidget> clicked;   // a button clicked, or
        QPointer<QWidget> keyed;     // a list given Delete
        QString question;            // the question's text, or its start
        bool jaIsDefault = false;
        std::function<bool()> done;  // billed or deleted
    };

    Asking prepare(const QString& what)
    {
        Asking a;
        if (what == "Fakturer") {
            const QString ready = klarTilFakturering(db(), s, QDir(ts->dir.path()).filePath(QStringLiteral("faktura")));
            if (!ready.isEmpty()) {
                qWarning("%s", qPrintable(ready));
                return a;
            }
            main->mnuFakturering->trigger();
            invoicing = qobject_cast<frmFakturering*>(app().windows.find(WindowNames::frmFakturering));
            if (!invoicing || !invoicing->Command2->isEnabled())
                return a;
            a.window = invoicing.data();
            a.clicked = invoicing->Command2;
            a.question = QStringLiteral("Er det sikkert at det skal faktureres? ");
            a.jaIsDefault = true;
            a.done = [this] {
                return db().scalar("select Fakturert from Oppdrag where ID = ?", {s.oppdragNy}).toInt() == 1
                    && QDir(app().FakturaMappe).entryList(QDir::Files) == QStringList{QStringLiteral("VYRAFAK1.txt")};
            };
        } else if (what == "a site's Delete" || what == "a contact's Delete") {
            const bool site = what == "a site's Delete";
            QTableWidget* grid = site ? main->AnleggGrid : main->PersonGrid;
            const int id = site ? s.anleggTo : s.kontakt;
            const int row = rowWith(grid, id);
            if (row < 0)
                return a;
            grid->setCurrentCell(row, 1);
            a.window = main.data();
            a.keyed = grid;
            a.question = site ? QStringLiteral("Sikkert du ønsker å slette Anlegget? ")
                              : QStringLiteral("Ønsker du å Slette %1?").arg(grid->item(row, 1)->text());
            const QString table = site ? QStringLiteral("Anlegg") : QStringLiteral("Person");
            a.done = [this, table, id] {
                return db().scalar("select Slettet from " + table + " where ID = ?", {id}).toInt() == 1;
            };
        } else if (what == "a material line's Delete") {
            order = openOrder(s.oppdragNy, QStringLiteral("Kunde"));
            if (!order)
                return a;
            const int line = db().scalar("select ID from ServiceMateriell where OppdragsID = ? and VareNr = 'T-1'", {s.oppdragNy}).toInt();
            const int row = rowWith(order->Mgrid, line);
            if (row < 0)
                return a;
            order->Mgrid->setCurrentCell(row, 3);
            a.window = order.data();
            a.keyed = order->Mgrid;
            a.question = QStringLiteral("Er det sikkert du vil slette levert produkt: ");
            a.jaIsDefault = true;
            a.done = [this, line] { return db().scalar("select count(*) from ServiceMateriell where ID = ?", {line}).toInt() == 0; };
        }
        return a;
    }

    // The window the question is asked from has the keys, its list the focus.
    bool keysIn(const Asking& a)
    {
        QWidget* focus = a.keyed ? a.keyed.data() : a.clicked.data();
        const auto there = [&a, focus] {
            return focus->hasFocus() && (!onX() || (a.window->isActiveWindow() && xFocus() == a.window->winId()));
        };
        // Asked again while it has not come: on a loaded desk the window manager's answer to the
        // first request can come after a later focus change of the window's own opening.
        QElapsedTimer t;
        t.start();
        do {
            a.window->raise();
            a.window->activateWindow();
            QApplication::setActiveWindow(a.window);
            focus->setFocus(Qt::OtherFocusReason);
            if (QTest::qWaitFor(there, 1000))
                return true;
        } while (t.elapsed() < kRowBoundMs);
        return false;
    }

private slots:
    void initTestCase()
    {
        if (onX() && !xdo({"version"}))
            QSKIP("xdotool is not installed (scripts/deps.sh --test installs it)");
        useNorwegianLocale();
    }

    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedKunder(db());
        loggInnPåKontoret(s);
        if (onX()) {
            auto m = std::make_unique<DeskMessages>();
            desk = m.get();
            app().messages = std::move(m);
        } else {
            desk = nullptr;
            app().messages = std::make_unique<RealBoxes>();
        }
        QString erp;
        app().ErpConnection = openErpFixture(QDir(ts->dir.path()).filePath(QStringLiteral("erp.db")), &erp);
        QVERIFY2(app().ErpConnection, qPrintable(erp));
        registerFrmKunde(app().windows);
        registerOrderWindows(app().windows);
        app().windows.registerFactory(WindowNames::frmFakturering, [](const QString&) { return new frmFakturering; });
        main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        main->onProgramEnd = [] {};
        QVERIFY(QTest::qWaitForWindowExposed(main));
    }

    void cleanup()
    {
        if (QMessageBox* box = openBox())
            box->hide();
        // What the closes ask is answered with the default button.
        app().messages = std::make_unique<ScriptedMessages>();
        desk = nullptr;
        if (invoicing)
            invoicing->close();
        if (main) {
            main->onProgramEnd = {};
            main->close();
        }
        releaseWindows();
        endProgramDb();
    }

    // Each question that bills or deletes × a Return pressed right after what asks it, or once the
    // question stands.
    void questionTakesOnlyAReturnPressedWhileItStands_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("when");
        for (const char* what : {"Fakturer", "a site's Delete", "a contact's Delete", "a material line's Delete"})
            for (const char* when : {"with what asks", "before it showed", "once it stands"})
                // On X the program's own moment of showing is not the test's to hold.
                if (!onX() || QLatin1String(when) != QLatin1String("before it showed"))
                    QTest::addRow("%s, Return %s", what, when) << QString::fromUtf8(what) << QString::fromUtf8(when);
    }

    void questionTakesOnlyAReturnPressedWhileItStands()
    {
        QFETCH(QString, what);
        QFETCH(QString, when);
        const bool rightAfter = when != "once it stands";
        // The batch's print preview after a "Ja" is closed as the user closes it.
        QTimer previews;
        previews.setInterval(20);
        connect(&previews, &QTimer::timeout, this, [] {
            if (frmVisSide* v = frmVisSide::loaded(); v && v->isVisible())
                v->close();
        });
        previews.start();
        const Asking a = prepare(what);
        QVERIFY2(a.window && a.done, qPrintable(what + QStringLiteral(": the window is not there to ask from")));
        QVERIFY(keysIn(a));
        QVERIFY(!a.done());

        const auto asked = [&a] {
            const QStringList texts = onX() ? static_cast<DeskMessages&>(*app().messages).texts
                                            : static_cast<RealBoxes&>(*app().messages).texts;
            return texts.size() == 1 && texts.first().startsWith(a.question);
        };
        bool stoodThrough = false;  // the question still stood once the early Return was handled
        bool doneMeanwhile = false;
        // The moment the question is being shown, before it has the keyboard: when the Return comes
        // "before it showed".
        ShowWatch showing;
        if (when == "before it showed")
            qApp->installEventFilter(&showing);

        if (onX()) {
            desk->keys.enqueue(DeskMessages::kByTheTest);
            XReleases releases;
            const int releasesOfTheAsking = a.keyed ? 1 : 0;
            Steps steps;
            steps.step([] { return true; }, [&] {
                // One call of xdotool: the Return is in the X server's queue before the program
                // has read the click or the key that asks.
                QStringList args;
                if (a.clicked) {
                    const QString at = centreOf(a.clicked);
                    args << "mousemove" << "--sync" << at.section(' ', 0, 0) << at.section(' ', 1, 1) << "click" << "1";
                } else {
                    args << "key" << "Delete";
                }
                if (when == "with what asks")
                    args << "key" << "Return";
                xdo(args);
            });
            if (rightAfter) {
                steps.step([&] { return asked() && releases.count > releasesOfTheAsking && (boxStands() || boxGone()); },
                           [&] {
                               stoodThrough = boxStands();
                               doneMeanwhile = a.done();
                           });
            }
            steps.step([&] { return boxStands() || (rightAfter && boxGone()); }, [&] {
                if (boxStands())
                    xdo({"key", "Return"});
            });
            steps.step([&] { return asked() && boxGone(); }, [] {});
            steps.start();
            QTRY_VERIFY_WITH_TIMEOUT(steps.done(), kDeskBoundMs);
            QCOMPARE(steps.failed, QString());
        } else {
            const RealBoxes& real = static_cast<RealBoxes&>(*app().messages);
            // A box left up is taken away at the bound, and fails the row.
            bool leftUp = false;
            QTimer bound;
            bound.setSingleShot(true);
            connect(&bound, &QTimer::timeout, this, [&leftUp] {
                if (QMessageBox* box = openBox()) {
                    leftUp = true;
                    box->hide();
                }
            });
            bound.start(kRowBoundMs);
            DeskSteps steps;
            ulong pressedAt = 0;
            steps.then([&] {
                pressedAt = keyTimeNow();
                // What asks comes a moment later on the clock, as it does on a desk.
                while (keyTimeNow() == pressedAt) {
                }
            });
            if (a.clicked)
                steps.then([&] { static_cast<QPushButton*>(a.clicked.data())->click(); });
            else
                steps.key(Qt::Key_Delete);
            if (rightAfter) {
                // Pressed with what asks, or as the question was being shown; handled once it stands.
                steps.then([&] {
                    if (questionStands())
                        returnPressedAt(when == "before it showed" ? showing.at : pressedAt);
                    stoodThrough = openBox() != nullptr;
                    doneMeanwhile = a.done();
                });
            }
            steps.then([&] {
                if (questionStands())
                    returnPressedAt();
            });
            QVERIFY(steps.run(kRowBoundMs));
            QVERIFY(!leftUp);
            QVERIFY2(real.texts.size() == 1 && real.texts.first().startsWith(a.question), qPrintable(real.texts.join(" | ")));
        }

        QVERIFY2(asked(), qPrintable(what));
        if (when == "before it showed") {
            qApp->removeEventFilter(&showing);
            QVERIFY2(showing.seen, "no question was shown");
        }
        if (rightAfter) {
            QVERIFY2(stoodThrough, "the Return pressed before the question stood answered it");
            QVERIFY(!doneMeanwhile);
        }
        QTRY_VERIFY_WITH_TIMEOUT(boxGone(), kRowBoundMs);
        if (desk)
            QCOMPARE(desk->leftUnanswered, 0);
        // The Return pressed while it stood answered it with its default button.
        QTRY_COMPARE_WITH_TIMEOUT(a.done(), a.jaIsDefault, kRowBoundMs);
        QVERIFY(a.window);
    }

    // Keys held down over a box, as X delivers them: the box closes on a press of its own, and what
    // comes of the keys afterwards reaches the edited work order under it and does nothing there.
    // Rows: a letter and Return held (their repeats marked); Escape held, its repeats coming as a
    // release and a press with one time, unmarked, as a loaded desk delivers them.
    void keysHeldOverABoxDoNothingUnderIt_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("a letter and Return, marked repeats") << QStringLiteral("letter and Return");
        QTest::newRow("Escape, an unmarked release and press with one time") << QStringLiteral("Escape");
    }

    void keysHeldOverABoxDoNothingUnderIt()
    {
        QFETCH(QString, held);
        if (onX())
            QSKIP("the X server's own repeats are sent through it in tst_waitinput");
        order = openOrder(s.oppdragNy, QStringLiteral("Kunde"));
        QVERIFY(order);
        order->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* field = qobject_cast<QLineEdit*>(order->txtFields[1]);
        QVERIFY(field);
        QApplication::setActiveWindow(order);
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        xKeyClicks(field, QStringLiteral("Etter lunsj"));
        const QString typed = field->text();
        int returns = 0;
        connect(field, &QLineEdit::returnPressed, this, [&returns] { ++returns; });
        const RealBoxes& real = static_cast<RealBoxes&>(*app().messages);
        const QString shown = QStringLiteral("Ikke gyldig dato!");

        DeskSteps steps;
        QString boxAfterTheKeys;
        steps.then([shown] { msgBox(shown); });
        if (held == "letter and Return") {
            steps.then([] {
                questionStands(); keyTo(QEvent::KeyPress, Qt::Key_X); });
            steps.then([] { keyTo(QEvent::KeyPress, Qt::Key_Return); });
            // The box is gone; the keys are still down, and repeat.
            for (int i = 0; i < 3; ++i) {
                steps.then([] {
                    const ulong t = keyTimeNow();
                    for (Qt::Key k : {Qt::Key_X, Qt::Key_Return}) {
                        keyTo(QEvent::KeyRelease, k, true, t);
                        keyTo(QEvent::KeyPress, k, true, t);
                    }
                });
            }
            steps.then([] {
                keyTo(QEvent::KeyRelease, Qt::Key_X, false);
                keyTo(QEvent::KeyRelease, Qt::Key_Return, false);
            });
        } else {
            steps.then([] {
                questionStands(); keyTo(QEvent::KeyPress, Qt::Key_Escape); });
            for (int i = 0; i < 3; ++i) {
                steps.then([] {
                    const ulong t = keyTimeNow();
                    keyTo(QEvent::KeyRelease, Qt::Key_Escape, false, t);
                    keyTo(QEvent::KeyPress, Qt::Key_Escape, false, t);
                });
            }
            steps.then([] { keyTo(QEvent::KeyRelease, Qt::Key_Escape, false); });
        }
        steps.then([&] {
            if (QMessageBox* box = openBox()) {
                boxAfterTheKeys = box->text();
                box->hide();
            }
        });
        QVERIFY(steps.run(kRowBoundMs));
        QCOMPARE(real.texts, QStringList{shown});
        QCOMPARE(boxAfterTheKeys, QString());
        QVERIFY(order && order->isVisible());
        QCOMPARE(field->text(), typed);
        QCOMPARE(returns, 0);
    }
};

QTEST_MAIN(TstQuestionKeys)
#include "tst_questionkeys.moc"
