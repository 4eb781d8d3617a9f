#pragma once
// The page model behind every printout: a document of pages, each a list of drawing operations in
// twips (1440 per inch), so that positions, margins and font sizes are written as the printouts
// have always used them. A finished page can be opened again and drawn over (column headings, page
// head and foot). The same pages are replayed through QPainter to the screen, a printer or PDF.
//
// Drawing works like a print-preview control: a current position (x, y = top of the text line), a
// current font, pen and brush; print() writes text at the position, wraps at the right margin,
// ends lines at line breaks and starts a new page by itself below the bottom margin.
//
// Text is measured with the real font metrics of the font at 1 pixel = 1 twip. "Arial", "Times New
// Roman" and "Courier New" are drawn and measured as the metric-compatible Liberation fonts. A
// document measures each distinct text once per font: a list of thousands of pages repeats its
// names, places and column texts, and shaping them anew each time costs more than the rows' query.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

class QPainter;
class QPrinter;

namespace vyra {

constexpr int TwipsPerInch = 1440;
constexpr int TwipsPerPoint = 20;
// A picture is placed at its own size as a screen shows it: one pixel is 15 twips (96 per inch).
constexpr int TwipsPerPicturePixel = 15;

enum class PageOrientation { Portrait, Landscape };
enum class TextAlign { Left, Center, Right };

struct PageFont {
    QString name = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const PageFont&) const = default;
    // The font to draw and measure with: 1 pixel = 1 twip.
    QFont toQFont() const;
};

size_t qHash(const PageFont& f, size_t seed = 0) noexcept;

// The installed family that stands in for a font name ("Arial" -> "Liberation Sans").
QString resolveFontFamily(const QString& name);

// A font as the drawing operations hold it: one shared copy per distinct font, so that an op
// carries a pointer instead of the font's name and sizes. Compares and reads as the PageFont.
class FontRef {
public:
    FontRef();
    FontRef(const PageFont& font);  // NOLINT: a PageFont is a FontRef
    const PageFont* operator->() const { return m_font; }
    const PageFont& operator*() const { return *m_font; }
    operator const PageFont&() const { return *m_font; }  // NOLINT
    // Equal fonts share their copy.
    friend bool operator==(FontRef a, FontRef b) { return a.m_font == b.m_font; }
    friend bool operator==(FontRef a, const PageFont& b) { return *a.m_font == b; }

private:
    const PageFont* m_font;
};

// A long list holds millions of these: kept small, the picture shared.
struct PageOp {
    enum class Kind : quint8 { Text, Line, Rect, Picture };
    Kind kind = Kind::Text;
    Qt::PenStyle penStyle = Qt::SolidLine;
    // Text: top left of the line box, with its measured width and line height in x2 - x, y2 - y.
    // Line: from (x, y) to (x2, y2). Rect and Picture: the corners.
    double x = 0, y = 0, x2 = 0, y2 = 0;
    QString text;           // one line of text, no line breaks
    FontRef font;
    QColor color = Qt::black;  // text or pen colour
    double angle = 0;          // text angle, degrees counter-clockwise
    double penWidth = 0;       // twips; 0 is the thinnest line the device draws
    QColor brush;              // rectangle fill; invalid = none
    std::shared_ptr<const QImage> image;

    const QImage& picture() const;
    double width() const { return x2 - x; }
    double height() const { return y2 - y; }
};

struct Page {
    QList<PageOp> ops;
};

class PageDocument {
public:
    PageDocument();
    virtual ~PageDocument();

    // Page set-up (set before startDoc). A4 unless told otherwise.
    void setOrientation(PageOrientation o);
    PageOrientation orientation() const { return m_orientation; }
    void setPaperSize(QPageSize::PageSizeId id);
    QPageSize paperSize() const { return QPageSize(m_paper); }
    int pageWidth() const;
    int pageHeight() const;

    double marginLeft() const { return m_marginLeft; }
    double marginTop() const { return m_marginTop; }
    double marginRight() const { return m_marginRight; }
    double marginBottom() const { return m_marginBottom; }
    void setMarginLeft(double v) { m_marginLeft = v; }
    void setMarginTop(double v) { m_marginTop = v; }
    void setMarginRight(double v) { m_marginRight = v; }
    void setMarginBottom(double v) { m_marginBottom = v; }

    // A new, empty document with one page; the position goes to the top left margin.
    void startDoc();
    void endDoc();
    bool isDocOpen() const { return m_docOpen; }
    void newPage();
    int pageCount() const { return int(m_pages.size()); }
    // Pages are numbered from 1.
    const Page& page(int n) const { return m_pages.at(n - 1); }
    const QList<Page>& pages() const { return m_pages; }
    // The current page being drawn (the overlay page while one is open).
    int currentPage() const { return m_current + 1; }

    // Opens page n of the document again for drawing over it; what it holds stays. Inside an
    // overlay, text never starts a new page.
    void startOverlay(int n);
    void endOverlay();
    bool inOverlay() const { return m_overlay; }

    double currentX() const { return m_x; }
    double currentY() const { return m_y; }
    void setCurrentX(double x) { m_x = x; }
    void setCurrentY(double y) { m_y = y; }

    const PageFont& font() const { return m_font; }

