// The built program as a user runs it, on an X display of the test's own under a window manager, with
// a stored connection to a prepared program database, closed through its window, and ending with exit
// status 0 on each way out, having stamped the logout where it logged in. Keys and clicks go through
// the X server itself (xdotool), as a keyboard's do.

#include "ProgramRun.h"

#include "schema/FirmAccess.h"
#include "support/PgServers.h"


#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vyra;
using namespace vyra::test;

namespace {

// A server on 127.0.0.1 that takes connections and never answers: the system accepts them into
// the listening socket's queue, and nobody reads them.
class SilentServer {
public:
    SilentServer()
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(m_fd, 4) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&at), &size) == 0)
            m_port = ntohs(at.sin_port);
    }
    ~SilentServer()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    // 0 when it could not listen.
    int port() const { return m_port; }
    // The stored connection the program uses at its next start.
    void storeAsConnection() const
    {
        SettingsStore user;
        user.save(connectionsSection, "Engine1", "PostgreSQL");
        user.save(connectionsSection, "Server1", "127.0.0.1:" + QString::number(m_port));
        user.save(connectionsSection, "Security1", "0");
        user.save(connectionsSection, "Username1", "vyra");
        user.save(connectionsSection, "Database1", "vyra");
        user.sync();
    }

private:
    int m_fd;
    int m_port = 0;
};

}  // namespace

class TstProgramRun : public QObject, public ProgramRun {
    Q_OBJECT

    // Empty when the window's whole frame lies on the 1280x1024 screen once the window manager has
    // framed and placed it and the program has moved it in; else where the frame lies. On a loaded
    // machine the toolkit may learn the frame's thin right and bottom borders only after its last
    // fit: those may stay past the edge, the title bar and the window never.
    QString frameOffTheScreen(xcb_window_t w)
    {
        const QRect screen(0, 0, 1280, 1024);
        QRect frame = settledGeometry(w);
        QElapsedTimer t;
        t.start();
        while (!screen.contains(frame) && t.elapsed() < 8000) {
            QTest::qWait(100);
            frame = x->outerGeometry(w);
        }
        if (screen.adjusted(0, 0, 8, 8).contains(frame) && screen.contains(x->clientGeometry(w)))
            return {};
        return QStringLiteral("frame at %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    }

    // Where two pictures of a window differ: null where they are alike.
    static QRect difference(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
        QRect changed;
        for (int py = 0; py < a.height(); ++py) {
            const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(py));
            const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(py));
            for (int px = 0; px < a.width(); ++px)
                if ((la[px] | 0xff000000u) != (lb[px] | 0xff000000u))
                    changed |= QRect(px, py, 1, 1);
        }
        return changed;
    }

private slots:
    void initTestCase()
    {
        if (const QString tool = missingXTool(); !tool.isEmpty())
            QSKIP(qPrintable(tool + " is not installed (scripts/deps.sh --test installs it)"));
        startDisplay();
    }

    void cleanupTestCase() { stopDisplay(); }

    void init()
    {
        useScreen({1280, 1024});
        startCase();
    }

    void cleanup() { endCase(); }

    void closingTheFirstWindow()
    {
        QVERIFY(seed({"KanseKunde"}, 0));
        QProcess* p = start();
        const xcb_window_t w = waitForWindow(p, frmKundeCaption());
        QVERIFY(w);
        QCOMPARE(userLog(), QStringList{"1/open"});
        QVERIFY(closeAndExpectCleanEnd(p, w));
        QCOMPARE(userLog(), QStringList{"1/stamped"});
        const int customer = db->db().scalar("SELECT ID FROM Kunde").toInt();
        QCOMPARE(SettingsStore().get("StartUp", "SisteKunde"), QString::number(customer));
    }

