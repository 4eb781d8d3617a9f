/*
 * Finds the next working day by stepping forward from tomorrow past weekends and holidays.
 * Holidays are worked out on demand from a fixed list and from day offsets to Easter Sunday, which
 * is itself computed from the year alone.
 */
#include "core/WorkingDays.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"

namespace vyra {

namespace {

// The remainder that stays non-negative, as the rule needs it.
int mod(int a, int b)
{
    const int r = a % b;
    return r < 0 ? r + b : r;
}

int floorDiv(int a, int b)
{
    return (a - mod(a, b)) / b;
}

}  // namespace

QDate EasterSunday(int year)
{
    const int k = floorDiv(year, 100);
    const int p = floorDiv(k, 3);
    const int q = floorDiv(k, 4);
    const int M = mod(15 + k - p - q, 30);
    const int N = mod(4 + k - q, 7);
    const int a = mod(year, 19);
    const int b = mod(year, 4);
    const int c = mod(year, 7);
    const int d = mod(19 * a + M, 30);
    const int e = mod(2 * b + 4 * c + 6 * d + N, 7);
    // For 2024, M is 24, N is 5, d is 4 and e is 5, so 22 + 4 + 5 gives 31 March. For 2025, d is
    // 23 and e is 6: 51 is past March, and 23 + 6 - 9 gives 20 April.
    if (22 + d + e <= 31)
        return QDate(year, 3, 22 + d + e);
    // The two exceptions move Easter a week earlier than the general formula, which would give 25
    // and 26 April.
    if (d == 28 && e == 6 && a > 10)
        return QDate(year, 4, 18);
    if (d == 29 && e == 6)
        return QDate(year, 4, 19);
    return QDate(year, 4, d + e - 9);
}

bool IsHoliday(int year, int month, int day)
{
    const QDate easter = EasterSunday(year);
    for (int offset : {-3, -2, 0, 1, 39, 49, 50}) {
        const QDate h = easter.addDays(offset);
        if (h.month() == month && h.day() == day)
            return true;
    }
    static constexpr int fixed[][2] = {{1, 1}, {5, 1}, {5, 17}, {12, 24}, {12, 25}, {12, 26}};
    for (const auto& f : fixed)
        if (f[0] == month && f[1] == day)
            return true;
    return false;
}

QString NextWorkingDay(QDateTime& day)
{
    QDate d = app().clock->today().addDays(1);
    while (d.dayOfWeek() >= Qt::Saturday || IsHoliday(d.year(), d.month(), d.day()))
        d = d.addDays(1);
    day = d.startOfDay();
    return SqlTimestamp(day);
}

}  // namespace vyra
