// The reconciliation when the invoicing window opens: which orders marked invoiced it selects, and
// what the ERP sales table and the batch files decide for each.

#include "core/db/Db.h"
#include "support/FakturaSeed.h"
#include "support/ProgramFixture.h"

#include "admin/AdminData.h"
#include "core/AppState.h"
#include "invoicing/FakturaAvstemming.h"

#include <QFile>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Runs SjekkGamleOppdrag over orders already marked as invoiced and checks which keep the mark,
// which get an invoice number and which go back to invoicing. Each row of decide creates one
// order, arranges the ERP table, the batch files or the order itself according to its kind, makes
// a single pass and reads the order back. manyOrdersInOnePass checks the returned counts over a
// large set and a repeated pass. The seed in s is filled by init and used for every order created.
class TstFakturaAvstemming : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;

private slots:
    void init()
    {
        // Returns an error text, empty when the database and the seed are ready.
        const QString feil = startFakturaTest(ts, pdb, s);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
    }

    void cleanup()
    {
        endProgramDb();
    }

    void decide_data()
    {
        // The kind selects the preparation in decide, so a new row needs a matching branch there
        // unless the plain order is enough.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("fakturert");      // the mark afterwards
        QTest::addColumn<QString>("fakturaNr");  // AxaptaFakNr afterwards ("<null>" for Null)
        QTest::newRow("ERP invoice number and date stored") << "erp nr" << 1 << "F-2024-17";
        // " F-2024-0000000000017-KR" loses its leading blank and is then cut to its first 20
        // characters.
        QTest::newRow("ERP invoice number longer than its column: cut") << "erp langt" << 1 << "F-2024-0000000000017";
        QTest::newRow("ERP row without invoice number: unchanged") << "erp blank" << 1 << "<null>";
        QTest::newRow("named in a batch file: stays invoiced") << "fil" << 1 << "<null>";
        // A run that ended between its commit and the rename leaves its marked orders' file waiting.
        QTest::newRow("named in a file waiting to be put in place: stays invoiced") << "venter" << 1 << "<null>";
        // Only H lines count as proof that an order was written to a batch, even when the number
        // stands in the same field.
        QTest::newRow("named in an L line only: back to invoicing") << "L-linje" << 0 << "<null>";
        QTest::newRow("field 29 with leading blanks matches") << "blanke" << 1 << "<null>";
        QTest::newRow("a .bak file in lower case counts") << "bak" << 1 << "<null>";
        QTest::newRow("known nowhere: back to invoicing") << "ingen" << 0 << "<null>";
        QTest::newRow("deleted order is treated the same") << "slettet" << 0 << "<null>";
        // 2 at 100 and 1 at -200 sum to 0, so the order is left out although nothing else confirms
        // its invoice.
        QTest::newRow("invoiceable lines summing to 0 untouched") << "sum 0" << 1 << "<null>";
        QTest::newRow("no invoiceable line untouched") << "ikke fakturerbar" << 1 << "<null>";
        QTest::newRow("no line at all untouched") << "uten linjer" << 1 << "<null>";
        // 2 at -100 make -200. The sum is negative but not 0, so a credit is handled like any
        // other order.
        QTest::newRow("a credit known nowhere: back to invoicing") << "kreditt" << 0 << "<null>";
        QTest::newRow("type not invoiceable untouched") << "intern" << 1 << "<null>";
        QTest::newRow("empty ERP number is not Null: untouched") << "tom" << 1 << "";
        // Being known nowhere counts only if the folder could be read. Otherwise one lost network
        // drive would send invoiced orders back to be invoiced again.
        QTest::newRow("unreadable invoice folder proves nothing") << "ingen mappe" << 1 << "<null>";
        QTest::newRow("type renamed since it was invoiced: back to invoicing") << "omdøpt" << 0 << "<null>";
        QTest::newRow("type renamed, ERP row without number: unchanged") << "omdøpt erp blank" << 1 << "<null>";
    }

    void decide()
    {
        QFETCH(QString, kind);
        QFETCH(int, fakturert);
        QFETCH(QString, fakturaNr);
        // Who marked the order and when are given fixed values, so the end of the test can show
        // that the pass leaves them alone.
        const int id = godkjentOppdrag(db(), s, {{"Fakturert", 1}, {"FakturertAv", 55},
                                                 {"FakturertDato", QDateTime(QDate(2024, 3, 1), QTime(12, 0))}});
        // The last argument says whether the line can be invoiced. The row without lines skips
        // this call.
        if (kind != "uten linjer")
            varelinje(db(), id, "A", "A", 2, kind == "kreditt" ? -100 : 100, kind == "ikke fakturerbar" ? 0 : 1);
        if (kind == "sum 0")
            varelinje(db(), id, "B", "B", 1, -200, 1);
        // The name is appended directly to FakturaMappe, which therefore has to end in a slash.
        // The file is closed when the lambda returns, before the pass reads it.
        const auto batch = [&](const QString& navn, const QByteArray& tekst) {
            QFile f(app().FakturaMappe + navn);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(tekst);
        };
        // Field 29 of a line: the text after its 28th ";".
        const QByteArray felt28(28, ';');
        // The number has blanks on both sides, and the row expects them trimmed before it is
        // stored.
        if (kind == "erp nr")
            app().ErpConnection->exec("INSERT INTO QIVA_VYRASalesTable (salesid, xebintegrationreferencenumber, InvoiceID, "
                                      "InvoiceDate) VALUES ('S', ?, '  F-2024-17 ', ?)",
                                      {id, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))});
        else if (kind == "erp langt")
            app().ErpConnection->exec("INSERT INTO QIVA_VYRASalesTable (salesid, xebintegrationreferencenumber, InvoiceID, "
                                      "InvoiceDate) VALUES ('S', ?, ' F-2024-0000000000017-KR', ?)",
                                      {id, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59))});
        else if (kind == "erp blank")
            app().ErpConnection->exec("INSERT INTO QIVA_VYRASalesTable (salesid, xebintegrationreferencenumber, InvoiceID) "
                                      "VALUES ('S', ?, '   ')",
                                      {id});
        else if (kind == "fil")
            batch("VYRAFAK1.txt", "H" + felt28 + QByteArray::number(id) + ";;\r\n");
        else if (kind == "venter")
            batch("~VYRAFAK2.txt.tmp", "H" + felt28 + QByteArray::number(id) + ";;\r\n");
        else if (kind == "L-linje")
            batch("VYRAFAK1.txt", "L" + felt28 + QByteArray::number(id) + ";;\r\n");
        else if (kind == "blanke")
            batch("VYRAFAK1.txt", "H" + felt28 + " " + QByteArray::number(id) + ";;\r\n");
        else if (kind == "bak")
            batch("vyrafak7.bak", "H" + felt28 + QByteArray::number(id) + ";;\r\n");
        else if (kind == "slettet")
            db().exec("UPDATE Oppdrag SET Slettet = 1 WHERE ID = ?", {id});
        else if (kind == "intern")
            db().exec("UPDATE Oppdrag SET OppdragsType = 'Intern' WHERE ID = ?", {id});
        else if (kind == "tom")
            db().exec("UPDATE Oppdrag SET AxaptaFakNr = '' WHERE ID = ?", {id});
        // Stands outside the chain above because both kinds that begin with "omdøpt" need the
        // renaming, and one of them needs an ERP row as well.
        if (kind.startsWith("omdøpt")) {
            const int type = db().scalar("SELECT ID FROM OppdragsType WHERE Tekst = 'Service'").toInt();
            QVERIFY(type > 0);
            QVERIFY(endreOppdragsTypeTekst(type, "Serviceavtale"));
            // Renaming the type also rewrites the text on existing orders. The pass must therefore
            // recognise the new name as a type that can be invoiced.
            QCOMPARE(db().scalar("SELECT OppdragsType FROM Oppdrag WHERE ID = ?", {id}).toString(), QStringLiteral("Serviceavtale"));
        }
        if (kind == "omdøpt erp blank")
            app().ErpConnection->exec("INSERT INTO QIVA_VYRASalesTable (salesid, xebintegrationreferencenumber, InvoiceID) "
                                      "VALUES ('S', ?, '')",
                                      {id});
        else if (kind == "ingen mappe")
            app().FakturaMappe = app().FakturaMappe + "finnes-ikke/";

        SjekkGamleOppdrag();
        QSqlQuery q = db().query("SELECT Fakturert, AxaptaFakNr, AxaptaFakDato, FakturertAv, FakturertDato FROM Oppdrag "
                                 "WHERE ID = ?",
                                 {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), fakturert);
        // Null is written out as "<null>" because toString would turn both Null and an empty text
        // into "", and the two are treated differently.
        QCOMPARE(q.value(1).isNull() ? QStringLiteral("<null>") : q.value(1).toString(), fakturaNr);
        // The invoice date is stored together with the number, down to the second. The row with a
        // blank number stores neither.
        if (kind.startsWith("erp") && kind != "erp blank")
            QCOMPARE(dbDateTime(q.value(2)), QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
        // Putting an order back leaves who marked it and when.
        QCOMPARE(q.value(3).toInt(), 55);
        QCOMPARE(dbDateTime(q.value(4)), QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    }

    // After its number is stored the order is not selected again; one ERP statement covers many.
    void manyOrdersInOnePass()
    {
        QList<int> ider;
        for (int i = 0; i < 1005; ++i) {
            // Each order gets one line of 10 that can be invoiced, so all 1005 qualify for the
            // pass.
            const int id = godkjentOppdrag(db(), s, {{"Fakturert", 1}});
            varelinje(db(), id, "A", "A", 1, 10);
            ider << id;
        }
        // Only the last order has an ERP row. If the numbers are looked up in groups, a final
        // group that was dropped would show here.
        app().ErpConnection->exec("INSERT INTO QIVA_VYRASalesTable (salesid, xebintegrationreferencenumber, InvoiceID, "
                                  "InvoiceDate) VALUES ('S', ?, 'F1', ?)",
                                  {ider.last(), QDateTime(QDate(2024, 4, 1), QTime(0, 0))});
        const Avstemming a = SjekkGamleOppdrag();
        QCOMPARE(a.fakturanummer, 1);
        // The other 1004 are in neither the ERP table nor a batch file.
        QCOMPARE(a.tilbake, 1004);
        // Nothing is left to select: one order now has its number and the others no longer carry
        // the mark.
        const Avstemming b = SjekkGamleOppdrag();
        QCOMPARE(b.fakturanummer, 0);
        QCOMPARE(b.tilbake, 0);
    }
};

QTEST_MAIN(TstFakturaAvstemming)
#include "tst_fakturaavstemming.moc"
