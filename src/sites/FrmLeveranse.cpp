/*
 * Shows the products delivered to one site and has the user pick an installer and a technician
 * before the costs window is opened for a new delivery. The opener sets the properties "Tag" and
 * "lblAnleggID"; Hentleverte moves the ID into a hidden label, fills the grid and greys the
 * opener. A picked person is kept as text in a read-only field with the ID in the field's kTag
 * property, which Command1_Click tests. Keys reach the grid and the two fields through
 * eventFilter. closeEvent enables the opener again, refreshes it and saves the layout.
 */
#include "sites/FrmLeveranse.h"

#include "core/GreyedWindows.h"
#include "core/AppState.h"
#include "core/ChangeNotice.h"
#include "core/ColumnWidths.h"
#include "core/DTPicker.h"
#include "core/FormLayout.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/ValueLists.h"
#include "core/TabOrder.h"
#include "core/WidgetRoutines.h"
#include "customers/FinnRecord.h"
#include "customers/LeveranseListe.h"
#include "customers/frmKunde.h"
#include "people/PersonLists.h"
#include "sites/frmAnlegg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>

namespace vyra {

namespace {

// Column widths are saved and read under this name, so changing it loses the widths users have
// set.
const QString kSeksjon = QStringLiteral("frmLeveranse");

// The seller list is read again each time it drops down.
class SelgerListe : public QComboBox {
public:
    using QComboBox::QComboBox;
    // The items must be in place before the base call, which shows the list as it stands at that
    // moment.
    void showPopup() override
    {
        HentVerdiliste(this);
        QComboBox::showPopup();
    }
};

}  // namespace

FrmLeveranse::FrmLeveranse(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::FrmLeveranse.text());
    setWindowTitle(QStringLiteral("Nye Leveranser"));
    useWindowFont(this);
    // Creates every widget that the lines below place or fill, so it has to come first.
    byggVindu();
    leggOver(List1, Text1_6);
    // The list belongs to the window but the field to Frame2, so the frame's corner is added: in
    // twips 120 + 1400 = 1520 across and 60 + 750 = 810 down.
    List1->move(Frame2->x() + Text1_6->x(), Frame2->y() + Text1_6->y());
    leggOver(List2, Text1_7);
    List2->move(Frame2->x() + Text1_7->x(), Frame2->y() + Text1_7->y());
    // An open list reaches from 810 to 2610 twips, past the frame's lower edge at 1460 and into
    // the grid, which starts at 1800.
    for (QWidget* list : {List1, List2}) {
        allowOverlap(list, Frame2);
        allowOverlap(list, Mgrid);
    }
    // Gives the box something to show until it is first dropped down, which is when the sellers
    // are read.
    Combo1->addItem(QStringLiteral("Ikke spesifisert"));
    Combo1->setCurrentIndex(0);
}

bool FrmLeveranse::Form_Load()
{
    GetFormLayout(this);
    DTPicker1->setValue(app().clock->now().date().startOfDay());
    // The range 2 to 10 leaves out the two columns without headings and must match the one
    // closeEvent saves.
    lesKolonnebredder(Mgrid, kSeksjon, 2, 10);
    sisteKolonneFyller(Mgrid);
    // This covers only the button; deleting in the grid asks for the same right in Mgrid_KeyUp.
    Command1->setEnabled(hasRight(Right::KanEndreLeveranse));
    return true;
}

