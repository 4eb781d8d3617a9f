/*
 * Runs the booking window from construction to closing: loading, activation, stepping through the
 * days, switching tabs and storing the user's settings. The constructor builds the controls and
 * hooks up events, then Form_Load reads the technicians, sets the start day and selects the stored
 * work place, which in turn fills the grid. m_start is the first of the five days shown, so it has
 * to be set before the grid is rebuilt. Activation decides whether the order tab stays available,
 * and it reads the customer window's data through what lastKunde has copied into this window.
 */
#include "booking/NyttOppdrag.h"

#include "booking/NyttOppdragFane.h"
#include "booking/NyttOppdragIntern.h"
#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/ColumnWidths.h"
#include "core/EscapeKey.h"
#include "core/FormLayout.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "core/WindowRegistry.h"
#include "core/db/Db.h"
#include "customers/frmKunde.h"
#include "people/PersonLists.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGroupBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

using namespace detail;

namespace {

// Until the user sets his own, the date and the customer's name show whole.
const Kolonnebredder kListeBredder{QStringLiteral("Nyttopdrag_Flex"), 1, 10, 800, QStringLiteral("ColWidth"),
                                   {800, 1200, 800, 2400}};
const QString kSeksjon = QStringLiteral("NyttOppdrag");

}  // namespace

NyttOppdrag::NyttOppdrag(const QString& tag, QWidget* parent)
    : QWidget(parent, Qt::Window), Tag(tag)
{
    setObjectName(WindowNames::NyttOppdrag.text());
    setWindowTitle(QStringLiteral("Booke Bok / Oppdrag"));
    setProperty("Tag", tag);
    useWindowFont(this);
    resize(twipRect(0, 0, 12800, 11400).size());
    lagKontroller();
    // On a screen narrower than the window was drawn for (a 1280 screen at 120 dpi) the order tab
    // narrows to the screen's width rather than have the window scroll sideways.
    const int rom = screenWidthRoom(this);
    if (width() > rom)
        resize(rom, height());
    Fane->holdBredde(rom - twipsToPixels(200) - 2 * Tab1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, Tab1));
    // The window holds both tabs whole: the booking tab's controls need 9200 x 7000, the order tab
    // its own minimum inside the tab control's bar and frame, and the resize keeps margins around
    // the tab control. A smaller stored placement, or none, opens at this size.
    const QSize tab = Tab1->minimumSizeHint();
    setMinimumSize(twipRect(0, 0, 9200, 7000)
                       .size()
                       .expandedTo(QSize(tab.width() + twipsToPixels(200), Tab1->y() + tab.height() + twipsToPixels(500))));
    // The filter sits on the application object, so it sees events of other windows too; the
    // destructor takes it off again.
    qApp->installEventFilter(this);
    // A hidden window ignores the notice, so a change to the orders costs no database read while
    // nobody looks at the week.
    connect(&changeNotice(), &ChangeNotice::changed, this, [this](const QString& tabell) {
        if (tabell == ChangedTable::Oppdrag && isVisible())
            oppdaterUke();
    });
    // An open calendar or settings frame takes Esc before the window does.
    escLukker(this, [this] {
        // Returning true tells the Esc handler the key is used up. The calendar is tested first,
        // so with both open the first Esc closes the calendar and the next one the settings frame.
        if (Calendar1->isVisible()) {
            Calendar1->setVisible(false);
            return true;
        }
        if (Frame3->isVisible()) {
            lukkOffsetRamme();
            return true;
        }
        return false;
    });
}

NyttOppdrag::~NyttOppdrag()
{
    qApp->removeEventFilter(this);
    // closeEvent clears this as well; here it covers a window deleted without being closed.
    BookingBookOpen() = false;
    // The guarded pointer is null if the customer window has already been deleted, or if none was
    // made here, and deleting null does nothing.
    delete m_skjultKunde.data();
}

bool NyttOppdrag::bareTekniker() const
{
    const LoginState& l = app().login;
    return l.AktivBrukerErTekniker && !hasRight(Right::KanBrukeBegge);
}

bool NyttOppdrag::bareBooking() const
{
    return Tag == QLatin1String("BOK") || bareTekniker();
}

QDate NyttOppdrag::startDag() const
{
    return m_start;
}

// Column 1 is the start day and column 5 four days later; column 0 holds the names and has no day.
QDate NyttOppdrag::kolonneDag(int kol) const
{
    return m_start.addDays(kol - 1);
}

bool NyttOppdrag::Form_Load()
{
    AppState& a = app();
    // The window's size must be restored before lastHoyder below, which measures the tab control
    // and the grids against it.
    GetFormLayout(this);
    m_teknikere = LesTeknikere(a.db());
    lesBredder(MSFlexGrid1, kListeBredder);
    m_start = startDagFor(a.clock->today());
    Calendar1->setSelectedDate(m_start);
    MSFlexGrid1->setRowCount(0);

    // While the flag is set, the combo's change handler does not rebuild the grid for each change
    // made by the filling.
    a.FillingControls = true;
    Combo2->clear();
    Combo2->addItem(QStringLiteral("Alle"));
    Combo2->addItems(arbeidsSteder());
    // Adding the first item to an empty combo box makes it current. Clearing the choice lets the
    // selection below count as a change even for index 0, and that change is what fills the grid.
    Combo2->setCurrentIndex(-1);
    a.FillingControls = false;
    // The stored value is a position in the list, not a place name. One that no longer fits the
    // list leaves no place chosen.
    const int valgt = innstilling(QStringLiteral("Bookebok"), QStringLiteral("Combo2"), 0);
    if (valgt > -1 && valgt < Combo2->count())
        Combo2->setCurrentIndex(valgt);  // builds the grid

    Tab1->setCurrentIndex(0);
    BookingBookOpen() = true;
    if (!bareTekniker())
        lastKunde();
    lastHoyder();
    if (bareTekniker()) {
        Command1->setVisible(false);
        CmdSkrivService->setVisible(false);
        Utskrift->setVisible(false);
    }
    return true;
}

