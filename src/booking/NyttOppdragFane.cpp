/*
 * Builds and runs the form on which a new job is booked: order details on the left; site and
 * contact, invoice customer and recent invoice places on the right. Customer, site, technician and
 * day come in through LastKunde, VelgAnlegg and VelgTeknikerOgDag; the user fills in the rest with
 * the help of pop-up lists, a calendar and ERP lookups. The widgets hold most of the state, hidden
 * labels and dynamic properties included, and Lagre_Click gathers it into one NyttOppdragVerdier.
 * Changed marks on the controls tell HarEndringer whether there is unsaved input, and merkFrigitt
 * clears them after a save.
 */
#include "booking/NyttOppdragFane.h"

#include "booking/OppdragLagring.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/Controls.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/db/Db.h"
#include "orders/SelgerListe.h"
#include "orders/frmAxaptaCust.h"
#include "output/frmVisSide.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <cmath>

namespace vyra {

namespace {

const QString kFaneSeksjon = QStringLiteral("NyttOppdrag");
// Property on the two day fields that holds the QDate behind the text shown.
constexpr char kDag[] = "Dag";
// Entries of Combo1 taken from the ERP system carry the ERP contact's record ID, not a person's.
constexpr int kErpKontakt = Qt::UserRole + 1;

const QColor kLysOransje(255, 224, 192);
const QColor kLysGrå(224, 224, 224);

// A display label in the tooltip colour.
QLabel* visning(QWidget* eier, const QString& navn, const QRect& r)
{
    QLabel* l = etikett(eier, QString(), r, navn);
    // A label does not paint its own background by default; without this the Window colour set
    // below would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    l->setPalette(p);
    senketKant(l);
    return l;
}

QLineEdit* tekstfelt(QWidget* eier, const QString& navn, const QRect& r, int maks = 0)
{
    auto* e = new QLineEdit(eier);
    e->setObjectName(navn);
    e->setGeometry(r);
    // A limit of 0 means none was asked for and leaves Qt's own default in place.
    if (maks > 0)
        e->setMaxLength(maks);
    BindControl(e, QString(), QString());
    return e;
}

QPlainTextEdit* flerlinjet(QWidget* eier, const QString& navn, const QRect& r)
{
    auto* e = new QPlainTextEdit(eier);
    e->setObjectName(navn);
    e->setGeometry(r);
    BindControl(e, QString(), QString());
    return e;
}

void farge(QWidget* w, const QColor& bakgrunn)
{
    // Base is the role entry fields paint their background with. It is set for all colour groups,
    // so the colour also holds while a field is disabled, as the ERP fields in byggFaktura are.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, bakgrunn);
    w->setPalette(p);
}

// A list that pops up over other controls of its frame does so on purpose.
void leggOver(QWidget* popup)
{
    // Compares geometry as it is at the call, in the coordinates of the shared parent. Siblings
    // without an object name are passed over.
    for (QObject* o : popup->parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w != popup && !w->objectName().isEmpty() && w->geometry().intersects(popup->geometry()))
            allowOverlap(popup, w);
    }
}

bool merket(const QObject* o)
{
    // A widget that has no such property gives an invalid QVariant, which reads as false.
    return o->property(kDataChanged).toBool();
}

void fjernMerke(QWidget* w)
{
    // Only an existing mark is reset, so merkFrigitt can run over all child widgets without giving
    // plain labels and buttons a property they never had.
    if (w->property(kDataChanged).isValid())
        w->setProperty(kDataChanged, false);
}

QString tekstAv(const QPlainTextEdit* e)
{
    return e->toPlainText();
}

}  // namespace

NyttOppdragFane::NyttOppdragFane(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("NyttOppdragFane"));
    useWindowFont(this);
    byggOrdre();
    byggSted();
    byggFaktura();
    // The right-hand frames end at 7920 + 6480 = 14400 twips across and the lowest at 120 + 7320 =
    // 7440 down; a margin of 120 on each gives 14520 by 7560.
    setMinimumSize(twipRect(0, 0, 14520, 7560).size());
}

