/*
 * Shows one site record of the table Anlegg on a card for editing, with lists of its alarm lines,
 * delivered products and access card batches. The constructor builds and binds the controls,
 * Form_Load applies rights, headings and stored column widths, and HentAnlegg fills the card after
 * saving the site shown before. m_id ties the parts together: saving, list refreshes and new rows
 * use it, and 0 means that no site is on the card. eventFilter passes keys such as INS and DEL to
 * the handler of the list they came from. closeEvent checks the next visit date, closes an open
 * alarm line, saves, and hands control back to the customer window.
 */
#include "sites/frmAnlegg.h"

#include "core/GreyedWindows.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/ColumnWidths.h"
#include "core/Controls.h"
#include "core/FormLayout.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/TabOrder.h"
#include "core/WidgetRoutines.h"
#include "core/Wait.h"
#include "customers/FinnRecord.h"
#include "customers/LeveranseListe.h"
#include "customers/ServiceMateriell.h"
#include "customers/frmKunde.h"
#include "sites/EquipmentLists.h"
#include "sites/FrmLeveranse.h"
#include "sites/SiteCodes.h"
#include "sites/frmAdgangsKort.h"
#include "sites/frmAlarmOverforing.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

namespace vyra {

namespace {

// The controls are bound under this name, and HentAnlegg and the save use the same one, so
// binding, loading and saving must keep sharing it.
const QString kAnleggTabell = QStringLiteral("Anlegg");
const QString kListeTips = QStringLiteral("Klikk for å vise/fjerne liste.");

// A check box with its caption on the left of the box.
QCheckBox* kontraktBoks(QWidget* parent, const QString& name, const QString& text, const QString& column)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    c->setLayoutDirection(Qt::RightToLeft);
    BindControl(c, kAnleggTabell, column);
    return c;
}

// Reads the changed flag kept as a dynamic property on the control. A control that never got the
// property yields an invalid variant, which converts to false, so it counts as unchanged.
bool marked(const QWidget* w) { return w->property(kDataChanged).toBool(); }

}  // namespace

// Qt::Window gives the card a window of its own even when it has a parent, which still owns and
// deletes it.
frmAnlegg::frmAnlegg(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::frmAnlegg.text());
    setWindowTitle(QStringLiteral("Anlegg"));
    useWindowFont(this);
    byggVindu();
    // The list follows deliveries and service material changed in other windows. Passing this as
    // context ends the connection when the card is destroyed, and with m_id 0 there is no site to
    // read for.
    connect(&changeNotice(), &ChangeNotice::changed, this, [this](const QString& tabell) {
        if ((tabell == ChangedTable::Leveranse || tabell == ChangedTable::ServiceMateriell) && m_id != 0)
            oppdaterProdukter();
    });
}

frmAnlegg::~frmAnlegg() = default;

// ---------------------------------------------------------------------------------------------
// Building the card

