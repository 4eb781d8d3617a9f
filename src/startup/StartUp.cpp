#include "startup/StartUp.h"

#include "core/Login.h"
#include "core/NorwegianLocale.h"
#include "core/ProgramFiles.h"
#include "core/Wait.h"
#include "startup/LoginUser.h"
#include "startup/frmVelgModul.h"
#include "schema/FirmAccess.h"
#include "schema/SchemaObjects.h"
#include "schema/SchemaUpgrade.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>

namespace vyra {

StartUpSeams StartUpSeams::system()
{
    StartUpSeams s;
    s.programFile = QCoreApplication::applicationFilePath();
    s.lockFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    s.osUserName = systemUserName();
    s.driversInstalled = [] { return SqlDmoInstalled(); };
    s.verifySignature = [](const QByteArray& program, const QByteArray& signature) {
        return VerifyProgramSignature(program, signature);
    };
    s.privateProgramFolder = PrivateProgramFolder();
    s.updateSchema = [](Db& db, int highestStep, QString* error) {
        return UpdateSchema(db, highestStep, error, SchemaWait{&Wait::Msg, &Wait::RemoveMessage});
    };
    s.installProgramUpdate = [] {
        // The new version has started: this one ends as soon as its event loop runs.
        const auto& install = installProgramUpdateHook();
        if (install && install())
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    return s;
}

Module ChooseModule(const ModalRunner& runModal)
{
    LoginState& login = app().login;
    if (hasRight(Right::KanBrukeBegge) && hasRight(Right::KanSeKunde)) {
        {
            frmVelgModul choice;
            runModal(choice);
        }
        if (login.ValgtModul == QLatin1String("VYRA"))
            return Module::Office;
        if (login.ValgtModul == QLatin1String("Teknikker"))
            return Module::Technician;
        return Module::None;
    }
    if (login.AktivBrukerErTekniker)
        return Module::Technician;
    if (hasRight(Right::KanSeKunde))
        return Module::Office;
    msgBox(noModuleRightText(QStringLiteral("Du har ingen rettigheter. Kontakt Systemansvarlige!")));
    LogLoginRefused();
    return Module::None;
}

namespace {

// The font database is read at the first text that is measured: the connect's wait window, the
// first thing shown, paid for it after the pause.
void prepareWhilePausing()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QFontMetrics(QGuiApplication::font()).height();
}

}  // namespace

StartUp::StartUp(StartUpSeams seams)
    : m_seams(std::move(seams))
{
}

StartUp::~StartUp() = default;

bool StartUp::end(int code)
{
    m_exitCode = code;
    return false;
}

bool StartUp::launcher()
{
    const QFileInfo self(m_seams.programFile);
    if (self.fileName().toUpper() != QLatin1String("VYRA"))
        return false;
    const QString folder = self.absolutePath();
    // Anyone who can write the program folder could plant a file there: only the maker's runs.
    // A build installed by hand may be newer than every numbered one: never start one older than this.
    const VerifiedProgram program =
        NewestVerifiedProgram(folder, m_seams.verifySignature, m_seams.programVersion, m_seams.runningVersion);
    if (program.file.isEmpty()) {
        // Installed versions wait for the key to be mended; the user must know why they do not start.
        if (FindNewestExeNumber(folder) > 0 && makerKeyState() == MakerKeyState::Unreadable)
            msgBox(unreadableMakerKeyText(), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    // The installed file could be swapped between the check and the start: what starts is a
    // private copy of the bytes that were checked.
    const QString copy = PrivateProgramCopy(program.bytes, QFileInfo(program.file).fileName(), m_seams.privateProgramFolder);
    if (copy.isEmpty() || !app().processes->startDetached(copy, ProgramFolderArguments(folder)))
        return false;
    m_started = program.file;
    return true;
}

bool StartUp::singleCopy()
{
    QString folder = m_seams.lockFolder;
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(QStringLiteral("vyra.lock")));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    msgBox(programTitle() + QStringLiteral(" er allerede startet!"), MsgButtons::Ok, MsgIcon::Information);
    return false;
}

bool StartUp::StartProgram()
{
    useNorwegianLocale();
    AppState& a = app();
    a.TempMappe = QDir::tempPath() + QLatin1Char('/');

    if (m_seams.driversInstalled && !m_seams.driversInstalled()) {
        msgBox(QStringLiteral("Qt SQL drivere (QSQLITE, QPSQL) er ikke riktig installert!\r\n\r\nVennligst installer:\r\n"
                              "  'libqt6sql6-sqlite og libqt6sql6-psql'\r\nmed installasjonsprogrammet."),
               MsgButtons::Ok, MsgIcon::Information);
        return end(1);
    }
    // The pause is a second from here: what the process prepares for itself, showing nothing and
    // reaching nothing outside, runs inside it, and only the rest of the second is waited.
    const QDateTime pauseStart = a.clock->now();
    prepareWhilePausing();
    a.clock->sleep(int(qBound(qint64(0), 1000 - pauseStart.msecsTo(a.clock->now()), qint64(1000))));
    if (launcher())
        return end(0);
    if (!singleCopy())
        return end(0);
    ConnectOptions connect = m_seams.connect;
    connect.programDatabase = true;
    if (!ConnectToDatabase(connect))
        return end(0);

    auto upgrade = [&](int highestStep) {
        QString error;
        if (!m_seams.updateSchema || m_seams.updateSchema(a.db(), highestStep, &error))
            return true;
        msgBox(QStringLiteral("Oppdatering av databasen feilet:\r\n%1").arg(error), MsgButtons::Ok, MsgIcon::Critical);
        return false;
    };
    // A login that may not use the firm's database must hear that, not an upgrade's failure.
    if (const QString no = firmAccessProblem(a.db()); !no.isEmpty()) {
        msgBox(no, MsgButtons::Ok, MsgIcon::Critical);
        return end(1);
    }
    if (!upgrade(10000))
        return end(1);
    if (!LoginUser(m_seams.osUserName, m_seams.runModal))
        return end(0);
    if (!upgrade(0)) {
        LogLoginRefused();
        return end(1);
    }

    switch (ChooseModule(m_seams.runModal)) {
    case Module::None: return end(0);
    case Module::Office: m_firstWindow = a.windows.open(WindowNames::frmKunde); break;
    case Module::Technician: m_firstWindow = a.windows.open(WindowNames::frmTeknikker); break;
    }
    // A first window that would not open (nothing to show) leaves nothing for the program to live in:
    // the start ends before the user worked, which is no login.
    if (!m_firstWindow) {
        LogLoginRefused();
        return end(0);
    }
    if (hasRight(Right::Supervisor) && m_seams.installProgramUpdate)
        m_seams.installProgramUpdate();
    return true;
}

std::function<bool()>& installProgramUpdateHook()
{
    struct Hook {
        std::function<bool()> install;
    };
    return app().subsystemState<Hook>().install;
}

}  // namespace vyra
