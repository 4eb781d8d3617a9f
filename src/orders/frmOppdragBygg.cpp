// Building the window: the order tab with its frames, the invoicing tab and the approval marks.
#include "orders/frmOppdrag.h"

#include "core/ColumnWidths.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Controls.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "orders/MateriellGrid.h"
#include "orders/frmOppdragIntern.h"
#include "people/PersonLists.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace vyra {

using namespace detail;

// Builds the calendar on the first call and hands back the same one afterwards, so its signals are
// connected once and a pick is not reported twice. The form owns it as its Qt parent. Until the
// first call the member kalender is null, so code that only wants to know whether the calendar is
// open must test the pointer instead of calling this.
QCalendarWidget* frmOppdrag::kalenderen()
{
    if (kalender)
        return kalender;
    kalender = new QCalendarWidget(this);
    // The popup flag lifts the calendar out of the form into a window of its own that closes when
    // the user presses outside it. Without it the calendar would lie as an ordinary child inside
    // the form, cut off at its edges.
    kalender->setWindowFlags(Qt::Popup);
    kalender->setObjectName(QStringLiteral("DTPicker1_kalender"));
    kalender->setGridVisible(true);
    // A day is picked by a click, or by Return once the arrow keys have moved to it; once.
    const auto velg = [this](const QDate& d) {
        // A double click gives both clicked and activated. The first signal hides the calendar and
        // the second finds it hidden and stops here, so DTPicker1_CloseUp runs once. Hiding comes
        // before the call so that a signal arriving while the date is being handled is stopped as
        // well.
        if (!kalender->isVisible())
            return;
        kalender->hide();
        DTPicker1_CloseUp(d);
    };
    connect(kalender, &QCalendarWidget::clicked, this, velg);
    connect(kalender, &QCalendarWidget::activated, this, velg);
    return kalender;
}

// Creates every frame before anything walks through them: the font loop below reads all five frame
// pointers, and they are null until the three builders have run. byggOppdragFrame sets Frame1 and
// Frame5, byggFakturaside Frame2 and Frame4, byggGodkjenning Frame3.
void frmOppdrag::byggVindu()
{
    // As tall as its frames need: on a 1366x768 laptop the whole window stands within the screen.
    setFixedSize(twipRect(0, 0, 11640, 8460).size());

    Tab1 = new QTabWidget(this);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->setGeometry(twipRect(60, 60, 11520, 7020));
    // Both pages are made without a parent; addTab gives them to the tab widget, which then owns
    // them and sizes them with itself. The frames on them stand at fixed places with no layout, so
    // they do not follow a change of width by themselves.
    auto* side0 = new QWidget;
    auto* side1 = new QWidget;
    Tab1->addTab(side0, QStringLiteral("Oppdraget"));
    Tab1->addTab(side1, QStringLiteral("Fakturering"));
    byggOppdragFrame(side0);
    byggFakturaside(side1);
    byggGodkjenning();

    // Stands just right of Frame3, which ends at 60 + 9300 = 9360 twips against this button's left
    // edge at 9480. When gjørPlassForLinjene widens Frame3 it must move the button by the same
    // amount, or the two would overlap.
    CmdSkrivArbeid = knapp(this, QString(), twipRect(9480, 7320, 900, 720), QStringLiteral("CmdSkrivArbeid"));
    CmdSkrivArbeid->setIcon(standardIkon(style(), QStyle::SP_FileDialogDetailedView));
    CmdSkrivArbeid->setToolTip(QStringLiteral("Start Valgt Utskrift"));
    connect(CmdSkrivArbeid, &QPushButton::clicked, this, &frmOppdrag::CmdSkrivArbeid_Click);

    // Only the frames' titles and the order number are bold.
    for (QGroupBox* g : {Frame1, Frame2, Frame3, Frame4, Frame5})
        for (QWidget* c : g->findChildren<QWidget*>())
            if (!qobject_cast<QGroupBox*>(c))
                vanligSkrift(c);
    // Has to come after the loop above: this label is a child of Frame1, so the loop resets its
    // font along with the others and would undo the bold if it ran later.
    QFont fet = Label5[2]->font();
    fet.setBold(true);
    Label5[2]->setFont(fet);

    Timer1 = new QTimer(this);
    // Only the interval, 15 seconds, is set here. The timer stays idle until something calls
    // start().
    Timer1->setInterval(15000);
    connect(Timer1, &QTimer::timeout, this, &frmOppdrag::Timer1_Timer);
}

