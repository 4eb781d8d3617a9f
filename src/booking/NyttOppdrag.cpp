#include "booking/NyttOppdrag.h"

#include "admin/VaktListe.h"
#include "booking/Arbeidsordre.h"
#include "booking/NyttOppdragFane.h"
#include "core/AppState.h"
#include "core/FormLayout.h"
#include "core/Twips.h"
#include "core/WaitCursor.h"
#include "core/WindowRegistry.h"
#include "customers/FinnRecord.h"
#include "customers/frmKunde.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QFontMetrics>
#include <QDragMoveEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>

namespace vyra {

namespace {

const QString kSeksjon = QStringLiteral("NyttOppdrag");
const QColor kVakt(0, 255, 0);
const QColor kRod(255, 0, 0);

QPushButton* knapp(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setGeometry(r);
    return b;
}

QLabel* etikett(QWidget* parent, const char* name, const QString& text, const QRect& r, bool ramme = false)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromUtf8(name));
    l->setGeometry(r);
    if (ramme)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

QTableWidgetItem* celle(QTableWidget* g, int r, int c)
{
    QTableWidgetItem* i = g->item(r, c);
    if (!i) {
        i = new QTableWidgetItem;
        g->setItem(r, c, i);
    }
    return i;
}

QString forsteStor(const QString& s)
{
    return s.isEmpty() ? s : s.left(1).toUpper() + s.mid(1);
}

int innstilling(const QString& seksjon, const QString& nokkel, int standard)
{
    bool ok = false;
    const int v = app().settings->get(seksjon, nokkel, QString::number(standard)).toInt(&ok);
    return ok ? v : standard;
}

}  // namespace

NyttOppdrag::NyttOppdrag(const QString& tag, QWidget* parent)
    : QWidget(parent, Qt::Window), Tag(tag)
{
    setObjectName(QStringLiteral("NyttOppdrag"));
    setWindowTitle(QStringLiteral("Booke Bok / Oppdrag"));
    setProperty("Tag", tag);
    useWindowFont(this);
    resize(twipRect(0, 0, 12800, 11400).size());
    lagKontroller();
    // The window holds both tabs whole: the booking tab's controls need 9200 x 7000, the order tab
    // its own minimum inside the tab control's bar and frame, and the resize keeps margins around
    // the tab control. A smaller stored placement, or none, opens at this size.
    const QSize tab = Tab1->minimumSizeHint();
    setMinimumSize(twipRect(0, 0, 9200, 7000)
                       .size()
                       .expandedTo(QSize(tab.width() + twipsToPixels(200), Tab1->y() + tab.height() + twipsToPixels(500))));
    qApp->installEventFilter(this);
}

NyttOppdrag::~NyttOppdrag()
{
    qApp->removeEventFilter(this);
    app().BookingBookOpen = false;
    delete m_skjultKunde.data();
}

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

    Tilbake[1] = knapp(side, "Tilbake_1", QStringLiteral("< 1 Uke"), twipRect(120, 120, 1000, 375));
    Tilbake[0] = knapp(side, "Tilbake_0", QStringLiteral("< 1 Dag"), twipRect(1180, 120, 1000, 375));
    VelgDato = knapp(side, "VelgDato", QStringLiteral("Velg oppdrags dato"), twipRect(2240, 120, 1900, 375));
    Frem[0] = knapp(side, "Frem_0", QStringLiteral("1 Dag >"), twipRect(4200, 120, 1000, 375));
    Frem[1] = knapp(side, "Frem_1", QStringLiteral("1 Uke >"), twipRect(5260, 120, 1000, 375));
    etikett(side, nullptr, QStringLiteral("Uke"), twipRect(6400, 180, 450, 240));
    LblUke = etikett(side, "LblUke", QString(), twipRect(6850, 150, 450, 285), true);
    etikett(side, nullptr, QStringLiteral("År"), twipRect(7400, 180, 350, 240));
    LblÅr = etikett(side, "LblÅr", QString(), twipRect(7750, 150, 700, 285), true);

    etikett(side, nullptr, QStringLiteral("Arbeids Sted"), twipRect(120, 660, 1100, 240));
    Combo2 = new QComboBox(side);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setGeometry(twipRect(1250, 600, 2200, 315));
    Command1 = knapp(side, "Command1", QStringLiteral("Settings"), twipRect(3600, 570, 1200, 375));
    Utskrift = knapp(side, "Utskrift", QStringLiteral("Utskrift"), twipRect(4900, 570, 1200, 375));
    LblPerson = etikett(side, "LblPerson", QString(), twipRect(6250, 615, 2200, 285), true);

    CmdSkrivService = knapp(side, "CmdSkrivService", QStringLiteral("Arbeidsordre"), twipRect(120, 1050, 3300, 375));
    Label1_5 = etikett(side, "Label1_5", QStringLiteral("Anlegg"), twipRect(3550, 1110, 650, 240));
    Anlegg = new QListWidget(side);
    Anlegg->setObjectName(QStringLiteral("Anlegg"));
    Anlegg->setGeometry(twipRect(4250, 1050, 1900, 420));
    AnleggsID = etikett(side, "AnleggsID", QString(), twipRect(4250, 1050, 10, 10));
    AnleggsID->setVisible(false);
    LblDato = etikett(side, "LblDato", QString(), twipRect(6250, 1110, 2200, 285), true);

    BookeGrid = new QTableWidget(side);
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
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(twipRect(180, 8685, 12200, 2000));
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->verticalHeader()->setVisible(false);
    MSFlexGrid1->verticalHeader()->setDefaultSectionSize(twipsToPixels(270));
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
    });
    connect(Calendar1, &QCalendarWidget::clicked, this, [this](const QDate& d) {
        m_start = d;
        SetBookeGrid();
        Calendar1->setVisible(false);
    });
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
    });
}

