// Building the window's controls, and fitting the grid, the list and the splitter bar to its size.
#include "booking/NyttOppdrag.h"

#include "booking/NyttOppdragFane.h"
#include "booking/NyttOppdragIntern.h"
#include "core/AppState.h"
#include "core/Controls.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/SettingsStore.h"
#include "core/Twips.h"
#include "customers/frmKunde.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace vyra {

namespace {

// The margin under the tab control, in pixels. The drawn 500 twips counted the title bar and the
// bottom border, which stand outside the window's own size here: what is left of them is the margin
// the tab control keeps at its sides.
int bunnmarg()
{
    return twipsToPixels(100);
}

}  // namespace

using namespace detail;

void NyttOppdrag::lagKontroller()
{
    Tab1 = new QTabWidget(this);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->setGeometry(twipRect(60, 90, 12600, 10810));
    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("BookeBokSide"));
    Tab1->addTab(side, QStringLiteral("Booke Bok"));
    Fane = new NyttOppdragFane;
    Fane->setObjectName(QStringLiteral("NyttOppdragFane"));
    Tab1->addTab(Fane, QStringLiteral("Nytt Oppdrag"));

    Tilbake[1] = knapp(side, QStringLiteral("< 1 Uke"), twipRect(120, 120, 1000, 375), QStringLiteral("Tilbake_1"));
    Tilbake[0] = knapp(side, QStringLiteral("< 1 Dag"), twipRect(1180, 120, 1000, 375), QStringLiteral("Tilbake_0"));
    VelgDato = knapp(side, QStringLiteral("Velg oppdrags dato"), twipRect(2240, 120, 1900, 375), QStringLiteral("VelgDato"));
    Frem[0] = knapp(side, QStringLiteral("1 Dag >"), twipRect(4200, 120, 1000, 375), QStringLiteral("Frem_0"));
    Frem[1] = knapp(side, QStringLiteral("1 Uke >"), twipRect(5260, 120, 1000, 375), QStringLiteral("Frem_1"));
    etikett(side, QStringLiteral("Uke"), twipRect(6400, 180, 450, 240));
    LblUke = verdi(side, twipRect(6850, 150, 450, 285), QStringLiteral("LblUke"));
    etikett(side, QStringLiteral("År"), twipRect(7400, 180, 350, 240));
    LblÅr = verdi(side, twipRect(7750, 150, 700, 285), QStringLiteral("LblÅr"));

    etikett(side, QStringLiteral("Arbeids Sted"), twipRect(120, 660, 1100, 240));
    Combo2 = new QComboBox(side);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setGeometry(twipRect(1250, 600, 2200, 315));
    Command1 = knapp(side, QStringLiteral("Settings"), twipRect(3600, 570, 1200, 375), QStringLiteral("Command1"));
    Utskrift = knapp(side, QStringLiteral("Utskrift"), twipRect(4900, 570, 1200, 375), QStringLiteral("Utskrift"));
    LblPerson = verdi(side, twipRect(6250, 615, 2200, 285), QStringLiteral("LblPerson"));

    CmdSkrivService = knapp(side, QStringLiteral("Arbeidsordre"), twipRect(120, 1050, 3300, 375), QStringLiteral("CmdSkrivService"));
    Label1_5 = etikett(side, QStringLiteral("Anlegg"), twipRect(3550, 1110, 650, 240), QStringLiteral("Label1_5"));
    Anlegg = new QListWidget(side);
    Anlegg->setObjectName(QStringLiteral("Anlegg"));
    Anlegg->setGeometry(twipRect(4250, 1050, 1900, 420));
    AnleggsID = etikett(side, QString(), twipRect(4250, 1050, 10, 10), QStringLiteral("AnleggsID"));
    AnleggsID->setVisible(false);
    LblDato = verdi(side, twipRect(6250, 1110, 2200, 285), QStringLiteral("LblDato"));

    BookeGrid = new QTableWidget(side);
    tabForlaterGrid(BookeGrid);
    BookeGrid->setObjectName(QStringLiteral("BookeGrid"));
    BookeGrid->setGeometry(twipRect(120, 1530, 12200, 3000));
    BookeGrid->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    BookeGrid->setColumnCount(6);
    BookeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BookeGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    BookeGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    BookeGrid->verticalHeader()->setVisible(false);
    BookeGrid->verticalHeader()->setDefaultSectionSize(twipsToPixels(240));
    BookeGrid->setWordWrap(true);
    BookeGrid->viewport()->setAcceptDrops(true);
    BookeGrid->viewport()->installEventFilter(this);
    for (int c = 0; c < 6; ++c)
        BookeGrid->setHorizontalHeaderItem(c, new QTableWidgetItem);

    Frame6 = new QFrame(side);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    Frame6->setGeometry(twipRect(120, 6750, 12200, 150));
    Frame6->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Frame6->setCursor(Qt::SizeVerCursor);
    Frame6->installEventFilter(this);

    Calendar1 = new QCalendarWidget(side);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setGeometry(twipRect(2240, 1530, 4200, 3000));
    Calendar1->setVisible(false);
    allowOverlap(Calendar1, BookeGrid);

    MSFlexGrid1 = new QTableWidget(this);
    tabForlaterGrid(MSFlexGrid1);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(twipRect(180, 8685, 12200, 2000));
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->verticalHeader()->setVisible(false);
    enLinjesRader(MSFlexGrid1);
    MSFlexGrid1->setWordWrap(false);
    MSFlexGrid1->setToolTip(QStringLiteral("DEL for å slette."));
    MSFlexGrid1->setHorizontalHeaderLabels(oppdragListeOverskrifter());
    MSFlexGrid1->setColumnCount(int(oppdragListeOverskrifter().size()));
    MSFlexGrid1->setHorizontalHeaderLabels(oppdragListeOverskrifter());
    MSFlexGrid1->setColumnHidden(0, true);
    MSFlexGrid1->viewport()->setAcceptDrops(true);
    MSFlexGrid1->viewport()->installEventFilter(this);
    MSFlexGrid1->installEventFilter(this);
    allowOverlap(Tab1, MSFlexGrid1);
    lagOffsetRamme();

    connect(Tilbake[0], &QPushButton::clicked, this, [this] { steg(-1); });
    connect(Tilbake[1], &QPushButton::clicked, this, [this] { steg(-7); });
    connect(Frem[0], &QPushButton::clicked, this, [this] { steg(1); });
    connect(Frem[1], &QPushButton::clicked, this, [this] { steg(7); });
    connect(VelgDato, &QPushButton::clicked, this, [this] {
        Calendar1->raise();
        Calendar1->setVisible(true);
        Calendar1->setFocus();
    });
    // A click on a day picks it, and so does Enter on the chosen day.
    const auto velgDag = [this](const QDate& d) {
        // A double-click is a click and then an activation: the day is picked once.
        if (!Calendar1->isVisible())
            return;
        m_start = d;
        SetBookeGrid();
        Calendar1->setVisible(false);
    };
    connect(Calendar1, &QCalendarWidget::clicked, this, velgDag);
    connect(Calendar1, &QCalendarWidget::activated, this, velgDag);
    connect(Combo2, &QComboBox::currentIndexChanged, this, [this] {
        if (!app().FillingControls)
            SetBookeGrid();
    });
    connect(BookeGrid, &QTableWidget::currentCellChanged, this, [this] { BookeGrid_Velg(); });
    connect(BookeGrid, &QTableWidget::cellClicked, this, [this] { BookeGrid_Velg(); });
    connect(BookeGrid, &QTableWidget::cellDoubleClicked, this, [this] { BookeGrid_DblClick(); });
    connect(MSFlexGrid1, &QTableWidget::currentCellChanged, this, [this] { MSFlexGrid1_Velg(); });
    connect(MSFlexGrid1, &QTableWidget::cellClicked, this, [this] { MSFlexGrid1_Velg(); });
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this] { MSFlexGrid1_DblClick(); });
    connect(Anlegg, &QListWidget::currentRowChanged, this, [this](int r) {
        QListWidgetItem* i = r >= 0 ? Anlegg->item(r) : nullptr;
        AnleggsID->setText(i ? QString::number(i->data(Qt::UserRole).toInt()) : QString());
    });
    connect(Tab1, &QTabWidget::currentChanged, this, [this](int) {
        const int forrige = m_forrigeFane;
        m_forrigeFane = Tab1->currentIndex();
        Tab1_Click(forrige);
    });
    connect(Utskrift, &QPushButton::clicked, this, [this] { Utskrift_Click(); });
    connect(CmdSkrivService, &QPushButton::clicked, this, [this] { CmdSkrivService_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Fane, &NyttOppdragFane::OppdragLagret, this, [this](int) {
        Tab1->setCurrentIndex(0);
        SetBookeGrid();
        // The list runs its query again, so the new order shows under the chosen day.
        if (m_listeDag.isValid())
            fyllListe(m_listeDag, m_listePerson);
        // So does the main window's order list, whichever of its openers brought this window up:
        // the user goes back there to open the order he has just made.
        if (auto* kunde = qobject_cast<frmKunde*>(app().windows.find(WindowNames::frmKunde)))
            kunde->oppdaterService();
    });
}

