#include "orders/frmOppdrag.h"

#include "core/GreyedWindows.h"
#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/EscapeKey.h"
#include "core/FormLayout.h"
#include "core/SqlRoutines.h"
#include "core/Twips.h"
#include "core/WindowRegistry.h"
#include "core/TabOrder.h"
#include "core/Wait.h"
#include "core/db/Db.h"
#include "customers/ServiceMateriell.h"
#include "customers/frmKunde.h"
#include "orders/FakturaStatus.h"
#include "orders/MateriellGrid.h"
#include "orders/OppdragData.h"
#include "orders/OppdragStatus.h"
#include "orders/frmAxaptaCust.h"
#include "orders/frmOppdragIntern.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

namespace vyra {

using namespace detail;

frmOppdrag::frmOppdrag(const QString& tag, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    orderTabsByPlace(this);
    setObjectName(WindowNames::frmOppdrag.text());
    setProperty("Tag", tag);
    setWindowTitle(kOppdrag);
    useWindowFont(this);
    // An open pick list takes Esc before the window does.
    escLukker(this, [this] {
        for (QListWidget* liste : {TypeList, BeskrList, PersonList})
            if (liste && liste->isVisible()) {
                liste->setVisible(false);
                return true;
            }
        return false;
    });
    byggVindu();
    connect(&changeNotice(), &ChangeNotice::changed, this, &frmOppdrag::endringMeldt);
}

frmOppdrag::~frmOppdrag() = default;

// ---------------------------------------------------------------------------------------------
// Helpers

bool frmOppdrag::merketEndret(QWidget* w) const
{
    return w->property(kDataChanged).toBool();
}

void frmOppdrag::merkUendret(QWidget* w)
{
    w->setProperty(kDataChanged, false);
}

void frmOppdrag::settKryss(QCheckBox* box, bool ticked, bool uendret)
{
    AppState& a = app();
    const bool før = a.FillingControls;
    a.FillingControls = true;
    // Through the check state, which announces the new state even while the box's own click is
    // under way: setChecked there leaves the box announced as ticked, and the next click on it
    // would then announce nothing.
    box->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    a.FillingControls = før;
    // A box shows what will be saved: put back after a refused tick, it counts as unchanged only
    // when it shows what was loaded. An untick made before the refused tick is still saved.
    if (uendret) {
        QString lastet = box->property(kDataLoaded).toString();
        if (lastet.isEmpty())
            lastet = QStringLiteral("0");
        box->setProperty(kDataChanged, lastet != (ticked ? QStringLiteral("1") : QStringLiteral("0")));
    }
}

QString frmOppdrag::tekst(int i) const
{
    return ControlText(txtFields[i]);
}

void frmOppdrag::settTekst(int i, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(txtFields[i]))
        e->setText(text);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(txtFields[i]))
        p->setPlainText(text);
}

void frmOppdrag::settEtikett(QLabel* label, const QString& text, bool merk)
{
    const bool endret = label->text() != text;
    label->setText(text);
    if (merk && endret)
        label->setProperty(kDataChanged, true);
    else if (!merk)
        merkUendret(label);
    if (endret)
        etikettEndret(label);
}

void frmOppdrag::etikettEndret(QLabel* label)
{
    if (label == Label2[1])
        Label2_Change();
    else if (label == LblAxapta)
        LblAxapta_Change();
    else if (label == lblGodkjentAv)
        navnTil(lblGodkjentAv, Label7);
    else if (label == LblFakturertAv)
        navnTil(LblFakturertAv, Label9);
    else if (label == Label5[3])
        Label5[4]->setText(Label5[3]->text().isEmpty() ? QString() : HentPostSted(Label5[3]->text()));
}

void frmOppdrag::Label2_Change()
{
    const QVariant navn = app().db().scalar(QStringLiteral("select Navn from Person where ID = ?"),
                                            {Label2[1]->text().toInt()});
    Label1[1]->setText(navn.isValid() ? navn.toString() : QString());
}

void frmOppdrag::navnTil(QLabel* idLabel, QLabel* navnLabel)
{
    // No person with the ID (0 after a flag was cleared): the name stays as it is.
    bool ok = false;
    const int id = idLabel->text().toInt(&ok);
    if (!ok)
        return;
    const QVariant navn = app().db().scalar(QStringLiteral("select Navn from Person where ID = ?"), {id});
    if (navn.isValid())
        navnLabel->setText(navn.toString());
}

