// The material and service lines of the order in the technician window's card: the lines listed,
// the date, quantity, comment and invoicing flag changed by double-click, lines removed with
// Delete (without the right too), and nothing changed while the card is not editable.

#include "core/db/Db.h"
#include "support/OrderSeed.h"
#include "support/ProgramFixture.h"
#include "support/ReadFailure.h"
#include "support/TestDb.h"

#include "core/AppState.h"
#include "support/XKeys.h"
#include "technician/MateriellLinjer.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

using namespace vyra;
using namespace vyra::test;

// The handlers are called without a user, so each test queues its replies in ts->messages first:
// typed text in inputs, button choices in answers. It then triggers the double-click or key and
// compares the cell, the messages shown and the row in ServiceMateriell. The last matters because
// a cell can look right while the stored value is not.
class TstMateriellLinjer : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    std::unique_ptr<QWidget> kort;
    // A child of kort, which deletes it; the pointer is dead after cleanup and is set again by
    // init.
    QTableWidget* grid = nullptr;
    MateriellLinjer* linjer = nullptr;

    QStringList rad(int r)
    {
        // Hidden columns are included, and a cell without an item reads as empty text.
        QStringList c;
        for (int i = 0; i < grid->columnCount(); ++i)
            c << (grid->item(r, i) ? grid->item(r, i)->text() : QString());
        return c;
    }
    QVariant kolonneIDb(const QString& kolonne, int id)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; the id is
        // bound. Pass only names written in this file.
        return db().scalar(QStringLiteral("select %1 from ServiceMateriell where ID = ?").arg(kolonne), {id});
    }