void frmAnlegg::byggVindu()
{
    // The stored placement may make the card larger, never smaller than its design.
    setMinimumSize(twipsToPixels(11100), twipsToPixels(8760));
    // No control exists yet at this point. Qt holds back the resize event of a hidden window until
    // it is shown, so Form_Resize does not meet unset pointers here.
    resize(minimumSize());
    // Frame1 carries the site's fields and keeps its drawn height. The product and access card
    // lists are children of the card itself, so that Form_Resize can give them the height left
    // below the frame.
    Frame1 = new QWidget(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipRect(0, 0, 11100, 5700));
    // Told when the controls move onto a page that scrolls, whose size they then follow.
    Frame1->installEventFilter(this);

    etikett(Frame1, QStringLiteral("AnleggsNummer:"), twipRect(120, 150, 1400, 240));
    lblLabels14 = new QLabel(Frame1);
    lblLabels14->setObjectName(QStringLiteral("lblLabels_14"));
    lblLabels14->setGeometry(twipRect(1560, 120, 1000, 285));
    lblLabels14->setAlignment(Qt::AlignCenter);
    lblLabels14->setFrameShape(QFrame::Box);
    QFont bold = lblLabels14->font();
    bold.setBold(true);
    lblLabels14->setFont(bold);

    // The contract frame's boxes come first: the card fills its fields in this order, and the
    // exclusive options rely on it.
    byggKontrakt();

    Check9 = new QCheckBox(QStringLiteral("Slettet"), Frame1);
    Check9->setObjectName(QStringLiteral("Check9"));
    Check9->setGeometry(twipRect(2760, 150, 1200, 240));
    BindControl(Check9, kAnleggTabell, QStringLiteral("Slettet"));

    // Makes a line edit bound to a column and files it in txtFields under its index, which the
    // rest of the class uses to reach it. A maxLen of 0 leaves Qt's own length limit in place.
    auto felt = [this](int index, const QString& column, int maxLen, const QRect& r) {
        auto* e = new QLineEdit(Frame1);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        if (maxLen > 0)
            e->setMaxLength(maxLen);
        e->setGeometry(r);
        BindControl(e, kAnleggTabell, column);
        txtFields.insert(index, e);
        return e;
    };
    const int lx = 120, lw = 1400, fx = 1560;
    // Top of field row n in twips: row 0 lies at 450 and row 3 at 450 + 3 * 330 = 1440. Fields are
    // 285 high, which leaves 45 between rows.
    auto rad = [](int n) { return 450 + n * 330; };
    // The calls do not follow the rows on screen. Row 1 holds three fields side by side: index 7
    // at fx, index 1 at fx + 640 and index 10 at fx + 1280. The last ends at fx + 2180, just
    // before Command1 at fx + 2220.
    felt(10, QStringLiteral("KundeKode"), 0, twipRect(fx + 1280, rad(1), 900, 285));
    felt(1, QStringLiteral("InstKode"), 0, twipRect(fx + 640, rad(1), 600, 285));
    felt(11, QStringLiteral("NesteAkkskift"), 0, twipRect(fx, rad(3), 1400, 285));
    felt(7, QStringLiteral("LandKode"), 0, twipRect(fx, rad(1), 600, 285));
    felt(0, QStringLiteral("Betegnelse"), 50, twipRect(fx, rad(0), 2800, 285));
    felt(2, QStringLiteral("NesteBesøk"), 0, twipRect(fx, rad(2), 1400, 285));
    felt(3, QStringLiteral("TilbudService"), 0, twipRect(fx, rad(4), 1400, 285));
    felt(4, QStringLiteral("AlarmKlasse"), 50, twipRect(fx, rad(5), 2800, 285));
    felt(5, QStringLiteral("FGAttest"), 0, twipRect(fx, rad(6), 1400, 285));
    felt(6, QStringLiteral("Dokumentasjon"), 50, twipRect(fx, rad(7), 2800, 285));
    // Shares the number 7 with a text field but not its object name, and it is not part of
    // txtFields, which holds line edits only.
    chkFields7 = new QCheckBox(Frame1);
    chkFields7->setObjectName(QStringLiteral("chkFields_7"));
    chkFields7->setGeometry(twipRect(fx, rad(8) + 20, 300, 240));
    BindControl(chkFields7, kAnleggTabell, QStringLiteral("Referanse"));
    felt(8, QStringLiteral("KostPris"), 0, twipRect(fx, rad(9), 1400, 285));
    txtFields9 = new QPlainTextEdit(Frame1);
    txtFields9->setObjectName(QStringLiteral("txtFields_9"));
    txtFields9->setGeometry(twipRect(5000, 360, 5950, 1800));
    BindControl(txtFields9, kAnleggTabell, QStringLiteral("Merknader"));
    // The [] operator of QMap would insert a null pointer for an index not yet present, so these
    // two calls must come after the fields are made.
    kunSifre(txtFields[3]);
    kunKroner(txtFields[8]);

    // The position in this list is the row number, so the order must match the rows given to the
    // fields above. Entry 8 is the caption of the check box.
    const QStringList ledetekster{QStringLiteral("Betegnelse:"),  QStringLiteral("Kundekode:"),
                                  QStringLiteral("NesteBesøk:"),  QStringLiteral("Neste Akkskift:"),
                                  QStringLiteral("TilbudService:"), QStringLiteral("AlarmKlasse:"),
                                  QStringLiteral("FGAttest:"),    QStringLiteral("Dokumentasjon:"),
                                  QStringLiteral("Referanse:"),   QStringLiteral("KostPris:")};
    for (int i = 0; i < ledetekster.size(); ++i)
        etikett(Frame1, ledetekster[i], twipRect(lx, rad(i) + 30, lw, 240));
    etikett(Frame1, QStringLiteral("Merknader:"), twipRect(5000, 120, 1500, 240));
    etikett(Frame1, QStringLiteral("Overføring:"), twipRect(5000, 2220, 1500, 240));
    Overforing = makeListGrid(Frame1, QStringLiteral("Overføring"));
    Overforing->setGeometry(twipRect(5000, 2460, 5950, 1350));
    Overforing->setToolTip(QStringLiteral("INS for ny, DEL for å slette!"));

    auto knapp = [this](const QString& name, const QRect& r) {
        auto* b = new QPushButton(QStringLiteral("::"), Frame1);
        b->setObjectName(name);
        b->setGeometry(r);
        b->setToolTip(kListeTips);
        // Without focus of its own, the button leaves the cursor in the field being edited when it
        // is clicked, and the Tab key passes it by.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    Command2 = knapp(QStringLiteral("Command2"), twipRect(fx + 2840, rad(0), 300, 285));
    Command1 = knapp(QStringLiteral("Command1"), twipRect(fx + 2220, rad(1), 300, 285));
    VisAListe = knapp(QStringLiteral("VisAListe"), twipRect(fx + 2840, rad(5), 300, 285));
    Command5 = new QToolButton(Frame1);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setIcon(standardIkon(style(), QStyle::SP_FileDialogDetailedView));
    Command5->setToolTip(QStringLiteral("Skriv ut Kodelisten"));
    Command5->setGeometry(twipRect(fx + 2560, rad(1), 300, 285));
    // Stays hidden until Command1_Click shows the code list, since that list is what it prints.
    Command5->setVisible(false);

    // The lists get a size but no position here; Form_Load ties each one to its field through
    // leggOver. They start hidden, and visListe shows and fills them.
    auto liste = [this](const QString& name, const QString& tag, int height) {
        auto* l = new QListWidget(Frame1);
        l->setObjectName(name);
        l->setProperty(kTag, tag);
        l->resize(twipsToPixels(2800), twipsToPixels(height));
        l->setVisible(false);
        return l;
    };
    AlarmKlList = liste(QStringLiteral("AlarmKlList"), QStringLiteral("AKL"), 1600);
    AlarmKlList->setToolTip(QStringLiteral("INS for å lage NY, DEL for å fjerne"));
    BetList = liste(QStringLiteral("BetList"), QStringLiteral("ABL"), 1600);

    QLabel* produkter = etikett(this, QStringLiteral("Leverte Produkter"), twipRect(60, 5730, 2000, 240));
    produkter->setObjectName(QStringLiteral("Label_Produkter"));
    ProduktGrid = makeListGrid(this, QStringLiteral("ProduktGrid"));
    ProduktGrid->setGeometry(twipRect(60, 5970, 10950, 1200));
    ProduktGrid->setToolTip(QStringLiteral("INS for å lage NY, DEL for å slette"));
    // The first two columns have no heading. Stored widths are likewise read and saved only for
    // columns 2 to 10.
    ProduktGrid->setColumnCount(11);
    ProduktGrid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Dato"), QStringLiteral("Antall"),
                                            QStringLiteral("Vare Navn"), QStringLiteral("Vare Nummer"),
                                            QStringLiteral("Versjon"), QStringLiteral("SerieNr"),
                                            QStringLiteral("Merknad"), QStringLiteral("Installatør"),
                                            QStringLiteral("Navn")});
    ProduktGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QLabel* adgangskort = etikett(this, QStringLiteral("Leverte Adgangskort"), twipRect(60, 7230, 2000, 240));
    adgangskort->setObjectName(QStringLiteral("Label_Adgangskort"));
    MSFlexGrid1 = makeListGrid(this, QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setGeometry(twipRect(60, 7470, 10950, 1200));
    MSFlexGrid1->setToolTip(QStringLiteral("Ins for å lage NY, DEL for å slette"));

    // Starts at 5700, where Frame1 ends, so the code list hides the lists of the site but leaves
    // the fields in view.
    KodeFrame = new QGroupBox(QStringLiteral("KundeKoder. (Slettet Kunde merket med Rødt)"), this);
    KodeFrame->setObjectName(QStringLiteral("KodeFrame"));
    KodeFrame->setGeometry(twipRect(60, 5700, 10950, 3000));
    KodeGrid = makeListGrid(KodeFrame, QStringLiteral("KodeGrid"));
    KodeGrid->setGeometry(twipRect(100, 300, 10750, 2600));
    KodeFrame->setVisible(false);
    // The code list, when shown, lies over the lists of the site.
    for (QWidget* under : {static_cast<QWidget*>(produkter), static_cast<QWidget*>(ProduktGrid),
                           static_cast<QWidget*>(adgangskort), static_cast<QWidget*>(MSFlexGrid1)})
        allowOverlap(KodeFrame, under);

    // The site's lists share the card's height by the rows they hold.
    followListRows(this, {ProduktGrid, MSFlexGrid1}, [this] { Form_Resize(); });
    connect(Command2, &QPushButton::clicked, this, [this] { visListe(BetList); });
    connect(VisAListe, &QPushButton::clicked, this, [this] { visListe(AlarmKlList); });
    connect(BetList, &QListWidget::itemDoubleClicked, this, [this] { liste_DblClick(BetList, txtFields[0]); });
    connect(AlarmKlList, &QListWidget::itemDoubleClicked, this,
            [this] { liste_DblClick(AlarmKlList, txtFields[4]); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command5, &QToolButton::clicked, this, [this] { SkrivKodeListe(KodeGrid); });
    connect(KodeGrid, &QTableWidget::cellDoubleClicked, this, [this] { KodeGrid_DblClick(); });
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this] { MSFlexGrid1_DblClick(); });
    connect(Overforing, &QTableWidget::cellDoubleClicked, this, [this] { Overforing_DblClick(); });

    // Called once the controls exist; eventFilter then tells the keys apart by the control they
    // were pressed in.
    seAlleTaster(this);
}

