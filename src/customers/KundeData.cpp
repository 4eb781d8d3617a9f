/*
 * Builds the SQL for customers, contact persons, sites and work orders, and runs part of it. Some
 * functions only return statement text, whose placeholders the caller must bind in the right
 * order; the others take a Db, run their query and report failure through an optional err pointer.
 * One ordering statement serves both the stepping snapshot and the first customer, so the two
 * agree on who comes first. The delivery list merges two queries into rows of one shape, and
 * creating a contact person is the one operation here that writes.
 */
#include "customers/KundeData.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"

#include <QLocale>
#include <QRegularExpression>

namespace vyra {

QString kundeRekkefolgeSql()
{
    // A customer without a name comes first, as on the firm's first server; PostgreSQL by itself
    // puts NULL last.
    return QStringLiteral("select ID from Kunde where Slettet = 0 order by Navn collate nb NULLS FIRST, ID");
}

bool KundeNavigasjon::load(Db& db, DbError* err)
{
    // The error goes into a local first, so the return value is right even when the caller passes
    // no err.
    DbError e;
    m_ids = db.intColumn(kundeRekkefolgeSql(), &e);
    if (err)
        *err = e;
    return !e;
}

int KundeNavigasjon::step(int current, bool forward) const
{
    // This has to come before the arithmetic below: an empty list has no first element, and n
    // would be 0 in the modulo. The 0 stands for no customer.
    if (m_ids.isEmpty())
        return 0;
    // A key press looks the customer up in a moment; an index of a firm's customers built at every
    // opening of the main window took longer than reading them.
    const qsizetype i = m_ids.indexOf(current);
    if (i < 0)
        return m_ids.first();
    // Adding n before subtracting keeps the left side of the modulo from going negative. With the
    // IDs 7, 3, 9, a step forward from 9 gives (2 + 1) % 3 = 0, so 7; a step back from 7 gives (0
    // + 3 - 1) % 3 = 2, so 9.
    const qsizetype n = m_ids.size();
    return forward ? m_ids.at((i + 1) % n) : m_ids.at((i + n - 1) % n);
}

int forsteKunde(Db& db, DbError* err)
{
    return db.scalar(kundeRekkefolgeSql() + db.dialect().limitClause(1), {}, err).toInt();
}

// The inner joins give no row when any link of the chain from order to site to customer is broken.
// Both outputs are written only on success, so a caller keeps its old values after false.
bool finnOppdrag(Db& db, int oppdragId, int* kundeId, int* anleggId, DbError* err)
{
    DbRows q = db.query(QStringLiteral(
                            "select Kunde.ID, Anlegg.ID as \"Aid\" from Oppdrag "
                            "inner join Anlegg on Oppdrag.AnleggsID = Anlegg.ID "
                            "inner join Kunde on Anlegg.KundeID = Kunde.ID where Oppdrag.ID = ?"),
                        {oppdragId}, err);
    if (q.failed() || !q.next()) {
        // The end of the rows and a link lost while they came look alike.
        if (!q.failed() && q.lastError().isValid() && err)
            *err = db.errorOf(q.lastError());
        return false;
    }
    *kundeId = q.value(0).toInt();
    *anleggId = q.value(1).toInt();
    return true;
}

QString personerSql()
{
    // The left join keeps persons whose postal code has no match in PostSted; an inner join would
    // drop them from the list.
    return QStringLiteral(
        "select Person.ID as \"id\", Person.Navn as \"Navn\", Person.Initsialer as \"Initsialer\", "
        "Person.Adresse as \"Adresse\", Person.PostBoks as \"Postboks\", Person.PostNummer as \"Postnummer\", "
        "PostSted.PostSted as \"poststed\", Person.MobilTlf as \"MobilNummer\", Person.Telefon as \"Telefon\", "
        "Person.ArbeidsSted as \"Arbeidssted\", substr(Person.Merknader, 1, 30) as \"Merknader\" "
        "from Kunde inner join Person on Kunde.ID = Person.KundeID "
        "left join PostSted on Person.PostNummer = PostSted.PostNummer "
        "where Person.Slettet = ? and Person.KundeID = ? "
        "order by Person.Navn collate nb, Person.ID");
}

// The left join keeps sites without any alarm receiver. Opprettet is grouped on though it is not
// shown, because the ordering uses it. The customer is bound first and Slettet second, the reverse
// of personerSql().
QString anleggSql()
{
    // The smallest receiver under the Norwegian collation, as the firm reads the names.
    return QStringLiteral(
        "select Anlegg.ID as \"id\", Anlegg.Betegnelse as \"Betegnelse\", Anlegg.NesteBesøk as \"NesteBesøk\", "
        "min(AlarmOverføring.OverførtTil collate nb) as \"OverførtTil\" "
        "from Anlegg left join AlarmOverføring on AlarmOverføring.AnleggsID = Anlegg.ID "
        "where Anlegg.KundeID = ? and Anlegg.Slettet = ? "
        "group by Anlegg.ID, Anlegg.Betegnelse, Anlegg.NesteBesøk, Anlegg.Opprettet "
        "order by Anlegg.Opprettet NULLS FIRST, Anlegg.ID");
}

QString oppdragSql()
{
    // The order number is selected twice, as "ID" and as "Nr.". The inner joins list only orders
    // whose technician exists and whose three flags each have a matching row in Bool.
    return QStringLiteral(
        "select Oppdrag.ID as \"ID\", Oppdrag.ID as \"Nr.\", Oppdrag.OppdragsType as \"OppdragsType\", "
        "Oppdrag.Utføres as \"Utføres\", Person.Navn as \"Tekniker\", "
        "substr(Oppdrag.OppdragBeskrivelse, 1, 60) as \"Beskrivelse\", substr(Oppdrag.Merknad, 1, 30) as \"Merknad\", "
        "Oppdrag.Utført as \"Utført\", substr(Oppdrag.TeknikerKommentar, 1, 60) as \"Kommentar\", "
        "b1.Tekst as \"Ferdig\", b2.Tekst as \"Godkjent\", b3.Tekst as \"Fakturert\" "
        "from Oppdrag inner join Anlegg on Anlegg.ID = Oppdrag.AnleggsID "
        "inner join Person on Oppdrag.AvtaltTeknikerID = Person.ID "
        "inner join Bool b1 on b1.Verdi = Oppdrag.UtførtOK "
        "inner join Bool b2 on b2.Verdi = Oppdrag.Godkjent "
        "inner join Bool b3 on b3.Verdi = Oppdrag.Fakturert "
        "where Oppdrag.Slettet = ? and Anlegg.ID = ? "
        "order by Oppdrag.Utføres DESC NULLS LAST, Oppdrag.ID DESC");
}

QString finnKundeSql(const QString& column, bool withPattern)
{
    // The column comes from the focused field's binding, never from typed text; still, only a
    // plain name may stand in the statement.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_ÆØÅæøå][A-Za-z0-9_ÆØÅæøå]*$"));
    // The column name is pasted into the text because a name cannot be a bound parameter. Callers
    // must treat the empty string as a refusal and not run it.
    if (!plain.match(column).hasMatch())
        return {};
    QString sql = QStringLiteral(
        "select Kunde.ID as \"ID\", Kunde.Navn as \"Navn\", Kunde.Adresse as \"Adresse\", "
        "Kunde.PostNummer as \"PostNummer\", PostSted.PostSted as \"PostSted\", Kunde.Telefon as \"Telefon\", "
        "Kunde.FakturaNavn as \"Forhandler\" "
        "from Kunde left join PostSted on Kunde.PostNummer = PostSted.PostNummer where ");
    // For the column Navn the condition becomes "Kunde.Navn like ? and Kunde.Slettet = ?", so the
    // pattern is bound before Slettet. Without a pattern Slettet is the only value, and customers
    // whose column is NULL are listed too, which no LIKE pattern would match.
    if (withPattern)
        sql += QStringLiteral("Kunde.%1 like ? and ").arg(column);
    sql += QStringLiteral("Kunde.Slettet = ? order by Kunde.%1 collate nb NULLS FIRST, Kunde.ID").arg(column);
    return sql;
}

QString sokeMonster(const QString& term)
{
    // "and*sen" becomes "and%sen%", and an empty term becomes "%", which matches any text.
    QString p = term;
    p.replace(QLatin1Char('*'), QLatin1Char('%'));
    return p + QLatin1Char('%');
}

// Runs two queries and appends both to one list, deliveries first. *err is touched only on
// failure, so the caller should pass a fresh DbError. When the second statement fails, the
// delivery rows already gathered are still returned, so a caller that wants all or nothing has to
// check the error before using the list.
QList<LeveranseRad> hentLeveranseRader(Db& db, int anleggId, DbError* err)
{
    QList<LeveranseRad> rows;
    DbError e;
    QSqlQuery lev = db.query(QStringLiteral(
        "select Leveranse.ID, Leveranse.InstallertDato, Leveranse.Antall, Leveranse.AxaptaVareID, "
        "Leveranse.Beskrivelse, Leveranse.VareNr, Produkt.ProduktType, Produkt.Beskrivelse as \"PBeskrivelse\", "
        "Produkt.VersjonsNummer, Leveranse.SerieNummer, substr(Leveranse.Merknader, 1, 50), "
        "Installatør.Navn, Person.Navn as \"PNavn\" "
        "from Leveranse left join Produkt on Leveranse.ProduktID = Produkt.ID "
        "left join Installatør on Leveranse.InstallatørID = Installatør.ID "
        "left join Person on Leveranse.InstallertAvID = Person.ID "
        "where Leveranse.AnleggsID = ? and Leveranse.Slettet = 0 "
        "order by Leveranse.InstallertDato DESC NULLS LAST, Leveranse.ID"),
        {anleggId}, &e);
    if (e) {
        if (err)
            *err = e;
        return rows;
    }
    while (lev.next()) {
        const QString id = lev.value(0).toString();
        // A non-zero AxaptaVareID means that description and item number come from the delivery
        // row itself; otherwise type, description and version come from the joined Produkt row.
        // The version column stays empty in the first case.
        const bool erp = lev.value(3).toInt() != 0;
        // A missing or zero quantity is shown as 1, since NULL also converts to 0.
        const QString antall = lev.value(2).toDouble() == 0 ? QStringLiteral("1") : tallTekst(lev.value(2));
        rows << LeveranseRad{id,
                             id,
                             datoTekst(lev.value(1)),
                             antall,
                             erp ? lev.value(4).toString() : lev.value(6).toString(),
                             erp ? lev.value(5).toString() : lev.value(7).toString(),
                             erp ? QString() : lev.value(8).toString(),
                             lev.value(9).toString(),
                             lev.value(10).toString(),
                             lev.value(11).toString(),
                             lev.value(12).toString()};
    }
    QSqlQuery mat = db.query(QStringLiteral(
        "select ServiceMateriell.ID, ServiceMateriell.Dato, ServiceMateriell.Antall, ServiceMateriell.Beskrivelse, "
        "ServiceMateriell.VareNr, ServiceMateriell.Serienummer, ServiceMateriell.Merknad, Oppdrag.ID, Person.Navn "
        "from ServiceMateriell inner join Oppdrag on ServiceMateriell.OppdragsID = Oppdrag.ID "
        "left join Person on Oppdrag.AvtaltTeknikerID = Person.ID "
        "where Oppdrag.AnleggsID = ? and ServiceMateriell.Type = 'V' order by ServiceMateriell.ID"),
        {anleggId}, &e);
    if (e) {
        if (err)
            *err = e;
        return rows;
    }
    while (mat.next()) {
        // The "0" in column 0 marks a material line, whose own ID is in column 1;
        // SlettLevertProdukt relies on this to choose the table to delete from. A delivery carries
        // its ID in both columns.
        rows << LeveranseRad{QStringLiteral("0"),
                             mat.value(0).toString(),
                             datoTekst(mat.value(1)),
                             tallTekst(mat.value(2)),
                             mat.value(3).toString(),
                             mat.value(4).toString(),
                             QString(),
                             mat.value(5).toString(),
                             mat.value(6).toString(),
                             QStringLiteral("Oppdrag ") + mat.value(7).toString(),
                             mat.value(8).toString()};
    }
    return rows;
}

int LagKontaktPerson(KontaktEier eier, int eierId)
{
    const QString navn = inputBox(QStringLiteral("Oppgi Navn på Kontakt Person:"), QStringLiteral("Ny Kontaktperson"),
                                  QStringLiteral("Ny Person"))
                             .trimmed();
    // The name is already trimmed, so one made up of blanks is refused as well.
    if (navn.isEmpty()) {
        msgBox(QStringLiteral("Kan ikke lage Person uten Navn!"));
        return 0;
    }
    // Only the owner column differs between the two statements; the placeholders keep the same
    // order, so one parameter list serves both.
    const QString insert = eier == KontaktEier::Kunde
                               ? QStringLiteral("insert into Person (KundeID, Navn, Opprettet, Opprettet_av) "
                                                "values (?, ?, getdate(), ?)")
                               : QStringLiteral("insert into Person (InstallatørID, Navn, Opprettet, Opprettet_av) "
                                                "values (?, ?, getdate(), ?)");
    const int id = InsertAndGetId(insert, {eierId, navn, app().login.AktivBrukerNavn}, QStringLiteral("Person"));
    // Any result that is not a positive ID is folded into 0, so callers have one failure value to
    // test.
    return id > 0 ? id : 0;
}

}  // namespace vyra
