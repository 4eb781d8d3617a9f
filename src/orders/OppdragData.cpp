#include "orders/OppdragData.h"

#include "core/ChangeNotice.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Penger.h"
#include "core/SqlRoutines.h"
#include "core/WorkingDays.h"
#include "core/db/Db.h"

#include <QSqlError>
#include <QLocale>

#include <cmath>

namespace vyra {

QString forLangJobbTekst()
{
    return QStringLiteral("Kan MAX sette 5 dager lang Jobb!");
}

PlanlagteDatoer planlagteDatoer(const QString& fra, const QString& til, bool fraForlatt, const QString& forrige)
{
    PlanlagteDatoer r{fra, til, false};
    QString& forlatt = fraForlatt ? r.fra : r.til;
    QString& andre = fraForlatt ? r.til : r.fra;
    const QDateTime forlattDato = ReadRegionalDateTime(forlatt);
    if (!forlattDato.isValid()) {
        // An emptied field is no date to be planned; a typing error must not unplan the order.
        if (!forlatt.trimmed().isEmpty()) {
            r.ugyldig = true;
            return r;
        }
        forlatt.clear();
        // An end without a start places the order in no booking week, yet would still look planned:
        // the order is unplanned whole, before the user's eyes.
        if (fraForlatt)
            andre.clear();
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
    // A span too long is a typing error as much as a day that does not exist: the field takes back
    // what it held, and the order keeps its place in the booking week.
    if (start.daysTo(slutt) > 5) {
        r.forLang = true;
        forlatt = forrige;
    }
    return r;
}

UtførtOmråde utførtOmråde(const QDateTime& start, const QDate& idag)
{
    if (start.isValid() && start.date() <= idag)
        return {start.date(), idag};
    return {idag.addDays(-360), idag};
}

QString utførtNektet(const QString& utført, const QString& start, bool utførtOK, const QDate& idag)
{
    if (utført.trimmed().isEmpty())
        return utførtOK ? QStringLiteral("Oppdraget er merket 'Arbeid Fullført' og MÅ ha dato for Utført!") : QString();
    const QDateTime dato = ReadRegionalDateTime(utført);
    if (!dato.isValid())
        return QStringLiteral("Ikke gyldig dato!");
    const UtførtOmråde o = utførtOmråde(ReadRegionalDateTime(start), idag);
    if (dato.date() < o.fra || dato.date() > o.til)
        return QStringLiteral("Utført MÅ være en dato fra %1 til %2!")
            .arg(o.fra.toString(QStringLiteral("dd.MM.yyyy")), o.til.toString(QStringLiteral("dd.MM.yyyy")));
    return {};
}

qint64 materiellSum(Db& db, int oppdragId)
{
    QList<std::pair<QVariant, QVariant>> linjer;
    QSqlQuery q = db.query(QStringLiteral("select Antall, Pris from ServiceMateriell where OppdragsID = ?"), {oppdragId});
    while (q.next())
        linjer.append({q.value(0), q.value(1)});
    return linjeSum(linjer);
}

DbError ordreBeløp(Db& db, const QList<int>& ider, bool bareFakturerbare, QHash<int, qint64>* beløp)
{
    if (ider.isEmpty())
        return {};
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT OppdragsID, Antall, Pris FROM ServiceMateriell WHERE ")
                               + (bareFakturerbare ? QStringLiteral("Faktureres = 1 AND ") : QString())
                               + QStringLiteral("OppdragsID IN (") + db.dialect().valueListSql(true) + QLatin1Char(')'),
                           {jsonList(ider)}, &e);
    if (e)
        return e;
    while (q.next())
        (*beløp)[q.value(0).toInt()] += linjeBeløp(q.value(1), q.value(2));
    return q.lastError().isValid() ? db.errorOf(q.lastError()) : DbError{};
}

QString oppfølgingsBeskrivelse(const QString& kommentar, const QString& beskrivelse)
{
    return kommentar + QLatin1Char('\n') + QStringLiteral("--------") + beskrivelse;
}

OppfølgingsStart startOppfølging(Db& db, int orgOppdrag, const QString& modul)
{
    const QString lås = QStringLiteral("update Oppdrag set OrgOppdrag = OrgOppdrag where ID = ?");
    DbError e = db.exec(lås, {orgOppdrag});
    QSqlQuery q;
    if (!e)
        q = db.query(QStringLiteral("select ID from Oppdrag where OrgOppdrag = ?"), {orgOppdrag}, &e);
    if (e) {
        db.rollback();
        ReportSqlError(e, lås, modul, QStringLiteral("LagNyttOppdrag"));
        return OppfølgingsStart::Feil;
    }
    const bool finnes = q.next();
    q.finish();
    if (!finnes)
        return OppfølgingsStart::Fri;
    db.rollback();
    return OppfølgingsStart::Finnes;
}

int lagOppfølging(const OppfølgingsData& d, bool* finnes)
{
    *finnes = false;
    Db& db = app().db();
    QDateTime neste;
    NextWorkingDay(neste);
    // Without a transaction of its own the test for an earlier follow-up holds nothing: a BEGIN
    // refused (another save not ended, a lost connection) is said, and nothing is made.
    if (!db.transaction())
        return ReportInsertError(db.lastError(), QStringLiteral("Oppdrag"));
    switch (startOppfølging(db, d.orgOppdrag, QStringLiteral("frmOppdrag"))) {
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
    if (id < 0) {
        db.rollback();
        return id;
    }
    // An order that did not commit was not made: said as of a failed insert.
    if (!db.commit())
        return ReportInsertError(db.lastError(), QStringLiteral("Oppdrag"));
    if (id > 0)
        changeNotice().notify(ChangedTable::Oppdrag, {id});
    return id;
}

DbError registrerFakturaSted(Db& db, int kundeId, int axaptaId, const QString& navn, const QString& person)
{
    if (DbError e = db.exec(QStringLiteral("delete from SisteFakturaSted where AnleggsID = ? and AxaptaID = ?"),
                            {kundeId, axaptaId}))
        return e;
    return db.exec(QStringLiteral("insert into SisteFakturaSted (AnleggsID, Navn, Person, AxaptaID) values (?, ?, ?, ?)"),
                   {kundeId, navn, person, axaptaId});
}

DbError LagKontaktPerson(Db& db, int kundeId, const QString& navn, bool* lagtTil)
{
    if (lagtTil)
        *lagtTil = false;
    const QString trimmet = navn.trimmed();
    if (trimmet.isEmpty())
        return {};
    // A name is known when it reads the same to a person: without regard to case (Norwegian letters
    // included) or to how many blanks stand between its words, on either side.
    DbError e;
    QSqlQuery q = db.query(QStringLiteral("SELECT Navn FROM Person WHERE KundeID = ?"), {kundeId}, &e);
    if (e)
        return e;
    const QString lest = trimmet.simplified();
    while (q.next())
        if (QString::compare(q.value(0).toString().simplified(), lest, Qt::CaseInsensitive) == 0)
            return {};
    // The end of the rows and a lost connection look alike: a failed read adds no one.
    if (q.lastError().isValid())
        return db.errorOf(q.lastError());
    db.insertAndGetId(QStringLiteral("INSERT INTO Person (KundeID, Navn) VALUES (?, ?)"), {kundeId, trimmet}, &e);
    if (!e && lagtTil)
        *lagtTil = true;
    return e;
}

}  // namespace vyra
