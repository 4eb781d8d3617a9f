#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStringList>
#include <QUrl>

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
    return SettingsText(*m_settings, path(section, key)).value_or(defaultValue);
}

namespace {

// The values of an ini file as their lines hold them (after "=", trimmed), by settings path.
using WrittenValues = QHash<QString, QString>;

WrittenValues readWrittenValues(const QString& file)
{
    WrittenValues values;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    QString section;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = QUrl::fromPercentEncoding(line.mid(1, line.size() - 2).toUtf8());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        QString key = QUrl::fromPercentEncoding(line.left(eq).trimmed().toUtf8());
        key.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString path = section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || section.isEmpty()
                                 ? key
                                 : section + QLatin1Char('/') + key;
        values.insert(path, line.mid(eq + 1).trimmed());
    }
    return values;
}

// Read again only when the file changes: settings are read often, and written rarely.
const WrittenValues& writtenValues(const QString& file)
{
    struct Cached {
        QDateTime modified;
        qint64 size = -1;
        WrittenValues values;
    };
    static QHash<QString, Cached> cache;
    const QFileInfo info(file);
    Cached& c = cache[file];
    if (c.size != info.size() || c.modified != info.lastModified()) {
        c.values = readWrittenValues(file);
        c.size = info.size();
        c.modified = info.lastModified();
    }
    return c.values;
}

}  // namespace

std::optional<QString> SettingsText(const QSettings& settings, const QString& path)
{
    const QVariant parsed = settings.value(path);
    if (!parsed.isValid())
        return std::nullopt;
    static QMutex cacheLock;
    QString written;
    {
        const QMutexLocker locked(&cacheLock);
        written = writtenValues(settings.fileName()).value(path);
    }
    // Only an unquoted value with a comma or a semicolon is read otherwise than it was written:
    // the settings take it as a list, or the rest of the line as a comment.
    if (written.startsWith(QLatin1Char('"'))
        || (!written.contains(QLatin1Char(',')) && !written.contains(QLatin1Char(';'))))
        return parsed.toString();
    // What the line holds must be what the settings read from it; otherwise the program has set
    // the value since, and its own value counts.
    QStringList parts = written.left(written.indexOf(QLatin1Char(';'))).split(QLatin1Char(','));
    for (QString& p : parts)
        p = p.trimmed();
    const bool same = parsed.userType() == QMetaType::QStringList ? parsed.toStringList() == parts
                                                                   : parts.size() == 1 && parsed.toString() == parts[0];
    return same ? written : parsed.toString();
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

bool SettingsStore::sync()
{
    m_settings->sync();
    if (m_ownerOnly)
        keepPrivate(m_settings->fileName());
    return m_settings->status() == QSettings::NoError;
}

QString settingsNotWrittenText(const SettingsStore& store, const QString& lost)
{
    const QFileInfo file(store.fileName());
    return QStringLiteral("VYRA kunne ikke skrive innstillingene til %1, så %2 blir ikke husket til neste start.\r\n\r\n"
                          "Sørg for at mappen %3 finnes og at du kan skrive i den.")
        .arg(QDir::toNativeSeparators(file.absoluteFilePath()), lost, QDir::toNativeSeparators(file.absolutePath()));
}

QString installationSettingsFile()
{
    return QSettings(QSettings::IniFormat, QSettings::SystemScope, QStringLiteral("VYRA"), QStringLiteral("VYRA"))
        .fileName();
}

}  // namespace vyra
