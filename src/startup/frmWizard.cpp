/*
 * Leads the user through three steps to a database connection, which it hands to the program and
 * stores for later starts. Step 1 chooses a local SQLite file or a PostgreSQL server, step 2 asks
 * for the server login and is skipped for a local file, and step 3 picks language and database.
 * on_Neste_clicked drives the steps, connectAndList finds or makes the databases, and
 * SaveAndConnect writes the result. Until then the answers live in the widgets alone, with m_step
 * telling which step is shown. DatabaseCombo has its signals blocked wherever its slot must not
 * run.
 */
#include "startup/frmWizard.h"

#include "core/AppState.h"
#include "core/Login.h"
#include "core/db/Db.h"
#include "core/db/DialectPostgres.h"
#include "startup/Connections.h"
#include "startup/FrmDialUp.h"
#include "startup/NewDatabase.h"
#include "schema/FirmAccess.h"
#include "core/Wait.h"
#include "core/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>
#include <QVBoxLayout>

namespace vyra {

namespace {

// The line in the database list that stands for making a new one. It is told from a database by
// its text, and its item data is empty.
const QString newEntry = QStringLiteral("<NY>");

// A plain Qt connection for looking around a server: the program's own connection would prepare
// every database it touches as a program database.
class RawConnection {
public:
    // Qt keeps connections in one registry by name, and adding a name again replaces the one that
    // had it. A fresh UUID keeps apart connections that are open together, as the server's and a
    // database's are in programDatabases.
    explicit RawConnection(const DbParams& p, bool readOnly = false)
        : m_name(QStringLiteral("vyra-wizard-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            p.engine == Engine::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), m_name);
        if (p.engine == Engine::Sqlite) {
            db.setDatabaseName(p.file);
            // Waits, as the program's own connections do, while a workstation writes.
            db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000")
                                          : QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        } else {
            db.setHostName(p.host);
            if (p.port > 0)
                db.setPort(p.port);
            db.setDatabaseName(p.database);
            db.setUserName(p.user);
            db.setPassword(p.password);
            db.setConnectOptions(connectTimeoutOptions(Engine::Postgres));
        }
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError();
    }
    // Any QSqlQuery on the connection must be gone before this runs. Callers get that by declaring
    // the query after the RawConnection, since locals are destroyed in reverse order.
    ~RawConnection()
    {
        {
            // The handle lives in a block of its own because removeDatabase wants no copy of the
            // connection left in use; the false keeps database() from opening a closed one again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool open() const { return m_open; }
    QSqlError error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QSqlError m_error;
};

QLabel* wrapped(const QString& text, QWidget* parent, const char* name)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

// The phonebook entry chosen in the list, not what may have been typed over it since.
QString chosenEntry(const QComboBox* list)
{
    return list->currentIndex() >= 0 ? list->itemText(list->currentIndex()) : QString();
}

}  // namespace

// A per-user folder whose path Qt builds from the application's own names. It may not exist until
// programDatabases creates it.
QString frmWizard::localFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Builds all three steps at once and shows the first. The radio buttons get their start values
// before their signals are connected, so the slots do not run for them; what the slots would have
// set, such as the disabled server box, is set by hand towards the end.
frmWizard::frmWizard(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWizard"));
    setWindowTitle(QStringLiteral("Tilkoblingsveiviser for VYRA"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Step = new QLabel(QStringLiteral("1"), this);
    Step->setObjectName(QStringLiteral("Step"));
    Step->setAlignment(Qt::AlignCenter);
    Step->setFixedSize(40, 40);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(16.5);
    f.setBold(true);
    Step->setFont(f);
    Step->setStyleSheet(QStringLiteral("QLabel { background: #2e8b3a; color: white; border-radius: 20px; }"));

    const char* captions[3] = {"Server", "Autentisering", "Database"};
    for (int i = 0; i < 3; ++i) {
        FrmStep[i] = new QGroupBox(QString::fromUtf8(captions[i]), this);
        FrmStep[i]->setObjectName(QStringLiteral("FrmStep%1").arg(i + 1));
        FrmStep[i]->setFlat(true);
    }

    // Step 1: where the database lies, and a dial-up connection to reach it.
    auto* g1 = new QVBoxLayout(FrmStep[0]);
    g1->addWidget(wrapped(QStringLiteral("Velkommen til tilkoblingsveiviseren. Denne veiviseren vil hjelpe deg til å "
                                         "koble til en VYRA database."),
                          FrmStep[0], "Label1"));
    optSQLite = new QRadioButton(QStringLiteral("Lokal VYRA database på denne maskinen (SQLite)"), FrmStep[0]);
    optSQLite->setObjectName(QStringLiteral("optSQLite"));
    optSQLite->setChecked(true);
    optPostgres = new QRadioButton(QStringLiteral("VYRA database på en PostgreSQL server"), FrmStep[0]);
    optPostgres->setObjectName(QStringLiteral("optPostgres"));
    g1->addWidget(optSQLite);
    g1->addWidget(optPostgres);
    g1->addWidget(wrapped(QStringLiteral("Dersom du har problemer med å koble til en PostgreSQL server, kan det være at "
                                         "nettverkstilkoblingen må tilpasses til ditt nettverk med:"),
                          FrmStep[0], "Label5"));
    Label6 = new QLabel(QStringLiteral("<a href=\"#\" style=\"color: blue;\">SQL Klient oppsett</a>"), FrmStep[0]);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setCursor(Qt::PointingHandCursor);
    g1->addWidget(Label6);
    g1->addWidget(wrapped(QStringLiteral("Bruk følgende oppringte nettverkstilkobling:"), FrmStep[0], "Label9"));
    auto* dialRow = new QHBoxLayout;
    dialRow->addWidget(wrapped(QStringLiteral("Tilkobling:"), FrmStep[0], "Label12"));
    DialupCombo = new QComboBox(FrmStep[0]);
    DialupCombo->setObjectName(QStringLiteral("DialupCombo"));
    DialupCombo->setEditable(true);
    // A typed name is not an entry of the phonebook: Enter must not add it, nor dial it.
    DialupCombo->setInsertPolicy(QComboBox::NoInsert);
    dialRow->addWidget(DialupCombo, 1);
    CheckAutoDial = new QCheckBox(QStringLiteral("Koble til automatisk"), FrmStep[0]);
    CheckAutoDial->setObjectName(QStringLiteral("CheckAutoDial"));
    dialRow->addWidget(CheckAutoDial);
    g1->addLayout(dialRow);
    g1->addWidget(wrapped(QStringLiteral("Hvilken PostgreSQL server ønsker du å koble til?"), FrmStep[0], "Label3"));
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(wrapped(QStringLiteral("Server:"), FrmStep[0], "Label2"));
    ServerCombo = new QComboBox(FrmStep[0]);
    ServerCombo->setObjectName(QStringLiteral("ServerCombo"));
    ServerCombo->setEditable(true);
    serverRow->addWidget(ServerCombo, 1);
    g1->addLayout(serverRow);

    // Step 2: how the server knows the user.
    auto* g2 = new QGridLayout(FrmStep[1]);
    // A PostgreSQL server as Debian sets it up asks the network for a user name and a password, so
    // that is what the step starts with, for the login of this machine's user; the system login
    // works only where the server is set up to take it.
    g2->addWidget(wrapped(QStringLiteral("Hvordan skal PostgreSQL serveren bekrefte din identitet?"), FrmStep[1], "Label4"),
                  0, 0, 1, 2);
    IntegreatedSequrity =
        new QRadioButton(QStringLiteral("Med min innlogging på denne maskinen (peer eller GSS, uten passord)"), FrmStep[1]);
    IntegreatedSequrity->setObjectName(QStringLiteral("IntegreatedSequrity"));
    Option2 = new QRadioButton(QStringLiteral("Med følgene brukernavn og passord"), FrmStep[1]);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setChecked(true);
    lblbruker = wrapped(QStringLiteral("Brukernavn:"), FrmStep[1], "lblbruker");
    lblpassord = wrapped(QStringLiteral("Passord:"), FrmStep[1], "lblpassord");
    Username = new QLineEdit(systemUserName(), FrmStep[1]);
    Username->setObjectName(QStringLiteral("Username"));
    Password = new QLineEdit(FrmStep[1]);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    g2->addWidget(IntegreatedSequrity, 1, 0, 1, 2);
    g2->addWidget(wrapped(QStringLiteral("Innloggingen på denne maskinen virker bare der serveren er satt opp for den: "
                                         "peer når serveren kjører på denne maskinen, GSS (Kerberos) i et domene."),
                          FrmStep[1], "Label13"),
                  2, 0, 1, 2);
    g2->addWidget(Option2, 3, 0, 1, 2);
    g2->addWidget(lblbruker, 4, 0);
    g2->addWidget(Username, 4, 1);
    g2->addWidget(lblpassord, 5, 0);
    g2->addWidget(Password, 5, 1);
    CheckHuskPassord = new QCheckBox(QStringLiteral("Husk passordet i nøkkelringen på denne maskinen"), FrmStep[1]);
    CheckHuskPassord->setObjectName(QStringLiteral("CheckHuskPassord"));
    g2->addWidget(CheckHuskPassord, 6, 0, 1, 2);
    g2->addWidget(wrapped(QStringLiteral("Uten haken spør VYRA etter passordet ved hver start, så ingen andre som bruker "
                                         "denne maskinen kan åpne VYRA som deg. Hak bare av for en innlogging som er "
                                         "maskinens egen."),
                          FrmStep[1], "Label14"),
                  7, 0, 1, 2);
    g2->setRowStretch(8, 1);

    // Step 3: language and database.
    auto* g3 = new QGridLayout(FrmStep[2]);
    g3->addWidget(wrapped(QStringLiteral("Hvilket språks dato oppsett ønsker du å benytte?"), FrmStep[2], "Label11"), 0,
                  0, 1, 2);
    g3->addWidget(wrapped(QStringLiteral("Språk:"), FrmStep[2], "Label10"), 1, 0);
    LanguageCombo = new QComboBox(FrmStep[2]);
    LanguageCombo->setObjectName(QStringLiteral("LanguageCombo"));
    g3->addWidget(LanguageCombo, 1, 1);
    g3->addWidget(wrapped(QStringLiteral("Hvilken database ønsker du å benytte?"), FrmStep[2], "Label7"), 2, 0, 1, 2);
    g3->addWidget(wrapped(QStringLiteral("Database:"), FrmStep[2], "Label8"), 3, 0);
    DatabaseCombo = new QComboBox(FrmStep[2]);
    DatabaseCombo->setObjectName(QStringLiteral("DatabaseCombo"));
    g3->addWidget(DatabaseCombo, 3, 1);
    g3->setRowStretch(4, 1);

    Tilbake = new QPushButton(QStringLiteral("< Tilbake"), this);
    Tilbake->setObjectName(QStringLiteral("Tilbake"));
    Tilbake->setEnabled(false);
    Neste = new QPushButton(QStringLiteral("Neste >"), this);
    Neste->setObjectName(QStringLiteral("Neste"));
    Avbryt = new QPushButton(QStringLiteral("Avbryt"), this);
    Avbryt->setObjectName(QStringLiteral("Avbryt"));
    for (QPushButton* b : {Tilbake, Neste, Avbryt})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(Step, 0, Qt::AlignTop);
    auto* stack = new QVBoxLayout;
    for (QGroupBox* g : FrmStep) {
        g->setMinimumSize(460, 330);
        stack->addWidget(g);
    }
    top->addLayout(stack, 1);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Tilbake);
    buttons->addWidget(Neste);
    buttons->addWidget(Avbryt);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(line);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize);

    connect(Neste, &QPushButton::clicked, this, &frmWizard::on_Neste_clicked);
    connect(Tilbake, &QPushButton::clicked, this, &frmWizard::on_Tilbake_clicked);
    connect(Avbryt, &QPushButton::clicked, this, &QDialog::reject);
    connect(DialupCombo, &QComboBox::activated, this, &frmWizard::on_DialupCombo_activated);
    connect(DatabaseCombo, &QComboBox::currentIndexChanged, this, &frmWizard::on_DatabaseCombo_currentIndexChanged);
    connect(Label6, &QLabel::linkActivated, this, &frmWizard::on_Label6_clicked);
    // Only an entirely empty server name holds Neste back here; a name of blanks passes and is
    // caught by the trimmed test in on_Neste_clicked.
    auto enableNext = [this] { Neste->setEnabled(local() || !ServerCombo->currentText().isEmpty()); };
    connect(ServerCombo, &QComboBox::editTextChanged, this, enableNext);
    connect(optSQLite, &QRadioButton::toggled, this, [this, enableNext] {
        ServerCombo->setEnabled(!local());
        enableNext();
    });
    connect(IntegreatedSequrity, &QRadioButton::toggled, this, &frmWizard::authenticationChanged);
    // The box follows the login name only when it turns into or away from this machine's own
    // account; what the user ticked stays otherwise.
    auto followLogin = [this] {
        // With the account ola, going from ola to ol turns own false and unticks the box, ol to
        // olx changes nothing, and ola typed again ticks it.
        const bool own = Username->text().trimmed() == systemUserName();
        if (own != m_ownLogin)
            CheckHuskPassord->setChecked(own);
        m_ownLogin = own;
    };
    connect(Username, &QLineEdit::textChanged, this, followLogin);
    m_ownLogin = Username->text().trimmed() == systemUserName();
    CheckHuskPassord->setChecked(m_ownLogin);

    ServerCombo->addItem(QStringLiteral("localhost"));
    // The first item added to an empty combo box becomes the current one. Taking that back leaves
    // it to the user to name the server.
    ServerCombo->setCurrentIndex(-1);
    ServerCombo->setEnabled(false);
    const QStringList entries = m_dialer.entries();
    for (int i = 0; i < entries.size(); ++i)
        DialupCombo->addItem(entries[i], i);
    // Nothing may stand chosen from the start, or connectAndList would dial the first entry
    // without being asked.
    DialupCombo->setCurrentIndex(-1);
    // A local file needs no server name, so the first step can go on at once.
    Neste->setEnabled(true);
    showStep(1);
}

// Read from the radio button each time. That button is hidden outside step 1, so the answer holds
// from the listing of the databases to the saving.
bool frmWizard::local() const
{
    return optSQLite->isChecked();
}

QString frmWizard::serverText() const
{
    return ServerCombo->currentText().trimmed();
}

QString frmWizard::serverName() const
{
    return local() ? QSysInfo::machineHostName().toUpper() : serverText().toUpper();
}

// Leads to the postgres database, which a PostgreSQL server normally has from its setup and which
// serves to ask about the others; callers put in another name to reach a firm's. With the system
// login, user and password stay empty. It does not look at local(), so it gives server parameters
// in either case.
DbParams frmWizard::serverParams() const
{
    DbParams p;
    p.engine = Engine::Postgres;
    setServer(p, serverText());
    p.database = QStringLiteral("postgres");
    if (Option2->isChecked()) {
        p.user = Username->text();
        p.password = Password->text();
    }
    return p;
}

// n runs from 1 to 3 while the boxes count from 0: 2 shows FrmStep[1] and hides the others. The
// buttons are left to the caller.
void frmWizard::showStep(int n)
{
    m_step = n;
    Step->setText(QString::number(n));
    for (int i = 0; i < 3; ++i)
        FrmStep[i]->setVisible(i == n - 1);
}

// Disabled fields keep what is in them, the tick for keeping the password too, so code that reads
// them must check the kind of login as well.
void frmWizard::authenticationChanged()
{
    const bool own = Option2->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(lblbruker), static_cast<QWidget*>(lblpassord),
                       static_cast<QWidget*>(Username), static_cast<QWidget*>(Password),
                       static_cast<QWidget*>(CheckHuskPassord)})
        w->setEnabled(own);
}

void frmWizard::on_Label6_clicked()
{
    if (!app().processes->startDetached(QStringLiteral("nm-connection-editor"), {}))
        msgBox(QStringLiteral("Start av 'SQL Klient oppsett' feilet!"), MsgButtons::Ok, MsgIcon::Critical);
}

// Tries the entry the user picked and hangs up again if it was this call that dialled. It is
// connected to activated, which only the user sets off, so taking the choice back after a failure
// does not call it again.
void frmWizard::on_DialupCombo_activated(int index)
{
    if (index < 0)
        return;
    const QString entry = DialupCombo->itemText(index);
    bool dialled = false;
    if (!m_dialer.isConnected(entry)) {
        Wait::Msg(QStringLiteral("Prøver tilkobling: ") + entry);
        m_dialer.dial(entry);
        Wait::RemoveMessage();
        // The line itself is asked whether it is up, not the return value of dial. A failure
        // clears the choice, so connectAndList will not dial the same entry once more.
        if (!m_dialer.isConnected(entry)) {
            msgBox(QStringLiteral("Tilkobling feilet.\r\nFeilkode: %1").arg(m_dialer.errorCode()), MsgButtons::Ok,
                   MsgIcon::Critical);
            DialupCombo->setCurrentIndex(-1);
            return;
        }
        dialled = true;
    }
    // Clearing an editable combo box empties its text as well, and adding localhost makes that the
    // text; what the user typed is therefore kept aside and put back.
    const QString typed = ServerCombo->currentText();
    ServerCombo->clear();
    ServerCombo->addItem(QStringLiteral("localhost"));
    ServerCombo->setEditText(typed);
    hangUpIfDialled(dialled);
}

// Cuts only a connection the wizard itself made; one that was up before stays up. The entry is
// read from the combo box again, so the choice must not change between dialling and this call.
void frmWizard::hangUpIfDialled(bool dialled)
{
    if (dialled)
        m_dialer.hangUp(chosenEntry(DialupCombo));
}

// From step 1 a local database goes straight to the listing and a server to step 2; from step 2
// the listing follows; step 3 saves and accepts. connectAndList decides by itself whether step 3
// is shown, so m_step must be read anew after it.
void frmWizard::on_Neste_clicked()
{
    if (m_step == 1) {
        if (!local() && serverText().isEmpty()) {
            msgBox(QStringLiteral("Vennligst oppgi servernavn!"), MsgButtons::Ok, MsgIcon::Information);
            return;
        }
        if (local()) {
            connectAndList();
            // Still on the first step after a "No" to a new database: nothing to go back to.
            Tilbake->setEnabled(m_step > 1);
        } else {
            Tilbake->setEnabled(true);
            showStep(2);
        }
        return;
    }
    if (m_step == 2) {
        connectAndList();
        return;
    }
    // mayUseChosenDatabase stands last because it connects to the server, which is wasted while no
    // real database is chosen.
    if (DatabaseCombo->currentIndex() >= 0 && DatabaseCombo->currentText() != newEntry && mayUseChosenDatabase()) {
        SaveAndConnect();
        accept();
    }
}

// Opens the chosen database through the program's own Db and takes an empty problem text for a
// yes. Anything else is shown and the wizard stays on step 3, where another database can be
// chosen.
bool frmWizard::mayUseChosenDatabase()
{
    // A local file is the user's own; on a server the login must be one of the firm's.
    if (local())
        return true;
    WaitCursor busy;
    DbParams p = serverParams();
    p.database = DatabaseCombo->currentText();
    Wait::Msg(QStringLiteral("Kobler til %1!").arg(serverName()));
    DbError why;
    const std::unique_ptr<Db> db = Db::open(p, why);
    const QString problem = !db ? QStringLiteral("Greide ikke å Koble til VYRA Basen!\r\n") + why.text.trimmed()
                                : firmAccessProblem(*db);
    Wait::RemoveMessage();
    if (problem.isEmpty())
        return true;
    msgBox(problem, MsgButtons::Ok, MsgIcon::Critical);
    return false;
}

void frmWizard::on_Tilbake_clicked()
{
    if (m_step == 3) {
        // Step 3 changed the caption and may have left the button disabled for want of a chosen
        // database; the earlier steps need it back as it was.
        Neste->setText(QStringLiteral("Neste >"));
        Neste->setEnabled(true);
    }
    // A local file has no authentication step.
    const int back = m_step == 3 && local() ? 1 : m_step - 1;
    // Step 3 goes to 1 for a local file and to 2 for a server, and step 2 goes to 1. There is
    // nothing before step 1, so the button is off there.
    if (back == 1)
        Tilbake->setEnabled(false);
    if (m_step > 1)
        showStep(back);
}

// Returns full paths for local files and names for server databases. A refusal is given through
// errorNumber, which is written only then, so the caller must start it at 0. An empty list with
// neither errorNumber nor tooOld set means that nothing was found.
QStringList frmWizard::programDatabases(QString* error, int* errorNumber, bool* tooOld)
{
    QStringList found;
    *tooOld = false;
    if (local()) {
        const QString folder = localFolder();
        QDir().mkpath(folder);
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
        for (const QString& f : files) {
            DbParams p;
            p.engine = Engine::Sqlite;
            p.file = QDir(folder).filePath(f);
            // Opened read-only, so that looking through the files does not change them. One that
            // will not open is passed over.
            RawConnection c(p, true);
            if (!c.open())
                continue;
            // SQLite reads a file only when it is first queried, so a file that is no database
            // fails at the query and is left out. One with tables but without joxidtbl gives 0 and
            // is left out too.
            QSqlQuery q(c.db());
            // An empty file is offered too: the start asks before it makes the program's tables in it.
            if (q.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND lower(name) = "
                                      "'joxidtbl') OR NOT EXISTS (SELECT 1 FROM sqlite_master)"))
                && q.next() && q.value(0).toBool())
                found << p.file;
        }
        return found;
    }
    // A server that refuses is told with its own number, or -1 where it gives none.
    const auto refused = [error, errorNumber](const QSqlError& e) {
        // PostgreSQL's error codes may hold letters: 42501 stays a number, while 28P01 does not
        // convert and becomes -1. A 0 also becomes -1, because the caller reads 0 as no error.
        bool ok = false;
        *errorNumber = e.nativeErrorCode().toInt(&ok);
        if (!ok || *errorNumber == 0)
            *errorNumber = -1;
        *error = serverRefusalText(e);
    };
    const DbParams server = serverParams();
    RawConnection c(server);
    if (!c.open()) {
        refused(c.error());
        return found;
    }
    QSqlQuery q(c.db());
    // The number holds the major version in front of four digits: 110022 divided by 10000 gives 11
    // and is too old, 120004 gives 12 and passes. If the question itself fails, the listing goes
    // on.
    if (q.exec(QStringLiteral("SHOW server_version_num")) && q.next() && q.value(0).toInt() / 10000 < 12) {
        *tooOld = true;
        return found;
    }
    QStringList names;
    // By oid: a database dropped meanwhile by another workstation gives no privilege rather than
    // failing the whole list, and a list that fails is said, not taken for a server without firms.
    if (!q.exec(QStringLiteral("SELECT datname FROM pg_database WHERE NOT datistemplate AND datallowconn "
                               "AND datname <> 'postgres' AND has_database_privilege(oid, 'CONNECT') ORDER BY oid"))) {
        refused(q.lastError());
        return found;
    }
    while (q.next())
        names << q.value(0).toString();
    for (const QString& name : names) {
        // A PostgreSQL connection sees the tables of one database only, so each name gets a
        // connection of its own with the same login. One that cannot be opened is left out without
        // a message.
        DbParams p = server;
        p.database = name;
        RawConnection d(p);
        if (!d.open())
            continue;
        // The marker is looked for among ordinary tables only, but views, materialized views,
        // partitioned tables and foreign tables also count as content: a schema holding a single
        // view is not empty, and its database is not offered as a new one.
        QSqlQuery t(d.db());
        // The catalogue, not information_schema: that hides the tables of a database the login may
        // not read, and a firm's database must be found as such before the login hears it has no access.
        // The marker counts wherever the program's statements will find it on the login's search path
        // (a login with a schema of its own finds the firm's in public). A database without any
        // table where the program's would go, made by hand for this login, is offered too: the start
        // asks before it makes the program's tables in it.
        if (t.exec(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace "
                                  "WHERE c.relkind = 'r' AND c.relname = 'joxidtbl' AND s.nspname = ANY (current_schemas(false))) "
                                  "OR (SELECT has_schema_privilege(program.name, 'CREATE') AND NOT EXISTS (SELECT 1 FROM "
                                  "pg_class c JOIN pg_namespace s ON s.oid = c.relnamespace WHERE s.nspname = program.name "
                                  "AND c.relkind IN ('r', 'v', 'p', 'm', 'f')) FROM (%1) program)")
                       .arg(DialectPostgres::programSchemaSql()))
            && t.next() && t.value(0).toBool())
            found << name;
    }
    return found;
}

