// The costs window's routines without a screen: the stock location of an order's technician, the
// search pattern, the ERP item and service searches, and the rows a pick stores.

#include "core/db/Db.h"
#include "support/OrderSeed.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "support/ErpFixture.h"
#include "support/ProgramFixture.h"
#include "technician/Kostnader.h"

#include <QTest>

using namespace vyra;
using namespace vyra::test;

// QtTest runs init before and cleanup after every data row, so a line, order or stock value
// written by one row cannot reach the next. A slot ending in _data fills the table that the slot
// of the same name reads with QFETCH.
class TstKostnader : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;

    // Flattens each hit to itemId/serial/available/price/recId, so that one list comparison checks
    // the count, the order and the fields together. Hit 7002 with serial SN-001 becomes
    // "1210/SN-001/1/349.75/7002". A null available is written as "-", which keeps "has no stock
    // figure" apart from a stock of 0.
    static QStringList treffTekst(const QList<VareTreff>& treff)
    {
        QStringList r;
        for (const VareTreff& t : treff)
            r << QStringLiteral("%1/%2/%3/%4/%5")
                     .arg(t.itemId, t.serial, t.available.isNull() ? QStringLiteral("-") : t.available.toString(),
                          QString::number(t.price.toDouble()))
                     .arg(t.recId);
        return r;
    }

