// The work sheet of one work order, drawn on the program database and the ERP fixture: every
// field at its place, the ERP invoicing block, material lines, the page head and foot, and the
// messages for a missing order and for a failure while drawing.

#include "core/AppState.h"
#include "core/db/Db.h"
#include "documents/FileStore.h"
#include "support/ErpFixture.h"
#include "output/Arbeidsseddel.h"
#include "output/frmVisSide.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QProcess>
#include <QToolButton>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

namespace {

// A copy of the drawn element with the number of its page, counted from 1.
struct Found {
    PageOp op;
    int page = 0;
};

// The text op whose text is exactly this, or the one that starts with it.
std::optional<Found> findText(const PageDocument& d, const QString& text, bool prefix = false)
{
    // Searches in drawing order and stops at the first match, so a text that occurs several times
    // gives its earliest place. The prefix form is for texts that are wrapped or cut short on the
    // sheet.
    for (int n = 1; n <= d.pageCount(); ++n)
        for (const PageOp& op : d.page(n).ops)
            if (op.kind == PageOp::Kind::Text && (prefix ? op.text.startsWith(text) : op.text == text))
                return Found{op, n};
    return std::nullopt;
}

}  // namespace

// Each test gets a new database with one customer, site and technician, and one order with two
// lines. It then prints through SkrivArbeidsseddel and reads the drawn elements from the preview
// window.
class TstArbeidsseddel : public QObject, public ProgramFixture {
    Q_OBJECT

    int orderId = 0;
    int technicianId = 0;
    int siteId = 0;

    // Returns the new row's ID. A failure is only logged here with its statement; init() checks
    // the IDs of the order and the lines itself.
    int insert(const QString& sql, const QVariantList& values)
    {
        DbError e;
        const qint64 id = db().insertAndGetId(sql, values, &e);
        if (e)
            qWarning() << sql << e.text;
        return int(id);
    }

    // Needs siteId to be set. Customer 0 gives an order without an ERP customer, and the
    // technician need not exist: one test passes 9999 to make the drawing fail. The description is
    // long on purpose, so that it has to wrap.
    int addOrder(int erpCustomer, int technician)
    {
        return insert(QStringLiteral(
                          "INSERT INTO Oppdrag (AnleggsID, AxaptaKunde, AvtaltTeknikerID, Opprettet, Opprettet_AV, Utføres, "
                          "OppdragsType, OppdragBeskrivelse, TeknikerKommentar, FAtt, FattTlf, FNavn) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {siteId, erpCustomer, technician, QDateTime(QDate(2024, 1, 15), QTime(9, 30)),
                       QStringLiteral("Kari Kontor"), QDateTime(QDate(2024, 1, 22), QTime(0, 0)),
                       QStringLiteral("Service"),
                       QStringLiteral("Årlig kontroll av innbruddsalarm og adgangskontroll i alle tre etasjer, "
                                      "med bytte av batterier i sentralen og test av overføring til alarmstasjon. Kunden ønsker "
                                      "varsel dagen før, og nøkkel hentes i resepsjonen i første etasje hos vakten."),
                       QStringLiteral("Ikke tilgang til kjeller."), QStringLiteral("Per Vaktmester"),
                       QStringLiteral("22 33 44 55"), QStringLiteral("Lise Regnskap")});
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        QString error;
        // The fixture is a file in the test's own temporary directory, opened anew for each test
        // because one of them drops the connection.
        app().ErpConnection = openErpFixture(QDir(ts->dir.path()).filePath(QStringLiteral("erp.db")), &error);
        QVERIFY2(app().ErpConnection, qPrintable(error));
        // In lower case, while the foot of the sheet is expected to say "Ola Tekniker".
        app().login.AktivBrukerNavn = QStringLiteral("ola tekniker");

        QVERIFY(!db().exec(QStringLiteral("INSERT INTO PostSted (PostNummer, PostSted) VALUES ('0155', 'OSLO'), ('7030', 'TRONDHEIM')")));
        // The customer row holds only the postcode; the town on the sheet, "7030  TRONDHEIM", has
        // to come from PostSted. Customer, site, technician and order are inserted in this
        // sequence because the later rows use the IDs of the earlier ones.
        const int kunde = insert(QStringLiteral("INSERT INTO Kunde (Navn, Adresse, PostNummer) VALUES (?, ?, ?)"),
                                 {QStringLiteral("Bjørnstad Gård"), QStringLiteral("Storgata 5"), QStringLiteral("7030")});
        siteId = insert(QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse) VALUES (?, ?)"),
                        {kunde, QStringLiteral("Hovedbygg")});
        technicianId = insert(QStringLiteral("INSERT INTO Person (Navn, PersonType) VALUES (?, 'S')"),
                              {QStringLiteral("Ola Tekniker")});
        orderId = addOrder(erp::CustBjornstad, technicianId);
        QVERIFY(orderId > 0);
        const QString line = QStringLiteral(
            "INSERT INTO ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, Serienummer, Antall, Pris, Merknad) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The description is too long for its column, to show how it is cut.
        QVERIFY(insert(line, {orderId, "V", QDateTime(QDate(2024, 1, 22), QTime(10, 0)), "BAT-12V7",
                              "Batteri 12 V 7 Ah til alarmsentral med lang beskrivelse som ikke får plass", "SN-1",
                              2.0, 349.5, "Byttet"}) >= 0);
        // An empty QVariant stores Null as the remark, unlike the empty text given as serial
        // number.
        QVERIFY(insert(line, {orderId, "T", QDateTime(QDate(2024, 1, 22), QTime(11, 0)), "ARB", "Arbeid tekniker", "",
                              1.5, 850.0, QVariant()}) >= 0);
    }
    void cleanup()
    {
        // The preview goes before the database it was printed from. Deleting a null pointer does
        // nothing, so this also suits a test that leaves no preview.
        delete frmVisSide::loaded();
        endProgramDb();
    }

