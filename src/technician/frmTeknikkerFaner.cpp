// The technician window's history, site, customer and documents tabs: each reads its data the first
// time it is opened after an order was shown. The site and customer fields are for looking only.

#include "core/db/Db.h"
#include "technician/frmTeknikker.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/Twips.h"
#include "customers/LeveranseListe.h"
#include "documents/DocumentGrid.h"
#include "sites/EquipmentLists.h"
#include "technician/TeknikerData.h"
#include "technician/TeknikerVindu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

using namespace teknikervindu;

namespace {

// The site and customer controls are bound under one of these two names, and LoadFormRecord is
// called with the same name to fill them. A control bound under the wrong one is passed over when
// its tab loads.
const QString kAnlegg = QStringLiteral("Anlegg");
const QString kKunde = QStringLiteral("Kunde");

}  // namespace

// Builds the controls and binds each field to its column, but reads no data. The fields are filled
// when Combo1_Click loads a site, and the two lower lists when their buttons are pressed.
// Positions are in twips and relative to Frame8, or to Frame9 for the contract fields.
void frmTeknikker::byggAnlegg(QWidget* side)
{
    Frame8 = ramme(side, QString(), twipRect(60, 60, 14900, 5950), QStringLiteral("Frame8"));
    QWidget* f = Frame8;
    // The index gives both the object name and the place in txtFields, so the two cannot drift
    // apart. The caption sits 30 twips below the field's top to line up with its text. A maks of 0
    // leaves the line edit's own length limit in place.
    auto felt = [&](int index, const QString& tekst, int y, const QString& kolonne, int maks = 0) {
        etikett(f, tekst, twipRect(120, y + 30, 1500, 240));
        QLineEdit* e = linje(f, twipRect(1680, y, 3600, 300), QStringLiteral("txtFields_%1").arg(index), kAnlegg, kolonne);
        if (maks > 0)
            e->setMaxLength(maks);
        txtFields[index] = e;
    };
    etikett(f, QStringLiteral("Betegnelse:"), twipRect(120, 270, 1500, 240));
    Combo1 = new QComboBox(f);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setGeometry(twipRect(1680, 240, 3600, 315));
    // The signal activated comes only from a choice by the user, not from setCurrentIndex.
    // SSTab1_Click therefore calls Combo1_Click itself after it has picked the order's site.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    felt(21, QStringLiteral("NesteBesøk:"), 600, QStringLiteral("NesteBesøk"));
    felt(23, QStringLiteral("AlarmKlasse:"), 930, QStringLiteral("AlarmKlasse"), 50);
    felt(24, QStringLiteral("FGAttest:"), 1260, QStringLiteral("FGAttest"));
    felt(25, QStringLiteral("Dokumentasjon:"), 1590, QStringLiteral("Dokumentasjon"), 50);
    etikett(f, QStringLiteral("Referanse:"), twipRect(120, 1950, 1500, 240));
    chkFields7 = kryss(f, QString(), twipRect(1680, 1920, 300, 300), QStringLiteral("chkFields_7"));
    bind(chkFields7, kAnlegg, QStringLiteral("Referanse"));
    felt(26, QStringLiteral("KostPris:"), 2250, QStringLiteral("KostPris"));
    felt(18, QStringLiteral("Neste Akkskift:"), 2580, QStringLiteral("NesteAkkskift"));
    etikett(f, QStringLiteral("Kundekode:"), twipRect(120, 2940, 1500, 240));
    // Three fields share the row of one caption: 1680 to 2780, 2860 to 3960 and 4040 to 5280, so
    // the last ends where the full-width fields above end (1680 + 3600).
    txtFields[19] = linje(f, twipRect(1680, 2910, 1100, 300), QStringLiteral("txtFields_19"), kAnlegg, QStringLiteral("LandKode"));
    txtFields[17] = linje(f, twipRect(2860, 2910, 1100, 300), QStringLiteral("txtFields_17"), kAnlegg, QStringLiteral("InstKode"));
    txtFields[16] = linje(f, twipRect(4040, 2910, 1240, 300), QStringLiteral("txtFields_16"), kAnlegg, QStringLiteral("KundeKode"));
    felt(22, QStringLiteral("TilbudService:"), 3240, QStringLiteral("TilbudService"));
    etikett(f, QStringLiteral("Merknader:"), twipRect(120, 3600, 1500, 240));
    txtFields[34] = flerlinje(f, twipRect(1680, 3570, 3600, 1200), QStringLiteral("txtFields_34"), kAnlegg, QStringLiteral("Merknader"));

    Frame9 = ramme(f, QStringLiteral("Servicekontrakt"), twipRect(5400, 180, 4200, 3000), QStringLiteral("Frame9"));
    // Holds the address of the member rather than its value, so that the loop below can both
    // create the box and store it in the window's field.
    struct Kontrakt {
        QCheckBox** boks;
        const char* navn;
        const char* tekst;
        const char* kolonne;
    };
    const Kontrakt kontrakt[] = {
        {&CÅrligSK, "CÅrligSK", "ÅrligSK", "ÅrligSK"},
        {&CFGKontroll, "CFGKontroll", "FG Kontr.", "FGKontroll"},
        {&Service[1], "Service_1", "T. Vakt", "TekniskVakt"},
        {&CSupportDag, "CSupportDag", "Tlf S. Dag", "TelefonSupportDag"},
        {&CSupport24T, "CSupport24T", "Tlf S. 24T", "TelefonSupport24T"},
        {&Service[4], "Service_4", "Fri Feilretting", "FriFeilretting"},
        {&Service[3], "Service_3", "Inkl. Deler", "InklusiveDeler"},
        {&Service[2], "Service_2", "SW Oppgrad.", "SWOppgradering"},
        {&Service[0], "Service_0", "Inkl. Reise", "InklusiveReise"},
        {&Check10, "Check10", "ASP/Fjernstyring", "ASPFjern"},
    };
    // The order of the table is the order on screen, left to right in two columns. Service_4 has i
    // = 5: column 5 % 2 = 1 gives x = 2160, and row 5 / 2 = 2 gives y = 870. The count must follow
    // the table: a row added without it leaves that member null.
    for (int i = 0; i < 10; ++i) {
        const Kontrakt& k = kontrakt[i];
        *k.boks = kryss(Frame9, QString::fromUtf8(k.tekst), twipRect(120 + (i % 2) * 2040, 270 + (i / 2) * 300, 1980, 285),
                        QString::fromUtf8(k.navn));
        // The names hold letters such as Å in UTF-8. Read as Latin-1 they would become two
        // characters each and no longer match the column.
        bind(*k.boks, kAnlegg, QString::fromUtf8(k.kolonne));
    }
    etikett(Frame9, QStringLiteral("Responstid:"), twipRect(120, 1890, 1100, 240));
    SText1 = linje(Frame9, twipRect(1260, 1860, 2820, 300), QStringLiteral("SText_1"), kAnlegg, QStringLiteral("Responstid"));
    SText1->setMaxLength(50);
    SText0 = flerlinje(Frame9, twipRect(120, 2220, 3960, 660), QStringLiteral("SText_0"), kAnlegg, QStringLiteral("ServiceTekst"));
    // Reaches the boxes through the frame, so one added to Frame9 later is included if it is made
    // before this point. It has to stay below the creation of SText1, whose font it copies.
    for (QCheckBox* c : Frame9->findChildren<QCheckBox*>())
        c->setFont(SText1->font());

    m_overføringTekst = etikett(f, QStringLiteral("Overføring:"), twipRect(9720, 270, 1500, 240));
    Overføring = makeListGrid(f, QStringLiteral("Overføring"));
    Overføring->setGeometry(twipRect(9720, 540, 5060, 2640));
    m_produktTekst = etikett(f, QStringLiteral("Leverte Produkter"), twipRect(5400, 3330, 2000, 240));
    Command4 = knapp(f, QStringLiteral("Hent Produkter "), twipRect(7600, 3270, 1800, 345), QStringLiteral("Command4"));
    connect(Command4, &QPushButton::clicked, this, &frmTeknikker::Command4_Click);
    ProdGrid = makeListGrid(f, QStringLiteral("ProdGrid"));
    ProdGrid->setGeometry(twipRect(5400, 3660, 9380, 1000));
    m_kortTekst = etikett(f, QStringLiteral("AdgangsKort"), twipRect(5400, 4800, 2000, 240));
    Command5 = knapp(f, QStringLiteral("Hent Adgangskort "), twipRect(7600, 4740, 1800, 345), QStringLiteral("Command5"));
    connect(Command5, &QPushButton::clicked, this, &frmTeknikker::Command5_Click);
    KortGrid = makeListGrid(f, QStringLiteral("KortGrid"));
    KortGrid->setGeometry(twipRect(5400, 5130, 9380, 720));
    // Holds the customer's id without showing it. Loading a site fills it, and the customer and
    // documents tabs read the id from here, so it links the three tabs.
    lblKundeid = skjult(f, QStringLiteral("lblKundeid"));
    bind(lblKundeid, kAnlegg, QStringLiteral("KundeID"));
    // The lists take their room by the rows they hold, and again as the frame narrows to the screen.
    Frame8->installEventFilter(this);
    followListRows(this, {ProdGrid, KortGrid}, [this] { leggUtAnleggLister(); });
}

