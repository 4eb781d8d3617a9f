#include "customers/frmKunde.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/Digests.h"
#include "core/ScreenFit.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "customers/FinnRecord.h"
#include "customers/KundegruppeFilter.h"
#include "customers/frmKundeIntern.h"
#include "documents/FileStore.h"
#include "output/PrintRoutines.h"
#include "output/WorkOrderOffset.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QPixmap>
#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <tuple>

namespace vyra {

using namespace detail;

frmKunde::frmKunde(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(WindowNames::frmKunde.text());
    onProgramEnd = [] { QCoreApplication::exit(0); };
    byggVindu();
    byggMenyer();
    installerTastefilter(this);
    connect(&changeNotice(), &ChangeNotice::changed, this, [this](const QString& tabell) { endringMeldt(tabell); });
}

frmKunde::~frmKunde()
{
    if (m_progress && &documentProgress() == m_progress.get())
        setDocumentProgress(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Load

bool frmKunde::Form_Load()
{
    m_progress = std::make_unique<StatusAreaProgress>(Bar, Label6, Label7);
    setDocumentProgress(m_progress.get());

    // The ERP sales table answers: the invoice-status look-ups may read it.
    if (app().erpOnline()) {
        if (!app().ErpConnection->query(QStringLiteral("select salesid from QIVA_VYRASalesTable where 1 = 0")).failed())
            app().AxaptaSalgOk = true;
    }

    if (!m_stegVedVisning)
        lesStegRekkefolge();
    brukRettigheter();
    settKolonnebredder();
    plasser();

    // Who works here shows on every shared desk: a colleague's rights never go unnoticed.
    const LoginState& login = app().login;
    setWindowTitle(QStringLiteral("Korvane Sikkerhet %1.%2 (Revisjon: %3) (Exe: %4) (Innlogget: %5)")
                       .arg(programVersionMajor())
                       .arg(programVersionMinor())
                       .arg(programVersionRevision())
                       .arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
                            login.AktivBrukerNavn.isEmpty() ? login.LoginName : login.AktivBrukerNavn));
    // Made smaller by hand, the window still shows whose it is.
    setMinimumWidth(qMax(minimumWidth(), titleRoom(this)));
    app().StandardSkriver = app().printers->defaultName();

    lesFirma();
    LagKundegruppeFilter();

    // The booking window stores the offsets as typed, decimals included.
    workOrderOffset().Y = offsetMillimetres(settings().get(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Top")));
    workOrderOffset().X = offsetMillimetres(settings().get(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Left")));

    // Start customer: the one shown last, else the first by name.
    m_aktivKundeId = settingInt(QStringLiteral("StartUp"), QStringLiteral("SisteKunde"), 0);
    bool vist = false;
    if (m_aktivKundeId != 0) {
        app().RecordNotFound = false;
        HentKunde(m_aktivKundeId);
        vist = !app().RecordNotFound;
    }
    if (!vist) {
        DbError e;
        const int forste = forsteKunde(app().db(), &e);
        if (e) {
            msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
            return false;
        }
        if (forste == 0) {
            msgBox(QStringLiteral("Det finnes Ingen Kunder i Basen?\?!"));
            return false;
        }
        m_aktivKundeId = forste;
        HentKunde(forste);
    }

    mnubrukveiviser->setVisible(settings().get(QStringLiteral("Connections"), QStringLiteral("QuickConnect"),
                                               QStringLiteral("0")) == QLatin1String("1"));

    m_lastet = true;
    const int tab = settingInt(QStringLiteral("StartUp"), QStringLiteral("SisteTab"), 0);
    if (tab >= 0 && tab < SSTab1->count() && SSTab1->isTabVisible(tab) && tab != SSTab1->currentIndex())
        SSTab1->setCurrentIndex(tab);  // runs the tab's click
    if (const auto& update = updateHelpFileHook())
        update();
    return true;
}

void frmKunde::brukRettigheter()
{
    // Every element is set both ways, so that the rights applied again (after the System window
    // changed them) leave the window as a fresh load with those rights would.
    const bool kanEndreKunde = hasRight(Right::KanEndreKunde);
    const bool kanseService = hasRight(Right::KanSeService);
    const bool kanseAnlegg = hasRight(Right::KanSeAnlegg);
    const bool kanseperson = hasRight(Right::KanSePerson);

    MnuHSystem->menuAction()->setVisible(hasRight(Right::Supervisor));
    MnuAnsatte->menuAction()->setVisible(kanseperson);
    Check1->setVisible(kanEndreKunde);
    for (QPushButton* b : Command4)
        b->setEnabled(kanEndreKunde);
    Check2->setEnabled(kanEndreKunde);
    command3->setVisible(kanEndreKunde);
    MnuUtskrift->menuAction()->setVisible(kanseService || kanseAnlegg);
    mnuServicePersoner->setVisible(kanseService);
    mnuKunderMedServicekontrakt->setVisible(kanseService);
    Bok->setVisible(kanseService);
    Bok->setEnabled(kanseService);
    // With the right, whether an order can be made depends on the chosen site.
    if (!kanseService)
        Command8->setEnabled(false);
    ServiceGrid->setVisible(kanseService);
    Label3[1]->setVisible(kanseService);
    Check4->setVisible(kanseService);
    Command8->setVisible(hasRight(Right::KanEndreService));
    MnuVaktListe->setVisible(hasRight(Right::KanSeVaktliste));
    MnuInstallatør->setVisible(hasRight(Right::KanSeInstallatoer));
    mnuSkrivAnlegg->setVisible(kanseAnlegg);
    SSTab1->setTabVisible(1, kanseAnlegg);
    SSTab1->setVisible(kanseAnlegg || kanseperson);
    SSTab1->setTabVisible(2, hasRight(Right::KanSeDok));
    mnuStatus->menuAction()->setVisible(hasRight(Right::KanGodkjenne) || hasRight(Right::KanFakturere));
    mnuFakturering->setVisible(hasRight(Right::KanFakturere));
}

void frmKunde::rettigheterEndret()
{
    brukRettigheter();
}

void frmKunde::settKolonnebredder()
{
    // Lists bound to statements get their columns when they are first filled: fyllGrid applies
    // their widths.
    settLeveranseOverskrifter();
    lesBredder(LeveranseGrid, kLeveranseBredder);
    LeveranseGrid->setColumnHidden(0, true);
    LeveranseGrid->setColumnHidden(1, true);
    lesBredder(DokGrid, kDokBredder);
}

void frmKunde::settLeveranseOverskrifter()
{
    LeveranseGrid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Dato"), QStringLiteral("Antall"),
                                              QStringLiteral("Vare Navn"), QStringLiteral("Vare Nummer"),
                                              QStringLiteral("Versjon"), QStringLiteral("SerieNr"),
                                              QStringLiteral("Merknad"), QStringLiteral("Installatør"),
                                              QStringLiteral("Navn")});
    for (int c = 2; c <= 10; ++c)
        LeveranseGrid->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void frmKunde::plasser()
{
    const QString s = QStringLiteral("frmKunde");
    const int state = settingInt(s, QStringLiteral("State"), 2);
    int left = settingInt(s, QStringLiteral("Left"), 0);
    int top = settingInt(s, QStringLiteral("Top"), 0);
    int width = settingInt(s, QStringLiteral("Width"), 0);
    int height = settingInt(s, QStringLiteral("Heigth"), 0);
    if (left <= 0)
        left = 0;
    if (top <= 0)
        top = 0;
    if (width <= 0)
        width = 8000;
    if (height <= 0)
        height = 6000;
    setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
    setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
}

void frmKunde::lesFirma()
{
    DbRows q = app().db().query(QStringLiteral("select ID, Logo1, Logo2, FakturaMappe from Firma order by ID"));
    if (q.failed()) {
        msgBox(q.error().text, MsgButtons::Ok, MsgIcon::Critical);
        return;
    }
    if (!q.next()) {
        msgBox(QStringLiteral("FirmaOpplysninger ikke satt!\nKan ikke vise/skrive ut Logoer."));
        return;
    }
    app().FirmaID = q.value(0).toInt();
    // A logo whose file is missing leaves its image empty; stored bytes that are no picture are told.
    const auto logo = [&](QLabel* image, const QString& field, const QVariant& name) {
        if (name.isNull())
            return;
        const QByteArray bytes = HentFilFraBasen(QString(), field, 0);
        const QImage picture = PictureFromBytes(bytes);
        if (bytes != QByteArray(1, '\0') && picture.isNull())
            msgBox(QStringLiteral("Finner ikke %1: %2\nEller filer er korrupt!").arg(field, name.toString()));
        image->setPixmap(QPixmap::fromImage(picture));
    };
    logo(Image1, QStringLiteral("Logo1"), q.value(1));
    logo(Image2, QStringLiteral("Logo2"), q.value(2));
    const QVariant mappe = q.value(3);
    if (!mappe.isNull())
        app().FakturaMappe = FolderWithSlash(mappe.toString());
}

// ---------------------------------------------------------------------------------------------
// Tabs, size and activation

int frmKunde::visibleTab() const
{
    return SSTab1->currentIndex();
}

void frmKunde::SSTab1_Click()
{
    Form_Resize();
    switch (SSTab1->currentIndex()) {
    case 0: Hentpersoner(); break;
    case 1: HentAnleggene(); break;
    case 2: HentDok(); break;
    default: break;
    }
}

// A screen too low for the window as drawn (a laptop's) would leave the work orders a row or two
// above the window's bottom edge. There the customer's part gives up the room it can spare: the
// head's and the address's rows close up, the HMS notes move in under a shorter "Merknader", and the
// tab control with its lists moves up. The screen's room decides, as for the right-hand column.
bool frmKunde::lavSkjerm() const
{
    const QMargins ramme = frameMargins(this);
    const int rom = screenRoom(this).height() - ramme.top() - ramme.bottom()
                  - (menuBar() ? menuBar()->sizeHint().height() : 0);
    const int trengs = twipsToPixels(4575) + SSTab1->tabBar()->sizeHint().height() + 4 + twipsToPixels(2850)
                     + leastListHeight(ServiceGrid) + listRowHeight(ServiceGrid);
    return trengs > rom;
}

// The customer's part as the screen has room for it (see lavSkjerm for a low screen). The logo,
// "Slettet", the two buttons and the order-number search stand right of the frames, as drawn. On a
// screen narrower than that (a 1280 screen at 120 dpi) they move in below the first frame, beside a
// narrower notes frame, under a smaller logo: the buttons used most stay on the screen rather than
// behind a sideways scroll. The screen's room decides, not the window's size of
// the moment, so that the screen fit measures the controls as they will stand.
void frmKunde::plasserForSkjermen()
{
    auto* frame1 = findChild<QGroupBox*>(QStringLiteral("Frame1"));
    auto* frame2 = findChild<QGroupBox*>(QStringLiteral("Frame2"));
    auto* frame3 = findChild<QGroupBox*>(QStringLiteral("Frame3"));
    auto* frame4 = findChild<QGroupBox*>(QStringLiteral("Frame4"));
    auto* frame6 = findChild<QGroupBox*>(QStringLiteral("Frame6"));
    QWidget* merknader = txtFields.value(17);
    QWidget* hms = txtFields.value(9);
    if (!frame1 || !frame2 || !frame3 || !frame4 || !frame6 || !merknader || !hms)
        return;
    const bool lav = lavSkjerm();
    // Drawn: the head 915 high, the frames from 990, 2715 high, rows of 300; HMS below them.
    const int hode = lav ? 690 : 915;
    const int bånd = lav ? 705 : 990;
    const int båndHøyde = lav ? 2595 : 2715;
    frame1->resize(frame1->width(), twipsToPixels(hode));
    for (QWidget* c : frame1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!c->property("vyraTegnetY").isValid())
            c->setProperty("vyraTegnetY", c->y());
        const int y = c->property("vyraTegnetY").toInt();
        c->move(c->x(), lav ? y - twipsToPixels(y < twipsToPixels(300) ? 75 : 135) : y);
    }
    // The address's rows close up to the fields' own height.
    int felt = 0;
    for (QLineEdit* e : frame2->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        felt = std::max(felt, e->height());
    const int avstand = twipsToPixels(555) - twipsToPixels(255);
    for (QWidget* c : frame2->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!c->property("vyraTegnetY").isValid())
            c->setProperty("vyraTegnetY", c->y());
        const int y = c->property("vyraTegnetY").toInt();
        const int rad = std::max(0, (y - twipsToPixels(225)) / avstand);
        c->move(c->x(), lav ? y - rad * std::max(0, avstand - felt) : y);
    }
    // Never lower than the address's rows, on a large font too.
    int båndBunn = twipsToPixels(bånd + båndHøyde);
    for (QWidget* c : frame2->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        båndBunn = std::max(båndBunn, twipsToPixels(bånd) + c->geometry().bottom() + 1 + twipsToPixels(60));
    for (auto [frame, left, width] : {std::tuple{frame2, 45, 3780}, std::tuple{frame6, 3825, 2040}}) {
        QRect r = twipRect(left, bånd, width, båndHøyde);
        r.setBottom(båndBunn - 1);
        frame->setGeometry(r);
    }
    // HMS below the frames, as drawn, or in under "Merknader".
    const int hmsHøyde = 870;
    const int notatHøyde = lav ? båndHøyde - hmsHøyde : båndHøyde;
    SSTab1->move(0, lav ? båndBunn : twipsToPixels(4575));

    const QMargins ramme = frameMargins(this);
    const int rom = screenRoom(this).width() - ramme.left() - ramme.right()
                  - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) - twipsToPixels(60);
    const int kolonne = twipsToPixels(1815);
    const int x = rom - kolonne;
    const bool smal = rom < twipsToPixels(14400) && x >= twipsToPixels(5940) + twipsToPixels(2500);
    if (!smal) {
        Image1->setGeometry(twipRect(11430, 90, 2970, 1245));
        Check2->setGeometry(twipRect(11430, 1395, 825, 330));
        command3->setGeometry(twipRect(12375, 1440, 1440, 555));
        // Up beside the shorter frames of a low screen.
        Command8->setGeometry(twipRect(12375, lav ? 2085 : 2205, 1440, 555));
        Label2->setGeometry(twipRect(12015, lav ? 2640 : 2880, 1815, 240));
        Text1->setGeometry(twipRect(12015, lav ? 2910 : 3150, 1635, 285));
    } else {
        // From the top of the frames down; the logo takes what is left under the first frame.
        const auto at = [x, bånd](int top, int width, int height) {
            return QRect(x, twipsToPixels(bånd + top), twipsToPixels(width), twipsToPixels(height));
        };
        Image1->setGeometry(at(0, 1815, 390));
        Check2->setGeometry(at(450, 825, 330));
        command3->setGeometry(at(lav ? 810 : 840, 1440, 555));
        Command8->setGeometry(at(lav ? 1395 : 1485, 1440, 555));
        Label2->setGeometry(at(lav ? 2010 : 2100, 1815, 240));
        Text1->setGeometry(at(lav ? 2280 : 2370, 1635, 285));
    }
    QRect notater = twipRect(5940, bånd, 5415, notatHøyde);
    if (smal)
        notater.setWidth(x - twipsToPixels(75) - notater.x());
    frame3->setGeometry(notater);
    merknader->setGeometry(QRect(twipsToPixels(90), twipsToPixels(240), frame3->width() - twipsToPixels(180),
                                 twipsToPixels(notatHøyde - 330)));
    if (lav) {
        frame4->setGeometry(QRect(frame3->x(), frame3->geometry().bottom() + 1, frame3->width(),
                                  båndBunn - frame3->geometry().bottom() - 1));
        hms->setGeometry(QRect(twipsToPixels(90), twipsToPixels(240), frame4->width() - twipsToPixels(180), twipsToPixels(570)));
    } else {
        frame4->setGeometry(twipRect(45, 3705, 11310, hmsHøyde));
        hms->setGeometry(twipRect(90, 240, 11130, 570));
    }
    // The work orders' heading closes up under the sites.
    const int ordre = lav ? 2520 : 2610;
    Label3[1]->move(Label3[1]->x(), twipsToPixels(ordre));
    Check4->move(Check4->x(), twipsToPixels(ordre));
    ServiceGrid->move(ServiceGrid->x(), std::max(twipsToPixels(ordre + 240), Label3[1]->geometry().bottom() + 1));
}

void frmKunde::Form_Resize()
{
    plasserForSkjermen();
    // The controls' own area, which scrolls inside the window on a screen smaller than the window
    // was drawn for (core/ScreenFit.h), and, maximized, never wider than the screen beside the
    // area's own scroll bar: the screen fit measures the pages' controls as they stand, and pages laid out
    // for the drawn width would have the window scroll sideways.
    // The pages' lists narrow and scroll their columns; their other controls keep their places.
    const QMargins ramme = frameMargins(this);
    int skjerm = screenRoom(this).width() - ramme.left() - ramme.right()
               - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int i = 0; i < SSTab1->count(); ++i)
        for (QWidget* c : SSTab1->widget(i)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!c->isHidden() && !qobject_cast<QAbstractScrollArea*>(c) && c != Command2 && c != Label7)
                skjerm = std::max(skjerm, c->geometry().right() + 1 + twipsToPixels(150) + 4);
    const QSize inner(isMaximized() ? std::min(SSTab1->parentWidget()->width(), skjerm) : SSTab1->parentWidget()->width(),
                      SSTab1->parentWidget()->height());
    const int tabWidth = inner.width() - twipsToPixels(50);
    const int tabHeight = inner.height() - SSTab1->y() - twipsToPixels(50);
    if (tabWidth > 0 && tabHeight > 0)
        SSTab1->resize(tabWidth, tabHeight);
    // The pages take the tab control's area below its tab row; they are laid out later than this.
    const QSize page = SSTab1->size() - QSize(4, SSTab1->tabBar()->sizeHint().height() + 4);
    const int pw = page.width();
    const int ph = page.height();
    auto setWidth = [](QWidget* w, int width) {
        if (width > 0)
            w->resize(width, w->height());
    };
    // Every page, shown or not: a page's controls stand where the page's size puts them, so
    // what the window needs is known before a page is first shown (core/ScreenFit.h).
    if (pw - twipsToPixels(200) > 0 && ph - twipsToPixels(500) > 0)
        PersonGrid->resize(pw - twipsToPixels(200), ph - twipsToPixels(500));

    setWidth(LeveranseGrid, pw - LeveranseGrid->x() - twipsToPixels(100));
    if (pw - ServiceGrid->x() - twipsToPixels(100) > 0 && ph - ServiceGrid->y() - twipsToPixels(100) > 0)
        ServiceGrid->resize(pw - ServiceGrid->x() - twipsToPixels(100), ph - ServiceGrid->y() - twipsToPixels(100));

    // The buttons keep to the page's bottom, never above the list's least height: the window
    // scrolls to them where its screen is too low.
    const int top = std::max(ph - Command1->height() - twipsToPixels(100),
                             DokGrid->y() + leastListHeight(DokGrid) + twipsToPixels(100));
    Command1->move(Command1->x(), top);
    if (pw - DokGrid->x() - twipsToPixels(100) > 0)
        DokGrid->resize(pw - DokGrid->x() - twipsToPixels(100), top - DokGrid->y() - twipsToPixels(100));
    for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label7), static_cast<QWidget*>(Bar),
                       static_cast<QWidget*>(Command2)})
        w->move(w->x(), top);
    Command2->move(pw - Command2->width() - twipsToPixels(100), top);
    setWidth(Label7, pw - Label7->x() - Command2->width() - twipsToPixels(150));
}