    void sheetWithEveryFieldInPlace()
    {
        // The clock is set before printing because the foot carries the time of printing:
        // "23.01.24 08:05".
        ts->clock->current = QDateTime(QDate(2024, 1, 23), QTime(8, 5));
        SkrivArbeidsseddel(orderId);
        QVERIFY2(ts->messages->shown.isEmpty(), qPrintable(ts->messages->texts().join("\n")));
        frmVisSide* v = frmVisSide::loaded();
        QVERIFY(v && v->isVisible());
        const PreviewControl& d = *v->VSPrinter1;
        QCOMPARE(d.orientation(), PageOrientation::Landscape);
        QCOMPARE(d.pageCount(), 1);
        const int W = d.pageWidth();
        // Left edge of the invoicing block, 300 right of the middle and rounded to a whole number.
        // A width of 16001 would give 8000.5 + 300 = 8300.5, rounded to 8301.
        const int F = qRound(W / 2.0 + 300);

        // Looks up a text and checks its left edge, with a tolerance of 0.01 because positions are
        // floating-point numbers. When the text is missing or stands elsewhere, the log says
        // which, and an empty element is returned for the caller to compare.
        const auto at = [&](const QString& text, double x) {
            const auto f = findText(d, text);
            if (!f)
                qWarning() << "missing" << text;
            else if (qAbs(f->op.x - x) > 0.01)
                qWarning() << text << "at" << f->op.x << "not" << x;
            return f && qAbs(f->op.x - x) < 0.01 ? f->op : PageOp{};
        };
        const PageOp anlegg = at("Anleggs Data", 1000);
        const PageOp faktura = at("Fakturerings Data", F);
        QCOMPARE(anlegg.y, faktura.y);
        QCOMPARE(anlegg.font, (PageFont{"Arial", 12, true}));

        const PageOp navn = at("Bjørnstad Gård", 1900);
        // Label and value are drawn as separate elements, labels at 1000 and values at 1900; the
        // same y shows that they share a line.
        QCOMPARE(at("Navn: ", 1000).y, navn.y);
        QCOMPARE(navn.font, (PageFont{"Arial", 9, false}));
        // The address starts exactly where the line with the name ends, with no gap between.
        QVERIFY(qAbs(at("Storgata 5", 1900).y - navn.y2) < 0.01);
        QCOMPARE(at("7030  TRONDHEIM", 1900).y, at("PostSted:", 1000).y);
        QCOMPARE(at("Per Vaktmester", 1900).y, at("Kontakt", 1000).y);
        QCOMPARE(at("22 33 44 55", 1900).y, at("Tlf: ", 1000).y);

        // The invoicing block stands level with the site block, its address lines under each other.
        const PageOp nr = at("10020  Bjørnstad Eiendom AS", F + 900);
        QCOMPARE(nr.y, navn.y);
        QCOMPARE(at("Nr./Navn", F).y, nr.y);
        const PageOp adr1 = at("Postboks 12 Sentrum", F + 900);
        const PageOp adr2 = at("Kirkegata 5", F + 900);
        QVERIFY(qAbs(adr2.y - adr1.y - adr1.height()) < 0.01);
        QCOMPARE(at("0155  OSLO", F + 900).y, at("Post", F).y);
        QCOMPARE(at("Lise Regnskap", F + 900).y, at("Kontakt ", F).y);

        // The rules under the headings.
        QList<PageOp> lines;
        for (const PageOp& op : d.page(1).ops)
            if (op.kind == PageOp::Kind::Line)
                lines << op;
        // Guards the indexed access below. The rules come in drawing order: under the site
        // heading, under the invoicing heading, then under the material heading.
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines.at(0).x, 1000.0);
        // The left rule stops 600 short of the invoicing block, so the two rules do not meet.
        QCOMPARE(lines.at(0).x2, F - 600.0);
        QCOMPARE(lines.at(1).x, double(F));
        QCOMPARE(lines.at(1).x2, W - 1000.0);
        QCOMPARE(lines.at(0).y, anlegg.y2);
        // The text of the block starts 100 below the rule.
        QCOMPARE(navn.y, anlegg.y2 + 100);