// The products and access cards under the contract frame, as many rows as they hold for each to be
// usable (core/ScreenFit.h); where the frame is too narrow for them side by side there (a 1280
// screen at 120 dpi), side by side across the frame under the site's fields, the alarm transmissions
// under the contract frame in their stead.
void frmTeknikker::leggUtAnleggLister()
{
    const int marg = twipsToPixels(120);
    const int tekstrad = twipsToPixels(390);
    const int bunn = Frame8->height() - twipsToPixels(100);
    // QRect::bottom() is the last pixel inside the rectangle, hence the + 1 to get the first one
    // below the frame.
    const int topp = Frame9->geometry().bottom() + 1 + twipsToPixels(90);
    const int høyre = Frame9->x();
    const QList<CaptionedList> lister{{ProdGrid, {m_produktTekst, Command4}}, {KortGrid, {m_kortTekst, Command5}}};
    QWidget* merknader = txtFields[34];
    // An earlier pass may have shortened the remarks. They get their full height back before the
    // lists are tried, or they would stay short after the window had room again.
    merknader->resize(merknader->width(), twipsToPixels(1200));
    // True means both lists fitted under the contract frame, and nothing else has to move.
    if (layOutListsByRows(lister, QRect(høyre, topp, Frame8->width() - høyre - marg, bunn - topp), tekstrad, marg))
        return;
    // As high as the page shows them: the remarks give up lines for that, down to three.
    const int side = std::min(bunn, sidehøyde() - Frame8->y() - twipsToPixels(160));
    // The caption row and five rows of the higher list. The lists stand side by side, so the
    // larger height counts and not the sum.
    const int trengs = tekstrad + std::max(listHeightFor(ProdGrid, 5), listHeightFor(KortGrid, 5));
    const int tre = 3 * merknader->fontMetrics().lineSpacing() + 2 * twipsToPixels(60);
    // The remarks get what is left above the lists, within the two limits. When even three lines
    // are too much for the page, the lower limit wins and the frame grows further down instead.
    merknader->resize(merknader->width(), std::clamp(side - trengs - marg - merknader->y(), tre, twipsToPixels(1200)));
    // The top of the lists: below the remarks or below the least usable height of the
    // transmissions, whichever reaches further. With the remarks ending at 300 pixels, topp 220,
    // tekstrad 26, a usable height of 90 and marg 8, it is max(300, 336) + 8 = 344.
    const int felt = std::max(merknader->geometry().bottom() + 1, topp + tekstrad + usableListHeight(Overføring)) + marg;
    // Takes the rest of the page, but never less than trengs. With side 400, felt 344 and trengs
    // 120, only 56 is left, so 120 is used and the frame is made higher to hold it.
    const int listene = std::max(trengs, side - felt);
    layOutListsByRows(lister, QRect(marg, felt, Frame8->width() - 2 * marg, listene), tekstrad, marg);
    Frame8->resize(Frame8->width(), felt + listene + twipsToPixels(100));
    m_overføringTekst->move(høyre, topp + twipsToPixels(60));
    // Ends one margin above the lists. The height cannot fall below the usable one, because felt
    // was calculated with it.
    Overføring->setGeometry(høyre, topp + tekstrad, Frame8->width() - høyre - marg, felt - marg - topp - tekstrad);
}

