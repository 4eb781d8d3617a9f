#include "core/Login.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "startup/frmLogin.h"

#include <QSqlRecord>

#include <pwd.h>
#include <unistd.h>

namespace vyra {

const QStringList& rightsColumns()
{
    static const QStringList columns{
        QStringLiteral("KanseKunde"), QStringLiteral("KanEndreKunde"), QStringLiteral("Kanseperson"),
        QStringLiteral("KanEndrePerson"), QStringLiteral("KanseInstallatør"), QStringLiteral("KanEndreInstallatør"),
        QStringLiteral("KanseAnlegg"), QStringLiteral("KanEndreAnlegg"), QStringLiteral("KanseProdukt"),
        QStringLiteral("KanEndreProdukt"), QStringLiteral("KanseVaktliste"), QStringLiteral("KanEndreVaktliste"),
        QStringLiteral("KanseLeverandør"), QStringLiteral("KanEndreLeverandør"), QStringLiteral("KanseService"),
        QStringLiteral("KanEndreService"), QStringLiteral("KanSeVerdiliste"), QStringLiteral("KanEndreVerdiliste"),
        QStringLiteral("KanseLeveranse"), QStringLiteral("KanEndreLeveranse"),
        QStringLiteral("KanEndreAlarmoverføring"), QStringLiteral("KanSeAlarmoverføring"),
        QStringLiteral("KanSeMelding"), QStringLiteral("KanEndreMelding"), QStringLiteral("KanSeAdgangskort"),
        QStringLiteral("KanEndreAdgangskort"), QStringLiteral("Supervisor"), QStringLiteral("BrukPassord"),
        QStringLiteral("KanSedok"), QStringLiteral("KanEndredok"), QStringLiteral("KanGodkjenne"),
        QStringLiteral("kanfakturere"), QStringLiteral("KanBrukebegge"), QStringLiteral("kanservicekontrakt")};
    return columns;
}

QString systemUserName()
{
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).left(254);
    return qEnvironmentVariable("USER").left(254);
}

namespace {

// The rights the first user of a new database gets.
const QStringList& firstUserRights()
{
    static const QStringList columns{
        QStringLiteral("KanseKunde"), QStringLiteral("KanEndreKunde"), QStringLiteral("KansePerson"),
        QStringLiteral("KanEndrePerson"), QStringLiteral("KanSeInstallatør"), QStringLiteral("KanEndreInstallatør"),
        QStringLiteral("KanseAnlegg"), QStringLiteral("KanEndreAnlegg"), QStringLiteral("KanseProdukt"),
        QStringLiteral("KanEndreProdukt"), QStringLiteral("KanseVaktliste"), QStringLiteral("KanEndreVaktliste"),
        QStringLiteral("KanseLeverandør"), QStringLiteral("KanEndreLeverandør"), QStringLiteral("KanseService"),
        QStringLiteral("KanEndreService"), QStringLiteral("Supervisor")};
    return columns;
}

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

bool HentRettigheter(int id)
{
    AppState& a = app();
    QSqlQuery q = a.db().query(QStringLiteral("SELECT * FROM Person WHERE ID = ?"), {id});
    if (!q.next())
        return false;
    const QSqlRecord rec = q.record();
    auto value = [&](const QString& column) -> QVariant {
        for (int i = 0; i < rec.count(); ++i)
            if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
                return q.value(i);
        return {};
    };
    LoginState& login = a.login;
    if (value(QStringLiteral("PersonType")).toString() == QLatin1String("S"))
        login.AktivBrukerErTekniker = true;
    login.AktivBrukerNavn = value(QStringLiteral("Navn")).toString();
    login.LoginName = value(QStringLiteral("LoginNavn")).toString();
    for (const QString& column : rightsColumns()) {
        const QVariant v = value(column);
        login.setRight(column, !v.isNull() && v.toInt() == 1);
    }
    login.AktivBrukerID = id;
    return login.right(QStringLiteral("KanseKunde")) || login.right(QStringLiteral("Supervisor"))
        || login.right(QStringLiteral("KanBrukebegge"));
}

void LogLogin(const QString& userName, bool success)
{
    // The log column holds 30 characters; a longer name is cut rather than losing the row.
    DbError e;
    const qint64 id = app().db().insertAndGetId(QStringLiteral("INSERT INTO UserLog (Username, OK) VALUES (?, ?)"),
                                                {userName.left(30), success ? 1 : 0}, &e);
    if (!e && id > 0)
        app().login.BrukerloggID = static_cast<int>(id);
}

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

    if (a.db().scalar(QStringLiteral("SELECT count(*) FROM Person")).toInt() == 0 && createFirstUser(osUserName) == 0)
        return false;

    QSqlQuery q = a.db().query(QStringLiteral("SELECT ID, Navn, Initsialer, BrukPassord FROM Person "
                                              "WHERE LoginNavn = ? COLLATE nb AND Slettet = 0 ORDER BY ID"),
                               {osUserName});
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
