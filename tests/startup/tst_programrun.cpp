// The built program as a user runs it: started as a process on an X display of the test's own, under a
// window manager (openbox), with a stored connection to a prepared program database, closed through its
// window, and ending with exit status 0 on each way out, having stamped the logout where it logged in.
// Keys and clicks go through the X server itself (xdotool), as a keyboard's do.

#include "startup/Connections.h"
#include "core/Login.h"
#include "core/SettingsStore.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace vyra;
using namespace vyra::test;

namespace {

// Every wait is bounded: a program that hangs fails the case instead of the run.
constexpr int waitMs = 30000;

// The few X requests a user's window manager would make: which windows a process shows, and the
// close button.
class XDisplay {
public:
    explicit XDisplay(const QByteArray& name)
        : m_c(xcb_connect(name.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_pid = atom("_NET_WM_PID");
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        m_protocols = atom("WM_PROTOCOLS");
        m_delete = atom("WM_DELETE_WINDOW");
        m_clients = atom("_NET_CLIENT_LIST");
        m_wmCheck = atom("_NET_SUPPORTING_WM_CHECK");
    }
    ~XDisplay() { xcb_disconnect(m_c); }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool ok() const { return m_root != 0; }

    // A window manager runs on the display.
    bool managed() { return !windows(m_root, m_wmCheck).isEmpty(); }

    // The captions of the mapped top-level windows of the process, by window: those the window
    // manager lists, or the root's children when none runs.
    QHash<xcb_window_t, QString> windowsOf(qint64 pid)
    {
        QHash<xcb_window_t, QString> out;
        QList<xcb_window_t> tops = windows(m_root, m_clients);
        if (tops.isEmpty()) {
            auto* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
            if (!tree)
                return out;
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                tops << children[i];
            free(tree);
        }
        for (const xcb_window_t w : std::as_const(tops)) {
            auto* attr = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
            const bool mapped = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attr);
            if (mapped && property(w, m_pid, XCB_ATOM_CARDINAL).toUInt() == pid)
                out.insert(w, QString::fromUtf8(property(w, m_name, m_utf8)));
        }
        return out;
    }

    // The window's own area (frame not counted) in root coordinates.
    QRect clientGeometry(xcb_window_t w)
    {
        auto* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        auto* at = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, m_root, 0, 0), nullptr);
        QRect r;
        if (g && at)
            r = QRect(at->dst_x, at->dst_y, g->width, g->height);
        free(g);
        free(at);
        return r;
    }

    // The window as the screen shows it, its frame included: the geometry of its ancestor just
    // below the root, in root coordinates.
    QRect outerGeometry(xcb_window_t w)
    {
        xcb_window_t top = w;
        for (;;) {
            auto* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, top), nullptr);
            if (!tree)
                return {};
            const xcb_window_t parent = tree->parent;
            free(tree);
            if (parent == m_root || parent == XCB_WINDOW_NONE)
                break;
            top = parent;
        }
        auto* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, top), nullptr);
        if (!g)
            return {};
        const QRect r(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        free(g);
        return r;
    }

    // The least size the window lets the window manager give it (WM_NORMAL_HINTS), or an empty
    // size when it names none.
    QSize minimumSize(xcb_window_t w)
    {
        auto* r = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                                         nullptr);
        QSize least;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 7 * 4) {
            const auto* hints = static_cast<const quint32*>(xcb_get_property_value(r));
            constexpr quint32 minSizeGiven = 1u << 4;
            if (hints[0] & minSizeGiven)
                least = QSize(int(hints[5]), int(hints[6]));
        }
        free(r);
        return least;
    }

    // The whole screen as a picture (24-bit depth, 32 bits a pixel, as Xvfb's screen here).
    QImage screen()
    {
        const xcb_screen_t* sc = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        auto* r = xcb_get_image_reply(m_c,
                                      xcb_get_image(m_c, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0, sc->width_in_pixels,
                                                    sc->height_in_pixels, ~0u),
                                      nullptr);
        if (!r)
            return {};
        QImage img(xcb_get_image_data(r), sc->width_in_pixels, sc->height_in_pixels, QImage::Format_RGB32);
        img = img.copy();
        free(r);
        return img;
    }

    // What the title bar's close button sends.
    void close(xcb_window_t w)
    {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = m_protocols;
        e.data.data32[0] = m_delete;
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(m_c);
    }

