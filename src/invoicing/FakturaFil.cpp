#include "invoicing/FakturaDeler.h"

#include "orders/FakturaBatchFelt.h"

#include "core/Penger.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "output/CsvExport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QVariant>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vyra {

namespace {

QString linje(const QStringList& felt)
{
    QStringList f = felt;
    while (f.size() < batchfelt::kAntall)
        f << QString();
    return f.join(QLatin1Char(';'));
}

QString tekst(const QVariant& v)
{
    return v.isNull() ? QString() : fakturaFelt(v.toString());
}

// Why the invoice folder could not be written, with the folder's name.
QString mappeFeil(int feil, const QString& mappe)
{
    const QString m = QDir::toNativeSeparators(mappe.isEmpty() ? QDir::currentPath() : mappe);
    switch (feil) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disken med fakturamappen %1 er full").arg(m);
    case EACCES:
    case EPERM:
        return QStringLiteral("du har ikke skrivetilgang til fakturamappen %1").arg(m);
    case EROFS:
        return QStringLiteral("fakturamappen %1 ligger på et skrivebeskyttet filsystem").arg(m);
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("fakturamappen %1 finnes ikke").arg(m);
    case EISDIR:
        return QStringLiteral("det er en mappe med det navnet i fakturamappen %1").arg(m);
    default:
        return QString::fromLocal8Bit(std::strerror(feil)) + QStringLiteral(" (fakturamappen %1)").arg(m);
    }
}

}  // namespace

DbError skriveFeil(const QString& fil, int feil, const QString& mappe)
{
    return DbError{-1, QStringLiteral("Kunne ikke skrive til filen: %1 (%2).")
                           .arg(QDir::toNativeSeparators(fil), mappeFeil(feil, mappe))};
}

// 0, or the errno of what failed.
int skrivFil(const QString& path, const QByteArray& data)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int feil = 0;
    for (qsizetype skrevet = 0; skrevet < data.size() && !feil;) {
        const ssize_t n = ::write(fd, data.constData() + skrevet, size_t(data.size() - skrevet));
        if (n > 0)
            skrevet += n;
        else if (n < 0 && errno != EINTR)
            feil = errno;
    }
    // The rename that follows must not land before the content does; a full disk may show only here.
    if (!feil && ::fsync(fd) != 0)
        feil = errno;
    if (::close(fd) != 0 && !feil)
        feil = errno;
    return feil;
}

// A rename is kept by the folder: until the folder is on disk, a crash after the commit could leave
// the orders marked and their file gone.
// 0, or the errno of what failed.
int synkMappe(const QString& mappe)
{
    const int fd = ::open(QFile::encodeName(mappe.isEmpty() ? QStringLiteral(".") : mappe).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int feil = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return feil;
}

// The batch file is written beside the folder under a name the reconciliation does not read, and
// renamed into place once the commit has kept its orders' marks.
QString ventendeFil(const QString& mappe, int batchnr)
{
    return mappe + batchfelt::kVentendeFør + batchFilnavn(batchnr) + batchfelt::kVentendeEtter;
}

// QFile::rename never replaces a file that is there. A run that found the file waiting may have put
// it in place first: then it is there all the same.
bool leggPåPlass(const QString& temp, const QString& fil)
{
    return QFile::rename(temp, fil) || (!QFile::exists(temp) && QFile::exists(fil));
}

QString fakturaFelt(const QString& text)
{
    QString t = text;
    for (QChar& c : t)
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    // A NUL kept from older data would end the field for the ERP's import.
    return t.remove(QChar(0));
}

QString fakturaPris(const QVariant& pris)
{
    return beløpFelt(prisØre(pris));
}

QString fakturaAntall(double antall)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    // Norwegian settings give the minus sign U+2212, which Windows-1252 has no byte for.
    return l.toString(antall, 'g', 15).replace(l.negativeSign(), QStringLiteral("-"));
}

QString fakturaDato(const QVariant& dato)
{
    const QDateTime d = dbDateTime(dato);
    return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString();
}

QString batchFilnavn(int batchnr)
{
    return QStringLiteral("VYRAFAK") + QString::number(batchnr) + QStringLiteral(".txt");
}

QStringList lagFakLinjer(const FakturaOrdre& ordre, int r, const QString& konto, const QString& postSted)
{
    QStringList linjer;
    if (ordre.linjer.isEmpty())
        return linjer;
    const QString rNr = QString::number(r);
    QStringList hf(batchfelt::kAntall);
    hf[batchfelt::kType] = QStringLiteral("H");
    hf[batchfelt::kRekke] = rNr;
    hf[batchfelt::kLinje] = QStringLiteral("1");
    hf[batchfelt::kKonto] = fakturaFelt(konto);
    hf[batchfelt::kUtført] = fakturaDato(ordre.utført);
    hf[batchfelt::kAdresse] = tekst(ordre.adresse);
    hf[batchfelt::kSelger] = tekst(ordre.selger);
    hf[batchfelt::kFirma] = QStringLiteral("JWF");
    hf[batchfelt::kPostNummer] = tekst(ordre.postNummer) + QLatin1Char(' ');
    hf[batchfelt::kPostSted] = fakturaFelt(postSted);
    hf[batchfelt::kSalgsAnsvarlig] = tekst(ordre.salgsAnsvarlig);
    hf[batchfelt::kSelgerIgjen] = tekst(ordre.selger);
    hf[batchfelt::kFirmaIgjen] = QStringLiteral("JWF");
    hf[batchfelt::kOppdrag] = QString::number(ordre.id);
    hf[batchfelt::kAttention] = tekst(ordre.fAtt);
    hf[batchfelt::kKommentar] = tekst(ordre.kommentar);
    linjer << linje(hf);
    int k = 0;
    for (const FakturaOrdre::Linje& l : ordre.linjer) {
        QStringList lf(batchfelt::kAntall);
        lf[batchfelt::kType] = QStringLiteral("L");
        lf[batchfelt::kRekke] = rNr;
        lf[batchfelt::kLinje] = QString::number(++k);
        lf[batchfelt::kVareNr] = tekst(l.vareNr);
        lf[batchfelt::kBeskrivelse] = tekst(l.beskrivelse);
        lf[batchfelt::kMengde] = l.antall.isNull() ? QString() : fakturaAntall(l.antall.toDouble());
        lf[batchfelt::kPris] = !flaggSatt(l.faktureres) ? QStringLiteral("0,00") : fakturaPris(l.pris);
        lf[batchfelt::kLagerNr] = tekst(l.lagerNr);
        lf[batchfelt::kSerienummer] = tekst(l.serie);
        linjer << linje(lf);
    }
    return linjer;
}

QByteArray batchTekst(const QStringList& linjer)
{
    QString t;
    for (const QString& l : linjer)
        t += l + QLatin1String("\r\n");
    return toWindows1252(t);
}

}  // namespace vyra
