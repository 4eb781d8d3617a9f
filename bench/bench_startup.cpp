// Start-up as a user starts the program: from the process start to the main window shown on the
// generated firm, on SQLite and (when VYRA_TEST_PG names a server) PostgreSQL. Each round starts a
// new process that runs the program's own start (stored connection, login by the system user
// name, schema check, main window on the first customer) and reports when the main window has
// been exposed and painted; it then ends without closing anything. The user's settings and lock
// live in a temporary folder; the person the program logs in is added to the firm for the run and
// taken away after.
// The figure includes the one-second pause the start-up makes before it connects; the ratio
// compares with that pause.

#include "FirmGenerator.h"

#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/Login.h"
#include "core/SettingsStore.h"
#include "core/db/Db.h"
#include "core/ui/QtTexts.h"
#include "startup/LoginUser.h"
#include "startup/StartUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

using namespace vyra;

namespace {

constexpr int kRounds = 5;
constexpr double kPauseMs = 1000;

// The program as app/main.cpp starts it, with word on stdout once the first window is on screen.
int program(int argc, char** argv)
{
    readLocalTimeZoneOnce();
    QApplication a(argc, argv);
    const AppStateRelease release;
    loadQtTranslation();
    QApplication::setApplicationName(QStringLiteral("VYRA"));
    QApplication::setOrganizationName(QStringLiteral("VYRA"));
    registerProgramWindows(app().windows);

    // The expose paints the window at once; the word goes out after that has been done.
    struct Watch : QObject {
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Expose && o->isWindowType()) {
                QWidget* main = app().windows.find(WindowNames::frmKunde);
                if (main && static_cast<QObject*>(main->windowHandle()) == o)
                    QTimer::singleShot(0, [] {
                        std::fputs("shown\n", stdout);
                        std::fflush(stdout);
                        std::_Exit(0);
                    });
            }
            return false;
        }
    } watch;
    a.installEventFilter(&watch);
    StartUp startUp(StartUpSeams::system());
    if (!startUp.StartProgram()) {
        std::fprintf(stderr, "the start-up ended with %d\n", startUp.exitCode());
        return 3;
    }
    return a.exec();
}

bool run(const QString& self, Engine engine)
{
    QString error;
    std::unique_ptr<Db> db = bench::openFirm(engine, &error);
    if (!db) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(bench::engineName(engine)), qPrintable(error));
        return false;
    }
    // The person the program logs in: the connection's database login where it names one (the
    // stored PostgreSQL connection below), the system account's name otherwise.
    ConnectionSettings stored;
    stored.engine = engine;
    stored.IntegratedLogin = engine == Engine::Sqlite;
    stored.UserName = db->params().user;
    QString user = databaseLoginName(stored);
    if (user.isEmpty())
        user = systemUserName();
    QStringList ones;
    for (int i = 0; i < firstUserRights().size(); ++i)
        ones << QStringLiteral("1");
    db->exec(QStringLiteral("DELETE FROM Person WHERE LoginNavn = ?"), {user});
    if (DbError e = db->exec(QStringLiteral("INSERT INTO Person (PersonType, Navn, LoginNavn, %1, BrukPassord, Passord, "
                                            "Slettet) VALUES ('B', ?, ?, %2, 0, '', 0)")
                                 .arg(firstUserRights().join(QStringLiteral(", ")), ones.join(QStringLiteral(", "))),
                             {user, user})) {
        std::fprintf(stderr, "login user: %s\n", qPrintable(e.text));
        return false;
    }

    QTemporaryDir home;
    const QString config = home.path() + QStringLiteral("/config");
    {
        SettingsStore s(config + QStringLiteral("/VYRA/VYRA.ini"), true);
        const DbParams& p = db->params();
        const QString c = QStringLiteral("Connections");
        s.save(c, QStringLiteral("Total"), QStringLiteral("1"));
        s.save(c, QStringLiteral("LastConnection"), QStringLiteral("1"));
        s.save(c, QStringLiteral("QuickConnect"), QStringLiteral("1"));
        if (engine == Engine::Sqlite) {
            s.save(c, QStringLiteral("Engine1"), QStringLiteral("sqlite"));
            s.save(c, QStringLiteral("File1"), p.file);
        } else {
            s.save(c, QStringLiteral("Engine1"), QStringLiteral("postgres"));
            s.save(c, QStringLiteral("Server1"), QStringLiteral("%1:%2").arg(p.host).arg(p.port));
            s.save(c, QStringLiteral("Database1"), p.database);
            s.save(c, QStringLiteral("Security1"), QStringLiteral("0"));
            s.save(c, QStringLiteral("Username1"), p.user);
        }
        s.sync();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QList<double> starts;
    bool ok = true;
    for (int i = 0; i < kRounds && ok; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer t;
        t.start();
        p.start(self, {QStringLiteral("--program")});
        while (!p.canReadLine() && p.state() != QProcess::NotRunning && t.elapsed() < 60000)
            p.waitForReadyRead(50);
        const double elapsed = bench::ms(t);
        ok = p.readLine().trimmed() == "shown";
        if (!ok)
            std::fprintf(stderr, "%s: the main window was not shown\n", qPrintable(bench::engineName(engine)));
        p.waitForFinished(10000);
        starts << elapsed;
    }
    db->exec(QStringLiteral("DELETE FROM Person WHERE LoginNavn = ?"), {user});
    db->exec(QStringLiteral("DELETE FROM UserLog WHERE Username = ?"), {user});
    if (!ok)
        return false;
    const double start = bench::median(starts);
    std::printf("startup_main_window %s %.1f ms without the pause %.1f ms ratio %.2f\n",
                qPrintable(bench::engineName(engine)), start, start - kPauseMs, start / kPauseMs);
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--program") == 0)
        return program(argc, argv);
    QCoreApplication a(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    bool ok = run(self, Engine::Sqlite);
    if (!qEnvironmentVariable("VYRA_TEST_PG").isEmpty())
        ok = run(self, Engine::Postgres) && ok;
    return ok ? 0 : 1;
}
