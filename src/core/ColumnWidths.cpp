#include "core/ColumnWidths.h"

#include "core/AppState.h"
#include "core/ElidedHeadings.h"
#include "core/FormLayout.h"
#include "core/ScreenFit.h"
#include "core/SettingsStore.h"
#include "core/Twips.h"
#include "core/Wait.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <limits>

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

constexpr char kBrukersKolonner[] = "vyraBrukersKolonner";
constexpr char kSisteFyller[] = "vyraSisteFyller";
constexpr char kHelKolonne[] = "vyraHelKolonne";
// The last column's fill: its index, its width once filled and the width it was lent.
constexpr char kFyll[] = "vyraFyll";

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
            app().settings->save(k.seksjon, k.nøkkel(c), QString::number(pixelsToTwips(egenBredde(grid, c))));
}

namespace {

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

// Reaches a table's view option, which the table keeps to itself and its delegates.
struct Tabellvalg : QTableView {
    static void fyll(const QTableView* table, QStyleOptionViewItem* option)
    {
        (table->*(&Tabellvalg::initViewItemOption))(option);
    }
};

// A cell the standard delegate draws as plain text: what its width depends on besides the view's
// option.
struct Tekstcelle {
    int justering;
    int type;
    QString tekst;
    bool operator==(const Tekstcelle&) const = default;
};

size_t qHash(const Tekstcelle& c, size_t seed = 0)
{
    return qHashMulti(seed, c.justering, c.type, c.tekst);
}

// The widths of cells measured before, for every list: a text laid out once is not laid out again
// as the next row, the next fitting or the next opening of the window shows it. Only cells that
// the standard delegate draws as plain text are kept, under the option, font, resolution and
// style they were measured with. It holds a large list's measured rows under a few fonts and
// styles, a few megabytes at most.
QHash<Tekstcelle, int>& målteCeller(const QString& valg)
{
    static QHash<QString, QHash<Tekstcelle, int>> celler;
    auto i = celler.find(valg);
    if (i == celler.end()) {
        if (celler.size() > 16)
            celler.clear();
        i = celler.insert(valg, {});
    } else if (i->size() > 20000) {
        i->clear();
    }
    return *i;
}

// The width the cells of the column need, as QTableView::sizeHintForColumn finds it: the same
// rows (those in view, then alternately above and below them, as many as the heading's precision
// allows), each measured by its delegate, but a cell already measured with the same text, font and
// style taken from målteCeller. -1 where the table measures otherwise (a delegate or style sheet
// of its own, a widget in a cell): the caller asks the table itself.
int celleBredde(const QTableView* table, int column)
{
    const QAbstractItemModel* m = table->model();
    QStyle* stil = table->style();
    if (!m || stil->inherits("QStyleSheetStyle"))
        return -1;
    table->ensurePolished();
    const QHeaderView* rader = table->verticalHeader();
    const int mest = table->horizontalHeader()->resizeContentsPrecision();
    const QModelIndex rot = table->rootIndex();
    const int sist = m->rowCount(rot) - 1;
    int topp = qMax(0, rader->visualIndexAt(0));
    int bunn = rader->visualIndexAt(table->viewport()->height());
    if (!table->isVisible() || bunn == -1)
        bunn = sist;
    QStyleOptionViewItem valg;
    Tabellvalg::fyll(table, &valg);
    const QChar skille(0x1f);
    const QString stamme = QString::fromLatin1(stil->metaObject()->className()) + skille + QString::number(quintptr(stil))
        + skille + valg.font.key() + skille + QString::number(table->logicalDpiY()) + skille
        + QString::number(int(valg.features)) + skille + QString::number(valg.decorationSize.width()) + skille
        + QString::number(valg.decorationSize.height()) + skille + valg.locale.name();
    QHash<Tekstcelle, int>& kjent = målteCeller(stamme);
    bool annen = false;
    const auto mål = [&](int logisk, int hint) {
        const QModelIndex i = m->index(logisk, column, rot);
        if (table->indexWidget(i)) {
            annen = true;
            return hint;
        }
        QAbstractItemDelegate* d = table->itemDelegateForIndex(i);
        if (!d || d->metaObject() != &QStyledItemDelegate::staticMetaObject) {
            annen = true;
            return hint;
        }
        std::array<QModelRoleData, 6> roller{QModelRoleData(Qt::SizeHintRole), QModelRoleData(Qt::FontRole),
                                             QModelRoleData(Qt::CheckStateRole), QModelRoleData(Qt::DecorationRole),
                                             QModelRoleData(Qt::TextAlignmentRole), QModelRoleData(Qt::DisplayRole)};
        m->multiData(i, roller);
        if (roller[0].data().isValid() || roller[1].data().isValid() || roller[2].data().isValid()
            || roller[3].data().isValid())
            return qMax(hint, d->sizeHint(valg, i).width());
        const QVariant& tekst = roller[5].data();
        const Tekstcelle nøkkel{roller[4].data().toInt(), tekst.typeId(), tekst.toString()};
        auto b = kjent.constFind(nøkkel);
        if (b == kjent.cend())
            b = kjent.insert(nøkkel, d->sizeHint(valg, i).width());
        return qMax(hint, *b);
    };
    int hint = 0;
    int målt = 0;
    int rad = topp;
    for (; rad <= bunn; ++rad) {
        const int logisk = rader->logicalIndex(rad);
        if (rader->isSectionHidden(logisk))
            continue;
        hint = mål(logisk, hint);
        if (annen)
            return -1;
        if (++målt == mest)
            break;
    }
    int øverst = topp;
    int nederst = rad - 1;
    if (mest == 0)
        målt = 0;
    while (målt != mest && (øverst > 0 || nederst < sist)) {
        int logisk = -1;
        if ((målt % 2 && øverst > 0) || nederst == sist) {
            while (øverst > 0) {
                --øverst;
                const int l = rader->logicalIndex(øverst);
                if (rader->isSectionHidden(l))
                    continue;
                logisk = l;
                break;
            }
        } else {
            while (nederst < sist) {
                ++nederst;
                const int l = rader->logicalIndex(nederst);
                if (rader->isSectionHidden(l))
                    continue;
                logisk = l;
                break;
            }
        }
        if (logisk < 0)
            continue;
        hint = mål(logisk, hint);
        if (annen)
            return -1;
        ++målt;
    }
    return table->showGrid() ? hint + 1 : hint;
}

// The width the values of the column need.
int verdiBredde(const QAbstractItemView* list, int column)
{
    if (auto* table = qobject_cast<const QTableView*>(list))
        if (const int b = celleBredde(table, column); b >= 0)
            return b;
    return list->sizeHintForColumn(column);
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
            connect(m, &QAbstractItemModel::rowsRemoved, this, &Kolonnevakt::senere);
            connect(m, &QAbstractItemModel::columnsInserted, this, &Kolonnevakt::senere);
            connect(m, &QAbstractItemModel::columnsRemoved, this, &Kolonnevakt::senere);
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
        case QEvent::Resize:
            if (o == m_list)
                lånTilbake(static_cast<QResizeEvent*>(e));
            [[fallthrough]];
        case QEvent::Show:
            if (o == m_list)
                senere();
            break;
        default:
            break;
        }
        return false;
    }

