// Where the keys go when a window is given the keyboard back: to the control that had it. The work
// order's material grid, its remark and its planned date, the main window's site list and the user
// register's list, each left for another window, for a window that greys it while it is open, or
// for the wait window, and the next key typed. Offscreen, and on a real X server under a window
// manager (tests/app/xdesk.sh), where the keys go through the X server.

#include "core/AppState.h"
#include "core/GreyedWindows.h"
#include "core/NorwegianLocale.h"
#include "core/Wait.h"
#include "core/WindowNames.h"
#include "customers/frmKunde.h"
#include "orders/frmOppdrag.h"
#include "people/frmPerson.h"
#include "support/ErpFixture.h"
#include "support/KundeSeed.h"
#include "support/OrderSeed.h"
#include "support/ProgramFixture.h"
#include "support/XDesk.h"
#include "support/XKeys.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

using namespace vyra;
using namespace vyra::test;

namespace {

constexpr int kBoundMs = 20000;

bool onX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window has the keyboard: the program's active window and, on X, the server's focus.
bool hasTheKeyboard(QWidget* w)
{
    return w && w->isActiveWindow() && (!onX() || xFocus() == w->winId());
}

// Gives the window the keyboard as the user does: on X through the window manager.
void activate(QWidget* w)
{
    if (onX())
        xdo({"windowactivate", "--sync", QString::number(w->winId())});
    else
        w->activateWindow();
}

// One key typed where the keyboard is: through the X server, or to the active window as the
// window system hands it on.
void typeKey(Qt::Key key)
{
    if (onX()) {
        const QString name = key == Qt::Key_Delete      ? QStringLiteral("Delete")
                           : key == Qt::Key_Backspace ? QStringLiteral("BackSpace")
                           : key == Qt::Key_Down      ? QStringLiteral("Down")
                                                      : xKeyText(key).toLower();
        xdo({"key", name});
        return;
    }
    QWidget* active = QApplication::activeWindow();
    QVERIFY(active && active->windowHandle());
    QTest::sendKeyEvent(QTest::Click, active->windowHandle(), key, xKeyText(key), Qt::NoModifier);
}

// A window of another program on the X server.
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

// What the user does between leaving the window and coming back to it.
void leaveAndComeBack(QWidget* window, const QString& way)
{
    if (way == "a wait window shown") {
        // The wait window takes the keyboard while it shows, and gives it back as it goes.
        bool over = false;
        bool seen = false;
        Steps steps;
        steps.step([] { return hasTheKeyboard(Wait::current()); }, [&seen] { seen = true; });
        QTimer::singleShot(0, window, [&] {
            steps.start();
            Wait::While(QStringLiteral("Venter på databaseserveren ..."), [&steps] { return steps.done(); }, [] {});
            over = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(over, kBoundMs);
        QCOMPARE(steps.failed, QString());
        QVERIFY(seen);
        QTRY_VERIFY_WITH_TIMEOUT(hasTheKeyboard(window), kBoundMs);
        return;
    }
    if (way == "another window and back" && onX()) {
        // The window of another program, which no window of this one blocks.
        OtherProgram other;
        QVERIFY(other.id());
        QTRY_VERIFY_WITH_TIMEOUT(xdo({"windowactivate", "--sync", QString::number(other.id())}), kBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow() && xFocus() == other.id(), kBoundMs);
        activate(window);
        QTRY_VERIFY_WITH_TIMEOUT(hasTheKeyboard(window), kBoundMs);
        return;
    }
    QWidget other;
    other.setWindowTitle(QStringLiteral("Et annet vindu"));
    other.resize(300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // A window that greys the other while it is open (the costs window over the work order, the
    // work order over the main window) switches it on again and brings it forward as it closes.
    const bool greys = way == "a window greying it and back";
    if (greys)
        greyBehind(window, &other);
    activate(&other);
    QTRY_VERIFY_WITH_TIMEOUT(hasTheKeyboard(&other), kBoundMs);
    if (greys) {
        other.close();
        window->setEnabled(true);
    }
    activate(window);
    QTRY_VERIFY_WITH_TIMEOUT(hasTheKeyboard(window), kBoundMs);
}

const QStringList kWays{QStringLiteral("another window and back"), QStringLiteral("a window greying it and back"),
                        QStringLiteral("a wait window shown")};

}  // namespace

class TstFocusBack : public QObject, public ProgramFixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (onX() && !xdo({"version"}))
            QSKIP("xdotool is not installed (scripts/deps.sh --test installs it)");
        useNorwegianLocale();
    }

    void cleanup()
    {
        releaseWindows();
        endProgramDb();
    }

    // The work order's material grid (on its "Fakturering" tab), its remark and its planned start
    // × the ways of leaving it: the focus comes back where it was and the next key acts there. The
    // grid's Delete asks about its current line; the remark takes a letter; the date a Backspace.
    void workOrderControlsGetTheKeysBack_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("way");
        for (const char* control : {"material grid", "remark", "planned start"})
            for (const QString& way : kWays)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(control, way))) << QString::fromLatin1(control) << way;
    }

    void workOrderControlsGetTheKeysBack()
    {
        QFETCH(QString, control);
        QFETCH(QString, way);
        OrderSeed s;
        const QString fel = startOrderTest(ts, pdb, s);
        QVERIFY2(fel.isEmpty(), qPrintable(fel));
        grantRights({QStringLiteral("KanEndreService"), QStringLiteral("KanEndreLeveranse"), QStringLiteral("KanFakturere")});
        QPointer<frmOppdrag> w = openOrder(s.oppdrag);
        QVERIFY(w);
        QTRY_VERIFY_WITH_TIMEOUT(hasTheKeyboard(w), kBoundMs);

        QWidget* target = nullptr;
        if (control == "material grid") {
            w->Tab1->setCurrentIndex(1);
            QCOMPARE(w->Mgrid->rowCount(), 2);
            w->Mgrid->setCurrentCell(1, 3);
            target = w->Mgrid;
        } else if (control == "remark") {
            target = w->txtFields[7];
        } else {
            target = w->txtFields[3];
        }
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        auto* remark = qobject_cast<QPlainTextEdit*>(w->txtFields[7]);
        auto* date = qobject_cast<QLineEdit*>(w->txtFields[3]);
        QVERIFY(remark && date);
        remark->moveCursor(QTextCursor::End);
        date->end(false);
        const QString remarkBefore = remark->toPlainText();
        const QString dateBefore = date->text();
        QVERIFY(!dateBefore.isEmpty());

        leaveAndComeBack(w, way);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), target, kBoundMs);

        ts->messages->answers.enqueue(MsgResult::No);
        if (control == "material grid") {
            typeKey(Qt::Key_Delete);
            QTRY_COMPARE_WITH_TIMEOUT(ts->messages->texts(),
                                      QStringList{QStringLiteral("Er det sikkert du vil slette levert produkt: ")
                                                  + w->Mgrid->item(1, 3)->text()},
                                      kBoundMs);
            QCOMPARE(w->Mgrid->rowCount(), 2);
        } else if (control == "remark") {
            typeKey(Qt::Key_X);
            QTRY_COMPARE_WITH_TIMEOUT(remark->toPlainText(), remarkBefore + QStringLiteral("x"), kBoundMs);
        } else {
            typeKey(Qt::Key_Backspace);
            QTRY_COMPARE_WITH_TIMEOUT(date->text(), dateBefore.chopped(1), kBoundMs);
            // Put back, so that the close asks nothing about a date.
            typeKey(Qt::Key(dateBefore.back().unicode()));
            QTRY_COMPARE_WITH_TIMEOUT(date->text(), dateBefore, kBoundMs);
        }
        QCOMPARE(QApplication::focusWidget(), target);
        // Nothing of "Skriv Arbeid" ran: no preview or printer was asked for.
        QVERIFY(!app().windows.find(WindowNames::frmVisSide));
        closeOrder(w, ts->messages, {MsgResult::No});
    }

    // Other windows whose lists take keys: the main window's site list and the user register's
    // list, each left and given back; the focus is in the list again, and its Down key moves on.
    void listsGetTheKeysBack_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("way");
        for (const char* list : {"main window, sites", "user register, users"})
            for (const QString& way : kWays)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(list, way))) << QString::fromLatin1(list) << way;
    }

    void listsGetTheKeysBack()
    {
        QFETCH(QString, list);
        QFETCH(QString, way);
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        const KundeSeed s = seedKunder(db());
        loggInnPåKontoret(s);
        app().login.setRight(Right::KanEndrePerson, true);
        QString erp;
        app().ErpConnection = openErpFixture(QDir(ts->dir.path()).filePath(QStringLiteral("erp.db")), &erp);
        QVERIFY2(app().ErpConnection, qPrintable(erp));
        registerFrmKunde(app().windows);
        registerOrderWindows(app().windows);
        registerFrmPerson(app().windows);
        QPointer<frmKunde> main = qobject_cast<frmKunde*>(app().windows.open(WindowNames::frmKunde));
        QVERIFY(main);
        main->onProgramEnd = [] {};
        QTRY_VERIFY_WITH_TIMEOUT(hasTheKeyboard(main), kBoundMs);

        QPointer<QWidget> window = main.data();
        QTableWidget* grid = main->AnleggGrid;
        if (list == "user register, users") {
            for (const char* navn : {"vyra", "Vera Kontor"})
                QVERIFY(!db().exec("INSERT INTO Person (Navn, PersonType, Slettet) VALUES (?, 'B', 0)", {QString::fromUtf8(navn)}));
            main->mnuBrukere->trigger();
            auto* person = qobject_cast<frmPerson*>(app().windows.find(WindowNames::frmPerson));
            QVERIFY(person);
            window = person;
            grid = person->PersonGrid;
            QTRY_VERIFY_WITH_TIMEOUT(hasTheKeyboard(person), kBoundMs);
        } else {
            for (int i = 0; i < main->SSTab1->count(); ++i)
                if (main->SSTab1->widget(i)->isAncestorOf(grid))
                    main->SSTab1->setCurrentIndex(i);
        }
        QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible(), kBoundMs);
        QVERIFY2(grid->rowCount() >= 2, qPrintable(QString::number(grid->rowCount())));
        grid->setCurrentCell(0, 1);
        grid->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), grid);

        leaveAndComeBack(window, way);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), grid, kBoundMs);
        typeKey(Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(grid->currentRow(), 1, kBoundMs);
        QCOMPARE(QApplication::focusWidget(), grid);
        main->onProgramEnd = {};
    }
};

QTEST_MAIN(TstFocusBack)
#include "tst_focusback.moc"
