// The equipment lists of a site and the site-code list with its printout, on the program database.

#include "core/db/Db.h"
#include "support/SiteSeed.h"

#include "core/AppState.h"
#include "core/GridFill.h"
#include "output/PageModel.h"
#include "support/ReportPages.h"
#include "sites/EquipmentLists.h"
#include "sites/SiteCodes.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// Reads the rows in the order the grid now holds them, so after a sort it gives the sorted order.
// A cell that was never set reads as an empty string, the same as a cell with empty text.
QStringList kolonne(const QTableWidget& g, int c)
{
    QStringList r;
    for (int row = 0; row < g.rowCount(); ++row)
        r << (g.item(row, c) ? g.item(row, c)->text() : QString());
    return r;
}

// Needs a header item in every column, since each one is dereferenced; the list functions under
// test have to set them first.
QStringList overskrifter(const QTableWidget& g)
{
    QStringList r;
    for (int c = 0; c < g.columnCount(); ++c)
        r << g.horizontalHeaderItem(c)->text();
    return r;
}

}  // namespace

// Each test fills a bare QTableWidget, or a PageDocument drawn from one, and compares whole
// columns or drawn operations. The ids in the seed belong to the database that init() has just
// started, so they hold for one test only.
class TstSiteLists : public QObject, public ProgramFixture {
    Q_OBJECT

    SiteSeed s;

    // The site comes first here but is bound last, for the where clause. A failing QVERIFY leaves
    // only this helper; the calling test runs on, though it is marked as failed.
    void koder(int anlegg, int land, int inst, int kunde)
    {
        QVERIFY(!db().exec("update Anlegg set LandKode = ?, InstKode = ?, KundeKode = ? where ID = ?",
                           {land, inst, kunde, anlegg}));
    }

    // Codes on five sites: one of a deleted customer, one deleted site, two sharing a code.
    void kodeSeed()
    {
        // The first two numbers are land and inst, the last is kunde. One code other than 0 is
        // enough to be listed: the second site has only kunde 5, the third only inst 3.
        koder(s.anleggEn, 47, 1, 5);
        koder(s.anleggTo, 0, 0, 5);
        koder(s.anleggSlettet, 0, 3, 0);
        const qint64 berit = db().insertAndGetId(
            "insert into Anlegg (KundeID, Betegnelse, LandKode, InstKode, KundeKode) values (?, 'Hytte', 47, 1, 5)",
            {s.berit});
        QVERIFY(berit > 0);
        // The site itself is not deleted, only its customer, which makes it the one row to be
        // marked.
        QVERIFY(db().insertAndGetId("insert into Anlegg (KundeID, Betegnelse, LandKode, InstKode, KundeKode) "
                                    "values (?, 'Borte', 47, 2, 0)",
                                    {s.slettet})
                > 0);
    }

private slots:
    void init()
    {
        // An empty string means the database started. When this check fails, Qt Test skips the
        // test function, so no test runs without its database.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedAnlegg(db());
    }

    void cleanup() { endProgramDb(); }

    // The lists take their cells as one block: the grid hears of them once, unless it is sorted,
    // when each row takes its place as its cells come.
    void gridTakesItsCellsAsOneBlock_data()
    {
        QTest::addColumn<bool>("sortert");
        QTest::addColumn<QStringList>("navn");
        QTest::addColumn<QStringList>("tall");
        // Both cases insert the pairs a/3, b/1, c/2. Unsorted they stay in that order; falling by
        // number they become 3, 2, 1, which carries the names along as a, c, b.
        QTest::newRow("unsorted") << false << QStringList{"a", "b", "c"} << QStringList{"3", "1", "2"};
        QTest::newRow("sorted by the numbers, falling") << true << QStringList{"a", "c", "b"}
                                                        << QStringList{"3", "2", "1"};
    }

    void gridTakesItsCellsAsOneBlock()
    {
        QFETCH(bool, sortert);
        QFETCH(QStringList, navn);
        QFETCH(QStringList, tall);
        QTableWidget g;
        g.setColumnCount(2);
        g.setRowCount(3);
        // Sorting is switched on before the cells arrive, so rows can move during the filling and
        // a row number need not stay with its pair.
        if (sortert) {
            g.setSortingEnabled(true);
            g.sortByColumn(1, Qt::DescendingOrder);
        }
        // Created after the grid is set up, so that it counts only signals from the filling.
        QSignalSpy endret(g.model(), &QAbstractItemModel::dataChanged);
        QList<QTableWidgetItem*> celler;
        for (const char* t : {"a", "3", "b", "1", "c", "2"})
            celler << readOnlyCell(QString::fromLatin1(t));
        settInnCeller(&g, 0, 2, celler);
        QCOMPARE(kolonne(g, 0), navn);
        QCOMPARE(kolonne(g, 1), tall);
        if (!sortert) {
            // The one signal has to span the whole block, from the top left cell to row 2, column
            // 1.
            QCOMPARE(endret.count(), 1);
            QCOMPARE(endret[0][0].value<QModelIndex>(), g.model()->index(0, 0));
            QCOMPARE(endret[0][1].value<QModelIndex>(), g.model()->index(2, 1));
        }
    }