// ---------------------------------------------------------------------------------------------
// Load

bool frmOppdrag::Form_Load()
{
    if (QWidget* kunde = app().windows.find(WindowNames::frmKunde))
        greyBehind(kunde, this);
    Timer1->stop();
    GetFormLayout(this);

    // An open list lies over the field it fills.
    TypeList->move(txtFields[6]->pos());
    TypeList->resize(txtFields[6]->width(), TypeList->height());
    BeskrList->move(txtFields[0]->pos());
    BeskrList->resize(txtFields[0]->width(), BeskrList->height());

    if (!hasRight(Right::KanEndreService)) {
        Frame1->setEnabled(false);
        Frame2->setEnabled(false);
    }
    Command2->setEnabled(hasRight(Right::KanEndreService));
    KanGodkjenneEllerFakturere = hasRight(Right::KanGodkjenne) || hasRight(Right::KanFakturere);
    if (KanGodkjenneEllerFakturere) {
        Frame4->setEnabled(true);
        if (hasRight(Right::KanGodkjenne))
            ChkGodkjenne->setEnabled(true);
    } else {
        Frame4->setEnabled(false);
        Check2->setEnabled(false);
        Check3->setEnabled(false);
    }
    if (hasRight(Right::KanFakturere))
        chkFakturert->setEnabled(true);

    settOppMateriellGrid(Mgrid, kMateriellSeksjon);
    gjørPlassForLinjene();

    SelgerGrid->setColumnWidth(0, 0);
    SelgerGrid->setColumnHidden(0, true);
    SelgerGrid->setColumnWidth(1, LblSelger->width());
    SelgerGrid->setColumnWidth(2, qMax(0, SelgerGrid->width() - Selger->width() - twipsToPixels(400)));

    Tab1->setCurrentIndex(0);
    CmdSkrivArbeid->raise();
    return true;
}

bool frmOppdrag::nullstillVindu()
{
    // A second order into the open window: the shown one is saved as closing would, then nothing
    // of it stays behind; one whose edits could not be saved stays as it is.
    if (!lagreOppdraget())
        return false;
    tømVindu();
    return true;
}

void frmOppdrag::tømVindu()
{
    AppState& a = app();
    a.FillingControls = true;
    List1->clear();
    Combo1->clear();
    Combo1->setEditText(QString());
    for (QLineEdit* e : {Text1[0], Text1[1], Text1[2], Text3})
        e->clear();
    Selger->clear();
    // Names and places shown beside the order's IDs: a load only replaces them when it finds one.
    for (QLabel* l : {Label1[1], Label5[0], Label5[1], Label5[3], Label5[4], lblKundeid, Label4, Label7, Label9})
        l->clear();
    a.FillingControls = false;
    Timer1->stop();
    for (QWidget* w : {static_cast<QWidget*>(TypeList), static_cast<QWidget*>(BeskrList),
                       static_cast<QWidget*>(PersonList), static_cast<QWidget*>(SelgerGrid)})
        w->setVisible(false);
    m_kontaktEndret = false;
    m_kundeId = 0;
    ErLåst = false;
    for (QWidget* w : Frame1->findChildren<QWidget*>())
        if (w->parentWidget() == Frame1)
            w->setEnabled(true);
    for (QWidget* w : {txtFields[0], txtFields[7], static_cast<QWidget*>(Text2)})
        static_cast<QPlainTextEdit*>(w)->setReadOnly(false);
    Frame5->setEnabled(false);
    if (!KanGodkjenneEllerFakturere) {
        Check2->setEnabled(false);
        Check3->setEnabled(false);
    }
    Command1->setEnabled(false);
    Command1->setVisible(false);
}

void frmOppdrag::HentOppdraget(int ID)
{
    if (OppdragID != 0 && !nullstillVindu())
        return;
    lastOppdraget(ID);
}

bool frmOppdrag::harUlagredeEndringer() const
{
    if (m_kontaktEndret)
        return true;
    for (QWidget* c : findChildren<QWidget*>())
        if (c->property(kDataMember).toString() == kOppdrag && merketEndret(c))
            return true;
    return false;
}