// Makes the contract boxes in the order they are to be filled, and only afterwards places them in
// the order they are seen. In both exclusive pairs the box that wins during filling is made last:
// CFGKontroll after CArligSK and CSupport24T after CSupportDag. Moving a creation line can
// therefore change which option survives.
void frmAnlegg::byggKontrakt()
{
    Frame5 = new QGroupBox(QStringLiteral("Servicekontrakt"), Frame1);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    QFont f = Frame5->font();
    f.setBold(true);
    Frame5->setFont(f);
    Frame5->setGeometry(twipRect(120, 3870, 10830, 1780));

    Check1 = kontraktBoks(Frame5, QStringLiteral("Check1"), QStringLiteral("ASP/Fjernstyring"), QStringLiteral("ASPFjern"));
    Service[3] = kontraktBoks(Frame5, QStringLiteral("Service_3"), QStringLiteral("Inkl. Deler"),
                              QStringLiteral("InklusiveDeler"));
    Service[4] = kontraktBoks(Frame5, QStringLiteral("Service_4"), QStringLiteral("Fri Feilretting"),
                              QStringLiteral("FriFeilretting"));
    Service[2] = kontraktBoks(Frame5, QStringLiteral("Service_2"), QStringLiteral("SW Oppgrad."),
                              QStringLiteral("SWOppgradering"));
    SText1 = new QLineEdit(Frame5);
    SText1->setObjectName(QStringLiteral("SText_1"));
    SText1->setMaxLength(50);
    BindControl(SText1, kAnleggTabell, QStringLiteral("Responstid"));
    Service[0] = kontraktBoks(Frame5, QStringLiteral("Service_0"), QStringLiteral("Inkl. Reise"),
                              QStringLiteral("InklusiveReise"));
    SText0 = new QPlainTextEdit(Frame5);
    SText0->setObjectName(QStringLiteral("SText_0"));
    BindControl(SText0, kAnleggTabell, QStringLiteral("ServiceTekst"));
    Service[1] = kontraktBoks(Frame5, QStringLiteral("Service_1"), QStringLiteral("T. Vakt"),
                              QStringLiteral("TekniskVakt"));
    CArligSK = kontraktBoks(Frame5, QStringLiteral("CÅrligSK"), QStringLiteral("ÅrligSK"), QStringLiteral("ÅrligSK"));
    CFGKontroll = kontraktBoks(Frame5, QStringLiteral("CFGKontroll"), QStringLiteral("FG Kontr."),
                               QStringLiteral("FGKontroll"));
    CSupportDag = kontraktBoks(Frame5, QStringLiteral("CSupportDag"), QStringLiteral("Tlf S. Dag"),
                               QStringLiteral("TelefonSupportDag"));
    CSupport24T = kontraktBoks(Frame5, QStringLiteral("CSupport24T"), QStringLiteral("Tlf S. 24T"),
                               QStringLiteral("TelefonSupport24T"));
    // Placed in the frame's rows, three boxes to a row, the text fields to the right.
    const int w = 1700;
    // Columns are 1800 apart and rows 300. Column 2 in row 1 lands at x = 150 + 3600 = 3750, y =
    // 600, and a box 1700 wide ends at 5450, clear of the text fields that begin at 5700.
    auto sett = [](QWidget* c, int col, int row, int width) {
        c->setGeometry(twipRect(150 + col * 1800, 300 + row * 300, width, 255));
    };
    sett(CArligSK, 0, 0, w);
    sett(CFGKontroll, 1, 0, w);
    sett(Service[1], 2, 0, w);
    sett(CSupportDag, 0, 1, w);
    sett(CSupport24T, 1, 1, w);
    sett(Service[4], 2, 1, w);
    sett(Service[3], 0, 2, w);
    sett(Service[2], 1, 2, w);
    sett(Service[0], 2, 2, w);
    sett(Check1, 0, 3, w);
    etikett(Frame5, QStringLiteral("Responstid:"), twipRect(5700, 330, 1200, 240));
    SText1->setGeometry(twipRect(6950, 300, 3700, 285));
    SText0->setGeometry(twipRect(5700, 660, 4950, 1000));
    // Only the frame's title is bold.
    for (QWidget* c : Frame5->findChildren<QWidget*>()) {
        // Children inherit the bold font of the frame, so each needs its weight set explicitly.
        // The loop reaches only the children that exist by now and must stay after the last one is
        // made.
        QFont plain = c->font();
        plain.setBold(false);
        c->setFont(plain);
    }

    // The two phone support options exclude each other, but both may be off. This handler also
    // acts while the card is being filled: if a record has both set, CSupportDag is ticked first
    // and then cleared here, so the 24T option wins. Clearing a box fires its handler with on
    // false, which does nothing, so the pair cannot loop.
    connect(CSupport24T, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CSupportDag->setChecked(false);
    });
    // While FillingControls is set this direction is held off and a stored 24T choice stands.
    // Otherwise ticking the day option clears the other.
    connect(CSupportDag, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !app().FillingControls)
            CSupport24T->setChecked(false);
    });
    // The same scheme as for phone support: CFGKontroll clears CArligSK even during filling, while
    // the opposite direction waits for a click outside filling.
    connect(CFGKontroll, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CArligSK->setChecked(false);
    });
    connect(CArligSK, &QCheckBox::toggled, this, [this](bool on) {
        if (on && !app().FillingControls)
            CFGKontroll->setChecked(false);
    });
}

