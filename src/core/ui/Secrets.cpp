#include "core/ui/Secrets.h"

#include "core/Wait.h"

#include <qt6keychain/keychain.h>

namespace vyra {

namespace {

const QString service = QStringLiteral("VYRA");

template <typename Job>
QKeychain::Error runJob(Job& job)
{
    job.setAutoDelete(false);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    Wait::letEventsRunUntil([&finished] { return finished; });
    return job.error();
}

}  // namespace

SecretStored secretStoredFrom(int keychainError, const QString& errorText)
{
    switch (keychainError) {
    case QKeychain::NoError: return SecretStored::Kept;
    // A keyring answered, and its unlock or new-keyring prompt was cancelled (or it stayed locked).
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied: return SecretStored::Declined;
    case QKeychain::OtherError:
        // The secret service answered, but the keyring its prompt was to make or open is not there
        // ("Object does not exist at path /org/freedesktop/secrets/collection/login").
        if (errorText.contains(QLatin1String("/org/freedesktop/secrets/collection/")))
            return SecretStored::Declined;
        return SecretStored::NoStore;
    default: return SecretStored::NoStore;
    }
}

SecretStored KeychainSecrets::store(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(key);
    job.setTextData(secret);
    const QKeychain::Error e = runJob(job);
    return secretStoredFrom(e, job.errorString());
}

std::optional<QString> KeychainSecrets::read(const QString& key)
{
    QKeychain::ReadPasswordJob job(service);
    job.setKey(key);
    if (runJob(job) != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

void KeychainSecrets::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(service);
    job.setKey(key);
    runJob(job);
}

}  // namespace vyra