void frmOppdrag::endringMeldt(const QString& tabell, const QList<int>& ider)
{
    if (m_lukket || OppdragID == 0 || !isVisible())
        return;
    if (tabell == ChangedTable::ServiceMateriell) {
        // The lines are read-only in the grid: they follow whatever the user is editing above them.
        const int rad = Mgrid->currentRow();
        const QString valgt = rad >= 0 && Mgrid->item(rad, 0) ? Mgrid->item(rad, 0)->text() : QString();
        fyllMateriell();
        for (int r = 0; r < Mgrid->rowCount() && !valgt.isEmpty(); ++r)
            if (Mgrid->item(r, 0) && Mgrid->item(r, 0)->text() == valgt)
                Mgrid->setCurrentCell(r, Mgrid->currentColumn() < 0 ? 0 : Mgrid->currentColumn());
        return;
    }
    if (tabell != ChangedTable::Oppdrag || !(ider.contains(OppdragID) || ider.contains(0)))
        return;
    // The order changed in another window (moved, approved, invoiced): shown afresh with its state
    // and what it now allows, unless the user has edits here that he has not saved; those stay,
    // and the save compares them with what the row then holds.
    if (harUlagredeEndringer())
        return;
    const int id = OppdragID;
    tømVindu();
    lastOppdraget(id);
}

void frmOppdrag::lastOppdraget(int ID)
{
    AppState& a = app();
    OppdragID = ID;
    a.RecordNotFound = false;
    DbError lest = LoadFormRecord(this, ID, kOppdrag);
    // An order that cannot be read is not shown: neither under its own number nor with what the
    // window held before.
    const auto ikkeLest = [&](const QString& tabell, int id, const DbError& e) {
        ClearFormRecord(this, kOppdrag);
        ClearFormRecord(this, kAnlegg);
        Mgrid->setRowCount(0);
        msgBox(RecordLoadFailedText(tabell, id, e), MsgButtons::Ok, MsgIcon::Critical);
        OppdragID = 0;
        ErLåst = true;  // nothing to save
        Wait::later(this, [this] { close(); });
    };
    if (lest) {
        ikkeLest(kOppdrag, ID, lest);
        return;
    }
    // A user who may take the approval away may change the lines of the order loaded approved; the
    // costs window reads it too. Approved later on another workstation, the order stays closed.
    setProperty("godkjentTillatt", ChkGodkjenne->isChecked() && hasRight(Right::KanGodkjenne));
    // Who may withdraw the invoicing may save the marks of the order loaded invoiced.
    setProperty("fakturertTillatt",
                chkFakturert->isChecked() && hasRight(Right::KanGodkjenne) && hasRight(Right::KanFakturere));
    if (a.RecordNotFound) {
        msgBox(QStringLiteral("Fant ikke Oppdrag nr: ") + QString::number(ID));
        OppdragID = 0;
        ErLåst = true;  // nothing to save
        Wait::later(this, [this] { close(); });
        return;
    }
    const int anleggId = lblAnleggsID->text().toInt();
    lest = LoadFormRecord(this, anleggId, kAnlegg);
    if (lest) {
        ikkeLest(kAnlegg, anleggId, lest);
        return;
    }
    huskDato(3);
    huskDato(2);
    huskDato(4);
    // Loading a label runs its change behaviour.
    for (QLabel* l : {Label2[1], LblAxapta, lblGodkjentAv, LblFakturertAv})
        etikettEndret(l);

    Label3[11]->setVisible(false);
    Label5[5]->setVisible(false);
    if (Label5[5]->text().toInt() != 0) {
        Label3[11]->setText(QStringLiteral("Org. Oppdrag Nr:"));
        Label3[11]->setVisible(true);
        Label5[5]->setVisible(true);
    } else {
        QSqlQuery q = a.db().query(QStringLiteral("select ID from Oppdrag where OrgOppdrag = ? order by ID"), {ID});
        if (q.next()) {
            Label3[11]->setText(QStringLiteral("Dupl. til Oppdrag Nr:"));
            Label3[11]->setVisible(true);
            Label5[5]->setVisible(true);
            settEtikett(Label5[5], q.value(0).toString(), false);
        }
    }
    setWindowTitle(QStringLiteral("Oppdrag nr: ") + Label5[2]->text());

    hentKunde();
    fyllMateriell();
    if (m_kundeId != 0) {
        hentHistorikk();
        hentKontakter();
    }

    // A deleted order is shown as it was left, for reading: nothing typed there could be saved.
    if (lblSlettet->text().toInt() != 0) {
        låsOppdrag();
        if (m_siSlettet)
            msgBox(QString::fromUtf8(kOppdragSlettet));
        return;
    }
    if (!Label13->text().isEmpty()) {
        settEtikett(Label13, Label13->text().trimmed(), false);
        låsOppdrag();
        return;
    }
    if (chkFakturert->isChecked() && a.AxaptaSalgOk) {
        avstemFaktura();
        if (!Label13->text().isEmpty())
            return;
    }
    SetOpp();
}

