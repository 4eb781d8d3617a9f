#include "core/Twips.h"

#include "core/ScreenFit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace vyra {

namespace {

// MS Sans Serif 8 at 96 dpi: the alphabet's mean advance and the line height, in pixels.
constexpr double designMeanAdvance = 5.69;
constexpr double designLineHeight = 13.0;
constexpr double twipsPerDesignPixel = 15.0;
constexpr double designPointSize = 8.0;

double g_scale = 0.0;

double computeScale()
{
    const QFontMetricsF fm(windowFont());
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const double advance = fm.horizontalAdvance(alphabet) / alphabet.size();
    return std::max({1.0, advance / designMeanAdvance, fm.height() / designLineHeight});
}

}  // namespace

QFont windowFont()
{
    // The desktop's size where it is larger: a user who has made his fonts larger reads the
    // windows at that size, and the twip scale follows. Never smaller than drawn.
    QFont f = QApplication::font();
    if (f.pointSizeF() < designPointSize)
        f.setPointSizeF(designPointSize);
    return f;
}

void useWindowFont(QWidget* window)
{
    window->setFont(windowFont());
    keepOnScreen(window);
}

double twipScale()
{
    if (g_scale <= 0.0)
        g_scale = computeScale();
    return g_scale;
}

void resetTwipScale()
{
    g_scale = 0.0;
}

int twipsToPixels(int twips)
{
    return static_cast<int>(std::lround(twips * twipScale() / twipsPerDesignPixel));
}

int pixelsToTwips(int pixels)
{
    return static_cast<int>(std::lround(pixels * twipsPerDesignPixel / twipScale()));
}

QRect twipRect(int left, int top, int width, int height)
{
    const int x = twipsToPixels(left), y = twipsToPixels(top);
    // Right and bottom edges are converted too, so touching controls stay touching.
    return QRect(x, y, twipsToPixels(left + width) - x, twipsToPixels(top + height) - y);
}

void allowOverlap(QWidget* a, QWidget* b)
{
    const auto add = [](QWidget* w, const QString& other) {
        QStringList names = w->property(kMayOverlap).toStringList();
        if (!names.contains(other))
            names << other;
        w->setProperty(kMayOverlap, names);
    };
    add(a, b->objectName());
    add(b, a->objectName());
}

int headingWidth(const QHeaderView* header, int logicalIndex)
{
    const QAbstractItemModel* model = header->model();
    if (!model)
        return 0;
    const QString text = model->headerData(logicalIndex, header->orientation(), Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    QFont font = header->font();
    const QVariant roleFont = model->headerData(logicalIndex, header->orientation(), Qt::FontRole);
    if (roleFont.canConvert<QFont>())
        font = qvariant_cast<QFont>(roleFont);
    // A header that highlights the sections of the selection draws them in bold.
    if (header->highlightSections())
        font.setBold(true);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int width = QFontMetrics(font).size(0, text).width() + 2 * margin;
    if (header->isSortIndicatorShown())
        width += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return width;
}

void setTwipColumnWidth(QTableView* grid, int column, int twips)
{
    grid->setColumnWidth(column, std::max(twipsToPixels(twips), headingWidth(grid->horizontalHeader(), column)));
}

}  // namespace vyra
