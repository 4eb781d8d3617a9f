#include "support/WindowCheck.h"

#include "core/BoundRecord.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "support/Doubles.h"

#include <QAbstractButton>
#include <climits>
#include <algorithm>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

namespace vyra::test {

namespace {

// The least difference in grey between a frame's edge and the window around it that an eye tells
// as a line: the style's near-white light edge on the window's light grey stays below it.
constexpr int kKantKontrast = 24;

QString shownText(const QWidget* w)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return {};
}

// A paint device that keeps the texts drawn on it, each where it stands, and draws nothing.
class TextRecorder : public QPaintDevice {
public:
    struct Run {
        QRectF rect;
        QString text;
    };

    TextRecorder(QSize size, const QWidget* like) : m_size(size), m_dpiX(like->logicalDpiX()), m_dpiY(like->logicalDpiY()) {}

    QList<Run> runs() const { return m_engine.runs; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            return qRound(m_size.width() * 25.4 / m_dpiX);
        case PdmHeightMM:
            return qRound(m_size.height() * 25.4 / m_dpiY);
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return m_dpiY;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        QList<Run> runs;
        QTransform transform;
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(const QPaintEngineState& state) override
        {
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            runs << Run{transform.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent())),
                        item.text()};
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawRects(const QRectF*, int) override {}
        void drawRects(const QRect*, int) override {}
        void drawLines(const QLineF*, int) override {}
        void drawLines(const QLine*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawEllipse(const QRect&) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawPoints(const QPoint*, int) override {}
    };
    QSize m_size;
    int m_dpiX;
    int m_dpiY;
    mutable Engine m_engine;
};

// Reaches the header's drawing of one section, which it keeps to itself and its subclasses.
struct SectionPainter : QHeaderView {
    static void paint(const QHeaderView* h, QPainter* p, const QRect& r, int section)
    {
        (h->*(&SectionPainter::paintSection))(p, r, section);
    }
};

// The heading of the section as its header draws it: the texts drawn inside the section, left to
// right, and whether any of them reaches beyond the section's label room.
struct DrawnHeading {
    QString text;
    bool beyond = false;
};

DrawnHeading drawnHeading(const QHeaderView* h, int section)
{
    const QRect r(0, 0, h->sectionSize(section), h->height());
    TextRecorder device(QSize(r.width() + 200, r.height()), h);
    {
        // In bold where the header highlights the sections of the selection, as it draws them once
        // a row is chosen.
        QFont font = h->font();
        if (h->highlightSections())
            font.setBold(true);
        QPainter p(&device);
        p.setFont(font);
        SectionPainter::paint(h, &p, r, section);
    }
    QList<TextRecorder::Run> runs = device.runs();
    std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.rect.left() < b.rect.left(); });
    DrawnHeading d;
    for (const auto& run : std::as_const(runs)) {
        d.text += run.text;
        if (run.rect.left() < r.left() - 0.5 || run.rect.right() > r.right() + 1.5)
            d.beyond = true;
    }
    return d;
}

// "Frame5/Check5 \"ASP/Fjernstyring\"": the control by name (or class) under its named ancestors.
QString describe(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (qobject_cast<const QGroupBox*>(p) && !p->objectName().isEmpty())
            name = p->objectName() + QLatin1Char('/') + name;
    }
    const QString text = shownText(w);
    return text.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, text);
}

// The tab page the control lies on, as its tab reads, or nothing.
QString tabOf(const QWidget* w)
{
    QString r;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        const QWidget* stack = p->parentWidget();
        const QTabWidget* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(const_cast<QWidget*>(p)) >= 0) {
            const QString t = tabs->tabText(tabs->indexOf(const_cast<QWidget*>(p)));
            r = r.isEmpty() ? t : t + QStringLiteral(" > ") + r;
        }
    }
    return r;
}

class Checker {
public:
    Checker(QWidget* window, const QString& name) : m_window(window), m_name(name) {}

    void run()
    {
        checkPlacement();
        for (QWidget* w : m_window->findChildren<QWidget*>())
            if (w->isVisible() && !w->isWindow() && w->window() == m_window)
                checkControl(w);
        checkContainer(m_window);
        for (QWidget* w : m_window->findChildren<QWidget*>())
            if (w->isVisible() && w->window() == m_window && isContainer(w))
                checkContainer(w);
        for (QScrollArea* a : m_window->findChildren<QScrollArea*>())
            if (a->isVisible() && a->window() == m_window)
                checkScrollPage(a);
        for (QAbstractItemView* v : m_window->findChildren<QAbstractItemView*>())
            if (v->isVisible() && v->window() == m_window && fillsRoomMarked(v) && fitted())
                checkListRows(v);
    }

    QStringList findings;

private:
    QWidget* m_window;
    QString m_name;
    QSet<QString> m_seen;

