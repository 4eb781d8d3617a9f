/*
 * Builds and runs one window that serves two purposes: a register of technicians or users with
 * their messages, and a single card for a contact person opened from a customer or an installer.
 * Both show the same card frame, which Start moves to the tab in use, and the tab left visible
 * decides the mode. Choosing a row leads through HentPerson, which has lagre save the person shown
 * before lastPerson loads the next. The hidden LblId names the person the fields belong to, so it
 * must change only once pending edits are dealt with. Form_Load needs the Tag set first, and the
 * vis functions follow it.
 */
#include "people/frmPerson.h"

#include "core/GreyedWindows.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ColumnWidths.h"
#include "core/Controls.h"
#include "core/EscapeKey.h"
#include "core/FormLayout.h"
#include "core/ScreenFit.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/TabOrder.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/WidgetRoutines.h"
#include "core/db/Db.h"
#include "customers/KundeData.h"
#include "customers/frmKunde.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"
#include "people/FrmMelding.h"
#include "people/Meldinger.h"
#include "people/PersonData.h"
#include "people/frmInstallatoer.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSqlRecord>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <utility>

namespace vyra {

namespace {

const QString kPerson = QStringLiteral("Person");
const QString kSection = QStringLiteral("frmPerson");
// Shared by lesBredder in lagMeldinger and lagreBredder in closeEvent, so the widths are read back
// under the same names they were saved with.
const Kolonnebredder kMeldingBredder{kSection, 1, 4, 1000, QStringLiteral("Meldingcol")};

// Card rows, top to bottom: caption and column. The two check boxes carry their own caption.
struct Rad {
    const char* caption;
    // Also the key in felt and ledetekst, and the tail of the object name given in lagFelt.
    const char* column;
    int maxLength;  // 0: no limit
};
// The order is the layout: lagFelt sets row n at 60 + n * kRadHoyde. Two places depend on it.
// PostNummer must stay at index 7, where Label1 is placed beside it, and Merknader must stay last,
// since it fills the rest of the card. The 50 given for Merknader is not applied from here; its
// textChanged handler carries its own limit.
const Rad kRader[] = {
    {"Navn:", "Navn", 50},           {"Navn BB:", "NavnBB", 50},     {"Arbeids Sted:", "ArbeidsSted", 0},
    {"Initialer:", "Initsialer", 4}, {"Alt. Tekniker:", "Alternativ", 0}, {"Adresse:", "Adresse", 50},
    {"PostBoks:", "PostBoks", 30},   {"PostNummer:", "PostNummer", 4}, {"Telefon:", "Telefon", 20},
    {"Telefon2:", "AlternativTlf", 20}, {"Mobil Telefon:", "MobilTlf", 20}, {"Fax:", "Fax", 20},
    {"URL:", "URL", 50},             {"Email:", "Email", 50},        {"LoginNavn", "LoginNavn", 50},
    {"Passord", "Passord", 0},       {"Bruk Passord", "BrukPassord", 0}, {"Bil Lager", "Lager", 10},
    {"Slettet:", "Slettet", 0},      {"Merknader:", "Merknader", 50},
};
// In twips, like the other measures here; the controls are 285 high, which leaves 30 between two
// rows.
constexpr int kRadHoyde = 315;
constexpr int kFeltX = 1560;
constexpr int kFeltBredde = 4800;
constexpr int kKortBredde = 6540;
constexpr int kKortHoyde = 6900;

// A control that has never been marked has no such property, and the empty value reads as false.
bool personEndret(QWidget* w)
{
    return w->property(kDataChanged).toBool();
}


// A cell without an item gives an empty text, which toInt turns into 0, the id that stands for no
// person.
QString tekst(QTableWidget* g, int row, int col)
{
    QTableWidgetItem* it = g->item(row, col);
    return it ? it->text() : QString();
}


// Looked up at each use rather than kept; closeEvent tests the result for null before using it.
QWidget* hovedvindu()
{
    return app().windows.find(WindowNames::frmKunde);
}

}  // namespace

// Builds both tabs in full, whatever the window is opened for, because the mode is not known yet:
// the factory sets Tag after the constructor has returned.
frmPerson::frmPerson(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::frmPerson.text());
    setWindowTitle(QStringLiteral("Person"));
    setWindowModality(Qt::ApplicationModal);
    setProperty("Tag", QString());
    useWindowFont(this);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->addTab(new QWidget, QStringLiteral("Kontaktperson"));
    SSTab1->addTab(new QWidget, QStringLiteral("Tekniker / Brukere"));
    SSTab1->setGeometry(twipRect(60, 60, 9960, 10560));
    setFixedSize(twipsToPixels(10080), twipsToPixels(10680));

    lagFelt();
    lagRegister();
    lagMeldinger();

    // Holds the id of the person on the card as text; 0 means none, and lagre then writes nothing.
    LblId = new QLabel(QStringLiteral("0"), this);
    LblId->setObjectName(QStringLiteral("LblId"));
    LblId->hide();

    escLukker(this);
    // Connected before tab 1 is chosen, so that the switch from tab 0 already hides the car stock
    // row. In the register Hentpersoner decides afterwards whether the row shows.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) { settRad(QStringLiteral("Lager"), index == 0); });
    SSTab1->setCurrentIndex(1);
}

// Runs after the factory has set Tag. For a contact card Start is called here and again by
// visPerson, so whatever is added to Start must bear being repeated. The greying of the main
// window is ended in closeEvent.
bool frmPerson::Form_Load()
{
    greyBehind(hovedvindu(), this);
    GetFormLayout(this);
    Command1->setVisible(hasRight(Right::KanEndrePerson));
    // A contact's card is drawn as one before it shows: the window manager frames it at the card's
    // size, rather than at the register's and then once more.
    if (tag() == QLatin1String("FraKunde") || tag() == QStringLiteral("FraInstallatør")) {
        SSTab1->setTabVisible(1, false);
        Start();
    } else if (!hasRight(Right::KanSeMelding)) {
        // So is a register without its messages.
        registerUtenMeldinger();
    }
    return true;
}

