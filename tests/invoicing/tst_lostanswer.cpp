// A write whose answer is lost on the way back from the server: the material line, the new order,
// the stored document, the invoicing run and a record window's save each say only what the
// program knows, and a user who does as the message says ends with the row once, never twice.

#include "core/db/Db.h"
#include "support/FakturaSeed.h"
#include "support/PgRelay.h"
#include "support/ProgramFixture.h"

#include "booking/OppdragLagring.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "documents/FileStore.h"
#include "invoicing/Fakturering.h"
#include "technician/Kostnader.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <functional>

using namespace vyra;
using namespace vyra::test;

class TstLostAnswer : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    std::unique_ptr<PgRelay> relay;
    std::unique_ptr<Db> direct;  // the test's own look at the database, past the relay

    struct Outcome {
        bool ok = false;
        QStringList said;
    };

    int count(const QString& sql, const QVariantList& params = {})
    {
        return direct->scalar(sql, params).toInt();
    }

    // A new order of the seed's customer, site and technician.
    NyttOppdragVerdier nyttOppdrag(const QString& beskrivelse) const
    {
        NyttOppdragVerdier v;
        v.kundeId = s.kunde;
        v.anleggsId = s.anlegg;
        v.teknikerId = s.tekniker;
        v.oppdragsType = QStringLiteral("Service");
        v.beskrivelse = beskrivelse;
        return v;
    }