void frmKunde::lesStegRekkefolge()
{
    // An order that could not be read is no firm without customers: the next step reads it again.
    DbError e;
    m_stegLest = m_navigasjon.load(app().db(), &e);
    if (e)
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
}

void frmKunde::showEvent(QShowEvent* event)
{
    if (!m_stegLest && m_lastet)
        lesStegRekkefolge();
    QMainWindow::showEvent(event);
}

void frmKunde::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmKunde::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A key held while another window takes over is released there.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        m_trykket.clear();
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QWidget* w = app().windows.find(WindowNames::frmAlarmOverføring))
            w->raise();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

bool frmKunde::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == SSTab1->parentWidget())
        Form_Resize();
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* ke = static_cast<QKeyEvent*>(event);
    const int key = ke->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && w->window() != this))
        return QMainWindow::eventFilter(watched, event);
    const int index = w->property("Index").isValid() ? w->property("Index").toInt() : -1;
    const bool familie = w->objectName().startsWith(QLatin1String("txtFields_"))
                      || w->objectName().startsWith(QLatin1String("Command4_"));

    if (event->type() == QEvent::KeyPress) {
        if (!ke->isAutoRepeat())
            m_trykket.insert(key);
        // Enter reaches only the two note boxes among the customer fields.
        if (enter && familie && index != 9 && index != 17)
            return true;
        if (w == PersonGrid && key == Qt::Key_Delete)
            return true;
        return QMainWindow::eventFilter(watched, event);
    }

    if (ke->isAutoRepeat())
        return QMainWindow::eventFilter(watched, event);
    // A key the control ignores travels on to its parents: act once, at the first receiver.
    if (event == m_sisteTast && m_sisteMottaker && w != m_sisteMottaker && w->isAncestorOf(m_sisteMottaker))
        return false;
    m_sisteTast = event;
    m_sisteMottaker = w;
    // The release of a key pressed in another window (Enter that closed a message box) is not
    // this window's key.
    if (!m_trykket.remove(key))
        return false;
    // Key release: the window's own keys first (key preview), then the control's.
    if (!isEnabled())
        return false;
    QWidget* focus = focusWidget();
    if (w == Text1) {
        Text1_KeyUp(key);
        return false;
    }
    if (!focus || focus == Text1)
        return false;
    if (key == Qt::Key_PageUp) {
        FinnKunde(QStringLiteral("Forrige"));
        return false;
    }
    if (key == Qt::Key_PageDown) {
        FinnKunde(QStringLiteral("Neste"));
        return false;
    }
    if ((enter || key == Qt::Key_F3) && focus == w) {
        const bool tekstboks = qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
        const int fi = focus->property("Index").isValid() ? focus->property("Index").toInt() : -1;
        if (tekstboks && fi != 9 && fi != 17 && !focus->property(kDataField).toString().isEmpty()
            && focus->property(kDataMember).toString() == QLatin1String("Kunde")) {
            visFinnRecord();
            return false;
        }
    }
    if (w == PersonGrid)
        PersonGrid_KeyUp(key);
    else if (w == AnleggGrid)
        AnleggGrid_KeyUp(key);
    else if (w == LeveranseGrid)
        LeveranseGrid_KeyUp(key);
    else if (w == ServiceGrid)
        ServiceGrid_KeyUp(key);
    else if (w == List1)
        List1_KeyUp(key);
    return false;
}

