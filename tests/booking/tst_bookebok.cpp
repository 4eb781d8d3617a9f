// The booking book's routines: week labels and start day, the week read from the database with
// duty colours, absences and orders, the lower list, where a drop lands, moving and deleting an
// order, and the week printout on the page model.

#include "booking/BookeBok.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "customers/OppdragSletting.h"
#include "output/PageModel.h"
#include "BookingFixture.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QLocale>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// A row of the week as "name|T or G|colour|cell1|...|cell5", entries of a cell joined by " / ".
QStringList vis(const BookeUke& uke)
{
    // An empty cell still gives a field, so the position between the bars tells the day. One entry
    // x on the first of five days gives "Ola|T||x||||".
    QStringList r;
    for (const BookeRad& rad : uke.rader) {
        QStringList deler{rad.navn, rad.tekniker ? QStringLiteral("T") : QStringLiteral("G"),
                          rad.farge == NavnFarge::Vakt ? QStringLiteral("vakt")
                              : rad.farge == NavnFarge::Reserve ? QStringLiteral("reserve")
                                                                 : QString()};
        for (const QStringList& c : rad.celler)
            deler << c.join(QStringLiteral(" / "));
        r << deler.join(QLatin1Char('|'));
    }
    return r;
}

// The expected form of a row, as vis() writes it.
QString rad(const QString& navn, const char* art, const char* farge, const QStringList& celler)
{
    QStringList d{navn, QString::fromLatin1(art), QString::fromLatin1(farge)};
    // value() gives an empty string past the end of the list, so an expected row may stop at its
    // last filled day, and {} stands for five empty cells.
    for (int c = 0; c < 5; ++c)
        d << celler.value(c);
    return d.join(QLatin1Char('|'));
}

// Handed to LesBookeUke as its text adapter. It changes nothing, so any shortening seen in the
// week comes from the reading itself: "Bakeriet Brødrene Hansen" stands in the cells as its first
// 15 characters, "Bakeriet Brødre".
const Tilpass kUendret = [](const QString& t) { return t; };

}  // namespace

// Each test gets its own program database and its own BookingRows on it. The tests share no rows,
// so each one inserts whatever its expected lists depend on.
class TstBookeBok : public QObject, public ProgramFixture {
    Q_OBJECT

