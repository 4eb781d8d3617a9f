/*
 * Lets the user pick a year, a week and a work place, put a technician on duty or in reserve,
 * remove entries with Delete and print the roster. The constructor lays out empty controls;
 * Form_Load then fills them, picks today's week and enables the two adding buttons for those with
 * the right. The year and week combo boxes are the state the rest reads through valgtAar and
 * valgtUke: a new choice there, or a change to the roster, leads to HentVaktliste, which reads
 * both roster grids again. Column widths and window layout are restored on loading and saved in
 * closeEvent.
 */
#include "admin/frmVaktListe.h"

#include "admin/VaktListe.h"
#include "core/ColumnWidths.h"
#include "core/Controls.h"
#include "core/AppState.h"
#include "core/EscapeKey.h"
#include "core/FirstPress.h"
#include "core/FormLayout.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "core/WaitCursor.h"
#include "output/PageModel.h"
#include "output/frmVisSide.h"
#include "people/PersonLists.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>

namespace vyra {

namespace {

// One set per grid, used both by settBredder to read the widths and by closeEvent to save them, so
// the two agree on where a grid's widths are kept.
const Kolonnebredder kPersonBredder{QStringLiteral("PersonGrid"), 1, 5, 1100};
const Kolonnebredder kVaktBredder{QStringLiteral("vaktGrid"), 1, 5, 1100};
const Kolonnebredder kReserveBredder{QStringLiteral("reserveGrid"), 1, 5, 1100};

}  // namespace

frmVaktListe::frmVaktListe(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(WindowNames::frmVaktListe.text());
    setWindowTitle(QStringLiteral("VaktListe"));
    useWindowFont(this);
    setFixedSize(twipRect(0, 0, 12000, 7600).size());

    etikett(this, QStringLiteral("År"), twipRect(120, 150, 400, 240));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(twipRect(520, 90, 1000, 315));
    etikett(this, QStringLiteral("Uke"), twipRect(1700, 150, 400, 240));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setGeometry(twipRect(2100, 90, 800, 315));
    Label4 = etikett(this, QString(), twipRect(3050, 150, 1800, 240));
    Label4->setObjectName(QStringLiteral("Label4"));
    // activated is emitted for a choice by the user, not for setCurrentIndex. Form_Load therefore
    // calls the handlers itself, and on_Combo1_click can move the week to 1 without loading the
    // grids twice.
    connect(Combo1, &QComboBox::activated, this, [this] { on_Combo1_click(); });
    connect(Combo2, &QComboBox::activated, this, [this] { on_Combo2_click(); });

    auto* sted = new QGroupBox(QStringLiteral("Arbeids Sted"), this);
    sted->setGeometry(twipRect(120, 500, 5800, 800));
    etikett(sted, QStringLiteral("Velg Arbeids Sted"), twipRect(120, 330, 1500, 240));
    Combo3 = new QComboBox(sted);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->setGeometry(twipRect(1650, 300, 2500, 315));
    connect(Combo3, &QComboBox::activated, this, [this] { on_Combo3_click(); });

    // The technicians' list takes the height down to its two buttons, which end level with the
    // frames of the right-hand column: no blank strip under the left one.
    auto* personell = new QGroupBox(QStringLiteral("Service Personell"), this);
    // In twips: the frame ends at 1360 + 5145 = 6505, 90 above the first button, and the second
    // button ends at 7035 + 375 = 7410, as does the print frame at 6110 + 1300. A change to one of
    // these heights has to be carried through the others.
    personell->setGeometry(twipRect(120, 1360, 5800, 5145));
    PersonGrid = rutenett(personell, twipRect(120, 280, 5560, 4745), QStringLiteral("PersonGrid"));
    Command1_0 = knapp(this, QStringLiteral("Gjør selektert person til Vakthavende"),
                       twipRect(120, 6595, 3900, 375), QStringLiteral("Command1_0"));
    // Both adding buttons stay off until Form_Load has looked up the right to change the roster.
    // on_Command1_clicked does not test the right itself; it relies on a disabled button giving no
    // click.
    Command1_0->setEnabled(false);
    Command1_1 = knapp(this, QStringLiteral("Gjør selektert person til Reserve"),
                       twipRect(120, 7035, 3900, 375), QStringLiteral("Command1_1"));
    Command1_1->setEnabled(false);
    connect(Command1_0, &QPushButton::clicked, this, [this] { on_Command1_clicked(0); });
    connect(Command1_1, &QPushButton::clicked, this, [this] { on_Command1_clicked(1); });

    auto* vakt = new QGroupBox(QStringLiteral("Vakthavende (for ALLE arbeids steder)"), this);
    vakt->setGeometry(twipRect(6040, 90, 5800, 2950));
    VaktGrid = rutenett(vakt, twipRect(120, 280, 5560, 2550), QStringLiteral("VaktGrid"));
    auto* reserve = new QGroupBox(QStringLiteral("Reserve (for ALLE arbeids steder)"), this);
    reserve->setGeometry(twipRect(6040, 3100, 5800, 2950));
    Reservegrid = rutenett(reserve, twipRect(120, 280, 5560, 2550), QStringLiteral("Reservegrid"));

    auto* skriv = new QGroupBox(QStringLiteral("Skriv VaktListe"), this);
    skriv->setGeometry(twipRect(6040, 6110, 5800, 1300));
    etikett(skriv, QStringLiteral("Fra og med valgt år og uke."), twipRect(120, 300, 3500, 240));
    etikett(skriv, QStringLiteral("Til og med: (ÅÅÅÅUU)"), twipRect(120, 690, 2000, 240));
    Text1 = new QLineEdit(skriv);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipRect(2200, 660, 1000, 285));
    Command2 = knapp(skriv, QStringLiteral("Skriv!"), twipRect(3400, 640, 1200, 375), QStringLiteral("Command2"));
    connect(Command2, &QPushButton::clicked, this, [this] { on_Command2_clicked(); });

