// A record window whose save fails because the database went away: the user is told once why,
// and the window stays as it was, open and with the edits, whether she closed it or asked for
// another record.

#include "core/db/Db.h"
#include "support/ErpFixture.h"
#include "support/KundeSeed.h"
#include "support/OrderSeed.h"
#include "support/PgRelay.h"
#include "support/ProgramFixture.h"

#include "admin/Rettigheter.h"
#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "customers/frmKunde.h"
#include "orders/frmOppdrag.h"
#include "people/frmInstallatoer.h"
#include "people/frmPerson.h"
#include "sites/frmAlarmOverforing.h"
#include "sites/frmAnlegg.h"
#include "technician/frmTeknikker.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <functional>

using namespace vyra;
using namespace vyra::test;

// Runs one scenario against several record windows: open a record, type into a field, take the
// database away, then close or move on. init() connects the program to a seeded database, on
// Postgres through a relay that can be cut. The test's branches differ in how they open the window
// and reach another record, and hand the shared steps at the end the same set of variables.
// Windows that the test does not own itself are deleted in cleanup().
class TstSaveFailure : public QObject, public ProgramFixture {
    Q_OBJECT

    KundeSeed s;
    // Set for Postgres and null for the file engine; databaseGoesAway() picks its method by this.
    std::unique_ptr<PgRelay> relay;

    // The database goes away under the open window: the server out of reach, or the file's
    // connection gone.
    void databaseGoesAway()
    {
        // Cutting the relay leaves the program's connection object in place with no server behind
        // it. Without a relay the connection itself is closed.
        if (relay)
            relay->cut();
        else
            app().db().qdb().close();
    }

private slots:
    void init()
    {
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        s = seedKunder(db());
        loggInnPåKontoret(s);
        app().login.setRight("KanEndreInstallatør", true);
        app().login.setRight("KanEndrePerson", true);
        registerProgramWindows(app().windows);
        // The work order shows its customer's ERP account.
        QString erp;
        app().ErpConnection = openErpFixture(QDir(ts->dir.path()).filePath(QStringLiteral("erp.db")), &erp);
        QVERIFY2(app().ErpConnection, qPrintable(erp));
        // The seeding above is done before the program's connection is replaced by one that runs
        // through the relay.
        if (testEngine() == Engine::Postgres) {
            // Through a relay that can take the server out of reach.
            DbParams p = pdb->params();
            // The relay takes the server's real host and port first; then p.port is overwritten
            // with the relay's own, so that Db::open() connects to the relay.
            relay = std::make_unique<PgRelay>(p.host, p.port);
            QVERIFY(relay->port() != 0);
            p.port = relay->port();
            QString why;
            app().DbConnection = Db::open(p, &why);
            QVERIFY2(app().DbConnection, qPrintable(why));
        }
    }

    // Windows of the registry are the program's: they go with the database, unsaved as they are.
    void cleanup()
    {
        // Windows waiting on deleteLater() are destroyed now, so they are not in the list
        // collected below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window may take others with it: each is deleted only while it is still there.
        QList<QPointer<QWidget>> windows;
        // The pointers are gathered before anything is deleted. If deleting one window destroys
        // another, its QPointer turns null and the later delete does nothing.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget>& w : std::as_const(windows))
            delete w.data();
        relay.reset();
        endProgramDb();
    }

