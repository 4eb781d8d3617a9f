// The duty roster: ISO weeks and their dates, the window's lists, adding and removing entries,
// and the printout on the page model and through the printers.

#include "admin/VaktListe.h"
#include "admin/frmVaktListe.h"
#include "app/ProgramWindows.h"
#include "core/AppState.h"
#include "core/db/Db.h"
#include "output/PageModel.h"
#include "output/frmVisSide.h"
#include "AdminTestSupport.h"
#include "support/Doubles.h"
#include "support/ProgramDb.h"
#include "support/ColumnsSeen.h"
#include "support/ProgramFixture.h"
#include "support/ReadFailure.h"
#include "support/TestDb.h"
#include "support/UsedFirm.h"
#include "support/XKeys.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Checks the roster's week arithmetic, its window and its printout against a program database that
// init starts anew for each test. init makes three technicians and sets the clock to a day in week
// 10 of 2026; the tests then write rows straight into vaktListe before the window or the printout
// reads them. Window tests work widgets or slots and compare the grids, the stored rows and the
// texts caught by the message double, whose answers must be queued before the action that asks.
// Printout tests read the texts back from a PageDocument or look at the files recorded by the
// printer double.
class TstVaktListe : public QObject, public ProgramFixture {
    Q_OBJECT

    int ola = 0, kari = 0, per = 0;

    // Adds a person of type S and returns the new id. The address is built from the name, so Ola
    // lives at "Olaveien 1", a text printoutPages looks for. An invalid QVariant as sted is stored
    // as NULL, which stands for no work place.
    int tekniker(const QString& navn, const QVariant& sted)
    {
        return int(db().insertAndGetId(QStringLiteral("INSERT INTO Person (Navn, PersonType, ArbeidsSted, Adresse, Telefon, "
                                                      "AlternativTlf, MobilTlf) VALUES (?, 'S', ?, ?, '22 11 00 00', '', '900')"),
                                       {navn, sted, navn + QStringLiteral("veien 1")}));
    }

    // Writes one roster row without going through the window: a person's id in vakt or reserve and
    // 0 in the other. A QVERIFY that fails here marks the test as failed but leaves just this
    // helper, so the calling test runs on.
    void vakt(int year, int week, int vakt, int reserve)
    {
        QVERIFY(!db().exec(QStringLiteral("INSERT INTO vaktListe (År, Uke, Vakt, Reserve) VALUES (?, ?, ?, ?)"),
                           {year, week, vakt, reserve}));
    }

    // Makes the window directly, not through the window registry. Rows that should show at the
    // opening must be in the table before this call, because load runs here. The caller owns the
    // window, and as a local of the test it is gone before cleanup ends the database.
    std::unique_ptr<frmVaktListe> apne()
    {
        auto w = std::make_unique<frmVaktListe>();
        w->load();
        w->show();
        return w;
    }

    // Chooses an entry as a user would. Qt emits activated for a user's choice and not for
    // setCurrentIndex, so the signal is sent by hand afterwards. A text that is not in the list
    // gives index -1, which leaves the box without a choice.
    void velg(QComboBox* c, const QString& text)
    {
        c->setCurrentIndex(c->findText(text));
        emit c->activated(c->currentIndex());
    }

private slots:
    void init()
    {
        // The answer is an error text, empty when the database is ready. Checking it first stops
        // the test before the inserts below run without a database.
        const QString fresh = startProgramDb(ts, pdb);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        ola = tekniker(QStringLiteral("Ola"), QStringLiteral("Bergen"));
        // Kari carries two special cases: no work place, so she sorts first and is found under
        // "Ukjent", and a name too long for its column in the printout.
        kari = tekniker(QStringLiteral("Kari Kristine Karlsen-Kvernmo"), QVariant());
        per = tekniker(QStringLiteral("Per"), QStringLiteral("Oslo"));
        ts->clock->current = QDateTime(QDate(2026, 3, 4), QTime(9, 0));  // week 10
        app().login.AktivBrukerNavn = QStringLiteral("Ola Tester");
        // The right is on from the start, so the add buttons are enabled. addAndRemoveEntries
        // takes it away again to see the refusal.
        app().login.setRight(Right::KanEndreVaktliste, true);
        // printButton expects exactly this name among the requested printers, so the two must be
        // changed together.
        app().StandardSkriver = QStringLiteral("Skriver B");
    }

