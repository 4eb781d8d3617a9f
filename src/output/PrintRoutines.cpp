#include "output/PrintRoutines.h"

#include "core/Twips.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "documents/FileStore.h"
#include "output/frmVisSide.h"

#include <QFontMetricsF>
#include <QHash>
#include <QThread>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>
#include <QPrinter>
#include <QWidget>

namespace vyra {

QString fitText(const QString& text, int maxWidth, bool singlePrecision,
                const std::function<double(const QString&)>& measure)
{
    if (maxWidth < 0 || text.isEmpty())
        return {};
    const double limit = maxWidth * 0.98;
    const auto within = [&](double w) { return singlePrecision ? float(w) <= float(limit) : w <= limit; };
    const auto fits = [&](const QString& t) { return within(measure(t)); };
    const double whole = measure(text);
    if (within(whole))
        return text;
    // A prefix that is itself too wide cannot fit with ".." behind it, so the shortening starts
    // just above the longest prefix that fits instead of at the whole text. Wider prefixes are
    // longer ones: the search starts where the text's average character width puts the limit and
    // widens its steps from there, so a long value is measured a few times, not once per halving.
    const qsizetype size = text.size();
    const qsizetype guess = qBound<qsizetype>(0, qsizetype(size * (limit / whole)), size - 1);
    qsizetype lo = 0;     // fits (an empty prefix counts as fitting)
    qsizetype hi = size;  // does not fit
    qsizetype step = 1;
    if (fits(text.left(guess))) {
        lo = guess;
        while (lo + step < hi && fits(text.left(lo + step))) {
            lo += step;
            step *= 2;
        }
        hi = qMin(hi, lo + step);
    } else {
        hi = guess;
        while (hi - step > 0 && !fits(text.left(hi - step))) {
            hi -= step;
            step *= 2;
        }
        lo = qMax<qsizetype>(0, hi - step);
    }
    while (hi - lo > 1) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (fits(text.left(mid)))
            lo = mid;
        else
            hi = mid;
    }
    for (qsizetype n = qMin(text.size() - 1, lo + 2); n >= 0; --n) {
        if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
            continue;
        const QString t = text.left(n) + QLatin1String("..");
        if (fits(t))
            return t;
    }
    return {};
}

QString FitTextToWidth(const PageDocument& doc, const QString& text, int maxWidth)
{
    return fitText(text, maxWidth, false, [&](const QString& t) { return doc.textWidth(t); });
}

namespace {

QString oneLine(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return t;
}

// Lines fitted by one thread, in a font made by that thread: a font shared with other threads
// would look for its glyphs in the font database, under its lock, on every measurement. Widths
// already measured in this batch are looked up instead of measured again.
class LineFitter {
public:
    explicit LineFitter(const PageFont& font)
        : m_font(font.toQFont())
        , m_metrics(m_font)
    {
    }
    void fit(PageDocument::PrefitLine& p)
    {
        const auto measure = [this](const QString& t) {
            const auto it = m_widths.constFind(t);
            if (it != m_widths.cend())
                return *it;
            const double w = m_metrics.horizontalAdvance(t);
            m_widths.insert(t, w);
            return w;
        };
        if (p.maxWidth < 0 || p.line.isEmpty())
            return;
        p.text = fitText(oneLine(p.line), p.maxWidth, false, measure);
        p.advance = p.text.isEmpty() ? 0 : measure(p.text);
    }

private:
    QFont m_font;
    QFontMetricsF m_metrics;
    QHash<QString, double> m_widths;
};

}  // namespace

QString FitLineToWidth(const PageDocument& doc, const QString& text, int maxWidth)
{
    if (const PageDocument::PrefitLine* p = doc.takePrefitLine(text, maxWidth))
        return p->text;
    if (maxWidth < 0 || text.isEmpty())
        return {};
    return FitTextToWidth(doc, oneLine(text), maxWidth);
}