private slots:
    void init()
    {
        // The expected cells use a decimal comma, as in "349,75" and "2,5", so the locale is set
        // before any line is listed.
        QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        const QString feil = startOrderTest(ts, pdb, s);
        QVERIFY2(feil.isEmpty(), qPrintable(feil));
        // Every test starts with the right to change lines; those about lacking it take it away
        // again.
        app().login.setRight(Right::KanEndreService, true);
        kort = std::make_unique<QWidget>();
        grid = new QTableWidget(kort.get());
        linjer = new MateriellLinjer(grid, kort.get());
        // Lists the seeded order, so row 0 is the battery line that most of the tests work on.
        linjer->HentMateriell(s.oppdrag);
    }
    void cleanup()
    {
        // The widgets go first, while the database they were loaded from is still open.
        kort.reset();
        endProgramDb();
    }

    void liste()
    {
        QStringList overskrifter;
        for (int c = 0; c < grid->columnCount(); ++c)
            overskrifter << grid->horizontalHeaderItem(c)->text();
        QCOMPARE(overskrifter, (QStringList{"", "", "Dato", "VareNr", "VareNavn", "Serienummer", "Antall", "Pris",
                                            "Kommentar", "Faktureres"}));
        // The two columns without a heading are hidden and hold ids; the first is the id of the
        // line in ServiceMateriell.
        QVERIFY(grid->isColumnHidden(0));
        QVERIFY(grid->isColumnHidden(1));
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(rad(0), (QStringList{QString::number(s.linjeBatteri), "0", "20.03.2024", "BAT-12V7", "Batteri", "",
                                      "2", "349,75", "", "Ja"}));
        QCOMPARE(rad(1).last(), QStringLiteral("Nei"));

        // An order without lines leaves the header row alone; 0 empties the grid.
        linjer->HentMateriell(addOrder(db(), s));
        QCOMPARE(grid->rowCount(), 0);
        // The lines are loaded again so that the 0 on the next line has something to clear.
        linjer->HentMateriell(s.oppdrag);
        linjer->HentMateriell(0);
        QCOMPARE(grid->rowCount(), 0);

        // The costs window's new line: today's date, the quantity as accepted.
        linjer->LeggTilMateriellRad(991, 7102, QStringLiteral("TJ-300"), QStringLiteral("Arbeid natt"), QString(),
                                    QStringLiteral("1,5"), 1234.5, true);
        // The quantity is handed over as text and shown as it was given, "1,5", while the price
        // comes as the number 1234.5 and is formatted with a comma. The date relies on the
        // program's clock standing at 27.03.2024, as do the date rows below.
        QCOMPARE(rad(0), (QStringList{"991", "7102", "27.03.2024", "TJ-300", "Arbeid natt", "", "1,5", "1234,5", "", "Ja"}));
    }

    void endre_data()
    {
        QTest::addColumn<int>("kolonne");
        QTest::addColumn<QString>("svar");  // null: cancelled
        QTest::addColumn<int>("jaNei");     // the answer to "Faktureres?": 1 Yes, 0 No, -1 not asked
        QTest::addColumn<QString>("celle");
        QTest::addColumn<QString>("melding");
        QTest::addColumn<QString>("dbKolonne");
        QTest::addColumn<QVariant>("lagret");
        // The seeded line's own time. A refused change must leave the 10:00 in place, while an
        // accepted date typed without a time is stored as midnight.
        const QDateTime gammel(QDate(2024, 3, 20), QTime(10, 0));
        const QString område = QStringLiteral("Dato kan settet til Min: 20.03.2024 og Maks til dagens dato!");
        // Today is the latest date allowed, and tomorrow is refused further down.
        QTest::newRow("dato i dag") << 2 << "27.03.2024" << -1 << "27.03.2024" << "" << "Dato"
                                    << QVariant(QDateTime(QDate(2024, 3, 27), QTime(0, 0)));
        QTest::newRow("dato med tid") << 2 << "26.03.2024 08:30" << -1 << "26.03.2024 08:30" << "" << "Dato"
                                      << QVariant(QDateTime(QDate(2024, 3, 26), QTime(8, 30)));
        // The start day itself is allowed. The cell reads the same before and after, so only the
        // stored time, 00:00 instead of 10:00, shows that the change was made.
        QTest::newRow("dato startdagen") << 2 << "20.03.2024" << -1 << "20.03.2024" << "" << "Dato"
                                         << QVariant(QDateTime(QDate(2024, 3, 20), QTime(0, 0)));
        QTest::newRow("dato i morgen") << 2 << "28.03.2024" << -1 << "20.03.2024" << område << "Dato"
                                       << QVariant(gammel);
        QTest::newRow("dato før start") << 2 << "19.03.2024" << -1 << "20.03.2024" << område << "Dato"
                                        << QVariant(gammel);
        QTest::newRow("dato bokstaver") << 2 << "abc" << -1 << "20.03.2024" << "Ikke gyldig dato!" << "Dato"
                                        << QVariant(gammel);
        // A cancelled prompt is handled like text that is no date: the user gets the message and
        // the line keeps its date.
        QTest::newRow("dato avbrutt") << 2 << QString() << -1 << "20.03.2024" << "Ikke gyldig dato!" << "Dato"
                                      << QVariant(gammel);
        const QString positivt = QStringLiteral("Det må angis et Positivt tall!");
        // A decimal point is accepted as well, and the cell then shows a comma.
        QTest::newRow("antall 2.5") << 6 << "2.5" << -1 << "2,5" << "" << "Antall" << QVariant(2.5);
        // The number at the start is used and the words after it are dropped.
        QTest::newRow("antall med ord") << 6 << "3 stk" << -1 << "3" << "" << "Antall" << QVariant(3.0);
        // A line's quantity must be above 0, so 0, negative numbers, letters and a cancelled
        // prompt all end in the same message with the 2 kept.
        QTest::newRow("antall 0") << 6 << "0" << -1 << "2" << positivt << "Antall" << QVariant(2.0);
        QTest::newRow("antall -1") << 6 << "-1" << -1 << "2" << positivt << "Antall" << QVariant(2.0);
        QTest::newRow("antall bokstaver") << 6 << "abc" << -1 << "2" << positivt << "Antall" << QVariant(2.0);
        QTest::newRow("antall avbrutt") << 6 << QString() << -1 << "2" << positivt << "Antall" << QVariant(2.0);
        // A comment of nothing but blanks is stored as null; the empty QVariant at the end is what
        // asks for that check.
        QTest::newRow("kommentar blanke") << 8 << "   " << -1 << "" << "" << "Merknad" << QVariant();
        // The vertical bar is replaced by a hyphen, but the blanks around the text are kept.
        QTest::newRow("kommentar strek") << 8 << " a|b " << -1 << " a-b " << "" << "Merknad" << QVariant(" a-b ");
        QTest::newRow("kommentar apostrof") << 8 << "O'Hara" << -1 << "O'Hara" << "" << "Merknad" << QVariant("O'Hara");
        // This column asks a yes/no question and takes no text, so the reply is set by jaNei. The
        // cell shows Ja or Nei while the database holds 1 or 0.
        QTest::newRow("faktureres nei") << 9 << QString() << 0 << "Nei" << "" << "Faktureres" << QVariant(0);
        QTest::newRow("faktureres ja") << 9 << QString() << 1 << "Ja" << "" << "Faktureres" << QVariant(1);
        // The item number cannot be edited: the double-click leads to no message and no change.
        QTest::newRow("varenr endres ikke") << 3 << QString() << -1 << "BAT-12V7" << "" << "VareNr" << QVariant("BAT-12V7");
    }
    void endre()
    {
        QFETCH(int, kolonne);
        QFETCH(QString, svar);
        QFETCH(int, jaNei);
        QFETCH(QString, celle);
        QFETCH(QString, melding);
        QFETCH(QString, dbKolonne);
        QFETCH(QVariant, lagret);
        // The test is for null, not for empty: with nothing queued the prompt counts as cancelled.
        if (!svar.isNull())
            ts->messages->inputs.enqueue(svar);
        if (jaNei >= 0)
            ts->messages->answers.enqueue(jaNei ? MsgResult::Yes : MsgResult::No);
        linjer->Mgrid_DblClick(0, kolonne);
        QCOMPARE(grid->item(0, kolonne)->text(), celle);
        const QStringList tekster = ts->messages->texts();
        // The question is itself one of the messages shown, so these rows expect exactly that
        // text. Prompts for typed text are kept in a separate list and do not appear here.
        if (jaNei >= 0)
            QCOMPARE(tekster, QStringList{QStringLiteral("Faktureres?")});
        else
            QCOMPARE(tekster, melding.isEmpty() ? QStringList{} : QStringList{melding});
        const QVariant v = kolonneIDb(dbKolonne, s.linjeBatteri);
        // The expected value's type picks the comparison. Dates go through dbDateTime and
        // quantities are compared as numbers, so the form in which the database returns them does
        // not matter.
        if (lagret.metaType().id() == QMetaType::QDateTime)
            QCOMPARE(dbDateTime(v), lagret.toDateTime());
        else if (lagret.metaType().id() == QMetaType::Double)
            QCOMPARE(v.toDouble(), lagret.toDouble());
        else if (!lagret.isValid())
            QVERIFY(v.isNull());
        else
            QCOMPARE(v.toString(), lagret.toString());
    }

    // The order's start, the earliest date a line may take, is read when the date is changed: a
    // read that fails is no order without a start. The user hears that nothing was stored and why,
    // and the line keeps its date. Without a failure the start day is taken and the day before
    // refused.
    void datoUlestStart_data()
    {
        QTest::addColumn<QString>("svar");
        QTest::addColumn<QString>("feil");
        QTest::newRow("startdagen, ingen feil") << "20.03.2024" << QString();
        QTest::newRow("før start, ingen feil") << "19.03.2024" << QString();
        // Each kind of failure is tried with an allowed and a refused date. Both must give the
        // same result, since without the start date neither can be judged.
        for (const QString& feil : readFailureKinds()) {
            QTest::addRow("startdagen, %s", qPrintable(feil)) << "20.03.2024" << feil;
            QTest::addRow("før start, %s", qPrintable(feil)) << "19.03.2024" << feil;
        }
    }
    void datoUlestStart()
    {
        QFETCH(QString, svar);
        QFETCH(QString, feil);
        if (!feil.isEmpty() && testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file of this process: no server to stop, no wait for its answer");
        const QDateTime gammel(QDate(2024, 3, 20), QTime(10, 0));
        // A second connection, used for provoking the failure and for reading the result
        // afterwards without relying on the connection that was made to fail.
        std::unique_ptr<Db> annen = pdb->connect();
        QVERIFY(annen);
        std::optional<ReadFailsAt> underveis;
        // Must be in place before the double-click, as it is tied to the statement that reads the
        // order's start. It stays empty in the rows without a failure.
        if (!feil.isEmpty())
            underveis.emplace(db(), *annen, feil, QStringLiteral("Oppdrag"), QStringLiteral("select Utføres from Oppdrag"));
        ts->messages->inputs.enqueue(svar);
        linjer->Mgrid_DblClick(0, 2);
        QStringList sagt;
        bool lagret = false;
        if (underveis) {
            // Shows that the failure really was set off; otherwise the row would prove nothing
            // about a failed read.
            QVERIFY(underveis->failure);
            QCOMPARE(underveis->failure->error(), QString());
            // The database's own message is picked up before the failure is released and the
            // object is reset, because it forms the second half of the text the user should see.
            const QString melding = underveis->failure->message();
            QCOMPARE(underveis->failure->release(), QString());
            QCOMPARE(underveis->released, QString());
            underveis.reset();
            sagt << QStringLiteral("Greide ikke Oppdatere Basen!\r\n") + melding;
        } else if (svar == QLatin1String("19.03.2024")) {
            sagt << QStringLiteral("Dato kan settet til Min: 20.03.2024 og Maks til dagens dato!");
        } else {
            lagret = true;
        }
        QCOMPARE(ts->messages->texts(), sagt);
        // The cell has the same text in every row, even when the change is accepted, since the
        // start day is the date already there. The stored time below tells the outcomes apart:
        // midnight if it was saved, 10:00 if not.
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("20.03.2024"));
        QCOMPARE(dbDateTime(annen->scalar(QStringLiteral("select Dato from ServiceMateriell where ID = ?"), {s.linjeBatteri})),
                 lagret ? QDateTime(QDate(2024, 3, 20), QTime(0, 0)) : gammel);
    }

    void sporsmalene()
    {
        // The three replies are all valid, so no refusal gets in the way, and the prompts are
        // compared in the order they were asked.
        ts->messages->inputs.enqueue(QStringLiteral("x"));
        linjer->Mgrid_DblClick(0, 8);
        ts->messages->inputs.enqueue(QStringLiteral("1"));
        linjer->Mgrid_DblClick(0, 6);
        ts->messages->inputs.enqueue(QStringLiteral("27.03.2024"));
        linjer->Mgrid_DblClick(0, 2);
        QCOMPARE(ts->messages->prompts, (QStringList{"Kommentar", "Antall: ", "Dato: "}));
        linjer->Mgrid_DblClick(0, 9);
        QCOMPARE(ts->messages->shown.last().icon, MsgIcon::Question);
        // Yes is the button chosen beforehand.
        QCOMPARE(ts->messages->shown.last().defaultButton, std::optional<MsgResult>(MsgResult::Yes));
    }

    void slette_data()
    {
        QTest::addColumn<QString>("oppsett");  // "uten rett", "låst kort", "nei", "ja", "eneste"
        QTest::addColumn<int>("raderEtter");
        QTest::addColumn<int>("iDb");
        QTest::addColumn<QStringList>("meldinger");
        const QString spm = QStringLiteral("Er det sikkert du vil slette levert produkt: SN-7");
        QTest::newRow("ja") << "ja" << 1 << 1 << QStringList{spm};
        QTest::newRow("nei") << "nei" << 2 << 2 << QStringList{spm};
        // The seeded order has two lines, so removing both takes two questions.
        QTest::newRow("eneste linje") << "eneste" << 0 << 0 << QStringList{spm, spm};
        // A wrong pick from the costs window can be taken back without the right to change lines.
        QTest::newRow("uten rett") << "uten rett" << 1 << 1 << QStringList{spm};
        QTest::newRow("låst kort") << "låst kort" << 2 << 2 << QStringList{};
    }
    // Removing a line takes an editable card, and no right beyond it.
    void slette()
    {
        QFETCH(QString, oppsett);
        QFETCH(int, raderEtter);
        QFETCH(int, iDb);
        QFETCH(QStringList, meldinger);
        // Every line gets the same serial number, so the question reads the same whichever line is
        // being removed.
        QVERIFY(!db().exec(QStringLiteral("update ServiceMateriell set Serienummer = 'SN-7'")));
        // The grid was filled in init, before the update, and would still show the old serial
        // numbers.
        linjer->HentMateriell(s.oppdrag);
        if (oppsett == QLatin1String("uten rett"))
            app().login.setRight(Right::KanEndreService, false);
        // The card is locked after the lines are listed, so there are rows that Delete could have
        // removed.
        if (oppsett == QStringLiteral("låst kort"))
            kort->setEnabled(false);
        // Queued for the locked card too, where it must stay unused: if the question did come, the
        // Yes would remove the line and the counts would show it.
        ts->messages->answers.enqueue(oppsett == QLatin1String("nei") ? MsgResult::No : MsgResult::Yes);
        if (oppsett == QLatin1String("eneste"))
            ts->messages->answers.enqueue(MsgResult::Yes);
        // Delete works on the current row, so one has to be chosen first.
        grid->setCurrentCell(0, 3);
        xKeyClick(grid, Qt::Key_Delete);
        // The second key press comes without choosing a row again, so the grid must still have a
        // current row after the first removal.
        if (oppsett == QLatin1String("eneste"))
            xKeyClick(grid, Qt::Key_Delete);
        QCOMPARE(grid->rowCount(), raderEtter);
        QCOMPARE(db().scalar(QStringLiteral("select count(*) from ServiceMateriell where OppdragsID = ?"), {s.oppdrag})
                     .toInt(),
                 iDb);
        QCOMPARE(ts->messages->texts(), meldinger);
        // Another key does nothing.
        xKeyClick(grid, Qt::Key_Backspace);
        QCOMPARE(ts->messages->texts(), meldinger);
    }

    void utenRettEllerLast_data()
    {
        QTest::addColumn<bool>("rett");
        QTest::addColumn<bool>("aktivt");
        // Each row takes away just one of the two conditions, so each must be enough by itself to
        // stop a change. Removing a line is different and needs only the editable card.
        QTest::newRow("uten rett") << false << true;
        QTest::newRow("låst kort") << true << false;
    }
    void utenRettEllerLast()
    {
        QFETCH(bool, rett);
        QFETCH(bool, aktivt);
        app().login.setRight(Right::KanEndreService, rett);
        kort->setEnabled(aktivt);
        // Tries all ten columns, the hidden ones too. The "1" is a valid quantity, so a
        // double-click that got through on column 6 would turn the 2 into 1 and fail the last
        // check.
        for (int c = 0; c < 10; ++c) {
            ts->messages->inputs.enqueue(QStringLiteral("1"));
            linjer->Mgrid_DblClick(0, c);
        }
        QVERIFY(ts->messages->shown.isEmpty());
        // Both lists are checked, because a prompt for text is not recorded among the messages
        // shown.
        QVERIFY(ts->messages->prompts.isEmpty());
        QCOMPARE(kolonneIDb(QStringLiteral("Antall"), s.linjeBatteri).toDouble(), 2.0);
    }
};

// QTEST_MAIN also creates the application object, which must exist before init can build a widget.
QTEST_MAIN(TstMateriellLinjer)
#include "tst_materielllinjer.moc"