frmPerson::~frmPerson() = default;

// Makes one control per entry of kRader and binds it to its column, which is how loading and
// saving find it. The password is the exception: it stays out of the binding and out of felt, so
// lagre, settRad and settRedigerbar each handle it by name. All input starts disabled, and Start
// opens what the user's rights allow.
void frmPerson::lagFelt()
{
    Frame1 = new QFrame(SSTab1->widget(1));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::NoFrame);
    Frame1->setGeometry(twipRect(3240, 60, kKortBredde, kKortHoyde));
    int y = 60;
    for (const Rad& r : kRader) {
        const QString column = QString::fromUtf8(r.column);
        const QString caption = QString::fromUtf8(r.caption);
        QWidget* w = nullptr;
        if (column == QLatin1String("BrukPassord") || column == QLatin1String("Slettet")) {
            auto* c = new QCheckBox(caption, Frame1);
            c->setGeometry(twipRect(60, y, 2400, 285));
            w = c;
        } else {
            auto* l = new QLabel(caption, Frame1);
            l->setGeometry(twipRect(60, y, kFeltX - 120, 285));
            ledetekst.insert(column, l);
            // Both columns are chosen from a list instead of typed. ArbeidsSted stores the text
            // itself, so the visible label is the bound control. Alternativ stores a person's id,
            // so the hidden lblalt is bound, while Label3 only shows the name belonging to it.
            if (column == QLatin1String("ArbeidsSted") || column == QLatin1String("Alternativ")) {
                auto* v = new QLabel(Frame1);
                senketKant(v);
                v->setGeometry(twipRect(kFeltX, y, kFeltBredde - 480, 285));
                auto* b = new QPushButton(QStringLiteral("::"), Frame1);
                b->setGeometry(twipRect(kFeltX + kFeltBredde - 420, y, 420, 285));
                if (column == QLatin1String("ArbeidsSted")) {
                    Label2 = v;
                    Label2->setObjectName(QStringLiteral("Label2"));
                    Command3 = b;
                    Command3->setObjectName(QStringLiteral("Command3"));
                    w = Label2;
                } else {
                    Label3 = v;
                    Label3->setObjectName(QStringLiteral("Label3"));
                    Command4 = b;
                    Command4->setObjectName(QStringLiteral("Command4"));
                    lblalt = new QLabel(Frame1);
                    lblalt->setObjectName(QStringLiteral("lblalt"));
                    lblalt->hide();
                    w = lblalt;
                }
            } else if (column == QLatin1String("Merknader")) {
                auto* p = new QPlainTextEdit(Frame1);
                // Last row, index 19: y is 60 + 19 * 315 = 6045, which leaves a height of 6900 -
                // 6045 - 60 = 795.
                p->setGeometry(twipRect(kFeltX, y, kFeltBredde, kKortHoyde - y - 60));
                // At most 50 typed characters; a longer stored text is shown whole.
                connect(p, &QPlainTextEdit::textChanged, this, [this, p] {
                    // The focus test is what lets a long stored text through while it is loaded.
                    // The setPlainText below raises textChanged once more, but the text is then 50
                    // long and the handler returns here.
                    if (app().FillingControls || !p->hasFocus() || p->toPlainText().size() <= 50)
                        return;
                    QString t = p->toPlainText();
                    t.truncate(50);
                    p->setPlainText(t);
                    // setPlainText puts the cursor at the start; without this the next typed
                    // character would land in front of the text.
                    QTextCursor c = p->textCursor();
                    c.movePosition(QTextCursor::End);
                    p->setTextCursor(c);
                });
                w = p;
            } else {
                auto* e = new QLineEdit(Frame1);
                const int width = column == QLatin1String("PostNummer") ? 700 : kFeltBredde;
                e->setGeometry(twipRect(kFeltX, y, width, 285));
                if (r.maxLength > 0)
                    e->setMaxLength(r.maxLength);
                w = e;
            }
        }
        w->setObjectName(QStringLiteral("txt") + column);
        if (column == QLatin1String("Passord")) {
            // Kept in a member of its own, as it has no entry in felt. Being unbound, it is not
            // filled when a person is loaded, so any text in it has been typed by the user.
            txtPassord = static_cast<QLineEdit*>(w);
            txtPassord->setEchoMode(QLineEdit::Password);
            txtPassord->setMaxLength(100);
        } else {
            BindControl(w, kPerson, column);
            felt.insert(column, w);
        }
        y += kRadHoyde;
    }
    // The loop has just named the bound controls after their columns, Label2 as txtArbeidsSted and
    // lblalt as txtAlternativ; their own names are put back here.
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    lblalt->setObjectName(QStringLiteral("lblalt"));

    Label1 = new QLabel(Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Beside PostNummer, row 7: y is 60 + 7 * 315 = 2265. The number field ends at 1560 + 700 =
    // 2260 and this label starts at 2340.
    Label1->setGeometry(twipRect(kFeltX + 780, 60 + 7 * kRadHoyde, kFeltBredde - 780, 285));
    connect(static_cast<QLineEdit*>(felt.value(QStringLiteral("PostNummer"))), &QLineEdit::textChanged, this,
            [this](const QString& t) { Label1->setText(HentPostSted(t)); });

    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSortingEnabled(true);
    List1->hide();
    // The filter passes key releases on to List1_KeyUp, where Insert and Delete edit the value
    // list.
    List1->installEventFilter(this);
    // The pick list drops down over the card's fields.
    for (QWidget* w : Frame1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != List1 && !w->objectName().isEmpty())
            allowOverlap(List1, w);
    connect(List1, &QListWidget::itemDoubleClicked, this, &frmPerson::List1_DblClick);
    connect(Command3, &QPushButton::clicked, this, &frmPerson::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &frmPerson::Command4_Click);

    // Leaving these fields asks about the car stock, once per change of it.
    for (QWidget* w : {felt.value(QStringLiteral("LoginNavn")), static_cast<QWidget*>(txtPassord),
                       felt.value(QStringLiteral("Lager"))})
        w->installEventFilter(this);
    // textEdited comes from typing and not from setText, so loading a person does not pass through
    // here; lastPerson resets the flag itself.
    connect(static_cast<QLineEdit*>(felt.value(QStringLiteral("Lager"))), &QLineEdit::textEdited, this,
            [this] { m_lagerSpurt = false; });

    // The starting point Start relies on: it enables fields by right but does not disable those
    // the user lacks the right to, so they stay as they are left here.
    for (QWidget* w : Frame1->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QCheckBox*>(w))
            w->setEnabled(false);
    Command3->setEnabled(false);
    Command4->setEnabled(false);
}

