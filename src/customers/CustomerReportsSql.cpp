// The statements of the customer reports. Result columns carry quoted aliases so that both engines
// hand back the names as written here (the CSV export writes them as its header).

#include "customers/CustomerReports.h"

namespace vyra::reports {

namespace {

// One place name per post code: PostSted has no key, and a code standing in two rows must not list
// a customer or site twice.
const char* const kPostStedJoin =
    "LEFT JOIN (SELECT PostNummer, min(PostSted) AS PostSted FROM PostSted GROUP BY PostNummer) ps "
    "ON ps.PostNummer = Kunde.PostNummer ";

}  // namespace

// An empty answer comes back as "%", which LIKE matches to any text but not to NULL, so a column
// that may be NULL needs its own IS NULL branch in the statement. A "%" or "_" in the answer
// passes through and keeps its LIKE meaning. For example, "nord*skole" gives "nord%skole%".
QString likePattern(const QString& answer)
{
    QString p = answer;
    p.replace(QLatin1Char('*'), QLatin1Char('%'));
    // "nord*" is already "nord%" here and gets no second sign, so it finds the same rows as
    // "nord".
    if (!p.endsWith(QLatin1Char('%')))
        p += QLatin1Char('%');
    return p;
}

// nextVisitSql compares with a strict "<", so the returned day itself lies outside the selection.
// An invalid date gives an invalid date back.
QDate nextVisitBound(QDate today)
{
    // Counting from the 1st means the month step never has to shorten a day such as the 31st, and
    // it carries the year: 2023-12-31 gives 2024-01-01.
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    // The length is taken from the new month, leap years included: today 2024-01-31 gives
    // 2024-02-29.
    return QDate(next.year(), next.month(), next.daysInMonth());
}

// Persons and sites are joined to the customer independently, so a customer with two persons and
// three matching sites yields six rows, which the reader has to fold into one block. Both forms of
// the category condition hold exactly one placeholder, so the parameters bind alike whichever is
// chosen; the IS NULL branch is needed because NULL never satisfies LIKE.
QString customerListSql(bool anyCategory)
{
    // The customer ID closes the order so that two customers of the same category and name never
    // interleave their lines (each change of customer starts a block and counts one customer).
    return QStringLiteral(
               "SELECT Kunde.Kategori AS \"Kategori\", Kunde.Navn AS \"Navn\", Kunde.Adresse AS \"Adresse\", "
               "Kunde.PostBoks AS \"PostBoks\", Kunde.PostNummer AS \"PostNummer\", ps.PostSted AS \"PostSted\", "
               "Anlegg.Betegnelse AS \"Betegnelse\", Anlegg.ÅrligSK AS \"ÅrligSK\", "
               "Anlegg.FGKontroll AS \"FGKontroll\", Kunde.Slettet AS \"Slettet\", Kunde.ID AS \"ID\", "
               "Person.Navn AS \"PersonNavn\", Person.Telefon AS \"Ptlf\", Person.MobilTlf AS \"PMTlf\" "
               "FROM Kunde LEFT JOIN Anlegg ON Anlegg.KundeID = Kunde.ID "
               "LEFT JOIN Person ON Person.KundeID = Kunde.ID ")
        + QLatin1String(kPostStedJoin)
        + QStringLiteral("WHERE Kunde.Slettet = 0 AND %1 AND Anlegg.Betegnelse LIKE ? "
                         "ORDER BY Kunde.Kategori COLLATE nb NULLS FIRST, Kunde.Navn COLLATE nb NULLS FIRST, "
                         "Kunde.ID, Person.ID, Anlegg.ID")
              .arg(anyCategory ? QStringLiteral("(Kunde.Kategori IS NULL OR Kunde.Kategori LIKE ?)")
                               : QStringLiteral("Kunde.Kategori LIKE ?"));
}

// Yields one row per site. The contact person comes from subqueries limited to one row, so several
// persons do not multiply the sites, and a customer with none gets NULL in both columns.
QString serviceContractSql(const QString& kontrakt, bool withPlace)
{
    // Stays empty for a value other than "0", "1" or "2"; the list then takes sites whatever their
    // contract flags.
    QString condition;
    // "0" needs both flags to be 0, while "1" is met by either one. For "2", a response time that
    // is NULL or only blanks fails the comparison and leaves the site out.
    if (kontrakt == QLatin1String("1"))
        condition = QStringLiteral("AND (Anlegg.ÅrligSK = 1 OR Anlegg.FGKontroll = 1) ");
    else if (kontrakt == QLatin1String("0"))
        condition = QStringLiteral("AND Anlegg.ÅrligSK = 0 AND Anlegg.FGKontroll = 0 ");
    else if (kontrakt == QLatin1String("2"))
        condition = QStringLiteral("AND (Anlegg.ÅrligSK = 1 OR Anlegg.FGKontroll = 1) "
                                   "AND trim(Anlegg.Responstid) <> '' ");
    // The latest changed contact person; both columns take the same one.
    const QString latest = QStringLiteral(
        "(SELECT p.%1 FROM Person p WHERE p.KundeID = Kunde.ID ORDER BY p.Endret DESC NULLS LAST, p.ID DESC LIMIT 1)");
    // The texts for %3 and %4 bring their own comma and trailing space, so the statement stays
    // valid when they are empty. The alias "FGKontroll" occurs twice, so columns are told apart by
    // position; the extra one goes last to leave the other positions unchanged.
    return QStringLiteral(
               "SELECT Kunde.Kategori AS \"Kategori\", Kunde.ID AS \"ID\", Kunde.Navn AS \"Kunde\", "
               "Kunde.Adresse AS \"Adresse\", Kunde.PostNummer AS \"PostNummer\", Kunde.Telefon AS \"KTelefon\", "
               "Anlegg.ÅrligSK AS \"Årligsk\", Anlegg.FGKontroll AS \"FGKontroll\", "
               "Anlegg.Responstid AS \"responstid\", %1 AS \"Person\", %2 AS \"PTelefon\", "
               "Anlegg.ÅrligSK AS \"ÅrligSK\", Anlegg.FGKontroll AS \"FGKontroll\", "
               "Anlegg.Betegnelse AS \"Anlegg\", Anlegg.NesteBesøk AS \"nestebesøk\"%3 "
               "FROM Kunde INNER JOIN Anlegg ON Anlegg.KundeID = Kunde.ID %4"
               "WHERE Kunde.Kategori LIKE ? AND Anlegg.Betegnelse LIKE ? AND Kunde.Slettet = 0 "
               "AND Anlegg.Slettet = 0 ")
               .arg(latest.arg(QStringLiteral("Navn")), latest.arg(QStringLiteral("Telefon")),
                    withPlace ? QStringLiteral(", ps.PostSted AS \"PostSted\"") : QString(),
                    withPlace ? QString::fromLatin1(kPostStedJoin) : QString())
        + condition + QStringLiteral("ORDER BY Kunde.Navn COLLATE nb NULLS FIRST, Kunde.ID, Anlegg.ID");
}

// Overdue visits are included, as there is no lower limit, but a site with no next visit date
// fails the comparison and drops out. With the bound 2024-02-29, a visit on 2024-02-28 is listed
// and one on the 29th is not. Customers without a category pass whatever the category pattern.
QString nextVisitSql()
{
    return QStringLiteral(
               "SELECT Kunde.Kategori AS \"Kategori\", Anlegg.NesteBesøk AS \"NesteBesøk\", Kunde.Navn AS \"Navn\", "
               "Kunde.Adresse AS \"Adresse\", Kunde.PostBoks AS \"PostBoks\", Kunde.PostNummer AS \"PostNummer\", "
               "ps.PostSted AS \"PostSted\", Anlegg.Betegnelse AS \"Betegnelse\", Kunde.Slettet AS \"Slettet\" "
               "FROM Kunde INNER JOIN Anlegg ON Kunde.ID = Anlegg.KundeID ")
        + QLatin1String(kPostStedJoin)
        + QStringLiteral("WHERE (Kunde.Kategori IS NULL OR Kunde.Kategori LIKE ?) AND Anlegg.NesteBesøk < ? "
                         "AND Kunde.Slettet = 0 AND (Anlegg.ÅrligSK = 1 OR Anlegg.FGKontroll = 1) "
                         "AND Anlegg.Slettet = 0 AND Anlegg.Betegnelse LIKE ? "
                         "ORDER BY Anlegg.NesteBesøk, Kunde.Navn COLLATE nb NULLS FIRST, "
                         "Kunde.Kategori COLLATE nb NULLS FIRST, Anlegg.ID");
}

// Detectors are counted per site in a subquery of their own, so the join with central units and
// transmitters cannot inflate the number. A site with 14 detectors and two central units gives two
// rows that both say 14, so a total must add the count once per site. A site with no detectors has
// NULL there, not 0.
QString sitesPerGroupSql()
{
    // Product types compare without regard to case, as the firm's server did.
    const QString deliveries = QStringLiteral(
        "FROM Leveranse INNER JOIN Produkt ON Produkt.ID = Leveranse.ProduktID WHERE lower(Produkt.ProduktType) ");
    // The shared text stops right after lower(...), and each use completes the comparison; the
    // types compared with must therefore be written in lower case.
    return QStringLiteral(
               "SELECT Kunde.ID AS \"ID\", Kunde.Kategori AS \"Kategori\", Kunde.Navn AS \"Navn\", "
               "Kunde.Adresse AS \"Adresse\", Kunde.PostNummer AS \"PostNummer\", ps.PostSted AS \"PostSted\", "
               "Anlegg.ID AS \"Anleggid\", Anlegg.Betegnelse AS \"Betegnelse\", d1.AntallD AS \"Detektorer\", "
               "d.SProdukt AS \"SProdukt\", d.Sbeskrivelse AS \"Sbeskrivelse\" "
               "FROM Kunde INNER JOIN Anlegg ON Kunde.ID = Anlegg.KundeID ")
        + QLatin1String(kPostStedJoin)
        + QStringLiteral("LEFT JOIN (SELECT count(Leveranse.ID) AS AntallD, Leveranse.AnleggsID AS Danleggid ")
        + deliveries
        + QStringLiteral("= 'detektor' GROUP BY Leveranse.AnleggsID) d1 ON d1.Danleggid = Anlegg.ID "
                         "LEFT JOIN (SELECT Produkt.ProduktType AS SProdukt, Leveranse.AnleggsID AS Sanleggid, "
                         "Produkt.Beskrivelse AS Sbeskrivelse, Leveranse.ID AS Lid ")
        + deliveries
        + QStringLiteral("IN ('sentral', 'telefon sender')) d ON d.Sanleggid = Anlegg.ID "
                         "WHERE Kunde.Kategori LIKE ? AND Kunde.Slettet = 0 AND Anlegg.Slettet = 0 "
                         "ORDER BY Kunde.Kategori COLLATE nb, Kunde.Navn COLLATE nb NULLS FIRST, Kunde.ID, "
                         "Anlegg.ID, d.SProdukt COLLATE nb NULLS FIRST, d.Lid");
}

// The technician and the result text are left joined, so a work order lacking either still
// appears, with NULL in those columns. NULLS LAST is spelled out because database engines differ
// on where a descending sort puts NULL; unplanned orders thus end the list.
QString serviceHistorySql()
{
    // Both "Av" columns name the agreed technician: nothing stores who did the work.
    return QStringLiteral(
        "SELECT Oppdrag.ID AS \"ID\", Oppdrag.OppdragsType AS \"OppdragsType\", "
        "Oppdrag.OppdragBeskrivelse AS \"OppdragBeskrivelse\", Oppdrag.TeknikerKommentar AS \"TeknikerKommentar\", "
        "Oppdrag.Utføres AS \"Utføres\", pa.Navn AS \"AvtaltAv\", Oppdrag.Utført AS \"Utført\", "
        "pa.Navn AS \"UtførtAv\", Anlegg.Betegnelse AS \"Betegnelse\", Bool.Tekst AS \"Tekst\" "
        "FROM Oppdrag INNER JOIN Anlegg ON Anlegg.ID = Oppdrag.AnleggsID "
        "LEFT JOIN Person pa ON pa.ID = Oppdrag.AvtaltTeknikerID "
        "INNER JOIN Kunde ON Kunde.ID = Anlegg.KundeID "
        "LEFT JOIN Bool ON Bool.Verdi = Oppdrag.UtførtOK "
        "WHERE Kunde.ID = ? "
        "ORDER BY Oppdrag.Utføres DESC NULLS LAST, Oppdrag.ID DESC");
}

// Both limits are strict and bind in the order upper, lower. An order without a planned time meets
// neither, and the inner join on Person limits the list to orders with an agreed technician.
QString openWorkSheetsSql()
{
    // "Pnavn" keeps the technician's name apart from the customer's "Navn". The post place is left
    // joined, so an unknown post code leaves it NULL without losing the order.
    return QStringLiteral(
               "SELECT Oppdrag.Utføres AS \"Utføres\", Person.Navn AS \"Pnavn\", Kunde.Navn AS \"Navn\", "
               "Kunde.Adresse AS \"Adresse\", Kunde.PostNummer AS \"PostNummer\", ps.PostSted AS \"PostSted\", "
               "Anlegg.Betegnelse AS \"Betegnelse\", Oppdrag.OppdragBeskrivelse AS \"OppdragBeskrivelse\" "
               "FROM Oppdrag INNER JOIN Anlegg ON Anlegg.ID = Oppdrag.AnleggsID "
               "INNER JOIN Kunde ON Kunde.ID = Anlegg.KundeID "
               "INNER JOIN Person ON Person.ID = Oppdrag.AvtaltTeknikerID ")
        + QLatin1String(kPostStedJoin)
        + QStringLiteral("WHERE Oppdrag.Utføres < ? AND Oppdrag.Utføres > ? AND Oppdrag.UtførtOK = 0 "
                         "ORDER BY Oppdrag.Utføres, Kunde.Navn COLLATE nb NULLS FIRST, Oppdrag.ID");
}

}  // namespace vyra::reports
