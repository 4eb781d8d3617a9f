// Building the window's controls: the customer fields, the search list and the three tabs.
#include "customers/frmKunde.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Controls.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "customers/FinnRecord.h"
#include "customers/frmKundeIntern.h"
#include "documents/CustomerDocuments.h"
#include "documents/DocumentGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

using namespace detail;

// Creates the window's controls in code and ties them to their data and handlers. Positions are
// given in twips and converted to pixels. Customer fields are bound to the Kunde table and the
// contract fields to Anlegg, so each record can be loaded, emptied or locked by its table name
// alone. Signals lead to the handler methods, and the lists are left empty for those to fill. The
// order counts at the end: the tab signal is connected after the pages exist, and placing and
// overlap come after all the controls they concern.
void frmKunde::byggVindu()
{
    useWindowFont(this);
    // A twip is 1/1440 inch, so at 96 dpi 15240 by 10335 twips is 1016 by 689 pixels.
    resize(twipsToPixels(15240), twipsToPixels(10335));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    // Fixes the table to Kunde. The contract fields further down call BindControl themselves with
    // Anlegg; binding them through this would put them in the customer's record.
    auto bind = [](QWidget* w, const QString& column) { BindControl(w, QStringLiteral("Kunde"), column); };
    // Makes a one-line customer field, binds it and enters it in txtFields under its index. A
    // maxLen of 0 sets no limit.
    auto lineField = [&](QWidget* parent, int index, const QString& column, int maxLen, const QRect& r) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        e->setProperty("Index", index);
        if (maxLen > 0)
            e->setMaxLength(maxLen);
        e->setGeometry(r);
        bind(e, column);
        txtFields.insert(index, e);
        // The index is captured by value, since the signal arrives long after this call has
        // returned. textChanged is also sent when code sets the text, so txtFields_Change runs for
        // loaded values as well as typed ones.
        connect(e, &QLineEdit::textChanged, this, [this, index] { txtFields_Change(index); });
        return e;
    };

    // Customer head: organisation and customer number, the four value-list fields.
    auto* frame1 = new QGroupBox(central);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(twipRect(45, 0, 11280, 915));
    etikett(frame1, QStringLiteral("Org_nummer:"), twipRect(90, 150, 1100, 240));
    lineField(frame1, 0, QStringLiteral("Org_nummer"), 50, twipRect(1200, 120, 1800, 285));
    etikett(frame1, QStringLiteral("KundeNummer:"), twipRect(90, 510, 1100, 240));
    lineField(frame1, 1, QStringLiteral("KundeNummer"), 50, twipRect(1200, 480, 1800, 285));
    const QStringList vlCaptions{QStringLiteral("Tidligere Kundeforhold:"), QStringLiteral("Kunde Kategori"),
                                 QStringLiteral("Kundeansvarlig:"), QStringLiteral("Bransje:")};
    const QStringList vlColumns{QStringLiteral("Forsikring"), QStringLiteral("Kategori"),
                                QStringLiteral("KundeAnsvarlig"), QStringLiteral("Bransje")};
    // Places the four fields two by two: i % 2 gives the column and i < 2 the upper row. For i =
    // 3, left is 3150 + 4050 = 7200 and top is 480. Captions and columns are matched by position,
    // so both lists must keep the same order.
    for (int i = 0; i < 4; ++i) {
        const int left = 3150 + (i % 2) * 4050;
        const int top = i < 2 ? 120 : 480;
        etikett(frame1, vlCaptions[i], twipRect(left, top + 30, 1650, 240));
        auto* l = new QLabel(frame1);
        l->setObjectName(QStringLiteral("Label5_%1").arg(i));
        l->setGeometry(twipRect(left + 1650, top, 1900, 285));
        // A label does not paint its own background by default; without this the grey set in the
        // palette would not show.
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        l->setPalette(pal);
        senketKant(l);
        bind(l, vlColumns[i]);
        Label5[i] = l;
        auto* b = new QPushButton(QStringLiteral("::"), frame1);
        b->setObjectName(QStringLiteral("Command4_%1").arg(i));
        b->setGeometry(twipRect(left + 3580, top, 330, 285));
        // Starts disabled, and nothing in this method enables it.
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Command4_Click(i); });
        Command4[i] = b;
    }

    // "Anleggs Adresse"
    auto* frame2 = new QGroupBox(QStringLiteral("Anleggs Adresse"), central);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setGeometry(twipRect(45, 990, 3780, 2715));
    struct Row {
        int index;
        const char* caption;
        const char* column;
        int maxLen;
    };
    // The order here is the order on screen, while the index is the field's established number and
    // may jump, as 7 does in second place. Move a row freely, but keep its index: other code finds
    // the field by it.
    const Row rows[] = {{2, "Navn:", "Navn", 50},          {7, "Forhandler:", "FakturaNavn", 50},
                        {3, "Adresse:", "Adresse", 50},    {4, "PostBoks:", "PostBoks", 30},
                        {5, "PostNummer:", "PostNummer", 0}, {6, "Telefon:", "Telefon", 20},
                        {8, "URL:", "URL", 50},            {10, "Email:", "Email", 50}};
    int top = 255;
    for (const Row& r : rows) {
        etikett(frame2, QString::fromUtf8(r.caption), twipRect(90, top + 30, 1000, 240));
        // The postal code is kept narrow: it ends at 1100 + 700 = 1800, which leaves room for
        // Label1 from 1850 on the same row.
        const int width = r.index == 5 ? 700 : 2650;
        lineField(frame2, r.index, QString::fromUtf8(r.column), r.maxLen, twipRect(1100, top, width, 285));
        // Each field is 285 high, so a step of 300 leaves a gap of 15. The eighth row starts at
        // 255 + 7 * 300 = 2355 and ends at 2640, just inside the frame's 2715; a ninth would not
        // fit.
        top += 300;
    }
    // The 4 is the zero-based place of the PostNummer row in the table above: 255 + 4 * 300 + 30 =
    // 1485. If that row moves, this number must follow.
    Label1 = etikett(frame2, QString(), twipRect(1850, 255 + 4 * 300 + 30, 1900, 240));
    Label1->setObjectName(QStringLiteral("Label1"));

    // "ÅpningsTider"
    auto* frame6 = new QGroupBox(QStringLiteral("ÅpningsTider"), central);
    frame6->setObjectName(QStringLiteral("Frame6"));
    frame6->setGeometry(twipRect(3825, 990, 2040, 2715));
    // Each name serves both as caption and as column name, so rewording a caption here would also
    // change the column the field is bound to.
    const QStringList days{QStringLiteral("Mandag"), QStringLiteral("Tirsdag"), QStringLiteral("Onsdag"),
                           QStringLiteral("Torsdag"), QStringLiteral("Fredag"), QStringLiteral("Lørdag"),
                           QStringLiteral("Søndag")};
    for (int d = 0; d < 7; ++d) {
        etikett(frame6, days[d], twipRect(90, 285 + d * 330, 800, 240));
        // Monday gets index 27 and Sunday 27 + 6 = 33, the range kept for the opening hours in
        // txtFields.
        lineField(frame6, 27 + d, days[d], 12, twipRect(900, 255 + d * 330, 1050, 285));
    }

    // The multi-line counterpart of lineField. QPlainTextEdit has no maximum length to set, so
    // these fields take text of any length; txtFields holds both kinds as plain QWidget pointers.
    auto noteField = [&](QWidget* parent, int index, const QString& column, const QRect& r) {
        auto* p = new QPlainTextEdit(parent);
        p->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        p->setProperty("Index", index);
        p->setGeometry(r);
        p->setAutoFillBackground(true);
        bind(p, column);
        txtFields.insert(index, p);
        connect(p, &QPlainTextEdit::textChanged, this, [this, index] { txtFields_Change(index); });
    };
    auto* frame3 = new QGroupBox(QStringLiteral("Merknader"), central);
    frame3->setObjectName(QStringLiteral("Frame3"));
    frame3->setGeometry(twipRect(5940, 990, 5415, 2715));
    noteField(frame3, 17, QStringLiteral("Merknader"), twipRect(90, 240, 5235, 2385));
    auto* frameHms = new QGroupBox(QStringLiteral("HMS"), central);
    frameHms->setObjectName(QStringLiteral("Frame4"));
    frameHms->setGeometry(twipRect(45, 3705, 11310, 870));
    noteField(frameHms, 9, QStringLiteral("HMS"), twipRect(90, 240, 11130, 570));

    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Image2 = new QLabel(central);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setVisible(false);

    Check2 = new QCheckBox(QStringLiteral("Slettet"), central);
    Check2->setObjectName(QStringLiteral("Check2"));
    bind(Check2, QStringLiteral("Slettet"));

    // A copy of the window's font, so the bold and larger size reach only the controls that are
    // given it.
    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    command3 = new QPushButton(QStringLiteral("Ny Kunde"), central);
    command3->setObjectName(QStringLiteral("command3"));
    command3->setFont(bold);
    connect(command3, &QPushButton::clicked, this, &frmKunde::command3_Click);
    Command8 = new QPushButton(QStringLiteral("Nytt Oppdrag"), central);
    Command8->setObjectName(QStringLiteral("Command8"));
    Command8->setFont(bold);
    connect(Command8, &QPushButton::clicked, this, &frmKunde::Command8_Click);

    Label2 = etikett(central, QStringLiteral("Søk OppdragsNummer"), twipRect(12015, 2880, 1815, 240));
    Label2->setObjectName(QStringLiteral("Label2"));
    Text1 = new QLineEdit(central);
    Text1->setObjectName(QStringLiteral("Text1"));
    {
        QPalette pal = Text1->palette();
        // An edit field paints its background with the Base colour, not with Window as the labels
        // above do.
        pal.setColor(QPalette::Base, QColor(255, 224, 192));
        Text1->setPalette(pal);
    }

    LblID = new QLabel(central);
    LblID->setObjectName(QStringLiteral("LblID"));
    LblID->setVisible(false);

    // A child of the central widget and in no layout, so it can be shown on top of the fields. It
    // gets only a size here, since its place depends on the field it is opened for.
    List1 = new QListWidget(central);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setVisible(false);
    List1->resize(twipsToPixels(2300), twipsToPixels(1900));
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });

    // Tab control.
    SSTab1 = new QTabWidget(central);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    central->installEventFilter(this);
    SSTab1->setGeometry(twipRect(0, 4575, 13590, 5085));

    // Made without a parent: addTab hands the page to the tab control, which then owns it and
    // everything on it.
    auto* tab0 = new QWidget;
    Check1 = new QCheckBox(QStringLiteral("Vis Slettede"), tab0);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twipRect(135, 105, 2085, 240));
    Check1->setVisible(false);
    // clicked comes only from the user, not from setChecked in code, so setting the tick in code
    // does not start a read.
    connect(Check1, &QCheckBox::clicked, this, [this] {
        m_personerHentet = false;
        Hentpersoner();
    });
    PersonGrid = makeListGrid(tab0, QStringLiteral("PersonGrid"));
    PersonGrid->setGeometry(twipRect(90, 375, 11175, 3270));
    fillsRoom(PersonGrid);
    connect(PersonGrid, &QTableWidget::cellDoubleClicked, this, [this] { PersonGrid_DblClick(); });
    SSTab1->addTab(tab0, QStringLiteral("Kontaktpersoner"));

    auto* tab1 = new QWidget;
    Label3[2] = etikett(tab1, QStringLiteral("Anlegg"), twipRect(180, 45, 1000, 240));
    Label3[2]->setObjectName(QStringLiteral("Label3_2"));
    Check3 = new QCheckBox(QStringLiteral("Vis Slettede"), tab1);
    Check3->setObjectName(QStringLiteral("Check3"));
    Check3->setGeometry(twipRect(2610, 45, 1500, 240));
    connect(Check3, &QCheckBox::clicked, this, [this] {
        // Without this HentAnleggene would return at once and the list would not follow the tick.
        // The reload also chooses the first site again.
        m_anleggHentet = false;
        HentAnleggene();
    });
    AnleggGrid = makeListGrid(tab1, QStringLiteral("AnleggGrid"));
    AnleggGrid->setGeometry(twipRect(90, 285, 4110, 2220));
    AnleggGrid->setToolTip(QStringLiteral("INS for å lage NY, DEL for å slette"));
    // cellClicked is sent for the mouse only. That is why velgAnleggRad can move the selection
    // without loading anything, and why code that wants the effect of a click calls
    // AnleggGrid_Click itself.
    connect(AnleggGrid, &QTableWidget::cellClicked, this, [this] { AnleggGrid_Click(); });
    connect(AnleggGrid, &QTableWidget::cellDoubleClicked, this, [this] { AnleggGrid_DblClick(); });

    Frame5 = new QGroupBox(QStringLiteral("Servicekontrakt"), tab1);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setGeometry(twipRect(4230, 195, 3525, 2310));
    {
        QFont f = Frame5->font();
        f.setBold(true);
        Frame5->setFont(f);
    }
    struct Option {
        const char* name;
        const char* caption;
        const char* column;
        int left;
        int top;
    };
    // The first name is both the object name and the key in m_kontrakt; the third is the database
    // column. They need not resemble each other: Service_1 is bound to TekniskVakt.
    const Option options[] = {{"CÅrligSK", "ÅrligSK", "ÅrligSK", 90, 240},
                              {"CFGKontroll", "FG Kontr.", "FGKontroll", 1800, 240},
                              {"Service_1", "T. Vakt", "TekniskVakt", 90, 510},
                              {"CSupportDag", "Tlf S. Dag", "TelefonSupportDag", 90, 780},
                              {"CSupport24T", "Tlf S. 24T", "TelefonSupport24T", 1800, 780},
                              {"Service_4", "Fri Feilretting", "FriFeilretting", 90, 1050},
                              {"Service_3", "Inkl. Deler", "InklusiveDeler", 1800, 1050},
                              {"Service_2", "SW Oppgrad.", "SWOppgradering", 90, 1320},
                              {"Service_0", "Inkl. Reise", "InklusiveReise", 1800, 1320},
                              {"Check5", "ASP/Fjernstyring", "ASPFjern", 90, 1590}};
    // The frame's title is bold, its contents are not: weight set explicitly, or they inherit it.
    QFont plain = font();
    plain.setBold(false);
    for (const Option& o : options) {
        auto* c = new QCheckBox(QString::fromUtf8(o.caption), Frame5);
        c->setObjectName(QString::fromUtf8(o.name));
        c->setFont(plain);
        c->setGeometry(twipRect(o.left, o.top, 1650, 255));
        BindControl(c, QStringLiteral("Anlegg"), QString::fromUtf8(o.column));
        m_kontrakt.insert(QString::fromUtf8(o.name), c);
    }
    // Makes two options exclude each other, connected in both directions. The names must match the
    // table above exactly: value() gives null for an unknown key, and the connection would then
    // not be made.
    auto pair = [this](const char* a, const char* b) {
        QCheckBox* ca = m_kontrakt.value(QString::fromUtf8(a));
        QCheckBox* cb = m_kontrakt.value(QString::fromUtf8(b));
        // toggled also fires when a record is loaded into the boxes, so kontraktKryss checks
        // FillingControls before it changes anything.
        connect(ca, &QCheckBox::toggled, this, [this, ca, cb] { kontraktKryss(ca, cb); });
        connect(cb, &QCheckBox::toggled, this, [this, ca, cb] { kontraktKryss(cb, ca); });
    };
    pair("CÅrligSK", "CFGKontroll");
    pair("CSupportDag", "CSupport24T");
    auto* slabel = etikett(Frame5, QStringLiteral("Responstid:"), twipRect(1800, 540, 975, 240));
    slabel->setObjectName(QStringLiteral("SLabel_1"));
    slabel->setFont(plain);
    auto* responstid = new QLineEdit(Frame5);
    responstid->setObjectName(QStringLiteral("SText_1"));
    responstid->setMaxLength(50);
    responstid->setFont(plain);
    responstid->setGeometry(twipRect(2775, 510, 675, 270));
    BindControl(responstid, QStringLiteral("Anlegg"), QStringLiteral("Responstid"));
    auto* serviceTekst = new QPlainTextEdit(Frame5);
    serviceTekst->setObjectName(QStringLiteral("SText_0"));
    serviceTekst->setFont(plain);
    serviceTekst->setGeometry(twipRect(90, 1860, 3345, 390));
    BindControl(serviceTekst, QStringLiteral("Anlegg"), QStringLiteral("ServiceTekst"));
    // Disabling the frame disables all the contract fields in it, whatever their own state, until
    // the frame is enabled again.
    Frame5->setEnabled(false);

    Label3[0] = etikett(tab1, QStringLiteral("Leverte Produkter"), twipRect(8280, 0, 2000, 240));
    Label3[0]->setObjectName(QStringLiteral("Label3_0"));
    LeveranseGrid = makeListGrid(tab1, QStringLiteral("LeveranseGrid"));
    LeveranseGrid->setGeometry(twipRect(7785, 240, 6165, 2235));
    LeveranseGrid->setToolTip(QStringLiteral("INS for å lage NY"));
    LeveranseGrid->setColumnCount(11);
    connect(LeveranseGrid, &QTableWidget::cellDoubleClicked, this, [this] { LeveranseGrid_DblClick(); });

    Label3[1] = etikett(tab1, QStringLiteral("Oppdrag på Anlegget"), twipRect(180, 2610, 2300, 240));
    Label3[1]->setObjectName(QStringLiteral("Label3_1"));
    Check4 = new QCheckBox(QStringLiteral("Vis Slettet"), tab1);
    Check4->setObjectName(QStringLiteral("Check4"));
    Check4->setGeometry(twipRect(2565, 2610, 1500, 240));
    // HentServicene keeps no flag for a list already read, so unlike the ticks for persons and
    // sites nothing has to be reset first.
    connect(Check4, &QCheckBox::clicked, this, [this] { HentServicene(); });
    ServiceGrid = makeListGrid(tab1, QStringLiteral("ServiceGrid"));
    ServiceGrid->setGeometry(twipRect(90, 2850, 11160, 1935));
    fillsRoom(ServiceGrid);
    connect(ServiceGrid, &QTableWidget::cellDoubleClicked, this, [this] { ServiceGrid_DblClick(); });
    SSTab1->addTab(tab1, QStringLiteral("Anlegg / Oppdrag"));

    auto* tab2 = new QWidget;
    DokGrid = makeListGrid(tab2, QStringLiteral("DokGrid"));
    DokGrid->setGeometry(twipRect(90, 285, 13020, 2490));
    fillsRoom(DokGrid);
    // The window is passed as parent and so owns the object, while the grid itself belongs to its
    // tab page.
    m_dokumenter = new DocumentGrid(DokGrid, DocumentWindow::Office, this);
    Command1 = new QPushButton(QStringLiteral("Nytt Dokument"), tab2);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(135, 4380, 1905, 300));
    // The customer is read when the button is pressed, so the document goes to the one shown then
    // and not to the one shown when the window was built.
    connect(Command1, &QPushButton::clicked, this, [this] { m_dokumenter->addDocument(m_aktivKundeId); });
    Label6 = etikett(tab2, QString(), twipRect(2520, 4380, 1905, 300));
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAutoFillBackground(true);
    Bar = new QProgressBar(tab2);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setGeometry(twipRect(4455, 4380, 4695, 300));
    Bar->setValue(0);
    Bar->setTextVisible(false);
    Label7 = etikett(tab2, QString(), twipRect(9180, 4380, 3390, 300));
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAutoFillBackground(true);
    Command2 = new QPushButton(QStringLiteral("Avbryt"), tab2);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipRect(12600, 4380, 915, 300));
    SSTab1->addTab(tab2, QStringLiteral("Dokumenter"));

    // Connected only now because adding the first page to an empty tab control already sends
    // currentChanged. The check on m_lastet holds back changes of tab made while the window is
    // still loading.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (m_lastet)
            SSTab1_Click();
    });

    // Comes after the last control is made, so that it can place all of them.
    plasserForSkjermen();

    // The value list pops up over whatever lies below the field it fills.
    for (QWidget* w : central->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != List1 && !w->objectName().isEmpty())
            allowOverlap(List1, w);
}

// Key events go to the widget that has the focus, so the filter is set on w and on all its
// descendants, at every depth. It reaches only those that exist at the time: controls made later
// need a call of their own. Repeating the call does no harm, as Qt keeps one installation of the
// same filter per object.
void frmKunde::installerTastefilter(QWidget* w)
{
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(this);
}

}  // namespace vyra
