#pragma once
// Working days are Monday to Friday unless the day is a Norwegian public holiday. Nothing here is
// stored or configurable.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vyra {

// Easter Sunday of a Gregorian year (Gauss's rule).
QDate EasterSunday(int year);

// True on New Year's Day, Maundy Thursday, Good Friday, Easter Sunday and Monday, 1 and 17 May,
// Ascension Day, Whit Sunday and Monday, and 24, 25 and 26 December.
bool IsHoliday(int year, int month, int day);

// The first working day after today (by the program's clock), at 00:00:00: written into day and
// returned as the SQL date literal of SqlTimestamp.
QString NextWorkingDay(QDateTime& day);

}  // namespace vyra
