#include "customers/frmKunde.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Digests.h"
#include "core/SqlRoutines.h"
#include "core/ValueLists.h"
#include "customers/CustomerReports.h"
#include "customers/FinnRecord.h"
#include "customers/GridFill.h"
#include "customers/KundegruppeFilter.h"
#include "documents/CustomerDocuments.h"
#include "documents/DocumentGrid.h"
#include "documents/DocumentSession.h"
#include "documents/FileStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace vyra {

namespace {

int tw(int twips) { return twipsToPixels(twips); }
int toTwips(int px) { return pixelsToTwips(px); }

QRect twr(int left, int top, int width, int height)
{
    return twipRect(left, top, width, height);
}

bool right(const char* name) { return app().login.right(QString::fromUtf8(name)); }
bool right(const QString& name) { return app().login.right(name); }

SettingsStore& settings() { return *app().settings; }

int settingInt(const QString& section, const QString& key, int def)
{
    bool ok = false;
    const int v = settings().get(section, key, QString::number(def)).toInt(&ok);
    return ok ? v : def;
}

QTableWidget* makeGrid(QWidget* parent, const QString& name)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(tw(270));
    g->horizontalHeader()->setHighlightSections(false);
    g->setWordWrap(false);
    return g;
}

QLabel* caption(QWidget* parent, const QString& text, const QRect& r)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    return l;
}

}  // namespace

frmKunde::frmKunde(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmKunde"));
    onProgramEnd = [] { QCoreApplication::exit(0); };
    byggVindu();
    byggMenyer();
    installerTastefilter(this);
}

