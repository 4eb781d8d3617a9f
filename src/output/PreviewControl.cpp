/*
 * Lays the document's pages out in one column and replays those in view through paintPage. The
 * scroll bars count viewport pixels while callers speak twips, and scale() converts between the
 * two. updateScrollBars and paintEvent work out the same page sizes and gaps, so they must change
 * together. Zooming, resizing and document changes each recompute the scroll ranges.
 */
#include "output/PreviewControl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace vyra {

namespace {
constexpr int Gap = 16;  // pixels around and between pages
}

PreviewControl::PreviewControl(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("VSPrinter1"));
    setFocusPolicy(Qt::StrongFocus);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

double PreviewControl::scale() const
{
    // At 100 % and 96 dpi this is 96 / 1440, so one pixel covers 15 twips.
    return m_zoom / 100.0 * logicalDpiX() / TwipsPerInch;
}

void PreviewControl::setZoom(double percent)
{
    m_zoom = qBound(5.0, percent, 1000.0);
    updateScrollBars();
    viewport()->update();
}

int PreviewControl::scrollLeft() const
{
    return qRound(horizontalScrollBar()->value() / scale());
}

int PreviewControl::scrollTop() const
{
    return qRound(verticalScrollBar()->value() / scale());
}

void PreviewControl::setScrollLeft(int twips)
{
    // Without pages the position is remembered, because setValue clamps to a range that may still
    // be too short; -1 means nothing is waiting.
    m_wantLeft = pageCount() > 0 ? -1 : twips;
    horizontalScrollBar()->setValue(qRound(twips * scale()));
}

void PreviewControl::setScrollTop(int twips)
{
    m_wantTop = pageCount() > 0 ? -1 : twips;
    verticalScrollBar()->setValue(qRound(twips * scale()));
}

void PreviewControl::documentChanged()
{
    // The ranges come first: setValue would clamp a waiting position to the old, possibly empty
    // range.
    updateScrollBars();
    if (pageCount() > 0) {
        if (m_wantLeft >= 0)
            horizontalScrollBar()->setValue(qRound(m_wantLeft * scale()));
        if (m_wantTop >= 0)
            verticalScrollBar()->setValue(qRound(m_wantTop * scale()));
        m_wantLeft = m_wantTop = -1;
    }
    viewport()->update();
}

void PreviewControl::updateScrollBars()
{
    const double s = scale();
    const int pages = pageCount();
    const int contentW = qRound(pageWidth() * s) + 2 * Gap;
    // The page height is rounded before multiplying, as in paintEvent, so both agree on where the
    // last page ends: two pages of 1000 pixels need 2 * 1016 + 16 = 2048.
    const int contentH = pages == 0 ? 0 : pages * (qRound(pageHeight() * s) + Gap) + Gap;
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, contentW - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, qMax(0, contentH - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
}

void PreviewControl::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), QColor(128, 128, 128));
    const double s = scale();
    const int pw = qRound(pageWidth() * s);
    const int ph = qRound(pageHeight() * s);
    // Centred when there is room, else Gap from the edge: an 800 pixel page in a 1000 pixel view
    // starts at 100.
    const int left = qMax(Gap, (viewport()->width() - pw) / 2) - horizontalScrollBar()->value();
    for (int n = 1; n <= pageCount(); ++n) {
        const int top = Gap + (n - 1) * (ph + Gap) - verticalScrollBar()->value();
        if (top > viewport()->height() || top + ph < 0)
            continue;
        const QRect pageRect(left, top, pw, ph);
        p.fillRect(pageRect.translated(3, 3), QColor(60, 60, 60));
        p.fillRect(pageRect, Qt::white);
        p.save();
        // The clip is in viewport pixels, so it is set before the painter switches to twips.
        p.setClipRect(pageRect);
        p.translate(left, top);
        p.scale(s, s);
        paintPage(*this, n, p);
        p.restore();
    }
}

void PreviewControl::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void PreviewControl::wheelEvent(QWheelEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        setZoom(m_zoom + (e->angleDelta().y() > 0 ? 10 : -10));
        e->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(e);
}

void PreviewControl::keyPressEvent(QKeyEvent* e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal) {
            setZoom(m_zoom + 10);
            return;
        }
        if (e->key() == Qt::Key_Minus) {
            setZoom(m_zoom - 10);
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(e);
}

}  // namespace vyra