public:
    // The list was fitted just now: a fitting still waiting for the next turn would find what
    // this one found.
    void fulgt() { m_venter = false; }

private:
    // A list narrowed takes back at once what its last column was lent, as far as it narrowed,
    // before it lays out its scroll bars: no sideways scroll shows until the next fitting.
    void lånTilbake(const QResizeEvent* e)
    {
        const int smalere = e->oldSize().width() - e->size().width();
        const QVariantList fyll = m_list->property(kFyll).toList();
        QHeaderView* h = kolonnehodet(m_list);
        if (smalere <= 0 || e->oldSize().width() < 0 || fyll.size() != 3 || !h)
            return;
        const int c = fyll[0].toInt();
        if (c >= h->count() || h->sectionSize(c) != fyll[1].toInt())
            return;
        const int tilbake = std::min(smalere, fyll[2].toInt());
        h->resizeSection(c, fyll[1].toInt() - tilbake);
        m_list->setProperty(kFyll, QVariantList{c, h->sectionSize(c), fyll[2].toInt() - (fyll[1].toInt() - h->sectionSize(c))});
    }

    void senere()
    {
        if (m_venter)
            return;
        m_venter = true;
        QTimer::singleShot(0, this, [this] {
            if (!m_venter)
                return;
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

int egenBredde(const QAbstractItemView* list, int column)
{
    const QHeaderView* h = kolonnehodet(const_cast<QAbstractItemView*>(list));
    if (!h)
        return 0;
    const int bredde = h->sectionSize(column);
    const QVariantList fyll = list->property(kFyll).toList();
    if (fyll.size() == 3 && fyll[0].toInt() == column && fyll[1].toInt() == bredde)
        return bredde - fyll[2].toInt();
    return bredde;
}

namespace {

constexpr char kGrunnbredder[] = "vyraKolonneGrunn";  // the width each column had before it was fitted
constexpr char kGitteBredder[] = "vyraKolonneGitt";   // the width the fitting last gave each column
constexpr char kTips[] = "vyraOverskriftTips";         // the columns whose heading yielded, its text in their tip
constexpr char kTipsMulig[] = "vyraOverskriftTipsMulig";  // the model asked, and whether it keeps heading tips

// The least a heading that yields keeps: a few letters and the ellipsis, enough to tell it by.
int kortOverskrift(const QHeaderView* h)
{
    const int marg = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    return h->fontMetrics().horizontalAdvance(QStringLiteral("Wmm\u2026")) + 2 * marg;
}

// True when the list's model keeps a tip for its headings: only then may a heading yield, its
// text whole in the tip. Asked once per model.
bool tipsMulig(QAbstractItemView* list, const QHeaderView* h)
{
    QAbstractItemModel* m = list->model();
    const QVariantList svar = list->property(kTipsMulig).toList();
    if (svar.size() == 2 && svar[0].toULongLong() == quintptr(m))
        return svar[1].toBool();
    const bool kan = h->count() > 0 && m->setHeaderData(0, h->orientation(), m->headerData(0, h->orientation(), Qt::ToolTipRole), Qt::ToolTipRole);
    list->setProperty(kTipsMulig, QVariantList{qulonglong(quintptr(m)), kan});
    return kan;
}

// A heading narrower than its text shows it whole as the tip of its section, and loses that tip
// once it is whole again.
void tipsForKorteOverskrifter(QAbstractItemView* list, QHeaderView* h)
{
    QAbstractItemModel* m = list->model();
    QVariantList tips = list->property(kTips).toList();
    for (int c = 0; c < h->count(); ++c) {
        const QString tekst = m->headerData(c, h->orientation(), Qt::DisplayRole).toString();
        const bool kort = !h->isSectionHidden(c) && h->sectionSize(c) > 0 && h->sectionSize(c) < headingWidth(h, c);
        const QString tips0 = m->headerData(c, h->orientation(), Qt::ToolTipRole).toString();
        if (kort && (tips0.isEmpty() || (tips.contains(c) && tips0 != tekst))) {
            m->setHeaderData(c, h->orientation(), tekst, Qt::ToolTipRole);
            if (!tips.contains(c))
                tips << c;
        } else if (!kort && tips.contains(c)) {
            tips.removeAll(c);
            if (tips0 == tekst)
                m->setHeaderData(c, h->orientation(), QVariant(), Qt::ToolTipRole);
        }
    }
    list->setProperty(kTips, tips);
}

// The widths of `ønsket` columns, each at least its floor, at most `tak` beyond it: the widest give
// way first, down to a common cap, so that together they take no more than `rom` where they can.
QList<int> delRommet(const QList<int>& ønsket, const QList<int>& gulv, int rom)
{
    const auto med = [&](int tak) {
        QList<int> b;
        int sum = 0;
        for (int i = 0; i < ønsket.size(); ++i) {
            b << std::max(gulv[i], std::min(ønsket[i], tak));
            sum += b.last();
        }
        return std::pair{b, sum};
    };
    int høyest = 0;
    for (int w : ønsket)
        høyest = std::max(høyest, w);
    if (med(høyest).second <= rom)
        return med(høyest).first;
    // The largest cap that fits; the pixels left over go to the capped columns, one each.
    int lav = 0, høy = høyest;
    while (lav < høy) {
        const int midt = (lav + høy + 1) / 2;
        if (med(midt).second <= rom)
            lav = midt;
        else
            høy = midt - 1;
    }
    auto [bredder, sum] = med(lav);
    for (int i = 0; i < bredder.size() && sum < rom; ++i)
        if (bredder[i] == lav && lav >= gulv[i] && ønsket[i] > lav) {
            ++bredder[i];
            ++sum;
        }
    return bredder;
}

int summen(const QList<int>& bredder)
{
    int sum = 0;
    for (int b : bredder)
        sum += b;
    return sum;
}

// Each column at least `lav`, the room beyond their sum shared out in proportion to what each
// wants beyond it, up to `høy`.
QList<int> delOverskuddet(const QList<int>& lav, const QList<int>& høy, int rom)
{
    QList<int> bredder = lav;
    const int overskudd = summen(høy) - summen(lav);
    int igjen = rom - summen(lav);
    const int tilDeling = igjen;
    for (int i = 0; i < bredder.size() && igjen > 0 && overskudd > 0; ++i) {
        const int tilbake = std::min<int>(igjen, qint64(høy[i] - lav[i]) * tilDeling / overskudd);
        bredder[i] += tilbake;
        igjen -= tilbake;
    }
    for (int i = 0; i < bredder.size() && igjen > 0; ++i)
        if (bredder[i] < høy[i]) {
            ++bredder[i];
            --igjen;
        }
    return bredder;
}

// As delRommet, but where the columns want more than the room, those that hold little give way
// before any text is cut: first a column given more width than its heading and values need (a
// short number, an empty column) yields that surplus, then a heading that may yield gives way down
// to its column's values (`kort`); whatever room is left goes back in proportion to what they yielded.
QList<int> delMedBehov(const QList<int>& ønsket, const QList<int>& behov, const QList<int>& kort, const QList<int>& gulv,
                       int rom)
{
    if (summen(ønsket) <= rom)
        return ønsket;
    if (summen(behov) <= rom)
        return delOverskuddet(behov, ønsket, rom);
    if (summen(kort) <= rom)
        return delOverskuddet(kort, behov, rom);
    return delRommet(kort, gulv, rom);
}

}  // namespace

void tilpassKolonner(QAbstractItemView* list)
{
    QHeaderView* h = kolonnehodet(list);
    if (!h || !list->model() || h->stretchLastSection())
        return;
    const int n = h->count();
    const QVariantList brukers = list->property(kBrukersKolonner).toList();
    QVariantList grunn = list->property(kGrunnbredder).toList();
    QVariantList gitt = list->property(kGitteBredder).toList();
    while (grunn.size() < n)
        grunn << -1;
    while (gitt.size() < n)
        gitt << -1;
    // The column that takes the room beside the others: -1 for the last one shown.
    const QVariant fyllerKolonne = list->property(kSisteFyller);
    const bool fyller = fyllerKolonne.isValid();
    if (fyller) {
        // The width given to the last column last time goes back into the room first, unless the
        // column was sized anew since.
        const QVariantList fyll = list->property(kFyll).toList();
        const int c = fyll.value(0).toInt();
        if (fyll.size() == 3 && c < n && h->sectionSize(c) == fyll[1].toInt()) {
            h->resizeSection(c, fyll[1].toInt() - fyll[2].toInt());
            gitt[c] = h->sectionSize(c);
        }
        list->setProperty(kFyll, QVariant());
    }
    const auto vist = [h](int c) { return !h->isSectionHidden(c) && h->sectionSize(c) > 0; };
    // A list without rows shows only its headings: each of them is what its column must show.
    const bool rader = list->model()->rowCount(list->rootIndex()) > 0;
    // A width set since the last fitting (the window's stored or default width) is the column's own.
    for (int c = 0; c < n; ++c)
        if (h->sectionSize(c) != gitt[c].toInt())
            grunn[c] = h->sectionSize(c);

    // Columns in the order they are shown: the user's keep their width (one that cuts a date or a
    // number widened to it); the others want their given width, heading and values, and give way
    // where the list is too narrow for all of them, a date or a number never below its value.
    struct Kolonne {
        int c;
        bool fast;
        bool helt;   // shows a date or a number
        int bredde;  // fast: its width; else what it wants
        int gulv;    // the least it may have: its heading, or its date or number
        int trengs;  // what its heading and values need
        int kort;    // what its values need whole where its heading may yield
        int verdier = 0;  // what its values need
    };
    QList<Kolonne> kolonner;
    const int hovedKolonne = fyller ? fyllerKolonne.toInt() : -1;
    int hoved = -1;  // where the column the user came for stands among them
    for (int v = 0; v < n; ++v) {
        const int c = h->logicalIndex(v);
        if (!vist(c))
            continue;
        const int overskrift = headingWidth(h, c);
        const int verdier = verdiBredde(list, c);
        const int trengs = std::max(verdier, overskrift);
        const bool helt = visesHelt(list, c);
        const int ønsker = std::max(grunn[c].toInt(), trengs);
        if (brukers.contains(c))
            kolonner.append({c, true, helt, helt ? std::max(h->sectionSize(c), trengs) : h->sectionSize(c), overskrift, trengs, trengs});
        else if (rader && list->property(kHelKolonne).toInt() == c + 1)
            kolonner.append({c, true, helt, trengs, overskrift, trengs, trengs});
        else
            kolonner.append({c, false, helt, ønsker, helt ? trengs : overskrift, trengs, trengs});
        // The text column a list gives its spare room is the one the user came for: it shows whole,
        // the text before it giving way below its heading (whole in its tip) where the model keeps
        // a tip, and the columns after it lie behind the sideways scroll first.
        if (rader && c == hovedKolonne && !kolonner.last().fast && !helt)
            hoved = int(kolonner.size()) - 1;
        kolonner.last().verdier = verdier;
    }
    if (hoved >= 0) {
        kolonner[hoved].gulv = kolonner[hoved].trengs;
        if (tipsMulig(list, h)) {
            // A heading that yields reads "Arbeids…", not cut at both ends.
            forkortOverskrifter(h);
            for (int i = 0; i < hoved; ++i) {
                Kolonne& k = kolonner[i];
                if (k.fast || k.helt)
                    continue;
                k.gulv = std::min(k.gulv, std::max(h->minimumSectionSize(), kortOverskrift(h)));
                k.kort = std::min(k.trengs, std::max(k.verdier, k.gulv));
            }
        }
    }
    // The columns that fit the list at their least (the heading of free text) stand in view; those
    // beyond lie behind a sideways scroll anyway and take what they want. In a list that scrolls
    // sideways, free text gives way only for a date, a number or a user's column it stands before,
    // not to be cut for nothing; without rows there is no text to cut, and every heading brought
    // into view is worth the room.
    const int rom = kolonnerom(list);
    int minst = 0;
    int hele = 0;
    int iSyne = 0;
    while (iSyne < kolonner.size()) {
        const Kolonne& k = kolonner[iSyne];
        const int least = k.fast ? k.bredde : std::min(k.gulv, k.bredde);
        hele += k.fast ? k.bredde : std::min(k.kort, k.bredde);
        if (minst + least > rom && iSyne > 0)
            break;
        // After the column the user came for, only while every column before shows whole.
        if (hoved >= 0 && iSyne > hoved && hele > rom)
            break;
        minst += least;
        ++iSyne;
    }
    // A list that scrolls sideways gives no column more than its heading and values need: a width
    // given beyond them (a default, a short number's) would push the next column out of view.
    // Nor does a list whose spare room goes to the column the user came for: a default width
    // beside it would only take that room.
    const bool ruller = iSyne < kolonner.size();
    if (ruller || hoved >= 0)
        for (Kolonne& k : kolonner)
            if (!k.fast)
                k.bredde = std::min(k.bredde, std::max(k.trengs, k.gulv));
    // What the first `antall` columns need to show whole beside the user's.
    const auto helTil = [&](int antall) {
        int sum = 0;
        for (int i = 0; i < antall; ++i)
            sum += kolonner[i].fast ? kolonner[i].bredde : std::max(kolonner[i].gulv, std::min(kolonner[i].trengs, kolonner[i].bredde));
        return sum;
    };
    if (ruller && rader) {
        while (iSyne > hoved + 1 && !kolonner[iSyne - 1].fast && !kolonner[iSyne - 1].helt && helTil(iSyne) > rom)
            --iSyne;
    }
    int fastRom = rom;
    QList<int> ønsket, gulv, trengs, kort;
    for (int i = 0; i < iSyne; ++i) {
        if (kolonner[i].fast) {
            fastRom -= kolonner[i].bredde;
        } else {
            ønsket << kolonner[i].bredde;
            const int nedre = std::min(kolonner[i].gulv, kolonner[i].bredde);
            gulv << nedre;
            trengs << std::max(nedre, std::min(kolonner[i].trengs, kolonner[i].bredde));
            kort << std::max(nedre, std::min(kolonner[i].kort, kolonner[i].bredde));
        }
    }
    const QList<int> delt = delMedBehov(ønsket, trengs, kort, gulv, fastRom);
    int d = 0;
    int iSynet = 0;
    for (int i = 0; i < kolonner.size(); ++i) {
        const Kolonne& k = kolonner[i];
        const int bredde = i < iSyne && !k.fast ? delt[d++] : k.bredde;
        if (h->sectionSize(k.c) != bredde)
            h->resizeSection(k.c, bredde);
        gitt[k.c] = h->sectionSize(k.c);
        if (i < iSyne)
            iSynet += h->sectionSize(k.c);
    }
    // The heading row keeps a section no narrower than its least size: what a column took beyond
    // its share comes off those in view that have more than their heading and values need, then
    // off the widest of those that have more than their least.
    for (int over = iSynet - rom; over > 0; --over) {
        int mest = -1, mestOver = 0, bredest = -1;
        d = 0;
        for (int i = 0; i < iSyne; ++i) {
            if (kolonner[i].fast)
                continue;
            const int c = kolonner[i].c;
            const int minst = std::max(gulv[d], h->minimumSectionSize());
            if (h->sectionSize(c) - std::max(trengs[d], minst) > mestOver) {
                mest = c;
                mestOver = h->sectionSize(c) - std::max(trengs[d], minst);
            }
            if (h->sectionSize(c) > minst && (bredest < 0 || h->sectionSize(c) > h->sectionSize(bredest)))
                bredest = c;
            ++d;
        }
        const int c = mest >= 0 ? mest : bredest;
        if (c < 0)
            break;
        h->resizeSection(c, h->sectionSize(c) - 1);
        gitt[c] = h->sectionSize(c);
    }
    // A list that leaves room beside its columns gives it to the last one shown, and takes it back
    // at the next fitting.
    if (fyller && !kolonner.isEmpty()) {
        int ledig = rom;
        for (const Kolonne& k : std::as_const(kolonner))
            ledig -= h->sectionSize(k.c);
        const int ønsket = fyllerKolonne.toInt();
        const bool egen = ønsket >= 0 && ønsket < n && vist(ønsket) && !brukers.contains(ønsket);
        if (ledig > 0) {
            const int c = egen ? ønsket : kolonner.last().c;
            h->resizeSection(c, h->sectionSize(c) + ledig);
            gitt[c] = h->sectionSize(c);
            list->setProperty(kFyll, QVariantList{c, h->sectionSize(c), ledig});
        }
    }
    list->setProperty(kGrunnbredder, grunn);
    list->setProperty(kGitteBredder, gitt);
    if (hoved >= 0 || !list->property(kTips).toList().isEmpty())
        tipsForKorteOverskrifter(list, h);
}

int kolonnenesBredde(QAbstractItemView* list)
{
    QHeaderView* h = kolonnehodet(list);
    if (!h || !list->model())
        return list->width();
    int bredde = list->width() - kolonnerom(list);
    for (int c = 0; c < h->count(); ++c) {
        if (h->isSectionHidden(c) || h->sectionSize(c) == 0)
            continue;
        // The heading row keeps a section no narrower than its least size.
        bredde += erBrukersBredde(list, c) ? egenBredde(list, c)
                                           : std::max({verdiBredde(list, c), headingWidth(h, c), h->minimumSectionSize()});
    }
    return bredde;
}

namespace {

// What the lists lack for their columns: lists side by side (a row of the window in common) share
// their width equally (sideBySideWidths), so each share must show its list's columns whole; lists
// one above the other each have the window's width.
int manglerFor(const QList<QPointer<QAbstractItemView>>& lists)
{
    QList<QAbstractItemView*> l;
    for (const QPointer<QAbstractItemView>& p : lists)
        if (p)
            l << p.data();
    if (l.isEmpty())
        return 0;
    bool sideOmSide = l.size() > 1;
    for (QAbstractItemView* v : std::as_const(l))
        if (v->y() >= l[0]->y() + l[0]->height() || v->y() + v->height() <= l[0]->y())
            sideOmSide = false;
    int mangler = std::numeric_limits<int>::min();
    int størst = 0, har = 0;
    for (QAbstractItemView* v : std::as_const(l)) {
        const int hel = kolonnenesBredde(v);
        mangler = std::max(mangler, hel - v->width());
        størst = std::max(størst, hel);
        har += v->width();
    }
    return sideOmSide ? int(l.size()) * størst - har : mangler;
}

// Widens the window by what its lists lack for their columns, as far as its screen allows.
void gjørBredere(QWidget* window, const QList<QPointer<QAbstractItemView>>& lists)
{
    const int mangler = manglerFor(lists);
    const int bredde = std::min(window->width() + mangler, std::min(screenWidthRoom(window), window->maximumWidth()));
    if (mangler > 0 && bredde > window->width())
        window->resize(bredde, window->height());
}

bool harRader(const QAbstractItemView* list)
{
    return list && list->model() && list->model()->rowCount(list->rootIndex()) > 0;
}

// Widens a window for the rows of lists that were empty as it opened. No one reading of where the
// lists stand is final: the window lays them out for their rows and its own size in its own time (a
// turn after the rows, at its final height), and a busy window manager that frames the window after
// it was widened puts back the width it was shown at. So they are read as the window shows (before
// it is mapped), when rows come and each time the lists move or change size, never in the middle of
// the work that fills them, and the window widens whenever a reading finds them lacking, until the
// user sizes it on the screen.
class Breddevakt : public QObject {
public:
    Breddevakt(QWidget* window, const QList<QAbstractItemView*>& lists)
        : QObject(lists.first()), m_window(window), m_bredde(window->width())
    {
        setObjectName(QStringLiteral("vyraBreddevakt"));
        for (QAbstractItemView* list : lists) {
            m_lists << list;
            QAbstractItemModel* m = list->model();
            connect(m, &QAbstractItemModel::rowsInserted, this, &Breddevakt::senere);
            connect(m, &QAbstractItemModel::modelReset, this, &Breddevakt::senere);
            connect(m, &QAbstractItemModel::layoutChanged, this, &Breddevakt::senere);
            list->installEventFilter(this);
        }
        window->installEventFilter(this);
        m_vist = window->isVisible();
    }

    // Once the rows are in and the work that brought them is done: a list is filled a row at a
    // time, lists that share the window one after the other.
    void senere()
    {
        if (m_venter)
            return;
        m_venter = true;
        Wait::later(this, [this] {
            m_venter = false;
            prøv();
        });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == m_window) {
            if (e->type() == QEvent::Show) {
                // Before the window is mapped: a width asked for now is the one it is framed at.
                m_vist = true;
                m_bredde = m_window->width();
                prøv();
            } else if (e->type() == QEvent::Resize && m_vist && !m_selv && m_window->width() != m_bredde) {
                // Sized on the screen by the user (or for him): left as it is. Before that the
                // window is being fitted to the screen, or framed at the width it was shown at.
                if (m_window->windowHandle() && m_window->windowHandle()->isExposed() && !beingFitted(m_window)) {
                    m_vist = false;
                    widthIsUsers(m_window);
                    deleteLater();
                } else {
                    m_bredde = m_window->width();
                }
            }
        } else if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && m_window && m_window->isVisible()) {
            senere();
        }
        return false;
    }

private:
    void prøv()
    {
        if (!m_vist || !m_window || !m_window->isVisible()
            || std::none_of(m_lists.cbegin(), m_lists.cend(), [](const auto& l) { return harRader(l); }))
            return;
        m_selv = true;
        gjørBredere(m_window, m_lists);
        // Wider, its frame may reach past the screen's edge: it moves in.
        fitIntoScreen(m_window);
        m_selv = false;
        m_bredde = m_window->width();
    }

    QPointer<QWidget> m_window;
    QList<QPointer<QAbstractItemView>> m_lists;
    int m_bredde;  // the window's width as the watch last left it
    bool m_vist = false;  // shown, and its width not changed by another hand since
    bool m_selv = false;  // widening it now
    bool m_venter = false;
};

}  // namespace

void breddeForKolonnene(QWidget* window, QAbstractItemView* list)
{
    breddeForKolonnene(window, QList<QAbstractItemView*>{list});
}

void breddeForKolonnene(QWidget* window, const QList<QAbstractItemView*>& lists)
{
    // A width the user gave the window is his; one stored for him (at a visit with no rows, or by
    // an earlier version) does not keep the lists from what the user opens the window for.
    if (lists.isEmpty() || hasUsersWidth(window))
        return;
    for (QAbstractItemView* list : lists)
        if (!list->model())
            return;
    // Not yet on the screen: the width asked for now is the one it is framed at.
    if (!window->isVisible() && lists.size() == 1 && harRader(lists.first())) {
        gjørBredere(window, {lists.first()});
        return;
    }
    // Filled after it opens, or filled as it shows, before the window manager has framed it at the
    // width it was shown at: the watch widens it once its rows are in and again after that framing.
    if (lists.first()->findChild<QObject*>(QStringLiteral("vyraBreddevakt"), Qt::FindDirectChildrenOnly))
        return;
    auto* vakt = new Breddevakt(window, lists);
    if (std::any_of(lists.cbegin(), lists.cend(), harRader))
        vakt->senere();
}

void helKolonne(QAbstractItemView* list, int column)
{
    list->setProperty(kHelKolonne, column + 1);
    følgInnholdet(list);
}

void sisteKolonneFyller(QAbstractItemView* list)
{
    kolonneFyller(list, -1);
}

void kolonneFyller(QAbstractItemView* list, int column)
{
    list->setProperty(kSisteFyller, column);
    følgInnholdet(list);
}

void følgInnholdet(QAbstractItemView* list)
{
    // Only a Kolonnevakt carries its name.
    auto* vakt = static_cast<Kolonnevakt*>(list->findChild<QObject*>(QStringLiteral("vyraKolonnevakt"), Qt::FindDirectChildrenOnly));
    if (!vakt)
        vakt = new Kolonnevakt(list);
    tilpassKolonner(list);
    vakt->fulgt();
}

}  // namespace vyra
