#include "core/ElidedHeadings.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace vyra {

namespace {

constexpr char kNavn[] = "vyraForkortOverskrifter";

// The header's own style, but a heading's label that is wider than its room is cut as the header's
// elide mode says before it is drawn.
class ForkortendeStil : public QProxyStyle {
public:
    explicit ForkortendeStil(QStyle* grunn) : QProxyStyle(grunn) { setObjectName(QLatin1String(kNavn)); }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* hode = qobject_cast<const QHeaderView*>(widget);
        const auto* valg = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element != CE_HeaderLabel || !hode || !valg || valg->text.isEmpty() || hode->textElideMode() == Qt::ElideNone) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The room the label has beside its icon, in the font it is drawn in: bold where the
        // section is highlighted.
        int rom = valg->rect.width();
        if (!valg->icon.isNull())
            rom -= pixelMetric(PM_SmallIconSize, option, widget) + 2;
        QFont skrift = painter->font();
        if (valg->state & State_On)
            skrift.setBold(true);
        // Cut as soon as the text's whole pixels exceed the room, as the heading's width is reckoned
        // (headingWidth), not only once its exact width does: no heading drawn whole spills a part
        // of a pixel over its edge.
        const QFontMetrics mål(skrift, painter->device());
        const int bredde = mål.size(0, valg->text).width();
        if (bredde <= rom) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const QString tekst = mål.elidedText(valg->text, hode->textElideMode(), std::min(rom, bredde - 1));
        if (tekst == valg->text) {
            QProxyStyle::drawControl(element, option, painter, widget);
        } else if (const auto* v2 = qstyleoption_cast<const QStyleOptionHeaderV2*>(option)) {
            QStyleOptionHeaderV2 kort(*v2);
            kort.text = tekst;
            QProxyStyle::drawControl(element, &kort, painter, widget);
        } else {
            QStyleOptionHeader kort(*valg);
            kort.text = tekst;
            QProxyStyle::drawControl(element, &kort, painter, widget);
        }
    }
};

}  // namespace

void forkortOverskrifter(QHeaderView* header)
{
    if (header->style()->objectName() == QLatin1String(kNavn))
        return;
    // A style of the same kind as the one the header draws with now: a proxy takes over the style it
    // is given, and the application's is not the header's to give away.
    QStyle* grunn = QStyleFactory::create(header->style()->name());
    if (!grunn)
        return;
    auto* stil = new ForkortendeStil(grunn);
    stil->setParent(header);
    header->setTextElideMode(Qt::ElideRight);
    header->setStyle(stil);
}

}  // namespace vyra
