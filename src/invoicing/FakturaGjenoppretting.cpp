#include "invoicing/FakturaDeler.h"

#include "orders/FakturaBatchFelt.h"

#include "core/AppState.h"
#include "core/db/Db.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace vyra {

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

// A file left waiting by a run that ended before putting it in place: the counter tells whether
// that run's commit was kept. One the counter reached goes into place, since its orders are marked
// and no run writes them again; one above it never counted and goes.
DbError ordneVentendeFiler(const QString& mappe, int teller, QStringList* lagtPåPlass)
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

}  // namespace vyra
