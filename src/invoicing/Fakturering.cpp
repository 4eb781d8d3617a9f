#include "invoicing/Fakturering.h"

#include "invoicing/FaktureringsListe.h"

#include "orders/FakturaBatchFelt.h"

#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/Penger.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "core/ui/Clock.h"
#include "output/CsvExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include <cmath>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

// The rollback of a batch that failed, with the reason kept for the user.
FakturaResultat avbrutt(Db& db, const QString& temp, const QString& fil, const QString& feil)
{
    db.rollback();
    if (!temp.isEmpty())
        QFile::remove(temp);
    if (!fil.isEmpty())
        QFile::remove(fil);
    FakturaResultat r;
    r.feil = feil;
    return r;
}

}  // namespace

QString merkFakturertSql(const Db& db, const QString& vilkår)
{
    return QStringLiteral("UPDATE Oppdrag SET Fakturert = 1, FakturertDato = getdate(), FakturertAv = ? WHERE ") + vilkår
        + QStringLiteral(" AND ID IN (") + db.dialect().valueListSql(true) + QLatin1Char(')');
}

DbError merkOrdreFakturert(Db& db, const QList<int>& ider, int brukerId, int bit, const QString& vilkår)
{
    for (qsizetype start = 0; start < ider.size(); start += bit)
        if (DbError e = db.exec(merkFakturertSql(db, vilkår), {brukerId, jsonList(ider.mid(start, bit))}))
            return e;
    changeNotice().notify(ChangedTable::Oppdrag, ider);
    return {};
}

