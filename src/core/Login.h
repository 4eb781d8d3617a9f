#pragma once
// Who the user is: the login log and the rights that every window reads from the login state.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace vyra {

class Db;
struct DbError;

// The operating system's name of the user running the program.
QString systemUserName();

// Loads person `id` into the login state. True when the person has KanseKunde, Supervisor or
// KanBrukebegge; false without them (the row is loaded all the same) or when there is no such row
// (then nothing changes).
bool HentRettigheter(int id);

// What a person who may start no module is told, after `firstLine`: the right that lets a person
// of his type in (an office person opens only in the customers' window) and where a supervisor
// gives it.
QString noModuleRightText(const QString& firstLine);
// The same as the login refuses him.
QString noLoginRightText();

// Writes one login-log row and keeps its ID in the login state; never reports an error.
void LogLogin(const QString& userName, bool success);

// Marks the login-log row of this run's login as refused: a start that ends before the user can
// work (the database could not be brought up to date, no module to work in) was no login.
void LogLoginRefused();

// The person a login name logs in. Every way in asks this one routine, so that a password is
// checked against the same person whose rights are then given.
struct LoginPerson {
    int id = 0;     // 0: no person that is not deleted has the name
    int count = 0;  // how many have it; more than one is a duplicate the supervisors must mend
    QString navn;
    QString loginNavn;  // as stored, without blanks around it: the name the login log shows
    QVariant initialer;
    QVariant brukPassord;
    QVariant passord;
};
// Of the persons not deleted whose login name equals `loginName` (compared as the database compares
// names, blanks around either ignored), the one made last.
LoginPerson findLoginPerson(const QString& loginName);
// The same on the given connection (a run that is replacing the persons in its own transaction);
// *error tells a read that failed.
LoginPerson findLoginPerson(const QString& loginName, Db& db, DbError* error = nullptr);

}  // namespace vyra