void frmOppdrag::hentKunde()
{
    AppState& a = app();
    QSqlQuery q = a.db().query(QStringLiteral("select Oppdrag.FNavn, Kunde.ID, Kunde.Navn, Kunde.Adresse, Kunde.PostNummer "
                                              "from Oppdrag inner join Anlegg on Anlegg.ID = Oppdrag.AnleggsID "
                                              "inner join Kunde on Kunde.ID = Anlegg.KundeID where Oppdrag.ID = ?"),
                               {OppdragID});
    a.FillingControls = true;
    if (q.next()) {
        Label5[0]->setText(q.value(2).toString());
        Label5[1]->setText(q.value(3).toString());
        const QString postnr = q.value(4).toString().trimmed();
        bool ok = false;
        const int n = postnr.toInt(&ok);
        settEtikett(Label5[3], ok ? QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) : postnr, false);
        m_kundeId = q.value(1).toInt();
        lblKundeid->setText(QString::number(m_kundeId));
        Combo1->setEditText(q.value(0).toString());
    } else {
        for (QLabel* l : {Label5[0], Label5[1], Label5[3], Label5[4], lblKundeid})
            l->clear();
        m_kundeId = 0;
    }
    a.FillingControls = false;
    m_kontaktEndret = false;
}

void frmOppdrag::hentHistorikk()
{
    AppState& a = app();
    a.FillingControls = true;
    List1->clear();
    QSqlQuery q = a.db().query(QStringLiteral("select ID, Navn from SisteFakturaSted where AnleggsID = ? "
                                              "order by Opprettet desc, ID desc"),
                               {m_kundeId});
    while (q.next()) {
        auto* item = new QListWidgetItem(q.value(1).toString(), List1);
        item->setData(Qt::UserRole, q.value(0).toInt());
    }
    List1->setCurrentRow(-1);
    a.FillingControls = false;
}

void frmOppdrag::hentKontakter()
{
    AppState& a = app();
    const QString tekstFør = Combo1->currentText();
    a.FillingControls = true;
    QSqlQuery q = a.db().query(QStringLiteral("select ID, Navn from Person where KundeID = ? order by ID"), {m_kundeId});
    while (q.next())
        Combo1->addItem(q.value(1).toString(), q.value(0).toInt());
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(tekstFør);
    a.FillingControls = false;
    const QString fatt = lblFatt->text();
    if (!fatt.trimmed().isEmpty()) {
        for (int i = 0; i < Combo1->count(); ++i) {
            if (Combo1->itemText(i) == fatt) {
                // The stored contact: selecting it changes nothing that closing would write.
                a.FillingControls = true;
                Combo1->setCurrentIndex(i);
                a.FillingControls = false;
                break;
            }
        }
    }
}

void frmOppdrag::låsOppdrag()
{
    for (QWidget* w : Frame1->findChildren<QWidget*>())
        if (w->parentWidget() == Frame1)
            w->setEnabled(false);
    // Description, remark and comment can still be scrolled and read, not typed in.
    for (QWidget* w : {txtFields[0], txtFields[7], static_cast<QWidget*>(Text2)}) {
        w->setEnabled(true);
        static_cast<QPlainTextEdit*>(w)->setReadOnly(true);
    }
    Frame2->setEnabled(false);
    Frame3->setEnabled(false);
    Frame4->setEnabled(false);
    ErLåst = true;
}

