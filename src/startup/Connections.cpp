/*
 * Chooses, opens and remembers the program's database connection. ConnectToDatabase works on
 * app().connection, taken from a stored entry, the quick-connect list or the wizard; it asks for a
 * password where one is missing, dials if wanted, turns the settings into DbParams and tries again
 * until a database is accepted or the user gives up. Entries are numbered keys in app().settings,
 * while a kept password lies in app().secrets and the entry holds only its reference. Code that
 * overwrites or deletes an entry therefore has to handle both stores, and both must be set up
 * before entries are read or written.
 */
#include "startup/Connections.h"

#include "startup/FrmDialUp.h"
#include "startup/NewDatabase.h"
#include "core/Wait.h"
#include "startup/frmQuickConnect.h"
#include "startup/frmWizard.h"
#include "core/ui/QtTexts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QUuid>
#include <QVBoxLayout>

namespace vyra {

namespace {

// The start of a stored Password value tells its form: "keychain:" is followed by the id in the
// secret store, and "ask" means that nothing was kept. An empty value is no password, and other
// text is the password itself.
const QString secretPrefix = QStringLiteral("keychain:");
const QString askMarker = QStringLiteral("ask");

// The name and number are joined without a separator: "Server" and 2 give "Server2".
QString key(const char* name, int i)
{
    return QLatin1String(name) + QString::number(i);
}

QString get(const char* name, int i, const QString& def = {})
{
    return app().settings->get(connectionsSection, key(name, i), def);
}

}  // namespace

const QStringList& connectionEntryKeys()
{
    // deleteStoredConnection moves and clears entries by this list. A new per-entry key has to be
    // added here too, or it would stay under its old number and end up with a different entry.
    static const QStringList keys{QStringLiteral("Engine"),   QStringLiteral("Server"),   QStringLiteral("File"),
                                  QStringLiteral("Database"), QStringLiteral("Security"), QStringLiteral("Username"),
                                  QStringLiteral("Password"), QStringLiteral("Language"), QStringLiteral("DialUp"),
                                  QStringLiteral("AutoDial")};
    return keys;
}

bool connectionStored(int i)
{
    // The engine is not looked at: a server or a file alone makes an entry count as stored.
    return !get("Server", i).isEmpty() || !get("File", i).isEmpty();
}

int storedConnectionTotal()
{
    // A missing or non-numeric Total gives 0, so the loops over entries 1 to Total then do
    // nothing.
    return app().settings->get(connectionsSection, QStringLiteral("Total"), QStringLiteral("0")).toInt();
}

QString protectPassword(const QString& password, bool keep, SecretStored* kept)
{
    // Set before the early returns, so the caller gets a defined answer also when the password is
    // empty or not to be kept.
    if (kept)
        *kept = SecretStored::NoStore;
    if (password.isEmpty())
        return {};
    if (!keep)
        return askMarker;
    // Each call makes a fresh id, so two entries never share a secret and deleting one leaves the
    // other's intact. The price is that whoever replaces a Password value has to remove the old
    // secret first, as appendStoredConnection does.
    const QString id = QStringLiteral("connection-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const SecretStored result = app().secrets->store(id, password);
    if (kept)
        *kept = result;
    // If the store did not keep the password, the reference would lead nowhere; "ask" makes the
    // next start prompt for it instead.
    return result == SecretStored::Kept ? secretPrefix + id : askMarker;
}

std::optional<QString> unprotectPassword(const QString& stored)
{
    if (stored == askMarker)
        return std::nullopt;
    // Only the part after the prefix is the store's id: "keychain:connection-x" is read as
    // "connection-x".
    if (stored.startsWith(secretPrefix))
        return app().secrets->read(stored.mid(secretPrefix.size()));
    return stored;
}

bool passwordKept(const QString& stored)
{
    // Judges the stored text alone and does not look in the secret store. A reference whose secret
    // has since gone still counts as kept here; readStoredConnection finds that out when it reads
    // it.
    return !stored.isEmpty() && stored != askMarker;
}

static void protectPlainPasswords(const ConnectionSettings& used)
{
    // A password that an older version kept as typed goes to the secret store once it has
    // proved right, for every entry of the same login.
    if (used.IntegratedLogin || used.Password.isEmpty())
        return;
    for (int i = 1; i <= storedConnectionTotal(); ++i) {
        const QString stored = get("Password", i);
        // Only a value still in plain form and equal to the password just used is moved. The
        // marker and prefix tests keep a value that is already converted from being stored a
        // second time.
        if (stored != used.Password || stored == askMarker || stored.startsWith(secretPrefix))
            continue;
        // The database is left out of the comparison on purpose of the login: two entries for
        // different databases on one server with the same user share the password, so both are
        // converted.
        if (get("Server", i) != used.Server || get("File", i) != used.File || get("Username", i) != used.UserName)
            continue;
        // When no secret store keeps it, protectPassword returns "ask", so the plain text leaves
        // the settings file in that case too.
        app().settings->save(connectionsSection, key("Password", i), protectPassword(stored));
    }
    app().settings->sync();
}

void readStoredConnection(int i, ConnectionSettings& c, bool* askPassword)
{
    // Any engine text other than "sqlite" in some letter case, a missing one included, is read as
    // PostgreSQL.
    c.engine = get("Engine", i).compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0 ? Engine::Sqlite
                                                                                            : Engine::Postgres;
    c.Server = get("Server", i);
    c.File = get("File", i);
    c.Database = get("Database", i);
    c.IntegratedLogin = get("Security", i).toInt() != 0;
    bool ask = false;
    if (!c.IntegratedLogin) {
        c.UserName = get("Username", i);
        const std::optional<QString> pw = unprotectPassword(get("Password", i));
        // nullopt and an empty string differ here: an entry stored with no password gives an empty
        // one and no prompt, while "ask" or a secret that cannot be read sets the flag.
        ask = !pw;
        c.Password = pw.value_or(QString());
    }
    c.Language = get("Language", i, QStringLiteral("Norsk"));
    c.DialEntry = get("DialUp", i);
    c.AutoDial = get("AutoDial", i).toInt() != 0;
    if (askPassword)
        *askPassword = ask;
}

int storedConnectionOf(const ConnectionSettings& c)
{
    for (int i = 1; i <= storedConnectionTotal(); ++i) {
        const bool sqlite = get("Engine", i).compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0;
        if (sqlite != (c.engine == Engine::Sqlite))
            continue;
        if (c.engine == Engine::Sqlite) {
            // A SQLite entry is identified by its file path alone, compared exactly as written, so
            // two spellings of the same path are two entries.
            if (get("File", i) == c.File)
                return i;
            continue;
        }
        const bool integrated = get("Security", i).toInt() != 0;
        // Server names match in any letter case, database and user names exactly. The port is part
        // of the server text, so "db" and "db:5432" are different entries. The user name counts
        // only for a password login.
        if (get("Server", i).compare(c.Server, Qt::CaseInsensitive) == 0 && get("Database", i) == c.Database
            && integrated == c.IntegratedLogin && (integrated || get("Username", i) == c.UserName))
            return i;
    }
    return 0;
}

int appendStoredConnection(const ConnectionSettings& c, const QString& language, bool keepPassword, SecretStored* kept)
{
    SettingsStore& s = *app().settings;
    // The same database reached again (the wizard run once more) keeps its one entry, brought up to
    // date, instead of a second entry the quick-connect list would show twice.
    int n = storedConnectionOf(c);
    if (n > 0) {
        // The old secret goes before the new Password value is written below; after that its id
        // would be lost and the secret would stay in the store for good.
        const QString old = get("Password", n);
        if (old.startsWith(secretPrefix))
            app().secrets->remove(old.mid(secretPrefix.size()));
    } else {
        n = storedConnectionTotal() + 1;
        s.save(connectionsSection, QStringLiteral("Total"), QString::number(n));
    }
    auto put = [&](const char* name, const QString& value) { s.save(connectionsSection, key(name, n), value); };
    put("Engine", c.engine == Engine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"));
    put("Server", c.Server);
    // An entry that is not SQLite must not have a File value, since connectionStored would take
    // one as proof of a stored entry.
    if (c.engine == Engine::Sqlite)
        put("File", c.File);
    else
        s.remove(connectionsSection, key("File", n));
    put("Database", c.Database);
    put("Security", c.IntegratedLogin ? QStringLiteral("1") : QStringLiteral("0"));
    put("UserName", c.UserName);
    put("Password", protectPassword(c.Password, keepPassword, kept));
    put("DialUp", c.DialEntry);
    put("AutoDial", c.AutoDial ? QStringLiteral("1") : QStringLiteral("0"));
    s.save(connectionsSection, QStringLiteral("LastConnection"), QString::number(n));
    // With the key removed, readStoredConnection falls back to "Norsk".
    if (language.isEmpty())
        s.remove(connectionsSection, key("Language", n));
    else
        put("Language", language);
    return n;
}

void deleteStoredConnection(int n)
{
    SettingsStore& s = *app().settings;
    const int total = storedConnectionTotal();
    if (n < 1 || n > total)
        return;
    // Only entry n's secret is removed. The later entries' references are moved as text and stay
    // valid, because the ids do not contain the entry number.
    const QString stored = get("Password", n);
    if (stored.startsWith(secretPrefix))
        app().secrets->remove(stored.mid(secretPrefix.size()));
    // Goes upwards so that each entry is copied before it is overwritten. With Total 3 and n = 1,
    // entry 2 goes to 1 and 3 to 2; then Total becomes 2 and the keys numbered 3 are cleared.
    for (int k = n + 1; k <= total; ++k) {
        for (const QString& name : connectionEntryKeys()) {
            const QString from = name + QString::number(k);
            const QString to = name + QString::number(k - 1);
            // A key the later entry lacks is removed from the target as well; otherwise it would
            // inherit, for example, the Language of the entry it replaces.
            if (s.contains(connectionsSection, from))
                s.save(connectionsSection, to, s.get(connectionsSection, from));
            else
                s.remove(connectionsSection, to);
        }
    }
    s.save(connectionsSection, QStringLiteral("Total"), QString::number(total - 1));
    for (const QString& name : connectionEntryKeys())
        s.remove(connectionsSection, name + QString::number(total));
}

// Splits at the last colon, and only if a positive number follows: "db1:5433" gives host "db1" and
// port 5433, while "db1" or "db1:x" stays whole as the host with port 0. A colon in first place is
// not taken as a separator.
void setServer(DbParams& p, const QString& server)
{
    const QString s = server.trimmed();
    const qsizetype colon = s.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? s.mid(colon + 1).toInt(&ok) : 0;
    if (ok && port > 0) {
        p.host = s.left(colon);
        p.port = port;
    } else {
        p.host = s;
        p.port = 0;
    }
}

DbParams dbParams(const ConnectionSettings& c)
{
    DbParams p;
    p.engine = c.engine;
    // A SQLite database needs only its file, so the server and login fields keep their defaults.
    if (c.engine == Engine::Sqlite) {
        p.file = c.File;
        return p;
    }
    setServer(p, c.Server);
    p.database = c.Database;
    // With the operating system's login, user and password stay unset even if the connection still
    // holds values from an earlier choice.
    if (!c.IntegratedLogin) {
        p.user = c.UserName;
        p.password = c.Password;
    }
    return p;
}

bool erpConfigured(const SettingsStore& installation)
{
    // One non-blank value is enough. Catalog is not among them, so a section with only a catalog
    // leaves the ERP off-line.
    for (const char* key : {"Engine", "Server", "File"})
        if (!installation.get(erpSection, QString::fromLatin1(key)).trimmed().isEmpty())
            return true;
    return false;
}

DbParams erpParams(const SettingsStore& installation)
{
    const QString& section = erpSection;
    // A missing engine means "odbc", and so does any name other than "sqlite" or "postgres", since
    // the last branch takes the rest.
    const QString engine = installation.get(section, QStringLiteral("Engine"), QStringLiteral("odbc")).toLower();
    DbParams p;
    const QString catalog = installation.get(section, QStringLiteral("Catalog"), QStringLiteral("RizoRadu"));
    if (engine == QLatin1String("sqlite")) {
        p.engine = Engine::Sqlite;
        p.file = installation.get(section, QStringLiteral("File"));
    } else if (engine == QLatin1String("postgres")) {
        p.engine = Engine::Postgres;
        setServer(p, installation.get(section, QStringLiteral("Server")));
        p.database = catalog;
    } else {
        // The ODBC data source names the ERP server and its catalog.
        p.engine = Engine::Odbc;
        // For ODBC the Server setting is passed as the database name, whole and without splitting
        // off a port; Catalog is not used.
        p.database = installation.get(section, QStringLiteral("Server"));
    }
    return p;
}

// Only builds the dialog; the caller runs it and reads the field. The widgets are children of the
// dialog and go with it, so the text has to be fetched while the returned pointer lives.
std::unique_ptr<QDialog> passwordDialog(const ConnectionSettings& c)
{
    auto d = std::make_unique<QDialog>();
    d->setObjectName(QStringLiteral("frmPassord"));
    d->setWindowTitle(programTitle());
    auto* layout = new QVBoxLayout(d.get());
    layout->addWidget(new QLabel(QStringLiteral("Passord for %1 på %2:").arg(c.UserName, c.Server), d.get()));
    auto* edit = new QLineEdit(d.get());
    edit->setObjectName(QStringLiteral("txtPassword"));
    edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d.get());
    useNorwegianButtons(*buttons);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d.get(), &QDialog::reject);
    return d;
}

namespace {

// Asks for the password of a login whose password no secret store kept.
bool askForPassword(ConnectionSettings& c, const ModalRunner& runModal)
{
    const std::unique_ptr<QDialog> d = passwordDialog(c);
    if (runModal(*d) != QDialog::Accepted)
        return false;
    // The field is found by the object name that passwordDialog gives it, so the two must be
    // changed together. Cancelling returns earlier and leaves c.Password as it was.
    c.Password = d->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->text();
    return true;
}

bool dialFirst(const ConnectionSettings& c)
{
    FrmDialUp dialer;
    // A line that is already up is used as it is. After dialling, the same test decides the
    // outcome, and the error code is only for the message.
    if (dialer.isConnected(c.DialEntry))
        return true;
    Wait::Msg(QStringLiteral("Kobler til ") + c.DialEntry);
    dialer.dial(c.DialEntry);
    Wait::RemoveMessage();
    if (dialer.isConnected(c.DialEntry))
        return true;
    msgBox(QStringLiteral("Tilkobling feilet.\r\nFeilkode: %1").arg(static_cast<qint16>(dialer.errorCode())),
           MsgButtons::Ok, MsgIcon::Critical);
    return false;
}

// An installation without an ERP system starts quietly with it off-line.
void connectErp(const ConnectOptions& options)
{
    AppState& a = app();
    // Dropped first, so that no earlier ERP connection remains when the installation has none
    // configured.
    a.ErpConnection.reset();
    const SettingsStore installation(options.installationSettings);
    if (!erpConfigured(installation))
        return;
    DbError error;
    a.ErpConnection = Db::open(erpParams(installation), error);
    // A failed ERP connection is reported but does not stop the start: nothing is returned, and
    // the program goes on with the ERP off-line.
    if (!a.erpOnline()) {
        a.ErpConnection.reset();
        msgBox(QStringLiteral("Greide ikke koble til Axapta\r\nFeil: %1 %2")
                   .arg(QString::number(error.number), error.text));
    }
}

// SQLite takes an empty file for an empty database.
bool emptyFile(const QString& file)
{
    const QFileInfo f(file);
    // A non-empty "-wal" file beside it may hold data not yet written to the main file, so such a
    // database does not count as empty. A missing one has size 0 in QFileInfo and does not matter.
    return f.isFile() && f.size() == 0 && QFileInfo(file + QStringLiteral("-wal")).size() == 0;
}

// Whether the opened database may be the program database: one with the program's tables, or an
// empty one (made by hand, or left by a making that stopped) that the user lets become a new one,
// as the wizard makes it. False has been told; the caller offers the wizard.
bool programDatabaseAccepted(Db& db, const ConnectionSettings& c)
{
    DbError e;
    const DatabaseContent content = databaseContent(db, &e);
    // A catalogue that cannot be read is met, and told, by the start's next steps.
    if (e || content == DatabaseContent::Program)
        return true;
    const QString what = (c.engine == Engine::Sqlite ? QStringLiteral("Databasefilen ") : QStringLiteral("Databasen "))
                         + c.placeText();
    if (content == DatabaseContent::Foreign) {
        msgBox(what + QStringLiteral(" er ingen VYRA database: den har andre tabeller enn VYRA sine, og VYRA endrer den ikke."),
               MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    // Asked before the question below, so the user is not offered a new database that would then
    // be refused. An empty text means no objection.
    if (const QString no = programTablesRefusal(db); !no.isEmpty()) {
        msgBox(no, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    if (msgBox(what + QStringLiteral(" er tom.\r\n\r\nØnsker du å opprette en ny VYRA database i den?"), MsgButtons::YesNo,
               MsgIcon::Question)
        != MsgResult::Yes)
        return false;
    Wait::Msg(QStringLiteral("Oppretter database!"));
    const DbError made = makeProgramDatabase(db);
    Wait::RemoveMessage();
    // A DbError is true when it holds an error, so this is the successful case.
    if (!made)
        return true;
    msgBox(QStringLiteral("Kunne ikke opprette VYRA databasen i %1.\r\nÅrsak: %2").arg(c.placeText(), made.text.trimmed()),
           MsgButtons::Ok, MsgIcon::Critical);
    return false;
}

}  // namespace

bool runWizard(const ModalRunner& runModal)
{
    frmWizard wizard;
    return runModal(wizard) == QDialog::Accepted;
}

bool chooseFromQuickConnect(const ModalRunner& runModal, bool* askPassword)
{
    int result;
    {
        frmQuickConnect list;
        result = runModal(list);
        if (askPassword)
            *askPassword = list.askPassword;
    }
    if (result == frmQuickConnect::WizardRequested)
        return runWizard(runModal);
    return result == QDialog::Accepted;
}

bool ConnectToDatabase(const ConnectOptions& options)
{
    AppState& a = app();
    SettingsStore& s = *a.settings;
    bool askPassword = false;
    // Entry 1 stands for all of them: deleteStoredConnection closes gaps, so an empty first place
    // means nothing is stored and only the wizard can help.
    if (!connectionStored(1)) {
        if (!runWizard(options.runModal))
            return false;
    } else if (s.get(connectionsSection, QStringLiteral("QuickConnect"), QStringLiteral("0")).toInt() == 0
               && s.get(connectionsSection, QStringLiteral("LastConnection"), QStringLiteral("0")).toInt() > 0) {
        if (!chooseFromQuickConnect(options.runModal, &askPassword))
            return false;
    } else {
        // Reached when QuickConnect is not 0, or when no LastConnection is known. In the second
        // case entry 0 is read; it has no place, so the attempt below fails without opening
        // anything and the user is led to the list.
        readStoredConnection(s.get(connectionsSection, QStringLiteral("LastConnection"), QStringLiteral("0")).toInt(),
                             a.connection, &askPassword);
    }
    for (;;) {
        // "Avbryt" at the password leads back to the list, where another entry may be the user's own.
        while (askPassword && !askForPassword(a.connection, options.runModal))
            if (!chooseFromQuickConnect(options.runModal, &askPassword))
                return false;
        askPassword = false;
        // Only a named entry is dialled: an entry without one would dial nothing and end the program.
        if (a.connection.AutoDial && !a.connection.DialEntry.trimmed().isEmpty() && !dialFirst(a.connection))
            return false;
        // An entry without a place (entry 0, or one deleted since) must not reach the server's defaults.
        const bool placed = a.connection.engine == Engine::Sqlite ? !a.connection.File.isEmpty()
                                                                  : !a.connection.Server.isEmpty();
        Wait::Msg(QStringLiteral("Kobler til %1...").arg(a.connection.placeText()));
        DbError why;
        DbParams params = dbParams(a.connection);
        // An empty file is asked about below, as an empty database is.
        if (options.programDatabase && params.engine == Engine::Sqlite && emptyFile(params.file))
            params.createIfMissing = true;
        a.DbConnection = placed ? Db::open(params, why) : nullptr;
        Wait::RemoveMessage();
        Wait::letEventsRun();
        if (a.DbConnection && a.DbConnection->isOpen()) {
            if (!options.programDatabase || programDatabaseAccepted(*a.DbConnection, a.connection))
                break;
            // The refused database is let go before the user chooses again, so it is not left as
            // the program's connection if the user gives up.
            a.DbConnection.reset();
        } else {
            a.DbConnection.reset();
            // The reason decides what the user does next: a wrong password, a server away, a database
            // the program cannot use.
            msgBox(QStringLiteral("Greide ikke å Koble til VYRA Basen!")
                   + (why.text.trimmed().isEmpty() ? QString() : QStringLiteral("\r\n") + why.text.trimmed()));
        }
        if (msgBox(QStringLiteral("Ønsker du å starte tilkoblings veiviseren?"), MsgButtons::YesNo, MsgIcon::Question,
                   MsgResult::Yes)
            != MsgResult::Yes)
            return false;
        // "Ja" offers the stored entries as well as the wizard: the next attempt uses what the user
        // chose there.
        if (!chooseFromQuickConnect(options.runModal, &askPassword))
            return false;
    }
    // Done only now, because the opened database has shown the password to be right; a mistyped
    // one must not be moved to the secret store.
    protectPlainPasswords(a.connection);
    connectErp(options);
    return true;
}

}  // namespace vyra
