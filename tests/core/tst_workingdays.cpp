// Easter, public holidays and the next working day.

#include "core/WorkingDays.h"
#include "support/Doubles.h"

#include <QTest>

using namespace vyra;
using namespace vyra::test;

// Checks three date functions against tables of known dates: the Easter date of a year, whether a
// day is a public holiday, and the first working day after the clock's present day. Each _data
// slot fills a table, and the slot it is named after runs once per row. EasterSunday() and
// IsHoliday() get their input as arguments, while NextWorkingDay() starts from the clock in
// TestState, which must therefore be set before the call.
class TstWorkingDays : public QObject {
    Q_OBJECT

private slots:
    void easterSunday_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("easter");
        // By Gauss's method the date would be 22 March plus d plus e: 22 + 28 + 6 is 56 March, or
        // 25 April. With a above 10 (1954 mod 19 = 16) it moves back a week, to the 18th. The 1981
        // row would reach 26 April and drops to the 19th.
        QTest::newRow("1954: d=28, e=6, a=16") << 1954 << QDate(1954, 4, 18);
        QTest::newRow("1981: d=29, e=6") << 1981 << QDate(1981, 4, 19);
        QTest::newRow("2008: March") << 2008 << QDate(2008, 3, 23);
        QTest::newRow("2024: last day of March") << 2024 << QDate(2024, 3, 31);
        QTest::newRow("2018: first day of April") << 2018 << QDate(2018, 4, 1);
        QTest::newRow("2025") << 2025 << QDate(2025, 4, 20);
        QTest::newRow("1583: first Gregorian") << 1583 << QDate(1583, 4, 10);
        QTest::newRow("1818: earliest") << 1818 << QDate(1818, 3, 22);
        QTest::newRow("1943: latest") << 1943 << QDate(1943, 4, 25);
        QTest::newRow("2000") << 2000 << QDate(2000, 4, 23);
        QTest::newRow("2038") << 2038 << QDate(2038, 4, 25);
        QTest::newRow("2049: d=28, e=6, a=16") << 2049 << QDate(2049, 4, 18);
        QTest::newRow("2285: earliest") << 2285 << QDate(2285, 3, 22);
    }
    void easterSunday()
    {
        QFETCH(int, year);
        QFETCH(QDate, easter);
        QCOMPARE(EasterSunday(year), easter);
    }

    void holidaysOfAYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QList<QDate>>("expected");
        const auto days = [](int y, std::initializer_list<std::pair<int, int>> md) {
            QList<QDate> r;
            for (const auto& [m, d] : md)
                r << QDate(y, m, d);
            return r;
        };
        // Easter is 20 April, and the movable days hang on it: 3 and 2 days before, the day after,
        // then 39 (29 May), 49 (8 June) and 50 days later (9 June). Christmas Eve counts as a
        // holiday, New Year's Eve does not.
        QTest::newRow("2025") << 2025
                              << days(2025, {{1, 1}, {4, 17}, {4, 18}, {4, 20}, {4, 21}, {5, 1}, {5, 17}, {5, 29},
                                             {6, 8}, {6, 9}, {12, 24}, {12, 25}, {12, 26}});
        // Easter on the last day of March: Easter Monday in April.
        QTest::newRow("2024") << 2024
                              << days(2024, {{1, 1}, {3, 28}, {3, 29}, {3, 31}, {4, 1}, {5, 1}, {5, 9}, {5, 17},
                                             {5, 19}, {5, 20}, {12, 24}, {12, 25}, {12, 26}});
        // Ascension Day on 1 May: one day, two holidays.
        QTest::newRow("2008") << 2008
                              << days(2008, {{1, 1}, {3, 20}, {3, 21}, {3, 23}, {3, 24}, {5, 1}, {5, 11}, {5, 12},
                                             {5, 17}, {12, 24}, {12, 25}, {12, 26}});
    }
    void holidaysOfAYear()
    {
        QFETCH(int, year);
        QFETCH(QList<QDate>, expected);
        QList<QDate> holidays;
        // Asking about each day of the year makes a surplus holiday fail just as a missing one
        // does. The days come out in date order, so the expected lists must be sorted.
        for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1))
            if (IsHoliday(d.year(), d.month(), d.day()))
                holidays << d;
        QCOMPARE(holidays, expected);
    }

    void nextWorkingDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("next");
        // 27 March is a Wednesday. Two holidays, a Saturday, Easter Sunday and Easter Monday
        // follow, which leaves Tuesday 2 April.
        QTest::newRow("Easter across March and April 2024") << QDateTime(QDate(2024, 3, 27), QTime(12, 0))
                                                            << QDate(2024, 4, 2);
        QTest::newRow("Maundy Thursday 2025") << QDateTime(QDate(2025, 4, 17), QTime(14, 30)) << QDate(2025, 4, 22);
        QTest::newRow("before Christmas 2025") << QDateTime(QDate(2025, 12, 23), QTime(8, 0)) << QDate(2025, 12, 29);
        QTest::newRow("before Ascension Day") << QDateTime(QDate(2025, 5, 28), QTime(23, 59, 59)) << QDate(2025, 5, 30);
        QTest::newRow("New Year's Eve 2007") << QDateTime(QDate(2007, 12, 31), QTime(12, 0)) << QDate(2008, 1, 2);
        QTest::newRow("ordinary Friday") << QDateTime(QDate(2025, 3, 7), QTime(16, 0)) << QDate(2025, 3, 10);
        QTest::newRow("ordinary Monday") << QDateTime(QDate(2025, 3, 10), QTime(0, 0)) << QDate(2025, 3, 11);
        QTest::newRow("17 May on a Saturday") << QDateTime(QDate(2025, 5, 16), QTime(9, 0)) << QDate(2025, 5, 19);
        QTest::newRow("Sunday") << QDateTime(QDate(2025, 3, 9), QTime(9, 0)) << QDate(2025, 3, 10);
    }
    void nextWorkingDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDate, next);
        TestState ts;
        ts.clock->current = now;
        // A date and a time that no row expects, so the comparison fails unless the call
        // overwrites both.
        QDateTime day(QDate(1999, 1, 1), QTime(7, 7));
        const QString literal = NextWorkingDay(day);
        QCOMPARE(day, QDateTime(next, QTime(0, 0)));
        // Two single quotes in a Qt date format print one, so 2 April 2024 becomes '2024-04-02
        // 00:00:00' with the quotes as part of the text.
        QCOMPARE(literal, next.toString(QStringLiteral("''yyyy-MM-dd 00:00:00''")));
    }
};

QTEST_MAIN(TstWorkingDays)
#include "tst_workingdays.moc"