    // The wait window is on the screen with its text while the program blocks in the connect: a
    // server that takes the connection and never answers holds the program there.
    void waitWindowShowsItsTextWhileTheProgramBlocks()
    {
        if (db->params().engine == Engine::Postgres)
            QSKIP("the connect blocks alike whatever the engine of the test run");
        SilentServer silent;
        QVERIFY(silent.port() != 0);
        silent.storeAsConnection();
        QProcess* p = start();
        const xcb_window_t w = waitForWindow(p, "Vennligst vent!");
        QVERIFY(w);
        // Light background with dark text on it, not a black or empty window.
        QElapsedTimer t;
        t.start();
        int light = 0, dark = 0, all = 0;
        while (t.elapsed() < 5000) {
            const QImage img = x->screen().copy(x->clientGeometry(w));
            light = dark = 0;
            all = int(img.width() * img.height());
            for (int py = 0; py < img.height(); ++py)
                for (int px = 0; px < img.width(); ++px) {
                    const int grey = qGray(img.pixel(px, py));
                    light += grey > 200;
                    dark += grey < 80;
                }
            if (all > 0 && light > all / 2 && dark > 50)
                break;
            QTest::qWait(100);
        }
        QVERIFY2(all > 0 && light > all / 2 && dark > 50,
                 qPrintable(QString("%1 light and %2 dark of %3 pixels").arg(light).arg(dark).arg(all)));
        QCOMPARE(p->state(), QProcess::Running);
    }

