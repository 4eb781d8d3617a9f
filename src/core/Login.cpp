#include "core/Login.h"

#include "core/AppState.h"
#include "core/db/Db.h"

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

}  // namespace vyra