// Places the order tab's controls at fixed positions inside Frame1 and ties most of them to a
// column. The controls directly on Frame1 bind to kOppdrag, while those in the contract frame bind
// to kAnlegg, so the two groups belong to different records although they share a tab. Controls
// left unbound here are shown or used for searching and depend on code to fill them.
void frmOppdrag::byggOppdragFrame(QWidget* side)
{
    Frame1 = ramme(side, QString(), twipRect(60, 60, 11340, 6480), QStringLiteral("Frame1"));
    QWidget* f = Frame1;
    // Column names contain Norwegian letters, so they are read as UTF-8; read as Latin-1, a name
    // such as "Utføres" would no longer match its column.
    auto bind = [](QWidget* w, const char* column) { BindControl(w, kOppdrag, QString::fromUtf8(column)); };
    // The caption sits 30 twips below the row's top to line up with the text in the taller field:
    // for the row at 1740 the label covers 1770 to 2010 and the field 1740 to 2025.
    auto rad = [&](int index, const QString& text, int top) {
        lblLabels[index] = etikett(f, text, twipRect(120, top + 30, 1620, 240), QStringLiteral("lblLabels_%1").arg(index));
    };
    // Fills the slot in txtFields and also returns the field, because the slot is a plain QWidget
    // pointer and callers need the QLineEdit type to reach its own methods. A maxLen of 0 leaves
    // Qt's default limit in place.
    auto linje = [&](int index, const char* column, const QRect& r, int maxLen = 0) {
        auto* e = new QLineEdit(f);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        e->setGeometry(r);
        if (maxLen)
            e->setMaxLength(maxLen);
        bind(e, column);
        txtFields[index] = e;
        return e;
    };
    auto flerlinje = [&](QWidget*& slot, const QString& name, const char* column, const QRect& r) {
        auto* e = new QPlainTextEdit(f);
        e->setObjectName(name);
        e->setGeometry(r);
        bind(e, column);
        slot = e;
        return e;
    };

    Label3[9] = etikett(f, QStringLiteral("Oppdrag Nr:"), twipRect(120, 150, 1620, 240), QStringLiteral("Label3_9"));
    Label5[2] = verdi(f, twipRect(1800, 120, 1000, 285), QStringLiteral("Label5_2"));
    bind(Label5[2], "id");
    Label3[11] = etikett(f, QString(), twipRect(2900, 150, 1900, 240), QStringLiteral("Label3_11"));
    Label5[5] = verdi(f, twipRect(4850, 120, 1000, 285), QStringLiteral("Label5_5"));
    bind(Label5[5], "Orgoppdrag");
    Command1 = knapp(f, QStringLiteral("Vis Kunde"), twipRect(9600, 90, 1500, 345), QStringLiteral("Command1"));
    Command1->setVisible(false);
    Command1->setEnabled(false);
    connect(Command1, &QPushButton::clicked, this, &frmOppdrag::Command1_Click);

    const char* anlCaptions[] = {"Anl. Navn", "Anl. Adresse", "Anl. Postnr"};
    // The label indexes do not run in order, so each row looks its own up. For i = 2 the caption
    // "Anl. Postnr" goes to Label3[10] at 510 + 2 * 300 = 1110, beside Label5[3] at 1080.
    const int anlLabel[] = {4, 5, 10};
    for (int i = 0; i < 3; ++i)
        Label3[anlLabel[i]] = etikett(f, QString::fromUtf8(anlCaptions[i]), twipRect(120, 510 + i * 300, 1620, 240),
                                      QStringLiteral("Label3_%1").arg(anlLabel[i]));
    // Unlike Label5[2] and Label5[5], these four are given no column here, so binding the order
    // does not fill them.
    Label5[0] = verdi(f, twipRect(1800, 480, 4660, 270), QStringLiteral("Label5_0"));
    Label5[1] = verdi(f, twipRect(1800, 780, 4660, 270), QStringLiteral("Label5_1"));
    Label5[3] = verdi(f, twipRect(1800, 1080, 700, 270), QStringLiteral("Label5_3"));
    Label5[4] = verdi(f, twipRect(2560, 1080, 3900, 270), QStringLiteral("Label5_4"));

    Label3[3] = etikett(f, QStringLiteral("KontaktPerson"), twipRect(120, 1410, 1620, 240), QStringLiteral("Label3_3"));
    // Text1 is shared by two builders: indexes 3 and 4 are bound fields on this tab, while 0 to 2
    // are made unbound in byggFakturaside. A loop over the whole array would mix the order's
    // contact with the invoice receiver.
    Text1[3] = new QLineEdit(f);
    Text1[3]->setObjectName(QStringLiteral("Text1_3"));
    Text1[3]->setGeometry(twipRect(1800, 1380, 2300, 285));
    Text1[3]->setMaxLength(30);
    bind(Text1[3], "Fatt");
    Label3[6] = etikett(f, QStringLiteral("Tlf:"), twipRect(4200, 1410, 500, 240), QStringLiteral("Label3_6"));
    Text1[4] = new QLineEdit(f);
    Text1[4]->setObjectName(QStringLiteral("Text1_4"));
    Text1[4]->setGeometry(twipRect(4750, 1380, 1710, 285));
    Text1[4]->setMaxLength(30);
    bind(Text1[4], "Fatttlf");

    const QString listTip = QStringLiteral("INS for å lage NY, DEL for å fjerne");
    rad(0, QStringLiteral("OppdragsType:"), 1740);
    linje(6, "OppdragsType", twipRect(1800, 1740, 4300, 285));
    // Stops typing only; code can still set the text, which is how a type picked from the list can
    // get in. The cast holds because linje has just put a QLineEdit in this slot.
    static_cast<QLineEdit*>(txtFields[6])->setReadOnly(true);
    VelgTyper = knapp(f, QStringLiteral("::"), twipRect(6130, 1740, 330, 285), QStringLiteral("VelgTyper"));
    VelgTyper->setToolTip(listTip);
    TypeList = new QListWidget(f);
    TypeList->setObjectName(QStringLiteral("TypeList"));
    TypeList->setToolTip(listTip);
    TypeList->setVisible(false);
    // The list gets a size but no position, and controls created later on the frame stack above
    // it. Code that shows it must therefore move it into place, in Frame1's coordinates, and raise
    // it. The same goes for BeskrList and PersonList.
    TypeList->resize(twipsToPixels(4300), twipsToPixels(1230));

    rad(6, QStringLiteral("Beskrivelse:"), 2100);
    flerlinje(txtFields[0], QStringLiteral("txtFields_0"), "OppdragBeskrivelse", twipRect(1800, 2100, 4300, 900));
    VelgBeskrivelser = knapp(f, QStringLiteral("::"), twipRect(6130, 2100, 330, 285), QStringLiteral("VelgBeskrivelser"));
    VelgBeskrivelser->setToolTip(listTip);
    BeskrList = new QListWidget(f);
    BeskrList->setObjectName(QStringLiteral("BeskrList"));
    BeskrList->setProperty(kTag, QStringLiteral("Obe"));
    BeskrList->setToolTip(listTip);
    BeskrList->setVisible(false);
    BeskrList->resize(twipsToPixels(4300), twipsToPixels(1425));

    rad(11, QStringLiteral("Registrert"), 3090);
    Label1[3] = verdi(f, twipRect(1800, 3090, 1900, 270), QStringLiteral("Label1_3"));
    bind(Label1[3], "OppRettet");
    Label1[0] = verdi(f, twipRect(3760, 3090, 2700, 270), QStringLiteral("Label1_0"));
    bind(Label1[0], "OppRettet_AV");

    rad(3, QStringLiteral("Utføres Fra - Til"), 3420);
    // One label names both days: each field is named on its own where the window tells of it.
    linje(3, "Utføres", twipRect(1800, 3420, 1500, 285))->setAccessibleName(QStringLiteral("Utføres Fra"));
    linje(2, "Utførestil", twipRect(3360, 3420, 1500, 285))->setAccessibleName(QStringLiteral("Utføres til"));
    rad(9, QStringLiteral("Tidsrom:"), 3780);
    linje(1, "Tidsrom", twipRect(1800, 3780, 2000, 285), 20);

    rad(2, QStringLiteral("Tekniker"), 4140);
    // Shows the technician's name only and is bound to no column. The bound value is the id in the
    // hidden Label2[1], so a change of technician has to go there; changing this text alone leaves
    // the order's technician as he was.
    Label1[1] = verdi(f, twipRect(1800, 4140, 4300, 285), QStringLiteral("Label1_1"));
    VisPListe1 = knapp(f, QStringLiteral("::"), twipRect(6130, 4140, 330, 285), QStringLiteral("VisPListe_1"));
    VisPListe1->setToolTip(listTip);
    PersonList = new QListWidget(f);
    PersonList->setObjectName(QStringLiteral("PersonList"));
    PersonList->setToolTip(listTip);
    PersonList->setVisible(false);
    PersonList->resize(twipsToPixels(4300), twipsToPixels(1425));
    Label2[1] = skjult(f, QStringLiteral("Label2_1"));
    Label2[1]->setAccessibleName(QStringLiteral("Tekniker"));
    bind(Label2[1], "AvtaltTeknikerID");
    Label2[2] = skjult(f, QStringLiteral("Label2_2"));
    bind(Label2[2], "UtførtTeknikerID");

    rad(4, QStringLiteral("Utført:"), 4500);
    linje(4, "Utført", twipRect(1800, 4500, 1500, 285));
    DTPicker1 = new QToolButton(f);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setArrowType(Qt::DownArrow);
    DTPicker1->setGeometry(twipRect(3330, 4500, 330, 285));
    // The calendar is built when it first drops down: building it costs more than the rest of the frame.
    connect(DTPicker1, &QToolButton::clicked, this, &frmOppdrag::DTPicker1_DropDown);

    rad(7, QStringLiteral("Merknad:"), 4860);
    flerlinje(txtFields[7], QStringLiteral("txtFields_7"), "Merknad", twipRect(1800, 4860, 4660, 780));
    lblLabels[8] = etikett(f, QStringLiteral("Teknikers Kommentar:"), twipRect(120, 5730, 1620, 480),
                           QStringLiteral("lblLabels_8"));
    lblLabels[8]->setWordWrap(true);
    lblLabels[8]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // flerlinje fills a QWidget pointer, which cannot refer to the member Text2 of type
    // QPlainTextEdit, so a local takes the result and is cast back below.
    QWidget* text2 = nullptr;
    flerlinje(text2, QStringLiteral("Text2"), "TeknikerKommentar", twipRect(1800, 5730, 4660, 660));
    Text2 = static_cast<QPlainTextEdit*>(text2);

    // Right column: free texts, sales person, contract options and the status marks.
    const struct {
        int label;
        const char* caption;
        int field;
        const char* column;
        int top;
    } høyre[] = {{1, "Prosjekt Num:", 5, "Prosjektnummer", 480},
                 {5, "Salgs Ordre:", 8, "Salgsordre", 840},
                 {10, "Saksbehandler:", 9, "Saksbehandler", 1200}};
    // Label and field numbers are independent of each other: the row at 840 puts its caption in
    // lblLabels[5] and its input in txtFields[8]. Each of the three fields takes at most 30
    // characters.
    for (const auto& h : høyre) {
        lblLabels[h.label] = etikett(f, QString::fromUtf8(h.caption), twipRect(6700, h.top + 30, 1400, 240),
                                     QStringLiteral("lblLabels_%1").arg(h.label));
        linje(h.field, h.column, twipRect(8150, h.top, 3000, 285), 30);
    }
    lblLabels[15] = etikett(f, QStringLiteral("Selger:"), twipRect(6700, 1590, 1400, 240), QStringLiteral("lblLabels_15"));
    // A search field with no column of its own. The order's sales person is held by the two bound
    // labels beside it, so typing here changes nothing in the order until a choice is written to
    // them.
    Selger = new QLineEdit(f);
    Selger->setObjectName(QStringLiteral("Selger"));
    Selger->setGeometry(twipRect(8150, 1560, 800, 285));
    Selger->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(255, 224, 192); }"));
    LblSelger = verdi(f, twipRect(9000, 1560, 700, 285), QStringLiteral("LblSelger"));
    bind(LblSelger, "Selger");
    lblSelgerNavn = verdi(f, twipRect(9750, 1560, 1400, 285), QStringLiteral("lblSelgerNavn"));
    bind(lblSelgerNavn, "SelgerNavn");
    for (QLabel* l : {LblSelger, lblSelgerNavn}) {
        // A label does not paint its own background unless told to, so without this the palette
        // colour set below would not show.
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
        l->setPalette(p);
    }
    lblLabels[12] = etikett(f, QStringLiteral("SalgsAnsvarlig:"), twipRect(6700, 1950, 1400, 240), QStringLiteral("lblLabels_12"));
    lblLabels[12]->setVisible(false);
    lblSalgsAnsvarlig = skjult(f, QStringLiteral("lblSalgsAnsvarlig"));
    bind(lblSalgsAnsvarlig, "SalgsAnsvarlig");

    Frame5 = ramme(f, QStringLiteral("Servicekontrakt"), twipRect(6700, 1980, 4450, 2640), QStringLiteral("Frame5"));
    // Disabling the frame disables everything inside it, whatever each control's own state, so the
    // contract options can be read but not changed until code opens the frame.
    Frame5->setEnabled(false);
    const struct {
        const char* name;
        const char* caption;
        const char* column;
    } kontrakt[] = {{"CÅrligSK", "ÅrligSK", "ÅrligSK"},
                    {"CFGKontroll", "FG Kontr.", "FGKontroll"},
                    {"Service_1", "T. Vakt", "TekniskVakt"},
                    {"CSupportDag", "Tlf S. Dag", "telefonsupportDag"},
                    {"CSupport24T", "Tlf S. 24T", "Telefonsupport24T"},
                    {"Service_4", "Fri Feilretting", "FriFeilRetting"},
                    {"Service_3", "Inkl. Deler", "InklusiveDeler"},
                    {"Service_2", "SW Oppgrad.", "SWOppgradering"},
                    {"Service_0", "Inkl. Reise", "InklusiveReise"},
                    {"Check1", "ASP/Fjernstyring", "ASPFjern"}};
    // Fills two columns row by row: i = 5 ("Fri Feilretting") gives x = 120 + 2160 = 2280 and y =
    // 270 + 2 * 270 = 810. The last row ends at 1605, above the "Responstid" line at 1710, so a
    // sixth row would run into it. The count must match the table.
    for (int i = 0; i < 10; ++i) {
        auto* c = kryss(Frame5, QString::fromUtf8(kontrakt[i].caption),
                        twipRect(120 + (i % 2) * 2160, 270 + (i / 2) * 270, 2100, 255), QString::fromUtf8(kontrakt[i].name));
        BindControl(c, kAnlegg, QString::fromUtf8(kontrakt[i].column));
    }
    auto* sLabel = etikett(Frame5, QStringLiteral("Responstid:"), twipRect(120, 1710, 1000, 240), QStringLiteral("SLabel_1"));
    auto* sText1 = new QLineEdit(Frame5);
    sText1->setObjectName(QStringLiteral("SText_1"));
    sText1->setGeometry(twipRect(1180, 1680, 3150, 285));
    sText1->setMaxLength(50);
    BindControl(sText1, kAnlegg, QStringLiteral("Responstid"));
    auto* sText0 = new QPlainTextEdit(Frame5);
    sText0->setObjectName(QStringLiteral("SText_0"));
    sText0->setGeometry(twipRect(120, 2010, 4210, 540));
    BindControl(sText0, kAnlegg, QStringLiteral("ServiceTekst"));

    const struct {
        QCheckBox** slot;
        const char* name;
        const char* caption;
        const char* column;
    } marker[] = {{&Check2, "Check2", "Arbeid Gjenstår", "Gjennstår"},
                  {&Check3, "Check3", "Arbeid Fullført", "UtførtOK"},
                  {&Check4, "Check4", "Kunden Tar Kontakt", "KundeTarKontakt"},
                  {&Check5, "Check5", "Kontakt Kunden", "TaKontaktmedKunde"},
                  {&Check6, "Check6", "Faktura", "Faktura"},
                  {&Check7, "Check7", "Service K.", "ServiceK"},
                  {&Check8, "Check8", "Garanti", "Garanti"},
                  {&Check9, "Check9", "Prosjekt / Fast Pris", "Prosjekt"}};
    // The table holds the addresses of the class's own pointers, so creating a box here also fills
    // Check2 to Check9. For i = 5, Check7 lands at x = 6700 + 2250 = 8950 and y = 4740 + 2 * 300 =
    // 5340.
    for (int i = 0; i < 8; ++i) {
        *marker[i].slot = kryss(f, QString::fromUtf8(marker[i].caption),
                                twipRect(6700 + (i % 2) * 2250, 4740 + (i / 2) * 300, 2200, 255),
                                QString::fromUtf8(marker[i].name));
        bind(*marker[i].slot, marker[i].column);
    }
    // stateChanged fires when code sets the box as well as when the user does. Filling the window
    // from an order can therefore run these handlers unless signals are blocked or the handler
    // tells the two cases apart.
    connect(Check2, &QCheckBox::stateChanged, this, &frmOppdrag::Check2_Click);
    connect(Check3, &QCheckBox::stateChanged, this, &frmOppdrag::Check3_Click);

    // This label and lblUtført repeat columns that also have a visible control, Check3 and
    // txtFields[4]. They give the code a second copy that the user's clicks and typing do not
    // touch.
    lblUtførtOK = skjult(f, QStringLiteral("lblUtførtOK"));
    bind(lblUtførtOK, "utførtok");
    lblUtført = skjult(f, QStringLiteral("lblUtført"));
    bind(lblUtført, "Utført");
    lblAnleggsID = skjult(f, QStringLiteral("lblAnleggsID"));
    bind(lblAnleggsID, "Anleggsid");
    // Read with the order, never written: a deleted order opens read-only.
    lblSlettet = skjult(f, QStringLiteral("lblSlettet"));
    bind(lblSlettet, "Slettet");
    lblKundeid = skjult(f, QStringLiteral("lblKundeid"));

    // Created after Frame5 so that it stacks above it: the grid covers 1860 to 3660 and the
    // contract frame starts at 1980, so when shown it drops down over the contract options.
    SelgerGrid = new QTableWidget(0, 3, f);
    tabForlaterGrid(SelgerGrid);
    SelgerGrid->setObjectName(QStringLiteral("SelgerGrid"));
    SelgerGrid->setGeometry(twipRect(8150, 1860, 3000, 1800));
    SelgerGrid->horizontalHeader()->setVisible(false);
    SelgerGrid->verticalHeader()->setVisible(false);
    SelgerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SelgerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    SelgerGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps the keyboard in the Selger field while the grid is showing, so the user can go on
    // typing his search and a click in the grid does not count as leaving the field.
    SelgerGrid->setFocusPolicy(Qt::NoFocus);
    SelgerGrid->setVisible(false);

    connect(VelgTyper, &QPushButton::clicked, this, &frmOppdrag::VelgTyper_Click);
    connect(VelgBeskrivelser, &QPushButton::clicked, this, &frmOppdrag::VelgBeskrivelser_Click);
    connect(VisPListe1, &QPushButton::clicked, this, &frmOppdrag::VisPListe_Click);
    connect(TypeList, &QListWidget::itemDoubleClicked, this, [this] { TypeList_DblClick(); });
    connect(BeskrList, &QListWidget::itemDoubleClicked, this, [this] { BeskrList_DblClick(); });
    connect(PersonList, &QListWidget::itemDoubleClicked, this, [this] { PersonList_DblClick(); });
    connect(Selger, &QLineEdit::textChanged, this, &frmOppdrag::Selger_Change);
    connect(SelgerGrid, &QTableWidget::cellDoubleClicked, this, &frmOppdrag::SelgerGrid_DblClick);
    for (QWidget* w : {static_cast<QWidget*>(TypeList), static_cast<QWidget*>(BeskrList),
                       static_cast<QWidget*>(PersonList), static_cast<QWidget*>(Selger), txtFields[3], txtFields[2],
                       txtFields[4]})
        w->installEventFilter(this);
}

