/*
 * Makes and checks password texts through libsodium, telling by the prefix of a stored value
 * whether to verify a hash or compare plain text.
 */
#include "core/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace vyra {

namespace {

void initSodium()
{
    // Runs sodium_init once, at the first call. Its answer 1, already initialised, counts as
    // success; a failure is remembered, so later calls throw too.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

// The same password gives a different text each time, because the salt is new. Two hashes can't be
// compared with each other; PasswordMatches has to check.
QString MakePasswordHash(const QString& password)
{
    initSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool PasswordMatches(const QString& typed, const QVariant& stored)
{
    const QString s = stored.isNull() ? QString() : stored.toString();
    if (s.isEmpty())
        return typed.isEmpty();
    if (!IsPasswordHash(s))
        return typed == s;
    initSodium();
    const QByteArray pw = typed.toUtf8();
    const QByteArray hash = s.toLatin1();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

}  // namespace vyra