private slots:
    void init()
    {
        // startOrderTest returns an error text that is empty on success. A failed check here makes
        // QtTest skip the test function, so nothing runs against a half-made database.
        const QString feil = startOrderTest(ts, pdb, s);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
    }
    void cleanup()
    {
        endProgramDb();
    }

    void lagerNummer_data()
    {
        QTest::addColumn<QVariant>("lager");
        QTest::addColumn<int>("nr");
        QTest::newRow("tall") << QVariant(QStringLiteral("23")) << 23;
        QTest::newRow("blank foran") << QVariant(QStringLiteral("  23")) << 23;
        // The number at the start counts and the text after it is dropped, while a letter in
        // front, as in "B23", leaves no number and gives 0.
        QTest::newRow("bokstaver etter") << QVariant(QStringLiteral("23B bil")) << 23;
        QTest::newRow("bokstav foran") << QVariant(QStringLiteral("B23")) << 0;
        QTest::newRow("tom") << QVariant(QString()) << 0;
        QTest::newRow("null") << QVariant() << 0;
        // A null of type QString, unlike the row above, whose QVariant has no type at all. Both
        // must give 0.
        QTest::newRow("null-tekst") << QVariant(QMetaType(QMetaType::QString)) << 0;
        // A real "0" gives the same answer as no number, so a caller cannot tell the two apart
        // from the result.
        QTest::newRow("null som tall") << QVariant(QStringLiteral("0")) << 0;
        QTest::newRow("under halv") << QVariant(QStringLiteral("12.4")) << 12;
        // Decimals are rounded, not cut: 12.4 gives 12 and 12.6 gives 13.
        QTest::newRow("over halv") << QVariant(QStringLiteral("12.6")) << 13;
    }
    void lagerNummer()
    {
        QFETCH(QVariant, lager);
        QFETCH(int, nr);
        // The namespace is needed because the slot of the same name hides the free function inside
        // the class.
        QCOMPARE(vyra::lagerNummer(lager), nr);
    }

    // The location of the order's agreed technician, read on the engine under test.
    void bilLager_data()
    {
        QTest::addColumn<QVariant>("lager");
        QTest::addColumn<bool>("medTekniker");
        QTest::addColumn<bool>("funnet");
        QTest::addColumn<bool>("definert");
        QTest::addColumn<int>("nr");
        QTest::newRow("bil 23") << QVariant(QStringLiteral("23")) << true << true << true << 23;
        QTest::newRow("bil 23 med tekst") << QVariant(QStringLiteral("23 Ola")) << true << true << true << 23;
        // Null, empty, text without a number and "0" share one outcome: the technician is found,
        // the location is not defined, and kHovedLager is used in its place.
        QTest::newRow("null") << QVariant() << true << true << false << kHovedLager;
        QTest::newRow("tom") << QVariant(QString(QLatin1String(""))) << true << true << false << kHovedLager;
        QTest::newRow("uten tall") << QVariant(QStringLiteral("Bil")) << true << true << false << kHovedLager;
        QTest::newRow("null som tall") << QVariant(QStringLiteral("0")) << true << true << false << kHovedLager;
        // Without an agreed technician the number is 0 and not kHovedLager, even though the person
        // still has location 23. Callers must therefore look at funnet before using lagerNr.
        QTest::newRow("uten tekniker") << QVariant(QStringLiteral("23")) << false << false << false << 0;
    }
    void bilLager()
    {
        QFETCH(QVariant, lager);
        QFETCH(bool, medTekniker);
        QFETCH(bool, funnet);
        QFETCH(bool, definert);
        QFETCH(int, nr);
        // The null row holds a QVariant without a type, so it is replaced by a null string before
        // it is bound to the text column.
        QVERIFY(!db().exec(QStringLiteral("update Person set Lager = ? where ID = ?"),
                           {lager.isValid() ? lager : QVariant(QMetaType(QMetaType::QString)), s.tekniker}));
        // An AvtaltTeknikerID of 0 stands for an order without a technician.
        const int ordre = addOrder(db(), s, {{"AvtaltTeknikerID", medTekniker ? s.tekniker : 0}});
        DbError e;
        const BilLager b = hentBilLager(db(), ordre, &e);
        // The error is checked before the values, so a failed read is reported as such and not as
        // a wrong location.
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(b.funnet, funnet);
        QCOMPARE(b.definert, definert);
        QCOMPARE(b.lagerNr, nr);
    }

    void monster_data()
    {
        QTest::addColumn<QString>("hva");
        QTest::addColumn<QString>("mønster");
        QTest::newRow("begynner med") << "12" << "12%";
        // Each star becomes a percent sign, and one more is added at the end unless the text
        // already ends with one: "*kabel" becomes "%kabel%", but "kabel%" stays as it is.
        QTest::newRow("stjerne foran") << "*kabel" << "%kabel%";
        QTest::newRow("stjerne inni") << "ka*el" << "ka%el%";
        QTest::newRow("slutter med prosent") << "kabel%" << "kabel%";
        // The apostrophe is not doubled; the pattern is the plain value, not a piece of SQL text.
        QTest::newRow("apostrof") << "O'Brien" << "O'Brien%";
        // Blanks are kept at both ends, so " 12 " looks for something other than "12".
        QTest::newRow("blanke beholdes") << " 12 " << " 12 %";
    }
    void monster()
    {
        QFETCH(QString, hva);
        QFETCH(QString, mønster);
        QCOMPARE(søkeMønster(hva), mønster);
    }

    void varer_data()
    {
        QTest::addColumn<QString>("hva");
        QTest::addColumn<bool>("påNummer");
        QTest::addColumn<int>("lager");
        QTest::addColumn<bool>("medBeholdning");
        QTest::addColumn<QStringList>("treff");
        // 1250 has 0 at stock 23 and 2100 0.5: the boundary of "stock left".
        QTest::newRow("nummer 12 på bil 23")
            << "12" << true << 23 << true
            << QStringList{"1200//50/12.5/7001", "1210/SN-001/1/349.75/7002", "1210/SN-002/1/349.75/7002"};
        // Item 2100 is listed with 0.5 left, since anything above 0 counts as stock. The leading
        // star lets the word stand anywhere in the name.
        QTest::newRow("navn *kabel på bil 23")
            << "*kabel" << false << 23 << true << QStringList{"1200//50/12.5/7001", "2100//0.5/18/7004"};
        QTest::newRow("apostrof i navnet")
            << "detektor o'b" << false << 23 << true
            << QStringList{"1210/SN-001/1/349.75/7002", "1210/SN-002/1/349.75/7002"};
        // The same item and location as the row below, so the demand for stock alone decides
        // whether the 0 is listed.
        QTest::newRow("tomt lager uten krav om beholdning") << "1250" << true << 23 << false << QStringList{"1250//0/990/7003"};
        QTest::newRow("tomt lager med krav om beholdning") << "1250" << true << 23 << true << QStringList{};
        // A lone star becomes "%", which matches every item number. Without the demand for stock
        // both the negative -2 and the 0 are listed, and with it, in the next row, neither is.
        QTest::newRow("hovedlager lister alt") << "*" << true << 11 << false
                                               << QStringList{"1200//-2/12.5/7001", "3000//0/210/7005"};
        QTest::newRow("hovedlager med krav om beholdning") << "*" << true << 11 << true << QStringList{};
        // The quantity belongs to the location: item 1200 shows 9 here and 50 at location 23.
        QTest::newRow("annet lager") << "12" << true << 7 << true << QStringList{"1200//9/12.5/7001"};
        // Location 0, which lagerNummer gives for text without a number, finds nothing even when
        // stock is not demanded.
        QTest::newRow("lager 0") << "12" << true << 0 << false << QStringList{};
        QTest::newRow("ingen treff") << "99" << true << 23 << true << QStringList{};
    }
    void varer()
    {
        QFETCH(QString, hva);
        QFETCH(bool, påNummer);
        QFETCH(int, lager);
        QFETCH(bool, medBeholdning);
        QFETCH(QStringList, treff);
        DbError e;
        // The text passes through søkeMønster first, so the rows hold what a user types. The
        // search runs on the ERP connection, not on db().
        const QList<VareTreff> r = finnVarer(*app().ErpConnection, søkeMønster(hva), påNummer, lager, medBeholdning, &e);
        // Several rows expect no hits; this check keeps a failed query from passing as an empty
        // result.
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(treffTekst(r), treff);
    }

    void tjenester_data()
    {
        QTest::addColumn<QString>("hva");
        QTest::addColumn<bool>("påNummer");
        QTest::addColumn<QStringList>("treff");
        // The hits come in item number order, not record order: 7103 stands before 7102 because
        // TJ-200 comes before TJ-300. Services have no stock figure, hence the "-".
        QTest::newRow("nummer TJ") << "TJ" << true
                                   << QStringList{"TJ-100//-/850.5/7101", "TJ-200//-/6.25/7103", "TJ-300//-/1234.5/7102"};
        QTest::newRow("navn arbeid") << "arbeid" << false
                                     << QStringList{"TJ-100//-/850.5/7101", "TJ-300//-/1234.5/7102"};
        // The star is needed because the word is not at the start of the name; without one the
        // pattern is tied to the beginning.
        QTest::newRow("navn *natt") << "*natt" << false << QStringList{"TJ-300//-/1234.5/7102"};
        // 1200 is found by finnVarer but must not show up among the services.
        QTest::newRow("vare er ingen tjeneste") << "1200" << true << QStringList{};
    }
    void tjenester()
    {
        QFETCH(QString, hva);
        QFETCH(bool, påNummer);
        QFETCH(QStringList, treff);
        DbError e;
        const QList<VareTreff> r = finnTjenester(*app().ErpConnection, søkeMønster(hva), påNummer, &e);
        QVERIFY2(!e, qPrintable(e.text));
        QCOMPARE(treffTekst(r), treff);
    }

    void faktureres_data()
    {
        QTest::addColumn<QVariant>("type");
        QTest::addColumn<bool>("faktureres");
        QTest::newRow("fakturerbar") << QVariant(QStringLiteral("Service")) << true;
        QTest::newRow("intern") << QVariant(QStringLiteral("Intern")) << false;
        // Unknown, empty and null types all mean "not invoiced", and none of them may raise an
        // error.
        QTest::newRow("ukjent type") << QVariant(QStringLiteral("Ukjent")) << false;
        QTest::newRow("tom type") << QVariant(QString(QLatin1String(""))) << false;
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << false;
    }
    void faktureres()
    {
        QFETCH(QVariant, type);
        QFETCH(bool, faktureres);
        // A new order is added for the row, with only its type set apart from the seed.
        const int ordre = addOrder(db(), s, {{"OppdragsType", type}});
        DbError e;
        QCOMPARE(ordreFaktureres(db(), ordre, &e), faktureres);
        QVERIFY2(!e, qPrintable(e.text));
    }

    void linjeLagres()
    {
        NyLinje l;
        l.oppdragId = s.oppdrag;
        l.vare.recId = erp::TjNatt;
        l.vare.itemId = QStringLiteral("TJ-300");
        // The apostrophe has to come back unchanged when the line is read below.
        l.vare.itemName = QStringLiteral("Natt's arbeid");
        l.vare.price = 1234.5;
        l.antall = 1.5;
        // This flag is what the "T" in the Type column is checked against.
        l.tjeneste = true;
        l.faktureres = true;
        l.lagerNr = 23;
        const int id = opprettMateriellLinje(l);
        QVERIFY(id > 0);
        QSqlQuery q = db().query(QStringLiteral("select Type, Antall, Pris, Faktureres, LagerNr, Serienummer, VareNr, "
                                                "Beskrivelse, ProduktID, AxaptaVareID, OppdragsID, Dato, Merknad "
                                                "from ServiceMateriell where ID = ?"),
                                 {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("T"));
        QCOMPARE(q.value(1).toDouble(), 1.5);
        QCOMPARE(q.value(2).toDouble(), 1234.5);
        QCOMPARE(q.value(3).toInt(), 1);
        // The location is a number in NyLinje but is compared as text once stored.
        QCOMPARE(q.value(4).toString(), QStringLiteral("23"));
        QCOMPARE(q.value(5).toString(), QString());
        // l.vare.serial was never set, and it must be stored as an empty string. The line above
        // cannot show that, since toString gives an empty string for null as well.
        QVERIFY(!q.value(5).isNull());
        QCOMPARE(q.value(6).toString(), QStringLiteral("TJ-300"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("Natt's arbeid"));
        // The ERP record id goes into both ProduktID and AxaptaVareID.
        QCOMPARE(q.value(8).toInt(), erp::TjNatt);
        QCOMPARE(q.value(9).toInt(), erp::TjNatt);
        QCOMPARE(q.value(10).toInt(), s.oppdrag);
        // NyLinje is given no date here, yet the stored line must have one.
        QVERIFY(dbDateTime(q.value(11)).isValid());
        // A new line has no comment, and that is stored as null, not as an empty string.
        QVERIFY(q.value(12).isNull());
    }

    void leveranseLagres_data()
    {
        QTest::addColumn<double>("antall");
        QTest::addColumn<int>("lagret");
        // The quantity of a delivery is cut to a whole number, so 1.9 is stored as 1, where
        // lagerNummer would round up. The 1.5 of a material line above keeps its fraction.
        QTest::newRow("brøk kuttes") << 1.9 << 1;
        QTest::newRow("helt tall") << 3.0 << 3;
        // A quantity of 0 is accepted and still creates a row.
        QTest::newRow("null") << 0.0 << 0;
    }
    void leveranseLagres()
    {
        QFETCH(double, antall);
        QFETCH(int, lagret);
        NyLeveranse l;
        l.anleggId = s.anlegg;
        // The installer and the technician are separate ids: this one ends up in InstallatørID and
        // teknikerId in InstallertAvID.
        l.installatørId = 5;
        l.teknikerId = s.tekniker;
        l.installert = QDateTime(QDate(2024, 3, 26), QTime(14, 30));
        l.vare.recId = erp::ItemBatteri;
        l.vare.itemId = QStringLiteral("3000");
        l.vare.itemName = QStringLiteral("Batteri 12V");
        l.vare.serial = QStringLiteral("SN-9");
        l.vare.price = 210.0;
        l.antall = antall;
        l.opprettetAv = QStringLiteral("Ola O'Kontor");
        const int id = opprettLeveranse(l);
        QVERIFY(id > 0);
        QSqlQuery q = db().query(QStringLiteral("select Antall, InstallertDato, InstallatørID, InstallertAvID, "
                                                "Opprettet_AV, AnleggsID, ProduktID, AxaptaVareID, VareNr, Beskrivelse, "
                                                "SerieNummer, Pris, Slettet, Opprettet from Leveranse where ID = ?"),
                                 {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), lagret);
        // The time of day is stored along with the date.
        QCOMPARE(dbDateTime(q.value(1)), QDateTime(QDate(2024, 3, 26), QTime(14, 30)));
        QCOMPARE(q.value(2).toInt(), 5);
        QCOMPARE(q.value(3).toInt(), s.tekniker);
        QCOMPARE(q.value(4).toString(), QStringLiteral("Ola O'Kontor"));
        QCOMPARE(q.value(5).toInt(), s.anlegg);
        QCOMPARE(q.value(6).toInt(), erp::ItemBatteri);
        QCOMPARE(q.value(7).toInt(), erp::ItemBatteri);
        QCOMPARE(q.value(8).toString(), QStringLiteral("3000"));
        QCOMPARE(q.value(9).toString(), QStringLiteral("Batteri 12V"));
        QCOMPARE(q.value(10).toString(), QStringLiteral("SN-9"));
        QCOMPARE(q.value(11).toDouble(), 210.0);
        QCOMPARE(q.value(12).toInt(), 0);
        // The time of creation is not set in l, but the row must have a valid one.
        QVERIFY(dbDateTime(q.value(13)).isValid());
    }

    void antall_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("antall");
        QTest::newRow("komma") << "1,5" << true << 1.5;
        QTest::newRow("helt") << "2" << true << 2.0;
        QTest::newRow("null") << "0" << true << 0.0;
        // A comma with digits on just one side is a number, but a comma alone is not.
        QTest::newRow("komma først") << ",5" << true << 0.5;
        QTest::newRow("bare komma") << "," << false << 0.0;
        QTest::newRow("to komma") << "1,,2" << false << 0.0;
        QTest::newRow("to desimalskilletegn") << "1,2,3" << false << 0.0;
    }
    void antall()
    {
        QFETCH(QString, tekst);
        QFETCH(bool, ok);
        QFETCH(double, antall);
        // No row expects -1, so a routine that reports success without writing the value is
        // caught.
        double v = -1;
        QCOMPARE(antallFraTekst(tekst, &v), ok);
        // The value is compared only for accepted text; nothing is demanded of it after a refusal.
        if (ok)
            QCOMPARE(v, antall);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it; without
// that the Q_OBJECT members have no definitions.
QTEST_MAIN(TstKostnader)
#include "tst_kostnader.moc"
