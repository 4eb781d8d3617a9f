// The import window as the user sees it: choosing the legacy file, its statistics, the progress
// per table, and the run with its end, its cancel and its failure, on both engines.

#include "core/db/Db.h"
#include "support/LegacyFixture.h"
#include "admin/Rettigheter.h"
#include "core/AppState.h"
#include "core/Login.h"
#include "legacy/LegacyImport.h"
#include "legacy/frmImport.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ProgramFixture.h"

#include <QFile>
#include <QLabel>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QScrollBar>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Drives the import window as a user would: clicks its buttons, answers its file dialog and
// message boxes, and then reads back its widgets, the messages shown and the program database. The
// fixture's doubles take their answers from queues, so a test queues them before the click that
// needs them. The clicks run to their end before returning, so results are checked on the next
// line. Most tests put a legacy database in memory behind the window; one writes a real Jet file.
// Where nothing may change, the tables are compared as text snapshots taken before and after the
// run.
class TstFrmImport : public QObject, public ProgramFixture {
    Q_OBJECT

    QPointer<QWidget> m_main;
    // The key of the person that init inserts and logs in. Tests store it as technician, installer
    // or duty person to make rows that point at a person the run deletes.
    int m_tester = 0;

    // The window with the fixture's legacy database behind the file dialog's answer.
    QPointer<frmImport> apne(const std::function<void(MemoryLegacyDatabase&)>& fill = fillLegacy)
    {
        // A QPointer turns null when the window is destroyed, so a test can tell a window that
        // closed itself after a run from one that stayed open.
        QPointer<frmImport> w = new frmImport;
        // The path is ignored and each choice of a file builds a new database. The lambda holds
        // its own copy of the fill function because the window calls it long after this method has
        // returned. The error outputs stay untouched, as this open does not fail.
        w->openLegacy = [fill](const QString&, int*, QString*) -> std::unique_ptr<LegacyDatabase> {
            auto l = std::make_unique<MemoryLegacyDatabase>();
            fill(*l);
            return l;
        };
        // When load refuses, the caller gets a null pointer instead of a half-built window;
        // apneFil tests for that before using it.
        if (!w->load()) {
            delete w;
            return nullptr;
        }
        // Without this the tests' isVisible checks would be false for all the controls, since a
        // child of a hidden window does not count as visible.
        w->show();
        return w;
    }

    // The window with the fixture's file chosen, its customers left out when `customers` is false.
    QPointer<frmImport> apneFil(bool customers)
    {
        // The rows are cleared but the table stays with its fields, so the run meets an empty
        // Kunde table and not a file that lacks one.
        QPointer<frmImport> w = apne([customers](MemoryLegacyDatabase& l) {
            fillLegacy(l);
            if (!customers)
                l.table(QStringLiteral("Kunde")).rows.clear();
        });
        if (w) {
            // The answer has to be in the queue before the click, because the handler opens the
            // file dialog and reads its answer within the call.
            ts->files->answers.enqueue(QStringLiteral("/data/JOX.mdb"));
            w->on_Command1_clicked();
        }
        return w;
    }