void frmOppdrag::avstemFaktura()
{
    AppState& a = app();
    const FakturaStatus s = lesFakturaStatus(OppdragID);
    switch (s.svar) {
    case FakturaStatus::Svar::Nei: {
        // Only what the invoicing run would take again is put back; an order it skips keeps its mark.
        DbError beløpFeil;
        if (medFakturerbartBeløp(a.db(), {OppdragID}, &beløpFeil).isEmpty()) {
            if (beløpFeil)
                ReportSqlError(beløpFeil, QStringLiteral("ServiceMateriell"), kOppdrag, QStringLiteral("HentOppdraget"));
            return;
        }
        const QString sql = QStringLiteral("update Oppdrag set Fakturert = 0, FakturertAv = 0, FakturertDato = null "
                                           "where ID = ? and ")
                            + avstemmesBetingelse(QStringLiteral("Oppdrag"));
        int tilbake = 0;
        if (const DbError e = a.db().exec(sql, {OppdragID}, &tilbake)) {
            ReportSqlError(e, sql, kOppdrag, QStringLiteral("HentOppdraget"));
            return;
        }
        if (tilbake == 0)
            return;
        changeNotice().notify(ChangedTable::Oppdrag, {OppdragID});
        chkFakturert->setChecked(false);  // its click empties date and invoicer
        Label8->clear();
        Label9->clear();
        merkUendret(chkFakturert);
        merkUendret(LblFakturertAv);
        merkUendret(Label8);
        MarkStored(chkFakturert, 0);
        MarkStored(LblFakturertAv, 0);
        MarkStored(Label8, QVariant());
        break;
    }
    case FakturaStatus::Svar::Fakturanummer: {
        if (ExecuteSql(QStringLiteral("update Oppdrag set AxaptaFakNr = ?, AxaptaFakDato = ? where ID = ?"),
                       {LeftChars(s.fakturaNr, 20), s.fakturaDato, OppdragID}, kOppdrag, QStringLiteral("HentOppdraget"))
            != 0)
            return;
        changeNotice().notify(ChangedTable::Oppdrag, {OppdragID});
        settEtikett(Label13, s.fakturaNr, false);
        settEtikett(Label15, s.fakturaDato.toString(QStringLiteral("dd.MM.yyyy")), false);
        MarkStored(Label13, LeftChars(s.fakturaNr, 20));
        MarkStored(Label15, s.fakturaDato);
        Frame1->setEnabled(false);
        Frame2->setEnabled(false);
        Frame3->setEnabled(false);
        Frame4->setEnabled(false);
        break;
    }
    case FakturaStatus::Svar::Ja:
    case FakturaStatus::Svar::Ukjent:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Rights

// The booking calendar is open with its new-order tab, that is, not for booking only.
static bool kalenderViserNyttOppdrag()
{
    QWidget* bok = app().windows.find(WindowNames::NyttOppdrag);
    const auto* faner = bok ? bok->findChild<QTabWidget*>(QStringLiteral("Tab1")) : nullptr;
    return faner && faner->isTabVisible(1);
}

void frmOppdrag::SetOpp()
{
    // A booking calendar with its new-order tab waits while the order is open; one for booking
    // only stays usable, and "Vis Kunde" is offered.
    const bool nyFane = kalenderViserNyttOppdrag();
    if (QWidget* bok = app().windows.find(WindowNames::NyttOppdrag)) {
        if (nyFane)
            greyBehind(bok, this);
        else
            Command1->setVisible(true);
    }
    const bool kanGodkjenne = hasRight(Right::KanGodkjenne);
    for (QGroupBox* g : {Frame1, Frame2, Frame3, Frame4})
        g->setEnabled(false);
    // An order whose ERP invoice is known stays closed whoever asks again.
    if (ErLåst || !Label13->text().isEmpty()) {
        Command1->setEnabled(!nyFane);
        return;
    }
    if (KanGodkjenneEllerFakturere) {
        Frame3->setEnabled(true);
        ChkGodkjenne->setEnabled(kanGodkjenne);
        chkFakturert->setEnabled(hasRight(Right::KanFakturere));
        if (!ChkGodkjenne->isChecked()) {
            chkFakturert->setEnabled(false);
            Frame1->setEnabled(true);
            Frame2->setEnabled(true);
            Frame4->setEnabled(true);
        }
        if (chkFakturert->isChecked())
            ChkGodkjenne->setEnabled(false);
    }
    if (ChkGodkjenne->isChecked() && !kanGodkjenne)
        Frame4->setEnabled(false);
    godkjenningsRamme();
    Command1->setEnabled(!nyFane);
    if (!chkFakturert->isChecked())
        settEtikett(Label8, QString(), false);
}

void frmOppdrag::godkjenningsRamme()
{
    // Approval and the invoiced mark are for an order reported done, unless the user is a
    // supervisor; an approved order stays closed to a user who may not approve.
    const bool låst = ErLåst || !Label13->text().isEmpty();
    Frame3->setEnabled(!låst && KanGodkjenneEllerFakturere && !(ChkGodkjenne->isChecked() && !hasRight(Right::KanGodkjenne))
                       && (Check3->isChecked() || hasRight(Right::Supervisor)));
}

QString frmOppdrag::merkeNektet(const QCheckBox* boks) const
{
    if (OppdragID == 0 || boks->isEnabled())
        return {};
    const bool fakturering = boks == chkFakturert;
    if (!hasRight(fakturering ? Right::KanFakturere : Right::KanGodkjenne))
        return missingRightText(fakturering ? Right::KanFakturere : Right::KanGodkjenne);
    if (!Label13->text().trimmed().isEmpty())
        return QStringLiteral("Oppdraget er fakturert i Axapta (faktura nr %1): merkene kan ikke endres.")
            .arg(Label13->text().trimmed());
    if (ErLåst)
        return QStringLiteral("Oppdraget er låst: merkene kan ikke endres.");
    if (!fakturering && chkFakturert->isChecked())
        return QStringLiteral("Oppdraget er fakturert: godkjenningen kan ikke tas bort.");
    if (!fakturering && !Check3->isChecked() && !hasRight(Right::Supervisor))
        return QStringLiteral("Arbeidet er ikke meldt fullført: oppdraget kan ikke godkjennes ennå.");
    if (fakturering && !ChkGodkjenne->isChecked())
        return QStringLiteral("Oppdraget er ikke godkjent: det kan ikke merkes fakturert før det er godkjent.");
    if (fakturering && !hasRight(Right::KanGodkjenne))
        return missingRightText(Right::KanGodkjenne);
    return {};
}

// ---------------------------------------------------------------------------------------------
// Closing

bool frmOppdrag::lagreOppdraget()
{
    if (ErLåst || OppdragID == 0)
        return true;
    AppState& a = app();
    Db& db = a.db();
    // A start emptied and the window closed before the field was left: the end goes with it here,
    // as it would have then.
    if (merketEndret(txtFields[3]) && tekst(3).trimmed().isEmpty() && !tekst(2).trimmed().isEmpty())
        txtFields_LostFocus(3);
    // One question covers the bound fields and the contact person: a contact is stored only when
    // the user lets the order be saved and may edit orders.
    const bool lagre = harUlagredeEndringer()
                       && msgBox(QStringLiteral("Data er endret på: ") + kOppdrag + QStringLiteral("\r\nØnsker du å lagre?"),
                                 MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
                              == MsgResult::Yes;
    const QString kontakt = Combo1->currentText().trimmed();
    // Whoever may edit the order may pick its contact: an approver without the right to change
    // services as well.
    const bool kanVelgeKontakt = hasRight(Right::KanEndreService) || KanGodkjenneEllerFakturere;
    // The bound fields first: a database that cannot be written is then told once, and nothing
    // more is tried.
    // Only a refusal by the order's state reloads the window: after a field the database would not
    // take, or a lost connection, the window keeps every edit as typed.
    const bool lagreKontakt = lagre && m_kontaktEndret && kanVelgeKontakt && !kontakt.isEmpty() && m_kundeId != 0;
    // A contact longer than the order's field is refused before anything is written, never cut:
    // what is saved is what the user sees, and the window keeps the edits.
    if (lagreKontakt)
        if (const QString forLang = overLongText(QStringLiteral("Person"), kontakt, kKontaktLengde); !forLang.isEmpty()) {
            msgBox(FieldRefusedText(QStringLiteral("Person"), forLang));
            return false;
        }
    if (lagre && !utførtGodtatt())
        return false;
    bool nektet = false;
    RecordGuard vakt = lagringsvakt();
    vakt.reason = [&nektet, grunn = vakt.reason, tekst = vakt.refusal] {
        nektet = true;
        return grunn ? grunn() : tekst;
    };
    if (lagre && !SaveFormRecordOrStay(this, OppdragID, kOppdrag, false, &vakt)) {
        if (nektet)
            visSomLagret();
        return false;
    }
    if (lagreKontakt) {
        if (DbError e = LagKontaktPerson(db, m_kundeId, kontakt))
            ReportSqlError(e, QStringLiteral("Person"), kOppdrag, QStringLiteral("Form_Unload"));
        // The contact is the order's own field: written only while the order is open to this window.
        const QString sql = QStringLiteral("update Oppdrag set Fatt = ? where ID = ? and ") + oppdragÅpenBetingelse(db, QStringLiteral("?"));
        int skrevet = 0;
        if (DbError e = db.exec(sql, {kontakt, OppdragID, OppdragID, property("godkjentTillatt").toBool() ? 1 : 0, 0},
                                &skrevet)) {
            ReportSqlError(e, sql, kOppdrag, QStringLiteral("Form_Unload"));
        } else if (skrevet == 0) {
            msgBox(oppdragLukketTekst(db, OppdragID));
            visSomLagret();
            return false;
        } else {
            changeNotice().notify(ChangedTable::Oppdrag, {OppdragID});
        }
    }
    const int recId = LblAxapta->text().trimmed().toInt();
    if (recId != 0 && m_kundeId != 0)
        if (DbError e = registrerFakturaSted(db, m_kundeId, recId, Text1[0]->text(), Combo1->currentText()))
            ReportSqlError(e, QStringLiteral("SisteFakturaSted"), kOppdrag, QStringLiteral("Form_Unload"));
    lagreKolonnebredder();
    return true;
}

bool frmOppdrag::utførtGodtatt()
{
    QString nektet;
    if (merketEndret(txtFields[4])) {
        // A text that is no date is named by the save itself, as every field's.
        const QString utført = tekst(4);
        if (!utført.trimmed().isEmpty() && !ReadRegionalDateTime(utført).isValid())
            return true;
        nektet = utførtNektetNå();
    } else if (merketEndret(txtFields[3]) && ReadRegionalDateTime(tekst(3)).isValid()) {
        // A start moved and saved before it was left holds the done date it leaves standing.
        nektet = utførtNektetVed(tekst(3));
    }
    if (!nektet.isEmpty())
        msgBox(nektet);
    return nektet.isEmpty();
}

RecordGuard frmOppdrag::lagringsvakt() const
{
    RecordGuard vakt = oppdragLagringsvakt(OppdragID, property("godkjentTillatt").toBool(),
                                           property("fakturertTillatt").toBool(), 0, chkFakturert->isChecked());
    // Who does the order and on which days is one choice, as the booking window moves it: a save
    // that keeps the user's days keeps the technician he saw with them, and the reverse.
    vakt.together = {{QStringLiteral("AvtaltTeknikerID"), QStringLiteral("Utføres"), QStringLiteral("UtføresTil")}};
    vakt.shownAs = [](const QString& kolonne, const QVariant& lagret) {
        if (kolonne.compare(QLatin1String("AvtaltTeknikerID"), Qt::CaseInsensitive) != 0)
            return QString();
        const QVariant navn = app().db().scalar(QStringLiteral("select Navn from Person where ID = ?"), {lagret});
        return navn.isValid() && !navn.isNull() ? navn.toString() : QString();
    };
    return vakt;
}

void frmOppdrag::visSomLagret()
{
    // The marks of the order's state are what the refusal was about: they come from the row.
    static const QStringList tilstand{QStringLiteral("Godkjent"),     QStringLiteral("GodkjentDato"),
                                      QStringLiteral("GodkjentAv"),   QStringLiteral("Fakturert"),
                                      QStringLiteral("FakturertDato"), QStringLiteral("FakturertAv"),
                                      QStringLiteral("AxaptaFakNr"),  QStringLiteral("AxaptaFakDato"),
                                      QStringLiteral("UtførtOK"),     QStringLiteral("Gjennstår"),
                                      QStringLiteral("Utført")};
    struct Endring {
        QPointer<QWidget> felt;
        QVariant verdi;
    };
    QList<Endring> endringer;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->property(kDataMember).toString() != kOppdrag || !merketEndret(w)
            || tilstand.contains(w->property(kDataField).toString(), Qt::CaseInsensitive))
            continue;
        if (auto* boks = qobject_cast<QCheckBox*>(w))
            endringer << Endring{w, boks->isChecked()};
        else
            endringer << Endring{w, ControlText(w)};
    }
    const bool kontaktEndret = m_kontaktEndret;
    const QString kontakt = Combo1->currentText();
    const int id = OppdragID;
    tømVindu();
    m_siSlettet = false;
    lastOppdraget(id);
    m_siSlettet = true;
    if (OppdragID == 0 || ErLåst)
        return;
    AppState& a = app();
    for (const Endring& e : std::as_const(endringer)) {
        if (!e.felt || !e.felt->isEnabled())
            continue;
        if (auto* etikett = qobject_cast<QLabel*>(e.felt.data())) {
            settEtikett(etikett, e.verdi.toString());
            continue;
        }
        a.FillingControls = true;
        if (auto* boks = qobject_cast<QCheckBox*>(e.felt.data()))
            boks->setChecked(e.verdi.toBool());
        else if (auto* linje = qobject_cast<QLineEdit*>(e.felt.data()))
            linje->setText(e.verdi.toString());
        else if (auto* tekst = qobject_cast<QPlainTextEdit*>(e.felt.data()))
            tekst->setPlainText(e.verdi.toString());
        a.FillingControls = false;
        e.felt->setProperty(kDataChanged, true);
    }
    if (kontaktEndret && Combo1->isEnabled()) {
        Combo1->setEditText(kontakt);
        m_kontaktEndret = true;
    }
}

void frmOppdrag::giTilbake()
{
    WindowRegistry& w = app().windows;
    const QString tag = property("Tag").toString();
    auto* kunde = qobject_cast<frmKunde*>(w.find(WindowNames::frmKunde));
    if (tag == QLatin1String("Kunde") && kunde) {
        kunde->oppdaterService();
        kunde->velgOppdragRad(OppdragID);
        kunde->setEnabled(true);
        kunde->show();
    } else if (tag == QLatin1String("Status")) {
        if (QWidget* s = w.find(WindowNames::frmStatusService)) {
            s->setEnabled(true);
            s->raise();
        }
    } else if (tag == QLatin1String("BookeBok")) {
        if (QWidget* b = w.find(WindowNames::NyttOppdrag))
            b->setEnabled(true);
    } else if (tag == QLatin1String("Fakturering")) {
        if (QWidget* f = w.find(WindowNames::frmFakturering))
            f->setEnabled(true);
    }
    if (kalenderViserNyttOppdrag())
        w.find(WindowNames::NyttOppdrag)->setEnabled(true);
    // The status overview keeps the main window disabled until it closes itself.
    if (kunde && tag != QLatin1String("Status"))
        kunde->setEnabled(true);
}

void frmOppdrag::closeEvent(QCloseEvent* event)
{
    if (m_lukket) {
        event->accept();
        return;
    }
    // An order whose edits could not be saved stays open with them.
    if (!ErLåst && OppdragID != 0 && !lagreOppdraget()) {
        event->ignore();
        return;
    }
    m_lukket = true;
    Timer1->stop();
    SaveFormLayout(this);
    if (ErLåst && OppdragID != 0)
        lagreKolonnebredder();
    giTilbake();
    event->accept();
}

// ---------------------------------------------------------------------------------------------

void registerOrderWindows(WindowRegistry& windows)
{
    windows.registerFactory(WindowNames::frmOppdrag, [](const QString& mode) -> QWidget* {
        return new frmOppdrag(mode);
    });
    windows.registerFactory(WindowNames::frmAxaptaCust, [](const QString& mode) -> QWidget* {
        auto* w = new frmAxaptaCust;
        w->setProperty("Tag", mode);
        w->setWindowModality(Qt::ApplicationModal);
        return w;
    });
}

}  // namespace vyra