void frmKunde::visFinnRecord()
{
    if (!m_finn) {
        m_finn = new FinnRecord(this);
        m_finn->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    m_finn->setProperty("Tag", QStringLiteral("Kunde"));
    if (m_finn->Søket())
        m_finn->exec();
}

void frmKunde::sokOmfang(QAction* clicked)
{
    QAction* other = clicked == mnusøkaktive ? MnuSøkSlettede : mnusøkaktive;
    // A checkable action toggles itself before we see the click: a click on the checked item
    // leaves it checked and does nothing else.
    if (!other->isChecked()) {
        clicked->setChecked(true);
        return;
    }
    clicked->setChecked(true);
    other->setChecked(false);
    if (m_finn && m_finn->isVisible())
        m_finn->Søket();
}

// ---------------------------------------------------------------------------------------------
// Close

void frmKunde::lagreKolonnebredder()
{
    lagreBredder(ServiceGrid, kServiceBredder);
    lagreBredder(PersonGrid, kPersonBredder);
    lagreBredder(LeveranseGrid, kLeveranseBredder);
    lagreBredder(AnleggGrid, kAnleggBredder);
    lagreBredder(DokGrid, kDokBredder);
}

void frmKunde::closeEvent(QCloseEvent* event)
{
    if (m_lukket) {
        event->accept();
        return;
    }
    // A customer whose edits could not be saved keeps the window open with them.
    if (m_aktivKundeId != 0 && !lagreKunde()) {
        event->ignore();
        return;
    }
    m_lukket = true;
    lagreKolonnebredder();
    settings().save(QStringLiteral("StartUp"), QStringLiteral("SisteKunde"), QString::number(m_aktivKundeId));
    settings().save(QStringLiteral("StartUp"), QStringLiteral("SisteTab"), QString::number(SSTab1->currentIndex()));
    const QString s = QStringLiteral("frmKunde");
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    settings().save(s, QStringLiteral("State"), QString::number(state));
    const QRect g = state == 0 ? geometry() : normalGeometry();
    settings().save(s, QStringLiteral("Left"), QString::number(pixelsToTwips(g.x())));
    settings().save(s, QStringLiteral("Top"), QString::number(pixelsToTwips(g.y())));
    settings().save(s, QStringLiteral("Width"), QString::number(pixelsToTwips(g.width())));
    settings().save(s, QStringLiteral("Heigth"), QString::number(pixelsToTwips(g.height())));

    for (WindowName name : {WindowNames::frmOppdrag, WindowNames::frmPerson})
        if (QWidget* w = app().windows.find(name))
            w->close();

    const int logg = app().login.BrukerloggID;
    QSqlQuery q = app().db().query(QStringLiteral("select ID from UserLog where ID = ?"), {logg});
    if (q.next())
        ExecuteSql(QStringLiteral("update UserLog set LogOut = getdate() where ID = ?"), {q.value(0).toInt()},
                   QStringLiteral("FrmKunde"), QStringLiteral("Oppdatering Userlog ved Logout"));

    settings().sync();
    event->accept();
    if (onProgramEnd)
        onProgramEnd();
}

// ---------------------------------------------------------------------------------------------

void registerFrmKunde(WindowRegistry& windows)
{
    // With no customer to show its load fails: no window, and start-up ends the program without
    // any closing work.
    windows.registerFactory(WindowNames::frmKunde, [](const QString&) { return new frmKunde; });
}

std::function<void()>& updateHelpFileHook()
{
    struct Hook {
        std::function<void()> update;
    };
    return app().subsystemState<Hook>().update;
}

}  // namespace vyra