// Builds the list side of the register. Option1 and Option2 choose between technicians and users,
// and Hentpersoner reads them together with Check2 whenever the list is filled.
void frmPerson::lagRegister()
{
    QWidget* page = SSTab1->widget(1);
    Option1 = new QRadioButton(QStringLiteral("Tekniker"), page);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(twipRect(120, 120, 1300, 285));
    Option1->setChecked(true);
    Option2 = new QRadioButton(QStringLiteral("Brukere"), page);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(twipRect(1560, 120, 1300, 285));

    PersonGrid = new QTableWidget(0, 2, page);
    tabForlaterGrid(PersonGrid);
    PersonGrid->setObjectName(QStringLiteral("PersonGrid"));
    PersonGrid->setGeometry(twipRect(120, 480, 2940, 5880));
    PersonGrid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Navn")});
    PersonGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    PersonGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    PersonGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PersonGrid->verticalHeader()->hide();
    enLinjesRader(PersonGrid);
    // Hidden from the user, but the code still reads the id from this column to know which person
    // a row stands for.
    PersonGrid->setColumnHidden(0, true);
    PersonGrid->setColumnWidth(1, twipsToPixels(2940 - 400));
    PersonGrid->installEventFilter(this);

    Check2 = new QCheckBox(QStringLiteral("Vis Slettet"), page);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(twipRect(120, 6480, 1500, 285));
    Command1 = new QPushButton(QStringLiteral("Lag Ny"), page);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(1860, 6440, 1200, 375));
    Command1->hide();

    // clicked follows the user's own clicks and not setChecked, so visRegister and visTekniker can
    // set the choice and then fill the list once themselves.
    connect(Option1, &QRadioButton::clicked, this, &frmPerson::Hentpersoner);
    connect(Option2, &QRadioButton::clicked, this, &frmPerson::Hentpersoner);
    connect(Check2, &QCheckBox::clicked, this, &frmPerson::Hentpersoner);
    connect(Command1, &QPushButton::clicked, this, &frmPerson::Command1_Click);
    // Choosing a row is what loads a person. While Hentpersoner fills the list the selection moves
    // by itself, and m_fyller keeps that from saving or loading anything.
    connect(PersonGrid, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_fyller && !app().FillingControls && valgtRad(PersonGrid) >= 0)
            HentPerson();
    });
}

// Builds the messages frame under the card. Its grid follows the person shown: HentPerson refills
// it, as do the "Alle meldinger" box, a deletion and the closing of a message window.
void frmPerson::lagMeldinger()
{
    Frame2 = new QGroupBox(QStringLiteral("Meldinger"), SSTab1->widget(1));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipRect(120, 7020, 9660, 3060));

    Combo1 = new QComboBox(Frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(twipRect(120, 300, 3960, 315));
    Combo1->addItems({QStringLiteral("Oversikt Meldinger VALGT person"), QStringLiteral("Oversikt Meldinger ALLE personer")});
    // Starts without a choice, which is why Command2_Click has to test for an index below 0.
    Combo1->setCurrentIndex(-1);
    Command2 = new QPushButton(Frame2);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setIcon(standardIkon(style(), QStyle::SP_FileDialogContentsView));
    Command2->setGeometry(twipRect(4200, 285, 480, 345));
    VisOld = new QCheckBox(QStringLiteral("Alle meldinger"), Frame2);
    VisOld->setObjectName(QStringLiteral("VisOld"));
    VisOld->setGeometry(twipRect(4860, 330, 2100, 285));

    MeldingGrid = new QTableWidget(0, 6, Frame2);
    tabForlaterGrid(MeldingGrid);
    MeldingGrid->setObjectName(QStringLiteral("MeldingGrid"));
    MeldingGrid->setGeometry(twipRect(120, 720, 9420, 2220));
    MeldingGrid->setToolTip(QStringLiteral("INS for å lage ny, DEL for å slette, DblClk for å endre."));
    MeldingGrid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("FraogMed"), QStringLiteral("TilogMed"),
                                            QStringLiteral("Type"), QStringLiteral("Melding"), QStringLiteral("Slettet")});
    MeldingGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    MeldingGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    MeldingGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MeldingGrid->verticalHeader()->hide();
    enLinjesRader(MeldingGrid);
    MeldingGrid->setColumnHidden(0, true);
    MeldingGrid->setColumnHidden(5, true);
    lesBredder(MeldingGrid, kMeldingBredder);
    MeldingGrid->installEventFilter(this);

    // Holds the id of the message last opened, set by apneMelding.
    lblmelding = new QLabel(QStringLiteral("0"), Frame2);
    lblmelding->setObjectName(QStringLiteral("lblmelding"));
    lblmelding->hide();

    connect(VisOld, &QCheckBox::clicked, this, &frmPerson::VisOld_Click);
    connect(Command2, &QPushButton::clicked, this, &frmPerson::Command2_Click);
    connect(MeldingGrid, &QTableWidget::cellDoubleClicked, this, [this] { MeldingGrid_DblClick(); });
}

QString frmPerson::tag() const
{
    return property("Tag").toString();
}

// The mode is read from tab 0: visRegister and visTekniker hide it, and a contact card keeps it.
// Until one of them has run both tabs may be visible and the answer is true, so tab 0 must be
// hidden before Start is called for a register.
bool frmPerson::isContactCard() const
{
    return SSTab1->isTabVisible(0);
}