private:
    // A window list property (WINDOW[]) of a window.
    QList<xcb_window_t> windows(xcb_window_t w, xcb_atom_t name)
    {
        QList<xcb_window_t> out;
        auto* r = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, name, XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (r && r->type == XCB_ATOM_WINDOW && r->format == 32) {
            const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                out << data[i];
        }
        free(r);
        return out;
    }

    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        free(r);
        return a;
    }

    // A CARDINAL as its decimal text, anything else as its bytes.
    QByteArray property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
    {
        auto* r = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, name, type, 0, 1024), nullptr);
        QByteArray value;
        if (r && r->type == type) {
            const char* data = static_cast<const char*>(xcb_get_property_value(r));
            const int length = xcb_get_property_value_length(r);
            if (type == XCB_ATOM_CARDINAL && length >= 4)
                value = QByteArray::number(*reinterpret_cast<const quint32*>(data));
            else
                value = QByteArray(data, length);
        }
        free(r);
        return value;
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pid = 0, m_name = 0, m_utf8 = 0, m_protocols = 0, m_delete = 0, m_clients = 0, m_wmCheck = 0;
};

QString frmKundeCaption()
{
    return QStringLiteral("Korvane Sikkerhet %1.%2 (Revisjon: %3) (Exe: vyra)")
        .arg(programVersionMajor())
        .arg(programVersionMinor())
        .arg(programVersionRevision());
}

}  // namespace

