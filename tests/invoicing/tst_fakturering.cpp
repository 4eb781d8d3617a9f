// The invoicing run without its window: the list of orders to invoice with their ERP customers,
// the batch file byte for byte, the values of its fields, which orders a batch takes, and a batch
// that fails at any step leaving counters, files and marks agreeing.

#include "core/db/Db.h"
#include "support/FakturaSeed.h"
#include "support/StatementSeam.h"
#include "support/ProgramFixture.h"

#include "core/AppState.h"
#include "core/Penger.h"
#include "invoicing/FakturaRapport.h"
#include "invoicing/Fakturering.h"
#include "invoicing/FaktureringsListe.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <QSqlQuery>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

class TstFakturering : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    int kunde = 0;
    int anlegg = 0;

    // The customer and site of the batch cases: a ";" in the address, a post code with a place.
    void nyKunde()
    {
        db().exec("INSERT INTO Kunde (Navn, Adresse, PostNummer) VALUES ('Åsen & Sønn', 'Ørneveien 3; bakgården', '7030')");
        kunde = db().scalar("SELECT max(ID) FROM Kunde").toInt();
        db().exec("INSERT INTO Anlegg (KundeID, Betegnelse) VALUES (?, 'Lager')", {kunde});
        anlegg = db().scalar("SELECT max(ID) FROM Anlegg").toInt();
    }

    // Order A with three lines and order B with one, as the ERP import's reference case.
    QList<int> toOrdre()
    {
        nyKunde();
        const int a = godkjentOppdrag(db(), s,
                                      {{"AnleggsID", anlegg},
                                       {"Utført", QDateTime(QDate(2010, 3, 5), QTime(14, 30))},
                                       {"FAtt", "Lise Regnskap"},
                                       {"TeknikerKommentar", "Byttet batteri\r\nTestet sentral"},
                                       {"Selger", "AB"},
                                       {"SalgsAnsvarlig", "S1"}});
        varelinje(db(), a, "BAT-12V7", "Batteri 12V", 2, 349.75, 1, "11", "SN-1");
        varelinje(db(), a, "ARB", "Arbeid; time", 1.5, 12.5, 1, "4");
        varelinje(db(), a, "KJØR", "Kjøring", 1, -12.5, 1, "4");
        const int b = godkjentOppdrag(db(), s,
                                      {{"AnleggsID", anlegg}, {"Utført", QVariant()}, {"FAtt", QVariant()},
                                       {"TeknikerKommentar", QVariant()}, {"AxaptaKunde", 5001}});
        varelinje(db(), b, "RAB", "Rabatt", 1, 250, 0, "0");
        return {a, b};
    }

    // No order in the folder and the firm's counters as seeded: nothing of a failed batch is left.
    void ingentingEndret(int batch, int linje, const QList<int>& merket = {})
    {
        QCOMPARE(filerIMappe(), QStringList());
        QCOMPARE(tellere(db()).mid(0, 2), (QList<int>{batch, linje}));
        QCOMPARE(fakturerte(db()), merket);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)); }

    void init()
    {
        const QString feil = startFakturaTest(ts, pdb, s, 0, 57);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
    }

    void cleanup()
    {
        endProgramDb();
    }

    void waitingOrdersWithTheirErpCustomers_data()
    {
        QTest::addColumn<int>("kunder");     // approved orders, each of its own ERP customer
        QTest::addColumn<bool>("ukjent");    // the last customer is missing in the ERP system
        QTest::addColumn<QString>("feil");   // "program": the program database fails; "erp": the ERP read breaks off
        QTest::newRow("a customer unknown to the ERP system") << 3 << true << "";
        QTest::newRow("exactly one chunk") << kErpKunderPerSpørring << false << "";
        QTest::newRow("one into the second chunk") << kErpKunderPerSpørring + 1 << false << "";
        QTest::newRow("program database fails") << 2 << false << "program";
        QTest::newRow("ERP read breaks off after its first rows") << 3 << false << "erp";
    }

    void waitingOrdersWithTheirErpCustomers()
    {
        QFETCH(int, kunder);
        QFETCH(bool, ukjent);
        QFETCH(QString, feil);
        Db& erp = *app().ErpConnection;
        const int første = 600001;
        // One statement each, so that a thousand rows cost little on either engine.
        const QString tall = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ")
                                 .arg(kunder - 1);
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID, OppdragsType, Godkjent, "
                                          "GodkjentAv, AxaptaKunde) ")
                           + tall
                           + QStringLiteral("SELECT %1, %2, 'Service', 1, %2, %3 + i FROM n").arg(s.anlegg).arg(s.tekniker).arg(første)));
        QVERIFY(!db().exec(QStringLiteral("UPDATE Oppdrag SET GodkjentDato = ?, Utført = ? WHERE AxaptaKunde >= ?"),
                           {QDateTime(QDate(2024, 3, 22), QTime(8, 0)), QDateTime(QDate(2024, 3, 21), QTime(9, 0)), første}));
        QVERIFY(!erp.exec(QStringLiteral("INSERT INTO custtable (recid, accountnum, name, dataareaid) ") + tall
                          + QStringLiteral("SELECT %1 + i, 'K' || i, 'Kunde ' || i, 'JWF' FROM n WHERE i < %2")
                                .arg(første)
                                .arg(ukjent ? kunder - 1 : kunder)));
        QList<int> ordre;
        QSqlQuery q = db().query(QStringLiteral("SELECT ID FROM Oppdrag WHERE AxaptaKunde >= ? ORDER BY ID"), {første});
        while (q.next())
            ordre << q.value(0).toInt();
        QCOMPARE(ordre.size(), kunder);
        if (feil == "program")
            QVERIFY(!db().exec(QStringLiteral("ALTER TABLE ServiceMateriell RENAME TO ServiceMateriellBorte")));
        if (feil == "erp")
            // The last customer's row cannot be computed: the rows before it are read, then the read fails.
            QVERIFY(!erp.execBatch(QStringLiteral(
                "ALTER TABLE custtable RENAME TO custtable_ekte;\n"
                "CREATE VIEW custtable AS SELECT recid, accountnum, CASE WHEN recid = %1 "
                "THEN abs(recid - recid - 9223372036854775807 - 1) ELSE name END AS name, dataareaid FROM custtable_ekte")
                                          .arg(første + kunder - 1)));

        const FaktureringsListe liste = ventendeOppdrag(db(), erp, FaktureringsFilter{});
        if (!feil.isEmpty()) {
            QVERIFY(liste.feil.failed());
            QVERIFY(!liste.feil.text.isEmpty());
            QVERIFY(liste.sql.contains(feil == "erp" ? QStringLiteral("custtable") : QStringLiteral("ServiceMateriell")));
            QCOMPARE(liste.rader.size(), 0);
            return;
        }
        QVERIFY2(!liste.feil.failed(), qPrintable(liste.feil.text));
        QCOMPARE(liste.kolonner.size(), 13);
        QCOMPARE(liste.kolonner.at(0), QStringLiteral("ONr."));
        QCOMPARE(liste.rader.size(), kunder);
        for (int i = 0; i < kunder; ++i) {
            const QStringList& rad = liste.rader.at(i);
            QCOMPARE(rad.size(), 13);
            QCOMPARE(rad.at(0), QString::number(ordre.at(i)));
            QCOMPARE(rad.at(2), QStringLiteral("0"));  // no lines
            const bool kjent = !(ukjent && i == kunder - 1);
            // A customer the ERP system does not know keeps its record ID and gets no account.
            QCOMPARE(rad.at(7), kjent ? QStringLiteral("Kunde %1").arg(i) : QString::number(første + i));
            QCOMPARE(rad.at(12), kjent ? QStringLiteral("K%1").arg(i) : QString());
        }
    }

    // Orders without a done date come first, then by done date and number, alike on both engines:
    // the batch writes the orders in the list's order.
    void listOrderOfOrdersWithoutADoneDate()
    {
        const int sent = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 21), QTime(9, 0))}});
        const int uten = godkjentOppdrag(db(), s, {{"Utført", QVariant()}});
        const int tidlig = godkjentOppdrag(db(), s, {{"Utført", QDateTime(QDate(2024, 3, 20), QTime(9, 0))}});
        const int utenTo = godkjentOppdrag(db(), s, {{"Utført", QVariant()}});
        const FaktureringsListe liste = ventendeOppdrag(db(), *app().ErpConnection, FaktureringsFilter{});
        QVERIFY2(!liste.feil.failed(), qPrintable(liste.feil.text));
        const QStringList mine{QString::number(sent), QString::number(uten), QString::number(tidlig),
                               QString::number(utenTo)};
        QStringList rekkefolge;
        for (const QStringList& rad : liste.rader)
            if (mine.contains(rad.at(0)))
                rekkefolge << rad.at(0);
        QCOMPARE(rekkefolge, (QStringList{QString::number(uten), QString::number(utenTo), QString::number(tidlig),
                                          QString::number(sent)}));
    }

    void fieldValues_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("price 12.5") << "pris" << QVariant(12.5) << "12,50";
        QTest::newRow("price -12.5") << "pris" << QVariant(-12.5) << "-12,50";
        QTest::newRow("price rounded up") << "pris" << QVariant(0.125) << "0,13";
        QTest::newRow("price with no thousands separator") << "pris" << QVariant(1234567.5) << "1234567,50";
        QTest::newRow("price rounding to zero has no sign") << "pris" << QVariant(-0.001) << "0,00";
        // The half-cent as the price reads in decimal, not as the binary number just below it.
        QTest::newRow("price 2,675") << "pris" << QVariant(2.675) << "2,68";
        QTest::newRow("price 1,005") << "pris" << QVariant(1.005) << "1,01";
        QTest::newRow("price 12,345") << "pris" << QVariant(12.345) << "12,35";
        QTest::newRow("price -2,675") << "pris" << QVariant(-2.675) << "-2,68";
        QTest::newRow("price just below a half") << "pris" << QVariant(1.0049) << "1,00";
        QTest::newRow("negative quantity has an ASCII minus") << "antall" << QVariant(-1.5) << "-1,5";
        QTest::newRow("negative whole quantity") << "antall" << QVariant(-2.0) << "-2";
        QTest::newRow("whole quantity") << "antall" << QVariant(2.0) << "2";
        QTest::newRow("part quantity") << "antall" << QVariant(1.5) << "1,5";
        QTest::newRow("quantity without grouping") << "antall" << QVariant(12000.0) << "12000";
        QTest::newRow("date") << "dato" << QVariant(QDateTime(QDate(2010, 3, 5), QTime(23, 59))) << "05032010";
        QTest::newRow("last day of a year") << "dato" << QVariant(QDateTime(QDate(2024, 12, 31), QTime(0, 0))) << "31122024";
        QTest::newRow("no date") << "dato" << QVariant() << "";
        QTest::newRow("line break") << "felt" << QVariant("a\r\nb") << "a  b";
        QTest::newRow("lone CR and LF") << "felt" << QVariant("a\rb\nc") << "a b c";
        QTest::newRow("separator") << "felt" << QVariant("x;y;;z") << "x y  z";
        QTest::newRow("blanks kept") << "felt" << QVariant(" 10020 ") << " 10020 ";
        QTest::newRow("NUL left out") << "felt" << QVariant(QString("Ola") + QChar(0) + QString(" Hansen")) << "Ola Hansen";
    }

    void fieldValues()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        if (kind == "pris")
            QCOMPARE(fakturaPris(value), text);
        else if (kind == "antall")
            QCOMPARE(fakturaAntall(value.toDouble()), text);
        else if (kind == "dato")
            QCOMPARE(fakturaDato(value), text);
        else
            QCOMPARE(fakturaFelt(value.toString()), text);
    }

    // One form of an amount in the list, its total, the reports and the work order.
    void listValues_data()
    {
        QTest::addColumn<qint64>("value");  // hundredths
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0,00";
        QTest::newRow("last below a thousand") << qint64(99999) << "999,99";
        QTest::newRow("a thousand") << qint64(100000) << "1 000,00";
        QTest::newRow("thousands") << qint64(123450) << "1 234,50";
        QTest::newRow("last below a million") << qint64(99999999) << "999 999,99";
        QTest::newRow("a million") << qint64(100000000) << "1 000 000,00";
        QTest::newRow("last below a milliard") << qint64(99999999999) << "999 999 999,99";
        QTest::newRow("a milliard") << qint64(100000000000) << "1 000 000 000,00";
        QTest::newRow("tens of milliards") << qint64(9999999999000) << "99 999 999 990,00";
        QTest::newRow("negative") << qint64(-1250) << "-12,50";
        QTest::newRow("a negative cent") << qint64(-1) << "-0,01";
        QTest::newRow("a negative milliard") << qint64(-100000000000) << "-1 000 000 000,00";
    }

    void listValues()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(beløpTekst(value), text);
        QString t = text;
        QCOMPARE(Reformater(t), value);
        QVERIFY(!t.contains(' '));
    }

    void batchFileByteForByte()
    {
        const QList<int> id = toOrdre();
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, {{id[0], 3, "10021"}, {id[1], 1, " 10020 "}}, 77);
        QVERIFY2(r.ok, qPrintable(r.feil));
        QCOMPARE(r.batchnr, 1);
        QCOMPARE(r.skrevet, id);
        QCOMPARE(filerIMappe(), QStringList{"VYRAFAK1.txt"});
        const QString forventet =
            QStringLiteral("H;58;1;10021;05032010;Ørneveien 3  bakgården;;;;AB;JWF;;;;;;;;;7030 ;;;;TRONDHEIM;S1;AB;JWF;;%1;"
                           "Lise Regnskap;Byttet batteri  Testet sentral\r\n"
                           "L;58;1;BAT-12V7;Batteri 12V;;2;;349,75;;;;;;;;;;;;;;;;11;;SN-1;;;;\r\n"
                           "L;58;2;ARB;Arbeid  time;;1,5;;12,50;;;;;;;;;;;;;;;;4;;;;;;\r\n"
                           "L;58;3;KJØR;Kjøring;;1;;-12,50;;;;;;;;;;;;;;;;4;;;;;;\r\n"
                           "H;59;1; 10020 ;;Ørneveien 3  bakgården;;;;;JWF;;;;;;;;;7030 ;;;;TRONDHEIM;;;JWF;;%2;;\r\n"
                           "L;59;1;RAB;Rabatt;;1;;0,00;;;;;;;;;;;;;;;;0;;;;;;\r\n")
                .arg(id[0])
                .arg(id[1]);
        // Windows-1252: one byte for each Norwegian letter.
        QByteArray bytes = forventet.toLatin1();
        QCOMPARE(lesFil("VYRAFAK1.txt"), bytes);
        QCOMPARE(bytes.count('\xd8'), 3);
        QCOMPARE(tellere(db()), (QList<int>{1, 59, 0}));
        QCOMPARE(fakturerte(db()), id);
        QCOMPARE(db().scalar("SELECT count(*) FROM Oppdrag WHERE FakturertAv = 77 AND FakturertDato IS NOT NULL").toInt(), 2);
    }

    // Which rows a batch takes; the counters (seeded 0 and 57) and marks afterwards.
    // The H line takes the customer's address as it stands when the run marks the order: one
    // committed on another workstation after the run read the list's customers is in the file.
    void addressCommittedBeforeTheMarkIsInTheFile()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("on SQLite the run holds the write lock from its first statement: no address lands in between");
        nyKunde();
        const int o = godkjentOppdrag(db(), s, {{"AnleggsID", anlegg}});
        varelinje(db(), o, "BAT-12V7", "Batteri 12V", 1, 349.75, 1);
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        ChangeBetweenStatements flyttet(ChangeBetweenStatements::at("SET Fakturert = 1"), [&] {
            annen->exec("UPDATE Kunde SET Adresse = 'Nyveien 9', Navn = 'Åsen AS' WHERE ID = ?", {kunde});
        });
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, {{o, 1, "10021"}}, 77);
        QVERIFY2(r.ok, qPrintable(r.feil));
        QVERIFY(flyttet.done());
        const QString fil = QString::fromLatin1(lesFil("VYRAFAK1.txt"));
        QVERIFY2(fil.contains(";Nyveien 9;"), qPrintable(fil));
        QCOMPARE(r.rapport.value(0).kunde, "Åsen AS");
    }

    void rowsOfABatch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("counters");  // batch number, last line number
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("bit");  // orders read and marked in one statement
        QTest::newRow("red row is neither written nor marked") << "rød" << QList<int>{1, 58} << QStringList{"VYRAFAK1.txt"} << kFakturaBit;
        QTest::newRow("marked elsewhere meanwhile uses no number") << "merket" << QList<int>{1, 58}
                                                                   << QStringList{"VYRAFAK1.txt"} << kFakturaBit;
        QTest::newRow("orders without lines only marked, no file") << "uten linjer" << QList<int>{0, 57} << QStringList{} << kFakturaBit;
        QTest::newRow("a missing order is reported, the run goes on") << "mangler" << QList<int>{1, 58}
                                                                      << QStringList{"VYRAFAK1.txt"} << kFakturaBit;
        QTest::newRow("an order twice in the list is written once") << "to ganger" << QList<int>{1, 59}
                                                                    << QStringList{"VYRAFAK1.txt"} << kFakturaBit;
        QTest::newRow("a line added after the list was filled is written") << "ny linje" << QList<int>{1, 59}
                                                                            << QStringList{"VYRAFAK1.txt"} << kFakturaBit;
        QTest::newRow("leftover file of the next number is not written over")
            << "fil finnes" << QList<int>{2, 59} << QStringList{"VYRAFAK1.txt", "VYRAFAK2.txt"} << kFakturaBit;
        // Past a chunk: each order in a chunk of its own, and one order in two chunks.
        QTest::newRow("orders in chunks of one") << "bit" << QList<int>{1, 59} << QStringList{"VYRAFAK1.txt"} << 1;
        QTest::newRow("an order in two chunks is written once") << "to ganger" << QList<int>{1, 59}
                                                               << QStringList{"VYRAFAK1.txt"} << 2;
    }

    void rowsOfABatch()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, counters);
        QFETCH(QStringList, files);
        QFETCH(int, bit);
        const QString& c = kind;
        const QList<int> id = toOrdre();
        QList<FakturaRad> rader{{id[0], 3, "10021"}, {id[1], 1, " 10020 "}};
        QList<int> skrevet = id;
        QList<int> merket = id;
        QStringList meldinger;
        if (c == "rød") {
            rader[1].konto.clear();
            skrevet = merket = {id[0]};
        } else if (c == "merket") {
            db().exec("UPDATE Oppdrag SET Fakturert = 1 WHERE ID = ?", {id[0]});
            skrevet = {id[1]};
        } else if (c == "uten linjer") {
            db().exec("DELETE FROM ServiceMateriell");
            rader[0].varelinjer = rader[1].varelinjer = 0;
            skrevet = {};
        } else if (c == "mangler") {
            db().exec("UPDATE Anlegg SET KundeID = ? WHERE ID = ?", {kunde + 1000, anlegg});
            const int ny = godkjentOppdrag(db(), s);
            varelinje(db(), ny, "X", "X", 1, 1, 1);
            rader = {{id[0], 3, "10021"}, {ny, 1, "10021"}};
            skrevet = merket = {ny};
            meldinger << QStringLiteral("Greide ikke å finne Oppdrag nr: %1").arg(id[0]);
        } else if (c == "to ganger") {
            rader = {rader[0], rader[1], rader[0], rader[1]};
        } else if (c == "ny linje") {
            rader[1].varelinjer = 0;
        } else if (c == "fil finnes") {
            QFile f(app().FakturaMappe + "VYRAFAK1.txt");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("gammel\r\n");
        }
        // A file above the counter is taken over only as the user's answer lets it.
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, rader, 77, {}, bit, c == "fil finnes");
        QVERIFY2(r.ok, qPrintable(r.feil));
        QCOMPARE(r.skrevet, skrevet);
        QCOMPARE(r.meldinger, meldinger);
        QCOMPARE(tellere(db()).mid(0, 2), counters);
        QCOMPARE(filerIMappe(), files);
        QList<int> alle = fakturerte(db());
        QCOMPARE(alle, merket);
        if (c == "fil finnes") {
            QCOMPARE(lesFil("VYRAFAK1.txt"), QByteArray("gammel\r\n"));
            QCOMPARE(r.fil, app().FakturaMappe + "VYRAFAK2.txt");
        }
        // Every order written stands in the file with its H line, and no other order does.
        QList<int> iFil;
        for (const QString& f : filerIMappe())
            iFil += batchOppdrag(lesFil(f));
        QCOMPARE(iFil, skrevet);
    }

    // A batch that fails at any step before its commit keeps nothing: no file, counters and marks
    // as they were; the next batch then takes the same number. One whose file cannot be put in place
    // after the commit is invoiced, and its file waits for the next run to put it in place; one
    // whose commit got no answer tells the user the outcome is unknown. Either way the next run
    // writes every order once.
    void failureAtEachStep_data()
    {
        QTest::addColumn<int>("steg");
        QTest::addColumn<bool>("lostConnection");
        QTest::newRow("marking an order") << int(FakturaSteg::Merking) << false;
        QTest::newRow("counter update") << int(FakturaSteg::Teller) << false;
        QTest::newRow("file write") << int(FakturaSteg::Fil) << false;
        QTest::newRow("commit") << int(FakturaSteg::Commit) << false;
        QTest::newRow("rename into place after the commit") << int(FakturaSteg::Flytting) << false;
        QTest::newRow("connection lost before the counters") << int(FakturaSteg::Teller) << true;
        QTest::newRow("connection lost before the commit") << int(FakturaSteg::Commit) << true;
    }

    void failureAtEachStep()
    {
        QFETCH(int, steg);
        QFETCH(bool, lostConnection);
        const QList<int> id = toOrdre();
        const auto feil = [&](FakturaSteg s) {
            if (int(s) != steg)
                return false;
            if (!lostConnection)
                return true;
            app().db().qdb().close();
            return false;
        };
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, {{id[0], 3, "10021"}, {id[1], 1, " 10020 "}}, 77, feil);
        if (lostConnection)
            app().DbConnection = pdb->connect();
        const QString fil = QDir::toNativeSeparators(app().FakturaMappe + "VYRAFAK1.txt");
        const QString venter = QDir::toNativeSeparators(app().FakturaMappe + "~VYRAFAK1.txt.tmp");
        const bool fakturert = steg == int(FakturaSteg::Flytting);
        if (fakturert) {
            QVERIFY(r.ok);
            QVERIFY(r.filBeholdt);
            QCOMPARE(r.batchnr, 1);
            QCOMPARE(r.feil, "Oppdragene er fakturert, men fakturafilen " + fil + " kunne ikke legges på plass. Den "
                                 "venter som " + venter + "; neste fakturering legger den på plass.");
            QCOMPARE(filerIMappe(), QStringList{"~VYRAFAK1.txt.tmp"});
            QCOMPARE(tellere(db()).mid(0, 2), (QList<int>{1, 59}));
            QCOMPARE(fakturerte(db()), id);
        } else if (r.filBeholdt) {
            // Only a commit without an answer leaves it unknown; the server may still tell.
            QVERIFY(lostConnection && steg == int(FakturaSteg::Commit));
            QVERIFY(!r.ok);
            QVERIFY2(r.feil.startsWith("Lagringen av faktureringen fikk ikke svar:\r\n"), qPrintable(r.feil));
            QVERIFY2(r.feil.endsWith("\r\nDet er ukjent om oppdragene ble merket. Fakturafilen venter som " + venter
                                     + "; neste fakturering legger den på plass om de ble merket, og fjerner den ellers."),
                     qPrintable(r.feil));
            QCOMPARE(filerIMappe(), QStringList{"~VYRAFAK1.txt.tmp"});
            QCOMPARE(tellere(db()).mid(0, 2), (QList<int>{0, 57}));
            QCOMPARE(fakturerte(db()), QList<int>{});
        } else {
            QVERIFY(!r.ok);
            QVERIFY(!r.feil.isEmpty());
            QCOMPARE(r.batchnr, 0);
            ingentingEndret(0, 57);
        }
        // The next run settles a file left waiting instead of writing its orders again.
        const FakturaResultat igjen = fakturerBatch(app().FakturaMappe, {{id[0], 3, "10021"}, {id[1], 1, " 10020 "}}, 77);
        QVERIFY2(igjen.ok, qPrintable(igjen.feil));
        QCOMPARE(igjen.skrevet, fakturert ? QList<int>{} : id);
        QCOMPARE(filerIMappe(), QStringList{"VYRAFAK1.txt"});
        QCOMPARE(tellere(db()).mid(0, 2), (QList<int>{1, 59}));
        QCOMPARE(fakturerte(db()), id);
        QCOMPARE(batchOppdrag(lesFil("VYRAFAK1.txt")), id);
    }

    // A file left waiting by a run that ended before putting it in place is settled by the firm's
    // counter alone: one the counter reached goes into place, one above it goes.
    void fileLeftWaiting_data()
    {
        QTest::addColumn<int>("teller");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("counter reached it") << 1 << QStringList{"VYRAFAK1.txt", "VYRAFAK2.txt"};
        QTest::newRow("counter one below") << 0 << QStringList{"VYRAFAK1.txt"};
    }

    void fileLeftWaiting()
    {
        QFETCH(int, teller);
        QFETCH(QStringList, files);
        const QList<int> id = toOrdre();
        QVERIFY(!db().exec("UPDATE Firma SET FakturaBatchnr = ?", {teller}));
        QFile f(app().FakturaMappe + "~VYRAFAK1.txt.tmp");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ventet\r\n");
        f.close();
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, {{id[0], 3, "10021"}}, 77);
        QVERIFY2(r.ok, qPrintable(r.feil));
        QCOMPARE(filerIMappe(), files);
        QCOMPARE(r.fil, app().FakturaMappe + files.last());
        if (teller > 0)
            QCOMPARE(lesFil("VYRAFAK1.txt"), QByteArray("ventet\r\n"));
    }

    // A file above the counter that the user did not let the run take over (it came after the
    // question) stops the run: nothing is marked, written or counted.
    void fileAboveTheCounterWithoutLeaveStopsTheRun()
    {
        const QList<int> id = toOrdre();
        QFile f(app().FakturaMappe + "VYRAFAK1.txt");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("annen database\r\n");
        f.close();
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, {{id[0], 3, "10021"}}, 77);
        QVERIFY(!r.ok);
        QCOMPARE(r.feil, "Faktureringen er stoppet. Flytt filene VYRAFAK1.txt ut av fakturamappen "
                             + QDir::toNativeSeparators(app().FakturaMappe) + " før du fakturerer.");
        QCOMPARE(filerIMappe(), QStringList{"VYRAFAK1.txt"});
        QCOMPARE(tellere(db()).mid(0, 2), (QList<int>{0, 57}));
        QCOMPARE(fakturerte(db()), QList<int>{});
    }

    void withoutAFirmRecordNothingIsWritten()
    {
        const QList<int> id = toOrdre();
        db().exec("DELETE FROM Firma");
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, {{id[0], 3, "10021"}}, 77);
        QVERIFY(!r.ok);
        QVERIFY(r.firmaMangler);
        QCOMPARE(r.feil, QStringLiteral("Greide ikke Åpne FirmaKartotek!"));
        QCOMPARE(filerIMappe(), QStringList());
        QCOMPARE(fakturerte(db()), QList<int>{});
    }

    // The lock of a holder that is gone (its process ended, its connection lost) does not block;
    // a living holder's does, and the others are told who holds it.
    void lockWhoseHolderIsGone_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<bool>("taken");
        QTest::newRow("holder alive") << "levende" << false;
        QTest::newRow("holder's connection ended") << "borte" << true;
        QTest::newRow("flag left set, no holder") << "ingen" << true;
        // Another firm's database on the same server: its run holds a lock of the same number there.
        QTest::newRow("held in another database") << "annen base" << true;
    }

    void lockWhoseHolderIsGone()
    {
        QFETCH(QString, holder);
        QFETCH(bool, taken);
        std::unique_ptr<Db> annen = pdb->connect();
        std::unique_ptr<ProgramDatabase> annenBase;
        if (holder == "ingen") {
            db().exec("UPDATE Firma SET Faktureres = 1");
        } else if (holder == "annen base") {
            annenBase = std::make_unique<ProgramDatabase>();
            QVERIFY2(annenBase->schemaError().isEmpty(), qPrintable(annenBase->schemaError()));
            seedInsert(annenBase->db(), "INSERT INTO Firma (FakturaBatchnr, SisteFakturaLinje, Faktureres) VALUES (1, 0, 0)");
            QVERIFY(taFaktureringsLås(annenBase->db(), "Kari Kontor på ws2 siden 27.03.2024 10:02"));
            db().exec("UPDATE Firma SET Faktureres = 1");
        } else {
            QVERIFY(taFaktureringsLås(*annen, "Kari Kontor på ws2 siden 27.03.2024 10:02"));
        }
        if (holder == "borte")
            annen.reset();
        QCOMPARE(tellere(db()).value(2), 1);
        if (taken) {
            // A server notices a closed connection a moment after.
            QTRY_VERIFY(!faktureringsLåsTatt());
            QVERIFY(taFaktureringsLås());
            QCOMPARE(tellere(db()).value(2), 1);
            slippFaktureringsLås();
            QCOMPARE(tellere(db()).value(2), 0);
        } else {
            QString hvem;
            QVERIFY(faktureringsLåsTatt(&hvem));
            QCOMPARE(hvem, QStringLiteral("Kari Kontor på ws2 siden 27.03.2024 10:02"));
            QVERIFY(!taFaktureringsLås());
            QCOMPARE(ikkeTilgangTekst(), QStringLiteral("Fikk ikke tilgang til å Fakturere!\r\n"
                                                        "Faktureringen er tatt av Kari Kontor på ws2 siden 27.03.2024 10:02."));
            slippFaktureringsLås(*annen);
            QVERIFY(!faktureringsLåsTatt());
            QVERIFY(taFaktureringsLås());
        }
    }

    void lockTakenOnceOnly()
    {
        QVERIFY(taFaktureringsLås());
        std::unique_ptr<Db> annen = pdb->connect();
        int n = -1;
        QVERIFY(!annen->exec("UPDATE Firma SET Faktureres = 1 WHERE Faktureres = 0", {}, &n));
        QCOMPARE(n, 0);
        QVERIFY(!taFaktureringsLås());
        QVERIFY(faktureringsLåsTatt());
        slippFaktureringsLås();
        QVERIFY(!faktureringsLåsTatt());
    }

    // On a shared SQLite database every user who may write the file may invoice: the lock file
    // beside it gets the database file's access and group, whatever the first user's mask.
    void lockFileTakesTheDatabasesAccess_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("group may write") << 0660;
        QTest::newRow("everyone may write") << 0666;
        QTest::newRow("group may read") << 0640;
        QTest::newRow("the owner only") << 0600;
    }

    void lockFileTakesTheDatabasesAccess()
    {
        if (testEngine() != Engine::Sqlite)
            QSKIP("the server's lock has no file");
        QFETCH(int, mode);
        const QByteArray base = QFile::encodeName(db().params().file);
        const QByteArray lås = base + "-fakturering.lock";
        QVERIFY(::chmod(base.constData(), mode_t(mode)) == 0);
        QVERIFY(::chown(base.constData(), uid_t(-1), 100) == 0);
        QFile::remove(QFile::decodeName(lås));
        const mode_t maske = ::umask(077);
        const bool tatt = taFaktureringsLås();
        ::umask(maske);
        QVERIFY(tatt);
        struct stat st {};
        QVERIFY(::stat(lås.constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 0777), mode);
        QCOMPARE(int(st.st_gid), 100);
        slippFaktureringsLås();
    }
};

QTEST_MAIN(TstFakturering)
#include "tst_fakturering.moc"