bool NyttOppdrag::bareTekniker() const
{
    const LoginState& l = app().login;
    return l.AktivBrukerErTekniker && !l.right(QStringLiteral("KanBrukebegge"));
}

bool NyttOppdrag::bareBooking() const
{
    return Tag == QLatin1String("BOK") || bareTekniker();
}

QDate NyttOppdrag::startDag() const
{
    return m_start;
}

QDate NyttOppdrag::kolonneDag(int kol) const
{
    return m_start.addDays(kol - 1);
}

void NyttOppdrag::Form_Load()
{
    AppState& a = app();
    GetFormLayout(this);
    m_teknikere = LesTeknikere(a.db());
    for (int c = 1; c <= 10; ++c)
        setTwipColumnWidth(MSFlexGrid1, c,
                           innstilling(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("ColWidth%1").arg(c), 800));
    m_start = startDagFor(a.clock->today());
    Calendar1->setSelectedDate(m_start);
    MSFlexGrid1->setRowCount(0);

    a.FillingControls = true;
    Combo2->clear();
    Combo2->addItem(QStringLiteral("Alle"));
    Combo2->addItems(arbeidsSteder());
    Combo2->setCurrentIndex(-1);
    a.FillingControls = false;
    const int valgt = innstilling(QStringLiteral("Bookebok"), QStringLiteral("Combo2"), 0);
    if (valgt > -1 && valgt < Combo2->count())
        Combo2->setCurrentIndex(valgt);  // builds the grid

    Tab1->setCurrentIndex(0);
    a.BookingBookOpen = true;
    if (!bareTekniker())
        lastKunde();
    lastHoyder();
    if (bareTekniker()) {
        Command1->setVisible(false);
        CmdSkrivService->setVisible(false);
        Utskrift->setVisible(false);
    }
}

void NyttOppdrag::lastKunde()
{
    auto* kunde = qobject_cast<frmKunde*>(app().windows.find(QStringLiteral("frmKunde")));
    if (!kunde) {
        // Opened from the technician window there is no customer window yet: it is made as its
        // opener makes it, but not shown, and its own load picks the customer (the last one used,
        // else the first by name).
        auto* ny = new frmKunde;
        if (!ny->Form_Load()) {
            delete ny;
            return;
        }
        ny->setAttribute(Qt::WA_DeleteOnClose, true);
        app().windows.adopt(QStringLiteral("frmKunde"), ny);
        m_skjultKunde = ny;
        kunde = ny;
    }
    m_aktivKundeId = kunde->LblID->text().toInt();
    auto tekst = [&](int i) {
        QWidget* w = kunde->txtFields.value(i);
        return w ? w->property("text").toString() : QString();
    };
    Fane->LastKunde(m_aktivKundeId, tekst(2), tekst(3));
    Anlegg->clear();
    for (int r = 0; r < kunde->AnleggGrid->rowCount(); ++r) {
        QTableWidgetItem* id = kunde->AnleggGrid->item(r, 0);
        QTableWidgetItem* navn = kunde->AnleggGrid->item(r, 1);
        auto* i = new QListWidgetItem(navn ? navn->text() : QString(), Anlegg);
        i->setData(Qt::UserRole, id ? id->text().toInt() : 0);
    }
    const int rad = kunde->AnleggGrid->currentRow();
    if (rad >= 0 && rad < Anlegg->count())
        Anlegg->setCurrentRow(rad);
}