namespace {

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

DbError skriveFeil(const QString& fil, int feil, const QString& mappe)
{
    return DbError{-1, QStringLiteral("Kunne ikke skrive til filen: %1 (%2).")
                           .arg(QDir::toNativeSeparators(fil), mappeFeil(feil, mappe))};
}

// The batch files of the folder from number fra on, as long as they follow each other.
DbError lesEtterlatte(const QString& mappe, int fra, QList<EtterlattBatch>* batcher)
{
    for (int nr = fra;; ++nr) {
        QFile f(mappe + batchFilnavn(nr));
        if (!f.exists())
            return {};
        if (!f.open(QIODevice::ReadOnly))
            return DbError{-1, QStringLiteral("Kunne ikke lese filen: ") + f.fileName()};
        EtterlattBatch b;
        b.nr = nr;
        b.fil = f.fileName();
        for (const QByteArray& l : f.readAll().split('\n')) {
            const QList<QByteArray> felt = l.split(';');
            if (felt.value(batchfelt::kType) != "H" || felt.size() <= batchfelt::kOppdrag)
                continue;
            b.sisteLinje = std::max(b.sisteLinje, felt.value(batchfelt::kRekke).trimmed().toInt());
            bool ok = false;
            const int id = felt.value(batchfelt::kOppdrag).trimmed().toInt(&ok);
            if (ok)
                b.oppdrag << id;
        }
        *batcher << b;
    }
}

// Batch files above the firm's counter that the user let the run take over: the ERP may have read
// them, so their orders are marked and the counters raised past them, keeping their line numbers, so
// that none of them is written again. batchnr and r are the next number and the last line number.
DbError fullførEtterlatteBatcher(Db& db, const QList<EtterlattBatch>& batcher, int& batchnr, int& r, int brukerId,
                                 int bit)
{
    if (batcher.isEmpty())
        return {};
    for (const EtterlattBatch& b : batcher) {
        r = std::max(r, b.sisteLinje);
        if (DbError e = merkOrdreFakturert(db, b.oppdrag, brukerId, bit))
            return e;
    }
    batchnr = batcher.last().nr + 1;
    return db.exec(QStringLiteral("UPDATE Firma SET FakturaBatchnr = ?, SisteFakturaLinje = ?"), {batchnr - 1, r});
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

// A file left waiting by a run that ended before putting it in place: the counter tells whether
// that run's commit was kept. One the counter reached goes into place, since its orders are marked
// and no run writes them again; one above it never counted and goes.
DbError ordneVentendeFiler(const QString& mappe, int teller, QStringList* lagtPåPlass = nullptr)
{
    const QString før = batchfelt::kVentendeFør + QStringLiteral("VYRAFAK");
    const QString etter = QStringLiteral(".txt") + batchfelt::kVentendeEtter;
    const QDir dir(mappe.isEmpty() ? QStringLiteral(".") : mappe);
    bool endret = false;
    for (const QString& f : dir.entryList({før + QLatin1Char('*') + etter}, QDir::Files | QDir::Hidden | QDir::CaseSensitive)) {
        bool ok = false;
        const int nr = f.mid(før.size(), f.size() - før.size() - etter.size()).toInt(&ok);
        if (!ok || f != ventendeFil({}, nr))
            continue;
        const QString temp = mappe + f;
        const QString fil = mappe + batchFilnavn(nr);
        errno = 0;
        if (nr > teller ? !QFile::remove(temp) && QFile::exists(temp) : !leggPåPlass(temp, fil))
            return skriveFeil(nr > teller ? temp : fil, errno ? errno : EACCES, mappe);
        if (nr <= teller && lagtPåPlass)
            *lagtPåPlass << fil;
        endret = true;
    }
    if (const int feil = endret ? synkMappe(mappe) : 0)
        return skriveFeil(mappe, feil, mappe);
    return {};
}

// The post places of the post numbers not yet in steder, in one statement; the first row of a number
// counts, as a lookup of one number would take it.
DbError lesPostSteder(Db& db, const QHash<int, FakturaOrdre>& ordre, QHash<QString, QString>& steder)
{
    QStringList verdier;
    QSet<QString> nye;
    for (const FakturaOrdre& o : ordre) {
        if (o.postNummer.isNull())
            continue;
        const QString post = o.postNummer.toString();
        if (steder.contains(post) || nye.contains(post))
            continue;
        nye.insert(post);
        verdier << post;
    }
    if (nye.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT PostNummer, PostSted FROM PostSted WHERE PostNummer IN (")
                               + db.dialect().valueListSql(false) + QStringLiteral(") ORDER BY ID"),
                           {jsonList(verdier)}, &e);
    while (!e && q.next()) {
        const QString post = q.value(0).toString();
        if (nye.remove(post))
            steder.insert(post, q.value(1).isNull() ? QString() : q.value(1).toString());
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    if (e)
        return e;
    for (const QString& post : std::as_const(nye))
        steder.insert(post, QString());
    return {};
}

// Each order of the IDs that exists, with whether it is invoiced and its site's customer, where the
// site and the customer are there.
DbError lesFakturaKunder(Db& db, const QList<int>& ider, QHash<int, FakturaOrdre>& ordre)
{
    DbError e;
    // Outer joins all the way: an order without its site or customer comes back with an empty
    // customer, to be told from one that is gone or already invoiced.
    QSqlQuery q = db.query(QStringLiteral("SELECT Oppdrag.ID, Oppdrag.Fakturert, Kunde.ID, Kunde.Adresse, Kunde.PostNummer, Kunde.Navn, "
                                          "Oppdrag.FakturertAv, Oppdrag.FakturertDato "
                                          "FROM Oppdrag LEFT JOIN Anlegg ON Anlegg.ID = Oppdrag.AnleggsID "
                                          "LEFT JOIN Kunde ON Kunde.ID = Anlegg.KundeID WHERE Oppdrag.ID IN (")
                               + db.dialect().valueListSql(true) + QLatin1Char(')'),
                           {jsonList(ider)}, &e);
    while (!e && q.next()) {
        FakturaOrdre o;
        o.id = q.value(0).toInt();
        o.fakturert = q.value(1).toInt() == 1;
        o.funnet = !q.value(2).isNull();
        o.adresse = q.value(3);
        o.postNummer = q.value(4);
        o.kundeNavn = q.value(5);
        o.fakturertAv = q.value(6);
        o.fakturertDato = q.value(7);
        ordre.insert(o.id, o);
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    return e;
}

// Why each of the orders is left out of the run now that the marking passed it over, read in one
// statement after the marking. One marked invoiced elsewhere meanwhile is left out silently, as an
// order billed already: it gets no entry.
DbError lesUtelatt(Db& db, const QList<int>& ider, QHash<int, QString>* grunn)
{
    if (ider.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT ID, Fakturert, Slettet, Godkjent, AxaptaFakNr, CASE WHEN ")
                               + oppdragsTypeFaktureres(QStringLiteral("Oppdrag.OppdragsType"))
                               + QStringLiteral(" THEN 1 ELSE 0 END FROM Oppdrag WHERE ID IN (")
                               + db.dialect().valueListSql(true) + QLatin1Char(')'),
                           {jsonList(ider)}, &e);
    while (!e && q.next()) {
        if (q.value(1).toInt() != 0)
            continue;
        const QString nrTekst = q.value(4).isNull() ? QString() : q.value(4).toString();
        grunn->insert(q.value(0).toInt(), q.value(2).toInt() != 0   ? QStringLiteral("slettet")
                                         : q.value(3).toInt() != 1 ? QStringLiteral("ikke lenger godkjent")
                                         : q.value(5).toInt() != 1 ? QStringLiteral("oppdragstypen faktureres ikke")
                                         : !nrTekst.isEmpty()      ? QStringLiteral("har fakturanummer fra Axapta")
                                                                   : QStringLiteral("endret under faktureringen"));
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    return e;
}

// The value of an order as the file bills it: its invoiceable lines' price times quantity.
qint64 fakturaVerdi(const FakturaOrdre& o)
{
    qint64 sum = 0;
    for (const FakturaOrdre::Linje& l : o.linjer)
        if (l.faktureres.toInt() != 0)
            sum += linjeBeløp(l.antall, l.pris);
    return sum;
}

// An order's ERP customer as the invoicing list keys it: the record ID's text, empty for none.
QString erpNøkkel(const QVariant& axaptaKunde)
{
    return axaptaKunde.isNull() ? QString() : axaptaKunde.toString();
}

// The ERP customers of the marked orders not yet asked for (spurt), a few statements for a chunk.
DbError lesOrdrenesErpKunder(const QHash<int, FakturaOrdre>& ordre, const QSet<int>& merket,
                             QHash<QString, ErpFakturaKunde>& kunder, QSet<QString>& spurt)
{
    QStringList nye;
    for (int id : merket) {
        const QString rec = erpNøkkel(ordre.value(id).axaptaKunde);
        if (!spurt.contains(rec)) {
            spurt.insert(rec);
            nye << rec;
        }
    }
    if (nye.isEmpty())
        return {};
    // Without the ERP no order's account is known: nothing is billed.
    if (!app().erpOnline())
        return DbError{-1, QStringLiteral("Axapta base er Off-Line!")};
    return lesErpKunder(*app().ErpConnection, nye, &kunder);
}

// Why a marked order will not be billed: its ERP customer is not found, or the account or the amount
// it bills is not what its row showed. Empty when it is billed as the office saw it.
QString avvik(const FakturaRad& rad, const FakturaOrdre& o, const QHash<QString, ErpFakturaKunde>& kunder)
{
    const QString rec = erpNøkkel(o.axaptaKunde);
    const auto kunde = kunder.constFind(rec);
    if (kunde == kunder.cend())
        return QStringLiteral("finner ikke Axapta kunden") + (rec.isEmpty() || rec == QLatin1String("0") ? QString()
                                                                                                      : QLatin1Char(' ') + rec);
    QStringList grunner;
    if (kunde->konto != rad.konto)
        grunner << QStringLiteral("Axapta kunden er endret fra %1 til %2 etter at listen ble hentet")
                       .arg(rad.konto.trimmed(), kunde->konto.trimmed());
    if (rad.verdi && *rad.verdi != fakturaVerdi(o))
        grunner << QStringLiteral("beløpet er endret fra %1 til %2 etter at listen ble hentet")
                       .arg(beløpTekst(*rad.verdi), beløpTekst(fakturaVerdi(o)));
    return grunner.join(QStringLiteral("; "));
}

// Takes this run's mark off orders it will not bill, with who marked them and when put back as they
// were. The run still holds their rows, so their lines stay as read until the commit.
DbError taMerketAv(Db& db, const QList<int>& ider, const QHash<int, FakturaOrdre>& ordre)
{
    // Grouped by the values put back: as a rule one statement for them all.
    QList<QList<int>> grupper;
    QHash<QString, qsizetype> gruppe;
    for (int id : ider) {
        const FakturaOrdre& o = ordre[id];
        const QString nøkkel = (o.fakturertAv.isNull() ? QStringLiteral("-") : QLatin1Char('=') + o.fakturertAv.toString())
                               + QLatin1Char('|')
                               + (o.fakturertDato.isNull() ? QStringLiteral("-") : QLatin1Char('=') + o.fakturertDato.toString());
        if (!gruppe.contains(nøkkel)) {
            gruppe.insert(nøkkel, grupper.size());
            grupper << QList<int>();
        }
        grupper[gruppe.value(nøkkel)] << id;
    }
    for (const QList<int>& g : std::as_const(grupper)) {
        const FakturaOrdre& o = ordre[g.first()];
        if (DbError e = db.exec(QStringLiteral("UPDATE Oppdrag SET Fakturert = 0, FakturertAv = ?, FakturertDato = ? "
                                               "WHERE ID IN (")
                                    + db.dialect().valueListSql(true) + QLatin1Char(')'),
                                {o.fakturertAv, o.fakturertDato, jsonList(g)}))
            return e;
    }
    return {};
}

// Marks the orders invoiced by the user where they are not yet, and gives each order marked here
// the fields of its own that the file takes; *merket gets those orders. Only a mark this run made
// counts: an order marked elsewhere meanwhile stays out of the file.
DbError merkFakturaOrdre(Db& db, const QList<int>& ider, int brukerId, QHash<int, FakturaOrdre>& ordre, QSet<int>* merket)
{
    if (ider.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(merkFakturertSql(db, ventendeBetingelse(QStringLiteral("Oppdrag")))
                               + QStringLiteral(" RETURNING ID, Utført, FAtt, TeknikerKommentar, Selger, SalgsAnsvarlig, "
                                                "OppdragsType, AxaptaKunde"),
                           {brukerId, jsonList(ider)}, &e);
    while (!e && q.next()) {
        const auto it = ordre.find(q.value(0).toInt());
        if (it == ordre.end())
            continue;
        it->utført = q.value(1);
        it->fAtt = q.value(2);
        it->kommentar = q.value(3);
        it->selger = q.value(4);
        it->salgsAnsvarlig = q.value(5);
        it->type = q.value(6);
        it->axaptaKunde = q.value(7);
        merket->insert(it->id);
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    changeNotice().notify(ChangedTable::Oppdrag, ider);
    return e;
}

// The material and service lines of the orders, each in its order's line order.
DbError lesFakturaLinjer(Db& db, const QSet<int>& ider, QHash<int, FakturaOrdre>& ordre)
{
    if (ider.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT OppdragsID, VareNr, Beskrivelse, Antall, Pris, Faktureres, LagerNr, "
                                          "SerieNummer FROM ServiceMateriell WHERE OppdragsID IN (")
                               + db.dialect().valueListSql(true) + QStringLiteral(") ORDER BY OppdragsID, ID"),
                           {jsonList(QList<int>(ider.cbegin(), ider.cend()))}, &e);
    auto it = ordre.end();
    while (!e && q.next()) {
        const int id = q.value(0).toInt();
        if (it == ordre.end() || it->id != id)
            it = ordre.find(id);
        if (it != ordre.end())
            it->linjer << FakturaOrdre::Linje{q.value(1), q.value(2), q.value(3), q.value(4), q.value(5), q.value(6),
                                               q.value(7)};
    }
    if (!e && q.lastError().isValid())
        e = db.errorOf(q.lastError());
    return e;
}

}  // namespace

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
        lf[batchfelt::kPris] = l.faktureres.toInt() == 0 ? QStringLiteral("0,00") : fakturaPris(l.pris);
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

namespace {

// The lock's number among the server's advisory locks.
constexpr qint64 kLåsNøkkel = 0x56594641;  // "VYFA"

// The lock file of a SQLite database, held open while the lock is held. It belongs to the
// connection's driver, so that it goes when the connection goes, and with the process in any case.
class LåsFil : public QObject {
public:
    LåsFil(int fd, QObject* eier) : QObject(eier), m_fd(fd) {}
    ~LåsFil() override { ::close(m_fd); }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

QString låsFilSti(Db& db)
{
    return db.params().file + QStringLiteral("-fakturering.lock");
}

LåsFil* egenLåsFil(Db& db)
{
    return db.qdb().driver() ? db.qdb().driver()->findChild<LåsFil*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The session's own hold on the lock, as the server sees it.
bool sesjonenHolder(Db& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                    "AND pid = pg_backend_pid() AND classid = 0 AND CAST(objid AS bigint) = ?"),
                     {kLåsNøkkel})
               .toInt()
           > 0;
}

// Why a file could not be opened, as the user is told it.
QString åpneFeil(int feil)
{
    switch (feil) {
    case EACCES:
    case EPERM:
        return QStringLiteral("du har ikke tilgang til filen eller mappen den ligger i");
    case EROFS:
        return QStringLiteral("filsystemet er skrivebeskyttet");
    case ENOSPC:
        return QStringLiteral("disken er full");
    case EISDIR:
        return QStringLiteral("det er en mappe med det navnet");
    default:
        return QString::fromLocal8Bit(std::strerror(feil));
    }
}

// The lock file, made with the database file's own access and group, as SQLite makes its own
// files beside it: every user who may write the database may take the lock. -1 with *feil set.
int åpneLåsFil(Db& db, QString* feil)
{
    const QByteArray base = QFile::encodeName(db.params().file);
    const QByteArray sti = QFile::encodeName(låsFilSti(db));
    struct stat basen {};
    if (::stat(base.constData(), &basen) != 0 || ::access(base.constData(), W_OK) != 0) {
        *feil = QStringLiteral("Kan ikke fakturere: du har ikke skrivetilgang til databasen %1.")
                    .arg(QDir::toNativeSeparators(db.params().file));
        return -1;
    }
    const mode_t tilgang = basen.st_mode & 0666;
    int fd = ::open(sti.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, tilgang);
    if (fd >= 0) {
        // The creator's mask of access bits and group would lock the others out.
        if (::fchown(fd, uid_t(-1), basen.st_gid) != 0) {
            // A group the user is not a member of stays the user's own; the mode still holds.
        }
        ::fchmod(fd, tilgang);
    } else if (errno == EEXIST) {
        fd = ::open(sti.constData(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0)
        *feil = QStringLiteral("Kan ikke fakturere: låsfilen %1 kan ikke åpnes (%2).")
                    .arg(QDir::toNativeSeparators(låsFilSti(db)), åpneFeil(errno));
    return fd;
}

// Takes the holder's part of the lock: false when anyone holds it, this connection included, or
// when the lock cannot be taken at all (*feil then says why).
bool taHolderLås(Db& db, const QString& holder, QString* feil)
{
    if (db.engine() == Engine::Postgres) {
        if (sesjonenHolder(db) || !db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {kLåsNøkkel}).toBool())
            return false;
        // The lock goes with the session: a run whose connection is lost must not go on in a new one.
        db.setSessionBound(true);
        // The session's name is what the others see of it in the server's list of sessions; the
        // server keeps only ASCII there.
        db.exec(QStringLiteral("SELECT set_config('application_name', ?, false)"),
                {QString::fromLatin1(holder.toUtf8().toPercentEncoding(" .:"))});
        return true;
    }
    if (egenLåsFil(db) || !db.qdb().driver())
        return false;
    const int fd = åpneLåsFil(db, feil);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    const QByteArray tekst = holder.toUtf8();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, tekst.constData(), size_t(tekst.size()), 0) != tekst.size()) {
        // Without its text the lock holds all the same; the others are then told less.
    }
    new LåsFil(fd, db.qdb().driver());
    return true;
}

void slippHolderLås(Db& db)
{
    if (db.engine() == Engine::Postgres) {
        db.setSessionBound(false);
        db.exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kLåsNøkkel});
        db.exec(QStringLiteral("SELECT set_config('application_name', '', false)"));
        return;
    }
    if (LåsFil* f = egenLåsFil(db)) {
        if (::ftruncate(f->fd(), 0) != 0) {
            // A text left in a free lock file is never read.
        }
        delete f;
    }
}

// Whether anyone holds the holder's part, this connection included; *holder gets the holder's text.
// An advisory lock belongs to its database: another firm's database on the same server has its own.
bool holderLåsTatt(Db& db, QString* holder)
{
    if (holder)
        holder->clear();
    if (db.engine() == Engine::Postgres) {
        QSqlQuery q = db.query(QStringLiteral("SELECT a.application_name FROM pg_locks l "
                                              "INNER JOIN pg_stat_activity a ON a.pid = l.pid "
                                              "WHERE l.locktype = 'advisory' AND l.granted AND l.classid = 0 "
                                              "AND CAST(l.objid AS bigint) = ? AND l.database = "
                                              "(SELECT oid FROM pg_database WHERE datname = current_database())"),
                               {kLåsNøkkel});
        if (!q.next())
            return false;
        if (holder)
            *holder = QString::fromUtf8(QByteArray::fromPercentEncoding(q.value(0).toString().toLatin1()));
        return true;
    }
    if (egenLåsFil(db))
        return true;
    QFile f(låsFilSti(db));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A shared lock is refused only while a holder has the file.
    if (::flock(f.handle(), LOCK_SH | LOCK_NB) == 0) {
        ::flock(f.handle(), LOCK_UN);
        return false;
    }
    if (holder)
        *holder = QString::fromUtf8(f.readAll());
    return true;
}

}  // namespace

// The flag alone outlives a run whose process was killed or whose server went away; the holder
// lock beside it ends with its holder. A flag set while nobody holds that lock was left behind.
bool taFaktureringsLås(Db& db, const QString& holder, QString* feil)
{
    QString grunn;
    if (!taHolderLås(db, holder, &grunn)) {
        if (feil)
            *feil = grunn;
        return false;
    }
    int n = 0;
    const DbError e = db.exec(QStringLiteral("UPDATE Firma SET Faktureres = 1"), {}, &n);
    if (e && feil)
        *feil = e.text;
    if (e || n == 0) {
        slippHolderLås(db);
        return false;
    }
    return true;
}

bool taFaktureringsLås(QString* feil)
{
    const AppState& a = app();
    const QString hvem = a.login.AktivBrukerNavn.isEmpty() ? a.login.LoginName : a.login.AktivBrukerNavn;
    const QString holder = QStringLiteral("%1 på %2 siden %3")
                               .arg(hvem.isEmpty() ? QStringLiteral("ukjent bruker") : hvem, QSysInfo::machineHostName(),
                                    a.clock->now().toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    return taFaktureringsLås(app().db(), holder, feil);
}

bool faktureringsLåsTatt(QString* holder)
{
    return holderLåsTatt(app().db(), holder);
}

void slippFaktureringsLås(Db& db)
{
    db.exec(QStringLiteral("UPDATE Firma SET Faktureres = 0"));
    slippHolderLås(db);
}

void slippFaktureringsLås()
{
    slippFaktureringsLås(app().db());
}

QString ikkeTilgangTekst()
{
    QString holder;
    QString t = QStringLiteral("Fikk ikke tilgang til å Fakturere!");
    if (faktureringsLåsTatt(&holder) && !holder.isEmpty())
        t += QStringLiteral("\r\nFaktureringen er tatt av ") + holder + QLatin1Char('.');
    return t;
}

bool ventPåFaktureringsLås(Clock& clock, int forsøk, bool ta)
{
    for (int i = 0; i < forsøk; ++i) {
        const QDateTime start = clock.now();
        // One second past the current time rounded to the whole second; a wait across midnight ends there.
        QDateTime mål = start.addMSecs(-start.time().msec());
        if (start.time().msec() >= 500)
            mål = mål.addSecs(1);
        mål = mål.addSecs(1);
        while (clock.now() < mål && clock.now().date() == start.date()) {
            QCoreApplication::processEvents();
            clock.sleep(50);
        }
        if (ta ? taFaktureringsLås() : !faktureringsLåsTatt())
            return true;
    }
    return false;
}

bool etterlatteBatcher(Db& db, const QString& mappe, QList<EtterlattBatch>* batcher, QString* feil)
{
    const DbValue teller = db.scalar(QStringLiteral("SELECT FakturaBatchnr FROM Firma ORDER BY ID"));
    if (teller.failed()) {
        *feil = teller.error().text;
        return false;
    }
    if (DbError e = lesEtterlatte(mappe, teller.toInt() + 1, batcher)) {
        *feil = e.text;
        return false;
    }
    return true;
}

QString etterlatteBatcherSpørsmål(Db& db, const QString& mappe, const QList<EtterlattBatch>& batcher)
{
    QList<int> alle;
    for (const EtterlattBatch& b : batcher)
        alle += b.oppdrag;
    QHash<int, QString> kunder;
    // A failed read says so: "not here" would be a guess.
    bool lest = true;
    if (!alle.isEmpty()) {
        QHash<int, FakturaOrdre> ordre;
        lest = !lesFakturaKunder(db, alle, ordre);
        for (const FakturaOrdre& o : std::as_const(ordre))
            kunder.insert(o.id, o.kundeNavn.toString());
    }
    // A folder of another database may name thousands of orders: the first ones tell enough.
    int vist = 0;
    QString t = QStringLiteral("Fakturamappen %1 har fakturafiler med høyere nummer enn databasens siste "
                               "fakturabatch (%2):")
                    .arg(QDir::toNativeSeparators(mappe))
                    .arg(batcher.first().nr - 1);
    for (const EtterlattBatch& b : batcher) {
        t += QStringLiteral("\r\n") + batchFilnavn(b.nr) + QLatin1Char(':');
        if (b.oppdrag.isEmpty())
            t += QStringLiteral(" ingen oppdrag");
        for (int id : b.oppdrag) {
            if (vist == kVisteOppdrag)
                break;
            ++vist;
            t += QStringLiteral("\r\n  %1 %2").arg(id).arg(kunder.contains(id) ? kunder.value(id)
                                                            : lest ? QStringLiteral("(finnes ikke her)")
                                                                   : QStringLiteral("(kunden kunne ikke leses)"));
        }
    }
    if (alle.size() > vist)
        t += QStringLiteral("\r\n  og %1 oppdrag til").arg(alle.size() - vist);
    return t + QStringLiteral("\r\n\r\nEr databasen hentet tilbake fra en sikkerhetskopi, og er disse filene alt sendt "
                              "til Axapta? Svarer du Ja, blir oppdragene i filene merket fakturert og filene regnet som "
                              "fakturert. Hører filene til en annen database, svar Nei.");
}

QString utelattTekst(const QStringList& utelatt)
{
    // A box of one line per order would run off the screen for a month's run.
    QStringList linjer = utelatt.mid(0, kVisteOppdrag);
    if (utelatt.size() > kVisteOppdrag)
        linjer << QStringLiteral("og %1 oppdrag til").arg(utelatt.size() - kVisteOppdrag);
    return linjer.join(QStringLiteral("\r\n"));
}

QString flyttEtterlatteTekst(const QString& mappe, const QList<EtterlattBatch>& batcher)
{
    QStringList filer;
    for (const EtterlattBatch& b : batcher)
        filer << batchFilnavn(b.nr);
    return QStringLiteral("Faktureringen er stoppet. Flytt filene %1 ut av fakturamappen %2 før du fakturerer.")
        .arg(filer.join(QStringLiteral(", ")), QDir::toNativeSeparators(mappe));
}

DbError ordneVentendeBatcher(const QString& mappe, QStringList* lagtPåPlass)
{
    const QDir dir(mappe.isEmpty() ? QStringLiteral(".") : mappe);
    if (dir.entryList({batchfelt::kVentendeFør + QStringLiteral("VYRAFAK*") + batchfelt::kVentendeEtter},
                      QDir::Files | QDir::Hidden | QDir::CaseSensitive)
            .isEmpty())
        return {};
    // A run that holds the lock settles them itself.
    if (!taFaktureringsLås())
        return {};
    Db& db = app().db();
    DbError e;
    if (!db.transaction()) {
        e = db.lastError();
    } else {
        // The firm row is held as a run holds it, so that no run commits a number meanwhile.
        e = db.exec(QStringLiteral("UPDATE Firma SET FakturaBatchnr = FakturaBatchnr"));
        if (!e) {
            const DbValue teller = db.scalar(QStringLiteral("SELECT FakturaBatchnr FROM Firma ORDER BY ID"));
            e = teller.failed() ? teller.error() : ordneVentendeFiler(mappe, teller.toInt(), lagtPåPlass);
        }
        if (e)
            db.rollback();
        else if (!db.commit())
            e = db.lastError();
    }
    slippFaktureringsLås();
    return e;
}

FakturaResultat fakturerBatch(const QString& mappe, const QList<FakturaRad>& rader, int brukerId,
                              const std::function<bool(FakturaSteg)>& feilVed, int bit, bool overta)
{
    Db& db = app().db();
    // A firm's whole run in one transaction: the user sees the wait and can stop it there.
    const LongWork longWork(db);
    const auto feiler = [&](FakturaSteg s) { return feilVed && feilVed(s); };
    // A BEGIN refused has nothing of this run's to roll back, and what is open is another's.
    if (!db.transaction()) {
        FakturaResultat r;
        r.feil = db.lastError().text;
        return r;
    }

    // Holds the firm row until the commit: a second run waits here, whatever the lock flag says.
    int firma = 0;
    if (DbError e = db.exec(QStringLiteral("UPDATE Firma SET FakturaBatchnr = FakturaBatchnr"), {}, &firma))
        return avbrutt(db, {}, {}, e.text);
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT FakturaBatchnr, SisteFakturaLinje FROM Firma ORDER BY ID"), {}, &e);
    if (e)
        return avbrutt(db, {}, {}, e.text);
    if (firma == 0 || !q.next()) {
        FakturaResultat r = avbrutt(db, {}, {}, QStringLiteral("Greide ikke Åpne FirmaKartotek!"));
        r.firmaMangler = true;
        return r;
    }
    int batchnr = q.value(0).toInt() + 1;
    int r = q.value(1).toInt();
    q.finish();
    if (DbError ef = ordneVentendeFiler(mappe, batchnr - 1))
        return avbrutt(db, {}, {}, ef.text);
    QList<EtterlattBatch> etterlatte;
    if (DbError ef = lesEtterlatte(mappe, batchnr, &etterlatte))
        return avbrutt(db, {}, {}, ef.text);
    if (!etterlatte.isEmpty() && !overta)
        return avbrutt(db, {}, {}, flyttEtterlatteTekst(mappe, etterlatte));
    if (DbError ef = fullførEtterlatteBatcher(db, etterlatte, batchnr, r, brukerId, bit))
        return avbrutt(db, {}, {}, ef.text);

    FakturaResultat res;
    QStringList linjer;
    QList<FakturaRad> kandidater;
    // An order stands in a batch once, however often the list holds it: a second row of it would
    // bill the customer twice.
    QSet<int> tatt;
    for (const FakturaRad& rad : rader)
        if (!rad.konto.isEmpty() && !tatt.contains(rad.id)) {
            tatt.insert(rad.id);
            kandidater << rad;
        }
    QHash<QString, QString> steder;
    QHash<QString, ErpFakturaKunde> erpKunder;
    QSet<QString> erpSpurt;
    // In chunks: a few statements for each, not a round trip per order. The lines are read after the
    // marking: a line is changed only while its order is not invoiced, so the lines read after it
    // are the ones the order has when it is marked. The marking gives back the order's own fields.
    for (qsizetype start = 0; start < kandidater.size(); start += bit) {
        const QList<FakturaRad> del = kandidater.mid(start, bit);
        QList<int> ider;
        ider.reserve(del.size());
        for (const FakturaRad& rad : del)
            ider << rad.id;
        QHash<int, FakturaOrdre> ordre;
        ordre.reserve(ider.size());
        e = lesFakturaKunder(db, ider, ordre);
        if (e)
            return avbrutt(db, {}, {}, e.text);
        // An order without its site or customer is not marked: it is reported after the run.
        QList<int> åMerke;
        åMerke.reserve(ider.size());
        for (int id : std::as_const(ider)) {
            const auto it = ordre.constFind(id);
            if (it != ordre.cend() && it->funnet && !it->fakturert)
                åMerke << id;
        }
        QSet<int> merket;
        if (feiler(FakturaSteg::Merking))
            return avbrutt(db, {}, {}, QStringLiteral("Merkingen feilet"));
        e = merkFakturaOrdre(db, åMerke, brukerId, ordre, &merket);
        // Why each order of the chunk is left out, when it is.
        QHash<int, QString> grunn;
        if (!e && merket.size() < åMerke.size()) {
            QList<int> ikkeMerket;
            for (int id : std::as_const(åMerke))
                if (!merket.contains(id))
                    ikkeMerket << id;
            e = lesUtelatt(db, ikkeMerket, &grunn);
        }
        if (!e)
            e = lesFakturaLinjer(db, merket, ordre);
        if (!e)
            e = lesOrdrenesErpKunder(ordre, merket, erpKunder, erpSpurt);
        // The ERP bills what the office saw, to the customer it saw: an order changed since its row
        // was filled stays approved and shows as it now is at the next filling.
        QList<int> tilbake;
        for (const FakturaRad& rad : del) {
            if (e || !merket.contains(rad.id))
                continue;
            const QString hvorfor = avvik(rad, ordre.value(rad.id), erpKunder);
            if (hvorfor.isEmpty())
                continue;
            grunn.insert(rad.id, hvorfor);
            merket.remove(rad.id);
            tilbake << rad.id;
        }
        if (!e)
            e = taMerketAv(db, tilbake, ordre);
        if (!e)
            e = lesPostSteder(db, ordre, steder);
        if (e)
            return avbrutt(db, {}, {}, e.text);
        for (const FakturaRad& rad : del) {
            const auto it = ordre.constFind(rad.id);
            // Each order once, however many rows name it.
            if (!merket.remove(rad.id)) {
                // Taken, so an order that several rows name is told once.
                if (grunn.contains(rad.id))
                    res.utelatt << QStringLiteral("%1 ble ikke fakturert: %2").arg(rad.id).arg(grunn.take(rad.id));
                // Marked invoiced elsewhere since the list was filled: left out silently.
                else if (it == ordre.cend() || (!it->fakturert && !it->funnet))
                    res.meldinger << QStringLiteral("Greide ikke å finne Oppdrag nr: ") + QString::number(rad.id);
                continue;
            }
            const FakturaOrdre& o = *it;
            if (o.linjer.isEmpty()) {
                res.bareMerket << rad.id;
                continue;
            }
            linjer += lagFakLinjer(o, ++r, erpKunder.value(erpNøkkel(o.axaptaKunde)).konto,
                                   o.postNummer.isNull() ? QString() : steder.value(o.postNummer.toString()));
            res.skrevet << rad.id;
            res.rapport << RapportRad{QString::number(o.id), o.kundeNavn.toString(), o.type.toString(),
                                      beløpTekst(fakturaVerdi(o))};
        }
    }

    // The file is written and on disk before the commit, and put in place after it: a file the ERP
    // can read always has its orders' marks kept, whatever becomes of the file afterwards. A run that
    // ends in between leaves it waiting, and the next run settles it by the counter.
    QString temp, fil;
    if (!res.skrevet.isEmpty()) {
        e = feiler(FakturaSteg::Teller)
                ? DbError{-1, QStringLiteral("Telleren feilet")}
                : db.exec(QStringLiteral("UPDATE Firma SET FakturaBatchnr = ?, SisteFakturaLinje = ?"), {batchnr, r});
        if (e)
            return avbrutt(db, {}, {}, e.text);
        temp = ventendeFil(mappe, batchnr);
        int feil = feiler(FakturaSteg::Fil) ? EIO : skrivFil(temp, batchTekst(linjer));
        if (!feil)
            feil = synkMappe(mappe);
        if (feil)
            return avbrutt(db, temp, {}, skriveFeil(temp, feil, mappe).text);
        fil = mappe + batchFilnavn(batchnr);
    }
    // What the commit leaves that was not there before: the batch's number, or an order marked
    // without lines. By it a commit whose answer was lost is looked up.
    const QString landet = !res.skrevet.isEmpty() ? QStringLiteral("SELECT ID FROM Firma WHERE FakturaBatchnr >= ?")
                         : !res.bareMerket.isEmpty() ? QStringLiteral("SELECT ID FROM Oppdrag WHERE ID = ? AND Fakturert = 1")
                                                     : QString();
    const QVariant merke = !res.skrevet.isEmpty() ? QVariant(batchnr) : QVariant(res.bareMerket.value(0));
    if (feiler(FakturaSteg::Commit) || !(landet.isEmpty() ? db.commit() : db.commitOrLook(landet, {merke}))) {
        const QString grunn = db.lastError() ? db.lastError().text : QStringLiteral("Lagringen feilet");
        if (temp.isEmpty())
            return avbrutt(db, {}, {}, grunn);
        db.rollback();
        // A commit whose answer was lost may have been kept all the same: the counter tells.
        const DbValue teller = db.scalar(QStringLiteral("SELECT FakturaBatchnr FROM Firma ORDER BY ID"));
        if (!teller.failed() && teller.toInt() < batchnr)
            return avbrutt(db, temp, {}, grunn);
        if (teller.failed()) {
            FakturaResultat ukjent;
            ukjent.fil = temp;
            ukjent.filBeholdt = true;
            ukjent.feil = QStringLiteral("Lagringen av faktureringen fikk ikke svar:\r\n%1\r\nDet er ukjent om oppdragene "
                                         "ble merket. Fakturafilen venter som %2; neste fakturering legger den på plass "
                                         "om de ble merket, og fjerner den ellers.")
                              .arg(grunn, QDir::toNativeSeparators(temp));
            return ukjent;
        }
    }
    res.ok = true;
    if (res.skrevet.isEmpty())
        return res;
    res.batchnr = batchnr;
    res.fil = fil;
    // The orders are invoiced now: a file that cannot be put in place waits for the next run.
    if (feiler(FakturaSteg::Flytting) || !leggPåPlass(temp, fil)) {
        res.filBeholdt = true;
        res.feil = QStringLiteral("Oppdragene er fakturert, men fakturafilen %1 kunne ikke legges på plass. Den venter "
                                  "som %2; neste fakturering legger den på plass.")
                       .arg(QDir::toNativeSeparators(fil), QDir::toNativeSeparators(temp));
        return res;
    }
    // A rename the folder has not kept comes back as the waiting file, which the next run puts
    // in place again.
    synkMappe(mappe);
    return res;
}

}  // namespace vyra
