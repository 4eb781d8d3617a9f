#include "technician/frmTeknikker.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/ColumnWidths.h"
#include "core/Controls.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "core/WaitCursor.h"
#include "core/WindowRegistry.h"
#include "core/db/Db.h"
#include "core/db/DbTable.h"
#include "core/Wait.h"
#include "customers/ServiceMateriell.h"
#include "documents/DocumentGrid.h"
#include "orders/OppdragStatus.h"
#include "output/Arbeidsseddel.h"
#include "technician/MateriellLinjer.h"
#include "technician/OppdragsListe.h"
#include "technician/TeknikerData.h"
#include "technician/TeknikerVindu.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QWindow>

namespace vyra {

using namespace teknikervindu;

namespace {

const QString kOppdrag = QStringLiteral("Oppdrag");
const QString kFørsteSortering = QStringLiteral("Asc");

// The grids whose column widths the window keeps, in the order frmTeknikker::lesBredder lists them.
const Kolonnebredder kBredder[] = {
    {QStringLiteral("sgrid_Flex"), 1, 9, 800},      {QStringLiteral("hgrid_Flex"), 1, 10, 800},
    {QStringLiteral("Mgrid_Flex"), 1, 9, 800},      {QStringLiteral("Prod_Flex"), 2, 10, 800},
    {QStringLiteral("Overføring_Flex"), 1, 4, 800}, {QStringLiteral("KortGrid_Flex"), 1, 9, 800},
    {QStringLiteral("DokGrid_Tek"), 1, 5, 3000}};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Building

frmTeknikker::frmTeknikker(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(WindowNames::frmTeknikker.text());
    useWindowFont(this);
    TeknikerID = app().login.AktivBrukerID;
    TeknikerNavn = app().login.AktivBrukerNavn;
    // The open orders go to the server first: it reads them while the window is built.
    if (TeknikerID != 0)
        readAhead(app().db(), åpneOppdragSql(kFørsteSortering), {TeknikerID});
    byggVindu();
    holdSkjermbredden();
    endUnderSidene();
    leggUtAnleggLister();
    // Before the screen fit (a filter installed later runs first): the window manager's frame,
    // known only once it frames the window, may leave less room than the one seen before.
    installEventFilter(this);
    // Orders booked, moved or deleted in another window: the open list follows, the chosen order
    // and its card left as they are while it is still listed.
    connect(&changeNotice(), &ChangeNotice::changed, this, [this](const QString& tabell) {
        if (tabell == ChangedTable::Oppdrag && TeknikerID != 0 && m_lastet)
            oppdragEndret();
        // The card's lines follow a line added, changed or deleted elsewhere (the work order, a
        // costs window), the chosen line staying chosen.
        if (tabell == ChangedTable::ServiceMateriell && m_lastet && AktivtOppdragID != 0) {
            const int rad = Mgrid->currentRow();
            const QString valgt = rad >= 0 && Mgrid->item(rad, 0) ? Mgrid->item(rad, 0)->text() : QString();
            m_materiell->HentMateriell(AktivtOppdragID);
            for (int r = 0; r < Mgrid->rowCount() && !valgt.isEmpty(); ++r)
                if (Mgrid->item(r, 0) && Mgrid->item(r, 0)->text() == valgt)
                    Mgrid->setCurrentCell(r, qMax(0, Mgrid->currentColumn()));
        }
    });
}

frmTeknikker::~frmTeknikker() = default;

void frmTeknikker::byggVindu()
{
    auto* meny = menuBar();
    mnuvelgteknikker = meny->addMenu(QStringLiteral("Velg Tekniker"));
    mnuvelgteknikker->setObjectName(QStringLiteral("mnuvelgteknikker"));
    mnuBookebok = meny->addAction(QStringLiteral("BookeBok"));
    mnuBookebok->setObjectName(QStringLiteral("mnuBookebok"));
    connect(mnuBookebok, &QAction::triggered, this, &frmTeknikker::mnuBookebok_Click);

    auto* sentral = new QWidget(this);
    sentral->setObjectName(QStringLiteral("sentral"));
    setCentralWidget(sentral);
    resize(twipRect(0, 0, 15240, 10830).size());

    SGrid = makeListView(sentral, QStringLiteral("SGrid"));
    sentral->installEventFilter(this);
    SGrid->setGeometry(twipRect(0, 0, 15105, 2715));
    m_oppdrag = new OppdragsListe(this);
    SGrid->setModel(m_oppdrag);
    SGrid->horizontalHeader()->viewport()->installEventFilter(this);
    // The list spans the window: its last column takes the width its columns leave.
    sisteKolonneFyller(SGrid);
    connect(SGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_fyllerListe)
            SGrid_RowColChange();
    });
    // A click whose press could not leave the card (its save failed, and the card's row was chosen
    // again) has been told: its release does not try the save a second time.
    connect(SGrid, &QTableView::clicked, this, [this](const QModelIndex& klikket) {
        if (klikket.row() == SGrid->currentIndex().row())
            SGrid_RowColChange();
    });

