#include "liveupdate/ProgramInstall.h"

#include "core/AppState.h"
#include "core/Wait.h"
#include "liveupdate/CFileVersionInfo.h"
#include "liveupdate/LiveUpdate.h"
#include "liveupdate/UpdateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace vyra {

bool ProgramFolderWritable(const QString& folder)
{
    const QString test = QDir(folder).filePath(QStringLiteral("VYRA-Test"));
    QFile::remove(test);
    bool ok = false;
    {
        QFile f(test);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            ok = f.write("Testing\n") == 8;
    }
    if (ok) {
        QFile f(test);
        ok = f.open(QIODevice::ReadOnly | QIODevice::Text) && QTextStream(&f).readLine() == QLatin1String("Testing");
    }
    return QFile::remove(test) && ok;
}

int ProgramFileVersionNumber(const QByteArray& program)
{
    CFileVersionInfo info;
    info.RefreshFrom(program);
    std::uint32_t ms = 0;
    if (!info.fileVersion(&ms, nullptr))
        return -1;
    return ProgramVersionNumber(int(ms >> 16), int(ms & 0xFFFF));
}

QString ProgramVersionMismatchText(int own, int listed)
{
    return QStringLiteral("Ny programversjon ble ikke installert!\r\n")
         + (own < 0 ? QStringLiteral("Programfilen har ingen versjon")
                    : QStringLiteral("Programfilen er versjon ") + VersionText(own))
         + QStringLiteral(", men er lagt ut som versjon ") + VersionText(listed)
         + QStringLiteral(".\r\nKontakt Systemansvarlige");
}

bool InstallProgramUpdate(const QString& folder, int running)
{
    AppState& a = app();
    if (!ProgUpdateExist(QStringLiteral("vyra.exe"), running, a.db()))
        return false;
    if (makerKeyState() == MakerKeyState::Unreadable) {
        msgBox(unreadableMakerKeyText(), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (!ProgramFolderWritable(folder)) {
        msgBox(QStringLiteral("Ny Programversjon er tilgjengelig, MEN\r\nDu har ikke skriverettigheter i Program "
                              "Mappen!\r\nKontakt Systemansvarlige"));
        return false;
    }
    Wait::Msg(QStringLiteral("Oppdaterer med ny versjon av VYRA! "));
    QString program;
    QString signature;
    int listed = 0;
    {
        LiveUpdate download;
        download.programFolder = QDir(folder).absolutePath() + QLatin1Char('/');
        const QString name = programUpdateName().toLower();
        if (download.AddFile(name, a.db()))
            download.AddFile(name + QStringLiteral(".sig"), a.db());
        // What an earlier install left behind must not pass for this one's copy.
        for (const QString& stale : QDir(folder).entryList(QDir::Files))
            if (stale.compare(QStringLiteral("New_") + name, Qt::CaseInsensitive) == 0
                || stale.compare(QStringLiteral("New_") + name + QStringLiteral(".sig"), Qt::CaseInsensitive) == 0)
                QFile::remove(QDir(folder).filePath(stale));
        download.DownloadFiles();
        program = download.writtenPath(1);
        listed = download.entryVersion(1);
        signature = download.writtenPath(2);
    }
    auto refuse = [&] {
        for (const QString& copy : {program, signature})
            if (!copy.isEmpty())
                QFile::remove(copy);
        Wait::RemoveMessage();
        return false;
    };
    if (program.isEmpty() || signature.isEmpty())
        return refuse();
    QFile p(program);
    QFile s(signature);
    if (!p.open(QIODevice::ReadOnly) || !s.open(QIODevice::ReadOnly))
        return refuse();
    const QByteArray verified = p.readAll();
    if (!VerifyProgramSignature(verified, s.readAll()))
        return refuse();
    p.close();
    s.close();
    // A signed older build published under a higher number would install again at every start.
    const int own = ProgramFileVersionNumber(verified);
    if (own != listed) {
        refuse();
        msgBox(ProgramVersionMismatchText(own, listed));
        return false;
    }
    if (own <= running)
        return refuse();

    const QString numbered =
        QDir(folder).filePath(QStringLiteral("vyra") + QString::number(FindNewestExeNumber(folder) + 1));
    if (!QFile::rename(signature, signatureFileOf(numbered)) || !QFile::rename(program, numbered)) {
        DeleteProgramFile(numbered);
        return refuse();
    }
    MakeProgramExecutable(numbered);
    Wait::RemoveMessage();
    msgBox(QStringLiteral("Ny programversjon er installert.\r\nVYRA Starter på nytt!"), MsgButtons::Ok,
           MsgIcon::Information);
    // Started from a private copy of the bytes verified above, as the launcher does.
    const QString copy = PrivateProgramCopy(verified, QFileInfo(numbered).fileName());
    return !copy.isEmpty() && a.processes->startDetached(copy, ProgramFolderArguments(folder));
}

}  // namespace vyra