int frmPerson::personId() const
{
    return LblId->text().toInt();
}

// Shows or hides a row together with its caption. Alternativ and Passord need their own branches:
// the control bound to Alternativ is the hidden lblalt, which must stay hidden, and Passord is not
// in felt. Command3 is not covered here; Start hides it by itself.
void frmPerson::settRad(const QString& column, bool visible)
{
    if (QLabel* l = ledetekst.value(column))
        l->setVisible(visible);
    if (column == QLatin1String("Alternativ")) {
        Label3->setVisible(visible);
        Command4->setVisible(visible);
    } else if (column == QLatin1String("Passord")) {
        txtPassord->setVisible(visible);
    } else if (QWidget* w = felt.value(column)) {
        w->setVisible(visible);
    }
}

// Fits the window to its mode: moves the card to the visible tab, hides what the mode does not use
// and enables fields by right. It reads isContactCard, so the tab that is not wanted must be
// hidden first.
void frmPerson::Start()
{
    // The fields enabled together under one right. Left out are Slettet, which is enabled
    // separately, the login fields, which settRedigerbar governs, and the two columns chosen
    // through the "::" buttons.
    const QStringList tekstfelt{QStringLiteral("Navn"),      QStringLiteral("NavnBB"),   QStringLiteral("Initsialer"),
                                QStringLiteral("Adresse"),   QStringLiteral("PostBoks"), QStringLiteral("PostNummer"),
                                QStringLiteral("Telefon"),   QStringLiteral("AlternativTlf"), QStringLiteral("MobilTlf"),
                                QStringLiteral("Fax"),       QStringLiteral("URL"),      QStringLiteral("Email"),
                                QStringLiteral("Lager"),     QStringLiteral("Merknader")};
    if (isContactCard()) {
        // setParent hides the widget it moves, hence the show() below.
        Frame1->setParent(SSTab1->widget(0));
        Frame1->setGeometry(twipRect(200, 60, kKortBredde, kKortHoyde));
        Frame1->show();
        Frame2->hide();
        for (const char* c : {"LoginNavn", "Passord", "BrukPassord"})
            settRad(QString::fromLatin1(c), false);
        Command3->hide();
        // The tab widget becomes 6940 by 7500 twips at position 60, 60. The window gets 120 more
        // each way, 7060 by 7620, which gives a margin of 60 on all sides.
        SSTab1->setGeometry(twipRect(60, 60, kKortBredde + 400, kKortHoyde + 600));
        setDrawnSize(this, QSize(twipsToPixels(kKortBredde + 520), twipsToPixels(kKortHoyde + 720)));
        const QString t = tag();
        if (t == QLatin1String("FraKunde") && hasRight(Right::KanEndreKunde)) {
            // From the customer window the name itself takes a supervisor, while the other fields
            // need only the right to change customers. Slettet is not opened here, as it is for an
            // installer's contact.
            for (const QString& c : tekstfelt)
                felt.value(c)->setEnabled(c != QLatin1String("Navn") || hasRight(Right::Supervisor));
        } else if (t == QStringLiteral("FraInstallatør") && hasRight(Right::KanEndreInstallatoer)) {
            for (const QString& c : tekstfelt)
                felt.value(c)->setEnabled(true);
            felt.value(QStringLiteral("Slettet"))->setEnabled(true);
        }
        Command4->setEnabled(false);
        return;
    }
    Frame1->setParent(SSTab1->widget(1));
    Frame1->setGeometry(twipRect(3240, 60, kKortBredde, kKortHoyde));
    Frame1->show();
    Frame2->raise();
    if (hasRight(Right::KanEndrePerson)) {
        for (const QString& c : tekstfelt)
            felt.value(c)->setEnabled(true);
        felt.value(QStringLiteral("Slettet"))->setEnabled(true);
        Command3->setEnabled(true);
        Command4->setEnabled(true);
    }
    // Comes after the general right, because the login fields depend on whose card is shown as
    // well. lastPerson calls it again for each person.
    settRedigerbar();
    if (!hasRight(Right::KanSeMelding))
        Frame2->hide();
}

void frmPerson::registerUtenMeldinger()
{
    // Without its messages the register ends under the card, with the margin the messages frame
    // had under it, rather than show blank where they would stand.
    Frame2->hide();
    // By the constructor's measures the messages end at 7020 + 3060 = 10080 and the card at 60 +
    // 6900 = 6960, so 3120 twips are taken off.
    const int uten = Frame2->geometry().bottom() - Frame1->geometry().bottom();
    SSTab1->resize(SSTab1->width(), SSTab1->height() - uten);
    // The list beside the card takes the height down to the card's bottom.
    const int mer = Frame1->geometry().bottom() - std::max(Check2->geometry().bottom(), Command1->geometry().bottom());
    // By the same measures Command1 reaches lowest, 6440 + 375 = 6815, and the card ends at 6960.
    // The list grows by 145, and the two controls under it move down as much to stay clear of it.
    if (mer > 0) {
        PersonGrid->resize(PersonGrid->width(), PersonGrid->height() + mer);
        for (QWidget* w : {static_cast<QWidget*>(Check2), static_cast<QWidget*>(Command1)})
            w->move(w->x(), w->y() + mer);
    }
    setDrawnSize(this, QSize(controlRoom(this).width(), controlRoom(this).height() - uten));
}

bool frmPerson::kanEndreInnlogging() const
{
    // Another user's login name, password and "Bruk Passord" belong to the supervisors.
    if (isContactCard() || !hasRight(Right::KanEndrePerson))
        return false;
    // The test against 0 matters when no person is shown: without it, id 0 would count as the
    // user's own card whenever AktivBrukerID is 0 as well.
    return hasRight(Right::Supervisor) || (personId() != 0 && personId() == app().login.AktivBrukerID);
}