// Dials if needed, fills the database and language lists and chooses the way on: step 3 when
// something was found, otherwise the offer to make a database. Each way out passes
// hangUpIfDialled, and a new return must do the same. On a refusal or a No the step stays as it
// is, so the user can try again.
void frmWizard::connectAndList()
{
    WaitCursor busy;
    bool dialled = false;
    const QString entry = chosenEntry(DialupCombo);
    if (!entry.isEmpty() && !m_dialer.isConnected(entry)) {
        Wait::Msg(QStringLiteral("Kobler til ") + entry);
        dialled = m_dialer.dial(entry);
        Wait::RemoveMessage();
    }

    const QString s = serverName();
    Wait::Msg(QStringLiteral("Kobler til %1!").arg(s));
    QString error;
    int errorNumber = 0;
    bool tooOld = false;
    // With signals on, the emptied list could call the slot with -1 and disable Neste, and after a
    // refused login the user could not press it again.
    DatabaseCombo->blockSignals(true);
    DatabaseCombo->clear();
    DatabaseCombo->blockSignals(false);
    const QStringList databases = programDatabases(&error, &errorNumber, &tooOld);
    if (errorNumber != 0 || tooOld)
        Wait::RemoveMessage();
    if (errorNumber != 0) {
        dialError().number = errorNumber;
        dialError().text = error;
        // The server's text goes in last, so a percent sign with a digit in it is not taken for a
        // place to fill.
        msgBox(QStringLiteral("Tilkobling feilet!\r\nFeil nummer %1: \r\n  %2").arg(errorNumber).arg(error),
               MsgButtons::Ok, MsgIcon::Information);
        hangUpIfDialled(dialled);
        return;
    }
    if (tooOld) {
        msgBox(QStringLiteral("VYRA kan kun koble til 'PostgreSQL 12' og nyere!"), MsgButtons::Ok, MsgIcon::Information);
        hangUpIfDialled(dialled);
        return;
    }
    // Blocked again, as the first item added becomes current and would run the slot in the middle
    // of the filling. A local file is shown without its last ending, a.b.db as a.b, and keeps its
    // full path as item data.
    DatabaseCombo->blockSignals(true);
    for (const QString& d : databases)
        DatabaseCombo->addItem(local() ? QFileInfo(d).completeBaseName() : d, d);
    DatabaseCombo->blockSignals(false);

    LanguageCombo->clear();
    m_languages = {{QStringLiteral("Norsk"), 0}};
    for (const Language& l : m_languages)
        LanguageCombo->addItem(l.name, l.id);
    // Where there is nothing to choose between, it is chosen.
    LanguageCombo->setCurrentIndex(LanguageCombo->count() == 1 ? 0 : -1);

    if (DatabaseCombo->count() > 0) {
        // Counted before newEntry joins the list: one database still counts as one and is
        // preselected, while two leave the choice open and Neste disabled.
        const int found = DatabaseCombo->count();
        DatabaseCombo->blockSignals(true);
        // A new database is offered only to a login that may make one.
        if (mayCreateDatabases())
            DatabaseCombo->addItem(newEntry, QString());
        DatabaseCombo->setCurrentIndex(found == 1 ? 0 : -1);
        DatabaseCombo->blockSignals(false);
        Wait::RemoveMessage();
        Neste->setEnabled(found == 1);
        hangUpIfDialled(dialled);
        Neste->setText(QStringLiteral("Fullfør"));
        showStep(3);
        return;
    }
    Wait::RemoveMessage();
    // A local database is a file in a folder, not a database on a server.
    const QString none = local() ? QStringLiteral("Det finnes ingen VYRA database i mappen %1!\r\n\r\nØnsker du å opprette "
                                                  "en ny VYRA database i mappen %1?")
                                       .arg(QDir::toNativeSeparators(localFolder()))
                                 : QStringLiteral("Det finnes ingen VYRA database på serveren %1!\r\n\r\nØnsker du å "
                                                  "opprette en ny VYRA database på %1?")
                                       .arg(s);
    if (msgBox(none, MsgButtons::YesNo, MsgIcon::Question)
        == MsgResult::Yes) {
        bool ok = false;
        const QString name =
            inputBox(QStringLiteral("Vennlig oppgi databasenavn:"), QStringLiteral("Ny VYRA Database"), QStringLiteral("VYRA"), &ok);
        if (ok && !name.isEmpty()) {
            const int index = createDatabase(name, true);
            if (index >= 0) {
                DatabaseCombo->blockSignals(true);
                // SaveAndConnect reads the current line of the list, so the new database must be
                // chosen first. Step 3 is not shown on this way.
                DatabaseCombo->setCurrentIndex(index);
                DatabaseCombo->blockSignals(false);
                SaveAndConnect();
                hangUpIfDialled(dialled);
                accept();
                return;
            }
        }
    }
    hangUpIfDialled(dialled);
}

