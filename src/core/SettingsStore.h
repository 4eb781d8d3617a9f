#pragma once
// The per-user settings store: text values addressed by section and key under the application
// "VYRA". Section and key names compare without regard to case.

#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace vyra {

class SettingsStore {
public:
    // The user's own store (~/.config/VYRA/VYRA.ini), or a given file (tests). An owner-only
    // store (the user's, which holds connection details) is created, and kept, readable by its
    // owner alone.
    explicit SettingsStore(const QString& file = {}, bool ownerOnly = false);
    ~SettingsStore();

    QString get(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    void save(const QString& section, const QString& key, const QString& value);
    void remove(const QString& section, const QString& key);
    bool contains(const QString& section, const QString& key) const;
    QString fileName() const;
    // Writes what was saved to the file; false when it could not be written (a read-only home, a
    // full disk): what was saved then lasts only for this run.
    bool sync();

private:
    static QString path(const QString& section, const QString& key);
    static void keepPrivate(const QString& file);
    std::unique_ptr<QSettings> m_settings;
    bool m_ownerOnly = false;
};

// A text value of settings kept in an ini file, read back as it was written: a value typed into
// the file by hand with a comma ("Oslo, Norge") or a semicolon ("a;b") and no quotes is not cut
// into a list or at a comment. Nullopt when there is no such value.
std::optional<QString> SettingsText(const QSettings& settings, const QString& path);

// What the user is told when the store could not be written: where, and that `lost` (what was
// saved) is not kept until the next start.
QString settingsNotWrittenText(const SettingsStore& store, const QString& lost);

// The system-wide installation settings file (the ERP database, among others).
QString installationSettingsFile();

}  // namespace vyra