    void fail(const QWidget* w, const QString& what)
    {
        const QString tab = tabOf(w);
        const QString f = tab.isEmpty() ? QStringLiteral("%1: %2").arg(m_name, what)
                                        : QStringLiteral("%1 [tab \"%2\"]: %3").arg(m_name, tab, what);
        if (!m_seen.contains(f)) {
            m_seen.insert(f);
            findings << f;
        }
    }

    // The window's frame within the room its screen gives windows: a window taller or wider than
    // the room loses its bottom or its side, and one outside it cannot be taken by its title bar.
    void checkPlacement()
    {
        const QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
        if (!screen || m_window->isMaximized() || m_window->isFullScreen())
            return;
        const QRect room = screen->availableGeometry();
        const QRect frame = m_window->frameGeometry();
        if (frame.height() > room.height())
            fail(m_window, QStringLiteral("%1 is taller than the screen's available area: %2 px, the area %3")
                               .arg(m_name)
                               .arg(frame.height())
                               .arg(room.height()));
        if (frame.width() > room.width())
            fail(m_window, QStringLiteral("%1 is wider than the screen's available area: %2 px, the area %3")
                               .arg(m_name)
                               .arg(frame.width())
                               .arg(room.width()));
        QStringList sides;
        if (frame.left() < room.left())
            sides << QStringLiteral("%1 px left").arg(room.left() - frame.left());
        if (frame.top() < room.top())
            sides << QStringLiteral("%1 px up").arg(room.top() - frame.top());
        if (frame.right() > room.right() && frame.width() <= room.width())
            sides << QStringLiteral("%1 px right").arg(frame.right() - room.right());
        if (frame.bottom() > room.bottom() && frame.height() <= room.height())
            sides << QStringLiteral("%1 px down").arg(frame.bottom() - room.bottom());
        if (!sides.isEmpty())
            fail(m_window, QStringLiteral("%1 lies outside the screen's available area by %2").arg(m_name, sides.join(QStringLiteral(", "))));
        // A window drawn with a fixed border keeps its size. One the window manager may size after
        // all gets a sizing handle in its frame: a strip under the buttons, like a control cut at the
        // bottom edge. A window whose controls the screen fit made scroll may be sized on purpose.
        const auto* flate = m_window->findChild<QScrollArea*>(QStringLiteral("vyraRulleflate"), Qt::FindDirectChildrenOnly);
        const bool scrolls = flate && flate->widget()
                          && (flate->widget()->width() > flate->viewport()->width()
                              || flate->widget()->height() > flate->viewport()->height());
        if (m_window->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint) && !scrolls
            && m_window->minimumSize() != m_window->maximumSize())
            fail(m_window, QStringLiteral("%1 has a fixed border yet can be sized: the window manager adds a sizing strip "
                                          "at its bottom edge (%2x%3 px, %4x%5 at least)")
                               .arg(m_name)
                               .arg(m_window->width())
                               .arg(m_window->height())
                               .arg(m_window->minimumWidth())
                               .arg(m_window->minimumHeight()));
        // The title bar shows the title whole ("Ny VY…tabase" tells the user nothing).
        if (m_window->width() < titleRoom(m_window))
            fail(m_window, QStringLiteral("%1 cuts its title \"%2\": %3 px, the title needs %4")
                               .arg(m_name, m_window->windowTitle())
                               .arg(m_window->width())
                               .arg(titleRoom(m_window)));
    }

    void textFit(const QWidget* w, QSize need, QSize has)
    {
        if (need.width() > has.width() || need.height() > has.height())
            fail(w, QStringLiteral("%1 shows less than its text: needs %2x%3 px, has %4x%5")
                        .arg(describe(w))
                        .arg(need.width())
                        .arg(need.height())
                        .arg(has.width())
                        .arg(has.height()));
    }

    void checkControl(QWidget* w)
    {
        if (auto* l = qobject_cast<QLabel*>(w)) {
            checkLabel(l);
            checkFrameEdges(l);
        } else if (auto* b = qobject_cast<QPushButton*>(w))
            checkPushButton(b);
        else if (auto* t = qobject_cast<QToolButton*>(w))
            checkToolButton(t);
        else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
            checkIndicatorButton(static_cast<QAbstractButton*>(w));
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            checkGroupTitle(g);
        if (auto* box = qobject_cast<QPlainTextEdit*>(w); box && box->document()->isEmpty()
                                                         && box->verticalScrollBar()->isVisible())
            fail(w, QStringLiteral("%1 shows a vertical scroll bar with no text").arg(describe(w)));
        if (auto* table = qobject_cast<QTableView*>(w)) {
            checkHeadings(w, table->horizontalHeader());
            checkCells(table);
        } else if (auto* tree = qobject_cast<QTreeView*>(w))
            checkHeadings(w, tree->header());
    }

    // A field's frame: each edge stands out from the window around it, or the field reads as open
    // on that side. Read in the picture of the field as drawn in its window, mid-way along each edge.
    void checkFrameEdges(QLabel* l)
    {
        QWidget* p = l->parentWidget();
        if (!p || l->frameShape() == QFrame::NoFrame || l->frameWidth() == 0 || l->width() < 4 || l->height() < 4)
            return;
        const QImage picture = p->grab(l->geometry()).toImage();
        const qreal scale = qreal(picture.width()) / l->width();
        const int around = qGray(p->palette().color(p->backgroundRole()).rgb());
        // At a scale above 1 a line of the frame is drawn over a pixel or two of the picture: the
        // outermost pixels on each side, mid-way along it.
        const int band = std::max(1, int(std::ceil(scale)));
        const int w = picture.width();
        const int h = picture.height();
        const struct {
            const char* side;
            QPoint from;
            QPoint step;
        } edges[] = {{"left", {0, h / 2}, {1, 0}},
                     {"top", {w / 2, 0}, {0, 1}},
                     {"right", {w - band, h / 2}, {1, 0}},
                     {"bottom", {w / 2, h - band}, {0, 1}}};
        QStringList missing;
        for (const auto& e : edges) {
            int most = 0;
            for (int i = 0; i < band; ++i)
                most = std::max(most, std::abs(qGray(picture.pixel(e.from + i * e.step)) - around));
            if (most < kKantKontrast)
                missing << QString::fromLatin1(e.side);
        }
        if (!missing.isEmpty())
            fail(l, QStringLiteral("%1 draws its frame without its %2 edge (the window's grey is %3)")
                        .arg(describe(l), missing.join(QStringLiteral(" and ")))
                        .arg(around));
    }

    void checkLabel(QLabel* l)
    {
        if (l->text().isEmpty() || !l->pixmap().isNull() || !l->property(kDataField).toString().isEmpty())
            return;
        QString text = l->text();
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument doc;
            doc.setHtml(text);
            text = doc.toPlainText();
        }
        const QFontMetrics fm(l->font());
        const int m = l->margin();
        QRect cr = l->contentsRect().adjusted(m, m, -m, -m);
        int indent = l->indent();
        if (indent < 0 && l->frameWidth() > 0)
            indent = fm.horizontalAdvance(QLatin1Char('x')) / 2;
        if (indent > 0)
            cr.setWidth(cr.width() - indent);
        const int flags = l->buddy() ? Qt::TextShowMnemonic : 0;
        if (l->wordWrap()) {
            const QRect need = fm.boundingRect(QRect(0, 0, cr.width(), 100000), Qt::TextWordWrap | flags, text);
            textFit(l, QSize(qMin(need.width(), cr.width()), need.height()), cr.size());
        } else {
            textFit(l, fm.size(flags, text), cr.size());
        }
    }

    void checkPushButton(QPushButton* b)
    {
        if (b->text().isEmpty())
            return;
        QStyle* s = b->style();
        const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        int frame = 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        if (b->autoDefault() || b->isDefault())
            frame += 2 * s->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, b);
        const int margin = b->isFlat() ? 0 : s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        textFit(b, QSize(text.width() + icon + margin, text.height()), b->size() - QSize(frame, frame));
    }

    void checkToolButton(QToolButton* b)
    {
        if (b->text().isEmpty() || (b->toolButtonStyle() == Qt::ToolButtonIconOnly && !b->icon().isNull()))
            return;
        const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        const int frame = 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        QSize need = text;
        if (!b->icon().isNull()) {
            if (b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
                need.rwidth() += b->iconSize().width() + 4;
            else if (b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
                need.rheight() += b->iconSize().height() + 4;
        }
        textFit(b, need, b->size() - QSize(frame, frame));
    }

    void checkIndicatorButton(QAbstractButton* b)
    {
        if (b->text().isEmpty())
            return;
        const bool radio = qobject_cast<QRadioButton*>(b) != nullptr;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        const QRect contents = b->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
        const QSize text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        const QRect visible = contents.intersected(b->rect());
        textFit(b, QSize(text.width() + icon, text.height()), visible.size());
    }

    static QStyleOptionGroupBox groupOption(const QGroupBox* g)
    {
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame;
        if (!g->title().isEmpty())
            opt.subControls |= QStyle::SC_GroupBoxLabel;
        if (g->isCheckable())
            opt.subControls |= QStyle::SC_GroupBoxCheckBox;
        opt.features = g->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
        return opt;
    }

    static QRect titleRect(const QGroupBox* g)
    {
        if (g->title().isEmpty())
            return {};
        const QStyleOptionGroupBox opt = groupOption(g);
        return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    }

    void checkGroupTitle(QGroupBox* g)
    {
        const QRect title = titleRect(g);
        if (title.isNull())
            return;
        const QStyleOptionGroupBox opt = groupOption(g);
        const QRect frame = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, g);
        const QRect room = frame.isValid() ? frame.united(QRect(frame.left(), 0, frame.width(), 1)) : g->rect();
        if (!room.contains(title))
            fail(g, QStringLiteral("%1 shows less than its title: the title needs %2 px from the left, the frame is %3 px wide")
                        .arg(describe(g))
                        .arg(title.right() + 1)
                        .arg(room.right() + 1));
    }

    void checkHeadings(QWidget* grid, QHeaderView* h)
    {
        if (!h || !h->isVisible() || !h->model())
            return;
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0)
                continue;  // a column of width 0 is hidden from the user, heading and all
            const int need = headingWidth(h, c);
            const int has = h->sectionSize(c);
            if (need <= has)
                continue;
            // A heading may yield to the columns beside it only drawn as the start of its text and
            // "…" within its section, the whole text in its tip: one cut at both ends or by the
            // next column reads as another word.
            const QString text = h->model()->headerData(c, h->orientation()).toString();
            const QString tip = h->model()->headerData(c, h->orientation(), Qt::ToolTipRole).toString();
            const DrawnHeading drawn = drawnHeading(h, c);
            const int ellipsis = drawn.text.endsWith(QChar(0x2026)) ? 1 : drawn.text.endsWith(QLatin1String("...")) ? 3 : 0;
            const QString start = drawn.text.chopped(ellipsis);
            const bool elided = ellipsis > 0 && !drawn.beyond && text.startsWith(start)
                             && start.size() >= std::min<qsizetype>(3, text.size() - 1);
            if (elided && tip == text)
                continue;
            fail(grid, QStringLiteral("%1 heading \"%2\" (column %3) shows less than its text: needs %4 px, has %5, drawn as \"%6\"%7, tip \"%8\"")
                           .arg(describe(grid), text)
                           .arg(c)
                           .arg(need)
                           .arg(has)
                           .arg(drawn.text, drawn.beyond ? QStringLiteral(" beyond its section") : QString(), tip));
        }
    }

    static QString firstLine(QString text)
    {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QString line = text.section(QLatin1Char('\n'), 0, 0);
        return line.size() > 30 ? line.left(30) + QStringLiteral("...") : line;
    }

    // A date, a time, an amount or a number: cut, it reads as another value or none.
    static bool dateOrNumber(const QString& text)
    {
        static const QRegularExpression digits(QStringLiteral("^[-+]?[\\d.,:/ \\x{a0}%-]*\\d[\\d.,:/ \\x{a0}%-]*$"));
        return digits.match(text.trimmed()).hasMatch();
    }

    // The rows and cells a user sees: a row cut at the grid's bottom edge where the grid cannot
    // scroll, a cell whose lines need more height than its row, and a column of data (after the
    // first) without a heading.
    void checkCells(QTableView* t)
    {
        const QAbstractItemModel* m = t->model();
        if (!m || m->rowCount() == 0)
            return;
        QHeaderView* rows = t->verticalHeader();
        QHeaderView* cols = t->horizontalHeader();
        const QRect view = t->viewport()->rect();
        const bool canScroll = t->verticalScrollBar()->isVisible();
        const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
        const int grid = t->showGrid() ? 1 : 0;
        QSet<int> withData;
        // Per column: the first value that needs more width than the column gives, and its width.
        QHash<int, QPair<QString, int>> cut;
        for (int r = 0; r < m->rowCount(); ++r) {
            if (t->isRowHidden(r))
                continue;
            const int y = rows->sectionViewportPosition(r);
            const int h = t->rowHeight(r);
            if (y >= view.height())
                break;
            if (y + h <= 0)
                continue;
            if (!canScroll && y + h - grid > view.height())
                fail(t, QStringLiteral("%1 row %2 is cut at the grid's edge: shows %3 of its %4 px")
                            .arg(describe(t))
                            .arg(r)
                            .arg(view.height() - y)
                            .arg(h - grid));
            int lines = 0;  // the most lines a cell of the row shows
            for (int c = 0; c < m->columnCount(); ++c) {
                if (t->isColumnHidden(c) || t->columnWidth(c) == 0)
                    continue;
                const QModelIndex i = m->index(r, c);
                QString text = m->data(i, Qt::DisplayRole).toString();
                if (text.isEmpty())
                    continue;
                withData.insert(c);
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                const QVariant f = m->data(i, Qt::FontRole);
                const QFontMetrics fm(f.isValid() ? f.value<QFont>() : t->font());
                const int room = t->columnWidth(c) - grid - 2 * margin;
                const int flags = t->wordWrap() ? Qt::TextWordWrap : 0;
                const QRect need = fm.boundingRect(QRect(0, 0, qMax(1, room), 100000), flags, text);
                lines = qMax(lines, qMax(1, need.height() / qMax(1, fm.lineSpacing())));
                if (need.width() > room && dateOrNumber(text))
                    fail(t, QStringLiteral("%1 column %2 \"%3\" cuts the value \"%4\": needs %5 px, has %6")
                                .arg(describe(t))
                                .arg(c)
                                .arg(m->headerData(c, Qt::Horizontal).toString(), firstLine(text))
                                .arg(need.width() + grid + 2 * margin)
                                .arg(t->columnWidth(c)));
                else if (need.width() > room && !cut.contains(c))
                    cut.insert(c, {firstLine(text), need.width() + grid + 2 * margin});
                if (need.height() > h - grid)
                    fail(t, QStringLiteral("%1 row %2 column %3 \"%4\" shows less than its lines: needs %5 px, has %6")
                                .arg(describe(t))
                                .arg(r)
                                .arg(c)
                                .arg(firstLine(text))
                                .arg(need.height())
                                .arg(h - grid));
            }
            // Rows of one line twice as high as a line show half the list they could.
            const int line = t->fontMetrics().height();
            if (lines == 1 && h - grid > 2 * line)
                fail(t, QStringLiteral("%1 row %2 is %3 px high for one line of text of %4 px").arg(describe(t)).arg(r).arg(h - grid).arg(line));
        }
        // A value cut short while the grid stands partly empty: the column could have shown it.
        // The room a vertical scroll bar would take is kept back where none shows yet.
        int free = view.width();
        for (int c = 0; c < m->columnCount(); ++c)
            if (!t->isColumnHidden(c))
                free -= t->columnWidth(c);
        if (!t->verticalScrollBar()->isVisible() && t->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            free -= t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
        if (free > 0 && !cols->stretchLastSection())
            for (auto i = cut.cbegin(); i != cut.cend(); ++i)
                fail(t, QStringLiteral("%1 column %2 \"%3\" cuts \"%4\": needs %5 px, has %6, while the grid has %7 px free")
                            .arg(describe(t))
                            .arg(i.key())
                            .arg(m->headerData(i.key(), Qt::Horizontal).toString(), i.value().first)
                            .arg(i.value().second)
                            .arg(t->columnWidth(i.key()))
                            .arg(free));
        if (!cols->isVisible())
            return;
        // The first column may name its rows without a heading of its own.
        for (int c : withData)
            if (c > 0 && m->headerData(c, Qt::Horizontal).toString().trimmed().isEmpty())
                fail(t, QStringLiteral("%1 column %2 shows data under no heading").arg(describe(t)).arg(c));
    }

    // Plain holders of controls: the window, frames, pages. The insides of composite controls
    // (scroll areas, tab bars, button boxes) are the style's business.
    static bool isContainer(const QWidget* w)
    {
        if (w->parentWidget() && qobject_cast<const QAbstractScrollArea*>(w->parentWidget()))
            return false;
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        return qobject_cast<const QGroupBox*>(w) || cls == QLatin1String("QWidget") || cls == QLatin1String("QFrame");
    }

    static QRect visibleArea(const QWidget* c)
    {
        if (auto* g = qobject_cast<const QGroupBox*>(c)) {
            const QStyleOptionGroupBox opt = groupOption(g);
            const QRect frame = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, g);
            // Inside the frame's line; a titled frame's band above the line counts as its inside.
            const QRect inner = frame.adjusted(1, 1, -1, -1);
            return g->title().isEmpty() ? inner : QRect(inner.left(), 0, inner.width(), inner.bottom() + 1);
        }
        if (auto* f = qobject_cast<const QFrame*>(c))
            return f->contentsRect();
        return c->rect();
    }

    // The page of controls a scroll area shows: every part of it within reach of a scroll bar, and
    // no scrolling over a blank strip wider than a scroll bar past the last control.
    void checkScrollPage(QScrollArea* area)
    {
        QWidget* page = area->widget();
        if (!page || !page->isVisible())
            return;
        const QSize view = area->viewport()->size();
        const QScrollBar* h = area->horizontalScrollBar();
        const QScrollBar* v = area->verticalScrollBar();
        const int reachW = view.width() + (h->isVisible() ? h->maximum() : 0);
        const int reachH = view.height() + (v->isVisible() ? v->maximum() : 0);
        QStringList past;
        if (page->width() > reachW)
            past << QStringLiteral("%1 px right").arg(page->width() - reachW);
        if (page->height() > reachH)
            past << QStringLiteral("%1 px down").arg(page->height() - reachH);
        if (!past.isEmpty())
            fail(area, QStringLiteral("the page of %1 lies past the visible area by %2, out of a scroll bar's reach")
                           .arg(describe(area), past.join(QStringLiteral(", "))));
        QRect used;
        for (QObject* o : page->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisible())
                used |= w->geometry();
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        QStringList blank;
        if (h->isVisible() && page->width() - (used.right() + 1) > bar)
            blank << QStringLiteral("%1 px right").arg(page->width() - (used.right() + 1));
        if (v->isVisible() && page->height() - (used.bottom() + 1) > bar)
            blank << QStringLiteral("%1 px down").arg(page->height() - (used.bottom() + 1));
        if (!blank.isEmpty())
            fail(area, QStringLiteral("%1 scrolls over a page larger than its controls by %2")
                           .arg(describe(area), blank.join(QStringLiteral(", "))));
    }

    // The screen's room decides the window's size: maximized, or its controls moved onto a page
    // that scrolls.
    bool fitted() const
    {
        return m_window->isMaximized() || m_window->findChild<QScrollArea*>(QStringLiteral("vyraRulleflate"));
    }

    // A list gets the rows the screen has room for: a window short of room shrinks its blank
    // space and fixed controls first, or scrolls.
    void checkListRows(QAbstractItemView* list)
    {
        const int row = listRowHeight(list);
        const int shows = list->viewport()->height() / qMax(1, row);
        const int room = listRoomRows(list);
        if (shows < room)
            fail(list, QStringLiteral("%1 shows %2 row%3 where the screen has room for %4")
                           .arg(describe(list))
                           .arg(shows)
                           .arg(shows == 1 ? QString() : QStringLiteral("s"))
                           .arg(room));
    }

    static bool mayOverlap(const QWidget* a, const QWidget* b)
    {
        return (!b->objectName().isEmpty() && a->property(kMayOverlap).toStringList().contains(b->objectName()))
            || (!a->objectName().isEmpty() && b->property(kMayOverlap).toStringList().contains(a->objectName()));
    }

    void checkContainer(QWidget* c)
    {
        if (qobject_cast<QMainWindow*>(c))
            return;  // its layout places menu, central widget and bars
        QList<QWidget*> controls;
        for (QObject* o : c->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !w->isWindow() && w->isVisible() && !w->size().isEmpty())
                controls << w;
        }
        const QRect area = visibleArea(c);
        const QString where = describe(c);
        for (QWidget* w : controls) {
            const QRect g = w->geometry();
            if (!area.contains(g)) {
                QStringList sides;
                if (g.left() < area.left())
                    sides << QStringLiteral("%1 px left").arg(area.left() - g.left());
                if (g.top() < area.top())
                    sides << QStringLiteral("%1 px up").arg(area.top() - g.top());
                if (g.right() > area.right())
                    sides << QStringLiteral("%1 px right").arg(g.right() - area.right());
                if (g.bottom() > area.bottom())
                    sides << QStringLiteral("%1 px down").arg(g.bottom() - area.bottom());
                fail(w, QStringLiteral("%1 sticks out of %2 by %3").arg(describe(w), where, sides.join(QStringLiteral(", "))));
            }
        }
        if (auto* g = qobject_cast<QGroupBox*>(c)) {
            const QRect title = titleRect(g);
            for (QWidget* w : controls)
                if (!title.isNull() && w->geometry().intersects(title) && !mayOverlap(w, g))
                    fail(w, QStringLiteral("%1 covers the title of %2").arg(describe(w), where));
        }
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j) {
                QWidget* a = controls[i];
                QWidget* b = controls[j];
                const QRect both = a->geometry().intersected(b->geometry());
                if (!both.isEmpty() && !mayOverlap(a, b))
                    fail(a, QStringLiteral("%1 and %2 overlap in %3 (%4x%5 px at %6,%7)")
                                .arg(describe(a), describe(b), where)
                                .arg(both.width())
                                .arg(both.height())
                                .arg(both.x())
                                .arg(both.y()));
            }
    }
};

