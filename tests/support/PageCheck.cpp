#include "support/PageCheck.h"

#include "output/PageModel.h"
#include "support/Doubles.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>

namespace vyra::test {

namespace {

// Less than this (twips, about 0.1 mm) of shared ink is no overlap: glyph bounds are rounded.
constexpr double kTolerance = 5;
// Texts side by side on a line keep at least this much paper between their inks (twips, about half
// a millimetre, less than a blank in the smallest print): closer, two columns read as one.
constexpr double kGap = 30;
// The thinnest line a printer draws, in twips.
constexpr double kThinnestLine = 5;
// Pages pictured of a long printout: the first ones and the last.
constexpr int kPicturedPages = 3;

struct Mark {
    QRectF box;    // the ink
    QString what;  // "\"text\"", "a rule", "a picture"
    QRectF body;   // a text's ink above its baseline; a rule under that only underlines it
    bool level = false;  // a level rule or edge
    double start = 0, end = 0;  // a text's position and the end of its advance
};

QString quoted(const QString& text)
{
    QString t = text;
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("...");
    return QLatin1Char('"') + t + QLatin1Char('"');
}

class Measures {
public:
    // The inked part of a text op on the page, and that part above the baseline; empty for a
    // text without ink.
    QRectF ink(const PageOp& op, QRectF* body)
    {
        const PageFont& pf = *op.font;
        auto it = m_metrics.find(&pf);
        if (it == m_metrics.end())
            it = m_metrics.insert(&pf, QFontMetricsF(pf.toQFont()));
        const QFontMetricsF& fm = it.value();
        QRectF r = fm.tightBoundingRect(op.text);
        if (r.isEmpty())
            return {};
        QRectF above = r;
        above.setBottom(qMin(r.bottom(), 0.0));
        r.translate(0, fm.ascent());
        above.translate(0, fm.ascent());
        QTransform t;
        t.translate(op.x, op.y);
        t.rotate(-op.angle);
        *body = op.angle == 0 ? t.mapRect(above) : t.mapRect(r);
        return t.mapRect(r);
    }

private:
    QHash<const PageFont*, QFontMetricsF> m_metrics;
};

QRectF lineBox(double x1, double y1, double x2, double y2, double pen)
{
    const double half = qMax(pen, kThinnestLine) / 2;
    return QRectF(QPointF(qMin(x1, x2), qMin(y1, y2)), QPointF(qMax(x1, x2), qMax(y1, y2)))
        .adjusted(-half, -half, half, half);
}

// A date, a time or an amount cut short with "..": a reader cannot tell its value.
bool cutValue(const QString& text)
{
    static const QRegularExpression value(QStringLiteral(
        "^(\\d{1,2}[./]\\d{1,2}[./][\\d :]*|\\d{1,2}:[\\d:]*|-?\\d[\\d \\x{a0}]*,\\d*)\\.\\.$"));
    return value.match(text).hasMatch();
}

bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF i = a.intersected(b);
    return i.width() > kTolerance && i.height() > kTolerance;
}

// A text printed on where the other ended, one text in two parts: its own characters (a blank, a
// dash) make the gap.
bool continues(const Mark& first, const Mark& next)
{
    return qAbs(next.start - first.end) < 1;
}

// Two texts on one line (their inks share most of the lower one's height) with less than the gap
// between them.
bool touch(const QRectF& a, const QRectF& b)
{
    const double shared = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top());
    if (shared <= qMin(a.height(), b.height()) / 2)
        return false;
    return qMax(b.left() - a.right(), a.left() - b.right()) < kGap;
}

// A rule, an edge or a picture on a text's ink, the ink's rounded rim left out.
bool crosses(const QRectF& ink, const QRectF& other)
{
    const double rim = kTolerance / 2;
    return ink.adjusted(rim, rim, -rim, -rim).intersects(other);
}

QString fileSafe(QString s)
{
    for (QChar& c : s)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return s;
}

void picture(const PageDocument& doc, int n, const QString& name, const QList<QRectF>& found)
{
    constexpr double scale = 1.0 / 12;  // 120 dots per inch
    QImage img(qCeil(doc.pageWidth() * scale), qCeil(doc.pageHeight() * scale), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    QPen edge(QColor(180, 180, 255));
    edge.setStyle(Qt::DashLine);
    p.setPen(edge);
    p.drawRect(QRectF(kUnprintableEdge, kUnprintableEdge, doc.pageWidth() - 2 * kUnprintableEdge,
                      doc.pageHeight() - 2 * kUnprintableEdge));
    paintPage(doc, n, p);
    QPen red(Qt::red);
    red.setWidthF(15);
    p.setPen(red);
    p.setBrush(Qt::NoBrush);
    for (const QRectF& r : found)
        p.drawRect(r);
    p.end();
    img.save(QDir(testOutputDir()).filePath(QStringLiteral("page-%1-%2.png").arg(fileSafe(name)).arg(n)));
}

}  // namespace