void NyttOppdrag::lastHoyder()
{
    // The tab control takes the window's restored size now; the grids are measured against it.
    Tab1->resize(std::max(0, width() - twipsToPixels(200)), std::max(0, height() - Tab1->y() - twipsToPixels(500)));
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
}

void NyttOppdrag::bredderBookeGrid()
{
    const int w = int(std::lround(pixelsToTwips(BookeGrid->width()) / 6.0 - 80));
    // A day heading longer than a sixth keeps its whole text.
    for (int c = 0; c < 6; ++c)
        setTwipColumnWidth(BookeGrid, c, std::max(15, w));
    hoyderBookeGrid();
}

void NyttOppdrag::hoyderBookeGrid()
{
    // A day cell's entries wrap at its column's width: a row whose fullest day cell takes more than
    // one line is as high as those lines and a margin; every other row keeps the grid's default.
    const int standard = BookeGrid->verticalHeader()->defaultSectionSize();
    const QFontMetrics fm(BookeGrid->font());
    // The item view draws a cell's text inside the focus frame's margin on either side, within the
    // grid line.
    const int marg = BookeGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, BookeGrid) + 1;
    for (int r = 0; r < BookeGrid->rowCount(); ++r) {
        int linjer = 1;
        for (int c = 1; c <= 5; ++c) {
            const QTableWidgetItem* i = BookeGrid->item(r, c);
            if (!i || i->text().isEmpty())
                continue;
            const int bredde = std::max(1, BookeGrid->columnWidth(c) - 1 - 2 * marg);
            const QString tekst = QString(i->text()).replace(QLatin1String("\r\n"), QLatin1String("\n"));
            const int hoyde = fm.boundingRect(QRect(0, 0, bredde, 1 << 20), Qt::TextWordWrap, tekst).height();
            linjer = std::max(linjer, int(std::lround(double(hoyde) / fm.lineSpacing())));
        }
        BookeGrid->setRowHeight(r, linjer > 1 ? std::max(standard, linjer * fm.height() + twipsToPixels(70)) : standard);
    }
}

void NyttOppdrag::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    const int fot = twipsToPixels(500);
    Tab1->resize(std::max(0, width() - twipsToPixels(200)), std::max(0, height() - Tab1->y() - fot));
    const int bredde = std::max(0, Tab1->width() - twipsToPixels(400));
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
    if (BookeGrid->height() > 0 && MSFlexGrid1->height() > 0) {
        SettingsStore& s = *app().settings;
        s.save(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("Height"),
               QString::number(pixelsToTwips(MSFlexGrid1->height())));
        s.save(QStringLiteral("Nyttopdrag_Booke"), QStringLiteral("Height"),
               QString::number(pixelsToTwips(BookeGrid->height())));
        s.save(QStringLiteral("Nyttopdrag_Frame"), QStringLiteral("Top"), QString::number(pixelsToTwips(Frame6->y())));
    }
}

bool NyttOppdrag::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        aktivert();
    else if (e->type() == QEvent::WindowDeactivate)
        // A message box of our own takes the focus for a moment; coming back from it is no new visit.
        m_fraMelding = qobject_cast<QMessageBox*>(QApplication::activeWindow()) != nullptr;
    return QWidget::event(e);
}

void NyttOppdrag::aktivert()
{
    if (m_fraMelding) {
        m_fraMelding = false;
        return;
    }
    auto skjulFane = [this] {
        Tab1->setTabVisible(1, false);
        Anlegg->setVisible(false);
        Label1_5->setVisible(false);
    };
    if (bareBooking()) {
        skjulFane();
    } else {
        AppState& a = app();
        const QString init = a.login.AktivBrukerInitialer.trimmed().toUpper();
        bool ok = false;
        if (a.erpOnline() && !init.isEmpty()) {
            QSqlQuery q = a.ErpConnection->query(
                QStringLiteral("SELECT emplid FROM empltable WHERE emplid = ? AND dataareaid = 'JWF'"),
                {a.login.AktivBrukerInitialer});
            ok = q.next() && q.value(0).toString().trimmed().toUpper() == init;
        }
        if (!ok) {
            msgBox(QStringLiteral("Du kan ikke lage nytt Oppdrag, da dine Initialer (Axapta.emplid) ikke stemmer,\r\n"
                                  "Eller Axapta basen er Off-line\r\nKontakt Systemansvarlige"));
            skjulFane();
        }
    }
    bredderBookeGrid();
    raise();
}

void NyttOppdrag::VentLittDa(const QString& status)
{
    const bool av = status == QLatin1String("PÅ");
    for (QPushButton* b : {Frem[0], Frem[1], Tilbake[0], Tilbake[1]})
        b->setEnabled(!av);
}