    void accessCardsNewestDeliveryFirstUndatedLast()
    {
        QTableWidget g;
        QVERIFY(!HentAdgangskort(&g, s.anleggTo));
        QCOMPARE(overskrifter(g), (QStringList{"ID", "Type", "Produsert", "Levert", "Ant", "Fra", "Til", "Faktureres",
                                               "AvtaltPris", "Merknad"}));
        // The ids tell the rows apart, as two of the cards share the type Prox.
        QCOMPARE(kolonne(g, 0), (QStringList{QString::number(s.kortNy), QString::number(s.kortGammel),
                                             QString::number(s.kortUdatert)}));
        QCOMPARE(kolonne(g, 1), (QStringList{"Prox", "Mifare", "Prox"}));
        QCOMPARE(kolonne(g, 4), (QStringList{"10", "20", "5"}));
        // A missing delivery date shows as empty text, in a cell that does exist.
        QCOMPARE(g.item(2, 3)->text(), QString());
        // A remark of 60 characters shows its first 50.
        QCOMPARE(g.item(1, 9)->text(), langMerknad().left(50));
        // Another site lists afresh: none.
        QVERIFY(!HentAdgangskort(&g, s.anleggEn));
        // The same grid is used again, so the three rows of the first site must be gone.
        QCOMPARE(g.rowCount(), 0);
    }

    void alarmLinesByNumberAsTextWithoutNumberFirst()
    {
        QTableWidget g;
        QVERIFY(!HentAlarmOverføringer(&g, s.anleggTo));
        QCOMPARE(overskrifter(g), (QStringList{"ID", "OverførtTil", "Nummer", "Merknad", "Produkt"}));
        // Compared as text, "10" comes before "9" because "1" sorts before "9"; as numbers they
        // would change places.
        QCOMPARE(kolonne(g, 2), (QStringList{"", "10", "9"}));
        QCOMPARE(kolonne(g, 1), (QStringList{"Nokas", "Alarmsentralen", "Securitas"}));
        QCOMPARE(kolonne(g, 3), (QStringList{"", "Kort", langMerknad().left(50)}));
        QCOMPARE(kolonne(g, 4), (QStringList{"", "", "Galaxy 520"}));
    }

