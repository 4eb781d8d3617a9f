/*
 * Builds the booking week, the order list of one day and the printed booking book, and moves an
 * order to another technician or day. The SQL builders append their values to a shared list in the
 * order of their placeholders, so text and values have to be put together in the same order.
 * LesBookeUke lays down the technician rows first, then adds messages and then orders to the day
 * cells; radFor supplies a row for a person who lacks one. A drop is turned into a column and a
 * row by dropKolonne and dropRad, SjekkFlytting tells whether the order may move, and FlyttOppdrag
 * writes the move under the same open-order condition.
 */
#include "booking/BookeBok.h"
#include "booking/OppdragLagring.h"
#include "core/ChangeNotice.h"

#include "core/SqlRoutines.h"
#include "core/WorkingDays.h"
#include "customers/ServiceMateriell.h"
#include "output/PageModel.h"
#include "output/PrintRoutines.h"

#include <algorithm>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace vyra {

namespace {

// Goes with the procedure name to ReportSqlError, from lastRad.
const QString kBokModul = QStringLiteral("NyttOppdrag");


// Days are bound and stored as their midnight, so a range test can use the next day's midnight as
// an exclusive end.
QDateTime midnatt(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// The same choice as stedVilkar, made on the technicians already read. "Alle" and "Ukjent" must
// mean the same in both: a technician dropped here but let through by the SQL would come back as a
// grey row through radFor.
bool beholdTekniker(const Tekniker& t, const QString& sted)
{
    if (sted == QLatin1String("Alle"))
        return true;
    if (sted == QLatin1String("Ukjent"))
        return t.arbeidssted.isEmpty();
    return t.arbeidssted == sted;
}

// The row of a person, added at the end (grey, named by Person.Navn) when it has none.
BookeRad& radFor(BookeUke& uke, int personId, const QString& navn)
{
    // The reference points into uke.rader and may dangle after the next append, so LesBookeUke
    // fetches it anew for each row it reads.
    for (BookeRad& r : uke.rader)
        if (r.personId == personId)
            return r;
    BookeRad r;
    r.personId = personId;
    r.navn = navn;
    r.tekniker = false;
    uke.rader << r;
    return uke.rader.last();
}

// True when the rows may be read. A failed read is reported and its part skipped, while the rest
// of the week is still filled in.
bool lastRad(const DbError& e, const QString& sql, const QString& prosedyre)
{
    if (e) {
        ReportSqlError(e, sql, kBokModul, prosedyre);
        return false;
    }
    return true;
}

}  // namespace

// The text starts with AND, so it must follow another condition in a query that has Person in it.
// Only a named work place appends a value; "Alle" and "Ukjent" leave params as they are.
QString stedVilkar(const QString& sted, QVariantList& params)
{
    if (sted.isEmpty() || sted == QLatin1String("Alle"))
        return {};
    if (sted == QLatin1String("Ukjent"))
        return QStringLiteral(" AND (Person.ArbeidsSted IS NULL OR Person.ArbeidsSted = '')");
    params << sted;
    return QStringLiteral(" AND Person.ArbeidsSted = ?");
}

// Adds three values, all ahead of whatever the caller appends later. For the 3rd to the 7th they
// are the midnights of the 8th, 3rd and 3rd: an order from the 1st to the 4th matches, as does one
// starting late on the 7th.
QString oppdragDagerVilkar(const QDate& fra, const QDate& til, QVariantList& params)
{
    // An order without an end has only its start day; the OR keeps the index on the end usable.
    params << midnatt(til.addDays(1)) << midnatt(fra) << midnatt(fra);
    return QStringLiteral("Oppdrag.Utføres < ? AND (Oppdrag.UtføresTil >= ? "
                          "OR (Oppdrag.UtføresTil IS NULL AND Oppdrag.Utføres >= ?))");
}

// The day-by-day counterpart of oppdragDagerVilkar. Only dates are compared, so both the first and
// the last day count whatever their times; without an end the start day is the only one.
bool oppdragPaaDag(const QDateTime& utfores, const QDateTime& utforesTil, const QDate& dag)
{
    if (!utfores.isValid())
        return false;
    const QDate slutt = utforesTil.isValid() ? utforesTil.date() : utfores.date();
    return utfores.date() <= dag && dag <= slutt;
}

// LesTeknikere reads the columns by position. A NavnBB of blanks only counts as missing, and ID
// settles the order between equal names.
QString teknikerSql()
{
    // A technician without a booking name is shown, and sorted, by his name.
    return QStringLiteral("SELECT ID, Navn, coalesce(nullif(trim(NavnBB), ''), Navn, '') AS Vist, ArbeidsSted FROM Person "
                          "WHERE PersonType = 'S' AND Slettet = 0 "
                          "ORDER BY coalesce(nullif(trim(NavnBB), ''), Navn, '') COLLATE nb, ID");
}

// Year and week must come as a pair from ukeFor, since the week's year can differ from the
// calendar year.
QString vaktSql()
{
    return QStringLiteral("SELECT Vakt, Reserve FROM vaktListe WHERE År = ? AND Uke = ?");
}

// Takes messages touching the five days from start: with start on the 3rd, they must end at or
// after midnight on the 3rd and begin before midnight on the 8th. Sorting by person name makes
// radFor add the new rows in that order.
QString meldingSql(const QDate& start, const QString& arbeidssted, QVariantList& params)
{
    params << midnatt(start) << midnatt(start.addDays(5));
    return QStringLiteral("SELECT Melding.PersonID, Melding.Dato, Melding.TilOgMed, Melding.Type, "
                          "Melding.Melding, Person.Navn FROM Melding INNER JOIN Person ON "
                          "Melding.PersonID = Person.ID WHERE Melding.TilOgMed >= ? AND Melding.Dato < ? "
                          "AND Melding.Slettet = 0")
        + stedVilkar(arbeidssted, params)
        + QStringLiteral(" ORDER BY coalesce(Person.Navn, '') COLLATE nb, Person.ID, Melding.Dato");
}

// LesBookeUke appends in the order read, so the sorting after the person (start, customer, time
// span) decides how the orders stand within a cell.
QString ukeOppdragSql(const QDate& start, const QString& arbeidssted, QVariantList& params)
{
    // The values in the order of their places: the days before the work place.
    const QString dager = oppdragDagerVilkar(start, start.addDays(4), params);
    const QString sted = stedVilkar(arbeidssted, params);
    // The customer comes from a lookup per order: joined, PostgreSQL reads every site and customer
    // for the week's few hundred orders. Its NULL marks an order without site or customer, which
    // the reader leaves out as a join would; a customer without a name gives ''. The lookup carries
    // the Norwegian order itself: ordered by the name with a collation added outside, PostgreSQL ran
    // the lookup a second time for every order.
    return QStringLiteral("SELECT Utføres, UtføresTil, Tidsrom, KundeNavn, PersonNavn, PersonID FROM "
                          "(SELECT Oppdrag.Utføres, Oppdrag.UtføresTil, Oppdrag.Tidsrom, "
                          "(SELECT coalesce(Kunde.Navn, '') FROM Anlegg INNER JOIN Kunde "
                          "ON Anlegg.KundeID = Kunde.ID WHERE Anlegg.ID = Oppdrag.AnleggsID) COLLATE nb AS KundeNavn, "
                          "Person.Navn AS PersonNavn, Person.ID AS PersonID FROM Oppdrag "
                          "INNER JOIN Person ON Oppdrag.AvtaltTeknikerID = Person.ID "
                          "WHERE ")
        + dager + QStringLiteral(" AND Oppdrag.Slettet = 0") + sted
        + QStringLiteral(") Uke ORDER BY coalesce(PersonNavn, '') COLLATE nb, PersonID, Utføres, KundeNavn, "
                         "coalesce(Tidsrom, '') COLLATE nb");
}

// Each entry carries Vist, the booking name or its substitute, not the plain Navn in column 1.
QList<Tekniker> LesTeknikere(Db& db)
{
    QList<Tekniker> r;
    QSqlQuery q = db.query(teknikerSql());
    while (q.next())
        r << Tekniker{q.value(0).toInt(), q.value(2).toString(), q.value(3).toString()};
    // The list has at least one entry: with no rows read, a default Tekniker stands in.
    if (r.isEmpty())
        r << Tekniker{};
    return r;
}

// weekNumber follows ISO 8601 and gives the year the week belongs to: 30 December 2024 is week 1
// of 2025.
UkeEtikett ukeFor(const QDate& dag)
{
    UkeEtikett e;
    e.uke = dag.weekNumber(&e.aar);
    return e;
}

// Gives the Monday to show. Wednesday is 4 and goes back two days, Saturday is 7 and goes back
// five, but Sunday is 1 and goes forward one day, to the coming week.
QDate startDagFor(const QDate& idag)
{
    // Weekday counted from Sunday = 1: today - (weekday - 2).
    const int vbUkedag = idag.dayOfWeek() % 7 + 1;
    return idag.addDays(-(vbUkedag - 2));
}

QString dagOverskrift(const QDate& dag)
{
    return storForbokstav(ukedag(dag)) + QLatin1Char(' ') + dag.toString(QStringLiteral("dd")) + QLatin1Char(' ')
        + kortMåned(dag);
}

QString arbeidsordreTekst(const QDate& dag)
{
    return QStringLiteral("Arbeidsordre ") + dag.toString(QStringLiteral("dd")) + QLatin1Char(' ')
        + storForbokstav(kortMåned(dag));
}

// Padded with blanks to 30 characters, so a ten-character date gets 20 after it; an invalid date
// gives an empty string without padding.
QString listeDato(const QDateTime& utfores)
{
    return utfores.isValid() ? utfores.toString(QStringLiteral("dd.MM.yyyy")).leftJustified(30) : QString();
}

// Covers five days in a row from start, which should be a Monday as startDagFor gives it. The
// order of the steps shows in the result: technicians keep the order of their list, added persons
// come below them, and messages stand above orders in a cell.
BookeUke LesBookeUke(Db& db, const QDate& start, const QString& arbeidssted, const QList<Tekniker>& teknikere,
                     const Tilpass& tilpass)
{
    BookeUke uke;
    uke.start = start;
    uke.etikett = ukeFor(start);

    QList<int> vakt, reserve;
    {
        const QString sql = vaktSql();
        DbError e;
        QSqlQuery q = db.query(sql, {uke.etikett.aar, uke.etikett.uke}, &e);
        if (lastRad(e, sql, QStringLiteral("SetBookeGrid"))) {
            while (q.next()) {
                vakt << q.value(0).toInt();
                reserve << q.value(1).toInt();
            }
        }
    }
    // Each technician kept gets a row even with nothing booked.
    for (const Tekniker& t : teknikere) {
        if (!beholdTekniker(t, arbeidssted))
            continue;
        BookeRad r;
        r.personId = t.id;
        r.navn = t.navnBB;
        // Reserve wins over duty for one who is listed as both.
        if (reserve.contains(t.id))
            r.farge = NavnFarge::Reserve;
        else if (vakt.contains(t.id))
            r.farge = NavnFarge::Vakt;
        uke.rader << r;
    }
    // Headings for the days use places 1 to 5, while helligdag and the cells count from 0.
    for (int j = 0; j < 5; ++j) {
        const QDate d = start.addDays(j);
        uke.overskrift[j + 1] = dagOverskrift(d);
        uke.helligdag[j] = IsHoliday(d.year(), d.month(), d.day());
    }

    {
        QVariantList params;
        const QString sql = meldingSql(start, arbeidssted, params);
        DbError e;
        QSqlQuery q = db.query(sql, params, &e);
        if (lastRad(e, sql, QStringLiteral("SetBookeGrid"))) {
            while (q.next()) {
                BookeRad& r = radFor(uke, q.value(0).toInt(), q.value(5).toString());
                const QDateTime fra = dbDateTime(q.value(1));
                const QDateTime til = dbDateTime(q.value(2));
                const QString tekst = tilpass(q.value(3).toString() + QStringLiteral(", ") + q.value(4).toString());
                // A message shows on each day whose midnight lies within its period, both ends
                // included: from midnight on the 4th to midnight on the 5th fills two cells.
                for (int c = 0; c < 5; ++c) {
                    const QDateTime d = midnatt(start.addDays(c));
                    if (fra <= d && d <= til)
                        r.celler[c] << tekst;
                }
            }
        }
    }

    {
        QVariantList params;
        const QString sql = ukeOppdragSql(start, arbeidssted, params);
        DbError e;
        QSqlQuery q = db.query(sql, params, &e);
        if (lastRad(e, sql, QStringLiteral("SetBookeGrid"))) {
            while (q.next()) {
                // Skipped before radFor is called, so that an order left out does not bring in an
                // empty row for its person.
                if (q.value(3).isNull())
                    continue;
                QString kunde = q.value(3).toString();
                if (kunde.isEmpty())
                    kunde = QStringLiteral("Kunde uten Navn!");
                // With "08-12" and "Nordlys Borettslag" the cell gets "08-12-Nordlys Boretts".
                const QString tekst = q.value(2).toString() + QLatin1Char('-') + LeftChars(kunde, 15);
                BookeRad& r = radFor(uke, q.value(5).toInt(), q.value(4).toString());
                const QDateTime fra = dbDateTime(q.value(0));
                const QDateTime til = dbDateTime(q.value(1));
                // An order over several days is repeated in each of them; days outside the shown
                // week fall away.
                for (int c = 0; c < 5; ++c)
                    if (oppdragPaaDag(fra, til, start.addDays(c)))
                        r.celler[c] << tekst;
            }
        }
    }
    return uke;
}

// Apart from "Nr.", which LesDagensOppdrag does not read, the headings follow the column order of
// its query.
QStringList oppdragListeOverskrifter()
{
    return {QStringLiteral("ID"),      QStringLiteral("Nr."),          QStringLiteral("Dato"),
            QStringLiteral("Tidsrom"), QStringLiteral("Kunde"),        QStringLiteral("Adresse"),
            QStringLiteral("PostSted"), QStringLiteral("Tekniker"),    QStringLiteral("OppdragsType"),
            QStringLiteral("OppdragsBeskrivelse"), QStringLiteral("OK"), QStringLiteral("Skrevet")};
}

QList<OppdragLinje> LesDagensOppdrag(Db& db, const QDate& dag, int personId, DbError* err)
{
    // Any order that runs into the day counts, whatever its time of day; deleted ones do not.
    QVariantList params;
    // The inner joins leave out an order that lacks a site, customer or technician, or whose
    // UtførtOK or Skrevet has no match in Bool. An unknown postal number only leaves the place
    // empty.
    const QString sql = QStringLiteral(
        "SELECT Oppdrag.ID, Oppdrag.Utføres, Oppdrag.Tidsrom, Kunde.Navn, Kunde.Adresse, PostSted.PostSted, "
        "Person.Navn, Oppdrag.OppdragsType, Oppdrag.OppdragBeskrivelse, B1.Tekst, B2.Tekst "
        "FROM Oppdrag INNER JOIN Anlegg ON Oppdrag.AnleggsID = Anlegg.ID "
        "INNER JOIN Kunde ON Anlegg.KundeID = Kunde.ID "
        "INNER JOIN Person ON Oppdrag.AvtaltTeknikerID = Person.ID "
        "INNER JOIN Bool B1 ON Oppdrag.UtførtOK = B1.Verdi "
        "INNER JOIN Bool B2 ON Oppdrag.Skrevet = B2.Verdi "
        "LEFT JOIN PostSted ON Kunde.PostNummer = PostSted.PostNummer "
        "WHERE ")
        + oppdragDagerVilkar(dag, dag, params)
        + QStringLiteral(" AND Oppdrag.AvtaltTeknikerID = ? AND Oppdrag.Slettet = 0 "
        "ORDER BY coalesce(Oppdrag.Tidsrom, '') COLLATE nb, coalesce(Kunde.Navn, '') COLLATE nb, Oppdrag.ID");
    QList<OppdragLinje> r;
    DbError e;
    // Appended after the SQL is built, because the technician's placeholder follows the three day
    // values.
    params << personId;
    QSqlQuery q = db.query(sql, params, &e);
    // Written after a successful read too, so the caller does not keep an error from an earlier
    // call.
    if (err)
        *err = e;
    while (q.next()) {
        OppdragLinje l;
        l.id = q.value(0).toInt();
        l.dato = listeDato(dbDateTime(q.value(1)));
        l.tidsrom = q.value(2).toString();
        l.kunde = q.value(3).toString();
        l.adresse = q.value(4).toString();
        l.poststed = q.value(5).toString();
        l.tekniker = q.value(6).toString();
        l.type = q.value(7).toString();
        // Cut or padded to exactly 30 characters.
        l.beskrivelse = LeftChars(q.value(8).toString(), 30).leftJustified(30);
        l.ok = q.value(9).toString();
        l.skrevet = q.value(10).toString();
        r << l;
    }
    return r;
}

// Day column 1 to 5 under x. With widths 100 and 80, x = 260 gives 160 / 80 + 1 = 3. A point over
// the name column gives 1, and one beyond the last day gives 5.
int dropKolonne(int x, int bredde0, int bredde1)
{
    // Keeps the division below from a zero width.
    if (bredde1 <= 0)
        return 1;
    const int k = (x - bredde0) / bredde1 + 1;  // C++ division truncates towards zero
    return std::clamp(k, 1, 5);
}

// Grid row under y, where row 0 is the heading and toppRad the first row scrolled into view; 0
// means there is no row to drop on. With heights 20, 30, 30, 30, toppRad 2 and y = 60, row 2 ends
// at 50 and row 3 at 80, so the result is 3.
int dropRad(int y, const QList<int>& radHoyder, int toppRad)
{
    const int rader = int(radHoyder.size());
    if (rader <= 1 || toppRad < 1 || toppRad >= rader)
        return 0;
    int h = radHoyder.at(0);
    int n = 0;
    // A point exactly on a border belongs to the row below. Above the first visible row the answer
    // is toppRad, and below the last row it is the last.
    do {
        h += radHoyder.at(toppRad + n);
        ++n;
    } while (toppRad + n != rader && h <= y);
    return toppRad + n - 1;
}

FlyttOrdre SjekkFlytting(Db& db, int oppdragId)
{
    FlyttOrdre f;
    // The open-order condition takes three values, the ID and two zeros. It stands before WHERE
    // here but after it in FlyttOppdrag, so the values come in a different order there.
    DbRows q = db.query(QStringLiteral("SELECT Utføres, UtføresTil, CASE WHEN ") + oppdragÅpenBetingelse(db, QStringLiteral("?"))
                            + QStringLiteral(" THEN 0 ELSE 1 END, Tidsrom, COALESCE(Slettet, 0) FROM Oppdrag WHERE ID = ?"),
                        {oppdragId, 0, 0, oppdragId}, &f.feil);
    if (q.failed() || !q.next()) {
        // The end of the rows and a link lost while they came look alike.
        if (!q.failed() && q.lastError().isValid())
            f.feil = db.errorOf(q.lastError());
        return f;
    }
    f.tidsrom = q.value(3).toString();
    const QDateTime fra = dbDateTime(q.value(0));
    const QDateTime til = dbDateTime(q.value(1));
    f.dag = fra.date();
    // The first reason that applies wins: deleted, then several days, then locked. An order
    // without an end, or with start and end equal as FlyttOppdrag writes them, goes on to the lock
    // test.
    if (q.value(4).toInt() != 0)
        f.sjekk = FlyttSjekk::Slettet;
    else if (fra.isValid() && til.isValid() && fra != til)
        f.sjekk = FlyttSjekk::FlereDager;
    else if (q.value(2).toInt() != 0)
        f.sjekk = FlyttSjekk::Låst;
    else
        f.sjekk = FlyttSjekk::Ok;
    return f;
}

// Start and end both become midnight of the new day, so a longer order would shrink to one day;
// SjekkFlytting singles those out beforehand. The technician is not checked here, which is what
// ErAktivTekniker is for.
bool FlyttOppdrag(Db& db, int oppdragId, int teknikerId, const QDate& dag)
{
    const QDateTime t = midnatt(dag);
    int n = 0;
    // An order deleted, approved or invoiced meanwhile on another workstation stays where it is.
    const DbError e = db.exec(QStringLiteral("UPDATE Oppdrag SET AvtaltTeknikerID = ?, Utføres = ?, UtføresTil = ? WHERE ID = ? AND ")
                                  + oppdragÅpenBetingelse(db, QStringLiteral("?")),
                              {teknikerId, t, t, oppdragId, oppdragId, 0, 0}, &n);
    // No row changed means the order is gone or no longer open; the caller gets the same false as
    // for a failed statement.
    if (e || n == 0)
        return false;
    // Sent only once a row has really changed.
    changeNotice().notify(ChangedTable::Oppdrag, {oppdragId});
    return true;
}

// Uses the same PersonType and Slettet test as teknikerSql; change the two together, or the grid
// and this check will disagree on who is a technician.
bool ErAktivTekniker(Db& db, int personId, DbError* err)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM Person WHERE ID = ? AND PersonType = 'S' AND Slettet = 0"),
                     {personId}, err)
               .toInt()
        > 0;
}