// The answer depends on the person shown as well as on the rights, so LblId must be up to date
// before this is called.
void frmPerson::settRedigerbar()
{
    const bool kan = kanEndreInnlogging();
    felt.value(QStringLiteral("LoginNavn"))->setEnabled(kan);
    felt.value(QStringLiteral("BrukPassord"))->setEnabled(kan);
    txtPassord->setEnabled(kan);
}

// Tab 0 is hidden first because Start takes the mode from it. Any choice other than "Brukere"
// gives the technicians.
void frmPerson::visRegister(const QString& utvalg)
{
    SSTab1->setTabVisible(0, false);
    Start();
    if (utvalg == QLatin1String("Brukere"))
        Option2->setChecked(true);
    else
        Option1->setChecked(true);
    Hentpersoner();
}

// Hentpersoner first loads the top row; choosing the wanted row then loads that person through the
// selection signal. If the id is not in the list, the top person stays shown.
void frmPerson::visTekniker(int id)
{
    SSTab1->setTabVisible(0, false);
    Start();
    Option1->setChecked(true);
    Hentpersoner();
    for (int row = 0; row < PersonGrid->rowCount(); ++row) {
        if (tekst(PersonGrid, row, 0).toInt() == id) {
            velgPersonRad(row);
            break;
        }
    }
}

// Opens a contact person's card. There is no list to choose from, so the person is loaded directly
// by id.
void frmPerson::visPerson(int id)
{
    SSTab1->setTabVisible(1, false);
    Start();
    lastPerson(id);
}

// Asks about and saves the edits of the person in LblId. True means the caller may go on: there
// was nothing to save, the user said no, or the row was written. False means the save did not go
// through, and callers must then keep this person on the card.
bool frmPerson::lagre()
{
    const int id = personId();
    if (id == 0)
        return true;
    bool bundet = false;
    // One marked field is enough to ask. The password is tested apart from these, as it is not
    // bound and carries no mark.
    for (QWidget* w : std::as_const(felt))
        bundet = bundet || personEndret(w);
    const QString passord = txtPassord->text();
    if (!bundet && passord.isEmpty())
        return true;
    if (msgBox(QStringLiteral("Data er endret på: Person\r\nØnsker du å lagre?"), MsgButtons::YesNo, MsgIcon::Question,
               MsgResult::No)
        != MsgResult::Yes) {
        txtPassord->clear();
        return true;
    }
    const bool kan = kanEndreInnlogging();
    QWidget* login = felt.value(QStringLiteral("LoginNavn"));
    if (personEndret(login)) {
        // Login names are stored and compared without blanks around them.
        const QString navn = LoginNavnUtenOmkrets(ControlText(login));
        if (auto* e = qobject_cast<QLineEdit*>(login); e && e->text() != navn)
            e->setText(navn);
        // Taking the mark off a field keeps its column out of the save, so the rest of the card is
        // still written. The same means is used below for BrukPassord and Slettet.
        if (!kan) {
            login->setProperty(kDataChanged, false);
        } else if (!LoginNavnLedig(navn, id)) {
            msgBox(loginNavnOpptattTekst(navn), MsgButtons::Ok, MsgIcon::Warning);
            login->setProperty(kDataChanged, false);
        }
    }
    if (!kan)
        felt.value(QStringLiteral("BrukPassord"))->setProperty(kDataChanged, false);
    // Used twice: by the check below and by the guard, when the name turns out to be taken only at
    // the moment of writing.
    const auto stårSomSlettet = [](const QString& navn) {
        return QStringLiteral("LoginNavn \"") + LoginNavnUtenOmkrets(navn)
               + QStringLiteral("\" er allerede i bruk av en annen person, og personen blir stående som slettet!");
    };
    // A person brought back keeps his login name: not where another person has it meanwhile.
    auto* slettet = qobject_cast<QCheckBox*>(felt.value(QStringLiteral("Slettet")));
    // True only when the box was changed and now stands unticked; marking a person as deleted
    // needs no check of the name.
    const bool bringerTilbake = slettet && personEndret(slettet) && !slettet->isChecked();
    if (bringerTilbake) {
        // Tests the name the person will have after the save. If a new name was refused above, its
        // mark is gone, and the stored name is the one that counts.
        const QString navn = personEndret(login) ? ControlText(login).trimmed() : PersonLoginNavn(id);
        if (!LoginNavnLedig(navn, id)) {
            msgBox(stårSomSlettet(navn), MsgButtons::Ok, MsgIcon::Warning);
            slettet->setProperty(kDataChanged, false);
        }
    }
    // The checks above are hints: the statement that takes the row asks again, so that a name
    // another workstation gave meanwhile is refused with nothing written.
    bool skriverNavn = false;
    // Filled by the guard's first function and read by its last, which words the refusal. Both
    // capture by reference, so these variables must outlive the save call below.
    QString vern;
    const RecordGuard vakt = loginNavnVakt(
        id,
        [&](const QStringList& kolonner) {
            // The guard is told which columns are being written. With LoginNavn among them the new
            // name is protected; with only Slettet, and a person being brought back, the stored
            // one; with, say, only Navn and Telefon, the name is empty.
            skriverNavn = kolonner.contains(QStringLiteral("LoginNavn"), Qt::CaseInsensitive);
            const bool tilbake = bringerTilbake && kolonner.contains(QStringLiteral("Slettet"), Qt::CaseInsensitive);
            vern = skriverNavn ? ControlText(login) : tilbake ? PersonLoginNavn(id) : QString();
            return vern;
        },
        false, [&] { return skriverNavn ? loginNavnOpptattTekst(vern) : stårSomSlettet(vern); });
    // A save the database refused has been told; the edits, the password among them, stay.
    if (!SaveFormRecordOrStay(this, id, kPerson, false, &vakt))
        return false;
    // Written by itself, and only after the row has been accepted. An empty box means the password
    // is unchanged, since lastPerson clears the box and the stored password is not shown.
    if (!passord.isEmpty() && kan)
        LagrePassord(id, passord);
    txtPassord->clear();
    return true;
}