void NyttOppdrag::lastHoyder()
{
    // The tab control takes the window's restored size now; the grids are measured against it.
    const QSize rom = controlRoom(this);
    Tab1->resize(std::max(0, rom.width() - twipsToPixels(200)), std::max(0, rom.height() - Tab1->y() - bunnmarg()));
    SettingsStore& s = *app().settings;
    m_delHoyden = !s.contains(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("Height"))
        && !s.contains(QStringLiteral("Nyttopdrag_Booke"), QStringLiteral("Height"))
        && !s.contains(QStringLiteral("Nyttopdrag_Frame"), QStringLiteral("Top"));
    if (m_delHoyden) {
        delHoyden();
        m_fanehoyde = Tab1->height();
        return;
    }
    const int listeHoyde = innstilling(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("Height"), 3000);
    const int gridHoyde = innstilling(QStringLiteral("Nyttopdrag_Booke"), QStringLiteral("Height"), 3000);
    const int gridTopp = pixelsToTwips(BookeGrid->y());
    // Without a stored bar the bar lies under the grid, where a reset would put it too.
    const int rammeTopp =
        innstilling(QStringLiteral("Nyttopdrag_Frame"), QStringLiteral("Top"), gridTopp + gridHoyde + 100);
    const int tabHoyde = pixelsToTwips(Tab1->height());
    if (listeHoyde < 1000 || gridHoyde < 1000 || gridHoyde > tabHoyde - gridTopp - 2000) {
        app().FillingControls = true;
        const int ny = std::max(0, tabHoyde - gridTopp - 1500);
        BookeGrid->resize(BookeGrid->width(), twipsToPixels(ny));
        MSFlexGrid1->resize(MSFlexGrid1->width(), twipsToPixels(1000));
        Frame6->move(Frame6->x(), twipsToPixels(gridTopp + ny + 100));
        app().FillingControls = false;
    } else {
        BookeGrid->resize(BookeGrid->width(), twipsToPixels(gridHoyde));
        MSFlexGrid1->resize(MSFlexGrid1->width(), twipsToPixels(listeHoyde));
        Frame6->move(Frame6->x(), twipsToPixels(rammeTopp));
    }
    plasserListe();
    m_fanehoyde = Tab1->height();
}