QStringList checkPages(const PageDocument& doc, const QString& name)
{
    QStringList findings;
    Measures measures;
    const QRectF printable(kUnprintableEdge, kUnprintableEdge, doc.pageWidth() - 2 * kUnprintableEdge,
                           doc.pageHeight() - 2 * kUnprintableEdge);
    for (int n = 1; n <= doc.pageCount(); ++n) {
        const QString head = QStringLiteral("%1 page %2: ").arg(name).arg(n);
        QList<Mark> texts;
        QList<Mark> others;
        QList<Mark> cut;
        for (const PageOp& op : doc.page(n).ops) {
            switch (op.kind) {
            case PageOp::Kind::Text: {
                QRectF body;
                const QRectF ink = measures.ink(op, &body);
                if (!ink.isEmpty())
                    texts << Mark{ink, quoted(op.text), body, false, op.x, op.x2};
                if (cutValue(op.text))
                    cut << Mark{ink, quoted(op.text)};
                break;
            }
            case PageOp::Kind::Line:
                if (op.penStyle != Qt::NoPen)
                    others << Mark{lineBox(op.x, op.y, op.x2, op.y2, op.penWidth), QStringLiteral("a rule"), {},
                                   op.y == op.y2};
                break;
            case PageOp::Kind::Rect: {
                // Its edges; a fill is the ground a text stands on.
                if (op.penStyle == Qt::NoPen)
                    break;
                const QString what = QStringLiteral("a frame's edge");
                others << Mark{lineBox(op.x, op.y, op.x2, op.y, op.penWidth), what, {}, true}
                       << Mark{lineBox(op.x, op.y2, op.x2, op.y2, op.penWidth), what, {}, true}
                       << Mark{lineBox(op.x, op.y, op.x, op.y2, op.penWidth), what}
                       << Mark{lineBox(op.x2, op.y, op.x2, op.y2, op.penWidth), what};
                break;
            }
            case PageOp::Kind::Picture:
                others << Mark{QRectF(QPointF(op.x, op.y), QPointF(op.x2, op.y2)).normalized(),
                               QStringLiteral("a picture")};
                break;
            }
        }
        QList<QRectF> found;
        for (const Mark& c : std::as_const(cut)) {
            findings << head + c.what + QStringLiteral(" is a date or number cut short");
            found << c.box;
        }
        for (const Mark& o : std::as_const(others))
            if (o.what == QLatin1String("a picture") && !printable.contains(o.box)) {
                findings << head + o.what + QStringLiteral(" leaves the printable area");
                found << o.box;
            }
        // Texts by their top, so that each is compared only with those that reach down to it.
        std::stable_sort(texts.begin(), texts.end(),
                         [](const Mark& a, const Mark& b) { return a.box.top() < b.box.top(); });
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const Mark& a = texts.at(i);
            if (!printable.contains(a.box)) {
                findings << head + a.what + QStringLiteral(" leaves the printable area");
                found << a.box;
            }
            for (qsizetype j = i + 1; j < texts.size() && texts.at(j).box.top() < a.box.bottom(); ++j) {
                const Mark& b = texts.at(j);
                if (overlap(a.box, b.box)) {
                    findings << head + a.what + QStringLiteral(" overlaps ") + b.what;
                    found << a.box.united(b.box);
                } else if (touch(a.box, b.box) && !continues(a, b) && !continues(b, a)) {
                    const bool aFirst = a.box.left() <= b.box.left();
                    findings << head + (aFirst ? a.what : b.what) + QStringLiteral(" touches ") + (aFirst ? b.what : a.what);
                    found << a.box.united(b.box);
                }
            }
            for (const Mark& o : std::as_const(others))
                if (crosses(o.level ? a.body : a.box, o.box)) {
                    findings << head + o.what + QStringLiteral(" crosses ") + a.what;
                    found << a.box.united(o.box);
                }
        }
        if (n <= kPicturedPages || n == doc.pageCount())
            picture(doc, n, name, found);
    }
    return findings;
}

}  // namespace vyra::test
