// The week grid and the day's order list: choosing a cell, opening, deleting and dragging orders.
#include "booking/NyttOppdrag.h"

#include "booking/NyttOppdragFane.h"
#include "booking/NyttOppdragIntern.h"
#include "booking/OppdragLagring.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/FirstPress.h"
#include "core/Twips.h"
#include "core/WindowRegistry.h"
#include "customers/OppdragSletting.h"
#include "orders/frmOppdrag.h"
#include "output/PrintRoutines.h"
#include "people/frmPerson.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>

namespace vyra {

using namespace detail;

namespace {

// Green fills the name cell of a row read as Vakt. Red does several jobs: Reserve names, holiday
// headers and cells, and the cell under a dragged order.
const QColor kVakt(0, 255, 0);
const QColor kRod(255, 0, 0);
constexpr const char* kFlyttLåst = "Oppdraget er godkjent eller fakturert og kan ikke flyttes!";

// A value as the list shows it: the date and the description come padded to a fixed length, and
// the blanks, which show as nothing, would widen their columns at the cost of the text beside them.
QString utenFyll(const QString& verdi)
{
    // Only trailing blanks go: "Service  " has nine characters, n stops at 7 and "Service" is
    // left, inner blanks kept. A text of blanks alone runs n down to 0 and comes back empty; n > 0
    // is tested first so that at() never gets -1.
    qsizetype n = verdi.size();
    while (n > 0 && verdi.at(n - 1) == u' ')
        --n;
    return verdi.left(n);
}

// Why an order cannot be moved, empty when it can.
QString flyttNektet(FlyttSjekk sjekk)
{
    switch (sjekk) {
    case FlyttSjekk::Mangler:
        return QStringLiteral("Fant ikke Oppdraget som skulle flyttes!");
    case FlyttSjekk::Slettet:
        return RecordDeletedText(QStringLiteral("Oppdrag"));
    case FlyttSjekk::FlereDager:
        return QStringLiteral("Service over flere dager kan ikke flyttes i denne versjon av VYRA");
    case FlyttSjekk::Låst:
        return QString::fromUtf8(kFlyttLåst);
    case FlyttSjekk::Ok:
        break;
    }
    // Empty is what slipp reads as "may be moved", so a new FlyttSjekk value without a case of its
    // own would count as permission.
    return {};
}


}  // namespace

// Builds the week of m_start from nothing and drops the choice of technician and day, in the
// labels and in the tab. oppdaterUke is the gentler way, which keeps the choice.
void NyttOppdrag::SetBookeGrid()
{
    AppState& a = app();
    // The old cells must go first: fyllUke reuses a cell that exists and sets only the colours
    // that apply, so a holiday's red or a name's green would otherwise stay on in the next week.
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
    fyllUke();
}

void NyttOppdrag::fyllUke()
{
    AppState& a = app();
    // While this is set the two grids' _Velg methods return at once, so filling does not count as
    // a choice by the user. It is a plain flag and not a counter: each method that sets it also
    // clears it, even when its caller had set it.
    a.FillingControls = true;
    // Absence texts are cut to a sixth of the grid, measured in the window's font.
    const int tilpassBredde = int(std::nearbyint((pixelsToTwips(BookeGrid->width()) - 100) / 6.0));
    // Hidden while it fills, so the half-built week is not painted; every path from here must
    // reach the setVisible(true) below.
    BookeGrid->setVisible(false);
    m_uke = LesBookeUke(a.db(), m_start, Combo2->currentText(), m_teknikere,
                        [&](const QString& t) { return FitTextToForm(t, tilpassBredde, this); });
    const QColor grå = palette().color(QPalette::Button);
    BookeGrid->setRowCount(int(m_uke.rader.size()));
    // Column 0 holds the names, so a day column c reads entry c - 1 of helligdag and celler:
    // column 3 reads entry 2. overskrift counts the name column too and is read with c itself.
    for (int c = 0; c < 6; ++c) {
        QTableWidgetItem* hode = BookeGrid->horizontalHeaderItem(c);
        hode->setText(m_uke.overskrift[c]);
        // The empty brush is needed: header items outlive the clearing of the grid, and last
        // week's holiday would keep its red.
        hode->setBackground(c > 0 && m_uke.helligdag[c - 1] ? QBrush(kRod) : QBrush());
    }
    for (int r = 0; r < m_uke.rader.size(); ++r) {
        const BookeRad& rad = m_uke.rader.at(r);
        QTableWidgetItem* navn = celle(BookeGrid, r, 0);
        navn->setText(rad.navn);
        // The person's ID travels with the name cell; choosing a cell, opening the person and
        // dropping an order all read it from here, not from the text.
        navn->setData(Qt::UserRole, rad.personId);
        navn->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (rad.farge == NavnFarge::Vakt)
            navn->setBackground(kVakt);
        else if (rad.farge == NavnFarge::Reserve)
            navn->setBackground(kRod);
        for (int c = 1; c <= 5; ++c) {
            QTableWidgetItem* i = celle(BookeGrid, r, c);
            const QStringList& innhold = rad.celler[c - 1];
            // A day with nothing on it gives an empty text, which BookeGrid_Velg takes as a sign
            // that the list needs no query.
            i->setText(innhold.join(QStringLiteral("\r\n")));
            if (!innhold.isEmpty())
                i->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            // The order of the tests decides: a row that is not a technician's stays grey on a
            // holiday too, and only technicians' cells turn red.
            if (!rad.tekniker)
                i->setBackground(grå);
            else if (m_uke.helligdag[c - 1])
                i->setBackground(kRod);
        }
    }
    // A window not shown yet gets its columns' widths, and the rows' heights at them, as it is shown.
    if (isVisible() || !testAttribute(Qt::WA_PendingResizeEvent))
        hoyderBookeGrid();
    BookeGrid->setVisible(true);
    a.FillingControls = false;
}

// Reads the same week again and puts the chosen cell and the chosen order back. What is current
// must be noted before fyllUke, which may change the number of rows.
void NyttOppdrag::oppdaterUke()
{
    if (!m_start.isValid())
        return;
    AppState& a = app();
    const int r = BookeGrid->currentRow();
    const int c = BookeGrid->currentColumn();
    const int listeRad = MSFlexGrid1->currentRow();
    // The order is remembered by its ID and not by its row, since orders may have come or gone
    // when the list is read again.
    const QString valgt = listeRad >= 0 ? celle(MSFlexGrid1, listeRad, 0)->text() : QString();
    fyllUke();
    // fyllUke cleared the flag as it ended, so it is set anew; otherwise putting the cell back
    // could run BookeGrid_Velg.
    a.FillingControls = true;
    if (r >= 0 && c >= 0 && r < BookeGrid->rowCount())
        BookeGrid->setCurrentCell(r, c);
    a.FillingControls = false;
    if (!m_listeDag.isValid())
        return;
    // The list's own day and person are used, not the grid's current cell: a drag moves the
    // current cell while the list still shows the day the order was dragged from.
    fyllListe(m_listeDag, m_listePerson);
    for (int i = 0; i < MSFlexGrid1->rowCount() && !valgt.isEmpty(); ++i)
        if (celle(MSFlexGrid1, i, 0)->text() == valgt) {
            a.FillingControls = true;
            MSFlexGrid1->selectRow(i);
            a.FillingControls = false;
        }
}

// The current row counted as dropRad counts, with the header as 0 and the first technician as 1.
// With no current row, -1 becomes 0.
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
    // The Tag tells what the button stands for: a date such as 03/05/2024 for 5 March, or the word
    // "Oppdrag" once a row of the list is chosen. The month comes first here, while LblDato's Tag
    // has the day first, 05.03.2024.
    CmdSkrivService->setProperty("Tag", d.toString(QStringLiteral("MM/dd/yyyy")));
    const int person = celle(BookeGrid, r, 0)->data(Qt::UserRole).toInt();
    m_listeDag = d;
    m_listePerson = person;
    if (!celle(BookeGrid, r, c)->text().isEmpty()) {
        fyllListe(d, person);
    } else {
        MSFlexGrid1->setRowCount(0);
    }
    // Only a person found in m_teknikere is handed to the tab. For others the list is still shown,
    // but the labels and the tab go back to none chosen, so no earlier technician stays behind.
    bool funnet = false;
    for (const Tekniker& t : m_teknikere)
        funnet = funnet || t.id == person;
    if (funnet) {
        a.FillingControls = true;
        LblDato->setProperty("Tag", d.toString(QStringLiteral("dd.MM.yyyy")));
        LblDato->setText(DagTekst(d, false));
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
        // The order here is the order of the columns, and other methods depend on it: column 0 is
        // the ID that opening, deleting, dragging and reselecting read back, and column 4 is the
        // customer shown on the button. The ID stands in column 1 as well.
        const QStringList verdier{QString::number(l.id), QString::number(l.id), l.dato, l.tidsrom, l.kunde,
                                  l.adresse, l.poststed, l.tekniker, l.type, l.beskrivelse, l.ok, l.skrevet};
        for (int k = 0; k < verdier.size(); ++k)
            celle(MSFlexGrid1, i, k)->setText(utenFyll(verdier.at(k)));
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
    // Selecting the row may report a new choice and call this method again; the flag stops that
    // second round.
    MSFlexGrid1->selectRow(r);
    a.FillingControls = false;
}

void NyttOppdrag::BookeGrid_DblClick()
{
    const int r = BookeGrid->currentRow();
    if (r < 0)
        return;
    const int person = celle(BookeGrid, r, 0)->data(Qt::UserRole).toInt();
    auto* w = qobject_cast<frmPerson*>(app().windows.open(WindowNames::frmPerson));
    if (!w)
        return;
    // Shown, and modal, as it opened: hidden and shown again at once, a window manager may never
    // map it, and the program would wait for a window nobody sees.
    if (auto* t = w->findChild<QTabWidget*>(QStringLiteral("SSTab1")))
        t->setTabVisible(0, false);
    w->Start();
    if (auto* o = w->findChild<QAbstractButton*>(QStringLiteral("Option1")))
        o->setChecked(true);
    // The list must be filled before the search below, which looks for the person's ID as text in
    // its first column. If it is not there, the window stays open with nobody picked.
    w->Hentpersoner();
    if (auto* g = w->findChild<QTableWidget*>(QStringLiteral("PersonGrid"))) {
        for (int i = 0; i < g->rowCount(); ++i) {
            if (g->item(i, 0) && g->item(i, 0)->text().toInt() == person) {
                // HentPerson takes no argument, so the person is set in the label and as the
                // current row before it is called.
                if (auto* id = w->findChild<QLabel*>(QStringLiteral("LblID")))
                    id->setText(QString::number(person));
                g->scrollToItem(g->item(i, 0), QAbstractItemView::PositionAtTop);
                g->setCurrentCell(i, 0);
                w->HentPerson();
                break;
            }
        }
    }
}

void NyttOppdrag::MSFlexGrid1_DblClick()
{
    const int r = MSFlexGrid1->currentRow();
    // A technician who may not use the office module sees his orders here but opens none.
    if (r < 0 || MSFlexGrid1->rowCount() < 1 || (bareTekniker() && !requireRight(Right::KanBrukeBegge)))
        return;
    const int id = celle(MSFlexGrid1, r, 0)->text().toInt();
    if (auto* w = qobject_cast<frmOppdrag*>(app().windows.open(WindowNames::frmOppdrag, QStringLiteral("BookeBok")))) {
        w->setProperty("Tag", QStringLiteral("BookeBok"));
        w->HentOppdraget(id);
        w->SetOpp();
        w->raise();
    }
}

void NyttOppdrag::MSFlexGrid1_Slett()
{
    AppState& a = app();
    const int r = MSFlexGrid1->currentRow();
    // The tests run from left to right: without a row no right is asked for. A user who is only a
    // technician needs both rights, others just KanEndreService.
    if (r < 0 || (bareTekniker() && !requireRight(Right::KanBrukeBegge)) || !requireRight(Right::KanEndreService))
        return;
    OppdragSletting hvordan;
    hvordan.måte = OppdragSlettes::Fjernes;
    hvordan.modul = QStringLiteral("NyttOppdrag");
    hvordan.prosedyre = QStringLiteral("Slett Oppdrag");
    // An order not yet carried out takes one yes; one that is takes two, and the second question
    // comes only after a yes to the first. No is the default in both.
    hvordan.spør = [](bool utført) {
        return msgBox(QStringLiteral("Sikkert du vil slette denne SERVICE ?"), MsgButtons::YesNo, MsgIcon::Question,
                      MsgResult::No)
                   == MsgResult::Yes
            && (!utført
                || msgBox(QStringLiteral("SERVICEN er UTFØRT! Vil du LIKEVEL SLETTE DEN ?"), MsgButtons::YesNo,
                          MsgIcon::Question, MsgResult::No)
                       == MsgResult::Yes);
    };
    const SlettUtfall utfall = slettOppdrag(a.db(), celle(MSFlexGrid1, r, 0)->text().toInt(), hvordan);
    if (utfall == SlettUtfall::Avbrutt || utfall == SlettUtfall::Nektet)
        return;
    // The list runs its last query again: the day and person it shows.
    const int gr = BookeGrid->currentRow();
    const int gc = BookeGrid->currentColumn();
    if (gr >= 0 && gc >= 1)
        fyllListe(kolonneDag(gc), celle(BookeGrid, gr, 0)->data(Qt::UserRole).toInt());
    // Must come last: it empties the grid whose current cell the refill of the list has just read.
    SetBookeGrid();
}

void NyttOppdrag::startDrag(const QPoint& pos)
{
    // The row pressed, which a right press does not make current: the drag must not take the
    // current row instead.
    const int r = MSFlexGrid1->rowAt(pos.y());
    if (bareTekniker() || r < 0)
        return;
    // No cell is marked yet, so dragOver's first call has no old colour to put back.
    m_merketRad = 0;
    m_merketKol = 0;
    auto* data = new QMimeData;
    // The order's ID as digits is all the drag carries; slipp turns it back into a number. The
    // drag takes over the data object.
    data->setData(QString::fromLatin1(kOppdragMime), celle(MSFlexGrid1, r, 0)->text().toUtf8());
    auto* drag = new QDrag(MSFlexGrid1);
    drag->setMimeData(data);
    // Does not return until the drag is over; meanwhile eventFilter passes the moves and the drop
    // to dragOver and slipp.
    drag->exec(Qt::MoveAction);
}

void NyttOppdrag::dragOver(const QPoint& pos)
{
    // The grid as a whole: the header row on top of the rows.
    QList<int> hoyder{BookeGrid->horizontalHeader()->height()};
    for (int r = 0; r < BookeGrid->rowCount(); ++r)
        hoyder << BookeGrid->rowHeight(r);
    // The first row in view, counted from 1. An empty grid gives -1 from rowAt, which becomes 0
    // and then 1.
    const int topp = std::max(0, BookeGrid->rowAt(0)) + 1;
    // Taking away column 0's position undoes sideways scrolling: scrolled by 40 it lies at -40, so
    // x = 100 becomes 140. Column 1's width stands for all the day columns.
    const int kol = dropKolonne(pos.x() - BookeGrid->columnViewportPosition(0), BookeGrid->columnWidth(0),
                                BookeGrid->columnWidth(1));
    // The position counts from below the header, while hoyder begins with it: with a header of 30,
    // y = 10 becomes 40.
    const int rad = dropRad(pos.y() + hoyder.at(0), hoyder, topp);
    if (rad < 1)
        return;
    // Still over the marked cell. Going on would be wasted work repeated at each small movement of
    // the mouse.
    if (m_merketRad != 0 && rad == gridRad() && kol == BookeGrid->currentColumn())
        return;
    AppState& a = app();
    a.FillingControls = true;
    if (m_merketRad != 0)
        celle(BookeGrid, m_merketRad - 1, m_merketKol)->setBackground(m_merketFarge);
    // The current cell is also how the target reaches slipp, which reads row and column from it at
    // the drop.
    BookeGrid->setCurrentCell(rad - 1, kol);
    QTableWidgetItem* i = celle(BookeGrid, rad - 1, kol);
    // Must be read before the red is put on and after the former cell got its colour back, as
    // there is room for one colour only.
    m_merketFarge = i->background();
    i->setBackground(kRod);
    m_merketRad = rad;
    m_merketKol = kol;
    a.FillingControls = false;
}

// Goes by the current cell, not by m_merketRad, which slipp has already set to 0. It holds only
// after a dragOver, when the current cell is the marked one and m_merketFarge is its colour.
void NyttOppdrag::fjernMerke()
{
    const int r = BookeGrid->currentRow();
    const int c = BookeGrid->currentColumn();
    if (r >= 0 && c >= 0)
        celle(BookeGrid, r, c)->setBackground(m_merketFarge);
}

void NyttOppdrag::slipp(const QMimeData& data)
{
    AppState& a = app();
    // Noted before the reset, since it decides whether there is a colour to put back on the ways
    // out below.
    const bool merket = m_merketRad != 0;
    m_merketRad = 0;
    m_merketKol = 0;
    bool tall = false;
    const int id = QString::fromUtf8(data.data(QString::fromLatin1(kOppdragMime))).toInt(&tall);
    if (!merket || !tall || id <= 0 || !requireRight(Right::KanEndreService)) {
        if (merket)
            fjernMerke();
        return;
    }
    const FlyttOrdre ordre = SjekkFlytting(a.db(), id);
    const int r = BookeGrid->currentRow();
    const int c = BookeGrid->currentColumn();
    const int tekniker = celle(BookeGrid, r, 0)->data(Qt::UserRole).toInt();
    // A check that could not be read refuses the move with why: neither the order nor the person
    // is then known to be what it says.
    DbError feil = ordre.feil;
    // The person is looked up only when the order itself may be moved, so feil holds the first
    // error of the two checks.
    const bool aktiv = !feil && ordre.sjekk == FlyttSjekk::Ok && ErAktivTekniker(a.db(), tekniker, &feil);
    if (feil) {
        msgBox(feil.text, MsgButtons::Ok, MsgIcon::Critical);
        fjernMerke();
        return;
    }
    // The order's own reason goes first. aktiv is false then as well, so the message about the
    // technician is used only when the order gave none.
    QString nekt = flyttNektet(ordre.sjekk);
    if (nekt.isEmpty() && !aktiv)
        nekt = QStringLiteral("Oppdrag kan bare flyttes til en tekniker!");
    if (!nekt.isEmpty()) {
        msgBox(nekt);
        fjernMerke();
        // An order gone, deleted or closed meanwhile: the week shows it as it now stands.
        if (ordre.sjekk != FlyttSjekk::Ok)
            oppdaterUke();
        return;
    }
    const QString spm = QStringLiteral("Ønsker du å flytte ") + ordre.tidsrom
        + QStringLiteral("\r\n FRA ") + storForbokstav(ukedag(ordre.dag)) + QLatin1Char(' ') + QString::number(ordre.dag.day())
        + QLatin1Char(' ') + kortMåned(ordre.dag)
        + QStringLiteral("\r\n TIL ") + BookeGrid->horizontalHeaderItem(c)->text();
    if (msgBox(spm, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) != MsgResult::Yes) {
        fjernMerke();
        return;
    }
    if (!FlyttOppdrag(a.db(), id, tekniker, kolonneDag(c))) {
        // Closed on another workstation while the question was open: said as before the question,
        // and the week shows the order as it now stands.
        const QString hvorfor = flyttNektet(SjekkFlytting(a.db(), id).sjekk);
        msgBox(hvorfor.isEmpty() ? QStringLiteral("Greide ikke flytte Servicen!") : hvorfor);
        fjernMerke();
        oppdaterUke();
        return;
    }
    // Rebuilding clears the red mark along with the cells, but also the choice. r and c, read
    // before the question, put it back, and BookeGrid_Velg is called by hand because the flag held
    // back the selection.
    SetBookeGrid();
    a.FillingControls = true;
    BookeGrid->setCurrentCell(r, c);
    a.FillingControls = false;
    SetAvtaleBok();
    BookeGrid_Velg();
}

bool NyttOppdrag::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if ((t == QEvent::KeyPress || t == QEvent::KeyRelease)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == MSFlexGrid1 && t == QEvent::KeyRelease && k->key() == Qt::Key_Delete && keyActsIn(k, MSFlexGrid1->window())) {
            MSFlexGrid1_Slett();
            return true;
        }
        return false;
    }
    // The grid's drag events arrive at its viewport, not at the grid itself. An enter event is
    // also a move event, so one cast serves both.
    if (o == BookeGrid->viewport()) {
        if (t == QEvent::DragEnter || t == QEvent::DragMove) {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (!d->mimeData()->hasFormat(QString::fromLatin1(kOppdragMime)))
                return false;
            // Without this acceptance Qt would send no drop here.
            d->acceptProposedAction();
            dragOver(d->position().toPoint());
            return true;
        }
        if (t == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            if (!d->mimeData()->hasFormat(QString::fromLatin1(kOppdragMime)))
                return false;
            d->acceptProposedAction();
            slipp(*d->mimeData());
            return true;
        }
        return false;
    }
    if (o == MSFlexGrid1->viewport()) {
        if (t == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            if (!bareTekniker() && MSFlexGrid1->rowCount() > 0)
                startDrag(static_cast<QMouseEvent*>(e)->position().toPoint());
            return true;  // a right press does not move the current row
        }
        // The list takes the drag as well, so an order can be let go where it came from: the drop
        // below moves nothing and only puts back the marked cell's colour.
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
            // Where in the frame it was gripped; splitterFlytt then gets each new position,
            // measured in the same frame. Moves count only while the left button alone is down.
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

}  // namespace vyra