QString fileSafe(QString s)
{
    static const QRegularExpression bad(QStringLiteral("[^A-Za-z0-9æøåÆØÅ_-]+"));
    return s.replace(bad, QStringLiteral("_"));
}

void picture(QWidget* window, const QString& name, const QString& tab)
{
    QString file = name;
    if (!tab.isEmpty())
        file += QLatin1Char('-') + tab;
    window->grab().save(QDir(testOutputDir()).filePath(QStringLiteral("window-%1.png").arg(fileSafe(file))));
}

// A grid that Tab steps through cell by cell holds the keyboard: Tab must reach the next control.
QStringList tabHolders(QWidget* window, const QString& name)
{
    QStringList found;
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
        if (v->window() == window && v->tabKeyNavigation() && (v->focusPolicy() & Qt::TabFocus) && v->isVisibleTo(window))
            found << QStringLiteral("%1: %2 holds Tab: it moves from cell to cell, never to the next control")
                         .arg(name, v->objectName());
    return found;
}

}  // namespace

QStringList checkWindow(QWidget* window, const QString& name)
{
    QStringList findings;
    QSet<QString> seen;
    auto pass = [&](const QString& tab) {
        QCoreApplication::processEvents();
        Checker c(window, name);
        c.run();
        for (const QString& f : c.findings)
            if (!seen.contains(f)) {
                seen.insert(f);
                findings << f;
            }
        picture(window, name, tab);
    };
    pass(QString());
    // Every page of every tab control, each in turn, the others as they are.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible())
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i) || i == was)
                continue;
            tabs->setCurrentIndex(i);
            pass(tabs->objectName() + QLatin1Char('-') + tabs->tabText(i));
        }
        tabs->setCurrentIndex(was);
    }
    findings << tabHolders(window, name);
    return findings;
}

