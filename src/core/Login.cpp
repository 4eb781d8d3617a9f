/*
 * Finds the person behind a login name, loads his Person row into the shared login state and
 * writes the login log. findLoginPerson gives the ID that HentRettigheter takes; the latter fills
 * in names and rights and answers whether an admitting right is among them. LogLogin leaves the ID
 * of its new row in the same state, and LogLoginRefused has an effect only when it finds one
 * there. The refusal texts choose their wording by the technician flag that HentRettigheter sets.
 */
#include "core/Login.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"

#include <QSqlRecord>

#include <algorithm>

#include <pwd.h>
#include <unistd.h>

namespace vyra {

QString systemUserName()
{
    // The account entry of the effective user ID comes first; USER from the environment counts
    // only when there is no such entry.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name).left(254);
    return qEnvironmentVariable("USER").left(254);
}

namespace {

// The rights of which a user needs one to log in at all; a technician opens in his window with any.
constexpr Right kAdmitting[] = {Right::KanSeKunde, Right::Supervisor, Right::KanBrukeBegge};

QString quotedCaption(Right r)
{
    return QLatin1Char('"') + QString::fromUtf8(rightInfo(r).caption) + QLatin1Char('"');
}

}  // namespace

QString noModuleRightText(const QString& firstLine)
{
    QString needed;
    if (app().login.AktivBrukerErTekniker) {
        QStringList names;
        for (const Right r : kAdmitting)
            names << quotedCaption(r);
        // Taken off the list so that it can stand after "eller", with the others joined by commas
        // before it.
        const QString last = names.takeLast();
        needed = QStringLiteral("For å starte VYRA trenger en tekniker en av rettighetene %1 eller %2.")
                     .arg(names.join(QStringLiteral(", ")), last);
    } else {
        needed = QStringLiteral("For å starte VYRA trengs rettigheten %1.").arg(quotedCaption(Right::KanSeKunde));
    }
    return firstLine + QStringLiteral("\r\n\r\n") + needed + QStringLiteral("\r\n") + rightsGivenText();
}

QString noLoginRightText()
{
    return noModuleRightText(QStringLiteral("Du har ingen rettigheter. Kontakt systemansvarlig!"));
}

bool HentRettigheter(int id)
{
    AppState& a = app();
    QSqlQuery q = a.db().query(QStringLiteral("SELECT * FROM Person WHERE ID = ?"), {id});
    if (!q.next())
        return false;
    const QSqlRecord rec = q.record();
    // Looks a column up by name without regard to case. A column the row lacks gives an invalid
    // value, which reads as Null below and as an empty text for the names.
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
        // Only the value 1 gives a right. Null, 0, another number or a lacking column switches it
        // off, so no right in the table is left over from a person loaded earlier.
        const QVariant v = value(QString::fromUtf8(r.column));
        login.setRight(r.right, !v.isNull() && v.toInt() == 1);
    }
    login.AktivBrukerID = id;
    return std::any_of(std::begin(kAdmitting), std::end(kAdmitting), [](Right r) { return hasRight(r); });
}

void LogLogin(const QString& userName, bool success)
{
    // The log column holds 30 characters; a longer name is cut rather than losing the row. Blanks
    // around a login name count for nothing, here as where it is compared.
    DbError e;
    const qint64 id = app().db().insertAndGetId(QStringLiteral("INSERT INTO UserLog (Username, OK) VALUES (?, ?)"),
                                                {LeftChars(userName.trimmed(), 30), success ? 1 : 0}, &e);
    if (!e && id > 0)
        app().login.BrukerloggID = static_cast<int>(id);
}

void LogLoginRefused()
{
    // Without a positive ID there is no row to mark, and the log is left alone.
    if (const int id = app().login.BrukerloggID; id > 0)
        app().db().exec(QStringLiteral("UPDATE UserLog SET OK = 0 WHERE ID = ?"), {id});
}

LoginPerson findLoginPerson(const QString& loginName)
{
    return findLoginPerson(loginName, app().db());
}

LoginPerson findLoginPerson(const QString& loginName, Db& db, DbError* error)
{
    LoginPerson p;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Navn, LoginNavn, Initsialer, BrukPassord, Passord FROM Person "
                                          "WHERE trim(LoginNavn) = ? COLLATE nb AND Slettet = 0 ORDER BY ID"),
                           {loginName.trimmed()}, error);
    // Rows come by rising ID and each overwrites the one before, so the highest ID stays: with 4
    // and 9 the result is person 9 and count 2. No row leaves both id and count at 0.
    while (q.next()) {
        ++p.count;
        p.id = q.value(0).toInt();
        p.navn = q.value(1).toString();
        p.loginNavn = q.value(2).toString().trimmed();
        p.initialer = q.value(3);
        p.brukPassord = q.value(4);
        p.passord = q.value(5);
    }
    return p;
}

}  // namespace vyra
