/*
 * A search window for goods and services in the ERP system, from which a double-clicked hit
 * becomes a new line in the database and in the window that opened it. The tag property names that
 * caller: it decides which window is disabled meanwhile, whether a delivery or an order line is
 * created, and who gets the focus back on closing. HentBilLagerNr sets the order and the warehouse
 * that later searches and new lines use. Enter in a search field leads through eventFilter and søk
 * to one of the two searches, and both show their hits through visTreff. VareGrid_DblClick then
 * turns the chosen row into a stored line.
 */
#include "technician/frmKostnader.h"

#include "core/GreyedWindows.h"
#include "core/AppState.h"
#include "core/ColumnWidths.h"
#include "core/Controls.h"
#include "core/DTPicker.h"
#include "core/FormLayout.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/WaitCursor.h"
#include "core/WidgetRoutines.h"
#include "core/db/Db.h"
#include "orders/MateriellGrid.h"
#include "sites/FrmLeveranse.h"
#include "technician/Kostnader.h"

#include <QApplication>
#include <cmath>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDynamicPropertyChangeEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace vyra {

namespace {

const QString kVaregridNokkel = QStringLiteral("Varegrid_Flex");
// Item role holding the price as it was read, next to the formatted text the cell shows.
constexpr int kPrisRolle = Qt::UserRole;

QLineEdit* søkefelt(QWidget* parent, const QRect& r, const QString& name)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(r);
    QPalette p = t->palette();
    p.setColor(QPalette::Base, QColor(255, 192, 128));
    t->setPalette(p);
    return t;
}

// Makes a read-only cell, as the flags leave out editing. The calls with a grid, row and column
// further down are another overload, which reads a cell's text.
QTableWidgetItem* celle(const QString& text, Qt::Alignment a)
{
    auto* it = new QTableWidgetItem(text);
    it->setTextAlignment(a);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return it;
}

// An unknown quantity shows as blank, so it cannot be mistaken for a stock of 0.
QString tall(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? QString() : materiellTall(v.toDouble());
}

}  // namespace

frmKostnader::frmKostnader(const QString& tag, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(WindowNames::frmKostnader.text());
    setWindowTitle(QStringLiteral("Kostnader"));
    // Set before the window is shown, since apner reads it as soon as the first show event
    // arrives.
    setProperty(kTag, tag);
    useWindowFont(this);
    byggVindu();
    seAlleTaster(this);
}

bool frmKostnader::Form_Load()
{
    GetFormLayout(this);
    lesKolonnebredder(VareGrid, kVaregridNokkel, 1, 5);
    // The item's name is the text that needs the room, not the price.
    kolonneFyller(VareGrid, 2);
    return true;
}