// Prepares the built card for use: stored layout first, then the user's rights, headings, column
// widths and the least size the screen allows. No site is read here; that is left to HentAnlegg.
bool frmAnlegg::Form_Load()
{
    GetFormLayout(this);
    greyBehind(hovedvindu(), this);
    // Only input controls and lists are disabled; labels and frames stay as they are and the card
    // remains readable. A disabled list takes no clicks, so its double-click actions are closed as
    // well.
    if (!hasRight(Right::KanEndreAnlegg)) {
        for (QWidget* w : findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                || qobject_cast<QAbstractItemView*>(w))
                w->setEnabled(false);
    }
    // Disabling the frame disables the controls inside it. A user with the right to edit the site
    // but not its contract can thus still change the remaining fields.
    if (!hasRight(Right::KanServiceKontrakt))
        Frame5->setEnabled(false);
    // The lists' headings are known before their first reading, so a column is never narrower
    // than its heading unless the user made it so.
    auto overskrifter = [](QTableWidget* g, const QStringList& h) {
        // The column count must be set first, because Qt gives labels only to columns that exist.
        g->setColumnCount(int(h.size()));
        g->setHorizontalHeaderLabels(h);
    };
    overskrifter(Overforing, {QStringLiteral("ID"), QStringLiteral("OverførtTil"), QStringLiteral("Nummer"),
                              QStringLiteral("Merknad"), QStringLiteral("Produkt")});
    overskrifter(MSFlexGrid1, {QStringLiteral("ID"), QStringLiteral("Type"), QStringLiteral("Produsert"),
                               QStringLiteral("Levert"), QStringLiteral("Ant"), QStringLiteral("Fra"),
                               QStringLiteral("Til"), QStringLiteral("Faktureres"), QStringLiteral("AvtaltPris"),
                               QStringLiteral("Merknad")});
    overskrifter(KodeGrid, {QStringLiteral("slettet"), QStringLiteral("KundeID"), QStringLiteral("Kunde"),
                            QStringLiteral("Anlegg"), QStringLiteral("LandKode"), QStringLiteral("InstKode"),
                            QStringLiteral("KundeKode")});
    // Names and column ranges must match the lagreKolonnebredder calls in closeEvent, or widths
    // would be stored in one place and read from another. The ranges leave out the leading
    // columns, such as column 0 of the alarm and access card lists, where the handlers read the
    // row's ID.
    lesKolonnebredder(ProduktGrid, QStringLiteral("AnleggProd_Flex"), 2, 10);
    lesKolonnebredder(Overforing, QStringLiteral("Overføring_Flex"), 1, 4);
    lesKolonnebredder(MSFlexGrid1, QStringLiteral("AnleggAdg_Flex"), 1, 9);
    lesKolonnebredder(KodeGrid, QStringLiteral("AnleggKodegrid_Flex"), 2, 6);
    for (QTableWidget* list : {ProduktGrid, Overforing, MSFlexGrid1})
        sisteKolonneFyller(list);
    helKolonne(ProduktGrid, 4);
    listerHøyde();
    // The site's lists are filled after the card opens: it then takes the width they need, rather
    // than one list cut for the other.
    breddeForKolonnene(this, {ProduktGrid, MSFlexGrid1});
    // Its frames and lists follow its width: on a screen narrower than drawn for (a 1280 screen at
    // 120 dpi) the card keeps to the screen's width, beside the scroll bar of a page taller than the
    // screen, rather than scroll sideways.
    setMinimumWidth(std::min(minimumWidth(), screenWidthRoom(this)));
    leggOver(AlarmKlList, txtFields[4]);
    leggOver(BetList, txtFields[0], false);
    return true;
}

// The customer window is looked up at each call instead of being kept in a member, so a window
// closed in the meantime leaves no stale pointer. Callers that need its methods go through
// qobject_cast, which passes null on as null.
QWidget* frmAnlegg::hovedvindu() const
{
    return app().windows.find(WindowNames::frmKunde);
}

// ---------------------------------------------------------------------------------------------
// The site

bool frmAnlegg::lagreAnlegg()
{
    // A user who may only look at the card saves nothing, not even what the card's own rules
    // changed while it was filled.
    return m_id == 0 || !hasRight(Right::KanEndreAnlegg) || SaveFormRecordOrStay(this, m_id, kAnleggTabell, true);
}