void NyttOppdrag::lastKunde()
{
    auto* kunde = qobject_cast<frmKunde*>(app().windows.find(WindowNames::frmKunde));
    if (!kunde) {
        // Opened from the technician window there is no customer window yet: it is made as its
        // opener makes it, but not shown, and its own load picks the customer (the last one used,
        // else the first by name).
        auto* ny = new frmKunde;
        ny->stegRekkefolgeVedVisning();
        // On failure the customer ID, the order tab's customer and the Anlegg list stay as they
        // were.
        if (!ny->load()) {
            delete ny;
            return;
        }
        ny->setAttribute(Qt::WA_DeleteOnClose, true);
        app().windows.adopt(WindowNames::frmKunde, ny);
        m_skjultKunde = ny;
        kunde = ny;
    }
    m_aktivKundeId = kunde->LblID->text().toInt();
    // The text is read as a property, so it works for different kinds of input widget; a missing
    // field gives an empty text.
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
        // The ID travels with the list entry, and the list's row handler copies it to AnleggsID
        // when the entry is chosen.
        i->setData(Qt::UserRole, id ? id->text().toInt() : 0);
    }
    const int rad = kunde->AnleggGrid->currentRow();
    if (rad >= 0 && rad < Anlegg->count())
        Anlegg->setCurrentRow(rad);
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
    // The flag is used up by one activation. Without it, closing the message shown further down
    // would activate the window, run the check again and bring the same message back.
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
        // Empty initials skip the query and count as no match. The answer is compared trimmed and
        // in upper case, so " ab" and "AB" agree.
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

// "PÅ" disables the four step buttons; any other text enables them.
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
    // Setting the date from code sends neither of the calendar signals that pick a day, so the
    // grid is filled once, by the call below.
    Calendar1->setSelectedDate(m_start);
    SetBookeGrid();
    VentLittDa(QStringLiteral("AV"));
}

void NyttOppdrag::Tab1_Click(int forrige)
{
    if (Tab1->currentIndex() == 1) {
        // The list is a child of the window, not of the booking page, so switching tabs does not
        // hide it by itself.
        MSFlexGrid1->setVisible(false);
        if (LblPerson->text().isEmpty() || LblDato->text().isEmpty()) {
            msgBox(QStringLiteral("Det MÅ først velges Person OG Service-Dato!"), MsgButtons::Ok, MsgIcon::Warning);
            // Going back fires the tab change again, and that nested call takes the else branch,
            // which shows the list again.
            Tab1->setCurrentIndex(forrige);
            return;
        }
        // The day comes from the label's Tag, which holds it as dd.MM.yyyy, not from the text on
        // show.
        const QDate dag = QDate::fromString(LblDato->property("Tag").toString(), QStringLiteral("dd.MM.yyyy"));
        // The chosen day counts from midnight, so the limit is a day back to let today through. At
        // 10:00 on the 12th the limit is 10:00 on the 11th: the 12th at 00:00 passes, the 11th at
        // 00:00 gives the warning. It only warns; the tab still opens.
        if (QDateTime(dag, QTime(0, 0)) < app().clock->now().addDays(-1))
            msgBox(QStringLiteral("NB! Det er valgt dato FØR dagens dato!!"), MsgButtons::Ok, MsgIcon::Warning);
        Fane->VisesNå();
    } else {
        MSFlexGrid1->setVisible(true);
    }
}

void NyttOppdrag::closeEvent(QCloseEvent* e)
{
    AppState& a = app();
    // Yes means carry on registering, so it keeps the window open, and nothing below is stored.
    if (Fane->HarEndringer()
        && msgBox(QStringLiteral("Det er gjort endringer!\r\nVil du fortsette å Registrere Nytt Oppdrag?"),
                  MsgButtons::YesNo, MsgIcon::Question)
            == MsgResult::Yes) {
        e->ignore();
        return;
    }
    lagreBredder(MSFlexGrid1, kListeBredder);
    BookingBookOpen() = false;
    a.settings->save(QStringLiteral("Bookebok"), QStringLiteral("Combo2"), QString::number(Combo2->currentIndex()));
    // The window goes back to its normal size first, so that the layout stored next is not that of
    // a maximized or minimized window.
    if (isMinimized() || isMaximized())
        showNormal();
    SaveFormLayout(this);
    // In this mode the customer window is enabled and brought forward again, with its order list
    // read anew to show what was booked here.
    if (Tag == QLatin1String("BOK")) {
        if (auto* kunde = qobject_cast<frmKunde*>(a.windows.find(WindowNames::frmKunde))) {
            kunde->oppdaterService();
            kunde->setEnabled(true);
            kunde->show();
            kunde->raise();
        }
    }
    e->accept();
}

void registerNyttOppdrag(WindowRegistry& windows)
{
    // The mode passed to the registry becomes the window's Tag, which bareBooking and closeEvent
    // test.
    windows.registerFactory(WindowNames::NyttOppdrag, [](const QString& mode) { return new NyttOppdrag(mode); });
}

}  // namespace vyra