    // The run refused before it began, with this warning alone: the database as it was, and the
    // window ready for another try.
    void refusedWithNothingChanged(QPointer<frmImport>& w, const QString& text, const QStringList& tables,
                                   const QStringList& before)
    {
        // The whole list is compared, not just the last text, so a question asked before the
        // refusal would fail the test too.
        QCOMPARE(ts->messages->texts(), QStringList{text});
        QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Warning);
        QCOMPARE(snapshot(db(), tables), before);
        // The pointer is tested first because a window that had closed itself would leave it null,
        // and reading Command3 would then crash.
        QVERIFY(w && w->Command3->isEnabled());
        w->close();
    }

    // Reads the six cells of a row, three pairs of a count and a last date. Each cell needs an
    // item, since item() returns null for one that was not set; the tests read row 0, the
    // headings, and row 1, the values.
    QStringList gridRow(frmImport* w, int row)
    {
        QStringList r;
        for (int c = 0; c < 6; ++c)
            r << w->Grid->item(row, c)->text();
        return r;
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // what an earlier one imported.
    void init()
    {
        // The text is empty on success and otherwise says what went wrong, which QVERIFY2 then
        // prints.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        // This customer and the user below are the starting rows of all tests. On their own they
        // raise no question before a run, but they are counted when one is asked: one more
        // customer gives "Kunde: 2 rader" with "Person: 1 rad".
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Ny Kunde')")));
        m_tester = int(db().insertAndGetId(QStringLiteral(
            "INSERT INTO Person (PersonType, Navn, LoginNavn, Supervisor) VALUES ('B', 'Tone Tester', 'tester', 1)")));
        // The session is filled in by hand as a login would leave it. The key must be the stored
        // person's, since a later test checks that it follows that person through an import.
        app().login.AktivBrukerID = m_tester;
        app().login.AktivBrukerNavn = QStringLiteral("Tone Tester");
        app().login.LoginName = QStringLiteral("tester");
        app().login.setRight(Right::Supervisor, true);
        LogLogin(QStringLiteral("tester"), true);  // the database as the importing user has it
        // A bare widget takes the place of the customer window. The tests only need some open
        // window that the import window disables while it is up and enables again when it goes.
        app().windows.registerFactory(WindowNames::frmKunde, [](const QString&) { return new QWidget; });
        m_main = app().windows.open(WindowNames::frmKunde);
        QVERIFY(m_main);
    }

    void cleanup()
    {
        // The window goes before the database is ended, so nothing that is still open can reach a
        // database that has gone.
        delete m_main;
        endProgramDb();
    }

    // The state before a file is chosen: fixed texts and headings are there, while the start
    // button and the progress bar stay hidden.
    void layout()
    {
        auto w = apne();
        QCOMPARE(w->windowTitle(), QStringLiteral("Importer fra JOX Database"));
        QCOMPARE(w->Label1->text(), QStringLiteral("Velg JOX Database"));
        QCOMPARE(w->Command1->text(), QStringLiteral("::"));
        QCOMPARE(gridRow(w, 0), (QStringList{QStringLiteral("Kunder"), QStringLiteral("Siste"), QStringLiteral("Produkter"),
                                             QStringLiteral("Siste"), QStringLiteral("Servicer"), QStringLiteral("Siste")}));
        QVERIFY(!w->Command3->isVisible());
        QVERIFY(!w->ProgressBar1->isVisible());
        // The other window is blocked for as long as the import window is open, and close() itself
        // must free it, as no event loop runs between the two checks.
        QVERIFY(!m_main->isEnabled());
        w->close();
        QVERIFY(m_main->isEnabled());
    }

    // An empty answer stands for a dialog the user cancelled. Only the third and fourth rows
    // expect a message, and only the second expects a database to open.
    void choosingTheFile_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("cancelled") << QString() << false << QStringList();
        // The file name is compared without regard to case but as a whole: "jox.MDB" is accepted,
        // while "JOX kopi.mdb" below is refused though it begins and ends the same way.
        QTest::newRow("any letter case") << QStringLiteral("/data/jox.MDB") << true << QStringList();
        QTest::newRow("another name") << QStringLiteral("/data/JOX kopi.mdb") << false
                                      << QStringList{QStringLiteral("Feil fil!")};
        // The folder is the signal to the opener in the test, which fails for paths beginning with
        // "/laast". The expected message joins the path, the error number and the error text.
        QTest::newRow("in use elsewhere") << QStringLiteral("/laast/JOX.mdb") << false
                                          << QStringList{QStringLiteral("JOX Basen kan ikke åpnes!\n/laast/JOX.mdb\n"
                                                                        "Feilmelding nr: 11 Filen er i bruk.")};
    }

    void choosingTheFile()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        QFETCH(QStringList, messages);
        auto w = apne();
        // Keeps the opener that apne installed, so the replacement can fail for one folder and
        // pass other paths on to it.
        auto memory = w->openLegacy;
        w->openLegacy = [memory](const QString& path, int* n, QString* t) -> std::unique_ptr<LegacyDatabase> {
            // Fails the way an opener must: it fills in the number and the text, then returns
            // null. The window builds its message from both.
            if (path.startsWith(QLatin1String("/laast"))) {
                *n = 11;
                *t = QStringLiteral("Filen er i bruk.");
                return nullptr;
            }
            return memory(path, n, t);
        };
        // For the cancelled row nothing is queued, so the dialog has no path to give back.
        if (!answer.isEmpty())
            ts->files->answers.enqueue(answer);
        w->on_Command1_clicked();
        // One caption means the dialog was opened exactly once, also when it was cancelled or the
        // file was refused.
        QCOMPARE(ts->files->captions, QStringList{QStringLiteral("Velg Vei til JOX DataBase!")});
        QCOMPARE(ts->messages->texts(), messages);
        QCOMPARE(w->legacyDatabase() != nullptr, opens);
        // The label shows the path as it was answered, in the same letter case, and stays empty
        // when the file did not open.
        QCOMPARE(w->Label2->text(), opens ? answer : QString());
        QCOMPARE(w->Command3->isVisible(), opens);
        w->close();
    }

    void statistics_data()
    {
        QTest::addColumn<bool>("withRows");
        QTest::addColumn<QStringList>("row");
        // The values stand in the order of the headings: customers, products and orders, each with
        // its count and its latest date, written as day, month, year and time.
        QTest::newRow("fixture") << true
                                 << QStringList{QStringLiteral("2"), QStringLiteral("15.03.1985 14:05:00"),
                                                QStringLiteral("1"), QStringLiteral("03.02.2001 04:05:06"),
                                                QStringLiteral("1"), QStringLiteral("06.05.2004 07:08:09")};
        // With no rows there is no latest date, and the cell then shows "?" beside the count 0.
        QTest::newRow("no customers, products or orders")
            << false << QStringList{QStringLiteral("0"), QStringLiteral("?"), QStringLiteral("0"), QStringLiteral("?"),
                                    QStringLiteral("0"), QStringLiteral("?")};
    }

    void statistics()
    {
        QFETCH(bool, withRows);
        QFETCH(QStringList, row);
        auto w = apne([withRows](MemoryLegacyDatabase& l) {
            fillLegacy(l);
            // Only the three counted tables are emptied, and they stay in the file, so this tests
            // empty tables and not absent ones.
            if (!withRows)
                for (const char* t : {"Kunde", "Produkt", "Oppdrag"})
                    l.table(QString::fromUtf8(t)).rows.clear();
        });
        ts->files->answers.enqueue(QStringLiteral("/data/JOX.mdb"));
        w->on_Command1_clicked();
        QCOMPARE(gridRow(w, 1), row);
        for (QWidget* c : std::initializer_list<QWidget*>{w->Command3, w->Label5, w->Label9, w->ProgressBar1})
            QVERIFY(c->isVisible());
        // The count row shows whole, without a scroll bar to reach it.
        QVERIFY(!w->Grid->verticalScrollBar()->isVisible());
        // The position is measured from the top of the viewport, so the row's top plus its height
        // must not pass the viewport's height if its last line is to show.
        QVERIFY(w->Grid->rowViewportPosition(1) + w->Grid->rowHeight(1) <= w->Grid->viewport()->height());
        // Keeps the check above honest: rows squeezed lower than the text would fit the viewport
        // but could not be read.
        QVERIFY(w->Grid->rowHeight(1) >= w->Grid->fontMetrics().height());
        w->close();
    }

    void progress_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("bar");
        // The display moves at each tenth row, and the bar is the rounded percentage: 10 of 57 is
        // 17.5 and gives 18, 20 is 35.1 and gives 35, 50 is 87.7 and gives 88. The last seven rows
        // change nothing.
        QTest::newRow("57 rows") << 57
                                 << QStringList{QStringLiteral("10 Av totalt: 57"), QStringLiteral("20 Av totalt: 57"),
                                                QStringLiteral("30 Av totalt: 57"), QStringLiteral("40 Av totalt: 57"),
                                                QStringLiteral("50 Av totalt: 57")}
                                 << QList<int>{18, 35, 53, 70, 88};
        // 10 of 80 is 12.5 and goes down to 12, while 30 of 80 is 37.5 and goes up to 38. Rounding
        // halves upwards would give 13 and 63 instead of 12 and 62.
        QTest::newRow("80 rows: a half goes to the even number")
            << 80 << QStringList{QStringLiteral("10 Av totalt: 80"), QStringLiteral("20 Av totalt: 80"),
                                 QStringLiteral("30 Av totalt: 80"), QStringLiteral("40 Av totalt: 80"),
                                 QStringLiteral("50 Av totalt: 80"), QStringLiteral("60 Av totalt: 80"),
                                 QStringLiteral("70 Av totalt: 80"), QStringLiteral("80 Av totalt: 80")}
            << QList<int>{12, 25, 38, 50, 62, 75, 88, 100};
        // Ten rows of a counted nine would be 111 percent. The label still names both numbers as
        // they are, and the bar stops at 100.
        QTest::newRow("more rows than counted: capped at 100")
            << 9 << QStringList{QStringLiteral("10 Av totalt: 9")} << QList<int>{100};
    }

    void progress()
    {
        QFETCH(int, total);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, bar);
        auto w = apne();
        QStringList shown;
        QList<int> values;
        // The signal comes only when the value changes, so the list holds one entry for each step.
        // The window as context ends the connection with it, which matters because the lambda
        // refers to local lists.
        connect(w->ProgressBar1, &QProgressBar::valueChanged, w, [&](int v) { values << v; });
        // Runs to at least 10 because nothing is shown before the tenth row; with a total of 9 the
        // loop would otherwise end without any display.
        for (int n = 1; n <= std::max(total, 10); ++n) {
            w->VisProgress(n, total);
            // The label is read after each row but kept only when it differs from the last one, so
            // ten calls with one text give one entry.
            if (shown.isEmpty() || shown.last() != w->Label9->text())
                shown << w->Label9->text();
        }
        // The first nine rows leave the label empty, and that empty text was recorded first. It is
        // no step of the display and is taken out.
        shown.removeAll(QString());
        QCOMPARE(shown, texts);
        QCOMPARE(values, bar);
        w->close();
    }

    void importRunsToTheEnd()
    {
        auto w = apne();
        ts->files->answers.enqueue(QStringLiteral("/data/JOX.mdb"));
        w->on_Command1_clicked();
        // Runs while the final message is up, inside the click below. The finished state can only
        // be seen here, because the window closes itself once the message has been answered.
        ts->messages->onShow = [&](const MessageRequest& r) {
            if (r.text == QLatin1String("Ferdig!")) {
                QCOMPARE(w->Label5->text(), QStringLiteral("FERDIG!"));
                QVERIFY(!w->ProgressBar1->isVisible());
                QVERIFY(!w->Command3->isEnabled());
            }
        };
        w->on_Command3_clicked();
        // The first two are notices about a field type and a table that the run passes over. They
        // do not stop it, and "Ferdig!" must be the last of exactly three messages.
        QCOMPARE(ts->messages->texts(),
                 (QStringList{QStringLiteral("2 Her har vi glemt DataType: 11"), QStringLiteral("Her har vi glemt: Regnskap"),
                              QStringLiteral("Ferdig!")}));
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Information);
        // A window that is deleted later goes only when its event is delivered, and a test
        // function runs no event loop of its own. Sending these events by hand destroys it now, so
        // the next check can see it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(m_main->isEnabled());
        // The fixture's Kunde table has three rows. Had the customer from init been kept beside
        // them, the count would be 4.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Kunde")).toInt(), 3);
    }

    // The system window is disabled while the import window is open, and shows the imported firm
    // when the firm keeps the key the window holds.
    void systemWindowReloadsTheFirm_data()
    {
        QTest::addColumn<int>("firmaId");
        QTest::addColumn<QString>("shown");
        // The fixture's firm has the key 7. A window holding 7 finds that row after the run and
        // shows its name; one holding 8 finds nothing, as its own row was deleted, and goes on
        // showing the old name.
        QTest::newRow("same key") << 7 << QStringLiteral("Gammelt Firma");
        QTest::newRow("other key") << 8 << QStringLiteral("Nytt Firma");
    }

    void systemWindowReloadsTheFirm()
    {
        QFETCH(int, firmaId);
        QFETCH(QString, shown);
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Firma (ID, Navn) VALUES (?, 'Nytt Firma')"), {firmaId}));
        // Set before the system window opens, since the window loads the firm with this key; the
        // check on the name field confirms that it did.
        app().FirmaID = firmaId;
        app().windows.registerFactory(WindowNames::Rettigheter, [](const QString&) { return new Rettigheter; });
        QPointer<QWidget> system = app().windows.open(WindowNames::Rettigheter);
        QVERIFY(system);
        auto* navn = system->findChild<QLineEdit*>(QStringLiteral("Text2_0"));
        QCOMPARE(navn->text(), QStringLiteral("Nytt Firma"));
        auto w = apne();
        QVERIFY(!system->isEnabled());
        ts->files->answers.enqueue(QStringLiteral("/data/JOX.mdb"));
        w->on_Command1_clicked();
        w->on_Command3_clicked();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Ferdig!"));
        // The field is read through the pointer found before the run, so the same window must have
        // loaded the firm again without being reopened.
        QCOMPARE(navn->text(), shown);
        QVERIFY(system->isEnabled());
        // Deleted here because cleanup only removes the main window, and this one must not outlive
        // the database either.
        delete system;
    }

    void importCancelledOrFailed_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("cancelled") << true << "" << QStringLiteral("Importen er avbrutt. Ingenting er endret i basen.");
        // The expected text stops after the table name, because what follows is the reason, and
        // the wording of a refused key depends on the database engine.
        QTest::newRow("refused") << false << "key" << QStringLiteral("Importen feilet i tabellen Oppdrag. ");
        // The whole message can be given here because the length is checked by the program itself:
        // 51 characters against the 50 the field holds, in the first row.
        QTest::newRow("refused at the users")
            << false << "user"
            << QStringLiteral("Importen feilet ved brukerne og deres rettigheter (tabellen rettighet). Ingenting er "
                              "endret i basen.\nFeltet LoginNavn i tabellen rettighet, rad nr. 1 har 51 tegn; det er "
                              "plass til 50.");
    }

    void importCancelledOrFailed()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        auto w = apne([fault](MemoryLegacyDatabase& l) {
            fillLegacy(l);
            // Adds 30 customers with an order each, which gives the order table enough rows for
            // the repeated key to come after others that are fine.
            fillLegacyFirm(l, 30, 1);
            if (fault == QLatin1String("key"))
                l.table(QStringLiteral("Oppdrag")).rows[15][0] = 2;  // a key twice
            // One character more than the field holds. The users come after copied tables, so a
            // refusal here must also undo what was copied before it.
            if (fault == QLatin1String("user"))
                l.table(QStringLiteral("rettighet")).rows[0][0] = QString(51, QLatin1Char('x'));
        });
        ts->files->answers.enqueue(QStringLiteral("/data/JOX.mdb"));
        w->on_Command1_clicked();
        const QStringList tables{QStringLiteral("Firma"), QStringLiteral("Kunde"), QStringLiteral("Person"),
                                 QStringLiteral("Oppdrag")};
        const QStringList before = snapshot(db(), tables);
        // Cancels from within a notice the run shows. The run is then halfway through a table,
        // which a test could not reach by clicking after the call returned.
        if (cancel)
            ts->messages->onShow = [&](const MessageRequest& r) {
                // The user cancels while a table is being copied.
                if (r.text.startsWith(QLatin1String("2 Her har vi glemt")))
                    w->cmdAvbryt->click();
            };
        w->on_Command3_clicked();
        // After a cancel or a failure the window stays, unlike after a finished run, so that the
        // user can try again.
        QVERIFY(w);
        // PostgreSQL names tables and columns in lower case.
        QVERIFY2(ts->messages->lastText().toLower().startsWith(message.toLower()),
                 qPrintable(ts->messages->texts().join(" / ")));
        // Only the cancel message ends with this sentence. The failures go on with a reason after
        // it, so the comparison must be false for them.
        QCOMPARE(ts->messages->lastText().endsWith(QLatin1String("Ingenting er endret i basen.")), cancel);
        QCOMPARE(snapshot(db(), tables), before);
        QVERIFY(w->Command3->isEnabled());
        QVERIFY(w->Command1->isEnabled());
        QVERIFY(!w->cmdAvbryt->isVisible());
        // The main window stays blocked because the import window is still open; only closing it
        // ends that.
        QVERIFY(!m_main->isEnabled());
        w->close();
        QVERIFY(m_main->isEnabled());
    }

    // The copy empties Firma, Kunde and Person: on a database the firm already works in the user
    // is asked first, and told what goes.
    void asksBeforeReplacingTheFirmsOwnRows_data()
    {
        QTest::addColumn<QString>("own");        // what the firm has put in the database itself
        QTest::addColumn<bool>("legacyCustomers");
        QTest::addColumn<QString>("lines");      // the question's lines of what is replaced; "" no question
        QTest::addColumn<MsgResult>("answer");
        // The customer and the user from init are deleted without a question, as they do not count
        // as rows the firm has put in itself.
        QTest::newRow("a new database") << "" << true << "" << MsgResult::Yes;
        QTest::newRow("a customer, no") << "kunde" << true << "  Kunde: 2 rader\r\n  Person: 1 rad (brukere og kontaktpersoner)\r\n"
                                        << MsgResult::No;
        QTest::newRow("a customer, yes") << "kunde" << true
                                         << "  Kunde: 2 rader\r\n  Person: 1 rad (brukere og kontaktpersoner)\r\n"
                                         << MsgResult::Yes;
        QTest::newRow("another person") << "person" << true
                                        << "  Kunde: 1 rad\r\n  Person: 2 rader (brukere og kontaktpersoner)\r\n"
                                        << MsgResult::No;
        // Firma is listed only here because it is empty in the other cases: a table without rows
        // gets no line. One row is written "rad", more are "rader".
        QTest::newRow("the firm's details") << "firma" << true
                                            << "  Firma: 1 rad\r\n  Kunde: 1 rad\r\n  Person: 1 rad (brukere og kontaktpersoner)\r\n"
                                            << MsgResult::No;
        // The file brings no customers, so the run leaves Kunde alone. Nothing of the firm's own
        // is lost and there is nothing to ask.
        QTest::newRow("a customer the file has none to replace with") << "kunde" << false << "" << MsgResult::Yes;
    }
    void asksBeforeReplacingTheFirmsOwnRows()
    {
        QFETCH(QString, own);
        QFETCH(bool, legacyCustomers);
        QFETCH(QString, lines);
        QFETCH(MsgResult, answer);
        if (own == QLatin1String("kunde"))
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Bjørnstad Eiendom AS')")));
        if (own == QLatin1String("person"))
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Person (PersonType, Navn) VALUES ('K', 'Kari Kunde')")));
        if (own == QLatin1String("firma"))
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Firma (Navn) VALUES ('Låsesmed Hansen AS')")));
        auto w = apneFil(legacyCustomers);
        const QStringList tables{QStringLiteral("Firma"), QStringLiteral("Kunde"), QStringLiteral("Person")};
        const QStringList before = snapshot(db(), tables);
        // Queued also where no question is expected. It then goes unused, and the comparison of
        // the first message shows that none was asked.
        ts->messages->answers << answer;
        w->on_Command3_clicked();
        const QString question = QStringLiteral("Importen sletter det som ligger i disse tabellene fra før, og legger inn "
                                                "radene fra JOX Basen i stedet:\r\n")
                               + lines
                               + QStringLiteral("Radene slettes for godt; ingen anlegg, oppdrag eller andre rader i basen "
                                                "viser til dem.\r\n\r\nVil du erstatte dem?");
        const bool asked = !lines.isEmpty();
        // value(0) gives an empty string when there are no messages, so one line covers both
        // cases: the first message is this question exactly when lines are expected.
        QCOMPARE(ts->messages->texts().value(0) == question, asked);
        if (asked) {
            QCOMPARE(ts->messages->shown[0].buttons, MsgButtons::YesNo);
            QCOMPARE(ts->messages->shown[0].icon, MsgIcon::Question);
            // No is the default button, so pressing Enter without reading deletes nothing.
            QCOMPARE(ts->messages->shown[0].defaultButton, std::optional<MsgResult>(MsgResult::No));
        }
        if (answer == MsgResult::No) {
            QCOMPARE(ts->messages->texts(), QStringList{question});
            QCOMPARE(snapshot(db(), tables), before);
            QVERIFY(w && w->Command3->isEnabled());
            w->close();
            return;
        }
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Ferdig!"));
        // After a yes the firm's own customer is gone. When the file had no customers it must
        // still be there, once.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Kunde WHERE Navn = 'Bjørnstad Eiendom AS'")).toInt(),
                 legacyCustomers ? 0 : 1);
    }

    // Rows the run keeps (sites, orders, deliveries, the duty roster) that point at customers or persons it
    // deletes would point at nothing, or at the legacy rows that get the same ids: such a database
    // is refused, saying which rows, and nothing changes. Rows pointing at what the run keeps do
    // not stop it, and after any run every site and order points at rows that exist.
    void refusesWhatWouldPointAtDeletedRows_data()
    {
        QTest::addColumn<QString>("own");             // what the firm has in the database
        QTest::addColumn<bool>("legacyCustomers");
        QTest::addColumn<QString>("lines");           // the refusal's lines; "" the import runs
        // The words of the first column choose what the test inserts: "site", "order" and
        // "installed" are looked for anywhere in it, "orphan" at its start, and the others must
        // match whole.
        QTest::newRow("a customer with a site and an order") << "site order" << true
                                                             << "  Anlegg: 1 rad\r\n  Oppdrag: 1 rad";
        QTest::newRow("a site") << "site" << true << "  Anlegg: 1 rad";
        QTest::newRow("an order of a technician") << "technician" << true << "  Oppdrag: 1 rad";
        QTest::newRow("the user on the duty roster") << "roster" << true << "  vaktListe: 1 rad";
        // Kunde is kept as the file has no customers, but Person is still replaced, so the site is
        // refused for its installer and not for its customer.
        QTest::newRow("a site the user installed, the file has no customers") << "site installed" << false
                                                                               << "  Anlegg: 1 rad";
        QTest::newRow("a delivery the user installed") << "delivery" << true << "  Leveranse: 1 rad";
        // The site already points at no customer before the run. Deleting customers takes nothing
        // from it, so it does not stop the import.
        QTest::newRow("a site of no customer") << "orphan site" << true << "";
        QTest::newRow("a site, the file has no customers") << "site order" << false << "";
    }
    void refusesWhatWouldPointAtDeletedRows()
    {
        QFETCH(QString, own);
        QFETCH(bool, legacyCustomers);
        QFETCH(QString, lines);
        const qint64 kunde = db().insertAndGetId(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Bjørnstad Eiendom AS')"));
        QVERIFY(kunde > 0);
        // Stays 0 in the cases without a site, which the last check uses to know that there is
        // none to look up.
        qint64 anlegg = 0;
        if (own.contains(QLatin1String("site"))) {
            // For the orphan the key is moved 1000 past the newest customer, where no customer
            // exists. Otherwise the site belongs to the customer just inserted.
            anlegg = db().insertAndGetId(QStringLiteral("INSERT INTO Anlegg (KundeID, Betegnelse) VALUES (?, 'Alarm')"),
                                         {own.startsWith(QLatin1String("orphan")) ? kunde + 1000 : kunde});
            QVERIFY(anlegg > 0);
        }
        if (own.contains(QLatin1String("order")))
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, OppdragsType) VALUES (?, 'Service')"), {anlegg}));
        // The order names no site, so only its technician can be the reason for the refusal.
        if (own == QLatin1String("technician"))
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Oppdrag (AnleggsID, AvtaltTeknikerID) VALUES (0, ?)"), {m_tester}));
        if (own.contains(QLatin1String("installed")))
            QVERIFY(!db().exec(QStringLiteral("UPDATE Anlegg SET InstallertAVID = ? WHERE ID = ?"), {m_tester, anlegg}));
        if (own == QLatin1String("delivery"))
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO Leveranse (AnleggsID, InstallertAvID) VALUES (0, ?)"), {m_tester}));
        // Only the user is on duty; the 0 in Reserve points at nobody, and the row is counted
        // once.
        if (own == QLatin1String("roster"))
            QVERIFY(!db().exec(QStringLiteral("INSERT INTO vaktListe (Uke, År, Vakt, Reserve) VALUES (1, 2024, ?, 0)"),
                               {m_tester}));
        auto w = apneFil(legacyCustomers);
        const QStringList tables{QStringLiteral("Firma"),  QStringLiteral("Kunde"),     QStringLiteral("Person"),
                                 QStringLiteral("Anlegg"), QStringLiteral("Oppdrag"),   QStringLiteral("vaktListe"),
                                 QStringLiteral("Leveranse")};
        const QStringList before = snapshot(db(), tables);
        // The yes is there for the runs that go through. In the refused cases the refusal must be
        // the only message, so the check for such rows comes before the question.
        ts->messages->answers << MsgResult::Yes;
        w->on_Command3_clicked();
        if (!lines.isEmpty()) {
            refusedWithNothingChanged(w, QStringLiteral("Importen ble ikke startet: disse radene i basen viser til kunder eller "
                                                        "personer som importen sletter, og ville etterpå vise til kunder og "
                                                        "personer som ikke finnes, eller til andre fra JOX Basen:\r\n")
                                             + lines + QStringLiteral("\r\nImporter til en ny base. Ingenting er endret i basen."),
                                      tables, before);
            return;
        }
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Ferdig!"));
        // The fixture's own rows that point nowhere are left as they were; none is added.
        const int orphanSites = own.startsWith(QLatin1String("orphan")) ? 1 : 0;
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Anlegg WHERE NOT EXISTS "
                                            "(SELECT 1 FROM Kunde WHERE Kunde.ID = Anlegg.KundeID)")).toInt(),
                 orphanSites);
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Oppdrag WHERE NOT EXISTS "
                                            "(SELECT 1 FROM Anlegg WHERE Anlegg.ID = Oppdrag.AnleggsID)")).toInt(),
                 0);
        // A site whose customer was replaced by a legacy one with the same id would pass the
        // counts above, so the name is compared too.
        if (anlegg > 0 && !orphanSites)
            QCOMPARE(db().scalar(QStringLiteral("SELECT Kunde.Navn FROM Anlegg INNER JOIN Kunde ON Kunde.ID = Anlegg.KundeID "
                                                "WHERE Anlegg.ID = ?"), {anlegg}).toString(),
                     QStringLiteral("Bjørnstad Eiendom AS"));
    }

    // A login name is one person's: a file whose users or persons would give one name, in other
    // letter case or with blanks around it, to two persons that are not deleted is refused, naming
    // the spellings, and nothing changes. The persons the run replaces do not count.
    void loginNameGoesToOnePersonOnly_data()
    {
        // The column is a small language. "own x" puts a person in the database before the run,
        // "user x" adds a row to the file's rights table and may be repeated, "person x" and
        // "deleted person x" add a legacy person, and "no persons" empties the legacy Person
        // table. The names are taken with their blanks.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("lines");  // the refusal's lines; "" the import runs
        QTest::newRow("a user on several rows") << "" << "";
        QTest::newRow("the database's person of a user's name, replaced") << "own ola" << "";
        QTest::newRow("a deleted legacy person of a user's name") << "deleted person ola" << "";
        // The fixture already has a user "ola", so one added row in other letters is enough for
        // the clash.
        QTest::newRow("two users in other case") << "user OLA" << "  \"OLA\", \"ola\"";
        // Both spellings are added here. The letter Å lies outside ASCII, so a comparison that
        // folds only A to Z would miss this pair.
        QTest::newRow("Norwegian letters in other case") << "user åse user ÅSE" << "  \"ÅSE\", \"åse\"";
        QTest::newRow("a legacy person and a user, blanks around") << "person  PER " << "  \" PER \", \"per\"";
        // Without legacy persons the run keeps the Person table, and with it the logged-in
        // "tester", who then clashes with "Tester". In the case where the file has persons, that
        // row is replaced and does not count.
        QTest::newRow("the importing user's name, the file has no persons") << "no persons user Tester"
                                                                             << "  \"Tester\", \"tester\"";
        // The same login name in the persons and the users is one user, who gets the rights.
        QTest::newRow("the same user in both tables") << "person per" << "";
        QTest::newRow("the importing user in both tables") << "person tester user tester" << "";
        // A soft hyphen does not show, and the login does not see it: the same name to it.
        QTest::newRow("a soft hyphen in the person's login name") << "person pe\u00ADr"
                                                                  << "  \"pe<U+00AD>r\", \"per\"";
    }
    void loginNameGoesToOnePersonOnly()
    {
        QFETCH(QString, change);
        QFETCH(QString, lines);
        if (change.startsWith("own "))
            QVERIFY(!db().exec("INSERT INTO Person (PersonType, Navn, LoginNavn) VALUES ('B', 'Ola Eier', ?)", {change.mid(4)}));
        QPointer<frmImport> w = apne([change](MemoryLegacyDatabase& l) {
            fillLegacy(l);
            LegacyTable& rettighet = l.table("rettighet");
            // Finds each "user " and takes the name up to the next blank. In "user åse user ÅSE"
            // the matches are at 0 and 9 and give the two spellings.
            for (qsizetype at = change.indexOf("user "); at >= 0; at = change.indexOf("user ", at + 5))
                rettighet.rows << QVariantList{change.mid(at + 5).section(' ', 0, 0), "Kunde", 0};
            LegacyTable& person = l.table("Person");
            // Takes what follows "person " up to a " user " part, if there is one: "person tester
            // user tester" gives the login name "tester". Blanks are kept, so "person  PER " gives
            // " PER ".
            if (change.startsWith("person "))
                person.rows << QVariantList{12, "Per Person", "B", change.mid(7).section(" user ", 0, 0), 0, null()};
            // Adds the deleted mark as a new last field. The rows already there need a value for
            // it as well, so each gets 0, and the added person gets -1, which is how Jet stores
            // true.
            if (change.startsWith("deleted person ")) {
                person.fields << LegacyField{"Slettet", JetType::Boolean};
                for (QVariantList& row : person.rows)
                    row << 0;
                person.rows << QVariantList{12, "Ola Gammel", "B", change.mid(15), 0, null(), -1};
            }
            if (change.startsWith("no persons"))
                person.rows.clear();
        });
        QVERIFY(w);
        ts->files->answers.enqueue(QStringLiteral("/data/JOX.mdb"));
        w->on_Command1_clicked();
        const QStringList tables{QStringLiteral("Firma"), QStringLiteral("Kunde"), QStringLiteral("Person")};
        const QStringList before = snapshot(db(), tables);
        // The answer is for a question about the firm's own rows, as in the case that adds a
        // person before the run. A refusal comes without any question.
        ts->messages->answers << MsgResult::Yes;
        w->on_Command3_clicked();
        if (!lines.isEmpty()) {
            refusedWithNothingChanged(w,
                                      "Importen ble ikke startet: disse loginnavnene ville høre til mer enn én person, for "
                                      "navnene skiller seg bare i store og små bokstaver, i mellomrom rundt dem eller i tegn som ikke "
                                      "vises:\r\n"
                                          + lines + "\r\nRett navnene i JOX Basen eller i basen. Ingenting er endret i basen.",
                                      tables, before);
            return;
        }
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Ferdig!"));
        // Joins the table with itself to look for two persons, neither deleted, whose names are
        // equal without case and blanks. Requiring a.ID < b.ID leaves out a person paired with
        // himself and counts each pair once.
        QCOMPARE(db().scalar("SELECT count(*) FROM Person a INNER JOIN Person b ON a.ID < b.ID "
                             "AND lower(trim(a.LoginNavn)) = lower(trim(b.LoginNavn)) WHERE a.Slettet = 0 AND b.Slettet = 0")
                     .toInt(),
                 0);
        // Holds for all the runs that go through: the user's several rows give one person, and
        // neither the replaced person nor the deleted legacy one adds a second.
        QCOMPARE(db().scalar("SELECT count(*) FROM Person WHERE LoginNavn = 'ola' AND Slettet = 0").toInt(), 1);
        if (change.startsWith("person per")) {
            // The legacy person is the user: his name kept, the user's rights given.
            QCOMPARE(db().scalar("SELECT Navn FROM Person WHERE LoginNavn = 'per' AND Slettet = 0").toString(), "Per Person");
        }
        if (change.contains("user tester")) {
            // The person that init inserted was deleted by the run, so the session's old key leads
            // nowhere. The login must have moved to the new row of the same login name, and the
            // sum of 2 means that both rights are set on it.
            const LoginPerson me = findLoginPerson(QStringLiteral("tester"));
            QCOMPARE(me.count, 1);
            QCOMPARE(me.navn, QStringLiteral("Per Person"));
            QCOMPARE(db().scalar("SELECT Supervisor + KanseKunde FROM Person WHERE ID = ?", {me.id}).toInt(), 2);
            QCOMPARE(app().login.AktivBrukerID, me.id);
        }
    }

    // A damaged file: a table read short (a page the reader could not read), or one not read at
    // all, refuses the file when it is chosen; a file damaged after it was chosen (it is not locked)
    // is refused by the run. The firm's rows stay as they were, also after a yes to replace them.
    void damagedFileIsRefused_data()
    {
        QTest::addColumn<QString>("damage");  // "short", "unreadable"
        QTest::addColumn<bool>("afterChoice");
        QTest::addColumn<QString>("message");
        // A file refused when chosen gets the message of a failed open, with -1 as the number. One
        // that fails in the run gets the run's own message, which names the table.
        const QString refused = QStringLiteral("JOX Basen kan ikke åpnes!\n/data/JOX.mdb\nFeilmelding nr: -1 ");
        const QString failed = QStringLiteral("Importen feilet i tabellen Kunde. Ingenting er endret i basen.\n");
        const QString shortRead = QStringLiteral("Tabellen Kunde er skadet: 1 av 3 rader kunne leses.");
        const QString unreadable = QStringLiteral("Tabellen Kunde kan ikke leses: beskrivelsen av den er skadet.");
        QTest::newRow("a table read short") << "short" << false << refused + shortRead;
        QTest::newRow("a table not read at all") << "unreadable" << false << refused + unreadable;
        QTest::newRow("a table read short at the run") << "short" << true << failed + shortRead;
        QTest::newRow("the last row short") << "last" << false
                                            << refused + QStringLiteral("Tabellen Kunde er skadet: 2 av 3 rader kunne leses.");
    }
    void damagedFileIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(bool, afterChoice);
        QFETCH(QString, message);
        // Damages the table as a reader would report it. The declared number is fixed at 3 before
        // rows are removed, because the damage shows only as a difference between the two.
        auto spoil = [damage](MemoryLegacyDatabase& l) {
            LegacyTable& kunde = l.table(QStringLiteral("Kunde"));
            kunde.declaredRows = kunde.rows.size();
            if (damage == QLatin1String("unreadable")) {
                // A table that could not be read has no rows and a reason; the reason is what the
                // window must show.
                kunde.rows.clear();
                kunde.readError = QStringLiteral("Tabellen Kunde kan ikke leses: beskrivelsen av den er skadet.");
            } else {
                // "last" removes one row from index 2 and leaves two; "short" removes two from
                // index 1 and leaves one. These give the "2 av 3" and "1 av 3" of the messages.
                kunde.rows.remove(damage == QLatin1String("last") ? 2 : 1, damage == QLatin1String("last") ? 1 : 2);
            }
        };
        auto w = apne([&](MemoryLegacyDatabase& l) {
            fillLegacy(l);
            if (!afterChoice)
                spoil(l);
        });
        // A database the firm works in: the user says yes to replace its rows.
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Bjørnstad Eiendom AS')")));
        const QStringList tables{QStringLiteral("Firma"), QStringLiteral("Kunde"), QStringLiteral("Person"),
                                 QStringLiteral("Anlegg"), QStringLiteral("Oppdrag")};
        const QStringList before = snapshot(db(), tables);
        ts->files->answers.enqueue(QStringLiteral("/data/JOX.mdb"));
        w->on_Command1_clicked();
        if (!afterChoice) {
            QCOMPARE(ts->messages->texts(), QStringList{message});
            QVERIFY(!w->legacyDatabase());
            QVERIFY(!w->Command3->isVisible());
            QCOMPARE(w->Label2->text(), QString());
        } else {
            QCOMPARE(ts->messages->texts(), QStringList());
            // Reaches the database the window already holds and has accepted, and damages it in
            // place. The damage can then only be found by the run.
            auto* memory = dynamic_cast<MemoryLegacyDatabase*>(w->legacyDatabase());
            QVERIFY(memory);
            spoil(*memory);
            ts->messages->answers << MsgResult::Yes;
            w->on_Command3_clicked();
            QVERIFY(w);
            // The question and then the failure: the rows were already given up for replacement
            // when the damage was met, and the snapshot below must still match.
            QCOMPARE(ts->messages->texts().size(), 2);
            QVERIFY(ts->messages->texts().at(0).endsWith(QLatin1String("Vil du erstatte dem?")));
            // PostgreSQL names tables in lower case.
            QCOMPARE(ts->messages->lastText().toLower(), message.toLower());
            QVERIFY(w->Command3->isEnabled());
        }
        QCOMPARE(snapshot(db(), tables), before);
        w->close();
    }

    // The same through the Jet reader, on a legacy file made by the fixture and then damaged as a
    // disk or a copy damages one: a row the reader cannot read, a file cut short (inside a page or
    // at a page's end), a page of zeros. Each is refused when chosen, saying what is wrong; the
    // whole file imports.
    void damagedJetFileIsRefused_data()
    {
        // Each damage has its own way of showing: too few rows, an odd file size, a table without
        // a description, or a catalog without its rows.
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");  // "" for the whole file, which imports
        QTest::newRow("whole") << "" << "";
        QTest::newRow("a row that cannot be read") << "row" << "Tabellen Kunde er skadet: 2 av 3 rader kunne leses.";
        // 22000 bytes are five pages of 4096, which is 20480, and 1520 bytes more.
        QTest::newRow("cut inside a page") << "cut" << "Filen er avkortet: 22000 byte er ikke et helt antall sider på 4096 byte.";
        // This cut leaves a whole number of pages, so the size alone tells nothing. The loss shows
        // only because the table's definition still promises three rows.
        QTest::newRow("cut before the data page") << "cutpage" << "Tabellen Kunde er skadet: 0 av 3 rader kunne leses.";
        QTest::newRow("the data page zeroed") << "zerodata" << "Tabellen Kunde er skadet: 0 av 3 rader kunne leses.";
        QTest::newRow("the table's definition zeroed") << "zerodef"
                                                      << "Tabellen Kunde kan ikke leses: beskrivelsen av den er skadet.";
        QTest::newRow("the catalog zeroed") << "zerocatalog" << "Filen er skadet: katalogen over tabellene har 0 av 2 rader.";
    }
    void damagedJetFileIsRefused()
    {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        JetFile f = makeJetFile({QStringLiteral("Bjørnstad Eiendom AS"), QStringLiteral("O'Brien Sikring"),
                                 QStringLiteral("Åsen Vakt")});
        // Pages are counted from 0, so a page starts at its number times the page size. Replacing
        // exactly one page leaves the file's length and the other pages as they were.
        auto zero = [&](int page) { f.bytes.replace(page * JetFile::pageSize, JetFile::pageSize, QByteArray(JetFile::pageSize, '\0')); };
        if (damage == QLatin1String("row")) {
            // The second row's end-of-text offset points past the row (rows lie from the page's end
            // backwards; a row ends in its offsets, their count and the mask).
            const int end = f.kundeRowStart(0) - 1;
            f.bytes[end - 6] = char(0xFF);
            f.bytes[end - 5] = char(0x0F);
        }
        if (damage == QLatin1String("cut"))
            f.bytes.truncate(22000);
        if (damage == QLatin1String("cutpage"))
            f.bytes.truncate(JetFile::kundeDataPage * JetFile::pageSize);
        if (damage == QLatin1String("zerodata"))
            zero(JetFile::kundeDataPage);
        if (damage == QLatin1String("zerodef"))
            zero(JetFile::kundeDefinitionPage);
        if (damage == QLatin1String("zerocatalog"))
            zero(JetFile::catalogDataPage);
        // The name has to be JOX.mdb, since the window refuses a file with another name before
        // opening it.
        const QString path = ts->dir.filePath(QStringLiteral("JOX.mdb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Compares the number of bytes written, so that a short write by the test is not taken for
        // the damage under test.
        QCOMPARE(file.write(f.bytes), f.bytes.size());
        file.close();
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO Kunde (Navn) VALUES ('Firmaets egen kunde')")));
        const QStringList tables{QStringLiteral("Firma"), QStringLiteral("Kunde"), QStringLiteral("Person")};
        const QStringList before = snapshot(db(), tables);

        // Made directly and not through apne, which would put the memory database behind the
        // dialog. Here the window keeps its own opener and reads the file from disk.
        QPointer<frmImport> w = new frmImport;
        QVERIFY(w->load());
        w->show();
        ts->files->answers.enqueue(path);
        w->on_Command1_clicked();
        if (!reason.isEmpty()) {
            QCOMPARE(ts->messages->texts(),
                     QStringList{QStringLiteral("JOX Basen kan ikke åpnes!\n") + path + QStringLiteral("\nFeilmelding nr: -1 ") + reason});
            QVERIFY(!w->legacyDatabase());
            QVERIFY(!w->Command3->isVisible());
            QCOMPARE(snapshot(db(), tables), before);
            w->close();
            return;
        }
        QCOMPARE(ts->messages->texts(), QStringList());
        ts->messages->answers << MsgResult::Yes;
        w->on_Command3_clicked();
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Ferdig!"));
        QStringList names;
        // The names come back in key order with the ids 1 to 3. The firm's own customer is no
        // longer among them, and the Norwegian letters and the apostrophe have survived the
        // reading and the insert.
        QSqlQuery q = db().query(QStringLiteral("SELECT ID, Navn FROM Kunde ORDER BY ID"));
        while (q.next())
            names << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
        QCOMPARE(names, (QStringList{QStringLiteral("1 Bjørnstad Eiendom AS"), QStringLiteral("2 O'Brien Sikring"),
                                     QStringLiteral("3 Åsen Vakt")}));
    }

    void aFileWithNothingToImportSaysSo()
    {
        auto w = apne([](MemoryLegacyDatabase& l) {
            // The file is not empty: it has a table with a row, but one that the import does not
            // copy. That must count as nothing to import.
            legacyTable(l, QStringLiteral("Regnskap"), {{QStringLiteral("ID"), JetType::Long}}, {{1}});
        });
        ts->files->answers.enqueue(QStringLiteral("/data/JOX.mdb"));
        w->on_Command1_clicked();
        const QStringList tables{QStringLiteral("Firma"), QStringLiteral("Kunde"), QStringLiteral("Person")};
        const QStringList before = snapshot(db(), tables);
        w->on_Command3_clicked();
        // This is the only message, so the run asked nothing and gave no notice about the table it
        // does not know.
        QCOMPARE(ts->messages->texts(),
                 QStringList{QStringLiteral("Fant ingenting å importere i JOX Basen. Ingenting er endret i basen.")});
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Information);
        QCOMPARE(snapshot(db(), tables), before);
        QVERIFY(w);
        QVERIFY(w->Command1->isEnabled());
        w->close();
    }

    void opensForSupervisorsOnly()
    {
        // Registers the window the way the program does, so that opening it by name passes the
        // check of the user's rights, which the other tests go around.
        registerFrmImport(app().windows);
        app().login.setRight(Right::Supervisor, false);
        QVERIFY(!app().windows.open(WindowNames::frmImport));
        QCOMPARE(ts->messages->texts(), QStringList{QStringLiteral("Bare en Supervisor kan importere fra JOX Database!")});
        // A refused window must not leave the main window blocked, as there would be nothing to
        // close to free it.
        QVERIFY(m_main->isEnabled());
        // The right is looked up at each opening and not when the window is registered, so the
        // same registration now lets the user in.
        app().login.setRight(Right::Supervisor, true);
        QWidget* w = app().windows.open(WindowNames::frmImport);
        // The cast gives null both for a missing window and for one of another class, so this
        // check covers both.
        QVERIFY(qobject_cast<frmImport*>(w));
        w->close();
    }
};

// Supplies a main function with the application object that widgets need. The class has Q_OBJECT
// and stands in a .cpp file, so the generated moc code must be included after it.
QTEST_MAIN(TstFrmImport)
#include "tst_frmimport.moc"