// Moves the card to another site: save the present one, load the new fields, then fill the three
// lists. The card is left untouched when the save does not go through.
void frmAnlegg::HentAnlegg(int ID)
{
    // Edits that could not be saved keep their site on the card.
    if (!lagreAnlegg())
        return;
    // Set only after the save, which writes the fields to the record in m_id; set earlier, it
    // would put the old site's fields on the new site. It must also come before the list refreshes
    // below, since they read it.
    m_id = ID;
    // A site that cannot be read is shown empty and read-only, with nothing to save, rather than
    // with the fields of the one before.
    const DbError e = LoadFormRecord(this, ID, kAnleggTabell);
    if (e) {
        ClearFormRecord(this, kAnleggTabell);
        // With 0 here lagreAnlegg reports success without writing, change notices are passed over,
        // and closing selects no site in the customer window.
        m_id = 0;
    }
    // Also called after a successful load, with false, so that a card locked by an earlier failure
    // can be edited again.
    SetFormRecordReadOnly(this, kAnleggTabell, bool(e));
    if (e)
        msgBox(RecordLoadFailedText(kAnleggTabell, ID, e), MsgButtons::Ok, MsgIcon::Critical);
    // The number shown is the ID plus 1000, so ID 25 reads 1025. The sum is made in 64 bits, which
    // keeps an ID near the top of the int range from overflowing. It is taken from ID, not m_id,
    // so a failed load still shows which site was asked for.
    lblLabels14->setText(QString::number(qint64(ID) + 1000));
    // Painting is held back while the rows are filled and must be turned on again afterwards, or
    // the list would stay blank.
    ProduktGrid->setUpdatesEnabled(false);
    HentLeveranser(ID, ProduktGrid);
    ProduktGrid->setUpdatesEnabled(true);
    oppdaterAdgangskort();
    oppdaterAlarmOverforinger();
}

// Reads only the product list again, which leaves unsaved edits in the fields alone when another
// window reports a change.
void frmAnlegg::oppdaterProdukter()
{
    HentLeveranser(m_id, ProduktGrid);
}

// Reads the list again and, if velgId is not 0, selects the row with that ID. This is how a batch
// just created ends up selected.
void frmAnlegg::oppdaterAdgangskort(int velgId)
{
    HentAdgangskort(MSFlexGrid1, m_id);
    if (velgId != 0)
        velgRadMedId(MSFlexGrid1, velgId);
}

void frmAnlegg::oppdaterAlarmOverforinger()
{
    HentAlarmOverføringer(Overforing, m_id);
}

// Tells whether a visit date is owed. It asks only when one of the two yearly check boxes is both
// ticked and flagged as changed, so a contract ticked earlier and left alone does not hold up the
// closing of the card.
bool frmAnlegg::nesteBesokMangler() const
{
    const bool gjelder = (marked(CFGKontroll) && CFGKontroll->isChecked()) || (marked(CArligSK) && CArligSK->isChecked());
    if (!gjelder)
        return false;
    const QDateTime neste = ReadRegionalDateTime(txtFields.value(2)->text());
    // Only the dates are compared, so a visit today is accepted whatever the hour. With today at
    // 10 March, 9 March counts as missing and 10 March does not; text that gives no valid date
    // counts as missing too.
    return !neste.isValid() || neste.date() < app().clock->now().date();
}

// The steps run from what can be refused to what cannot: date check, alarm line, save, and only
// then layout, column widths and the return to the customer window. A refusal ignores the event
// and keeps the card open with its edits.
void frmAnlegg::closeEvent(QCloseEvent* event)
{
    // Events are let through further down while the card is closing, so a second close can arrive
    // in the middle of the first. It is accepted at once instead of repeating the save.
    if (m_lukker) {
        event->accept();
        return;
    }
    if (nesteBesokMangler()) {
        msgBox(QStringLiteral("Det er valgt 'ServiceKontrakt', men 'NesteBesøk' ikke satt\r\nRett dette før du avslutter!"));
        event->ignore();
        return;
    }
    // An alarm line open beside the card is closed (and saved) with it.
    if (QWidget* alarm = app().windows.find(WindowNames::frmAlarmOverføring))
        alarm->close();
    if (!lagreAnlegg()) {
        event->ignore();
        return;
    }
    // Must not be set before the save has succeeded. Set earlier, a refused close would make the
    // next one skip the check and the save.
    m_lukker = true;
    SaveFormLayout(this);
    lagreKolonnebredder(ProduktGrid, QStringLiteral("AnleggProd_Flex"), 2, 10);
    lagreKolonnebredder(Overforing, QStringLiteral("Overføring_Flex"), 1, 4);
    lagreKolonnebredder(MSFlexGrid1, QStringLiteral("AnleggAdg_Flex"), 1, 9);
    lagreKolonnebredder(KodeGrid, QStringLiteral("AnleggKodegrid_Flex"), 2, 6);
    app().windows.adopt(WindowNames::frmAnlegg, nullptr);
    // With no customer window open the cast gives null and the card simply closes. Otherwise that
    // window is refreshed, pending events are let through, and the site is selected again if there
    // is one; the window is enabled before it is raised.
    if (auto* k = qobject_cast<frmKunde*>(hovedvindu())) {
        k->oppdaterAnlegg();
        Wait::letEventsRun();
        if (m_id != 0)
            k->velgAnlegg(m_id);
        k->setEnabled(true);
        k->show();
        k->raise();
    }
    event->accept();
}

void frmAnlegg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

namespace {

// The site's lists below the card's fields, in twips: the products' caption row, its height, the room
// between a list and the next caption row and the margin under the lists.
constexpr int kProdukterTopp = 5730;
// The geometry in byggVindu follows the same figures: the products' caption at 5730, its list at
// 5730 + 240 = 5970, and the next caption at 5970 + 1200 + 60 = 7230. Change them together.
constexpr int kTekstrad = 240;
constexpr int kMellomListene = 60;
constexpr int kUnderListene = 100;

}  // namespace

