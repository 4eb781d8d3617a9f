#pragma once
// A wait for a row or table that another workstation holds, bounded and said. The statement that
// takes the lock runs in short rounds, each in a transaction of its own: between rounds the program
// answers again, and once the wait has lasted a while the wait window shows it, with "Avbryt".
//
//   LockWait wait(db);
//   for (;;) {
//       db.transaction(); wait.bound(); take the lock;
//       on failure: db.rollback(); if (wait.again(error)) continue; ...
//   }

#include "core/db/Db.h"

#include <QElapsedTimer>
#include <QString>

namespace vyra {

class LockWait {
public:
    // what: the record as the user knows it ("Oppdrag"), for the wait window and the message.
    LockWait(Db& db, QString what);
    // Takes the wait window away if this wait showed it.
    ~LockWait();
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    // Inside the transaction, right before the statement that takes the lock: bounds its wait to
    // one round. Nothing where the engine waits by other means (SQLite's busy time-out).
    DbError bound();
    // After that statement failed and the transaction was rolled back: true when the lock was held
    // by another and the caller is to try again; false when the failure was another, or the bound
    // has run out, or the user pressed "Avbryt" (held() and cancelled() tell).
    bool again(const DbError& failure);
    bool held() const { return m_held; }
    bool cancelled() const { return m_cancelled; }
    // "<what> holdes av en annen bruker; prøv igjen om litt."
    QString heldText() const;

private:
    Db& m_db;
    QString m_what;
    QElapsedTimer m_started;
    bool m_held = false;
    bool m_cancelled = false;
    bool m_windowShown = false;
};

}  // namespace vyra