void NyttOppdrag::steg(int dager)
{
    VentLittDa(QStringLiteral("PÅ"));
    m_start = m_start.addDays(dager);
    Calendar1->setSelectedDate(m_start);
    SetBookeGrid();
    VentLittDa(QStringLiteral("AV"));
}

void NyttOppdrag::SetBookeGrid()
{
    AppState& a = app();
    BookeGrid->clearContents();
    BookeGrid->setRowCount(0);
    const UkeEtikett uke = ukeFor(m_start);
    LblÅr->setText(QString::number(uke.aar));
    LblUke->setText(QString::number(uke.uke));
    for (QLabel* l : {LblPerson, LblDato}) {
        l->clear();
        l->setProperty("Tag", QString());
    }
    Fane->VelgTeknikerOgDag(0, QString(), QDate());
    a.FillingControls = true;
    // Absence texts are cut to a sixth of the grid, measured in the window's font.
    const int tilpassBredde = int(std::nearbyint((pixelsToTwips(BookeGrid->width()) - 100) / 6.0));
    BookeGrid->setVisible(false);
    m_uke = LesBookeUke(a.db(), m_start, Combo2->currentText(), m_teknikere,
                        [&](const QString& t) { return FitTextToForm(t, tilpassBredde, this); });
    const QColor grå = palette().color(QPalette::Button);
    BookeGrid->setRowCount(int(m_uke.rader.size()));
    for (int c = 0; c < 6; ++c) {
        QTableWidgetItem* hode = BookeGrid->horizontalHeaderItem(c);
        hode->setText(m_uke.overskrift[c]);
        hode->setBackground(c > 0 && m_uke.helligdag[c - 1] ? QBrush(kRod) : QBrush());
    }
    for (int r = 0; r < m_uke.rader.size(); ++r) {
        const BookeRad& rad = m_uke.rader.at(r);
        QTableWidgetItem* navn = celle(BookeGrid, r, 0);
        navn->setText(rad.navn);
        navn->setData(Qt::UserRole, rad.personId);
        navn->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (rad.farge == NavnFarge::Vakt)
            navn->setBackground(kVakt);
        else if (rad.farge == NavnFarge::Reserve)
            navn->setBackground(kRod);
        for (int c = 1; c <= 5; ++c) {
            QTableWidgetItem* i = celle(BookeGrid, r, c);
            const QStringList& innhold = rad.celler[c - 1];
            i->setText(innhold.join(QStringLiteral("\r\n")));
            if (!innhold.isEmpty())
                i->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (!rad.tekniker)
                i->setBackground(grå);
            else if (m_uke.helligdag[c - 1])
                i->setBackground(kRod);
        }
    }
    hoyderBookeGrid();
    BookeGrid->setVisible(true);
    a.FillingControls = false;
}

int NyttOppdrag::gridRad() const
{
    return BookeGrid->currentRow() + 1;
}

void NyttOppdrag::BookeGrid_Velg()
{
    AppState& a = app();
    if (a.FillingControls)
        return;
    const int r = BookeGrid->currentRow();
    const int c = BookeGrid->currentColumn();
    // The name column stands for no day.
    if (r < 0 || c < 1)
        return;
    const QDate d = kolonneDag(c);
    CmdSkrivService->setText(arbeidsordreTekst(d));
    CmdSkrivService->setProperty("Tag", d.toString(QStringLiteral("MM/dd/yyyy")));
    const int person = celle(BookeGrid, r, 0)->data(Qt::UserRole).toInt();
    m_listeDag = d;
    m_listePerson = person;
    if (!celle(BookeGrid, r, c)->text().isEmpty()) {
        fyllListe(d, person);
    } else {
        MSFlexGrid1->setRowCount(0);
    }
    bool funnet = false;
    for (const Tekniker& t : m_teknikere)
        funnet = funnet || t.id == person;
    if (funnet) {
        a.FillingControls = true;
        LblDato->setProperty("Tag", d.toString(QStringLiteral("dd.MM.yyyy")));
        LblDato->setText(forsteStor(QLocale().toString(d, QStringLiteral("dddd dd MMM yyyy"))));
        LblPerson->setText(celle(BookeGrid, r, 0)->text());
        LblPerson->setProperty("Tag", QString::number(person));
        Fane->VelgTeknikerOgDag(person, LblPerson->text(), d);
        a.FillingControls = false;
    } else {
        for (QLabel* l : {LblPerson, LblDato}) {
            l->clear();
            l->setProperty("Tag", QString());
        }
        Fane->VelgTeknikerOgDag(0, QString(), QDate());
    }
}

