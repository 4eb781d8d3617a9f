// The System window's tab "Firma Opplysninger": firm record, logos, login log, post codes, order
// types, ERP customer groups and the invoicing unlock.

#include "admin/AdminData.h"
#include "admin/Rettigheter.h"
#include "core/Controls.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ColumnWidths.h"
#include "core/Digests.h"
#include "core/DigitFields.h"
#include "core/GridFill.h"
#include "core/ScreenFit.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/WaitCursor.h"
#include "core/db/Db.h"
#include "core/Wait.h"
#include "documents/FileStore.h"
#include "output/PrintRoutines.h"
#include "output/frmVisSide.h"

#include <QApplication>
#include <algorithm>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace vyra {

namespace {

// The one table name the page's controls are bound under and its record is loaded and saved by. A
// control bound under another name would be left out of both.
const QString kFirma = QStringLiteral("Firma");
// The order types' columns 1 to 5; without a stored width a column shares the grid (hentTyper).
const Kolonnebredder kTypeBredder{QStringLiteral("Typegrid"), 1, 5, 0, QStringLiteral("Colwidth")};


// Null when the main window is not open or has no label of that name, so callers test the result
// before they touch the picture.
QLabel* hovedvinduBilde(const char* name)
{
    QWidget* main = app().windows.find(WindowNames::frmKunde);
    return main ? main->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
}

}  // namespace

