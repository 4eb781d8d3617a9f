#include "orders/OppdragData.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/SqlRoutines.h"
#include "core/WorkingDays.h"

#include <QSqlError>
#include <QLocale>

namespace vyra {

QString forLangJobbTekst()
{
    return QStringLiteral("Kan MAX sette 5 dager lang Jobb!");
}

PlanlagteDatoer planlagteDatoer(const QString& fra, const QString& til, bool fraForlatt)
{
    PlanlagteDatoer r{fra, til, false};
    QString& forlatt = fraForlatt ? r.fra : r.til;
    QString& andre = fraForlatt ? r.til : r.fra;
    const QDateTime forlattDato = ReadRegionalDateTime(forlatt);
    if (!forlattDato.isValid()) {
        forlatt.clear();
        return r;
    }
    if (andre.isEmpty())
        return r;
    const QDateTime andreDato = ReadRegionalDateTime(andre);
    if (!andreDato.isValid())
        return r;
    // Whole days decide: the times of day do not count.
    QDate start = fraForlatt ? forlattDato.date() : andreDato.date();
    QDate slutt = fraForlatt ? andreDato.date() : forlattDato.date();
    if (slutt < start) {
        andre = forlatt;
        start = slutt = forlattDato.date();
    }
    if (start.daysTo(slutt) > 5) {
        r.forLang = true;
        forlatt.clear();
    }
    return r;
}

QString sumTekst(double sum)
{
    const QString fast = QString::number(std::abs(sum), 'f', 2);
    const int punkt = fast.indexOf(QLatin1Char('.'));
    QString heltall = fast.left(punkt);
    for (int i = heltall.size() - 3; i > 0; i -= 3)
        heltall.insert(i, QLatin1Char(' '));
    return (sum < 0 && fast != QLatin1String("0.00") ? QStringLiteral("-") : QString()) + heltall
           + QLocale().decimalPoint() + fast.mid(punkt + 1);
}

double materiellSum(Db& db, int oppdragId)
{
    return db.scalar(QStringLiteral("select sum(Antall * Pris) from ServiceMateriell where OppdragsID = ?"), {oppdragId})
        .toDouble();
}

QString oppfølgingsBeskrivelse(const QString& kommentar, const QString& beskrivelse)
{
    return kommentar + QLatin1Char('\n') + QStringLiteral("--------") + beskrivelse;
}

OppfølgingsStart startOppfølging(Db& db, int orgOppdrag, bool iTransaksjon, const QString& modul)
{
    const QString lås = QStringLiteral("update Oppdrag set OrgOppdrag = OrgOppdrag where ID = ?");
    DbError e = db.exec(lås, {orgOppdrag});
    QSqlQuery q;
    if (!e)
        q = db.query(QStringLiteral("select ID from Oppdrag where OrgOppdrag = ?"), {orgOppdrag}, &e);
    if (e) {
        if (iTransaksjon)
            db.rollback();
        ReportSqlError(e, lås, modul, QStringLiteral("LagNyttOppdrag"));
        return OppfølgingsStart::Feil;
    }
    const bool finnes = q.next();
    q.finish();
    if (!finnes)
        return OppfølgingsStart::Fri;
    if (iTransaksjon)
        db.rollback();
    return OppfølgingsStart::Finnes;
}

int lagOppfølging(const OppfølgingsData& d, bool* finnes)
{
    *finnes = false;
    Db& db = app().db();
    QDateTime neste;
    NextWorkingDay(neste);
    const bool iTransaksjon = db.transaction();
    switch (startOppfølging(db, d.orgOppdrag, iTransaksjon, QStringLiteral("frmOppdrag"))) {
    case OppfølgingsStart::Feil:
        return -1;
    case OppfølgingsStart::Finnes:
        *finnes = true;
        return 0;
    case OppfølgingsStart::Fri:
        break;
    }
    const int id = InsertAndGetId(
        QStringLiteral("insert into Oppdrag (Opprettet_Av, AnleggsID, OppdragsType, AvtaltTeknikerID, Utføres, UtføresTil, "
                       "OppdragBeskrivelse, Merknad, AxaptaKunde, OrgOppdrag, Prosjekt, Garanti, ServiceK, Faktura, "
                       "TaKontaktMedKunde, KundeTarKontakt) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {d.opprettetAv, d.anleggsId, d.oppdragsType, d.teknikerId, neste, neste, d.beskrivelse, d.merknad, d.axaptaKunde,
         d.orgOppdrag, int(d.prosjekt), int(d.garanti), int(d.serviceK), int(d.faktura), int(d.taKontakt),
         int(d.kundeTarKontakt)},
        QStringLiteral("Oppdrag"));
    if (!iTransaksjon)
        return id;
    if (id < 0) {
        db.rollback();
        return id;
    }
    // An order that did not commit was not made: said as of a failed insert.
    if (!db.commit())
        return ReportInsertError(db.lastError(), QStringLiteral("Oppdrag"));
    return id;
}

DbError registrerFakturaSted(Db& db, int kundeId, int axaptaId, const QString& navn, const QString& person)
{
    if (DbError e = db.exec(QStringLiteral("delete from SisteFakturaSted where AnleggsID = ? and AxaptaID = ?"),
                            {kundeId, axaptaId}))
        return e;
    return db.exec(QStringLiteral("insert into SisteFakturaSted (AnleggsID, Navn, Person, AxaptaID) values (?, ?, ?, ?)"),
                   {kundeId, navn.left(50), person.left(50), axaptaId});
}

}  // namespace vyra