    // On a screen narrower than the window was drawn for (a 1280 screen at 120 dpi) the window
    // keeps to the screen's width rather than scroll sideways: both columns of frames give up half
    // of what is missing, the right one moving left, and their lists scroll their own columns.
    if (const int mangler = width() - screenWidthRoom(this); mangler > 0) {
        // An odd pixel goes to the left column: with 31 missing, the left frames lose 16 and the
        // right ones 15. The right frames also move 16 to the left, so their right edge comes in
        // by 16 + 15 = 31, just what the window loses.
        const int venstre = (mangler + 1) / 2;
        const int høyre = mangler - venstre;
        const auto smalere = [](QWidget* ramme, int px, QTableWidget* liste) {
            ramme->resize(ramme->width() - px, ramme->height());
            if (liste)
                liste->resize(liste->width() - px, liste->height());
        };
        smalere(sted, venstre, nullptr);
        smalere(personell, venstre, PersonGrid);
        for (auto [ramme, liste] : {std::pair<QGroupBox*, QTableWidget*>{vakt, VaktGrid}, {reserve, Reservegrid}, {skriv, nullptr}}) {
            ramme->move(ramme->x() - venstre, ramme->y());
            smalere(ramme, høyre, liste);
        }
        setFixedSize(width() - mangler, height());
    }
    // Every key of the window's controls passes the window first (eventFilter).
    qApp->installEventFilter(this);
    escLukker(this);
}

frmVaktListe::~frmVaktListe()
{
    // The filter sits on the application, not on a control of this window, so it is taken off
    // here, before the base class destroys the grids that eventFilter compares with.
    qApp->removeEventFilter(this);
}

// Call this after a fill, as both callers do, when the columns are there to be hidden and sized.
// Column 0 holds the row's ID: it is hidden from the user, but adding and removing read it from
// there.
void frmVaktListe::settBredder(QTableWidget* g, const Kolonnebredder& k)
{
    g->setColumnHidden(0, true);
    lesBredder(g, k);
}

