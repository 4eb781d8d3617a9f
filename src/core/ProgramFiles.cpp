#include "core/ProgramFiles.h"

#include "core/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <unistd.h>

namespace vyra {

namespace {

const QString folderArgument = QStringLiteral("--programmappe");

}  // namespace

QStringList ProgramFolderArguments(const QString& folder)
{
    return {folderArgument, QDir(folder).absolutePath()};
}

QString ProgramFolder()
{
    QString folder = QCoreApplication::applicationDirPath();
    const QStringList args = QCoreApplication::arguments();
    if (const qsizetype at = args.indexOf(folderArgument); at > 0 && at + 1 < args.size())
        folder = args.at(at + 1);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

namespace {

// N of a numbered program file name, or -1 for a name that is no program file.
int numberOf(const QFileInfo& file)
{
    const QString name = file.fileName();
    if (!file.isFile() || name.size() <= 4 || !name.startsWith(QLatin1String("vyra"), Qt::CaseInsensitive)
        || name.contains(QLatin1Char('.')))
        return -1;
    qsizetype end = 4;
    while (end < name.size() && name[end].isDigit() && name[end].unicode() < 128)
        ++end;
    bool ok = false;
    const int n = name.mid(4, end - 4).toInt(&ok);
    return ok ? n : 0;
}

}  // namespace

int FindNewestExeNumber(const QString& folder)
{
    int newest = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        newest = std::max(newest, numberOf(f));
    return newest;
}

QString numberedProgramFile(const QString& folder, int n)
{
    const QString wanted = QStringLiteral("vyra") + QString::number(n);
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        if (f.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return f.absoluteFilePath();
    return {};
}

QString signatureFileOf(const QString& programFile)
{
    return programFile + QStringLiteral(".sig");
}

bool VerifyProgramSignature(const QString& path)
{
    QFile file(path);
    QFile sigFile(signatureFileOf(path));
    if (!file.open(QIODevice::ReadOnly) || !sigFile.open(QIODevice::ReadOnly))
        return false;
    return VerifyProgramSignature(file.readAll(), sigFile.readAll());
}

namespace {

using PublicKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

QByteArray makerKeyText()
{
    return app().installation->get(QStringLiteral("LiveUpdate"), QStringLiteral("PublicKey")).toLatin1();
}

PublicKey makerKey()
{
    PublicKey key(nullptr, &EVP_PKEY_free);
    const QByteArray pem = makerKeyText();
    if (pem.trimmed().isEmpty())
        return key;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())),
                                                  &BIO_free);
    if (bio)
        key.reset(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    return key;
}

}  // namespace

bool installationSettingsUnreadable()
{
    // A file that is there but cannot be opened reads as an empty one: without this it would pass
    // for a desk that was never given the firm's settings.
    const QString file = app().installation->fileName();
    QFile f(file);
    return QFileInfo::exists(file) && !f.open(QIODevice::ReadOnly);
}

MakerKeyState makerKeyState()
{
    if (installationSettingsUnreadable())
        return MakerKeyState::Unreadable;
    if (makerKeyText().trimmed().isEmpty())
        return MakerKeyState::NotSet;
    return makerKey() ? MakerKeyState::Usable : MakerKeyState::Unreadable;
}

QString unreadableMakerKeyText()
{
    const QString file = app().installation->fileName();
    if (installationSettingsUnreadable())
        return QStringLiteral("Innstillingsfilen ") + file
            + QStringLiteral(" finnes, men kan ikke leses.\r\nProdusentens offentlige nøkkel (publickey i seksjonen "
                             "[liveupdate]) ligger i den, så nye programversjoner kan ikke kontrolleres og startes ikke."
                             "\r\nKontakt Systemansvarlige!");
    return QStringLiteral("Produsentens offentlige nøkkel kan ikke leses (publickey i seksjonen [liveupdate] i ") + file
        + QStringLiteral(").\r\nNye programversjoner kan ikke kontrolleres og startes ikke.\r\nKontakt Systemansvarlige!");
}


bool VerifyProgramSignature(const QByteArray& data, const QByteArray& sig)
{
    if (sig.isEmpty())
        return false;
    const PublicKey key = makerKey();
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx)
        return false;
    // Ed25519 signs the message itself; the other kinds sign its SHA-256 digest.
    const int type = EVP_PKEY_get_base_id(key.get());
    const EVP_MD* md = (type == EVP_PKEY_ED25519 || type == EVP_PKEY_ED448) ? nullptr : EVP_sha256();
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()),
                            static_cast<size_t>(sig.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                            static_cast<size_t>(data.size()))
        == 1;
}

void MakeProgramExecutable(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                    | QFileDevice::ExeOther);
}

void DeleteProgramFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(signatureFileOf(path));
}

VerifiedProgram NewestVerifiedProgram(const QString& folder, const ProgramVerifier& verify,
                                      const ProgramVersionReader& versionOf, int lowest)
{
    // Without a usable key nothing can verify: a set-up fault, told about where it is found.
    if (!verify || !versionOf || makerKeyState() != MakerKeyState::Usable)
        return {};
    // The number tells the order of installing, not the version: a build installed by hand over a
    // folder of numbered files is newer than they are. The files are ranked by the version they
    // claim, and the one started is the first whose bytes verify and still carry at least `lowest`.
    struct Candidate {
        QString file;
        int number;
        int version;
    };
    QList<Candidate> candidates;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        const int n = numberOf(f);
        if (n <= 0)
            continue;
        // A file without a signature never verifies: it is not read (a planted file may be huge).
        QFile program(f.absoluteFilePath());
        const bool signedFile = QFileInfo::exists(signatureFileOf(f.absoluteFilePath()));
        candidates.append(
            {f.absoluteFilePath(), n, signedFile && program.open(QIODevice::ReadOnly) ? versionOf(program.readAll()) : -1});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.version != b.version ? a.version > b.version : a.number > b.number;
    });
    QStringList refused;
    for (const Candidate& c : candidates) {
        if (c.version < lowest)
            break;
        QFile program(c.file);
        QFile signature(signatureFileOf(c.file));
        if (program.open(QIODevice::ReadOnly) && signature.open(QIODevice::ReadOnly)) {
            VerifiedProgram v{c.file, program.readAll(), refused};
            if (verify(v.bytes, signature.readAll())) {
                v.version = versionOf(v.bytes);
                if (v.version >= lowest)
                    return v;
                continue;
            }
        }
        refused << c.file;
    }
    return {QString(), QByteArray(), refused};
}

QString PrivateProgramFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("vyra-program"));
}

QString PrivateProgramCopy(const QByteArray& bytes, const QString& name, const QString& folder)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QDir().mkpath(folder))
        return {};
    QFile::setPermissions(folder, owner);
    // Someone else's folder, or one others may write in, could have the copy swapped too.
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid()
        || (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) != 0)
        return {};
    const QString path = QDir(folder).filePath(name);
    // A new file put in place whole, so a copy that is still running is never written into.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.setPermissions(owner)
        || !out.commit())
        return {};
    return path;
}

}  // namespace vyra
