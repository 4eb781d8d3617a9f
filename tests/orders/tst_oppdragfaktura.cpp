// Who receives the invoice of a work order and who sold it: the ERP customer picker within the
// firm's customer groups, the receiver history, the sales-person search, the typed ERP invoice
// number, the rule of the planned dates, and the invoice batch files read back.

#include "core/db/Db.h"
#include "support/OrderSeed.h"
#include "support/PgServers.h"

#include "booking/BookeBok.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/NorwegianLocale.h"
#include "customers/KundegruppeFilter.h"
#include "support/ErpFixture.h"
#include "orders/FakturaStatus.h"
#include "orders/OppdragData.h"
#include "orders/frmAxaptaCust.h"
#include "orders/frmOppdrag.h"
#include "support/Doubles.h"
#include "support/AxaptaPicking.h"
#include "support/ProgramDb.h"
#include "support/ColumnsSeen.h"
#include "support/ProgramFixture.h"
#include "support/TestDb.h"
#include "support/XDesk.h"
#include "support/XKeys.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <memory>
#include <utility>

using namespace vyra;
using namespace vyra::test;

namespace {

// The program's real boxes, counting how many stand at once: answered by the row's keys
// offscreen, and under X each by its Return sent through the X server once it has the keyboard.
class StackedBoxes : public Messages {
public:
    QStringList texts;
    int open = 0;
    int most = 0;  // boxes up at once
    int leftUnanswered = 0;  // boxes still up at the bound, or never shown over a stack

    MsgResult show(const MessageRequest& r) override
    {
        texts << r.text;
        most = std::max(most, ++open);
        const auto closed = qScopeGuard([this] { --open; });
        // Boxes that keep coming over each other are cut short: the row has failed already.
        if (open > 3) {
            ++leftUnanswered;
            return r.defaultButton.value_or(MsgResult::Ok);
        }
        // A box no key answers is taken away at the bound, and counted: the row fails within
        // seconds rather than at the test's time limit.
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++leftUnanswered;
                box->hide();
            }
        });
        bound.start(kDeskBoundMs / 3);
        return m_real->show(r);
    }
    QString input(const QString& prompt, const QString& caption, const QString& defaultText, bool* ok) override
    {
        return m_real->input(prompt, caption, defaultText, ok);
    }

private:
    std::unique_ptr<Messages> m_real = QGuiApplication::platformName() == QLatin1String("xcb")
                                           ? std::unique_ptr<Messages>(std::make_unique<DeskMessages>())
                                           : std::unique_ptr<Messages>(std::make_unique<WidgetMessages>());
};

// Stacked boxes while it lives; the scripted ones again after.
class StackedBoxesInUse {
public:
    StackedBoxesInUse() : m_script(std::exchange(app().messages, std::make_unique<StackedBoxes>())) {}
    ~StackedBoxesInUse() { app().messages = std::move(m_script); }
    StackedBoxesInUse(const StackedBoxesInUse&) = delete;
    StackedBoxesInUse& operator=(const StackedBoxesInUse&) = delete;
    StackedBoxes& boxes() const { return static_cast<StackedBoxes&>(*app().messages); }

private:
    std::unique_ptr<Messages> m_script;
};

}  // namespace

class TstOppdragFaktura : public QObject, public ProgramFixture {
    Q_OBJECT

    OrderSeed s;
    QPointer<frmOppdrag> w;

    frmOppdrag* apne(int id)
    {
        w = openOrder(id);
        return w;
    }

    void lukk(const QList<MsgResult>& svar = {}) { closeOrder(w, ts->messages, svar); }

private slots:
    void initTestCase()
    {
        useNorwegianLocale();
    }

    void init()
    {
        const QString fel = startOrderTest(ts, pdb, s);
        QVERIFY2(fel.isEmpty(), qPrintable(fel));
        for (const char* r : {"KanEndreService", "KanGodkjenne"})
            app().login.setRight(QString::fromLatin1(r), true);
    }

    void cleanup()
    {
        if (QWidget* p = app().windows.find(WindowNames::frmAxaptaCust))
            p->close();
        lukk({MsgResult::No});
        endProgramDb();
    }

    void plannedDates_data()
    {
        QTest::addColumn<QString>("fra");
        QTest::addColumn<QString>("til");
        QTest::addColumn<bool>("fraForlatt");
        QTest::addColumn<QString>("nyFra");
        QTest::addColumn<QString>("nyTil");
        QTest::addColumn<bool>("forLang");
        QTest::addColumn<bool>("ugyldig");
        QTest::addColumn<QString>("forrige");  // what the field that was left held before
        QTest::newRow("5 days apart") << "10.03.2024" << "15.03.2024" << false << "10.03.2024" << "15.03.2024" << false << false << "01.01.2024";
        QTest::newRow("6 days, end left: the end it had") << "10.03.2024" << "16.03.2024" << false << "10.03.2024"
                                                         << "14.03.2024" << true << false << "14.03.2024";
        QTest::newRow("6 days, start left: the start it had") << "10.03.2024" << "16.03.2024" << true << "12.03.2024"
                                                             << "16.03.2024" << true << false << "12.03.2024";
        QTest::newRow("times of day do not count") << "10.03.2024 23:00" << "15.03.2024 01:00" << false
                                                   << "10.03.2024 23:00" << "15.03.2024 01:00" << false << false << "01.01.2024";
        QTest::newRow("end before start moves the start") << "10.03.2024" << "08.03.2024" << false << "08.03.2024"
                                                          << "08.03.2024" << false << false << "01.01.2024";
        QTest::newRow("start after end moves the end") << "12.03.2024" << "11.03.2024" << true << "12.03.2024"
                                                       << "12.03.2024" << false << false << "01.01.2024";
        QTest::newRow("no date is refused, nothing changed") << "abc" << "xyz" << true << "abc" << "xyz" << false << true << "01.01.2024";
        QTest::newRow("no such end date") << "10.03.2024" << "31.04.26" << false << "10.03.2024" << "31.04.26" << false << true << "01.01.2024";
        QTest::newRow("start emptied: the end goes with it") << "" << "15.03.2024" << true << "" << "" << false << false << "01.01.2024";
        QTest::newRow("blanks alone: emptied") << "  " << "15.03.2024" << true << "" << "" << false << false << "01.01.2024";
        QTest::newRow("end emptied: the start stays") << "10.03.2024" << "" << false << "10.03.2024" << "" << false << false << "15.03.2024";
        QTest::newRow("end empty") << "10.03.2024" << "" << true << "10.03.2024" << "" << false << false << "01.01.2024";
        QTest::newRow("across a month") << "28.02.2024" << "04.03.2024" << false << "28.02.2024" << "04.03.2024" << false << false << "01.01.2024";
    }

    void plannedDates()
    {
        QFETCH(QString, fra);
        QFETCH(QString, til);
        QFETCH(bool, fraForlatt);
        QFETCH(QString, nyFra);
        QFETCH(QString, nyTil);
        QFETCH(bool, forLang);
        QFETCH(bool, ugyldig);
        QFETCH(QString, forrige);
        const PlanlagteDatoer d = planlagteDatoer(fra, til, fraForlatt, forrige);
        QCOMPARE(d.fra, nyFra);
        QCOMPARE(d.til, nyTil);
        QCOMPARE(d.forLang, forLang);
        QCOMPARE(d.ugyldig, ugyldig);
    }