frmKunde::~frmKunde()
{
    if (m_progress && &documentProgress() == m_progress.get())
        setDocumentProgress(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Building the window

void frmKunde::byggVindu()
{
    useWindowFont(this);
    resize(tw(15240), tw(10335));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    auto bind = [](QWidget* w, const QString& column) { BindControl(w, QStringLiteral("Kunde"), column); };
    auto lineField = [&](QWidget* parent, int index, const QString& column, int maxLen, const QRect& r) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        e->setProperty("Index", index);
        if (maxLen > 0)
            e->setMaxLength(maxLen);
        e->setGeometry(r);
        bind(e, column);
        txtFields.insert(index, e);
        connect(e, &QLineEdit::textChanged, this, [this, index] { txtFields_Change(index); });
        return e;
    };

    // Customer head: organisation and customer number, the four value-list fields.
    auto* frame1 = new QGroupBox(central);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(twr(45, 0, 11280, 915));
    caption(frame1, QStringLiteral("Org_nummer:"), twr(90, 150, 1100, 240));
    lineField(frame1, 0, QStringLiteral("Org_nummer"), 50, twr(1200, 120, 1800, 285));
    caption(frame1, QStringLiteral("KundeNummer:"), twr(90, 510, 1100, 240));
    lineField(frame1, 1, QStringLiteral("KundeNummer"), 50, twr(1200, 480, 1800, 285));
    const QStringList vlCaptions{QStringLiteral("Tidligere Kundeforhold:"), QStringLiteral("Kunde Kategori"),
                                 QStringLiteral("Kundeansvarlig:"), QStringLiteral("Bransje:")};
    const QStringList vlColumns{QStringLiteral("Forsikring"), QStringLiteral("Kategori"),
                                QStringLiteral("KundeAnsvarlig"), QStringLiteral("Bransje")};
    for (int i = 0; i < 4; ++i) {
        const int left = 3150 + (i % 2) * 4050;
        const int top = i < 2 ? 120 : 480;
        caption(frame1, vlCaptions[i], twr(left, top + 30, 1650, 240));
        auto* l = new QLabel(frame1);
        l->setObjectName(QStringLiteral("Label5_%1").arg(i));
        l->setGeometry(twr(left + 1650, top, 1900, 285));
        l->setAutoFillBackground(true);
        QPalette pal = l->palette();
        pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
        l->setPalette(pal);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        bind(l, vlColumns[i]);
        Label5[i] = l;
        auto* b = new QPushButton(QStringLiteral("::"), frame1);
        b->setObjectName(QStringLiteral("Command4_%1").arg(i));
        b->setGeometry(twr(left + 3580, top, 330, 285));
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, [this, i] { Command4_Click(i); });
        Command4[i] = b;
    }

    // "Anleggs Adresse"
    auto* frame2 = new QGroupBox(QStringLiteral("Anleggs Adresse"), central);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setGeometry(twr(45, 990, 3780, 2715));
    struct Row {
        int index;
        const char* caption;
        const char* column;
        int maxLen;
    };
    const Row rows[] = {{2, "Navn:", "Navn", 50},          {7, "Forhandler:", "FakturaNavn", 50},
                        {3, "Adresse:", "Adresse", 50},    {4, "PostBoks:", "PostBoks", 30},
                        {5, "PostNummer:", "PostNummer", 0}, {6, "Telefon:", "Telefon", 20},
                        {8, "URL:", "URL", 50},            {10, "Email:", "Email", 50}};
    int top = 255;
    for (const Row& r : rows) {
        caption(frame2, QString::fromUtf8(r.caption), twr(90, top + 30, 1000, 240));
        const int width = r.index == 5 ? 700 : 2650;
        lineField(frame2, r.index, QString::fromUtf8(r.column), r.maxLen, twr(1100, top, width, 285));
        top += 300;
    }
    Label1 = caption(frame2, QString(), twr(1850, 255 + 4 * 300 + 30, 1900, 240));
    Label1->setObjectName(QStringLiteral("Label1"));

    // "ÅpningsTider"
    auto* frame6 = new QGroupBox(QStringLiteral("ÅpningsTider"), central);
    frame6->setObjectName(QStringLiteral("Frame6"));
    frame6->setGeometry(twr(3825, 990, 2040, 2715));
    const QStringList days{QStringLiteral("Mandag"), QStringLiteral("Tirsdag"), QStringLiteral("Onsdag"),
                           QStringLiteral("Torsdag"), QStringLiteral("Fredag"), QStringLiteral("Lørdag"),
                           QStringLiteral("Søndag")};
    for (int d = 0; d < 7; ++d) {
        caption(frame6, days[d], twr(90, 285 + d * 330, 800, 240));
        lineField(frame6, 27 + d, days[d], 12, twr(900, 255 + d * 330, 1050, 285));
    }

    auto noteField = [&](QWidget* parent, int index, const QString& column, const QRect& r) {
        auto* p = new QPlainTextEdit(parent);
        p->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        p->setProperty("Index", index);
        p->setGeometry(r);
        p->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        p->setAutoFillBackground(true);
        bind(p, column);
        txtFields.insert(index, p);
        connect(p, &QPlainTextEdit::textChanged, this, [this, index] { txtFields_Change(index); });
    };
    auto* frame3 = new QGroupBox(QStringLiteral("Merknader"), central);
    frame3->setObjectName(QStringLiteral("Frame3"));
    frame3->setGeometry(twr(5940, 990, 5415, 2715));
    noteField(frame3, 17, QStringLiteral("Merknader"), twr(90, 240, 5235, 2385));
    auto* frameHms = new QGroupBox(QStringLiteral("HMS"), central);
    frameHms->setObjectName(QStringLiteral("Frame4"));
    frameHms->setGeometry(twr(45, 3705, 11310, 870));
    noteField(frameHms, 9, QStringLiteral("HMS"), twr(90, 240, 11130, 570));

    Image1 = new QLabel(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twr(11430, 90, 2970, 1245));
    Image1->setScaledContents(true);
    Image2 = new QLabel(central);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setVisible(false);

    Check2 = new QCheckBox(QStringLiteral("Slettet"), central);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(twr(11430, 1395, 825, 330));
    bind(Check2, QStringLiteral("Slettet"));

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    command3 = new QPushButton(QStringLiteral("Ny Kunde"), central);
    command3->setObjectName(QStringLiteral("command3"));
    command3->setGeometry(twr(12375, 1440, 1440, 555));
    command3->setFont(bold);
    connect(command3, &QPushButton::clicked, this, &frmKunde::command3_Click);
    Command8 = new QPushButton(QStringLiteral("Nytt Oppdrag"), central);
    Command8->setObjectName(QStringLiteral("Command8"));
    Command8->setGeometry(twr(12375, 2205, 1440, 555));
    Command8->setFont(bold);
    connect(Command8, &QPushButton::clicked, this, &frmKunde::Command8_Click);

    Label2 = caption(central, QStringLiteral("Søk OppdragsNummer"), twr(12015, 2880, 1815, 240));
    Label2->setObjectName(QStringLiteral("Label2"));
    Text1 = new QLineEdit(central);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twr(12015, 3150, 1635, 285));
    {
        QPalette pal = Text1->palette();
        pal.setColor(QPalette::Base, QColor(255, 224, 192));
        Text1->setPalette(pal);
    }

    LblID = new QLabel(central);
    LblID->setObjectName(QStringLiteral("LblID"));
    LblID->setVisible(false);

    List1 = new QListWidget(central);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setVisible(false);
    List1->resize(tw(2300), tw(1900));
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { List1_DblClick(); });

    // Tab control.
    SSTab1 = new QTabWidget(central);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(twr(0, 4575, 13590, 5085));

    auto* tab0 = new QWidget;
    Check1 = new QCheckBox(QStringLiteral("Vis Slettede"), tab0);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twr(135, 105, 2085, 240));
    Check1->setVisible(false);
    connect(Check1, &QCheckBox::clicked, this, [this] {
        m_personerHentet = false;
        Hentpersoner();
    });
    PersonGrid = makeGrid(tab0, QStringLiteral("PersonGrid"));
    PersonGrid->setGeometry(twr(90, 375, 11175, 3270));
    connect(PersonGrid, &QTableWidget::cellDoubleClicked, this, [this] { PersonGrid_DblClick(); });
    SSTab1->addTab(tab0, QStringLiteral("Kontaktpersoner"));

    auto* tab1 = new QWidget;
    Label3[2] = caption(tab1, QStringLiteral("Anlegg"), twr(180, 45, 1000, 240));
    Label3[2]->setObjectName(QStringLiteral("Label3_2"));
    Check3 = new QCheckBox(QStringLiteral("Vis Slettede"), tab1);
    Check3->setObjectName(QStringLiteral("Check3"));
    Check3->setGeometry(twr(2610, 45, 1500, 240));
    connect(Check3, &QCheckBox::clicked, this, [this] {
        m_anleggHentet = false;
        HentAnleggene();
    });
    AnleggGrid = makeGrid(tab1, QStringLiteral("AnleggGrid"));
    AnleggGrid->setGeometry(twr(90, 285, 4110, 2220));
    AnleggGrid->setToolTip(QStringLiteral("INS for å lage NY, DEL for å slette"));
    connect(AnleggGrid, &QTableWidget::cellClicked, this, [this] { AnleggGrid_Click(); });
    connect(AnleggGrid, &QTableWidget::cellDoubleClicked, this, [this] { AnleggGrid_DblClick(); });

    Frame5 = new QGroupBox(QStringLiteral("Servicekontrakt"), tab1);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setGeometry(twr(4230, 195, 3525, 2310));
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
        c->setGeometry(twr(o.left, o.top, 1650, 255));
        BindControl(c, QStringLiteral("Anlegg"), QString::fromUtf8(o.column));
        m_kontrakt.insert(QString::fromUtf8(o.name), c);
    }
    auto pair = [this](const char* a, const char* b) {
        QCheckBox* ca = m_kontrakt.value(QString::fromUtf8(a));
        QCheckBox* cb = m_kontrakt.value(QString::fromUtf8(b));
        connect(ca, &QCheckBox::toggled, this, [this, ca, cb] { kontraktKryss(ca, cb); });
        connect(cb, &QCheckBox::toggled, this, [this, ca, cb] { kontraktKryss(cb, ca); });
    };
    pair("CÅrligSK", "CFGKontroll");
    pair("CSupportDag", "CSupport24T");
    auto* slabel = caption(Frame5, QStringLiteral("Responstid:"), twr(1800, 540, 975, 240));
    slabel->setObjectName(QStringLiteral("SLabel_1"));
    slabel->setFont(plain);
    auto* responstid = new QLineEdit(Frame5);
    responstid->setObjectName(QStringLiteral("SText_1"));
    responstid->setMaxLength(50);
    responstid->setFont(plain);
    responstid->setGeometry(twr(2775, 510, 675, 270));
    BindControl(responstid, QStringLiteral("Anlegg"), QStringLiteral("Responstid"));
    auto* serviceTekst = new QPlainTextEdit(Frame5);
    serviceTekst->setObjectName(QStringLiteral("SText_0"));
    serviceTekst->setFont(plain);
    serviceTekst->setGeometry(twr(90, 1860, 3345, 390));
    BindControl(serviceTekst, QStringLiteral("Anlegg"), QStringLiteral("ServiceTekst"));
    Frame5->setEnabled(false);

    Label3[0] = caption(tab1, QStringLiteral("Leverte Produkter"), twr(8280, 0, 2000, 240));
    Label3[0]->setObjectName(QStringLiteral("Label3_0"));
    LeveranseGrid = makeGrid(tab1, QStringLiteral("LeveranseGrid"));
    LeveranseGrid->setGeometry(twr(7785, 240, 6165, 2235));
    LeveranseGrid->setToolTip(QStringLiteral("INS for å lage NY"));
    LeveranseGrid->setColumnCount(11);
    connect(LeveranseGrid, &QTableWidget::cellDoubleClicked, this, [this] { LeveranseGrid_DblClick(); });

    Label3[1] = caption(tab1, QStringLiteral("Oppdrag på Anlegget"), twr(180, 2610, 2300, 240));
    Label3[1]->setObjectName(QStringLiteral("Label3_1"));
    Check4 = new QCheckBox(QStringLiteral("Vis Slettet"), tab1);
    Check4->setObjectName(QStringLiteral("Check4"));
    Check4->setGeometry(twr(2565, 2610, 1500, 240));
    connect(Check4, &QCheckBox::clicked, this, [this] { HentServicene(); });
    ServiceGrid = makeGrid(tab1, QStringLiteral("ServiceGrid"));
    ServiceGrid->setGeometry(twr(90, 2850, 11160, 1935));
    connect(ServiceGrid, &QTableWidget::cellDoubleClicked, this, [this] { ServiceGrid_DblClick(); });
    SSTab1->addTab(tab1, QStringLiteral("Anlegg / Oppdrag"));

    auto* tab2 = new QWidget;
    DokGrid = makeGrid(tab2, QStringLiteral("DokGrid"));
    DokGrid->setGeometry(twr(90, 285, 13020, 2490));
    m_dokumenter = new DocumentGrid(DokGrid, DocumentWindow::Office, this);
    Command1 = new QPushButton(QStringLiteral("Nytt Dokument"), tab2);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twr(135, 4380, 1905, 300));
    connect(Command1, &QPushButton::clicked, this, [this] { m_dokumenter->addDocument(m_aktivKundeId); });
    Label6 = caption(tab2, QString(), twr(2520, 4380, 1905, 300));
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAutoFillBackground(true);
    Bar = new QProgressBar(tab2);
    Bar->setObjectName(QStringLiteral("Bar"));
    Bar->setGeometry(twr(4455, 4380, 4695, 300));
    Bar->setValue(0);
    Bar->setTextVisible(false);
    Label7 = caption(tab2, QString(), twr(9180, 4380, 3390, 300));
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setAutoFillBackground(true);
    Command2 = new QPushButton(QStringLiteral("Avbryt"), tab2);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twr(12600, 4380, 915, 300));
    SSTab1->addTab(tab2, QStringLiteral("Dokumenter"));

    connect(SSTab1, &QTabWidget::currentChanged, this, [this] {
        if (m_lastet)
            SSTab1_Click();
    });

    // The value list pops up over whatever lies below the field it fills.
    for (QWidget* w : central->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != List1 && !w->objectName().isEmpty())
            allowOverlap(List1, w);
}

