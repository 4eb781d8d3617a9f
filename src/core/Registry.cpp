#include "core/Registry.h"

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/ui/Messages.h"

#include <QSettings>

namespace vyra {

namespace {
constexpr int kValueBuffer = 255;
}

QString ReadRegistryString(const QString& keyPath, const QString& valueName, const QString& defaultValue)
{
    if (!keyPath.startsWith(QLatin1String("HKEY_")) || keyPath.endsWith(QLatin1Char('\\'))) {
        msgBox(QStringLiteral("Incorrect Format:\n\n") + keyPath);
        return {};
    }
    const qsizetype cut = keyPath.indexOf(QLatin1Char('\\'));
    const QString root = cut < 0 ? keyPath : keyPath.left(cut);
    const QString subKey = cut < 0 ? QString() : keyPath.mid(cut + 1);
    AppState& a = app();
    const SettingsStore* store = nullptr;
    if (root == QLatin1String("HKEY_CURRENT_USER"))
        store = a.settings.get();
    else if (root == QLatin1String("HKEY_LOCAL_MACHINE"))
        store = a.installation.get();
    if (!store)
        return {};
    // The store keeps its names in lower case; the sub keys are its nested groups. Settings of the
    // same file share one cache within the process, so what the program saved is read back.
    QString key = valueName.toLower();
    key.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString group = subKey.toLower();
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (key.isEmpty())
        return defaultValue;
    const std::optional<QString> stored =
        SettingsText(QSettings(store->fileName(), QSettings::IniFormat), group.isEmpty() ? key : group + QLatin1Char('/') + key);
    if (!stored)
        return defaultValue;
    QString text = *stored;
    // The value and its closing NUL must fit the buffer.
    if (text.size() >= kValueBuffer)
        return defaultValue;
    if (text.indexOf(QChar(0)) >= 0)
        text.truncate(text.indexOf(QChar(0)));
    qsizetype blanks = 0;
    while (blanks < text.size() && text.at(blanks) == QLatin1Char(' '))
        ++blanks;
    return text.mid(blanks);
}

}  // namespace vyra