// Creates the page's widgets, binds the editable ones to columns of the firm table and connects
// the buttons. It must run before lastFirma, hentTyper and hentKundeGrupper, which write straight
// into these widgets without testing that they exist. Positions are in twips, relative to the
// frame a control stands in.
void Rettigheter::byggFirma(QWidget* tab)
{
    QGroupBox* firma = ramme(tab, QStringLiteral("Firma Opplysninger"), twipRect(120, 60, 5400, 4560), {}, Tittel::Vanlig);
    // The place in this list is the row on the page, the number in the object name and the index
    // in Text2. A field put in ahead of "Oppdrag Start Nummer" would move the digit filter below,
    // which takes index 9, to the wrong field.
    const QList<QPair<QString, QString>> felter{
        {QStringLiteral("Firma Navn"), QStringLiteral("Navn")},
        {QStringLiteral("Firma Adresse"), QStringLiteral("Adresse")},
        {QStringLiteral("Firma PostSted"), QStringLiteral("Post")},
        {QStringLiteral("Firma Email"), QStringLiteral("Email")},
        {QStringLiteral("Firma BankGiro"), QStringLiteral("BankGiro")},
        {QStringLiteral("Firma Postgiro"), QStringLiteral("PostGiro")},
        {QStringLiteral("Firma Telefon"), QStringLiteral("Telefon")},
        {QStringLiteral("FirmaTelefax"), QStringLiteral("Fax")},
        {QStringLiteral("Firma MVA No"), QStringLiteral("MVAno")},
        {QStringLiteral("Oppdrag Start Nummer"), QStringLiteral("StartNummer")},
        {QStringLiteral("Retur Mail"), QStringLiteral("ReturMail")}};
    // Rows stand 340 twips apart: the last, i = 10, starts at 300 + 3400 = 3700 and ends at 3985,
    // just above the button at 4080. One more row would run into it.
    for (int i = 0; i < felter.size(); ++i) {
        etikett(firma, felter[i].first, twipRect(120, 330 + i * 340, 1900, 240));
        auto* e = new QLineEdit(firma);
        e->setObjectName(QStringLiteral("Text2_%1").arg(i));
        e->setGeometry(twipRect(2100, 300 + i * 340, 3150, 285));
        BindControl(e, kFirma, felter[i].second);
        Text2 << e;
    }
    kunSifre(Text2[9], QString(), [](QChar) { msgBox(QStringLiteral("Bare Tall er tillatt")); });
    Command10 = knapp(firma, QStringLiteral("Slett ForhandlerNavn som er lik med Kundenavn"),
                      twipRect(120, 4080, 5130, 375), QStringLiteral("Command10"));
    // Hidden until lastFirma has read the firm's ForhandlerOK flag.
    Command10->setVisible(false);
    connect(Command10, &QPushButton::clicked, this, [this] { on_Command10_clicked(); });

    QGroupBox* faktura = ramme(tab, QStringLiteral("Fakturering"), twipRect(120, 4700, 5400, 1950), {}, Tittel::Vanlig);
    etikett(faktura, QStringLiteral("Mappe for FaktureringsFil"), twipRect(120, 300, 3000, 240));
    Text5 = new QLineEdit(faktura);
    Text5->setObjectName(QStringLiteral("Text5"));
    Text5->setGeometry(twipRect(120, 560, 5130, 285));
    BindControl(Text5, kFirma, QStringLiteral("FakturaMappe"));
    Command6 = knapp(faktura, QStringLiteral("Åpne Fakturering"), twipRect(120, 1000, 2100, 375), QStringLiteral("Command6"));
    connect(Command6, &QPushButton::clicked, this, [this] { on_Command6_clicked(); });
    etikett(faktura, QStringLiteral("Siste Batch nr.:"), twipRect(2350, 1060, 1500, 240));
    lblBatchNr = verdi(faktura, twipRect(3900, 1040, 1000, 285), {});
    lblBatchNr->setText(QStringLiteral("0"));
    lblBatchNr->setObjectName(QStringLiteral("lblBatchNr"));
    Command12 = knapp(faktura, QStringLiteral("Rette LagerNummer"), twipRect(120, 1450, 2100, 375), QStringLiteral("Command12"));
    Command12->setVisible(false);
    connect(Command12, &QPushButton::clicked, this, [this] { on_Command12_clicked(); });

    QGroupBox* database = ramme(tab, QStringLiteral("Database"), twipRect(120, 6710, 5400, 700), {}, Tittel::Vanlig);
    lblDatabase = verdi(database, twipRect(120, 280, 5130, 300), {});
    lblDatabase->setObjectName(QStringLiteral("lblDatabase"));
    // Keeps the firm's ID as text on the page without showing it; lastFirma fills it.
    LblFirmaID = new QLabel(tab);
    LblFirmaID->setObjectName(QStringLiteral("LblFirmaID"));
    LblFirmaID->setVisible(false);

    // The logos' pictures take the height that brings the middle column of frames level with the
    // others at the foot of the page.
    const int bilde = 1210, under = 620 + bilde;
    // With under = 1830 this frame ends at 60 + 2410 = 2470 and the next starts at 2530. That one
    // ends at 5690, the log at 6550 and the post codes at 7410, which is also where the database
    // and customer group frames end. A change to the picture height therefore needs new positions
    // for the log and the post codes, which are fixed.
    QGroupBox* logo1 = ramme(tab, QStringLiteral("Logo på StartModul"), twipRect(5640, 60, 3200, under + 580), {}, Tittel::Vanlig);
    Label2 = verdi(logo1, twipRect(120, 280, 2960, 285), {});
    Label2->setObjectName(QStringLiteral("Label2"));
    Image1 = etikett(logo1, QString(), twipRect(120, 620, 2960, bilde));
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    Command2 = knapp(logo1, QStringLiteral("Velg Ny Logo"), twipRect(120, under + 80, 1600, 375), QStringLiteral("Command2"));
    connect(Command2, &QPushButton::clicked, this, [this] { on_Command2_clicked(); });

    QGroupBox* logo2 = ramme(tab, QStringLiteral("Logo på Utskrifter"), twipRect(5640, under + 700, 3200, under + 1330), {}, Tittel::Vanlig);
    Label4 = verdi(logo2, twipRect(120, 280, 2960, 285), {});
    Label4->setObjectName(QStringLiteral("Label4"));
    Image2 = etikett(logo2, QString(), twipRect(120, 620, 2960, bilde));
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    Command3 = knapp(logo2, QStringLiteral("Velg Ny Logo"), twipRect(120, under + 80, 1600, 375), QStringLiteral("Command3"));
    connect(Command3, &QPushButton::clicked, this, [this] { on_Command3_clicked(); });
    etikett(logo2, QStringLiteral("X Offset i mm for Arbeidsordre"), twipRect(120, under + 550, 2250, 240));
    Text3 = new QLineEdit(logo2);
    Text3->setObjectName(QStringLiteral("Text3"));
    Text3->setGeometry(twipRect(2450, under + 520, 630, 285));
    BindControl(Text3, kFirma, QStringLiteral("Xoffset"));
    etikett(logo2, QStringLiteral("Y Offset i mm for Arbeidsordre"), twipRect(120, under + 910, 2250, 240));
    Text1 = new QLineEdit(logo2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipRect(2450, under + 880, 630, 285));
    BindControl(Text1, kFirma, QStringLiteral("Yoffset"));
    // Unlike the start number, the offsets accept a minus sign, since a printout may have to be
    // shifted either way.
    for (QLineEdit* offset : {Text3, Text1})
        kunSifre(offset, QStringLiteral("-"), [](QChar) { msgBox(QStringLiteral("Kun Tall!")); });

    QGroupBox* log = ramme(tab, QStringLiteral("Log"), twipRect(5640, 5750, 3200, 800), {}, Tittel::Vanlig);
    Command5 = knapp(log, QStringLiteral("Login Log"), twipRect(120, 300, 1400, 375), QStringLiteral("Command5"));
    Command4 = knapp(log, QStringLiteral("Slett Log"), twipRect(1680, 300, 1400, 375), QStringLiteral("Command4"));
    connect(Command5, &QPushButton::clicked, this, [this] { on_Command5_clicked(); });
    connect(Command4, &QPushButton::clicked, this, [this] { on_Command4_clicked(); });

    QGroupBox* post = ramme(tab, QStringLiteral("PostNummer"), twipRect(5640, 6610, 3200, 800), {}, Tittel::Vanlig);
    Command8 = knapp(post, QStringLiteral("Nye PostNummer"), twipRect(120, 300, 2960, 375), QStringLiteral("Command8"));
    connect(Command8, &QPushButton::clicked, this, [this] { on_Command8_clicked(); });

    QGroupBox* typer = ramme(tab, QStringLiteral("OppdragsTyper"), twipRect(8960, 60, 4800, 4300), {}, Tittel::Vanlig);
    TypeGrid = rutenett(typer, twipRect(120, 280, 4560, 3400), QStringLiteral("TypeGrid"), QAbstractItemView::SelectItems);
    connect(TypeGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { on_TypeGrid_dblClick(r, c); });
    Command11 = knapp(typer, QStringLiteral("Lag Ny"), twipRect(120, 3780, 1200, 375), QStringLiteral("Command11"));
    connect(Command11, &QPushButton::clicked, this, [this] { on_Command11_clicked(); });

    QGroupBox* grupper = ramme(tab, QStringLiteral("Axapta Kunde Grupper"), twipRect(8960, 4420, 4800, 2990), {}, Tittel::Vanlig);
    List3 = new QListWidget(grupper);
    List3->setObjectName(QStringLiteral("List3"));
    List3->setGeometry(twipRect(120, 280, 4560, 2590));
}

