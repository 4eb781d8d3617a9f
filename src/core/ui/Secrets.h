#pragma once
// The desktop's secret store, for stored database passwords. A password is never written in the
// settings file.

#include <QString>
#include <optional>

namespace vyra {

class Secrets {
public:
    virtual ~Secrets() = default;
    // False when no secret store answers (the caller then keeps nothing and asks the user).
    virtual bool store(const QString& key, const QString& secret) = 0;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void remove(const QString& key) = 0;
};

class KeychainSecrets : public Secrets {
public:
    bool store(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    void remove(const QString& key) override;
};

}  // namespace vyra
