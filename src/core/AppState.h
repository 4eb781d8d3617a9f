#pragma once
// The program-wide values, kept together so that a test can start from a fresh set. Nothing else
// in the program is global.

#include "core/Rights.h"
#include "core/SettingsStore.h"
#include "core/WindowRegistry.h"
#include "core/db/Dialect.h"
#include "core/ui/Clock.h"
#include "core/ui/FileDialogs.h"
#include "core/ui/Messages.h"
#include "core/ui/Network.h"
#include "core/ui/Printers.h"
#include "core/ui/Processes.h"
#include "core/ui/Secrets.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>

namespace vyra {

class Db;
class DocumentSession;  // src/documents: the opened documents and the progress display

// The connection in use, as the connect step, the quick-connect list or the wizard set it.
struct ConnectionSettings {
    Engine engine = Engine::Sqlite;
    QString File;          // SQLite database file
    QString Server;        // PostgreSQL server (host, or host:port)
    QString Database;
    bool IntegratedLogin = true;  // the operating system's own login, without a password
    QString UserName;
    QString Password;
    QString Language;
    QString DialEntry;     // NetworkManager connection to bring up first
    bool AutoDial = false;
    // Where the program database lies, as the user is shown it: the file of a local database,
    // the database and its server on PostgreSQL.
    QString placeText() const
    {
        return engine == Engine::Sqlite ? File : Database + QStringLiteral(" på ") + Server;
    }
};

// The logged-in user and the rights read at login.
struct LoginState {
    int AktivBrukerID = 0;
    QString AktivBrukerNavn;
    QString AktivBrukerInitialer;
    QString LoginName;
    bool AktivBrukerErTekniker = false;
    QString ValgtModul;
    int BrukerloggID = 0;
    // One flag per right (rights column of Person); a column the database does not have counts as
    // false. Read through hasRight.
    std::array<bool, kRightCount> BrukerRettigheter{};

    void setRight(Right right, bool value) { BrukerRettigheter[static_cast<std::size_t>(right)] = value; }
    // By the column's name, letter case ignored: a name that is no right ends the program, so a
    // misspelt right in a caller or a test cannot pass as a right never given.
    void setRight(const QString& column, bool value);
};

class AppState {
public:
    AppState();
    ~AppState();

    std::unique_ptr<Db> DbConnection;
    std::unique_ptr<Db> ErpConnection;  // null or closed: the ERP system is off-line
    ConnectionSettings connection;
    LoginState login;

    QString TempMappe;
    QString FakturaMappe;
    bool FillingControls = false;
    bool RecordNotFound = false;

    // Set by the office main window's load.
    bool AxaptaSalgOk = false;      // the ERP sales table answers
    int FirmaID = 0;                // ID of the firm row
    QString StandardSkriver;        // the default printer at load

    // Seams: the real ones by default, doubles in tests.
    std::unique_ptr<Messages> messages;
    std::unique_ptr<FileDialogs> fileDialogs;
    std::unique_ptr<Printers> printers;
    std::unique_ptr<Processes> processes;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Network> network;
    std::unique_ptr<Secrets> secrets;
    std::unique_ptr<SettingsStore> settings;
    // The installation-wide settings (/etc/xdg/VYRA/VYRA.ini): what only the administrator may
    // decide, such as the maker's key that program files must be signed with.
    std::unique_ptr<SettingsStore> installation;
    WindowRegistry windows;
    // Created by src/documents on first use; shared by the office and the technician window.
    std::shared_ptr<DocumentSession> documents;

    Db& db() { return *DbConnection; }
    bool erpOnline() const;

    // What one subsystem alone keeps for the whole run, made on its first use and gone with this
    // AppState (before the connections), so a fresh AppState starts every subsystem afresh.
    template <typename T>
    T& subsystemState()
    {
        std::shared_ptr<void>& state = m_subsystemStates[std::type_index(typeid(T))];
        if (!state)
            state = std::make_shared<T>();
        return *static_cast<T*>(state.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> m_subsystemStates;
};

// The program's one AppState.
AppState& app();
// Replaces it (tests start each case from a fresh one); returns the new one.
AppState& resetAppState(std::unique_ptr<AppState> state = nullptr);
// Ends the windows still there and then the AppState with its connections. The database driver
// and the widgets need QApplication, so this must run before it goes, never from a static destructor.
void releaseAppState();

// Declared right after QApplication, it releases the program-wide state on every way out of main().
class AppStateRelease {
public:
    AppStateRelease() = default;
    ~AppStateRelease() { releaseAppState(); }
    AppStateRelease(const AppStateRelease&) = delete;
    AppStateRelease& operator=(const AppStateRelease&) = delete;
};

// The program's version as shown in titles and page feet: "major.minor.revision".
QString programVersionText();
int programVersionMajor();
int programVersionMinor();
int programVersionRevision();

// Called first thing in main: without TZ, the C library looks at the system's zone file again for
// every local time it works out (each date read from a database), so TZ is set to that file, as
// the system would read it anyway. A TZ already set stays.
void readLocalTimeZoneOnce();

}  // namespace vyra