    // A server that takes the connection and never answers: after the wait window, within the
    // connect's bound, the failure's message and the question; "Nei" ends the program.
    void silentServerEndsInTheMessage()
    {
        if (db->params().engine == Engine::Postgres)
            QSKIP("the connect fails alike whatever the engine of the test run");
        SilentServer silent;
        QVERIFY(silent.port() != 0);
        silent.storeAsConnection();
        QProcess* p = start();
        const xcb_window_t wait = waitForWindow(p, "Vennligst vent!");
        QVERIFY(wait);
        const xcb_window_t failed = waitForWindow(p, "VYRA");
        QVERIFY2(failed, "the connect to a silent server never ended");
        QVERIFY(!x->windowsOf(p->processId()).contains(wait));
        QVERIFY(keys(failed, {"Return"}));
        QVERIFY(waitGone(p, failed));
        const xcb_window_t question = waitForWindow(p, "VYRA");
        QVERIFY(question);
        QVERIFY(keys(question, {"alt+n"}));
        QVERIFY(p->waitForFinished(waitMs));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    // One system account, two logins of their own on the firm's PostgreSQL database: each start
    // opens as the person of its login with that person's rights, never as the account's person
    // (the supervisor here). A login without a person is told so, and the program ends.
    void eachDatabaseLoginOpensAsItsOwnPerson()
    {
        if (db->params().engine != Engine::Postgres)
            QSKIP("the logins of a PostgreSQL server");
        QVERIFY(seed({"KanseKunde"}, 0));
        QCOMPARE(ensureRole("vyra_users"), QString());
        PgLogin kari("vyra_kari", "IN ROLE vyra_users");
        PgLogin ola("vyra_ola", "IN ROLE vyra_users");
        PgLogin vikar("vyra_vikar", "IN ROLE vyra_users");
        QVERIFY2(kari.ok() && ola.ok() && vikar.ok(), qPrintable(kari.error() + ola.error() + vikar.error()));
        Db& d = db->db();
        QVERIFY(!grantToFirmUsers(d));
        QVERIFY(!d.exec("INSERT INTO Person (PersonType, Navn, LoginNavn, Slettet, BrukPassord, KanseKunde, Supervisor) "
                        "VALUES ('B', 'Kontoens Sjef', ?, 0, 0, 1, 1)",
                        {systemUserName()}));
        QVERIFY(!d.exec("INSERT INTO Person (PersonType, Navn, LoginNavn, Slettet, BrukPassord, KanseKunde) "
                        "VALUES ('B', 'Kari Kollega', ?, 0, 0, 1)",
                        {kari.name()}));
        const qint64 tekniker = d.insertAndGetId("INSERT INTO Person (PersonType, Navn, LoginNavn, Slettet, BrukPassord, "
                                                 "KanBrukebegge) VALUES ('S', 'Ola Tekniker', ?, 0, 0, 1)",
                                                 {ola.name()});
        const qint64 anlegg = d.insertAndGetId("INSERT INTO Anlegg (KundeID, Betegnelse) SELECT ID, 'Lager' FROM Kunde");
        QVERIFY(tekniker > 0 && anlegg > 0);
        QVERIFY(!d.exec("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType) VALUES (?, ?, 'Service')",
                        {anlegg, tekniker}));
        auto startAs = [this](const QString& login) {
            SettingsStore user;
            user.save(connectionsSection, "Username1", login);
            user.save(connectionsSection, "Password1", "");
            user.sync();
            return start();
        };
        auto logins = [&] {
            QStringList rows;
            QSqlQuery q = d.query("SELECT Username, OK FROM UserLog ORDER BY ID");
            while (q.next())
                rows << q.value(0).toString() + "/" + q.value(1).toString();
            return rows;
        };

        QProcess* p = startAs(kari.name());
        xcb_window_t w = waitForWindow(p, frmKundeCaption("Kari Kollega"));
        QVERIFY(w);
        QVERIFY(closeAndExpectCleanEnd(p, w));
        // The technician's person opens his own module.
        p = startAs(ola.name());
        w = waitForWindow(p, "Vyra Tekniker: Ola Tekniker");
        QVERIFY(w);
        QVERIFY(closeAndExpectCleanEnd(p, w));
        // Each login by its login name, as the log's heading says.
        const QStringList logged{kari.name() + "/1", ola.name() + "/1"};
        QCOMPARE(logins(), logged);

        p = startAs(vikar.name());
        const xcb_window_t box = waitForWindow(p, "VYRA");
        QVERIFY(box);
        QVERIFY(closeAndExpectCleanEnd(p, box));
        QCOMPARE(logins(), logged);
    }

    // A technician's program is the technician window: closing it ends the program and leaves the
    // login row without a logout time. No column was sized by the user: no width is stored, and the
    // columns fit their values again at the next start.
    void closingTheTechnicianWindow()
    {
        QVERIFY(seed({"KanBrukebegge"}, 0));
        Db& d = db->db();
        QVERIFY(!d.exec("UPDATE Person SET PersonType = 'S'"));
        const qint64 anlegg = d.insertAndGetId("INSERT INTO Anlegg (KundeID, Betegnelse) SELECT ID, 'Lager' FROM Kunde");
        QVERIFY(anlegg > 0);
        QVERIFY(!d.exec("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType) SELECT ?, ID, 'Service' FROM Person",
                        {anlegg}));
        QProcess* p = start();
        const xcb_window_t w = waitForWindow(p, "Vyra Tekniker: Kari Nordmann");
        QVERIFY(w);
        QVERIFY(closeAndExpectCleanEnd(p, w));
        QCOMPARE(userLog(), QStringList{"1/open"});
        QVERIFY(!SettingsStore().contains("sgrid_Flex", "ColWidth1"));
    }

    // The program ends after a message, which the user closes, before any window opened.
    void endingBeforeTheFirstWindow_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<int>("customerDeleted");
        QTest::addColumn<QStringList>("log");
        // Found without a password (logged in), then refused for want of rights (logged as failed).
        QTest::newRow("login refused: no rights") << QStringList{"KanEndreKunde"} << 0
                                                  << QStringList{"1/open", "0/open"};
        // Admitted by the login, but neither the office nor the technician module is open to the
        // user: the start is refused, and its row says so.
        QTest::newRow("no module: supervisor only") << QStringList{"Supervisor"} << 0 << QStringList{"0/open"};
        // The only customer is a deleted one: nothing to show, and no closing work either. The start
        // ended before the user could work, so it is no login.
        QTest::newRow("no customer to show") << QStringList{"KanseKunde"} << 1 << QStringList{"0/open"};
    }