    // A line fitted to a width ahead of printing (see LineFitPool): the line as asked, the width,
    // the fitted text and the advance of that text.
    struct PrefitLine {
        QString line;
        int maxWidth = 0;
        QString text;
        double advance = 0;
    };
    // Keeps lines fitted in the current font, to be taken in the order given.
    void keepPrefitLines(QList<PrefitLine> lines);
    // The list of lines kept, handed back to be filled again.
    QList<PrefitLine> takePrefitBuffer() { m_prefitNext = 0; return std::exchange(m_prefit, {}); }
    // The next line kept, when it is this line and width in the font it was fitted in; its advance
    // then stands for the fitted text's when that is printed next.
    const PrefitLine* takePrefitLine(const QString& line, int maxWidth) const;
    void setFont(const PageFont& f);
    void setFontName(const QString& name);
    void setFontSize(double points);
    void setFontBold(bool on);
    void setFontItalic(bool on);
    void setFontUnderline(bool on);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& c) { m_textColor = c; }
    double textAngle() const { return m_textAngle; }
    void setTextAngle(double degrees) { m_textAngle = degrees; }
    TextAlign textAlign() const { return m_textAlign; }
    void setTextAlign(TextAlign a) { m_textAlign = a; }

    // Writes text at the current position. CR LF, LF or CR end the line (x back to the left
    // margin, y one line down); a line that reaches the right margin goes on on the next line.
    void print(const QString& text);
    // print() followed by a line break.
    void printLine(const QString& text = {});

    // Width of the widest line and height of all lines of a text in the current font, in twips.
    double textWidth(const QString& text) const;
    double textHeight(const QString& text) const;
    double lineHeight() const;
    // For tests: false measures every text anew, as a document without its measures would.
    void setMeasureOnce(bool on);

    double penWidth() const { return m_penWidth; }
    void setPenWidth(double twips) { m_penWidth = twips; }
    Qt::PenStyle penStyle() const { return m_penStyle; }
    void setPenStyle(Qt::PenStyle s) { m_penStyle = s; }
    QColor penColor() const { return m_penColor; }
    void setPenColor(const QColor& c) { m_penColor = c; }
    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor& c) { m_brush = c; }  // invalid colour: no fill

    void drawLine(double x1, double y1, double x2, double y2);
    void drawRect(double x1, double y1, double x2, double y2);
    // At its own size (TwipsPerPicturePixel), top left at (x, y).
    void drawPicture(const QImage& picture, double x, double y);
    void drawPicture(const QImage& picture, double x, double y, double width, double height);
    static double pictureWidth(const QImage& picture) { return picture.width() * double(TwipsPerPicturePixel); }
    static double pictureHeight(const QImage& picture) { return picture.height() * double(TwipsPerPicturePixel); }

    // Every text of page n in drawing order (for tests and searches).
    QStringList pageTexts(int n) const;

protected:
    // Called when the document's pages changed (a started or ended document, an overlay closed).
    virtual void documentChanged() {}

private:
    Page& current();
    void emitText(const QString& line, double width);
    void printOneLine(QString line);
    void lineBreak();
    void ensureRoom();
    const QFontMetricsF& metrics() const;
    // Makes the advances of the current font the ones in use.
    void useCurrentFontAdvances() const;
    // The advance of one line of text (no line breaks) in the current font.
    double advance(const QString& line) const;
    void fontChanged();
    void dropAdvances();

    PageOrientation m_orientation = PageOrientation::Portrait;
    QPageSize::PageSizeId m_paper = QPageSize::A4;
    QSizeF m_paperTwips;  // portrait
    double m_marginLeft = 1440, m_marginTop = 1440, m_marginRight = 1440, m_marginBottom = 1440;
    QList<Page> m_pages;
    int m_current = 0;
    int m_beforeOverlay = 0;
    bool m_docOpen = false;
    bool m_overlay = false;
    double m_x = 1440, m_y = 1440;
    PageFont m_font;
    FontRef m_fontRef;  // m_font's shared copy, for the ops
    QColor m_textColor = Qt::black;
    double m_textAngle = 0;
    TextAlign m_textAlign = TextAlign::Left;
    double m_penWidth = 0;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    QColor m_penColor = Qt::black;
    QColor m_brush;
    mutable std::optional<QFontMetricsF> m_metrics;
    // Measured advances: those of the font measured last, and the other fonts' put aside. Dropped
    // with a new document, and one font's whenever it grows past a bound, so that a document never
    // holds more than a few MB of them.
    mutable std::optional<FontRef> m_advancesFont;
    mutable QHash<QString, double> m_advances;
    mutable QHash<PageFont, QHash<QString, double>> m_otherAdvances;
    // The text measured last (held, so its characters stay where they are) and its advance.
    mutable QString m_lastAdvanceText;
    mutable double m_lastAdvance = 0;
    bool m_measureOnce = true;
    QList<PrefitLine> m_prefit;
    mutable qsizetype m_prefitNext = 0;
    FontRef m_prefitFont;
};

}  // namespace vyra

// A page of a long list holds hundreds of ops and grows op by op: moved as bytes, not one by one.
Q_DECLARE_TYPEINFO(vyra::PageFont, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(vyra::FontRef, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(vyra::PageOp, Q_RELOCATABLE_TYPE);

namespace vyra {

// Draws page n with the painter, whose coordinates must be twips from the page's top left corner.
void paintPage(const PageDocument& doc, int n, QPainter& painter);

// Prints pages from..to (clamped to the document) on the printer, full page; false with a reason
// when the printer could not be started.
bool printPages(const PageDocument& doc, QPrinter& printer, int from, int to, QString* error = nullptr);
// Writes the whole document as a PDF file; false with a reason when the file could not be written.
bool writePdf(const PageDocument& doc, const QString& path, QString* error = nullptr);

}  // namespace vyra
