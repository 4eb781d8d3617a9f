// The customer reports, run on a seeded database and read back from the preview's recorded pages.

#include "customers/CustomerReports.h"
#include "core/NorwegianLocale.h"
#include "core/Wait.h"
#include "output/PageModel.h"
#include "output/PreviewState.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"
#include "support/ReportPages.h"
#include "output/frmVisSide.h"
#include "support/TestDb.h"

#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vyra;
using namespace vyra::test;

namespace {

using Cols = QList<QPair<QString, QVariant>>;

// Local time with seconds at zero; without the last two arguments it is midnight, which the
// reports print as a date alone.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

}  // namespace

// Runs each customer report against a small database and compares what it drew with lines written
// out by hand. init() starts a new database for every test row; the test then inserts its
// customers, sets the clock, queues the answers to the input boxes and calls the report. The
// result is read from the page document of the preview window, where ReportPages turns the drawing
// into rows of "text@x" cells. Clock and answers must be in place before the report is called,
// because it reads them while it runs.
class TstCustomerReports : public QObject, public ProgramFixture {
    Q_OBJECT

    static const PageDocument& preview() { return *frmVisSide::get()->VSPrinter1; }
    // Closing may only schedule the window's deletion, and no event loop runs here to carry it
    // out. Sending the DeferredDelete events by hand completes it at once, so the next test does
    // not find the old window. loaded() is null when a test drew nothing.
    static void closePreview()
    {
        if (frmVisSide* w = frmVisSide::loaded())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds one INSERT with a question mark per column and returns the new row's id. Values are
    // bound, so "O'Hara" needs no escaping, but table and column names go into the statement as
    // they stand and must be fixed identifiers. A failed insert is written to the log with its
    // table and does not end the test; look there first when an expected row is missing.
    qint64 add(const QString& table, const Cols& cols)
    {
        QStringList names, marks;
        QVariantList values;
        for (const auto& c : cols) {
            names << c.first;
            marks << QStringLiteral("?");
            values << c.second;
        }
        DbError e;
        const qint64 id = db().insertAndGetId(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")), values, &e);
        if (e)
            qWarning() << table << e.text;
        return id;
    }
    // An empty address is stored as NULL, not as an empty text, and the post box is NULL for every
    // customer made here. The telephone number is the same throughout and turns up in the contract
    // export's KTelefon column.
    qint64 kunde(const QString& navn, const QVariant& kategori, const QVariant& postNummer = {}, int slettet = 0,
                 const QString& adresse = QString())
    {
        return add("Kunde", {{"Navn", navn}, {"Kategori", kategori}, {"PostNummer", postNummer}, {"Slettet", slettet},
                             {"Adresse", adresse.isEmpty() ? QVariant() : QVariant(adresse)},
                             {"PostBoks", QVariant()}, {"Telefon", "55 00 00 00"}});
    }
    // aarlig and fg are the two contract flags; a site with both at 0 has no service contract. The
    // visit date and the response time are NULL unless given, which lets the seed tell NULL apart
    // from empty and blank response times.
    qint64 anlegg(qint64 kundeId, const QVariant& betegnelse, int aarlig = 0, int fg = 0, const QVariant& neste = {},
                  int slettet = 0, const QVariant& responstid = {})
    {
        return add("Anlegg", {{"KundeID", kundeId}, {"Betegnelse", betegnelse}, {"ÅrligSK", aarlig}, {"FGKontroll", fg},
                              {"NesteBesøk", neste}, {"Slettet", slettet}, {"Responstid", responstid}});
    }
    // endret decides which person the contract lists name when a customer has several: the one
    // changed last. Technicians are stored in the same table, with customer 0 and type "S".
    qint64 person(qint64 kundeId, const QString& navn, const QVariant& tlf = {}, const QVariant& mobil = {},
                  const QVariant& endret = {}, int slettet = 0, const QString& type = QString())
    {
        return add("Person", {{"KundeID", kundeId}, {"Navn", navn}, {"Telefon", tlf}, {"MobilTlf", mobil},
                              {"Endret", endret}, {"Slettet", slettet}, {"PersonType", type}});
    }

    // The three texts of every page's foot and the title of its head.
    void checkEveryPage(const PageDocument& doc, const QString& title, const QStringList& headings)
    {
        // Pages count from 1. The total is part of every foot, so page 1 of 2 must already say
        // "Side 1 av 2".
        const int n = doc.pageCount();
        for (int p = 1; p <= n; ++p) {
            const QStringList texts = doc.pageTexts(p);
            // A failing QVERIFY2 returns from this helper only. The test is marked as failed, but
            // its caller carries on with the next statement.
            QVERIFY2(texts.contains(title), qPrintable(QString("page %1").arg(p)));
            QVERIFY2(texts.contains(QStringLiteral("Side %1 av %2").arg(p).arg(n)), qPrintable(texts.join('|')));
            // The comparison is with whole bold texts, so the heading "SK" is not satisfied by a
            // cell such as "ÅSK   FGK" that merely contains it.
            const QStringList bold = ReportPages(doc).boldTexts(p);
            for (const QString& h : headings)
                QVERIFY2(bold.contains(h), qPrintable(QString("page %1 lacks heading %2").arg(p).arg(h)));
        }
    }


    // Ids of the customers a test may have to name, as the export does in its DataID column. The
    // deleted customer has no field, since no list is expected to print it.
    struct Seed {
        qint64 ose, anders, berit, kopi1, kopi2, ost, ohara;
    };
    // Customers of every kind the customer and contract lists tell apart.
    Seed seedCustomers()
    {
        Seed c;
        // Two persons and three sites make six rows in the customer list, one for each pair. The
        // contract lists name one person, and Ola's later change date puts him before Kari.
        c.ose = kunde("Åse Bygg", "PR1", "0150", 0, "Storgata 1");
        person(c.ose, "Kari", "22112233", "90000000", at(2023, 5, 1));
        person(c.ose, "Ola", {}, {}, at(2024, 1, 2));
        anlegg(c.ose, "Alarm 1", 1, 1, at(2024, 1, 30));
        anlegg(c.ose, "Alarm 2", 0, 0);
        // A deleted site that still has its contract flag: the customer list prints it, the
        // contract lists leave it out.
        anlegg(c.ose, "Brann", 1, 0, {}, 1);
        // No category and no post number. The customer list prints this customer when asked for
        // "*", but the contract lists do not, although the site has a contract: there a NULL
        // category fails even the pattern that matches everything.
        c.anders = kunde("anders AS", {}, {});
        anlegg(c.anders, "AL-1", 0, 1, at(2024, 1, 31));
        c.berit = kunde("Berit", "PR2", "5003");
        // A site without a designation appears in none of the lists, although it has a contract
        // and an overdue visit.
        anlegg(c.berit, {}, 1, 0, at(2023, 2, 1));
        // The response time is an empty text here, not NULL, and must not count as one.
        anlegg(c.berit, "Alarm B", 0, 1, at(2023, 2, 1), 0, "");
        // A deleted customer with a contract and an overdue visit, so that every list has a reason
        // to print it except the deletion.
        const qint64 zoe = kunde("Zoe", "XY", "5003", 1);
        anlegg(zoe, "Alarm Z", 1, 1, at(2023, 2, 1));
        // Two customers share this name and category. They must stay two blocks and count as two,
        // which fails if a report tells customers apart by name. Post number 9999 has no place, so
        // its row shows the number alone.
        c.kopi1 = kunde("Kopi AS", "PR1", "9999");
        anlegg(c.kopi1, "Kopi 1", 0, 1);
        c.kopi2 = kunde("Kopi AS", "PR1", {});
        // A response time of blanks is no response time for the list, yet the export writes the
        // three blanks out.
        anlegg(c.kopi2, "Kopi 2", 1, 0, {}, 0, "   ");
        // The category is in small letters and must still match "PR" and sort among the PR1
        // customers. The only person is marked as deleted and is printed all the same.
        c.ost = kunde("Øst", "pr1", "5003");
        person(c.ost, "Sletta", {}, {}, {}, 1);
        anlegg(c.ost, "Alarm Ø", 0, 0);
        // Apostrophes in both name and category would break a statement that pasted them in
        // unescaped. The blanks around "4 timer" are trimmed on the page but kept in the export.
        c.ohara = kunde("O'Hara", "O'H", {});
        anlegg(c.ohara, "Alarm O", 1, 0, at(2023, 1, 1), 0, "  4 timer ");
        return c;
    }
    qint64 produkt(const QString& type, const QString& beskrivelse)
    {
        return add("Produkt", {{"ProduktType", type}, {"Beskrivelse", beskrivelse}});
    }
    // antall goes into the row, but the sites report counts deliveries, not pieces.
    void leveranse(qint64 anleggId, qint64 produktId, double antall = 1)
    {
        add("Leveranse", {{"AnleggsID", anleggId}, {"ProduktID", produktId}, {"Antall", antall}});
    }
    // The columns in more are added to the four fixed ones and must not repeat any of them, or the
    // INSERT would name a column twice. A tekniker of 0 means that no technician was agreed.
    qint64 oppdrag(qint64 anleggId, const QVariant& utfores, qint64 tekniker, int ok, const Cols& more = {})
    {
        Cols cols{{"AnleggsID", anleggId}, {"Utføres", utfores}, {"AvtaltTeknikerID", tekniker}, {"UtførtOK", ok}};
        return add("Oppdrag", cols + more);
    }

    // Each input box takes the next queued text. A box that finds the queue empty behaves as if
    // the user had cancelled it, which is how the tests below cancel.
    void answer(const QStringList& inputs)
    {
        for (const QString& i : inputs)
            ts->messages->inputs.enqueue(i);
    }
    // Looks on the last page only, as the count closes the list. Without such a line the result is
    // empty, and the comparison in the caller fails.
    static QString closingLine(const PageDocument& doc)
    {
        const QStringList bold = ReportPages(doc).boldTexts(doc.pageCount());
        for (const QString& t : bold)
            if (t.endsWith(QStringLiteral(" Kunder funnet.")))
                return t;
        return {};
    }

private slots:
    // Qt runs this before every test, and for data-driven tests before every row, so nothing
    // inserted by one row is there for the next.
    void init()
    {
        // Bokmål, as the program sets it at start, whatever the machine's locale.
        useNorwegianLocale();
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        app().login.AktivBrukerNavn = QStringLiteral("kari nordmann");
        // One post number with two places. A plain join would print each customer in 0150 twice;
        // the lists must print one row, with OSLO.
        add("PostSted", {{"PostNummer", "0150"}, {"PostSted", "OSLO"}});
        add("PostSted", {{"PostNummer", "0150"}, {"PostSted", "OSLO SENTRUM"}});
        // Post number 9999, which some customers have, is left out on purpose to show a number
        // that finds no place.
        add("PostSted", {{"PostNummer", "5003"}, {"PostSted", "BERGEN"}});
    }
    // Runs after failed tests too, so a preview left open when a check returned early does not
    // reach the next test.
    void cleanup()
    {
        closePreview();
        endProgramDb();
    }

    // An expected row lists its cells from left to right as "text@x", joined by " | ", and a
    // column without text has no cell. The last cell holds the contract flags: "Å/F" for both,
    // "Å/" for the yearly one, " /F" for the other and " /" for none.
    void customerList_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("designation");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("customers");
        const QString kopi1 = "PR1@700 | Kopi AS@1300 | 9999@6800 | Kopi 1@12000 |  /F@14500";
        const QString kopi2 = "PR1@700 | Kopi AS@1300 | Kopi 2@12000 | Å/@14500";
        const QString ost = "pr1@700 | Øst@1300 | 5003@6800 | BERGEN@7300 | Sletta@8500 | Alarm Ø@12000 |  /@14500";
        // The customer's own columns stand on the first row only. Each further row repeats the
        // person and names the next site, then the second person goes through the same three
        // sites. Ola has no telephone numbers, so his rows go straight from name to site.
        const QStringList ose{
            "PR1@700 | Åse Bygg@1300 | Storgata 1@4200 | 0150@6800 | OSLO@7300 | Kari@8500 | 22112233@10000 | "
            "90000000@11000 | Alarm 1@12000 | Å/F@14500",
            "Kari@8500 | 22112233@10000 | 90000000@11000 | Alarm 2@12000 |  /@14500",
            "Kari@8500 | 22112233@10000 | 90000000@11000 | Brann@12000 | Å/@14500",
            "Ola@8500 | Alarm 1@12000 | Å/F@14500",
            "Ola@8500 | Alarm 2@12000 |  /@14500",
            "Ola@8500 | Brann@12000 | Å/@14500"};
        const QString berit = "PR2@700 | Berit@1300 | 5003@6800 | BERGEN@7300 | Alarm B@12000 |  /F@14500";
        // Sorted by category without regard to case, then by name in Norwegian order: Kopi, Øst,
        // Åse within PR1. The customer without a category comes first. Six customers with one row
        // each and Åse Bygg with six make seven customers.
        QTest::newRow("all") << "*" << "*"
                             << (QStringList{"anders AS@1300 | AL-1@12000 |  /F@14500",
                                             "O'H@700 | O'Hara@1300 | Alarm O@12000 | Å/@14500", kopi1, kopi2, ost}
                                 + ose + QStringList{berit})
                             << 7;
        // "PR" takes in "pr1" as well, so the match ignores case.
        QTest::newRow("category PR") << "PR" << "*" << (QStringList{kopi1, kopi2, ost} + ose + QStringList{berit}) << 5;
        QTest::newRow("apostrophe") << "O'" << "*" << QStringList{"O'H@700 | O'Hara@1300 | Alarm O@12000 | Å/@14500"}
                                    << 1;
        // The designation filters rows, not whole customers: Åse Bygg loses "Brann" and keeps four
        // of its six rows. Both Kopi customers drop out entirely, which leaves five of the seven.
        QTest::newRow("designation al")
            << "*" << "al"
            << QStringList{"anders AS@1300 | AL-1@12000 |  /F@14500", "O'H@700 | O'Hara@1300 | Alarm O@12000 | Å/@14500",
                           "pr1@700 | Øst@1300 | 5003@6800 | BERGEN@7300 | Sletta@8500 | Alarm Ø@12000 |  /@14500",
                           "PR1@700 | Åse Bygg@1300 | Storgata 1@4200 | 0150@6800 | OSLO@7300 | Kari@8500 | "
                           "22112233@10000 | 90000000@11000 | Alarm 1@12000 | Å/F@14500",
                           "Kari@8500 | 22112233@10000 | 90000000@11000 | Alarm 2@12000 |  /@14500",
                           "Ola@8500 | Alarm 1@12000 | Å/F@14500", "Ola@8500 | Alarm 2@12000 |  /@14500", berit}
            << 5;
    }
    // The two answers are used in the order of the prompts, category first. An empty list of
    // message texts shows that the report ran without any box other than those two.
    void customerList()
    {
        QFETCH(QString, category);
        QFETCH(QString, designation);
        QFETCH(QStringList, rows);
        QFETCH(int, customers);
        seedCustomers();
        answer({category, designation});
        SkrivKundeliste();
        QCOMPARE(ts->messages->prompts,
                 (QStringList{"Angi Kundetype\n* gir alle\nPR gir alle som begynner med PR",
                              "Angi AnleggsBetegnelse\n* gir alle\nAL gir alle som begynner med AL"}));
        QCOMPARE(ts->messages->texts(), QStringList());
        const PageDocument& doc = preview();
        QCOMPARE(doc.orientation(), PageOrientation::Landscape);
        QCOMPARE(ReportPages(doc).rows(), rows);
        QCOMPARE(closingLine(doc), QString::number(customers) + " Kunder funnet.");
        // A thin rule closes each customer, a heavy one the list and each page's headings.
        QCOMPARE(ReportPages(doc).rules(1, 2).size(), customers);
        checkEveryPage(doc, "Kunde Liste",
                       {"Kat.", "Kunde", "Adresse", "Pnr", "Poststed", "Person", "Telefon", "Mobil", "Anlegg", "SK"});
    }

    void customerBlocksAcrossBatchesOfRows_data()
    {
        // The rows are read and fitted 4096 at a time (a row for each person and site): a customer
        // that ends with the batch, and one whose two rows lie on both sides of its end.
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("sites");
        QTest::addColumn<int>("secondSites");
        // 64 persons times 64 sites are 4096 rows, so Alfa fills the batch exactly and Beta opens
        // the next one.
        QTest::newRow("a customer ends with the batch") << 64 << 64 << 1;
        // 63 times 65 are 4095 rows. Beta's first row is then number 4096, the last of the batch,
        // and its second row is the first of the next.
        QTest::newRow("a customer across two batches") << 63 << 65 << 2;
    }
    void customerBlocksAcrossBatchesOfRows()
    {
        QFETCH(int, persons);
        QFETCH(int, sites);
        QFETCH(int, secondSites);
        // One transaction around the whole seed spares a commit for each insert.
        QVERIFY(db().transaction());
        const qint64 alfa = kunde("Alfa", "PR1", "0150");
        // Two digits with a leading zero make the order of the texts the order of the numbers;
        // without it "P10" would come before "P2".
        for (int i = 0; i < persons; ++i)
            person(alfa, QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < sites; ++i)
            anlegg(alfa, QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
        const qint64 beta = kunde("Beta", "PR1", "0150");
        person(beta, "Q");
        for (int i = 0; i < secondSites; ++i)
            anlegg(beta, QStringLiteral("T%1").arg(i));
        QVERIFY(db().commit());
        answer({"*", "*"});
        SkrivKundeliste();
        const PageDocument& doc = preview();
        const QStringList rows = ReportPages(doc).rows();
        // Alfa's row count is also the index of Beta's first row, as the rows are numbered from 0.
        const int first = persons * sites;
        QCOMPARE(rows.size(), first + secondSites);
        QVERIFY2(rows.at(0).startsWith("PR1@700 | Alfa@1300 | 0150@6800 | OSLO@7300 | P00@8500 | S00@12000"),
                 qPrintable(rows.at(0)));
        // Alfa's last row carries no customer columns, even though a batch ends at or next to it.
        QCOMPARE(rows.at(first - 1), QStringLiteral("P%1@8500 | S%2@12000 |  /@14500").arg(persons - 1).arg(sites - 1));
        QCOMPARE(rows.at(first), "PR1@700 | Beta@1300 | 0150@6800 | OSLO@7300 | Q@8500 | T0@12000 |  /@14500");
        if (secondSites > 1)
            QCOMPARE(rows.at(first + 1), "Q@8500 | T1@12000 |  /@14500");
        QCOMPARE(closingLine(doc), "2 Kunder funnet.");
        // The rows fill many pages, so the thin rules are added up over all of them. Two customers
        // give two rules; a block closed too early at the end of a batch would give a third.
        int rules = 0;
        for (int p = 1; p <= doc.pageCount(); ++p)
            rules += ReportPages(doc).rules(p, 2).size();
        QCOMPARE(rules, 2);
    }

    void customerListEndsWithoutPrintingOnCancelOrNoRows()
    {
        seedCustomers();
        SkrivKundeliste();  // the first box cancelled
        answer({"   "});
        SkrivKundeliste();  // blanks only
        answer({"*"});
        SkrivKundeliste();  // the second box cancelled
        // The first run asks once and is cancelled, the second asks once because blanks end it at
        // the first box, and the third gets to the second box: 1 + 1 + 2 = 4.
        QCOMPARE(ts->messages->prompts.size(), 4);
        QVERIFY(ts->messages->shown.isEmpty());
        QVERIFY(!frmVisSide::loaded());
        // Only an answer that matches nobody earns a message; the three runs before ended in
        // silence.
        answer({"ZZ", "*"});
        SkrivKundeliste();
        QCOMPARE(ts->messages->texts(), QStringList{"Intet å skrive ut!"});
        QVERIFY(!frmVisSide::loaded());
    }

    void customerListBreaksPagesWithHeadAndFootOnEach()
    {
        for (int i = 1; i <= 70; ++i) {
            // The zero-padded numbers keep the names in order. The fifth customer gets a name too
            // wide for its column and, beginning with E, moves to the top of the list.
            const QString name = i == 5 ? QStringLiteral("Et svært langt kundenavn uten plass i kolonnen")
                                        : QStringLiteral("Kunde %1").arg(i, 2, 10, QLatin1Char('0'));
            anlegg(kunde(name, "A", "0150"), "Alarm", 1, 0);
        }
        answer({"*", "*"});
        SkrivKundeliste();
        const PageDocument& doc = preview();
        QCOMPARE(doc.pageCount(), 2);
        // The file name contains the engine's name, so runs under different engine names do not
        // overwrite each other's PDF.
        QVERIFY(writePdf(doc, QDir(testOutputDir()).filePath("kundeliste-" + testEngineName() + ".pdf")));
        checkEveryPage(doc, "Kunde Liste", {"Kat.", "Kunde", "SK"});
        QCOMPARE(closingLine(doc), QStringLiteral("70 Kunder funnet."));
        const ReportPages pages(doc);
        QCOMPARE(pages.rows().size(), 70);
        // 1440 times 1.4 is 2016, the y where the body begins on each page, in the same units as
        // op.y. The checks below allow 1 unit for rounding.
        const int raised = qRound(1440 * 1.4);
        for (int p = 1; p <= 2; ++p) {
            // Headings above the body, the heavy rule between them, the body below the raised margin.
            const PageOp heading = pages.find(p, "Kat.").value(0);
            // If the heading was not found, value(0) supplied a default PageOp instead of reading
            // past the end, and this position shows the mistake.
            QCOMPARE(qRound(heading.x), 700);
            QVERIFY(heading.y < raised);
            const QList<int> heavy = pages.rules(p, 10);
            QVERIFY(std::any_of(heavy.begin(), heavy.end(),
                                [&](int y) { return y > heading.y && y <= raised + 1; }));
            // Body text is told apart from the headings by its font: Arial and not bold.
            for (const PageOp& op : doc.page(p).ops)
                if (op.kind == PageOp::Kind::Text && op.font->name == "Arial" && !op.font->bold)
                    QVERIFY(op.y >= raised - 1);
        }
        // A name wider than its column ends in ".." within 98 % of it (and sorts first: E before K).
        const QString cut = pages.rows().at(0).split(" | ").at(1);
        QVERIFY2(cut.startsWith("Et svært langt") && cut.endsWith("..@1300"), qPrintable(cut));
        // The name column runs from 1300 to the address at 4200, so it is 2900 wide, and 98 % of
        // that is 2842. The limit applies to the shortened text with its two dots.
        for (const PageOp& op : doc.page(1).ops)
            if (op.text.startsWith("Et svært"))
                QVERIFY(op.width() <= 0.98 * 2900);
    }

    // kind chooses the list: "1" for sites with a contract, "0" for those without, "2" for those
    // with a contract and a response time. The choice also sets the title and whether the column
    // before the flags is headed by visit or response time. These lists sort by customer name, not
    // by category as the customer list does.
    void serviceContracts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("customers");
        const QString ose = "PR1@700 | Åse Bygg@1300 | Storgata 1@4200 | 0150@6800 | OSLO@7300 | Ola@8500 | "
                            "Alarm 1@10000 | 30.01.2024@12500 | ÅSK   FGK@15000";
        // Either flag is enough for a contract. The blanks before "FGK" keep the place of a
        // missing "ÅSK", so they belong to the expected text.
        QTest::newRow("with contract")
            << "1" << "Kunder Med ServiceKontrakt" << "Neste Besøk"
            << QStringList{"PR2@700 | Berit@1300 | 5003@6800 | BERGEN@7300 | Alarm B@10000 | 01.02.2023@12500 | "
                           "           FGK@15000",
                           "PR1@700 | Kopi AS@1300 | 9999@6800 | Kopi 1@10000 |            FGK@15000",
                           "PR1@700 | Kopi AS@1300 | Kopi 2@10000 | ÅSK @15000",
                           "O'H@700 | O'Hara@1300 | Alarm O@10000 | 01.01.2023@12500 | ÅSK @15000", ose}
            << 5;
        // Rows without a contract end at the site: no date and no flags are printed.
        QTest::newRow("without contract")
            << "0" << "Kunder Uten ServiceKontrakt" << "Neste Besøk"
            << QStringList{"pr1@700 | Øst@1300 | 5003@6800 | BERGEN@7300 | Sletta@8500 | Alarm Ø@10000",
                           "PR1@700 | Åse Bygg@1300 | Storgata 1@4200 | 0150@6800 | OSLO@7300 | Ola@8500 | "
                           "Alarm 2@10000"}
            << 2;
        // One site remains. The other response times are NULL, empty or blanks only, and "  4
        // timer " is printed without its outer blanks.
        QTest::newRow("with response time")
            << "2" << "Kunder Med ServiceKontrakt" << "Responstid"
            << QStringList{"O'H@700 | O'Hara@1300 | Alarm O@10000 | 4 timer@12500 | ÅSK @15000"} << 1;
    }
    void serviceContracts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        QFETCH(int, customers);
        seedCustomers();
        // Stands in for the main window, which the report switches off while it runs and must
        // switch on again before it returns.
        QWidget main;
        answer({"*", "*"});
        SkrivKunderMedServicekontrakt(kind, &main);
        QVERIFY(main.isEnabled());
        QCOMPARE(ts->messages->texts(), QStringList());
        const PageDocument& doc = preview();
        QCOMPARE(ReportPages(doc).rows(), rows);
        QCOMPARE(closingLine(doc), QString::number(customers) + " Kunder funnet.");
        QCOMPARE(ReportPages(doc).rules(1, 2).size(), customers);
        checkEveryPage(doc, title, {"Kat.", "Kunde", "Adresse", "Pnr", "Poststed", "Person", "Anlegg", heading, "Kontrakt"});
    }