void FrmLeveranse::byggVindu()
{
    setMinimumSize(twipsToPixels(10800), twipsToPixels(6300));
    resize(minimumSize());
    Frame2 = new QGroupBox(QStringLiteral("Leveranse"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twipRect(120, 60, 10560, 1400));
    // Captions are children of Frame2, so the frame must exist before the first call and their
    // places count from its corner.
    auto ledetekst = [this](const QString& text, const QRect& r) {
        auto* l = new QLabel(text, Frame2);
        l->setGeometry(r);
    };
    ledetekst(QStringLiteral("Levert Dato:"), twipRect(150, 330, 1200, 240));
    DTPicker1 = new DTPicker(Frame2);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setGeometry(twipRect(1400, 300, 1800, 300));
    ledetekst(QStringLiteral("Selger:"), twipRect(3500, 330, 900, 240));
    Combo1 = new SelgerListe(Frame2);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setProperty(kTag, QStringLiteral("KAN"));
    Combo1->setGeometry(twipRect(4450, 300, 2600, 300));
    ledetekst(QStringLiteral("Installatør:"), twipRect(150, 780, 1200, 240));
    Text1_6 = new QLineEdit(Frame2);
    Text1_6->setObjectName(QStringLiteral("Text1_6"));
    // Read-only keeps text and ID together: typing would change the name and leave the old ID in
    // kTag. velg and felt_KeyUp change both at once.
    Text1_6->setReadOnly(true);
    Text1_6->setGeometry(twipRect(1400, 750, 2700, 285));
    Command3 = new QPushButton(QStringLiteral("::"), Frame2);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setGeometry(twipRect(4120, 750, 300, 285));
    ledetekst(QStringLiteral("Tekniker:"), twipRect(4700, 780, 1000, 240));
    Text1_7 = new QLineEdit(Frame2);
    Text1_7->setObjectName(QStringLiteral("Text1_7"));
    Text1_7->setReadOnly(true);
    Text1_7->setGeometry(twipRect(5750, 750, 2700, 285));
    Command4 = new QPushButton(QStringLiteral("::"), Frame2);
    Command4->setObjectName(QStringLiteral("Command4"));
    Command4->setGeometry(twipRect(8470, 750, 300, 285));
    Command1 = new QPushButton(QStringLiteral("Produkter"), Frame2);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(9000, 700, 1400, 400));

    // Never shown; its text is where the window keeps the site's ID, which anleggId reads back.
    LblAnleggID = new QLabel(this);
    LblAnleggID->setObjectName(QStringLiteral("LblAnleggID"));
    LblAnleggID->setVisible(false);

    auto* tittel = new QLabel(QStringLiteral("Leverte Produkter"), this);
    tittel->setObjectName(QStringLiteral("Label2_1"));
    tittel->setGeometry(twipRect(120, 1530, 2000, 240));
    Mgrid = makeListGrid(this, QStringLiteral("Mgrid"));
    Mgrid->setToolTip(QStringLiteral("Fjern produkt med DEL"));
    Mgrid->setGeometry(twipRect(120, 1800, 10560, 4300));
    Mgrid->setColumnCount(11);
    // Mgrid_KeyUp depends on this order: it takes the delivery's ID from column 0 and the item
    // number for its question from column 5.
    Mgrid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Dato"), QStringLiteral("Antall"),
                                      QStringLiteral("Vare Navn"), QStringLiteral("Vare Nummer"),
                                      QStringLiteral("Versjon"), QStringLiteral("SerieNr"), QStringLiteral("Merknad"),
                                      QStringLiteral("Installatør"), QStringLiteral("Navn")});
    Mgrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Both lists are children of the window and not of Frame2, which would cut them off at its
    // edge.
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->resize(twipsToPixels(2700), twipsToPixels(1800));
    List1->setVisible(false);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->resize(twipsToPixels(2700), twipsToPixels(1800));
    List2->setVisible(false);

    connect(Command3, &QPushButton::clicked, this, [this] { visListe(List1, List2, true); });
    connect(Command4, &QPushButton::clicked, this, [this] { visListe(List2, List1, false); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { velg(List1, Text1_6); });
    connect(List2, &QListWidget::itemDoubleClicked, this, [this] { velg(List2, Text1_7); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    seAlleTaster(this);
}

// Gives 0 while the label is empty, as it is until Hentleverte has been given a site.
int FrmLeveranse::anleggId() const
{
    return LblAnleggID->text().toInt();
}

// Null when the tag names neither window or the named one is not found, so closeEvent tests the
// result before using it.
QWidget* FrmLeveranse::apner() const
{
    const QString tag = property("Tag").toString();
    if (tag == QLatin1String("Kunde"))
        return app().windows.find(WindowNames::frmKunde);
    if (tag == QLatin1String("Anlegg"))
        return app().windows.find(WindowNames::frmAnlegg);
    return nullptr;
}

void FrmLeveranse::Hentleverte()
{
    // Property names are case-sensitive, so the opener must write "lblAnleggID" with a small l,
    // unlike the label's object name. Without the property the label keeps the ID it has, and a
    // repeated call lists the same site again.
    const QVariant fraApner = property("lblAnleggID");
    if (fraApner.isValid())
        LblAnleggID->setText(QString::number(fraApner.toInt()));
    HentLeveranser(anleggId(), Mgrid);
    greyBehind(apner(), this);
}

void FrmLeveranse::visListe(QListWidget* show, QListWidget* hide, bool installer)
{
    // A second click on the same button closes the list without changing the choice.
    if (show->isVisible()) {
        show->hide();
        return;
    }
    // Read anew at each opening, so a person registered while this window is open turns up.
    if (installer)
        HentInstallatørListe(show);
    else
        HentTeknikerListe(show);
    // An empty list would only be found empty at "Produkter": say at once what is missing.
    if (show->count() == 0) {
        msgBox(installer ? QStringLiteral("Ingen Installatør er registrert. Legg den inn under menyen "
                                          "\"Installatør\" i hovedvinduet.")
                         : QStringLiteral("Ingen Tekniker er registrert. Legg ham inn under menyen "
                                          "\"Ansatte\", \"ServicePersonell\"."));
        return;
    }
    // The other list is closed only once this one has something to show; both open over the same
    // area. Raising it puts it above the grid.
    hide->hide();
    show->raise();
    show->show();
    show->setFocus();
}

// The name goes into the field and the ID into kTag: an item whose UserRole holds 12 leaves "12"
// there. Without a current item nothing changes and the list stays open.
void FrmLeveranse::velg(QListWidget* list, QLineEdit* field)
{
    QListWidgetItem* it = list->currentItem();
    if (!it)
        return;
    field->setText(it->text());
    field->setProperty(kTag, QString::number(it->data(Qt::UserRole).toInt()));
    list->hide();
}

void FrmLeveranse::felt_KeyUp(QLineEdit* field, int key)
{
    if (key != Qt::Key_Delete)
        return;
    const QString hva = field == Text1_6 ? QStringLiteral("Installatør ?") : QStringLiteral("Tekniker ?");
    if (msgBox(QStringLiteral("Vil du slette denne ") + hva, MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
        != MsgResult::Yes)
        return;
    // The tag must go along with the text, or Command1_Click would still take the field as chosen.
    field->clear();
    field->setProperty(kTag, QString());
}

void FrmLeveranse::Command1_Click()
{
    // Tests the stored IDs and not the visible text, since an ID is what marks a real choice from
    // the list.
    if (Text1_6->property(kTag).toString().isEmpty() || Text1_7->property(kTag).toString().isEmpty()) {
        msgBox(QStringLiteral("Både Installatør og Tekniker MÅ velges!"));
        return;
    }
    const WindowName navn = WindowNames::frmKostnader;
    // Asked before opening, so that the user gets an explanation when the costs window is not
    // registered.
    if (!app().windows.isRegistered(navn)) {
        msgBox(QStringLiteral("Vinduet ") + navn.text() + QStringLiteral(" er ikke tilgjengelig i denne versjonen."),
               MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    if (QWidget* w = app().windows.open(navn, QStringLiteral("Leveranse"))) {
        w->setProperty("Tag", QStringLiteral("Leveranse"));
        handOver<CostsWindowHandOver>(w)->HentBilLagerNr(0);
        w->raise();
    }
}

void FrmLeveranse::Mgrid_KeyUp(int key)
{
    if (key != Qt::Key_Delete)
        return;
    const int row = gjeldendeRad(Mgrid);
    // The row is tested first, so pressing Delete with no current row does not bring up the check
    // of rights.
    if (row < 0 || !requireRight(Right::KanEndreLeveranse))
        return;
    // Column 0 reads "0" for a product delivered on an "Oppdrag"; such a row has no ID here to
    // delete by.
    if (celle(Mgrid, row, 0) == QLatin1String("0")) {
        msgBox(QStringLiteral("Kan ikke slette Produkt levert på Oppdrag!"));
        return;
    }
    if (msgBox(QStringLiteral("Er det sikkert du vil slette levert produkt: ") + celle(Mgrid, row, 5),
               MsgButtons::YesNo, MsgIcon::None, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    const int id = celle(Mgrid, row, 0).toInt();
    // Any result other than 0 counts as failure, and the row then stays in the grid.
    if (ExecuteSql(QStringLiteral("delete from Leveranse where ID = ?"), {id}, QStringLiteral("FrmLeveranse"),
                   QStringLiteral("Mgrid_KeyUp"))
        != 0)
        return;
    // The ID was read before this point because the row's cells disappear with removeRow.
    changeNotice().notify(ChangedTable::Leveranse, {id});
    Mgrid->removeRow(row);
}

bool FrmLeveranse::eventFilter(QObject* watched, QEvent* event)
{
    // A negative result means the event has been dealt with and stops here, 0 means there is no
    // key to handle, and a positive value is the key code.
    const int key = vinduTast(this, event);
    if (key < 0)
        return true;
    if (key == 0)
        return QWidget::eventFilter(watched, event);
    if (watched == Mgrid)
        Mgrid_KeyUp(key);
    else if (watched == Text1_6 || watched == Text1_7)
        felt_KeyUp(static_cast<QLineEdit*>(watched), key);
    // False lets the key go on to the widget as well.
    return false;
}

void FrmLeveranse::closeEvent(QCloseEvent* event)
{
    // A repeated close event is accepted at once, so the opener is not refreshed and the layout
    // not saved twice.
    if (m_lukket) {
        event->accept();
        return;
    }
    // Set before the work starts, so that a close event arriving during it takes the short way out
    // above.
    m_lukket = true;
    if (QWidget* w = apner()) {
        // Must come before activateWindow, as a disabled window takes no input.
        w->setEnabled(true);
        // The type of the opener decides what is refreshed: the customer window gets its delivery
        // grid filled for this site, the site window reloads its own products.
        if (auto* k = qobject_cast<frmKunde*>(w))
            HentLeveranser(anleggId(), k->LeveranseGrid);
        else if (auto* a = qobject_cast<frmAnlegg*>(w))
            a->oppdaterProdukter();
        w->raise();
        w->activateWindow();
    }
    lagreKolonnebredder(Mgrid, kSeksjon, 2, 10);
    SaveFormLayout(this);
    app().windows.adopt(WindowNames::FrmLeveranse, nullptr);
    event->accept();
}

}  // namespace vyra