namespace {

// A label that names the field beside it: text without a frame of its own.
bool isCaption(const QWidget* w)
{
    const auto* l = qobject_cast<const QLabel*>(w);
    return l && !l->text().isEmpty() && l->frameShape() == QFrame::NoFrame;
}

// The visible controls of a container, in `to`'s coordinates. A caption reaches down as far as the
// field it names, the nearest control right of it on its line: the blank under the caption of a
// tall box is the box's line, not room to spare.
QList<QRect> controlsOf(const QWidget* container, const QWidget* to)
{
    QList<QRect> r;
    QList<bool> caption;
    for (QObject* o : container->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisible() && !w->size().isEmpty()) {
            r << QRect(w->mapTo(to, QPoint(0, 0)), w->size());
            caption << isCaption(w);
        }
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (!caption.at(i))
            continue;
        qsizetype field = -1;
        for (qsizetype j = 0; j < r.size(); ++j)
            if (!caption.at(j) && r.at(j).left() > r.at(i).right() && r.at(j).top() <= r.at(i).bottom()
                && r.at(j).bottom() >= r.at(i).top() && (field < 0 || r.at(j).left() < r.at(field).left()))
                field = j;
        if (field >= 0 && r.at(field).bottom() > r.at(i).bottom())
            r[i].setBottom(r.at(field).bottom());
    }
    return r;
}