// Fits the form into bredde pixels by narrowing and moving the controls where they stand. It
// measures the present layout, so a repeated call takes only what is still lacking, with its
// limits taken from the widths of that moment. It only shrinks: a larger width later does not give
// the room back, and when both limits are reached the form stays wider than asked.
void NyttOppdragFane::holdBredde(int bredde)
{
    const int marg = twipsToPixels(120);
    int kant = 0;
    for (QWidget* c : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        kant = std::max(kant, c->geometry().right() + 1);
    // With the frames ending at pixel 960, a margin of 8 and a width of 900, 68 pixels are
    // lacking. At a width of 1000 the result is -32 and nothing is moved.
    const int mangler = kant + marg - bredde;
    if (mangler <= 0)
        return;
    const auto smalere = [](std::initializer_list<QWidget*> kontroller, int d) {
        for (QWidget* c : kontroller)
            c->resize(c->width() - d, c->height());
    };
    const auto venstre = [](std::initializer_list<QWidget*> kontroller, int d) {
        for (QWidget* c : kontroller)
            c->move(c->x() - d, c->y());
    };
    // The order form gives first, down to half the sales person's name: its wide fields narrow and
    // the buttons beside them move left.
    const int ordre = std::min(mangler, LblSelgerNavn->width() / 2);
    // With 168 pixels lacking and a name label 232 wide, ordre is 116 and the remaining 52 are
    // asked of the right-hand frames. With 68 lacking, ordre is 68 and those frames only move.
    smalere({Frame1, txtFields6, txtFields0, TypeList, BeskrList, txtFields7, LblSelgerNavn, SelgerGrid}, ordre);
    venstre({VelgTyper, VelgBeskrivelser, Lagre, lblSalgsAnsvarlig}, ordre);
    // A column does not follow the width of its grid, so it is worked out again by the same
    // formula as in byggOrdre.
    SelgerGrid->setColumnWidth(2, SelgerGrid->width() - twipsToPixels(400));
    // The frames on the right move beside it and give the rest, down to two thirds of their width:
    // their names, addresses and lists narrow, and the phone and mobile fields share what they give.
    const int sted = std::min(mangler - ordre, Frame2->width() / 3);
    venstre({Frame2, Frame4, Frame5}, ordre);
    smalere({Frame2, Frame4, Frame5, Kunde0, Label4, Combo1, Text4, txtFields18, txtFields11, Label2_1, List1}, sted);
    // This label has no member, so it is found by the object name byggSted gives it. Renaming it
    // there would leave a null pointer here.
    QWidget* mobil = Frame2->findChild<QWidget*>(QStringLiteral("Label3_2"));
    // The halves must add up to sted for odd numbers too. With sted = 51 the phone field gives 25,
    // the mobile label and field move 25 to the left, and the mobile field gives 26, so its right
    // edge moves the full 51 along with the frame's.
    smalere({Text2_0}, sted / 2);
    venstre({mobil, Text2_1}, sted / 2);
    smalere({Text2_1}, sted - sted / 2);
    // Otherwise the minimum set in the constructor would keep the form at its old width, however
    // narrow its controls have become.
    setMinimumWidth(minimumWidth() - ordre - sted);
}

// Lays out the order form in twips and then connects it. The pop-ups are created after the fields
// so that they lie above them in the stacking order.
void NyttOppdragFane::byggOrdre()
{
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twipRect(120, 120, 7680, 7320));
    QWidget* f = Frame1;

    const int ledetekstV = 120, ledetekstB = 1440, feltV = 1620;
    auto ledetekst = [&](int indeks, const QString& tekst, int topp) {
        return etikett(f, tekst, twipRect(ledetekstV, topp + 45, ledetekstB, 240), QStringLiteral("lblLabels_%1").arg(indeks));
    };

    ledetekst(6, QStringLiteral("OppdragsType:"), 300);
    txtFields6 = tekstfelt(f, QStringLiteral("txtFields_6"), twipRect(feltV, 300, 5340, 315), 50);
    // Typing is shut off; a double click in TypeList fills the field. That still reaches
    // feltEndret, because textChanged also fires for text set by code.
    txtFields6->setReadOnly(true);
    VelgTyper = knapp(f, QStringLiteral("::"), twipRect(7020, 300, 480, 315), QStringLiteral("VelgTyper"));

    ledetekst(0, QStringLiteral("Beskrivelse:"), 705);
    txtFields0 = flerlinjet(f, QStringLiteral("txtFields_0"), twipRect(feltV, 705, 5340, 1170));
    VelgBeskrivelser = knapp(f, QStringLiteral("::"), twipRect(7020, 705, 480, 315), QStringLiteral("VelgBeskrivelser"));

    ledetekst(3, QStringLiteral("Utføres fra:"), 1995);
    txtFields3 = tekstfelt(f, QStringLiteral("txtFields_3"), twipRect(feltV, 1995, 3300, 315));
    Command5 = knapp(f, QStringLiteral("::"), twipRect(4980, 1995, 480, 315), QStringLiteral("Command5"));
    ledetekst(10, QStringLiteral("Utføres til:"), 2400);
    txtFields10 = tekstfelt(f, QStringLiteral("txtFields_10"), twipRect(feltV, 2400, 3300, 315));
    Command4 = knapp(f, QStringLiteral("::"), twipRect(4980, 2400, 480, 315), QStringLiteral("Command4"));
    // Shut to typing because the day itself lives in a property beside the text: a typed date
    // would change what is shown but not what dagIFelt returns and Lagre_Click saves.
    for (QLineEdit* dag : {txtFields3, txtFields10}) {
        dag->setReadOnly(true);
        farge(dag, dag->palette().color(QPalette::ToolTipBase));
    }

    ledetekst(1, QStringLiteral("Tidsrom:"), 2805);
    txtFields1 = tekstfelt(f, QStringLiteral("txtFields_1"), twipRect(feltV, 2805, 3300, 315));

    etikett(f, QStringLiteral("AvtaltTekniker"), twipRect(ledetekstV, 3255, ledetekstB, 240), QStringLiteral("Label1_2"));
    Label1_3 = visning(f, QStringLiteral("Label1_3"), twipRect(feltV, 3210, 3300, 315));
    // This hidden label and AnleggsID below mirror the chosen IDs as text. Lagre_Click reads
    // m_teknikerId and m_anleggsId, so changing the labels alone does not change what is saved.
    Label2_3 = etikett(f, QString(), twipRect(5040, 3210, 600, 315), QStringLiteral("Label2_3"));
    Label2_3->hide();
    AnleggsID = etikett(f, QString(), twipRect(5700, 3210, 600, 315), QStringLiteral("AnleggsID"));
    AnleggsID->hide();

    ledetekst(4, QStringLiteral("Prosjekt Num:"), 3615);
    txtFields4 = tekstfelt(f, QStringLiteral("txtFields_4"), twipRect(feltV, 3615, 3300, 315), 30);
    txtFields4->setText(QStringLiteral("00000"));
    // The preset number is not user input, so it must not count as a change in HarEndringer.
    fjernMerke(txtFields4);
    ledetekst(5, QStringLiteral("Salgs Ordre:"), 4020);
    txtFields5 = tekstfelt(f, QStringLiteral("txtFields_5"), twipRect(feltV, 4020, 3300, 315), 30);
    ledetekst(8, QStringLiteral("Saksbehandler:"), 4425);
    txtFields8 = tekstfelt(f, QStringLiteral("txtFields_8"), twipRect(feltV, 4425, 3300, 315), 30);

    ledetekst(15, QStringLiteral("Selger:"), 4830);
    Selger = new QLineEdit(f);
    Selger->setObjectName(QStringLiteral("Selger"));
    Selger->setGeometry(twipRect(feltV, 4830, 1140, 315));
    farge(Selger, kLysOransje);
    BindControl(Selger, QString(), QString());
    lblSelger = visning(f, QStringLiteral("lblSelger"), twipRect(2820, 4830, 1140, 315));
    LblSelgerNavn = visning(f, QStringLiteral("LblSelgerNavn"), twipRect(4020, 4830, 3480, 315));
    // Hidden, yet saved with the order: Selger_KeyUp fills it from the grid's hidden column 0.
    lblSalgsAnsvarlig = etikett(f, QString(), twipRect(6900, 4500, 600, 240), QStringLiteral("lblSalgsAnsvarlig"));
    lblSalgsAnsvarlig->hide();

    ledetekst(7, QStringLiteral("Merknad:"), 5235);
    txtFields7 = flerlinjet(f, QStringLiteral("txtFields_7"), twipRect(feltV, 5235, 5880, 1170));

    Lagre = knapp(f, QStringLiteral("Lagre"), twipRect(6180, 6600, 1320, 435), QStringLiteral("Lagre"));
    // Type and description are still empty here; feltEndret opens the button once they are filled.
    Lagre->setEnabled(false);

    // Pop-ups over the fields, hidden until asked for.
    Kalender = new QCalendarWidget(f);
    Kalender->setObjectName(QStringLiteral("Kalender"));
    Kalender->setGeometry(twipRect(feltV, 2805, 4200, 2700));
    Kalender->setFirstDayOfWeek(Qt::Monday);
    Kalender->setLocale(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    Kalender->hide();
    TypeList = new QListWidget(f);
    TypeList->setObjectName(QStringLiteral("TypeList"));
    TypeList->setGeometry(twipRect(feltV, 300, 5340, 2100));
    TypeList->hide();
    BeskrList = new QListWidget(f);
    BeskrList->setObjectName(QStringLiteral("BeskrList"));
    BeskrList->setProperty(kTag, QStringLiteral("Obe"));
    BeskrList->setGeometry(twipRect(feltV, 705, 5340, 2100));
    BeskrList->hide();
    SelgerGrid = new QTableWidget(0, 3, f);
    tabForlaterGrid(SelgerGrid);
    SelgerGrid->setObjectName(QStringLiteral("SelgerGrid"));
    SelgerGrid->setGeometry(twipRect(2820, 5145, 4335, 1770));
    SelgerGrid->horizontalHeader()->hide();
    SelgerGrid->verticalHeader()->hide();
    SelgerGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SelgerGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A click in the grid must not take the focus from Selger, since eventFilter hides the grid as
    // soon as that field loses it.
    SelgerGrid->setFocusPolicy(Qt::NoFocus);
    SelgerGrid->setColumnHidden(0, true);
    SelgerGrid->setColumnWidth(1, lblSelger->width());
    SelgerGrid->setColumnWidth(2, SelgerGrid->width() - twipsToPixels(400));
    SelgerGrid->hide();
    // Comes after all fields and pop-ups are made and placed, because leggOver sees only the
    // siblings that exist when it is called.
    for (QWidget* popup : {static_cast<QWidget*>(Kalender), static_cast<QWidget*>(TypeList),
                           static_cast<QWidget*>(BeskrList), static_cast<QWidget*>(SelgerGrid)})
        leggOver(popup);

    // The word becomes the calendar's tag, by which Kalender_Click knows which day field to fill.
    connect(Command5, &QPushButton::clicked, this, [this] { veksleKalender(QStringLiteral("Fra")); });
    connect(Command4, &QPushButton::clicked, this, [this] { veksleKalender(QStringLiteral("Til")); });
    connect(Kalender, &QCalendarWidget::clicked, this, &NyttOppdragFane::Kalender_Click);
    connect(VelgTyper, &QPushButton::clicked, this, &NyttOppdragFane::VelgTyper_Click);
    connect(VelgBeskrivelser, &QPushButton::clicked, this, &NyttOppdragFane::VelgBeskrivelser_Click);
    connect(TypeList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        txtFields6->setText(item->text());
        TypeList->hide();
    });
    connect(BeskrList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        txtFields0->setPlainText(item->text());
        BeskrList->hide();
    });
    connect(txtFields6, &QLineEdit::textChanged, this, &NyttOppdragFane::feltEndret);
    // QPlainTextEdit sends textChanged without the text, unlike QLineEdit, so it is fetched here.
    connect(txtFields0, &QPlainTextEdit::textChanged, this, [this] { feltEndret(tekstAv(txtFields0)); });
    connect(txtFields7, &QPlainTextEdit::textChanged, this, [this] { feltEndret(tekstAv(txtFields7)); });
    connect(Lagre, &QPushButton::clicked, this, &NyttOppdragFane::Lagre_Click);
    connect(Selger, &QLineEdit::textChanged, this, &NyttOppdragFane::Selger_Change);
    TypeList->installEventFilter(this);
    BeskrList->installEventFilter(this);
    Selger->installEventFilter(this);
}

