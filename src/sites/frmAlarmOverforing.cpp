/*
 * Edits one alarm transfer line of a site: its number, its receiver, a product and a remark. Start
 * either inserts a new row at once or loads an existing one, and m_id then names the row that
 * lagre writes to. The number, receiver and remark are bound to columns, while the product travels
 * as an ID in a hidden label and is saved by a statement of its own. Both switching to another
 * line and closing go through lagre and stop if it fails. After closing, the site card refreshes
 * its list.
 */
#include "sites/frmAlarmOverforing.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/TabOrder.h"
#include "core/WidgetRoutines.h"
#include "core/db/Db.h"
#include "sites/frmAnlegg.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vyra {

namespace {
const QString kAlarmTabell = QStringLiteral("Alarmoverføring");

// Used for the field and for the list, so a product reads the same in both. A NULL part becomes
// empty text but keeps its separators, as in "A -  - C".
QString produktTekst(const QVariant& gruppe, const QVariant& type, const QVariant& beskrivelse)
{
    return gruppe.toString() + QStringLiteral(" - ") + type.toString() + QStringLiteral(" - ") + beskrivelse.toString();
}
}  // namespace

frmAlarmOverforing::frmAlarmOverforing(const QString& mode, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::frmAlarmOverføring.text());
    setWindowTitle(QStringLiteral("AlarmOverføring"));
    // Only a new line blocks the other windows. An existing one leaves them usable, so Start can
    // be called again with another line while this window is open.
    if (mode == QLatin1String("NY"))
        setWindowModality(Qt::ApplicationModal);
    useWindowFont(this);

    const int lx = 120, lw = 1700, fx = 1880;
    // Top of row n in twips: row 2 is at 870. The captions below are placed by their position in
    // the list, so their order must follow the rows.
    auto rad = [](int n) { return 150 + n * 360; };
    const int merknadBredde = 3820, merknadHøyde = 1600;
    // The window ends past the remark box, its last and widest field, by the margins its fields
    // keep at the top and left edges.
    setFixedSize(twipRect(0, 0, fx + merknadBredde + lx, rad(3) + merknadHøyde + rad(0)).size());
    const QStringList ledetekster{QStringLiteral("OverføringsNummer:"), QStringLiteral("OverførtTil:"),
                                  QStringLiteral("Produkt:"), QStringLiteral("Merknad:")};
    for (int i = 0; i < ledetekster.size(); ++i)
        (new QLabel(ledetekster[i], this))->setGeometry(twipRect(lx, rad(i) + 30, lw, 240));
    // Index and row differ: field 3, the product, stands in row 2, and the remark with number 2 in
    // row 3.
    auto felt = [&](int index, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(index));
        e->setGeometry(twipRect(fx, rad(row), 3500, 285));
        e->setMaxLength(50);
        txtFields.insert(index, e);
        return e;
    };
    BindControl(felt(0, 0), kAlarmTabell, QStringLiteral("OverføringsNummer"));
    BindControl(felt(1, 1), kAlarmTabell, QStringLiteral("OverførtTil"));
    // Read-only and not bound, because its text is looked up from ProduktID; typing here would
    // have no product behind it.
    felt(3, 2)->setReadOnly(true);
    txtFields2 = new QPlainTextEdit(this);
    txtFields2->setObjectName(QStringLiteral("txtFields_2"));
    txtFields2->setGeometry(twipRect(fx, rad(3), merknadBredde, merknadHøyde));
    BindControl(txtFields2, kAlarmTabell, QStringLiteral("Merknad"));

    // The hidden labels carry values between methods: the product ID from the list to lagre, and
    // the site ID from Start to the product query.
    ProduktID = new QLabel(this);
    ProduktID->setObjectName(QStringLiteral("ProduktID"));
    ProduktID->setVisible(false);
    LblID = new QLabel(this);
    LblID->setObjectName(QStringLiteral("LblID"));
    LblID->setVisible(false);
    LblAnleggID = new QLabel(this);
    LblAnleggID->setObjectName(QStringLiteral("LblAnleggID"));
    LblAnleggID->setVisible(false);

    Command1 = new QPushButton(QStringLiteral("::"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(fx + 3520, rad(1), 300, 285));
    Command2 = new QPushButton(QStringLiteral("::"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twipRect(fx + 3520, rad(2), 300, 285));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->resize(twipsToPixels(3500), twipsToPixels(1500));
    List1->setVisible(false);
    // Each list is laid over the field it fills, so the fields must have been placed first.
    leggOver(List1, txtFields[1]);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->resize(twipsToPixels(3500), twipsToPixels(1500));
    List2->setVisible(false);
    leggOver(List2, txtFields[3]);

    connect(Command1, &QPushButton::clicked, this, [this] { visListe(List1, List2); });
    connect(Command2, &QPushButton::clicked, this, [this] { visListe(List2, List1); });
    connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        txtFields[1]->setText(it->text());
        List1->hide();
    });
    // The ID comes from the item's user data, not its text, since two products can share the same
    // description. visProdukt then renews the field from that ID.
    connect(List2, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        ProduktID->setText(QString::number(it->data(Qt::UserRole).toInt()));
        visProdukt();
        List2->hide();
    });
    // Installed last, so that Escape works from every widget created above.
    seAlleTaster(this);
}

// Without the right, the fields and both list buttons are disabled, and lagre refuses to write as
// well.
bool frmAlarmOverforing::Form_Load()
{
    if (!hasRight(Right::KanEndreAlarmoverfoering)) {
        for (QLineEdit* e : std::as_const(txtFields))
            e->setEnabled(false);
        txtFields2->setEnabled(false);
        Command1->setEnabled(false);
        Command2->setEnabled(false);
    }
    return true;
}