void NyttOppdrag::fyllListe(const QDate& dag, int person)
{
    AppState& a = app();
    a.FillingControls = true;
    const QList<OppdragLinje> linjer = LesDagensOppdrag(a.db(), dag, person);
    MSFlexGrid1->setRowCount(int(linjer.size()));
    for (int i = 0; i < linjer.size(); ++i) {
        const OppdragLinje& l = linjer.at(i);
        const QStringList verdier{QString::number(l.id), QString::number(l.id), l.dato, l.tidsrom, l.kunde,
                                  l.adresse, l.poststed, l.tekniker, l.type, l.beskrivelse, l.ok, l.skrevet};
        for (int k = 0; k < verdier.size(); ++k)
            celle(MSFlexGrid1, i, k)->setText(verdier.at(k));
    }
    a.FillingControls = false;
}

void NyttOppdrag::MSFlexGrid1_Velg()
{
    AppState& a = app();
    const int r = MSFlexGrid1->currentRow();
    if (a.FillingControls || r < 0)
        return;
    a.FillingControls = true;
    const QString kunde = celle(MSFlexGrid1, r, 4)->text();
    CmdSkrivService->setText(kunde.isEmpty() ? QStringLiteral("Arbeidsordre (uten navn)")
                                             : QStringLiteral("Arbeidsordre ") + kunde);
    CmdSkrivService->setProperty("Tag", QStringLiteral("Oppdrag"));
    MSFlexGrid1->selectRow(r);
    a.FillingControls = false;
}

void NyttOppdrag::BookeGrid_DblClick()
{
    const int r = BookeGrid->currentRow();
    if (r < 0)
        return;
    const int person = celle(BookeGrid, r, 0)->data(Qt::UserRole).toInt();
    QWidget* w = app().windows.open(QStringLiteral("frmPerson"));
    if (!w)
        return;
    w->hide();
    if (auto* t = w->findChild<QTabWidget*>(QStringLiteral("SSTab1")))
        t->setTabVisible(0, false);
    QMetaObject::invokeMethod(w, "Start");
    if (auto* o = w->findChild<QAbstractButton*>(QStringLiteral("Option1")))
        o->setChecked(true);
    QMetaObject::invokeMethod(w, "Hentpersoner");
    if (auto* g = w->findChild<QTableWidget*>(QStringLiteral("PersonGrid"))) {
        for (int i = 0; i < g->rowCount(); ++i) {
            if (g->item(i, 0) && g->item(i, 0)->text().toInt() == person) {
                if (auto* id = w->findChild<QLabel*>(QStringLiteral("LblID")))
                    id->setText(QString::number(person));
                g->scrollToItem(g->item(i, 0), QAbstractItemView::PositionAtTop);
                g->setCurrentCell(i, 0);
                QMetaObject::invokeMethod(w, "HentPerson");
                break;
            }
        }
    }
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
}

void NyttOppdrag::MSFlexGrid1_DblClick()
{
    const int r = MSFlexGrid1->currentRow();
    if (bareTekniker() || r < 0 || MSFlexGrid1->rowCount() < 1)
        return;
    const int id = celle(MSFlexGrid1, r, 0)->text().toInt();
    if (QWidget* w = app().windows.open(QStringLiteral("frmOppdrag"), QStringLiteral("BookeBok"))) {
        w->setProperty("Tag", QStringLiteral("BookeBok"));
        QMetaObject::invokeMethod(w, "HentOppdraget", Q_ARG(int, id));
        QMetaObject::invokeMethod(w, "SetOpp");
        w->raise();
    }
}

void NyttOppdrag::MSFlexGrid1_Slett()
{
    AppState& a = app();
    const int r = MSFlexGrid1->currentRow();
    if (bareTekniker() || r < 0 || !a.login.right(QStringLiteral("KanEndreService")))
        return;
    const int id = celle(MSFlexGrid1, r, 0)->text().toInt();
    const SlettSjekk sjekk = SjekkSletting(a.db(), id);
    if (sjekk == SlettSjekk::Mangler)
        return;
    if (sjekk == SlettSjekk::Låst) {
        msgBox(QStringLiteral("Oppdraget er godkjent eller fakturert og kan ikke slettes!"));
        return;
    }
    if (msgBox(QStringLiteral("Sikkert du vil slette denne SERVICE ?"), MsgButtons::YesNo, MsgIcon::Question,
               MsgResult::No)
        != MsgResult::Yes)
        return;
    if (sjekk == SlettSjekk::Utfort
        && msgBox(QStringLiteral("SERVICEN er UTFØRT! Vil du LIKEVEL SLETTE DEN ?"), MsgButtons::YesNo,
                  MsgIcon::Question, MsgResult::No)
            != MsgResult::Yes)
        return;
    SlettOppdrag(a.db(), id);
    // The list runs its last query again: the day and person it shows.
    const int gr = BookeGrid->currentRow();
    const int gc = BookeGrid->currentColumn();
    if (gr >= 0 && gc >= 1)
        fyllListe(kolonneDag(gc), celle(BookeGrid, gr, 0)->data(Qt::UserRole).toInt());
    SetBookeGrid();
}