        const PageOp heading = at(QStringLiteral("Oppdrag nr: %1").arg(orderId), 1000);
        QCOMPARE(heading.font, (PageFont{"Arial", 12, true, false, true}));
        // The order heading has to clear the invoicing block as well, whose last line is the
        // contact.
        QVERIFY(heading.y > at("Lise Regnskap", F + 900).y);

        // The time of registration is printed to the second, while the planned date in the next
        // check stands without a time.
        QCOMPARE(at("15.01.2024 09:30:00   Av: Kari Kontor", 2700).y, at("Registrert", 1000).y);
        QCOMPARE(at("22.01.2024", 2700).y, at("Utføres: ", 1000).y);
        QCOMPARE(at("Ola Tekniker", 2700).y, at("Tekniker", 1000).y);
        QCOMPARE(at("Service", 2700).y, at("Oppdrag", 1000).y);
        // The description wraps at the 2700 margin.
        const auto desc = findText(d, "Årlig kontroll", true);
        QVERIFY(desc);
        QCOMPARE(desc->op.x, 2700.0);
        QCOMPARE(desc->op.y, at("Beskrivelse", 1000).y);
        bool wrapped = false;
        // The second line of the description must stand one line height below the first and at the
        // same left edge, not back at the label.
        for (const PageOp& op : d.page(1).ops)
            if (op.kind == PageOp::Kind::Text && qAbs(op.y - desc->op.y - desc->op.height()) < 0.01 && op.x == 2700)
                wrapped = true;
        QVERIFY(wrapped);
        QCOMPARE(at("Ikke tilgang til kjeller.", 2700).y, at("Teknikers kommentar:", 1000).y);