// The fields in all three frames are bound to the customer's record, also those under "Anleggs
// Adresse". One LoadFormRecord call with the customer's id therefore fills the whole tab.
void frmTeknikker::byggKunde(QWidget* side)
{
    Frame7 = ramme(side, QString(), twipRect(60, 60, 5000, 2520), QStringLiteral("Frame7"));
    // The parameters lx and lb are the caption's left edge and width, fx and fb those of the
    // field. The length limit is always set, so a caller without one must pass a large number: 0
    // would let the field hold no text.
    auto tekstfelt = [&](QWidget* f, int index, const QString& tekst, int y, const QString& kolonne, int lx, int lb,
                         int fx, int fb, int maks) {
        etikett(f, tekst, twipRect(lx, y + 30, lb, 240));
        QLineEdit* e = linje(f, twipRect(fx, y, fb, 300), QStringLiteral("txtFields_%1").arg(index), kKunde, kolonne);
        e->setMaxLength(maks);
        txtFields[index] = e;
    };
    tekstfelt(Frame7, 14, QStringLiteral("Org_nummer:"), 300, QStringLiteral("Org_nummer"), 120, 2000, 2160, 2700, 50);
    tekstfelt(Frame7, 15, QStringLiteral("KundeNummer:"), 660, QStringLiteral("KundeNummer"), 120, 2000, 2160, 2700, 50);
    // The rows appear in this order, while index decides the place in Label5, so the numbers need
    // not rise. Caption and column are separate values: "Tidligere Kundeforhold:" shows the column
    // Forsikring.
    const struct {
        int index;
        const char* tekst;
        const char* kolonne;
    } grå[] = {{5, "Tidligere Kundeforhold:", "Forsikring"},
               {4, "Kunde Kategori", "Kategori"},
               {2, "Kundeansvarlig:", "KundeAnsvarlig"},
               {3, "Bransje:", "Bransje"}};
    for (int i = 0; i < 4; ++i) {
        const int y = 1020 + i * 360;
        etikett(Frame7, QString::fromUtf8(grå[i].tekst), twipRect(120, y + 30, 2000, 240));
        QLabel* l = verdi(Frame7, twipRect(2160, y, 2700, 285), QStringLiteral("Label5_%1").arg(grå[i].index));
        l->setAutoFillBackground(true);
        l->setBackgroundRole(QPalette::Midlight);
        bind(l, kKunde, QString::fromUtf8(grå[i].kolonne));
        Label5[grå[i].index] = l;
    }

    Frame6 = ramme(side, QStringLiteral("ÅpningsTider"), twipRect(5160, 60, 3000, 2800), QStringLiteral("Frame6"));
    // Each name is both the caption and the column, so changing a caption here also changes which
    // column is read.
    const QStringList dager{QStringLiteral("Mandag"), QStringLiteral("Tirsdag"), QStringLiteral("Onsdag"), QStringLiteral("Torsdag"),
                            QStringLiteral("Fredag"), QStringLiteral("Lørdag"), QStringLiteral("Søndag")};
    // Monday gets txtFields[27] and Sunday txtFields[33]. Index 34 is taken by the remarks on the
    // site tab.
    for (int i = 0; i < 7; ++i)
        tekstfelt(Frame6, 27 + i, dager[i], 300 + i * 340, dager[i], 120, 1000, 1200, 1680, 12);

    Frame4 = ramme(side, QStringLiteral("Anleggs Adresse"), twipRect(8280, 60, 6000, 3100), QStringLiteral("Frame4"));
    const struct {
        int index;
        const char* tekst;
        const char* kolonne;
        // 0 stands for no limit of its own and is turned into 32767, the default of QLineEdit, in
        // the loop below.
        int maks;
    } adresse[] = {{4, "Navn:", "Navn", 50},       {5, "Adresse:", "Adresse", 50}, {8, "PostBoks:", "PostBoks", 30},
                   {9, "PostNummer:", "PostNummer", 0}, {10, "Telefon:", "Telefon", 0}, {11, "Fax:", "Fax", 0},
                   {12, "URL:", "URL", 50},         {13, "Email:", "Email", 50}};
    for (int i = 0; i < 8; ++i)
        tekstfelt(Frame4, adresse[i].index, QString::fromUtf8(adresse[i].tekst), 300 + i * 330,
                  QString::fromUtf8(adresse[i].kolonne), 120, 1200, 1380, 4440, adresse[i].maks > 0 ? adresse[i].maks : 32767);
}