// Prints in two passes: the rows first, breaking pages as needed, then title, headings and column
// lines over each finished page, when the number of pages is known.
void SkrivBookebok(PageDocument& doc, const QString (&overskrift)[6], const QList<BookeUtskriftRad>& rader)
{
    doc.setOrientation(PageOrientation::Landscape);
    doc.setMarginLeft(500);
    doc.setMarginRight(500);
    doc.setMarginTop(500);
    doc.setMarginBottom(500);
    doc.setPenWidth(5);
    doc.startDoc();
    // Six equal columns between the two margins of 500. A page 16838 wide gives 15838 / 6, rounded
    // to 2640, so column c starts at c * 2640 + 500.
    const int w = int(std::lround((doc.pageWidth() - 1000) / 6.0));
    const double linje = doc.textHeight(QStringLiteral("Hj"));
    // Leaves room for the title at 800 and the headings at 1200, which the second pass draws.
    double topp = 1500;
    for (const BookeUtskriftRad& rad : rader) {
        // linjer only decides the page break, so it must not be lower than the line count of the
        // tallest cell, or the row can run past the bottom limit. A row is not split between
        // pages.
        const double hoyde = std::max(1, rad.linjer) * linje;
        if (topp + hoyde > doc.pageHeight() - 800) {
            doc.newPage();
            topp = 1500;
        }
        double bunn = topp;
        for (int c = 0; c < 6; ++c) {
            // Each cell starts again at the top of the row, since printing the one before moved
            // the position down.
            doc.setCurrentY(topp);
            if (!rad.celler[c].isEmpty()) {
                for (const QString& del : rad.celler[c].split(QStringLiteral("\r\n"))) {
                    doc.setCurrentX(c * w + 500);
                    doc.printLine(FitTextToWidth(doc, del, w));
                }
            }
            // The tallest cell sets where the row ends; the dividing line and the next row both
            // use that height.
            bunn = std::max(bunn, std::round(doc.currentY()));
        }
        doc.drawLine(500, bunn, doc.pageWidth() - 500, bunn);
        topp = bunn;
    }
    doc.endDoc();

    const QString tittel =
        QStringLiteral("Booke Bok for perioden ") + overskrift[1] + QStringLiteral(" til ") + overskrift[5];
    for (int p = 1; p <= doc.pageCount(); ++p) {
        doc.startOverlay(p);
        doc.setFontSize(16);
        doc.setFontUnderline(true);
        doc.setFontBold(true);
        doc.setCurrentX(500);
        doc.setCurrentY(800);
        doc.printLine(tittel);
        // Back to the smaller plain font after the title, before the headings are printed.
        doc.setFontSize(11);
        doc.setFontUnderline(false);
        doc.setFontBold(false);
        doc.setPenWidth(5);
        // The lines stand 50 to the left of the column text: with w = 2640 the first is at 3090
        // and the text starts at 3140.
        for (int c = 1; c <= 5; ++c)
            doc.drawLine(c * w + 450, 1300, c * w + 450, doc.pageHeight() - 500);
        doc.setFontBold(true);
        doc.setCurrentY(1200);
        for (int c = 0; c < 6; ++c) {
            doc.setCurrentX(c * w + 500);
            doc.print(overskrift[c]);
        }
        // Ends the heading line, so that currentY lies below it for the thick rule. Headings and
        // rule must stay above 1500, where the rows begin.
        doc.printLine();
        doc.setPenWidth(20);
        doc.drawLine(500, doc.currentY(), doc.pageWidth() - 500, doc.currentY());
        doc.endOverlay();
    }
}

}  // namespace vyra