        // Material heading and lines.
        const PageOp dato = at("Dato", 1000);
        QCOMPARE(dato.font, (PageFont{"Arial", 8, true}));
        QCOMPARE(at("VareNr", 1900).y, dato.y);
        QCOMPARE(at("Serienummer", 7500).y, dato.y);
        QCOMPARE(at("Merknad", 11200).y, dato.y);
        // Quantity and price are right-aligned, so their right edge x2 is checked instead of x,
        // both here and in the rows.
        QVERIFY(qAbs(findText(d, "Antall")->op.x2 - 9800) < 0.01);
        QVERIFY(qAbs(findText(d, "Pris")->op.x2 - 11000) < 0.01);
        QCOMPARE(lines.at(2).y, dato.y2);
        QCOMPARE(lines.at(2).x2, W - 1000.0);
        // The exact count also shows that no rules are drawn between the material rows: three
        // under headings and two for head and foot.
        QCOMPARE(lines.size(), 5);  // and the rules of the page head and foot

        const auto batteri = findText(d, "Batteri 12 V 7 Ah", true);
        QVERIFY(batteri);
        QVERIFY(batteri->op.text.endsWith(".."));
        QCOMPARE(batteri->op.x, 4000.0);
        // The column runs from 4000 to 7500, where the serial number starts. The text may use 98 %
        // of it: 3500 * 0.98 = 3430, so it ends at 7430 at the latest.
        QVERIFY(batteri->op.x2 <= 4000 + 3500 * 0.98);
        QCOMPARE(batteri->op.font, (PageFont{"Arial", 8, false}));
        const double row1 = batteri->op.y;
        // The first row begins right at the rule under the heading.
        QCOMPARE(row1, dato.y2);
        QCOMPARE(at("BAT-12V7", 1900).y, row1);
        // The decimal sign is a comma and trailing zeros are left out: 349.5 prints as "349,5" and
        // the quantity 2.0 as "2".
        QVERIFY(qAbs(findText(d, "349,5")->op.x2 - 11000) < 0.01);
        QVERIFY(qAbs(findText(d, "2")->op.x2 - 9800) < 0.01);
        QCOMPARE(at("Byttet", 11200).y, row1);
        // The service line ('T') prints like a material line; its Null remark leaves the column empty.
        const PageOp arbeid = at("Arbeid tekniker", 4000);
        // The second row follows one line height below the first.
        QVERIFY(qAbs(arbeid.y - row1 - batteri->op.height()) < 0.01);
        QVERIFY(qAbs(findText(d, "1,5")->op.x2 - 9800) < 0.01);
        // The first match is the planned date of the order, at 2700 and drawn before the lines.
        // That is why the dates of the rows need the search by position below.
        QCOMPARE(findText(d, "22.01.2024")->op.x, 2700.0);
        // Each line's own date at the start of its own row, not only the order's date of the same text.
        const auto standsAt = [&](const QString& text, double x, double y) {
            for (const PageOp& op : d.page(1).ops)
                if (op.kind == PageOp::Kind::Text && op.text == text && qAbs(op.x - x) < 0.01 && qAbs(op.y - y) < 0.01)
                    return true;
            return false;
        };
        QVERIFY(standsAt("22.01.2024", 1000, row1));
        QVERIFY(standsAt("22.01.2024", 1000, arbeid.y));
        int onRow2 = 0;
        // Counts texts at or to the right of the remark column on the second row.
        for (const PageOp& op : d.page(1).ops)
            if (op.kind == PageOp::Kind::Text && op.y == arbeid.y && op.x >= 11200)
                ++onRow2;
        QCOMPARE(onRow2, 0);

