#pragma once
// Money as the ERP bills it, in hundredths: the one rule behind every amount the program shows or
// writes. The batch file gives the ERP each line's unit price rounded to two decimals and its
// quantity; the ERP bills their product rounded to hundredths, and an order the sum of its lines.
// Every sum is worked out that way in exact decimal: a stored value counts as the decimal the file
// writes for it (15 significant digits, so 2.675 is 2,675 and not the binary number just below
// it), and a half rounds away from zero.

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace vyra {

// The unit price in hundredths, as the batch file writes it. Null counts as 0.
qint64 prisØre(const QVariant& pris);
// What the ERP bills for one line: the rounded unit price × the quantity, rounded to hundredths.
qint64 linjeBeløp(const QVariant& antall, const QVariant& pris);
// The lines' amounts added up.
qint64 linjeSum(const QList<std::pair<QVariant, QVariant>>& antallOgPris);
// A price as it will be billed (2.675 -> 2.68), for storing what the user typed.
double prisAvrundet(double pris);
// An amount as every window, list and report shows it: the integer digits in groups of three
// apart, two decimals after the locale's decimal sign, a minus sign right before the digits
// ("-2,50", "99 999 999 990,00").
QString beløpTekst(qint64 hundredeler);
// The batch file's form of an amount: "1234,50", "-12,50"; ASCII minus, no grouping.
QString beløpFelt(qint64 hundredeler);
// An amount shown with any grouping blanks read back exactly; "," or "." as the decimal sign and
// "-" or the minus sign U+2212 before it. False when the text is no amount with at most two decimals.
bool lesBeløp(const QString& tekst, qint64* hundredeler);

}  // namespace vyra
