#include "invoicing/Fakturering.h"

#include "invoicing/FakturaDeler.h"

#include "invoicing/FaktureringsListe.h"

#include "orders/FakturaBatchFelt.h"

#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/Penger.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "core/ui/Clock.h"
#include "output/CsvExport.h"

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

namespace {

// The lock's number among the server's advisory locks.
constexpr qint64 kLåsNøkkel = 0x56594641;  // "VYFA"

// A statement of the lock's that failed: the run has not begun, so nothing is billed. A lost link
// is said by its reason alone; the lock's own flag is no change of the user's to check.
QString låsFeilTekst(const DbError& e)
{
    return QStringLiteral("Faktureringen ble avbrutt, ingen oppdrag er fakturert:\r\n")
         + (e.connectionLost ? lostLinkReason(e) : e.text);
}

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
bool sesjonenHolder(Db& db, DbError* err = nullptr)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                    "AND pid = pg_backend_pid() AND classid = 0 AND CAST(objid AS bigint) = ?"),
                     {kLåsNøkkel}, err)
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
        // A statement that failed (the server did not answer, the user stopped the wait) is said as
        // it is: it is no lock held elsewhere to wait for.
        DbError e;
        const bool tatt = sesjonenHolder(db, &e) || (!e && !db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {kLåsNøkkel}, &e).toBool());
        if (e && feil)
            *feil = låsFeilTekst(e);
        if (tatt || e)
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

// Resets the flag a run left behind, once that run's session is over: only while this connection
// holds the lock itself, so that a flag another run has set since, with its lock, stays that run's.
void slippEtterlattFlagg(Db& db)
{
    if (!db.scalar(QStringLiteral("SELECT pg_try_advisory_lock(?)"), {kLåsNøkkel}).toBool())
        return;
    db.exec(QStringLiteral("UPDATE Firma SET Faktureres = 0"));
    db.exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), {kLåsNøkkel});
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
    if (e) {
        if (feil)
            *feil = låsFeilTekst(e);
        // A statement whose answer was lost may have set the flag all the same; one refused set nothing.
        if (e.connectionLost)
            slippFaktureringsLås(db);
        else
            slippHolderLås(db);
        return false;
    }
    if (n == 0) {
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
    const QString fri = QStringLiteral("UPDATE Firma SET Faktureres = 0");
    const DbError e = db.exec(fri);
    slippHolderLås(db);
    if (!e)
        return;
    if (db.engine() != Engine::Postgres) {
        if (!holderLåsTatt(db, nullptr))
            db.exec(fri);
        return;
    }
    // A run whose connection was lost or stopped ("Avbryt") cannot reset the flag on that session.
    // The session may still run on the server, its transaction open and the holder lock its own,
    // until it next reads from the link it lost: it is ended first, so that no statement of the
    // run is left to finish. The flag is then reset while this workstation holds the lock, unless
    // another run has taken it since. A session that cannot be ended at once (its server process
    // stopped) keeps both until it is over, and the flag is reset then in the same way: else the
    // System window shows the invoicing as taken until the next run.
    if (!e.connectionLost)
        return;
    if (!db.endLostSession()) {
        db.whenLostSessionEnded([](Db& look) { slippEtterlattFlagg(look); });
        return;
    }
    slippEtterlattFlagg(db);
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
        // The clock's wait paints the screen; a close or key of the user waits for the run's end.
        while (clock.now() < mål && clock.now().date() == start.date())
            clock.sleep(50);
        if (ta ? taFaktureringsLås() : !faktureringsLåsTatt())
            return true;
    }
    return false;
}

QString utelattTekst(const QStringList& utelatt)
{
    // A box of one line per order would run off the screen for a month's run.
    QStringList linjer = utelatt.mid(0, kVisteOppdrag);
    if (utelatt.size() > kVisteOppdrag)
        linjer << QStringLiteral("og %1 oppdrag til").arg(utelatt.size() - kVisteOppdrag);
    return linjer.join(QStringLiteral("\r\n"));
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
        // The customer's name and address are read once the marks hold the orders.
        e = lesFakturaKunder(db, ider, ordre, false);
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
            e = lesKundeEtterMerking(db, merket, ordre);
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
                    res.utelatt << utelattLinje(rad.id, grunn.take(rad.id));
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
        // A commit looked up and not found kept nothing: the counter need not be read for that,
        // on a session that may be gone.
        if (temp.isEmpty() || (db.lastError().connectionLost && !db.lastError().outcomeUnknown))
            return avbrutt(db, temp, {}, grunn);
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