// For a local database write access to the folder counts, for a server the role's right to make
// databases or its being a superuser. A connection or query that fails counts as a no.
bool frmWizard::mayCreateDatabases()
{
    if (local())
        return QFileInfo(localFolder()).isWritable();
    RawConnection c(serverParams());
    if (!c.open())
        return false;
    QSqlQuery q(c.db());
    return q.exec(QStringLiteral("SELECT rolcreatedb OR rolsuper FROM pg_roles WHERE rolname = current_user")) && q.next()
        && q.value(0).toBool();
}

// Returns the new line's index in DatabaseCombo, or -1 when nothing was made. Selecting the line
// is left to the caller: connectAndList does it with signals blocked, the combo box's slot with
// signals on.
int frmWizard::createDatabase(const QString& name, bool fromStep2)
{
    DatabaseServer server;
    server.engine = local() ? Engine::Sqlite : Engine::Postgres;
    server.folder = localFolder();
    server.server = serverParams();
    DbParams created;
    if (!CreateSQLDB(server, fromStep2 ? serverName() : serverText(), name, &created,
                     SchemaWait{&Wait::Msg, &Wait::RemoveMessage}))
        return -1;
    const QString tag = local() ? created.file : created.database;
    DatabaseCombo->blockSignals(true);
    DatabaseCombo->addItem(name, tag);
    DatabaseCombo->blockSignals(false);
    return DatabaseCombo->count() - 1;
}