// History, site and customer each have a flag that keeps them from being read again. The documents
// have none here, so they are filled at every opening. The first tab, index 0, needs nothing.
void frmTeknikker::SSTab1_Click(int tab)
{
    switch (tab) {
    case 1:
        if (!HistorieHentet)
            HentSServicene();
        break;
    case 2: {
        const QString anlegg = lblAnleggsid->text();
        // The label holds "0" or still its own name while no site is set, and then there is
        // nothing to look up. The flag also keeps a site the user picked in Combo1 when the tab is
        // left and opened again.
        if (anlegg == QLatin1String("0") || anlegg == QLatin1String("lblAnleggsid") || AnleggHentet)
            break;
        AppState& a = app();
        Combo1->clear();
        // Lists the customer's sites that are not deleted, by the number in lblKundeid, which
        // therefore has to be set before this. Text that is not a number counts as 0.
        QSqlQuery q = a.db().query(QStringLiteral("select ID, Betegnelse from Anlegg where KundeID = ? and Slettet = 0 "
                                                  "order by Betegnelse collate nb"),
                                   {lblKundeid->text().toInt()});
        while (q.next())
            if (!q.value(1).isNull())
                Combo1->addItem(q.value(1).toString(), q.value(0).toInt());
        // Stays set through the load inside Combo1_Click, so that the fields filled there are
        // covered too. A new way out between here and the reset must clear it as well.
        a.FillingControls = true;
        // Looks the site up by the id stored with each name. A deleted or unnamed site is not in
        // the list and gives -1: nothing is loaded, AnleggHentet stays false, and the next opening
        // tries again.
        const int i = Combo1->findData(anlegg.toInt());
        Combo1->setCurrentIndex(i);
        if (i >= 0)
            Combo1_Click();
        a.FillingControls = false;
        break;
    }
    case 3: {
        if (KundeHentet)
            break;
        Db& db = app().db();
        // Without a customer id in the label, the customer is found through the site of the order
        // on the list's current row. The id is written to the label, so the documents tab uses it
        // afterwards too.
        if (lblKundeid->text().toInt() == 0 && SGrid->currentIndex().isValid()) {
            const QVariant k = db.scalar(QStringLiteral("select Anlegg.KundeID from Anlegg inner join Oppdrag on "
                                                        "Anlegg.ID = Oppdrag.AnleggsID where Oppdrag.ID = ?"),
                                         {valgtOppdrag()});
            if (k.isValid() && !k.isNull())
                lblKundeid->setText(k.toString());
        }
        if (lblKundeid->text().toInt() != 0)
            LoadFormRecord(this, lblKundeid->text().toInt(), kKunde);
        // Set also when no customer was found, so the lookup is not repeated at the next opening.
        KundeHentet = true;
        break;
    }
    case 4:
        m_dokumenter->fill(lblKundeid->text().toInt());
        break;
    default:
        break;
    }
}