private slots:
    void init()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no answer travels over a link");
        const QString feil = startFakturaTest(ts, pdb, s);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
        app().login.AktivBrukerNavn = QStringLiteral("Kari");
        DbParams p = pdb->params();
        relay = std::make_unique<PgRelay>(p.host, p.port);
        QVERIFY(relay->port() != 0);
        p.port = relay->port();
        direct = std::move(app().DbConnection);
        QString why;
        app().DbConnection = Db::open(p, &why);
        QVERIFY2(app().DbConnection, qPrintable(why));
    }

    // The relay goes first: a session it still holds open on the server would keep the test's
    // database from being dropped.
    void cleanup()
    {
        relay.reset();
        direct.reset();
        endProgramDb();
    }

    void retryAsAdvisedLeavesOneRow_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("drop");   // the statement whose answer is lost
        QTest::addColumn<QString>("after");  // the statement that goes before it
        // The statement itself never reaches the server, which is then out of reach until the user
        // tries again: the program cannot look whether it was kept.
        QTest::addColumn<bool>("away");
        QTest::newRow("material line, its insert") << "line" << "insert into ServiceMateriell" << "" << false;
        QTest::newRow("material line, its commit") << "line" << "commit" << "insert into ServiceMateriell" << false;
        QTest::newRow("new order, its commit") << "order" << "commit" << "update Oppdrag set Nummer" << false;
        QTest::newRow("new order, its numbering") << "order" << "update Oppdrag set Nummer" << "" << false;
        QTest::newRow("document, its commit") << "document" << "commit" << "update Fil set FileSize" << false;
        QTest::newRow("document, its chunks") << "document" << "copy FilData" << "" << false;
        QTest::newRow("invoicing, its commit") << "invoicing" << "commit" << "SisteFakturaLinje =" << false;
        QTest::newRow("invoicing, its marks") << "invoicing" << "update Oppdrag set Fakturert = 1" << "" << false;
        QTest::newRow("record window, its field") << "record" << "update Kunde set Adresse" << "" << false;
        QTest::newRow("record window, its commit") << "record" << "commit" << "update Kunde set Endret" << false;
        QTest::newRow("new order, its commit never sent, the server away")
            << "order" << "commit" << "update Oppdrag set Nummer" << true;
        QTest::newRow("document, its commit never sent, the server away")
            << "document" << "commit" << "update Fil set FileSize" << true;
        QTest::newRow("record window, its commit never sent, the server away")
            << "record" << "commit" << "update Kunde set Endret" << true;
    }

    void retryAsAdvisedLeavesOneRow()
    {
        QFETCH(QString, what);
        QFETCH(QString, drop);
        QFETCH(QString, after);
        QFETCH(bool, away);
        const int ordre = what == "invoicing" ? godkjentOppdrag(*direct, s) : addOrder(*direct, s);
        if (what == "invoicing")
            varelinje(*direct, ordre, "BAT-12V7", "Batteri 12V", 2, 349.75);
        const QString path = ts->dir.filePath("tegning.pdf");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100000, 'x'));
        }

        // A customer window with its address field, loaded before the link goes.
        QWidget kundeVindu;
        auto* adresse = new QLineEdit(&kundeVindu);
        BindControl(adresse, "Kunde", "Adresse");
        QVERIFY(!LoadFormRecord(&kundeVindu, s.kunde, "Kunde"));
        adresse->setText("Tapt svar");

        std::function<Outcome()> act;
        std::function<int()> rows;
        if (what == "line") {
            act = [&] {
                NyLinje l;
                l.oppdragId = ordre;
                l.vare.recId = 17;
                l.vare.itemId = QStringLiteral("BAT-12V7");
                l.vare.itemName = QStringLiteral("Batteri 12V");
                l.vare.price = 349.75;
                l.antall = 1;
                l.faktureres = true;
                return Outcome{opprettMateriellLinje(l) > 0, {}};
            };
            rows = [&] { return count("SELECT count(*) FROM ServiceMateriell WHERE OppdragsID = ?", {ordre}); };
        } else if (what == "order") {
            act = [&] { return Outcome{LagreNyttOppdrag(nyttOppdrag(QStringLiteral("Tapt svar"))) > 0, {}}; };
            rows = [&] { return count("SELECT count(*) FROM Oppdrag WHERE OppdragBeskrivelse = 'Tapt svar'"); };
        } else if (what == "record") {
            act = [&] { return Outcome{SaveFormRecordOrStay(&kundeVindu, s.kunde, "Kunde", false), {}}; };
            rows = [&] { return count("SELECT count(*) FROM Kunde WHERE ID = ? AND Adresse = 'Tapt svar'", {s.kunde}); };
        } else if (what == "document") {
            act = [&] {
                DbError e;
                const int id = LagreFilIBasen(path, "tegning.pdf", "Kunde", app().db(), false, 0, &e);
                return Outcome{id > 0, e ? QStringList{e.text} : QStringList{}};
            };
            rows = [&] { return count("SELECT count(*) FROM Fil WHERE FileName = 'tegning.pdf'"); };
        } else {
            act = [&] {
                const FakturaResultat r = fakturerBatch(app().FakturaMappe, {{ordre, 1, "10021"}}, 77);
                return Outcome{r.ok, r.feil.isEmpty() ? QStringList{} : QStringList{r.feil}};
            };
            rows = [&] { return int(filerIMappe().size()); };
        }

        if (away)
            relay->dropStatement(drop, after);
        else
            relay->dropAnswer(drop, after);
        Outcome first = act();
        QVERIFY(relay->dropped());
        if (away) {
            // Never sent, so never kept; the program could not look, so it cannot say either.
            QCOMPARE(rows(), 0);
            const QString told = (first.said + ts->messages->texts()).join("\n");
            QVERIFY2(!first.ok, qPrintable("reported as saved: " + told));
            QVERIFY2(told.contains("ukjent om"), qPrintable(told));
            relay->restore();
        }
        first.said += ts->messages->texts();
        const QString said = first.said.join("\n");
        const int kept = rows();
        QVERIFY2(kept <= 1, qPrintable(said));
        if (first.ok) {
            QCOMPARE(kept, 1);
        } else {
            QVERIFY2(!said.isEmpty(), "a failed save without a word");
            // A failure not said to be uncertain tells the user nothing was kept.
            const bool unknown = said.contains("ukjent om");
            QVERIFY2(unknown || kept == 0, qPrintable("said it failed, but it was saved: " + said));
            // Told it is unknown, the user looks first; told it failed, she enters it again.
            if (kept == 0) {
                ts->messages->shown.clear();
                const Outcome again = act();
                QVERIFY2(again.ok, qPrintable((again.said + ts->messages->texts()).join("\n")));
            }
        }
        QCOMPARE(rows(), 1);
        if (what == "invoicing")
            QCOMPARE(fakturerte(*direct), QList<int>{ordre});
    }

    // The run's lock after a run whose commit's answer was lost: the flag is reset on the connection
    // opened again, so that no workstation is shown the invoicing as taken, and the next run may go.
    void invoicingFreedAfterALostCommit()
    {
        const int ordre = godkjentOppdrag(*direct, s);
        varelinje(*direct, ordre, "BAT-12V7", "Batteri 12V", 2, 349.75);
        QVERIFY(taFaktureringsLås());
        QCOMPARE(count("SELECT Faktureres FROM Firma"), 1);
        relay->dropAnswer("commit", "SisteFakturaLinje =");
        const FakturaResultat r = fakturerBatch(app().FakturaMappe, {{ordre, 1, "10021"}}, 77);
        QVERIFY(relay->dropped());
        slippFaktureringsLås();
        QCOMPARE(count("SELECT Faktureres FROM Firma"), 0);
        QVERIFY(!faktureringsLåsTatt());
        QCOMPARE(fakturerte(*direct), QList<int>{ordre});
        QVERIFY2(r.ok, qPrintable(r.feil));
    }

    // A record window's save that loses the server says what is known, once: a lost commit leaves
    // the outcome unknown, a field's statement lost inside the transaction saved nothing.
    void recordWindowSaysWhatIsKnownOnce_data()
    {
        QTest::addColumn<QString>("drop");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("kept");
        QTest::newRow("its commit never sent") << "commit" << "update Kunde set Endret" << unknownOutcomeText() << 0;
        QTest::newRow("its field never sent")
            << "update Kunde set Adresse" << "" << "Greide ikke lagre endringene i Kunde:\r\n" + lostConnectionText() << 0;
    }
    void recordWindowSaysWhatIsKnownOnce()
    {
        QFETCH(QString, drop);
        QFETCH(QString, after);
        QFETCH(QString, said);
        QFETCH(int, kept);
        QWidget kundeVindu;
        auto* adresse = new QLineEdit(&kundeVindu);
        BindControl(adresse, "Kunde", "Adresse");
        QVERIFY(!LoadFormRecord(&kundeVindu, s.kunde, "Kunde"));
        adresse->setText("Tapt svar");
        relay->dropStatement(drop, after);
        QVERIFY(!SaveFormRecordOrStay(&kundeVindu, s.kunde, "Kunde", false));
        QVERIFY(relay->dropped());
        QCOMPARE(ts->messages->texts(), QStringList{said});
        relay->restore();
        QCOMPARE(count("SELECT count(*) FROM Kunde WHERE ID = ? AND Adresse = 'Tapt svar'", {s.kunde}), kept);
        QCOMPARE(adresse->text(), QStringLiteral("Tapt svar"));
    }

    // A booking saved while the server is away: one message, which says what to do, and nothing
    // kept; with the server back, the same save goes through.
    void bookingWhileTheServerIsAwaySaysItOnce_data()
    {
        QTest::addColumn<int>("axaptaKunde");  // an ERP customer remembered first, or none
        QTest::newRow("with the invoice place to remember") << 5002;
        QTest::newRow("without") << 0;
    }

    void bookingWhileTheServerIsAwaySaysItOnce()
    {
        QFETCH(int, axaptaKunde);
        NyttOppdragVerdier v = nyttOppdrag(QStringLiteral("Borte"));
        v.axaptaKunde = axaptaKunde;
        v.axaptaNavn = QStringLiteral("Bjørnstad Eiendom AS");
        const int husket = count("SELECT count(*) FROM SisteFakturaSted");
        relay->cut();
        QCOMPARE(LagreNyttOppdrag(v), 0);
        QCOMPARE(ts->messages->texts(),
                 QStringList{"Noe gikk galt under lagring av Service!\r\n" + lostConnectionText()
                             + "\r\n\r\nKontroller nettverket og at databaseserveren er i gang, og trykk Lagre på nytt."});
        QCOMPARE(count("SELECT count(*) FROM Oppdrag WHERE OppdragBeskrivelse = 'Borte'"), 0);
        QCOMPARE(count("SELECT count(*) FROM SisteFakturaSted"), husket);

        ts->messages->shown.clear();
        app().DbConnection = Db::open(pdb->params());
        QVERIFY(app().DbConnection);
        QVERIFY(LagreNyttOppdrag(v) > 0);
        QCOMPARE(ts->messages->texts(), QStringList{});
    }
};

QTEST_MAIN(TstLostAnswer)
#include "tst_lostanswer.moc"