    SSTab1 = new QTabWidget(sentral);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(twipRect(0, 2790, 15195, 8835));
    QWidget* sider[5];
    const QStringList titler{QStringLiteral("Oppdraget"), QStringLiteral("Service Historie"), QStringLiteral("Anlegg"),
                             QStringLiteral("Kunden"), QStringLiteral("Dokumenter")};
    for (int i = 0; i < 5; ++i) {
        sider[i] = new QWidget;
        sider[i]->setObjectName(QStringLiteral("Side%1").arg(i));
        SSTab1->addTab(sider[i], titler[i]);
    }
    byggKort(sider[0]);

    Hgrid = makeListGrid(sider[1], QStringLiteral("Hgrid"));
    Hgrid->setGeometry(twipRect(60, 60, 14900, 5900));
    connect(Hgrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int forrige, int) {
        if (row != forrige)
            Hgrid_RowColChange();
    });
    connect(Hgrid, &QTableWidget::cellClicked, this, [this] { Hgrid_RowColChange(); });

    byggAnlegg(sider[2]);
    byggKunde(sider[3]);

    DokGrid = makeListGrid(sider[4], QStringLiteral("DokGrid"));
    DokGrid->setGeometry(twipRect(60, 60, 14900, 5300));
    m_dokumenter = new DocumentGrid(DokGrid, DocumentWindow::Technician, this);
    Command2 = knapp(sider[4], QStringLiteral("Legg til Nytt Dokument"), twipRect(60, 5460, 2400, 375), QStringLiteral("Command2"));
    Command2->setVisible(false);
    connect(Command2, &QPushButton::clicked, this, [this] {
        m_dokumenter->addDocument(lblKundeid->text().toInt());
    });

    connect(SSTab1, &QTabWidget::currentChanged, this, &frmTeknikker::SSTab1_Click);
    for (QWidget* w : txtFields)
        if (w)
            kobleEndring(w, this, [this] { txtFields_Change(); });
}