void frmTeknikker::HentSServicene()
{
    // Set before the check for a current order, so an emptied history counts as read too.
    HistorieHentet = true;
    // Filling can move the current cell, and Hgrid_RowColChange would take that for a choice and
    // show another order. The blocker lasts to the end of the method and so also covers the reset
    // of the current cell.
    const QSignalBlocker stille(Hgrid);
    if (!SGrid->currentIndex().isValid()) {
        Hgrid->setRowCount(0);
        return;
    }
    fillGridFromQuery(Hgrid, app().db(), historieSql(), {valgtAnlegg()},
                      {QStringLiteral("Opprettet"), QStringLiteral("Utført")});
    // The hidden column holds the order's id, which Hgrid_RowColChange reads, so it must remain
    // the first column of the query.
    Hgrid->setColumnHidden(0, true);
    vidTilOverskrifter(Hgrid);
    // With no current row left, a click on any row is a change, the first row included.
    Hgrid->setCurrentCell(-1, -1);
}

void frmTeknikker::Hgrid_RowColChange()
{
    const int rad = Hgrid->currentRow();
    // The row is -1 when no cell is current. The second test keeps a row without an id cell from
    // being read through a null pointer.
    if (rad < 0 || !Hgrid->item(rad, 0))
        return;
    HentService(Hgrid->item(rad, 0)->text().toInt());
}