void frmKostnader::byggVindu()
{
    setFixedSize(twipsToPixels(9120), twipsToPixels(6180));
    Frame3 = new QGroupBox(QStringLiteral("Kostnader"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(twipRect(60, 60, 9000, 6060));
    QFont fet = Frame3->font();
    fet.setBold(true);
    Frame3->setFont(fet);
    // Child widgets inherit the frame's bold font. This plain copy is set on them so that only the
    // frame's own title stays bold.
    QFont normal = fet;
    normal.setBold(false);

    Frame5 = new QGroupBox(QStringLiteral("Søk I:"), Frame3);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    Frame5->setGeometry(twipRect(120, 300, 3300, 1140));
    Frame5->setFont(normal);
    Option1 = new QRadioButton(QStringLiteral("Materiell"), Frame5);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(twipRect(180, 330, 1800, 300));
    Option2 = new QRadioButton(QStringLiteral("Tjenester"), Frame5);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(twipRect(180, 720, 1800, 300));
    Option2->setChecked(true);

    Label9[0] = etikett(Frame3, QStringLiteral("VareNummer"), twipRect(3600, 390, 1300, 285), QStringLiteral("Label9_0"));
    Text5 = søkefelt(Frame3, twipRect(4980, 360, 2100, 315), QStringLiteral("Text5"));
    Label9[1] = etikett(Frame3, QStringLiteral("VareNavn"), twipRect(3600, 870, 1300, 285), QStringLiteral("Label9_1"));
    Text6 = søkefelt(Frame3, twipRect(4980, 840, 2100, 315), QStringLiteral("Text6"));
    Label6 = etikett(Frame3, QStringLiteral("Bil Lager Ikke definert!"), twipRect(3600, 1200, 3480, 285),
                     QStringLiteral("Label6"));
    QPalette rød = Label6->palette();
    rød.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label6->setPalette(rød);
    Label6->hide();
    for (QWidget* w : {static_cast<QWidget*>(Label9[0]), static_cast<QWidget*>(Label9[1]),
                       static_cast<QWidget*>(Text5), static_cast<QWidget*>(Text6), static_cast<QWidget*>(Label6)})
        w->setFont(normal);

    VareGrid = new QTableWidget(0, 6, Frame3);
    tabForlaterGrid(VareGrid);
    VareGrid->setObjectName(QStringLiteral("VareGrid"));
    VareGrid->setGeometry(twipRect(120, 1560, 8760, 3840));
    VareGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VareGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    VareGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    VareGrid->verticalHeader()->setVisible(false);
    VareGrid->setWordWrap(false);
    enLinjesRader(VareGrid);
    VareGrid->setFont(normal);
    VareGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Vare Nummer"), QStringLiteral("Vare Navn"),
                                         QStringLiteral("Serie Nr."), QStringLiteral("Antall"), QStringLiteral("Pris")});

    Label1 = etikett(Frame3, QStringLiteral("Funnet: "), twipRect(120, 5580, 3000, 285), QStringLiteral("Label1"));
    Label1->setFont(normal);
    Command2 = new QPushButton(QStringLiteral("Lukk"), Frame3);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipRect(7680, 5520, 1200, 405));
    Command2->setFont(normal);

    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    // A row does not say whether it is an article or a service; VareGrid_DblClick takes that from
    // Option2. Hits found under the other choice are therefore cleared when the user switches.
    connect(Option1, &QRadioButton::clicked, this, [this] { tømGrid(); });
    connect(Option2, &QRadioButton::clicked, this, [this] { tømGrid(); });
    connect(VareGrid, &QTableWidget::cellDoubleClicked, this, [this] { VareGrid_DblClick(); });
}

// Looks the caller up by name at each call instead of keeping a pointer, so a change of tag takes
// effect at once. An unknown tag gives nullptr.
QWidget* frmKostnader::apner() const
{
    const QString tag = property(kTag).toString();
    if (tag == QLatin1String("Oppdrag"))
        return app().windows.find(WindowNames::frmOppdrag);
    if (tag == QLatin1String("Teknikker"))
        return app().windows.find(WindowNames::frmTeknikker);
    if (tag == QLatin1String("Leveranse"))
        return app().windows.find(WindowNames::FrmLeveranse);
    return nullptr;
}

void frmKostnader::tømGrid()
{
    VareGrid->setRowCount(0);
}

void frmKostnader::HentBilLagerNr(int ID)
{
    // Also tells FinnVarer whether the search is made for an order: 0 means it is not, and the
    // main warehouse is then searched.
    OppdragID = ID;
    if (ID == 0) {
        Frame5->setTitle(QStringLiteral("Søk i HovedLager"));
        BilLagerNr = kHovedLager;
        return;
    }
    DbError e;
    const BilLager lager = hentBilLager(app().db(), ID, &e);
    if (e) {
        ReportSqlError(e, QStringLiteral("Person"), WindowNames::frmKostnader.text(), QStringLiteral("HentBilLagerNr"));
        return;
    }
    if (!lager.funnet) {
        msgBox(QStringLiteral("Fant Ikke Oppdraget!"));
        return;
    }
    BilLagerNr = lager.lagerNr;
    // Without a defined vehicle warehouse the warning shows and the choice of material is barred.
    // As søk follows the radio buttons, searches then go to the services.
    Label6->setVisible(!lager.definert);
    Option1->setEnabled(lager.definert);
    if (lager.definert) {
        Frame5->setTitle(QStringLiteral("Søk i BilLager nr: ") + QString::number(lager.lagerNr));
    } else {
        Frame5->setTitle(QStringLiteral("Søk i Tjenester"));
        // Only services can be searched now.
        Option2->setChecked(true);
    }
}

