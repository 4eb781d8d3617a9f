#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace vyra {

SettingsStore::SettingsStore(const QString& file, bool ownerOnly)
    : m_settings(file.isEmpty()
                     ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                   QStringLiteral("VYRA"), QStringLiteral("VYRA"))
                     : std::make_unique<QSettings>(file, QSettings::IniFormat))
    , m_ownerOnly(ownerOnly)
{
    if (m_ownerOnly)
        keepPrivate(m_settings->fileName());
}

// The store holds connection details and user names: readable by its owner only. A file that is
// there first keeps its rights when the settings are written again.
void SettingsStore::keepPrivate(const QString& file)
{
    const QFileInfo info(file);
    QDir().mkpath(info.absolutePath());
    if (!info.exists()) {
        QFile created(file);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return;
    }
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if ((QFile::permissions(file) & ~(owner | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
        QFile::setPermissions(file, owner);
}

SettingsStore::~SettingsStore() = default;

// Names are kept in lower case, which is what makes "UserName1" and "Username1" one key.
QString SettingsStore::path(const QString& section, const QString& key)
{
    QString s = section.toLower();
    QString k = key.toLower();
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    k.replace(QLatin1Char('/'), QLatin1Char('_'));
    return s + QLatin1Char('/') + k;
}

QString SettingsStore::get(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QVariant v = m_settings->value(path(section, key));
    return v.isValid() ? v.toString() : defaultValue;
}

void SettingsStore::save(const QString& section, const QString& key, const QString& value)
{
    // A value saved as it stands would still have the whole file written again (and forced to disk).
    const QString p = path(section, key);
    const QVariant stored = m_settings->value(p);
    if (stored.isValid() && stored.toString() == value)
        return;
    m_settings->setValue(p, value);
}

void SettingsStore::remove(const QString& section, const QString& key)
{
    m_settings->remove(path(section, key));
}

bool SettingsStore::contains(const QString& section, const QString& key) const
{
    return m_settings->contains(path(section, key));
}

QString SettingsStore::fileName() const
{
    return m_settings->fileName();
}

void SettingsStore::sync()
{
    m_settings->sync();
    if (m_ownerOnly)
        keepPrivate(m_settings->fileName());
}

QString installationSettingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("VYRA"), QStringLiteral("VYRA"))
        .fileName();
}

}  // namespace vyra