void frmTeknikker::byggKort(QWidget* side)
{
    Frame1 = ramme(side, QStringLiteral("Oppdrag Nr: "), twipRect(60, 60, 14895, 5950), QStringLiteral("Frame1"));
    QWidget* f = Frame1;

    auto rad = [&](int y, const QString& tekst, int x = 120, int bredde = 1500) {
        etikett(f, tekst, twipRect(x, y + 30, bredde, 240));
    };

    rad(240, QStringLiteral("Registrert"));
    Label1[3] = verdi(f, twipRect(1680, 240, 1800, 285), QStringLiteral("Label1_3"));
    Label1[3]->setForegroundRole(QPalette::PlaceholderText);
    bind(Label1[3], kOppdrag, QStringLiteral("Opprettet"));
    rad(240, QStringLiteral("RegistrertAv"), 3600, 1200);
    Label1[0] = verdi(f, twipRect(4860, 240, 1800, 285), QStringLiteral("Label1_0"));
    Label1[0]->setForegroundRole(QPalette::PlaceholderText);
    bind(Label1[0], kOppdrag, QStringLiteral("Opprettet_AV"));

    rad(570, QStringLiteral("KontaktPerson"));
    Text1[3] = linje(f, twipRect(1680, 570, 1800, 300), QStringLiteral("Text1_3"), kOppdrag, QStringLiteral("FAtt"));
    Text1[3]->setMaxLength(30);
    rad(570, QStringLiteral("Telefon:"), 3600, 1260);
    Text3 = linje(f, twipRect(4860, 570, 1800, 300), QStringLiteral("Text3"), kOppdrag, QStringLiteral("FattTlf"));

    rad(900, QStringLiteral("OppdragsType:"));
    txtFields[6] = linje(f, twipRect(1680, 900, 4980, 300), QStringLiteral("txtFields_6"), kOppdrag, QStringLiteral("OppdragsType"));
    rad(1230, QStringLiteral("Beskrivelse:"));
    txtFields[0] = flerlinje(f, twipRect(1680, 1230, 4980, 600), QStringLiteral("txtFields_0"), kOppdrag,
                             QStringLiteral("OppdragBeskrivelse"));
    rad(1890, QStringLiteral("Utføres Fra:"));
    txtFields[3] = linje(f, twipRect(1680, 1890, 1800, 300), QStringLiteral("txtFields_3"), kOppdrag, QStringLiteral("Utføres"));
    rad(1890, QStringLiteral("Utføres Til:"), 3600, 1260);
    txtFields[2] = linje(f, twipRect(4860, 1890, 1800, 300), QStringLiteral("txtFields_2"), kOppdrag, QStringLiteral("UtføresTil"));
    rad(2220, QStringLiteral("Tidsrom:"));
    txtFields[1] = linje(f, twipRect(1680, 2220, 4980, 300), QStringLiteral("txtFields_1"), kOppdrag, QStringLiteral("Tidsrom"));
    rad(2550, QStringLiteral("Prosjekt Num:"));
    txtFields[35] = linje(f, twipRect(1680, 2550, 1800, 300), QStringLiteral("txtFields_35"), kOppdrag,
                          QStringLiteral("ProsjektNummer"));
    rad(2550, QStringLiteral("SaksBehandler:"), 3540, 1320);
    txtFields[36] = linje(f, twipRect(4860, 2550, 1800, 300), QStringLiteral("txtFields_36"), kOppdrag,
                          QStringLiteral("Saksbehandler"));
    rad(2880, QStringLiteral("Salgs Ordre:"));
    txtFields[37] = linje(f, twipRect(1680, 2880, 1800, 300), QStringLiteral("txtFields_37"), kOppdrag, QStringLiteral("SalgsOrdre"));
    Label3[1] = etikett(f, QStringLiteral("Org. Oppdrag:"), twipRect(3600, 2910, 1260, 240), QStringLiteral("Label3_1"));
    Label3[2] = verdi(f, twipRect(4860, 2880, 1800, 285), QStringLiteral("Label3_2"));
    bind(Label3[2], kOppdrag, QStringLiteral("OrgOppdrag"));
    for (int i : {6, 3, 2, 1, 35, 36, 37})
        static_cast<QLineEdit*>(txtFields[i])->setReadOnly(true);

    rad(3210, QStringLiteral("Anl. Navn"));
    Label5[0] = verdi(f, twipRect(1680, 3210, 4980, 285), QStringLiteral("Label5_0"));
    rad(3540, QStringLiteral("Anl. Adresse"));
    Label5[1] = verdi(f, twipRect(1680, 3540, 4980, 285), QStringLiteral("Label5_1"));
    rad(3870, QStringLiteral("Merknad:"));
    txtFields[7] = flerlinje(f, twipRect(1680, 3870, 4980, 780), QStringLiteral("txtFields_7"), kOppdrag, QStringLiteral("Merknad"));
    etikett(f, QStringLiteral("Teknikers Kommentar:"), twipRect(120, 4710, 3000, 240));
    Text2 = flerlinje(f, twipRect(120, 4980, 6540, 870), QStringLiteral("Text2"), kOppdrag, QStringLiteral("TeknikerKommentar"));

    Frame2 = ramme(f, QStringLiteral("Kostnader"), twipRect(6840, 240, 7955, 3600), QStringLiteral("Frame2"));
    Command1 = knapp(Frame2, QStringLiteral("Kostnader"), twipRect(120, 300, 1400, 345), QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this, &frmTeknikker::Command1_Click);
    Mgrid = makeListGrid(Frame2, QStringLiteral("Mgrid"));
    Mgrid->setGeometry(twipRect(100, 720, 7755, 2760));
    Mgrid->setColumnCount(10);
    m_materiell = new MateriellLinjer(Mgrid, this);

    CmdSkrivArbeid = knapp(f, QString(), twipRect(6840, 3960, 900, 720), QStringLiteral("CmdSkrivArbeid"));
    CmdSkrivArbeid->setIcon(standardIkon(style(), QStyle::SP_FileDialogDetailedView));
    CmdSkrivArbeid->setToolTip(QStringLiteral("Start Valgt Utskrift"));
    connect(CmdSkrivArbeid, &QPushButton::clicked, this, &frmTeknikker::CmdSkrivArbeid_Click);

    const QStringList navn{QString(), QStringLiteral("Arbeid Startet"), QStringLiteral("Arbeid Gjenstår"),
                           QStringLiteral("Arbeid Fullført"), QStringLiteral("Kunden Tar Kontakt"),
                           QStringLiteral("Ta Kontakt med Kunden"), QStringLiteral("Faktura"), QStringLiteral("Service K."),
                           QStringLiteral("Garanti"), QStringLiteral("Prosjekt / Fast Pris")};
    const QStringList kolonner{QString(), QString(), QStringLiteral("Gjennstår"), QStringLiteral("UtførtOK"),
                               QStringLiteral("KundeTarKontakt"), QStringLiteral("TaKontaktMedKunde"), QStringLiteral("Faktura"),
                               QStringLiteral("ServiceK"), QStringLiteral("Garanti"), QStringLiteral("Prosjekt")};
    for (int i = 1; i <= 9; ++i) {
        const int kol = (i - 1) % 3;
        const int rd = (i - 1) / 3;
        Check[i] = kryss(f, navn[i], twipRect(7920 + kol * 2300, 3960 + rd * 360, 2200, 300), QStringLiteral("Check%1").arg(i));
        if (!kolonner[i].isEmpty())
            bind(Check[i], kOppdrag, kolonner[i]);
    }
    connect(Check[1], &QCheckBox::clicked, this, &frmTeknikker::Check1_Click);
    connect(Check[2], &QCheckBox::clicked, this, &frmTeknikker::Check2_Click);
    connect(Check[3], &QCheckBox::clicked, this, &frmTeknikker::Check3_Click);
    for (int i = 4; i <= 9; ++i)
        connect(Check[i], &QCheckBox::clicked, this, &frmTeknikker::FlagCheck_Click);

    // The order's hidden values.
    auto skjultFelt = [&](const QString& navn, const QString& kolonne) {
        QLabel* l = skjult(f, navn);
        if (!kolonne.isEmpty())
            bind(l, kOppdrag, kolonne);
        return l;
    };
    lblAvtaltTekniker = skjultFelt(QStringLiteral("lblAvtaltTekniker"), QStringLiteral("AvtaltTeknikerID"));
    Label2[1] = skjultFelt(QStringLiteral("Label2_1"), QStringLiteral("AvtaltTeknikerID"));
    lblutførtav = skjultFelt(QStringLiteral("lblutførtav"), QStringLiteral("UtførtTeknikerID"));
    Label2[2] = skjultFelt(QStringLiteral("Label2_2"), QStringLiteral("UtførtTeknikerID"));
    lblStartet = skjultFelt(QStringLiteral("lblStartet"), QStringLiteral("Startet"));
    lblAxaptaKunde = skjultFelt(QStringLiteral("lblAxaptaKunde"), QStringLiteral("AxaptaKunde"));
    lblNummer = skjultFelt(QStringLiteral("lblNummer"), QStringLiteral("Nummer"));
    lblAnleggsid = skjultFelt(QStringLiteral("lblAnleggsid"), QStringLiteral("AnleggsID"));
    lblAnleggsid->setText(QStringLiteral("lblAnleggsid"));
    lblutført = skjultFelt(QStringLiteral("lblutført"), QStringLiteral("Utført"));
    lblgodkjent = skjultFelt(QStringLiteral("lblgodkjent"), QStringLiteral("Godkjent"));
    lblsignatur = skjultFelt(QStringLiteral("lblsignatur"), QStringLiteral("Signatur"));
}

