#pragma once
// The desktop's secret store, for stored database passwords. A password is never written in the
// settings file.

#include <QString>
#include <optional>

namespace vyra {

// What became of a secret handed to the store. Declined: a store answered, but its keyring was not
// opened (the user cancelled the desktop's unlock or new-keyring prompt).
enum class SecretStored { Kept, NoStore, Declined };

class Secrets {
public:
    virtual ~Secrets() = default;
    // Not Kept: the caller keeps nothing and asks the user for the secret when it needs it.
    virtual SecretStored store(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void remove(const QString& key) = 0;
};

// What a store's answer to a write means, from the keychain library's error code and text. A
// cancelled or failed new-keyring prompt comes back from the desktop's secret service as a generic
// error that names the keyring (collection) it could not open: declined, not no store.
SecretStored secretStoredFrom(int keychainError, const QString& errorText);

class KeychainSecrets : public Secrets {
public:
    SecretStored store(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    void remove(const QString& key) override;
};

}  // namespace vyra