// The blank strip along the bottom edge of `room` under the controls: the longest run of columns
// of pixels where more than `margin` px lie blank under the lowest control, at least a quarter of
// the controls' width long (a gap between two columns of controls, crossed by none, is no part of
// one); its height (the least blank along it) and its width. Empty where there is none.
QSize bottomStrip(const QList<QRect>& controls, const QRect& room, int margin)
{
    QRect used;
    for (const QRect& c : controls)
        used |= c;
    if (used.isNull())
        return {};
    QSize best;
    int runStart = -1, runDepth = 0;
    for (int x = used.left(); x <= used.right() + 1; ++x) {
        int lowest = INT_MIN;
        for (const QRect& c : controls)
            if (c.left() <= x && x <= c.right())
                lowest = std::max(lowest, c.bottom());
        // Under a control that spans a row of lower ones (a list over its buttons) the blank level
        // with that row is the row's room: it counts from the row's bottom.
        int floor = lowest;
        for (const QRect& c : controls)
            if (c.left() <= x && x <= c.right() && c.bottom() == lowest)
                for (const QRect& d : controls)
                    if (d.top() > c.bottom() && d.left() <= c.right() && d.right() >= c.left())
                        floor = std::max(floor, d.bottom());
        lowest = floor;
        // A line no control crosses is a gap between controls, blank whatever the edge.
        const int depth = x > used.right() || lowest == INT_MIN ? 0 : room.bottom() - lowest;
        if (depth > margin) {
            runDepth = runStart < 0 ? depth : std::min(runDepth, depth);
            if (runStart < 0)
                runStart = x;
        } else if (runStart >= 0) {
            const int length = x - runStart;
            if (length * 4 >= used.width() && length > best.width())
                best = QSize(length, runDepth);
            runStart = -1;
        }
    }
    return best.isValid() ? QSize(best.width(), best.height()) : QSize();
}