// ---------------------------------------------------------------------------------------------
// Loading

bool frmTeknikker::Form_Load()
{
    Command2->setVisible(hasRight(Right::KanEndreDok));

    lesBredder();
    Mgrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Mgrid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Dato"), QStringLiteral("VareNr"),
                                      QStringLiteral("VareNavn"), QStringLiteral("Serienummer"), QStringLiteral("Antall"),
                                      QStringLiteral("Pris"), QStringLiteral("Kommentar"), QStringLiteral("Faktureres")});
    Mgrid->setColumnHidden(0, true);
    Mgrid->setColumnHidden(1, true);
    vidTilOverskrifter(Mgrid);
    Mgrid->setRowCount(0);

    HentÅpneServicer(kFørsteSortering);
    // After the list, which was read ahead: any statement before it would wait for that read.
    if (hasRight(Right::Supervisor))
        fyllTeknikerMeny();
    else
        mnuvelgteknikker->menuAction()->setVisible(false);
    if (m_oppdrag->rowCount() == 0) {
        msgBox(QStringLiteral("Ingen registrerte Servicer (Oppdrag)"));
    } else {
        tomProduktliste(ProdGrid);
        tomProduktliste(KortGrid);
    }
    oppdaterTittel();
    // The list's heading stands as it will be shown only now.
    holdSkjermhøyden();
    m_lastet = true;
    return true;
}

void frmTeknikker::fyllTeknikerMeny()
{
    QSqlQuery q = app().db().query(
        QStringLiteral("select ID, Navn from Person where PersonType = 'S' and Slettet = 0 order by Navn collate nb"));
    while (q.next()) {
        QAction* a = mnuvelgteknikker->addAction(q.value(1).toString());
        a->setData(q.value(0).toInt());
        const int i = int(mnuTek.size());
        a->setObjectName(QStringLiteral("mnuTek_%1").arg(i));
        connect(a, &QAction::triggered, this, [this, i] { mnuTek_Click(i); });
        mnuTek << a;
    }
    // Without a technician in the register the menu offers nothing to choose.
    mnuvelgteknikker->setEnabled(!mnuTek.isEmpty());
}

void frmTeknikker::lesBredder()
{
    QTableView* grids[] = {SGrid, Hgrid, Mgrid, ProdGrid, Overføring, KortGrid, DokGrid};
    m_oppdrag->settKolonner(10);
    Hgrid->setColumnCount(11);
    ProdGrid->setColumnCount(11);
    Overføring->setColumnCount(5);
    KortGrid->setColumnCount(11);
    for (int g = 0; g < 7; ++g)
        vyra::lesBredder(grids[g], kBredder[g]);
    SGrid->setColumnHidden(0, true);
    Hgrid->setColumnHidden(0, true);
    ProdGrid->setColumnHidden(0, true);
    ProdGrid->setColumnHidden(1, true);
    Overføring->setColumnHidden(0, true);
    KortGrid->setColumnHidden(0, true);
}

void frmTeknikker::lagreBredder()
{
    QTableView* grids[] = {SGrid, Hgrid, Mgrid, ProdGrid, Overføring, KortGrid, DokGrid};
    for (int g = 0; g < 7; ++g)
        vyra::lagreBredder(grids[g], kBredder[g]);
}

