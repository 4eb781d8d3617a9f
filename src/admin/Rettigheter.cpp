/*
 * Runs the window that maintains persons, their rights and the firm's record. Controls are bound
 * to database columns while the tabs are built; loading a person fills them, and lagrePerson
 * writes the edits back before another person is loaded or the window closes. The grid's current
 * row decides whom radEndret loads, while m_personId remembers whose data is on screen, so a save
 * still reaches the earlier person after the row has moved. A failed save returns false, and
 * callers then keep that person shown. Signals of the grid are blocked wherever it is refilled or
 * set back, so that one choice gives one load.
 */
#include "admin/Rettigheter.h"

#include "admin/AdminData.h"
#include "core/GreyedWindows.h"
#include "core/Controls.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "people/PersonData.h"
#include "core/EscapeKey.h"
#include "core/FirstPress.h"
#include "core/FormLayout.h"
#include "core/GridFill.h"
#include "core/Login.h"
#include "core/PasswordHash.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/WaitCursor.h"
#include "customers/KundegruppeFilter.h"
#include "customers/frmKunde.h"
#include "output/PrintRoutines.h"
#include "output/WorkOrderOffset.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

namespace {


// Binding, loading and saving must all be given this same record name; the bound controls of a
// person are found by it.
const QString kPerson = QStringLiteral("Person");

}  // namespace

// The order matters: both tabs are built before holdSkjermbredden, which measures widgets on both
// pages, and the event filter goes in after that because it compares against List1, List2, List3,
// TypeGrid and lblNavn. No person is loaded here; that is left to Form_Load.
Rettigheter::Rettigheter(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(WindowNames::Rettigheter.text());
    setWindowTitle(QStringLiteral("System"));
    useWindowFont(this);
    // Wide enough for the order types' five columns side by side; as tall as the firm page's left
    // column of frames, the deepest, needs: the last frame of every other column ends level with it.
    setFixedSize(twipRect(0, 0, 14040, 7980).size());
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(twipRect(60, 60, 13920, 7860));
    auto* tab0 = new QWidget;
    auto* tab1 = new QWidget;
    SSTab1->addTab(tab0, QStringLiteral("Rettigheter"));
    SSTab1->addTab(tab1, QStringLiteral("Firma Opplysninger"));
    byggRettigheter(tab0);
    byggFirma(tab1);
    holdSkjermbredden();
    // Every key and double-click of the window's controls passes the window first (eventFilter).
    qApp->installEventFilter(this);
    escLukker(this);
}

