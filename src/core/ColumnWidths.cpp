#include "core/ColumnWidths.h"

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/Twips.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

namespace vyra {

QString Kolonnebredder::nøkkel(int kolonne) const
{
    return stamme + QString::number(kolonne);
}

int Kolonnebredder::standardFor(int kolonne) const
{
    const int i = kolonne - fra;
    return i >= 0 && i < standarder.size() ? standarder[i] : standard;
}

namespace {

// The stored width in twips, or 0 when it is missing, not a number, or 0 or less.
int lagretTwips(const Kolonnebredder& k, int kolonne)
{
    bool ok = false;
    const int twips = app().settings->get(k.seksjon, k.nøkkel(kolonne)).toInt(&ok);
    return ok && twips > 0 ? twips : 0;
}

}  // namespace

int lagretBredde(const Kolonnebredder& k, int kolonne)
{
    const int twips = lagretTwips(k, kolonne);
    return twips > 0 ? twips : k.standardFor(kolonne);
}

bool harLagretBredde(const Kolonnebredder& k, int kolonne)
{
    return lagretTwips(k, kolonne) > 0;
}

void lesBredder(QTableView* grid, const Kolonnebredder& k)
{
    const int kolonner = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = k.fra; c <= k.til && c < kolonner; ++c) {
        setTwipColumnWidth(grid, c, lagretBredde(k, c));
        if (harLagretBredde(k, c))
            brukersBredde(grid, c);
    }
}

void lagreBredder(const QTableView* grid, const Kolonnebredder& k)
{
    const int kolonner = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = k.fra; c <= k.til && c < kolonner; ++c)
        if (erBrukersBredde(grid, c))
            app().settings->save(k.seksjon, k.nøkkel(c), QString::number(pixelsToTwips(grid->columnWidth(c))));
}

namespace {

constexpr char kBrukersKolonner[] = "vyraBrukersKolonner";
constexpr char kSisteFyller[] = "vyraSisteFyller";
// The last column's fill: its index, its width once filled and the width it was given.
constexpr char kFyll[] = "vyraFyll";

// The width the columns may share: the list inside its frame, less its row headings and the room
// of a vertical scroll bar, which the next rows may bring.
int kolonnerom(QAbstractItemView* list)
{
    int rom = list->width() - 2 * list->frameWidth();
    if (auto* table = qobject_cast<QTableView*>(list))
        if (!table->verticalHeader()->isHidden())
            rom -= table->verticalHeader()->width();
    if (list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        rom -= list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    return rom;
}

// A date, a time, an amount or a number: cut short it reads as another value, or as none.
bool datoEllerTall(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        break;
    }
    static const QRegularExpression siffer(QStringLiteral("^[-+]?[\\d.,:/ \\x{a0}%-]*\\d[\\d.,:/ \\x{a0}%-]*$"));
    return siffer.match(v.toString().trimmed()).hasMatch();
}

// True when the column shows a date or a number in one of the rows in view: those are never cut.
bool visesHelt(const QAbstractItemView* list, int column)
{
    const QAbstractItemModel* m = list->model();
    const int rader = std::min(m->rowCount(list->rootIndex()), 200);
    for (int r = 0; r < rader; ++r) {
        const QVariant v = m->data(m->index(r, column, list->rootIndex()), Qt::DisplayRole);
        if (!v.isNull() && !v.toString().isEmpty())
            return datoEllerTall(v);
    }
    return false;
}

// Watches one list: the rows it is given and its size bring a new fitting, and a column the user
// drags with the mouse becomes his.
class Kolonnevakt : public QObject {
public:
    explicit Kolonnevakt(QAbstractItemView* list) : QObject(list), m_list(list)
    {
        setObjectName(QStringLiteral("vyraKolonnevakt"));
        list->installEventFilter(this);
        if (QAbstractItemModel* m = list->model()) {
            connect(m, &QAbstractItemModel::modelReset, this, &Kolonnevakt::senere);
            connect(m, &QAbstractItemModel::layoutChanged, this, &Kolonnevakt::senere);
            connect(m, &QAbstractItemModel::headerDataChanged, this, &Kolonnevakt::senere);
            connect(m, &QAbstractItemModel::rowsInserted, this, &Kolonnevakt::senere);
            connect(m, &QAbstractItemModel::columnsInserted, this, &Kolonnevakt::senere);
            connect(m, &QAbstractItemModel::dataChanged, this, &Kolonnevakt::senere);
        }
        if (QHeaderView* h = kolonnehodet(list)) {
            h->viewport()->installEventFilter(this);
            connect(h, &QHeaderView::sectionResized, this, [this](int c) {
                if (m_trekker)
                    brukersBredde(m_list, c);
            });
        }
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_trekker = o != m_list;
            break;
        case QEvent::MouseButtonRelease:
            m_trekker = false;
            break;
        case QEvent::Show:
        case QEvent::Resize:
            if (o == m_list)
                senere();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void senere()
    {
        if (m_venter)
            return;
        m_venter = true;
        QTimer::singleShot(0, this, [this] {
            m_venter = false;
            if (m_list)
                tilpassKolonner(m_list);
        });
    }

    QPointer<QAbstractItemView> m_list;
    bool m_venter = false;
    bool m_trekker = false;
};

}  // namespace

QHeaderView* kolonnehodet(QAbstractItemView* list)
{
    if (auto* table = qobject_cast<QTableView*>(list))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<QTreeView*>(list))
        return tree->header();
    return nullptr;
}

