#pragma once
// Person passwords are kept as a slow, salted one-way hash (Argon2id) in a text that names its own
// algorithm and parameters, so a stronger setting later still reads the old hashes.

#include <QString>
#include <QVariant>

namespace vyra {

// The text to store in Passord of Person: a fresh salt and the hash of salt and password.
QString MakePasswordHash(const QString& password);
// True when the typed password fits the stored value. A stored value without the hash form is
// compared with the typed text as it stands; an empty or Null one fits only an empty password.
bool PasswordMatches(const QString& typed, const QVariant& stored);
// Whether a stored value has the hash form.
bool IsPasswordHash(const QString& stored);

}  // namespace vyra
