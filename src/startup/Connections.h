#pragma once
// Stored connections (settings section "Connections", entries numbered 1 to Total) and the connect
// step at start. An entry names its engine: a local SQLite file, or a PostgreSQL server with the
// operating system's own login or a login name and password. A stored password lives in the
// desktop's secret store; the settings file only holds a reference to it.

#include "core/AppState.h"
#include "core/ModalRunner.h"
#include "core/db/Db.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace vyra {

inline const QString connectionsSection = QStringLiteral("Connections");

// The per-entry keys, each followed by the entry number.
const QStringList& connectionEntryKeys();

// Whether entry i is stored (it has a server or a file).
bool connectionStored(int i);
int storedConnectionTotal();

// Reads entry i into `c` by the stored-connection rule; user name and password only for a
// password login (they keep their values otherwise). `askPassword` is set when the entry has a
// password that the secret store did not give back.
void readStoredConnection(int i, ConnectionSettings& c, bool* askPassword = nullptr);
// The entry that stores the same database (engine, file or server and database, and the same
// login), or 0.
int storedConnectionOf(const ConnectionSettings& c);
// Appends the connection as entry Total + 1 and makes it LastConnection; language: the chosen
// one, empty for none (the key is then removed). A database stored already keeps its entry, which
// takes the new values and becomes LastConnection. The password goes to the secret store only
// with `keepPassword` (otherwise it is asked for at each start); *kept tells what became of it.
// Returns the entry's number.
int appendStoredConnection(const ConnectionSettings& c, const QString& language, bool keepPassword,
                           SecretStored* kept = nullptr);
// Removes entry n; the later entries move down one place.
void deleteStoredConnection(int n);

// Where a password is kept: empty for none; otherwise a reference into the secret store, or "ask"
// when it is not to be kept or no secret store took it (the user is asked at each start). *kept
// tells what the secret store did (NoStore when it was not asked).
QString protectPassword(const QString& password, bool keep = true, SecretStored* kept = nullptr);
// The password behind a stored value; nullopt when it must be asked for. A value in no known form
// is taken as the plain password.
std::optional<QString> unprotectPassword(const QString& stored);
// True when the stored form holds a password (in the secret store, or as an older version kept
// it); false when none was kept and the user is asked for it at every start.
bool passwordKept(const QString& stored);

// The database layer's parameters for a connection.
DbParams dbParams(const ConnectionSettings& c);
// "host" or "host:port" into the parameters.
void setServer(DbParams& p, const QString& server);

// The installation settings that name the ERP database (section "ERP" of the system-wide settings
// file): Engine "sqlite", "postgres" or "odbc"; File for SQLite; Server (host[:port], or the ODBC
// data source); Catalog, "RizoRadu" when missing.
inline const QString erpSection = QStringLiteral("ERP");
DbParams erpParams(const SettingsStore& installation);
// Whether the installation has an ERP system: the section names an engine, a server or a file.
// Without one the ERP is not tried, and stays off-line.
bool erpConfigured(const SettingsStore& installation);

struct ConnectOptions {
    ModalRunner runModal = execModal;
    QString installationSettings = installationSettingsFile();
    // The start's connection: the database opened must be a program database. An empty one (an
    // empty file too) is offered the tables of a new one; another system's is refused.
    bool programDatabase = false;
};

// Chooses the connection (stored entry, quick-connect list or wizard), dials first where the entry
// asks for it and opens the program database, asking again until it opens; then tries the ERP
// database where one is configured. False: the user gave up or dialling failed, and the program ends.
bool ConnectToDatabase(const ConnectOptions& options = {});

// The quick-connect list followed by the wizard where the user asks for it; false: the user gave up.
bool chooseFromQuickConnect(const ModalRunner& runModal, bool* askPassword = nullptr);
// The wizard; false: cancelled.
bool runWizard(const ModalRunner& runModal);

// The dialog that asks for the password of a login whose password no secret store kept; its field
// is "txtPassword".
std::unique_ptr<QDialog> passwordDialog(const ConnectionSettings& c);

}  // namespace vyra