        // Head and foot.
        QCOMPARE(findText(d, QStringLiteral("Oppdrag: %1").arg(orderId))->op.font,
                 (PageFont{"Times New Roman", 14, true}));
        QVERIFY(findText(d, "Side 1 av 1"));
        QVERIFY(findText(d, "23.01.24 08:05, Ola Tekniker"));
    }

    // A line's unit price prints as it is billed.
    void pricePrintsAsBilled_data()
    {
        QTest::addColumn<double>("pris");
        QTest::addColumn<QString>("tekst");
        // As a binary number 2.675 is slightly less than it looks, and rounding that value
        // directly would give 2,67. The sheet must round the decimal figure up.
        QTest::newRow("2,675") << 2.675 << "2,68";
        // Rounds to 1.00, and the empty decimals are dropped with the comma.
        QTest::newRow("just below a half cent") << 1.0049 << "1";
        QTest::newRow("two decimals") << 349.5 << "349,5";
    }

    void pricePrintsAsBilled()
    {
        QFETCH(double, pris);
        QFETCH(QString, tekst);
        // Changes one of the two lines before the sheet is drawn; the other keeps its price of
        // 850.
        QVERIFY(!db().exec(QStringLiteral("UPDATE ServiceMateriell SET Pris = ? WHERE VareNr = 'BAT-12V7'"), {pris}));
        SkrivArbeidsseddel(orderId);
        QVERIFY(ts->messages->shown.isEmpty());
        const PreviewControl& d = *frmVisSide::loaded()->VSPrinter1;
        const auto celle = findText(d, tekst);
        QVERIFY2(celle, qPrintable(tekst));
        // The right edge shows that the text found is the price and not the same figure in another
        // column.
        QVERIFY(qAbs(celle->op.x2 - 11000) < 0.01);
    }

    void orderWithoutErpCustomerOrLines()
    {
        // Customer 0 and no material lines. The technician is real, as drawing fails without one.
        const int bare = addOrder(0, technicianId);
        SkrivArbeidsseddel(bare);
        QVERIFY(ts->messages->shown.isEmpty());
        const PreviewControl& d = *frmVisSide::loaded()->VSPrinter1;
        QVERIFY(findText(d, "Fakturerings Data"));
        // The heading of the invoicing block stays, but not even its labels are printed.
        QVERIFY(!findText(d, "Nr./Navn"));
        // Two line breaks after the site block's last line.
        const PageOp tlf = findText(d, "22 33 44 55")->op;
        const PageOp heading = findText(d, QStringLiteral("Oppdrag nr: %1").arg(bare))->op;
        // With a phone line ending at 3000 and 200 high, the heading would stand at 3400. Nothing
        // in the empty invoicing block may push it further down.
        QVERIFY(qAbs(heading.y - (tlf.y2 + 2 * tlf.height())) < 0.01);
        // The material heading and its rule, nothing under them.
        const PageOp dato = findText(d, "Dato")->op;
        // Text below the material heading is allowed only in the lowest 1440 of the page, where
        // the foot stands.
        for (const PageOp& op : d.page(1).ops)
            if (op.kind == PageOp::Kind::Text)
                QVERIFY2(op.y <= dato.y || op.y > d.pageHeight() - 1440, qPrintable(op.text));
    }

    void withTheErpSystemOffline()
    {
        // The order still has its ERP customer; only the connection is gone. The sheet then looks
        // as for an order without one, with no message, and the site data from the program's own
        // database still print.
        app().ErpConnection.reset();
        SkrivArbeidsseddel(orderId);
        QVERIFY(ts->messages->shown.isEmpty());
        const PreviewControl& d = *frmVisSide::loaded()->VSPrinter1;
        QVERIFY(findText(d, "Fakturerings Data"));
        QVERIFY(!findText(d, "Nr./Navn"));
        QVERIFY(findText(d, "Bjørnstad Gård"));
    }

    void missingOrderTouchesNoPreview()
    {
        SkrivArbeidsseddel(0);
        // The order is looked up before a preview window is made, so the message is all the user
        // gets.
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Fant ikke Oppdrag nr: 0")});
        QCOMPARE(ts->messages->shown.first().buttons, MsgButtons::Ok);
        QCOMPARE(frmVisSide::loaded(), nullptr);
    }

    void failureWhileDrawingClosesThePreview()
    {
        // A preview with an earlier printout is open.
        SkrivArbeidsseddel(orderId);
        // A guarded pointer, as the window is expected to be destroyed during this test.
        QPointer<frmVisSide> earlier = frmVisSide::loaded();
        QVERIFY(earlier);
        // The order itself exists, so printing gets past the first check and fails only when the
        // technician is looked up.
        const int noTechnician = addOrder(erp::CustAasen, 9999);
        SkrivArbeidsseddel(noTechnician);
        QCOMPARE(ts->messages->texts(),
                 QStringList{QStringLiteral("Det oppstod feil i utskriften av Oppdrag nr: %1\r\nFeil nr: 3021\r\n"
                                            "Fant ikke tekniker nr: 9999\r\nSkrivArbeidsseddel\r\n\r\n"
                                            "Vennligst rapporter dette til Systemansvarlig")
                                 .arg(noTechnician)});
        // The preview no longer counts as loaded as soon as printing returns. The window object
        // may go later, when the event loop runs, and is therefore waited for.
        QCOMPARE(frmVisSide::loaded(), nullptr);
        QTRY_VERIFY(earlier.isNull());
    }

    void logoReadOncePerPreviewWindow()
    {
        QImage logo(80, 30, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        const QString png = QDir(ts->dir.path()).filePath(QStringLiteral("logo.png"));
        QVERIFY(logo.save(png));
        QVERIFY(LagreFilIBasen(png, QStringLiteral("logo.png"), QStringLiteral("Logo2"), db(), false) > 0);
        // Reads the loaded preview anew at each call, so it also follows the change to a new
        // window below.
        const auto pictures = [] {
            QList<PageOp> r;
            for (const PageOp& op : frmVisSide::loaded()->VSPrinter1->page(1).ops)
                if (op.kind == PageOp::Kind::Picture)
                    r << op;
            return r;
        };

        SkrivArbeidsseddel(orderId);
        QCOMPARE(pictures().size(), 1);
        const PageOp head = pictures().first();
        QCOMPARE(head.x, 1000.0);
        // The logo stands on its lower edge. The bottom is at 1540 and the height is 30 pixels *
        // 15 = 450, which puts the top at 1090.
        QCOMPARE(head.y2, 1440.0 + 100);
        QCOMPARE(head.height(), 30.0 * 15);
        QCOMPARE(head.picture().pixel(1, 1), QColor(Qt::darkBlue).rgb());

        // Gone from the database: the open preview still holds it; a new preview has none.
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM FilData")));
        SkrivArbeidsseddel(orderId);
        QCOMPARE(pictures().size(), 1);
        // Closing ends what the window kept. The next printout makes a new preview, which looks in
        // the database and finds nothing, yet the head is still printed.
        frmVisSide::loaded()->close();
        SkrivArbeidsseddel(orderId);
        QCOMPARE(pictures().size(), 0);
        QVERIFY(findText(*frmVisSide::loaded()->VSPrinter1, QStringLiteral("Oppdrag: %1").arg(orderId)));
    }

    void pdfOfTheSheet()
    {
        SkrivArbeidsseddel(orderId);
        frmVisSide* v = frmVisSide::loaded();
        // The engine name in the file name keeps the results of runs on different database engines
        // apart.
        const QString pdf = QDir(testOutputDir()).filePath(QStringLiteral("arbeidsseddel-%1.pdf").arg(testEngineName()));
        // The file name has to be queued before the click, because the button asks for it at once.
        ts->files->answers.enqueue(pdf);
        v->Command1->click();
        QVERIFY(ts->messages->shown.isEmpty());
        QProcess p;
        // Needs the pdftotext program on the search path; if it cannot be started, the wait below
        // fails. The last argument sends the text to standard output instead of a file.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // On failure the whole extracted text is shown, which tells an empty PDF from one with
        // other contents.
        QVERIFY2(text.contains(QStringLiteral("Oppdrag: %1").arg(orderId)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Bjørnstad Gård")));
        QVERIFY(text.contains(QStringLiteral("Utføres:")));
        QVERIFY(text.contains(QStringLiteral("Side 1 av 1")));
    }
};

QTEST_MAIN(TstArbeidsseddel)
#include "tst_arbeidsseddel.moc"