// Neste may be pressed only with a real database chosen. newEntry is a request, not a choice: the
// selection is taken off it at once and comes back only on a database that has been made.
void frmWizard::on_DatabaseCombo_currentIndexChanged(int index)
{
    if (index < 0) {
        Neste->setEnabled(false);
        return;
    }
    if (DatabaseCombo->itemText(index) != newEntry) {
        Neste->setEnabled(true);
        return;
    }
    // Signals are blocked because setting -1 would call this slot from within itself, so Neste is
    // disabled here instead.
    auto clearSelection = [this] {
        DatabaseCombo->blockSignals(true);
        DatabaseCombo->setCurrentIndex(-1);
        DatabaseCombo->blockSignals(false);
        Neste->setEnabled(false);
    };
    if (!mayCreateDatabases()) {
        msgBox(QStringLiteral("Du har ikke rettigheter til å opprette databaser på denne serveren!"), MsgButtons::Ok,
               MsgIcon::Information);
        clearSelection();
        return;
    }
    WaitCursor busy;
    // Done before the questions, so a No, a cancelled name or a failure simply returns with
    // nothing chosen.
    clearSelection();
    const QString server = local() ? serverName() : serverText();
    const QString where = local() ? QStringLiteral("i mappen ") + QDir::toNativeSeparators(localFolder())
                                  : QStringLiteral("på ") + server;
    if (msgBox(QStringLiteral("Ønsker du å opprette en ny VYRA database %1?").arg(where), MsgButtons::YesNo,
               MsgIcon::Question)
        != MsgResult::Yes)
        return;
    bool ok = false;
    const QString name =
        inputBox(QStringLiteral("Vennlig oppgi databasenavn:"), QStringLiteral("Ny VYRA Database"), QStringLiteral("VYRA"), &ok);
    if (!ok || name.isEmpty())
        return;
    // A failure has been told, with its reason, by the making itself: once is enough.
    const int created = createDatabase(name, false);
    // Signals are on here: the slot runs once more for the new line, finds a real name and enables
    // Neste.
    if (created >= 0)
        DatabaseCombo->setCurrentIndex(created);
}

