#include "invoicing/Fakturering.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "output/CsvExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <unistd.h>

namespace vyra {

namespace {

constexpr int kFelt = 31;
// Orders read and marked in one statement; SQL Server takes at most 2100 values in one.
constexpr int kBit = 500;

QString linje(const QStringList& felt)
{
    QStringList f = felt;
    while (f.size() < kFelt)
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

bool skrivFil(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (f.write(data) != data.size() || !f.flush())
        return false;
    // The rename that follows must not land before the content does.
    return ::fsync(f.handle()) == 0;
}

}  // namespace

QString fakturaFelt(const QString& text)
{
    QString t = text;
    for (QChar& c : t)
        if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return t;
}

QString fakturaPris(double pris)
{
    QString t = QString::number(std::round(pris * 100.0) / 100.0, 'f', 2);
    if (t == QLatin1String("-0.00"))
        t = QStringLiteral("0.00");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString fakturaAntall(double antall)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(antall, 'g', 15);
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
    QStringList hf(kFelt);
    hf[0] = QStringLiteral("H");
    hf[1] = rNr;
    hf[2] = QStringLiteral("1");
    hf[3] = fakturaFelt(konto);
    hf[4] = fakturaDato(ordre.utført);
    hf[5] = tekst(ordre.adresse);
    hf[9] = tekst(ordre.selger);
    hf[10] = QStringLiteral("JWF");
    hf[19] = tekst(ordre.postNummer) + QLatin1Char(' ');
    hf[23] = fakturaFelt(postSted);
    hf[24] = tekst(ordre.salgsAnsvarlig);
    hf[25] = tekst(ordre.selger);
    hf[26] = QStringLiteral("JWF");
    hf[28] = QString::number(ordre.id);
    hf[29] = tekst(ordre.fAtt);
    hf[30] = tekst(ordre.kommentar);
    linjer << linje(hf);
    int k = 0;
    for (const FakturaOrdre::Linje& l : ordre.linjer) {
        QStringList lf(kFelt);
        lf[0] = QStringLiteral("L");
        lf[1] = rNr;
        lf[2] = QString::number(++k);
        lf[3] = tekst(l.vareNr);
        lf[4] = tekst(l.beskrivelse);
        lf[6] = l.antall.isNull() ? QString() : fakturaAntall(l.antall.toDouble());
        lf[8] = l.faktureres.toInt() == 0 ? QStringLiteral("0,00") : fakturaPris(l.pris.toDouble());
        lf[24] = tekst(l.lagerNr);
        lf[26] = tekst(l.serie);
        linjer << linje(lf);
    }
    return linjer;
}

QHash<int, FakturaOrdre> lesFakturaOrdre(const QList<int>& ider, DbError* feil)
{
    QHash<int, FakturaOrdre> ordre;
    QStringList merker;
    QVariantList verdier;
    for (int id : ider) {
        merker << QStringLiteral("?");
        verdier << id;
    }
    // Outer joins all the way: an order without its site or customer comes back with an empty
    // customer, to be told from one that is gone or already invoiced.
    QSqlQuery q = app().db().query(
        QStringLiteral("SELECT Oppdrag.ID, Oppdrag.Fakturert, Kunde.ID, Kunde.Adresse, Kunde.PostNummer, Oppdrag.Utført, "
                       "Oppdrag.FAtt, Oppdrag.TeknikerKommentar, Oppdrag.Selger, Oppdrag.SalgsAnsvarlig, "
                       "ServiceMateriell.ID, ServiceMateriell.VareNr, ServiceMateriell.Beskrivelse, "
                       "ServiceMateriell.Antall, ServiceMateriell.Pris, ServiceMateriell.Faktureres, "
                       "ServiceMateriell.LagerNr, ServiceMateriell.SerieNummer "
                       "FROM Oppdrag LEFT JOIN Anlegg ON Anlegg.ID = Oppdrag.AnleggsID "
                       "LEFT JOIN Kunde ON Kunde.ID = Anlegg.KundeID "
                       "LEFT JOIN ServiceMateriell ON ServiceMateriell.OppdragsID = Oppdrag.ID "
                       "WHERE Oppdrag.ID IN (")
            + merker.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY Oppdrag.ID, ServiceMateriell.ID"),
        verdier, feil);
    while (q.next()) {
        const int id = q.value(0).toInt();
        auto it = ordre.find(id);
        if (it == ordre.end()) {
            FakturaOrdre o;
            o.id = id;
            o.fakturert = q.value(1).toInt() == 1;
            o.funnet = !q.value(2).isNull();
            o.adresse = q.value(3);
            o.postNummer = q.value(4);
            o.utført = q.value(5);
            o.fAtt = q.value(6);
            o.kommentar = q.value(7);
            o.selger = q.value(8);
            o.salgsAnsvarlig = q.value(9);
            it = ordre.insert(id, o);
        }
        // An order has lines when the outer join found one, whatever its ERP item number holds.
        if (!q.value(10).isNull())
            it->linjer << FakturaOrdre::Linje{q.value(11), q.value(12), q.value(13), q.value(14), q.value(15),
                                               q.value(16), q.value(17)};
    }
    if (q.lastError().isValid() && feil && !*feil)
        *feil = app().db().errorOf(q.lastError());
    return ordre;
}

QByteArray batchTekst(const QStringList& linjer)
{
    QString t;
    for (const QString& l : linjer)
        t += l + QLatin1String("\r\n");
    return toWindows1252(t);
}

bool taFaktureringsLås(QString* feil)
{
    int n = 0;
    const DbError e = app().db().exec(QStringLiteral("UPDATE Firma SET Faktureres = 1 WHERE Faktureres = 0"), {}, &n);
    if (e && feil)
        *feil = e.text;
    return !e && n > 0;
}

bool faktureringsLåsTatt()
{
    return app().db().scalar(QStringLiteral("SELECT Faktureres FROM Firma ORDER BY ID")).toInt() == 1;
}

void slippFaktureringsLås()
{
    app().db().exec(QStringLiteral("UPDATE Firma SET Faktureres = 0"));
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

FakturaResultat fakturerBatch(const QString& mappe, const QList<FakturaRad>& rader, int brukerId,
                              const std::function<bool(FakturaSteg)>& feilVed)
{
    Db& db = app().db();
    const auto feiler = [&](FakturaSteg s) { return feilVed && feilVed(s); };
    if (!db.transaction())
        return avbrutt(db, {}, {}, db.lastError().text);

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
    // A file of the number is left from a run that did not finish: it is never written over.
    while (QFile::exists(mappe + batchFilnavn(batchnr)))
        ++batchnr;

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
    // In chunks: one read and one marking statement for each, not a round trip per order.
    for (qsizetype start = 0; start < kandidater.size(); start += kBit) {
        const QList<FakturaRad> bit = kandidater.mid(start, kBit);
        QList<int> ider;
        for (const FakturaRad& rad : bit)
            ider << rad.id;
        const QHash<int, FakturaOrdre> ordre = lesFakturaOrdre(ider, &e);
        if (e)
            return avbrutt(db, {}, {}, e.text);
        QStringList merker;
        QVariantList verdier{brukerId};
        for (const FakturaRad& rad : bit) {
            const auto it = ordre.constFind(rad.id);
            // Marked invoiced elsewhere since the list was filled: left out silently.
            if (it != ordre.cend() && it->fakturert)
                continue;
            if (it == ordre.cend() || !it->funnet) {
                res.meldinger << QStringLiteral("Greide ikke å finne Oppdrag nr: ") + QString::number(rad.id);
                continue;
            }
            merker << QStringLiteral("?");
            verdier << rad.id;
        }
        if (merker.isEmpty())
            continue;
        // Only a mark this run made counts: an order marked elsewhere meanwhile stays out of the file.
        QSet<int> merket;
        if (feiler(FakturaSteg::Merking))
            return avbrutt(db, {}, {}, QStringLiteral("Merkingen feilet"));
        QSqlQuery m = db.query(QStringLiteral("UPDATE Oppdrag SET Fakturert = 1, FakturertDato = getdate(), FakturertAv = ? "
                                              "WHERE Fakturert = 0 AND ID IN (")
                                   + merker.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING ID"),
                               verdier, &e);
        while (!e && m.next())
            merket.insert(m.value(0).toInt());
        if (!e && m.lastError().isValid())
            e = db.errorOf(m.lastError());
        if (e)
            return avbrutt(db, {}, {}, e.text);
        for (const FakturaRad& rad : bit) {
            if (!merket.contains(rad.id))
                continue;
            const FakturaOrdre& o = ordre[rad.id];
            if (rad.varelinjer == 0 || o.linjer.isEmpty()) {
                res.bareMerket << rad.id;
                continue;
            }
            const QString post = o.postNummer.isNull() ? QString() : o.postNummer.toString();
            if (!steder.contains(post))
                steder.insert(post, HentPostSted(o.postNummer));
            linjer += lagFakLinjer(o, ++r, rad.konto, steder.value(post));
            res.skrevet << rad.id;
        }
    }

    QString temp, fil;
    if (!res.skrevet.isEmpty()) {
        e = feiler(FakturaSteg::Teller)
                ? DbError{-1, QStringLiteral("Telleren feilet")}
                : db.exec(QStringLiteral("UPDATE Firma SET FakturaBatchnr = ?, SisteFakturaLinje = ?"), {batchnr, r});
        if (e)
            return avbrutt(db, {}, {}, e.text);
        // The reconciliation reads every "VyraFak*" file: the half-written one is named otherwise.
        temp = mappe + QStringLiteral("~") + batchFilnavn(batchnr) + QStringLiteral(".tmp");
        if (feiler(FakturaSteg::Fil) || !skrivFil(temp, batchTekst(linjer)))
            return avbrutt(db, temp, {}, QStringLiteral("Kunne ikke skrive til filen: ") + temp);
        fil = mappe + batchFilnavn(batchnr);
        // QFile::rename never replaces a file that is there.
        if (feiler(FakturaSteg::Flytting) || !QFile::rename(temp, fil))
            return avbrutt(db, temp, {}, QStringLiteral("Kunne ikke skrive til filen: ") + fil);
    }
    if (feiler(FakturaSteg::Commit) || !db.commit())
        return avbrutt(db, temp, fil, db.lastError() ? db.lastError().text : QStringLiteral("Lagringen feilet"));
    res.ok = true;
    if (!res.skrevet.isEmpty()) {
        res.batchnr = batchnr;
        res.fil = fil;
    }
    return res;
}

}  // namespace vyra
