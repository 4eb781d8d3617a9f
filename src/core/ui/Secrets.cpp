#include "core/ui/Secrets.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace vyra {

namespace {

const QString service = QStringLiteral("VYRA");

template <typename Job>
QKeychain::Error runJob(Job& job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    return job.error();
}

}  // namespace

SecretStored KeychainSecrets::store(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(service);
    job.setKey(key);
    job.setTextData(secret);
    switch (runJob(job)) {
    case QKeychain::NoError: return SecretStored::Kept;
    // A keyring answered, and its unlock or new-keyring prompt was cancelled (or it stayed locked).
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied: return SecretStored::Declined;
    default: return SecretStored::NoStore;
    }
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