    void cleanup() { endProgramDb(); }

    // ISO week 1 is the week that holds 4 January, so its Monday lies between 29 December and 4
    // January. The rows take both ends of that range, a Monday on 1 January, and last weeks that
    // run into the next year.
    void weekDates_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("week");
        QTest::addColumn<QString>("label");
        QTest::newRow("1 January a Friday: week 1 from Monday 4 January") << 2010 << 1 << "(04.01-10.01)";
        QTest::newRow("1 January a Thursday: week 1 begins in December") << 2015 << 1 << "(29.12-04.01)";
        QTest::newRow("week 53 of 2020 ends in the next year") << 2020 << 53 << "(28.12-03.01)";
        QTest::newRow("last week of 2021") << 2021 << 52 << "(27.12-02.01)";
        QTest::newRow("1 January a Monday") << 2024 << 1 << "(01.01-07.01)";
    }

    void weekDates()
    {
        QFETCH(int, year);
        QFETCH(int, week);
        QFETCH(QString, label);
        // The label is checked as text, then the Monday is sent back through Qt's own week number.
        // For week 1 of 2015 the Monday is 29 December 2014, and the ISO year must still come back
        // as 2015, not as the calendar year of that date.
        QCOMPARE(Finnvakten(year, week), label);
        int isoYear = 0;
        QCOMPARE(mandagIUke(year, week).weekNumber(&isoYear), week);
        QCOMPARE(isoYear, year);
    }

    // A year has 53 weeks when 31 December is a Thursday, or a Friday in a leap year. The weekdays
    // in the row names are those of 31 December; 2004 and 2010 both end on a Friday and differ
    // just by the leap day.
    void week53_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("uke53");
        QTest::newRow("2015: 31 December a Thursday") << 2015 << true;
        QTest::newRow("2020: a Thursday in a leap year") << 2020 << true;
        QTest::newRow("2026") << 2026 << true;
        QTest::newRow("2004: a Friday in a leap year") << 2004 << true;
        QTest::newRow("2010: a Friday, no leap year") << 2010 << false;
        QTest::newRow("2021: a Friday, no leap year") << 2021 << false;
        QTest::newRow("2024: a Tuesday") << 2024 << false;
    }

    void week53()
    {
        QFETCH(int, year);
        QFETCH(bool, uke53);
        QCOMPARE(harUke53(year), uke53);
        // 28 December is always in the last ISO week of its year, since 4 January a week later is
        // in week 1. Qt's number for that day therefore confirms that the expected value in the
        // row is itself right.
        QCOMPARE(QDate(year, 12, 28).weekNumber(), uke53 ? 53 : 52);
    }

    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tall");
        QTest::newRow("year") << "2026" << 2026;
        QTest::newRow("blanks first") << "  09" << 9;
        QTest::newRow("letters after") << "12ab" << 12;
        QTest::newRow("letters first") << "ab12" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    // ledendeTall skips blanks in front, reads digits up to the first other character and gives 0
    // when there are none. The row "  09" gives 9, so a leading zero does not make the number
    // octal.
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, tall);
        QCOMPARE(ledendeTall(text), tall);
    }

    void windowOpensOnTodaysWeek()
    {
        vakt(2026, 10, ola, 0);
        vakt(2026, 10, 0, kari);
        vakt(2026, 10, kari, 0);  // the roster lists a week's people by work place, none first
        // Per's row is in the same week of another year. It must stay out of the first view, and
        // it also makes 2025 the first year in the list.
        vakt(2025, 10, per, 0);
        auto w = apne();
        QCOMPARE(w->windowTitle(), QStringLiteral("VaktListe"));
        // The years run from the earliest one in the roster to five years after today's, here 2025
        // to 2031.
        QCOMPARE(items(w->Combo1), (QStringList{"2025", "2026", "2027", "2028", "2029", "2030", "2031"}));
        QCOMPARE(w->Combo1->currentText(), QStringLiteral("2026"));
        QCOMPARE(w->Combo2->count(), 53);
        QCOMPARE(w->Combo2->currentText(), QStringLiteral("10"));
        QCOMPARE(w->Label4->text(), QStringLiteral("(02.03-08.03)"));
        // The order is by work place, not by name or insertion: Kari has none and comes before Ola
        // in Bergen, although her row was written last.
        QCOMPARE(column(w->VaktGrid, 2), (QStringList{"Kari Kristine Karlsen-Kvernmo", "Ola"}));
        QCOMPARE(column(w->VaktGrid, 1), (QStringList{"", "Bergen"}));
        QCOMPARE(column(w->Reservegrid, 2), QStringList{"Kari Kristine Karlsen-Kvernmo"});
        // Two fixed choices come first, then the work places that occur among the technicians.
        // Kari's NULL adds no entry of its own; she is reached through "Ukjent".
        QCOMPARE(items(w->Combo3), (QStringList{"Alle", "Ukjent", "Bergen", "Oslo"}));
        QCOMPARE(column(w->PersonGrid, 1), (QStringList{"Kari Kristine Karlsen-Kvernmo", "Ola", "Per"}));
        QVERIFY(w->Command1_0->isEnabled());
        // Another year with the same week shows that year's entries and dates.
        velg(w->Combo1, QStringLiteral("2025"));
        // A change of year keeps the chosen week number if the new year has it. The dates still
        // move: Monday of week 10 is 2 March in 2026 and 3 March in 2025.
        QCOMPARE(w->Combo2->currentText(), QStringLiteral("10"));
        QCOMPARE(column(w->VaktGrid, 2), QStringList{"Per"});
        QCOMPARE(w->Label4->text(), QStringLiteral("(03.03-09.03)"));
        // Week 53 chosen, then a year without it: week 1.
        velg(w->Combo1, QStringLiteral("2026"));
        velg(w->Combo2, QStringLiteral("53"));
        QCOMPARE(w->Label4->text(), QStringLiteral("(28.12-03.01)"));
        // 2027 has 52 weeks, so the chosen 53 has no counterpart there. The list must shrink as
        // well as fall back, or week 53 could still be picked.
        velg(w->Combo1, QStringLiteral("2027"));
        QCOMPARE(w->Combo2->count(), 52);
        QCOMPARE(w->Combo2->currentText(), QStringLiteral("1"));
        QCOMPARE(w->Label4->text(), QStringLiteral("(04.01-10.01)"));
        velg(w->Combo3, QStringLiteral("Ukjent"));
        QCOMPARE(column(w->PersonGrid, 1), QStringList{"Kari Kristine Karlsen-Kvernmo"});
        // The choice of work place is kept in the settings as "1", the position of "Ukjent" after
        // "Alle", and not as its text.
        QCOMPARE(app().settings->get(QStringLiteral("Vaktliste"), QStringLiteral("Sted")), QStringLiteral("1"));
        QVERIFY(ts->messages->shown.isEmpty());
    }

    // With an empty roster the window opens on the ISO week of today, also in the first days of
    // January that belong to last year's last week and the last days of December in next year's first.
    void opensOnTheIsoWeekOfToday_data()
    {
        QTest::addColumn<QDate>("idag");
        QTest::addColumn<QString>("aar");
        QTest::addColumn<QString>("uke");
        QTest::addColumn<QString>("datoer");
        // The first year in the list is a column of its own because it can differ from the chosen
        // one: on 31 December 2024 the list begins with 2024 while 2025 is chosen.
        QTest::addColumn<QString>("forsteAar");
        QTest::newRow("Friday 1 January 2027, week 53 of 2026") << QDate(2027, 1, 1) << "2026" << "53" << "(28.12-03.01)" << "2026";
        QTest::newRow("Saturday 2 January 2027") << QDate(2027, 1, 2) << "2026" << "53" << "(28.12-03.01)" << "2026";
        QTest::newRow("Sunday 3 January 2027") << QDate(2027, 1, 3) << "2026" << "53" << "(28.12-03.01)" << "2026";
        QTest::newRow("Monday 4 January 2027, week 1") << QDate(2027, 1, 4) << "2027" << "1" << "(04.01-10.01)" << "2027";
        QTest::newRow("Saturday 1 January 2022, week 52 of 2021") << QDate(2022, 1, 1) << "2021" << "52" << "(27.12-02.01)" << "2021";
        QTest::newRow("Tuesday 31 December 2024, week 1 of 2025") << QDate(2024, 12, 31) << "2025" << "1" << "(30.12-05.01)" << "2024";
    }

    void opensOnTheIsoWeekOfToday()
    {
        QFETCH(QDate, idag);
        QFETCH(QString, aar);
        QFETCH(QString, uke);
        QFETCH(QString, datoer);
        QFETCH(QString, forsteAar);
        // The clock must be set before the window opens, because the opening picks year and week
        // from it.
        ts->clock->current = QDateTime(idag, QTime(9, 0));
        registerProgramWindows(app().windows);
        QPointer<frmVaktListe> w = qobject_cast<frmVaktListe*>(app().windows.open(WindowNames::frmVaktListe, QString()));
        QVERIFY(w);
        QCOMPARE(w->Combo1->itemText(0), forsteAar);
        // The end of the list follows the calendar year and not the ISO year. On 1 January 2027
        // the choice is 2026, yet the list ends with 2032.
        QCOMPARE(w->Combo1->itemText(w->Combo1->count() - 1), QString::number(idag.year() + 5));
        QCOMPARE(w->Combo1->currentText(), aar);
        QCOMPARE(w->Combo2->currentText(), uke);
        QCOMPARE(w->Label4->text(), datoer);
        // A duty added now lands in that week.
        w->PersonGrid->setCurrentCell(0, 1);
        w->Command1_0->click();
        // The row must carry the ISO year together with the ISO week. On 1 January 2027 it is
        // "2026|53"; the calendar year would have given 2027 with a week that year does not have.
        QCOMPARE(test::rows(db(), QStringLiteral("SELECT År, Uke FROM vaktListe")), QStringList{aar + "|" + uke});
        QVERIFY(ts->messages->shown.isEmpty());
        w->close();
        // If close has already deleted the window, the QPointer is null and the delete does
        // nothing.
        delete w;
    }

    // The roster of a firm in use, opened from the menu, on a laptop at 120 dpi as on a desk: the
    // technicians' names show whole in the three lists, beside addresses and phones a technician
    // may have or not.
    void namesShowWhole_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<QString>("telefon");
        QTest::addColumn<QStringList>("whole");  // of the list of technicians; the roster's lists show their names
        // Columns that would be empty are not asked for here. The mobile number is in both rows
        // because the insert below gives it to each new technician.
        QTest::newRow("no address, no phones") << "" << "" << QStringList{"Navn", "Mobil Tlf"};
        QTest::newRow("address and phones") << "Øvre gate 12" << "22 11 00 00"
                                            << QStringList{"Navn", "Adresse", "Telefon", "Alternativ Tlf", "Mobil Tlf"};
    }

    void namesShowWhole()
    {
        QFETCH(QString, adresse);
        QFETCH(QString, telefon);
        QFETCH(QStringList, whole);
        UsedFirm firm;
        const QString used = makeUsedFirm(pdb->params(), ts->dir.path(), &firm);
        QVERIFY2(used.isEmpty(), qPrintable(used));
        app().login.setRight(Right::KanEndreVaktliste, true);
        // The three short-lived technicians from init would stand in the lists beside those of the
        // firm, so they go before the window opens.
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM Person WHERE ID IN (?, ?, ?)"), {ola, kari, per}));
        QList<int> ider;
        for (const QString& navn : {QStringLiteral("Bjørn Ødegård"), QStringLiteral("Grete Johansen")})
            ider << int(db().insertAndGetId(QStringLiteral("INSERT INTO Person (Navn, PersonType, ArbeidsSted, Adresse, Telefon, "
                                                           "AlternativTlf, MobilTlf, Slettet) VALUES (?, 'S', 'Trondheim', ?, ?, ?, "
                                                           "'900 12 345', 0)"),
                                            {navn, adresse, telefon, telefon}));
        // Two technicians on duty and one in reserve give both roster lists a name to measure.
        vakt(2026, 10, ider[0], 0);
        vakt(2026, 10, ider[1], 0);
        vakt(2026, 10, 0, firm.technicians[2]);
        registerProgramWindows(app().windows);
        QPointer<QWidget> w = app().windows.open(WindowNames::frmVaktListe);
        QVERIFY(w);
        // Column widths mean little before the window is on screen, so the test waits for that
        // before it measures.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* personer = w->findChild<QTableWidget*>(QStringLiteral("PersonGrid"));
        auto* vakter = w->findChild<QTableWidget*>(QStringLiteral("VaktGrid"));
        auto* reserver = w->findChild<QTableWidget*>(QStringLiteral("Reservegrid"));
        QCOMPARE(column(vakter, 2), (QStringList{"Bjørn Ødegård", "Grete Johansen"}));
        // Five are the two added above and three from the firm. A filter that hid some of them
        // would make the width check pass on fewer names.
        QCOMPARE(column(personer, 1).size(), 5);
        // Measures anew at each call and joins the findings for the three lists; an empty list
        // means that the columns asked for are seen. The retry below depends on its being a
        // function and not a stored result.
        const auto funn = [&] {
            return columnsSeen(personer, QStringLiteral("PersonGrid"), whole, {})
                 + columnsSeen(vakter, QStringLiteral("VaktGrid"), {"ArbeidsSted", "Navn"}, {"Navn"})
                 + columnsSeen(reserver, QStringLiteral("Reservegrid"), {"ArbeidsSted", "Navn"}, {"Navn"});
        };
        // Widths can still change while layout events are handled, so the check is repeated for up
        // to two seconds, and the message then lists what was still wrong.
        QTRY_VERIFY2_WITH_TIMEOUT(funn().isEmpty(), qPrintable(funn().join(QLatin1Char('\n'))), 2000);
        w->close();
    }

    void addAndRemoveEntries()
    {
        // Ola's duty in week 11 is there to survive: the removal in week 10 further down must not
        // touch it.
        vakt(2026, 11, ola, 0);
        auto w = apne();
        // Called before a row is chosen, so it must end in the message and add nothing.
        w->on_Command1_clicked(0);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Ingen Person selektert!"));
        w->PersonGrid->setCurrentCell(1, 1);  // Ola
        w->on_Command1_clicked(0);
        w->PersonGrid->setCurrentCell(2, 1);  // Per
        w->on_Command1_clicked(0);
        QCOMPARE(column(w->VaktGrid, 2), (QStringList{"Ola", "Per"}));
        // The person just added is tried with the other button. Being on duty already bars a place
        // in reserve in the same week, so the call is refused.
        w->on_Command1_clicked(1);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Personen er allerede Vakt eller reserve!"));
        // Two rows, Ola and Per in week 10, with the user's name and a time of creation. Ola's row
        // in week 11 is left out by the week, and it was written by the helper without a name.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM vaktListe WHERE Uke = 10 AND OpprettetAv = 'Ola Tester' "
                                            "AND Reserve = 0 AND Opprettet IS NOT NULL")).toInt(),
                 2);
        // Removing asks with the name and leaves the person's other weeks.
        w->VaktGrid->setCurrentCell(0, 2);
        // The key press asks and reads the answer within the same call, so the Yes has to be in
        // the queue before it.
        ts->messages->answers.enqueue(MsgResult::Yes);
        xKeyClick(w->VaktGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Er det sikkert du vil fjerne: Ola fra Vaktlisten?"));
        QCOMPARE(column(w->VaktGrid, 2), QStringList{"Per"});
        // One row left for Ola is the one in week 11. A delete by person alone would have given 0.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM vaktListe WHERE Vakt = ?"), {ola}).toInt(), 1);
        // The right is taken away while the window is open, so the refusal shows that the key
        // handler checks it at the moment of removal and does not rely on what was true when the
        // window loaded.
        app().login.setRight(Right::KanEndreVaktliste, false);
        w->VaktGrid->setCurrentCell(0, 2);
        w->on_Grid_key(w->VaktGrid, Qt::Key_Delete);
        QCOMPARE(ts->messages->lastText(), QStringLiteral("Du har ikke rettighet til å endre Vaktlisten"));
        QCOMPARE(column(w->VaktGrid, 2), QStringList{"Per"});
        // A window opened without the right shows the refusal earlier, by disabling both add
        // buttons.
        auto uten = apne();
        QVERIFY(!uten->Command1_0->isEnabled());
        QVERIFY(!uten->Command1_1->isEnabled());
        // Esc, wherever the focus is, closes the window.
        uten->Text1->setFocus();
        xKeyClick(uten.get(), Qt::Key_Escape);
        QTRY_VERIFY(!uten->isVisible());
    }

    // Whether the person is on duty that week is read before an entry is added: a read that fails
    // is no "not on duty". The user hears that the roster was not changed and why, and nothing is
    // added. Without a failure the free person is added and the one on duty refused.
    void addingWhoseCheckCannotBeRead_data()
    {
        QTest::addColumn<bool>("påVakt");
        QTest::addColumn<QString>("feil");
        QTest::newRow("fri, ingen feil") << false << QString();
        QTest::newRow("på vakt, ingen feil") << true << QString();
        // Each kind of failure is paired with a free and a busy person, because a failed read must
        // end the same way for both.
        for (const QString& feil : readFailureKinds()) {
            QTest::addRow("fri, %s", qPrintable(feil)) << false << feil;
            QTest::addRow("på vakt, %s", qPrintable(feil)) << true << feil;
        }
    }

    void addingWhoseCheckCannotBeRead()
    {
        QFETCH(bool, påVakt);
        QFETCH(QString, feil);
        // Rows without a failure run on either engine; just those that need a server to disturb
        // are skipped.
        if (!feil.isEmpty() && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
        // Per is put in reserve and then tried for duty, so the check has to look at both columns.
        if (påVakt)
            vakt(2026, 10, 0, per);
        auto w = apne();
        // A second connection is needed twice: to cause the failure from outside, and to count the
        // rows afterwards without relying on the connection that was disturbed.
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        std::optional<ReadFailsAt> underveis;
        // Set up after the window has loaded, so that the failure is aimed at the count made when
        // adding and not at the reads of the opening.
        if (!feil.isEmpty())
            underveis.emplace(db(), *annen, feil, QStringLiteral("vaktListe"),
                              QStringLiteral("SELECT count(*) FROM vaktListe WHERE År = ?"));
        w->PersonGrid->setCurrentCell(2, 1);  // Per
        w->on_Command1_clicked(0);
        QStringList sagt;
        if (underveis) {
            // Without this the test could pass although the read was never disturbed: an unset
            // failure means the expected query was not reached.
            QVERIFY(underveis->failure);
            QCOMPARE(underveis->failure->error(), QString());
            // The reason is copied while the failure object still exists, since underveis is reset
            // before the text is compared.
            const QString melding = underveis->failure->message();
            QCOMPARE(underveis->failure->release(), QString());
            QCOMPARE(underveis->released, QString());
            underveis.reset();
            sagt << QStringLiteral("Greide ikke oppdatere Vaktlisten!\r\n") + melding;
        } else if (påVakt) {
            sagt << QStringLiteral("Personen er allerede Vakt eller reserve!");
        }
        QCOMPARE(ts->messages->texts(), sagt);
        const bool lagt = feil.isEmpty() && !påVakt;
        // One row is expected when Per was in reserve from the start or has just been added, and
        // none when he was free and the check failed.
        QCOMPARE(annen->scalar(QStringLiteral("SELECT count(*) FROM vaktListe WHERE Vakt = ? OR Reserve = ?"), {per, per}).toInt(),
                 påVakt || lagt ? 1 : 0);
        // The duty list stays empty for a Per in reserve, as his row belongs to the other list.
        QCOMPARE(column(w->VaktGrid, 2), lagt ? QStringList{"Per"} : QStringList{});
    }

    // 20 entries fill a page and open the next one with the head; the 21st stands on it.
    void printoutPages_data()
    {
        QTest::addColumn<int>("rader");
        QTest::addColumn<int>("sider");
        QTest::addColumn<int>("paSisteSide");
        QTest::newRow("19 entries") << 19 << 1 << 19;
        QTest::newRow("20 entries") << 20 << 2 << 0;
        QTest::newRow("21 entries") << 21 << 2 << 1;
    }

    void printoutPages()
    {
        QFETCH(int, rader);
        QFETCH(int, sider);
        QFETCH(int, paSisteSide);
        vakt(2025, 52, ola, 0);  // before the start: read and skipped
        // Two rows a week: an even i puts Ola on duty, an odd one puts Kari in reserve. With 21
        // rows the last is i = 20, Ola alone in week 11.
        for (int i = 0; i < rader; ++i)
            vakt(2026, 1 + i / 2, i % 2 ? 0 : ola, i % 2 ? kari : 0);
        PageDocument doc;
        // The result counts the entries printed. The row of 2025 is not in it, and a null end
        // means no upper limit.
        QCOMPARE(SkrivVaktliste(doc, 2026, 1, nullptr, QDate(2026, 3, 4)), rader);
        QCOMPARE(doc.pageCount(), sider);
        for (int p = 1; p <= sider; ++p)
            QCOMPARE(doc.pageTexts(p).count(QStringLiteral("Vaktliste for Ferdalvinn utskrevet 04.03.2026")), 1);
        // "Res.: " is printed for each entry, with or without someone in reserve, so counting it
        // counts entries: 19 on one page, none on a page with just the head.
        QCOMPARE(doc.pageTexts(sider).count(QStringLiteral("Res.: ")), paSisteSide);
        const QStringList first = doc.pageTexts(1);
        const int at = int(first.indexOf(QStringLiteral("2026 - 01  Vakt: ")));
        QVERIFY(at > 0);
        // The first entry is week 1 of 2026, which shows that the 2025 row was passed over. The
        // week is padded to two digits and its dates stand without the brackets of the window's
        // label.
        QCOMPARE(first.mid(at, 6), (QStringList{"2026 - 01  Vakt: ", "Ola", "Olaveien 1", "22 11 00 00", "900", "29.12-04.01"}));
        // The long name is cut to its column.
        QVERIFY(first.filter(QStringLiteral("Kari Kristine")).constFirst().endsWith(QLatin1String("..")));
    }

    void printoutRange()
    {
        for (int w : {8, 9, 10})
            vakt(2026, w, per, 0);
        PageDocument doc;
        const VaktSlutt slutt{2026, 9};
        // Start and end are both week 9 and both count, so one of the three entries is printed.
        QCOMPARE(SkrivVaktliste(doc, 2026, 9, &slutt, QDate(2026, 3, 4)), 1);
        const VaktSlutt tidlig{2026, 1};
        // An end before the start gives 0, while an empty roster below gives -1. The caller needs
        // the difference to tell "nothing in the range" from "no roster".
        QCOMPARE(SkrivVaktliste(doc, 2026, 9, &tidlig, QDate(2026, 3, 4)), 0);
        QCOMPARE(doc.pageCount(), 1);
        QVERIFY(!db().exec(QStringLiteral("DELETE FROM vaktListe")));
        QCOMPARE(SkrivVaktliste(doc, 2026, 9, nullptr, QDate(2026, 3, 4)), -1);
    }

    void printButton_data()
    {
        QTest::addColumn<QString>("slutt");
        QTest::addColumn<int>("svar");       // answer to the question; -1: none asked
        QTest::addColumn<QString>("melding");
        QTest::addColumn<int>("jobber");
        QTest::newRow("no end, No") << "" << int(MsgResult::No) << "Skal alle Vaklister fra 2026 Uke 10 skrives ut?" << 0;
        QTest::newRow("no end, Yes") << "" << int(MsgResult::Yes) << "Skal alle Vaklister fra 2026 Uke 10 skrives ut?" << 1;
        QTest::newRow("end 202652") << "202652" << -1 << "" << 1;
        // The first four characters are the year and the last two the week, so in "2026" the 26 is
        // used for both: year 2026, week 26.
        QTest::newRow("a bare year ends with its week 26") << "2026" << -1 << "" << 1;
        QTest::newRow("year 1999") << "199901" << -1 << "Feil angivelse av År! Må være 4 sifret!" << 0;
        // 3000 is the last year accepted; the rows on each side of it hold the limit in place.
        QTest::newRow("year 3000") << "300001" << -1 << "" << 1;
        QTest::newRow("year 3001") << "300101" << -1 << "Feil angivelse av År! Må være 4 sifret!" << 0;
        QTest::newRow("not a number") << "abcd01" << -1 << "Feil angivelse av År! Må være 4 sifret!" << 0;
        QTest::newRow("week 53") << "202653" << -1 << "Feil angivelse av Uke! Må være fra 1 til 52!" << 0;
        QTest::newRow("week 00") << "202600" << -1 << "Feil angivelse av Uke! Må være fra 1 til 52!" << 0;
    }

    void printButton()
    {
        QFETCH(QString, slutt);
        QFETCH(int, svar);
        QFETCH(QString, melding);
        QFETCH(int, jobber);
        vakt(2026, 10, ola, 0);
        auto w = apne();
        w->Text1->setText(slutt);
        // An answer is queued just for rows that expect a question, so an unexpected one has none
        // waiting.
        if (svar >= 0)
            ts->messages->answers.enqueue(MsgResult(svar));
        w->on_Command2_clicked();
        QCOMPARE(ts->messages->texts(), melding.isEmpty() ? QStringList() : QStringList{melding});
        QCOMPARE(ts->printers->files.size(), jobber);
        if (jobber) {
            // Back to the printer that was the default when the main window loaded.
            QCOMPARE(ts->printers->requested, QStringList{"Skriver B"});
            QVERIFY(QFileInfo(ts->printers->files.first()).size() > 0);
        }
    }

    // A workstation without any printer gets the roster in the preview, where it can be saved as
    // PDF, and is told why.
    void withoutPrinterTheRosterGoesToThePreview()
    {
        vakt(2026, 10, ola, 0);
        // An empty list of printer names is how the double plays a machine with no printer.
        ts->printers->printerNames.clear();
        auto w = apne();
        w->Text1->setText(QStringLiteral("202652"));
        w->on_Command2_clicked();
        QCOMPARE(ts->messages->texts(),
                 QStringList{"Ingen skriver er installert.\r\nVaktlisten vises i forhåndsvisningen, der den kan lagres som PDF."});
        QVERIFY(ts->printers->files.isEmpty());
        frmVisSide* vis = frmVisSide::loaded();
        QVERIFY(vis);
        QVERIFY(vis->isVisible());
        QVERIFY(vis->Command1->isVisible());
        // The preview must hold the roster itself, not just be open: the text of the entry is
        // looked for on its first page.
        QVERIFY(vis->VSPrinter1->pageTexts(1).contains(QStringLiteral("2026 - 10  Vakt: ")));
        vis->close();
    }

    void printButtonOnEmptyRosterAndGonePrinter()
    {
        app().StandardSkriver = QStringLiteral("Fjernet skriver");
        auto w = apne();
        w->Text1->setText(QStringLiteral("202652"));
        w->on_Command2_clicked();
        QCOMPARE(ts->messages->texts(), QStringList{"Ingen VaktLister funnet!"});
        QVERIFY(ts->printers->files.isEmpty());
        // The entry is added while the window is open, so the second click succeeds just because
        // the roster is read again at each print.
        vakt(2026, 10, ola, 0);
        w->on_Command2_clicked();
        // The stored name is not an installed printer, so an empty name is requested instead. One
        // request in all also shows that the empty roster never got as far as a printer.
        QCOMPARE(ts->printers->requested, QStringList{""});
    }
};

// Widgets need the application object that QTEST_MAIN makes.
QTEST_MAIN(TstVaktListe)
#include "tst_vaktliste.moc"