void NyttOppdrag::delHoyden()
{
    // The week is the list the user books in: it takes the height, and the day's orders keep the
    // rows that make them usable, whatever the window's size. The bar stays within the reach the
    // splitter gives it.
    QWidget* side = BookeGrid->parentWidget();
    const int fanebunn = Tab1->geometry().bottom();
    const int listeTopp = fanebunn - listHeightFor(MSFlexGrid1, kDagensRader);
    const int øverst = BookeGrid->y() + 2 * BookeGrid->horizontalHeader()->height();
    const int nederst = Tab1->height() - twipsToPixels(1000);
    const int topp = std::max(øverst, std::min(nederst, side->mapFrom(this, QPoint(0, listeTopp - twipsToPixels(300))).y()));
    Frame6->move(Frame6->x(), topp);
    BookeGrid->resize(BookeGrid->width(), std::max(0, topp - BookeGrid->y()));
    plasserListe();
}

void NyttOppdrag::bredderBookeGrid()
{
    const int w = int(std::lround(pixelsToTwips(BookeGrid->width()) / 6.0 - 80));
    // A day heading longer than a sixth keeps its whole text.
    for (int c = 0; c < 6; ++c)
        setTwipColumnWidth(BookeGrid, c, std::max(15, w));
    hoyderBookeGrid();
}

