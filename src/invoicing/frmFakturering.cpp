#include "invoicing/frmFakturering.h"

#include "core/GreyedWindows.h"
#include "core/AppState.h"
#include "core/Penger.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/ColumnWidths.h"
#include "core/EscapeKey.h"
#include "core/FormLayout.h"
#include "core/HandOvers.h"
#include "core/GridFill.h"
#include "core/Penger.h"
#include "core/ScreenFit.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/Wait.h"
#include "core/WaitCursor.h"
#include "core/db/Db.h"
#include "invoicing/FakturaAvstemming.h"
#include "invoicing/FakturaRapport.h"
#include "invoicing/Fakturering.h"
#include "invoicing/FaktureringsListe.h"
#include "orders/frmOppdrag.h"

#include <QApplication>
#include <algorithm>
#include <utility>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableWidget>
#include <QTimer>

namespace vyra {

namespace {

const QString kSeksjon = QStringLiteral("Fakturering");
const Kolonnebredder kBredder{kSeksjon, 0, 9, 1500, QStringLiteral("FakGrid")};
const QColor kRød(255, 0, 0);
const QColor kBlå(0, 0, 255);

QTableWidgetItem* celle(QTableWidget* grid, int rad, int kol)
{
    QTableWidgetItem* it = grid->item(rad, kol);
    if (!it) {
        it = new QTableWidgetItem;
        grid->setItem(rad, kol, it);
    }
    return it;
}

QString tekst(QTableWidget* grid, int rad, int kol)
{
    const QTableWidgetItem* it = grid->item(rad, kol);
    return it ? it->text() : QString();
}

}  // namespace

frmFakturering::frmFakturering(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(WindowNames::frmFakturering.text());
    setWindowTitle(QStringLiteral("Fakturering"));
    setAttribute(Qt::WA_DeleteOnClose);
    useWindowFont(this);
    resize(twipRect(0, 0, 11280, 8325).size());
    // Narrower than the filters, the stored placement's default would cut the order-type box off.
    setMinimumSize(twipRect(0, 0, 10230, 5800).size());

    auto* l0 = new QLabel(QStringLiteral("ArbeidsSted:"), this);
    l0->setObjectName(QStringLiteral("Label1_0"));
    l0->setGeometry(twipRect(45, 135, 1155, 255));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(twipRect(1260, 90, 2805, 315));
    auto* l1 = new QLabel(QStringLiteral("OppdragsType:"), this);
    l1->setObjectName(QStringLiteral("Label1_1"));
    l1->setGeometry(twipRect(4725, 135, 1215, 255));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->setGeometry(twipRect(5985, 90, 4110, 315));

    FakGrid = new QTableWidget(0, kKolonner, this);
    tabForlaterGrid(FakGrid);
    FakGrid->setObjectName(QStringLiteral("FakGrid"));
    FakGrid->setGeometry(twipRect(45, 585, 10185, 3480));
    fillsRoom(FakGrid);
    // Whom each order bills is what the user reads the list for.
    kolonneFyller(FakGrid, kKundeKolonne);
    FakGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FakGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    FakGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FakGrid->verticalHeader()->setVisible(false);
    FakGrid->setWordWrap(false);
    enLinjesRader(FakGrid);

    Command1 = new QPushButton(QStringLiteral("Refresh "), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(45, 5220, 1215, 375));
    Command2 = new QPushButton(QStringLiteral("Fakturer"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipRect(5040, 5265, 1215, 375));
    Command2->setEnabled(false);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFrameShape(QFrame::Box);
    Label2->move(twipRect(6750, 5265, 0, 0).topLeft());

    connect(Command1, &QPushButton::clicked, this, &frmFakturering::HentServicer);
    connect(Command2, &QPushButton::clicked, this, &frmFakturering::Command2_Click);
    connect(Combo1, &QComboBox::activated, this, [this] { filterValgt(Combo1, QStringLiteral("Arbeidssted")); });
    connect(Combo2, &QComboBox::activated, this, [this] { filterValgt(Combo2, QStringLiteral("OppdragsType")); });
    connect(FakGrid, &QTableWidget::cellDoubleClicked, this, &frmFakturering::apneOppdrag);
    FakGrid->installEventFilter(this);
    escLukker(this);
    connect(&changeNotice(), &ChangeNotice::changed, this, &frmFakturering::endringMeldt);
}

void frmFakturering::fyllBoks(QComboBox* box, const QStringList& verdier, const QString& lagret)
{
    box->clear();
    box->addItem(QStringLiteral("Alle"));
    box->addItems(verdier);
    // Case counts; a stored value no longer in the box leaves it without a selection.
    box->setCurrentIndex(lagret.isEmpty() ? 0 : box->findText(lagret, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

bool frmFakturering::Form_Load()
{
    AppState& a = app();
    if (!hasRight(Right::KanFakturere))
        return false;
    GetFormLayout(this);
    lesBredder(FakGrid, kBredder);
    FakGrid->setHorizontalHeaderLabels({QStringLiteral("Oppdrag nr."), QStringLiteral("ArbeidsSted"),
                                        QStringLiteral("OppdragsType"), QStringLiteral("Beskrivelse"),
                                        QStringLiteral("Sum"), QStringLiteral("Kunde"), QStringLiteral("Fak Kunde Nr"),
                                        QStringLiteral("Faktura Mottager"), QStringLiteral("Faktura Adr."),
                                        QStringLiteral("Faktura Post"), QStringLiteral("Godkjent"), QString(), QString()});
    const QString bruker = QString::number(a.login.AktivBrukerID);
    a.FillingControls = true;
    fyllBoks(Combo1, faktureringsArbeidssteder(a.db()), a.settings->get(kSeksjon, QStringLiteral("Arbeidssted") + bruker));
    QStringList typer;
    for (const OppdragsTypeValg& t : OppdragsTyper())
        typer << t.tekst;
    fyllBoks(Combo2, typer, a.settings->get(kSeksjon, QStringLiteral("OppdragsType") + bruker));
    a.FillingControls = false;
    show();
    // A run that ended after its commit left its file waiting; the ERP gets it now, not at the next
    // run that has orders to bill.
    QStringList lagtPåPlass;
    if (const DbError e = ordneVentendeBatcher(a.FakturaMappe, &lagtPåPlass))
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
    for (const QString& fil : std::as_const(lagtPåPlass))
        msgBox(QStringLiteral("Fakturafilen %1 lå igjen etter en fakturering som ble avbrutt, og er nå lagt på plass "
                              "for Axapta.")
                   .arg(QDir::toNativeSeparators(fil)));
    WaitCursor wait(true);
    SjekkGamleOppdrag();
    HentServicer();
    breddeForKolonnene(this, FakGrid);
    return true;
}

void frmFakturering::filterValgt(QComboBox* box, const QString& key)
{
    if (app().FillingControls)
        return;
    app().settings->save(kSeksjon, key + QString::number(app().login.AktivBrukerID), box->currentText());
    HentServicer();
}

FaktureringsFilter frmFakturering::valgtFilter() const
{
    FaktureringsFilter filter;
    // No selection (a stored filter no longer in the box) filters on nothing, like "Alle".
    if (Combo1->currentIndex() > 0)
        filter.arbeidssted = Combo1->currentText();
    if (Combo2->currentIndex() > 0)
        filter.oppdragsType = Combo2->currentText();
    return filter;
}

// A list that could not be read is said as such: a lost link is no fault of the statement.
void frmFakturering::visLesefeil(const DbError& feil, const QString& sql)
{
    if (feil.connectionLost)
        msgBox(QStringLiteral("Oppdragene som venter på fakturering kunne ikke leses:\r\n") + feil.text);
    else
        ReportSqlError(feil, sql, objectName(), QStringLiteral("HentServicer"));
}

void frmFakturering::HentServicer()
{
    AppState& a = app();
    if (a.FillingControls)
        return;
    if (!a.erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    // This filling reads every change noticed so far.
    m_planlagt = false;
    m_utdatert = false;
    m_fyller = true;
    const auto ferdig = qScopeGuard([this] { m_fyller = false; });
    m_fjernet.clear();
    WaitCursor wait;
    FakGrid->setRowCount(0);
    Command2->setEnabled(false);
    // Painted emptied; what the user does meanwhile waits for the fill's end.
    Wait::letEventsRun();

    const FaktureringsFilter filter = valgtFilter();
    DbError feil;
    QString sql;
    const QList<RapportRad> tvil = tvilsommeOppdrag(a.db(), filter, &feil, &sql);
    if (feil) {
        wait.restore();
        visLesefeil(feil, sql);
        return;
    }
    if (!tvil.isEmpty()) {
        wait.restore();
        VisTvilsommeOppdrag(tvil, this);
        wait.resume();
    }

    FakGrid->hide();
    show();
    raise();
    Wait::letEventsRun();

    const FaktureringsListe liste = ventendeOppdrag(a.db(), *a.ErpConnection, filter);
    m_fylt = true;
    if (liste.feil) {
        SjekkSum();
        FakGrid->show();
        wait.restore();
        visLesefeil(liste.feil, liste.sql);
        return;
    }
    visRader(liste);
    FakGrid->show();
}

void frmFakturering::visRader(const FaktureringsListe& liste)
{
    FakGrid->setHorizontalHeaderLabels(liste.kolonner);
    QList<const QStringList*> vist;
    for (const QStringList& tekster : liste.rader)
        if (!m_fjernet.contains(tekster.value(0).toInt()))
            vist << &tekster;
    // Emptied first: a refilled row keeps no mark of the row it replaces.
    FakGrid->setRowCount(0);
    FakGrid->setRowCount(int(vist.size()));
    for (int rad = 0; rad < vist.size(); ++rad) {
        const QStringList& tekster = *vist[rad];
        // A customer the ERP system does not know has no account: the row shows red.
        const bool ukjent = tekster.value(kKolonner - 1).isEmpty();
        for (int c = 0; c < kKolonner; ++c) {
            QTableWidgetItem* it = celle(FakGrid, rad, c);
            it->setText(tekster.value(c));
            if (ukjent && c > 0)
                it->setBackground(kRød);
        }
        // The customer the name stands for, for the run to compare.
        const auto kunde = liste.kunde.constFind(tekster.value(0).toInt());
        celle(FakGrid, rad, kKundeKolonne)->setData(Qt::UserRole, kunde != liste.kunde.cend() ? QVariant(*kunde) : QVariant());
    }
    SjekkSum();
    Command2->setEnabled(FakGrid->rowCount() > 0);
}

void frmFakturering::endringMeldt(const QString& tabell)
{
    if (tabell != ChangedTable::Oppdrag && tabell != ChangedTable::ServiceMateriell)
        return;
    if (!m_fylt || m_fyller || m_planlagt)
        return;
    if (m_kjører) {
        m_utdatert = true;
        return;
    }
    // The orders and their lines come in notices of their own: one refill, and one query of the
    // ERP system, for them all.
    m_planlagt = true;
    Wait::later(this, [this] {
        if (!m_planlagt)
            return;
        m_planlagt = false;
        m_utdatert = false;
        oppdaterListe();
    });
}

void frmFakturering::oppdaterListe()
{
    AppState& a = app();
    // The doubtful orders were printed when the list was fetched; a refill does not print them again.
    if (a.FillingControls || m_kjører || !a.erpOnline())
        return;
    QList<int> valgt;
    for (const QModelIndex& i : FakGrid->selectionModel()->selectedRows())
        valgt << tekst(FakGrid, i.row(), 0).toInt();
    const int rad = FakGrid->currentRow();
    const int gjeldende = rad >= 0 ? tekst(FakGrid, rad, 0).toInt() : 0;
    const int kolonne = qMax(0, FakGrid->currentColumn());
    FaktureringsListe liste;
    {
        WaitCursor wait;
        m_fyller = true;
        liste = ventendeOppdrag(a.db(), *a.ErpConnection, valgtFilter());
        m_fyller = false;
    }
    if (liste.feil) {
        ReportSqlError(liste.feil, liste.sql, objectName(), QStringLiteral("HentServicer"));
        return;
    }
    visRader(liste);
    QItemSelectionModel* utvalg = FakGrid->selectionModel();
    for (int r = 0; r < FakGrid->rowCount(); ++r) {
        const int id = tekst(FakGrid, r, 0).toInt();
        if (id == gjeldende)
            FakGrid->setCurrentCell(r, kolonne, QItemSelectionModel::NoUpdate);
        if (valgt.contains(id))
            utvalg->select(FakGrid->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

void frmFakturering::SjekkSum()
{
    // In hundredths: the total is exactly the shown amounts added up.
    qint64 sum = 0;
    for (int rad = 0; rad < FakGrid->rowCount(); ++rad) {
        QString t = tekst(FakGrid, rad, 1);
        const qint64 v = t.trimmed().isEmpty() ? 0 : Reformater(t);
        if (v > 0)
            sum += v;
        celle(FakGrid, rad, 1)->setText(beløpTekst(v));
    }
    Label2->setText(beløpTekst(sum));
    Label2->adjustSize();
}

void frmFakturering::settKontrollerAktive(bool on)
{
    Command2->setEnabled(on);
    setEnabled(on);
    if (QWidget* kunde = app().windows.find(WindowNames::frmKunde))
        kunde->setEnabled(on);
}

void frmFakturering::Command2_Click()
{
    AppState& a = app();
    // The run reads the customers from the database: edits the main window shows unsaved are
    // saved, or asked about, first.
    if (auto* kunde = handOver<ShownCustomerHandOver>(a.windows.find(WindowNames::frmKunde)); kunde && !kunde->lagreVist())
        return;
    settKontrollerAktive(false);
    const auto avbryt = [this] { settKontrollerAktive(true); };
    m_kjører = true;
    const auto ferdig = qScopeGuard([this] {
        m_kjører = false;
        if (std::exchange(m_lukkes, false)) {
            Wait::later(this, [this] { close(); });
            return;
        }
        // A change noticed during a run that was given up is shown now.
        if (m_utdatert)
            endringMeldt(ChangedTable::Oppdrag);
    });

    if (faktureringsLåsTatt()) {
        WaitCursor wait;
        Wait::Msg(QStringLiteral("Venter på at Fakturering blir ledig!"));
        const bool ledig = ventPåFaktureringsLås(*a.clock, 10, false);
        wait.restore();
        Wait::RemoveMessage();
        if (!ledig) {
            msgBox(ikkeTilgangTekst());
            return avbryt();
        }
    }
    if (msgBox(QStringLiteral("Er det sikkert at det skal faktureres? "), MsgButtons::YesNo, MsgIcon::Question)
        != MsgResult::Yes)
        return avbryt();

    WaitCursor wait(true);
    // Another workstation may have taken the lock since it was seen free: wait for it once more.
    // A lock that cannot be taken at all is said at once, with its reason.
    QString grunn;
    if (!taFaktureringsLås(&grunn)) {
        if (!grunn.isEmpty()) {
            wait.restore();
            msgBox(grunn, MsgButtons::Ok, MsgIcon::Critical);
            return avbryt();
        }
        Wait::Msg(QStringLiteral("Venter på at Fakturering blir ledig!"));
        const bool fått = ventPåFaktureringsLås(*a.clock, 10, true);
        Wait::RemoveMessage();
        if (!fått) {
            wait.restore();
            msgBox(ikkeTilgangTekst());
            return avbryt();
        }
    }

    // Batch files above the counter are the ERP's already, or another database's: the user says which.
    QList<EtterlattBatch> etterlatte;
    QString lesefeil;
    if (!etterlatteBatcher(a.db(), a.FakturaMappe, &etterlatte, &lesefeil)) {
        slippFaktureringsLås();
        wait.restore();
        msgBox(QStringLiteral("Faktureringen ble avbrutt, ingen oppdrag er fakturert:\r\n") + lesefeil, MsgButtons::Ok,
               MsgIcon::Critical);
        return avbryt();
    }
    if (!etterlatte.isEmpty()) {
        wait.restore();
        if (msgBox(etterlatteBatcherSpørsmål(a.db(), a.FakturaMappe, etterlatte), MsgButtons::YesNo, MsgIcon::Question,
                   MsgResult::No)
            != MsgResult::Yes) {
            slippFaktureringsLås();
            msgBox(flyttEtterlatteTekst(a.FakturaMappe, etterlatte), MsgButtons::Ok, MsgIcon::Warning);
            return avbryt();
        }
        wait.resume();
    }

    FakGrid->hide();
    // Each row with what it showed: the run leaves out an order no longer so.
    QList<FakturaRad> rader;
    for (int rad = 0; rad < FakGrid->rowCount(); ++rad) {
        FakturaRad r{tekst(FakGrid, rad, 0).toInt(), tekst(FakGrid, rad, 2).toInt(), tekst(FakGrid, rad, 12)};
        if (const QTableWidgetItem* k = FakGrid->item(rad, kKundeKolonne)) {
            r.kunde = k->data(Qt::UserRole);
            r.kundeNavn = k->text();
        }
        qint64 vist = 0;
        // SjekkSum writes every amount; one that cannot be read counts as nothing shown.
        r.verdi = lesBeløp(tekst(FakGrid, rad, 1), &vist) ? vist : 0;
        rader << r;
    }
    const FakturaResultat res =
        fakturerBatch(a.FakturaMappe, rader, a.login.AktivBrukerID, feilVed, kFakturaBit, !etterlatte.isEmpty());
    slippFaktureringsLås();
    wait.restore();

    for (const QString& m : res.meldinger)
        msgBox(m);
    if (res.filBeholdt)
        msgBox(res.feil, MsgButtons::Ok, MsgIcon::Critical);
    if (res.firmaMangler) {
        msgBox(res.feil);
    } else if (!res.ok) {
        if (!res.filBeholdt)
            msgBox(QStringLiteral("Faktureringen ble avbrutt, ingen oppdrag er fakturert:\r\n") + res.feil,
                   MsgButtons::Ok, MsgIcon::Critical);
    } else if (res.batchnr > 0) {
        const QSet<int> skrevet(res.skrevet.cbegin(), res.skrevet.cend());
        for (int rad = 0; rad < FakGrid->rowCount(); ++rad)
            if (skrevet.contains(tekst(FakGrid, rad, 0).toInt()))
                celle(FakGrid, rad, 0)->setBackground(kBlå);
        // What the run wrote, not the list's cells: the order may have changed since the list was filled.
        SkrivBatch(res.batchnr, res.fil, res.rapport, this);
    }
    if (res.ok && !res.utelatt.isEmpty())
        msgBox(utelattTekst(res.utelatt), MsgButtons::Ok, MsgIcon::Warning);
    FakGrid->show();
    settKontrollerAktive(true);
    HentServicer();
}

void frmFakturering::apneOppdrag()
{
    const int rad = FakGrid->currentRow();
    if (rad < 0 || rad >= FakGrid->rowCount())
        return;
    auto* w = qobject_cast<frmOppdrag*>(app().windows.open(WindowNames::frmOppdrag, QStringLiteral("Fakturering")));
    if (!w)
        return;
    if (QWidget* kunde = app().windows.find(WindowNames::frmKunde))
        greyBehind(kunde, w);
    greyBehind(this, w);
    w->HentOppdraget(tekst(FakGrid, rad, 0).toInt());
    w->SetOpp();
    w->show();
    w->raise();
}

void frmFakturering::fjernRader()
{
    QList<int> valgt;
    for (const QModelIndex& i : FakGrid->selectionModel()->selectedRows())
        valgt << i.row();
    if (valgt.isEmpty() && FakGrid->currentRow() >= 0)
        valgt << FakGrid->currentRow();
    if (valgt.isEmpty())
        return;
    std::sort(valgt.begin(), valgt.end());
    QHash<int, int> ordreNr;
    for (int rad : std::as_const(valgt))
        ordreNr.insert(rad, tekst(FakGrid, rad, 0).toInt());
    if (valgt.size() == 1) {
        if (msgBox(QStringLiteral("Er det sikker du ikke skal Fakturere Ordre nr: ") + tekst(FakGrid, valgt.first(), 0),
                   MsgButtons::YesNo, MsgIcon::Question)
            != MsgResult::Yes)
            return SjekkSum();
    } else if (msgBox(QStringLiteral("Er det sikkert du vil fjerne ") + QString::number(valgt.size())
                          + QStringLiteral(" linjer?"),
                      MsgButtons::YesNo)
               != MsgResult::Yes) {
        return SjekkSum();
    }
    // By order: the list may have been refilled while the question was open.
    for (int rad : std::as_const(valgt))
        m_fjernet.insert(ordreNr.value(rad));
    for (int rad = FakGrid->rowCount() - 1; rad >= 0; --rad)
        if (m_fjernet.contains(tekst(FakGrid, rad, 0).toInt()))
            FakGrid->removeRow(rad);
    SjekkSum();
}

bool frmFakturering::eventFilter(QObject* o, QEvent* e)
{
    if (o == FakGrid && e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        fjernRader();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void frmFakturering::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The grid takes the height its top and the row of buttons under it leave: the gap over the
    // buttons, the buttons and, under them, the margin the controls keep at the window's left edge.
    const int knapper = std::max({Command1->height(), Command2->height(), Label2->height()});
    const int bredde = width() - twipsToPixels(50) - FakGrid->x();
    const int høyde = height() - FakGrid->y() - twipsToPixels(100) - knapper - twipsToPixels(45);
    if (bredde <= 0 || høyde <= 0)
        return;
    FakGrid->resize(bredde, høyde);
    const int y = FakGrid->geometry().bottom() + 1 + twipsToPixels(100);
    Command1->move(Command1->x(), y);
    Command2->move(Command2->x(), y);
    Label2->move(Command2->geometry().right() + 1 + twipsToPixels(300), y);
}

void frmFakturering::closeEvent(QCloseEvent* e)
{
    // The run works on this window until it ends: a close that reaches it meanwhile is done then.
    if (m_kjører) {
        m_lukkes = true;
        e->ignore();
        return;
    }
    SaveFormLayout(this);
    if (QWidget* kunde = app().windows.find(WindowNames::frmKunde)) {
        kunde->show();
        kunde->raise();
    }
    lagreBredder(FakGrid, kBredder);
    e->accept();
}

}  // namespace vyra
