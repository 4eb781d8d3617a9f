/*
 * Holds the program's one AppState and governs its lifetime. app() builds it on first use,
 * resetAppState swaps in another, and releaseAppState deletes the remaining windows before the
 * state. The constructor fills the service members with the real implementations, while both
 * database connections start out null. The version and time zone functions do not touch that
 * state.
 */
#include "core/AppState.h"
#include "core/VersionNote.h"
#include "core/db/Db.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <time.h>

namespace vyra {

AppState::AppState()
    : messages(std::make_unique<WidgetMessages>())
    , fileDialogs(std::make_unique<WidgetFileDialogs>())
    , printers(std::make_unique<SystemPrinters>())
    , processes(std::make_unique<SystemProcesses>())
    , clock(std::make_unique<SystemClock>())
    , network(std::make_unique<QtNetwork>())
    , secrets(std::make_unique<KeychainSecrets>())
    , settings(std::make_unique<SettingsStore>(QString(), true))
    , installation(std::make_unique<SettingsStore>(installationSettingsFile()))
{
    TempMappe = QDir::tempPath() + QLatin1Char('/');
}

// Defaulted here because the header only forward-declares Db, and unique_ptr needs the complete
// type to delete it.
AppState::~AppState() = default;

bool AppState::erpOnline() const
{
    return ErpConnection && ErpConnection->isOpen();
}

namespace {
std::unique_ptr<AppState>& holder()
{
    static std::unique_ptr<AppState> state;
    return state;
}
}  // namespace

AppState& app()
{
    auto& h = holder();
    if (!h)
        h = std::make_unique<AppState>();
    return *h;
}

AppState& resetAppState(std::unique_ptr<AppState> state)
{
    auto& h = holder();
    // Without an argument, the old state is thus destroyed before its successor is constructed.
    h.reset();
    h = state ? std::move(state) : std::make_unique<AppState>();
    return *h;
}

void releaseAppState()
{
    // Windows first: their destructors may still reach the state. A window owned by another goes
    // with its owner.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // Deleting one window may delete others in the list; QPointer then turns null, and
        // deleting null does nothing.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parentWidget())
                windows << w;
        for (const QPointer<QWidget>& w : windows)
            delete w.data();
    }
    // A later call of app() would quietly build a fresh state.
    holder().reset();
}

QString programVersionText()
{
    return QStringLiteral("%1.%2.%3").arg(programVersionMajor()).arg(programVersionMinor()).arg(programVersionRevision());
}

// The program file carries its version in its own bytes, where the installer reads it.
VYRA_VERSION_NOTE(VYRA_VERSION_MAJOR, VYRA_VERSION_MINOR, VYRA_VERSION_PATCH);

int programVersionMajor() { return VYRA_VERSION_MAJOR; }
int programVersionMinor() { return VYRA_VERSION_MINOR; }
int programVersionRevision() { return VYRA_VERSION_PATCH; }

void readLocalTimeZoneOnce()
{
    if (qEnvironmentVariableIsSet("TZ"))
        return;
    qputenv("TZ", ":/etc/localtime");
    // Makes the C library take up the TZ just set.
    tzset();
}

}  // namespace vyra