bool frmVaktListe::Form_Load()
{
    AppState& a = app();
    GetFormLayout(this);
    a.FillingControls = true;
    // "Alle" has to be item 0, since on_Combo3_click takes position 0 as no filter and the stored
    // setting is a position in this list.
    Combo3->addItem(QStringLiteral("Alle"));
    Combo3->addItems(arbeidsSteder());
    int sted = a.settings->get(QStringLiteral("Vaktliste"), QStringLiteral("Sted"), QStringLiteral("0")).toInt();
    // A stored place that has gone falls back to "Alle".
    if (sted < 0 || sted >= Combo3->count())
        sted = 0;
    Combo3->setCurrentIndex(sted);
    // This handler does not look at FillingControls, so the technicians are listed although the
    // flag is set. It also saves the position, which replaces a stored one that was out of range.
    on_Combo3_click();

    const QDate idag = a.clock->today();
    int isoAar = 0;
    // weekNumber also gives the year the week belongs to. 1 January 2021 gives week 53 and isoAar
    // 2020, so the year list must be searched for 2020, not 2021.
    const int uke = idag.weekNumber(&isoAar);
    for (int y : vaktAar(idag))
        Combo1->addItem(QString::number(y));
    // The window opens on the week today belongs to, also where that week lies in another year
    // (the list always holds that year).
    const int valgt = Combo1->findText(QString::number(isoAar));
    Combo1->setCurrentIndex(valgt < 0 ? 0 : valgt);
    fyllUker();
    // The flag must be down before on_Combo2_click below; otherwise that handler returns at once
    // and both roster grids open empty.
    a.FillingControls = false;
    // Week w stands at index w - 1. The week list was filled for the chosen year just before; min
    // keeps the index inside it if that year has fewer weeks than uke.
    Combo2->setCurrentIndex(std::min(uke, Combo2->count()) - 1);
    on_Combo2_click();
    const bool endre = hasRight(Right::KanEndreVaktliste);
    Command1_0->setEnabled(endre);
    Command1_1->setEnabled(endre);
    return true;
}

// Both read the text shown in the combo box, so an empty box counts as 0.
int frmVaktListe::valgtAar() const { return Combo1->currentText().toInt(); }
int frmVaktListe::valgtUke() const { return Combo2->currentText().toInt(); }

// Builds the week list from nothing and so drops the chosen week. That suits loading; on a change
// of year on_Combo1_click adds or removes week 53 instead, to keep the choice.
void frmVaktListe::fyllUker()
{
    Combo2->clear();
    const int n = harUke53(valgtAar()) ? 53 : 52;
    for (int w = 1; w <= n; ++w)
        Combo2->addItem(QString::number(w));
}

void frmVaktListe::Finnvakten()
{
    Label4->setText(vyra::Finnvakten(valgtAar(), valgtUke()));
}

void frmVaktListe::HentVaktliste()
{
    // The flag picks duty or reserve; the values are bound in the order year, week, as the
    // statement expects them.
    fillGridFromQuery(VaktGrid, app().db(), vaktGridSql(false), {valgtAar(), valgtUke()});
    fillGridFromQuery(Reservegrid, app().db(), vaktGridSql(true), {valgtAar(), valgtUke()});
    settBredder(VaktGrid, kVaktBredder);
    settBredder(Reservegrid, kReserveBredder);
}

// Fits the week list to the new year before anything reads the week. Going from 2020, which has 53
// weeks, to 2021 with week 53 chosen removes index 52 and selects index 0, so the grids and Label4
// show week 1 of 2021.
void frmVaktListe::on_Combo1_click()
{
    // Form_Load holds this flag while the boxes are being filled, when valgtUke could read an
    // empty list as week 0.
    if (app().FillingControls)
        return;
    const bool uke53 = harUke53(valgtAar());
    if (!uke53 && Combo2->count() == 53) {
        // Only a chosen week 53 moves to week 1; any other week stays chosen.
        const bool var53 = Combo2->currentIndex() == 52;
        // The choice was noted first because removing the current item makes the combo box select
        // another one by itself.
        Combo2->removeItem(52);
        if (var53)
            Combo2->setCurrentIndex(0);
    } else if (uke53 && Combo2->count() == 52) {
        Combo2->addItem(QStringLiteral("53"));
    }
    HentVaktliste();
    Finnvakten();
}