    // A day that does not exist typed into "Utføres Fra" and left with Tab is said, and the field
    // shows its date before: the order stays planned and in its booking week. Today is 18.03.2024;
    // the order is planned 20.03.2024 to 21.03.2024.
    void typedPlannedStartThatIsNoDay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("stored");  // Utføres after closing with Ja; empty for Null
        const QStringList ugyldig{"Ikke gyldig dato!"};
        QTest::newRow("29 February in 2027") << "29.02.2027" << ugyldig << "20.03.2024" << "2024-03-20";
        QTest::newRow("31 April, short year") << "31.04.26" << ugyldig << "20.03.2024" << "2024-03-20";
        QTest::newRow("words") << "i morgen" << ugyldig << "20.03.2024" << "2024-03-20";
        QTest::newRow("28 February 2027") << "28.02.2027" << QStringList{} << "28.02.2027" << "2027-02-28";
        QTest::newRow("29 February in 2028") << "29.02.2028" << QStringList{} << "29.02.2028" << "2028-02-29";
        QTest::newRow("emptied on purpose") << "" << QStringList{} << "" << "";
    }
    void typedPlannedStartThatIsNoDay()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, said);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        ts->clock->current = QDateTime(QDate(2024, 3, 18), QTime(10, 0));
        QVERIFY(apne(s.oppdrag));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* fra = static_cast<QLineEdit*>(w->txtFields[3]);
        QCOMPARE(fra->text(), QStringLiteral("20.03.2024"));
        fra->setFocus();
        QTRY_VERIFY(fra->hasFocus());
        xKeyClick(fra, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            xKeyClick(fra, Qt::Key_Delete);
        xKeyClicks(fra, typed);
        xKeyClick(fra, Qt::Key_Tab);
        QTRY_VERIFY(!fra->hasFocus());
        QCOMPARE(ts->messages->texts(), said);
        QCOMPARE(fra->text(), shown);
        ts->messages->shown.clear();
        lukk({MsgResult::Yes});
        const QDateTime utføres = dbDateTime(db().scalar("select Utføres from Oppdrag where ID = ?", {s.oppdrag}));
        QCOMPARE(utføres.isValid() ? utføres.toString("yyyy-MM-dd") : QString(), stored);
        // The booking week of 18.03.2024 still shows the order when its date was kept.
        QVariantList params;
        QSqlQuery uke = db().query(ukeOppdragSql(QDate(2024, 3, 18), QString(), params), params);
        int iUka = 0;
        while (uke.next())
            ++iUka;
        QCOMPARE(iUka, stored == "2024-03-20" ? 1 : 0);
    }

    // "Utføres Fra" emptied on an order planned 20.03.2024 to 21.03.2024: the end goes with it, on
    // screen and in the row, so the order is unplanned whole rather than left with an end that puts
    // it in no booking week. Emptying the end alone keeps the order planned on its start.
    void emptiedPlannedStart_data()
    {
        QTest::addColumn<int>("felt");  // 3 "Utføres Fra", 2 the end
        QTest::addColumn<bool>("medSlutt");  // the order has an end date
        QTest::addColumn<bool>("tab");  // left with Tab, else the window closed at once
        QTest::addColumn<QString>("fra");  // shown after leaving, then stored (yyyy-MM-dd; empty: Null)
        QTest::addColumn<QString>("til");
        QTest::addColumn<QString>("dager");  // the booking week of 18.03.2024, Monday to Friday
        QTest::newRow("start emptied, Tab") << 3 << true << true << "" << "" << "00000";
        QTest::newRow("start emptied, window closed at once") << 3 << true << false << "" << "" << "00000";
        QTest::newRow("start emptied, no end") << 3 << false << true << "" << "" << "00000";
        QTest::newRow("end emptied, Tab: the start stays") << 2 << true << true << "2024-03-20" << "" << "00100";
    }
    void emptiedPlannedStart()
    {
        QFETCH(int, felt);
        QFETCH(bool, medSlutt);
        QFETCH(bool, tab);
        QFETCH(QString, fra);
        QFETCH(QString, til);
        QFETCH(QString, dager);
        if (!medSlutt)
            QVERIFY(!db().exec("update Oppdrag set UtføresTil = NULL where ID = ?", {s.oppdrag}));
        QCOMPARE(bookingDager(db(), s, QDate(2024, 3, 18)), medSlutt ? QString("00110") : QString("00100"));
        QVERIFY(apne(s.oppdrag));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* boks = static_cast<QLineEdit*>(w->txtFields[felt]);
        boks->setFocus();
        QTRY_VERIFY(boks->hasFocus());
        xKeyClick(boks, Qt::Key_A, Qt::ControlModifier);
        xKeyClick(boks, Qt::Key_Delete);
        if (tab) {
            xKeyClick(boks, Qt::Key_Tab);
            QTRY_VERIFY(!boks->hasFocus());
            const auto vist = [](const QString& dag) {
                return dag.isEmpty() ? QString() : QDate::fromString(dag, "yyyy-MM-dd").toString("dd.MM.yyyy");
            };
            QCOMPARE(static_cast<QLineEdit*>(w->txtFields[3])->text(), vist(fra));
            QCOMPARE(static_cast<QLineEdit*>(w->txtFields[2])->text(), vist(til));
        }
        QCOMPARE(ts->messages->texts(), QStringList());
        lukk({MsgResult::Yes});
        QCOMPARE(ts->messages->texts(), QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"});
        const auto dag = [&](const char* kolonne) {
            const QDateTime d = dbDateTime(db().scalar(QStringLiteral("select %1 from Oppdrag where ID = ?").arg(kolonne), {s.oppdrag}));
            return d.isValid() ? d.toString("yyyy-MM-dd") : QString();
        };
        QCOMPARE(dag("Utføres"), fra);
        QCOMPARE(dag("UtføresTil"), til);
        QCOMPARE(bookingDager(db(), s, QDate(2024, 3, 18)), dager);
    }

    void plannedDatesInTheWindow()
    {
        QVERIFY(apne(s.oppdrag));
        auto* til = static_cast<QLineEdit*>(w->txtFields[2]);
        til->setText(QStringLiteral("27.03.2024"));
        w->txtFields_LostFocus(2);
        QCOMPARE(ts->messages->texts(), QStringList{"Kan MAX sette 5 dager lang Jobb!"});
        QCOMPARE(til->text(), QStringLiteral("21.03.2024"));
        QCOMPARE(static_cast<QLineEdit*>(w->txtFields[3])->text(), QStringLiteral("20.03.2024"));
    }

    // A planned date moved with the keys, left with Tab and saved with Ja: the span rule keeps a
    // refused date's field as it was, so the order stays planned and in its booking week. The order
    // is planned 20.03.2024 to 21.03.2024; "dager" marks the days Monday to Friday of the week from
    // "uke" on which the technician's row of the booking grid shows the order after closing.
    void plannedDateMoves_data()
    {
        QTest::addColumn<int>("felt");  // 3 "Utføres Fra", 2 the end
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("fra");  // stored, yyyy-MM-dd
        QTest::addColumn<QString>("til");
        QTest::addColumn<QDate>("uke");
        QTest::addColumn<QString>("dager");
        const QString forLang = "Kan MAX sette 5 dager lang Jobb!";
        const QDate uke12(2024, 3, 18), uke13(2024, 3, 25);
        QTest::newRow("start 4 days earlier: 5 days") << 3 << "16.03.2024" << "" << "2024-03-16" << "2024-03-21" << uke12 << "11110";
        QTest::newRow("start 5 days earlier: 6 days") << 3 << "15.03.2024" << forLang << "2024-03-20" << "2024-03-21" << uke12
                                                      << "00110";
        QTest::newRow("start 12.3.2024") << 3 << "12.3.2024" << forLang << "2024-03-20" << "2024-03-21" << uke12 << "00110";
        QTest::newRow("end 5 days after the start") << 2 << "25.03.2024" << "" << "2024-03-20" << "2024-03-25" << uke13 << "10000";
        QTest::newRow("end 6 days after the start") << 2 << "26.3.24" << forLang << "2024-03-20" << "2024-03-21" << uke12
                                                    << "00110";
        QTest::newRow("end 6 days later, a week on") << 2 << "02.04.2024" << forLang << "2024-03-20" << "2024-03-21" << uke12
                                                     << "00110";
        QTest::newRow("end before the start: the start follows") << 2 << "19.03.2024" << "" << "2024-03-19" << "2024-03-19"
                                                                 << uke12 << "01000";
        QTest::newRow("start past the end: the end follows") << 3 << "22.03.2024" << "" << "2024-03-22" << "2024-03-22" << uke12
                                                             << "00001";
        QTest::newRow("start 6 days past the end") << 3 << "27.03.2024" << "" << "2024-03-27" << "2024-03-27" << uke13 << "00100";
        QTest::newRow("start earlier, same day") << 3 << "20.3" << "" << "2024-03-20" << "2024-03-21" << uke12 << "00110";
    }
    void plannedDateMoves()
    {
        QFETCH(int, felt);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QString, fra);
        QFETCH(QString, til);
        QFETCH(QDate, uke);
        QFETCH(QString, dager);
        QVERIFY(apne(s.oppdrag));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* boks = static_cast<QLineEdit*>(w->txtFields[felt]);
        const QString før = boks->text();
        boks->setFocus();
        QTRY_VERIFY(boks->hasFocus());
        xKeyClick(boks, Qt::Key_A, Qt::ControlModifier);
        xKeyClicks(boks, typed);
        xKeyClick(boks, Qt::Key_Tab);
        QTRY_VERIFY(!boks->hasFocus());
        QCOMPARE(ts->messages->texts(), said.isEmpty() ? QStringList() : QStringList{said});
        if (!said.isEmpty())
            QCOMPARE(boks->text(), før);
        ts->messages->shown.clear();
        lukk({MsgResult::Yes});
        // A refused move leaves nothing to save: no question.
        QCOMPARE(ts->messages->texts().size(), said.isEmpty() ? 1 : 0);
        const auto dag = [&](const char* kolonne) {
            return dbDateTime(db().scalar(QStringLiteral("select %1 from Oppdrag where ID = ?").arg(kolonne), {s.oppdrag}))
                .toString("yyyy-MM-dd");
        };
        QCOMPARE(dag("Utføres"), fra);
        QCOMPARE(dag("UtføresTil"), til);
        QCOMPARE(bookingDager(db(), s, uke), dager);
    }

    // The done date typed into "Utført" follows the picker's rule: from the planned start
    // (20.03.2024) to today (27.03.2024), and a done order keeps a date. Left with Tab, a refused
    // text is said and the field shows its date again; closed at once, the save says it and the
    // window stays. "kalender" tells whether the picker offers the same day.
    void doneDateTypedAsPicked_data()
    {
        QTest::addColumn<bool>("ferdig");   // the order is done, on 21.03.2024
        QTest::addColumn<QString>("typed"); // empty: the field emptied with Delete
        QTest::addColumn<bool>("tab");      // left with Tab, else the window closed at once
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");  // Utført after closing, yyyy-MM-dd; empty for Null
        const QString område = "Utført MÅ være en dato fra 20.03.2024 til 27.03.2024!";
        const QString mådato = "Oppdraget er merket 'Arbeid Fullført' og MÅ ha dato for Utført!";
        QTest::newRow("05112026") << true << "05112026" << true << område << "2024-03-21";
        QTest::newRow("17.12.26") << true << "17.12.26" << true << område << "2024-03-21";
        QTest::newRow("1.2.2027") << true << "1.2.2027" << true << område << "2024-03-21";
        QTest::newRow("1.1.47") << true << "1.1.47" << true << område << "2024-03-21";
        QTest::newRow("tomorrow") << true << "28.03.2024" << true << område << "2024-03-21";
        QTest::newRow("the day before the start") << true << "19.3.24" << true << område << "2024-03-21";
        QTest::newRow("the start") << true << "20.03.2024" << true << "" << "2024-03-20";
        QTest::newRow("today") << true << "27.3" << true << "" << "2024-03-27";
        QTest::newRow("no such day") << true << "31.04.2024" << true << "Ikke gyldig dato!" << "2024-03-21";
        QTest::newRow("emptied on a done order") << true << "" << true << mådato << "2024-03-21";
        QTest::newRow("emptied, closed at once") << true << "" << false << mådato << "2024-03-21";
        QTest::newRow("17.12.26, closed at once") << true << "17.12.26" << false << område << "2024-03-21";
        QTest::newRow("emptied on an order not done") << false << "" << true << "" << "";
        QTest::newRow("future on an order not done") << false << "1.2.2027" << true << område << "2024-03-21";
    }
    void doneDateTypedAsPicked()
    {
        QFETCH(bool, ferdig);
        QFETCH(QString, typed);
        QFETCH(bool, tab);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        QVERIFY(!db().exec("update Oppdrag set UtførtOK = ?, Utført = ? where ID = ?",
                           {ferdig ? 1 : 0, QDateTime(QDate(2024, 3, 21), QTime(0, 0)), s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* utført = static_cast<QLineEdit*>(w->txtFields[4]);
        QCOMPARE(utført->text(), QStringLiteral("21.03.2024"));
        QCOMPARE(w->Check3->isChecked(), ferdig);
        // The picker offers the typed day exactly when the field takes it.
        const QDateTime dato = ReadRegionalDateTime(typed);
        if (dato.isValid()) {
            w->DTPicker1_DropDown();
            QVERIFY(w->kalender);
            const bool tilbudt = dato.date() >= w->kalender->minimumDate() && dato.date() <= w->kalender->maximumDate();
            w->kalender->hide();
            QCOMPARE(tilbudt, said.isEmpty());
        }
        utført->setFocus();
        QTRY_VERIFY(utført->hasFocus());
        xKeyClick(utført, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            xKeyClick(utført, Qt::Key_Delete);
        xKeyClicks(utført, typed);
        const QString spurt = "Data er endret på: Oppdrag\r\nØnsker du å lagre?";
        if (tab) {
            xKeyClick(utført, Qt::Key_Tab);
            QTRY_VERIFY(!utført->hasFocus());
            QCOMPARE(ts->messages->texts(), said.isEmpty() ? QStringList() : QStringList{said});
            QCOMPARE(utført->text(), said.isEmpty() ? typed : QStringLiteral("21.03.2024"));
            ts->messages->shown.clear();
            lukk({MsgResult::Yes});
            QCOMPARE(ts->messages->texts(), said.isEmpty() ? QStringList{spurt} : QStringList());
        } else {
            lukk({MsgResult::Yes});
            QCOMPARE(ts->messages->texts(), (QStringList{spurt, said}));
            // Refused, the window stays with what was typed.
            QVERIFY(w);
            QCOMPARE(utført->text(), typed);
        }
        const QDateTime lagret = dbDateTime(db().scalar("select Utført from Oppdrag where ID = ?", {s.oppdrag}));
        QCOMPARE(lagret.isValid() ? lagret.toString("yyyy-MM-dd") : QString(), stored);
        QCOMPARE(db().scalar("select UtførtOK from Oppdrag where ID = ?", {s.oppdrag}).toInt(), ferdig ? 1 : 0);
    }

    // The done date's rule holds whichever field moves the planned start: typed into "Utføres
    // Fra", or following the end typed before it. Left with Tab, a refused move is said and the
    // field left shows what it had; closed at once, the save says it and the window stays with the
    // edit. The order is done on "utført" (none: not done); today is "idag".
    void startMovedUnderTheDoneDate_data()
    {
        QTest::addColumn<QString>("utført");  // dd.MM.yyyy; empty: no done date, not done
        QTest::addColumn<QDate>("idag");
        QTest::addColumn<QString>("planlagt");  // start and end before, "dd.MM.yyyy-dd.MM.yyyy"
        QTest::addColumn<int>("felt");  // 3 "Utføres Fra", 2 the end
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("tab");  // left with Tab, else the window closed at once
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("stored");  // Utføres and UtføresTil after closing, yyyy-MM-dd
        const QDate mars27(2024, 3, 27), des18(2026, 12, 18);
        const QString p = "20.03.2024-21.03.2024";
        const QString fra22 = "Utført MÅ være en dato fra 22.03.2024 til 27.03.2024!";
        QTest::newRow("start the day after the done day") << "21.03.2024" << mars27 << p << 3 << "22.03.2024" << true << fra22
                                                          << "2024-03-20|2024-03-21";
        QTest::newRow("start on the done day") << "21.03.2024" << mars27 << p << 3 << "21.3.24" << true << ""
                                               << "2024-03-21|2024-03-21";
        QTest::newRow("start earlier") << "21.03.2024" << mars27 << p << 3 << "18.03.2024" << true << ""
                                       << "2024-03-18|2024-03-21";
        QTest::newRow("start today") << "27.03.2024" << mars27 << p << 3 << "27.03.2024" << true << ""
                                     << "2024-03-27|2024-03-27";
        QTest::newRow("start tomorrow: the 360 days up to today") << "21.03.2024" << mars27 << p << 3 << "28.03.2024" << true
                                                                  << "" << "2024-03-28|2024-03-28";
        QTest::newRow("17.12.26 on an order done 20.03.2024")
            << "20.03.2024" << des18 << p << 3 << "17.12.26" << true
            << "Utført MÅ være en dato fra 17.12.2026 til 18.12.2026!" << "2024-03-20|2024-03-21";
        QTest::newRow("start tomorrow, done more than 360 days ago")
            << "20.03.2024" << des18 << p << 3 << "19.12.26" << true
            << "Utført MÅ være en dato fra 23.12.2025 til 18.12.2026!" << "2024-03-20|2024-03-21";
        QTest::newRow("end before the start moves it past the done day")
            << "21.03.2024" << mars27 << "28.03.2024-29.03.2024" << 2 << "25.03.2024" << true
            << "Utført MÅ være en dato fra 25.03.2024 til 27.03.2024!" << "2024-03-28|2024-03-29";
        QTest::newRow("end before the start moves it to the done day")
            << "21.03.2024" << mars27 << "28.03.2024-29.03.2024" << 2 << "21.03.2024" << true << ""
            << "2024-03-21|2024-03-21";
        QTest::newRow("no done date: the start moves freely") << "" << mars27 << p << 3 << "22.03.2024" << true << ""
                                                               << "2024-03-22|2024-03-22";
        QTest::newRow("start emptied on a done order") << "21.03.2024" << mars27 << p << 3 << "" << true << "" << "|";
        QTest::newRow("start the day after the done day, closed at once")
            << "21.03.2024" << mars27 << p << 3 << "22.03.2024" << false << fra22 << "2024-03-20|2024-03-21";
        QTest::newRow("17.12.26, closed at once") << "20.03.2024" << des18 << p << 3 << "17.12.26" << false
                                                  << "Utført MÅ være en dato fra 17.12.2026 til 18.12.2026!"
                                                  << "2024-03-20|2024-03-21";
        QTest::newRow("start on the done day, closed at once") << "21.03.2024" << mars27 << p << 3 << "21.03.2024" << false
                                                               << "" << "2024-03-21|2024-03-21";
    }
    void startMovedUnderTheDoneDate()
    {
        QFETCH(QString, utført);
        QFETCH(QDate, idag);
        QFETCH(QString, planlagt);
        QFETCH(int, felt);
        QFETCH(QString, typed);
        QFETCH(bool, tab);
        QFETCH(QString, said);
        QFETCH(QString, stored);
        ts->clock->current = QDateTime(idag, QTime(10, 0));
        const auto dato = [](const QString& t) { return QDateTime(QDate::fromString(t, "dd.MM.yyyy"), QTime(0, 0)); };
        const QStringList plan = planlagt.split('-');
        QVERIFY(!db().exec("update Oppdrag set Utføres = ?, UtføresTil = ?, UtførtOK = ?, Utført = ? where ID = ?",
                           {dato(plan[0]), dato(plan[1]), utført.isEmpty() ? 0 : 1,
                            utført.isEmpty() ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(dato(utført)), s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(ControlText(w->txtFields[4]), utført);
        auto* boks = static_cast<QLineEdit*>(w->txtFields[felt]);
        const QString før = boks->text();
        boks->setFocus();
        QTRY_VERIFY(boks->hasFocus());
        xKeyClick(boks, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            xKeyClick(boks, Qt::Key_Delete);
        xKeyClicks(boks, typed);
        const QString spurt = "Data er endret på: Oppdrag\r\nØnsker du å lagre?";
        if (tab) {
            xKeyClick(boks, Qt::Key_Tab);
            QTRY_VERIFY(!boks->hasFocus());
            QCOMPARE(ts->messages->texts(), said.isEmpty() ? QStringList() : QStringList{said});
            if (!said.isEmpty())
                QCOMPARE(boks->text(), før);
            ts->messages->shown.clear();
            lukk({MsgResult::Yes});
            // A refused move leaves nothing to save: no question.
            QCOMPARE(ts->messages->texts(), said.isEmpty() ? QStringList{spurt} : QStringList());
            QVERIFY(!w);
        } else {
            lukk({MsgResult::Yes});
            QCOMPARE(ts->messages->texts(), (said.isEmpty() ? QStringList{spurt} : QStringList{spurt, said}));
            // Refused, the window stays with what was typed.
            QCOMPARE(!w, said.isEmpty());
            if (w)
                QCOMPARE(boks->text(), typed);
        }
        const auto dag = [&](const char* kolonne) {
            const QDateTime d = dbDateTime(db().scalar(QStringLiteral("select %1 from Oppdrag where ID = ?").arg(kolonne), {s.oppdrag}));
            return d.isValid() ? d.toString("yyyy-MM-dd") : QString();
        };
        QCOMPARE(dag("Utføres") + '|' + dag("UtføresTil"), stored);
        QCOMPARE(dag("Utført"), utført.isEmpty() ? QString() : dato(utført).toString("yyyy-MM-dd"));
    }

    // Each refusal of a date of the work order left by Tab and by Shift+Tab, keys as X sends them
    // (Tab with "\t", Shift+Tab as Backtab with no text): one box, answered once, and the field
    // left shows what it had. The box takes the keyboard from the field the key moved to; that is
    // no move of the user's. The order is planned "planlagt", done on "utført" (none: not done);
    // today is 27.03.2024.
    void dateRefusalShowsOnce_data()
    {
        QTest::addColumn<int>("felt");  // 3 "Utføres Fra", 2 the end, 4 "Utført"
        QTest::addColumn<QString>("planlagt");
        QTest::addColumn<QString>("utført");
        QTest::addColumn<QString>("typed");  // empty: the field emptied
        QTest::addColumn<bool>("bakover");  // Shift+Tab, else Tab
        QTest::addColumn<QString>("said");  // empty: taken, no box
        const QString p = "20.03.2024-21.03.2024";
        const QString forLang = "Kan MAX sette 5 dager lang Jobb!";
        const QString ugyldig = "Ikke gyldig dato!";
        struct Rad {
            const char* navn;
            int felt;
            QString planlagt;
            const char* utført;
            const char* typed;
            QString said;
        };
        const QList<Rad> rader{
            {"start 12.3.2024, 6 days before the end", 3, p, "", "12.3.2024", forLang},
            {"start 16.03.2024, 5 days before the end", 3, p, "", "16.03.2024", {}},
            {"start no such day", 3, p, "", "31.04.2024", ugyldig},
            {"end 27.3.2024, 7 days after the start", 2, p, "", "27.3.2024", forLang},
            {"end 26.03.2024, 6 days after the start", 2, p, "", "26.03.2024", forLang},
            {"end 25.03.2024, 5 days after the start", 2, p, "", "25.03.2024", {}},
            {"end no such day", 2, p, "", "31.04.2024", ugyldig},
            {"start past the done day", 3, p, "21.03.2024", "22.03.2024",
             "Utført MÅ være en dato fra 22.03.2024 til 27.03.2024!"},
            {"start on the done day", 3, p, "21.03.2024", "21.03.2024", {}},
            {"end taking the start past the done day", 2, "28.03.2024-29.03.2024", "21.03.2024", "25.03.2024",
             "Utført MÅ være en dato fra 25.03.2024 til 27.03.2024!"},
            {"done tomorrow", 4, p, "21.03.2024", "28.03.2024", "Utført MÅ være en dato fra 20.03.2024 til 27.03.2024!"},
            {"done the day before the start", 4, p, "21.03.2024", "19.03.2024",
             "Utført MÅ være en dato fra 20.03.2024 til 27.03.2024!"},
            {"done today", 4, p, "21.03.2024", "27.03.2024", {}},
            {"done no such day", 4, p, "21.03.2024", "31.04.2024", ugyldig},
            {"done date emptied on a done order", 4, p, "21.03.2024", "",
             "Oppdraget er merket 'Arbeid Fullført' og MÅ ha dato for Utført!"},
        };
        for (const Rad& r : rader)
            for (bool bakover : {false, true})
                QTest::addRow("%s, %s", r.navn, bakover ? "Shift+Tab" : "Tab")
                    << r.felt << r.planlagt << QString::fromLatin1(r.utført) << QString::fromUtf8(r.typed) << bakover << r.said;
    }
    void dateRefusalShowsOnce()
    {
        QFETCH(int, felt);
        QFETCH(QString, planlagt);
        QFETCH(QString, utført);
        QFETCH(QString, typed);
        QFETCH(bool, bakover);
        QFETCH(QString, said);
        const bool x = QGuiApplication::platformName() == QLatin1String("xcb");
        const auto dato = [](const QString& t) { return QDateTime(QDate::fromString(t, "dd.MM.yyyy"), QTime(0, 0)); };
        const QStringList plan = planlagt.split('-');
        QVERIFY(!db().exec("update Oppdrag set Utføres = ?, UtføresTil = ?, UtførtOK = ?, Utført = ? where ID = ?",
                           {dato(plan[0]), dato(plan[1]), utført.isEmpty() ? 0 : 1,
                            utført.isEmpty() ? QVariant(QMetaType::fromType<QDateTime>()) : QVariant(dato(utført)), s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        w->show();
        w->activateWindow();
        if (x)
            QVERIFY(xHasTheKeyboard(w));
        else
            QVERIFY(QTest::qWaitForWindowActive(w));
        auto* boks = static_cast<QLineEdit*>(w->txtFields[felt]);
        const QString før = boks->text();
        boks->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), boks);
        xKeyClick(boks, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            xKeyClick(boks, Qt::Key_Delete);
        xKeyClicks(boks, typed);
        QCOMPARE(boks->text(), typed);

        const StackedBoxesInUse stablet;
        StackedBoxes& bokser = stablet.boxes();
        const auto boksOppe = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; };
        if (x) {
            // Through the X server to the window that has its keyboard; each box is answered with
            // Return as it gets the keyboard.
            QVERIFY(xdo({"key", "--clearmodifiers", bakover ? "shift+Tab" : "Tab"}));
            if (said.isEmpty())
                QTRY_VERIFY_WITH_TIMEOUT(!boks->hasFocus(), kDeskBoundMs);
            else
                QTRY_VERIFY_WITH_TIMEOUT(!bokser.texts.isEmpty() && bokser.open == 0 && !boksOppe(), kDeskBoundMs);
        } else {
            const Qt::Key key = bakover ? Qt::Key_Backtab : Qt::Key_Tab;
            const Qt::KeyboardModifiers shift = bakover ? Qt::ShiftModifier : Qt::NoModifier;
            const auto send = [key, shift](QTest::KeyAction a) {
                return [a, key, shift] {
                    // Backtab alone: given Shift, QTest presses it as a key of its own, and the
                    // Backtab press then reaches the window after its own release.
                    if (QWindow* til = DeskSteps::focusTarget())
                        QTest::sendKeyEvent(a, til, key, xKeyText(key, shift), Qt::NoModifier);
                };
            };
            DeskSteps steps;
            steps.then(send(QTest::Press)).then(send(QTest::Release));
            // One Return for the box, and as many again as boxes still stand: each answered by a key
            // pressed while it stands.
            for (int i = 0; i < 3; ++i)
                steps.key(Qt::Key_Return, boksOppe);
            QVERIFY(steps.run());
        }
        QVERIFY(!boksOppe());
        QVERIFY2(w && w->isVisible(), "the work order closed");
        QCOMPARE(bokser.texts, said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(bokser.most, said.isEmpty() ? 0 : 1);
        QCOMPARE(bokser.leftUnanswered, 0);
        QCOMPARE(boks->text(), said.isEmpty() ? typed : før);
    }

    // A done date typed, the window left for another and given back before the field is left with
    // Tab: the refusal shows once and gives the field back what it held before the typing, not
    // what was typed. The order is planned 20.03.2024 to 21.03.2024 and done on 21.03.2024; today
    // is 27.03.2024.
    void doneDateTypedWithTheWindowLeftAndBack_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");  // empty: taken, no box
        QTest::newRow("tomorrow") << "28.03.2024" << "Utført MÅ være en dato fra 20.03.2024 til 27.03.2024!";
        QTest::newRow("the day before the start") << "19.03.2024" << "Utført MÅ være en dato fra 20.03.2024 til 27.03.2024!";
        QTest::newRow("no such day") << "31.04.2024" << "Ikke gyldig dato!";
        QTest::newRow("today") << "27.03.2024" << "";
    }
    void doneDateTypedWithTheWindowLeftAndBack()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Utført = ? where ID = ?",
                           {QDateTime(QDate(2024, 3, 21), QTime(0, 0)), s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* boks = static_cast<QLineEdit*>(w->txtFields[4]);
        const QString før = boks->text();
        boks->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), boks);
        xKeyClick(boks, Qt::Key_A, Qt::ControlModifier);
        xKeyClicks(boks, typed);

        const StackedBoxesInUse stablet;
        StackedBoxes& bokser = stablet.boxes();
        const auto boksOppe = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; };
        QWidget annen;
        annen.setWindowTitle(QStringLiteral("Et annet vindu"));
        annen.resize(200, 100);
        annen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&annen));
        QApplication::setActiveWindow(&annen);
        QTRY_COMPARE(QApplication::activeWindow(), &annen);
        QApplication::setActiveWindow(w);
        QTRY_COMPARE(QApplication::activeWindow(), w.data());
        QTRY_VERIFY(boks->hasFocus());
        QCOMPARE(bokser.texts, QStringList());
        DeskSteps steps;
        steps.key(Qt::Key_Tab);
        for (int i = 0; i < 3; ++i)
            steps.key(Qt::Key_Return, boksOppe);
        QVERIFY(steps.run());
        QVERIFY(!boksOppe());
        QVERIFY2(w && w->isVisible(), "the work order closed");
        QCOMPARE(bokser.texts, said.isEmpty() ? QStringList() : QStringList{said});
        QCOMPARE(bokser.most, said.isEmpty() ? 0 : 1);
        QCOMPARE(bokser.leftUnanswered, 0);
        QCOMPARE(boks->text(), said.isEmpty() ? typed : før);
    }

    // "Utføres Fra" as people type it: left, and saved with the order.
    void typedPlannedDateIsStored_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");   // the field after leaving it
        QTest::addColumn<QString>("stored");  // Utføres after closing; empty for Null
        QTest::newRow("as shown") << "19.03.2024" << "19.03.2024" << "2024-03-19 00:00";
        QTest::newRow("short") << "19.3.24" << "19.3.24" << "2024-03-19 00:00";
        QTest::newRow("slashes, time") << "19/3/2024 8:30" << "19/3/2024 8:30" << "2024-03-19 08:30";
        QTest::newRow("dashes") << "19-03-24" << "19-03-24" << "2024-03-19 00:00";
        QTest::newRow("no year: this year's day") << "19.3" << "19.3" << "2024-03-19 00:00";
    }
    void typedPlannedDateIsStored()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        ts->clock->current = QDateTime(QDate(2024, 3, 18), QTime(10, 0));
        QVERIFY(apne(s.oppdrag));
        auto* fra = static_cast<QLineEdit*>(w->txtFields[3]);
        fra->setText(typed);
        w->txtFields_LostFocus(3);
        QCOMPARE(fra->text(), shown);
        QCOMPARE(static_cast<QLineEdit*>(w->txtFields[2])->text(), QStringLiteral("21.03.2024"));
        lukk({MsgResult::Yes});
        QVERIFY2(ts->messages->texts() == QStringList{"Data er endret på: Oppdrag\r\nØnsker du å lagre?"},
                 qPrintable(ts->messages->texts().join('|')));
        const QDateTime utføres = dbDateTime(db().scalar("select Utføres from Oppdrag where ID = ?", {s.oppdrag}));
        QCOMPARE(utføres.isValid() ? utføres.toString("yyyy-MM-dd HH:mm") : QString(), stored);
    }

    // A done date that is no day is refused at the save with why; the window stays with the edit.
    void doneDateThatIsNoDayIsSaidSo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("stored");
        const QString spurt = "Data er endret på: Oppdrag\r\nØnsker du å lagre?";
        QTest::newRow("31 April") << "31.04.26" << QStringList{spurt, "Greide ikke oppdatere feltet: Utført\r\nIkke gyldig dato!"}
                                  << "";
        QTest::newRow("29 February 2027") << "29.02.2027"
                                          << QStringList{spurt, "Greide ikke oppdatere feltet: Utført\r\nIkke gyldig dato!"}
                                          << "";
        QTest::newRow("25 March 2024") << "25.03.2024" << QStringList{spurt} << "2024-03-25";
    }
    void doneDateThatIsNoDayIsSaidSo()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, said);
        QFETCH(QString, stored);
        QVERIFY(apne(s.oppdrag));
        static_cast<QLineEdit*>(w->txtFields[4])->setText(typed);
        lukk({MsgResult::Yes});
        QCOMPARE(ts->messages->texts(), said);
        const QDateTime utført = dbDateTime(db().scalar("select Utført from Oppdrag where ID = ?", {s.oppdrag}));
        QCOMPARE(utført.isValid() ? utført.toString("yyyy-MM-dd") : QString(), stored);
        // Refused, the window stays with what was typed.
        if (stored.isEmpty()) {
            QVERIFY(w);
            QCOMPARE(static_cast<QLineEdit*>(w->txtFields[4])->text(), typed);
        }
    }

    void receiverFromHistoryIsRecordedOnClosing()
    {
        QVERIFY(apne(s.oppdrag));
        QCOMPARE(w->Text3->text(), QString());
        QVERIFY(ts->messages->shown.isEmpty());
        w->List1->setCurrentRow(0);  // Bjørnstad Eiendom AS, the newest
        QCOMPARE(w->Text3->text(), QStringLiteral(" 10020 "));
        QCOMPARE(w->Text1[0]->text(), QStringLiteral("Bjørnstad Eiendom AS"));
        QCOMPARE(w->Text1[2]->text(), QStringLiteral("0155"));
        QCOMPARE(w->Label4->text(), QStringLiteral("OSLO"));
        QCOMPARE(w->LblAxapta->text(), QString::number(erp::CustBjornstad));
        QCOMPARE(w->Combo1->count(), 0);
        w->Combo1->setEditText(QStringLiteral("Per Vaktmester"));
        lukk({MsgResult::Yes});
        QCOMPARE(db().scalar("select AxaptaKunde from Oppdrag where ID = ?", {s.oppdrag}).toInt(), int(erp::CustBjornstad));
        // One row for the pair, now the newest, with the contact.
        QSqlQuery q = db().query("select AxaptaID, Person from SisteFakturaSted where AnleggsID = ? "
                                 "order by Opprettet desc, ID desc",
                                 {s.kunde});
        QList<int> ider;
        QStringList personer;
        while (q.next()) {
            ider << q.value(0).toInt();
            personer << q.value(1).toString();
        }
        QCOMPARE(ider, (QList<int>{erp::CustBjornstad, erp::CustAasen}));
        QCOMPARE(personer.first(), QStringLiteral("Per Vaktmester"));
    }

    void receiverMessages_data()
    {
        QTest::addColumn<int>("mottaker");
        QTest::addColumn<bool>("erpPaa");
        QTest::addColumn<QStringList>("meldinger");
        QTest::newRow("no receiver, ERP off-line") << 0 << false << QStringList{"Axapta base er Off-Line!"};
        QTest::newRow("receiver the ERP does not know") << 4242 << true << QStringList{"Fant ikke Axapta Kunde nr: 4242"};
        QTest::newRow("receiver known") << int(erp::CustAasen) << true << QStringList{};
    }

    void receiverMessages()
    {
        QFETCH(int, mottaker);
        QFETCH(bool, erpPaa);
        QFETCH(QStringList, meldinger);
        QVERIFY(!db().exec("update Oppdrag set AxaptaKunde = ? where ID = ?", {mottaker, s.oppdrag}));
        if (!erpPaa)
            app().ErpConnection->qdb().close();
        QVERIFY(apne(s.oppdrag));
        QCOMPARE(ts->messages->texts(), meldinger);
        QCOMPARE(w->Text1[0]->text(), mottaker == int(erp::CustAasen) ? QStringLiteral("Åsen & Sønn ANS") : QString());
        // Without a receiver no history row is written.
        lukk({MsgResult::No});
        // The known receiver was in the history already: its row is renewed, not doubled.
        QCOMPARE(db().scalar("select count(*) from SisteFakturaSted").toInt(), mottaker == 4242 ? 3 : 2);
    }

    void historyEntries_data()
    {
        QTest::addColumn<bool>("kanFakturere");
        QTest::addColumn<int>("igjen");
        QTest::newRow("without the invoice right") << false << 2;
        QTest::newRow("with the invoice right") << true << 1;
    }

    void historyEntries()
    {
        QFETCH(bool, kanFakturere);
        QFETCH(int, igjen);
        app().login.setRight(Right::KanFakturere, kanFakturere);
        // An entry whose ERP customer is gone is ignored without a word.
        QVERIFY(!db().exec("update SisteFakturaSted set AxaptaID = 4242 where AxaptaID = ?", {erp::CustAasen}));
        QVERIFY(apne(s.oppdrag));
        w->List1->setCurrentRow(1);
        QCOMPARE(w->LblAxapta->text(), QStringLiteral("0"));
        QVERIFY(ts->messages->shown.isEmpty());
        w->List1->item(1)->setSelected(true);
        ts->messages->answers.enqueue(MsgResult::Yes);
        w->List1_Delete();
        QCOMPARE(ts->messages->texts(), kanFakturere ? QStringList{"Er det sikkert du vil slette denne i 'Sist Fakturerte'"}
                                                     : QStringList{"Du har ikke rettigheten \"Kan Fakturere Oppdrag\".\r\nRettigheter gis i System, fanen Rettigheter."});
        QCOMPARE(w->List1->count(), igjen);
        QCOMPARE(db().scalar("select count(*) from SisteFakturaSted").toInt(), igjen);
    }

    void salesPersonSearch_data()
    {
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QStringList>("ider");
        QTest::newRow("prefix A") << "A" << QStringList{"AB", "AK"};
        QTest::newRow("empty lists all of the company") << "" << QStringList{"AB", "AK", "BH"};
        QTest::newRow("no match") << "Z" << QStringList{};
    }

    void salesPersonSearch()
    {
        QFETCH(QString, tekst);
        QFETCH(QStringList, ider);
        QVERIFY(apne(s.oppdrag));
        w->Selger->setText(QStringLiteral("x"));
        w->Selger->setText(tekst);
        QCOMPARE(kolonne(w->SelgerGrid, 1), ider);
        QCOMPARE(w->SelgerGrid->isVisible(), !ider.isEmpty());
        QVERIFY(ts->messages->shown.isEmpty());
    }

    void salesPersonPickedWithTheKeys()
    {
        QVERIFY(apne(s.oppdrag));
        w->Selger->setText(QStringLiteral("A"));
        QVERIFY(w->Timer1->isActive());
        w->Selger_KeyUp(Qt::Key_Up);  // from the first row to the last
        QCOMPARE(w->SelgerGrid->currentRow(), 1);
        w->Selger_KeyUp(Qt::Key_Down);  // from the last to the first
        QCOMPARE(w->SelgerGrid->currentRow(), 0);
        w->Selger_KeyUp(Qt::Key_Down);
        w->Selger_KeyUp(Qt::Key_Return);
        QCOMPARE(w->LblSelger->text(), QStringLiteral("AK"));
        QCOMPARE(w->lblSelgerNavn->text(), QStringLiteral("Arne Kvam"));
        QVERIFY(!w->SelgerGrid->isVisible());
        // Enter with the list hidden does nothing.
        w->Selger_KeyUp(Qt::Key_Return);
        QCOMPARE(w->LblSelger->text(), QStringLiteral("AK"));
        // After a pick with Enter the timer runs on; when it fires it switches itself off.
        QVERIFY(w->Timer1->isActive());
        w->Timer1_Timer();
        QVERIFY(!w->Timer1->isActive());
        lukk({MsgResult::Yes});
        QSqlQuery q = db().query("select Selger, SelgerNavn, SalgsAnsvarlig from Oppdrag where ID = ?", {s.oppdrag});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString(),
                 QStringLiteral("AK|Arne Kvam|S2"));
    }

    // The lines of a work order on its "Fakturering" tab, on a laptop at 120 dpi as on a desk: the
    // item names show whole beside serial numbers and comments a line has not got, and the flag
    // that decides whether a line is invoiced stands in view.
    void materialLinesShowTheirNamesWhole_data()
    {
        QTest::addColumn<QVariant>("serienummer");
        QTest::addColumn<QVariant>("merknad");
        QTest::addColumn<QStringList>("whole");
        QTest::newRow("no serial numbers, no comments") << QVariant() << QVariant() << QStringList{"VareNavn", "VareNr"};
        QTest::newRow("empty serial numbers and comments") << QVariant("") << QVariant("") << QStringList{"VareNavn", "VareNr"};
        QTest::newRow("serial numbers and comments") << QVariant("SN-24-0012") << QVariant("Montert i gang")
                                                     << QStringList{"VareNavn", "VareNr", "Serienummer"};
    }

    void materialLinesShowTheirNamesWhole()
    {
        QFETCH(QVariant, serienummer);
        QFETCH(QVariant, merknad);
        QFETCH(QStringList, whole);
        for (const QString& navn : {QStringLiteral("Glassbrudd"), QStringLiteral("Kabel 2x0,8"), QStringLiteral("Vare 4711")})
            QVERIFY(db().insertAndGetId("INSERT INTO ServiceMateriell (OppdragsID, Type, Dato, VareNr, Beskrivelse, "
                                        "Serienummer, Antall, Pris, Merknad, Faktureres) VALUES (?, 'V', ?, '1200', ?, ?, 1, "
                                        "12.5, ?, 1)",
                                        {s.oppdrag, QDateTime(QDate(2024, 3, 26), QTime(0, 0)), navn, serienummer, merknad})
                    > 0);
        QVERIFY(!db().exec("UPDATE ServiceMateriell SET Serienummer = ?, Merknad = ?", {serienummer, merknad}));
        QVERIFY(apne(s.oppdrag));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Tab1->setCurrentIndex(1);
        QCOMPARE(w->Mgrid->rowCount(), 5);
        const QStringList inView{"Antall", "Pris", "Faktureres"};
        QTRY_VERIFY2_WITH_TIMEOUT(columnsSeen(w->Mgrid, QStringLiteral("Mgrid"), whole, inView).isEmpty(),
                                  qPrintable(columnsSeen(w->Mgrid, QStringLiteral("Mgrid"), whole, inView).join(QLatin1Char('\n'))),
                                  2000);
    }

    // The sales persons the search lists show their names whole beside their numbers, and the one
    // picked shows whole in the work order where its field holds the name.
    void salesPersonsShowTheirNamesWhole_data()
    {
        QTest::addColumn<QString>("navn");
        QTest::addColumn<bool>("wholeWhenPicked");
        QTest::newRow("a short name") << "Per Selger" << true;
        QTest::newRow("a long name") << "Per-Kristian Selgersen Haugland" << false;
    }

    void salesPersonsShowTheirNamesWhole()
    {
        QFETCH(QString, navn);
        QFETCH(bool, wholeWhenPicked);
        QVERIFY(!app().ErpConnection->exec(QStringLiteral("INSERT INTO empltable (recid, emplid, name, xebsalesresponsible, "
                                                          "dataareaid) VALUES (8101, 'PS', ?, 'S4', 'JWF')"),
                                           {navn}));
        QVERIFY(apne(s.oppdrag));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->Selger->setText(QStringLiteral("P"));
        QCOMPARE(kolonne(w->SelgerGrid, 2), QStringList{navn});
        QVERIFY(w->SelgerGrid->isVisible());
        // The list has no headings: its number and name columns, 1 and 2.
        QTRY_VERIFY2_WITH_TIMEOUT(columnsSeenAt(w->SelgerGrid, QStringLiteral("SelgerGrid"), {1, 2}, {1, 2}).isEmpty(),
                                  qPrintable(columnsSeenAt(w->SelgerGrid, QStringLiteral("SelgerGrid"), {1, 2}, {1, 2})
                                                 .join(QLatin1Char('\n'))),
                                  2000);
        w->SelgerGrid_DblClick();
        QCOMPARE(w->lblSelgerNavn->text(), navn);
        if (wholeWhenPicked) {
            QLabel* l = w->lblSelgerNavn;
            // A framed label sets its text in by half an "x".
            const int needs = l->fontMetrics().horizontalAdvance(navn) + l->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
            QVERIFY2(needs <= l->contentsRect().width(),
                     qPrintable(QStringLiteral("\"%1\" needs %2 px, the field shows %3").arg(navn).arg(needs).arg(l->contentsRect().width())));
        }
    }

    void typedErpInvoiceNumber_data()
    {
        QTest::addColumn<bool>("supervisor");
        QTest::addColumn<int>("fakturert");
        QTest::addColumn<QString>("svar");
        QTest::addColumn<QStringList>("meldinger");
        QTest::addColumn<QString>("lagret");
        QTest::newRow("not a supervisor") << false << 1 << "F-1" << QStringList{"Du har ikke rettigheten \"SuperVisor\".\r\nRettigheter gis i System, fanen Rettigheter."} << "";
        QTest::newRow("not marked invoiced") << true << 0 << "F-1" << QStringList{"Oppdraget MÅ være både Godkjent og krysset av for Fakturert!"} << "";
        QTest::newRow("cancelled") << true << 1 << "" << QStringList{} << "";
        QTest::newRow("typed with a bar") << true << 1 << "  F|9 " << QStringList{} << "F-9";
    }

    void typedErpInvoiceNumber()
    {
        QFETCH(bool, supervisor);
        QFETCH(int, fakturert);
        QFETCH(QString, svar);
        QFETCH(QStringList, meldinger);
        QFETCH(QString, lagret);
        app().login.setRight(Right::Supervisor, supervisor);
        QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Godkjent = ?, Fakturert = ? where ID = ?",
                           {fakturert, fakturert, s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        if (!svar.isEmpty())
            ts->messages->inputs.enqueue(svar);
        w->Label13_DblClick();
        QCOMPARE(ts->messages->texts(), meldinger);
        QCOMPARE(db().scalar("select AxaptaFakNr from Oppdrag where ID = ?", {s.oppdrag}).toString(), lagret);
        QCOMPARE(w->Label13->text(), lagret);
        if (!lagret.isEmpty()) {
            QCOMPARE(w->Label15->text(), QStringLiteral("27.03.2024 10:15"));
            QVERIFY(!db().scalar("select AxaptaFakDato from Oppdrag where ID = ?", {s.oppdrag}).isNull());
        }
    }

    // The number typed after the server ended the window's session: saved at once when the server
    // takes the new session; otherwise the user is told in Norwegian that nothing was saved, and
    // the next try, once the server takes sessions again, saves it.
    void typedErpInvoiceNumberAfterTheServerEndedTheSession_data()
    {
        QTest::addColumn<bool>("serverTakesSessions");
        QTest::newRow("server back") << true;
        QTest::newRow("server not taking sessions") << false;
    }

    void typedErpInvoiceNumberAfterTheServerEndedTheSession()
    {
        if (testEngine() != Engine::Postgres)
            QSKIP("a SQLite database is a file opened by this process: there is no server session to lose");
        QFETCH(bool, serverTakesSessions);
        app().login.setRight(Right::Supervisor, true);
        QVERIFY(!db().exec("update Oppdrag set UtførtOK = 1, Godkjent = 1, Fakturert = 1 where ID = ?", {s.oppdrag}));
        QVERIFY(apne(s.oppdrag));
        std::unique_ptr<Db> other = Db::open(db().params());
        QVERIFY(other);
        SessionsRefused sessions(db().params().database);
        if (!serverTakesSessions)
            QCOMPARE(sessions.refuse(true), QString());
        QCOMPARE(endServerSession(db(), *other), QString());
        ts->messages->inputs.enqueue("F-7");
        w->Label13_DblClick();
        if (!serverTakesSessions) {
            const QStringList texts = ts->messages->texts();
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts[0].startsWith("Det oppstod feil nr: -1\r\n"
                                         "Forbindelsen til databasen ble brutt, og ingenting ble lagret.\r\n"),
                     qPrintable(texts[0]));
            QVERIFY2(!texts[0].contains("FATAL") && !texts[0].contains("terminating"), qPrintable(texts[0]));
            QCOMPARE(other->scalar("select AxaptaFakNr from Oppdrag where ID = ?", {s.oppdrag}).toString(), "");
            QCOMPARE(w->Label13->text(), "");
            QCOMPARE(sessions.refuse(false), QString());
            ts->messages->shown.clear();
            ts->messages->inputs.enqueue("F-7");
            w->Label13_DblClick();
        }
        QCOMPARE(ts->messages->texts(), QStringList());
        QCOMPARE(other->scalar("select AxaptaFakNr from Oppdrag where ID = ?", {s.oppdrag}).toString(), "F-7");
        QCOMPARE(w->Label13->text(), "F-7");
    }

    void customerGroupFilter()
    {
        QVERIFY(!LagKundegruppeFilter());
        QCOMPARE(kundegruppeFilter(), QStringList());
        QVERIFY(!db().exec("insert into CustomerGroups (GroupName) values ('31%')"));
        QVERIFY(!db().exec("insert into CustomerGroups (GroupName) values (' 10% ')"));
        QVERIFY(!LagKundegruppeFilter());
        QCOMPARE(kundegruppeFilter(), (QStringList{"10%", "31%"}));
    }

    void pickerSearch_data()
    {
        QTest::addColumn<QStringList>("grupper");
        QTest::addColumn<QString>("tekst");
        QTest::addColumn<QStringList>("navn");
        QTest::newRow("beginning of the name, own company only") << QStringList{} << "bj"
                                                                 << QStringList{"Bjørnstad Eiendom AS", "Bjerke Bakeri"};
        QTest::newRow("star inside") << QStringList{} << "b*ke" << QStringList{"Bjerke Bakeri"};
        QTest::newRow("two groups") << QStringList{"1%", "2%"} << "*" << QStringList{"Bjørnstad Eiendom AS", "Åsen & Sønn ANS"};
        QTest::newRow("a quote in the group") << QStringList{"1'%"} << "*" << QStringList{};
        QTest::newRow("blanks do nothing") << QStringList{} << "   " << QStringList{"(uendret)"};
    }

    void pickerSearch()
    {
        QFETCH(QStringList, grupper);
        QFETCH(QString, tekst);
        QFETCH(QStringList, navn);
        kundegruppeFilter() = grupper;
        frmAxaptaCust p;
        QVERIFY(p.load());
        p.AxaptaGrid->setRowCount(1);
        p.AxaptaGrid->setItem(0, 3, new QTableWidgetItem(QStringLiteral("(uendret)")));
        p.Text1->setText(tekst);
        p.HentDe();
        QStringList funnet = kolonne(p.AxaptaGrid, 3);
        std::sort(funnet.begin(), funnet.end());
        std::sort(navn.begin(), navn.end());
        QCOMPARE(funnet, navn);
        QVERIFY(ts->messages->shown.isEmpty());
        QCOMPARE(p.AxaptaGrid->horizontalHeaderItem(6)->text(), QStringLiteral("Poststed"));
    }

    void pickerHandsTheCustomerToTheOrder()
    {
        QVERIFY(apne(s.oppdrag));
        w->Text4->setText(QStringLiteral("Bjø"));
        w->Text4_Enter();
        auto* p = qobject_cast<frmAxaptaCust*>(app().windows.find(WindowNames::frmAxaptaCust));
        QVERIFY(p);
        QCOMPARE(p->property("Tag").toString(), QStringLiteral("Oppdrag"));
        QCOMPARE(kolonne(p->AxaptaGrid, 2), QStringList{" 10020 "});
        QCOMPARE(kolonne(p->AxaptaGrid, 6), QStringList{"OSLO"});
        // Every column that shows the customer's data has a heading.
        QCOMPARE(p->AxaptaGrid->horizontalHeaderItem(7)->text(), QStringLiteral("Telefon"));
        QCOMPARE(kolonne(p->AxaptaGrid, 7), QStringList{"22 00 00 01"});
        p->AxaptaGrid->setCurrentCell(0, 3);
        p->AxaptaGrid->selectRow(0);
        xKeyClick(p->AxaptaGrid, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!app().windows.find(WindowNames::frmAxaptaCust));
        QCOMPARE(w->LblAxapta->text(), QString::number(erp::CustBjornstad));
        QCOMPARE(w->Text1[0]->text(), QStringLiteral("Bjørnstad Eiendom AS"));
        // The customer's contacts of our company account, the first one chosen.
        QStringList kontakter{w->Combo1->itemText(0), w->Combo1->itemText(1)};
        std::sort(kontakter.begin(), kontakter.end());
        QCOMPARE(w->Combo1->count(), 2);
        QCOMPARE(kontakter, (QStringList{"Lise Lie", "Per Bjørnstad"}));
        QCOMPARE(w->Combo1->currentIndex(), 0);
        QCOMPARE(w->Text4->text(), QStringLiteral("Bjø"));
        QVERIFY(ts->messages->shown.isEmpty());

        // Esc closes the picker without touching the order.
        w->Text4->setText(QStringLiteral("Åsen"));
        w->Text4_Enter();
        p = qobject_cast<frmAxaptaCust*>(app().windows.find(WindowNames::frmAxaptaCust));
        QVERIFY(p);
        xKeyClick(p, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->LblAxapta->text(), QString::number(erp::CustBjornstad));
    }

    // One Enter in the search window picks once: the release of the Enter that picks and closes it
    // goes to the order's search field, which has the focus again, and must not search a second time.
    void enterPicksOnce_data() { addPickRows(); }
    void enterPicksOnce()
    {
        QVERIFY(apne(s.oppdrag));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        expectOnePick(w->Text4, [this] { return w->LblAxapta->text(); });
    }

    void batchFileLines_data()
    {
        QTest::addColumn<QString>("linje");
        QTest::addColumn<int>("oppdrag");
        QTest::newRow("blank before the number") << "H" + QString(";").repeated(28) + " 1234;x;y" << 1234;
        QTest::newRow("number then text") << "H" + QString(";").repeated(28) + "77abc;x" << 77;
        QTest::newRow("last field without ;") << "H" + QString(";").repeated(28) + "5" << 5;
        QTest::newRow("too few fields") << "H" + QString(";").repeated(27) + "5" << 0;
        QTest::newRow("no number") << "H" + QString(";").repeated(28) + "x1" << 0;
    }

    void batchFileLines()
    {
        QFETCH(QString, linje);
        QFETCH(int, oppdrag);
        QCOMPARE(batchLinjeOppdrag(linje), oppdrag);
    }

    void batchFilesOfTheFolder()
    {
        const QString mappe = QDir(ts->dir.path()).filePath(QStringLiteral("fak/"));
        QDir().mkpath(mappe);
        const QString h = "H" + QString(";").repeated(28);
        auto skriv = [&](const QString& navn, const QByteArray& innhold) {
            QFile f(mappe + navn);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(innhold);
        };
        skriv("VYRAFAK1.txt", (h + "12;a\r\nL" + QString(";").repeated(28) + "13\r\n" + h + "14\r" + h + "15").toLatin1());
        skriv("vyrafak2.bak", (h + "16").toLatin1());
        skriv("annet.txt", (h + "17").toLatin1());
        QList<int> ider;
        QVERIFY(lesBatchOppdrag(mappe, &ider));
        std::sort(ider.begin(), ider.end());
        QCOMPARE(ider, (QList<int>{12, 14, 15, 16}));
        QVERIFY(!lesBatchOppdrag(mappe + "borte/", &ider));
        QVERIFY(!lesBatchOppdrag(QString(), &ider));

        // The status as text: the order the ERP system invoiced, one it holds, one only a file knows.
        app().AxaptaSalgOk = true;
        app().FakturaMappe = mappe;
        QVERIFY(!app().ErpConnection->exec("delete from QIVA_VYRASalesTable"));
        QVERIFY(!app().ErpConnection->exec("insert into QIVA_VYRASalesTable (xebintegrationreferencenumber, InvoiceID, "
                                           "InvoiceDate) values (30, ' 9001 ', '2024-03-26 00:00:00'), (31, '', null)"));
        QCOMPARE(HentFakturaStatus(30), QStringLiteral("9001;26.03.2024"));
        QCOMPARE(HentFakturaStatus(31), QStringLiteral("Ja"));
        QCOMPARE(HentFakturaStatus(16), QStringLiteral("Ja"));
        QCOMPARE(HentFakturaStatus(13), QStringLiteral("Nei"));
        app().FakturaMappe = mappe + "borte/";
        QCOMPARE(HentFakturaStatus(13), QString());
        app().AxaptaSalgOk = false;
        QCOMPARE(HentFakturaStatus(13), QStringLiteral("Ja"));
    }
};

QTEST_MAIN(TstOppdragFaktura)
#include "tst_oppdragfaktura.moc"
