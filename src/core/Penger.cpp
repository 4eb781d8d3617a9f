/*
 * Works amounts out as whole hundredths, in decimal integers, falling back on doubles only when a
 * number outgrows 128 bits. lesDesimal splits a value into digits and a power of ten, avrund
 * scales and rounds it, and somØre fits the result into 64 bits. Line amounts go through prisØre
 * first, so the quantity meets a price that is already rounded. The text functions at the end work
 * on hundredths alone.
 */
#include "core/Penger.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace vyra {

namespace {

using Heltall = __int128;

// A value as m × 10^e.
struct Desimal {
    Heltall m = 0;
    int e = 0;
};

// The value as the 15 significant digits the batch file writes for it; false for no number.
bool lesDesimal(const QVariant& v, Desimal* ut)
{
    *ut = {};
    // Null passes as zero; false is kept for values that are no finite number.
    if (v.isNull())
        return true;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    // "-1.23450000000000e+01"
    const QString t = QString::number(d, 'e', 14);
    const qsizetype ePos = t.indexOf(QLatin1Char('e'));
    if (ePos < 0)
        return false;
    // The decimal point is skipped, so 2.675 becomes 267500000000000 with e = 0 - 14 = -14.
    Heltall m = 0;
    for (const QChar c : t.left(ePos))
        if (c.isDigit())
            m = m * 10 + c.digitValue();
    ut->m = t.startsWith(QLatin1Char('-')) ? -m : m;
    ut->e = t.mid(ePos + 1).toInt() - 14;
    return true;
}

// m × 10^k rounded to a whole number, a half away from zero; false when it does not fit.
bool avrund(Heltall m, int k, Heltall* ut)
{
    const bool negativ = m < 0;
    Heltall a = negativ ? -m : m;
    if (k >= 0) {
        while (k-- > 0)
            if (__builtin_mul_overflow(a, Heltall(10), &a))
                return false;
    } else if (k < -38) {
        // 10^39 does not fit in Heltall. As a is below 1.8 × 10^38, less than half of that, it
        // rounds to 0 anyway.
        a = 0;
    } else {
        Heltall p = 1;
        for (int i = 0; i < -k; ++i)
            p *= 10;
        // For the price 2.675 k is -12: the quotient is 267, the remainder exactly half of p, and
        // the result 268.
        const Heltall rest = a % p;
        a = a / p + (rest * 2 >= p ? 1 : 0);
    }
    *ut = negativ ? -a : a;
    return true;
}

// Clamps to the same limit on both sides, so the result can always be negated.
qint64 somØre(Heltall h)
{
    constexpr qint64 maks = std::numeric_limits<qint64>::max();
    return h > maks ? maks : h < -maks ? -maks : qint64(h);
}

}  // namespace

qint64 prisØre(const QVariant& pris)
{
    Desimal d;
    Heltall h = 0;
    if (!lesDesimal(pris, &d))
        return 0;
    if (!avrund(d.m, d.e + 2, &h))
        return qint64(std::llround(pris.toDouble() * 100));
    return somØre(h);
}

qint64 linjeBeløp(const QVariant& antall, const QVariant& pris)
{
    Desimal a;
    Heltall produkt = 0, h = 0;
    if (!lesDesimal(antall, &a))
        return 0;
    // Quantity 1.5 at 2.675 gives 268 × 1.5 = 402, that is 4,02; the unrounded price would have
    // given 4,01.
    if (__builtin_mul_overflow(Heltall(prisØre(pris)), a.m, &produkt) || !avrund(produkt, a.e, &h))
        return qint64(std::llround(double(prisØre(pris)) * antall.toDouble()));
    return somØre(h);
}

qint64 linjeSum(const QList<std::pair<QVariant, QVariant>>& antallOgPris)
{
    qint64 sum = 0;
    for (const auto& [antall, pris] : antallOgPris)
        if (__builtin_add_overflow(sum, linjeBeløp(antall, pris), &sum))
            return sum < 0 ? std::numeric_limits<qint64>::max() : -std::numeric_limits<qint64>::max();
    return sum;
}

double prisAvrundet(double pris)
{
    return double(prisØre(pris)) / 100.0;
}

QString beløpFelt(qint64 hundredeler)
{
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 abs = hundredeler < 0 ? quint64(0) - quint64(hundredeler) : quint64(hundredeler);
    return (hundredeler < 0 ? QStringLiteral("-") : QString()) + QString::number(abs / 100) + QLatin1Char(',')
           + QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

QString beløpTekst(qint64 hundredeler)
{
    const quint64 abs = hundredeler < 0 ? quint64(0) - quint64(hundredeler) : quint64(hundredeler);
    QString heltall = QString::number(abs / 100);
    // Works from the right, so earlier inserts don't move later positions: 1234567 gets a blank at
    // 4, then at 1.
    for (qsizetype i = heltall.size() - 3; i > 0; i -= 3)
        heltall.insert(i, QLatin1Char(' '));
    return (hundredeler < 0 ? QStringLiteral("-") : QString()) + heltall + QLocale().decimalPoint()
           + QStringLiteral("%1").arg(abs % 100, 2, 10, QLatin1Char('0'));
}

bool lesBeløp(const QString& tekst, qint64* hundredeler)
{
    QString t = tekst;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    bool negativ = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QChar(0x2212))) {
        negativ = true;
        t.remove(0, 1);
    }
    // With both signs present the later one splits the text, and the other then fails the digit
    // test: "1.234,50" is refused.
    const qsizetype skille = qMax(t.indexOf(QLatin1Char(',')), t.indexOf(QLatin1Char('.')));
    const QString heltall = skille < 0 ? t : t.left(skille);
    const QString brøk = skille < 0 ? QString() : t.mid(skille + 1);
    // Sixteen digits and two decimals make at most 18 digits, which qint64 holds, so the loop
    // below cannot overflow.
    if (heltall.isEmpty() || brøk.size() > 2 || heltall.size() > 16)
        return false;
    qint64 v = 0;
    // Padding makes the decimals two digits: "12,5" is read as 1250, and "12" as 1200.
    for (const QChar c : heltall + brøk.leftJustified(2, QLatin1Char('0')))
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        else
            v = v * 10 + c.digitValue();
    *hundredeler = negativ ? -v : v;
    return true;
}

}  // namespace vyra