int detail::celleLinjer(const QFont& font, int bredde, const QString& tekst, QHash<QString, qreal>& bredder)
{
    const QString t = QString(tekst).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QFontMetricsF fmf(font);
    // A glyph that reaches past its advance wraps a line that its advance alone lets fit.
    const qreal overheng = std::max<qreal>(0, -fmf.minRightBearing());
    int linjer = 0;
    for (QStringView l : QStringView(t).split(u'\n')) {
        // Tabs and line separators are laid out otherwise than measured: such a text is laid out.
        if (std::any_of(l.begin(), l.end(), [](QChar c) {
                return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
            })) {
            linjer = 0;
            break;
        }
        const QString linje = l.toString();
        auto b = bredder.constFind(linje);
        if (b == bredder.cend()) {
            if (bredder.size() > 4096)
                bredder.clear();
            b = bredder.insert(linje, fmf.horizontalAdvance(linje));
        }
        if (*b + overheng > bredde) {
            linjer = 0;
            break;
        }
        ++linjer;
    }
    if (linjer > 0)
        return linjer;
    const QFontMetrics fm(font);
    const int hoyde = fm.boundingRect(QRect(0, 0, bredde, 1 << 20), Qt::TextWordWrap, t).height();
    return int(std::lround(double(hoyde) / fm.lineSpacing()));
}

namespace {

// What the day cells' heights are worked out from, for every opening of the window in the grid's
// font: the lines of a cell's text at a column width (the window's showing, activation and resizes
// ask for the heights of the same cells again, and the next opening for most of them, and each wrap
// is a text layout), and the width of each line of those texts (the columns' widths change as the
// window takes its size, and a line measured once is not shaped again).
struct CelleMål {
    QString font;
    QHash<QString, int> linjer;
    QHash<QString, qreal> bredder;
};

CelleMål& celleMål(const QFont& font)
{
    static CelleMål mål;
    if (const QString nøkkel = font.key(); nøkkel != mål.font)
        mål = CelleMål{nøkkel, {}, {}};
    return mål;
}

}  // namespace

void NyttOppdrag::hoyderBookeGrid()
{
    // A day cell's entries wrap at its column's width: a row whose fullest day cell takes more than
    // one line is as high as those lines and a margin; every other row keeps the grid's default.
    const int standard = BookeGrid->verticalHeader()->defaultSectionSize();
    const QFontMetrics fm(BookeGrid->font());
    // The item view draws a cell's text inside the focus frame's margin on either side, within the
    // grid line.
    const int marg = BookeGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, BookeGrid) + 1;
    CelleMål& mål = celleMål(BookeGrid->font());
    for (int r = 0; r < BookeGrid->rowCount(); ++r) {
        int linjer = 1;
        for (int c = 1; c <= 5; ++c) {
            const QTableWidgetItem* i = BookeGrid->item(r, c);
            if (!i || i->text().isEmpty())
                continue;
            const int bredde = std::max(1, BookeGrid->columnWidth(c) - 1 - 2 * marg);
            const QString nokkel = QString::number(bredde) + QLatin1Char('\n') + i->text();
            auto kjent = mål.linjer.constFind(nokkel);
            if (kjent == mål.linjer.cend()) {
                if (mål.linjer.size() > 4096)
                    mål.linjer.clear();
                kjent = mål.linjer.insert(nokkel, detail::celleLinjer(BookeGrid->font(), bredde, i->text(), mål.bredder));
            }
            linjer = std::max(linjer, *kjent);
        }
        BookeGrid->setRowHeight(r, linjer > 1 ? std::max(standard, linjer * fm.height() + twipsToPixels(70)) : standard);
    }
}

void NyttOppdrag::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const QSize rom = controlRoom(this);
    Tab1->resize(std::max(0, rom.width() - twipsToPixels(200)), std::max(0, rom.height() - Tab1->y() - bunnmarg()));
    const int bredde = std::max(0, Tab1->width() - twipsToPixels(400));
    // The week grid takes the height the window gains or gives up: the bar moves with the window's
    // bottom, and the list of the day's orders under it keeps its height, giving way only where the
    // grid is down to its heading and two rows.
    if (m_fanehoyde >= 0 && Tab1->height() != m_fanehoyde) {
        const int øverst = BookeGrid->y() + 2 * BookeGrid->horizontalHeader()->height();
        const int nederst = Tab1->height() - twipsToPixels(1000);
        const int topp = std::max(øverst, std::min(nederst, Frame6->y() + Tab1->height() - m_fanehoyde));
        m_fanehoyde = Tab1->height();
        if (topp != Frame6->y()) {
            Frame6->move(Frame6->x(), topp);
            BookeGrid->resize(bredde, std::max(0, Frame6->y() - BookeGrid->y()));
            plasserListe();
            // Before the first showing the bar is placed again as the window shows.
            if (!m_delHoyden)
                lagreSplitter();
        }
    }
    BookeGrid->resize(bredde, std::max(0, Frame6->y() - BookeGrid->y()));
    Frame6->resize(bredde, Frame6->height());
    plasserListe();
    bredderBookeGrid();
}