    // The first column picks the branch that opens the window. In the second, "close" closes it
    // and other values call another(); "customer" gives the work order a different way to leave.
    void failedSaveKeepsTheWindowAndTheEdits_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("customer window, closed") << "Kunde" << "close";
        QTest::newRow("customer window, next customer") << "Kunde" << "another";
        QTest::newRow("installer register, closed") << "Installatør" << "close";
        QTest::newRow("installer register, another firm") << "Installatør" << "another";
        QTest::newRow("site card, closed") << "Anlegg" << "close";
        QTest::newRow("site card, another site") << "Anlegg" << "another";
        QTest::newRow("person register, closed") << "Person" << "close";
        QTest::newRow("person register, another person") << "Person" << "another";
        QTest::newRow("work order, closed") << "Oppdrag" << "close";
        QTest::newRow("work order, another order") << "Oppdrag" << "another";
        QTest::newRow("work order, to its customer") << "Oppdrag" << "customer";
        QTest::newRow("rights window, closed") << "Rettigheter" << "close";
        QTest::newRow("rights window, another person") << "Rettigheter" << "another";
        QTest::newRow("alarm line, closed") << "AlarmOverføring" << "close";
        QTest::newRow("alarm line, another line") << "AlarmOverføring" << "another";
        QTest::newRow("technician window, closed") << "Teknikker" << "close";
        QTest::newRow("technician window, another order") << "Teknikker" << "another";
    }

    // Each branch must set w, felt, another, shown and table, since the steps after the branches
    // use them without knowing which window they have. The edit is made while the database still
    // answers, so the save is what fails.
    void failedSaveKeepsTheWindowAndTheEdits()
    {
        QFETCH(QString, window);
        QFETCH(QString, trigger);
        // Owns the windows created here with new, also when a check returns early. Those from the
        // registry or openOrder() are not put in it and are left to cleanup().
        std::unique_ptr<QWidget> eier;
        QWidget* w = nullptr;
        QLineEdit* felt = nullptr;
        std::function<void()> another;
        std::function<int()> shown;  // the record the window shows
        QString table;
        bool programEnded = false;
        if (window == "Kunde") {
            auto* k = new frmKunde;
            eier.reset(w = k);
            // Records a request to end the program, which must not come while the edits are
            // unsaved.
            k->onProgramEnd = [&] { programEnded = true; };
            QVERIFY(k->load());
            k->HentKunde(s.andersen);
            felt = qobject_cast<QLineEdit*>(k->txtFields.value(2));
            another = [k] { k->FinnKunde(QStringLiteral("Neste")); };
            shown = [k] { return k->LblID->text().toInt(); };
            table = "Kunde";
        } else if (window == "Anlegg") {
            auto* a = qobject_cast<frmAnlegg*>(app().windows.open(WindowNames::frmAnlegg, QStringLiteral("Kunde")));
            QVERIFY(a);
            w = a;
            a->HentAnlegg(s.anleggEn);
            felt = a->txtFields.value(6);
            another = [a, this] { a->HentAnlegg(s.anleggTo); };
            shown = [a] { return a->anleggId(); };
            table = "Anlegg";
        } else if (window == "Person") {
            // Two technicians are added so that the register has a second row to select.
            db().exec("INSERT INTO Person (Navn, PersonType, Slettet) VALUES ('Anne Tekniker', 'S', 0)");
            db().exec("INSERT INTO Person (Navn, PersonType, Slettet) VALUES ('Bjørn Tekniker', 'S', 0)");
            auto* p = new frmPerson;
            eier.reset(w = p);
            QVERIFY(p->load());
            p->setProperty("Tag", QString());
            p->visRegister(QStringLiteral("Tekniker"));
            felt = qobject_cast<QLineEdit*>(p->felt.value(QStringLiteral("Adresse")));
            another = [p] { p->PersonGrid->selectRow(1); };
            shown = [p] { return p->personId(); };
            table = "Person";
        } else if (window == "Oppdrag") {
            frmOppdrag* o = openOrder(s.oppdragNy);
            QVERIFY(o);
            w = o;
            felt = qobject_cast<QLineEdit*>(o->txtFields[8]);
            another = [o, this] { o->HentOppdraget(s.oppdragGammel); };
            shown = [o] { return o->OppdragID; };
            table = "Oppdrag";
            // Replaces the move to the older order: here the work order is left through its
            // customer button.
            if (trigger == "customer")
                another = [o] { o->Command1_Click(); };
        } else if (window == "Rettigheter") {
            db().exec("INSERT INTO Person (Navn, PersonType, LoginNavn, Slettet) VALUES ('Anne Bruker', 'B', 'anne', 0)");
            db().exec("INSERT INTO Person (Navn, PersonType, LoginNavn, Slettet) VALUES ('Bjørn Bruker', 'B', 'bjorn', 0)");
            app().FirmaID = db().scalar("select min(ID) from Firma").toInt();
            auto* r = new Rettigheter;
            eier.reset(w = r);
            QVERIFY(r->load());
            felt = r->txtLoginNavn;
            // Moves to whichever of the first two rows is not current: from row 0 to 1, from any
            // other to 0. The move is thus a real change wherever load() left the cursor.
            another = [r] { r->Personergrid->setCurrentCell(r->Personergrid->currentRow() == 0 ? 1 : 0, 1); };
            shown = [r] {
                const QTableWidgetItem* it = r->Personergrid->item(r->Personergrid->currentRow(), 0);
                // No item in the current row gives 0, which the later check for a nonzero ID
                // rejects.
                return it ? it->text().toInt() : 0;
            };
            table = "Person";
        } else if (window == "AlarmOverføring") {
            app().login.setRight(Right::KanEndreAlarmoverfoering, true);
            // Both lines belong to the same site, so moving between them changes the line and not
            // the site.
            const int en = int(db().insertAndGetId("INSERT INTO AlarmOverføring (AnleggsID) VALUES (?)", {s.anleggEn}));
            const int to = int(db().insertAndGetId("INSERT INTO AlarmOverføring (AnleggsID) VALUES (?)", {s.anleggEn}));
            auto* l = qobject_cast<frmAlarmOverforing*>(app().windows.open(WindowNames::frmAlarmOverføring, QString()));
            QVERIFY(l);
            w = l;
            l->Start(QString(), en, s.anleggEn);
            felt = l->txtFields.value(0);
            another = [l, to, this] { l->Start(QString(), to, s.anleggEn); };
            shown = [l] { return l->LblID->text().toInt(); };
            // Compared with the message text, where case counts. The spelling therefore differs
            // from the table name in the INSERT above.
            table = "Alarmoverføring";
        } else if (window == "Teknikker") {
            // A second open order of the technician to move on to.
            db().exec("INSERT INTO Oppdrag (AnleggsID, OppdragsType, Utføres, AvtaltTeknikerID, OppdragBeskrivelse, UtførtOK, "
                      "Godkjent, Fakturert, Slettet) VALUES (?, 'Service', ?, ?, 'Årlig kontroll', 0, 0, 0, 0)",
                      {s.anleggEn, QDateTime(QDate(2024, 2, 1), QTime(8, 0)), s.tekniker});
            // Set before the window opens, and the same technician as on the order just inserted.
            app().login.AktivBrukerID = s.tekniker;
            auto* t = qobject_cast<frmTeknikker*>(app().windows.open(WindowNames::frmTeknikker));
            QVERIFY(t);
            w = t;
            felt = t->findChild<QLineEdit*>("Text3");
            another = [t] {
                // Picks the other of the first two rows, so the current order does change.
                const int rad = t->SGrid->currentIndex().row() == 0 ? 1 : 0;
                t->SGrid->setCurrentIndex(t->SGrid->model()->index(rad, 2));
            };
            shown = [t] { return t->AktivtOppdragID; };
            table = "Oppdrag";
        } else {
            // Two firms make sure that row 1 exists for another().
            db().exec("INSERT INTO Installatør (Navn, Slettet) VALUES ('Borg Sikring', 0)");
            db().exec("INSERT INTO Installatør (Navn, Slettet) VALUES ('alarmsenteret', 0)");
            auto* i = new frmInstallatør;
            eier.reset(w = i);
            QVERIFY(i->load());
            felt = qobject_cast<QLineEdit*>(i->txtFields.value(1));
            another = [i] { i->List1->setCurrentRow(1); };
            shown = [i] { return i->installatørId(); };
            table = "Installatør";
        }
        // A failed cast or lookup in any branch gives null and stops here, before the field is
        // used.
        QVERIFY(felt);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Read before the edit, as the record that must still be shown at the end.
        const int før = shown();
        felt->setFocus();
        // Selecting everything makes the typing replace the old value, so the final comparison can
        // be with the whole text.
        felt->selectAll();
        QTest::keyClicks(felt, "Endret av Ola");
        databaseGoesAway();
        // One Yes is ready in case the window asks whether to save. It must be queued before the
        // action, which gets its answer while it runs.
        ts->messages->answers.enqueue(MsgResult::Yes);
        // Without this, a window showing no record would pass the last comparison as 0 against 0.
        QVERIFY(shown() != 0);
        // close() returns false when the window refuses the close event, which is what a failed
        // save must lead to.
        if (trigger == "close")
            QVERIFY(!w->close());
        else
            another();

        const QStringList said = ts->messages->texts();
        QVERIFY2(!said.isEmpty(), "the save failed without a word");
        // The failure must be the last thing said and name the table, with the reason on the next
        // line. For the customer window it begins "Greide ikke lagre endringene i Kunde:".
        QVERIFY2(said.last().startsWith("Greide ikke lagre endringene i " + table + ":\r\n"), qPrintable(said.join("\n")));
        // A question before the failure is allowed: with one of each, said has two entries and the
        // filter leaves one. A second failure message would make it two.
        QCOMPARE(said.filter("Greide ikke").size(), 1);
        QVERIFY(w->isVisible());
        QVERIFY(!programEnded);
        // For the rows that ask for another record, this shows that the move was given up or taken
        // back.
        QCOMPARE(shown(), før);
        QCOMPARE(felt->text(), QStringLiteral("Endret av Ola"));
    }
};

QTEST_MAIN(TstSaveFailure)
#include "tst_savefailure.moc"
