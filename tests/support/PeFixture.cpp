/*
 * Turns a resource script into a PE file by running the MinGW tools found on the PATH: the script
 * goes to disk, windres makes an object of it, and the linker makes the target from that object
 * alone. The first step that fails ends the build with an empty path and its reason in the error
 * text.
 */
#include "support/PeFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace vyra::test {

namespace {

QString windres() { return QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-windres")); }
QString linker() { return QStandardPaths::findExecutable(QStringLiteral("x86_64-w64-mingw32-ld")); }
QString cat() { return QStandardPaths::findExecutable(QStringLiteral("cat")); }

// Both output channels are merged, so the error text holds whatever the tool printed. A tool that
// does not start, or runs longer than 30 seconds, counts as failed too.
bool run(const QString& program, const QStringList& args, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

}  // namespace

bool peToolsAvailable()
{
    return !windres().isEmpty() && !linker().isEmpty() && !cat().isEmpty();
}

QString buildPeFile(const QString& folder, const QString& name, const QString& resourceScript, bool library,
                    QString* error)
{
    const QDir dir(folder);
    const QString script = dir.filePath(name + QStringLiteral(".rc"));
    const QString object = dir.filePath(name + QStringLiteral(".o"));
    const QString target = dir.filePath(name);
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) || f.write(resourceScript.toUtf8()) < 0) {
        if (error)
            *error = QStringLiteral("cannot write ") + script;
        return {};
    }
    // Closing writes out what QFile still buffers; windres, a process of its own, could otherwise
    // read an incomplete script.
    f.close();
    // The script needs no preprocessing; windres would look for a MinGW C compiler to do it.
    if (!run(windres(), {QStringLiteral("--preprocessor=") + cat(), QStringLiteral("-c"), QStringLiteral("65001"),
                         QStringLiteral("-O"), QStringLiteral("coff"), QStringLiteral("-i"), script,
                         QStringLiteral("-o"), object},
             error))
        return {};
    // The entry point is given as a number, so the linker needs no start symbol, which an object
    // of resources does not have.
    QStringList args{QStringLiteral("-e"), QStringLiteral("0")};
    if (library)
        args << QStringLiteral("--dll");
    args << QStringLiteral("-o") << target << object;
    if (!run(linker(), args, error))
        return {};
    return target;
}

}  // namespace vyra::test