// Runs both for the user's choice and from SSTab1_Click. Loading the site also refreshes
// lblKundeid, which is bound to the same record.
void frmTeknikker::Combo1_Click()
{
    // Without a choice currentData is empty and gives 0, but the test below returns before that id
    // is used.
    const int anlegg = Combo1->currentData().toInt();
    if (Combo1->currentIndex() < 0)
        return;
    LoadFormRecord(this, anlegg, kAnlegg);
    HentAlarmOverføringer(Overføring, anlegg);
    Overføring->setColumnHidden(0, true);
    vidTilOverskrifter(Overføring);
    // Set only after a site was loaded, which makes SSTab1_Click leave the tab as it is from then
    // on.
    AnleggHentet = true;
}

// The products are read only on request; opening the tab does not fill them. The site comes from
// lblAnleggsid, the label that also decides which site the tab opens on.
void frmTeknikker::Command4_Click()
{
    HentLeveranser(lblAnleggsid->text().toInt(), ProdGrid);
    // The rows come in the delivered-products lists' own order; the headings follow it.
    ProdGrid->setHorizontalHeaderLabels({QString(), QString(), QStringLiteral("Dato"), QStringLiteral("Antall"),
                                         QStringLiteral("Vare Navn"), QStringLiteral("Vare Nummer"), QStringLiteral("Versjon"),
                                         QStringLiteral("SerieNr"), QStringLiteral("Merknad"), QStringLiteral("Installatør"),
                                         QStringLiteral("Navn")});
    vidTilOverskrifter(ProdGrid);
}

// As with the products, nothing is read before the button is pressed, and each press reads the
// cards again for the site in lblAnleggsid.
void frmTeknikker::Command5_Click()
{
    HentAdgangskort(KortGrid, lblAnleggsid->text().toInt());
    KortGrid->setColumnHidden(0, true);
    vidTilOverskrifter(KortGrid);
}

}  // namespace vyra
