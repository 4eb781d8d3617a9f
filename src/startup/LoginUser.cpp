#include "startup/LoginUser.h"

#include "core/AppState.h"
#include "core/Login.h"
#include "core/Rights.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "startup/frmLogin.h"

namespace vyra {

const QStringList& firstUserRights()
{
    static const QStringList columns = [] {
        QStringList r;
        for (const RightInfo& info : rightsTable())
            if (info.firstUser)
                r << QString::fromUtf8(info.column);
        return r;
    }();
    return columns;
}

namespace {

// Inserts the first user, the first customer and the first firm; the new person's ID, or 0.
int createFirstUser(const QString& userName)
{
    msgBox(QStringLiteral("Du er første bruker, og blir lagt inn med viktige rettigheter!"));
    const QStringList rights = firstUserRights();
    QStringList ones;
    for (int i = 0; i < rights.size(); ++i)
        ones << QStringLiteral("1");
    const QString insert = QStringLiteral("INSERT INTO Person (PersonType, Navn, LoginNavn, %1, BrukPassord, Passord) "
                                          "VALUES ('B', ?, ?, %2, 0, '')")
                               .arg(rights.join(QStringLiteral(", ")), ones.join(QStringLiteral(", ")));
    const qint64 id = app().db().insertAndGetId(insert, {userName, userName});
    if (id <= 0) {
        msgBox(QStringLiteral("Feil ved opprettelse av første bruker!"));
        return 0;
    }
    app().login.AktivBrukerID = static_cast<int>(id);
    HentRettigheter(static_cast<int>(id));
    ExecuteSql(QStringLiteral("INSERT INTO Kunde (Opprettet_Av, Navn) VALUES (?, 'Ny Kunde')"), {userName},
               QStringLiteral("FrmKunde"), QStringLiteral("Lag første Kunde"));
    ExecuteSql(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('Nytt Firma')"), QStringLiteral("FrmKunde"),
               QStringLiteral("Lag første Firma"));
    return static_cast<int>(id);
}

}  // namespace

bool LoginUser(const QString& osUserName, const ModalRunner& runModal)
{
    AppState& a = app();
    a.login.AktivBrukerNavn = osUserName;
    auto dialog = [&] {
        frmLogin login;
        return runModal(login) == QDialog::Accepted;
    };
    if (osUserName.isEmpty())
        return dialog();

    // Whether any person exists, without counting a firm's contacts at every start.
    const bool ingenPersoner =
        !a.db().scalar(QStringLiteral("SELECT 1 FROM Person") + a.db().dialect().limitClause(1)).isValid();
    if (ingenPersoner && createFirstUser(osUserName) == 0)
        return false;

    QSqlQuery q = a.db().query(QStringLiteral("SELECT ID, Navn, Initsialer, BrukPassord FROM Person "
                                              "WHERE trim(LoginNavn) = ? COLLATE nb AND Slettet = 0 ORDER BY ID"),
                               {osUserName.trimmed()});
    int found = 0;
    int id = 0;
    QVariant name, initials, askPassword;
    while (q.next()) {
        ++found;
        id = q.value(0).toInt();
        name = q.value(1);
        initials = q.value(2);
        askPassword = q.value(3);
    }
    q.finish();
    bool needDialog = found == 0;
    if (found > 0) {
        if (found > 1)
            msgBox(QStringLiteral("Det er Dubletter av Login-Navn i Basen\r\nKontakt SystemAnsvarlige!"));
        a.login.AktivBrukerID = id;
        a.login.AktivBrukerNavn = name.toString();
        if (!initials.isNull())
            a.login.AktivBrukerInitialer = initials.toString();
        if (askPassword.isNull() || askPassword.toInt() == 0)
            LogLogin(a.login.AktivBrukerNavn, true);
        else
            needDialog = true;
    }
    if (needDialog && !dialog())
        return false;

    if (HentRettigheter(a.login.AktivBrukerID))
        return true;
    msgBox(QStringLiteral("Du har ingen rettigheter. Kontakt systemansvarlig!"), MsgButtons::Ok, MsgIcon::Critical);
    LogLogin(a.login.AktivBrukerNavn, false);
    return false;
}

}  // namespace vyra
