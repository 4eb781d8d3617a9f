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

// What became of the first user: made here, made by another workstation meanwhile, or not made.
enum class FirstUser { Made, MadeElsewhere, Failed };

// Inserts the first user, the first customer and the first firm, once: in one transaction that
// holds the person table, and only while it has no row. Two workstations that start on an empty
// database both find no person; the second then finds the first's user and logs in as any user.
FirstUser createFirstUser(const QString& userName)
{
    Db& db = app().db();
    const QStringList rights = firstUserRights();
    QStringList ones;
    for (int i = 0; i < rights.size(); ++i)
        ones << QStringLiteral("1");
    const QString insert = QStringLiteral("INSERT INTO Person (PersonType, Navn, LoginNavn, %1, BrukPassord, Passord) "
                                          "VALUES ('B', ?, ?, %2, 0, '')")
                               .arg(rights.join(QStringLiteral(", ")), ones.join(QStringLiteral(", ")));
    DbError why;
    qint64 id = 0;
    bool elsewhere = false;
    if (!db.transaction()) {
        why = db.lastError();
    } else {
        const QString lock = db.dialect().lockTableSql(QStringLiteral("Person"));
        if (!lock.isEmpty())
            why = db.exec(lock);
        if (!why) {
            const DbValue any = db.scalar(QStringLiteral("SELECT 1 FROM Person") + db.dialect().limitClause(1), {}, &why);
            elsewhere = !why && any.isValid();
        }
        if (!why && !elsewhere)
            id = db.insertAndGetId(insert, {userName, userName}, &why);
        if (id > 0)
            why = db.exec(QStringLiteral("INSERT INTO Kunde (Opprettet_Av, Navn) VALUES (?, 'Ny Kunde')"), {userName});
        if (id > 0 && !why)
            why = db.exec(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('Nytt Firma')"));
        if (elsewhere || why || id <= 0)
            db.rollback();
        else if (!db.commit())
            why = db.lastError();
    }
    if (elsewhere)
        return FirstUser::MadeElsewhere;
    if (why || id <= 0) {
        // The reason (a read-only file, a login without the right to write) tells the user what to
        // mend; a commit whose answer was lost may have made the user, and the next start shows it.
        msgBox(why.outcomeUnknown ? why.text
                                  : QStringLiteral("Feil ved opprettelse av første bruker!")
                                        + (why.text.trimmed().isEmpty() ? QString()
                                                                        : QStringLiteral("\r\n") + why.text.trimmed()),
               MsgButtons::Ok, MsgIcon::Critical);
        return FirstUser::Failed;
    }
    // Said once it is so: the user made, with the rights it names.
    msgBox(QStringLiteral("Du er første bruker, og blir lagt inn med viktige rettigheter!"));
    app().login.AktivBrukerID = static_cast<int>(id);
    HentRettigheter(static_cast<int>(id));
    return FirstUser::Made;
}

}  // namespace

QString databaseLoginName(const ConnectionSettings& c)
{
    if (c.engine == Engine::Sqlite || c.IntegratedLogin)
        return {};
    return c.UserName.trimmed();
}

QString notAUserText(const QString& login)
{
    return QStringLiteral("Innloggingen %1 er ikke lagt inn som bruker av VYRA.\r\n\r\nBe systemansvarlig lage en bruker "
                          "med LoginNavn %1 og gi den rettigheter (System, fanen Rettigheter), og start VYRA igjen.")
        .arg(login);
}

bool LoginUser(const QString& osUserName, const ModalRunner& runModal)
{
    AppState& a = app();
    // Where the connection logs in with a name of its own, the server knows the user by that name,
    // whoever's account the workstation runs under: that login is the user, and no other person.
    const QString bound = databaseLoginName(a.connection);
    const QString userName = bound.isEmpty() ? osUserName : bound;
    a.login.AktivBrukerNavn = userName;
    // The dialog lets a user without a password yet choose one only where the program already
    // knows who he is: the person of the connection's login or of the system account.
    auto dialog = [&](int knownPerson) {
        frmLogin login(bound, knownPerson);
        return runModal(login) == QDialog::Accepted;
    };
    if (userName.isEmpty())
        return dialog(0);

    // Whether any person exists, without counting a firm's contacts at every start.
    const bool ingenPersoner =
        !a.db().scalar(QStringLiteral("SELECT 1 FROM Person") + a.db().dialect().limitClause(1)).isValid();
    if (ingenPersoner && createFirstUser(userName) == FirstUser::Failed)
        return false;

    const LoginPerson person = findLoginPerson(userName);
    if (person.id == 0 && !bound.isEmpty()) {
        msgBox(notAUserText(bound), MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    bool needDialog = person.id == 0;
    if (person.id != 0) {
        if (person.count > 1)
            msgBox(QStringLiteral("Det er Dubletter av Login-Navn i Basen\r\nKontakt SystemAnsvarlige!"));
        a.login.AktivBrukerID = person.id;
        a.login.AktivBrukerNavn = person.navn;
        a.login.LoginName = person.loginNavn;
        if (!person.initialer.isNull())
            a.login.AktivBrukerInitialer = person.initialer.toString();
        if (person.brukPassord.isNull() || person.brukPassord.toInt() == 0)
            LogLogin(person.loginNavn, true);
        else
            needDialog = true;
    }
    if (needDialog && !dialog(person.id))
        return false;

    if (HentRettigheter(a.login.AktivBrukerID))
        return true;
    msgBox(noLoginRightText(), MsgButtons::Ok, MsgIcon::Critical);
    LogLogin(a.login.LoginName, false);
    return false;
}

}  // namespace vyra