// After a refused save the list already stands on the row the user clicked, while the card still
// shows the former person. This moves the selection back to the person in LblId.
void frmPerson::visValgtPerson()
{
    const QString id = LblId->text();
    for (int row = 0; row < PersonGrid->rowCount(); ++row)
        if (tekst(PersonGrid, row, 0) == id) {
            // Without the blocker the selection signal would run HentPerson again, and with it
            // lagre and its question.
            const QSignalBlocker block(PersonGrid);
            PersonGrid->selectRow(row);
            return;
        }
}

// Fills the card without saving first, so callers must have run lagre or know there is nothing to
// lose. LblId is set at the start because settRedigerbar compares it with the user's own id.
void frmPerson::lastPerson(int id)
{
    LblId->setText(QString::number(id));
    // A person who cannot be read is shown empty and read-only, with nothing to save, rather than
    // with the fields of the one before.
    const DbError e = LoadFormRecord(this, id, kPerson);
    if (e) {
        ClearFormRecord(this, kPerson);
        LblId->setText(QStringLiteral("0"));
    } else {
        // Lifts the lock that an earlier failed load may have left on the fields.
        SetFormRecordReadOnly(this, kPerson, false);
    }
    // These labels are not bound to any column: the name is looked up from the id in lblalt and
    // the place from the post number, so both must follow the load.
    Label3->setText(PersonNavn(lblalt->text().toInt()));
    Label1->setText(HentPostSted(ControlText(felt.value(QStringLiteral("PostNummer")))));
    txtPassord->clear();
    // A new person's car stock number may be asked about again.
    m_lagerSpurt = false;
    // The login fields follow the user's rights; without a person they stay locked whatever those.
    settRedigerbar();
    if (e) {
        // Must come after settRedigerbar, which opens the login fields to a supervisor even when
        // the id is 0.
        SetFormRecordReadOnly(this, kPerson, true);
        txtPassord->setEnabled(false);
        msgBox(RecordLoadFailedText(kPerson, id, e), MsgButtons::Ok, MsgIcon::Critical);
    }
}

// Saves, refills the list by the chosen kind and loads its top person. When the save is refused,
// the list is left as it was.
void frmPerson::Hentpersoner()
{
    if (!lagre())
        return;
    const bool teknikere = Option1->isChecked();
    // The substitute technician and the car stock rows are shown for technicians and hidden for
    // users.
    for (const char* c : {"Alternativ", "Lager"})
        settRad(QString::fromLatin1(c), teknikere);

    m_fyller = true;
    fillGridFromQuery(PersonGrid, app().db(), PersonListeSql(teknikere, Check2->isChecked()), {});
    PersonGrid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Navn")});
    const int row = PersonGrid->rowCount();
    if (row == 0) {
        m_fyller = false;
        // With no rows there is no current person, and id 0 makes lagre return at once.
        LblId->setText(QStringLiteral("0"));
        return;
    }
    PersonGrid->selectRow(0);
    PersonGrid->scrollToTop();
    m_fyller = false;
    LblId->setText(tekst(PersonGrid, 0, 0));
    // HentPerson must skip its own lagre here: LblId already names the new person while the fields
    // still hold the former one's, so a save would put those edits on the wrong row. The flag also
    // silences the limit on Merknader and the car stock question.
    app().FillingControls = true;
    HentPerson();
    app().FillingControls = false;
}

// Loads the person chosen in the list. When this runs from the selection signal, the row has
// already moved but LblId has not, so lagre still writes to the person the edits were made on.
void frmPerson::HentPerson()
{
    // Edits that could not be saved keep their person chosen and shown.
    if (!app().FillingControls && !lagre()) {
        visValgtPerson();
        return;
    }
    const int row = valgtRad(PersonGrid);
    if (row < 0)
        return;
    lastPerson(tekst(PersonGrid, row, 0).toInt());
    if (!isContactCard())
        listMeldinger();
}

// selectRow raises the selection signal, so this also saves the former person and loads the new
// one.
void frmPerson::velgPersonRad(int row)
{
    PersonGrid->selectRow(row);
    PersonGrid->scrollToItem(PersonGrid->item(row, 1), QAbstractItemView::PositionAtTop);
}

void frmPerson::PersonGrid_KeyUp(int key)
{
    // The key code read as a character: letters and the main keyboard's digits.
    if (!((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)))
        return;
    // Works because Qt's codes for these keys equal the character codes, Key_B being the code of
    // "B".
    const QString tegn = QString(QChar(key)).toUpper();
    for (int row = 0; row < PersonGrid->rowCount(); ++row) {
        // The search starts at the top each time: "B" goes to the first name beginning with B, and
        // pressing it again stays there.
        if (tekst(PersonGrid, row, 1).toUpper().startsWith(tegn)) {
            if (row != valgtRad(PersonGrid))
                velgPersonRad(row);
            return;
        }
    }
}

