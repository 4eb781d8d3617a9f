/*
 * Holds the database work behind the person register: list statement, new persons, login names,
 * passwords and car stock. The login name functions share one rule: LoginNavnUtenOmkrets cleans
 * the name, loginNavnLedigBetingelse turns it into an SQL condition, and both the check in advance
 * (LoginNavnLedig) and the guard on the save (loginNavnVakt) use that condition. EndreBilLager is
 * a sequence of statements whose order matters, since it finds the lines to move by the old stock
 * number.
 */
#include "people/PersonData.h"

#include "core/ChangeNotice.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/PasswordHash.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "customers/ServiceMateriell.h"

namespace vyra {

// visSlettet swaps the list and does not extend it: either deleted or undeleted persons, not both.
// The ID settles the order of equal names.
QString PersonListeSql(bool teknikere, bool visSlettet)
{
    return QStringLiteral("Select id, Navn from person Where ") + (visSlettet ? QStringLiteral("Slettet=1 And ")
                                                                             : QStringLiteral("Slettet=0 And "))
           + (teknikere ? QStringLiteral("persontype='S'") : QStringLiteral("persontype='B'"))
           + QStringLiteral(" order by navn collate nb, id");
}

int LagNyPerson(bool tekniker)
{
    return InsertAndGetId(QStringLiteral("INSERT INTO Person (Navn, PersonType, Opprettet, Opprettet_av) "
                                         "VALUES (?, ?, getdate(), ?)"),
                          {tekniker ? QStringLiteral("Ny Service person") : QStringLiteral("Ny Vyra bruker"),
                           tekniker ? QStringLiteral("S") : QStringLiteral("B"), app().login.AktivBrukerNavn},
                          QStringLiteral("Person"));
}

QString PersonNavn(int id)
{
    // 0 stands for no person, so no query is made for it.
    if (id == 0)
        return {};
    return app().db().scalar(QStringLiteral("select navn from person where id = ?"), {id}).toString();
}

QString PersonLoginNavn(int id)
{
    return app().db().scalar(QStringLiteral("select LoginNavn from person where id = ?"), {id}).toString().trimmed();
}

// Moves an index in from each end until it meets a character to keep, so blanks inside the name
// stay. For a tab, "ola", a blank and a line end, start stops at 1 and slutt at 4, which leaves
// "ola". A name of blanks alone gives an empty string.
QString LoginNavnUtenOmkrets(const QString& loginNavn)
{
    const auto omkrets = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype start = 0;
    qsizetype slutt = loginNavn.size();
    while (start < slutt && omkrets(loginNavn.at(start)))
        ++start;
    while (slutt > start && omkrets(loginNavn.at(slutt - 1)))
        --slutt;
    return loginNavn.mid(start, slutt - start);
}

// The values must stay in the order of the question marks: characters to trim, name, person.
// Leaving out the person's own ID lets someone keep the name they already have.
SaveCondition loginNavnLedigBetingelse(const QString& loginNavn, int personId, bool medSlettede)
{
    // A stored name may carry tabs and line ends around it (a paste, an import): they count for
    // nothing there either. A text column holds no NUL.
    // Unqualified, the columns are the inner row's, also where the statement reads a Person row itself.
    return {QStringLiteral("NOT EXISTS (SELECT 1 FROM Person WHERE trim(LoginNavn, ?) = ? COLLATE nb AND ID <> ?%1)")
                .arg(medSlettede ? QString() : QStringLiteral(" AND Slettet = 0")),
            {QStringLiteral(" \t\r\n\v\f"), LoginNavnUtenOmkrets(loginNavn), personId}};
}

bool LoginNavnLedig(const QString& loginNavn, int personId)
{
    const QString navn = LoginNavnUtenOmkrets(loginNavn);
    // An empty login name is no name, so any number of persons may be without one.
    if (navn.isEmpty())
        return true;
    const SaveCondition ledig = loginNavnLedigBetingelse(navn, personId, false);
    const QString sql = QStringLiteral("SELECT CASE WHEN ") + ledig.sql + QStringLiteral(" THEN 1 ELSE 0 END");
    const DbValue n = app().db().scalar(sql, ledig.values);
    // A failed read frees no name: shown, and the name counts as taken.
    if (n.failed()) {
        ReportSqlError(n.error(), sql, QStringLiteral("frmPerson"), QStringLiteral("LoginNavn"));
        return false;
    }
    return n.toInt() == 1;
}

// The guard keeps the two functions and calls them later, not here, so whatever they capture must
// live as long as the guard.
RecordGuard loginNavnVakt(int personId, std::function<QString(const QStringList& kolonner)> navn, bool medSlettede,
                          std::function<QString()> nekt)
{
    RecordGuard vakt;
    vakt.condition = [personId, navn = std::move(navn), medSlettede](const QStringList& kolonner) {
        const QString n = LoginNavnUtenOmkrets(navn(kolonner));
        // An empty condition means there is no name to protect.
        return n.isEmpty() ? SaveCondition{} : loginNavnLedigBetingelse(n, personId, medSlettede);
    };
    vakt.reason = std::move(nekt);
    // The condition reads other rows of Person than the one being saved, so the lock is asked for
    // on the table.
    vakt.lockTable = QStringLiteral("Person");
    return vakt;
}

QString loginNavnOpptattTekst(const QString& loginNavn)
{
    return QStringLiteral("LoginNavn \"") + LoginNavnUtenOmkrets(loginNavn)
           + QStringLiteral("\" er allerede i bruk av en annen person, og blir ikke lagret!");
}

bool LagrePassord(int personId, const QString& passord)
{
    int rows = 0;
    const DbError e = app().db().exec(QStringLiteral("UPDATE Person SET Passord = ? WHERE ID = ?"),
                                      {MakePasswordHash(passord), personId}, &rows);
    // An ID that matches no row gives no SQL error, so the row count is what tells that the
    // password was stored.
    return !e && rows == 1;
}

// flyttet is written only once the material lines have been updated; on the earlier returns it
// keeps the caller's value.
BilLagerUtfall EndreBilLager(int personId, const QString& nyttLager, int* flyttet)
{
    Db& db = app().db();
    const QString les = QStringLiteral("SELECT Lager FROM Person WHERE ID = ?");
    DbRows q = db.query(les, {personId});
    if (q.failed()) {
        ReportSqlError(q.error(), les, QStringLiteral("frmPerson"), QStringLiteral("Endre Bil Lager"));
        return BilLagerUtfall::Feilet;
    }
    if (!q.next())
        return BilLagerUtfall::FantIkkeTekniker;
    const QVariant gammelt = q.value(0);
    q.finish();
    // Without an old number there is nothing to find the lines by, so neither the lines nor the
    // person are changed.
    if (gammelt.isNull())
        return BilLagerUtfall::GammeltLagerIkkeSatt;

    const QString sql = QStringLiteral(
        "UPDATE ServiceMateriell SET LagerNr = ? WHERE LagerNr = ? AND OppdragsID IN ("
        "SELECT Oppdrag.ID FROM Oppdrag WHERE Oppdrag.AvtaltTeknikerID = ? AND ")
        + ventendeBetingelse(QStringLiteral("Oppdrag")) + QStringLiteral(")");
    int rows = 0;
    // The lines go before the person: if this fails, the person still has the old number and the
    // same change can be tried again.
    if (DbError e = db.exec(sql, {nyttLager, gammelt.toString(), personId}, &rows)) {
        ReportSqlError(e, sql, QStringLiteral("frmPerson"), QStringLiteral("Endre Bil Lager"));
        return BilLagerUtfall::Feilet;
    }
    // Listeners are told only when lines really changed; moving none is still a success.
    if (rows > 0)
        changeNotice().notify(ChangedTable::ServiceMateriell);
    if (flyttet)
        *flyttet = rows;
    if (ExecuteSql(QStringLiteral("UPDATE Person SET Lager = ? WHERE ID = ?"), {nyttLager, personId},
                   QStringLiteral("frmPerson"), QStringLiteral("Endre Bil Lager"))
        != 0)
        return BilLagerUtfall::Feilet;
    return BilLagerUtfall::Endret;
}

}  // namespace vyra