// ---------------------------------------------------------------------------------------------
// Firm record and logos

bool Rettigheter::lastFirma()
{
    AppState& a = app();
    // Opened before the main window has read the firm (or without it): the one firm row.
    if (a.FirmaID == 0)
        a.FirmaID = a.db().scalar(QStringLiteral("SELECT min(ID) FROM Firma")).toInt();
    // With no firm row, min(ID) is null and converts to 0, so this second test catches an empty
    // table. False tells the caller that nothing was loaded.
    if (a.FirmaID == 0) {
        msgBox(QStringLiteral("Noe er MEGET galt.! \r\nFinner ikke Firma Opplysningene!"), MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    // Fills the controls bound in byggFirma. The logo names, the dealer flag and the batch number
    // belong to no bound control, hence the separate query below.
    LoadFormRecord(this, a.FirmaID, kFirma);
    LblFirmaID->setText(QString::number(a.FirmaID));
    QSqlQuery q = a.db().query(QStringLiteral("SELECT Logo1, Logo2, ForhandlerOK, FakturaBatchnr FROM Firma WHERE ID = ?"),
                               {a.FirmaID});
    if (q.next()) {
        Label2->setText(q.value(0).toString());
        Label4->setText(q.value(1).toString());
        // The clean-up of dealer names is offered while the flag is 0; a null flag converts to 0
        // and shows the button too.
        Command10->setVisible(q.value(2).toInt() == 0);
        lblBatchNr->setText(QString::number(q.value(3).toInt()));
    }
    // Releases the result set before the file store runs its own reads.
    q.finish();
    // The pictures are found by field name, the same "Logo1" and "Logo2" that velgLogo stores them
    // under. The names shown in the labels play no part in the lookup.
    Image1->setPixmap(QPixmap::fromImage(PictureFromBytes(HentFilFraBasen(QString(), QStringLiteral("Logo1"), 0))));
    Image2->setPixmap(QPixmap::fromImage(PictureFromBytes(HentFilFraBasen(QString(), QStringLiteral("Logo2"), 0))));
    return true;
}

// Saves offsets and column widths first and the record last, so the settings are kept even when
// the record cannot be saved. The result is that of the record alone.
bool Rettigheter::lagreFirma()
{
    AppState& a = app();
    // The printout offsets are kept twice, in the firm record through their binding and in the
    // settings, here. Text1 is the Y offset and goes to "Top", Text3 is the X offset and goes to
    // "Left". An emptied field leaves the earlier setting as it was.
    if (!Text1->text().isEmpty())
        a.settings->save(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Top"), offsetSettingText(Text1->text()));
    if (!Text3->text().isEmpty())
        a.settings->save(QStringLiteral("ArbeidsOrdre"), QStringLiteral("Left"), offsetSettingText(Text3->text()));
    lagreBredder(TypeGrid, kTypeBredder);
    // An ID of 0 means no record was loaded, so there is nothing to write and the answer is true;
    // otherwise a window without a firm would be refused for ever.
    return a.FirmaID == 0 || SaveFormRecordOrStay(this, a.FirmaID, kFirma, true);
}

// Replaces logo 1 (start module) or 2 (printouts) in the file store, the firm record, this page
// and the main window. Any `n` other than 1 picks the second logo's controls, while the field name
// follows the number itself, so only 1 and 2 fit together.
void Rettigheter::velgLogo(int n)
{
    // This name serves both as a column of Firma and as the FeltNavn value in Fil. As a column it
    // has to be put into the SQL text, since a column name cannot be a bound parameter; it is
    // built from a number and holds no user text.
    const QString felt = QStringLiteral("Logo%1").arg(n);
    QLabel* navn = n == 1 ? Label2 : Label4;
    QLabel* bilde = n == 1 ? Image1 : Image2;
    const QString path = app().fileDialogs->openFile(QString(), QString(), QString());
    // An empty path means the dialog was left without a choice. With neither a name nor a picture
    // present there is nothing to remove, and the question is skipped.
    if (path.isEmpty()) {
        // No file is the way to take a logo away; a dialog closed by mistake must not do it unasked.
        const bool harLogo = !navn->text().isEmpty() || !bilde->pixmap().isNull();
        if (harLogo
            && msgBox(QStringLiteral("Ingen fil er valgt.\r\nSkal logoen fjernes?"), MsgButtons::YesNo, MsgIcon::Question,
                      MsgResult::No)
                   == MsgResult::Yes)
            fjernLogo(n);
        return;
    }
    // The file is decoded before anything is stored, so one that is no picture leaves database and
    // screen untouched.
    const QImage image = PictureFromFile(path);
    if (image.isNull()) {
        msgBox(QStringLiteral("Ikke gyldig bildefil!"));
        return;
    }
    const QString fil = QFileInfo(path).fileName();
    // The new file is stored before the old one goes, so a failed store leaves the old logo.
    DbError e;
    const int id = LagreFilIBasen(path, fil, felt, app().db(), true, 0, &e);
    // Without a valid new ID the method must stop here: the deletes below spare only the row with
    // that ID and would take the old logo with them.
    if (id <= 0) {
        if (e)
            ReportSqlError(e, QStringLiteral("LagreFilIBasen"), QStringLiteral("FrmRettigheter"),
                           QStringLiteral("Oppdater ") + felt);
        return;
    }
    // The contents go before their Fil rows because this statement finds them through Fil. In the
    // opposite order the subquery would find nothing and the old contents would stay behind
    // without an owner.
    ExecuteSql(QStringLiteral("DELETE FROM FilData WHERE FilID IN (SELECT ID FROM Fil WHERE FeltNavn = ? AND ID <> ?)"),
               {felt, id}, QStringLiteral("FrmRettigheter"), QStringLiteral("Slette ") + felt);
    ExecuteSql(QStringLiteral("DELETE FROM Fil WHERE FeltNavn = ? AND ID <> ?"), {felt, id},
               QStringLiteral("FrmRettigheter"), QStringLiteral("Slette ") + felt);
    ExecuteSql(QStringLiteral("UPDATE Firma SET %1 = ?").arg(felt), {fil}, QStringLiteral("FrmRettigheter"),
               QStringLiteral("Oppdater ") + felt);
    navn->setText(fil);
    bilde->setPixmap(QPixmap::fromImage(image));
    // The main window uses the same label names, Image1 and Image2, so its picture changes at once
    // without being read again.
    if (QLabel* main = hovedvinduBilde(n == 1 ? "Image1" : "Image2"))
        main->setPixmap(QPixmap::fromImage(image));
}

// Takes the logo off the page, out of the file store and out of the firm record, and last out of
// the main window. It asks nothing; the question is put in velgLogo.
void Rettigheter::fjernLogo(int n)
{
    const QString felt = QStringLiteral("Logo%1").arg(n);
    (n == 1 ? Image1 : Image2)->clear();
    (n == 1 ? Label2 : Label4)->clear();
    const QString prosedyre = QStringLiteral("Slette ") + felt;
    // Contents first, then the Fil rows they are found through, as in velgLogo, but here with no
    // row spared.
    ExecuteSql(QStringLiteral("DELETE FROM FilData WHERE FilID IN (SELECT ID FROM Fil WHERE FeltNavn = ?)"), {felt},
               QStringLiteral("FrmRettigheter"), prosedyre);
    ExecuteSql(QStringLiteral("DELETE FROM Fil WHERE FeltNavn = ?"), {felt}, QStringLiteral("FrmRettigheter"), prosedyre);
    // The name is emptied together with the picture, so that the next lastFirma shows neither and
    // velgLogo no longer counts the logo as present.
    ExecuteSql(QStringLiteral("UPDATE Firma SET %1 = ''").arg(felt), QStringLiteral("FrmRettigheter"), prosedyre);
    if (QLabel* main = hovedvinduBilde(n == 1 ? "Image1" : "Image2"))
        main->clear();
}

// ---------------------------------------------------------------------------------------------
// Login log

void Rettigheter::on_Command5_clicked()
{
    // The log is written into the preview window's own printer, and that window is shown only once
    // there is something in it.
    frmVisSide* vis = frmVisSide::get();
    if (!SkrivLoginLog(*vis->VSPrinter1))
        return;
    // Head and foot are put on afterwards, from page 1 to the last, because the page count is not
    // known until the log is written.
    PrintHeadAndFoot(QStringLiteral("Login Log"), 1, vis->VSPrinter1->pageCount());
    vis->showPreview();
}

void Rettigheter::on_Command4_clicked()
{
    // Suggests a date three months back. Qt keeps to the month's end: 31.05.2024 gives 29.02.2024,
    // as February has no 31st.
    const QString svar = inputBox(QStringLiteral("Slett Log til og med dato:"), QStringLiteral("SletteLogg"),
                                  app().clock->today().addMonths(-3).toString(QStringLiteral("dd.MM.yyyy")));
    if (svar.isEmpty())
        return;
    if (msgBox(QStringLiteral("Er det sikker du vil slette LOG til og med den: ") + svar, MsgButtons::YesNo,
               MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    // The text is read as a date only after the confirmation, which repeats it as typed. If it
    // gives no valid date, nothing may be deleted.
    const QDate dato = ReadRegionalDateTime(svar).date();
    if (!dato.isValid()) {
        msgBox(QStringLiteral("Ikke gyldig dato: ") + svar + QStringLiteral("\r\nIngenting er slettet."), MsgButtons::Ok,
               MsgIcon::Information);
        return;
    }
    SlettLoginLog(dato);
}

// ---------------------------------------------------------------------------------------------
// Post codes

void Rettigheter::on_Command8_clicked()
{
    // File names are case-sensitive here: the dialog offers the usual spellings of the one name.
    const QString path = app().fileDialogs->openFile(QString(), QString(), QStringLiteral("PostNummer (PostnrSS.txt POSTNRSS.TXT postnrss.txt)"));
    PostnummerResultat r;
    {
        // The block ends the wait cursor before the message box opens, so the user does not answer
        // it under a busy pointer.
        WaitCursor peker;
        // The import calls back with a count, which is shown on the button. Without letting events
        // run the button would not be repainted until the import was over.
        r = ImporterPostnummer(path, [this](int n) {
            Command8->setText(QStringLiteral("Nye Postnummer (%1)").arg(n));
            Wait::letEventsRun();
        });
    }
    msgBox(r.melding);
    // Takes the running count off the button again after a success, a stop at a numbered line or a
    // message that starts with "Greide". This depends on the wording of that message, so a change
    // of its first word must be made here too.
    if (r.ok || r.feilLinje > 0 || r.melding.startsWith(QLatin1String("Greide")))
        Command8->setText(QStringLiteral("Nye Postnummer"));
}

// ---------------------------------------------------------------------------------------------
// Order types

void Rettigheter::hentTyper()
{
    fillGridFromQuery(TypeGrid, app().db(), oppdragsTypeSql(), {});
    // The ID column is hidden but not dropped: double click and delete read the type's ID from it.
    TypeGrid->setColumnHidden(0, true);
    // Without stored widths the columns share the grid, so that "Faktureres" shows beside the
    // others: each flag as wide as its heading, the text what is left (room kept for a scroll bar).
    const int kolonner = std::min(5, TypeGrid->columnCount() - 1);
    // Sums the headings of columns 2 and up, which is what the text column must leave free. Column
    // 1 is kept out because it takes the rest.
    int flagg = 0;
    for (int c = 2; c <= kolonner; ++c)
        flagg += headingWidth(TypeGrid->horizontalHeader(), c);
    // The width is taken as if no scroll bar were shown and one is then subtracted, so the result
    // is the same whether or not the rows need scrolling.
    const int plass = TypeGrid->maximumViewportSize().width()
                    - TypeGrid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TypeGrid);
    // A stored width wins when it is a number above 0; a missing or unreadable one falls through
    // to the shared layout. With 400 pixels of room and flags of 240 together, the text column
    // gets 160, but never less than its own heading.
    for (int c = 1; c <= kolonner; ++c) {
        bool ok = false;
        const int w = app().settings->get(QStringLiteral("Typegrid"), QStringLiteral("Colwidth%1").arg(c)).toInt(&ok);
        if (ok && w > 0) {
            setTwipColumnWidth(TypeGrid, c, w);
            brukersBredde(TypeGrid, c);
        } else if (c == 1)
            TypeGrid->setColumnWidth(c, std::max(plass - flagg, headingWidth(TypeGrid->horizontalHeader(), c)));
        else
            TypeGrid->setColumnWidth(c, headingWidth(TypeGrid->horizontalHeader(), c));
    }
    // Must come last, as it measures the column widths just set.
    typerFårRom();
}

// Names longer than the order types' list has room for beside their flags widen the window, as far
// as the screen has room: the frames at the firm page's right edge and their lists widen with it.
void Rettigheter::typerFårRom()
{
    // The window grows by what the columns lack, but no more than the screen allows: columns of
    // 500 in a grid of 420 lack 80, and with 50 pixels left on the screen it grows by 50. Columns
    // that already fit give zero or less, and nothing is changed.
    const int mangler = kolonnenesBredde(TypeGrid) - TypeGrid->width();
    const int gi = std::min(mangler, screenWidthRoom(this) - width());
    if (gi <= 0)
        return;
    // Window, tab widget, frames and lists all grow by the same amount, which keeps the margins
    // between them.
    setFixedWidth(width() + gi);
    SSTab1->resize(SSTab1->width() + gi, SSTab1->height());
    QWidget* firma = SSTab1->widget(1);
    // The edge is read before any frame is resized. The order types' own frame is changed in the
    // loop, and comparing with its new edge would leave out frames still standing at the old one.
    const int kant = TypeGrid->parentWidget()->geometry().right();
    for (QWidget* ramme : firma->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (ramme->geometry().right() != kant)
            continue;
        for (QAbstractItemView* liste : ramme->findChildren<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly))
            liste->resize(liste->width() + gi, liste->height());
        ramme->resize(ramme->width() + gi, ramme->height());
    }
}

// A page too narrow for its three columns of frames with the order types' names whole beside their
// flags: the order types take the width of the logos' column and their own, from the page's top;
// under them stand two columns, the start module's logo over the customer groups and the printouts'
// logo over the log and the post codes, all ending level with the record's column. The logos'
// pictures give a part of their height, so that the order types keep the rows a user reads.
// `kant` is the right edge the frames keep within.
void Rettigheter::typerOverRammene(int kant)
{
    // The frames are reached through a control inside each, so those controls must stay direct
    // children of their frames.
    QWidget* typer = TypeGrid->parentWidget();
    QWidget* grupper = List3->parentWidget();
    QWidget* logo1 = Image1->parentWidget();
    QWidget* logo2 = Image2->parentWidget();
    QWidget* log = Command5->parentWidget();
    QWidget* post = Command8->parentWidget();
    const int mellom = twipsToPixels(120);
    const int luft = twipsToPixels(60);
    const int x = logo1->x();
    const int topp = logo1->y();
    // QRect::bottom() is the last pixel inside, so 1 is added to get the edge itself. The same
    // correction returns wherever a bottom or right edge is used below.
    const int bunn = post->geometry().bottom() + 1;
    const int bredde = kant - x;
    const int krymp = twipsToPixels(510);
    // Each picture goes from 1210 to 700 twips, what stands below it moves up as much, and the
    // frame shortens by the same. This is taken from the current size, so a second call would
    // shrink the pictures once more.
    for (QLabel* bilde : {Image1, Image2}) {
        QWidget* ramme = bilde->parentWidget();
        for (QWidget* c : ramme->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (c->y() > bilde->y())
                c->move(c->x(), c->y() - krymp);
        bilde->resize(bilde->width(), bilde->height() - krymp);
        ramme->resize(ramme->width(), ramme->height() - krymp);
    }
    // A frame given another size: the controls that span it (pictures, names, lists, a button as
    // wide as the frame) take its width, its list its height, and what stands under the list moves.
    const auto sett = [nær = twipsToPixels(600)](QWidget* ramme, const QRect& r) {
        // Both differences are taken against the frame's old size, which is why its geometry is
        // set only at the end.
        const int dw = r.width() - ramme->width();
        const int dh = r.height() - ramme->height();
        const QList<QWidget*> barn = ramme->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QWidget* liste = nullptr;
        for (QWidget* c : barn)
            if (qobject_cast<QAbstractItemView*>(c))
                liste = c;
        for (QWidget* c : barn) {
            // A control spans its frame when it is wider than two thirds of it and ends within 600
            // twips of its right edge. In a frame of 3200 the post code button (2960 wide, ending
            // at 3080) stretches. The offset labels are 2250 wide, which passes the first test,
            // but end at 2370, short of 2600, and keep their width.
            if (c->width() * 3 > ramme->width() * 2 && c->geometry().right() + 1 >= ramme->width() - nær)
                c->resize(c->width() + dw, c->height());
            if (c == liste)
                c->resize(c->width(), c->height() + dh);
            else if (liste && c->y() > liste->y())
                c->move(c->x(), c->y() + dh);
        }
        ramme->setGeometry(r);
    };
    // Halves what is left after the gap. For a width of 811 and a gap of 8 the left column gets
    // 401, and the right one, measured up to `kant`, gets 402, so the odd pixel is not lost.
    const int venstre = (bredde - mellom) / 2;
    const int høyreX = x + venstre + mellom;
    int y = bunn;
    // Stacks the right column from the bottom up, so that it ends exactly at `bunn`. With a bottom
    // of 500, heights 50, 50 and 150 and a gap of 4, the frames start at 450, 396 and 242.
    for (QWidget* r : {post, log, logo2}) {
        y -= r->height();
        sett(r, QRect(høyreX, y, kant - høyreX, r->height()));
        y -= luft;
    }
    // The loop has subtracted one gap too many after the last frame; adding it back gives that
    // frame's top, 242 in the example. The left column starts at the same height, and the order
    // types end one gap above it.
    const int under = y + luft;
    sett(typer, QRect(x, topp, bredde, under - luft - topp));
    sett(logo1, QRect(x, under, venstre, logo1->height()));
    // Reads the logo frame's new position, so it has to follow the call that places it. The
    // customer groups then take whatever height is left down to `bunn`.
    const int grupperY = logo1->geometry().bottom() + 1 + luft;
    sett(grupper, QRect(x, grupperY, venstre, bunn - grupperY));
}

void Rettigheter::on_Command11_clicked()
{
    const QString tekst = rensTekst(inputBox(QStringLiteral("Ny OppdragsType: "), QStringLiteral("Ny OppdragsType")));
    if (tekst.isEmpty()) {
        msgBox(QStringLiteral("Kan ikke lage Type uten Tekst!"));
        return;
    }
    // The ID 0 stands for a type that does not exist yet.
    if (!oppdragsTypeTekstGodtatt(tekst, 0))
        return;
    lagOppdragsType(tekst);
    // The list is read again rather than extended, so that the new row carries the ID the database
    // gave it.
    hentTyper();
}

// A type's text is what its orders carry: it must fit their column and name one type only, or an
// order would belong to two types (and be invoiced twice).
bool Rettigheter::oppdragsTypeTekstGodtatt(const QString& tekst, int id)
{
    const int maks = oppdragsTypeMaksLengde();
    // Checked before the search for duplicates, so a text that is too long is refused with its own
    // message and both numbers.
    if (tekst.size() > maks) {
        msgBox(QStringLiteral("Oppdragstypen kan ha høyst %1 tegn, denne har %2!").arg(maks).arg(tekst.size()));
        return false;
    }
    // `id` is the type being edited, passed along so that the search can tell it from the others.
    if (oppdragsTypeFinnes(tekst, id)) {
        msgBox(QStringLiteral("Oppdragstypen: '") + tekst + QStringLiteral("' eksisterer allerede!"));
        return false;
    }
    return true;
}

// Column 1 edits the type's text, columns 2, 3 and 5 set a flag. A double click on another column
// does nothing. A cell is changed only after the database has accepted the value, so the grid need
// not be read again.
void Rettigheter::on_TypeGrid_dblClick(int row, int column)
{
    if (row < 0 || !TypeGrid->item(row, 0))
        return;
    const int id = TypeGrid->item(row, 0)->text().toInt();
    QTableWidgetItem* cell = TypeGrid->item(row, column);
    if (column == 1) {
        const QString ny = rensTekst(inputBox(QStringLiteral("Tekst: "), QStringLiteral("Endre Tekst"), cell->text()));
        if (ny.isEmpty()) {
            msgBox(QStringLiteral("Oppdragstype kan ikke ha blank Tekst"));
            return;
        }
        if (!oppdragsTypeTekstGodtatt(ny, id))
            return;
        if (endreOppdragsTypeTekst(id, ny))
            cell->setText(ny);
        return;
    }
    // Maps a grid column to the database column it sets and the question to ask. Column 4 is left
    // out and cannot be changed by double click. The numbers follow the column order of
    // oppdragsTypeSql and must be changed with it.
    static const QHash<int, QPair<QString, QString>> flags{{2, {QStringLiteral("Garanti"), QStringLiteral("Garanti?")}},
                                                           {3, {QStringLiteral("Service"), QStringLiteral("Service?")}},
                                                           {5, {QStringLiteral("Faktureres"), QStringLiteral("Faktureres?")}}};
    if (!flags.contains(column))
        return;
    // Both answers are written: "No" turns the flag off, it does not cancel.
    const bool ja = msgBox(flags[column].second, MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes) == MsgResult::Yes;
    if (settOppdragsTypeFlagg(id, flags[column].first, ja))
        cell->setText(ja ? QStringLiteral("Ja") : QStringLiteral("Nei"));
}

void Rettigheter::on_TypeGrid_key(int key)
{
    const int row = TypeGrid->currentRow();
    if (key != Qt::Key_Delete || row < 0 || !TypeGrid->item(row, 1))
        return;
    const QString tekst = TypeGrid->item(row, 1)->text();
    // Use is looked up by text, not by ID, since the text is what the orders hold. A type in use
    // is refused before the user is asked to confirm.
    if (oppdragsTypeIBruk(tekst)) {
        msgBox(QStringLiteral("Oppdragstype: ") + tekst
               + QStringLiteral("\r\ner benyttet på tidligere Oppdrag,\r\nog kan ikke slettes!"));
        return;
    }
    if (msgBox(QStringLiteral("Er det sikkert du vil slette: ") + tekst, MsgButtons::YesNo, MsgIcon::Question,
               MsgResult::Yes)
        != MsgResult::Yes)
        return;
    slettOppdragsType(TypeGrid->item(row, 0)->text().toInt());
    hentTyper();
}

// ---------------------------------------------------------------------------------------------
// ERP customer groups

void Rettigheter::hentKundeGrupper()
{
    // Emptied first, so that a repeated call does not list the groups twice.
    List3->clear();
    List3->addItems(kundeGrupper());
}

void Rettigheter::on_List3_key(int key)
{
    if (key == Qt::Key_Insert) {
        // The input is turned into a pattern first, and that pattern is what is stored and listed.
        // An empty pattern, or a failed save, leaves the list alone.
        const QString monster = kundeGruppeMonster(inputBox(QStringLiteral("Angi KundeGruppe"), QStringLiteral("Ny KundeGruppe")));
        if (!monster.isEmpty() && lagreKundeGruppe(monster))
            List3->addItem(monster);
    } else if (key == Qt::Key_Delete) {
        QListWidgetItem* it = List3->currentItem();
        if (!it)
            return;
        if (msgBox(QStringLiteral("Er det sikkert du vil slette: ") + it->text(), MsgButtons::YesNo, MsgIcon::Question,
                   MsgResult::Yes)
            != MsgResult::Yes)
            return;
        // takeItem only takes the item out of the list and hands it over to the caller, so it must
        // be deleted here. This happens only when the database row is gone.
        if (slettKundeGruppe(it->text()))
            delete List3->takeItem(List3->row(it));
    }
}

// ---------------------------------------------------------------------------------------------
// Unlock and fixes

void Rettigheter::settFakturering()
{
    // A flag that could not be read is neither open nor taken: the button offers nothing and says
    // nothing about it.
    DbError e;
    const bool last = faktureringLast(&e);
    if (e) {
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        Command6->setEnabled(false);
        return;
    }
    // The button works only while invoicing is locked; once open there is nothing to unlock and
    // its caption says so.
    Command6->setEnabled(last);
    if (!last)
        Command6->setText(QStringLiteral("Fakturering Åpen"));
}

void Rettigheter::on_Command6_clicked()
{
    if (msgBox(QStringLiteral("Er det sikkert du vil Åpne for Fakturering?"), MsgButtons::YesNo, MsgIcon::Question,
               MsgResult::Yes)
        != MsgResult::Yes)
        return;
    // After a failure the button stays enabled with its old caption, so the user can try again.
    if (!apneFakturering())
        return;
    // The same state settFakturering gives an open flag, set here without reading the flag again.
    Command6->setEnabled(false);
    Command6->setText(QStringLiteral("Fakturering Åpen"));
}

void Rettigheter::on_Command10_clicked()
{
    if (msgBox(QStringLiteral("Er det sikkert at du vil slette de Forhandler Navn som er lik med Kunde Navn?"),
               MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    // Hidden before the work starts, so it cannot be pressed twice. The next lastFirma decides
    // from the stored flag whether it shows again.
    Command10->setVisible(false);
    slettLikeForhandlerNavn();
}

void Rettigheter::on_Command12_clicked()
{
    if (msgBox(QStringLiteral("Er det sikkert du vil rette LagerNummer på IKKE fakturerte Oppdrag?"), MsgButtons::YesNo,
               MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    bool ok = false;
    {
        WaitCursor peker;
        // Lets the closed question disappear from the screen before the long update holds up the
        // event loop.
        Wait::letEventsRun();
        ok = retteLagerNummer();
    }
    if (ok)
        msgBox(QStringLiteral("Alle Oppdrag Oppdatert med Lager Nummer 282, Oppdatert til 4."));
}

}  // namespace vyra
