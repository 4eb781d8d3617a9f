/*
 * Lets the user search the ERP customers by name and hands the chosen one, with its contact
 * persons, to the caller through onValgt. HentDe turns the search text and the customer-group
 * filter into one bound query and fills the grid; velg reads the choice back from the grid's
 * cells, fetches the contacts and closes the window. The grid is thus the only store of the search
 * result, and its column order is shared by the two methods. Enter and Down are taken in the event
 * filter, and the column widths are saved on closing.
 */
#include "orders/frmAxaptaCust.h"

#include "core/AppState.h"
#include "core/ColumnWidths.h"
#include "core/EscapeKey.h"
#include "core/GridFill.h"
#include "core/SqlRoutines.h"
#include "core/TabOrder.h"
#include "core/Twips.h"
#include "core/db/Db.h"
#include "customers/KundegruppeFilter.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace vyra {

namespace {

constexpr int kKolonner = 8;
const Kolonnebredder kBredder{QStringLiteral("Axapta_Flex"), 1, kKolonner - 1, 1000};

}  // namespace

// Gives one placeholder for each group, so the caller must bind the same list in the same order.
// Two groups give " and (custgroup like ? or custgroup like ?)"; the parentheses keep the "or"
// from bypassing the name and company conditions before it. An empty list sets no limit.
QString kundegruppeVilkår(const QStringList& grupper)
{
    if (grupper.isEmpty())
        return {};
    QStringList deler;
    for (int i = 0; i < grupper.size(); ++i)
        deler << QStringLiteral("custgroup like ?");
    return QStringLiteral(" and (") + deler.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// The search is by the start of the name, with * as a wildcard: "an*sen" becomes "an%sen%", and a
// leading * finds the text anywhere in the name.
QString navneMønster(const QString& søketekst)
{
    return QString(søketekst).replace(QLatin1Char('*'), QLatin1Char('%')) + QLatin1Char('%');
}

// Gives an empty list while the ERP database is off-line, just as for a customer without contacts.
QList<ErpKontakt> HentErpKontakter(const QString& kontonummer)
{
    QList<ErpKontakt> r;
    AppState& a = app();
    if (!a.erpOnline())
        return r;
    QSqlQuery q = a.ErpConnection->query(
        QStringLiteral("select contactperson.name, contactperson.recid from custtable inner join contactperson "
                       "on contactperson.custaccount = custtable.accountnum and contactperson.dataareaid = custtable.dataareaid "
                       "where custtable.accountnum = ? and custtable.dataareaid = 'JWF'"),
        {kontonummer});
    while (q.next())
        r.append({q.value(0).toString(), q.value(1).toInt()});
    return r;
}

frmAxaptaCust::frmAxaptaCust(QWidget* parent)
    : QDialog(parent)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::frmAxaptaCust.text());
    setWindowTitle(QStringLiteral("Finn Axapta Kunde"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    useWindowFont(this);
    setFixedSize(twipRect(0, 0, 9360, 5400).size());

    Label1 = new QLabel(QStringLiteral("Søkebegrep"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twipRect(120, 165, 1200, 240));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipRect(1380, 120, 3600, 315));
    Command1 = new QPushButton(QStringLiteral("Søk"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(5160, 105, 1200, 345));
    // In a dialog a push button is auto-default unless told otherwise, and Enter would then press
    // it; here Enter belongs to the event filter.
    Command1->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("Avslutt"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipRect(6480, 105, 1200, 345));
    Command2->setAutoDefault(false);

    AxaptaGrid = new QTableWidget(0, kKolonner, this);
    tabForlaterGrid(AxaptaGrid);
    AxaptaGrid->setObjectName(QStringLiteral("AxaptaGrid"));
    AxaptaGrid->setGeometry(twipRect(120, 600, 9120, 4680));
    AxaptaGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AxaptaGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    AxaptaGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    AxaptaGrid->verticalHeader()->setVisible(false);
    AxaptaGrid->setWordWrap(false);
    enLinjesRader(AxaptaGrid);
    AxaptaGrid->setHorizontalHeaderLabels({QString(), QStringLiteral("Gruppe"), QStringLiteral("Kunde Nr"),
                                           QStringLiteral("Navn"), QStringLiteral("Adresse"), QStringLiteral("Postnr"),
                                           QStringLiteral("Poststed"), QStringLiteral("Telefon")});
    AxaptaGrid->setColumnWidth(0, 0);
    AxaptaGrid->setColumnHidden(0, true);

    connect(Command1, &QPushButton::clicked, this, &frmAxaptaCust::HentDe);
    connect(Command2, &QPushButton::clicked, this, &QDialog::close);
    connect(AxaptaGrid, &QTableWidget::cellDoubleClicked, this, [this] { velg(); });
    // Both widgets need the filter: eventFilter tells a search from a choice by which of them had
    // the key.
    Text1->installEventFilter(this);
    AxaptaGrid->installEventFilter(this);
    escLukker(this);
}

bool frmAxaptaCust::Form_Load()
{
    lesBredder(AxaptaGrid, kBredder);
    sisteKolonneFyller(AxaptaGrid);
    return true;
}

void frmAxaptaCust::HentDe()
{
    AppState& a = app();
    if (!a.erpOnline()) {
        msgBox(QStringLiteral("Axapta Off-Line!"));
        return;
    }
    // A blank text must stop here: an empty one would become the pattern "%" and fetch customers
    // of any name.
    if (Text1->text().trimmed().isEmpty())
        return;

    // The name pattern comes first and the groups after it, as their placeholders stand in the
    // statement.
    QVariantList params{navneMønster(Text1->text())};
    for (const QString& g : kundegruppeFilter())
        params << g;
    DbError e;
    QSqlQuery q = a.ErpConnection->query(QStringLiteral("select recid, custgroup, accountnum, name, address, zipcode, phone "
                                                        "from custtable where name like ? and dataareaid = 'JWF'")
                                             + kundegruppeVilkår(kundegruppeFilter()),
                                         params, &e);
    // Hidden while the rows go in, and shown again below even when the query failed, which leaves
    // the grid empty.
    AxaptaGrid->setVisible(false);
    AxaptaGrid->setRowCount(0);
    // Each postal code is looked up once per search, however many customers share it.
    QHash<QString, QString> steder;
    while (!e && q.next()) {
        const int row = AxaptaGrid->rowCount();
        AxaptaGrid->insertRow(row);
        // The cells follow the grid's columns, not the query's: query columns 0 to 5 go in
        // unchanged, the place looked up becomes column 6, and the phone, query column 6, moves to
        // column 7.
        QStringList celler;
        for (int c = 0; c < 6; ++c)
            celler << q.value(c).toString();
        const QString postnr = q.value(5).toString().trimmed();
        if (!steder.contains(postnr))
            steder.insert(postnr, HentPostSted(postnr));
        celler << steder.value(postnr) << q.value(6).toString();
        for (int c = 0; c < kKolonner; ++c)
            AxaptaGrid->setItem(row, c, new QTableWidgetItem(celler.at(c)));
    }
    AxaptaGrid->setVisible(true);
    følgInnholdet(AxaptaGrid);
    // Told only after the grid is visible again, so the message does not stand over a window
    // without its list.
    if (e)
        ReportSqlError(e, QStringLiteral("custtable"), QStringLiteral("frmAxaptaCust"), QStringLiteral("HentDe"));
}

void frmAxaptaCust::velg()
{
    // The current row, selected or not: with a single match, Down from the first row selects
    // nothing new, and Enter must still pick it.
    const int row = AxaptaGrid->currentRow();
    if (row < 0 || row >= AxaptaGrid->rowCount())
        return;
    // Tested again, since the connection may have gone after the search and the contacts are still
    // to be fetched.
    AppState& a = app();
    if (!a.erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    // A cell without an item reads as empty text, which makes the record ID 0.
    auto celle = [&](int c) { return AxaptaGrid->item(row, c) ? AxaptaGrid->item(row, c)->text() : QString(); };
    AxaptaKundeValg v;
    v.recId = celle(0).toInt();
    v.kontonummer = celle(2);
    v.navn = celle(3);
    v.adresse = celle(4);
    v.postnummer = celle(5).trimmed();
    // Fetched before the callback, so that the receiver gets the customer and the contacts
    // together.
    v.kontakter = HentErpKontakter(v.kontonummer);
    // The callback runs while the window is still open; closing comes last and also saves the
    // column widths through closeEvent.
    if (onValgt)
        onValgt(v);
    close();
}

void frmAxaptaCust::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter never closes the window as a dialog's default button would.
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool frmAxaptaCust::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Down from the search text goes into the list found, on its first row, so that Enter
        // then picks it rather than searching again.
        if (watched == Text1 && key == Qt::Key_Down && AxaptaGrid->rowCount() > 0) {
            // A row that is already current is kept, so going back to the search text and down
            // again does not lose the user's place.
            if (AxaptaGrid->currentRow() < 0)
                AxaptaGrid->setCurrentCell(0, 1);
            AxaptaGrid->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Text1)
                HentDe();
            else
                velg();
            // The key is consumed here, so neither the grid nor the dialog acts on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAxaptaCust::lagreKolonnebredder()
{
    // Only the first call writes the widths; later ones, such as a second close event, do nothing.
    if (m_lagret)
        return;
    m_lagret = true;
    lagreBredder(AxaptaGrid, kBredder);
}

void frmAxaptaCust::closeEvent(QCloseEvent* event)
{
    lagreKolonnebredder();
    QDialog::closeEvent(event);
}

}  // namespace vyra
