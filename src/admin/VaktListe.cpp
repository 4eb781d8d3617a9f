/*
 * Keeps the duty roster: turns a year and week into dates, builds the queries for the roster and
 * staff grids, adds and deletes duties, and prints the list. A duty is one vaktListe row with a
 * year, a week and a person in either Vakt or Reserve, the other column being 0. The week
 * arithmetic rests on mandagIUke, which both the week captions and the printout use, so they show
 * the same dates. The database is reached through the application's shared connection.
 */
#include "admin/VaktListe.h"

#include "core/AppState.h"
#include "core/db/Db.h"
#include "output/PageModel.h"
#include "output/PrintRoutines.h"

#include <QSqlQuery>

#include <algorithm>

namespace vyra {

namespace {
Db& vaktDb() { return app().db(); }
}  // namespace

// A year has a week 53 when 31 December is a Thursday, or a Friday in a leap year. 2020 ended on a
// Thursday and has one; 2021 ended on a Friday but was no leap year and has none.
bool harUke53(int year)
{
    const int d = QDate(year, 12, 31).dayOfWeek();
    return d == 4 || (d == 5 && QDate::isLeapYear(year));
}

// Week 1 is the week holding the year's first Thursday, as in ISO 8601. `week` is not checked: 53
// in a year of 52 weeks gives the first Monday of the next year's week 1.
QDate mandagIUke(int year, int week)
{
    const QDate j(year, 1, 1);
    const int d = j.dayOfWeek();
    // From Monday to Thursday, 1 January belongs to week 1 and the Monday lies on or before it:
    // 2020 began on a Wednesday, so week 1 starts on 30.12.2019. From Friday on, week 1 starts the
    // Monday after: 2021 began on a Friday, giving 04.01.2021.
    const QDate uke1 = d <= 4 ? j.addDays(1 - d) : j.addDays(8 - d);
    return uke1.addDays((week - 1) * 7);
}

// The week's dates for display, Monday to Sunday: week 1 of 2021 becomes "(04.01-10.01)".
QString Finnvakten(int year, int week)
{
    const QDate man = mandagIUke(year, week);
    return QStringLiteral("(") + man.toString(QStringLiteral("dd.MM")) + QStringLiteral("-")
        + man.addDays(6).toString(QStringLiteral("dd.MM")) + QStringLiteral(")");
}

// The caller binds year and week, in that order. The inner join drops rows whose chosen column
// matches no person, which is how duty and reserve are kept apart. Null places and names sort as
// empty text, and the ID settles ties.
QString vaktGridSql(bool reserve)
{
    return QStringLiteral("SELECT v.ID AS \"ID\", p.ArbeidsSted AS \"ArbeidsSted\", p.Navn AS \"Navn\", "
                          "p.Adresse AS \"Adresse\", p.Telefon AS \"Telefon\", p.MobilTlf AS \"Mobiltlf\" "
                          "FROM vaktListe v INNER JOIN Person p ON p.ID = v.%1 "
                          "WHERE v.År = ? AND v.Uke = ? ORDER BY coalesce(p.ArbeidsSted, '') COLLATE nb, coalesce(p.Navn, '') COLLATE nb, v.ID")
        .arg(reserve ? QStringLiteral("Reserve") : QStringLiteral("Vakt"));
}

// "Ukjent" finds people without a workplace, "Alle" or an empty text everyone. Only a named place
// adds a placeholder, and its value is appended to `params` at the same time, so query and list
// must be used together.
QString personGridSql(const QString& sted, QVariantList* params)
{
    QString where;
    if (sted == QLatin1String("Ukjent")) {
        where = QStringLiteral(" AND (ArbeidsSted IS NULL OR ArbeidsSted = '')");
    } else if (!sted.isEmpty() && sted != QLatin1String("Alle")) {
        where = QStringLiteral(" AND ArbeidsSted = ?");
        *params << sted;
    }
    return QStringLiteral("SELECT ID AS \"ID\", Navn AS \"Navn\", Adresse AS \"Adresse\", Telefon AS \"Telefon\", "
                          "AlternativTlf AS \"Alternativ Tlf\", MobilTlf AS \"Mobil Tlf\" FROM Person "
                          "WHERE PersonType = 'S' AND Slettet = 0")
        + where + QStringLiteral(" ORDER BY coalesce(Navn, '') COLLATE nb, ID");
}

QList<int> vaktAar(const QDate& idag)
{
    // The week's year can differ from the calendar year: 1 January 2021 lies in week 53 of 2020.
    // The list then starts at 2020 even with an empty roster, and runs to 2026.
    int isoAar = 0;
    idag.weekNumber(&isoAar);
    const int iAar = idag.year();
    const QVariant low = vaktDb().scalar(QStringLiteral("SELECT min(År) FROM vaktListe"));
    const int from = std::min(low.isNull() ? iAar : low.toInt(), isoAar);
    QList<int> r;
    for (int y = from; y <= iAar + 5; ++y)
        r << y;
    return r;
}

// `lesefeil` is optional and is filled only when the check fails to read; a failed insert is
// reported through the result alone.
VaktResultat leggTilVakt(int personId, int year, int week, bool reserve, DbError* lesefeil)
{
    // A check that could not be read is no "not on duty": nothing is added then.
    const DbValue påVakt = vaktDb().scalar(
        QStringLiteral("SELECT count(*) FROM vaktListe WHERE År = ? AND Uke = ? AND (Vakt = ? OR Reserve = ?)"),
        {year, week, personId, personId});
    if (påVakt.failed()) {
        if (lesefeil)
            *lesefeil = påVakt.error();
        return VaktResultat::Feilet;
    }
    // The count covers both columns, so a person cannot be on duty and in reserve in the same
    // week.
    if (påVakt.toInt() > 0)
        return VaktResultat::AlleredeVakt;
    int n = 0;
    const DbError e = vaktDb().exec(
        QStringLiteral("INSERT INTO vaktListe (Opprettet, OpprettetAv, År, Uke, Vakt, Reserve) VALUES (getdate(), ?, ?, ?, ?, ?)"),
        {app().login.AktivBrukerNavn, year, week, reserve ? 0 : personId, reserve ? personId : 0}, &n);
    return e || n < 1 ? VaktResultat::Feilet : VaktResultat::Lagt;
}

// True says that the statement ran without error, not that a row was there to delete.
bool slettVakt(int vaktId)
{
    return !vaktDb().exec(QStringLiteral("DELETE FROM vaktListe WHERE ID = ?"), {vaktId});
}

// Reads the number at the start of a text, after any spaces: "12 - uke" gives 12, while an empty
// text, "abc" and "-5" give 0.
int ledendeTall(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    int n = 0;
    bool any = false;
    // The limit stops the reading at nine digits, at most 999999999, so the multiplication cannot
    // overflow an int. Further digits are ignored.
    while (i < text.size() && text[i].isDigit() && text[i].digitValue() >= 0 && n < 100000000) {
        n = n * 10 + text[i].digitValue();
        any = true;
        ++i;
    }
    return any ? n : 0;
}

namespace {

// Writes the top of a page and leaves the position at the left margin below the line with bold
// off, ready for the first row.
void sideHode(PageDocument& doc, double left, double right, const QDate& idag)
{
    for (int i = 0; i < 4; ++i)
        doc.printLine();
    doc.setFontName(QStringLiteral("Arial"));
    doc.setFontSize(14);
    doc.setFontBold(true);
    doc.printLine(QStringLiteral("Vaktliste for Ferdalvinn utskrevet ") + idag.toString(QStringLiteral("dd.MM.yyyy")));
    doc.printLine();
    doc.setFontSize(12);
    const double y = doc.currentY();
    const QList<QPair<int, QString>> heads{{0, QStringLiteral("  År - Uke Type")}, {2000, QStringLiteral("Navn")},
                                           {4000, QStringLiteral("Adresse")},     {6000, QStringLiteral("Telefon")},
                                           {7500, QStringLiteral("Telefon")},     {9000, QStringLiteral("Mobil")}};
    // Height is set again for each heading to keep them on one line. The offsets must match the
    // column positions in SkrivVaktliste.
    for (const auto& [x, t] : heads) {
        doc.setCurrentX(left + x);
        doc.setCurrentY(y);
        doc.print(t);
    }
    doc.printLine();
    doc.setPenWidth(10);
    doc.drawLine(left, doc.currentY(), right, doc.currentY());
    doc.setCurrentX(left);
    doc.setCurrentY(doc.currentY() + 100);
    doc.setFontBold(false);
}

}  // namespace

int SkrivVaktliste(PageDocument& doc, int startYear, int startWeek, const VaktSlutt* slutt, const QDate& idag)
{
    QSqlQuery q = vaktDb().query(QStringLiteral(
        "SELECT v.År, v.Uke, p.Navn, p.Adresse, p.Telefon, p.AlternativTlf, p.MobilTlf, "
        "Person_1.Navn AS Navn1, Person_1.Adresse AS adresse1, Person_1.Telefon AS telefon1, "
        "Person_1.AlternativTlf AS alt1, Person_1.MobilTlf AS mob1 FROM vaktListe v "
        "LEFT JOIN Person p ON p.ID = v.Vakt LEFT JOIN Person Person_1 ON Person_1.ID = v.Reserve "
        "ORDER BY v.År, v.Uke, v.ID"));
    // An empty roster gives -1 before the document is started. 0 means there were duties, but none
    // within the period.
    if (!q.next())
        return -1;

    doc.setOrientation(PageOrientation::Portrait);
    doc.setMarginLeft(720);
    doc.setMarginTop(720);
    doc.setMarginRight(360);
    doc.setMarginBottom(360);
    doc.startDoc();
    const double left = doc.marginLeft();
    const double right = doc.pageWidth() - doc.marginRight();
    sideHode(doc, left, right, idag);

    int count = 0;
    do {
        const int y = q.value(0).toInt();
        const int w = q.value(1).toInt();
        // The year decides first, and the week counts only within the same year: from week 50 of
        // 2024, week 1 of 2025 is included and week 49 of 2024 is not.
        const bool iPeriode = y > startYear || (y == startYear && w >= startWeek);
        const bool forSlutt = !slutt || y < slutt->year || (y == slutt->year && w <= slutt->week);
        // In a do-while loop, continue goes to the condition, so the next row is still fetched.
        if (!iPeriode || !forSlutt)
            continue;
        doc.setFontName(QStringLiteral("Arial"));
        doc.setFontBold(false);
        doc.setFontSize(11);
        // Prints one person's line from five result columns starting at `first`: 2 for the duty, 7
        // for the reserve. A person not found gives empty values from the left joins, and the line
        // is still printed.
        auto linje = [&](int first, const QString& start, double startX) {
            const double ly = doc.currentY();
            doc.setCurrentX(left + startX);
            doc.print(start);
            doc.setFontSize(11);
            // Each value cut to its column, the last to the right margin: a long number would run
            // into the next column or wrap to the left margin.
            const int xs[] = {2000, 4000, 6000, 7500, 9000};
            for (int i = 0; i < 5; ++i) {
                const double slutt = i < 4 ? left + xs[i + 1] : right;
                // Keeps 100 units clear before the next column: the name has 4000 - 2000 - 100 =
                // 1900.
                const int rom = int(slutt - left - xs[i]) - 100;
                const QString verdi = q.value(first + i).toString();
                const QString t = i < 2 ? FitTextToWidth(doc, verdi, rom) : FitLineToWidth(doc, verdi, rom);
                doc.setCurrentX(left + xs[i]);
                doc.setCurrentY(ly);
                doc.print(t);
            }
            doc.printLine();
        };
        linje(2, QStringLiteral("%1 - %2  Vakt: ").arg(y).arg(w, 2, 10, QLatin1Char('0')), 0);
        const QDate man = mandagIUke(y, w);
        const double ly = doc.currentY();
        doc.setCurrentX(left);
        doc.setFontSize(9);
        doc.print(man.toString(QStringLiteral("dd.MM")) + QStringLiteral("-") + man.addDays(6).toString(QStringLiteral("dd.MM")));
        doc.setFontSize(11);
        // The dates share the reserve's line, so the height is put back before that line is
        // printed. The font size is restored first because the indent of "Res.:" is measured in
        // the current font.
        doc.setCurrentY(ly);
        linje(7, QStringLiteral("Res.: "), doc.textWidth(QStringLiteral("2000 - 99  ")));
        doc.setPenWidth(5);
        doc.drawLine(left, doc.currentY(), right, doc.currentY());
        doc.setCurrentY(doc.currentY() + 100);
        doc.setCurrentX(left);
        // Counts printed duties only, not skipped ones, and starts a new page with its own heading
        // after every twentieth.
        if (++count % 20 == 0) {
            doc.newPage();
            sideHode(doc, left, right, idag);
        }
    } while (q.next());
    doc.endDoc();
    return count;
}

}  // namespace vyra