    std::unique_ptr<BookingRows> f;

private slots:
    void initTestCase()
    {
        // The default locale holds for the whole process, so it is set once ahead of the tests.
        // Expected texts such as "Mandag 09 mar" are Norwegian, and code that goes by the default
        // locale must not follow the settings of the machine.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    }

    void init()
    {
        // An empty text means that the database is up. Any other text is the reason for the
        // failure and is printed by the check, which also leaves init() before the row helper is
        // made.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // Made after the database has started, because it is built on db().
        f = std::make_unique<BookingRows>(db());
    }

    void cleanup()
    {
        // The helper was built on this test's connection, so it goes before the database is ended.
        f.reset();
        endProgramDb();
    }

    void weekLabels_data()
    {
        // The column names and types must match the QFETCH lines of weekLabels(), since Qt looks
        // the columns up by name at run time.
        QTest::addColumn<QDate>("dag");
        QTest::addColumn<int>("uke");
        QTest::addColumn<int>("aar");
        // An ISO week belongs to the year of its Thursday. The Thursday after Monday 29 December
        // 2008 is 1 January 2009, so three days of December already carry the label 1 of 2009.
        QTest::newRow("Monday 29 December 2008 begins week 1 of 2009") << QDate(2008, 12, 29) << 1 << 2009;
        QTest::newRow("Sunday 28 December 2008 ends week 52") << QDate(2008, 12, 28) << 52 << 2008;
        // The reverse case: the Thursday of this week is 31 December 2009, so the first three days
        // of January 2010 still belong to week 53 of 2009.
        QTest::newRow("Friday 1 January 2010 in week 53 of 2009") << QDate(2010, 1, 1) << 53 << 2009;
        QTest::newRow("Sunday 3 January 2010, last day of week 53") << QDate(2010, 1, 3) << 53 << 2009;
        QTest::newRow("Monday 4 January 2010 begins week 1 of 2010") << QDate(2010, 1, 4) << 1 << 2010;
        QTest::newRow("Thursday 31 December 2026 in week 53 of 2026") << QDate(2026, 12, 31) << 53 << 2026;
    }

    void weekLabels()
    {
        QFETCH(QDate, dag);
        QFETCH(int, uke);
        QFETCH(int, aar);
        const UkeEtikett e = ukeFor(dag);
        QCOMPARE(e.uke, uke);
        // The label has a year of its own, which may differ from dag.year() in either direction.
        // Code that pairs the week number with the calendar year goes wrong around New Year.
        QCOMPARE(e.aar, aar);
    }

    void startDay_data()
    {
        QTest::addColumn<QDate>("idag");
        QTest::addColumn<QDate>("start");
        // Sunday is the one day that moves forward: 8 March gives 9 March, not Monday 2 March of
        // the week it ends.
        QTest::newRow("Sunday: the next day") << QDate(2026, 3, 8) << QDate(2026, 3, 9);
        QTest::newRow("Monday: that day") << QDate(2026, 3, 9) << QDate(2026, 3, 9);
        QTest::newRow("Wednesday") << QDate(2026, 3, 11) << QDate(2026, 3, 9);
        // Saturday still goes back to the Monday of its own week, 14 - 5 = 9.
        QTest::newRow("Saturday: five days earlier") << QDate(2026, 3, 14) << QDate(2026, 3, 9);
    }

    void startDay()
    {
        QFETCH(QDate, idag);
        QFETCH(QDate, start);
        QCOMPARE(startDagFor(idag), start);
    }

    void dutyColoursComeFromTheRosterOfTheStartDaysWeek()
    {
        const int anne = f->person(QStringLiteral("Anne"));
        const int bjorn = f->person(QStringLiteral("Bjørn"));
        const int cato = f->person(QStringLiteral("Cato"));
        const int dina = f->person(QStringLiteral("Dina"));
        // The third argument puts a person on duty and the fourth on reserve, with 0 for nobody.
        // The expected colours below follow from that.
        f->vakt(2009, 1, anne, 0);
        f->vakt(2009, 1, 0, bjorn);
        // Cato gets both roles in the same week, in two separate rows, and is expected in the
        // reserve colour.
        f->vakt(2009, 1, cato, 0);
        f->vakt(2009, 1, 0, cato);
        f->vakt(2008, 52, dina, 0);  // the week before: not this one
        f->vakt(2008, 1, 0, dina);   // week 1 of the calendar year of the start day
        // The start day lies in calendar year 2008 while its label says 2009. A lookup by week 1
        // and the year of the date would find Dina's reserve row and miss the other three, so the
        // roster has to be read by the label.
        const BookeUke uke = LesBookeUke(db(), QDate(2008, 12, 29), QStringLiteral("Alle"), LesTeknikere(db()), kUendret);
        QCOMPARE(uke.etikett.uke, 1);
        QCOMPARE(uke.etikett.aar, 2009);
        QCOMPARE(vis(uke), (QStringList{rad(QStringLiteral("Anne"), "T", "vakt", {}), rad(QStringLiteral("Bjørn"), "T", "reserve", {}),
                                        rad(QStringLiteral("Cato"), "T", "reserve", {}), rad(QStringLiteral("Dina"), "T", "", {})}));
    }

    void weekOfOrdersAndAbsences()
    {
        const int ola = f->person(QStringLiteral("Ola Olsen"), QStringLiteral("S"), {}, QStringLiteral("Ola"));
        const int kari = f->person(QStringLiteral("Kari Dahl"), QStringLiteral("S"), {}, QStringLiteral("Kari"));
        // Selma is of kind A and so has no row of her own as a technician. Her one order falls
        // outside the week, so she must not appear at all.
        const int selger = f->person(QStringLiteral("Selma Selger"), QStringLiteral("A"));
        // The last argument marks Gunnar as deleted. He is not among the technicians, yet his
        // order on Monday has to stay visible, so he gets a row marked G after the technicians'
        // rows.
        const int slettet = f->person(QStringLiteral("Gamle Gunnar"), QStringLiteral("S"), {}, {}, 1);
        const int a = f->kunde(QStringLiteral("Bakeriet Brødrene Hansen"));
        // A null customer name is replaced by "Kunde uten Navn" in the cell.
        const int uten = f->kunde(QVariant());
        // Start Monday 9 March 2026: columns 9 to 13 March.
        f->oppdrag(a, ola, at(2026, 3, 4, 8), at(2026, 3, 10, 16), QStringLiteral("08-16"));  // Wed before .. Tue
        // The end on 20 March lies past the last column, so the order fills Thursday and Friday
        // and stops there.
        f->oppdrag(a, ola, at(2026, 3, 12), at(2026, 3, 20), QStringLiteral("hele"));          // Thu .. after Fri
        // Without a time text the dash before the customer stays, which gives "-Kunde uten Navn".
        f->oppdrag(uten, kari, at(2026, 3, 11, 9), at(2026, 3, 11, 9), QVariant());            // no name, no time
        f->oppdrag(a, kari, at(2026, 3, 11, 7), at(2026, 3, 11, 7), QStringLiteral("07"), 1);  // deleted
        // The first instant after the five days. If the upper bound were inclusive, this order
        // would give Selma a row marked G.
        f->oppdrag(a, selger, at(2026, 3, 14), at(2026, 3, 14), QStringLiteral("lør"));       // midnight of day 6: not in the week
        f->oppdrag(a, slettet, at(2026, 3, 9), at(2026, 3, 9), QStringLiteral("10"));
        f->melding(kari, at(2026, 3, 11), at(2026, 3, 11), QStringLiteral("Kurs"), QStringLiteral("Brann"));
        // Absences are matched against midnight of each column: midnight on 9 March lies before
        // noon, so Monday stays free, while Tuesday is marked. Orders go by their date, as Kari's
        // 09:00 order shows on its own day.
        f->melding(ola, at(2026, 3, 9, 12), at(2026, 3, 10), QStringLiteral("Fri"), QStringLiteral("Lege"));
        f->melding(kari, at(2026, 3, 13), at(2026, 3, 13), QStringLiteral("Syk"), QString(), 1);  // deleted
        const BookeUke uke = LesBookeUke(db(), QDate(2026, 3, 9), QStringLiteral("Alle"), LesTeknikere(db()), kUendret);
        // The headings are indexed by grid column, so 1 to 5 are the days.
        QCOMPARE(uke.overskrift[1], QStringLiteral("Mandag 09 mar"));
        QCOMPARE(uke.overskrift[5], QStringLiteral("Fredag 13 mar"));
        // Within a cell the absence stands ahead of the orders, and the technicians come in order
        // of their booking names, Kari before Ola.
        QCOMPARE(vis(uke),
                 (QStringList{
                     rad(QStringLiteral("Kari"), "T", "", {{}, {}, QStringLiteral("Kurs, Brann / -Kunde uten Navn")}),
                     // an absence that starts at noon does not mark its first day; midnight of TilOgMed does
                     rad(QStringLiteral("Ola"), "T", "",
                         {QStringLiteral("08-16-Bakeriet Brødre"), QStringLiteral("Fri, Lege / 08-16-Bakeriet Brødre"), {},
                          QStringLiteral("hele-Bakeriet Brødre"), QStringLiteral("hele-Bakeriet Brødre")}),
                     rad(QStringLiteral("Gamle Gunnar"), "G", "", {QStringLiteral("10-Bakeriet Brødre")})}));
    }

    // A day's orders are listed by time, then customer in Norwegian order (no name first), then
    // Tidsrom; an order whose site or customer is gone is left out, as the join leaves it out.
    void ordersOfADayByCustomerAndWithoutSiteOrCustomer()
    {
        const int ola = f->person(QStringLiteral("Ola Olsen"), QStringLiteral("S"), {}, QStringLiteral("Ola"));
        const QDateTime mandag = at(2026, 3, 9);
        // The names go in unsorted, so neither the order of insertion nor a plain comparison of
        // character codes gives the expected list. By code Å (U+00C5) comes before Æ (U+00C6) and
        // Ø (U+00D8), while Norwegian puts Å last.
        for (const char* navn : {"Åse", "Ørn", "Zorro", "Ærlig", "Anton"})
            f->oppdrag(f->kunde(QString::fromUtf8(navn)), ola, mandag, mandag, QStringLiteral("08"));
        const int zorro = f->kunde(QStringLiteral("Zorro"));
        // Same start and same customer name as the 08 order of Zorro, so the time text decides
        // between the two. It still comes after Anton's 08, because the customer is compared
        // before the text.
        f->oppdrag(zorro, ola, mandag, mandag, QStringLiteral("07"));
        // It starts at 23:00 on Sunday and ends at midnight on Monday, so it belongs to Monday's
        // cell. It leads the list because the start time is compared first; by its text "sen" it
        // would come last.
        f->oppdrag(zorro, ola, at(2026, 3, 8, 23), mandag, QStringLiteral("sen"));  // earlier start
        f->oppdrag(f->kunde(QVariant()), ola, mandag, mandag, QStringLiteral("08"));
        const int utenKunde = f->kunde(QStringLiteral("Borte Kunde"));
        // exec() gives back an error that tests as false when the statement went through, hence
        // the negation here and in the later tests.
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM Kunde WHERE Navn = 'Borte Kunde'")));
        f->oppdrag(utenKunde, ola, mandag, mandag, QStringLiteral("08"));
        // An id 1000 past the last one given out cannot meet a row of this small database. The
        // other tests use the same step for an order that does not exist.
        f->oppdrag(utenKunde + 1000, ola, mandag, mandag, QStringLiteral("08"));  // no such site
        const BookeUke uke = LesBookeUke(db(), QDate(2026, 3, 9), QStringLiteral("Alle"), LesTeknikere(db()), kUendret);
        QCOMPARE(vis(uke), (QStringList{rad(QStringLiteral("Ola"), "T", "",
                                            {QStringList{QStringLiteral("sen-Zorro"), QStringLiteral("08-Kunde uten Navn"),
                                                         QStringLiteral("08-Anton"), QStringLiteral("07-Zorro"),
                                                         QStringLiteral("08-Zorro"), QStringLiteral("08-Ærlig"),
                                                         QStringLiteral("08-Ørn"), QStringLiteral("08-Åse")}
                                                 .join(QStringLiteral(" / "))})}));
    }

    void workPlaceFilter_data()
    {
        QTest::addColumn<QString>("sted");
        QTest::addColumn<QStringList>("rader");
        // Each expected list relies on the three people, the order and the absence that
        // workPlaceFilter() inserts anew for every data row.
        QTest::newRow("Alle") << QStringLiteral("Alle")
                              << QStringList{rad(QStringLiteral("Anders"), "T", "", {{}, QStringLiteral("Kurs, Bergen")}),
                                             rad(QStringLiteral("Berit"), "T", "", {{}, {}, {}, QStringLiteral("10-Kunde")}),
                                             rad(QStringLiteral("Carl"), "T", "", {})};
        // Ukjent is not stored as a work place here. It picks Carl, who was made without one.
        QTest::newRow("Ukjent: those without a work place") << QStringLiteral("Ukjent")
                                                             << QStringList{rad(QStringLiteral("Carl"), "T", "", {})};
        // The apostrophe would end a string literal early if the place were pasted into the SQL
        // text, so this row fails unless the value is bound or escaped.
        QTest::newRow("a place with an apostrophe") << QStringLiteral("Bryne's")
                                                    << QStringList{rad(QStringLiteral("Berit"), "T", "", {{}, {}, {}, QStringLiteral("10-Kunde")})};
        QTest::newRow("Bergen") << QStringLiteral("Bergen") << QStringList{rad(QStringLiteral("Anders"), "T", "", {{}, QStringLiteral("Kurs, Bergen")})};
    }

    void workPlaceFilter()
    {
        QFETCH(QString, sted);
        QFETCH(QStringList, rader);
        const int anders = f->person(QStringLiteral("Anders"), QStringLiteral("S"), QStringLiteral("Bergen"));
        const int berit = f->person(QStringLiteral("Berit"), QStringLiteral("S"), QStringLiteral("Bryne's"));
        f->person(QStringLiteral("Carl"));
        const int a = f->kunde(QStringLiteral("Kunde"));
        f->oppdrag(a, berit, at(2026, 3, 12, 10), at(2026, 3, 12, 11), QStringLiteral("10"));
        f->melding(anders, at(2026, 3, 10), at(2026, 3, 10), QStringLiteral("Kurs"), QStringLiteral("Bergen"));
        // The filter takes out whole rows, together with the absences and orders in them: with
        // Bergen chosen, Berit's order on Thursday must not bring her back as a row marked G.
        const BookeUke uke = LesBookeUke(db(), QDate(2026, 3, 9), sted, LesTeknikere(db()), kUendret);
        QCOMPARE(vis(uke), rader);
    }

    // A technician without a booking name stands in the grid, in its order, by his name.
    void technicianWithoutABookingName_data()
    {
        QTest::addColumn<QVariant>("navnBB");
        // The column is a QVariant because a QString column could not tell the invalid value of
        // the first row from a text.
        QTest::newRow("NULL") << QVariant();
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("blanks") << QVariant(QStringLiteral("  "));
    }

    void technicianWithoutABookingName()
    {
        QFETCH(QVariant, navnBB);
        f->person(QStringLiteral("Anders Ås"), QStringLiteral("S"), {}, QStringLiteral("Anders"));
        const int berit = f->person(QStringLiteral("Berit Berg"));
        f->person(QStringLiteral("Carl Dahl"), QStringLiteral("S"), {}, QStringLiteral("Carl"));
        // For the NULL row a null of string type is bound instead of the invalid QVariant, so the
        // database driver is told which type the parameter has.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Person SET NavnBB = ? WHERE ID = ?"),
                           {navnBB.isNull() ? QVariant(QMetaType(QMetaType::QString)) : navnBB, berit}));
        const BookeUke uke = LesBookeUke(db(), QDate(2026, 3, 9), QStringLiteral("Alle"), LesTeknikere(db()), kUendret);
        // Berit must stand between the other two. A sort on the raw booking name would put a null
        // or blank one first, so the replacement by the full name has to count for the order as
        // well as for the display.
        QCOMPARE(vis(uke), (QStringList{rad(QStringLiteral("Anders"), "T", "", {}), rad(QStringLiteral("Berit Berg"), "T", "", {}),
                                        rad(QStringLiteral("Carl"), "T", "", {})}));
    }

    void noTechnicianLeavesOneBlankRow()
    {
        const QList<Tekniker> t = LesTeknikere(db());
        QCOMPARE(t.size(), 1);
        QCOMPARE(t.first().id, 0);
        const BookeUke uke = LesBookeUke(db(), QDate(2026, 3, 9), QStringLiteral("Alle"), t, kUendret);
        QCOMPARE(vis(uke), QStringList{rad(QString(), "T", "", {})});
    }

    void holidaysAndAStartDayThatIsNoMonday()
    {
        // Ascension Day 14 May 2026 is a Thursday; 17 May falls on the Sunday in column 4.
        const BookeUke uke = LesBookeUke(db(), QDate(2026, 5, 14), QStringLiteral("Alle"), LesTeknikere(db()), kUendret);
        // The start day is taken as given and not moved to a Monday. The label is that of Thursday
        // 14 May, although the last column, Monday 18 May, already lies in week 21.
        QCOMPARE(uke.etikett.uke, 20);
        QCOMPARE(uke.overskrift[1], QStringLiteral("Torsdag 14 mai"));
        QCOMPARE(uke.overskrift[5], QStringLiteral("Mandag 18 mai"));
        // The array is copied to a list so that QCOMPARE can compare it as a whole. It counts from
        // 0, unlike the headings: element 0 belongs to heading 1 and element 3 to the Sunday.
        const QList<bool> helligdag(std::begin(uke.helligdag), std::end(uke.helligdag));
        QCOMPARE(helligdag, (QList<bool>{true, false, false, true, false}));
    }

    void lowerListOfADay()
    {
        const int ola = f->person(QStringLiteral("Ola"));
        const int kari = f->person(QStringLiteral("Kari"));
        // Postal code 9999 gets no row here. Orders at Berg AS must then still be listed, with an
        // empty postal place, which an inner join on PostSted would prevent.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO PostSted (PostNummer, PostSted) VALUES ('0150', 'OSLO')")));
        const int a = f->kunde(QStringLiteral("Åsen Bil"));
        const int b = f->kunde(QStringLiteral("Berg AS"), QStringLiteral("Fjellveien 2"), QStringLiteral("9999"));
        const int kl8 = f->oppdrag(a, ola, at(2026, 3, 10, 8), at(2026, 3, 10, 16), QStringLiteral("08-16"));
        const int utenTid = f->oppdrag(b, ola, at(2026, 3, 10), at(2026, 3, 10), QVariant());
        // It covers 10 March without starting or ending on it. The list shows the order's own
        // start, 06.03.2026, and not the day that was asked for.
        const int lang = f->oppdrag(b, ola, at(2026, 3, 6), at(2026, 3, 12), QStringLiteral("08-16"));
        f->oppdrag(a, ola, at(2026, 3, 10, 9), at(2026, 3, 10, 9), QStringLiteral("09"), 1);  // deleted
        f->oppdrag(a, kari, at(2026, 3, 10, 9), at(2026, 3, 10, 9), QStringLiteral("09"));    // another technician
        // This order and the next lie just outside the day on either side: the midnight that ends
        // 10 March is already excluded, and so is 23:59 on the evening before.
        f->oppdrag(a, ola, at(2026, 3, 11), at(2026, 3, 11), QStringLiteral("neste"));         // next day, midnight
        f->oppdrag(a, ola, at(2026, 3, 9, 23, 59), at(2026, 3, 9, 23, 59), QStringLiteral("før"));  // day before
        // This sets the ok field of one order to "Ja". The last field, skrevet, must stay "Nei",
        // so the two cannot be read from the same column.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET UtførtOK = 1 WHERE ID = ?"), {kl8}));
        const QList<OppdragLinje> l = LesDagensOppdrag(db(), QDate(2026, 3, 10), ola);
        QStringList vist;
        for (const OppdragLinje& o : l)
            vist << QStringList{QString::number(o.id), o.dato, o.tidsrom, o.kunde, o.adresse, o.poststed, o.tekniker,
                                o.type, o.beskrivelse, o.ok, o.skrevet}
                        .join(QLatin1Char('|'));
        // The date and the description come padded with blanks to 30 characters, so the 10
        // characters of the date are followed by 20 blanks. Comparing with the bare text would
        // fail.
        const QString dato = QStringLiteral("10.03.2026").leftJustified(30);
        const QString beskr = QStringLiteral("Bytte batteri").leftJustified(30);
        // The time text comes before the start date in the sort: the order without a time starts
        // on 10 March and still stands ahead of the one from 6 March.
        QCOMPARE(vist, (QStringList{
                           // a Null time text sorts first on both engines
                           QStringList{QString::number(utenTid), dato, QString(), QStringLiteral("Berg AS"),
                                       QStringLiteral("Fjellveien 2"), QString(), QStringLiteral("Ola"),
                                       QStringLiteral("Service"), beskr, QStringLiteral("Nei"), QStringLiteral("Nei")}
                               .join(QLatin1Char('|')),
                           QStringList{QString::number(lang), QStringLiteral("06.03.2026").leftJustified(30),
                                       QStringLiteral("08-16"), QStringLiteral("Berg AS"), QStringLiteral("Fjellveien 2"),
                                       QString(), QStringLiteral("Ola"), QStringLiteral("Service"), beskr,
                                       QStringLiteral("Nei"), QStringLiteral("Nei")}
                               .join(QLatin1Char('|')),
                           QStringList{QString::number(kl8), dato, QStringLiteral("08-16"), QStringLiteral("Åsen Bil"),
                                       QStringLiteral("Storgata 1"), QStringLiteral("OSLO"), QStringLiteral("Ola"),
                                       QStringLiteral("Service"), beskr, QStringLiteral("Ja"), QStringLiteral("Nei")}
                               .join(QLatin1Char('|'))}));
    }

    void dropColumn_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("kol");
        // The name column is 100 wide and each day column 80. A drop on the name counts as the
        // first day, since a drop must always end in a day column.
        QTest::newRow("left edge of the name column") << 0 << 1;
        QTest::newRow("inside the name column") << 99 << 1;
        QTest::newRow("first pixel of column 1") << 100 << 1;
        QTest::newRow("last pixel of column 1") << 179 << 1;
        // Past the name column the day is 1 + (x - 100) / 80 in whole numbers: 179 gives 1 + 0,
        // 180 gives 1 + 1 and 499 gives 1 + 4. At 900 it would be 11, which is held down to 5.
        QTest::newRow("first pixel of column 2") << 180 << 2;
        QTest::newRow("last pixel of column 5") << 499 << 5;
        QTest::newRow("right of the last day column") << 900 << 5;
        QTest::newRow("left of the grid") << -200 << 1;
    }

    void dropColumn()
    {
        QFETCH(int, x);
        QFETCH(int, kol);
        QCOMPARE(dropKolonne(x, 100, 80), kol);
    }

    void dropRow_data()
    {
        // Header 20 high, rows 1 to 4 of heights 30, 50, 30, 30.
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("toppRad");
        QTest::addColumn<int>("rad");
        // With row 1 at the top the rows cover 20 to 49, 50 to 99, 100 to 129 and 130 to 159. Row
        // 2 is taller than the others, so the row cannot be found by dividing by one height.
        QTest::newRow("over the header: the top visible row") << 5 << 1 << 1;
        QTest::newRow("first pixel of row 1") << 20 << 1 << 1;
        QTest::newRow("last pixel of row 1") << 49 << 1 << 1;
        QTest::newRow("first pixel of row 2") << 50 << 1 << 2;
        QTest::newRow("last pixel of the tall row 2") << 99 << 1 << 2;
        QTest::newRow("last pixel of row 4") << 159 << 1 << 4;
        QTest::newRow("below the last row: the last row") << 400 << 1 << 4;
        // Scrolled to row 3, the heights of rows 1 and 2 no longer count: row 3 covers 20 to 49
        // and row 4 covers 50 to 79, so 55 falls in row 4.
        QTest::newRow("scrolled: over the header") << 5 << 3 << 3;
        QTest::newRow("scrolled: second visible row") << 55 << 3 << 4;
    }

    void dropRow()
    {
        QFETCH(int, y);
        QFETCH(int, toppRad);
        QFETCH(int, rad);
        // The header's height is element 0 of the list, which makes the index of each later height
        // equal to its row number.
        QCOMPARE(dropRad(y, {20, 30, 50, 30, 30}, toppRad), rad);
    }

    void dropOnAGridWithoutRows()
    {
        // Rows count from 1, so 0 can stand for no row at all. A caller has to test for it before
        // it looks up a technician.
        QCOMPARE(dropRad(40, {20}, 1), 0);
    }

    void moveCheck_data()
    {
        QTest::addColumn<QDateTime>("fra");
        QTest::addColumn<QVariant>("til");
        QTest::addColumn<QString>("flagg");
        QTest::addColumn<int>("sjekk");
        QTest::newRow("one day at midnight") << at(2026, 3, 10) << QVariant(at(2026, 3, 10)) << QString() << int(FlyttSjekk::Ok);
        // Start and end are compared with their times, not by date alone, so an order from 08:00
        // to 16:00 on one day counts as spanning more than one. A move would lose those hours, as
        // FlyttOppdrag writes midnight to both.
        QTest::newRow("08:00 to 16:00 the same day") << at(2026, 3, 10, 8) << QVariant(at(2026, 3, 10, 16)) << QString()
                                                     << int(FlyttSjekk::FlereDager);
        QTest::newRow("empty end") << at(2026, 3, 10, 8) << QVariant() << QString() << int(FlyttSjekk::Ok);
        QTest::newRow("approved") << at(2026, 3, 10) << QVariant(at(2026, 3, 10)) << QStringLiteral("Godkjent")
                                  << int(FlyttSjekk::Låst);
        QTest::newRow("invoiced") << at(2026, 3, 10) << QVariant(at(2026, 3, 10)) << QStringLiteral("Fakturert")
                                  << int(FlyttSjekk::Låst);
        QTest::newRow("ERP invoice number, neither flag") << at(2026, 3, 10) << QVariant(at(2026, 3, 10))
                                                          << QStringLiteral("AxaptaFakNr") << int(FlyttSjekk::Låst);
    }

    void moveCheck()
    {
        QFETCH(QDateTime, fra);
        QFETCH(QVariant, til);
        QFETCH(QString, flagg);
        QFETCH(int, sjekk);
        const int ola = f->person(QStringLiteral("Ola"));
        const int id = f->oppdrag(f->kunde(QStringLiteral("K")), ola, fra, til, QStringLiteral("x"));
        // The flag is a column name, which a placeholder cannot stand for, so it is put into the
        // SQL text. The id is bound as usual.
        if (!flagg.isEmpty())
            QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET ") + flagg + QStringLiteral(" = 1 WHERE ID = ?"), {id}));
        const FlyttOrdre o = SjekkFlytting(db(), id);
        QCOMPARE(int(o.sjekk), sjekk);
        // The day is filled in for locked orders and for those over several days too, not just
        // when the answer is Ok.
        QCOMPARE(o.dag, fra.date());
        QCOMPARE(int(SjekkFlytting(db(), id + 1000).sjekk), int(FlyttSjekk::Mangler));
    }

    void moveWritesTechnicianAndBothDates()
    {
        const int ola = f->person(QStringLiteral("Ola"));
        const int kari = f->person(QStringLiteral("Kari"));
        // The order starts at 08:00 and has no end. After the move both columns must hold midnight
        // of the new day, so the old hour is gone and the empty end is filled.
        const int id = f->oppdrag(f->kunde(QStringLiteral("K")), ola, at(2026, 3, 10, 8), QVariant(), QStringLiteral("x"));
        const int godkjent = f->oppdrag(f->kunde(QStringLiteral("L")), ola, at(2026, 3, 10), at(2026, 3, 10), QStringLiteral("y"));
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET Godkjent = 1 WHERE ID = ?"), {godkjent}));
        QVERIFY(FlyttOppdrag(db(), id, kari, QDate(2026, 3, 12)));
        QVERIFY(!FlyttOppdrag(db(), godkjent, kari, QDate(2026, 3, 12)));
        // An ERP invoice number closes the order with neither flag set.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET AxaptaFakNr = 'F-7' WHERE ID = ?"), {id}));
        QVERIFY(!FlyttOppdrag(db(), id, ola, QDate(2026, 3, 13)));
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET AxaptaFakNr = NULL WHERE ID = ?"), {id}));
        QVERIFY(!FlyttOppdrag(db(), id + 1000, kari, QDate(2026, 3, 12)));
        // The move to an id that does not exist must return false and must not add an order, so
        // the count stays at two.
        QCOMPARE(f->rows(QStringLiteral("SELECT AvtaltTeknikerID, Utføres, UtføresTil FROM Oppdrag ORDER BY ID")).size(), 2);
        QSqlQuery q = db().query(QStringLiteral("SELECT AvtaltTeknikerID, Utføres, UtføresTil FROM Oppdrag WHERE ID = ?"), {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), kari);
        QCOMPARE(dbDateTime(q.value(1)), at(2026, 3, 12));
        QCOMPARE(dbDateTime(q.value(2)), at(2026, 3, 12));
        QCOMPARE(f->rows(QStringLiteral("SELECT AvtaltTeknikerID FROM Oppdrag WHERE ID = ?"), {godkjent}),
                 QStringList{QString::number(ola)});
        QVERIFY(ErAktivTekniker(db(), kari));
        // Three ways to fail the check: the wrong kind, a deleted person, and id 0, which belongs
        // to nobody.
        QVERIFY(!ErAktivTekniker(db(), f->person(QStringLiteral("Selger"), QStringLiteral("A"))));
        QVERIFY(!ErAktivTekniker(db(), f->person(QStringLiteral("Sluttet"), QStringLiteral("S"), {}, {}, 1)));
        QVERIFY(!ErAktivTekniker(db(), 0));
    }

    void deleteTakesTheLinesAndSparesLockedOrders()
    {
        const int ola = f->person(QStringLiteral("Ola"));
        const int k = f->kunde(QStringLiteral("K"));
        const int id = f->oppdrag(k, ola, at(2026, 3, 10), at(2026, 3, 10), QStringLiteral("x"));
        const int annen = f->oppdrag(k, ola, at(2026, 3, 10), at(2026, 3, 10), QStringLiteral("y"));
        const int fakturert = f->oppdrag(k, ola, at(2026, 3, 10), at(2026, 3, 10), QStringLiteral("z"));
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET Fakturert = 1 WHERE ID = ?"), {fakturert}));
        // The date of completion is what makes the question get true for this order. The order
        // named id has none and gives false.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET Utført = ? WHERE ID = ?"), {at(2026, 3, 10, 15), annen}));
        // The first order is named twice and so gets two material lines. Both have to go with it,
        // while the other two orders keep their one each.
        for (int o : {id, id, annen, fakturert})
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO ServiceMateriell (OppdragsID, VareNr) VALUES (?, 'V1')"), {o}));
        // The questions are told whether the order is done; Yes to each.
        QList<bool> utført;
        OppdragSletting fjern{OppdragSlettes::Fjernes, QStringLiteral("NyttOppdrag"), QStringLiteral("Slett Oppdrag"),
                              [&](bool u) {
                                  utført << u;
                                  return true;
                              }};
        // A missing order ends as Avbrutt, the same outcome as a No from the user, and is told
        // from it by the question never being asked.
        QCOMPARE(int(slettOppdrag(db(), id + 1000, fjern)), int(SlettUtfall::Avbrutt));
        // The lock is tested before the question, so the user is not asked to confirm a delete
        // that is going to be refused.
        QCOMPARE(int(slettOppdrag(db(), fakturert, fjern)), int(SlettUtfall::Nektet));
        QCOMPARE(ts->messages->texts(), QStringList{QString::fromUtf8(kOppdragFakturertSlettes)});
        // Emptied here so that the last check of the test covers just the delete that succeeds and
        // the one that is answered No. Neither may show a message.
        ts->messages->shown.clear();
        QCOMPARE(int(slettOppdrag(db(), id, fjern)), int(SlettUtfall::Slettet));
        // A copy with the question replaced. Both lambdas add to the same list, which keeps the
        // answers of the whole test in the order they were asked.
        OppdragSletting nei = fjern;
        nei.spør = [&](bool u) {
            utført << u;
            return false;
        };
        QCOMPARE(int(slettOppdrag(db(), annen, nei)), int(SlettUtfall::Avbrutt));
        // Two entries for four calls: the missing order and the invoiced one never got as far as
        // the question.
        QCOMPARE(utført, (QList<bool>{false, true}));
        // Tried with the program's connection and a newly opened second one, after both a
        // completed and a cancelled delete. An empty text is the expected result.
        QCOMPARE(writeLands(db(), *pdb->connect()), QString());
        QCOMPARE(f->rows(QStringLiteral("SELECT ID FROM Oppdrag ORDER BY ID")),
                 (QStringList{QString::number(annen), QString::number(fakturert)}));
        QCOMPARE(f->rows(QStringLiteral("SELECT OppdragsID FROM ServiceMateriell ORDER BY OppdragsID")),
                 (QStringList{QString::number(annen), QString::number(fakturert)}));
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // The order cannot be read: the delete is refused with the error, not taken for a missing order.
    void aFailedReadRefusesTheDelete()
    {
        const int ola = f->person(QStringLiteral("Ola"));
        const int id = f->oppdrag(f->kunde(QStringLiteral("K")), ola, at(2026, 3, 10), at(2026, 3, 10), QStringLiteral("x"));
        // With the table renamed, the first select of the delete fails in the database itself,
        // which is a different case from a select that finds no row.
        QVERIFY(!db().exec(QStringLiteral("ALTER TABLE Oppdrag RENAME TO OppdragBorte")));
        bool spurt = false;
        OppdragSletting fjern{OppdragSlettes::Fjernes, QStringLiteral("NyttOppdrag"), QStringLiteral("Slett Oppdrag"),
                              [&](bool) { return spurt = true; }};
        // Feil must be kept apart from Avbrutt, the outcome for an order that does not exist. The
        // user sees one message, and it holds the statement that failed.
        QCOMPARE(int(slettOppdrag(db(), id, fjern)), int(SlettUtfall::Feil));
        QVERIFY(!spurt);
        QCOMPARE(ts->messages->shown.size(), 1);
        QVERIFY(ts->messages->shown.first().text.startsWith(QStringLiteral("Det oppstod feil nr: ")));
        QVERIFY(ts->messages->shown.first().text.contains(QStringLiteral("select Utført, Godkjent, Fakturert, AxaptaFakNr, COALESCE(Slettet, 0) from Oppdrag")));
        QVERIFY(!db().exec(QStringLiteral("ALTER TABLE OppdragBorte RENAME TO Oppdrag")));
    }

    void weekPrintout()
    {
        // Element 0 is the heading of the name column and is blank. The title on the page is put
        // together from elements 1 and 5.
        QString hode[6] = {QString(), QStringLiteral("Mandag 09 mar."), QStringLiteral("Tirsdag 10 mar."),
                           QStringLiteral("Onsdag 11 mar."), QStringLiteral("Torsdag 12 mar."),
                           QStringLiteral("Fredag 13 mar.")};
        QList<BookeUtskriftRad> rader;
        BookeUtskriftRad ola;
        ola.celler[0] = QStringLiteral("Ola");
        // The entries of a cell are separated by line breaks within one string. The number of
        // lines in the highest cell is given separately in linjer, here 3 for the whole row.
        ola.celler[2] = QStringLiteral("Fri, Lege\r\n08-16-Bakeriet\r\n17-Kveld");
        ola.celler[3] = QStringLiteral("08-Et navn som er altfor langt til kolonnen, mye lenger enn den er bred");
        ola.linjer = 3;
        rader << ola;
        // Forty more rows make the printout run over to a second page, so that the repeated title,
        // headings and column lines can be checked there. They fill columns 0 and 1 and leave
        // column 2 to the first row.
        for (int i = 0; i < 40; ++i) {
            BookeUtskriftRad r;
            r.celler[0] = QStringLiteral("Tekniker %1").arg(i);
            r.celler[1] = QStringLiteral("09-Kunde");
            rader << r;
        }
        PageDocument doc;
        SkrivBookebok(doc, hode, rader);
        QCOMPARE(doc.orientation(), PageOrientation::Landscape);
        QVERIFY(doc.pageCount() >= 2);
        // The width of the page less 1000 is shared by six columns, the name and five days. It is
        // rounded to a whole number as the positions are, since the comparisons below are exact.
        const int w = int(std::lround((doc.pageWidth() - 1000) / 6.0));
        for (int p = 1; p <= doc.pageCount(); ++p) {
            const QStringList t = doc.pageTexts(p);
            QVERIFY(t.contains(QStringLiteral("Booke Bok for perioden Mandag 09 mar. til Fredag 13 mar.")));
            for (int c = 1; c <= 5; ++c)
                QVERIFY2(t.contains(hode[c]), qPrintable(QStringLiteral("page %1 column %2").arg(p).arg(c)));
            // the column lines and the bands' first line
            int kolonneLinjer = 0;
            // Starts above any position on the page, so the first text found always replaces it. A
            // page without rows would keep the value and fail the check after the loop.
            double forsteTekst = 1e9;
            for (const PageOp& op : doc.page(p).ops) {
                // A vertical line has the same x at both ends. Five of them, starting just below
                // the headings at 1300, part the six columns.
                if (op.kind == PageOp::Kind::Line && op.x == op.x2 && op.y == 1300)
                    ++kolonneLinjer;
                // The limit of 1400 leaves out the title at 800 and the headings at 1200, so the
                // smallest value found is the first line of the page's first band.
                if (op.kind == PageOp::Kind::Text && op.y >= 1400)
                    forsteTekst = std::min(forsteTekst, op.y);
                if (op.kind == PageOp::Kind::Text && op.text == QStringLiteral("Booke Bok for perioden Mandag 09 mar. til Fredag 13 mar.")) {
                    QCOMPARE(op.y, 800.0);
                    QCOMPARE(op.font->size, 16.0);
                    QVERIFY(op.font->bold && op.font->underline);
                }
                if (op.kind == PageOp::Kind::Text && op.text == hode[3]) {
                    QCOMPARE(op.y, 1200.0);
                    // Column c starts at c times the width plus a left margin of 500.
                    QCOMPARE(op.x, 3.0 * w + 500);
                }
            }
            QCOMPARE(kolonneLinjer, 5);
            // Each page begins its rows at the same height, so the position must be set back at a
            // page break and not carried on from the page before.
            QCOMPARE(forsteTekst, 1500.0);
        }
        // three entries in column 2 of the first band, one under the other; the long one cut with ".."
        QList<double> linjer;
        QString kuttet;
        for (const PageOp& op : doc.page(1).ops) {
            // Column 2 is found by its x position, and the lower limit keeps its heading at 1200
            // out. Because the filler rows have no text there, exactly the three entries of the
            // first row remain.
            if (op.kind == PageOp::Kind::Text && op.x == 2.0 * w + 500 && op.y >= 1500)
                linjer << op.y;
            if (op.kind == PageOp::Kind::Text && op.text.startsWith(QStringLiteral("08-Et navn")))
                kuttet = op.text;
        }
        QCOMPARE(linjer.size(), 3);
        QVERIFY(linjer.at(0) < linjer.at(1) && linjer.at(1) < linjer.at(2));
        QVERIFY(kuttet.endsWith(QStringLiteral("..")));
        // The two dots alone do not prove a cut; the printed text must also be shorter than the
        // one handed in.
        QVERIFY(kuttet.size() < ola.celler[3].size());
        // the first band's line lies under its lowest printed line
        double bandLinje = 0;
        // The horizontal lines with pen width 5 that lie below 1500 mark the ends of the bands.
        // They are searched in the order they were drawn, and the first one closes the first band.
        for (const PageOp& op : doc.page(1).ops)
            if (op.kind == PageOp::Kind::Line && op.y == op.y2 && op.penWidth == 5 && op.y > 1500) {
                bandLinje = op.y;
                break;
            }
        // The band has to grow with the number of lines. With a fixed height its closing line
        // would run through the second or third entry.
        QVERIFY(bandLinje > linjer.at(2));
    }
};

// Supplies main() and runs the private slots as tests. The moc output is included after it because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TstBookeBok)
#include "tst_bookebok.moc"