void NyttOppdrag::startDrag()
{
    const int r = MSFlexGrid1->currentRow();
    if (bareTekniker() || r < 0)
        return;
    m_merketRad = 0;
    m_merketKol = 0;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kOppdragMime), celle(MSFlexGrid1, r, 0)->text().toUtf8());
    auto* drag = new QDrag(MSFlexGrid1);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void NyttOppdrag::dragOver(const QPoint& pos)
{
    // The grid as a whole: the header row on top of the rows.
    QList<int> hoyder{BookeGrid->horizontalHeader()->height()};
    for (int r = 0; r < BookeGrid->rowCount(); ++r)
        hoyder << BookeGrid->rowHeight(r);
    const int topp = std::max(0, BookeGrid->rowAt(0)) + 1;
    const int kol = dropKolonne(pos.x() - BookeGrid->columnViewportPosition(0), BookeGrid->columnWidth(0),
                                BookeGrid->columnWidth(1));
    const int rad = dropRad(pos.y() + hoyder.at(0), hoyder, topp);
    if (rad < 1)
        return;
    if (m_merketRad != 0 && rad == gridRad() && kol == BookeGrid->currentColumn())
        return;
    AppState& a = app();
    a.FillingControls = true;
    if (m_merketRad != 0)
        celle(BookeGrid, m_merketRad - 1, m_merketKol)->setBackground(m_merketFarge);
    BookeGrid->setCurrentCell(rad - 1, kol);
    QTableWidgetItem* i = celle(BookeGrid, rad - 1, kol);
    m_merketFarge = i->background();
    i->setBackground(kRod);
    m_merketRad = rad;
    m_merketKol = kol;
    a.FillingControls = false;
}

void NyttOppdrag::fjernMerke()
{
    const int r = BookeGrid->currentRow();
    const int c = BookeGrid->currentColumn();
    if (r >= 0 && c >= 0)
        celle(BookeGrid, r, c)->setBackground(m_merketFarge);
}

void NyttOppdrag::slipp()
{
    AppState& a = app();
    const bool merket = m_merketRad != 0;
    m_merketRad = 0;
    m_merketKol = 0;
    const int lr = MSFlexGrid1->currentRow();
    if (!merket || lr < 0 || !a.login.right(QStringLiteral("KanEndreService"))) {
        if (merket)
            fjernMerke();
        return;
    }
    const int id = celle(MSFlexGrid1, lr, 0)->text().toInt();
    const FlyttOrdre ordre = SjekkFlytting(a.db(), id);
    QString nekt;
    if (ordre.sjekk == FlyttSjekk::Mangler)
        nekt = QStringLiteral("Fant ikke Oppdraget som skulle flyttes!");
    else if (ordre.sjekk == FlyttSjekk::FlereDager)
        nekt = QStringLiteral("Service over flere dager kan ikke flyttes i denne versjon av VYRA");
    else if (ordre.sjekk == FlyttSjekk::Låst)
        nekt = QStringLiteral("Oppdraget er godkjent eller fakturert og kan ikke flyttes!");
    const int r = BookeGrid->currentRow();
    const int c = BookeGrid->currentColumn();
    const int tekniker = celle(BookeGrid, r, 0)->data(Qt::UserRole).toInt();
    if (nekt.isEmpty() && !ErAktivTekniker(a.db(), tekniker))
        nekt = QStringLiteral("Oppdrag kan bare flyttes til en tekniker!");
    if (!nekt.isEmpty()) {
        msgBox(nekt);
        fjernMerke();
        return;
    }
    const QString spm = QStringLiteral("Ønsker du å flytte ") + celle(MSFlexGrid1, lr, 3)->text()
        + QStringLiteral("\r\n FRA ") + forsteStor(QLocale().toString(ordre.dag, QStringLiteral("dddd d MMM")))
        + QStringLiteral("\r\n TIL ") + BookeGrid->horizontalHeaderItem(c)->text();
    if (msgBox(spm, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) != MsgResult::Yes) {
        fjernMerke();
        return;
    }
    if (!FlyttOppdrag(a.db(), id, tekniker, kolonneDag(c))) {
        msgBox(QStringLiteral("Greide ikke flytte Servicen!"));
        fjernMerke();
        return;
    }
    SetBookeGrid();
    a.FillingControls = true;
    BookeGrid->setCurrentCell(r, c);
    a.FillingControls = false;
    SetAvtaleBok();
    BookeGrid_Velg();
}

