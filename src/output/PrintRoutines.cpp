#include "output/PrintRoutines.h"

#include "core/Twips.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "core/db/Db.h"
#include "documents/FileStore.h"
#include "output/frmVisSide.h"

#include <QLocale>
#include <QFontMetricsF>
#include <QHash>
#include <QThread>
#include <QtMath>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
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

}  // namespace

// Lines fitted by one thread, in a font made by that thread: a font shared with other threads
// would look for its glyphs in the font database, under its lock, on every measurement. The
// widths measured are kept for the lines that follow, up to a bound.
class LineFitter {
public:
    void fit(const PageFont& font, PageDocument::PrefitLine& p)
    {
        if (p.maxWidth < 0 || p.line.isEmpty())
            return;
        if (!m_font || *m_font != font) {
            m_metrics.reset();
            m_font = font;
            m_qfont = font.toQFont();
            m_metrics.emplace(m_qfont);
            m_widths.clear();
        }
        const auto measure = [this](const QString& t) {
            const auto it = m_widths.constFind(t);
            if (it != m_widths.cend())
                return *it;
            if (m_widths.size() >= 50000)
                m_widths.clear();
            const double w = m_metrics->horizontalAdvance(t);
            m_widths.insert(t, w);
            return w;
        };
        p.text = fitText(oneLine(p.line), p.maxWidth, false, measure);
        p.advance = p.text.isEmpty() ? 0 : measure(p.text);
    }

private:
    std::optional<PageFont> m_font;
    QFont m_qfont;
    std::optional<QFontMetricsF> m_metrics;
    QHash<QString, double> m_widths;
};

// The threads wait for a batch, take lines 64 at a time until none are left, and report back.
struct LineFitPool::Impl {
    static constexpr qsizetype kLinesPerTake = 64;

    std::mutex mutex;
    std::condition_variable batchReady;
    std::condition_variable batchDone;
    std::vector<std::thread> threads;
    LineFitter ownFitter;  // the calling thread's
    quint64 batch = 0;     // the number of the batch the threads are asked to help with
    bool stopping = false;
    int busy = 0;          // threads still working on the batch
    PageFont font;
    PageDocument::PrefitLine* lines = nullptr;
    qsizetype count = 0;
    std::atomic<qsizetype> next{0};

    void work(LineFitter& fitter)
    {
        for (qsizetype from = next.fetch_add(kLinesPerTake); from < count; from = next.fetch_add(kLinesPerTake))
            for (qsizetype i = from; i < qMin(from + kLinesPerTake, count); ++i)
                fitter.fit(font, lines[i]);
    }
    void helper()
    {
        LineFitter fitter;
        quint64 seen = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            batchReady.wait(lock, [&] { return stopping || batch != seen; });
            if (stopping)
                return;
            seen = batch;
            lock.unlock();
            work(fitter);
            lock.lock();
            if (--busy == 0)
                batchDone.notify_one();
        }
    }
};

LineFitPool::LineFitPool()
    : d(std::make_unique<Impl>())
{
    const int helpers = qBound(0, QThread::idealThreadCount() - 1, 7);
    try {
        for (int i = 0; i < helpers; ++i)
            d->threads.emplace_back([this] { d->helper(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the calling thread does the rest.
    }
}

LineFitPool::~LineFitPool()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->batchReady.notify_all();
    for (std::thread& t : d->threads)
        t.join();
}

void LineFitPool::prefit(PageDocument& doc, const QList<QPair<QString, int>>& lines)
{
    // Empty lines are left out, as FitLineToWidth's callers do not ask for them. The document's
    // list of the batch before is filled again: a fresh one would be fresh memory each batch.
    QList<PageDocument::PrefitLine> fitted = doc.takePrefitBuffer();
    fitted.clear();
    fitted.reserve(lines.size());
    for (const auto& [line, width] : lines)
        if (!line.isEmpty())
            fitted.append({line, width, {}, 0});
    const bool helped = !d->threads.empty() && fitted.size() > Impl::kLinesPerTake;
    {
        std::lock_guard lock(d->mutex);
        d->font = doc.font();
        d->lines = fitted.data();
        d->count = fitted.size();
        d->next = 0;
        if (helped) {
            ++d->batch;
            d->busy = int(d->threads.size());
        }
    }
    if (helped)
        d->batchReady.notify_all();
    d->work(d->ownFitter);
    if (helped) {
        std::unique_lock lock(d->mutex);
        d->batchDone.wait(lock, [&] { return d->busy == 0; });
    }
    doc.keepPrefitLines(std::move(fitted));
}

QString FitLineToWidth(const PageDocument& doc, const QString& text, int maxWidth)
{
    if (const PageDocument::PrefitLine* p = doc.takePrefitLine(text, maxWidth))
        return p->text;
    if (maxWidth < 0 || text.isEmpty())
        return {};
    return FitTextToWidth(doc, oneLine(text), maxWidth);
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

QSizeF bildeInnenfor(const QImage& picture, double maxWidth, double maxHeight)
{
    const double w = PageDocument::pictureWidth(picture);
    const double h = PageDocument::pictureHeight(picture);
    if (w <= 0 || h <= 0 || maxWidth <= 0 || maxHeight <= 0)
        return {};
    const double scale = std::min({1.0, maxWidth / w, maxHeight / h});
    return {w * scale, h * scale};
}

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
        // The logo stands in the head's room: from the paper's printable edge down to its lower
        // edge 100 below the top margin, and beside the whole title. A larger logo is scaled down
        // into it, so that it neither leaves the paper nor takes the title away.
        const double headBottom = doc.marginTop() + 100;
        double titleLeft = doc.marginLeft();
        if (!logoHolder.isNull()) {
            // The title's room as FitTextToWidth measures it, which cuts what takes more than 98 %.
            const double titleRoom = std::ceil(doc.textWidth(title) / 0.98) + 1;
            const QSizeF logo = bildeInnenfor(logoHolder, right - doc.marginLeft() - titleRoom - 200,
                                              headBottom - kUtskriftKant);
            if (!logo.isEmpty()) {
                doc.drawPicture(logoHolder, doc.marginLeft(), headBottom - logo.height(), logo.width(), logo.height());
                titleLeft += logo.width() + 200;
            }
        }
        // A title longer than the whole line is cut short of the right margin.
        const QString shownTitle = FitTextToWidth(doc, title, int(right - titleLeft));
        doc.setCurrentX(right - doc.textWidth(shownTitle));
        doc.setCurrentY(doc.marginTop() - doc.textHeight(title) + 100);
        doc.print(shownTitle + QLatin1String("\r\n"));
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
        // A long user name is cut short of the version in the middle.
        const double versionX = doc.pageWidth() / 2.0 - doc.textWidth(version) / 2;
        doc.print(FitTextToWidth(doc,
                                 now.toString(QStringLiteral("dd.MM.yy")) + QLatin1Char(' ')
                                     + now.toString(QStringLiteral("HH:mm")) + QLatin1String(", ")
                                     + properCase(app().login.AktivBrukerNavn.trimmed()),
                                 int(versionX - 200 - doc.marginLeft())));
        doc.setCurrentX(versionX);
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

QString offsetSettingText(const QString& text)
{
    return QLocale::c().toString(leadingNumber(text), 'f', QLocale::FloatingPointShortest);
}

}  // namespace vyra