void frmOppdrag::byggFakturaside(QWidget* side)
{
    // Frame2 ends at 5280 and Frame4 fills the rest from 5340 to 11400, the same right edge as
    // Frame1 on the other tab. That is why Frame1 and Frame4 can be widened by the same amount.
    Frame2 = ramme(side, QStringLiteral("Faktura Sendes:"), twipRect(60, 60, 5220, 6480), QStringLiteral("Frame2"));
    QWidget* f = Frame2;
    auto felt = [&](QLineEdit*& slot, const QString& name, const QRect& r) {
        slot = new QLineEdit(f);
        slot->setObjectName(name);
        slot->setGeometry(r);
    };
    Label3[7] = etikett(f, QStringLiteral("Axapta Nr"), twipRect(120, 330, 1000, 240), QStringLiteral("Label3_7"));
    felt(Text3, QStringLiteral("Text3"), twipRect(1150, 300, 1450, 285));
    Text3->setEnabled(false);
    auto* label11 = etikett(f, QStringLiteral("Søk i Axapta"), twipRect(2680, 330, 1100, 240), QStringLiteral("Label11"));
    felt(Text4, QStringLiteral("Text4"), twipRect(3800, 300, 1300, 285));
    Text4->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(255, 224, 192); }"));
    Text4->installEventFilter(this);
    // The receiver's bound value lives in this hidden label. Text3 and the name and address fields
    // below are unbound and only display what belongs to it.
    LblAxapta = skjult(f, QStringLiteral("LblAxapta"));
    BindControl(LblAxapta, kOppdrag, QStringLiteral("AxaptaKunde"));

    const char* captions[] = {"Navn", "Adresse", "PostNr"};
    for (int i = 0; i < 3; ++i) {
        Label3[i] = etikett(f, QString::fromUtf8(captions[i]), twipRect(120, 690 + i * 360, 1000, 240),
                            QStringLiteral("Label3_%1").arg(i));
        // The post number's field is cut to 700 twips, ending at 1850, to leave room for the place
        // name in Label4 at 1950.
        felt(Text1[i], QStringLiteral("Text1_%1").arg(i), twipRect(1150, 660 + i * 360, i == 2 ? 700 : 3950, 285));
        Text1[i]->setEnabled(false);
    }
    Label4 = etikett(f, QString(), twipRect(1950, 1410, 3150, 240), QStringLiteral("Label4"));
    // The place name is derived from the post number at each change and has no column of its own.
    // textChanged also fires when code sets the text, which matters because the field starts
    // disabled and the user cannot type in it.
    connect(Text1[2], &QLineEdit::textChanged, this, [this] { Label4->setText(HentPostSted(Text1[2]->text())); });

    Label3[8] = etikett(f, QStringLiteral("Person"), twipRect(120, 1770, 1000, 240), QStringLiteral("Label3_8"));
    Combo1 = new QComboBox(f);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setGeometry(twipRect(1150, 1740, 3950, 315));
    // activated comes only from the user's own choice, so it needs no guard, unlike the text
    // signal below.
    connect(Combo1, &QComboBox::activated, this, [this] { m_kontaktEndret = true; });
    connect(Combo1, &QComboBox::editTextChanged, this, [this] {
        // Filling the box from code changes its text too. Without this test a mere load would mark
        // the contact as edited, so code that fills the box must have FillingControls set while it
        // does so.
        if (!app().FillingControls)
            m_kontaktEndret = true;
    });

    List1 = new QListWidget(f);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twipRect(120, 2190, 4980, 4170));
    // The current row also moves when code fills the list; the flag keeps that from being handled
    // as a click by the user.
    connect(List1, &QListWidget::currentRowChanged, this, [this] {
        if (!app().FillingControls)
            List1_Click();
    });
    List1->installEventFilter(this);
    // Text1[3], this label and Label12 are all bound to the same order column, spelled "Fatt" or
    // "fatt". A change to how the contact is kept has to take in all three.
    lblFatt = skjult(f, QStringLiteral("lblFatt"));
    BindControl(lblFatt, kOppdrag, QStringLiteral("Fatt"));
    Label12 = skjult(f, QStringLiteral("Label12"));
    BindControl(Label12, kOppdrag, QStringLiteral("fatt"));

    Frame4 = ramme(side, QStringLiteral("Kostnader"), twipRect(5340, 60, 6060, 6480), QStringLiteral("Frame4"));
    // Closes the button and the lines together: until the frame is enabled no double click or key
    // reaches the grid, though code can still fill it.
    Frame4->setEnabled(false);
    Command2 = knapp(Frame4, QStringLiteral("Kostnader"), twipRect(120, 300, 1400, 345), QStringLiteral("Command2"));
    connect(Command2, &QPushButton::clicked, this, &frmOppdrag::Command2_Click);
    Mgrid = new QTableWidget(0, 10, Frame4);
    tabForlaterGrid(Mgrid);
    Mgrid->setObjectName(QStringLiteral("Mgrid"));
    Mgrid->setGeometry(twipRect(120, 750, 5820, 5250));
    Mgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Mgrid->setSelectionMode(QAbstractItemView::SingleSelection);
    Mgrid->verticalHeader()->setVisible(false);
    Mgrid->setWordWrap(false);
    enLinjesRader(Mgrid);
    connect(Mgrid, &QTableWidget::cellDoubleClicked, this, &frmOppdrag::Mgrid_DblClick);
    Mgrid->installEventFilter(this);
    lblSum[0] = etikett(Frame4, QStringLiteral("Sum"), twipRect(3000, 6090, 700, 240), QStringLiteral("lblSum_0"));
    lblSum[1] = etikett(Frame4, QStringLiteral("0"), twipRect(3760, 6090, 2180, 240), QStringLiteral("lblSum_1"));
    lblSum[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Can be called again and again, before and after the lines are loaded. m_linjeTillegg remembers
// the extra width already given, and each call works from the drawn widths without it, so the
// extra never piles up.
void frmOppdrag::gjørPlassForLinjene()
{
    // The price and the invoiced flag are what an approver checks: on a screen with room the window
    // widens for the columns' stored widths rather than leave them behind a sideways scroll. The
    // frames on the tabs and the grid take the extra width; nothing moves.
    int kolonner = 0;
    // Columns 0 and 1 are left out of the needed width; a column that must show whole has to stand
    // at index 2 or later.
    for (int c = 2; c < Mgrid->columnCount(); ++c)
        kolonner += Mgrid->columnWidth(c);
    // Room for the vertical scroll bar is counted even when it is not showing, so that its
    // appearance with many lines does not cover the last column.
    const int ramme = 2 * Mgrid->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Mgrid);
    // Once the lines are in, the width their names and the headings beside them need: the item's
    // name is not cut for the room of a serial number or a comment the lines have not got.
    const int trengs = Mgrid->rowCount() > 0 ? std::max(kolonner + ramme, kolonnenesBredde(Mgrid)) : kolonner + ramme;
    const int tegnet = controlRoom(this).width() - m_linjeTillegg;
    // Say the window is drawn 800 wide and has 60 extra, the grid is now 448 and the lines need
    // 470. The grid's drawn width is 388, so 82 is wanted; with screen room for 900 the limit is
    // 100, the new extra is 82 and the change is 22.
    const int ønsket = qMax(0, trengs - (Mgrid->width() - m_linjeTillegg));
    const int tillegg = qBound(0, ønsket, screenWidthRoom(this) - tegnet);
    // Negative when the lines now need less than before: going from an extra of 82 to one of 12
    // gives -70, and the same steps below shrink the window again.
    const int endring = tillegg - m_linjeTillegg;
    if (endring == 0)
        return;
    // Must be stored whenever the widths below change, since the next call subtracts it from the
    // grid and the window to find their drawn size.
    m_linjeTillegg = tillegg;
    for (QWidget* w : std::initializer_list<QWidget*>{Tab1, Frame1, Frame4, Mgrid, Frame3})
        w->resize(w->width() + endring, w->height());
    // The print button stays at the right of the frame under the tabs.
    for (QWidget* w : std::initializer_list<QWidget*>{lblSum[0], lblSum[1], CmdSkrivArbeid})
        w->move(w->x() + endring, w->y());
    // The window was given a fixed size when it was built, so a plain resize would not widen it.
    // The height is passed on unchanged.
    setDrawnSize(this, QSize(tegnet + tillegg, controlRoom(this).height()));
}