void frmTeknikker::oppdaterTittel()
{
    setWindowTitle(QStringLiteral("Vyra Tekniker: ") + TeknikerNavn);
}

// ---------------------------------------------------------------------------------------------
// The order list and the card

void frmTeknikker::HentÅpneServicer(const QString& sortering)
{
    Sortering = sorteringEtter(sortering, Sortering);
    // The list read again may have gained its first order or lost its last one on another
    // workstation: the tabs and the card can be worked exactly when an order is listed.
    følgListen(fyllOppdragsliste(0));
    SSTab1->setEnabled(m_oppdrag->rowCount() > 0);
}

bool frmTeknikker::fyllOppdragsliste(int behold)
{
    // A list that could not be read (the server restarting) replaces nothing: the list and the
    // card, with what was typed on it, stay as they are until it can.
    if (const DbError e = m_oppdrag->fyll(app().db(), åpneOppdragSql(Sortering), {TeknikerID}, {QStringLiteral("Utføres")})) {
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        return true;
    }
    m_fyllerListe = true;
    SGrid->setColumnHidden(0, true);
    vidTilOverskrifter(SGrid);
    int rad = -1;
    for (int r = 0; behold != 0 && r < m_oppdrag->rowCount(); ++r)
        if (m_oppdrag->tekst(r, 0).toInt() == behold)
            rad = r;
    SGrid->setCurrentIndex(rad >= 0 ? m_oppdrag->index(rad, 2) : QModelIndex());
    m_fyllerListe = false;
    return rad >= 0;
}

void frmTeknikker::følgListen(bool listet)
{
    if (listet || m_lagringNektet)
        return;
    if (m_oppdrag->rowCount() > 0) {
        m_fyllerListe = true;
        SGrid->setCurrentIndex(m_oppdrag->index(0, 2));
        m_fyllerListe = false;
        // The card's own save, or its question, comes before the order is shown.
        SGrid_RowColChange();
        return;
    }
    // Nothing left to show: what was typed is saved, or asked about, before the card is locked.
    if (AktivtOppdragID != 0 && !Lagre(AktivtOppdragID))
        return;
    settKortAktivt(false);
}

void frmTeknikker::oppdragEndret()
{
    const bool hadde = m_oppdrag->rowCount() > 0;
    // The order on the card, also when its save was refused and the list has no row chosen.
    følgListen(fyllOppdragsliste(valgtOppdrag() != 0 ? valgtOppdrag() : AktivtOppdragID));
    const bool har = m_oppdrag->rowCount() > 0;
    if (har != hadde)
        SSTab1->setEnabled(har);
}

int frmTeknikker::valgtOppdrag() const
{
    return m_oppdrag->tekst(SGrid->currentIndex().row(), 0).toInt();
}

int frmTeknikker::valgtAnlegg() const
{
    return m_oppdrag->tekst(SGrid->currentIndex().row(), 1).toInt();
}

void frmTeknikker::SGrid_RowColChange()
{
    if (const int id = valgtOppdrag())
        HentService(id);
}

void frmTeknikker::SGrid_HeaderClick(int x)
{
    const int w0 = SGrid->isColumnHidden(0) ? 0 : SGrid->columnWidth(0);
    const int w1 = w0 + SGrid->columnWidth(1);
    if (w1 < x && x < w1 + SGrid->columnWidth(2))
        HentÅpneServicer(QStringLiteral("Change"));
    else
        SGrid_RowColChange();
}