// Fills the grid in the column order VareGrid_DblClick reads back: record ID, number, name, serial
// number, quantity, price. With medLager false, serial number and quantity stay blank, so a
// service is later stored with an empty serial number.
void frmKostnader::visTreff(const QList<VareTreff>& treff, bool medLager)
{
    const Qt::Alignment venstre = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment høyre = Qt::AlignRight | Qt::AlignVCenter;
    VareGrid->setRowCount(int(treff.size()));
    for (int r = 0; r < treff.size(); ++r) {
        const VareTreff& t = treff[r];
        VareGrid->setItem(r, 0, celle(QString::number(t.recId), venstre));
        VareGrid->setItem(r, 1, celle(t.itemId, venstre));
        VareGrid->setItem(r, 2, celle(t.itemName, venstre));
        VareGrid->setItem(r, 3, celle(medLager ? t.serial : QString(), venstre));
        VareGrid->setItem(r, 4, celle(medLager ? tall(t.available) : QString(), høyre));
        QTableWidgetItem* pris = celle(materiellPris(t.price), høyre);
        // The text may be rounded or formatted for display, so the unchanged value travels with
        // the cell for the line created from it.
        pris->setData(kPrisRolle, t.price);
        VareGrid->setItem(r, 5, pris);
    }
    Label1->setText(QStringLiteral("Funnet: ") + QString::number(treff.size()));
}