// The frame is a child of the window and not of a tab page, so the marks stay in view on both
// tabs. Each mark's row has a bound date and an unbound label for a name, while the person's id is
// bound to a hidden label.
void frmOppdrag::byggGodkjenning()
{
    Frame3 = ramme(this, QStringLiteral("Godkjenning / Fakturering"), twipRect(60, 7140, 9300, 1200), QStringLiteral("Frame3"));
    QWidget* f = Frame3;
    ChkGodkjenne = kryss(f, QStringLiteral("Godkjent"), twipRect(120, 330, 1300, 255), QStringLiteral("ChkGodkjenne"));
    ChkGodkjenne->setEnabled(false);
    BindControl(ChkGodkjenne, kOppdrag, QStringLiteral("Godkjent"));
    Label6 = verdi(f, twipRect(1500, 315, 1300, 270), QStringLiteral("Label6"));
    BindControl(Label6, kOppdrag, QStringLiteral("Godkjentdato"));
    Label7 = verdi(f, twipRect(2860, 315, 2600, 270), QStringLiteral("Label7"));
    lblGodkjentAv = skjult(f, QStringLiteral("lblGodkjentAv"));
    BindControl(lblGodkjentAv, kOppdrag, QStringLiteral("GodkjentAv"));

    chkFakturert = kryss(f, QStringLiteral("Fakturert"), twipRect(120, 750, 1300, 255), QStringLiteral("chkFakturert"));
    chkFakturert->setEnabled(false);
    BindControl(chkFakturert, kOppdrag, QStringLiteral("Fakturert"));
    Label8 = verdi(f, twipRect(1500, 735, 1300, 270), QStringLiteral("Label8"));
    BindControl(Label8, kOppdrag, QStringLiteral("FakturertDato"));
    Label9 = verdi(f, twipRect(2860, 735, 2600, 270), QStringLiteral("Label9_1"));
    LblFakturertAv = skjult(f, QStringLiteral("LblFakturertAv"));
    BindControl(LblFakturertAv, kOppdrag, QStringLiteral("FakturertAv"));

    Label14 = etikett(f, QStringLiteral("Axapta Fak Nr:"), twipRect(5640, 345, 1300, 240), QStringLiteral("Label14"));
    Label13 = verdi(f, twipRect(7000, 315, 2160, 270), QStringLiteral("Label13"));
    BindControl(Label13, kOppdrag, QStringLiteral("AxaptaFakNr"));
    // A QLabel has no signal for a double click, so the window can only learn of one through the
    // event filter.
    Label13->installEventFilter(this);
    // A press on a mark while it is closed to the user says why.
    chkFakturert->installEventFilter(this);
    // A disabled box ignores the mouse and sends no signal, but an event filter sees the press
    // before the box drops it. That is what makes an answer possible while the mark is closed.
    ChkGodkjenne->installEventFilter(this);
    Label15 = verdi(f, twipRect(7000, 735, 2160, 270), QStringLiteral("Label15"));
    BindControl(Label15, kOppdrag, QStringLiteral("AxaptaFakDato"));
    // As with Check2 and Check3, a tick set by code runs these handlers too, so showing an order
    // that is already approved or invoiced can set them off.
    connect(ChkGodkjenne, &QCheckBox::stateChanged, this, &frmOppdrag::ChkGodkjenne_Click);
    connect(chkFakturert, &QCheckBox::stateChanged, this, &frmOppdrag::chkFakturert_Click);
}

}  // namespace vyra
