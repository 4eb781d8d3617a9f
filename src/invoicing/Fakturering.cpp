#include "invoicing/Fakturering.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "output/CsvExport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <unistd.h>

namespace vyra {

namespace {

constexpr int kFelt = 31;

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

bool lagFakLinjer(int oppdragId, int r, const QString& konto, QStringList* linjer, bool* harLinjer, DbError* feil)
{
    linjer->clear();
    *harLinjer = false;
    QSqlQuery q = app().db().query(
        QStringLiteral("SELECT Kunde.Adresse, Kunde.PostNummer, Oppdrag.Utført, Oppdrag.FAtt, Oppdrag.TeknikerKommentar, "
                       "Oppdrag.Selger, Oppdrag.SalgsAnsvarlig, ServiceMateriell.ID, ServiceMateriell.VareNr, "
                       "ServiceMateriell.Beskrivelse, ServiceMateriell.Antall, ServiceMateriell.Pris, "
                       "ServiceMateriell.Faktureres, ServiceMateriell.LagerNr, ServiceMateriell.SerieNummer "
                       "FROM Oppdrag INNER JOIN Anlegg ON Anlegg.ID = Oppdrag.AnleggsID "
                       "INNER JOIN Kunde ON Kunde.ID = Anlegg.KundeID "
                       "LEFT JOIN ServiceMateriell ON ServiceMateriell.OppdragsID = Oppdrag.ID "
                       "WHERE Oppdrag.ID = ? ORDER BY ServiceMateriell.ID"),
        {oppdragId}, feil);
    QList<QList<QVariant>> rader;
    while (q.next()) {
        QList<QVariant> rad;
        for (int i = 0; i < 15; ++i)
            rad << q.value(i);
        rader << rad;
    }
    if (q.lastError().isValid() && feil && !*feil)
        *feil = app().db().errorOf(q.lastError());
    if (q.lastError().isValid() || rader.isEmpty())
        return false;
    // An order has lines when the outer join found one, whatever its ERP item number holds.
    if (rader.first().at(7).isNull())
        return true;
    *harLinjer = true;
    const QList<QVariant>& h = rader.first();
    const QString rNr = QString::number(r);
    const QString post = h.at(1).isNull() ? QString() : h.at(1).toString();
    QStringList hf(kFelt);
    hf[0] = QStringLiteral("H");
    hf[1] = rNr;
    hf[2] = QStringLiteral("1");
    hf[3] = fakturaFelt(konto);
    hf[4] = fakturaDato(h.at(2));
    hf[5] = tekst(h.at(0));
    hf[9] = tekst(h.at(5));
    hf[10] = QStringLiteral("JWF");
    hf[19] = fakturaFelt(post) + QLatin1Char(' ');
    hf[23] = fakturaFelt(HentPostSted(h.at(1)));
    hf[24] = tekst(h.at(6));
    hf[25] = tekst(h.at(5));
    hf[26] = QStringLiteral("JWF");
    hf[28] = QString::number(oppdragId);
    hf[29] = tekst(h.at(3));
    hf[30] = tekst(h.at(4));
    linjer->append(linje(hf));
    int k = 0;
    for (const QList<QVariant>& l : rader) {
        QStringList lf(kFelt);
        lf[0] = QStringLiteral("L");
        lf[1] = rNr;
        lf[2] = QString::number(++k);
        lf[3] = tekst(l.at(8));
        lf[4] = tekst(l.at(9));
        lf[6] = l.at(10).isNull() ? QString() : fakturaAntall(l.at(10).toDouble());
        lf[8] = l.at(12).toInt() == 0 ? QStringLiteral("0,00") : fakturaPris(l.at(11).toDouble());
        lf[24] = tekst(l.at(13));
        lf[26] = tekst(l.at(14));
        linjer->append(linje(lf));
    }
    return true;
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
    for (const FakturaRad& rad : rader) {
        if (rad.konto.isEmpty())
            continue;
        const QVariant fakturert =
            db.scalar(QStringLiteral("SELECT Fakturert FROM Oppdrag WHERE ID = ?"), {rad.id}, &e);
        if (e)
            return avbrutt(db, {}, {}, e.text);
        if (fakturert.toInt() == 1)
            continue;
        QStringList ordre;
        bool harLinjer = false;
        if (!lagFakLinjer(rad.id, r + 1, rad.konto, &ordre, &harLinjer, &e)) {
            if (e)
                return avbrutt(db, {}, {}, e.text);
            res.meldinger << QStringLiteral("Greide ikke å finne Oppdrag nr: ") + QString::number(rad.id);
            continue;
        }
        // Only a mark this run made counts: an order marked elsewhere meanwhile stays out of the file.
        int merket = 0;
        e = feiler(FakturaSteg::Merking)
                ? DbError{-1, QStringLiteral("Merkingen feilet")}
                : db.exec(QStringLiteral("UPDATE Oppdrag SET Fakturert = 1, FakturertDato = getdate(), FakturertAv = ? "
                                         "WHERE ID = ? AND Fakturert = 0"),
                          {brukerId, rad.id}, &merket);
        if (e)
            return avbrutt(db, {}, {}, e.text);
        if (merket == 0)
            continue;
        if (rad.varelinjer == 0 || !harLinjer) {
            res.bareMerket << rad.id;
            continue;
        }
        ++r;
        linjer += ordre;
        res.skrevet << rad.id;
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