// On a screen narrower than the window was drawn for (a 1280 screen at 120 dpi) the window keeps to
// the screen's width rather than scroll sideways: the rights' frames move left as the user list
// and the profiles narrow; on the firm's page the record's fields narrow and the order types take
// the room of the logos' column (typerOverRammene). The lists scroll their own columns.
void Rettigheter::holdSkjermbredden()
{
    const int rom = screenWidthRoom(this);
    if (rom >= width())
        return;
    // The tab widget stands 60 twips in from either side, so it gets the window's new width less
    // 120 and keeps both margins.
    setFixedWidth(rom);
    SSTab1->resize(rom - twipsToPixels(120), SSTab1->height());
    // The width a page really has: the tab widget less its style's frame on both sides. The
    // overshoots below are measured against this, not against the window.
    const int side = SSTab1->width() - 2 * SSTab1->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, SSTab1);
    const int marg = twipsToPixels(120);
    // Gives the first free pixel right of the rightmost direct child. QRect::right() is x + width
    // - 1, hence the + 1 here and wherever an edge is compared below.
    const auto høyreKant = [](const QWidget* w) {
        int kant = 0;
        for (QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            kant = std::max(kant, c->geometry().right() + 1);
        return kant;
    };
    // The rights: the frames right of the user list move left by what they lack, the list and
    // the profiles narrow as much, never below two thirds of their width.
    QWidget* rettigheter = SSTab1->widget(0);
    const int venstre = Personergrid->geometry().right() + 1;
    // What is lacking, capped at a third of the list's width. With the rightmost edge at 790, a
    // margin of 8 and a page 760 wide, 38 pixels are lacking; a list 226 wide could give 75, so
    // the frames move 38. Zero or less means the page fits and is left alone.
    const int flytt = std::min(høyreKant(rettigheter) + marg - side, Personergrid->width() / 3);
    if (flytt > 0) {
        for (QWidget* c : rettigheter->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (c->x() >= venstre)
                c->move(c->x() - flytt, c->y());
        // List2 and Command1 lie inside fraProfiler, so they must shrink by the same amount as the
        // frame to keep their margin to its right edge.
        for (QWidget* c : {static_cast<QWidget*>(Personergrid), static_cast<QWidget*>(fraProfiler),
                           static_cast<QWidget*>(List2), static_cast<QWidget*>(Command1)})
            c->resize(c->width() - flytt, c->height());
    }
    // The firm: its record's fields give first, down to three fifths of their width, and the frames
    // right of them move left, so that the order types keep the room their flags and texts need;
    // then the frames at the right edge narrow to the page, their lists with them.
    QWidget* firma = SSTab1->widget(1);
    // The frame of the firm's fields marks the column border. Its right edge is read before
    // anything is resized: frames ending at or before it are narrowed, children starting at or
    // after it are moved.
    QWidget* postRamme = Text2[0]->parentWidget();
    const int feltKant = postRamme->geometry().right() + 1;
    // The smallest of three limits: what is lacking, two fifths of the field width, and what
    // Command10 can lose before its caption is cut. With 120 lacking, fields 250 wide (100 to
    // give) and 60 to spare on the button, gi is 60. A button with nothing to spare stops the
    // narrowing altogether.
    const int gi = std::min({høyreKant(firma) + marg - side, Text2[0]->width() * 2 / 5,
                             Command10->width() - Command10->sizeHint().width()});
    if (gi > 0) {
        // The batch number and its label close up to the button before them, the number keeping
        // room for six digits.
        QWidget* fakturaRamme = lblBatchNr->parentWidget();
        // The label has no member of its own and is found by its caption, so the text here must
        // equal the one it is built with; otherwise neither it nor the number is moved.
        for (QLabel* l : fakturaRamme->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (l->text() == QLatin1String("Siste Batch nr.:")) {
                l->setGeometry(Command6->geometry().right() + 1 + marg, l->y(), l->sizeHint().width(), l->height());
                const int x = l->geometry().right() + 1 + marg / 2;
                // The frame's inner right edge as it will be after narrowing. In a frame 400 wide
                // with gi 50 and a margin of 8, kant is 342; with x at 250 the number needs 92 and
                // is set to 142 here. It then reaches 392, the loop below takes 50 off, and it
                // ends at 342 in a frame of 350.
                const int kant = fakturaRamme->width() - gi - marg;
                const int minst = lblBatchNr->fontMetrics().horizontalAdvance(QStringLiteral("999999"))
                                + 2 * lblBatchNr->frameWidth() + marg / 2;
                // Widened by gi here, narrowed by gi with the frame below.
                lblBatchNr->setGeometry(x, lblBatchNr->y(), std::max(minst, kant - x) + gi, lblBatchNr->height());
            }
        // The children are handled before their frame, since the test for reaching the right edge
        // uses the frame's old width. Children ending more than 600 twips short of that edge keep
        // their width.
        for (QWidget* ramme : firma->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (ramme->geometry().right() + 1 > feltKant)
                continue;
            // What reaches to the frame's right edge narrows with it.
            for (QWidget* c : ramme->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (c->geometry().right() + 1 >= ramme->width() - twipsToPixels(600))
                    c->resize(c->width() - gi, c->height());
            ramme->resize(ramme->width() - gi, ramme->height());
        }
        for (QWidget* c : firma->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (c->x() >= feltKant)
                c->move(c->x() - gi, c->y());
    }
    // Still short of width, the order types would cut their names beside the flags: they take the
    // width of the two columns right of the record, the frames of those columns standing under them.
    if (høyreKant(firma) + marg > side)
        typerOverRammene(side - marg);
    // Last resort for what still passes the page's edge: the child is cut by its own overshoot,
    // and lists or grids directly inside it by the same amount, so that their scroll bars stay
    // within the frame.
    for (QWidget* c : firma->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int over = c->geometry().right() + 1 + marg - side;
        if (over <= 0)
            continue;
        c->resize(c->width() - over, c->height());
        for (QAbstractItemView* liste : c->findChildren<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly))
            liste->resize(liste->width() - over, liste->height());
    }
}

Rettigheter::~Rettigheter()
{
    // Removed before the base destructor deletes the child widgets, so that no application event
    // is compared with controls that are going away.
    qApp->removeEventFilter(this);
}

// Builds the controls and binds them to their columns without reading any person. The column names
// given to BindControl settle what a load fills and what a save writes, so a new field needs its
// binding here to take part in both.
void Rettigheter::byggRettigheter(QWidget* tab)
{
    optBrukere = new QRadioButton(QStringLiteral("Brukere"), tab);
    optBrukere->setObjectName(QStringLiteral("Option1_0"));
    optBrukere->setGeometry(twipRect(120, 120, 1300, 255));
    optBrukere->setChecked(true);
    optTekniker = new QRadioButton(QStringLiteral("Tekniker"), tab);
    optTekniker->setObjectName(QStringLiteral("Option1_1"));
    optTekniker->setGeometry(twipRect(1500, 120, 1300, 255));
    // The clicked signal comes from the user's choice and not from setChecked, so ticking the
    // default above starts no query. The toggled signal would also come from both buttons at one
    // switch and fill the grid twice.
    connect(optBrukere, &QRadioButton::clicked, this, [this] { Hentpersoner(); });
    connect(optTekniker, &QRadioButton::clicked, this, [this] { Hentpersoner(); });

    Personergrid = rutenett(tab, twipRect(120, 450, 3400, 3600), QStringLiteral("Personergrid"));
    Personergrid->setColumnCount(3);
    Personergrid->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Navn"), QStringLiteral("Loginnavn")});
    // The signal also comes when only the column changes. Comparing rows avoids saving and
    // reloading the same person when the user moves sideways.
    connect(Personergrid, &QTableWidget::currentCellChanged, this, [this](int row, int, int prev, int) {
        if (row != prev)
            radEndret();
    });

    fraProfiler = ramme(tab, QStringLiteral("Profiler"), twipRect(120, 4150, 3400, 3260), {}, Tittel::Vanlig);
    fraProfiler->setObjectName(QStringLiteral("fraProfiler"));
    // Disabled until lastPerson has loaded someone, because a profile is either taken from the
    // boxes on screen or given to the chosen person.
    fraProfiler->setEnabled(false);
    List2 = new QListWidget(fraProfiler);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setGeometry(twipRect(120, 300, 3160, 2310));
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { on_List2_dblClick(); });
    Command1 = knapp(fraProfiler, QStringLiteral("Lagre som Profil"), twipRect(120, 2730, 3160, 375), QStringLiteral("Command1"));
    connect(Command1, &QPushButton::clicked, this, [this] { on_Command1_clicked(); });

    // The person frames; every one of them but "ServiceKontrakt" waits for the first person.
    QHash<QString, QGroupBox*> frames;
    // Frames are numbered before they are inserted, so the first, "Brukeren", becomes Frame6_0.
    // The caption is also the key by which the rights boxes find their frame further down, so it
    // must match the frame name in rettighetBokser(). Frames put in the Frame6 list start disabled
    // and are opened by lastPerson.
    auto addFrame = [&](const QString& caption, int x, int y, int h) {
        QGroupBox* f = ramme(tab, caption, twipRect(x, y, 2700, h), {}, Tittel::Vanlig);
        f->setObjectName(QStringLiteral("Frame6_%1").arg(frames.size()));
        frames.insert(caption, f);
        if (caption != QLatin1String("ServiceKontrakt")) {
            f->setEnabled(false);
            Frame6 << f;
        }
        return f;
    };
    QGroupBox* bruker = addFrame(QStringLiteral("Brukeren"), 3640, 60, 2150);
    QGroupBox* login = addFrame(QStringLiteral("LoginNavn / Passord"), 3640, 2270, 1800);
    int y = 4130;
    for (const char* c : {"Kunde", "Teknikere / Brukere", "VerdiListe", "ServiceKontrakt"}) {
        const int h = QByteArray(c) == "Kunde" || QByteArray(c) == "Teknikere / Brukere" ? 850 : 600;
        addFrame(QString::fromUtf8(c), 3640, y, h);
        y += h + 60;
    }
    y = 60;
    for (const char* c : {"Installatør", "Produkt", "Anlegg", "Leverandør", "VaktListe", "AdgangsKort"}) {
        addFrame(QString::fromUtf8(c), 6400, y, 850);
        y += 910;
    }
    addFrame(QStringLiteral("Oppdrag"), 9160, 60, 1370);
    y = 1490;
    for (const char* c : {"AlarmOverføring", "Dokumenter", "Melding", "Leveranse"}) {
        addFrame(QString::fromUtf8(c), 9160, y, 850);
        y += 910;
    }

    etikett(bruker, QStringLiteral("Navn"), twipRect(120, 280, 1000, 240));
    lblNavn = verdi(bruker, twipRect(1150, 250, 1430, 285), {});
    lblNavn->setObjectName(QStringLiteral("Label7_0"));
    BindControl(lblNavn, kPerson, QStringLiteral("Navn"));
    etikett(bruker, QStringLiteral("ArbeidsSted"), twipRect(120, 640, 1000, 240));
    lblArbeidsSted = verdi(bruker, twipRect(1150, 610, 1100, 285), {});
    lblArbeidsSted->setObjectName(QStringLiteral("Label7_2"));
    BindControl(lblArbeidsSted, kPerson, QStringLiteral("ArbeidsSted"));
    Command7 = knapp(bruker, QStringLiteral("::"), twipRect(2280, 610, 300, 285), QStringLiteral("Command7"));
    connect(Command7, &QPushButton::clicked, this, [this] { on_Command7_clicked(); });
    Check2 = new QCheckBox(QString::fromUtf8(rightInfo(Right::KanBrukeBegge).caption), bruker);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(twipRect(120, 1300, 2460, 255));
    BindControl(Check2, kPerson, QStringLiteral("KanBrukeBegge"));
    Command9 = knapp(bruker, QStringLiteral("Lag Ny Bruker"), twipRect(120, 1650, 2460, 375), QStringLiteral("Command9"));
    connect(Command9, &QPushButton::clicked, this, [this] { on_Command9_clicked(); });

    etikett(login, QStringLiteral("LoginNavn"), twipRect(120, 260, 1500, 240));
    txtLoginNavn = new QLineEdit(login);
    txtLoginNavn->setObjectName(QStringLiteral("Text4_1"));
    txtLoginNavn->setGeometry(twipRect(120, 500, 2460, 285));
    txtLoginNavn->setMaxLength(50);
    BindControl(txtLoginNavn, kPerson, QStringLiteral("LoginNavn"));
    connect(txtLoginNavn, &QLineEdit::textChanged, this, [this] { loginNavnEndret(); });
    etikett(login, QStringLiteral("Passord"), twipRect(120, 850, 1500, 240));
    txtPassord = new QLineEdit(login);
    txtPassord->setObjectName(QStringLiteral("Text4_0"));
    txtPassord->setGeometry(twipRect(120, 1090, 2460, 285));
    txtPassord->setEchoMode(QLineEdit::Password);
    // textEdited comes from the user's typing and not from setText or clear, so emptying the field
    // for another person does not count as a new password.
    connect(txtPassord, &QLineEdit::textEdited, this, [this] { m_passordSkrevet = true; });
    // The database column is bound to this hidden field and not to txtPassord, so a load never
    // puts the stored hash in the visible field. lagrePerson places a new hash here for the save
    // to pick up.
    m_passordLagret = new QLineEdit(login);
    m_passordLagret->setObjectName(QStringLiteral("PassordLagret"));
    m_passordLagret->setVisible(false);
    BindControl(m_passordLagret, kPerson, QStringLiteral("Passord"));

    // The rights boxes, two (Oppdrag: four) to a frame, in index order within each frame.
    QHash<QGroupBox*, int> next;
    for (const RettighetBoks& b : rettighetBokser()) {
        QGroupBox* f = frames.value(b.frame);
        // The two frames at the top hold other controls, so their box has a fixed place. Elsewhere
        // next[f] starts at 0 and counts up: the tops are 260, 520, 780 and 1040. Two boxes end at
        // 775 in a frame of 850, four at 1295 in the 1370 of "Oppdrag"; one box more would need a
        // taller frame.
        int top = 0;
        if (f == bruker)
            top = 1000;
        else if (f == login)
            top = 1430;
        else
            top = 260 + 260 * next[f]++;
        auto* c = new QCheckBox(b.caption, f);
        c->setObjectName(QStringLiteral("Check1_%1").arg(b.index));
        c->setGeometry(twipRect(120, top, 2460, 255));
        c->setProperty("Tag", QStringLiteral("R"));
        BindControl(c, kPerson, b.column);
        Check1 << c;
    }

    // A child of the tab and not of the "Brukeren" frame, so that it can open over the frames
    // below without being clipped. It therefore has to be placed in the tab's coordinates, as
    // on_Command7_clicked does.
    List1 = new QListWidget(tab);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setProperty("Tag", QStringLiteral("AS"));
    List1->setVisible(false);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { on_List1_dblClick(); });
}

// Fills the window in steps: Hentpersoner loads the first person in the list, the firm record is
// then required, and only after that is the logged-in user chosen and the remaining lists read.
// False tells the caller that the window has closed itself.
bool Rettigheter::Form_Load()
{
    AppState& a = app();
    if (QWidget* main = a.windows.find(WindowNames::frmKunde))
        greyBehind(main, this);
    GetFormLayout(this);
    WaitCursor wait;
    Personergrid->setColumnWidth(0, 0);
    Personergrid->setColumnHidden(0, true);
    setTwipColumnWidth(Personergrid, 1, 1700);
    setTwipColumnWidth(Personergrid, 2, 1600);
    lblDatabase->setText(a.connection.placeText());
    Command12->setVisible(programVersionRevision() == 190);
    Hentpersoner();
    hentProfiler();
    settFakturering();
    // Disabling stops the user's clicks and keys in the grid, but not the program's own choice of
    // row, so velgPersonRad below still works.
    if (!hasRight(Right::Supervisor))
        Personergrid->setEnabled(false);
    if (!lastFirma()) {
        // Set before close(), so that lukk returns true at once and neither saves nor runs its
        // closing steps. That skips its release of the main window too, which is why the main
        // window is enabled and raised here.
        m_lukket = true;
        if (QWidget* main = a.windows.find(WindowNames::frmKunde)) {
            main->setEnabled(true);
            main->raise();
        }
        close();
        return false;
    }
    velgPersonRad(a.login.AktivBrukerID);
    hentTyper();
    hentKundeGrupper();
    SSTab1->setCurrentIndex(1);
    m_lastet = true;
    return true;
}

// Finds the person by the hidden id column and makes the row current. Unless the caller has
// blocked the grid's signals, a change of row runs radEndret, which saves the earlier person and
// loads this one. An id not in the list leaves the choice as it was.
void Rettigheter::velgPersonRad(int id)
{
    for (int r = 0; r < Personergrid->rowCount(); ++r) {
        if (Personergrid->item(r, 0) && Personergrid->item(r, 0)->text().toInt() == id) {
            // Column 1 is used because column 0, which holds the id, is hidden.
            Personergrid->setCurrentCell(r, 1);
            Personergrid->scrollToItem(Personergrid->item(r, 1), QAbstractItemView::PositionAtTop);
            Personergrid->selectRow(r);
            return;
        }
    }
}

void Rettigheter::Hentpersoner()
{
    const bool brukere = optBrukere->isChecked();
    {
        // Filling and choosing the first row would otherwise set off radEndret while the grid is
        // half built. It is called once afterwards instead, when there is a row to load.
        const QSignalBlocker block(Personergrid);
        fillGridFromQuery(Personergrid, app().db(), personListeSql(),
                          {brukere ? QStringLiteral("B") : QStringLiteral("S")});
        Personergrid->setColumnHidden(0, true);
        if (Personergrid->rowCount() > 0) {
            Personergrid->setCurrentCell(0, 1);
            Personergrid->selectRow(0);
        }
    }
    Command9->setText(brukere ? QStringLiteral("Lag Ny Bruker") : QStringLiteral("Lag Ny Tekniker"));
    if (Personergrid->rowCount() > 0)
        radEndret();
}

// Saves the person on screen before loading the one in the current row. The order cannot be
// turned, because lastPerson overwrites both the fields and m_personId.
void Rettigheter::radEndret()
{
    const int row = Personergrid->currentRow();
    if (row < 0 || !Personergrid->item(row, 0))
        return;
    // Edits that could not be saved keep their person chosen and on screen.
    if (!lagrePerson()) {
        // Without the block, going back to the old row would call radEndret again and repeat the
        // save that has just failed.
        const QSignalBlocker block(Personergrid);
        velgPersonRad(m_personId);
        return;
    }
    lastPerson(Personergrid->item(row, 0)->text().toInt());
}

// Saves the person in m_personId, whatever row the grid stands on. True means the caller may go
// on, also when nobody is loaded yet; on false it must leave the fields alone. A password field
// left empty, or typed in and emptied again, keeps the stored hash.
bool Rettigheter::lagrePerson()
{
    if (m_personId == 0)
        return true;
    // A typed password is stored only as its hash, through the same save question as the rest.
    if (m_passordSkrevet && !txtPassord->text().isEmpty())
        m_passordLagret->setText(MakePasswordHash(txtPassord->text()));
    // Login names are stored without blanks around them.
    if (txtLoginNavn->property(kDataChanged).toBool() && txtLoginNavn->text() != txtLoginNavn->text().trimmed()) {
        // While the flag is up, loginNavnEndret ignores the trimming, so " ola " becomes "ola"
        // without a new lookup. The earlier value is put back rather than false, in case a fill
        // was already under way, and the changed mark is set by hand so that the name still counts
        // as edited.
        const bool før = app().FillingControls;
        app().FillingControls = true;
        txtLoginNavn->setText(txtLoginNavn->text().trimmed());
        app().FillingControls = før;
        txtLoginNavn->setProperty(kDataChanged, true);
    }
    // The red name is a hint: the statement that takes the row asks again, so that a name another
    // workstation gave meanwhile is refused with nothing written.
    const RecordGuard vakt = loginNavnVakt(
        m_personId,
        [this](const QStringList& kolonner) {
            // Gives the name to check only when LoginNavn is among the columns handed in;
            // otherwise the text is empty.
            return kolonner.contains(QStringLiteral("LoginNavn"), Qt::CaseInsensitive) ? txtLoginNavn->text() : QString();
        },
        true, [this] { return loginNavnOpptattTekst(txtLoginNavn->text()); });
    return SaveFormRecordOrStay(this, m_personId, kPerson, true, &vakt);
}

// Besides filling the bound fields, it clears what belonged to the previous person: the red
// colour, the typed password and its flag. Without that, a password typed for one person could be
// hashed and saved for the next.
void Rettigheter::lastPerson(int id)
{
    m_personId = id;
    LoadFormRecord(this, id, kPerson);
    txtLoginNavn->setStyleSheet(QString());
    {
        const QSignalBlocker block(txtPassord);
        txtPassord->clear();
    }
    m_passordSkrevet = false;
    // Done at the first load only; the frames then stay open for later persons.
    if (!m_personLastet) {
        m_personLastet = true;
        for (QGroupBox* f : Frame6)
            f->setEnabled(true);
    }
    fraProfiler->setEnabled(true);
}

void Rettigheter::loginNavnEndret()
{
    // A load changes the text too; without this, names coming from the database would be looked up
    // and coloured as if the user had typed them.
    if (app().FillingControls)
        return;
    const QString text = txtLoginNavn->text();
    if (text.isEmpty())
        return;
    // The person's own id goes along so that his present name can be told from one used by
    // somebody else. A taken name turns red and loses its changed mark, which keeps it out of the
    // save; a free one turns black and is shown in the grid while it is typed, before anything is
    // stored.
    if (loginNavnOpptatt(text, m_personId)) {
        txtLoginNavn->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
        txtLoginNavn->setProperty(kDataChanged, false);
        return;
    }
    txtLoginNavn->setStyleSheet(QStringLiteral("color: rgb(0, 0, 0);"));
    const int row = Personergrid->currentRow();
    if (row >= 0 && Personergrid->item(row, 2))
        Personergrid->item(row, 2)->setText(text);
}

// Asks, saves the person on screen, creates the new one and then reads the list again. Each
// refusal or failure returns before the grid is touched. An id of 0 from lagNyPerson means that no
// person was made.
void Rettigheter::on_Command9_clicked()
{
    const bool brukere = optBrukere->isChecked();
    if (msgBox(brukere ? QStringLiteral("Er det sikker du vil lage ny Bruker?") : QStringLiteral("Er det sikker du vil lage ny Tekniker?"),
               MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    const QString navn = inputBox(QStringLiteral("Navn:"), QStringLiteral("Ny Person"), QStringLiteral("Ny"));
    if (navn.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Kan ikke lage Person uten Navn!"));
        return;
    }
    // The one on screen is saved (or his edits dropped) before the list is read again, so that the
    // list shows what the database holds for him; a save that failed keeps him on screen.
    if (!lagrePerson())
        return;
    const int id = lagNyPerson(navn, brukere ? QStringLiteral("B") : QStringLiteral("S"));
    if (id == 0) {
        msgBox(QStringLiteral("Greide ikke lage ny Person!"));
        return;
    }
    {
        const QSignalBlocker block(Personergrid);
        fillGridFromQuery(Personergrid, app().db(), personListeSql(),
                          {brukere ? QStringLiteral("B") : QStringLiteral("S")});
        Personergrid->setColumnHidden(0, true);
        // Clears the current row so that choosing the new person is always a change. If he landed
        // on the row number that was already current, no signal would come and his data would not
        // be loaded.
        Personergrid->setCurrentCell(-1, -1);
    }
    velgPersonRad(id);
}

// Changes the name on screen and in the grid only; the database gets it at the next lagrePerson.
// An empty or blank answer leaves the old name.
void Rettigheter::on_Label7_dblClick()
{
    if (m_personId == 0) {
        msgBox(QStringLiteral("Du må velge en Person først!"));
        return;
    }
    const QString navn = inputBox(QStringLiteral("Angi nytt Navn"), QStringLiteral("Endre Person Navn"), lblNavn->text());
    if (navn.trimmed().isEmpty())
        return;
    lblNavn->setText(navn);
    // A QLabel sends no signal when its text changes, so the edit has to be marked by hand for the
    // save to include it.
    lblNavn->setProperty(kDataChanged, true);
    const int row = Personergrid->currentRow();
    if (row >= 0 && Personergrid->item(row, 1))
        Personergrid->item(row, 1)->setText(navn);
}

void Rettigheter::on_Command7_clicked()
{
    if (List1->isVisible()) {
        List1->setVisible(false);
        return;
    }
    // The label lies in a frame and the list in the tab, so the label's corner is converted to the
    // tab's coordinates. The list opens 350 twips below it, clear of the label's height of 285.
    const QPoint at = lblArbeidsSted->mapTo(List1->parentWidget(), QPoint(0, 0));
    List1->setGeometry(at.x(), at.y() + twipsToPixels(350), twipsToPixels(2200), twipsToPixels(1800));
    // Read at the first opening only; later openings show the same rows again.
    if (List1->count() == 0)
        HentVerdiliste(List1);
    List1->setVisible(true);
    List1->raise();
    List1->setFocus();
}

void Rettigheter::on_List1_dblClick()
{
    if (!List1->currentItem())
        return;
    lblArbeidsSted->setText(List1->currentItem()->text());
    // Marked by hand as for the name, since the label reports no change itself.
    lblArbeidsSted->setProperty(kDataChanged, true);
    List1->setVisible(false);
}

void Rettigheter::on_List1_key(int key)
{
    if (!hasRight(Right::KanEndreVerdiliste)) {
        msgBox(QStringLiteral("Du har ikke rettighet til å endre Verdiliste"));
        return;
    }
    if (key == Qt::Key_Insert)
        NyVerdi(List1);
    else if (key == Qt::Key_Delete)
        SlettVerdi(List1);
}

// ---------------------------------------------------------------------------------------------
// Profiles

void Rettigheter::hentProfiler()
{
    List2->clear();
    List2->addItems(profilNavn());
}

// Pairs each box's column name with 1 or 0 as it stands on screen, saved or not. The name and not
// the position identifies a right, so the order of Check1 does not matter here.
bool Rettigheter::LagreProfil(const QString& navn)
{
    QList<QPair<QString, int>> verdier;
    for (QCheckBox* c : Check1)
        verdier.append({c->property(kDataField).toString(), c->isChecked() ? 1 : 0});
    return lagreProfil(navn, verdier);
}

void Rettigheter::on_Command1_clicked()
{
    const QString navn = inputBox(QStringLiteral("Oppgi Profilens Navn:"), QStringLiteral("Ny Profil")).trimmed();
    if (navn.isEmpty()) {
        msgBox(QStringLiteral("Kan ikke lagre Profil uten Navn"), MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    if (profilFinnes(navn)) {
        msgBox(QStringLiteral("Kan ikke lagre Profilen.\r\nNavnet: ") + navn + QStringLiteral(" finnes allerede"),
               MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // The new name is added at the end of the list without reading it again, and only when the
    // profile was written.
    if (LagreProfil(navn))
        List2->addItem(navn);
}

// Writes the profile to the chosen person in the database first, then reloads him, so that the
// boxes show what is stored. Without a current row nothing happens.
void Rettigheter::HentProfil(const QString& navn)
{
    const int row = Personergrid->currentRow();
    if (row < 0 || !Personergrid->item(row, 0))
        return;
    const int id = Personergrid->item(row, 0)->text().toInt();
    giProfil(navn, id);
    m_personId = id;
    lastPerson(id);
}

void Rettigheter::on_List2_dblClick()
{
    QListWidgetItem* it = List2->currentItem();
    const int row = Personergrid->currentRow();
    if (!it || row < 0 || !Personergrid->item(row, 1))
        return;
    if (msgBox(QStringLiteral("Er det sikker at du vil gi: ") + Personergrid->item(row, 1)->text()
                   + QStringLiteral("\r\nProfilen: ") + it->text(),
               MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    HentProfil(it->text());
}

void Rettigheter::on_List2_key(int key)
{
    QListWidgetItem* it = List2->currentItem();
    if (key != Qt::Key_Delete || !it)
        return;
    if (msgBox(QStringLiteral("Er det sikkert du vil slette Profilen: ") + it->text(), MsgButtons::YesNo,
               MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    // slettProfil returns 0 when it succeeded, and only then does the row go. takeItem hands the
    // item over to the caller, so it must be deleted here.
    if (slettProfil(it->text()) == 0)
        delete List2->takeItem(List2->row(it));
}

// ---------------------------------------------------------------------------------------------
// Keys and closing

bool Rettigheter::eventFilter(QObject* o, QEvent* e)
{
    // The filter sits on the application and sees events for other windows too, so the receiver
    // decides what happens. Keys are acted on at release, and the event then goes on to the
    // control as usual.
    if (e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Key events also reach objects that are not widgets, such as QWindow, so the type is
        // checked before the cast.
        if (o->isWidgetType() && !keyActsIn(static_cast<QKeyEvent*>(e), static_cast<QWidget*>(o)->window()))
            return false;
        if (o == List1)
            on_List1_key(key);
        else if (o == List2)
            on_List2_key(key);
        else if (o == List3)
            on_List3_key(key);
        else if (o == TypeGrid)
            on_TypeGrid_key(key);
    } else if (e->type() == QEvent::MouseButtonDblClick && o == lblNavn) {
        on_Label7_dblClick();
        // True ends the handling here; the label does not get the double-click as well.
        return true;
    }
    return QWidget::eventFilter(o, e);
}


// Ignoring the event keeps the window open, which is how a failed save in lukk stops the closing.
void Rettigheter::closeEvent(QCloseEvent* e)
{
    if (lukk())
        e->accept();
    else
        e->ignore();
}

// Decides whether the window may close and does the closing work once; m_lukket makes a second
// close event pass straight through. The person is saved before the firm, and if that fails the
// firm is not tried.
bool Rettigheter::lukk()
{
    if (m_lukket)
        return true;
    // A person or firm whose edits could not be saved keeps the window open with them.
    if (!lagrePerson() || !lagreFirma())
        return false;
    m_lukket = true;
    AppState& a = app();
    // Text1 holds the Y offset and Text3 the X offset, so the numbers in the names do not follow
    // the axes.
    workOrderOffset().Y = offsetMillimetres(Text1->text());
    workOrderOffset().X = offsetMillimetres(Text3->text());
    // The logged-in user's own boxes may have been changed here, so his rights are read again
    // before the main window is told of the change and enabled.
    HentRettigheter(a.login.AktivBrukerID);
    SaveFormLayout(this);
    // The ERP customer searches follow the groups kept here from now on.
    LagKundegruppeFilter();
    if (QWidget* main = a.windows.find(WindowNames::frmKunde)) {
        if (auto* kunde = qobject_cast<frmKunde*>(main))
            kunde->rettigheterEndret();
        main->setEnabled(true);
        main->show();
        main->raise();
    }
    return true;
}

}  // namespace vyra