// Hvor "NR" searches by item number; any other text, such as the empty one søk passes for Text6,
// searches by name.
void frmKostnader::FinnVarer(const QString& Hva, const QString& Hvor)
{
    AppState& a = app();
    // Must come first, as the connection is dereferenced below.
    if (!a.erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    tømGrid();
    WaitCursor venter;
    // The query blocks the event loop, so the emptied grid is painted now. Otherwise the old hits
    // would stay on screen during the wait.
    VareGrid->repaint();
    DbError e;
    visTreff(finnVarer(*a.ErpConnection, søkeMønster(Hva), Hvor == QLatin1String("NR"), BilLagerNr, OppdragID != 0, &e),
             true);
    // Reported after the grid is filled, so rows that did arrive are shown behind the message,
    // with their count.
    if (e)
        ReportSqlError(e, QStringLiteral("INVENTSUM"), WindowNames::frmKostnader.text(), QStringLiteral("FinnVarer"));
}

void frmKostnader::FinnTjenester(const QString& Hva, const QString& Hvor)
{
    AppState& a = app();
    if (!a.erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    WaitCursor venter;
    DbError e;
    const QList<VareTreff> treff = finnTjenester(*a.ErpConnection, søkeMønster(Hva), Hvor == QLatin1String("NR"), &e);
    // Hidden while it is emptied and filled, so the rows are not drawn one by one. Here the old
    // hits stay until the answer has come, unlike in FinnVarer.
    VareGrid->setVisible(false);
    tømGrid();
    visTreff(treff, false);
    VareGrid->setVisible(true);
    if (e)
        ReportSqlError(e, QStringLiteral("INVENTTABLE"), WindowNames::frmKostnader.text(), QStringLiteral("FinnTjenester"));
}

// Checks the caller, asks for the quantity and tests it, then creates either a delivery or an
// order line. Nothing is written until all tests have passed, and the caller's grid is extended
// only after the write succeeded.
void frmKostnader::VareGrid_DblClick()
{
    const int row = gjeldendeRad(VareGrid);
    if (row < 0)
        return;
    const QString tag = property(kTag).toString();
    const bool leveranse = tag == QLatin1String("Leveranse");
    if (!leveranse && tag != QLatin1String("Oppdrag") && tag != QLatin1String("Teknikker"))
        return;
    QWidget* mål = apner();
    auto* lev = qobject_cast<FrmLeveranse*>(mål);
    // A delivery takes its site, installer and technician from the open delivery window, so it
    // cannot be made without one. An order line can, as it needs only OppdragID.
    if (leveranse && !lev)
        return;

    bool ok = false;
    QString antallTekst = inputBox(QStringLiteral("Angi Antall"), QStringLiteral("Antall"), QStringLiteral("1"), &ok);
    if (!ok || antallTekst.trimmed().isEmpty()) {
        msgBox(QStringLiteral("Det MÅ angis Antall!"));
        return;
    }
    if (!IsDecimalText(antallTekst)) {
        msgBox(QStringLiteral("Det kan bare benyttes Tall!"));
        return;
    }

    VareTreff vare;
    vare.recId = celle(VareGrid, row, 0).toInt();
    vare.itemId = celle(VareGrid, row, 1);
    vare.itemName = celle(VareGrid, row, 2);
    vare.serial = celle(VareGrid, row, 3);
    // The price as the ERP system gave it, never read back from the text shown.
    vare.price = VareGrid->item(row, 5) ? VareGrid->item(row, 5)->data(kPrisRolle) : QVariant();

    double antall = 0;
    // IsDecimalText above lets some texts through that are not numbers; this conversion is the one
    // that decides. Its result is used for order lines, while a delivery converts the text again
    // under its own rule.
    const bool gyldig = antallFraTekst(antallTekst, &antall);
    const QString tabell = leveranse ? QStringLiteral("Leveranse") : QStringLiteral("Servicemateriell");
    const QString feil = leveranse ? QStringLiteral("Greide ikke Opprette ny linje i Leveranse!")
                                   : QStringLiteral("Greide ikke Opprette ny linje i ServiceMateriell!");
    if (!gyldig) {
        // Digits and commas that make no number (",", "1,,2"): the insert would refuse it.
        ReportInsertError(DbError{-1, QStringLiteral("Ugyldig antall: ") + antallTekst}, tabell);
        msgBox(feil);
        return;
    }

    if (leveranse) {
        NyLeveranse l;
        // The returned text is the reason for refusal; an empty one means the quantity was
        // accepted and stored in l.antall.
        if (const QString nektet = leveranseAntall(antallTekst, &l.antall); !nektet.isEmpty()) {
            msgBox(nektet);
            return;
        }
        l.anleggId = lev->anleggId();
        // The text boxes show names and carry the person's ID in their tag property. A box without
        // a tag gives 0.
        l.installatørId = lev->Text1_6->property(kTag).toInt();
        l.teknikerId = lev->Text1_7->property(kTag).toInt();
        l.installert = lev->DTPicker1->value().toDateTime();
        l.vare = vare;
        l.opprettetAv = app().login.AktivBrukerNavn;
        const int id = opprettLeveranse(l);
        if (id <= 0) {
            msgBox(feil);
            return;
        }
        // The delivery window's own layout: the ID in column 0, by which its Delete key removes it.
        const QStringList celler{QString::number(id),
                                 QString::number(id),
                                 datoTekst(l.installert),
                                 tallTekst(QVariant(l.antall)),
                                 vare.itemName,
                                 vare.itemId,
                                 QString(),
                                 vare.serial,
                                 QString(),
                                 lev->Text1_6->text(),
                                 lev->Text1_7->text()};
        const int r = lev->Mgrid->rowCount();
        lev->Mgrid->insertRow(r);
        // Stops at whichever is shorter, the list or the grid's columns, so a grid with fewer
        // columns simply drops the last values.
        for (int c = 0; c < celler.size() && c < lev->Mgrid->columnCount(); ++c)
            lev->Mgrid->setItem(r, c, new QTableWidgetItem(celler[c]));
        return;
    }

    NyLinje l;
    l.oppdragId = OppdragID;
    l.vare = vare;
    l.antall = antall;
    l.tjeneste = Option2->isChecked();
    DbError e;
    // Whether the line is invoiced follows from the order, not from the user. If that cannot be
    // read, no line is created, rather than one with a guessed flag.
    l.faktureres = ordreFaktureres(app().db(), OppdragID, &e);
    if (e) {
        ReportSqlError(e, QStringLiteral("OppdragsType"), WindowNames::frmKostnader.text(), QStringLiteral("VareGrid_DblClick"));
        return;
    }
    l.lagerNr = BilLagerNr;
    // Read as a dynamic property of the caller. No caller, or one that has not set it, counts as
    // not allowed.
    l.godkjentTillatt = mål && mål->property("godkjentTillatt").toBool();
    const int id = opprettMateriellLinje(l);
    // 0 ends without a message here, while a negative result gets the general failure text. Only a
    // positive result is the ID of a new line.
    if (id == 0)
        return;
    if (id < 0) {
        msgBox(feil);
        return;
    }
    // The line is already stored by now; without a caller there is just no grid to show it in.
    if (!mål)
        return;
    if (tag == QLatin1String("Teknikker")) {
        // Ticked as the user would tick it (the window is disabled while this one is open, so a
        // click would not land), so its own handling records the start of the work.
        if (auto* startet = mål->findChild<QCheckBox*>(QStringLiteral("Check1")); startet && !startet->isChecked()) {
            // setChecked does not emit clicked, so the signal is sent by hand below for the
            // handler to run. A box already ticked is left alone, so a second line does not
            // trigger it again.
            startet->setChecked(true);
            emit startet->clicked(true);
        }
    }
    // A caller that does not implement this interface gets no new row, though the line exists. The
    // quantity is passed as typed, and a missing price becomes 0.
    if (auto* linjer = dynamic_cast<MaterialLineReceiver*>(mål))
        linjer->LeggTilMateriellRad(id, vare.recId, vare.itemId, vare.itemName, vare.serial, antallTekst,
                                    vare.price.toDouble(), l.faktureres);
}

void frmKostnader::søk(QLineEdit* felt, const QString& hvor)
{
    // Spaces alone start no search; otherwise the text goes on untrimmed.
    if (felt->text().trimmed().isEmpty())
        return;
    if (Option1->isChecked())
        FinnVarer(felt->text(), hvor);
    else
        FinnTjenester(felt->text(), hvor);
}

bool frmKostnader::event(QEvent* e)
{
    // The tag can change while the window is already open, when another window asks for it. No
    // show event comes then, so the property change itself has to move the disabling to the new
    // caller.
    const bool nyOppkaller = e->type() == QEvent::DynamicPropertyChange
                             && static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == kTag && isVisible();
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show || nyOppkaller) {
        QWidget* w = apner();
        // Another caller took the window over: the one it served before gets its window back.
        if (m_deaktivert && m_deaktivert != w)
            m_deaktivert->setEnabled(true);
        m_deaktivert = w;
        greyBehind(w, this);
    }
    return QWidget::event(e);
}

bool frmKostnader::eventFilter(QObject* watched, QEvent* event)
{
    const bool felt = watched == Text5 || watched == Text6;
    if (felt && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // The press is swallowed in the search fields, so it reaches nothing else. The search
        // itself starts further down, from the key vinduTast reports.
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            return true;
    }
    const int key = vinduTast(this, event);
    // A negative value means the key has been dealt with for the whole window, so the event must
    // go no further.
    if (key < 0)
        return true;
    if (felt && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // The cast holds because felt is true only for the two search fields.
        søk(static_cast<QLineEdit*>(watched), watched == Text5 ? QStringLiteral("NR") : QString());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmKostnader::closeEvent(QCloseEvent* event)
{
    // A repeated close is just accepted. The widths are not saved again and no caller is raised a
    // second time.
    if (m_lukket) {
        event->accept();
        return;
    }
    m_lukket = true;
    lagreKolonnebredder(VareGrid, kVaregridNokkel, 1, 5);
    // Covers a window that was disabled but is no longer the one the tag names; the current caller
    // is enabled just below.
    if (m_deaktivert && m_deaktivert != apner())
        m_deaktivert->setEnabled(true);
    if (QWidget* w = apner()) {
        w->setEnabled(true);
        w->raise();
        w->activateWindow();
    }
    SaveFormLayout(this);
    // Clears the registry entry only while it still points to this window, so an entry that has
    // passed to another one is left in place.
    if (app().windows.find(WindowNames::frmKostnader) == this)
        app().windows.adopt(WindowNames::frmKostnader, nullptr);
    event->accept();
}

void registerFrmKostnader(WindowRegistry& windows)
{
    // The mode given when opening becomes the tag, so callers must pass exactly "Oppdrag",
    // "Teknikker" or "Leveranse" for apner to find them.
    windows.registerFactory(WindowNames::frmKostnader, [](const QString& mode) { return new frmKostnader(mode); });
}

}  // namespace vyra