void NyttOppdrag::Tab1_Click(int forrige)
{
    if (Tab1->currentIndex() == 1) {
        MSFlexGrid1->setVisible(false);
        if (LblPerson->text().isEmpty() || LblDato->text().isEmpty()) {
            msgBox(QStringLiteral("Det MÅ først velges Person OG Service-Dato!"), MsgButtons::Ok, MsgIcon::Warning);
            Tab1->setCurrentIndex(forrige);
            return;
        }
        const QDate dag = QDate::fromString(LblDato->property("Tag").toString(), QStringLiteral("dd.MM.yyyy"));
        if (QDateTime(dag, QTime(0, 0)) < app().clock->now().addDays(-1))
            msgBox(QStringLiteral("NB! Det er valgt dato FØR dagens dato!!"), MsgButtons::Ok, MsgIcon::Warning);
        Fane->VisesNå();
    } else {
        MSFlexGrid1->setVisible(true);
    }
}

void NyttOppdrag::Utskrift_Click()
{
    if (bareTekniker()) {
        msgBox(QStringLiteral("Du har ikke Rettighet til å skrive ut!"));
        return;
    }
    SkrivBookebok();
}

void NyttOppdrag::SkrivBookebok()
{
    WaitCursor wait;
    QString overskrift[6];
    for (int c = 0; c < 6; ++c)
        overskrift[c] = BookeGrid->horizontalHeaderItem(c)->text();
    QList<BookeUtskriftRad> rader;
    for (int r = 0; r < BookeGrid->rowCount(); ++r) {
        BookeUtskriftRad rad;
        for (int c = 0; c < 6; ++c) {
            rad.celler[c] = celle(BookeGrid, r, c)->text();
            rad.linjer = std::max(rad.linjer, int(rad.celler[c].count(QStringLiteral("\r\n"))) + 1);
        }
        rader << rad;
    }
    frmVisSide* vis = frmVisSide::get();
    vis->HideExcel();
    vyra::SkrivBookebok(*vis->VSPrinter1, overskrift, rader);
    vis->showPreview();
}

void NyttOppdrag::CmdSkrivService_Click()
{
    // An order ID only from an order row of the list; anything else in column 0 chooses none.
    const int lr = MSFlexGrid1->currentRow();
    bool ok = false;
    int id = lr >= 0 ? celle(MSFlexGrid1, lr, 0)->text().trimmed().toInt(&ok) : 0;
    if (!ok)
        id = 0;
    // The day of the grid's current column; the name column stands for the day before the start.
    const int c = BookeGrid->currentColumn() < 0 ? 1 : BookeGrid->currentColumn();
    SkrivArbeidsordre(this, CmdSkrivService->property("Tag").toString(), id, kolonneDag(c));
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
    auto* x = etikett(Frame3, "Label5", QStringLiteral("X Offset i mm for Arbeidsordre"), twipRect(120, 420, 2775, 255));
    Text3 = new QLineEdit(Frame3);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(twipRect(3000, 390, 1095, 315));
    auto* y = etikett(Frame3, "Label6", QStringLiteral("Y Offset i mm for Arbeidsordre"), twipRect(120, 870, 2775, 255));
    Text1 = new QLineEdit(Frame3);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipRect(3000, 840, 1095, 315));
    Command3 = knapp(Frame3, "Command3", QStringLiteral("Exit"), twipRect(120, 1365, 1215, 375));
    Command2 = knapp(Frame3, "Command2", QStringLiteral("Lagre"), twipRect(2880, 1365, 1215, 375));
    for (QWidget* w : std::initializer_list<QWidget*>{x, y, Text3, Text1, Command3, Command2})
        w->setFont(windowFont());
    Frame3->setVisible(false);
    allowOverlap(Frame3, Tab1);
    allowOverlap(Frame3, MSFlexGrid1);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { lukkOffsetRamme(); });
}

void NyttOppdrag::Command1_Click()
{
    // Placed as drawn, moved in as far as a smaller window needs.
    const QRect tegnet = twipRect(7155, 3060, 4215, 1890);
    Frame3->move(std::max(0, std::min(tegnet.x(), width() - tegnet.width())),
                 std::max(0, std::min(tegnet.y(), height() - tegnet.height())));
    Frame3->setVisible(true);
    Frame3->raise();
    Tab1->setEnabled(false);
    Text3->setText(QString::number(app().WorkOrderOffsetX));
    Text1->setText(QString::number(app().WorkOrderOffsetY));
}

