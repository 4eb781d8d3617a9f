/*
 * Asks for a login name and password and, when they fit the stored person, makes that person the
 * program's active user. OK leads to on_cmdOK_clicked, which looks the person up and either
 * compares the password or, for one who must have a password and has none, hands over to
 * choosePassword. That choice takes several presses of OK, so the first typing and the person it
 * belongs to are kept in members between them. m_attempts counts the tries across all of this and
 * ends the dialog when they are used up.
 */
#include "startup/frmLogin.h"

#include "core/AppState.h"
#include "core/Login.h"
#include "core/PasswordHash.h"
#include "core/db/Db.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vyra {

// The name goes in with a single arg, which does not look at its own result again, so a percent
// sign in a login name stays as it is.
QString noPasswordYetText(const QString& loginName)
{
    return QStringLiteral("Brukeren %1 har ikke fått passord ennå.\r\n\r\nBe systemansvarlig sette passordet "
                          "(System, fanen Rettigheter, eller Ansatte, Brukere av VYRA).")
        .arg(loginName);
}

frmLogin::frmLogin(const QString& boundName, int knownPerson, QWidget* parent)
    : QDialog(parent)
    , m_boundName(boundName.trimmed())
    , m_knownPerson(knownPerson)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("VYRA Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter counts only in the password box; Esc cancels through the dialog itself.
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Login Navn"), this), 0, 0);
    grid->addWidget(txtUserName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Passord"), this), 1, 0);
    grid->addWidget(txtPassword, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &frmLogin::on_cmdOK_clicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(txtPassword, &QLineEdit::returnPressed, cmdOK, &QPushButton::click);

    // Without a bound name the box starts with the name that last logged in, which
    // on_cmdOK_clicked stores on success. A bound name is shown read-only, and the login takes it
    // from m_boundName, not from the box.
    if (m_boundName.isEmpty()) {
        txtUserName->setText(app().settings->get(QStringLiteral("Login"), QStringLiteral("Navn")));
    } else {
        txtUserName->setText(m_boundName);
        txtUserName->setReadOnly(true);
    }
}

void frmLogin::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!txtUserName->text().isEmpty())
        txtPassword->setFocus();
}

void frmLogin::on_cmdOK_clicked()
{
    AppState& a = app();
    // Connected with a login of its own, the user is that login's person and no other.
    const QString name = m_boundName.isEmpty() ? txtUserName->text() : m_boundName;
    // Counted before anything is looked up, so an unknown name uses up a try just as a wrong
    // password does. Three presses are answered; the fourth makes m_attempts 4, is logged as
    // failed and rejects the dialog.
    if (++m_attempts > 3) {
        msgBox(QStringLiteral("Det kan bare forsøkes 3 ganger!\r\nKontakt Systemansvarlige"), MsgButtons::Ok,
               MsgIcon::Critical);
        LogLogin(name, false);
        reject();
        return;
    }
    const LoginPerson person = findLoginPerson(name);
    if (person.id == 0) {
        msgBox(QStringLiteral("Ingen Bruker med dette Navn, Prøv igjen!"), MsgButtons::Ok, MsgIcon::None, std::nullopt,
               QStringLiteral("Login"));
        txtUserName->setFocus();
        txtUserName->selectAll();
        return;
    }
    const int id = person.id;
    const QVariant stored = person.passord;
    // An empty password is none: the person asks for one that nobody has chosen yet.
    const bool mustChoose = person.brukPassord.toInt() == 1 && stored.toString().isEmpty();
    if (mustChoose && id != m_knownPerson) {
        // Whoever types another user's name must not choose that user's password.
        msgBox(noPasswordYetText(person.loginNavn), MsgButtons::Ok, MsgIcon::Information, std::nullopt,
               QStringLiteral("Login"));
        LogLogin(person.loginNavn, false);
        txtUserName->setFocus();
        txtUserName->selectAll();
        return;
    }
    // After a successful choice, stored still holds the empty text read before it, so the hash
    // replacement further down passes by and leaves the new password alone.
    if (mustChoose) {
        if (!choosePassword(id))
            return;
    } else if (!PasswordMatches(txtPassword->text(), stored)) {
        msgBox(QStringLiteral("Feil Passord, Prøv igjen!"), MsgButtons::Ok, MsgIcon::None, std::nullopt,
               QStringLiteral("Login"));
        LogLogin(person.loginNavn, false);
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    // A password still kept as typed is replaced by its hash now that it is known to be right.
    if (const QString plain = stored.toString(); !plain.isEmpty() && !IsPasswordHash(plain))
        a.db().exec(QStringLiteral("UPDATE Person SET Passord = ? WHERE ID = ? AND Passord = ?"),
                    {MakePasswordHash(txtPassword->text()), id, plain});
    // From here the login holds. The user id is set before HentRettigheter runs, and accept comes
    // last so that the caller finds everything in place.
    a.login.AktivBrukerID = id;
    if (!person.initialer.isNull())
        a.login.AktivBrukerInitialer = person.initialer.toString();
    if (m_boundName.isEmpty())
        a.settings->save(QStringLiteral("Login"), QStringLiteral("Navn"), name);
    LogLogin(person.loginNavn, true);
    HentRettigheter(id);
    accept();
}

// Returns true once the write has gone through without error. Earlier presses return false with a
// message and the dialog stays open: the first OK with a filled box keeps the typing, the second
// with the same text writes its hash.
bool frmLogin::choosePassword(int id)
{
    // The user himself, who must log in with a password but has none yet, chooses it now, typing
    // it twice; never an empty one.
    const QString typed = txtPassword->text();
    auto tell = [this](const QString& text) {
        msgBox(text, MsgButtons::Ok, MsgIcon::None, std::nullopt, QStringLiteral("Login"));
        txtPassword->clear();
        txtPassword->setFocus();
    };
    // A first typing made for another person must not be confirmed by this one, so a change of id
    // starts the choice over.
    if (m_newPasswordFor != id) {
        m_newPassword.clear();
        m_newPasswordFor = id;
    }
    // Choosing is no try at a password: only a second typing that differs counts as one.
    if (typed.isEmpty()) {
        m_newPassword.clear();
        // Takes back the count on_cmdOK_clicked made for this press: 1 goes back to 0, so being
        // asked for a new password costs no try.
        --m_attempts;
        tell(QStringLiteral("Du har ikke passord ennå. Skriv et nytt passord og trykk OK."));
        return false;
    }
    if (m_newPassword.isEmpty()) {
        m_newPassword = typed;
        --m_attempts;
        tell(QStringLiteral("Skriv det nye passordet en gang til og trykk OK."));
        return false;
    }
    if (typed != m_newPassword) {
        m_newPassword.clear();
        tell(QStringLiteral("Passordene er ikke like. Skriv et nytt passord og trykk OK."));
        return false;
    }
    m_newPassword.clear();
    // The condition on Passord lets the write touch only a row that is still without a password.
    if (DbError e = app().db().exec(QStringLiteral("UPDATE Person SET Passord = ? WHERE ID = ? AND "
                                                   "(Passord IS NULL OR Passord = '')"),
                                    {MakePasswordHash(typed), id})) {
        tell(e.text);
        return false;
    }
    return true;
}

}  // namespace vyra
