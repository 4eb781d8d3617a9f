#pragma once
// The maker's update list and where the web update check finds it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace vyra {

// The update list's path on the maker's web server; each listed file lies in its folder.
inline QString updateListPath() { return QStringLiteral("/krq/filer/UpdatesVYRA/vyra.aspx"); }
inline QString updateFolderPath() { return QStringLiteral("/krq/filer/UpdatesVYRA/"); }

// The maker's web server (scheme, host and port), from the installation-wide settings, section
// "LiveUpdate", key "Server".
QUrl updateServer();

// One line of the update list: name;type;hash;version;size.
struct UpdateListLine {
    QString name;
    QString type;
    QString hash;
    int version = 0;
    qint64 size = 0;
    bool isProgram() const;
};

// The lines of a list body (text in the Windows code page, lines ending in CR LF, the last one
// perhaps without). Nullopt with *error for a line of fewer than five fields or a version or size
// that is no whole number.
std::optional<QList<UpdateListLine>> ParseUpdateList(const QByteArray& body, QString* error = nullptr);

}  // namespace vyra