void frmVaktListe::on_Combo2_click()
{
    if (app().FillingControls)
        return;
    HentVaktliste();
    Finnvakten();
}

void frmVaktListe::on_Combo3_click()
{
    const int pos = Combo3->currentIndex();
    app().settings->save(QStringLiteral("Vaktliste"), QStringLiteral("Sted"), QString::number(pos));
    QVariantList params;
    // Position 0, and -1 when nothing is chosen, pass an empty place, which lists every
    // technician. The call also fills params, so it has to come before the query that binds them.
    const QString sql = personGridSql(pos <= 0 ? QString() : Combo3->currentText(), &params);
    fillGridFromQuery(PersonGrid, app().db(), sql, params);
    settBredder(PersonGrid, kPersonBredder);
}

void frmVaktListe::on_Command1_clicked(int index)
{
    const int row = PersonGrid->currentRow();
    // currentRow is -1 without a current row, and item is null for a cell that was never set; both
    // are ruled out before the ID is read below.
    if (row < 0 || !PersonGrid->item(row, 0)) {
        msgBox(QStringLiteral("Ingen Person selektert!"), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    DbError lesefeil;
    // The ID comes from the hidden column 0. Index 0 is the duty button and 1 the reserve button.
    // lesefeil tells a failed lookup, whose text is shown, from a failure to add, which gets the
    // plain message.
    switch (leggTilVakt(PersonGrid->item(row, 0)->text().toInt(), valgtAar(), valgtUke(), index == 1, &lesefeil)) {
    case VaktResultat::AlleredeVakt:
        msgBox(QStringLiteral("Personen er allerede Vakt eller reserve!"));
        return;
    case VaktResultat::Feilet:
        if (lesefeil)
            msgBox(QStringLiteral("Greide ikke oppdatere Vaktlisten!\r\n") + lesefeil.text, MsgButtons::Ok, MsgIcon::Critical);
        else
            msgBox(QStringLiteral("Greide ikke oppdatere Vaktlisten!"));
        return;
    case VaktResultat::Lagt:
        // Just the roster grids are read again; the technicians' list does not depend on the
        // roster and keeps its selection for the next addition.
        HentVaktliste();
        return;
    }
}

// Removes the current entry of whichever roster grid got the key. Unlike the adding buttons, the
// grids stay usable without the right to change, so the right is tested here, before the question
// is put.
void frmVaktListe::on_Grid_key(QTableWidget* g, int key)
{
    const int row = g->currentRow();
    if (key != Qt::Key_Delete || row < 0 || !g->item(row, 0))
        return;
    if (!hasRight(Right::KanEndreVaktliste)) {
        msgBox(QStringLiteral("Du har ikke rettighet til å endre Vaktlisten"));
        return;
    }
    const QString navn = g->item(row, 2) ? g->item(row, 2)->text() : QString();
    if (msgBox(QStringLiteral("Er det sikkert du vil fjerne: ") + navn + QStringLiteral(" fra Vaktlisten?"),
               MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    // The entry's own ID is enough, so duty and reserve need no telling apart. The grids are read
    // again whatever slettVakt returns.
    slettVakt(g->item(row, 0)->text().toInt());
    HentVaktliste();
}

// Checks the end or asks for confirmation, draws the roster into a document, then prints that
// document or falls back to the preview. Drawing comes before the look for printers, so an empty
// roster is reported without any talk of printers.
void frmVaktListe::on_Command2_clicked()
{
    AppState& a = app();
    VaktSlutt slutt;
    const QString tekst = Text1->text();
    if (!tekst.isEmpty()) {
        // "202510" gives year 2025 and week 10. Text that does not begin with a number gives 0 and
        // fails the range test, and "20257" gives week 57, which is refused below.
        slutt.year = ledendeTall(tekst.left(4));
        if (slutt.year < 2000 || slutt.year > 3000) {
            msgBox(QStringLiteral("Feil angivelse av År! Må være 4 sifret!"), MsgButtons::Ok, MsgIcon::Information);
            return;
        }
        slutt.week = ledendeTall(tekst.right(2));
        if (slutt.week < 1 || slutt.week > 52) {
            msgBox(QStringLiteral("Feil angivelse av Uke! Må være fra 1 til 52!"), MsgButtons::Ok, MsgIcon::Information);
            return;
        }
    } else {
        const QString periode = Combo1->currentText() + QStringLiteral(" Uke ") + Combo2->currentText();
        if (msgBox(QStringLiteral("Skal alle Vaklister fra ") + periode + QStringLiteral(" skrives ut?"), MsgButtons::YesNo,
                   MsgIcon::Question, MsgResult::Yes)
            != MsgResult::Yes)
            return;
    }
    // Another printout may have left a different printer chosen: this one goes to the printer
    // that was the default when the main window loaded, while it is still installed.
    const QString skriver = a.printers->names().contains(a.StandardSkriver) ? a.StandardSkriver : QString();
    PageDocument doc;
    int antall = 0;
    {
        WaitCursor wait;
        // An empty field passes null, meaning no end, rather than a VaktSlutt of zeros. The block
        // ends the wait cursor before a message box can open.
        antall = SkrivVaktliste(doc, valgtAar(), valgtUke(), tekst.isEmpty() ? nullptr : &slutt, a.clock->today());
    }
    if (antall < 0) {
        msgBox(QStringLiteral("Ingen VaktLister funnet!"), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // Without a printer, or when it fails, the roster goes to the preview, from where it can be
    // saved as PDF or printed once the printer is back.
    const QString iForhandsvisning = QStringLiteral("\r\nVaktlisten vises i forhåndsvisningen, der den kan lagres som PDF.");
    if (a.printers->names().isEmpty()) {
        msgBox(QStringLiteral("Ingen skriver er installert.") + iForhandsvisning, MsgButtons::Ok, MsgIcon::Information);
        return visVaktliste(tekst.isEmpty() ? nullptr : &slutt);
    }
    std::unique_ptr<QPrinter> printer = a.printers->create(skriver);
    QString feil;
    // When there is no printer object printPages is not called, and feil stays empty in the
    // message.
    if (!printer || !printPages(doc, *printer, 1, doc.pageCount(), &feil)) {
        msgBox(QStringLiteral("Greide ikke skrive ut Vaktlisten!\r\n") + feil + iForhandsvisning, MsgButtons::Ok,
               MsgIcon::Critical);
        visVaktliste(tekst.isEmpty() ? nullptr : &slutt);
    }
}

// Draws the roster a second time, into the preview's own document, because the one made for
// printing is local to on_Command2_clicked. The start is read again from the combo boxes; slutt
// may be null, for no end.
void frmVaktListe::visVaktliste(const VaktSlutt* slutt)
{
    frmVisSide* vis = frmVisSide::get();
    vis->HideExcel();
    SkrivVaktliste(*vis->VSPrinter1, valgtAar(), valgtUke(), slutt, app().clock->today());
    vis->showPreview();
}

bool frmVaktListe::eventFilter(QObject* o, QEvent* e)
{
    // As a filter on the application this sees events of other windows too, so the object is
    // compared with the two roster grids; that match also makes the cast to QTableWidget valid.
    // The event is not swallowed here but handed on to the base class.
    if (e->type() == QEvent::KeyRelease && (o == VaktGrid || o == Reservegrid) && keyActsIn(static_cast<QKeyEvent*>(e), window()))
        on_Grid_key(static_cast<QTableWidget*>(o), static_cast<QKeyEvent*>(e)->key());
    return QWidget::eventFilter(o, e);
}


void frmVaktListe::closeEvent(QCloseEvent* e)
{
    // Each grid is saved under the same set that settBredder reads, so the widths come back the
    // next time the window is filled.
    lagreBredder(PersonGrid, kPersonBredder);
    lagreBredder(VaktGrid, kVaktBredder);
    lagreBredder(Reservegrid, kReserveBredder);
    SaveFormLayout(this);
    e->accept();
}

}  // namespace vyra