// Creates a person of the kind the list shows, so that the list contains the new row once it is
// read again, and then chooses it.
void frmPerson::Command1_Click()
{
    const bool tekniker = Option1->isChecked();
    if (msgBox(tekniker ? QStringLiteral("Er det sikker du vil lage ny Service person")
                        : QStringLiteral("Er det sikker du vil lage ny Bruker av Vyra"),
               MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    // An id of 0 or less means nothing was created; the list is then left alone.
    const int id = LagNyPerson(tekniker);
    if (id > 0) {
        Hentpersoner();
        for (int row = 0; row < PersonGrid->rowCount(); ++row) {
            if (tekst(PersonGrid, row, 0).toInt() == id) {
                if (row != valgtRad(PersonGrid))
                    velgPersonRad(row);
                break;
            }
        }
    }
    felt.value(QStringLiteral("Navn"))->setEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// The pick list of the two "::" buttons

void frmPerson::Command3_Click()
{
    // The button works as a toggle: a click while the list is open closes it without a choice.
    if (List1->isVisible()) {
        List1->hide();
        return;
    }
    List1->clear();
    List1->setGeometry(Label2->x(), Label2->y() + Label2->height(), Label2->width(), twipsToPixels(1500));
    // Set before HentVerdiliste, which is given nothing but the list to go by. List1_DblClick and
    // List1_KeyUp read the same tag to tell the two uses of the list apart.
    List1->setProperty(kTag, QStringLiteral("AS"));
    HentVerdiliste(List1);
    List1->show();
    List1->raise();
    List1->setFocus();
}

void frmPerson::Command4_Click()
{
    if (List1->isVisible()) {
        List1->hide();
        return;
    }
    List1->clear();
    List1->setGeometry(Label3->x(), Label3->y() + Label3->height(), Label3->width(), twipsToPixels(1500));
    // The empty tag marks the list as one of persons, so a double-click stores an id and Insert
    // and Delete change nothing.
    List1->setProperty(kTag, QString());
    QSqlQuery q = app().db().query(
        QStringLiteral("select id, navn from person where Persontype='S' and slettet=0 order by navn collate nb"));
    while (q.next()) {
        auto* it = new QListWidgetItem(q.value(1).toString());
        // The id travels with the name, since lblalt is bound to the id and the name is only for
        // show.
        it->setData(Qt::UserRole, q.value(0).toInt());
        List1->addItem(it);
    }
    List1->show();
    List1->raise();
    List1->setFocus();
}

// Takes over the chosen value. Setting a label's text in code is no edit by the user, so the
// changed mark is set by hand; without it lagre would not see the new choice.
void frmPerson::List1_DblClick()
{
    QListWidgetItem* it = List1->currentItem();
    if (!it)
        return;
    if (List1->property(kTag).toString() == QLatin1String("AS")) {
        Label2->setText(it->text());
        Label2->setProperty(kDataChanged, true);
    } else {
        lblalt->setText(QString::number(it->data(Qt::UserRole).toInt()));
        lblalt->setProperty(kDataChanged, true);
        Label3->setText(PersonNavn(lblalt->text().toInt()));
    }
    List1->hide();
}

void frmPerson::List1_KeyUp(int key)
{
    if (!hasRight(Right::KanEndreVerdiliste)) {
        msgBox(QStringLiteral("Du har ikke rettighet til å endre Verdiliste"));
        return;
    }
    // A list of technicians shows persons, not entries of a value list, so there is nothing to add
    // or remove here.
    if (List1->property(kTag).toString() != QLatin1String("AS"))
        return;
    if (key == Qt::Key_Insert)
        NyVerdi(List1);
    else if (key == Qt::Key_Delete)
        SlettVerdi(List1);
}

// ---------------------------------------------------------------------------------------------
// Car stock

void frmPerson::BilLagerSjekk()
{
    // Runs when the focus leaves the car stock, login name or password field, and from closeEvent.
    // It asks only if the number is changed and has not been asked about since.
    QWidget* lager = felt.value(QStringLiteral("Lager"));
    if (app().FillingControls || !personEndret(lager) || m_lagerSpurt)
        return;
    // Set before the box opens: the box takes the focus, and the focus loss could lead back here
    // and ask a second time.
    m_lagerSpurt = true;
    if (msgBox(QStringLiteral("Ønsker du å endre gamle ikke fakturerte Oppdrag med det nye Lager Nummer?"),
               MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    switch (EndreBilLager(personId(), ControlText(lager))) {
    case BilLagerUtfall::FantIkkeTekniker:
        msgBox(QStringLiteral("Fant ikke Tekniker!"));
        break;
    case BilLagerUtfall::GammeltLagerIkkeSatt:
        msgBox(QStringLiteral("Gammelt Lager Nummer ikke satt!"));
        break;
    case BilLagerUtfall::Endret:
        // The number is taken as stored from here on, so lagre does not count it as an edit. The
        // other outcomes leave the mark, and the card's own save writes it.
        lager->setProperty(kDataChanged, false);
        MarkStored(lager, ControlText(lager));
        break;
    case BilLagerUtfall::Feilet:
        // The error has been shown; the new number stays personEndret, so the card saves it.
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Messages

void frmPerson::listMeldinger()
{
    fillGridFromQuery(MeldingGrid, app().db(), MeldingListeSql(VisOld->isChecked()), {personId()},
                      {QStringLiteral("FraogMed"), QStringLiteral("TilogMed")});
    MeldingGrid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("FraogMed"), QStringLiteral("TilogMed"),
                                            QStringLiteral("Type"), QStringLiteral("Melding"), QStringLiteral("Slettet")});
}

void frmPerson::VisOld_Click()
{
    listMeldinger();
}

// Opens a message's card over this window. A null heading leaves TeknikkerNavn untouched, as when
// an existing message is opened; a new message gets the name from the list.
void frmPerson::apneMelding(int meldingId, const QString& overskrift)
{
    lblmelding->setText(QString::number(meldingId));
    auto* f = new FrmMelding(meldingId, this);
    f->setAttribute(Qt::WA_DeleteOnClose);
    if (!overskrift.isNull())
        f->TeknikkerNavn->setText(overskrift);
    f->load();
    // The grid is read again when the message closes, so that changes made there show.
    f->onClosed = [this] { listMeldinger(); };
    m_melding = f;
    f->open();
}

void frmPerson::MeldingGrid_KeyUp(int key)
{
    // Only these two keys are tested against the right, so moving about in the grid with the arrow
    // keys raises no complaint.
    if ((key == Qt::Key_Insert || key == Qt::Key_Delete) && !requireRight(Right::KanEndreMelding))
        return;
    if (key == Qt::Key_Insert) {
        const int row = valgtRad(PersonGrid);
        if (row < 0 || personId() == 0)
            return;
        // The message is created in the database, dated today, before its card opens; the card
        // then edits an existing row.
        const int id = LagNyMelding(tekst(PersonGrid, row, 0).toInt(), app().clock->now().date());
        if (id <= 0) {
            msgBox(QStringLiteral("Greide ikke lage ny Melding!"));
            return;
        }
        apneMelding(id, tekst(PersonGrid, row, 1));
    } else if (key == Qt::Key_Delete) {
        const int row = valgtRad(MeldingGrid);
        if (row < 0)
            return;
        if (msgBox(QStringLiteral("Ønsker du å slette?"), MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
            != MsgResult::Yes)
            return;
        // Deleting only marks the message; the row itself stays in the table.
        ExecuteSql(QStringLiteral("Update melding set Slettet=1 where id = ?"), {tekst(MeldingGrid, row, 0).toInt()},
                   QStringLiteral("frmPerson"), QStringLiteral("Slette Melding"));
        listMeldinger();
    }
}

void frmPerson::MeldingGrid_DblClick()
{
    const int row = valgtRad(MeldingGrid);
    // The row is tested first, so a double-click with nothing chosen does not bring up a message
    // about rights.
    if (row < 0 || !requireRight(Right::KanEndreMelding))
        return;
    apneMelding(tekst(MeldingGrid, row, 0).toInt(), QString());
}

void frmPerson::Command2_Click()
{
    if (Combo1->currentIndex() < 0) {
        msgBox(QStringLiteral("Velg først hvilken utskrift du vil ha!"));
        return;
    }
    if (Combo1->currentIndex() == 0)
        SkrivStat();
}

// Draws the message statistics of the person shown into the shared preview window. Without any
// data it stops before the preview is fetched.
void frmPerson::SkrivStat()
{
    const QList<MeldingStatAar> aarene = MeldingStatistikk(personId());
    if (aarene.isEmpty()) {
        msgBox(QStringLiteral("Ikke funnet noen meldinger!"));
        return;
    }
    const int row = valgtRad(PersonGrid);
    frmVisSide* preview = frmVisSide::get();
    TegnMeldingStatistikk(*preview->VSPrinter1, aarene);
    // Must follow the drawing, since the last page number is not known until the pages exist.
    PrintHeadAndFoot(row >= 0 ? tekst(PersonGrid, row, 1) : QString(), 1, preview->VSPrinter1->pageCount());
    // This window keeps the rest of the program waiting; the preview, shown after it in the same
    // way, takes the input until it closes.
    preview->setWindowModality(Qt::ApplicationModal);
    preview->showPreview();
}

// ---------------------------------------------------------------------------------------------
// Keys, activation and closing

bool frmPerson::eventFilter(QObject* o, QEvent* e)
{
    // Only the press is held back. The release still comes through to the block below, where
    // PersonGrid_KeyUp makes the search.
    if (o == PersonGrid && e->type() == QEvent::KeyPress) {
        // The list's own type-ahead would move the selection before the first-letter search.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
            return true;
    }
    // The commands act when a key is released. Escape is kept from List1_KeyUp, so closing with it
    // does not set off that function's check of rights.
    if (e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (o == PersonGrid)
            PersonGrid_KeyUp(key);
        else if (o == MeldingGrid)
            MeldingGrid_KeyUp(key);
        else if (o == List1 && key != Qt::Key_Escape)
            List1_KeyUp(key);
    } else if (e->type() == QEvent::FocusOut
               && (o == felt.value(QStringLiteral("Lager")) || o == felt.value(QStringLiteral("LoginNavn"))
                   || o == txtPassord)) {
        // The event still goes on to the base class, so the field loses its focus in the usual
        // way.
        BilLagerSjekk();
    }
    return QWidget::eventFilter(o, e);
}

bool frmPerson::event(QEvent* e)
{
    // The name field as the window opens; coming back to it (from a box, another window, a wait),
    // the user's keys go on where he left them: a letter meant for the list must not land in the name.
    if (e->type() == QEvent::WindowActivate && !std::exchange(m_aktivert, true)) {
        // The first activation is used up even if the field is disabled or hidden, so enabling it
        // later does not draw the focus.
        QWidget* navn = felt.value(QStringLiteral("Navn"));
        if (navn->isEnabled() && navn->isVisible())
            navn->setFocus();
    }
    return QWidget::event(e);
}

// Closes in a fixed order: the car stock question, the open message, the save, then the window
// that opened this one. Until the save has gone through, the close can still be called off.
void frmPerson::closeEvent(QCloseEvent* e)
{
    // A close arriving while this one is under way, or after it is done, is let through without
    // asking or saving again.
    if (m_lukket) {
        e->accept();
        return;
    }
    // An unasked car-stock change is asked about first; the next attempt closes.
    if (personEndret(felt.value(QStringLiteral("Lager"))) && !m_lagerSpurt) {
        e->ignore();
        BilLagerSjekk();
        return;
    }
    // Set before the steps below, which may open boxes and so let another close in; it is taken
    // back if the save is refused.
    m_lukket = true;
    if (m_melding)
        m_melding->close();
    if (!lagre()) {
        m_lukket = false;
        e->ignore();
        return;
    }
    // The opener's list is read again only after lagre, so that it shows what was just written.
    const QString t = tag();
    if (t == QLatin1String("FraKunde")) {
        if (auto* k = qobject_cast<frmKunde*>(hovedvindu()))
            k->oppdaterPersoner();
    } else if (t == QStringLiteral("FraInstallatør")) {
        if (auto* i = qobject_cast<frmInstallatør*>(app().windows.find(WindowNames::frmInstallatør))) {
            i->Hentpersoner();
            i->show();
        }
    }
    lagreBredder(MeldingGrid, kMeldingBredder);
    SaveFormLayout(this);
    // The counterpart of greyBehind in Form_Load. A refused close returns before this, and the
    // main window then stays as it was.
    if (QWidget* k = hovedvindu()) {
        k->setEnabled(true);
        k->show();
    }
    e->accept();
}

// The mode handed to the factory becomes Tag. "FraKunde" and "FraInstallatør" give a contact card;
// any other text leaves the window a register.
void registerFrmPerson(WindowRegistry& windows)
{
    windows.registerFactory(WindowNames::frmPerson, [](const QString& mode) -> QWidget* {
        auto* w = new frmPerson;
        w->setProperty("Tag", mode);
        return w;
    });
}

}  // namespace vyra