// Pairs each list with its caption for both the height calculation and the layout, so the two work
// on the same set. The captions are found by the object names given in byggVindu; a name changed
// only there would give a null pointer here.
QList<CaptionedList> frmAnlegg::anleggLister() const
{
    return {{ProduktGrid, {findChild<QLabel*>(QStringLiteral("Label_Produkter"))}},
            {MSFlexGrid1, {findChild<QLabel*>(QStringLiteral("Label_Adgangskort"))}}};
}

// Sets the least height of the card from the screen and the lists. Say the drawn height is 584
// pixels. With room for 700 and 620 needed for stacked lists, the result is max(584, 620) = 620.
// With room for 500, stacking does not fit; if side by side needs 520, the result is max(500, 520)
// = 520 and the card scrolls.
void frmAnlegg::listerHøyde()
{
    // Tall enough for the site's lists to show the rows that make them usable: one above the other
    // where the screen has room for that, else side by side; a lower screen scrolls.
    const int over = twipsToPixels(kProdukterTopp + kUnderListene);
    const int stablet = over + stackedListsHeight(anleggLister(), twipsToPixels(kTekstrad), twipsToPixels(kMellomListene));
    const int skjerm = screenHeightRoom(this);
    // Side by side the lists share one caption row, so only the taller of the two adds to the
    // height.
    const int sideOmSide = over + twipsToPixels(kTekstrad) + std::max(listHeightFor(ProduktGrid, 5), listHeightFor(MSFlexGrid1, 5));
    // The drawn height yields to a lower screen down to what the lists need: the lists then scroll
    // their own rows, rather than the card scroll a strip of them out of view.
    setMinimumHeight(std::max({std::min(twipsToPixels(8760), skjerm), stablet <= skjerm ? stablet : sideOmSide}));
}

// Lays out the card again for the room at hand. It is reached from the card's own resize, from
// that of a scrolling page through eventFilter, and from followListRows when the lists' rows call
// for it. Sizes come from controlRoom and not from the window, as the controls may stand on such a
// page.
void frmAnlegg::Form_Resize()
{
    const QSize rom = controlRoom(this);
    const int inner = pixelsToTwips(rom.width());
    // The lower bound keeps the width positive when the window is narrower than the frame's left
    // edge would allow.
    const int f1 = qMax(inner - pixelsToTwips(Frame1->x()), 1000);
    Frame1->resize(twipsToPixels(f1), Frame1->height());
    KodeFrame->resize(twipsToPixels(qMax(inner - pixelsToTwips(KodeFrame->x()), 1000)), KodeFrame->height());
    KodeGrid->resize(KodeFrame->width() - twipsToPixels(200), KodeGrid->height());
    // The height under the fields goes to the site's two lists by the rows they hold (core/ScreenFit.h).
    const int ekstra = qMax(0, rom.height() - twipsToPixels(8760));
    const int topp = twipsToPixels(kProdukterTopp);
    layOutListsByRows(anleggLister(),
                      QRect(ProduktGrid->x(), topp, twipsToPixels(qMax(inner - 100, 500)),
                            rom.height() - topp - twipsToPixels(kUnderListene)),
                      twipsToPixels(kTekstrad), twipsToPixels(kMellomListene));
    // The frame is drawn from 5700 to 8700 on a card 8760 high, so adding the extra height keeps
    // the margin of 60 below it. The grid grows by the same amount and stays 400 shorter than the
    // frame, for the title above and the edge below. As ekstra is never negative, neither shrinks
    // below its drawn height.
    KodeFrame->resize(KodeFrame->width(), twipsToPixels(3000) + ekstra);
    KodeGrid->resize(KodeGrid->width(), twipsToPixels(2600) + ekstra);
    // Measured from the width Frame1 was given above, so the frame has to be resized first. The
    // same goes for the alarm list and the contract frame below.
    txtFields9->resize(qMax(Frame1->width() - txtFields9->x() - twipsToPixels(200), twipsToPixels(500)),
                       txtFields9->height());
    Overforing->resize(qMax(Frame1->width() - Overforing->x() - twipsToPixels(200), twipsToPixels(500)),
                       Overforing->height());
    Frame5->resize(qMax(Frame1->width() - Frame5->x() - twipsToPixels(150), twipsToPixels(1000)), Frame5->height());
}

// ---------------------------------------------------------------------------------------------
// Value lists

void frmAnlegg::visListe(QListWidget* list)
{
    // The button works as a switch: a second click closes the list without touching the field.
    if (list->isVisible()) {
        list->hide();
        return;
    }
    list->raise();
    list->show();
    // Read at each showing, so the list does not depend on what it held when it was last open.
    HentVerdiliste(list);
    // The list needs the focus for INS and DEL to reach it and be passed to liste_KeyUp.
    list->setFocus();
}

// Puts the chosen text in the field and closes the list. With no current item, as in an empty
// list, the field keeps its text and the list still closes.
void frmAnlegg::liste_DblClick(QListWidget* list, QLineEdit* field)
{
    if (QListWidgetItem* it = list->currentItem())
        field->setText(it->text());
    list->hide();
}

