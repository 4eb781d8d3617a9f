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
#include <QSqlRecord>

namespace vyra {

frmLogin::frmLogin(const QString& boundName, QWidget* parent)
    : QDialog(parent)
    , m_boundName(boundName.trimmed())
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
    if (++m_attempts > 3) {
        msgBox(QStringLiteral("Det kan bare forsøkes 3 ganger!\r\nKontakt Systemansvarlige"), MsgButtons::Ok,
               MsgIcon::Critical);
        LogLogin(name, false);
        reject();
        return;
    }
    QSqlQuery q = a.db().query(QStringLiteral("SELECT * FROM Person WHERE Slettet = 0 AND trim(LoginNavn) = ? COLLATE nb "
                                              "ORDER BY ID"),
                               {name.trimmed()});
    if (!q.next()) {
        msgBox(QStringLiteral("Ingen Bruker med dette Navn, Prøv igjen!"), MsgButtons::Ok, MsgIcon::None, std::nullopt,
               QStringLiteral("Login"));
        txtUserName->setFocus();
        txtUserName->selectAll();
        return;
    }
    const QSqlRecord rec = q.record();
    auto field = [&](const char* column) {
        for (int i = 0; i < rec.count(); ++i)
            if (rec.fieldName(i).compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return q.value(i);
        return QVariant();
    };
    const int id = field("ID").toInt();
    const QVariant stored = field("Passord");
    const QVariant initials = field("Initsialer");
    const bool mustChoose = field("BrukPassord").toInt() == 1 && stored.isNull();
    q.finish();
    if (mustChoose) {
        if (!choosePassword(id))
            return;
    } else if (!PasswordMatches(txtPassword->text(), stored)) {
        msgBox(QStringLiteral("Feil Passord, Prøv igjen!"), MsgButtons::Ok, MsgIcon::None, std::nullopt,
               QStringLiteral("Login"));
        LogLogin(name, false);
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    // A password still kept as typed is replaced by its hash now that it is known to be right.
    if (const QString plain = stored.toString(); !plain.isEmpty() && !IsPasswordHash(plain))
        a.db().exec(QStringLiteral("UPDATE Person SET Passord = ? WHERE ID = ? AND Passord = ?"),
                    {MakePasswordHash(txtPassword->text()), id, plain});
    a.login.AktivBrukerID = id;
    if (!initials.isNull())
        a.login.AktivBrukerInitialer = initials.toString();
    if (m_boundName.isEmpty())
        a.settings->save(QStringLiteral("Login"), QStringLiteral("Navn"), name);
    LogLogin(name, true);
    HentRettigheter(id);
    accept();
}

bool frmLogin::choosePassword(int id)
{
    // A user who must log in with a password but has none yet (brought in by the legacy import)
    // chooses it now, typing it twice; never an empty one.
    const QString typed = txtPassword->text();
    auto tell = [this](const QString& text) {
        msgBox(text, MsgButtons::Ok, MsgIcon::None, std::nullopt, QStringLiteral("Login"));
        txtPassword->clear();
        txtPassword->setFocus();
    };
    if (m_newPasswordFor != id) {
        m_newPassword.clear();
        m_newPasswordFor = id;
    }
    // Choosing is no try at a password: only a second typing that differs counts as one.
    if (typed.isEmpty()) {
        m_newPassword.clear();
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
    if (DbError e = app().db().exec(QStringLiteral("UPDATE Person SET Passord = ? WHERE ID = ? AND Passord IS NULL"),
                                    {MakePasswordHash(typed), id})) {
        tell(e.text);
        return false;
    }
    return true;
}

}  // namespace vyra
