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

namespace {

// Major, minor and patch of the fixed part; the build number plays no part.
int versionNumberOf(const CFileVersionInfo& info)
{
    std::uint32_t ms = 0;
    std::uint32_t ls = 0;
    if (!info.fileVersion(&ms, &ls))
        return -1;
    return ProgramVersionNumber(int(ms >> 16), int(ms & 0xFFFF), int(ls >> 16));
}

}  // namespace

int ProgramFileVersionNumber(const QByteArray& program)
{
    CFileVersionInfo info;
    info.RefreshFrom(program);
    return versionNumberOf(info);
}

int InstalledProgramVersion(const QString& folder)
{
    const VerifiedProgram newest = NewestVerifiedProgram(
        folder, [](const QByteArray& p, const QByteArray& s) { return VerifyProgramSignature(p, s); },
        ProgramFileVersionNumber, -1);
    return newest.file.isEmpty() ? -1 : newest.version;
}

QString ProgramVersionMismatchText(int own, int listed)
{
    return QStringLiteral("Ny programversjon ble ikke installert!\r\n")
         + (own < 0 ? QStringLiteral("Programfilen har ingen versjon")
                    : QStringLiteral("Programfilen er versjon ") + VersionText(own))
         + QStringLiteral(", men er lagt ut som versjon ") + VersionText(listed)
         + QStringLiteral(".\r\nKontakt Systemansvarlige");
}

bool ProgramVersionAccepted(const QByteArray& program, int listed, int lowest, QString* refusal)
{
    const int own = ProgramFileVersionNumber(program);
    QString text;
    if (own != listed)
        text = ProgramVersionMismatchText(own, listed);
    if (refusal)
        *refusal = text;
    return own == listed && own >= lowest;
}

QString ProgramSignatureRefusalText(bool hasSignature)
{
    return QStringLiteral("Ny programversjon ble ikke installert!\r\n")
         + (hasSignature ? QStringLiteral("Produsentens nøkkel godkjenner ikke signaturen til programfilen.")
                         : QStringLiteral("Programfilen har ingen signatur."))
         + QStringLiteral("\r\nKontakt Systemansvarlige");
}

void TellRefusedProgramVersions(const QString& folder)
{
    if (makerKeyState() != MakerKeyState::Usable)
        return;
    const VerifiedProgram newest = NewestVerifiedProgram(
        folder, [](const QByteArray& p, const QByteArray& s) { return VerifyProgramSignature(p, s); },
        ProgramFileVersionNumber, -1);
    if (newest.refused.isEmpty())
        return;
    QString lines;
    for (const QString& file : newest.refused) {
        CFileVersionInfo info;
        info.setFullPathName(file);
        const int own = versionNumberOf(info);
        lines += QStringLiteral("  ") + QFileInfo(file).fileName()
               + (own < 0 ? QString() : QStringLiteral(" (versjon ") + VersionText(own) + QLatin1Char(')'))
               + QStringLiteral("\r\n");
    }
    msgBox(QStringLiteral("Produsentens nøkkel (publickey i seksjonen [liveupdate] i ") + app().installation->fileName()
               + QStringLiteral(") godkjenner ikke disse installerte programversjonene, som derfor ikke startes:\r\n")
               + lines + QStringLiteral("Kontakt Systemansvarlige!"),
           MsgButtons::Ok, MsgIcon::Warning);
}

namespace {

// A desk without the maker's key may be one the firm keeps out of the live update: its supervisor
// hears of each stored version once, not at every start.
void tellNoMakerKeyOnce(Db& db)
{
    AppState& a = app();
    const QString stored = db.scalar(QStringLiteral("SELECT max(FileVersion) FROM LiveUpdate WHERE "
                                                    "lower(FileName) = lower(?) AND Obsolete IS NULL"),
                                     {programUpdateName()})
                               .toString();
    const QString section = QStringLiteral("LiveUpdate");
    const QString key = QStringLiteral("IkkeKontrollertVersjon");
    // A version that could not be read cannot be remembered: the desk is told each time.
    if (!stored.isEmpty() && a.settings->get(section, key) == stored)
        return;
    msgBox(QStringLiteral("Ny Programversjon er tilgjengelig, MEN\r\nProdusentens offentlige nøkkel er ikke satt opp "
                          "på denne maskinen, så programfilen kan ikke kontrolleres og blir ikke installert.\r\n"
                          "Nøkkelen settes i ")
               + a.installation->fileName()
               + QStringLiteral(", seksjon [liveupdate], nøkkel publickey.\r\nKontakt Systemansvarlige"),
           MsgButtons::Ok, MsgIcon::Warning);
    a.settings->save(section, key, stored);
    a.settings->sync();
}

}  // namespace

bool InstallProgramUpdate(const QString& folder, int running)
{
    AppState& a = app();
    if (!ProgUpdateExist(QStringLiteral("vyra.exe"), running, a.db()))
        return false;
    // What the launcher starts here may be newer than the program running now (a plain program
    // file started by hand): only a version above both is installed, never one back.
    const int installed = InstalledProgramVersion(folder);
    if (installed > running) {
        running = installed;
        if (!ProgUpdateExist(QStringLiteral("vyra.exe"), running, a.db()))
            return false;
    }
    if (makerKeyState() == MakerKeyState::Unreadable) {
        msgBox(unreadableMakerKeyText(), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    if (!ProgramFolderWritable(folder)) {
        msgBox(QStringLiteral("Ny Programversjon er tilgjengelig, MEN\r\nDu har ikke skriverettigheter i Program "
                              "Mappen!\r\nKontakt Systemansvarlige"));
        return false;
    }
    // Nothing could pass the check: the copy is not made, and the desk is told once a version.
    if (makerKeyState() == MakerKeyState::NotSet) {
        tellNoMakerKeyOnce(a.db());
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
    // A refusal says why: otherwise every supervisor's start copies the program and drops it unseen.
    auto refuseWith = [&](const QString& why) {
        refuse();
        if (!why.isEmpty())
            msgBox(why);
        return false;
    };
    if (program.isEmpty())
        return refuse();
    if (signature.isEmpty())
        return refuseWith(ProgramSignatureRefusalText(false));
    QFile p(program);
    QFile s(signature);
    if (!p.open(QIODevice::ReadOnly) || !s.open(QIODevice::ReadOnly))
        return refuse();
    const QByteArray verified = p.readAll();
    if (!VerifyProgramSignature(verified, s.readAll()))
        return refuseWith(makerKeyState() == MakerKeyState::Usable ? ProgramSignatureRefusalText(true) : QString());
    p.close();
    s.close();
    // A signed older build published under a higher number would install again at every start.
    QString why;
    if (!ProgramVersionAccepted(verified, listed, running + 1, &why))
        return refuseWith(why);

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