// A new line is inserted before anything is typed, so the later save is a plain update of an
// existing row. An existing line is loaded only after the one shown before has been saved; if that
// fails, the old line stays in the window.
void frmAlarmOverforing::Start(const QString& mode, int linjeId, int anleggId)
{
    LblAnleggID->setText(QString::number(anleggId));
    setProperty("Tag", mode);
    if (mode == QLatin1String("NY")) {
        const int id = InsertAndGetId(
            QStringLiteral("insert into AlarmOverføring (AnleggsID, Opprettet, Opprettet_AV) values (?, getdate(), ?)"),
            {anleggId, app().login.AktivBrukerNavn}, QStringLiteral("AlarmOverføring"));
        // A negative result becomes 0, which lagre takes as no row to save.
        m_id = qMax(id, 0);
        LblID->setText(QString::number(m_id));
        return;
    }
    // Switching to another line keeps what was typed for the line shown so far.
    if (m_id != 0 && m_id != linjeId && !lagre())
        return;
    m_id = linjeId;
    LblID->setText(QString::number(linjeId));
    LoadFormRecord(this, linjeId, kAlarmTabell);
    // Fetched separately because the product has no bound field. A NULL gives an empty label, and
    // visProdukt then clears the product text.
    ProduktID->setText(app().db().scalar(QStringLiteral("select ProduktID from AlarmOverføring where ID = ?"),
                                         {linjeId}).toString());
    visProdukt();
}

// Turns the ID in the hidden label into readable text. An empty label, other text than a number,
// and 0 or less all mean no product and clear the field.
void frmAlarmOverforing::visProdukt()
{
    bool ok = false;
    const int id = ProduktID->text().toInt(&ok);
    if (!ok || id <= 0) {
        txtFields[3]->clear();
        return;
    }
    QSqlQuery q = app().db().query(
        QStringLiteral("select Gruppe, ProduktType, Beskrivelse from Produkt where ID = ?"), {id});
    if (q.next())
        txtFields[3]->setText(produktTekst(q.value(0), q.value(1), q.value(2)));
}

// The button works as a toggle, and opening one list hides the other. A list is queried only while
// it is empty, so once it has entries they are reused for as long as the window lives.
void frmAlarmOverforing::visListe(QListWidget* show, QListWidget* hide)
{
    if (show->isVisible()) {
        show->hide();
        return;
    }
    if (show->count() == 0) {
        if (show == List1) {
            // The receivers offered are those already used on any line, each once. A NULL comes
            // first as an empty entry, and choosing it empties the field.
            QSqlQuery q = app().db().query(QStringLiteral(
                "select OverførtTil from AlarmOverføring group by OverførtTil order by OverførtTil nulls first"));
            while (q.next())
                show->addItem(q.value(0).toString());
        } else {
            // Only products delivered to this site are offered; the ID at the end of the sort
            // keeps equal descriptions in a fixed order.
            QSqlQuery q = app().db().query(
                QStringLiteral("select ID, Gruppe, ProduktType, Beskrivelse from Produkt where ID in "
                               "(select ProduktID from Leveranse where AnleggsID = ?) "
                               "order by Gruppe, ProduktType, Beskrivelse, ID"),
                {LblAnleggID->text().toInt()});
            while (q.next()) {
                show->addItem(produktTekst(q.value(1), q.value(2), q.value(3)));
                show->item(show->count() - 1)->setData(Qt::UserRole, q.value(0).toInt());
            }
        }
    }
    show->show();
    show->raise();
    hide->hide();
    show->setFocus();
}

// True means the caller may go on, not that something was written: without a row or without the
// right there is nothing to save. False means the edits are still unsaved and the window must keep
// them.
bool frmAlarmOverforing::lagre()
{
    if (m_id == 0 || !hasRight(Right::KanEndreAlarmoverfoering))
        return true;
    if (!SaveFormRecordOrStay(this, m_id, kAlarmTabell, true))
        return false;
    // Runs only after the bound fields were saved. An empty label is written as 0, which
    // visProdukt reads back as no product.
    ExecuteSql(QStringLiteral("update AlarmOverføring set ProduktID = ? where ID = ?"),
               {ProduktID->text().toInt(), m_id}, QStringLiteral("frmAlarmOverføring"),
               QStringLiteral("Oppdater Produktid"));
    return true;
}

// Only Escape matters here; the key codes vinduTast returns for other releases are not used.
bool frmAlarmOverforing::eventFilter(QObject* watched, QEvent* event)
{
    if (vinduTast(this, event) < 0)
        return true;
    return QWidget::eventFilter(watched, event);
}

void frmAlarmOverforing::closeEvent(QCloseEvent* event)
{
    // A close event that arrives after the window has finished closing is accepted without saving
    // or refreshing again.
    if (m_lukket) {
        event->accept();
        return;
    }
    // A line whose edits could not be saved stays open with them.
    if (!lagre()) {
        event->ignore();
        return;
    }
    m_lukket = true;
    app().windows.adopt(WindowNames::frmAlarmOverføring, nullptr);
    // The refresh comes after the save, so the card reads the new values; with no site card open
    // the cast gives null and nothing is done.
    if (auto* kort = qobject_cast<frmAnlegg*>(app().windows.find(WindowNames::frmAnlegg))) {
        kort->oppdaterAlarmOverforinger();
        kort->raise();
    }
    event->accept();
}

}  // namespace vyra
