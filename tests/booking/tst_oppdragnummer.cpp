// The save of a new work order without its tab: the numbering from the firm's start number, one
// workstation at a time; the order row as the tab hands it over; the contact person and the
// remembered invoice place that the save writes before the order.

#include "core/db/Db.h"
#include "support/BookingSeed.h"

#include "booking/OppdragLagring.h"
#include "core/AppState.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Saves orders through LagreNyttOppdrag against a seeded database and checks three things that
// must agree: the returned order ID or 0, the rows left in the tables, and the texts collected in
// ts->messages. Cases that save start from the values of verdier() and change the fields they are
// about. The fixture is set up and torn down around each data row, so the checks can use absolute
// counts such as 0 or 1 orders. The lock cases play an invoicing run on a second connection, and
// the numbering race starts helper processes of its own. The date text cases at the end call
// DagTekst and save nothing.
class TstOppdragNummer : public QObject, public ProgramFixture {
    Q_OBJECT

    BookingSeed s;

    // Reads the IDs from the seed, so it can be called only after init has filled s. Fields not
    // set here keep the defaults of NyttOppdragVerdier.
    NyttOppdragVerdier verdier() const
    {
        NyttOppdragVerdier v;
        v.kundeId = s.kunde;
        v.anleggsId = s.anlegg;
        v.teknikerId = s.tekniker;
        v.utføres = QDate(2024, 3, 20);
        v.utføresTil = QDate(2024, 3, 22);
        v.oppdragsType = QStringLiteral("Service");
        v.beskrivelse = QStringLiteral("Bytte detektor i 2. etg");
        return v;
    }

