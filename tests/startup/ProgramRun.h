#pragma once
// The built program as a user runs it: started as a process on an X display of the test's own, under a
// window manager (openbox), with a stored connection to a prepared program database. Keys and clicks
// go through the X server itself (xdotool), as a keyboard's do.

#include "startup/Connections.h"
#include "core/Login.h"
#include "core/SettingsStore.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

namespace vyra::test {


// Every wait is bounded: a program that hangs fails the case instead of the run.
inline constexpr int waitMs = 30000;

// The selected row of a list.
inline const QColor kValgtRad(48, 140, 198);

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

    // True once the process has made a top-level window with this caption, mapped or waiting for
    // the window manager to map it.
    bool made(qint64 pid, const QString& caption)
    {
        auto* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return false;
        bool found = false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
            found = property(children[i], m_pid, XCB_ATOM_CARDINAL).toUInt() == pid
                 && QString::fromUtf8(property(children[i], m_name, m_utf8)) == caption;
        free(tree);
        return found;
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

    // What a window manager sends a window it has placed (a synthetic ConfigureNotify): its place in
    // root coordinates and its size as the manager knows them, which the toolkit takes as the
    // window's own.
    void tellPlacement(xcb_window_t w, const QRect& r)
    {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = w;
        e.window = w;
        e.x = int16_t(r.x());
        e.y = int16_t(r.y());
        e.width = uint16_t(r.width());
        e.height = uint16_t(r.height());
        xcb_send_event(m_c, 0, w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&e));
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

// The office window's caption, with the person logged in (seed's person unless told).
inline QString frmKundeCaption(const QString& loggedIn = QStringLiteral("Kari Nordmann"))
{
    return QStringLiteral("Korvane Sikkerhet %1.%2 (Revisjon: %3) (Exe: vyra) (Innlogget: %4)")
        .arg(programVersionMajor())
        .arg(programVersionMinor())
        .arg(programVersionRevision())
        .arg(loggedIn);
}

// The tools a program run needs, and those a test needs besides; the first one missing, or empty
// when all are there.
inline QString missingXTool(const QStringList& besides = {})
{
    for (const QString& tool : QStringList{"Xvfb", "openbox", "xdotool"} + besides)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return tool;
    return {};
}

// A display, its window manager and a program database for the programs a test starts; a test
// class calls startDisplay and stopDisplay around its cases, startCase and endCase around each.
class ProgramRun {
protected:
    QTemporaryDir home;
    QProcess xvfb;
    QProcess wm;
    QByteArray display;
    std::unique_ptr<XDisplay> x;
    std::unique_ptr<ProgramDatabase> db;
    QList<QProcess*> programs;
    QSize screenSize;

    // The program started as a user starts it, on the test's display and folders; `desktop` holds
    // what the user's desktop sets besides (its font resolution).
    QProcess* start(const QList<QPair<QString, QString>>& desktop = {})
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromLatin1(display));
        env.insert("QT_QPA_PLATFORM", "xcb");
        for (const auto& [name, value] : desktop)
            env.insert(name, value);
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

    // The first click brings the window to the front where it is not. (A move with --sync to where
    // the pointer already stands waits for a motion that never comes.)
    bool doubleClick(xcb_window_t w, const QPoint& at)
    {
        return xdo({"mousemove", "--window", QString::number(w), QString::number(at.x()), QString::number(at.y()),
                    "click", "--repeat", "2", "--delay", "80", "1"});
    }

    // The site card of the selected site, opened as a user does: a double click on its row.
    xcb_window_t openSiteCard(QProcess* p, xcb_window_t main)
    {
        const QList<QRect> rows = waitForColourBands(main, kValgtRad, 1);
        if (rows.isEmpty() || !doubleClick(main, rows.first().center()))
            return 0;
        return waitForWindow(p, "Anlegg");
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

    // The areas of that colour in the window (its own coordinates), top to bottom: each a run of
    // lines that show it, as the selected rows of lists above one another; empty when the window
    // does not show the colour in time.
    QList<QRect> waitForColourBands(xcb_window_t w, const QColor& colour, int count)
    {
        const QRgb want = colour.rgb();
        QElapsedTimer t;
        t.start();
        QList<QRect> bands;
        while (t.elapsed() < waitMs) {
            const QImage img = x->screen().copy(x->clientGeometry(w));
            bands.clear();
            QRect band;
            for (int py = 0; py < img.height(); ++py) {
                const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(py));
                QRect found;
                for (int px = 0; px < img.width(); ++px)
                    if ((line[px] | 0xff000000u) == want)
                        found |= QRect(px, py, 1, 1);
                if (!found.isNull()) {
                    band |= found;
                } else if (!band.isNull()) {
                    if (band.height() > 5 && band.width() > 10)
                        bands << band;
                    band = {};
                }
            }
            if (bands.size() >= count)
                return bands;
            QTest::qWait(50);
        }
        return {};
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

    // The user the stored connection logs in as (its own database login, else the operating
    // system's), no password, with the given rights; one customer.
    bool seed(const QStringList& rights, int customerDeleted)
    {
        Db& d = db->db();
        const QString login = db->params().user.trimmed().isEmpty() ? systemUserName() : db->params().user;
        QString cols = "PersonType, Navn, LoginNavn, Slettet, BrukPassord";
        QString vals = "'B', 'Kari Nordmann', ?, 0, 0";
        for (const QString& r : rights) {
            cols += ", " + r;
            vals += ", 1";
        }
        for (const DbError& e :
             {d.exec(QString("INSERT INTO Person (%1) VALUES (%2)").arg(cols, vals), {login}),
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

    // The display, its window manager and the folders the program and the test share.
    void startDisplay(QSize size = {1280, 1024})
    {
        screenSize = size;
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
        xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0",
                            QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height())});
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

    // The display again, with a screen of that size, where it has another.
    void useScreen(QSize size)
    {
        if (size == screenSize)
            return;
        stopDisplay();
        startDisplay(size);
    }

    void stopDisplay()
    {
        wm.terminate();
        if (!wm.waitForFinished(waitMs))
            wm.kill();
        x.reset();
        xvfb.terminate();
        if (!xvfb.waitForFinished(waitMs))
            xvfb.kill();
    }

    // A fresh program database, and the settings that connect the program to it.
    void startCase()
    {
        db = std::make_unique<ProgramDatabase>();
        QVERIFY2(db->schemaError().isEmpty(), qPrintable(db->schemaError()));
        writeSettings();
    }

    void endCase()
    {
        // A failed case leaves a picture of the screen as it stood.
        if (QTest::currentTestFailed())
            x->screen().save(QDir(testOutputDir()).filePath(
                QStringLiteral("%1-%2.png")
                    .arg(QCoreApplication::applicationName(), QString::fromLatin1(QTest::currentTestFunction()))));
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
};

}  // namespace vyra::test
