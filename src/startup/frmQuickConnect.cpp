/*
 * Lists the stored connections and turns the chosen one into the program's connection settings.
 * load reads the numbered settings of the entries and makes rows of them, keeping the entry's
 * number as hidden data on its row. OK reads that entry into app().connection, deleting drops it
 * and loads the list anew, and the wizard button ends the dialog with a result of its own. The
 * column layout is fetched when the list loads and saved on OK and on the way to the wizard.
 */
#include "startup/frmQuickConnect.h"

#include "core/ColumnWidths.h"

#include "startup/Connections.h"
#include "startup/FrmDialUp.h"
#include "core/ListLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vyra {

namespace {

// The settings of an entry are texts in one common section, with the entry's number at the end of
// the key, as in Server2. A text that is empty or not numeric becomes 0 through toInt.
QString get(const QString& key, const QString& def = {})
{
    return app().settings->get(connectionsSection, key, def);
}

}  // namespace

frmQuickConnect::frmQuickConnect(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQuickConnect"));
    setWindowTitle(QStringLiteral("SQL Hurtigtilkobling:"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setMinimumSize(720, 200);
    // The columns fit their headings and values, the last one taking the room left.
    ListView1->header()->setStretchLastSection(false);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Avbryt"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    Command2 = new QPushButton(QStringLiteral("Slett"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1 = new QPushButton(QStringLiteral("Veiviser"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Check1 = new QCheckBox(QStringLiteral("Ikke vis Hurtigtilkobling i fremtiden"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    for (QPushButton* b : {CancelButton, Command2, Command1})
        b->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1);
    auto* row = new QHBoxLayout;
    row->addWidget(Check1);
    row->addStretch();
    row->addWidget(Command1);
    row->addWidget(Command2);
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    layout->addLayout(row);
    // A fixed border, as drawn: a window the window manager could size would get a sizing strip
    // under its buttons, and a larger list would show nothing more.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKButton, &QPushButton::clicked, this, &frmQuickConnect::on_OKButton_clicked);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command2, &QPushButton::clicked, this, &frmQuickConnect::on_Command2_clicked);
    connect(Command1, &QPushButton::clicked, this, &frmQuickConnect::on_Command1_clicked);
    connect(Check1, &QCheckBox::clicked, this, &frmQuickConnect::on_Check1_clicked);
    // A row can be current without being selected, since Ctrl and a click take the selection off
    // it; a double click then does nothing.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ListView1->currentItem() && ListView1->currentItem()->isSelected())
            on_OKButton_clicked();
    });
    // Comes last, as it fills the list and sets OKButton, which must both exist.
    load();
}

// Takes the number out of each row's hidden text by dropping the leading letter: rows with C1 and
// C3 give 1 and 3.
QList<int> frmQuickConnect::listedEntries() const
{
    QList<int> out;
    for (int r = 0; r < ListView1->topLevelItemCount(); ++r)
        out << ListView1->topLevelItem(r)->data(0, Qt::UserRole).toString().mid(1).toInt();
    return out;
}