void PrefitLines(PageDocument& doc, const QList<QPair<QString, int>>& lines)
{
    // Empty lines are left out, as FitLineToWidth's callers do not ask for them. The document's
    // list of the batch before is filled again: a fresh one would be fresh memory each batch.
    QList<PageDocument::PrefitLine> fitted = doc.takePrefitBuffer();
    fitted.clear();
    fitted.reserve(lines.size());
    for (const auto& [line, width] : lines)
        if (!line.isEmpty())
            fitted.append({line, width, {}, 0});
    const PageFont font = doc.font();
    // Threads of this call's own, ended before it returns: a thread's fonts go with it.
    constexpr qsizetype kLinesPerTake = 64;
    std::atomic<qsizetype> next{0};
    PageDocument::PrefitLine* const data = fitted.data();
    const qsizetype count = fitted.size();
    const auto work = [&] {
        LineFitter fitter(font);
        for (qsizetype from = next.fetch_add(kLinesPerTake); from < count; from = next.fetch_add(kLinesPerTake))
            for (qsizetype i = from; i < qMin(from + kLinesPerTake, count); ++i)
                fitter.fit(data[i]);
    };
    const qsizetype takes = (count + kLinesPerTake - 1) / kLinesPerTake;
    const int helpers = int(qBound<qsizetype>(0, qMin<qsizetype>(QThread::idealThreadCount(), 8) - 1, takes - 1));
    std::vector<std::thread> threads;
    threads.reserve(size_t(helpers));
    try {
        for (int i = 0; i < helpers; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads, or none: this one does the rest.
    }
    work();
    for (std::thread& t : threads)
        t.join();
    doc.keepPrefitLines(std::move(fitted));
}

QString FitTextToPrinter(QPrinter& printer, const QFont& font, const QString& text, int maxWidth)
{
    const QFontMetricsF fm(font, &printer);
    const double twipsPerPixel = double(TwipsPerInch) / printer.resolution();
    return fitText(text, maxWidth, true, [&](const QString& t) { return fm.horizontalAdvance(t) * twipsPerPixel; });
}

QString FitTextToForm(const QString& text, int maxWidth, const QWidget* form)
{
    // A window's width in twips is the one its controls were given through the window conversion.
    const QFontMetricsF fm(form->font(), form);
    return fitText(text, maxWidth, true,
                   [&](const QString& t) { return double(pixelsToTwips(qCeil(fm.horizontalAdvance(t)))); });
}

QString properCase(const QString& text)
{
    QString r = text.toLower();
    bool wordStart = true;
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (r.at(i).isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            r[i] = r.at(i).toUpper();
            wordStart = false;
        }
    }
    return r;
}

namespace {

// The firm's logo for page heads, kept as the field "Logo2" of the file store.
QImage storedLogo()
{
    if (!app().DbConnection || !app().db().isOpen())
        return {};
    return PictureFromBytes(HentFilFraBasen(QString(), QStringLiteral("Logo2"), 0));
}

}  // namespace

void PrintHeadAndFoot(PageDocument& doc, QImage& logoHolder, const QString& title, int firstPage, int lastPage)
{
    doc.setTextColor(Qt::black);
    doc.setTextAngle(0);
    doc.setTextAlign(TextAlign::Left);
    const QDateTime now = app().clock->now();
    const QString version = QStringLiteral("VYRA v%1.%2 (%3)")
                                .arg(programVersionMajor())
                                .arg(programVersionMinor())
                                .arg(programVersionRevision());
    // Looked for once, not per page: a firm without a logo would ask the database on every page.
    if (logoHolder.isNull() && firstPage <= lastPage)
        logoHolder = storedLogo();
    for (int n = firstPage; n <= lastPage; ++n) {
        doc.startOverlay(n);
        const double right = doc.pageWidth() - doc.marginRight();

        doc.setFont(PageFont{QStringLiteral("Times New Roman"), 14, true});
        if (!logoHolder.isNull())
            doc.drawPicture(logoHolder, doc.marginLeft(),
                            doc.marginTop() - PageDocument::pictureHeight(logoHolder) + 100);

        doc.setCurrentX(right - doc.textWidth(title));
        doc.setCurrentY(doc.marginTop() - doc.textHeight(title) + 100);
        doc.print(title + QLatin1String("\r\n"));
        doc.setPenWidth(30);
        doc.drawLine(doc.marginLeft(), doc.currentY(), right, doc.currentY());

        doc.setFont(PageFont{QStringLiteral("Times New Roman"), 9, false});
        const int bottom = qRound(doc.marginBottom());
        doc.setMarginBottom(0);
        doc.setPenWidth(10);
        const double footRule = doc.pageHeight() - bottom + 200;
        doc.drawLine(doc.marginLeft(), footRule, right, footRule);
        const double footY = footRule + 30;

        doc.setCurrentX(doc.marginLeft());
        doc.setCurrentY(footY);
        doc.print(now.toString(QStringLiteral("dd.MM.yy")) + QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm"))
                  + QLatin1String(", ") + properCase(app().login.AktivBrukerNavn.trimmed()));
        doc.setCurrentX(doc.pageWidth() / 2.0 - doc.textWidth(version) / 2);
        doc.setCurrentY(footY);
        doc.print(version);
        const QString pageText = QStringLiteral("Side %1 av %2").arg(n).arg(doc.pageCount());
        doc.setCurrentX(right - doc.textWidth(pageText));
        doc.setCurrentY(footY);
        doc.print(pageText);

        doc.setMarginBottom(bottom);
        doc.endOverlay();
    }
}

void PrintHeadAndFoot(const QString& title, int firstPage, int lastPage)
{
    frmVisSide* v = frmVisSide::get();
    PrintHeadAndFoot(*v->VSPrinter1, v->Picture1, title, firstPage, lastPage);
}

int offsetMillimetres(const QString& text)
{
    // nearbyint rounds in the default mode, to nearest with a half to even.
    const double v = std::nearbyint(leadingNumber(text));
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return int(std::clamp(v, lo, hi));
}

}  // namespace vyra