QString frmWizard::FindLanguage(int id) const
{
    for (const Language& l : m_languages)
        if (l.id == id)
            return l.name;
    return {};
}

// Takes the answers from the widgets into app().connection and adds them to the stored
// connections. A database line must be current. Failing to write the settings or to keep the
// password is told to the user but does not stop the wizard from finishing.
void frmWizard::SaveAndConnect()
{
    ConnectionSettings& c = app().connection;
    const int index = DatabaseCombo->currentIndex();
    c.engine = local() ? Engine::Sqlite : Engine::Postgres;
    if (local()) {
        c.File = DatabaseCombo->itemData(index).toString();
        c.Server = QSysInfo::machineHostName();
    } else {
        c.File.clear();
        c.Server = serverText();
    }
    c.Database = DatabaseCombo->itemText(index);
    // A local file counts as an integrated login, so no user name or password is taken from step
    // 2, which a local file skips.
    c.IntegratedLogin = local() || IntegreatedSequrity->isChecked();
    if (!c.IntegratedLogin) {
        c.UserName = Username->text();
        c.Password = Password->text();
    }
    c.DialEntry = chosenEntry(DialupCombo);
    // Dialling at start needs an entry to dial.
    c.AutoDial = CheckAutoDial->isChecked() && !c.DialEntry.isEmpty();
    // An id that FindLanguage does not know, or no choice at all, gives an empty name. The running
    // connection then falls back to Norsk, while appendStoredConnection is handed the name as it
    // was found.
    const QString language =
        LanguageCombo->currentIndex() >= 0 ? FindLanguage(LanguageCombo->currentData().toInt()) : QString();
    c.Language = language.isEmpty() ? QStringLiteral("Norsk") : language;
    // The tick can remain on a disabled box, so the kind of login is asked as well.
    const bool keep = !c.IntegratedLogin && CheckHuskPassord->isChecked();
    SecretStored kept = SecretStored::NoStore;
    appendStoredConnection(c, language, keep, &kept);
    // The connection works for this run either way; without the file the wizard returns at the next start.
    if (!app().settings->sync())
        msgBox(settingsNotWrittenText(*app().settings, QStringLiteral("tilkoblingen")), MsgButtons::Ok,
               MsgIcon::Warning);
    // Only a password the user asked to keep and did not get kept is news to him.
    if (!keep || c.Password.isEmpty() || kept == SecretStored::Kept)
        return;
    // Kept has returned above, so what is left is a keyring that was not opened or none that
    // answers.
    msgBox(kept == SecretStored::Declined
               ? QStringLiteral("Nøkkelringen ble ikke åpnet, så passordet er ikke lagret: VYRA spør etter det ved hver "
                                "start.")
               : QStringLiteral("Ingen nøkkelring svarer på denne maskinen, så passordet er ikke lagret: VYRA spør etter "
                                "det ved hver start."),
           MsgButtons::Ok, MsgIcon::Information);
}

}  // namespace vyra