void frmKunde::byggMenyer()
{
    QMenuBar* bar = menuBar();
    auto named = [](QAction* a, const char* name) {
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    auto menu = [](QMenu* parent, const QString& title, const char* name) {
        QMenu* m = parent->addMenu(title);
        m->setObjectName(QString::fromUtf8(name));
        return m;
    };

    Bok = named(bar->addAction(QStringLiteral("&Booke Bok")), "Bok");
    connect(Bok, &QAction::triggered, this, [this] {
        if (QWidget* w = app().windows.find(QStringLiteral("NyttOppdrag"))) {
            if (w->isMinimized())
                w->showNormal();
            w->raise();
            w->activateWindow();
            return;
        }
        apneVindu(QStringLiteral("NyttOppdrag"), QStringLiteral("BOK"));
    });

    MnuUtskrift = bar->addMenu(QStringLiteral("&Utskrifter"));
    MnuUtskrift->setObjectName(QStringLiteral("MnuUtskrift"));
    QMenu* mnuK = menu(MnuUtskrift, QStringLiteral("Kunde"), "MnuK");
    MnuKundeListe = named(mnuK->addAction(QStringLiteral("KundeListe")), "MnuKundeListe");
    connect(MnuKundeListe, &QAction::triggered, this, [] { SkrivKundeliste(); });
    mnuKunderMedServicekontrakt =
        named(mnuK->addAction(QStringLiteral("Kunder Med Servicekontrakt")), "mnuKunderMedServicekontrakt");
    connect(mnuKunderMedServicekontrakt, &QAction::triggered, this,
            [this] { SkrivKunderMedServicekontrakt(QStringLiteral("1"), this); });
    mnuKunderUtenServicekontrakt =
        named(mnuK->addAction(QStringLiteral("Kunder Uten Servicekontrakt")), "mnuKunderUtenServicekontrakt");
    connect(mnuKunderUtenServicekontrakt, &QAction::triggered, this,
            [this] { SkrivKunderMedServicekontrakt(QStringLiteral("0"), this); });
    MnuKunderMedRespons = named(mnuK->addAction(QStringLiteral("Kunder med Responstid")), "MnuKunderMedRespons");
    connect(MnuKunderMedRespons, &QAction::triggered, this,
            [this] { SkrivKunderMedServicekontrakt(QStringLiteral("2"), this); });
    QMenu* mnuA = menu(MnuUtskrift, QStringLiteral("Anlegg"), "mnuA");
    mnuSkrivAnlegg = named(mnuA->addAction(QStringLiteral("Leverte Anlegg pr KundeGruppe ")), "mnuSkrivAnlegg");
    connect(mnuSkrivAnlegg, &QAction::triggered, this, [] { SkrivAnlegg(); });
    MnuNesteSK = named(mnuA->addAction(QStringLiteral("Neste SK besøk")), "MnuNesteSK");
    connect(MnuNesteSK, &QAction::triggered, this, [] { SkrivNesteSKBesøk(); });
    QMenu* mnus = menu(MnuUtskrift, QStringLiteral("Service"), "mnus");
    mnuSkrivServiceHistorie =
        named(mnus->addAction(QStringLiteral("Servicehistorie valgt Kunde")), "mnuSkrivServiceHistorie");
    connect(mnuSkrivServiceHistorie, &QAction::triggered, this, [this] {
        // The report prints what the fields show, unsaved edits included.
        ServiceHistoryCustomer c;
        c.id = m_aktivKundeId;
        c.navn = ControlText(txtFields.value(2));
        c.adresse = ControlText(txtFields.value(3));
        c.postBoks = ControlText(txtFields.value(4));
        c.postNummer = ControlText(txtFields.value(5));
        SkrivServiceHistorie(c);
    });
    MnuIkkeLverteArbeidsSedler =
        named(mnus->addAction(QStringLiteral("Ikke Innleverte Arbeidssedler")), "MnuIkkeLverteArbeidsSedler");
    connect(MnuIkkeLverteArbeidsSedler, &QAction::triggered, this, [] { SkrivIkkeLeverteArbeidssedler(); });

    MnuAnsatte = bar->addMenu(QStringLiteral("&Ansatte"));
    MnuAnsatte->setObjectName(QStringLiteral("MnuAnsatte"));
    mnuBrukere = named(MnuAnsatte->addAction(QStringLiteral("Brukere av VYRA")), "mnuBrukere");
    connect(mnuBrukere, &QAction::triggered, this, [this] { apneRegister(QStringLiteral("Brukere")); });
    mnuServicePersoner = named(MnuAnsatte->addAction(QStringLiteral("ServicePersonell")), "mnuServicePersoner");
    connect(mnuServicePersoner, &QAction::triggered, this, [this] { apneRegister(QStringLiteral("Tekniker")); });

    MnuVaktListe = named(bar->addAction(QStringLiteral("&Vaktliste")), "MnuVaktListe");
    connect(MnuVaktListe, &QAction::triggered, this,
            [this] { apneVindu(QStringLiteral("frmVaktListe"), QString()); });
    MnuInstallatør = named(bar->addAction(QStringLiteral("&Installatør")), "MnuInstallatør");
    connect(MnuInstallatør, &QAction::triggered, this,
            [this] { apneVindu(QStringLiteral("frmInstallatør"), QString()); });

    mnuStatus = bar->addMenu(QStringLiteral("Status"));
    mnuStatus->setObjectName(QStringLiteral("mnuStatus"));
    mnuStatusService = named(mnuStatus->addAction(QStringLiteral("Status Service")), "mnuStatusService");
    connect(mnuStatusService, &QAction::triggered, this, [this] {
        // The status overview switches this window on again when it closes.
        if (app().windows.isRegistered(QStringLiteral("frmStatusService")))
            setEnabled(false);
        apneVindu(QStringLiteral("frmStatusService"), QString());
    });
    mnuFakturering = named(bar->addAction(QStringLiteral("&Fakturering")), "mnuFakturering");
    connect(mnuFakturering, &QAction::triggered, this, &frmKunde::fakturering);

    MnuHSystem = bar->addMenu(QStringLiteral("&System"));
    MnuHSystem->setObjectName(QStringLiteral("MnuHSystem"));
    mnuSystem = named(MnuHSystem->addAction(QStringLiteral("System")), "mnuSystem");
    connect(mnuSystem, &QAction::triggered, this, [this] { apneVindu(QStringLiteral("Rettigheter"), QString()); });
    mnuLiveUpdate = named(MnuHSystem->addAction(QStringLiteral("Live Update")), "mnuLiveUpdate");
    connect(mnuLiveUpdate, &QAction::triggered, this,
            [this] { apneVindu(QStringLiteral("LiveUpdate"), QStringLiteral("Sjekk")); });

    MnuTilkobling = bar->addMenu(QStringLiteral("Tilkobling"));
    MnuTilkobling->setObjectName(QStringLiteral("MnuTilkobling"));
    MnuKoblettil = named(MnuTilkobling->addAction(QStringLiteral("Koblet til: ")), "MnuKoblettil");
    mnubrukveiviser =
        named(MnuTilkobling->addAction(QStringLiteral("Bruk Veiviser for tilkobling")), "mnubrukveiviser");
    connect(MnuTilkobling, &QMenu::aboutToShow, this, &frmKunde::visKobling);
    connect(mnubrukveiviser, &QAction::triggered, this, &frmKunde::brukVeiviser);

    // The search scope: never in the menu bar, popped up by the customer search.
    mnusøketter = new QMenu(QStringLiteral("Søk Etter"), this);
    mnusøketter->setObjectName(QStringLiteral("mnusøketter"));
    mnusøkaktive = named(mnusøketter->addAction(QStringLiteral("Aktive")), "mnusøkaktive");
    MnuSøkSlettede = named(mnusøketter->addAction(QStringLiteral("Slettede")), "MnuSøkSlettede");
    mnusøkaktive->setCheckable(true);
    MnuSøkSlettede->setCheckable(true);
    mnusøkaktive->setChecked(true);
    connect(mnusøkaktive, &QAction::triggered, this, [this] { sokOmfang(mnusøkaktive); });
    connect(MnuSøkSlettede, &QAction::triggered, this, [this] { sokOmfang(MnuSøkSlettede); });

    // Hidden until the load applies the rights.
    for (QAction* a : {Bok, MnuUtskrift->menuAction(), MnuAnsatte->menuAction(), MnuVaktListe, MnuInstallatør,
                       mnuStatus->menuAction(), mnuFakturering, MnuHSystem->menuAction(), mnubrukveiviser})
        a->setVisible(false);
}

void frmKunde::installerTastefilter(QWidget* w)
{
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(this);
}

// ---------------------------------------------------------------------------------------------
// Load

bool frmKunde::Form_Load()
{
    m_progress = std::make_unique<StatusAreaProgress>(Bar, Label6, Label7);
    setDocumentProgress(m_progress.get());

    // The ERP sales table answers: the invoice-status look-ups may read it.
    if (app().erpOnline()) {
        DbError e;
        app().ErpConnection->query(QStringLiteral("select salesid from QIVA_VYRASalesTable where 1 = 0"), {}, &e);
        if (!e)
            app().AxaptaSalgOk = true;
    }

    m_navigasjon.load(app().db());
    brukRettigheter();
    settKolonnebredder();
    plasser();

    setWindowTitle(QStringLiteral("Korvane Sikkerhet %1.%2 (Revisjon: %3) (Exe: %4)")
                       .arg(programVersionMajor())
                       .arg(programVersionMinor())
                       .arg(programVersionRevision())
                       .arg(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()));
    app().StandardSkriver = app().printers->defaultName();

    lesFirma();
    LagKundegruppeFilter();

    app().WorkOrderOffsetY = settingInt(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Top"), 0);
    app().WorkOrderOffsetX = settingInt(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Left"), 0);

    // Start customer: the one shown last, else the first by name.
    m_aktivKundeId = settingInt(QStringLiteral("StartUp"), QStringLiteral("SisteKunde"), 0);
    bool vist = false;
    if (m_aktivKundeId != 0) {
        app().RecordNotFound = false;
        HentKunde(m_aktivKundeId);
        vist = !app().RecordNotFound;
    }
    if (!vist) {
        const int forste = forsteKunde(app().db());
        if (forste == 0) {
            msgBox(QStringLiteral("Det finnes Ingen Kunder i Basen?\?!"));
            return false;
        }
        m_aktivKundeId = forste;
        HentKunde(forste);
    }

    mnubrukveiviser->setVisible(settings().get(QStringLiteral("Connections"), QStringLiteral("QuickConnect"),
                                               QStringLiteral("0")) == QLatin1String("1"));
    mnuFakturering->setVisible(right("kanfakturere"));

    m_lastet = true;
    const int tab = settingInt(QStringLiteral("StartUp"), QStringLiteral("SisteTab"), 0);
    if (tab >= 0 && tab < SSTab1->count() && SSTab1->isTabVisible(tab) && tab != SSTab1->currentIndex())
        SSTab1->setCurrentIndex(tab);  // runs the tab's click
    if (app().UpdateHelpFile)
        app().UpdateHelpFile();
    return true;
}

void frmKunde::brukRettigheter()
{
    const bool kanEndreKunde = right("KanEndreKunde");
    const bool kanseService = right("KanseService");
    const bool kanseAnlegg = right("KanseAnlegg");
    const bool kanseperson = right("Kanseperson");

    if (right("Supervisor"))
        MnuHSystem->menuAction()->setVisible(true);
    if (kanseperson)
        MnuAnsatte->menuAction()->setVisible(true);
    if (kanEndreKunde) {
        Check1->setVisible(true);
        for (QPushButton* b : Command4)
            b->setEnabled(true);
    } else {
        Check2->setEnabled(false);
        command3->setVisible(false);
    }
    if (kanseService) {
        MnuUtskrift->menuAction()->setVisible(true);
        mnuServicePersoner->setVisible(true);
        mnuKunderMedServicekontrakt->setVisible(true);
        Bok->setVisible(true);
        Bok->setEnabled(true);
    } else {
        mnuServicePersoner->setVisible(false);
        mnuKunderMedServicekontrakt->setVisible(false);
        Command8->setEnabled(false);
        ServiceGrid->setVisible(false);
        Label3[1]->setVisible(false);
        Check4->setVisible(false);
        Bok->setEnabled(false);
    }
    if (!right("KanEndreService"))
        Command8->setVisible(false);
    if (right("KanseVaktliste"))
        MnuVaktListe->setVisible(true);
    if (right("KanseInstallatør"))
        MnuInstallatør->setVisible(true);
    if (kanseAnlegg) {
        MnuUtskrift->menuAction()->setVisible(true);
    } else {
        mnuSkrivAnlegg->setVisible(false);
        SSTab1->setTabVisible(1, false);
    }
    if (!kanseAnlegg && !kanseperson)
        SSTab1->setVisible(false);
    if (!right("KanSedok"))
        SSTab1->setTabVisible(2, false);
    if (right("KanGodkjenne") || right("kanfakturere"))
        mnuStatus->menuAction()->setVisible(true);
}

void frmKunde::settKolonnebredder()
{
    auto width = [](const QString& section, int col, int def) {
        return settingInt(section, QStringLiteral("ColWidth%1").arg(col), def);
    };
    // Lists bound to statements get their columns when they are first filled; the widths are
    // kept here and applied by fyllGrid.
    PersonGrid->setProperty("Section", QStringLiteral("Person_Flex"));
    ServiceGrid->setProperty("Section", QStringLiteral("service_Flex"));
    AnleggGrid->setProperty("Section", QStringLiteral("KundeAnl_Flex"));
    settLeveranseOverskrifter();
    for (int c = 2; c <= 10; ++c)
        setTwipColumnWidth(LeveranseGrid, c, width(QStringLiteral("KundeLev_Flex"), c, 1000));
    LeveranseGrid->setColumnHidden(0, true);
    LeveranseGrid->setColumnHidden(1, true);
    for (int c = 1; c <= 5; ++c)
        setTwipColumnWidth(DokGrid, c, width(QStringLiteral("DokGrid_Flex"), c, c == 2 || c == 3 ? 3000 : 1500));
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
    setGeometry(tw(left), tw(top), tw(width), tw(height));
    setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
}

void frmKunde::lesFirma()
{
    QSqlQuery q = app().db().query(QStringLiteral("select ID, Logo1, Logo2, FakturaMappe from Firma order by ID"));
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
// Grids

void frmKunde::fyllGrid(QTableWidget* grid, const QString& sql, const QVariantList& params,
                        const QStringList& dateColumns)
{
    fillGridFromQuery(grid, app().db(), sql, params, dateColumns);
    const QString section = grid->property("Section").toString();
    if (section.isEmpty() || grid->columnCount() == 0)
        return;
    grid->setColumnHidden(0, true);
    const int last = grid == PersonGrid ? 7 : grid == ServiceGrid ? 6 : 3;
    const int def = grid == AnleggGrid ? 800 : 1200;
    for (int c = 1; c <= last && c < grid->columnCount(); ++c) {
        setTwipColumnWidth(grid, c, settingInt(section, QStringLiteral("ColWidth%1").arg(c), def));
        if (grid == ServiceGrid)
            grid->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void frmKunde::tomGrid(QTableWidget* grid)
{
    grid->setRowCount(0);
}

int frmKunde::valgtRad(QTableWidget* grid) const
{
    const auto rows = grid->selectionModel()->selectedRows();
    if (!rows.isEmpty())
        return rows.first().row();
    return grid->rowCount() > 0 && grid->currentRow() >= 0 ? grid->currentRow() : -1;
}

QString frmKunde::celle(QTableWidget* grid, int row, int col) const
{
    const QTableWidgetItem* it = grid->item(row, col);
    return it ? it->text() : QString();
}

// ---------------------------------------------------------------------------------------------
// Customer record

void frmKunde::lagreKunde()
{
    if (right("KanEndreKunde"))
        SaveFormRecord(this, m_aktivKundeId, QStringLiteral("Kunde"), true);
}

void frmKunde::HentKunde(int ID)
{
    if (ID != m_aktivKundeId && right("KanEndreKunde")) {
        SaveFormRecord(this, m_aktivKundeId, QStringLiteral("Kunde"), true);
        if (m_anleggId != 0)
            SaveFormRecord(this, m_anleggId, QStringLiteral("Anlegg"), true);
    }
    m_aktivKundeId = ID;
    LblID->setText(QString::number(ID));
    LoadFormRecord(this, ID, QStringLiteral("Kunde"));
    m_personerHentet = false;
    Hentpersoner();
    m_anleggHentet = false;
    HentAnleggene();
    Text1->clear();
    HentDok();
}

void frmKunde::Hentpersoner()
{
    if (m_personerHentet)
        return;
    m_personerHentet = true;
    fyllGrid(PersonGrid, personerSql(), {Check1->isChecked() ? 1 : 0, m_aktivKundeId});
}

void frmKunde::oppdaterPersoner()
{
    m_personerHentet = false;
    Hentpersoner();
}

void frmKunde::FinnKunde(const QString& Retning)
{
    if (m_navigasjon.isEmpty())
        return;
    lagreKunde();
    HentKunde(m_navigasjon.step(m_aktivKundeId, Retning == QLatin1String("Neste")));
}

void frmKunde::Text1_KeyUp(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const QString text = Text1->text().trimmed();
    // Only a whole number is an order number; other text is left alone.
    bool ok = false;
    const int nr = text.toInt(&ok);
    if (text.isEmpty() || !ok || nr == 0)
        return;
    lagreKunde();
    int kundeId = 0;
    int anleggId = 0;
    if (!finnOppdrag(app().db(), nr, &kundeId, &anleggId)) {
        msgBox(QStringLiteral("Oppdrag nr: ") + Text1->text() + QStringLiteral(" eksisterer ikke"));
        return;
    }
    HentKunde(kundeId);
    velgAnleggRad(anleggId);
    AnleggGrid_Click();
    velgOppdragRad(nr);
    Text1->setText(QString::number(nr));
    Text1->setCursorPosition(Text1->text().size());
}

void frmKunde::command3_Click()
{
    if (msgBox(QStringLiteral("Sikker du vil lage NY kunde?"), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
        != MsgResult::Yes)
        return;
    const int id = InsertAndGetId(
        QStringLiteral("insert into Kunde (Navn, Opprettet, Opprettet_av, Kategori) values ('Ny Kunde', getdate(), ?, ?)"),
        {app().login.AktivBrukerNavn, Label5[1]->text()}, QStringLiteral("Kunde"));
    if (id <= 0)
        return;
    HentKunde(id);
    auto* navn = qobject_cast<QLineEdit*>(txtFields.value(2));
    navn->setFocus();
    navn->selectAll();
}

void frmKunde::Command4_Click(int index)
{
    if (List1->isVisible()) {
        List1->setVisible(false);
        return;
    }
    static const char* codes[] = {"FOR", "KKA", "KAN", "BRA"};
    List1->setProperty("Tag", QString::fromLatin1(codes[index]));
    const QPoint at = Label5[index]->mapTo(centralWidget(), QPoint(0, Label5[index]->height()));
    List1->move(at.x() + tw(100), at.y());
    HentVerdiliste(List1);
    List1->raise();
    List1->setVisible(true);
}

void frmKunde::List1_DblClick()
{
    const QString type = List1->property("Tag").toString();
    const int field = type == QLatin1String("FOR") ? 0 : type == QLatin1String("KKA") ? 1 : type == QLatin1String("KAN") ? 2 : 3;
    if (QListWidgetItem* it = List1->currentItem()) {
        Label5[field]->setText(it->text());
        Label5[field]->setProperty(kDataChanged, true);
    }
    List1->setVisible(false);
}

void frmKunde::List1_KeyUp(int key)
{
    if (!right("KanEndreVerdiliste")) {
        msgBox(QStringLiteral("Du har ikke rettighet til å endre Verdiliste"));
        return;
    }
    if (key == Qt::Key_Insert)
        NyVerdi(List1);
    else if (key == Qt::Key_Delete)
        SlettVerdi(List1);
}

void frmKunde::txtFields_Change(int index)
{
    QWidget* w = txtFields.value(index);
    if (index == 5) {
        Label1->setText(HentPostSted(ControlText(w)));
    } else if (index == 9 || index == 17) {
        auto* p = static_cast<QPlainTextEdit*>(w);
        QPalette pal = p->palette();
        pal.setColor(QPalette::Base, p->toPlainText().trimmed().isEmpty() ? QColor(Qt::white) : QColor(255, 0, 0));
        p->setPalette(pal);
    }
}

// ---------------------------------------------------------------------------------------------
// Contact persons

void frmKunde::PersonGrid_DblClick()
{
    const int row = valgtRad(PersonGrid);
    if (row < 0)
        return;
    apnePersonkort(celle(PersonGrid, row, 0).toInt());
}

void frmKunde::apnePersonkort(int personId)
{
    if (QWidget* w = apneVindu(QStringLiteral("frmPerson"), QStringLiteral("FraKunde")))
        QMetaObject::invokeMethod(w, "visPerson", Q_ARG(int, personId));
}

void frmKunde::apneRegister(const QString& utvalg)
{
    // The person window as a register of program users ("Kunde") or technicians (no mode).
    const QString mode = utvalg == QLatin1String("Brukere") ? QStringLiteral("Kunde") : QString();
    if (QWidget* w = apneVindu(QStringLiteral("frmPerson"), mode))
        QMetaObject::invokeMethod(w, "visRegister", Q_ARG(QString, utvalg));
}

void frmKunde::PersonGrid_KeyUp(int key)
{
    if (!right("KanEndreKunde"))
        return;
    if (key == Qt::Key_Insert) {
        LagNyPerson();
    } else if (key == Qt::Key_Delete) {
        const int row = valgtRad(PersonGrid);
        if (row < 0)
            return;
        if (msgBox(QStringLiteral("Ønsker du å Slette ") + celle(PersonGrid, row, 1) + QStringLiteral("?"),
                   MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
            != MsgResult::Yes)
            return;
        ExecuteSql(QStringLiteral("update Person set Slettet = 1 where ID = ?"), {celle(PersonGrid, row, 0).toInt()},
                   QStringLiteral("FrmKunde"), QStringLiteral("Slette KontaktPerson"));
        oppdaterPersoner();
    }
}

void frmKunde::LagNyPerson()
{
    const int id = LagKontaktPerson(KontaktEier::Kunde, m_aktivKundeId);
    if (id == 0)
        return;
    oppdaterPersoner();
    apnePersonkort(id);
}

// ---------------------------------------------------------------------------------------------
// Sites, deliveries and work orders

void frmKunde::HentAnleggene()
{
    if (m_anleggHentet)
        return;
    m_anleggHentet = true;
    fyllGrid(AnleggGrid, anleggSql(), {m_aktivKundeId, Check3->isChecked() ? 1 : 0}, {QStringLiteral("NesteBesøk")});
    if (AnleggGrid->rowCount() > 0) {
        AnleggGrid->selectRow(0);
        AnleggGrid->setCurrentCell(0, 0);
        m_anleggId = celle(AnleggGrid, 0, 0).toInt();
        Command8->setEnabled(right("KanseService"));
        AnleggGrid_Click();
    } else {
        m_anleggId = 0;
        tomGrid(ServiceGrid);
        tomGrid(LeveranseGrid);
        Command8->setEnabled(false);
    }
}

void frmKunde::oppdaterAnlegg()
{
    fyllGrid(AnleggGrid, anleggSql(), {m_aktivKundeId, Check3->isChecked() ? 1 : 0}, {QStringLiteral("NesteBesøk")});
}

void frmKunde::AnleggGrid_Click()
{
    const int row = valgtRad(AnleggGrid);
    if (row < 0)
        return;
    m_anleggId = celle(AnleggGrid, row, 0).toInt();
    HentLeveranser(m_anleggId, LeveranseGrid);
    HentServicene();
    LoadFormRecord(this, m_anleggId, QStringLiteral("Anlegg"));
}

void frmKunde::velgAnleggRad(int anleggId)
{
    for (int r = 0; r < AnleggGrid->rowCount(); ++r) {
        if (celle(AnleggGrid, r, 0).toInt() == anleggId) {
            AnleggGrid->selectRow(r);
            AnleggGrid->setCurrentCell(r, 0);
            return;
        }
    }
}

void frmKunde::velgOppdragRad(int oppdragId)
{
    for (int r = 0; r < ServiceGrid->rowCount(); ++r) {
        if (celle(ServiceGrid, r, 0).toInt() == oppdragId) {
            ServiceGrid->selectRow(r);
            ServiceGrid->setCurrentCell(r, 1);
            ServiceGrid->scrollToItem(ServiceGrid->item(r, 1), QAbstractItemView::PositionAtTop);
            return;
        }
    }
    ServiceGrid->clearSelection();
}

void frmKunde::HentServicene()
{
    const int row = valgtRad(AnleggGrid);
    if (row < 0) {
        tomGrid(ServiceGrid);
        return;
    }
    fyllGrid(ServiceGrid, oppdragSql(), {Check4->isChecked() ? 1 : 0, celle(AnleggGrid, row, 0).toInt()},
             {QStringLiteral("Utføres"), QStringLiteral("Utført")});
}

void frmKunde::oppdaterService()
{
    HentServicene();
}

void frmKunde::HentProdukterOgService()
{
    if (m_anleggId != 0 && right("KanEndreKunde"))
        SaveFormRecord(this, m_anleggId, QStringLiteral("Anlegg"), true);
    HentLeveranser(m_anleggId, LeveranseGrid);
    if (m_anleggId != 0)
        LoadFormRecord(this, m_anleggId, QStringLiteral("Anlegg"));
    HentServicene();
}

void frmKunde::kontraktKryss(QCheckBox* ticked, QCheckBox* partner)
{
    if (!app().FillingControls && ticked->isChecked())
        partner->setChecked(false);
}

void frmKunde::LagNyttAnlegg()
{
    if (!right("KanEndreAnlegg"))
        return;
    if (msgBox(QStringLiteral("Ønsker du å lage nytt Anlegg? "), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
        != MsgResult::Yes)
        return;
    const int id = InsertAndGetId(
        QStringLiteral("insert into Anlegg (KundeID, Opprettet, Opprettet_AV, Betegnelse) values (?, getdate(), ?, 'Nytt Anlegg')"),
        {m_aktivKundeId, app().login.AktivBrukerNavn}, QStringLiteral("Anlegg"));
    if (id <= 0)
        return;
    oppdaterAnlegg();
    if (QWidget* w = apneVindu(QStringLiteral("frmAnlegg"), QStringLiteral("Kunde")))
        QMetaObject::invokeMethod(w, "HentAnlegg", Q_ARG(int, id));
    Command8->setEnabled(right("KanseService"));
}

void frmKunde::AnleggGrid_DblClick()
{
    const int row = valgtRad(AnleggGrid);
    if (row < 0)
        return;
    const int id = celle(AnleggGrid, row, 0).toInt();
    if (QWidget* w = apneVindu(QStringLiteral("frmAnlegg"), QStringLiteral("Kunde")))
        QMetaObject::invokeMethod(w, "HentAnlegg", Q_ARG(int, id));
}

void frmKunde::AnleggGrid_KeyUp(int key)
{
    if (key == Qt::Key_Insert) {
        LagNyttAnlegg();
        return;
    }
    if (key != Qt::Key_Delete || !right("KanEndreAnlegg"))
        return;
    const int row = valgtRad(AnleggGrid);
    if (row < 0)
        return;
    if (msgBox(QStringLiteral("Sikkert du ønsker å slette Anlegget? "), MsgButtons::YesNo, MsgIcon::Question,
               MsgResult::No)
        != MsgResult::Yes)
        return;
    int changed = 0;
    const DbError e = app().db().exec(QStringLiteral("update Anlegg set Slettet = 1 where ID = ?"),
                                      {celle(AnleggGrid, row, 0).toInt()}, &changed);
    if (!e && changed > 0)
        oppdaterAnlegg();
    else
        msgBox(QStringLiteral("Greide ikke slette anlegget"));
}

void frmKunde::apneLeveranser()
{
    const int row = valgtRad(AnleggGrid);
    if (row < 0)
        return;
    const int anleggId = celle(AnleggGrid, row, 0).toInt();
    if (QWidget* w = apneVindu(QStringLiteral("FrmLeveranse"), QStringLiteral("Kunde"))) {
        w->setProperty("lblAnleggID", anleggId);
        QMetaObject::invokeMethod(w, "Hentleverte");
    }
}

void frmKunde::LeveranseGrid_DblClick()
{
    if (LeveranseGrid->rowCount() > 0 && right("KanseLeveranse"))
        apneLeveranser();
}

void frmKunde::LeveranseGrid_KeyUp(int key)
{
    if (key == Qt::Key_Insert) {
        if (right("KanseLeveranse"))
            apneLeveranser();
        return;
    }
    if (key != Qt::Key_Delete || !right("KanEndreLeveranse"))
        return;
    const int row = valgtRad(LeveranseGrid);
    if (row < 0)
        return;
    if (msgBox(QStringLiteral("Er det sikkert du vil slette levert produkt: ") + celle(LeveranseGrid, row, 5),
               MsgButtons::YesNo, MsgIcon::None, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    const bool materiell = celle(LeveranseGrid, row, 0) == QLatin1String("0");
    const int id = celle(LeveranseGrid, row, materiell ? 1 : 0).toInt();
    const QString sql = materiell ? QStringLiteral("delete from ServiceMateriell where ID = ?")
                                  : QStringLiteral("delete from Leveranse where ID = ?");
    if (ExecuteSql(sql, {id}, QStringLiteral("FrmKunde"), QStringLiteral("Leveransegrid_KeyUp")) == 0)
        LeveranseGrid->removeRow(row);
}

void frmKunde::ServiceGrid_DblClick()
{
    const int row = valgtRad(ServiceGrid);
    if (row < 0 || app().FillingControls)
        return;
    const int id = celle(ServiceGrid, row, 0).toInt();
    if (QWidget* w = apneVindu(QStringLiteral("frmOppdrag"), QStringLiteral("Kunde")))
        QMetaObject::invokeMethod(w, "HentOppdraget", Q_ARG(int, id));
}

void frmKunde::ServiceGrid_KeyUp(int key)
{
    if (key != Qt::Key_Insert && key != Qt::Key_Delete)
        return;
    if (app().windows.find(QStringLiteral("NyttOppdrag"))) {
        msgBox(QStringLiteral("Bookebok allerede åpen!"));
        return;
    }
    const bool kanEndre = right("KanEndreService");
    if (key == Qt::Key_Insert) {
        if (AnleggGrid->rowCount() > 0) {
            if (kanEndre)
                apneNyttOppdrag();
            else
                msgBox(QStringLiteral("Du har ikke rettigheter til å lage ny Service!"));
        } else if (kanEndre) {
            msgBox(QStringLiteral("Det må først opprettes anlegg på Kunden!"));
        }
        return;
    }
    if (!kanEndre)
        return;
    const int row = valgtRad(ServiceGrid);
    if (row < 0)
        return;
    const int id = celle(ServiceGrid, row, 0).toInt();
    QSqlQuery q = app().db().query(QStringLiteral("select Utført from Oppdrag where ID = ?"), {id});
    if (!q.next())
        return;  // already gone: nothing to delete
    const QString question = q.value(0).isNull() ? QStringLiteral("Sikkert du vil slette denne SERVICE ?")
                                                 : QStringLiteral("Servicen er UTFØRT! Vil du likevel SLETTE DEN ?");
    if (msgBox(question, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No) != MsgResult::Yes)
        return;
    int changed = 0;
    const DbError e = app().db().exec(QStringLiteral("update Oppdrag set Slettet = 1 where ID = ?"), {id}, &changed);
    if (!e && changed > 0)
        oppdaterService();
    else
        msgBox(QStringLiteral("Greide ikke slette Service!"));
}

void frmKunde::apneNyttOppdrag()
{
    apneVindu(QStringLiteral("NyttOppdrag"), QStringLiteral("Kunde"));
}

void frmKunde::Command8_Click()
{
    if (QWidget* w = app().windows.find(QStringLiteral("NyttOppdrag"))) {
        if (w->property("Tag").toString() != QLatin1String("Kunde")) {
            msgBox(QStringLiteral("Bookebok er allerede Åpen, og må først lukkes!"));
            w->showNormal();
        }
        w->raise();
        w->activateWindow();
        return;
    }
    apneNyttOppdrag();
}

// ---------------------------------------------------------------------------------------------
// Documents

void frmKunde::HentDok()
{
    m_dokumenter->fill(m_aktivKundeId);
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

void frmKunde::Form_Resize()
{
    if (!centralWidget())
        return;
    const QSize inner = centralWidget()->size();
    const int tabWidth = inner.width() - tw(50);
    const int tabHeight = inner.height() - SSTab1->y() - tw(50);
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
    switch (SSTab1->currentIndex()) {
    case 0:
        if (pw - tw(200) > 0 && ph - tw(500) > 0)
            PersonGrid->resize(pw - tw(200), ph - tw(500));
        break;
    case 1:
        setWidth(LeveranseGrid, pw - LeveranseGrid->x() - tw(100));
        if (pw - ServiceGrid->x() - tw(100) > 0 && ph - ServiceGrid->y() - tw(100) > 0)
            ServiceGrid->resize(pw - ServiceGrid->x() - tw(100), ph - ServiceGrid->y() - tw(100));
        break;
    case 2: {
        const int top = ph - Command1->height() - tw(100);
        if (top <= DokGrid->y())
            break;
        Command1->move(Command1->x(), top);
        if (pw - DokGrid->x() - tw(100) > 0)
            DokGrid->resize(pw - DokGrid->x() - tw(100), top - DokGrid->y() - tw(100));
        for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label7), static_cast<QWidget*>(Bar),
                           static_cast<QWidget*>(Command2)})
            w->move(w->x(), top);
        Command2->move(pw - Command2->width() - tw(100), top);
        setWidth(Label7, pw - Label7->x() - Command2->width() - tw(150));
        break;
    }
    default: break;
    }
}

void frmKunde::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmKunde::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (QWidget* w = app().windows.find(QStringLiteral("frmAlarmOverføring")))
            w->raise();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys

bool frmKunde::eventFilter(QObject* watched, QEvent* event)
{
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
// Menus

QWidget* frmKunde::apneVindu(const QString& name, const QString& mode)
{
    // The windows of later subsystems come through the registry; until one is there, say so.
    if (!app().windows.isRegistered(name)) {
        msgBox(QStringLiteral("Vinduet ") + name + QStringLiteral(" er ikke tilgjengelig i denne versjonen."),
               MsgButtons::Ok, MsgIcon::Information);
        return nullptr;
    }
    QWidget* w = app().windows.open(name, mode);
    if (w)
        w->setProperty("Tag", mode);
    return w;
}

void frmKunde::visKobling()
{
    MnuKoblettil->setText(QStringLiteral("Tilkoblet: ") + app().connection.Database + QStringLiteral(" på: ")
                          + app().connection.Server);
}

void frmKunde::brukVeiviser()
{
    settings().save(QStringLiteral("Connections"), QStringLiteral("QuickConnect"), QStringLiteral("0"));
    mnubrukveiviser->setVisible(false);
}

void frmKunde::fakturering()
{
    if (!app().erpOnline()) {
        msgBox(QStringLiteral("Har ikke kontakt med Axapta Basen!"));
        return;
    }
    const QString mappe = app().FakturaMappe;
    bool ok = !mappe.isEmpty();
    if (ok) {
        const QString test = mappe + QStringLiteral("VYRARWTest.vyra");
        QFile::remove(test);
        QFile f(test);
        ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write("testing\n") == 8;
        f.close();
        ok = ok && QFile::remove(test);
    }
    if (!ok) {
        msgBox(QStringLiteral("FakturaMappe ikke definert,\neller du har ikke tilgang til den!"));
        return;
    }
    apneVindu(QStringLiteral("frmFakturering"), QStringLiteral("Kunde"));
}

// ---------------------------------------------------------------------------------------------
// Close

void frmKunde::lagreKolonnebredder()
{
    auto save = [](const QString& section, QTableWidget* g, int from, int to) {
        for (int c = from; c <= to && c < g->columnCount(); ++c)
            settings().save(section, QStringLiteral("ColWidth%1").arg(c), QString::number(toTwips(g->columnWidth(c))));
    };
    save(QStringLiteral("Service_Flex"), ServiceGrid, 1, 6);
    save(QStringLiteral("Person_Flex"), PersonGrid, 1, 7);
    save(QStringLiteral("KundeLev_Flex"), LeveranseGrid, 2, 10);
    save(QStringLiteral("KundeAnl_Flex"), AnleggGrid, 1, 3);
    save(QStringLiteral("DokGrid_Flex"), DokGrid, 1, 5);
}

void frmKunde::closeEvent(QCloseEvent* event)
{
    if (m_lukket) {
        event->accept();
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
    settings().save(s, QStringLiteral("Left"), QString::number(toTwips(g.x())));
    settings().save(s, QStringLiteral("Top"), QString::number(toTwips(g.y())));
    settings().save(s, QStringLiteral("Width"), QString::number(toTwips(g.width())));
    settings().save(s, QStringLiteral("Heigth"), QString::number(toTwips(g.height())));
    QApplication::restoreOverrideCursor();

    for (const char* name : {"frmOppdrag", "frmPerson"})
        if (QWidget* w = app().windows.find(QString::fromLatin1(name)))
            w->close();

    const int logg = app().login.BrukerloggID;
    QSqlQuery q = app().db().query(QStringLiteral("select ID from UserLog where ID = ?"), {logg});
    if (q.next())
        ExecuteSql(QStringLiteral("update UserLog set LogOut = getdate() where ID = ?"), {q.value(0).toInt()},
                   QStringLiteral("FrmKunde"), QStringLiteral("Oppdatering Userlog ved Logout"));

    if (m_aktivKundeId != 0)
        lagreKunde();
    settings().sync();
    event->accept();
    if (onProgramEnd)
        onProgramEnd();
}

// ---------------------------------------------------------------------------------------------

void registerFrmKunde(WindowRegistry& windows)
{
    windows.registerFactory(QStringLiteral("frmKunde"), [](const QString&) -> QWidget* {
        auto* w = new frmKunde;
        if (!w->Form_Load()) {
            // No customer to show: no window, and start-up ends the program without any closing work.
            delete w;
            return nullptr;
        }
        return w;
    });
}

}  // namespace vyra