void brukersBredde(QAbstractItemView* list, int column)
{
    QVariantList kolonner = list->property(kBrukersKolonner).toList();
    if (!kolonner.contains(column)) {
        kolonner << column;
        list->setProperty(kBrukersKolonner, kolonner);
    }
}

bool erBrukersBredde(const QAbstractItemView* list, int column)
{
    return list->property(kBrukersKolonner).toList().contains(column);
}

void tilpassKolonner(QAbstractItemView* list)
{
    QHeaderView* h = kolonnehodet(list);
    if (!h || !list->model() || h->stretchLastSection())
        return;
    const QVariantList brukers = list->property(kBrukersKolonner).toList();
    const bool fyller = list->property(kSisteFyller).toBool();
    if (fyller) {
        // The width given to the last column last time goes back into the room first, unless the
        // column was sized anew since.
        const QVariantList fyll = list->property(kFyll).toList();
        if (fyll.size() == 3 && h->sectionSize(fyll[0].toInt()) == fyll[1].toInt())
            h->resizeSection(fyll[0].toInt(), fyll[1].toInt() - fyll[2].toInt());
        list->setProperty(kFyll, QVariant());
    }
    const auto trenger = [&](int c) { return std::max(list->sizeHintForColumn(c), headingWidth(h, c)); };
    const auto vist = [h](int c) { return !h->isSectionHidden(c) && h->sectionSize(c) > 0; };
    // Dates and numbers first, whatever room it takes.
    for (int c = 0; c < h->count(); ++c)
        if (vist(c) && visesHelt(list, c) && trenger(c) > h->sectionSize(c))
            h->resizeSection(c, trenger(c));
    int ledig = kolonnerom(list);
    for (int c = 0; c < h->count(); ++c)
        if (!h->isSectionHidden(c))
            ledig -= h->sectionSize(c);
    // A list that scrolls sideways loses nothing more by a wider column.
    const bool sidelengs = ledig < 0;
    for (int v = 0; v < h->count() && (sidelengs || ledig > 0); ++v) {
        const int c = h->logicalIndex(v);
        if (!vist(c) || brukers.contains(c))
            continue;
        int mer = trenger(c) - h->sectionSize(c);
        if (!sidelengs)
            mer = std::min(mer, ledig);
        if (mer > 0) {
            h->resizeSection(c, h->sectionSize(c) + mer);
            ledig -= mer;
        }
    }
    if (fyller && ledig > 0) {
        for (int v = h->count() - 1; v >= 0; --v) {
            const int c = h->logicalIndex(v);
            if (!vist(c))
                continue;
            h->resizeSection(c, h->sectionSize(c) + ledig);
            list->setProperty(kFyll, QVariantList{c, h->sectionSize(c), ledig});
            break;
        }
    }
}

void sisteKolonneFyller(QAbstractItemView* list)
{
    list->setProperty(kSisteFyller, true);
    følgInnholdet(list);
}

void følgInnholdet(QAbstractItemView* list)
{
    if (!list->findChild<QObject*>(QStringLiteral("vyraKolonnevakt"), Qt::FindDirectChildrenOnly))
        new Kolonnevakt(list);
    tilpassKolonner(list);
}

}  // namespace vyra