void frmQuickConnect::load()
{
    ListView1->clear();
    ListView1->setColumnCount(8);
    ListView1->setHeaderLabels({QStringLiteral("Server"), QStringLiteral("Database"), QStringLiteral("Autentisering"),
                                QStringLiteral("Bruker Navn"), QStringLiteral("Passord"), QStringLiteral("Språk"),
                                QStringLiteral("Nettverkstilkobling"), QStringLiteral("Automatisk tilkobling")});
    GetListLayout(this, ListView1);
    sisteKolonneFyller(ListView1);

    const int total = get(QStringLiteral("Total"), QStringLiteral("0")).toInt();
    // The phonebook is read at the first entry that names a dial-up connection and then reused, so
    // a list without such entries never reads it.
    QStringList phonebook;
    bool phonebookRead = false;
    for (int i = 1; i <= total; ++i) {
        const QString n = QString::number(i);
        const QString dialUp = get(QStringLiteral("DialUp") + n);
        if (!dialUp.isEmpty()) {
            if (!phonebookRead) {
                phonebook = FrmDialUp().entries();
                phonebookRead = true;
            }
            bool known = false;
            for (const QString& e : phonebook)
                known = known || e.compare(dialUp, Qt::CaseInsensitive) == 0;
            // An entry whose dial-up connection is not in the phonebook gets no row but keeps its
            // number. With entries 1 to 3 and the second left out, the rows hold C1 and C3.
            if (!known)
                continue;
        }
        const bool integrated = get(QStringLiteral("Security") + n).toInt() != 0;
        const bool sqlite = get(QStringLiteral("Engine") + n).compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0;
        auto* item = new QTreeWidgetItem(ListView1);
        item->setData(0, Qt::UserRole, QStringLiteral("C") + n);
        item->setText(0, sqlite ? get(QStringLiteral("File") + n) : get(QStringLiteral("Server") + n));
        item->setText(1, get(QStringLiteral("Database") + n));
        // A local file needs no login; a server's is the system login or a stored user name.
        item->setText(2, sqlite       ? QStringLiteral("Lokal fil")
                         : integrated ? QStringLiteral("Systeminnlogging")
                                      : QStringLiteral("Lagret Brukernavn"));
        if (!integrated && !sqlite) {
            item->setText(3, get(QStringLiteral("Username") + n));
            // Never the password, nor its length; and no stars for one that was never kept.
            const QString stored = get(QStringLiteral("Password") + n);
            if (passwordKept(stored))
                item->setText(4, QStringLiteral("********"));
            else if (!stored.isEmpty())
                item->setText(4, QStringLiteral("Spørres ved start"));
        }
        item->setText(5, get(QStringLiteral("Language") + n));
        item->setText(6, dialUp);
        item->setText(7, get(QStringLiteral("AutoDial") + n));
    }
    // A server's address is read whole, its port included, however narrow the column was left.
    for (int column : {0, 1}) {
        // The column is only widened here, never narrowed: at 200 with contents of 140 it goes
        // back to 200, with contents of 260 it stays at 260.
        const int was = ListView1->columnWidth(column);
        ListView1->resizeColumnToContents(column);
        if (ListView1->columnWidth(column) < was)
            ListView1->setColumnWidth(column, was);
    }
    const int rows = ListView1->topLevelItemCount();
    // An empty list leaves nothing to connect to, and the return keeps the code below from asking
    // for its first row.
    OKButton->setEnabled(rows > 0);
    if (rows == 0)
        return;
    // The stored key has the same form as the rows' hidden data, so C3 finds entry 3 in whatever
    // row it stands.
    const QString lastKey = get(QStringLiteral("LastConnect"), QStringLiteral("C1"));
    for (int r = 0; r < rows; ++r) {
        QTreeWidgetItem* item = ListView1->topLevelItem(r);
        if (item->data(0, Qt::UserRole).toString().compare(lastKey, Qt::CaseInsensitive) == 0) {
            ListView1->scrollToItem(item);
            ListView1->setCurrentItem(item);
        }
    }
    const int last = get(QStringLiteral("LastConnection"), QStringLiteral("1")).toInt();
    if (last >= 1 && last <= rows)
        ListView1->setCurrentItem(ListView1->topLevelItem(last - 1));
    // Neither names a listed row (the first entry hidden, the last one used deleted since): the
    // first row, as where nothing is stored about the last connection.
    if (!ListView1->currentItem() || !ListView1->currentItem()->isSelected()) {
        ListView1->scrollToItem(ListView1->topLevelItem(0));
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    }
}

// Stored at once on the click, so the choice holds even when the dialog is then cancelled.
void frmQuickConnect::on_Check1_clicked()
{
    app().settings->save(connectionsSection, QStringLiteral("QuickConnect"),
                         Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Fills app().connection and askPassword before accept, because the caller needs both once the
// dialog has closed. Without a selected row it only tells the user and stays open.
void frmQuickConnect::on_OKButton_clicked()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected()) {
        msgBox(QStringLiteral("Velg tilkoblingen du vil bruke i listen, og trykk OK."), MsgButtons::Ok,
               MsgIcon::Information);
        return;
    }
    const int n = item->data(0, Qt::UserRole).toString().mid(1).toInt();
    readStoredConnection(n, app().connection, &askPassword);
    app().settings->save(connectionsSection, QStringLiteral("LastConnection"), QString::number(n));
    SaveListLayout(this, ListView1);
    accept();
}

// The list is read again from the settings instead of taking out one row, so the numbers on the
// rows are those of the entries as stored after the deletion. With no row selected nothing is
// deleted.
void frmQuickConnect::on_Command2_clicked()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (item && item->isSelected())
        deleteStoredConnection(item->data(0, Qt::UserRole).toString().mid(1).toInt());
    load();
}

void frmQuickConnect::on_Command1_clicked()
{
    SaveListLayout(this, ListView1);
    // The value 2 differs from QDialog's Rejected, 0, and Accepted, 1, so the caller can tell the
    // three endings apart.
    done(WizardRequested);
}

}  // namespace vyra