    // The table name is joined into the SQL because an identifier cannot be bound as a parameter;
    // callers pass fixed names. Rows marked as deleted are counted too.
    int antall(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

    // Takes the row's ID, not its order number. A NULL number becomes 0 through toInt, so a check
    // for more than 0 also shows that a number was given.
    int nummer(int id)
    {
        return db().scalar(QStringLiteral("SELECT Nummer FROM Oppdrag WHERE ID = ?"), {id}).toInt();
    }

private slots:
    // Qt Test runs this before every data row, not just once per function. An empty text means the
    // start succeeded; otherwise the text is the reason shown, and the test row does not run.
    void init()
    {
        const QString why = startBookingTest(ts, pdb, s);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Runs also after a failed check, since a failing QVERIFY only returns from the test function.
    // A failed row therefore does not leave its database to the next one.
    void cleanup()
    {
        endProgramDb();
    }

    // The expected number is the larger of the start number and the highest existing number plus
    // one, and at least 1. With start 1000 and highest 1000 that gives 1001; with start 10 and
    // highest 1001 it gives 1002; with start 0 and no orders it gives 1.
    void numbersFromStartNumberThenOnFromHighest_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("finnes");
        QTest::addColumn<int>("første");
        QTest::addColumn<int>("neste");
        QTest::newRow("no orders, start 0") << 0 << QList<int>{} << 1 << 2;
        QTest::newRow("start 1000, highest 57") << 1000 << QList<int>{12, 57, 0} << 1000 << 1001;
        QTest::newRow("highest one below start") << 1000 << QList<int>{999} << 1000 << 1001;
        QTest::newRow("highest equal to start") << 1000 << QList<int>{1000} << 1001 << 1002;
        QTest::newRow("start raised above highest") << 5000 << QList<int>{1000, 1001} << 5000 << 5001;
        QTest::newRow("start lowered below highest") << 10 << QList<int>{1001} << 1002 << 1003;
    }

    void numbersFromStartNumberThenOnFromHighest()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, finnes);
        QFETCH(int, første);
        QFETCH(int, neste);
        // The result of exec tests true on failure, hence the negation here and in the other
        // set-up statements.
        QVERIFY(!db().exec(QStringLiteral("UPDATE Firma SET StartNummer = ?"), {start}));
        for (int n : finnes)
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, Nummer) VALUES (?, ?)"), {s.anlegg, n}));

        // Two saves in a row, so that the second has to number on from the order the first one
        // just stored.
        const int a = LagreNyttOppdrag(verdier());
        const int b = LagreNyttOppdrag(verdier());
        // Compares row IDs, which are separate from the order numbers checked next.
        QVERIFY(a > 0 && b > a);
        QCOMPARE(nummer(a), første);
        QCOMPARE(nummer(b), neste);
        QCOMPARE(ts->messages->texts(), QStringList());
    }

    // Several processes save at the same time, each on its own connection, and print the numbers
    // they got. The numbers must form one unbroken series from the start number: 1000 to 1079 with
    // eight processes of ten saves, 1000 to 1019 with two.
    void concurrentWorkstationsNeverShareANumber()
    {
        // SQLite serialises writers on one file; the server takes eight at once.
        const int prosesser = testEngine() == Engine::Postgres ? 8 : 2;
        const int hver = 10;
        QVERIFY(!db().exec(QStringLiteral("UPDATE Firma SET StartNummer = 1000")));
        // An existing number below the start number, so the first save of the race must still get
        // 1000.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, Nummer) VALUES (?, 57)"), {s.anlegg}));
        const QString startFil = ts->dir.filePath(QStringLiteral("start"));
        const QString forbindelse = connectionText(pdb->params());

        // Held by pointer because a QProcess can be neither copied nor moved. If a check below
        // returns early, the destructors kill the helpers still running.
        std::vector<std::unique_ptr<QProcess>> hjelpere;
        for (int i = 0; i < prosesser; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(NUMMER_HJELPER), {forbindelse, startFil, QString::number(hver),
                                                      QString::number(s.kunde), QString::number(s.anlegg)});
            QVERIFY2(p->waitForStarted(), qPrintable(p->errorString()));
            hjelpere.push_back(std::move(p));
        }
        // Created only after every helper has started, so that the path handed to them can serve
        // as a common signal and their saves overlap. The file's existence is what counts; it
        // stays empty.
        QFile f(startFil);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QList<int> alle;
        for (auto& p : hjelpere) {
            // A helper that hangs fails the case after two minutes. The limit is given because the
            // default of waitForFinished is only 30 seconds.
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
            // One number per line. Trimming removes a carriage return, and the empty piece after
            // the last line break is skipped, as it would otherwise count as number 0.
            for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
                if (!line.trimmed().isEmpty())
                    alle << line.trimmed().toInt();
        }
        // Right count, no duplicates, and the right first and last number together prove that
        // there are no gaps either: 80 different numbers between 1000 and 1079 must be all of
        // them.
        QCOMPARE(alle.size(), prosesser * hver);
        QSet<int> ulike(alle.begin(), alle.end());
        QCOMPARE(ulike.size(), alle.size());
        std::sort(alle.begin(), alle.end());
        QCOMPARE(alle.first(), 1000);
        QCOMPARE(alle.last(), 1000 + prosesser * hver - 1);
        // Checks the stored rows as well as the printed numbers. The order numbered 57 falls
        // outside the condition.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(DISTINCT Nummer) FROM Oppdrag WHERE Nummer >= 1000")).toInt(),
                 prosesser * hver);
    }

    // A save while an invoicing run holds the firm's row (until its commit) waits its bound, then
    // says that the numbering is busy and keeps no order; once the run has ended a save numbers on.
    void saveWhileARunHoldsTheFirmRowEndsWithinItsBound()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("SQLite: a second writer waits the busy time-out of every connection and says the database is busy");
        // The run needs a connection of its own: a lock taken on the connection of the save would
        // not hold the save back.
        std::unique_ptr<Db> kjoring = pdb->connect();
        QVERIFY(kjoring);
        // The server ends the run's session after a while, so that a save that waits without a bound
        // fails the case instead of hanging the test.
        QVERIFY(!kjoring->exec(QStringLiteral("SET idle_in_transaction_session_timeout = 20000")));
        // Without an open transaction the update below would commit at once and release its lock
        // before the save begins.
        QVERIFY(kjoring->transaction());
        // Sets the column to itself: no value changes, but the server still locks the row until
        // the transaction ends.
        QVERIFY(!kjoring->exec(QStringLiteral("UPDATE Firma SET FakturaBatchnr = FakturaBatchnr")));

        QElapsedTimer tid;
        tid.start();
        QCOMPARE(LagreNyttOppdrag(verdier()), 0);
        const qint64 ventet = tid.elapsed();
        QCOMPARE(ts->messages->texts(), QStringList{kNummereringOpptatt});
        // The lower limit shows that the save did wait for the row instead of giving up at once,
        // with 100 ms of slack for the clock. The upper limit allows ten seconds for the rest of
        // the save on a slow machine.
        QVERIFY2(ventet >= kNummerVentetidMs - 100 && ventet < kNummerVentetidMs + 10000,
                 qPrintable(QString::number(ventet)));
        QCOMPARE(antall(QStringLiteral("Oppdrag")), 0);

        QVERIFY(kjoring->commit());
        // Emptied so that the check at the end sees only what the second save says.
        ts->messages->shown.clear();
        const int id = LagreNyttOppdrag(verdier());
        QVERIFY(id > 0);
        QVERIFY(nummer(id) > 0);
        QCOMPARE(ts->messages->texts(), QStringList());
    }

    // Another workstation's invoicing run holds what a save needs (on SQLite the database's write
    // lock, on PostgreSQL the firm's row): the save is refused with one message on either engine,
    // and keeps no order; once the run has ended the same save goes through without a word.
    void saveBehindARunIsRefusedWithOneMessage_data()
    {
        // With a receiver, the save writes the remembered invoice place before the order, so on
        // SQLite it meets the lock already at that earlier write. The user must get the same
        // single message either way.
        QTest::addColumn<int>("axaptaKunde");  // an invoice receiver to remember first, or none
        QTest::newRow("without an invoice receiver") << 0;
        QTest::newRow("with an invoice receiver") << 5001;
    }
    void saveBehindARunIsRefusedWithOneMessage()
    {
        QFETCH(int, axaptaKunde);
        NyttOppdragVerdier v = verdier();
        v.axaptaKunde = axaptaKunde;
        v.axaptaNavn = QStringLiteral("Bjørnstad Eiendom AS");
        std::unique_ptr<Db> kjoring = pdb->connect();
        QVERIFY(kjoring);
        // This setting exists only on PostgreSQL. It ends the run's idle session after 30 seconds,
        // so a save without a bound cannot hang the test.
        if (testEngine() == Engine::Postgres)
            QVERIFY(!kjoring->exec(QStringLiteral("SET idle_in_transaction_session_timeout = 30000")));
        QVERIFY(kjoring->transaction());
        QVERIFY(!kjoring->exec(QStringLiteral("UPDATE Firma SET FakturaBatchnr = FakturaBatchnr")));
        QCOMPARE(LagreNyttOppdrag(v), 0);
        QCOMPARE(ts->messages->texts(), QStringList{kNummereringOpptatt});
        QCOMPARE(antall(QStringLiteral("Oppdrag")), 0);
        QVERIFY(kjoring->commit());
        ts->messages->shown.clear();
        const int id = LagreNyttOppdrag(v);
        QVERIFY(id > 0);
        QCOMPARE(ts->messages->texts(), QStringList());
        // Exactly one order: the refused attempt must not turn up as a second row once the lock is
        // gone.
        QCOMPARE(antall(QStringLiteral("Oppdrag")), 1);
    }

    // Fills the fields, saves, and compares the row column by column. The order of the columns in
    // the SELECT must match the order of the list of expected values, since they are paired by
    // index.
    void orderRowHoldsTheFieldsAsEntered()
    {
        NyttOppdragVerdier v = verdier();
        v.axaptaKunde = 5001;
        v.axaptaNavn = QStringLiteral("Bjørnstad Eiendom AS");
        v.tidsrom = QStringLiteral("Før kl 12");
        // The apostrophes and the bar must reach the row unchanged, like the apostrophe in the
        // user's name expected below.
        v.beskrivelse = QStringLiteral("Sjekk 'sone 4' | dør");
        v.merknad = QStringLiteral("Nøkkel hos vakt");
        // The two leading blanks count towards the 30. The order row keeps them, while the Person
        // row gets the trimmed name of 28 characters.
        v.kontakt = QStringLiteral("  Kari Nordmann-Langnavnsen Op");  // 30 characters
        v.kontaktMobil = QStringLiteral("900 00 002 / 900 00 003 / 9000");  // 30 characters
        // Must come back as five zeros; handled as a number it would shrink to 0.
        v.prosjektNummer = QStringLiteral("00000");
        v.salgsOrdre = QStringLiteral("SO-77");
        v.saksbehandler = QStringLiteral("Lise");
        v.selger = QStringLiteral("AB");
        v.selgerNavn = QStringLiteral("Anne Berg");
        v.salgsAnsvarlig = QStringLiteral("S1");
        const int id = LagreNyttOppdrag(v);
        QVERIFY(id > 0);

        QSqlQuery q = db().query(
            QStringLiteral("SELECT AxaptaKunde, AnleggsID, Opprettet_AV, Utføres, UtføresTil, OppdragsType, "
                           "AvtaltTeknikerID, Tidsrom, OppdragBeskrivelse, Merknad, FAtt, FattTlf, FNavn, ProsjektNummer, "
                           "SalgsOrdre, Saksbehandler, Selger, SelgerNavn, SalgsAnsvarlig, DriftsAnsvarlig, Slettet, "
                           "Skrevet, Opprettet FROM Oppdrag WHERE ID = ?"),
            {id});
        QVERIFY(q.next());
        const QString tretti = v.kontakt;
        QCOMPARE(tretti.size(), 30);
        // The creator's name, "KO" and the two zeros at the end are not set on v, so the save has
        // to supply them itself. The dates were given without a time and are expected at midnight.
        const QVariantList forventet{5001, s.anlegg, "Kari O'Neill", "2024-03-20 00:00:00", "2024-03-22 00:00:00",
                                     "Service", s.tekniker, "Før kl 12", "Sjekk 'sone 4' | dør", "Nøkkel hos vakt",
                                     tretti, v.kontaktMobil, tretti, "00000", "SO-77", "Lise", "AB",
                                     "Anne Berg", "S1", "KO", 0, 0};
        for (int c = 0; c < forventet.size(); ++c) {
            QString faktisk = q.value(c).toString();
            // Columns 3 and 4 are the two dates. They go through dbDateTime and one fixed format,
            // so that the comparison does not depend on how the driver hands over a date.
            if (c == 3 || c == 4)
                faktisk = dbDateTime(q.value(c)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QCOMPARE(faktisk, forventet.at(c).toString());
        }
        // Column 22 is Opprettet, the time of creation. It differs from run to run, so it is only
        // checked to be a valid time and has no entry in the expected list.
        QVERIFY(dbDateTime(q.value(22)).isValid());
        // The new person holds the whole name, without the blanks around it.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Person WHERE KundeID = ? AND Navn = ?"),
                             {s.kunde, v.kontakt.trimmed()})
                     .toInt(),
                 1);
    }

    // A text longer than its field is refused with the field's name and length, and nothing is
    // kept: not cut to fit without a word.
    void tooLongIsRefusedNotCut_data()
    {
        // Each limit is tested at its edge: 30 characters are saved and 31 refused for the
        // contact, 50 saved and 51 refused for the receiver's name.
        QTest::addColumn<QString>("felt");
        QTest::addColumn<int>("lengde");
        QTest::addColumn<QString>("said");  // empty: saved whole
        QTest::newRow("contact of 5000") << "K.Person" << 5000
                                         << "Greide ikke oppdatere feltet: K.Person\r\nTeksten i feltet K.Person er for lang: "
                                            "5000 tegn, feltet tar høyst 30.";
        QTest::newRow("contact of 31") << "K.Person" << 31
                                       << "Greide ikke oppdatere feltet: K.Person\r\nTeksten i feltet K.Person er for lang: "
                                          "31 tegn, feltet tar høyst 30.";
        QTest::newRow("contact of 30") << "K.Person" << 30 << "";
        QTest::newRow("mobile of 31") << "Mobil" << 31
                                      << "Greide ikke oppdatere feltet: Mobil\r\nTeksten i feltet Mobil er for lang: "
                                         "31 tegn, feltet tar høyst 30.";
        QTest::newRow("invoice receiver of 51") << "Navn" << 51
                                                << "Greide ikke oppdatere feltet: Navn\r\nTeksten i feltet Navn er for "
                                                   "lang: 51 tegn, feltet tar høyst 50.";
        QTest::newRow("invoice receiver of 50") << "Navn" << 50 << "";
    }
    void tooLongIsRefusedNotCut()
    {
        QFETCH(QString, felt);
        QFETCH(int, lengde);
        QFETCH(QString, said);
        NyttOppdragVerdier v = verdier();
        // This letter is one character but two bytes in UTF-8. The text of 30 takes 60 bytes, so a
        // limit measured in bytes would wrongly refuse it.
        const QString tekst = QString(lengde, QChar(0xF8));  // ø
        if (felt == "K.Person")
            v.kontakt = tekst;
        else if (felt == "Mobil")
            v.kontaktMobil = tekst;
        else {
            v.axaptaKunde = 5001;
            v.axaptaNavn = tekst;
        }
        const int id = LagreNyttOppdrag(v);
        QCOMPARE(ts->messages->texts(), said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(antall(QStringLiteral("Oppdrag")), said.isEmpty() ? 1 : 0);
        // Looks for the whole text, so a shortened name would not be found. Only the accepted
        // receiver name leaves a row; the contact and mobile cases choose no receiver.
        QCOMPARE(db().scalar("SELECT count(*) FROM SisteFakturaSted WHERE Navn = ?", {tekst}).toInt(),
                 felt == "Navn" && said.isEmpty() ? 1 : 0);
        if (!said.isEmpty())
            return;
        // The contact is stored in FAtt and the mobile number in FattTlf. The receiver's name has
        // no column here, as the query on SisteFakturaSted has already checked it.
        const QString kolonne = felt == "K.Person" ? "FAtt" : "FattTlf";
        if (felt != "Navn")
            QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM Oppdrag WHERE ID = ?").arg(kolonne), {id}).toString(), tekst);
    }

    // The column nye is the number of Person rows the first save should add. Case and surrounding
    // blanks do not make a new person, and a person marked as deleted still counts as known.
    void contactPersonAddedOnceOnly_data()
    {
        QTest::addColumn<QString>("kontakt");
        QTest::addColumn<int>("nye");
        QTest::newRow("a person of the customer") << "Per Vaktmester" << 0;
        QTest::newRow("the same in other case") << "per VAKTMESTER" << 0;
        QTest::newRow("the same with blanks around") << "  Per Vaktmester " << 0;
        QTest::newRow("a deleted person") << "Gamle Geir" << 0;
        QTest::newRow("a new name") << "Kari Nord" << 1;
        QTest::newRow("a new name with blanks") << "  Kari Nord  " << 1;
        QTest::newRow("blank") << "   " << 0;
    }

    // Saves three times and counts persons after each. For "Kari Nord" the count rises by 1,
    // stays, then rises by 1 again for the other customer; for "Gamle Geir" it rises only at the
    // third save.
    void contactPersonAddedOnceOnly()
    {
        QFETCH(QString, kontakt);
        QFETCH(int, nye);
        // Inserted before the starting count is taken, so this row is not mistaken for one added
        // by the save.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Person (KundeID, Navn, Slettet) VALUES (?, 'Gamle Geir', 1)"),
                           {s.kunde}));
        const int før = antall(QStringLiteral("Person"));
        NyttOppdragVerdier v = verdier();
        v.kontakt = kontakt;
        QVERIFY(LagreNyttOppdrag(v) > 0);
        QCOMPARE(antall(QStringLiteral("Person")), før + nye);
        // A second order with the same contact adds no second person.
        QVERIFY(LagreNyttOppdrag(v) > 0);
        QCOMPARE(antall(QStringLiteral("Person")), før + nye);
        // Another customer's person of that name is not this customer's.
        const int annen = static_cast<int>(db().insertAndGetId(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Annen')")));
        v.kundeId = annen;
        QVERIFY(LagreNyttOppdrag(v) > 0);
        // The new customer has no persons, so any name that is not blank adds one, even a name the
        // first customer already had.
        QCOMPARE(antall(QStringLiteral("Person")), før + nye + (kontakt.trimmed().isEmpty() ? 0 : 1));
    }

    // A pair is a customer and an invoice receiver. In SisteFakturaSted the column AnleggsID holds
    // the customer's ID, as the inserts and the query here show, whereas in Oppdrag it holds the
    // site's.
    void rememberedInvoicePlaceKeptOncePerPair()
    {
        NyttOppdragVerdier v = verdier();
        v.axaptaKunde = 5001;
        v.axaptaNavn = QStringLiteral("Bjørnstad Eiendom AS");
        // An old row for the same pair. The saves must leave one row for it with the new name and
        // a fresh date, not add a second.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, AxaptaID, Navn, Opprettet) "
                                          "VALUES (?, 5001, 'Gammelt navn', '2020-01-01 08:00:00')"),
                           {s.kunde}));
        // Another receiver of the same customer, whose row must survive the saves for 5001.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO SisteFakturaSted (AnleggsID, AxaptaID, Navn) VALUES (?, 5002, 'Åsen')"),
                           {s.kunde}));
        QVERIFY(LagreNyttOppdrag(v) > 0);
        QVERIFY(LagreNyttOppdrag(v) > 0);
        // Sorted so that 5001 comes first and 5002 second; the failing third next() then proves
        // that two saves left no extra row.
        QSqlQuery q = db().query(QStringLiteral("SELECT AxaptaID, Navn, Person, Opprettet FROM SisteFakturaSted "
                                                "WHERE AnleggsID = ? ORDER BY AxaptaID"),
                                 {s.kunde});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 5001);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Bjørnstad Eiendom AS"));
        QVERIFY(q.value(2).toString().isEmpty());
        QVERIFY(dbDateTime(q.value(3)).date().year() > 2020);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 5002);
        QVERIFY(!q.next());
        // Lets go of the finished query and its statement before the next save writes on the same
        // connection.
        q = QSqlQuery();
        // No ERP customer chosen: nothing remembered.
        v.axaptaKunde = 0;
        QVERIFY(LagreNyttOppdrag(v) > 0);
        QCOMPARE(antall(QStringLiteral("SisteFakturaSted")), 2);
        // The order is stored with 0 and not NULL, as a NULL would not match this condition.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE AxaptaKunde = 0")).toInt(), 1);
    }

    // A blank type is stopped before anything is written. The other two rows fail only at the
    // order itself, when the invoice place is already stored, so that place remains although the
    // order is refused.
    void refusedSavesTellWhy_data()
    {
        QTest::addColumn<QString>("type");
        // A switch and not an ID: 1 stands for the seeded site, 0 for no site chosen.
        QTest::addColumn<int>("anlegg");
        QTest::addColumn<QString>("tidsrom");
        QTest::addColumn<QStringList>("meldinger");
        QTest::addColumn<int>("skrevet");  // remembered place written before the insert
        const QString slutt = QStringLiteral("Noe gikk galt under lagring av Service!");
        QTest::newRow("blank type") << "  " << 1 << "" << QStringList{"OppdragsType MÅ være utfylt!"} << 0;
        QTest::newRow("no site")
            << "Service" << 0 << ""
            << QStringList{"Det oppstod feil -1 Det er ikke valgt noe anlegg.\r\nVed opprettelse av ny Oppdrag", slutt} << 1;
        QTest::newRow("time text of 21 characters")
            << "Service" << 1 << "123456789012345678901"
            << QStringList{"Det oppstod feil -1 Tidsrom kan ha høyst 20 tegn.\r\nVed opprettelse av ny Oppdrag", slutt} << 1;
    }

    void refusedSavesTellWhy()
    {
        QFETCH(QString, type);
        QFETCH(int, anlegg);
        QFETCH(QString, tidsrom);
        QFETCH(QStringList, meldinger);
        QFETCH(int, skrevet);
        NyttOppdragVerdier v = verdier();
        v.oppdragsType = type;
        v.anleggsId = anlegg ? s.anlegg : 0;
        v.tidsrom = tidsrom;
        // A receiver is chosen in every row, so that the count of remembered places tells how far
        // the save got.
        v.axaptaKunde = 5002;
        v.kontakt = QStringLiteral("Ny Kontakt");
        QCOMPARE(LagreNyttOppdrag(v), 0);
        QCOMPARE(ts->messages->texts(), meldinger);
        QCOMPARE(antall(QStringLiteral("Oppdrag")), 0);
        QCOMPARE(antall(QStringLiteral("SisteFakturaSted")), skrevet);
        // The contact person goes with the order, or not at all.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Person WHERE Navn = 'Ny Kontakt'")).toInt(), 0);
    }

    // Names are measured against their columns by characters: a character outside the Basic
    // Multilingual Plane counts once. What fits is stored whole; what does not is refused with the
    // field's name and length, and nothing is cut.
    void namesCountedByCharacters_data()
    {
        // One character that takes two QChar units, so QString::size() counts it as 2.
        const QString smil = QString::fromUtf8("\xF0\x9F\x98\x80");
        const auto forLang = [](int n) {
            return QStringLiteral("Greide ikke oppdatere feltet: Navn\r\nTeksten i feltet Navn er for lang: %1 tegn, "
                                  "feltet tar høyst 50.")
                .arg(n);
        };
        QTest::addColumn<QString>("navn");
        QTest::addColumn<QString>("said");  // empty: stored whole
        // 50 characters but 51 units: a check on size() would refuse this name. The next row has
        // 51 characters in 52 units, and the message must say 51.
        QTest::newRow("50 characters, the last of two units") << QString(49, 'a') + smil << "";
        QTest::newRow("51 characters, the 50th of two units") << QString(49, 'a') + smil + "b" << forLang(51);
        QTest::newRow("51 characters, the 51st of two units") << QString(50, 'a') + smil << forLang(51);
        QTest::newRow("Norwegian letters, 50") << QString(50, QChar(0xC5)) << "";
        QTest::newRow("Norwegian letters, 51") << QString(51, QChar(0xC5)) << forLang(51);
    }

    void namesCountedByCharacters()
    {
        QFETCH(QString, navn);
        QFETCH(QString, said);
        NyttOppdragVerdier v = verdier();
        v.axaptaKunde = 5002;
        v.axaptaNavn = navn;
        QCOMPARE(LagreNyttOppdrag(v) > 0, said.isEmpty());
        QCOMPARE(ts->messages->texts(), said.isEmpty() ? QStringList() : QStringList{said});
        // The row is found by its receiver and not by its name, so a shortened name would show up
        // as a difference. No row gives an invalid value, which is read as an empty text.
        const QVariant lagret = db().scalar("SELECT Navn FROM SisteFakturaSted WHERE AxaptaID = 5002");
        QCOMPARE(lagret.isValid() ? lagret.toString() : QString(), said.isEmpty() ? navn : QString());
        QCOMPARE(antall(QStringLiteral("Oppdrag")), said.isEmpty() ? 1 : 0);
    }

    // A part of the save that fails keeps nothing of the rest: a user who saves again after the
    // message gets one order and one contact person.
    void failedSaveKeepsNeitherOrderNorContact_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("the contact person's insert fails") << "Person";
        QTest::newRow("the order's insert fails") << "Oppdrag";
    }

    // Makes inserts into one table fail, saves, lifts the block and saves the same values again.
    // One order and one contact at the end show that the first attempt left nothing behind,
    // whichever of the two inserts failed.
    void failedSaveKeepsNeitherOrderNorContact()
    {
        QFETCH(QString, table);
        NyttOppdragVerdier v = verdier();
        v.kontakt = QStringLiteral("Ny Kontakt");
        // A lambda, so that the count is read afresh both after the failure and after the
        // successful save.
        const auto kontakter = [&] {
            return db().scalar(QStringLiteral("SELECT count(*) FROM Person WHERE Navn = 'Ny Kontakt'")).toInt();
        };
        QCOMPARE(failStatementsOn(db(), "INSERT", table), QString());
        QCOMPARE(LagreNyttOppdrag(v), 0);
        QVERIFY2(ts->messages->texts().join("\n").contains("stoppet"), qPrintable(ts->messages->texts().join("\n")));
        // The general message comes last, after the one that gives the cause.
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Noe gikk galt under lagring av Service!"));
        QCOMPARE(antall(QStringLiteral("Oppdrag")), 0);
        QCOMPARE(kontakter(), 0);
        // Must be lifted before the second save, which would otherwise fail in the same way.
        QCOMPARE(allowStatementsOn(db(), "INSERT", table), QString());
        QVERIFY(LagreNyttOppdrag(v) > 0);
        QCOMPARE(antall(QStringLiteral("Oppdrag")), 1);
        QCOMPARE(kontakter(), 1);
    }

    // A failure after the insert, before the order got its number, keeps no order at all.
    void noOrderKeptWithoutItsNumber()
    {
        // Only the firm's table is changed, so the order row can still be inserted; what breaks is
        // the reading of the start number afterwards.
        QVERIFY(!db().exec(QStringLiteral("ALTER TABLE Firma RENAME COLUMN StartNummer TO StartNr")));
        // Columns remembered from before the rename no longer match the table, so they are dropped
        // before the save.
        db().forgetColumnCache();
        QCOMPARE(LagreNyttOppdrag(verdier()), 0);
        QCOMPARE(ts->messages->texts(), (QStringList{QStringLiteral("Greide ikke lage Nytt Nummer til Oppdraget!"),
                                                     QStringLiteral("Noe gikk galt under lagring av Service!")}));
        QCOMPARE(antall(QStringLiteral("Oppdrag")), 0);
    }

    // The longest time text that is accepted, and it is stored whole; the refused text of 21
    // characters is among the rows of refusedSavesTellWhy_data.
    void twenty_character_time_text_is_kept()
    {
        NyttOppdragVerdier v = verdier();
        v.tidsrom = QStringLiteral("12345678901234567890");
        const int id = LagreNyttOppdrag(v);
        QVERIFY(id > 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Tidsrom FROM Oppdrag WHERE ID = ?"), {id}).toString(), v.tidsrom);
    }

    // The weekday has a capital in both forms; hvertOrd gives the month one as well, so "jan"
    // becomes "Jan". The day always has two digits, and an invalid date gives an empty text.
    void dayTexts_data()
    {
        QTest::addColumn<QDate>("dag");
        QTest::addColumn<bool>("hvertOrd");
        QTest::addColumn<QString>("tekst");
        QTest::newRow("grid day") << QDate(2009, 1, 5) << false << "Mandag 05 jan 2009";
        QTest::newRow("calendar day") << QDate(2009, 1, 5) << true << "Mandag 05 Jan 2009";
        // Covers the upper end of both name lists: QDate numbers Sunday as 7 and December as 12.
        QTest::newRow("sunday, last of the year") << QDate(2023, 12, 31) << true << "Søndag 31 Des 2023";
        QTest::newRow("saturday in may") << QDate(2024, 5, 18) << false << "Lørdag 18 mai 2024";
        QTest::newRow("none") << QDate() << false << "";
    }

    void dayTexts()
    {
        QFETCH(QDate, dag);
        QFETCH(bool, hvertOrd);
        QFETCH(QString, tekst);
        QCOMPARE(DagTekst(dag, hvertOrd), tekst);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstOppdragNummer)
#include "tst_oppdragnummer.moc"
