/*
 * Shows the work orders of one stage in a grid and can mark approved ones as invoiced after a
 * printout. HentServicer turns the filter controls into a statement kept in m_sporring; lastListe
 * runs it and fills the visible Grid with display texts and the model Rader with raw values.
 * Sorting rearranges the Grid alone, while the marking reads Rader. A change notice goes through
 * oppdaterListe, which reruns the kept statement instead of reading the controls again. Form_Load
 * must fill the combo boxes and restore the work place before the first HentServicer, since the
 * statement is built from them.
 */
#include "invoicing/frmStatusService.h"

#include "core/GreyedWindows.h"
#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/ColumnWidths.h"
#include "core/Controls.h"
#include "core/DTPicker.h"
#include "core/Digests.h"
#include "core/EscapeKey.h"
#include "core/FormLayout.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/db/Db.h"
#include "documents/FileStore.h"
#include "orders/frmOppdrag.h"
#include "output/PreviewControl.h"
#include "output/PreviewState.h"
#include "output/ValueText.h"
#include "output/frmVisSide.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>

namespace vyra {

namespace {

const QString kStatusModul = QStringLiteral("FrmStatus");
const QString kStatusSeksjon = QStringLiteral("Status");
const Kolonnebredder kStatusBredder{QStringLiteral("StatusGrid"), 0, frmStatusService::kKolonner - 1, 800};
constexpr int kSorterbare = 7;  // only the first seven columns are picked for sorting

// The list shows a text as it was written: the blanks the statement pads its fixed-width texts
// with are for the file of the rows, and in a cell they would end in a "…".
QString utenUtfylling(QString tekst)
{
    qsizetype n = tekst.size();
    // Trailing spaces alone are cut: "AB  " runs n from 4 down to 2 and leaves "AB", a text of
    // nothing but blanks becomes empty, and leading blanks stay.
    while (n > 0 && tekst.at(n - 1) == QLatin1Char(' '))
        --n;
    tekst.truncate(n);
    return tekst;
}

QComboBox* liste(QWidget* parent, const QString& navn, const QRect& r)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(navn);
    c->setGeometry(r);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

DTPicker* dato(QWidget* parent, const QString& navn, const QRect& r)
{
    auto* d = new DTPicker(parent);
    d->setObjectName(navn);
    d->setCanBeNull(false);
    d->setGeometry(r);
    return d;
}

QRadioButton* valg(QWidget* parent, const QString& navn, const QString& tekst, const QRect& r)
{
    // Qt makes radio buttons with the same parent exclude each other; putting the five stages into
    // one frame is what keeps the stage a single choice.
    auto* o = new QRadioButton(tekst, parent);
    o->setObjectName(navn);
    o->setGeometry(r);
    return o;
}

QString celleTekst(QTableWidget* grid, int rad, int kol)
{
    const QTableWidgetItem* it = grid->item(rad, kol);
    return it ? it->text() : QString();
}

QTableWidgetItem* celle(const QString& tekst)
{
    auto* it = new QTableWidgetItem(tekst);
    // Without ItemIsEditable a double-click cannot start the cell editor, which leaves it free to
    // open the order.
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

// Cells compare as numbers when both read as numbers, as text otherwise.
bool mindre(const QString& a, const QString& b)
{
    bool ta = false;
    bool tb = false;
    const double x = a.trimmed().toDouble(&ta);
    const double y = b.trimmed().toDouble(&tb);
    // Both must read as numbers: 9 sorts before 10 here, while a text comparison would put "10"
    // first. One non-number makes the pair compare as text by the locale.
    if (ta && tb)
        return x < y;
    return QString::localeAwareCompare(a, b) < 0;
}

}  // namespace

frmStatusService::frmStatusService(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(WindowNames::frmStatusService.text());
    setWindowTitle(QStringLiteral("Status Service"));
    setAttribute(Qt::WA_DeleteOnClose);
    useWindowFont(this);
    resize(twipRect(0, 0, 9900, 6600).size());
    // Narrower than the filter, the stored placement's default would cut it off.
    setMinimumSize(twipRect(0, 0, 9900, 4000).size());

    Frame1 = new QGroupBox(QStringLiteral("Filter"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipRect(60, 60, 9720, 1560));

    etikett(Frame1, QStringLiteral("Fra:"), twipRect(120, 345, 420, 255), QStringLiteral("Label1"));
    DTFra = dato(Frame1, QStringLiteral("DTFra"), twipRect(600, 300, 1560, 315));
    etikett(Frame1, QStringLiteral("Til:"), twipRect(2280, 345, 420, 255), QStringLiteral("Label2"));
    DTTil = dato(Frame1, QStringLiteral("DTTil"), twipRect(2760, 300, 1560, 315));
    etikett(Frame1, QStringLiteral("Arbeids Sted:"), twipRect(4440, 345, 1260, 255), QStringLiteral("Label3"));
    Combo1 = liste(Frame1, QStringLiteral("Combo1"), twipRect(5760, 300, 2400, 315));
    etikett(Frame1, QStringLiteral("OppdragsType"), twipRect(120, 765, 1260, 255), QStringLiteral("Label4"));
    Combo2 = liste(Frame1, QStringLiteral("Combo2"), twipRect(1440, 720, 2880, 315));
    etikett(Frame1, QStringLiteral("Tekniker"), twipRect(4440, 765, 1260, 255), QStringLiteral("Label5"));
    Combo3 = liste(Frame1, QStringLiteral("Combo3"), twipRect(5760, 720, 2400, 315));

    Command1 = new QPushButton(QStringLiteral("Oppdater"), Frame1);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(8340, 270, 1200, 375));
    CmdSkrivArbeid = new QToolButton(Frame1);
    CmdSkrivArbeid->setObjectName(QStringLiteral("CmdSkrivArbeid"));
    CmdSkrivArbeid->setText(QStringLiteral("Skriv ut"));
    CmdSkrivArbeid->setToolTip(QStringLiteral("Start Valgt Utskrift"));
    CmdSkrivArbeid->setIcon(temaIkon(style(), QStringLiteral("document-print"), QStyle::SP_DialogApplyButton));
    CmdSkrivArbeid->setGeometry(twipRect(8340, 690, 480, 375));

    Option5 = valg(Frame1, QStringLiteral("Option5"), QStringLiteral("Ikke Startet"), twipRect(120, 1170, 1440, 285));
    Option1 = valg(Frame1, QStringLiteral("Option1"), QStringLiteral("Startet, Ikke Utført"),
                   twipRect(1620, 1170, 1980, 285));
    Option2 = valg(Frame1, QStringLiteral("Option2"), QStringLiteral("Utført, Ikke Godkjent"),
                   twipRect(3660, 1170, 2100, 285));
    Option3 = valg(Frame1, QStringLiteral("Option3"), QStringLiteral("Godkjent, ikke Fakturert"),
                   twipRect(5820, 1170, 2400, 285));
    Option4 = valg(Frame1, QStringLiteral("Option4"), QStringLiteral("Fakturert"), twipRect(8280, 1170, 1260, 285));
    // Set before the toggled signals are connected below; later it would start a load while the
    // combo boxes are still empty.
    Option1->setChecked(true);

    Grid = makeListGrid(this, QStringLiteral("Grid"));
    fillsRoom(Grid);
    Grid->move(twipRect(60, 1680, 0, 0).topLeft());
    Rader = new QStandardItemModel(this);
    for (int c = 0; c < kKolonner; ++c)
        m_bredder << twipsToPixels(800);

    // A change of stage toggles two buttons, one off and one on; the test on the new state gives
    // one reload instead of two.
    for (QRadioButton* o : {Option5, Option1, Option2, Option3, Option4})
        connect(o, &QRadioButton::toggled, this, [this](bool på) {
            if (på)
                HentServicer();
        });
    // activated comes from the user's choice and not from setCurrentIndex, so restoring the work
    // place in Form_Load does not trigger a load of its own.
    connect(Combo1, &QComboBox::activated, this, &frmStatusService::HentServicer);
    connect(Combo2, &QComboBox::activated, this, &frmStatusService::valgEndret);
    connect(Combo3, &QComboBox::activated, this, &frmStatusService::valgEndret);
    connect(Command1, &QPushButton::clicked, this, &frmStatusService::HentServicer);
    connect(CmdSkrivArbeid, &QToolButton::clicked, this, &frmStatusService::CmdSkrivArbeid_Click);
    // Picking a day in the calendar reloads once the field has taken it; typing a date does not.
    for (DTPicker* d : {DTFra, DTTil})
        omDagVelges(d, Dagvalg::KlikkEllerAktivert, this, [this] { HentServicer(); });
    connect(Grid, &QTableWidget::cellDoubleClicked, this, &frmStatusService::apneOppdrag);
    // The section index of the signal is dropped; sorter uses m_sortKolonne, which eventFilter
    // stored when the mouse went down.
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmStatusService::sorter);
    Grid->horizontalHeader()->setSectionsClickable(true);
    // A header is a scroll area: its mouse events arrive at the viewport, so that is where the
    // filter has to sit.
    Grid->horizontalHeader()->viewport()->installEventFilter(this);
    escLukker(this);
    // Orders started, closed, approved or invoiced in another window: the list follows with the
    // filter it was loaded with, its sort and its chosen order.
    connect(&changeNotice(), &ChangeNotice::changed, this, [this](const QString& tabell) {
        if (tabell == ChangedTable::Oppdrag && !m_sporring.sql.isEmpty())
            oppdaterListe();
    });
}

// Remembers the chosen order by the text of its first column, since its row number may change,
// then reloads, sorts and looks it up again. The choice has to be read before lastListe empties
// the Grid and restored after the sort has moved the texts. An order that left the stage is simply
// not found.
void frmStatusService::oppdaterListe()
{
    const int rad = Grid->currentRow();
    const QString valgt = rad >= 0 ? celleTekst(Grid, rad, 0) : QString();
    const int kolonne = Grid->currentColumn();
    lastListe();
    // sorterRader repeats the present direction; sorter would flip it at each notice.
    if (m_sortRetning != 0)
        sorterRader();
    for (int r = 0; r < Grid->rowCount() && !valgt.isEmpty(); ++r)
        if (celleTekst(Grid, r, 0) == valgt)
            Grid->setCurrentCell(r, qMax(0, kolonne));
}

bool frmStatusService::Form_Load()
{
    AppState& a = app();
    GetFormLayout(this);
    const QDate idag = a.clock->now().date();
    DTFra->setDateTime(QDateTime(idag.addDays(-30), QTime(0, 0)));
    DTTil->setDateTime(QDateTime(idag, QTime(0, 0)));

    m_bredder.clear();
    for (int c = 0; c < kKolonner; ++c) {
        m_bredder << twipsToPixels(lagretBredde(kStatusBredder, c));
        if (harLagretBredde(kStatusBredder, c))
            brukersBredde(Grid, c);
    }

    a.FillingControls = true;
    Combo2->clear();
    // Has to stay the first entry, here and in the other two boxes: HentServicer takes index 0 as
    // no narrowing.
    Combo2->addItem(QStringLiteral("Alle"));
    for (const OppdragsTypeValg& t : OppdragsTyper())
        Combo2->addItem(t.tekst);
    Combo2->setCurrentIndex(0);
    Combo3->clear();
    Combo3->addItem(QStringLiteral("Alle"), 0);
    {
        QSqlQuery q = a.db().query(
            QStringLiteral("SELECT Navn, ID FROM Person WHERE PersonType = 'S' AND Slettet = 0 ORDER BY Navn COLLATE nb"));
        while (q.next())
            Combo3->addItem(q.value(0).toString(), q.value(1).toInt());
    }
    Combo3->setCurrentIndex(0);
    a.FillingControls = false;

    // The technicians without a work place come first, as "Ukjent"; the entry carries Null.
    Combo1->clear();
    Combo1->addItem(QStringLiteral("Alle"));
    {
        QSqlQuery q = a.db().query(QStringLiteral(
            "SELECT ArbeidsSted FROM Person WHERE PersonType = 'S' AND Slettet = 0 GROUP BY ArbeidsSted "
            "ORDER BY CASE WHEN ArbeidsSted IS NULL THEN 0 ELSE 1 END, ArbeidsSted COLLATE nb"));
        while (q.next()) {
            // The null group becomes an entry of its own, whose empty QVariant HentServicer hands
            // on as the work place sought.
            if (q.value(0).isNull())
                Combo1->addItem(QStringLiteral("Ukjent"), QVariant());
            else
                Combo1->addItem(q.value(0).toString(), q.value(0).toString());
        }
    }
    bool ok = false;
    const int lagret = a.settings->get(kStatusSeksjon, QStringLiteral("ArbeidsSted"), QStringLiteral("0")).toInt(&ok);
    // What is stored is the position, not the name. A text that is no number, a negative one or a
    // position past the end falls back to "Alle": a stored 6 with 5 entries gives 0.
    Combo1->setCurrentIndex(ok && lagret >= 0 && lagret < Combo1->count() ? lagret : 0);
    HentServicer();
    breddeForKolonnene(this, Grid);
    return true;
}

StatusSteg frmStatusService::valgtSteg() const
{
    if (Option5->isChecked())
        return StatusSteg::IkkeStartet;
    if (Option2->isChecked())
        return StatusSteg::UtfortIkkeGodkjent;
    if (Option3->isChecked())
        return StatusSteg::GodkjentIkkeFakturert;
    if (Option4->isChecked())
        return StatusSteg::Fakturert;
    return StatusSteg::StartetIkkeUtfort;
}

void frmStatusService::valgEndret()
{
    if (!app().FillingControls)
        HentServicer();
}

void frmStatusService::HentServicer()
{
    StatusFilter f;
    f.fra = DTFra->dateTime();
    f.til = DTTil->dateTime();
    // An index of -1, as an empty box has, counts as "Alle" too. The flag is separate from
    // arbeidsSted because a null work place is itself a choice, "Ukjent".
    f.alleArbeidssteder = Combo1->currentIndex() <= 0;
    if (!f.alleArbeidssteder)
        f.arbeidsSted = Combo1->currentData();
    if (Combo2->currentIndex() > 0)
        f.oppdragsType = Combo2->currentText();
    if (Combo3->currentIndex() > 0)
        f.teknikerId = Combo3->currentData().toInt();
    const StatusSteg steg = valgtSteg();
    m_sporring = statusSporring(steg, f);
    setWindowTitle(statusTittel(steg));
    lastListe();
}

void frmStatusService::lastListe()
{
    // Widths are saved before the columns change. Going from a stage with 11 columns to one with 9
    // leaves entries 9 and 10 as they were, ready for the return.
    for (int c = 0; c < Grid->columnCount() && c < kKolonner; ++c)
        m_bredder[c] = Grid->columnWidth(c);
    // Emptied before the statement runs, so a failure leaves an empty list instead of the former
    // stage's rows under the new caption.
    Grid->setRowCount(0);
    Rader->clear();

    DbError feil;
    QSqlQuery q = app().db().query(m_sporring.sql, m_sporring.verdier, &feil);
    if (feil) {
        ReportSqlError(feil, m_sporring.sql, kStatusModul, QStringLiteral("HentServicer"));
        return;
    }
    const QSqlRecord rec = q.record();
    QStringList hoder;
    for (int c = 0; c < rec.count(); ++c)
        hoder << rec.fieldName(c);
    Rader->setColumnCount(rec.count());
    Rader->setHorizontalHeaderLabels(hoder);
    Grid->setColumnCount(rec.count());
    Grid->setHorizontalHeaderLabels(hoder);
    Grid->setUpdatesEnabled(false);
    while (q.next()) {
        QList<QStandardItem*> verdier;
        const int rad = Grid->rowCount();
        Grid->insertRow(rad);
        for (int c = 0; c < rec.count(); ++c) {
            const QVariant v = q.value(c);
            auto* it = new QStandardItem;
            // Rader keeps the value with its type, which the marking reads back as an ID; the Grid
            // gets the formatted text.
            it->setData(v, Qt::EditRole);
            verdier << it;
            Grid->setItem(rad, c, celle(utenUtfylling(defaultValueText(v))));
        }
        Rader->appendRow(verdier);
    }
    Grid->setUpdatesEnabled(true);
    // next() returns false both at the end of the rows and on a failure; the last error tells them
    // apart. Updates are switched on again before this return.
    if (q.lastError().isValid()) {
        ReportSqlError(app().db().errorOf(q.lastError()), m_sporring.sql, kStatusModul, QStringLiteral("HentServicer"));
        return;
    }
    // The heading sets the floor: a kept width of 40 under a heading that needs 62 gives 62.
    for (int c = 0; c < Grid->columnCount() && c < kKolonner; ++c)
        Grid->setColumnWidth(c, qMax(m_bredder[c], headingWidth(Grid->horizontalHeader(), c)));
}

void frmStatusService::sorter()
{
    // The first click gives 1, the next 2, then 1 again; picking another column does not start the
    // direction over.
    m_sortRetning = m_sortRetning == 1 ? 2 : 1;
    sorterRader();
}

// Copies the cell texts out, sorts the copies and writes them back as new cells. Rader stays in
// the statement's order, so after a sort a Grid row number may no longer point at the same order
// in Rader.
void frmStatusService::sorterRader()
{
    const int kol = m_sortKolonne;
    QList<QStringList> rader;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        QStringList rad;
        for (int c = 0; c < Grid->columnCount(); ++c)
            rad << celleTekst(Grid, r, c);
        rader << rad;
    }
    // Descending swaps the arguments instead of reversing the result, so in both directions rows
    // with equal values keep their former order.
    if (m_sortRetning == 1)
        std::stable_sort(rader.begin(), rader.end(),
                         [kol](const QStringList& a, const QStringList& b) { return mindre(a.value(kol), b.value(kol)); });
    else
        std::stable_sort(rader.begin(), rader.end(),
                         [kol](const QStringList& a, const QStringList& b) { return mindre(b.value(kol), a.value(kol)); });
    for (int r = 0; r < rader.size(); ++r)
        for (int c = 0; c < rader[r].size(); ++c)
            Grid->setItem(r, c, celle(rader[r][c]));
}

