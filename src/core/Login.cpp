#include "core/Login.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"

#include <QSqlRecord>

#include <pwd.h>
#include <unistd.h>

namespace vyra {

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
    for (const RightInfo& r : rightsTable()) {
        const QVariant v = value(QString::fromUtf8(r.column));
        login.setRight(r.right, !v.isNull() && v.toInt() == 1);
    }
    login.AktivBrukerID = id;
    return hasRight(Right::KanSeKunde) || hasRight(Right::Supervisor) || hasRight(Right::KanBrukeBegge);
}

void LogLogin(const QString& userName, bool success)
{
    // The log column holds 30 characters; a longer name is cut rather than losing the row.
    DbError e;
    const qint64 id = app().db().insertAndGetId(QStringLiteral("INSERT INTO UserLog (Username, OK) VALUES (?, ?)"),
                                                {LeftChars(userName, 30), success ? 1 : 0}, &e);
    if (!e && id > 0)
        app().login.BrukerloggID = static_cast<int>(id);
}

}  // namespace vyra