bool frmTeknikker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SGrid->parentWidget() && event->type() == QEvent::Resize && Mgrid)
        legUt();
    if (watched == Frame8 && event->type() == QEvent::Resize)
        leggUtAnleggLister();
    if (watched == this && m_lastet
        && (event->type() == QEvent::Show || event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        holdSkjermhøyden();
        if (event->type() == QEvent::Resize)
            leggUtAnleggLister();
    }
    if (watched == SGrid->horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A press on a column's edge sizes the column, as in every list; elsewhere it sorts.
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        QHeaderView* h = SGrid->horizontalHeader();
        const int c = h->logicalIndexAt(x);
        const int grep = h->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, h);
        const int venstre = c >= 0 ? h->sectionViewportPosition(c) : 0;
        if (c >= 0 && (x - venstre <= grep || venstre + h->sectionSize(c) - x <= grep))
            return QMainWindow::eventFilter(watched, event);
        SGrid_HeaderClick(x);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmTeknikker::HentService(int id)
{
    AppState& a = app();
    // Edits that could not be saved keep their order chosen, where it is still listed, and on the card.
    if (AktivtOppdragID != 0 && !Lagre(AktivtOppdragID)) {
        QModelIndex kortets;
        for (int r = 0; r < m_oppdrag->rowCount(); ++r)
            if (m_oppdrag->tekst(r, 0).toInt() == AktivtOppdragID)
                kortets = m_oppdrag->index(r, 2);
        m_fyllerListe = true;
        SGrid->setCurrentIndex(kortets);
        m_fyllerListe = false;
        return;
    }
    AktivtOppdragID = id;
    m_startNektet = false;
    m_lagringNektet = false;
    {
        const QSignalBlocker stille(SSTab1);
        SSTab1->setCurrentIndex(0);
    }
    AnleggHentet = false;
    KundeHentet = false;
    HistorieHentet = false;
    m_dokumenter->invalidate();

    LoadFormRecord(this, id, kOppdrag);
    const bool følger = Label3[2]->text().toInt() != 0;
    Label3[1]->setVisible(følger);
    Label3[2]->setVisible(følger);
    Frame1->setTitle(QStringLiteral("Oppdrag nr: ") + QString::number(id));

    const std::optional<OppdragKunde> k = kundeTilOppdrag(a.db(), id);
    Label5[0]->setText(k ? k->navn : QString());
    Label5[1]->setText(k ? k->adresse : QString());
    lblKundeid->setText(k ? QString::number(k->id) : QString());

    a.FillingControls = true;
    Check[1]->setChecked(!lblStartet->text().isEmpty());
    a.FillingControls = false;

    m_materiell->HentMateriell(id);
    settKortAktivt(kanSkrive(id));
}

bool frmTeknikker::kanSkrive(int id) const
{
    Db& db = app().db();
    // The rule its writes carry; an order whose state cannot be read is only looked at.
    const DbValue v = db.scalar(QStringLiteral("select CASE WHEN ") + oppdragÅpenBetingelse(db, QStringLiteral("?"), true)
                                    + QStringLiteral(" THEN 1 ELSE 0 END"),
                                {id, 0, 0, TeknikerID});
    return !v.failed() && v.toInt() == 1;
}

void frmTeknikker::settKortAktivt(bool aktivt)
{
    m_kanEndres = aktivt;
    Frame1->setEnabled(aktivt);
}

bool frmTeknikker::Lagre(int id)
{
    // A card the technician may not edit is looked at only: whatever its controls hold is not
    // written back.
    if (!m_kanEndres)
        return true;
    txtFields[0]->setProperty(kDataChanged, false);
    txtFields[6]->setProperty(kDataChanged, false);
    switch (lagreKortet(id, true)) {
    case Lagring::Lagret:
        return true;
    case Lagring::Nektet:
        visSomLagret();
        // The list follows the order's state: one no longer his leaves it, the card keeping it.
        oppdragEndret();
        return false;
    case Lagring::Feilet:
        break;
    }
    return false;
}

frmTeknikker::Lagring frmTeknikker::lagreKortet(int id, bool spør)
{
    const bool endret = kortEndret();
    // The technician never changes an approved order, nor one invoiced, deleted or given to
    // another technician (or taken from him) while the card was open.
    RecordGuard vakt = oppdragLagringsvakt(id, false, false, TeknikerID);
    vakt.unsaved = ikkeLagret();
    bool avTilstand = false;
    vakt.reason = [&avTilstand, grunn = vakt.reason, tekst = vakt.refusal] {
        avTilstand = true;
        return grunn ? grunn() : tekst;
    };
    DbError feil;
    Lagring utfall = Lagring::Lagret;
    if (SaveFormRecord(this, id, kOppdrag, spør, &feil, &vakt)) {
        utfall = Lagring::Lagret;
    } else if (avTilstand) {
        utfall = Lagring::Nektet;
    } else if (feil) {
        // Not written (a lost connection, a server restarting): the card keeps every edit, still
        // to be saved, for the next try.
        utfall = Lagring::Feilet;
    } else if (endret) {
        // A row gone or marked deleted is said by the save, which then leaves as if the user had
        // declined: the order's row tells the two apart.
        const DbValue igjen = app().db().scalar(
            QStringLiteral("select count(*) from Oppdrag where ID = ? and COALESCE(Slettet, 0) = 0"), {id});
        utfall = igjen.failed() ? Lagring::Feilet : igjen.toInt() == 0 ? Lagring::Nektet : Lagring::Lagret;
    }
    m_lagringNektet = m_lagringNektet || utfall == Lagring::Nektet;
    return utfall;
}

bool frmTeknikker::kortEndret() const
{
    for (const QWidget* w : findChildren<QWidget*>())
        if (w->property(kDataMember).toString() == kOppdrag && w->property(kDataChanged).toBool())
            return true;
    return false;
}

QString frmTeknikker::ikkeLagret() const
{
    QStringList tekster;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->property(kDataMember).toString() != kOppdrag || !w->property(kDataChanged).toBool()
            || (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QPlainTextEdit*>(w)))
            continue;
        if (const QString t = ControlText(w); !t.trimmed().isEmpty())
            tekster << t;
    }
    return tekster.isEmpty() ? QString() : QStringLiteral("\r\n\r\nDette ble ikke lagret:\r\n") + tekster.join(QStringLiteral("\r\n"));
}

QString frmTeknikker::tekst(int index) const
{
    return ControlText(txtFields[index]);
}

// ---------------------------------------------------------------------------------------------
// Menus and buttons