    void serviceContractsKeepMainWindowOffWhileRunning()
    {
        seedCustomers();
        QWidget main;
        // Starts as true so that the check also fails if the message box never appears.
        bool enabledAtMessage = true;
        ts->messages->onShow = [&](const MessageRequest&) { enabledAtMessage = main.isEnabled(); };
        answer({"ZZ", "*"});
        SkrivKunderMedServicekontrakt("1", &main);
        QCOMPARE(ts->messages->texts(), QStringList{"Intet å skrive ut!"});
        QVERIFY(!enabledAtMessage);
        QVERIFY(main.isEnabled());
        // No answer is queued, so the first box is cancelled. The window must be switched on again
        // on this way out too.
        SkrivKunderMedServicekontrakt("1", &main);  // cancelled
        QVERIFY(main.isEnabled());
        QVERIFY(!frmVisSide::loaded());
    }

    void nextVisitBound_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("sites");
        // A time of day stays with its date, uncut.
        QTest::addColumn<QStringList>("visits");
        // The bound is the last day of the following month, here 31 January 2024, and that day
        // itself is left out. 30 January at 23:59 is therefore the latest visit listed, while a
        // visit from 2019 is still due.
        QTest::newRow("13 December") << at(2023, 12, 13, 14, 30) << QStringList{"Forfalt", "30 jan"}
                                     << QStringList{"01.06.2019@800", "30.01.2024 23:59:00@800"};
        // On 31 January the bound moves to 29 February 2024: the 28th at noon is in, midnight on
        // the 29th is out.
        QTest::newRow("31 January") << at(2024, 1, 31, 8) << QStringList{"Forfalt", "30 jan", "31 jan", "28 feb"}
                                    << QStringList{"01.06.2019@800", "30.01.2024 23:59:00@800", "31.01.2024@800",
                                                   "28.02.2024 12:00:00@800"};
    }
    void nextVisitBound()
    {
        QFETCH(QDateTime, now);
        QFETCH(QStringList, sites);
        QFETCH(QStringList, visits);
        const qint64 k = kunde("Kunde", {}, "0150");
        anlegg(k, "30 jan", 1, 0, at(2024, 1, 30, 23, 59));
        anlegg(k, "31 jan", 0, 1, at(2024, 1, 31));
        anlegg(k, "Forfalt", 1, 1, at(2019, 6, 1));
        anlegg(k, "28 feb", 1, 0, at(2024, 2, 28, 12));
        anlegg(k, "29 feb", 1, 0, at(2024, 2, 29));
        // This site and the next two are expected in neither row: one has no visit date, one has
        // no contract and one has no designation.
        anlegg(k, "Uten dato", 1, 0);
        anlegg(k, "Uten kontrakt", 0, 0, at(2023, 1, 1));
        anlegg(k, {}, 1, 0, at(2023, 1, 1));
        ts->clock->current = now;
        answer({"*", "*"});
        SkrivNesteSKBesøk();
        QStringList listed, dates;
        for (const QString& row : ReportPages(preview()).rows()) {
            // The site is the last cell, and the part before "@" is its name. The date cell keeps
            // its position, since the expected visits include it.
            listed << row.split(" | ").last().section('@', 0, 0);
            dates << row.split(" | ").first();
        }
        QCOMPARE(listed, sites);
        QCOMPARE(dates, visits);
    }

    void nextVisits()
    {
        const Seed c = seedCustomers();
        ts->clock->current = at(2023, 12, 13, 10);
        answer({"*", "*"});
        SkrivNesteSKBesøk();
        QCOMPARE(ts->messages->prompts.size(), 2);
        const PageDocument& doc = preview();
        // Sorted by visit date. The visit of 31 January falls on the bound for 13 December, so
        // that site is missing.
        QCOMPARE(ReportPages(doc).rows(),
                 (QStringList{"01.01.2023@800 | O'H@1800 | O'Hara@2800 | Alarm O@12800",
                              "01.02.2023@800 | PR2@1800 | Berit@2800 | 5003@10300 | BERGEN@10800 | Alarm B@12800",
                              "30.01.2024@800 | PR1@1800 | Åse Bygg@2800 | Storgata 1@5300 | 0150@10300 | OSLO@10800 | "
                              "Alarm 1@12800"}));
        checkEveryPage(doc, "Neste SK Besøk",
                       {"Besøkes", "Kategori", "Kunde", "Adresse", "PostBoks", "Pnr", "Poststed", "Anlegg"});
        Q_UNUSED(c);
    }

    // A rule goes under every third row, but the counter behind it is not reset between printouts.
    // Seven rows from 0 rule under 3 and 6 and leave 7 mod 3 = 1. From 1, the next run reaches
    // three at row 2 and six at row 5, and ends at 8 mod 3 = 2.
    void listsRuleEveryThirdRowAcrossPrintouts()
    {
        const qint64 k = kunde("Kunde", "A", "0150");
        for (int i = 1; i <= 7; ++i)
            anlegg(k, QStringLiteral("Anlegg %1").arg(i), 1, 0, at(2023, 1, i));
        ts->clock->current = at(2023, 12, 13);
        QCOMPARE(printRowCounter(), qint16(0));
        // Turns rules into row numbers by matching each thin rule's y with the lower edge of the
        // date cells at x 800. Numbers start at 1; a rule that lies under no row gives 0 and so
        // fails the comparison.
        auto rulesUnderRows = [&]() {
            const PageDocument& doc = preview();
            QList<int> rowY;
            for (const PageOp& op : doc.page(1).ops)
                if (op.kind == PageOp::Kind::Text && op.x == 800 && !op.font->bold && op.font->name == "Arial")
                    rowY << qRound(op.y2);
            QList<int> under;
            for (int y : ReportPages(doc).rules(1, 2))
                under << int(rowY.indexOf(y)) + 1;
            return under;
        };
        answer({"*", "*"});
        SkrivNesteSKBesøk();
        QCOMPARE(rulesUnderRows(), (QList<int>{3, 6}));
        QCOMPARE(printRowCounter(), qint16(1));
        answer({"*", "*"});
        SkrivNesteSKBesøk();
        QCOMPARE(rulesUnderRows(), (QList<int>{2, 5}));
        QCOMPARE(printRowCounter(), qint16(2));
    }

    void sitesPerGroup()
    {
        // The product types differ in case on purpose: "sentral" and "Sentral" must land in the
        // same column, and likewise the two telephone senders.
        const qint64 s1 = produkt("sentral", "Sentral A"), s2 = produkt("Sentral", "Sentral B");
        const qint64 t1 = produkt("telefon sender", "Tlf 1"), t2 = produkt("TELEFON SENDER", "Tlf 2");
        const qint64 det = produkt("detektor", "Røyk"), other = produkt("annet", "Kabel");
        const qint64 ose = kunde("Åse Bygg", "PR1", "0150", 0, "Storgata 1");
        const qint64 main = anlegg(ose, "Hovedbygg");
        for (qint64 p : {s1, s2, t1, det, det, other})
            leveranse(main, p);
        // A third detector delivery, of five pieces. The list must say 3, the number of
        // deliveries, and not 7, the number of pieces. The cable is of a type without a column and
        // does not appear.
        leveranse(main, det, 5);
        const qint64 store = anlegg(ose, "Lager");
        for (qint64 p : {s1, t1, t2})
            leveranse(store, p);
        leveranse(anlegg(ose, "Gammel", 0, 0, {}, 1), s1);
        anlegg(kunde("anders AS", "PR2", {}), "Enkel");
        // Missing from both runs: even "*" does not bring in a customer without a category.
        anlegg(kunde("Uten kategori", {}, "0150"), "Hus");
        // Contains "PR" without beginning with it, so "pr" must skip this customer and "*" must
        // print it.
        anlegg(kunde("Xpr", "XPR", "0150"), "Hus");
        anlegg(kunde("Slettet", "PR1", "0150", 1), "Hus");

        // A site with several products in a column takes more lines, and the continuation lines
        // repeat neither customer nor site. "Enkel" has no deliveries and still gets its line. The
        // deleted site and the deleted customer are absent.
        const QStringList rows{
            "PR1@800 | Åse Bygg@1400 | Storgata 1@4200 | 0150@6500 | OSLO@7000 | Hovedbygg@8200 | Sentral A@10000 | 3@11800",
            "Sentral B@10000 | Tlf 1@12400",
            "PR1@800 | Åse Bygg@1400 | Storgata 1@4200 | 0150@6500 | OSLO@7000 | Lager@8200 | Sentral A@10000 | "
            "Tlf 1@12400",
            "Tlf 2@12400", "PR2@800 | anders AS@1400 | Enkel@8200"};
        answer({"pr"});
        SkrivAnlegg();
        QCOMPARE(ts->messages->prompts, QStringList{"Angi Kundetype\n* gir alle\nPR gir alle som begynner med PR"});
        QCOMPARE(ts->messages->texts(), QStringList());
        const PageDocument& doc = preview();
        QCOMPARE(ReportPages(doc).rows(), rows);
        checkEveryPage(doc, "Anleggsliste",
                       {"Kat.", "Kunde Navn", "Adresse", "PNr.", "PostSted", "Anlegg Type", "Sentral", "Det.",
                        "Telefonsender", "SK"});
        // Three sites advance the shared counter twice (a site of two lines counts once), so the next
        // run rules after its first site, under that site's second line.
        QVERIFY(ReportPages(doc).rules(1, 2).isEmpty());
        QCOMPARE(printRowCounter(), qint16(2));
        answer({"*"});
        SkrivAnlegg();
        QCOMPARE(ReportPages(preview()).rows(), rows + QStringList{"XPR@800 | Xpr@1400 | 0150@6500 | OSLO@7000 | Hus@8200"});
        const QList<int> rules = ReportPages(preview()).rules(1, 2);
        QCOMPARE(rules.size(), 1);
        const PageOp tlf = ReportPages(preview()).find(1, "Sentral B").value(0);
        QCOMPARE(rules.first(), qRound(tlf.y2));

        // Unlike the customer list, this report answers blanks with a message of its own, and it
        // words the empty result differently.
        answer({"  "});
        SkrivAnlegg();
        answer({"ZZ"});
        SkrivAnlegg();
        QCOMPARE(ts->messages->texts(), (QStringList{"Kundetype MÅ angis!", "Finner ingen Kunder!?"}));
    }

    void serviceHistory()
    {
        // Two technicians: Per is the one agreed on for the orders, Pål the one recorded as having
        // done the first of them.
        const qint64 per = person(0, "Per", {}, {}, {}, 0, "S");
        const qint64 paal = person(0, "Pål", {}, {}, {}, 0, "S");
        const qint64 k = kunde("Åse Bygg", "PR1", "0150", 0, "Storgata 1");
        // The persons are expected in the page head in an order that ignores case, "anne" before
        // "Bjørn". The deleted one is left out, unlike in the customer list.
        person(k, "Bjørn");
        person(k, "anne");
        person(k, "Zed", {}, {}, {}, 1);
        const qint64 house = anlegg(k, "Hus"), store = anlegg(k, "Lager", 0, 0, {}, 1);
        // The hour of the agreed time is not printed in this report. A line break of CR and LF in
        // the comment becomes " - ", so the three lines are joined into one under the order.
        oppdrag(house, at(2024, 1, 10, 9), per, 1,
                {{"OppdragsType", "Service"}, {"OppdragBeskrivelse", "Årlig kontroll"}, {"UtførtTeknikerID", paal},
                 {"Utført", at(2024, 1, 11)}, {"TeknikerKommentar", "linje1\r\nlinje2\r\nlinje3"}});
        // No date and no technician: the order comes last, below the dated ones, and its cells for
        // them are missing. A lone LF is dropped without a separator, which turns "a\nb" into
        // "ab".
        oppdrag(house, {}, 0, 0, {{"OppdragsType", "Feil"}, {"TeknikerKommentar", "a\nb"}});
        // A deleted order on a deleted site still belongs to the history and, as the newest, comes
        // first.
        oppdrag(store, at(2024, 2, 1), per, 0,
                {{"OppdragsType", "Montering"}, {"OppdragBeskrivelse", "Ny sentral"}, {"Slettet", 1}});
        // Another customer's order; its type "Annen" must not show up in the rows.
        oppdrag(anlegg(kunde("Annen", "PR1"), "Hus"), at(2024, 1, 1), per, 0, {{"OppdragsType", "Annen"}});

        // The head prints the values handed over, not those stored: "(ulagret)" is only in the
        // argument. The database is asked by the customer's id.
        SkrivServiceHistorie({int(k), "Åse Bygg (ulagret)", "Storgata 1", "Pb 12", "0150"});
        QCOMPARE(ts->messages->texts(), QStringList());
        const PageDocument& doc = preview();
        QCOMPARE(ReportPages(doc).rows(),
                 (QStringList{"Montering@1000 | Ny sentral@2500 | 01.02.2024@10300 | Per@11500 | Per@13500 | Lager@14500 | "
                              "Nei@15500",
                              "Service@1000 | Årlig kontroll@2500 | 10.01.2024@10300 | Per@11500 | 11.01.2024@12500 | "
                              "Per@13500 | Hus@14500 | Ja@15500",
                              "linje1 - linje2 - linje3@2500", "Feil@1000 | Hus@14500 | Nei@15500", "ab@2500"}));
        // One hairline for each order. The comment lines add none.
        QCOMPARE(ReportPages(doc).rules(1, 1).size(), 3);
        checkEveryPage(doc, "Servicehistorie",
                       {"Åse Bygg (ulagret)", "Storgata 1", "Pb 12 - 0150", "anne,  ", "Bjørn,  ", "Type",
                        "Beskrivelse / Teknikers kommentar", "Utføres", "Av", "Utført", "Anlegg", "OK"});
        QVERIFY(!ReportPages(doc).boldTexts(1).contains("Zed,  "));

        // An empty argument has no customer id and is refused before anything is drawn. The second
        // call has a customer without orders and gets the other message.
        SkrivServiceHistorie({});
        SkrivServiceHistorie({int(kunde("Uten oppdrag", "PR1")), "Uten oppdrag", {}, {}, {}});
        QCOMPARE(ts->messages->texts(),
                 (QStringList{"Vennligst velg en Kunde", "Finner ingen Servicehistorie på Kunden!"}));
        // Both "Av" columns name the agreed technician (Pål, who is stored as the one who did it, is
        // named nowhere); an order without an agreed technician leaves both empty.
        QVERIFY(!ReportPages(doc).rows().join('|').contains("Pål"));
        // A statement the database refuses shows the standard error box and nothing after it.
        QVERIFY(!db().exec("DROP TABLE Bool"));
        SkrivServiceHistorie({int(k), "Åse Bygg", {}, {}, {}});
        // Two messages came from the calls above; the failed statement adds exactly one more.
        QCOMPARE(ts->messages->texts().size(), 3);
        QVERIFY(ts->messages->lastText().startsWith("Det oppstod feil nr: "));
        QVERIFY(ts->messages->lastText().contains("Feil Oppstod i Modulen/Prosedyren: frmKunde / SkrivServiceHistorie"));
    }

    void serviceHistoryRepeatsCustomerBlockOnEveryPage()
    {
        const qint64 k = kunde("Åse Bygg", "PR1", "0150");
        person(k, "Bjørn");
        const qint64 house = anlegg(k, "Hus");
        // The days run from 1 January to 39 days later, 9 February 2023. The newest order comes
        // first, so 09.02.2023 opens the list.
        for (int i = 0; i < 40; ++i)
            oppdrag(house, at(2023, 1, 1).addDays(i), 0, 0, {{"OppdragsType", "Service"}});
        SkrivServiceHistorie({int(k), "Åse Bygg", "Storgata 1", {}, "0150"});
        const PageDocument& doc = preview();
        QVERIFY(doc.pageCount() >= 2);
        // The first 26 characters end at the "@" after the date, which leaves the position of the
        // date column open.
        QCOMPARE(ReportPages(doc).rows().first().left(26), QStringLiteral("Service@1000 | 09.02.2023@"));
        // Without a post box the line in the head keeps its separator and reads " - 0150".
        checkEveryPage(doc, "Servicehistorie", {"Åse Bygg", " - 0150", "Bjørn,  ", "Type", "OK"});
    }

    void workSheetsAcrossBatchesOfRows_data()
    {
        // The rows are read and fitted 4096 at a time: a whole batch, and the row after it.
        QTest::addColumn<int>("orders");
        QTest::newRow("one batch") << 4096;
        QTest::newRow("the row after a batch") << 4097;
    }
    void workSheetsAcrossBatchesOfRows()
    {
        QFETCH(int, orders);
        ts->clock->current = at(2024, 1, 15, 9);
        QVERIFY(db().transaction());
        const qint64 per = person(0, "Per", {}, {}, {}, 0, "S");
        const qint64 house = anlegg(kunde("Åse", "A", "0150"), "Hus");
        // One minute between orders gives each its own time, so the order by date is the order of
        // i. 4097 minutes end on 3 January 2023, well before the clock.
        for (int i = 0; i < orders; ++i)
            oppdrag(house, at(2023, 1, 1).addSecs(60 * i), per, 0, {{"OppdragBeskrivelse", QStringLiteral("Nr %1").arg(i)}});
        QVERIFY(db().commit());
        SkrivIkkeLeverteArbeidssedler();
        const QStringList rows = ReportPages(preview()).rows();
        QCOMPARE(rows.size(), orders);
        // The pattern is tied to the end of the row, and "@" follows the number directly, so "Nr
        // 1" cannot pass for "Nr 10". The position is left open because printed times move the
        // columns.
        for (int i = 0; i < orders; ++i)
            QVERIFY2(QRegularExpression(QStringLiteral("\\| Nr %1@\\d+$").arg(i)).match(rows.at(i)).hasMatch(),
                     qPrintable(rows.at(i)));
    }

    void workSheetsNotHandedIn()
    {
        ts->clock->current = at(2024, 1, 15, 9);
        const qint64 per = person(0, "Per", {}, {}, {}, 0, "S");
        const qint64 house = anlegg(kunde("Åse", "A", "0150"), "Hus");
        const qint64 cabin = anlegg(kunde("Zeta", "A", "9999"), "Hytte");
        const qint64 gone = anlegg(kunde("Borte", "A", {}, 1), "Gammel", 0, 0, {}, 1);
        // Midnight on 1 January 2000 does not count as a date to list: the order is missing here
        // and also in the last run, where the clock stands at noon of that day.
        oppdrag(house, at(2000, 1, 1), per, 0);
        // The clock stands at 9:00, and the time of day counts: 8:59 is listed, 9:30 on the next
        // line is not. The line break in the description is printed as two blanks.
        oppdrag(house, at(2024, 1, 15, 8, 59), per, 0, {{"OppdragBeskrivelse", "Linje 1\r\nLinje 2"}});
        oppdrag(house, at(2024, 1, 15, 9, 30), per, 0);
        // Marked as done, and so not outstanding. The order after it has no technician and is left
        // out as well.
        oppdrag(house, at(2023, 5, 1), per, 1);
        oppdrag(house, at(2023, 5, 1), 0, 0);
        // The same moment as the order on the next line. The customer's name decides between them,
        // and Zeta comes before Åse because Å is the last letter of the Norwegian alphabet.
        oppdrag(house, at(2023, 6, 1, 10), per, 0);
        oppdrag(cabin, at(2023, 6, 1, 10), per, 0);
        oppdrag(house, at(2023, 6, 1), per, 0);
        // Order, site and customer are all deleted, and the work sheet is still listed.
        oppdrag(gone, at(2023, 7, 1), per, 0, {{"Slettet", 1}});

        SkrivIkkeLeverteArbeidssedler();
        QCOMPARE(ts->messages->texts(), QStringList());
        const PageDocument& doc = preview();
        // A time of day after the date is printed whole: the columns after the date move right by
        // what the date column gains, the same on every row and heading. Midnight prints the date
        // alone, also beside a stamp of the same day.
        double tekniker = -1;
        for (const PageOp& op : doc.page(1).ops)
            if (op.kind == PageOp::Kind::Text && op.text == QLatin1String("Tekniker"))
                tekniker = op.x;
        // The start value of -1 fails here if the heading was not found. A position of exactly
        // 1800 would mean that the date column had not widened.
        QVERIFY(tekniker > 1800);
        // Measured from the page, not fixed, because the gain depends on the width of the printed
        // text. Every column after the date is expected at its usual x plus d.
        const int d = qRound(tekniker) - 1800;
        // Builds an expected row: the date stays at 800, and the other cells are given at their
        // usual positions and moved by d.
        const auto rad = [d](const QString& dato, const QList<QPair<int, QString>>& celler) {
            QString r = dato + QStringLiteral("@800");
            for (const auto& [x, t] : celler)
                r += QStringLiteral(" | ") + t + QLatin1Char('@') + QString::number(x + d);
            return r;
        };
        const QList<QPair<int, QString>> hus{{1800, "Per"}, {2800, "Åse"}, {6800, "0150"}, {7300, "OSLO"}, {8500, "Hus"}};
        QCOMPARE(ReportPages(doc).rows(),
                 (QStringList{rad("01.06.2023", hus),
                              rad("01.06.2023 10:00:00", {{1800, "Per"}, {2800, "Zeta"}, {6800, "9999"}, {8500, "Hytte"}}),
                              rad("01.06.2023 10:00:00", hus),
                              rad("01.07.2023", {{1800, "Per"}, {2800, "Borte"}, {8500, "Gammel"}}),
                              rad("15.01.2024 08:59:00", QList<QPair<int, QString>>(hus) << QPair<int, QString>{11000, "Linje 1  Linje 2"})}));
        checkEveryPage(doc, "Ikke Innleverte ArbeidsSedler",
                       {"Utføres", "Tekniker", "Kunde", "Adresse", "Pnr", "Poststed", "Betegnelse", "OppdragBeskrivelse"});
        // The fourth row completes a group of three after the first: one rule, under the third row.
        QCOMPARE(ReportPages(doc).rules(1, 2).size(), 1);

        // With the clock in the year 2000 no other order is due yet, so nothing is left to print.
        ts->clock->current = at(2000, 1, 1, 12);
        SkrivIkkeLeverteArbeidssedler();
        QCOMPARE(ts->messages->texts(), QStringList{"Intet å skrive ut!"});
    }

    void csvExportOfContractsAndNextVisits()
    {
        const Seed c = seedCustomers();
        const QString path = ts->dir.filePath("rader.csv");
        // The checks return from the lambda only, so after a failure here the test still goes on
        // to its next statement.
        auto exported = [&]() {
            QVERIFY(frmVisSide::get()->csvVisible());
            QVERIFY(frmVisSide::get()->LagreExcel(path));
        };
        // A file that cannot be opened gives empty bytes, and the comparison after it fails.
        auto fileBytes = [&]() {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        auto id = [](qint64 v) { return QByteArray::number(v); };

        answer({"*", "*"});
        SkrivKunderMedServicekontrakt("1");
        exported();
        // The expected bytes are single-byte text, \xC5 for Å and \xF8 for ø, with CR LF after
        // each line. A hex escape swallows every hex digit after it, so a literal must be split
        // where one of the letters a to f would follow. Unlike the page, the export writes
        // response times with their blanks and gives the customer's id.
        QCOMPARE(fileBytes(),
                 "Kategori;DataID;Kunde;Adresse;PostNummer;KTelefon;\xC5rligsk;FGKontroll;responstid;Person;PTelefon;"
                 "\xC5rligSK;FGKontroll;Anlegg;nestebes\xF8k\r\n"
                 "PR2;" + id(c.berit) + ";Berit;;5003;55 00 00 00;0;1;;;;0;1;Alarm B;01.02.2023\r\n"
                 "PR1;" + id(c.kopi1) + ";Kopi AS;;9999;55 00 00 00;0;1;;;;0;1;Kopi 1;\r\n"
                 "PR1;" + id(c.kopi2) + ";Kopi AS;;;55 00 00 00;1;0;   ;;;1;0;Kopi 2;\r\n"
                 "O'H;" + id(c.ohara) + ";O'Hara;;;55 00 00 00;1;0;  4 timer ;;;1;0;Alarm O;01.01.2023\r\n"
                 "PR1;" + id(c.ose) + ";\xC5se Bygg;Storgata 1;0150;55 00 00 00;1;1;;Ola;;1;1;Alarm 1;30.01.2024\r\n");

        ts->clock->current = at(2023, 12, 13, 10);
        answer({"*", "*"});
        SkrivNesteSKBesøk();
        exported();
        // A NULL is written as nothing between two semicolons, as for O'Hara's address, post box,
        // post number and place.
        QCOMPARE(fileBytes(), QByteArray("Kategori;NesteBes\xF8k;Navn;Adresse;PostBoks;PostNummer;PostSted;Betegnelse;Slettet\r\n"
                                         "O'H;01.01.2023;O'Hara;;;;;Alarm O;0\r\n"
                                         "PR2;01.02.2023;Berit;;;5003;BERGEN;Alarm B;0\r\n"
                                         "PR1;30.01.2024;\xC5se Bygg;Storgata 1;;0150;OSLO;Alarm 1;0\r\n"));

        // A report without export drawn into the same preview takes the export away: the button
        // hides and no file is written from the rows of the report before.
        answer({"*", "*"});
        SkrivKundeliste();
        QVERIFY(!frmVisSide::get()->csvVisible());
        // Without removing the file from the earlier export, the check that none was written would
        // find the old one.
        QFile::remove(path);
        QVERIFY(!frmVisSide::get()->LagreExcel(path));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Lagring av rader.csv feilet!"));
        // The next report with export offers its own rows again.
        answer({"*", "*"});
        SkrivNesteSKBesøk();
        exported();
        // A heading line and three visits.
        QCOMPARE(fileBytes().count('\n'), 4);
        // No rows: nothing is drawn, and the export keeps its former rows.
        answer({"ZZ", "*"});
        SkrivNesteSKBesøk();
        // The old file goes first, so the four lines counted below must come from a new export of
        // the kept rows.
        QFile::remove(path);
        exported();
        QCOMPARE(fileBytes().count('\n'), 4);
        // The service history and the work sheets have no export either.
        const qint64 house = anlegg(c.ose, "Hus");
        oppdrag(house, at(2023, 1, 1), 0, 0, {{"OppdragsType", "Service"}});
        SkrivServiceHistorie({int(c.ose), "Åse Bygg", {}, {}, {}});
        QVERIFY(!frmVisSide::get()->csvVisible());
    }

    // Enough rows for every report to run over several pages; returns the customer whose service
    // history fills three.
    qint64 seedLongReports()
    {
        // A failure is only logged: QVERIFY contains a plain return and cannot be used in a
        // function that returns a value.
        if (!db().transaction())
            qWarning() << "no transaction";
        const qint64 per = person(0, "Per", {}, {}, {}, 0, "S");
        for (int i = 1; i <= 120; ++i) {
            // Each of these customers has a contract, a response time and an overdue visit, and
            // the next insert adds an open order. One seed thus gives 120 rows to each of the
            // lists the long test runs.
            const qint64 site = anlegg(kunde(QStringLiteral("Kunde %1").arg(i, 3, 10, QLatin1Char('0')), "A", "0150"),
                                       "Alarm", 1, 0, at(2023, 1, 1), 0, "4 timer");
            oppdrag(site, at(2023, 6, 1), per, 0);
        }
        const qint64 k = kunde("Historie", "B", "0150");
        const qint64 house = anlegg(k, "Hus");
        for (int i = 0; i < 60; ++i)
            oppdrag(house, at(2022, 1, 1).addDays(i), per, 1, {{"OppdragsType", "Service"}});
        if (!db().commit())
            qWarning() << "no commit";
        return k;
    }

    void longReportsShowProgressAndStopOnAvbryt_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("stopAt");  // the page shown when "Avbryt" is pressed; 0: never pressed
        QTest::addColumn<int>("tick");    // ms the clock moves each time the report lets events run
        const QList<QPair<const char*, const char*>> reports{
            {"customer list", "Kunde Liste"},       {"with contract", "Kunder Med ServiceKontrakt"},
            {"response time", "Kunder Med ServiceKontrakt"}, {"next visits", "Neste SK Besøk"},
            {"sites", "Anleggsliste"},               {"service history", "Servicehistorie"},
            {"work sheets", "Ikke Innleverte ArbeidsSedler"}};
        for (int r = 0; r < reports.size(); ++r) {
            // r is the index into the array of calls in the test, so the reports here and the
            // calls there must keep the same order.
            QTest::addRow("%s runs through", reports[r].first) << r << QString::fromUtf8(reports[r].second) << 0 << 100;
            // At the first page the window shows, and at the last.
            QTest::addRow("%s stopped at page 2", reports[r].first) << r << QString::fromUtf8(reports[r].second) << 2 << 100;
            QTest::addRow("%s stopped at page 3", reports[r].first) << r << QString::fromUtf8(reports[r].second) << 3 << 100;
        }
        // Pages drawn faster than the counter may change: it stays at the first until 100 ms have
        // passed (99 ms is not enough), and a clock set back does not stop it.
        QTest::addRow("pages faster than the counter") << 0 << QStringLiteral("Kunde Liste") << 0 << 0;
        QTest::addRow("99 ms apart") << 0 << QStringLiteral("Kunde Liste") << 0 << 99;
        QTest::addRow("clock set back") << 0 << QStringLiteral("Kunde Liste") << 0 << -60000;
    }
    void longReportsShowProgressAndStopOnAvbryt()
    {
        QFETCH(int, report);
        QFETCH(QString, title);
        QFETCH(int, stopAt);
        QFETCH(int, tick);
        const qint64 history = seedLongReports();
        ts->clock->current = at(2024, 1, 15, 9);
        // Each call queues its own answers, because the stopped reports are run a second time and
        // the first run has used up the queue.
        const std::function<void()> run[] = {
            [&] { answer({"*", "*"}), SkrivKundeliste(); },
            [&] { answer({"*", "*"}), SkrivKunderMedServicekontrakt("1"); },
            [&] { answer({"*", "*"}), SkrivKunderMedServicekontrakt("2"); },
            [&] { answer({"*", "*"}), SkrivNesteSKBesøk(); },
            [&] { answer({"*"}), SkrivAnlegg(); },
            [&] { SkrivServiceHistorie({int(history), "Historie", {}, {}, "0150"}); },
            [&] { SkrivIkkeLeverteArbeidssedler(); },
        };

        // What the user sees of the wait window while the report lets events run, and a press of
        // "Avbryt" when it shows the page to stop at.
        QStringList shown;
        bool modal = true;
        bool halfDrawnHidden = true;
        QTimer user;
        // An interval of 0 fires whenever events are processed, so the timer acts as the user each
        // time the report pauses for them.
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [&] {
            Wait* w = Wait::current();
            if (!w || !w->cmdAvbryt)
                return;
            // Notes a text only when it differs from the last, which leaves one entry for each
            // change of the counter.
            if (shown.isEmpty() || shown.last() != w->LblMsg->text())
                shown << w->LblMsg->text();
            // Moves the program's clock by hand, so the pace of the counter depends on tick and
            // not on the speed of the machine.
            ts->clock->current = ts->clock->current.addMSecs(tick);
            modal = modal && w->isVisible() && QApplication::activeModalWidget() == w;
            halfDrawnHidden = halfDrawnHidden && !frmVisSide::get()->VSPrinter1->updatesEnabled();
            // The page is compared as a whole word and number, so "Side 2" does not match "Side
            // 12". A disabled button is not pressed.
            if (stopAt > 0 && w->LblMsg->text().endsWith(QStringLiteral("Side %1").arg(stopAt)) && w->cmdAvbryt->isEnabled())
                QTest::mouseClick(w->cmdAvbryt, Qt::LeftButton);
        });
        user.start();
        run[report]();
        user.stop();

        QStringList pages;
        // The window first appears with page 2, and the counter may not skip a page: three texts
        // must name pages 2, 3 and 4.
        for (int p = 2; p <= 2 + shown.size() - 1; ++p)
            pages << title + QStringLiteral("\r\nSide %1").arg(p);
        QCOMPARE(shown, pages);
        // With 0 or 99 ms the counter must still stand at page 2 when the report ends, although
        // the report itself is complete with three pages or more. The negative tick is left to the
        // checks below.
        if (tick >= 0 && tick < 100) {
            QCOMPARE(shown, QStringList{title + QStringLiteral("\r\nSide 2")});
            QVERIFY(frmVisSide::loaded()->isVisible());
            QVERIFY(preview().pageCount() >= 3);
            checkEveryPage(preview(), title, {});
            return;
        }
        QVERIFY(modal);
        QVERIFY(halfDrawnHidden);
        QCOMPARE(Wait::current(), nullptr);
        QCOMPARE(ts->messages->texts(), QStringList());
        if (stopAt == 0) {
            const PageDocument& doc = preview();
            QVERIFY(frmVisSide::loaded()->isVisible());
            QVERIFY(frmVisSide::loaded()->VSPrinter1->updatesEnabled());
            QVERIFY2(doc.pageCount() >= 3, qPrintable(QString::number(doc.pageCount())));
            // Every page of the body but perhaps the one the closing line starts.
            QVERIFY(shown.size() >= doc.pageCount() - 2);
            checkEveryPage(doc, title, {});
            return;
        }
        // Stopped: nothing half-drawn to see, print or export.
        QCOMPARE(shown.size(), stopAt - 1);
        // The preview window is gone altogether, not just hidden, and no rows remain for the
        // export.
        QVERIFY(!frmVisSide::loaded());
        QVERIFY(!previewState().ExportRecordset);
        // The next run draws the whole report again.
        stopAt = 0;
        // The timer has stopped, so nobody presses the button this time, and the report must come
        // out whole.
        run[report]();
        QVERIFY(preview().pageCount() >= 3);
        checkEveryPage(preview(), title, {});
    }

    // A stopped report takes with it the preview of the report before, and that report's rows.
    void stoppedReportLeavesNoEarlierPreviewOrExport()
    {
        seedLongReports();
        ts->clock->current = at(2024, 1, 15, 9);
        answer({"*", "*"});
        SkrivNesteSKBesøk();
        // The first report has to leave a visible preview with export rows, or the checks at the
        // end would prove nothing.
        QVERIFY(frmVisSide::loaded() && frmVisSide::get()->csvVisible() && previewState().ExportRecordset);
        QVERIFY(frmVisSide::loaded()->isVisible());
        bool painting = false;
        QTimer user;
        user.setInterval(0);
        connect(&user, &QTimer::timeout, this, [&] {
            if (Wait* w = Wait::current(); w && w->cmdAvbryt && w->cmdAvbryt->isEnabled()) {
                // The earlier preview is still open at this point; it must not repaint while the
                // new report is being drawn into it.
                painting = frmVisSide::loaded() && frmVisSide::loaded()->VSPrinter1->updatesEnabled();
                w->cmdAvbryt->click();
            }
        });
        user.start();
        answer({"*", "*"});
        SkrivKundeliste();
        user.stop();
        QVERIFY(!painting);
        // This also covers the case that the button was never pressed: the report would then have
        // finished and left its preview open.
        QVERIFY(!frmVisSide::loaded());
        QVERIFY(!previewState().ExportRecordset);
        QCOMPARE(Wait::current(), nullptr);
    }

    void likePatternsAndNextVisitBound_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("all") << "*" << "%";
        // A "%" is added at the end, so every answer means "begins with". Each star becomes "%"
        // too, and an answer that already ends with a star gets no second one.
        QTest::newRow("prefix") << "PR" << "PR%";
        QTest::newRow("inner star") << "P*R" << "P%R%";
        QTest::newRow("ends with star") << "AL*" << "AL%";
        QTest::newRow("apostrophe") << "O'" << "O'%";
        // The pattern keeps a blank as it is. Refusing answers of blanks only is left to the
        // reports.
        QTest::newRow("blank") << " " << " %";
    }
    void likePatternsAndNextVisitBound()
    {
        QFETCH(QString, answer);
        QFETCH(QString, pattern);
        QCOMPARE(reports::likePattern(answer), pattern);
        // The last day of the month after the given one, whatever the day: across the year's end
        // here, then 29 February in a leap year, 28 in a common one, and 31 December from 30
        // November.
        QCOMPARE(reports::nextVisitBound(QDate(2023, 12, 13)), QDate(2024, 1, 31));
        QCOMPARE(reports::nextVisitBound(QDate(2024, 1, 31)), QDate(2024, 2, 29));
        QCOMPARE(reports::nextVisitBound(QDate(2023, 1, 31)), QDate(2023, 2, 28));
        QCOMPARE(reports::nextVisitBound(QDate(2024, 11, 30)), QDate(2024, 12, 31));
    }
};

// Supplies main() and runs the private slots in the order they are declared. The widgets used
// above need the application object it creates first.
QTEST_MAIN(TstCustomerReports)
#include "tst_customerreports.moc"