void NyttOppdragFane::byggSted()
{
    Frame2 = new QGroupBox(QStringLiteral("Oppdrags Stedet"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipRect(7920, 120, 6480, 2280));
    QWidget* f = Frame2;
    Kunde0 = etikett(f, QString(), twipRect(120, 300, 6240, 285), QStringLiteral("Kunde_0"));
    Label4 = etikett(f, QString(), twipRect(120, 630, 6240, 285), QStringLiteral("Label4"));
    etikett(f, QStringLiteral("K.Person:"), twipRect(120, 1035, 1080, 240), QStringLiteral("Label3_0"));
    Combo1 = new QComboBox(f);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // A typed name stays free text and is not added to the list on Enter, so the list holds just
    // what LastKunde or List1_DblClick put there.
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setGeometry(twipRect(1260, 990, 5100, 315));
    // Combo1 does not go through BindControl, so it gets its changed mark here and the connection
    // below sets it.
    Combo1->setProperty(kDataChanged, false);
    etikett(f, QStringLiteral("Tlf:"), twipRect(120, 1440, 1080, 240), QStringLiteral("Label3_1"));
    Text2_0 = tekstfelt(f, QStringLiteral("Text2_0"), twipRect(1260, 1395, 2100, 315));
    Text2_0->setEnabled(false);
    farge(Text2_0, Text2_0->palette().color(QPalette::Button));
    etikett(f, QStringLiteral("Mobil:"), twipRect(3480, 1440, 720, 240), QStringLiteral("Label3_2"));
    Text2_1 = tekstfelt(f, QStringLiteral("Text2_1"), twipRect(4260, 1395, 2100, 315));

    // Fires for text set by code as well, which is why LastKunde clears the mark once it has
    // filled the box.
    connect(Combo1, &QComboBox::editTextChanged, this, [this] { Combo1->setProperty(kDataChanged, true); });
    // activated comes from a choice by the user, not from setCurrentIndex, so List1_DblClick has
    // to call Combo1_Click itself.
    connect(Combo1, &QComboBox::activated, this, &NyttOppdragFane::Combo1_Click);
}

void NyttOppdragFane::byggFaktura()
{
    Frame4 = new QGroupBox(QStringLiteral("Faktura Stedet"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setGeometry(twipRect(7920, 2520, 6480, 2760));
    QWidget* f = Frame4;
    Text4 = tekstfelt(f, QStringLiteral("Text4"), twipRect(120, 300, 6240, 315));
    farge(Text4, kLysOransje);
    // The field has no label of its own: while empty it says what it is for.
    Text4->setPlaceholderText(QStringLiteral("Søk Axapta kunde: navn og Enter"));
    const int v = 120, b = 1260, feltV = 1440;
    etikett(f, QStringLiteral("Axapta Nr.:"), twipRect(v, 750, b, 240), QStringLiteral("lblLabels_2"));
    txtFields2 = tekstfelt(f, QStringLiteral("txtFields_2"), twipRect(feltV, 705, 2100, 315));
    etikett(f, QStringLiteral("Navn:"), twipRect(v, 1155, b, 240), QStringLiteral("lblLabels_18"));
    txtFields18 = tekstfelt(f, QStringLiteral("txtFields_18"), twipRect(feltV, 1110, 4920, 315));
    etikett(f, QStringLiteral("Adresse:"), twipRect(v, 1560, b, 240), QStringLiteral("lblLabels_11"));
    txtFields11 = flerlinjet(f, QStringLiteral("txtFields_11"), twipRect(feltV, 1515, 4920, 660));
    etikett(f, QStringLiteral("PostNummer:"), twipRect(v, 2310, b, 240), QStringLiteral("lblLabels_13"));
    txtFields13 = tekstfelt(f, QStringLiteral("txtFields_13"), twipRect(feltV, 2265, 900, 315));
    Label2_1 = etikett(f, QString(), twipRect(2460, 2310, 3900, 240), QStringLiteral("Label2_1"));
    // Carries the record ID of the chosen ERP customer to Lagre_Click. It stays "0" until
    // Text4_Enter or List1_DblClick fetches a customer.
    lblAxapta = etikett(f, QStringLiteral("0"), twipRect(3660, 705, 600, 315), QStringLiteral("lblAxapta"));
    lblAxapta->hide();
    for (QWidget* erp : {static_cast<QWidget*>(txtFields2), static_cast<QWidget*>(txtFields18),
                         static_cast<QWidget*>(txtFields11), static_cast<QWidget*>(txtFields13)}) {
        // Not open to typing: Text4_Enter and List1_DblClick fill these fields together with
        // lblAxapta, which keeps name, address and record ID on the same customer.
        erp->setEnabled(false);
        farge(erp, kLysGrå);
    }

    Frame5 = new QGroupBox(QStringLiteral("Sist Brukte F. Steder"), this);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setGeometry(twipRect(7920, 5400, 6480, 2040));
    List1 = new QListWidget(Frame5);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twipRect(120, 300, 6240, 1620));

    // Also runs when Text4_Enter or List1_DblClick sets the postal code, so neither of them has to
    // set the place name.
    connect(txtFields13, &QLineEdit::textChanged, this, [this](const QString& t) { Label2_1->setText(HentPostSted(t)); });
    Text4->installEventFilter(this);
    // The mouse events of an item view arrive at its viewport; a filter on List1 itself would not
    // see the double click.
    List1->viewport()->installEventFilter(this);
}

QDate NyttOppdragFane::dagIFelt(const QLineEdit* felt)
{
    // A field that was never given a day has no such property, and the result is then an invalid
    // date. Kalender_Click tests for that before it compares.
    return felt->property(kDag).toDate();
}

// Text and date are to be changed together through this method, or the form would show one day and
// save another.
void NyttOppdragFane::settDag(QLineEdit* felt, const QString& tekst, const QDate& dag)
{
    felt->setText(tekst);
    felt->setProperty(kDag, dag);
}

// Loads a customer: the recent invoice places, name and address, and the contacts not marked as
// deleted. Order fields and invoice fields keep what they hold.
void NyttOppdragFane::LastKunde(int kundeId, const QString& kundeNavn, const QString& kundeAdresse)
{
    AppState& a = app();
    Db& db = a.db();
    m_kundeId = kundeId;

    List1->clear();
    {
        // Each query goes before the next starts: on PostgreSQL an old result still open cuts off
        // the rows of the next.
        QSqlQuery q = db.query(QStringLiteral("SELECT ID, Navn FROM SisteFakturaSted WHERE AnleggsID = ? "
                                              "ORDER BY Opprettet DESC, ID DESC"),
                               {kundeId});
        while (q.next()) {
            auto* item = new QListWidgetItem(q.value(1).toString(), List1);
            // The row's ID travels with the entry; List1_DblClick looks the place up by it, so
            // equal names do no harm.
            item->setData(Qt::UserRole, q.value(0).toInt());
        }
    }
    // The query sorts newest first, so this preselects the place created last.
    if (List1->count() > 0)
        List1->setCurrentRow(0);

    Kunde0->setText(kundeNavn);
    Label4->setText(kundeAdresse);

    // While this flag is set Combo1_Click returns at once. It must be taken back after the
    // filling, or later choices by the user would be ignored.
    a.FillingControls = true;
    Combo1->clear();
    Text2_0->clear();
    Text2_1->clear();
    {
        QSqlQuery q = db.query(QStringLiteral("SELECT ID, Navn FROM Person WHERE Slettet = 0 AND KundeID = ? ORDER BY ID"),
                               {kundeId});
        while (q.next())
            if (!q.value(1).isNull())
                Combo1->addItem(q.value(1).toString(), q.value(0).toInt());
    }
    // The first item added to an empty box becomes current by itself. This undoes that, so no
    // contact stands as chosen before the user picks one.
    Combo1->setCurrentIndex(-1);
    Combo1->clearEditText();
    a.FillingControls = false;
    // The clearing above can raise the marks, but loading a customer is no change by the user.
    for (QWidget* w : {static_cast<QWidget*>(Combo1), static_cast<QWidget*>(Text2_0), static_cast<QWidget*>(Text2_1)})
        fjernMerke(w);
}

// Presets the technician and puts the same day in both day fields, as for a job of one day. An
// invalid day is stored as such in both but does not move the calendar.
void NyttOppdragFane::VelgTeknikerOgDag(int teknikerId, const QString& navnBB, const QDate& dag)
{
    m_teknikerId = teknikerId;
    if (teknikerId == 0) {
        Label2_3->clear();
    } else {
        Label2_3->setText(QString::number(teknikerId));
        Label1_3->setText(navnBB);
    }
    const QString tekst = DagTekst(dag, false);
    for (QLineEdit* felt : {txtFields3, txtFields10}) {
        settDag(felt, tekst, dag);
        // The day was handed in and not entered on this form, so it does not count as unsaved
        // input.
        fjernMerke(felt);
    }
    if (dag.isValid())
        Kalender->setSelectedDate(dag);
}

void NyttOppdragFane::VelgAnlegg(int anleggsId)
{
    m_anleggsId = anleggsId;
    AnleggsID->setText(anleggsId ? QString::number(anleggsId) : QString());
}

// Fallback for Lagre_Click while m_anleggsId is 0. It tries the window's labels named AnleggsID
// first, leaving out this form's own, which only mirrors VelgAnlegg, and then the current entry of
// boxes named Anlegg. Text that is no number reads as 0 and is passed over; the result is 0 when
// nothing positive is found.
int NyttOppdragFane::anleggIVinduet() const
{
    // The booking tab keeps the chosen site in its own hidden "AnleggsID", set from its list
    // "Anlegg"; a window that does not hand it over by VelgAnlegg still books on it.
    for (const QLabel* l : window()->findChildren<QLabel*>(QStringLiteral("AnleggsID")))
        if (l != AnleggsID && l->text().trimmed().toInt() > 0)
            return l->text().trimmed().toInt();
    for (const QComboBox* c : window()->findChildren<QComboBox*>(QStringLiteral("Anlegg")))
        if (c->currentIndex() >= 0 && c->currentData().toInt() > 0)
            return c->currentData().toInt();
    return 0;
}

// Brings back the sales person that Selger_KeyUp stored last and overwrites the three labels on
// each call. Section and keys must stay the same in both methods.
void NyttOppdragFane::VisesNå()
{
    SettingsStore& s = *app().settings;
    lblSelger->setText(s.get(kFaneSeksjon, QStringLiteral("SE")));
    LblSelgerNavn->setText(s.get(kFaneSeksjon, QStringLiteral("SEN")));
    lblSalgsAnsvarlig->setText(s.get(kFaneSeksjon, QStringLiteral("SA")));
}

// Looks at the direct children of the order and site frames. The invoice frame is left out, so a
// customer search there does not count as a change. Combo1 carries its mark on the box itself,
// since its inner edit field is one level further down.
bool NyttOppdragFane::HarEndringer() const
{
    for (const QGroupBox* frame : {Frame1, Frame2})
        for (const QObject* o : frame->children())
            if (o->isWidgetType() && merket(o))
                return true;
    return false;
}

// Either button closes an open calendar, whichever field it was opened for. Going from "Fra" to
// "Til" therefore takes two clicks: one to close, one to open with the new tag.
void NyttOppdragFane::veksleKalender(const QString& modus)
{
    if (Kalender->isVisible()) {
        Kalender->hide();
        return;
    }
    Kalender->setProperty(kTag, modus);
    Kalender->raise();
    Kalender->show();
}

// Stores the clicked day and keeps the start from falling after the end by pulling the other field
// along. With a start on the 10th, choosing the 7th as the end sets both to the 7th; with an end
// on the 10th, choosing the 12th as the start sets both to the 12th. A field with no day yet is
// left alone.
void NyttOppdragFane::Kalender_Click(const QDate& dag)
{
    const QString tekst = DagTekst(dag, true);
    if (Kalender->property(kTag).toString() == QLatin1String("Til")) {
        settDag(txtFields10, tekst, dag);
        const QDate fra = dagIFelt(txtFields3);
        if (fra.isValid() && fra > dag)
            settDag(txtFields3, txtFields10->text(), dag);
    } else {
        settDag(txtFields3, tekst, dag);
        const QDate til = dagIFelt(txtFields10);
        if (til.isValid() && til < dag)
            settDag(txtFields10, txtFields3->text(), dag);
    }
    Kalender->hide();
}

void NyttOppdragFane::VelgTyper_Click()
{
    // The two lists overlap on the form, so opening one closes the other; VelgBeskrivelser_Click
    // does the same the other way round.
    BeskrList->hide();
    if (TypeList->isVisible()) {
        TypeList->hide();
        return;
    }
    TypeList->raise();
    FyllOppdragsTyper(TypeList);
    TypeList->show();
}

void NyttOppdragFane::VelgBeskrivelser_Click()
{
    TypeList->hide();
    if (BeskrList->isVisible()) {
        BeskrList->hide();
        return;
    }
    BeskrList->raise();
    BeskrList->show();
    HentVerdiliste(BeskrList);
}

// Fetches telephone and mobile for the chosen contact by the ID stored with the entry. Runs on the
// user's choice and on a direct call from List1_DblClick.
void NyttOppdragFane::Combo1_Click(int index)
{
    if (app().FillingControls || index < 0)
        return;
    // The program database holds no telephone numbers of ERP contacts, and their record IDs are
    // no person IDs.
    if (Combo1->itemData(index, kErpKontakt).toBool()) {
        Text2_0->clear();
        Text2_1->clear();
        return;
    }
    QSqlQuery q = app().db().query(QStringLiteral("SELECT ID, Navn, Telefon, MobilTlf FROM Person WHERE ID = ?"),
                                   {Combo1->itemData(index).toInt()});
    // The person may be gone since the list was filled. Clearing keeps the numbers of the contact
    // chosen before from staying beside this one's name.
    if (!q.next()) {
        Text2_0->clear();
        Text2_1->clear();
        return;
    }
    Text2_0->setText(q.value(2).toString());
    Text2_1->setText(q.value(3).toString());
}

// Opens Lagre only when the text just changed, the type and the description all hold more than
// blanks. It runs for changes in type, description and remark; the other fields have no say.
void NyttOppdragFane::feltEndret(const QString& tekst)
{
    Lagre->setEnabled(false);
    if (!tekst.trimmed().isEmpty() && !txtFields6->text().trimmed().isEmpty()
        && !tekstAv(txtFields0).trimmed().isEmpty())
        Lagre->setEnabled(true);
}

// Gathers the form into one record and hands it to LagreNyttOppdrag. After a save only the two
// days are emptied; the other fields keep their text, and Lagre stays shut until type, description
// or remark changes again.
void NyttOppdragFane::Lagre_Click()
{
    NyttOppdragVerdier v;
    v.kundeId = m_kundeId;
    // A site given through VelgAnlegg wins; the window is searched only when there is none.
    v.anleggsId = m_anleggsId ? m_anleggsId : anleggIVinduet();
    v.teknikerId = m_teknikerId;
    // The record ID as the label's leading number reads, rounded half to even.
    v.axaptaKunde = static_cast<int>(std::nearbyint(leadingNumber(lblAxapta->text())));
    v.axaptaNavn = txtFields18->text();
    v.utføres = dagIFelt(txtFields3);
    v.utføresTil = dagIFelt(txtFields10);
    v.oppdragsType = txtFields6->text();
    v.tidsrom = txtFields1->text();
    v.beskrivelse = tekstAv(txtFields0);
    v.merknad = tekstAv(txtFields7);
    v.kontakt = Combo1->currentText();
    v.kontaktMobil = Text2_1->text();
    v.prosjektNummer = txtFields4->text();
    v.salgsOrdre = txtFields5->text();
    v.saksbehandler = txtFields8->text();
    v.selger = lblSelger->text();
    v.selgerNavn = LblSelgerNavn->text();
    v.salgsAnsvarlig = lblSalgsAnsvarlig->text();

    const int id = LagreNyttOppdrag(v);
    // No ID means nothing was saved: the form keeps its contents, its marks and its tab, so the
    // user can try again.
    if (id <= 0)
        return;
    // The grid's rebuild clears the chosen day; the next order is booked on a day chosen anew.
    for (QLineEdit* felt : {txtFields3, txtFields10})
        settDag(felt, QString(), QDate());
    // Comes after the days are emptied, so that a mark raised by that is cleared too.
    merkFrigitt();
    // Climbs to the nearest tab widget that holds this form and shows its first tab. Without such
    // a parent nothing happens.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* faner = qobject_cast<QTabWidget*>(w)) {
            faner->setCurrentIndex(0);
            break;
        }
    Lagre->setEnabled(false);
    // Sent last, so that receivers meet a form with its marks cleared and its tab already
    // switched.
    emit OppdragLagret(id);
}

void NyttOppdragFane::merkFrigitt()
{
    // Searches all levels below the form, the invoice frame included, and so reaches further than
    // HarEndringer.
    for (QWidget* w : findChildren<QWidget*>())
        fjernMerke(w);
}

// Searches the ERP customers for the text in Text4 and lets the user pick one in a dialog. If none
// is picked, the invoice fields keep their values.
void NyttOppdragFane::Text4_Enter()
{
    AppState& a = app();
    if (!a.erpOnline()) {
        msgBox(QStringLiteral("Kan ikke søke!\nAxapta Off-Line!"));
        return;
    }
    if (Text4->text().trimmed().isEmpty())
        return;
    frmAxaptaCust velger(window());
    velger.load();
    velger.Text1->setText(Text4->text());
    velger.HentDe();
    // Must be in place before exec, which does not return until the dialog is closed. The dialog
    // lives on the stack of this method, so the captured this is there for as long as the callback
    // can run.
    velger.onValgt = [this](const AxaptaKundeValg& valg) {
        txtFields2->setText(valg.kontonummer);
        txtFields18->setText(valg.navn);
        txtFields11->setPlainText(valg.adresse);
        txtFields13->setText(valg.postnummer.trimmed());
        lblAxapta->setText(QString::number(valg.recId));
    };
    velger.exec();
}

// Turns a recent invoice place into a full invoice customer in three steps: the program's own
// database gives the ERP record ID and the contact's name, the ERP customer table gives the
// address fields and account number, and the account number gives the contacts for Combo1.
void NyttOppdragFane::List1_DblClick()
{
    AppState& a = app();
    if (!a.erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    Combo1->clear();
    Combo1->clearEditText();
    QListWidgetItem* valgt = List1->currentItem();
    // The current item can remain without being selected, for instance after its selection is
    // taken away, so both are tested.
    if (!valgt || !valgt->isSelected())
        return;
    int axaptaId = 0;
    QString person;
    {
        QSqlQuery sted = a.db().query(QStringLiteral("SELECT AxaptaID, Person FROM SisteFakturaSted WHERE ID = ?"),
                                      {valgt->data(Qt::UserRole).toInt()});
        // The place is gone: the invoice fields stay as they were, while Combo1 has already been
        // emptied. The same holds when the ERP customer below is not found.
        if (!sted.next())
            return;
        axaptaId = sted.value(0).toInt();
        person = sted.value(1).toString();
    }
    QString konto;
    {
        QSqlQuery kunde = a.ErpConnection->query(
            QStringLiteral("SELECT RecID, accountnum, name, address, phone, zipcode FROM custtable WHERE recid = ?"),
            {axaptaId});
        if (!kunde.next())
            return;
        konto = kunde.value(1).toString();
        txtFields2->setText(konto);
        txtFields18->setText(kunde.value(2).toString());
        txtFields11->setPlainText(kunde.value(3).toString());
        txtFields13->setText(kunde.value(5).toString());
        lblAxapta->setText(kunde.value(0).toString());
    }

    a.FillingControls = true;
    for (const ErpKontakt& k : HentErpKontakter(konto)) {
        Combo1->addItem(k.navn, k.recId);
        // Marks the entry just added, which is the last one, so that Combo1_Click does not look up
        // its ERP record ID in the Person table.
        Combo1->setItemData(Combo1->count() - 1, true, kErpKontakt);
    }
    Combo1->setCurrentIndex(-1);
    Combo1->clearEditText();
    a.FillingControls = false;
    if (person.isEmpty())
        return;
    // The stored name must match in full, case included: "Lager" does not find "lager". Without a
    // match it goes in as free text, and Lagre_Click takes the text in either case.
    const int funnet = Combo1->findText(person, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (funnet >= 0) {
        Combo1->setCurrentIndex(funnet);
        // The entry is an ERP contact, so this call empties the telephone and mobile fields, which
        // may still show a contact chosen earlier.
        Combo1_Click(funnet);
    } else {
        Combo1->setEditText(person);
    }
}

// Searches again on each change of the text and shows the matches below the field. The grid is
// brought up only if there is at least one.
void NyttOppdragFane::Selger_Change()
{
    AppState& a = app();
    if (!a.erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    if (FyllSelgerListe(SelgerGrid, Selger->text().trimmed()) == 0)
        return;
    // Makes the first match current, so Enter straight after typing takes it in Selger_KeyUp.
    SelgerGrid->selectRow(0);
    SelgerGrid->raise();
    SelgerGrid->show();
}

// Enter takes over the current row while the grid is showing; other keys go to FlyttISelgerListe.
void NyttOppdragFane::Selger_KeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int rad = SelgerGrid->currentRow();
        if (!SelgerGrid->isVisible() || rad < 0)
            return;
        // A cell without an item gives an empty text rather than a null pointer.
        auto celle = [&](int c) { return SelgerGrid->item(rad, c) ? SelgerGrid->item(rad, c)->text() : QString(); };
        lblSelger->setText(celle(1));
        LblSelgerNavn->setText(celle(2));
        lblSalgsAnsvarlig->setText(celle(0));
        SelgerGrid->hide();
        SettingsStore& s = *app().settings;
        // Stored at the moment of choice, whether or not an order is saved afterwards, and read
        // back by VisesNå.
        s.save(kFaneSeksjon, QStringLiteral("SE"), lblSelger->text());
        s.save(kFaneSeksjon, QStringLiteral("SEN"), LblSelgerNavn->text());
        s.save(kFaneSeksjon, QStringLiteral("SA"), lblSalgsAnsvarlig->text());
        return;
    }
    FlyttISelgerListe(SelgerGrid, key);
}

// Handles keys, double clicks and loss of focus for the watched controls. Returning true keeps the
// event from the control; passing it to QWidget lets it through.
bool NyttOppdragFane::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == List1->viewport() && type == QEvent::MouseButtonDblClick) {
        List1_DblClick();
        return true;
    }
    // The event is not held back: it goes on to the base class just below, since the field must
    // also learn that it lost the focus.
    if (watched == Selger && type == QEvent::FocusOut)
        SelgerGrid->hide();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == Selger) {
        // The list acts on the release, while the return below holds back both press and release
        // of these keys. Other keys reach the field on their press and change its text as usual.
        if (type == QEvent::KeyRelease)
            Selger_KeyUp(key);
        // Enter and the arrows belong to the list, not to the field.
        return enter || key == Qt::Key_Up || key == Qt::Key_Down;
    }
    if (watched == Text4 && enter) {
        // On the press, as the picker picks: the picker's Enter closes it on its press, and its
        // release, arriving here, must not search again.
        if (type == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            Text4_Enter();
        return true;
    }
    // Insert adds an entry and Delete removes one in the descriptions; in the types Insert adds,
    // but Delete only shows a message. The event then goes on to the list as well.
    if ((watched == TypeList || watched == BeskrList) && type == QEvent::KeyRelease) {
        auto* liste = static_cast<QListWidget*>(watched);
        if (key == Qt::Key_Insert) {
            if (liste == TypeList)
                LagNyOppdragsType(TypeList);
            else
                NyVerdi(BeskrList);
        } else if (key == Qt::Key_Delete) {
            if (liste == TypeList)
                msgBox(QStringLiteral("Det er bare Systemansvarlig som kan slette Oppføringer i listen over OppdragsTyper!"));
            else
                SlettVerdi(BeskrList);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vyra