    void codeListOrderAndDeletedCustomersInRed()
    {
        kodeSeed();
        QTableWidget g;
        QVERIFY(!fyllKodeListe(&g));
        // The first two columns are left out of the comparison; the visible ones start at index 2.
        QCOMPARE(overskrifter(g).mid(2), (QStringList{"Kunde", "Anlegg", "LandKode", "InstKode", "KundeKode"}));
        QCOMPARE(kolonne(g, 2),
                 (QStringList{"Andersen AS", "Andersen AS", "Andersen AS", "berit Olsen", "Aasen Slettet"}));
        QCOMPARE(kolonne(g, 3), (QStringList{"Kontor", "Revet", "Lager", "Hytte", "Borte"}));
        // With land and kunde the rows are 0/0/5, 0/3/0, 47/1/5, 47/1/5 and 47/2/0. Lager and
        // Hytte share a code, and Revet, the deleted site, is still listed.
        QCOMPARE(kolonne(g, 5), (QStringList{"0", "3", "1", "1", "2"}));
        // The style is tested too, because an unset brush also has a colour. Comparing with r == 4
        // checks both ways: all five cells of that row are marked, and no cell of another row is,
        // not even the deleted site's.
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = 2; c <= 6; ++c)
                QCOMPARE(g.item(r, c)->background().color() == kSlettetKundeFarge
                             && g.item(r, c)->background().style() != Qt::NoBrush,
                         r == 4);
    }

    void codeListPrintout()
    {
        kodeSeed();
        QTableWidget g;
        QVERIFY(!fyllKodeListe(&g));
        PageDocument doc;
        tegnKodeListe(doc, &g);
        QCOMPARE(doc.pageCount(), 1);
        ReportPages pages(doc);
        const QStringList rows = pages.rows(10);
        // Five sites and the closing note about the grey boxes.
        QCOMPARE(rows.size(), 6);
        QVERIFY2(rows[0].startsWith("Andersen AS@1000 | Kontor@5000 | 0@"), qPrintable(rows[0]));
        QVERIFY2(rows[4].startsWith("Aasen Slettet@1000 | Borte@5000 | 47@"), qPrintable(rows[4]));
        QVERIFY2(rows[5].startsWith("Kunder som er slettet fra basen er merket med grå boks@1000"), qPrintable(rows[5]));
        // The three codes end at 9250, 10000 and 10750.
        const QList<PageOp> row5 = pages.find(1, QStringLiteral("Borte"));
        QCOMPARE(row5.size(), 1);
        // Picks the texts on the same height as Borte. The strict x > 5000 leaves out the customer
        // at 1000 and the site at 5000, so only the codes remain, compared by their right edges.
        QList<int> ends;
        for (const PageOp& op : doc.page(1).ops)
            if (op.kind == PageOp::Kind::Text && qRound(op.y) == qRound(row5[0].y) && op.x > 5000)
                ends << qRound(op.x2);
        QCOMPARE(ends, (QList<int>{9250, 10000, 10750}));
        // A rule after every third row; one grey box, under the deleted customer's row.
        QCOMPARE(pages.rules(1, 3).size(), 1);
        // Counts every rectangle on the page, so a box under any other row would fail. The box
        // starts at 980, 20 to the left of the customer's text at 1000.
        int boxes = 0;
        for (const PageOp& op : doc.page(1).ops)
            if (op.kind == PageOp::Kind::Rect) {
                ++boxes;
                QCOMPARE(op.brush, QColor(200, 200, 200));
                QCOMPARE(qRound(op.y), qRound(row5[0].y));
                QCOMPARE(qRound(op.x), 980);
            }
        QCOMPARE(boxes, 1);
        QCOMPARE(pages.boldTexts(1), (QStringList{"Kunde", "Anlegg", "Land", "Inst.", "Kunde"}));
        QCOMPARE(pages.rules(1, 10).size(), 1);
    }

    void codeListPrintoutOverPages()
    {
        // Enough rows for a second page: the heads and their rule on every page, a thin rule after
        // every third row counted across the page break.
        QTableWidget g(64, 7);
        // Filled by hand without the database, in the column layout of the code list, to get a row
        // count that does not depend on the seed.
        for (int r = 0; r < g.rowCount(); ++r)
            for (int c = 0; c < 7; ++c)
                g.setItem(r, c, new QTableWidgetItem(c == 2 ? QStringLiteral("Kunde %1").arg(r) : QString::number(r)));
        PageDocument doc;
        tegnKodeListe(doc, &g);
        QVERIFY(doc.pageCount() >= 2);
        ReportPages pages(doc);
        int tynne = 0;
        for (int p = 1; p <= doc.pageCount(); ++p) {
            QCOMPARE(pages.boldTexts(p), (QStringList{"Kunde", "Anlegg", "Land", "Inst.", "Kunde"}));
            QCOMPARE(pages.rules(p, 10).size(), 1);
            tynne += int(pages.rules(p, 3).size());
        }
        // Whole division gives 21, for the rules after rows 3, 6 and so on to 63. A count that
        // began again on each page could lose some: pages of 41 and 23 rows would give 13 + 7 =
        // 20.
        QCOMPARE(tynne, 64 / 3);
        // The 64 rows and one closing note, which is not repeated on each page.
        QCOMPARE(pages.rows(10).size(), 65);
    }

    void codeListPrintoutWithoutCodes()
    {
        QTableWidget g;
        QVERIFY(!fyllKodeListe(&g));
        // The seeded sites have no codes until kodeSeed() runs, so none of them is listed.
        QCOMPARE(g.rowCount(), 0);
        PageDocument doc;
        tegnKodeListe(doc, &g);
        ReportPages pages(doc);
        // An empty list still gives a page with the five heads and the note.
        QCOMPARE(pages.rows(10).size(), 1);
        QVERIFY(pages.rows(10)[0].startsWith("Kunder som er slettet fra basen er merket med grå boks@"));
        QCOMPARE(pages.boldTexts(1).size(), 5);
    }
};

// QTEST_MAIN creates the application object that the table widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstSiteLists)
#include "tst_sitelists.moc"