void NyttOppdrag::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The tab control lays its pages out as it shows, under its bar: only now does the grid's
    // place on the window count for the list below it.
    if (m_delHoyden && !e->spontaneous()) {
        // Only as it first opens: later the user's bar stands where he left it.
        m_delHoyden = false;
        delHoyden();
        m_fanehoyde = Tab1->height();
    }
    plasserListe();
}

void NyttOppdrag::plasserListe()
{
    // The lower list lies on the window, under the grid's bottom on the booking tab.
    QWidget* side = BookeGrid->parentWidget();
    const int gridBunn = side->mapTo(this, QPoint(0, BookeGrid->geometry().bottom() + 1)).y();
    const int listeTopp = gridBunn + twipsToPixels(300);
    MSFlexGrid1->setGeometry(BookeGrid->x() + side->mapTo(this, QPoint(0, 0)).x(), listeTopp, BookeGrid->width(),
                             std::max(0, Tab1->geometry().bottom() - listeTopp));
}

void NyttOppdrag::splitterFlytt(int y)
{
    const int nyTopp = Frame6->y() + y - m_splitterStartY;
    const int gridTopp = BookeGrid->y();
    const int rad0 = BookeGrid->horizontalHeader()->height();
    if (y <= m_splitterStartY && nyTopp <= gridTopp + 2 * rad0)
        return;
    if (y >= m_splitterStartY && Tab1->height() - nyTopp <= twipsToPixels(1000))
        return;
    Frame6->move(Frame6->x(), nyTopp);
    BookeGrid->resize(BookeGrid->width(), Frame6->y() - gridTopp);
    QWidget* side = BookeGrid->parentWidget();
    const int listeTopp = side->mapTo(this, QPoint(0, BookeGrid->geometry().bottom() + 1)).y() + twipsToPixels(300);
    MSFlexGrid1->setGeometry(MSFlexGrid1->x(), listeTopp, MSFlexGrid1->width(),
                             std::max(0, Tab1->geometry().bottom() - listeTopp - twipsToPixels(100)));
    lagreSplitter();
}

void NyttOppdrag::lagreSplitter()
{
    if (BookeGrid->height() > 0 && MSFlexGrid1->height() > 0) {
        SettingsStore& s = *app().settings;
        s.save(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("Height"),
               QString::number(pixelsToTwips(MSFlexGrid1->height())));
        s.save(QStringLiteral("Nyttopdrag_Booke"), QStringLiteral("Height"),
               QString::number(pixelsToTwips(BookeGrid->height())));
        s.save(QStringLiteral("Nyttopdrag_Frame"), QStringLiteral("Top"), QString::number(pixelsToTwips(Frame6->y())));
    }
}

void NyttOppdrag::lagOffsetRamme()
{
    Frame3 = new QGroupBox(QStringLiteral("Offset for Arbeidsordre"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    QFont tittel = windowFont();
    tittel.setPointSizeF(9.75);
    tittel.setBold(true);
    Frame3->setFont(tittel);
    Frame3->setGeometry(twipRect(7155, 3060, 4215, 1890));
    auto* x = etikett(Frame3, QStringLiteral("X Offset i mm for Arbeidsordre"), twipRect(120, 420, 2775, 255), QStringLiteral("Label5"));
    Text3 = new QLineEdit(Frame3);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(twipRect(3000, 390, 1095, 315));
    auto* y = etikett(Frame3, QStringLiteral("Y Offset i mm for Arbeidsordre"), twipRect(120, 870, 2775, 255), QStringLiteral("Label6"));
    Text1 = new QLineEdit(Frame3);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipRect(3000, 840, 1095, 315));
    Command3 = knapp(Frame3, QStringLiteral("Exit"), twipRect(120, 1365, 1215, 375), QStringLiteral("Command3"));
    Command2 = knapp(Frame3, QStringLiteral("Lagre"), twipRect(2880, 1365, 1215, 375), QStringLiteral("Command2"));
    for (QWidget* w : std::initializer_list<QWidget*>{x, y, Text3, Text1, Command3, Command2})
        w->setFont(windowFont());
    Frame3->setVisible(false);
    allowOverlap(Frame3, Tab1);
    allowOverlap(Frame3, MSFlexGrid1);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { lukkOffsetRamme(); });
}

}  // namespace vyra
