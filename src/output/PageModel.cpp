/*
 * Records pages as lists of drawing operations in twips and replays them on a painter for a
 * printer or a PDF. Text flows from print through printOneLine, which wraps it, to emitText, which
 * starts a new page when needed and stores the operation at the cursor. Lines, rectangles and
 * pictures take absolute positions and leave the cursor alone. startDoc clears the pages and opens
 * the flow, endDoc closes it, and an overlay then draws on a finished page without causing page
 * breaks. Fonts are shared between operations, and text widths can be remembered per font.
 */
#include "output/PageModel.h"

#include <QMutex>

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <functional>
#include <utility>

namespace vyra {

namespace {

// Positions are compared with a little slack, so that a text placed to end exactly on the right
// margin is not taken for one that passes it.
constexpr double Slack = 0.5;

// Distinct texts kept measured per font before the measures of that font start over.
constexpr qsizetype MaxAdvancesPerFont = 100000;

bool hasLineBreak(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return true;
    return false;
}

// CR LF is folded first so that it counts as one break, not two. Empty parts are kept: a text
// ending in a break yields an empty last line, and an empty text yields one line.
QStringList splitLines(const QString& text)
{
    if (!hasLineBreak(text))
        return {text};
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

}  // namespace

// The Liberation families have the same character widths as Arial, Times New Roman and Courier
// New, so lines break alike where those fonts are not installed. Other names are returned as
// given.
QString resolveFontFamily(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("arial") || n == QLatin1String("helvetica") || n == QLatin1String("ms sans serif"))
        return QStringLiteral("Liberation Sans");
    if (n == QLatin1String("arial narrow"))
        return QStringLiteral("Liberation Sans Narrow");
    if (n == QLatin1String("times new roman") || n == QLatin1String("times") || n == QLatin1String("ms serif"))
        return QStringLiteral("Liberation Serif");
    if (n == QLatin1String("courier new") || n == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    return name;
}

QFont PageFont::toQFont() const
{
    const QString family = resolveFontFamily(name);
    QFont f(family);
    const QString lower = family.toLower();
    // The hint guides the choice of a substitute when the family is missing. Names such as "Sans
    // Serif" contain both words, hence the second test.
    if (lower.contains(QLatin1String("serif")) && !lower.contains(QLatin1String("sans")))
        f.setStyleHint(QFont::Serif);
    else if (lower.contains(QLatin1String("mono")) || lower.contains(QLatin1String("courier")))
        f.setStyleHint(QFont::Monospace);
    else
        f.setStyleHint(QFont::SansSerif);
    // One font pixel stands for one twip, so 9 points become 180 pixels whatever the device's
    // resolution; the painter's scale does the rest. Qt does not accept a pixel size below 1.
    f.setPixelSize(qMax(1, qRound(size * TwipsPerPoint)));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Hinting would bend widths toward whole pixels of a screen; the model measures outlines.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

size_t qHash(const PageFont& f, size_t seed) noexcept
{
    // Fonts that compare equal must hash alike, so only fields that take part in the comparison
    // may be added here.
    return qHashMulti(seed, f.name, f.size, f.bold, f.italic, f.underline);
}

namespace {

// Every distinct font drawn in the process, never freed: a program uses a few dozen.
const PageFont* internFont(const PageFont& font)
{
    static QMutex lock;
    // Held through a pointer so that the table outlives every document, including those torn
    // down at exit.
    static auto* const fonts = new QHash<PageFont, const PageFont*>;
    // Lookup and insertion happen under one lock, so two threads asking for the same new font get
    // the same pointer.
    const QMutexLocker locked(&lock);
    // The lookup adds a null entry for a new font, and the reference lets the lines below fill it
    // in place.
    const PageFont*& shared = (*fonts)[font];
    if (!shared)
        shared = new PageFont(font);
    return shared;
}

}  // namespace

// A default reference points to the standard font and is never null, so an operation without text
// still holds a valid one.
FontRef::FontRef()
{
    static const PageFont* const standard = internFont(PageFont{});
    m_font = standard;
}

FontRef::FontRef(const PageFont& font)
    : m_font(internFont(font))
{
}

const QImage& PageOp::picture() const
{
    // Gives callers a reference to an empty image when the operation has no picture, so they need
    // no null test.
    static const QImage none;
    return image ? *image : none;
}

PageDocument::PageDocument()
{
    // Goes through the setter so that the size in twips is worked out before a page is measured.
    setPaperSize(m_paper);
}

PageDocument::~PageDocument() = default;

void PageDocument::setOrientation(PageOrientation o)
{
    m_orientation = o;
}

void PageDocument::setPaperSize(QPageSize::PageSizeId id)
{
    m_paper = id;
    // Every line asks for the page's size; looking the paper up each time showed in long lists.
    m_paperTwips = QPageSize(m_paper).size(QPageSize::Point) * TwipsPerPoint;
}

int PageDocument::pageWidth() const
{
    return qRound(m_orientation == PageOrientation::Portrait ? m_paperTwips.width() : m_paperTwips.height());
}

int PageDocument::pageHeight() const
{
    return qRound(m_orientation == PageOrientation::Portrait ? m_paperTwips.height() : m_paperTwips.width());
}

void PageDocument::startDoc()
{
    // Margins, font and orientation survive from before. The cursor is taken from the margins
    // here, so they must be set first to count for the first page.
    m_pages.clear();
    m_pages.append(Page{});
    dropAdvances();
    m_current = 0;
    m_overlay = false;
    m_docOpen = true;
    m_x = m_marginLeft;
    m_y = m_marginTop;
    documentChanged();
}

void PageDocument::endDoc()
{
    // From here on text no longer breaks to a new page. The last page stays current, or index 0
    // when there are none.
    m_docOpen = false;
    m_overlay = false;
    m_current = qMax(0, int(m_pages.size()) - 1);
    documentChanged();
}

void PageDocument::newPage()
{
    // An overlay draws on an existing page and must not add to the document.
    if (m_overlay)
        return;
    // A page of a list holds about as many ops as the one before it: reserved at once, with room for
    // a fuller page and the head, foot and headings drawn over it later, the page is not copied as
    // it grows (room never written takes no memory).
    const qsizetype before = m_pages.isEmpty() ? 0 : m_pages.last().ops.size();
    m_pages.append(Page{});
    // After a page of 200 operations, room is made for 200 + 50 + 32 = 282.
    if (before > 0)
        m_pages.last().ops.reserve(before + before / 4 + 32);
    m_current = int(m_pages.size()) - 1;
    m_x = m_marginLeft;
    m_y = m_marginTop;
}

void PageDocument::startOverlay(int n)
{
    if (n < 1 || n > pageCount())
        return;
    // Going straight from one overlaid page to the next keeps the page remembered at the first, so
    // a single endOverlay() returns there.
    if (!m_overlay)
        m_beforeOverlay = m_current;
    m_current = n - 1;
    m_overlay = true;
}

void PageDocument::endOverlay()
{
    if (!m_overlay)
        return;
    // Only the current page is restored; cursor, font and margins stay as the overlay left them.
    m_overlay = false;
    m_current = m_beforeOverlay;
    documentChanged();
}

Page& PageDocument::current()
{
    // Lets drawing work before startDoc() by adding a first page. The returned reference holds
    // only until the page list grows.
    if (m_pages.isEmpty()) {
        m_pages.append(Page{});
        m_current = 0;
    }
    return m_pages[m_current];
}

void PageDocument::setFont(const PageFont& f)
{
    m_font = f;
    fontChanged();
}

void PageDocument::setFontName(const QString& name)
{
    m_font.name = name;
    fontChanged();
}

void PageDocument::setFontSize(double points)
{
    m_font.size = points;
    fontChanged();
}

void PageDocument::setFontBold(bool on)
{
    m_font.bold = on;
    fontChanged();
}

void PageDocument::setFontItalic(bool on)
{
    m_font.italic = on;
    fontChanged();
}

void PageDocument::setFontUnderline(bool on)
{
    m_font.underline = on;
    fontChanged();
}

// The font setters all end here. Without it, operations would be stored with the previous font and
// measured by its metrics.
void PageDocument::fontChanged()
{
    m_fontRef = FontRef(m_font);
    m_metrics.reset();
}

void PageDocument::dropAdvances()
{
    m_lastAdvanceText = QString();
    m_advancesFont.reset();
    m_advances.clear();
    m_otherAdvances.clear();
}

void PageDocument::setMeasureOnce(bool on)
{
    // Remembered widths are dropped whether the setting goes on or off, so none from an earlier
    // period is used again.
    m_measureOnce = on;
    dropAdvances();
}

const QFontMetricsF& PageDocument::metrics() const
{
    // Built at the first measurement after a font change, so several setters in a row cost one
    // construction.
    if (!m_metrics)
        m_metrics.emplace(m_font.toQFont());
    return *m_metrics;
}

void PageDocument::useCurrentFontAdvances() const
{
    // The last text is forgotten because its width belongs to the other font. The table in use is
    // moved out and the new font's table moved in, so changing back and forth neither copies nor
    // loses widths.
    if (m_advancesFont != m_fontRef) {
        m_lastAdvanceText = QString();
        if (m_advancesFont)
            m_otherAdvances.insert(**m_advancesFont, std::move(m_advances));
        m_advances = m_otherAdvances.take(m_font);
        m_advancesFont = m_fontRef;
    }
}

// The lines are expected in this order and hold only for the font current now; takePrefitLine
// checks both.
void PageDocument::keepPrefitLines(QList<PrefitLine> lines)
{
    m_prefit = std::move(lines);
    m_prefitNext = 0;
    m_prefitFont = m_fontRef;
}

const PageDocument::PrefitLine* PageDocument::takePrefitLine(const QString& line, int maxWidth) const
{
    // Null tells the caller to fit the line itself. A mismatch does not move m_prefitNext, so the
    // prepared line keeps waiting for its turn.
    if (m_prefitNext >= m_prefit.size() || !m_measureOnce || m_prefitFont != m_fontRef)
        return nullptr;
    const PrefitLine& p = m_prefit.at(m_prefitNext);
    if (p.maxWidth != maxWidth || p.line != line)
        return nullptr;
    ++m_prefitNext;
    useCurrentFontAdvances();
    // Remembered as if just measured, so printing this same string next needs no measurement.
    m_lastAdvanceText = p.text;
    m_lastAdvance = p.advance;
    return &p;
}

double PageDocument::advance(const QString& line) const
{
    if (!m_measureOnce)
        return metrics().horizontalAdvance(line);
    useCurrentFontAdvances();
    // A value is measured to fit its column and then printed: the same text twice in a row.
    if (!line.isEmpty() && line.constData() == m_lastAdvanceText.constData()
        && line.size() == m_lastAdvanceText.size())
        return m_lastAdvance;
    const auto it = m_advances.constFind(line);
    double w;
    if (it != m_advances.cend()) {
        w = *it;
    } else {
        if (m_advances.size() >= MaxAdvancesPerFont)
            m_advances.clear();
        w = metrics().horizontalAdvance(line);
        m_advances.insert(line, w);
    }
    m_lastAdvanceText = line;
    m_lastAdvance = w;
    return w;
}

double PageDocument::textWidth(const QString& text) const
{
    if (!hasLineBreak(text))
        return advance(text);
    double w = 0;
    for (const QString& line : splitLines(text))
        w = qMax(w, advance(line));
    return w;
}

double PageDocument::textHeight(const QString& text) const
{
    // Counts the breaks in the text only; lines that print() would add by wrapping are not
    // included.
    return splitLines(text).size() * lineHeight();
}

double PageDocument::lineHeight() const
{
    return metrics().lineSpacing();
}

void PageDocument::lineBreak()
{
    // Does not start a page itself. That waits until text is stored, so blank lines at the end
    // make no empty page.
    m_x = m_marginLeft;
    m_y += lineHeight();
}

void PageDocument::ensureRoom()
{
    // A line that would pass the bottom margin goes to a new page; a page always takes one line,
    // so a margin set too low cannot make pages without end.
    if (!m_overlay && m_docOpen && m_y + lineHeight() > pageHeight() - m_marginBottom + Slack
        && m_y > m_marginTop + Slack) {
        // newPage() moves the cursor to the left margin, but the text must stay in its column.
        const double x = m_x;
        newPage();
        m_x = x;
    }
}

void PageDocument::emitText(const QString& line, double width)
{
    if (line.isEmpty())
        return;
    // Has to come before m_y and the page are used, since it can change both.
    ensureRoom();
    const double right = pageWidth() - m_marginRight;
    // Centred and right-aligned text is placed between the margins and ignores the cursor's x.
    double x = m_x;
    if (m_textAlign == TextAlign::Center)
        x = (m_marginLeft + right) / 2 - width / 2;
    else if (m_textAlign == TextAlign::Right)
        x = right - width;
    PageOp op;
    op.kind = PageOp::Kind::Text;
    op.x = x;
    op.y = m_y;
    op.x2 = x + width;
    op.y2 = m_y + lineHeight();
    op.text = line;
    op.font = m_fontRef;
    op.color = m_textColor;
    op.angle = m_textAngle;
    current().ops.append(std::move(op));
    // The cursor ends after the text, so the next print() goes on along the same line.
    m_x = x + width;
}

void PageDocument::print(const QString& text)
{
    // Most texts are one line: printed without splitting them into a list first.
    if (!hasLineBreak(text)) {
        printOneLine(text);
        return;
    }
    const QStringList lines = splitLines(text);
    for (int i = 0; i < lines.size(); ++i) {
        printOneLine(lines.at(i));
        // No break after the last line: the cursor stays at its end, and printLine() adds the
        // final break.
        if (i + 1 < lines.size())
            lineBreak();
    }
}

void PageDocument::printOneLine(QString rest)
{
    while (!rest.isEmpty()) {
        const double right = pageWidth() - m_marginRight;
        // Left-aligned text has only the room right of the cursor. With the cursor at 2700 and the
        // right edge at 15840, 13140 is available.
        const double start = m_textAlign == TextAlign::Left ? m_x : m_marginLeft;
        const double avail = right - start;
        const double w = advance(rest);
        if (w <= avail + Slack) {
            emitText(rest, w);
            break;
        }
        // Break after the last word that fits; a word wider than the line is cut where it fills it.
        int cut = 0;
        // The search starts at 1 so that a leading space is not taken as a break with nothing
        // before it.
        for (int p = rest.indexOf(QLatin1Char(' '), 1); p > 0; p = rest.indexOf(QLatin1Char(' '), p + 1)) {
            if (advance(rest.left(p)) > avail + Slack)
                break;
            cut = p;
        }
        // Not even the first word fits after the cursor, so it is tried again on a fresh line. The
        // cursor is then at the margin, so this cannot repeat without end.
        if (cut == 0 && start > m_marginLeft + Slack) {
            lineBreak();
            continue;
        }
        if (cut == 0) {
            // At least one character is taken even when there is no width at all, so the loop
            // always moves forward.
            cut = 1;
            while (cut < rest.size() && advance(rest.left(cut + 1)) <= avail + Slack)
                ++cut;
            // A cut between two surrogates would split one character, so the second half is taken
            // along.
            if (rest.at(cut - 1).isHighSurrogate() && cut < rest.size())
                ++cut;
        }
        const QString part = rest.left(cut);
        emitText(part, advance(part));
        rest = rest.mid(cut);
        // Spaces at the break are dropped, or the next line would start indented.
        while (rest.startsWith(QLatin1Char(' ')))
            rest.remove(0, 1);
        lineBreak();
    }
}

void PageDocument::printLine(const QString& text)
{
    print(text);
    lineBreak();
}

void PageDocument::drawLine(double x1, double y1, double x2, double y2)
{
    PageOp op;
    op.kind = PageOp::Kind::Line;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = m_penColor;
    op.penWidth = m_penWidth;
    op.penStyle = m_penStyle;
    current().ops.append(std::move(op));
}

void PageDocument::drawRect(double x1, double y1, double x2, double y2)
{
    PageOp op;
    op.kind = PageOp::Kind::Rect;
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.color = m_penColor;
    op.penWidth = m_penWidth;
    op.penStyle = m_penStyle;
    op.brush = m_brush;
    current().ops.append(std::move(op));
}

void PageDocument::drawPicture(const QImage& picture, double x, double y)
{
    drawPicture(picture, x, y, pictureWidth(picture), pictureHeight(picture));
}

void PageDocument::drawPicture(const QImage& picture, double x, double y, double width, double height)
{
    if (picture.isNull())
        return;
    PageOp op;
    op.kind = PageOp::Kind::Picture;
    op.x = x;
    op.y = y;
    op.x2 = x + width;
    op.y2 = y + height;
    // The operation shares ownership of the image, so copying operations does not copy the pixels.
    op.image = std::make_shared<const QImage>(picture);
    current().ops.append(std::move(op));
}

QStringList PageDocument::pageTexts(int n) const
{
    QStringList r;
    if (n < 1 || n > pageCount())
        return r;
    for (const PageOp& op : page(n).ops)
        if (op.kind == PageOp::Kind::Text)
            r << op.text;
    return r;
}

// Paints in twips, so the caller must have scaled the painter. Operations are painted in the order
// they were stored, later ones on top; a page number outside the document paints nothing.
void paintPage(const PageDocument& doc, int n, QPainter& painter)
{
    if (n < 1 || n > doc.pageCount())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PageOp& op : doc.page(n).ops) {
        switch (op.kind) {
        case PageOp::Kind::Text: {
            const QFont f = op.font->toQFont();
            painter.setFont(f);
            painter.setPen(op.color);
            // op.y is the top of the line, while drawText() expects the baseline, which lies one
            // ascent lower.
            const double ascent = QFontMetricsF(f).ascent();
            if (op.angle != 0) {
                painter.save();
                painter.translate(op.x, op.y);
                // Qt turns clockwise for positive angles; the minus sign makes op.angle count
                // counterclockwise, around the text's top left corner.
                painter.rotate(-op.angle);
                painter.drawText(QPointF(0, ascent), op.text);
                painter.restore();
            } else {
                painter.drawText(QPointF(op.x, op.y + ascent), op.text);
            }
            break;
        }
        case PageOp::Kind::Line:
        case PageOp::Kind::Rect: {
            QPen pen(op.color);
            pen.setWidthF(op.penWidth);
            pen.setStyle(op.penStyle);
            // Qt's default cap extends a line by half the pen's width at both ends; a flat cap
            // stops at the given points.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            if (op.kind == PageOp::Kind::Line) {
                painter.drawLine(QPointF(op.x, op.y), QPointF(op.x2, op.y2));
            } else {
                painter.setBrush(op.brush.isValid() ? QBrush(op.brush) : QBrush(Qt::NoBrush));
                // Normalized so that the two corners may be given in any order.
                painter.drawRect(QRectF(QPointF(op.x, op.y), QPointF(op.x2, op.y2)).normalized());
                painter.setBrush(Qt::NoBrush);
            }
            break;
        }
        case PageOp::Kind::Picture:
            painter.drawImage(QRectF(QPointF(op.x, op.y), QPointF(op.x2, op.y2)), op.picture());
            break;
        }
    }
    painter.restore();
}

namespace {

QPageLayout::Orientation layoutOrientation(const PageDocument& doc)
{
    return doc.orientation() == PageOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void paintPages(const PageDocument& doc, QPainter& painter, int from, int to, double dpi,
                const std::function<void()>& newPage)
{
    // For a PDF at 1200 dots per inch this is 1200 / 1440, so a margin of 1000 twips becomes about
    // 833 dots.
    const double scale = dpi / TwipsPerInch;
    for (int n = from; n <= to; ++n) {
        // The painter already stands on a first page when it begins, so a page is added only
        // between pages.
        if (n != from)
            newPage();
        // Saved and restored per page, or the scale would multiply from page to page.
        painter.save();
        painter.scale(scale, scale);
        paintPage(doc, n, painter);
        painter.restore();
    }
}

}  // namespace

bool printPages(const PageDocument& doc, QPrinter& printer, int from, int to, QString* error)
{
    // Asking for pages 3 to 9 of a document with 4 pages gives 3 to 4.
    from = qMax(1, from);
    to = qMin(doc.pageCount(), to);
    // The stored positions already include the margins, so the origin must be the paper's corner.
    // Page size and orientation are set before begin(), as the first page starts there.
    printer.setFullPage(true);
    printer.setPageSize(doc.paperSize());
    printer.setPageOrientation(layoutOrientation(doc));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Skriveren %1 kunne ikke startes.").arg(printer.printerName());
        return false;
    }
    if (from <= to)
        paintPages(doc, painter, from, to, printer.resolution(), [&] { printer.newPage(); });
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Utskriften til %1 feilet.").arg(printer.printerName());
        return false;
    }
    return true;
}

bool writePdf(const PageDocument& doc, const QString& path, QString* error)
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("VYRA"));
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(doc.paperSize(), layoutOrientation(doc), QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) {
        if (error)
            *error = QStringLiteral("Kan ikke skrive %1.").arg(path);
        return false;
    }
    // A document without pages gives one blank page, since paintPage() draws nothing for page 1
    // then.
    paintPages(doc, painter, 1, qMax(1, doc.pageCount()), writer.resolution(), [&] { writer.newPage(); });
    if (!painter.end()) {
        if (error)
            *error = QStringLiteral("Kan ikke skrive %1.").arg(path);
        return false;
    }
    return true;
}

}  // namespace vyra
