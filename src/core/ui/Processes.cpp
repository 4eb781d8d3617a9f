/*
 * Runs programs to their end, starts them detached, or opens documents in the desktop's chosen
 * application. For a document, the file's type leads through xdg-mime to a desktop entry, whose
 * Exec line becomes the command; the started process is then kept under a number that isRunning
 * and release look up.
 */
#include "core/ui/Processes.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace vyra {

struct SystemProcesses::Impl {
    QHash<int, std::shared_ptr<QProcess>> running;
    // Handles count from 1, because 0 is openDocument's answer for a failure.
    int next = 1;
};

SystemProcesses::~SystemProcesses()
{
    delete d;
}

ProcessResult SystemProcesses::run(const QString& program, const QStringList& args, int timeoutMs)
{
    ProcessResult r;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return r;
    r.started = true;
    if (!p.waitForFinished(timeoutMs)) {
        // A killed program counts as a crash, so exitCode becomes -1 while started stays true and
        // the output so far is kept.
        p.kill();
        p.waitForFinished(1000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromLocal8Bit(p.readAll());
    return r;
}

bool SystemProcesses::startDetached(const QString& program, const QStringList& args)
{
    return QProcess::startDetached(program, args);
}

namespace {

QString desktopFileFor(const QString& mime)
{
    // xdg-mime knows the user's and the system's choices.
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    // Also false when xdg-mime cannot start, which then reads as no application found.
    if (p.waitForFinished(5000) && p.exitCode() == 0)
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    return {};
}

}  // namespace

QStringList desktopCommandFor(const QString& path)
{
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    const QString entry = desktopFileFor(mime);
    if (entry.isEmpty())
        return {};
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    if (file.isEmpty())
        return {};
    QSettings desktop(file, QSettings::IniFormat);
    const QString exec = desktop.value(QStringLiteral("Desktop Entry/Exec")).toString();
    QStringList parts = QProcess::splitCommand(exec);
    if (parts.isEmpty())
        return {};
    QStringList out;
    bool placed = false;
    for (const QString& part : parts) {
        if (part == QLatin1String("%f") || part == QLatin1String("%F") || part == QLatin1String("%u")
            || part == QLatin1String("%U")) {
            // "viewer %U --new" becomes viewer, the path, --new.
            out << path;
            placed = true;
        } else if (part.startsWith(QLatin1Char('%')) && part.size() == 2) {
            // Other two-character codes, such as %i or %c, are left out.
            continue;
        } else {
            out << part;
        }
    }
    // An Exec line without a field code gets the path last.
    if (!placed)
        out << path;
    return out;
}

int SystemProcesses::openDocument(const QString& path)
{
    if (!d)
        d = new Impl;
    const QStringList cmd = desktopCommandFor(path);
    if (cmd.isEmpty())
        return 0;
    auto p = std::make_shared<QProcess>();
    p->start(cmd.first(), cmd.mid(1));
    if (!p->waitForStarted(10000))
        return 0;
    const int h = d->next++;
    d->running.insert(h, p);
    return h;
}

bool SystemProcesses::isRunning(int handle)
{
    if (!d)
        return false;
    auto it = d->running.constFind(handle);
    return it != d->running.constEnd() && (*it)->state() != QProcess::NotRunning;
}

void SystemProcesses::release(int handle)
{
    // Removing the entry destroys the QProcess, which kills a program still running; ask isRunning
    // first.
    if (d)
        d->running.remove(handle);
}

}  // namespace vyra