void NyttOppdrag::Command2_Click()
{
    AppState& a = app();
    a.WorkOrderOffsetY = offsetMillimetres(Text1->text());
    a.WorkOrderOffsetX = offsetMillimetres(Text3->text());
    // Stored as read, decimals and all; the main window's load rounds it as above.
    const auto lagre = [&](const QLineEdit* boks, const QString& nokkel) {
        if (!boks->text().isEmpty())
            a.settings->save(QStringLiteral("ArbeidsOrdre"), nokkel, offsetSettingText(boks->text()));
    };
    lagre(Text1, QStringLiteral("Top"));
    lagre(Text3, QStringLiteral("Left"));
    lukkOffsetRamme();
}

void NyttOppdrag::lukkOffsetRamme()
{
    Frame3->setVisible(false);
    Tab1->setEnabled(true);
}

bool NyttOppdrag::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease)) {
        auto* w = qobject_cast<QWidget*>(o);
        auto* k = static_cast<QKeyEvent*>(e);
        if (w && w->window() == this && k->key() == Qt::Key_Escape) {
            if (t == QEvent::KeyRelease && !k->isAutoRepeat()) {
                if (Calendar1->isVisible())
                    Calendar1->setVisible(false);
                else
                    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            }
            return true;
        }
        if (o == MSFlexGrid1 && t == QEvent::KeyRelease && k->key() == Qt::Key_Delete) {
            MSFlexGrid1_Slett();
            return true;
        }
        return false;
    }
    if (o == BookeGrid->viewport()) {
        if (t == QEvent::DragEnter || t == QEvent::DragMove) {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (!d->mimeData()->hasFormat(QString::fromLatin1(kOppdragMime)))
                return false;
            d->acceptProposedAction();
            dragOver(d->position().toPoint());
            return true;
        }
        if (t == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            if (!d->mimeData()->hasFormat(QString::fromLatin1(kOppdragMime)))
                return false;
            d->acceptProposedAction();
            slipp();
            return true;
        }
        return false;
    }
    if (o == MSFlexGrid1->viewport()) {
        if (t == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            if (!bareTekniker() && MSFlexGrid1->rowCount() > 0)
                startDrag();
            return true;  // a right press does not move the current row
        }
        if (t == QEvent::DragEnter || t == QEvent::DragMove) {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (d->mimeData()->hasFormat(QString::fromLatin1(kOppdragMime)))
                d->acceptProposedAction();
            return true;
        }
        if (t == QEvent::Drop) {
            static_cast<QDropEvent*>(e)->acceptProposedAction();
            if (!bareTekniker() && m_merketRad != 0)
                celle(BookeGrid, m_merketRad - 1, m_merketKol)->setBackground(m_merketFarge);
            m_merketRad = 0;
            m_merketKol = 0;
            return true;
        }
        return false;
    }
    if (o == Frame6 && (t == QEvent::MouseButtonPress || t == QEvent::MouseMove)) {
        auto* m = static_cast<QMouseEvent*>(e);
        if (t == QEvent::MouseButtonPress) {
            m_splitterStartY = int(m->position().y());
            return true;
        }
        if (t == QEvent::MouseMove && m->buttons() == Qt::LeftButton) {
            splitterFlytt(int(m->position().y()));
            return true;
        }
    }
    return false;
}

void NyttOppdrag::closeEvent(QCloseEvent* e)
{
    AppState& a = app();
    if (Fane->HarEndringer()
        && msgBox(QStringLiteral("Det er gjort endringer!\r\nVil du fortsette å Registrere Nytt Oppdrag?"),
                  MsgButtons::YesNo, MsgIcon::Question)
            == MsgResult::Yes) {
        e->ignore();
        return;
    }
    for (int c = 1; c <= 10; ++c)
        a.settings->save(QStringLiteral("Nyttopdrag_Flex"), QStringLiteral("ColWidth%1").arg(c),
                         QString::number(pixelsToTwips(MSFlexGrid1->columnWidth(c))));
    a.BookingBookOpen = false;
    a.settings->save(QStringLiteral("Bookebok"), QStringLiteral("Combo2"), QString::number(Combo2->currentIndex()));
    if (isMinimized() || isMaximized())
        showNormal();
    SaveFormLayout(this);
    if (Tag == QLatin1String("BOK")) {
        if (QWidget* kunde = a.windows.find(QStringLiteral("frmKunde"))) {
            QMetaObject::invokeMethod(kunde, "oppdaterService");
            kunde->setEnabled(true);
            kunde->show();
            kunde->raise();
        }
    }
    e->accept();
}

void registerNyttOppdrag(WindowRegistry& windows)
{
    windows.registerFactory(kSeksjon, [](const QString& mode) -> QWidget* {
        auto* w = new NyttOppdrag(mode);
        w->Form_Load();
        return w;
    });
}

}  // namespace vyra