class TstProgramRun : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    QProcess xvfb;
    QProcess wm;
    QByteArray display;
    std::unique_ptr<XDisplay> x;
    std::unique_ptr<ProgramDatabase> db;
    QList<QProcess*> programs;

    // The program started as a user starts it, on the test's display and folders.
    QProcess* start()
    {
        auto* p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(VYRA_PROGRAM_FILE), {});
        programs << p;
        if (!p->waitForStarted(waitMs))
            qWarning("%s did not start: %s", VYRA_PROGRAM_FILE, qPrintable(p->errorString()));
        return p;
    }

    // Waits until the program shows a window with that caption; 0 when it does not (it ended or hung).
    xcb_window_t waitForWindow(QProcess* p, const QString& caption)
    {
        const qint64 pid = p->processId();
        QElapsedTimer t;
        t.start();
        while (pid > 0 && t.elapsed() < waitMs) {
            const auto windows = x->windowsOf(pid);
            for (auto it = windows.begin(); it != windows.end(); ++it)
                if (it.value() == caption)
                    return it.key();
            if (p->waitForFinished(50))
                break;
        }
        qWarning("No window \"%s\"; shown: %s; output:\n%s", qPrintable(caption),
                 qPrintable(QStringList(x->windowsOf(pid).values()).join(", ")),
                 p->readAll().constData());
        return 0;
    }

    // Closes the window as its close button does and expects the program to end with status 0.
    bool closeAndExpectCleanEnd(QProcess* p, xcb_window_t w)
    {
        x->close(w);
        if (!p->waitForFinished(waitMs)) {
            qWarning("Still running after its window was closed:\n%s", p->readAll().constData());
            return false;
        }
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            qWarning("Ended with status %d (%s):\n%s", p->exitCode(),
                     p->exitStatus() == QProcess::NormalExit ? "exit" : "crash", p->readAll().constData());
            return false;
        }
        return true;
    }

    // Runs xdotool on the test's display: keys and clicks through the X server, as a keyboard's.
    bool xdo(const QStringList& args)
    {
        QProcess t;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display));
        t.setProcessEnvironment(env);
        t.setProcessChannelMode(QProcess::MergedChannels);
        t.start("xdotool", args);
        if (!t.waitForFinished(waitMs) || t.exitCode() != 0) {
            qWarning("xdotool %s: %s", qPrintable(args.join(' ')), t.readAll().constData());
            return false;
        }
        return true;
    }

    // Brings the window to the front with the keyboard's focus and types keys into it.
    bool keys(xcb_window_t w, const QStringList& keyNames)
    {
        return xdo({"windowactivate", "--sync", QString::number(w)})
            && xdo(QStringList{"key", "--delay", "20"} + keyNames);
    }

    // A click at a point of the window (pixels from its top left corner, frame not counted).
    bool click(xcb_window_t w, int px, int py)
    {
        return xdo({"windowactivate", "--sync", QString::number(w)})
            && xdo({"mousemove", "--sync", "--window", QString::number(w), QString::number(px), QString::number(py)})
            && xdo({"click", "1"});
    }

    // The pixels of that colour in the window (its own coordinates), once the window shows them; a
    // null rectangle when it does not.
    QRect waitForColourArea(xcb_window_t w, const QColor& colour)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            const QRect found = colourArea(x->screen().copy(x->clientGeometry(w)), colour);
            if (found.width() > 10 && found.height() > 5)
                return found;
            QTest::qWait(50);
        }
        return {};
    }

    static QRect colourArea(const QImage& img, const QColor& colour)
    {
        const QRgb want = colour.rgb();
        QRect found;
        for (int py = 0; py < img.height(); ++py) {
            const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(py));
            for (int px = 0; px < img.width(); ++px)
                if ((line[px] | 0xff000000u) == want)
                    found |= QRect(px, py, 1, 1);
        }
        return found;
    }

    // The centre of the pixels of that colour in the window, once it shows them; a null point
    // when it does not.
    QPoint waitForColour(xcb_window_t w, const QColor& colour)
    {
        const QRect found = waitForColourArea(w, colour);
        return found.isNull() ? QPoint() : found.center();
    }

    // What changed in the window below a line (its own coordinates) between a picture taken before
    // and the screen now, once it has changed; a null rectangle when nothing did.
    QRect waitForChangeBelow(xcb_window_t w, const QImage& before, int top)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            QTest::qWait(200);
            const QImage now = x->screen().copy(x->clientGeometry(w));
            QRect changed;
            for (int py = top; py < qMin(now.height(), before.height()); ++py) {
                const auto* a = reinterpret_cast<const QRgb*>(before.constScanLine(py));
                const auto* b = reinterpret_cast<const QRgb*>(now.constScanLine(py));
                for (int px = 0; px < qMin(now.width(), before.width()); ++px)
                    if ((a[px] | 0xff000000u) != (b[px] | 0xff000000u))
                        changed |= QRect(px, py, 1, 1);
            }
            if (!changed.isNull())
                return changed;
        }
        return {};
    }

    // The outer geometry once the window manager has framed and placed the window.
    QRect settledGeometry(xcb_window_t w)
    {
        QRect last = x->outerGeometry(w);
        for (int i = 0; i < 50; ++i) {
            QTest::qWait(100);
            const QRect now = x->outerGeometry(w);
            if (now == last && i >= 2)
                return now;
            last = now;
        }
        return last;
    }

    // Waits until the process no longer shows that window.
    bool waitGone(QProcess* p, xcb_window_t w)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            if (!x->windowsOf(p->processId()).contains(w))
                return true;
            QTest::qWait(50);
        }
        return false;
    }

    void writeSettings()
    {
        const DbParams& p = db->params();
        SettingsStore user;
        if (p.engine == Engine::Sqlite) {
            user.save(connectionsSection, "Engine1", "SQLite");
            user.save(connectionsSection, "File1", p.file);
            user.save(connectionsSection, "Security1", "1");
        } else {
            user.save(connectionsSection, "Engine1", "PostgreSQL");
            user.save(connectionsSection, "Server1", p.host + ":" + QString::number(p.port));
            user.save(connectionsSection, "Security1", "0");
            user.save(connectionsSection, "Username1", p.user);
            user.save(connectionsSection, "Password1", p.password);
        }
        user.save(connectionsSection, "Database1", p.database);
        user.save(connectionsSection, "Total", "1");
        user.save(connectionsSection, "LastConnection", "1");
        user.save(connectionsSection, "QuickConnect", "1");
        user.sync();
        // The ERP database: an empty one is on-line.
        const QString erp = home.filePath("erp.db");
        { auto erpDb = Db::open(DbParams{Engine::Sqlite, erp, {}, 0, {}, {}, {}, true}); }
        SettingsStore installation(installationSettingsFile());
        installation.save("ERP", "Engine", "sqlite");
        installation.save("ERP", "File", erp);
        installation.sync();
    }

    // The user of the operating system's login, no password, with the given rights; one customer.
    bool seed(const QStringList& rights, int customerDeleted)
    {
        Db& d = db->db();
        QString cols = "PersonType, Navn, LoginNavn, Slettet, BrukPassord";
        QString vals = "'B', 'Kari Nordmann', ?, 0, 0";
        for (const QString& r : rights) {
            cols += ", " + r;
            vals += ", 1";
        }
        for (const DbError& e :
             {d.exec(QString("INSERT INTO Person (%1) VALUES (%2)").arg(cols, vals), {systemUserName()}),
              d.exec("INSERT INTO Kunde (Navn, Opprettet_Av, Slettet) VALUES ('Andersen AS', 'kari', ?)",
                     {customerDeleted}),
              d.exec("INSERT INTO Firma (Navn) VALUES ('Korvane Sikkerhet')")}) {
            if (e) {
                qWarning("%s", qPrintable(e.text));
                return false;
            }
        }
        return true;
    }

    // Each login row as "OK/open" or "OK/stamped" (its logout written).
    QStringList userLog()
    {
        QStringList rows;
        QSqlQuery q = db->db().query("SELECT OK, LogOut FROM UserLog ORDER BY ID");
        while (q.next())
            rows << QString("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).isNull() ? "open" : "stamped");
        return rows;
    }

private slots:
    void initTestCase()
    {
        // The program and this test find the same settings files under these folders.
        for (const char* dir : {"config", "etc", "run", "data", "cache"})
            QVERIFY(QDir(home.path()).mkpath(dir));
        QVERIFY(QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                | QFileDevice::ExeOwner));
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", home.filePath("etc").toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", home.filePath("run").toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", home.filePath("cache").toLocal8Bit());
        QVERIFY(SettingsStore().fileName().startsWith(home.path()));
        QVERIFY(installationSettingsFile().startsWith(home.path()));

        // Xvfb names the display it found free.
        xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        QVERIFY2(xvfb.waitForStarted(waitMs), "Xvfb did not start (scripts/deps.sh --test installs it)");
        QElapsedTimer t;
        t.start();
        while (!xvfb.canReadLine() && t.elapsed() < waitMs && xvfb.state() == QProcess::Running)
            xvfb.waitForReadyRead(100);
        const QByteArray number = xvfb.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), xvfb.readAllStandardError().constData());
        display = ":" + number;
        x = std::make_unique<XDisplay>(display);
        QVERIFY(x->ok());

        // The window manager a desk runs: it frames, places and focuses the windows.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display));
        wm.setProcessEnvironment(env);
        wm.start("openbox", {"--sm-disable"});
        QVERIFY2(wm.waitForStarted(waitMs), "openbox did not start (scripts/deps.sh --test installs it)");
        t.restart();
        while (!x->managed() && t.elapsed() < waitMs && wm.state() == QProcess::Running)
            QTest::qWait(50);
        QVERIFY2(x->managed(), wm.readAllStandardError().constData());
    }

    void cleanupTestCase()
    {
        wm.terminate();
        if (!wm.waitForFinished(waitMs))
            wm.kill();
        x.reset();
        xvfb.terminate();
        if (!xvfb.waitForFinished(waitMs))
            xvfb.kill();
    }

    void init()
    {
        db = std::make_unique<ProgramDatabase>();
        QVERIFY2(db->schemaError().isEmpty(), qPrintable(db->schemaError()));
        writeSettings();
    }

    void cleanup()
    {
        // A failed case leaves a picture of the screen as it stood.
        if (QTest::currentTestFailed())
            x->screen().save(QDir(testOutputDir()).filePath(QStringLiteral("programrun-%1.png")
                                                                 .arg(QString::fromLatin1(QTest::currentTestFunction()))));
        for (QProcess* p : programs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(waitMs);
            }
            delete p;
        }
        programs.clear();
        db.reset();
        QFile::remove(SettingsStore().fileName());
    }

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
        const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(silent >= 0);
        auto closeSilent = qScopeGuard([silent] { ::close(silent); });
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        QVERIFY(::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(silent, 4) == 0);
        QVERIFY(::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &size) == 0);
        SettingsStore user;
        user.save(connectionsSection, "Engine1", "PostgreSQL");
        user.save(connectionsSection, "Server1", "127.0.0.1:" + QString::number(ntohs(at.sin_port)));
        user.save(connectionsSection, "Security1", "0");
        user.save(connectionsSection, "Username1", "vyra");
        user.save(connectionsSection, "Database1", "vyra");
        user.sync();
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

    // A technician's program is the technician window: closing it ends the program, stores the
    // grids' column widths and leaves the login row without a logout time.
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
        QVERIFY(SettingsStore().contains("sgrid_Flex", "ColWidth1"));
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
        // Admitted, but neither the office nor the technician module is open to the user.
        QTest::newRow("no module: supervisor only") << QStringList{"Supervisor"} << 0 << QStringList{"1/open"};
        // The only customer is a deleted one: nothing to show, and no closing work either.
        QTest::newRow("no customer to show") << QStringList{"KanseKunde"} << 1 << QStringList{"1/open"};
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
        const QRect frame = settledGeometry(main);
        QVERIFY2(QRect(0, 0, 1280, 1024).contains(frame),
                 qPrintable(QStringLiteral("frame at %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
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
        QCOMPARE(utfores(ordre.at(1)), mandag.addDays(4));
        QCOMPARE(utfores(ordre.at(0)), mandag);
        x->close(w);
        QVERIFY(waitGone(p, w));
        QVERIFY(closeAndExpectCleanEnd(p, main));
    }
};

QTEST_MAIN(TstProgramRun)
#include "tst_programrun.moc"