// Changing the value list has a right of its own, apart from the right to edit the site that uses
// the values.
void frmAnlegg::liste_KeyUp(QListWidget* list, int key)
{
    if (!hasRight(Right::KanEndreVerdiliste)) {
        msgBox(QStringLiteral("Du har ikke rettighet til å endre Verdiliste"));
        return;
    }
    if (key == Qt::Key_Insert)
        NyVerdi(list);
    else if (key == Qt::Key_Delete)
        SlettVerdi(list);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool frmAnlegg::eventFilter(QObject* watched, QEvent* event)
{
    // On a screen lower than the card its controls stand on a page that scrolls (core/ScreenFit.h),
    // sized after the window itself: a size restored before the card shows reaches the page only
    // after the card's own resize, and the controls follow the page's.
    if (watched == Frame1 && event->type() == QEvent::ParentChange) {
        // Watches the new parent so that its size changes are seen. The card itself is left out
        // because resizeEvent already covers it. Installing the filter again on the same page does
        // no harm, as Qt keeps a single entry for each filter object.
        if (QWidget* side = Frame1->parentWidget(); side && side != this)
            side->installEventFilter(this);
        return QWidget::eventFilter(watched, event);
    }
    // Applies only while Frame1 stands on a scrolling page. When its parent is the card, events go
    // on to the tests below.
    if (watched != this && watched == Frame1->parentWidget()) {
        if (event->type() == QEvent::Resize)
            Form_Resize();
        return QWidget::eventFilter(watched, event);
    }
    // In Qt the viewport of a header receives the mouse press, not the header itself, so that is
    // the object to compare with. The event is passed on afterwards and the header still gets it.
    if (event->type() == QEvent::MouseButtonPress && watched == KodeGrid->horizontalHeader()->viewport()) {
        KodeGrid_MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        return QWidget::eventFilter(watched, event);
    }
    // The result steers the rest: below 0 the event is used up, 0 means no key for the lists, and
    // a value above 0 is a key for the list it was pressed in.
    const int key = vinduTast(this, event);
    if (key < 0)
        return true;
    if (key == 0)
        return QWidget::eventFilter(watched, event);
    if (watched == ProduktGrid)
        ProduktGrid_KeyUp(key);
    else if (watched == MSFlexGrid1)
        MSFlexGrid1_KeyUp(key);
    else if (watched == Overforing)
        Overforing_KeyUp(key);
    else if (watched == AlarmKlList)
        liste_KeyUp(AlarmKlList, key);
    else if (watched == BetList)
        liste_KeyUp(BetList, key);
    // The event goes on to the control even after a handler has run.
    return false;
}

// ---------------------------------------------------------------------------------------------
// The site-code list

void frmAnlegg::Command1_Click()
{
    if (KodeFrame->isVisible()) {
        KodeFrame->hide();
        Command5->hide();
        return;
    }
    // The print button comes and goes with the code list, which is read again each time it is
    // opened.
    Command5->show();
    fyllKodeListe(KodeGrid);
    KodeFrame->raise();
    KodeFrame->show();
}

// Sorts the code list on the column pressed. The direction turns with each sort, whichever column
// is pressed: if one press sorts column 2 descending, the next sorts ascending, even when it is on
// column 4.
void frmAnlegg::KodeGrid_MouseDown(const QPoint& pos)
{
    // A press right of the last column keeps the column sorted last.
    const int col = KodeGrid->horizontalHeader()->logicalIndexAt(pos.x());
    if (col >= 0) {
        m_kodeKolonne = col;
        app().FillingControls = true;
        if (KodeGrid->currentRow() >= 0)
            KodeGrid->setCurrentCell(KodeGrid->currentRow(), col);
        app().FillingControls = false;
    }
    const int sortCol = m_kodeKolonne;
    // A negative column means none has been chosen yet. A press beside the columns then does
    // nothing, and the direction is not turned either.
    if (sortCol < 0)
        return;
    const Qt::SortOrder order = m_sortering == 0 ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortering = m_sortering == 0 ? 1 : 0;
    // Numbers sort as numbers, other texts as text.
    QList<QList<QTableWidgetItem*>> rows;
    // takeItem hands the cells over from the table to this code, so each must go back through
    // setItem below or it would leak. Moving the items instead of copying their text keeps the
    // formatting of each cell. Empty cells come out as null, which the comparison reads as empty
    // text.
    for (int r = 0; r < KodeGrid->rowCount(); ++r) {
        QList<QTableWidgetItem*> row;
        for (int c = 0; c < KodeGrid->columnCount(); ++c)
            row << KodeGrid->takeItem(r, c);
        rows << row;
    }
    // The stable sort keeps rows with equal cells in their present order, so sorting on one column
    // and then another leaves the first order inside each group. Descending uses its own
    // greater-than test, because negating less-than would call equal cells ordered both ways. As
    // numbers 9 comes before 10; as text it would come after.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const QString x = a[sortCol] ? a[sortCol]->text() : QString();
        const QString y = b[sortCol] ? b[sortCol]->text() : QString();
        bool nx = false, ny = false;
        const double dx = x.toDouble(&nx), dy = y.toDouble(&ny);
        const bool less = nx && ny ? dx < dy : QString::localeAwareCompare(x, y) < 0;
        const bool greater = nx && ny ? dx > dy : QString::localeAwareCompare(x, y) > 0;
        return order == Qt::AscendingOrder ? less : greater;
    });
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            KodeGrid->setItem(r, c, rows[r][c]);
}

// Goes from a code to the customer who has it. The site is saved before the customer window
// changes customer, and a failed save leaves both as they are. Column 1 holds KundeID, as the
// headings in Form_Load show.
void frmAnlegg::KodeGrid_DblClick()
{
    const int row = gjeldendeRad(KodeGrid);
    if (row < 0)
        return;
    if (!lagreAnlegg())
        return;
    if (auto* k = qobject_cast<frmKunde*>(hovedvindu()))
        k->HentKunde(celle(KodeGrid, row, 1).toInt());
    close();
}

// ---------------------------------------------------------------------------------------------
// The equipment grids

void frmAnlegg::ProduktGrid_KeyUp(int key)
{
    if (key == Qt::Key_Insert) {
        if (!requireRight(Right::KanSeLeveranse))
            return;
        // No row is made here; the delivery window gets the site through its properties, set
        // before Hentleverte is called. A delivery reported through changeNotice brings the
        // product list up to date.
        if (auto* w = qobject_cast<FrmLeveranse*>(app().windows.open(WindowNames::FrmLeveranse, QStringLiteral("Anlegg")))) {
            w->setProperty("Tag", QStringLiteral("Anlegg"));
            w->setProperty("lblAnleggID", m_id);
            w->Hentleverte();
        }
        return;
    }
    // The key is tested first, so the deletion is tried only for DEL. When it reports false, the
    // customer window is not read again.
    if (key != Qt::Key_Delete || !SlettLevertProdukt(ProduktGrid, gjeldendeRad(ProduktGrid), QStringLiteral("FrmAnlegg")))
        return;
    if (auto* k = qobject_cast<frmKunde*>(hovedvindu()))
        k->HentProdukterOgService();
}