QList<QRect> transposed(const QList<QRect>& rects)
{
    QList<QRect> r;
    for (const QRect& c : rects)
        r << c.transposed().translated(c.y() - c.x(), c.x() - c.y());
    return r;
}

}  // namespace

QStringList checkNeedlessSpace(QWidget* window, const QString& name, int margin)
{
    QStringList findings;
    if (qobject_cast<QMainWindow*>(window) && (window->isMaximized() || window->isFullScreen()))
        return findings;
    QCoreApplication::processEvents();
    const auto blank = [&](const QList<QRect>& controls, const QRect& room, const QString& what) {
        const QSize under = bottomStrip(controls, room, margin);
        const QSize beside = bottomStrip(transposed(controls), room.transposed().translated(room.y() - room.x(), room.x() - room.y()), margin);
        if (!beside.isEmpty())
            findings << QStringLiteral("%1: %2 leaves a blank strip %3 px wide right of its controls (%4 px high)")
                            .arg(name, what).arg(beside.height()).arg(beside.width());
        if (!under.isEmpty())
            findings << QStringLiteral("%1: %2 leaves a blank strip %3 px high under its controls (%4 px wide)")
                            .arg(name, what).arg(under.height()).arg(under.width());
    };
    // The room the controls stand in: the page they scroll on, else the window's inside.
    auto* flate = window->findChild<QScrollArea*>(QStringLiteral("vyraRulleflate"), Qt::FindDirectChildrenOnly);
    QWidget* page = flate && flate->widget() ? flate->widget() : window;
    if (!qobject_cast<QMainWindow*>(page))
        blank(controlsOf(page, page), page->rect(), page == window ? QStringLiteral("the window") : QStringLiteral("the page of the window"));
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible() || tabs->window() != window)
            continue;
        QWidget* tabPage = tabs->currentWidget();
        if (!tabPage || !tabPage->isVisible())
            continue;
        // A control of the window laid over the page counts as the page's.
        const QRect pageRect(tabPage->mapTo(window, QPoint(0, 0)), tabPage->size());
        QList<QRect> controls = controlsOf(tabPage, window);
        for (const QRect& r : controlsOf(tabs->parentWidget(), window))
            if (r != QRect(tabs->mapTo(window, QPoint(0, 0)), tabs->size()) && pageRect.intersects(r))
                controls << r.intersected(pageRect);
        for (QRect& r : controls)
            r.translate(-pageRect.topLeft());
        blank(controls, tabPage->rect(), QStringLiteral("tab \"%1\"").arg(tabs->tabText(tabs->currentIndex())));
    }
    // A list as wide as its window's room: its columns take the width it has.
    for (QTableView* list : window->findChildren<QTableView*>()) {
        if (!list->isVisible() || list->window() != window || list->horizontalScrollBar()->isVisible())
            continue;
        const QRect inPage(list->mapTo(page, QPoint(0, 0)), list->size());
        if (page->width() - (inPage.right() + 1) > margin)
            continue;
        const QHeaderView* h = list->horizontalHeader();
        int columns = 0;
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                columns += h->sectionSize(c);
        const int past = list->viewport()->width() - columns;
        if (past > margin)
            findings << QStringLiteral("%1: %2 leaves %3 px blank right of its last column").arg(name, describe(list)).arg(past);
    }
    if (flate && flate->widget()) {
        QRect used;
        for (const QRect& r : controlsOf(page, page))
            used |= r;
        const QSize view = flate->viewport()->size();
        QStringList sides;
        const QScrollBar* h = flate->horizontalScrollBar();
        const QScrollBar* v = flate->verticalScrollBar();
        const int pastW = h->isVisible() ? h->maximum() - std::max(0, used.right() + 1 - view.width()) : 0;
        const int pastH = v->isVisible() ? v->maximum() - std::max(0, used.bottom() + 1 - view.height()) : 0;
        if (pastW > margin)
            sides << QStringLiteral("%1 px right").arg(pastW);
        if (pastH > margin)
            sides << QStringLiteral("%1 px down").arg(pastH);
        if (!sides.isEmpty())
            findings << QStringLiteral("%1: the window scrolls %2 past its last control").arg(name, sides.join(QStringLiteral(", ")));
    }
    return findings;
}

void useOffscreenScreen(QSize size)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform != "offscreen" && !platform.startsWith("offscreen:"))
        return;
    // A desktop's font resolution, where CTest names one: the toolkit scales the windows by it.
    const int dpi = qEnvironmentVariableIntValue("VYRA_TEST_DPI") > 0 ? qEnvironmentVariableIntValue("VYRA_TEST_DPI") : 96;
    const QString file = QDir::temp().filePath(
        QStringLiteral("vyra-offscreen-%1x%2-%3.json").arg(size.width()).arg(size.height()).arg(dpi));
    // Written whole and renamed into place: test programs running side by side read it meanwhile.
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QStringLiteral(R"({"screens": [{"name": "Desk", "x": 0, "y": 0, "width": %1, "height": %2, )"
                           R"("logicalDpi": %3, "logicalBaseDpi": 96, "dpr": 1}]})")
                .arg(size.width())
                .arg(size.height())
                .arg(dpi)
                .toUtf8());
    if (!f.commit())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
}

}  // namespace vyra::test