void frmStatusService::apneOppdrag()
{
    const int rad = Grid->currentRow();
    // A double-click that began on a heading must not open the row that happens to be current.
    if (m_hodeTrykket || rad < 0 || rad >= Grid->rowCount())
        return;
    auto* w = qobject_cast<frmOppdrag*>(app().windows.open(WindowNames::frmOppdrag, QStringLiteral("Status")));
    if (!w)
        return;
    w->setProperty("Tag", QStringLiteral("Status"));
    w->HentOppdraget(celleTekst(Grid, rad, 0).toInt());
    w->SetOpp();
    greyBehind(this, w);
    w->show();
    w->raise();
    w->activateWindow();
}

void frmStatusService::CmdSkrivArbeid_Click()
{
    AppState& a = app();
    frmVisSide* vis = frmVisSide::get();
    previewState().ExportDaoRecordset = Rader;
    vis->ShowExcel(true);
    vis->Picture1 = PictureFromBytes(HentFilFraBasen(QString(), QStringLiteral("Logo2"), 0));

    StatusUtskrift liste;
    // The printout has ten columns whatever the stage shows; a missing one gets an empty heading,
    // empty cells and width 0.
    for (int c = 0; c < 10; ++c) {
        const QTableWidgetItem* h = Grid->horizontalHeaderItem(c);
        liste.hoder << (h ? h->text() : QString());
        liste.bredder << (c < Grid->columnCount() ? Grid->columnWidth(c) : 0);
    }
    for (int r = 0; r < Grid->rowCount(); ++r) {
        QStringList rad;
        for (int c = 0; c < 10; ++c)
            rad << celleTekst(Grid, r, c);
        liste.rader << rad;
    }
    tegnStatusliste(*vis->VSPrinter1, vis->Picture1, liste);

    // Pages count from 1, so the flag list has one entry more than the pages and entry 0 stays
    // unused: 3 pages give entries 0 to 3.
    const int sider = vis->VSPrinter1->pageCount();
    // Only a print from this preview counts, never the flags of an earlier one.
    previewState().PagePrinted = QList<bool>(sider + 1, false);
    vis->showModal(this);

    // The marking is offered for the approved stage alone, and for an empty list there is nothing
    // to mark.
    if (valgtSteg() != StatusSteg::GodkjentIkkeFakturert || Grid->rowCount() == 0)
        return;
    if (previewState().PagePrinted.size() < sider + 1)
        return;
    // One page not printed ends it: with pages 1 and 3 of 3 printed, nothing is marked.
    for (int n = 1; n <= sider; ++n)
        if (!previewState().PagePrinted.at(n))
            return;
    if (!hasRight(Right::KanFakturere))
        return;
    if (msgBox(QStringLiteral("Skal disse Oppdragene Merkes med at de er Fakturert?"), MsgButtons::YesNo,
               MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    QList<int> ider;
    for (int r = 0; r < Rader->rowCount(); ++r)
        ider << Rader->data(Rader->index(r, 0), Qt::EditRole).toInt();
    merkFakturert(ider, a.login.AktivBrukerID);
    lastListe();
}

bool frmStatusService::eventFilter(QObject* o, QEvent* e)
{
    if (o == Grid->horizontalHeader()->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            m_hodeTrykket = true;
            const int x = static_cast<QMouseEvent*>(e)->position().toPoint().x();
            const int kol = Grid->horizontalHeader()->logicalIndexAt(x);
            // logicalIndexAt gives -1 beside the sections. Columns from 7 on leave the picked
            // column as it was, so a click there turns the direction of the earlier one.
            if (kol >= 0 && kol < kSorterbare)
                m_sortKolonne = kol;
        } else if (e->type() == QEvent::MouseButtonRelease) {
            m_hodeTrykket = false;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmStatusService::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!Grid)
        return;
    const int rand = twipsToPixels(60);
    const int bredde = width() - 2 * rand;
    const int høyde = height() - Grid->y() - rand;
    if (bredde <= 0 || høyde <= 0)
        return;
    Grid->resize(bredde, høyde);
}

void frmStatusService::closeEvent(QCloseEvent* e)
{
    SettingsStore& s = *app().settings;
    lagreBredder(Grid, kStatusBredder);
    s.save(kStatusSeksjon, QStringLiteral("ArbeidsSted"), QString::number(qMax(0, Combo1->currentIndex())));
    SaveFormLayout(this);
    if (QWidget* kunde = app().windows.find(WindowNames::frmKunde)) {
        kunde->setEnabled(true);
        kunde->show();
        kunde->raise();
    }
    e->accept();
}

}  // namespace vyra