void frmAnlegg::MSFlexGrid1_DblClick()
{
    if (MSFlexGrid1->rowCount() == 0 || !requireRight(Right::KanSeAdgangskort))
        return;
    const int row = gjeldendeRad(MSFlexGrid1);
    // When the list has rows but none is current, 0 is passed in place of an ID.
    apneAdgangskort(row < 0 ? 0 : celle(MSFlexGrid1, row, 0).toInt());
}

// If the window cannot be had as a frmAdgangsKort, the cast gives null and nothing is opened on
// the batch.
void frmAnlegg::apneAdgangskort(int id)
{
    if (auto* w = qobject_cast<frmAdgangsKort*>(app().windows.open(WindowNames::frmAdgangsKort)))
        w->visBatch(id);
}

// INS writes a new batch to the database at once and then opens it, so the row exists before the
// user has filled in anything. DEL removes the current row by its ID. Both need the right to
// change access cards and a yes to the question.
void frmAnlegg::MSFlexGrid1_KeyUp(int key)
{
    if (key == Qt::Key_Insert) {
        if (!hasRight(Right::KanEndreAdgangskort)) {
            msgBox(QStringLiteral("Du har ikke rettighet til å lage nye Adgangskort!"));
            return;
        }
        if (msgBox(QStringLiteral("Ønsker du å lage ny Adgangskort leveranse? "), MsgButtons::YesNo, MsgIcon::Question,
                   MsgResult::No)
            != MsgResult::Yes)
            return;
        // The row starts with only its site, time and user. The time comes from the database
        // server's getdate(), not from the application's clock.
        const int id = InsertAndGetId(
            QStringLiteral("insert into AdgangsKort (AnleggsID, Opprettet, Opprettet_AV) values (?, getdate(), ?)"),
            {m_id, app().login.AktivBrukerNavn}, QStringLiteral("AdgangsKort"));
        // A negative result is turned into 0, which oppdaterAdgangskort takes as no row to select.
        oppdaterAdgangskort(qMax(id, 0));
        apneAdgangskort(qMax(id, 0));
        return;
    }
    if (key != Qt::Key_Delete)
        return;
    const int row = gjeldendeRad(MSFlexGrid1);
    if (row < 0)
        return;
    if (!hasRight(Right::KanEndreAdgangskort)) {
        msgBox(QStringLiteral("Du har ikke rettighet til å slette Adgangskort!"));
        return;
    }
    if (msgBox(QStringLiteral("Ønsker du å slette denne leveranse adgangskort?"), MsgButtons::YesNo, MsgIcon::Question,
               MsgResult::No)
        != MsgResult::Yes)
        return;
    ExecuteSql(QStringLiteral("delete from AdgangsKort where ID = ?"), {celle(MSFlexGrid1, row, 0).toInt()},
               QStringLiteral("FrmAnlegg"), QStringLiteral("MSFlexGrid1_KeyUp"));
    // Reading the list again, instead of removing the row from the grid, keeps it in step with the
    // table even if the deletion did not go through.
    oppdaterAdgangskort();
}

// Opens an existing line; the empty mode tells it apart from "NY", which Overforing_KeyUp uses for
// a new one.
void frmAnlegg::Overforing_DblClick()
{
    if (Overforing->rowCount() == 0 || !requireRight(Right::KanSeAlarmoverfoering))
        return;
    const int row = gjeldendeRad(Overforing);
    apneAlarm(QString(), row < 0 ? 0 : celle(Overforing, row, 0).toInt());
}

// Common way in for new and existing lines. The mode goes both to the opening of the window and to
// Start, which also gets the site so that a new line can belong to it.
void frmAnlegg::apneAlarm(const QString& mode, int linjeId)
{
    if (auto* w = qobject_cast<frmAlarmOverforing*>(app().windows.open(WindowNames::frmAlarmOverføring, mode)))
        w->Start(mode, linjeId, m_id);
}

// INS checks the right, asks, closes a line already open and then starts a new one with ID 0,
// since the line has none yet. DEL checks the right, asks, deletes by the ID in column 0 and reads
// the list again.
void frmAnlegg::Overforing_KeyUp(int key)
{
    if (key == Qt::Key_Insert) {
        if (!hasRight(Right::KanEndreAlarmoverfoering)) {
            msgBox(QStringLiteral("Du har ikke rettighet til å lage ny Alarmoverføring!"));
            return;
        }
        if (msgBox(QStringLiteral("Ønsker du å lage ny Alarmoverføring?"), MsgButtons::YesNo, MsgIcon::Question,
                   MsgResult::No)
            != MsgResult::Yes)
            return;
        // A line open for editing is closed (and saved) first: the new line needs the window modal.
        if (QWidget* open = app().windows.find(WindowNames::frmAlarmOverføring)) {
            // close() returns false when the window refuses, for instance because its line could
            // not be saved. The new line is then dropped and the open one stays.
            if (!open->close())
                return;
        }
        apneAlarm(QStringLiteral("NY"), 0);
        return;
    }
    if (key != Qt::Key_Delete || Overforing->rowCount() == 0)
        return;
    if (!hasRight(Right::KanEndreAlarmoverfoering)) {
        msgBox(QStringLiteral("Du har ikke rettighet til å slette ny Alarmoverføring!"));
        return;
    }
    if (msgBox(QStringLiteral("Ønsker du å slette denne Alarmoverføring?"), MsgButtons::YesNo, MsgIcon::Question,
               MsgResult::No)
        != MsgResult::Yes)
        return;
    const int row = qMax(gjeldendeRad(Overforing), 0);
    Overforing->setCurrentCell(row, 0);
    ExecuteSql(QStringLiteral("delete from AlarmOverføring where ID = ?"), {celle(Overforing, row, 0).toInt()},
               QStringLiteral("FrmAnlegg"), QStringLiteral("Overføring_KeyUp"));
    oppdaterAlarmOverforinger();
}

}  // namespace vyra