void frmTeknikker::mnuTek_Click(int index)
{
    if (index < 0 || index >= mnuTek.size())
        return;
    QAction* valgt = mnuTek[index];
    // The card is saved before the list changes hands: should the chosen technician have no open
    // order, it stays on screen but may no longer be edited or saved.
    if (AktivtOppdragID != 0 && !Lagre(AktivtOppdragID))
        return;
    TeknikerID = valgt->data().toInt();
    WaitCursor wait;
    setEnabled(false);
    Wait::letEventsRun();
    HentÅpneServicer(QString());
    wait.restore();
    TeknikerNavn = valgt->text();
    oppdaterTittel();
    setEnabled(true);
}

void frmTeknikker::mnuBookebok_Click()
{
    åpneVindu(WindowNames::NyttOppdrag, QString());
}

void frmTeknikker::CmdSkrivArbeid_Click()
{
    if (m_kanEndres && AktivtOppdragID != 0)
        SkrivArbeidsseddel(AktivtOppdragID);
}

void frmTeknikker::Command1_Click()
{
    if (!m_kanEndres || AktivtOppdragID == 0)
        return;
    if (QWidget* kost = åpneVindu(WindowNames::frmKostnader, QStringLiteral("Teknikker"))) {
        kost->setProperty("Tag", QStringLiteral("Teknikker"));
        handOver<CostsWindowHandOver>(kost)->HentBilLagerNr(AktivtOppdragID);
        kost->raise();
    }
}

void frmTeknikker::LeggTilMateriellRad(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                                       const QString& serienummer, const QString& antall, double pris, bool faktureres)
{
    m_materiell->LeggTilMateriellRad(id, produktId, vareNr, vareNavn, serienummer, antall, pris, faktureres);
}

void frmTeknikker::txtFields_Change()
{
    if (app().FillingControls || Check[1]->isChecked())
        return;
    merkStartet();
}

// ---------------------------------------------------------------------------------------------
// Layout and closing

// The controls follow the central area, which scrolls on a screen smaller than the window was
// drawn for (core/ScreenFit.h) and so need not be the window's central widget.
void frmTeknikker::legUt()
{
    const QWidget* sentral = SGrid->parentWidget();
    const int b = pixelsToTwips(sentral->width());
    const int h = pixelsToTwips(sentral->height());
    auto bredde = [](QWidget* w, int twips) {
        if (twips > 0)
            w->resize(twipsToPixels(twips), w->height());
    };
    bredde(SGrid, b - 100);
    bredde(SSTab1, b - 100);
    const int høyde = h - pixelsToTwips(SSTab1->y()) - 100;
    if (høyde > 0)
        SSTab1->resize(SSTab1->width(), twipsToPixels(høyde));
    const int fane = pixelsToTwips(SSTab1->width());
    bredde(Frame1, fane - 300);
    bredde(Frame2, fane - pixelsToTwips(Frame2->x()) - 400);
    bredde(Mgrid, pixelsToTwips(Frame2->width()) - 200);
}

// On a screen narrower than the window was drawn for (a 1280 screen at 120 dpi) the window keeps to
// the screen's width rather than scroll sideways: the lists and frames that follow the width narrow
// to it, the status boxes take the columns the card has room for, and what stands at the right of
// the other tabs moves below. Frames grow taller into the tabs' blank space; the lists scroll their
// own columns.
void frmTeknikker::holdSkjermbredden()
{
    const int rom = screenWidthRoom(this);
    if (rom >= width())
        return;
    resize(rom, height());
    // The tabs' pages as the layout (legUt) will size them.
    const int fane = twipsToPixels(pixelsToTwips(rom) - 100);
    const int side = fane - 2 * SSTab1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, SSTab1);
    const int marg = twipsToPixels(120);
    const auto høyde = [marg](QWidget* ramme) {
        int bunn = ramme->height();
        for (QWidget* c : ramme->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!c->isHidden())
                bunn = std::max(bunn, c->geometry().bottom() + 1 + marg);
        ramme->resize(ramme->width(), bunn);
    };

    // The order card: the status boxes stay in three columns right of the work-sheet button where
    // they fit; else they take as many columns as the card has room for, each as wide as its widest
    // box, from the costs frame's left edge, the button below them.
    const int kort = twipsToPixels(pixelsToTwips(fane) - 300);
    if (Check[3]->geometry().right() + 1 + marg > kort) {
        const int topp = Check[1]->y();
        const int radHøyde = Check[4]->y() - topp;
        for (const int kolonner : {2, 1}) {
            QList<int> x{Frame2->x()};
            QList<int> bredder(kolonner, 0);
            for (int i = 1; i <= 9; ++i)
                bredder[(i - 1) % kolonner] = std::max(bredder[(i - 1) % kolonner], Check[i]->sizeHint().width());
            for (const int b : bredder)
                x << x.last() + b + marg;
            if (x.last() > kort && kolonner > 1)
                continue;
            for (int i = 1; i <= 9; ++i)
                Check[i]->setGeometry(x[(i - 1) % kolonner], topp + ((i - 1) / kolonner) * radHøyde,
                                      bredder[(i - 1) % kolonner], Check[i]->height());
            break;
        }
        CmdSkrivArbeid->move(Frame2->x(), Check[9]->geometry().bottom() + 1 + marg);
        høyde(Frame1);
    }

    // The history and the documents narrow to the page.
    for (QWidget* liste : {static_cast<QWidget*>(Hgrid), static_cast<QWidget*>(DokGrid)})
        liste->resize(std::min(liste->width(), side - liste->x() - marg), liste->height());

    // The site: the transfers move below the site's fields, the delivered products and access
    // cards narrow to the frame.
    if (Frame8->geometry().right() + 1 + marg > side) {
        Frame8->resize(side - Frame8->x() - marg, Frame8->height());
        const int y = txtFields[34]->geometry().bottom() + 1 + marg;
        const int under = Overføring->y() - m_overføringTekst->y();
        m_overføringTekst->move(twipsToPixels(120), y);
        Overføring->move(twipsToPixels(120), y + under);
        // As many of its rows as the page has room for; it scrolls the rest.
        const int bunn = sidehøyde() - twipsToPixels(60) - Frame8->y() - marg;
        Overføring->resize(Overføring->width(), std::min(Overføring->height(), bunn - Overføring->y()));
        for (QWidget* liste : {static_cast<QWidget*>(ProdGrid), static_cast<QWidget*>(KortGrid)})
            liste->resize(std::min(liste->width(), Frame8->width() - liste->x() - marg), liste->height());
        høyde(Frame8);
    }

    // The customer: the site's address moves below the customer's frames.
    if (Frame4->geometry().right() + 1 + marg > side)
        Frame4->move(Frame7->x(), std::max(Frame7->geometry().bottom(), Frame6->geometry().bottom()) + 1 + marg);
}

