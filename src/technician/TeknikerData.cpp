#include "technician/TeknikerData.h"

#include "core/ChangeNotice.h"
#include "core/SqlRoutines.h"
#include "core/db/DbTable.h"
#include "customers/ServiceMateriell.h"
#include "orders/OppdragData.h"

#include <QSqlQuery>

namespace vyra {

QString sorteringEtter(const QString& request, const QString& current)
{
    if (request == QLatin1String("Change"))
        return current == QLatin1String("Asc") ? QStringLiteral("Desc") : QStringLiteral("Asc");
    if (!request.isEmpty())
        return request;
    return current;
}

QString åpneOppdragSql(const QString& sortering)
{
    const bool synkende = sortering.compare(QLatin1String("Desc"), Qt::CaseInsensitive) == 0;
    // Both engines must agree on where an order without a start stands: first going up, last
    // going down, as the office's server had it. Said so rather than by a computed key, which the
    // server's sort took an eighth of the read to work out.
    const QString rekkefølge = synkende ? QStringLiteral("Oppdrag.Utføres desc nulls last, Oppdrag.ID desc")
                                        : QStringLiteral("Oppdrag.Utføres nulls first, Oppdrag.ID");
    // The start is read as the text SQLite stores: PostgreSQL's driver made a date of each of a few
    // thousand starts as it read them, where the list makes one only for the rows it shows.
    return QStringLiteral(
               "select Oppdrag.ID as \"id\", Oppdrag.AnleggsID as \"anleggsid\", cast(Oppdrag.Utføres as varchar) as \"Utføres\", "
               "Oppdrag.Tidsrom as \"Tidsrom\", Kunde.Navn as \"Kunde\", Kunde.Adresse as \"Adresse\", "
               "Kunde.PostNummer || '  ' || PostSted.PostSted as \"Poststed\", Oppdrag.OppdragsType as \"OppdragsType\", "
               "substr(Oppdrag.OppdragBeskrivelse, 1, 50) as \"OppdragsBeskrivelse\", "
               "substr(Oppdrag.Merknad, 1, 30) as \"Merknad\" "
               "from Anlegg inner join Oppdrag on Anlegg.ID = Oppdrag.AnleggsID "
               "inner join Kunde on Anlegg.KundeID = Kunde.ID "
               "left outer join PostSted on Kunde.PostNummer = PostSted.PostNummer "
               "where Oppdrag.Slettet = 0 and Oppdrag.UtførtOK = 0 and Oppdrag.AvtaltTeknikerID = ? "
               "order by ")
        + rekkefølge;
}

QString historieSql()
{
    return QStringLiteral(
        "select Oppdrag.ID as \"ID\", Oppdrag.Opprettet as \"Opprettet\", Oppdrag.OppdragsType as \"OppdragsType\", "
        "substr(Oppdrag.OppdragBeskrivelse, 1, 30) as \"OppdragsBeskrivelse\", substr(Oppdrag.Merknad, 1, 30) as \"Merknad\", "
        "Oppdrag.Utført as \"Utført\", Person.Navn as \"Tekniker\", substr(Oppdrag.TeknikerKommentar, 1, 60) as \"Kommentar\", "
        "Bool.Tekst as \"Ferdig\", Bool_2.Tekst as \"Godkjent\", Bool_1.Tekst as \"Fakturert\" "
        "from Anlegg inner join Oppdrag on Anlegg.ID = Oppdrag.AnleggsID "
        "left join Person on Oppdrag.AvtaltTeknikerID = Person.ID "
        "inner join Bool on Oppdrag.UtførtOK = Bool.Verdi "
        "inner join Bool as Bool_2 on Oppdrag.Godkjent = Bool_2.Verdi "
        "inner join Bool as Bool_1 on Oppdrag.Fakturert = Bool_1.Verdi "
        "where Oppdrag.Slettet = 0 and Anlegg.ID = ? "
        "order by Oppdrag.Utføres desc nulls last, Oppdrag.ID desc");
}

std::optional<OppdragKunde> kundeTilOppdrag(Db& db, int oppdragId)
{
    // Read at every change of order in the list: one round trip on PostgreSQL, not three.
    const DbTable t = readAll(db,
                              QStringLiteral("select Kunde.ID, Kunde.Navn, Kunde.Adresse from Anlegg "
                                             "inner join Oppdrag on Anlegg.ID = Oppdrag.AnleggsID "
                                             "inner join Kunde on Anlegg.KundeID = Kunde.ID where Oppdrag.ID = ?"),
                              {oppdragId});
    if (t.rows() == 0)
        return std::nullopt;
    return OppdragKunde{t.values.at(0).toInt(), t.values.at(1).toString(), t.values.at(2).toString()};
}

std::optional<int> alternativTil(Db& db, int personId, DbError* err)
{
    DbRows q = db.query(QStringLiteral("select Alternativ from Person where ID = ?"), {personId}, err);
    if (!q.next()) {
        // The end of the rows and a link lost while they came look alike.
        if (err && !q.failed() && q.lastError().isValid())
            *err = db.errorOf(q.lastError());
        return std::nullopt;
    }
    const int a = q.value(0).toInt();
    q.finish();
    return a;
}

QString oppfølgerMerknad(const QString& merknad, const QString& kommentar)
{
    return merknad + QStringLiteral("\r\n----------\r\n") + kommentar;
}

OppfølgerResultat lagOppfølger(Db& db, const Oppfølger& o, const QDateTime& dag, int* nyId)
{
    const QString modul = QStringLiteral("frmTeknikker");
    const QString prosedyre = QStringLiteral("LagNyttOppdrag");
    // Without a transaction of its own the test for an earlier follow-up holds nothing.
    if (!db.transaction()) {
        ReportSqlError(db.lastError(), QStringLiteral("BEGIN"), modul, prosedyre);
        return OppfølgerResultat::Feil;
    }
    switch (startOppfølging(db, o.orgOppdrag, modul)) {
    case OppfølgingsStart::Feil:
        return OppfølgerResultat::Feil;
    case OppfølgingsStart::Finnes:
        return OppfølgerResultat::Finnes;
    case OppfølgingsStart::Fri:
        break;
    }
    DbError e;
    const QString insert = QStringLiteral(
        "insert into Oppdrag (Merknad, Opprettet_AV, AnleggsID, OppdragsType, AvtaltTeknikerID, Utføres, UtføresTil, "
        "OppdragBeskrivelse, AxaptaKunde, KundeTarKontakt, TaKontaktMedKunde, Garanti, Prosjekt, OrgOppdrag, "
        "ProsjektNummer, SalgsOrdre, Saksbehandler) select ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? where ")
        + oppdragÅpenBetingelse(db, QStringLiteral("?"), true);
    // Only an order still open to the technician is continued: his close of it is refused as well.
    const qint64 id = db.insertAndGetId(
        insert,
        {oppfølgerMerknad(o.merknad, o.kommentar), o.opprettetAv, o.anleggsId, o.oppdragsType, o.teknikerId, dag, dag,
         o.beskrivelse, o.axaptaKunde, int(o.kundeTarKontakt), int(o.taKontaktMedKunde), int(o.garanti), int(o.prosjekt),
         o.orgOppdrag, o.prosjektNummer, o.salgsOrdre, o.saksbehandler, o.orgOppdrag, 0, 0, o.kortTekniker},
        &e);
    if (e || id == 0) {
        db.rollback();
        if (!e)
            return OppfølgerResultat::Lukket;
        ReportSqlError(e, insert, modul, prosedyre);
        return OppfølgerResultat::Feil;
    }
    if (!db.commit()) {
        ReportSqlError(db.lastError(), insert, modul, prosedyre);
        return OppfølgerResultat::Feil;
    }
    changeNotice().notify(ChangedTable::Oppdrag, {int(id)});
    if (nyId)
        *nyId = int(id);
    return OppfølgerResultat::Laget;
}

}  // namespace vyra