    void endingBeforeTheFirstWindow()
    {
        QFETCH(QStringList, rights);
        QFETCH(int, customerDeleted);
        QFETCH(QStringList, log);
        QVERIFY(seed(rights, customerDeleted));
        QProcess* p = start();
        const xcb_window_t box = waitForWindow(p, "VYRA");
        QVERIFY(box);
        QVERIFY(closeAndExpectCleanEnd(p, box));
        QCOMPARE(userLog(), log);
    }

    void secondCopyIsRefused()
    {
        QVERIFY(seed({"KanseKunde"}, 0));
        QProcess* first = start();
        const xcb_window_t w = waitForWindow(first, frmKundeCaption());
        QVERIFY(w);

        QProcess* second = start();
        const xcb_window_t box = waitForWindow(second, "VYRA");
        QVERIFY(box);
        QVERIFY(closeAndExpectCleanEnd(second, box));
        QCOMPARE(first->state(), QProcess::Running);
        QCOMPARE(userLog(), QStringList{"1/open"});  // the second never logged in

        QVERIFY(closeAndExpectCleanEnd(first, w));
        QCOMPARE(userLog(), QStringList{"1/stamped"});
    }

    // On a desktop at 120 dpi the windows are drawn larger than a 1280x1024 screen: the main window
    // opens maximized and the booking window and the user register as large as the screen allows,
    // each with its whole frame on the screen, the title bar at the top where it can be taken.
    // The window manager's side borders are known only once it has framed a window; a window
    // held to the screen's width without them lost its title bar above the screen.
    void largeWindowsOpenWithinTheScreenAt120Dpi()
    {
        QVERIFY(seed({"KanseKunde", "KanseService", "KansePerson"}, 0));
        QProcess* p = start({{"QT_FONT_DPI", "120"}});
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        QString fault = frameOffTheScreen(main);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        const QList<QPair<QString, QStringList>> windows{{"Booke Bok / Oppdrag", {"alt+b"}},
                                                        {"Person", {"alt+a", "Return"}}};
        for (const auto& [caption, opening] : windows) {
            QVERIFY(keys(main, opening));
            const xcb_window_t w = waitForWindow(p, caption);
            QVERIFY(w);
            fault = frameOffTheScreen(w);
            QVERIFY2(fault.isEmpty(), qPrintable(caption + QStringLiteral(": ") + fault));
            x->close(w);
            QVERIFY(waitGone(p, w));
        }
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }

    // A window opened, closed and opened again stands where it stood, at its size, frame and all:
    // the placement stored at closing is the one the window manager shows. The System window has
    // a fixed size; the booking window is sized by the user.
    void reopenedWindowKeepsItsPlace()
    {
        QVERIFY(seed({"KanseKunde", "KanseService", "Supervisor"}, 0));
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        const QList<QPair<QString, QStringList>> windows{{"System", {"alt+s", "Return"}},
                                                        {"Booke Bok / Oppdrag", {"alt+b"}}};
        for (const auto& [caption, opening] : windows) {
            QList<QRect> seen;
            for (int i = 0; i < 3; ++i) {
                QVERIFY(keys(main, opening));
                const xcb_window_t w = waitForWindow(p, caption);
                QVERIFY(w);
                seen << settledGeometry(w);
                x->close(w);
                QVERIFY(waitGone(p, w));
            }
            QVERIFY2(!seen.first().isEmpty(), qPrintable(caption));
            QCOMPARE(seen.at(1), seen.at(0));
            QCOMPARE(seen.at(2), seen.at(0));
        }
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }

    // However slow or late the window manager is, a reopened window opens where and as large as it
    // stood. Held still from the key that opens the window until the window waits for it, the
    // manager lets the program learn the frame only after everything else, and on a busy machine
    // the frame's title bar once went into the stored size (the booking window at 1267x787 after
    // 1265x762). Answering late, it tells the window the size it was first given after the
    // program's own fits: the stored size, the window's own, which no frame comes into.
    void reopenedWindowKeepsItsPlaceUnderASlowWindowManager_data()
    {
        QTest::addColumn<bool>("heldStill");
        QTest::addColumn<bool>("answersLate");
        QTest::newRow("held still while it frames the window") << true << false;
        QTest::newRow("answering late with the first size") << false << true;
    }

    void reopenedWindowKeepsItsPlaceUnderASlowWindowManager()
    {
        QFETCH(bool, heldStill);
        QFETCH(bool, answersLate);
        QVERIFY(seed({"KanseKunde", "KanseService", "Supervisor"}, 0));
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        const QString caption = QStringLiteral("Booke Bok / Oppdrag");
        QList<QRect> seen;
        QList<QSize> insides;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(xdo({"windowactivate", "--sync", QString::number(main)}));
            // The first opening stores the placement the later ones restore.
            if (i > 0 && heldStill) {
                StoppedBackend held(int(wm.processId()));
                QVERIFY(held.stopped());
                QVERIFY(xdo({"key", "alt+b"}));
                QElapsedTimer t;
                t.start();
                while (!x->made(p->processId(), caption) && t.elapsed() < waitMs)
                    QTest::qWait(20);
                QVERIFY(x->made(p->processId(), caption));
            } else {
                QVERIFY(xdo({"key", "alt+b"}));
            }
            const xcb_window_t w = waitForWindow(p, caption);
            QVERIFY(w);
            seen << settledGeometry(w);
            // The manager answers with the first size, the one the program asked for before the
            // frame was known: the size stored at the last close. Sent on the same connection, the
            // close reaches the window after it.
            const QRect inside = x->clientGeometry(w);
            if (i > 0 && answersLate)
                x->tellPlacement(w, QRect(inside.topLeft(), insides.at(i - 1)));
            insides << inside.size();
            x->close(w);
            QVERIFY(waitGone(p, w));
        }
        QVERIFY(!seen.first().isEmpty());
        QCOMPARE(seen.at(1), seen.at(0));
        QCOMPARE(seen.at(2), seen.at(0));
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }

    // On a laptop's screen, where the site card and the booking window are taller than the room and
    // scroll, a sizeable window opened and closed again and again comes back as it was left: the
    // same place and size, its lists' columns as wide. The scroll bar the window needs beside its
    // page once made the site card a bar wider at each opening (977, 991, 1005 px ...), and its
    // "Merknad" column with it.
    void reopenedWindowsKeepTheirSizeAndColumnsOnALaptop_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("opening");  // keys in the main window; empty: the site card
        QTest::newRow("site card") << QStringLiteral("Anlegg") << QStringList{};
        QTest::newRow("booking window") << QStringLiteral("Booke Bok / Oppdrag") << QStringList{"alt+b"};
        QTest::newRow("person register") << QStringLiteral("Person") << QStringList{"alt+a", "Return"};
    }

    void reopenedWindowsKeepTheirSizeAndColumnsOnALaptop()
    {
        QFETCH(QString, caption);
        QFETCH(QStringList, opening);
        useScreen({1366, 768});
        QVERIFY(seed({"KanseKunde", "KanEndreKunde", "KanseAnlegg", "KanEndreAnlegg", "KanseService", "KansePerson",
                      "KanServiceKontrakt", "KanseLeveranse", "KanSeAdgangskort"},
                     0));
        Db& d = db->db();
        const qint64 site = d.insertAndGetId("INSERT INTO Anlegg (KundeID, Betegnelse, Slettet) SELECT ID, 'Kontor', 0 FROM Kunde");
        QVERIFY(site > 0);
        QVERIFY(!d.exec("INSERT INTO AdgangsKort (AnleggsID, Kortype, Antall, Merknader) VALUES (?, 'Brikke', 4, "
                        "'Til renholdet, utlevert i resepsjonen')",
                        {site}));
        SettingsStore user;
        user.save("StartUp", "SisteTab", "1");
        user.sync();
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        QList<QRect> seen;
        QList<QImage> shown;
        for (int i = 0; i < 3; ++i) {
            const QImage before = x->screen();
            xcb_window_t w = 0;
            if (opening.isEmpty()) {
                QVERIFY(xdo({"windowactivate", "--sync", QString::number(main)}));
                w = openSiteCard(p, main);
            } else {
                QVERIFY(keys(main, opening));
                w = waitForWindow(p, caption);
            }
            QVERIFY(w);
            // A busy window manager frames the window after the program has fitted it; the program
            // fits it again once the frame is known. Its size is read once it stands within the screen.
            const QRect screen(0, 0, 1366, 768);
            QTRY_VERIFY_WITH_TIMEOUT(screen.contains(x->outerGeometry(w)), waitMs);
            seen << settledGeometry(w);
            // The window is in view once the program has painted it: until then the screen still
            // holds what stood there, and on a slow machine the first paint comes well after the
            // frame. The first opening is taken once its picture holds still; a later one once it
            // shows what the first showed, or as it stands when that never comes.
            const QRect inside = x->clientGeometry(w);
            QImage picture;
            const auto painted = [&] {
                const QImage now = x->screen().copy(inside);
                const bool still = !picture.isNull() && difference(now, picture).isEmpty();
                picture = now;
                if (difference(now, before.copy(inside)).width() <= 3)
                    return false;
                return i == 0 ? still : difference(shown.at(0), now).width() <= 3;
            };
            QTest::qWaitFor(painted, waitMs);
            shown << picture;
            x->close(w);
            QVERIFY(waitGone(p, w));
        }
        QVERIFY(!seen.first().isEmpty());
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(seen.at(i), seen.at(0));
            // The columns as wide: the window shows the same, but for the text cursor's blink.
            const QRect changed = difference(shown.at(0), shown.at(i));
            if (changed.width() > 3) {
                const QString stem = QDir(testOutputDir()).filePath(QStringLiteral("reopened-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
                shown.at(0).save(stem + QStringLiteral("-1.png"));
                shown.at(i).save(stem + QStringLiteral("-%1.png").arg(i + 1));
            }
            QVERIFY2(changed.width() <= 3, qPrintable(QStringLiteral("opening %1 differs at %2,%3 %4x%5").arg(i + 1)
                                                          .arg(changed.x()).arg(changed.y()).arg(changed.width()).arg(changed.height())));
        }
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }

    // The customer window restored where it was stored, by its inside: at the screen's top edge its
    // title bar once went above the screen, out of reach, and a placement from a larger screen
    // left it off this one. The whole frame opens within the screen.
    void storedPlacementOpensWithinTheScreen_data()
    {
        QTest::addColumn<int>("left");  // twips, as stored
        QTest::addColumn<int>("top");
        QTest::newRow("at the top left corner") << 0 << 0;
        QTest::newRow("just below the top edge") << 1500 << 45;
        QTest::newRow("past the right and bottom edges") << 30000 << 30000;
    }

    void storedPlacementOpensWithinTheScreen()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        QVERIFY(seed({"KanseKunde"}, 0));
        SettingsStore user;
        const QList<QPair<QString, int>> stored{{"State", 0}, {"Left", left}, {"Top", top}, {"Width", 9000}, {"Heigth", 7000}};
        for (const auto& [key, value] : stored)
            user.save("frmKunde", key, QString::number(value));
        user.sync();
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        // The frame is known only once the window manager has framed and placed the window: the
        // program moves it in after that.
        const QString fault = frameOffTheScreen(main);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }

    // Typed through the X server into the System window's "Oppdrag Start Nummer", which takes
    // digits only: the editing and moving keys edit and move, a letter is refused with its message,
    // and the Enter that closes that message does nothing more.
    void digitsFieldTypedThroughX()
    {
        QVERIFY(seed({"KanseKunde", "Supervisor"}, 0));
        QVERIFY(!db->db().exec("UPDATE Firma SET StartNummer = 5"));
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        QVERIFY(keys(main, {"alt+s", "Return"}));
        const xcb_window_t w = waitForWindow(p, "System");
        QVERIFY(w);
        // The window opens on the firm's page; the field is the tenth of its Tab chain, which the
        // window orders by place, and Tab selects its text.
        QVERIFY(keys(w, QStringList(10, "Tab")));
        QVERIFY(keys(w, {"7", "Home", "1", "End", "2", "3", "4", "BackSpace", "Left", "Delete"}));  // 172
        QVERIFY(keys(w, {"x"}));
        const xcb_window_t refused = waitForWindow(p, "VYRA");
        QVERIFY2(refused, "a letter was taken");
        QVERIFY(keys(refused, {"Return"}));
        QVERIFY(waitGone(p, refused));
        QVERIFY(keys(w, {"ctrl+a", "ctrl+c", "End", "ctrl+v", "BackSpace", "BackSpace", "BackSpace", "Tab"}));
        // Closing asks whether to save the change: yes.
        x->close(w);
        const xcb_window_t save = waitForWindow(p, "VYRA");
        QVERIFY(save);
        QVERIFY(keys(save, {"alt+j"}));
        QVERIFY(waitGone(p, w));
        QCOMPARE(db->db().scalar("SELECT StartNummer FROM Firma").toInt(), 172);
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }

    // Enter closes a message box and does nothing else: the main window never sees a key release
    // whose press went to the box. Here the box answers an order number that does not exist, typed
    // into the main window's order search; the release of the Enter that closes it looked the
    // number up again, and the box came back (as a customer field's released Enter opened the
    // customer search). Whatever came back would hold the main window, which then would not close.
    void enterOnAMessageBoxActsOnTheBoxAlone()
    {
        QVERIFY(seed({"KanseKunde"}, 0));
        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        // The order search field, found by its colour.
        const QPoint field = waitForColour(main, QColor(255, 224, 192));
        QVERIFY2(!field.isNull(), "no order search field on the screen");
        QVERIFY(click(main, field.x(), field.y()));
        QVERIFY(keys(main, {"9", "9", "9", "9", "9", "Return"}));
        const xcb_window_t box = waitForWindow(p, "VYRA");
        QVERIFY2(box, "no box for the unknown order number");
        QVERIFY(keys(box, {"Return"}));
        QVERIFY(waitGone(p, box));
        QVERIFY(closeAndExpectCleanEnd(p, main));
        QCOMPARE(userLog(), QStringList{"1/stamped"});
    }

    // A drag with the right button from a row of the booking window's lower list that is not the
    // current one, dropped on another day of the technician's row, moves the order pressed: the
    // press makes no row current, and the drop once moved the current row instead.
    void rightDragInTheBookingWindowMovesTheOrderPressed()
    {
        QVERIFY(seed({"KanseKunde", "KanseService", "KanEndreService"}, 0));
        Db& d = db->db();
        // The week the window opens on: Monday of this week, the next Monday on a Sunday.
        const QDate idag = QDate::currentDate();
        const QDate mandag = idag.addDays(-(idag.dayOfWeek() % 7 + 1 - 2));
        int aar = 0;
        const int uke = mandag.weekNumber(&aar);
        const qint64 ola = d.insertAndGetId("INSERT INTO Person (Navn, NavnBB, PersonType, Slettet) VALUES ('Ola Olsen', 'Ola', 'S', 0)");
        QVERIFY(ola > 0);
        // On duty: his name cell is green, which finds his row on the screen.
        QVERIFY(!d.exec("INSERT INTO vaktListe (År, Uke, Vakt, Reserve) VALUES (?, ?, ?, 0)", {aar, uke, ola}));
        const qint64 anlegg = d.insertAndGetId("INSERT INTO Anlegg (KundeID, Betegnelse, Slettet) SELECT ID, 'Lager', 0 FROM Kunde");
        QVERIFY(anlegg > 0);
        const QDateTime dag(mandag, QTime(0, 0));
        QList<qint64> ordre;
        for (const char* tid : {"08", "10"}) {
            ordre << d.insertAndGetId("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, Utføres, UtføresTil, Tidsrom, "
                                      "OppdragsType, Slettet) VALUES (?, ?, ?, ?, ?, 'Service', 0)",
                                      {anlegg, ola, dag, dag, QString::fromLatin1(tid)});
            QVERIFY(ordre.last() > 0);
        }

        QProcess* p = start();
        const xcb_window_t main = waitForWindow(p, frmKundeCaption());
        QVERIFY(main);
        QVERIFY(keys(main, {"alt+b"}));
        const xcb_window_t w = waitForWindow(p, "Booke Bok / Oppdrag");
        QVERIFY(w);
        settledGeometry(w);
        // With no placement stored it opens as drawn, the least size its tabs need: its controls
        // fit the screen, so it neither shrinks nor scrolls.
        const QSize least = x->minimumSize(w);
        QVERIFY(!least.isEmpty());
        QCOMPARE(x->clientGeometry(w).size(), least);
        const QRect navn = waitForColourArea(w, QColor(0, 255, 0));
        QVERIFY2(!navn.isNull(), "no technician's row on the screen");
        // The day columns are as wide as the name column, grid line and all.
        const int steg = navn.width() + 1;
        const QPoint mandagCelle(navn.center().x() + steg, navn.center().y());
        const QPoint fredagCelle(navn.center().x() + 5 * steg, navn.center().y());

        // Choosing Monday fills the lower list with the day's two orders, "08" above "10".
        const QImage foer = x->screen().copy(x->clientGeometry(w));
        QVERIFY(click(w, mandagCelle.x(), mandagCelle.y()));
        const QRect liste = waitForChangeBelow(w, foer, navn.bottom() + 2);
        QVERIFY2(!liste.isNull() && liste.height() > 10, "the lower list shows no orders");
        const QPoint forste(liste.left() + 3, liste.top() + 3);
        const QPoint andre(liste.left() + 3, liste.bottom() - 3);
        // The first order is the current row; the right press is on the second.
        QVERIFY(click(w, forste.x(), forste.y()));
        const QString vindu = QString::number(w);
        QVERIFY(xdo({"mousemove", "--sync", "--window", vindu, QString::number(andre.x()), QString::number(andre.y())}));
        QVERIFY(xdo({"mousedown", "3"}));
        for (int i = 1; i <= 10; ++i) {
            const QPoint via = andre + (fredagCelle - andre) * i / 10;
            QVERIFY(xdo({"mousemove", "--window", vindu, QString::number(via.x()), QString::number(via.y())}));
            QTest::qWait(50);
        }
        QTest::qWait(200);
        QVERIFY(xdo({"mouseup", "3"}));
        const xcb_window_t spm = waitForWindow(p, "VYRA");
        QVERIFY2(spm, "no question about the move");
        QVERIFY(keys(spm, {"alt+j"}));
        QVERIFY(waitGone(p, spm));

        const auto utfores = [&](qint64 id) {
            return dbDateTime(d.scalar("SELECT Utføres FROM Oppdrag WHERE ID = ?", {id})).date();
        };
        // The program moves the order after its question has gone: the test waits for the write.
        QTRY_COMPARE_WITH_TIMEOUT(utfores(ordre.at(1)), mandag.addDays(4), waitMs);
        QCOMPARE(utfores(ordre.at(0)), mandag);
        x->close(w);
        QVERIFY(waitGone(p, w));
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }
};

QTEST_MAIN(TstProgramRun)
#include "tst_programrun.moc"