// The tab control ends under its tallest page's controls (the order card, the site's frame, or
// what moved below on a narrow screen), with the margin they keep at their sides, and the window
// under the tab control, rather than stand as tall as it was drawn over a blank strip.
void frmTeknikker::endUnderSidene()
{
    const int marg = twipsToPixels(120);
    int behov = 0;
    for (int i = 0; i < SSTab1->count(); ++i)
        for (QWidget* c : SSTab1->widget(i)->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            behov = std::max(behov, c->geometry().bottom() + 1 + marg);
    const int side = sidehøyde();
    if (side > behov)
        resize(width(), height() - (side - behov));
    // The order card, the page the window opens on, takes the page's height down to the margin.
    const int kort = std::min(side, behov) - marg - Frame1->y();
    if (kort > Frame1->height())
        Frame1->resize(Frame1->width(), kort);
}

// On a screen lower than the window (a laptop's), the order list above the tabs gives up the rows
// the window stands taller than the screen's room, down to the rows the screen has room for; the
// tabs move up under it. The card's controls keep their places: only where the list is down to
// its least does the window scroll.
void frmTeknikker::holdSkjermhøyden()
{
    fillsRoom(SGrid);
    SGrid->ensurePolished();
    QMargins ramme = frameMargins(this);
    // Before any window has been framed the frame is guessed as a title bar alone; the border the
    // window manager draws under the window counts too, or the technician's first window on a new
    // desk opens with its bottom edge under the screen's.
    if (ramme.bottom() == 0 && !(windowHandle() && !windowHandle()->frameMargins().isNull()))
        ramme.setBottom(twipsToPixels(60));
    const int over = height() + ramme.top() + ramme.bottom() - screenRoom(this).height();
    const int liste = std::max(leastListHeight(SGrid), SGrid->height() - std::max(0, over));
    const int mindre = SGrid->height() - liste;
    if (mindre <= 0)
        return;
    SGrid->resize(SGrid->width(), liste);
    SSTab1->move(SSTab1->x(), SSTab1->y() - mindre);
    resize(width(), height() - mindre);
}

// The height of the tabs' pages at the window's height, as the layout (legUt) will size the tab
// control: what it has below its tab row.
int frmTeknikker::sidehøyde() const
{
    const int fanehøyde = twipsToPixels(pixelsToTwips(height() - menuBar()->sizeHint().height()) - pixelsToTwips(SSTab1->y()) - 100);
    return fanehøyde - SSTab1->tabBar()->sizeHint().height()
         - 2 * SSTab1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, SSTab1);
}

void frmTeknikker::closeEvent(QCloseEvent* event)
{
    if (m_lukket) {
        event->accept();
        return;
    }
    // A card whose edits could not be saved stays open with them.
    if (AktivtOppdragID != 0 && !Lagre(AktivtOppdragID)) {
        event->ignore();
        return;
    }
    m_lukket = true;
    lagreBredder();
    event->accept();
    QCoreApplication::quit();
}

void registerFrmTeknikker(WindowRegistry& windows)
{
    windows.registerFactory(WindowNames::frmTeknikker, [](const QString&) -> QWidget* { return new frmTeknikker; });
}

}  // namespace vyra
