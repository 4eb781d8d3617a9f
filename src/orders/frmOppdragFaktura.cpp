// The work-order window's invoice receiver, its history, the sales person, the typed ERP invoice
// number and the rule of the planned dates.

#include "core/db/Db.h"
#include "orders/frmOppdrag.h"
#include "orders/SelgerListe.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/SqlRoutines.h"
#include "core/WindowRegistry.h"
#include "orders/OppdragData.h"
#include "orders/frmAxaptaCust.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QCheckBox>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>

namespace vyra {

namespace {

// Carries an invoice receiver from the ERP database into the window's fields. A searched receiver
// puts its recid in LblAxapta, from which the customer is read; one picked in the history fills
// the fields first and sets the recid afterwards. The seller box drives a grid that a timer hides
// again. Dates are checked as a field is left: huskDato keeps the text and changed mark from
// entry, and settTilbake brings both back when the rule refuses. FillingControls quiets handlers
// while code writes, and m_datoNektes does so while a refusal is shown.
struct ErpKunde {
    QString konto, navn, adresse, postnr;
};

// False covers both no row and a query that failed, and *k is then left untouched. Values are
// taken by their position in the select: value(5) is zipcode, and value(4), phone, is skipped, so
// a column put in the middle would shift them.
bool lesErpKunde(int recId, ErpKunde* k)
{
    QSqlQuery q = app().ErpConnection->query(
        QStringLiteral("select recid, accountnum, name, address, phone, zipcode from custtable where recid = ?"), {recId});
    if (!q.next())
        return false;
    *k = {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(5).toString().trimmed()};
    return true;
}

}  // namespace

void frmOppdrag::visFakturaMottaker(int recId)
{
    ErpKunde k;
    // The fields are written after the read has succeeded, so an unknown recid leaves the former
    // receiver on the screen.
    if (!lesErpKunde(recId, &k)) {
        msgBox(QStringLiteral("Fant ikke Axapta Kunde nr: ") + LblAxapta->text());
        return;
    }
    Text3->setText(k.konto);
    Text1[0]->setText(k.navn);
    Text1[1]->setText(k.adresse);
    Text1[2]->setText(k.postnr);
}

void frmOppdrag::LblAxapta_Change()
{
    if (!app().erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    // Empty or non-numeric text gives 0, which counts as no receiver: the fields stay as they are
    // and no message comes.
    const int recId = LblAxapta->text().trimmed().toInt();
    if (recId == 0)
        return;
    visFakturaMottaker(recId);
}

void frmOppdrag::Text4_Enter()
{
    if (!app().erpOnline()) {
        msgBox(QStringLiteral("Kan ikke søke!\r\nAxapta Off-Line!"));
        return;
    }
    if (Text4->text().trimmed().isEmpty())
        return;
    auto* picker = qobject_cast<frmAxaptaCust*>(app().windows.open(WindowNames::frmAxaptaCust, QStringLiteral("Oppdrag")));
    if (!picker)
        return;
    picker->Text1->setText(Text4->text());
    picker->HentDe();
    picker->setProperty("Tag", QStringLiteral("Oppdrag"));
    // Runs when the picker reports a choice, not during this call. The contacts come with the
    // choice itself, so no further read is needed to fill the box.
    picker->onValgt = [this](const AxaptaKundeValg& v) {
        settEtikett(LblAxapta, QString::number(v.recId));
        AppState& a = app();
        a.FillingControls = true;
        Combo1->clear();
        for (const ErpKontakt& k : v.kontakter)
            Combo1->addItem(k.navn, k.recId);
        a.FillingControls = false;
        // The first contact is selected after the filling flag is dropped, and the contact is
        // marked as changed. With no contacts the text is emptied, so the former receiver's
        // contact does not remain.
        if (Combo1->count() > 0) {
            Combo1->setCurrentIndex(0);
            m_kontaktEndret = true;
        } else {
            Combo1->setEditText(QString());
        }
    };
}

void frmOppdrag::List1_Click()
{
    if (!app().erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    AppState& a = app();
    // The contacts shown belong to the former receiver, and a history row brings none of its own,
    // so the box is emptied under the flag.
    a.FillingControls = true;
    Combo1->clear();
    Combo1->setEditText(QString());
    a.FillingControls = false;
    QListWidgetItem* item = List1->currentItem();
    if (!item)
        return;
    // The history row gives a reference to the customer; name and address are read from the ERP as
    // they are now.
    const QVariant axaptaId = a.db().scalar(QStringLiteral("select AxaptaID from SisteFakturaSted where ID = ?"),
                                            {item->data(Qt::UserRole).toInt()});
    ErpKunde k;
    if (!axaptaId.isValid() || !lesErpKunde(axaptaId.toInt(), &k))
        return;
    Text3->setText(k.konto);
    Text1[0]->setText(k.navn);
    Text1[1]->setText(k.adresse);
    Text1[2]->setText(k.postnr);
    // The fields are filled already: only the RecID changes.
    LblAxapta->setText(QString::number(axaptaId.toInt()));
    // setText on a label does not touch this property, so the changed mark is set by hand.
    LblAxapta->setProperty(kDataChanged, true);
}

void frmOppdrag::List1_Delete()
{
    QListWidgetItem* item = List1->currentItem();
    // A list can have a current item with nothing selected, so both are tested before the right is
    // asked for.
    if (!item || !item->isSelected() || !requireRight(Right::KanFakturere))
        return;
    if (msgBox(QStringLiteral("Er det sikkert du vil slette denne i 'Sist Fakturerte'"), MsgButtons::YesNo,
               MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes)
        return;
    ExecuteSql(QStringLiteral("delete from SisteFakturaSted where ID = ?"), {item->data(Qt::UserRole).toInt()},
               QStringLiteral("frmOppdrag"), QStringLiteral("List1_KeyUp"));
    AppState& a = app();
    a.FillingControls = true;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete List1->takeItem(List1->row(item));
    a.FillingControls = false;
}

void frmOppdrag::Selger_Change()
{
    if (!app().erpOnline()) {
        msgBox(QStringLiteral("Axapta base er Off-Line!"));
        return;
    }
    if (FyllSelgerListe(SelgerGrid, Selger->text().trimmed()) == 0)
        return;
    SelgerGrid->raise();
    SelgerGrid->setVisible(true);
    // Starting a running timer begins its interval anew, so continued typing keeps the grid up.
    Timer1->start();
}

// Gets key releases from eventFilter, which swallows the presses of Enter, Up and Down. Enter
// picks from a visible grid with rows and otherwise does nothing; other keys may move the grid's
// row.
void frmOppdrag::Selger_KeyUp(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (SelgerGrid->rowCount() > 0 && SelgerGrid->isVisible())
            velgSelger();
        return;
    }
    FlyttISelgerListe(SelgerGrid, key);
}

void frmOppdrag::SelgerGrid_DblClick()
{
    velgSelger();
    Timer1->stop();
}

// Cells 1, 2 and 0 go to the three labels in that order, and a cell without an item gives empty
// text. With no current row, both labels and grid stay as they were.
void frmOppdrag::velgSelger()
{
    const int row = SelgerGrid->currentRow();
    if (row < 0)
        return;
    auto celle = [&](int c) { return SelgerGrid->item(row, c) ? SelgerGrid->item(row, c)->text() : QString(); };
    settEtikett(LblSelger, celle(1));
    settEtikett(lblSelgerNavn, celle(2));
    settEtikett(lblSalgsAnsvarlig, celle(0));
    SelgerGrid->setVisible(false);
}

// eventFilter also starts this timer when Selger loses focus. The delay, instead of hiding the
// grid at once, leaves time for a double-click in it.
void frmOppdrag::Timer1_Timer()
{
    SelgerGrid->setVisible(false);
    Timer1->stop();
}

void frmOppdrag::Label13_DblClick()
{
    if (!requireRight(Right::Supervisor))
        return;
    if (!chkFakturert->isChecked()) {
        msgBox(QStringLiteral("Oppdraget MÅ være både Godkjent og krysset av for Fakturert!"));
        return;
    }
    const QString svar = inputBox(QStringLiteral("Axapta Faktura Nr:"), QStringLiteral("Axapta Faktura"), Label13->text())
                             .trimmed();
    if (svar.isEmpty())
        return;
    // The column holds 20 characters; what is stored is what is shown.
    const QString nr = LeftChars(QString(svar).replace(QLatin1Char('|'), QLatin1Char('-')), 20);
    AppState& a = app();
    // Written at once, apart from the form's own save. A result other than 0 leaves the labels as
    // they were.
    if (ExecuteSql(QStringLiteral("update Oppdrag set AxaptaFakNr = ?, AxaptaFakDato = getdate() where ID = ?"),
                   {nr, OppdragID}, QStringLiteral("frmOppdrag"), QStringLiteral("Label13_DblClick"))
        != 0)
        return;
    changeNotice().notify(ChangedTable::Oppdrag, {OppdragID});
    settEtikett(Label13, nr, false);
    MarkStored(Label13, nr);
    settEtikett(Label15, a.clock->now().toString(QStringLiteral("dd.MM.yyyy hh:mm")), false);
}

void frmOppdrag::txtFields_LostFocus(int index)
{
    // The refusal box takes the focus, so leaving the field can be reported again while it is
    // open; the flag prevents a second box.
    if (app().FillingControls || m_datoNektes)
        return;
    if (index == 4) {
        utførtForlatt();
        return;
    }
    QWidget* felt = txtFields[index];
    // Index 3 is the start and 2 the end. The rule gets both texts, which one was left and what it
    // held on entry, and gives back the pair, in which the other date may have followed.
    const PlanlagteDatoer d = planlagteDatoer(tekst(3), tekst(2), index == 3, felt->property("datoFør").toString());
    AppState& a = app();
    if (d.ugyldig || d.forLang) {
        datoNektet(d.ugyldig ? QStringLiteral("Ikke gyldig dato!") : forLangJobbTekst());
        settTilbake(index);
        return;
    }
    // The start moved, typed or following the end, sets the first day the done date may take: the
    // done date stays within it, or the field left takes back what it held.
    const QString startFør = index == 3 ? felt->property("datoFør").toString() : tekst(3);
    // Days are compared, not times: a start moved from 08:00 to 10:00 on the same day does not ask
    // the done date's rule, one moved to the next day does.
    const QDateTime nyStart = ReadRegionalDateTime(d.fra);
    if (nyStart.isValid() && nyStart.date() != ReadRegionalDateTime(startFør).date())
        if (const QString nektet = utførtNektetVed(d.fra); !nektet.isEmpty()) {
            datoNektet(nektet);
            settTilbake(index);
            return;
        }
    // The field that followed the other one is set quietly; the one that was left is set as typed.
    const int annen = index == 3 ? 2 : 3;
    const QString nyAnnen = index == 3 ? d.til : d.fra;
    // Equal texts are not written again, so merely passing through a field changes nothing.
    if (nyAnnen != tekst(annen)) {
        a.FillingControls = true;
        settTekst(annen, nyAnnen);
        a.FillingControls = false;
    }
    const QString nyForlatt = index == 3 ? d.fra : d.til;
    if (nyForlatt != tekst(index))
        settTekst(index, nyForlatt);
    // Both accepted dates become the new values to fall back on at a later refusal.
    huskDato(3);
    huskDato(2);
}

QString frmOppdrag::utførtNektetNå() const
{
    return utførtNektet(tekst(4), tekst(3), Check3->isChecked(), app().clock->today());
}

// Tests the done date against a start that is not in its field yet. An empty or unreadable done
// date refuses nothing.
QString frmOppdrag::utførtNektetVed(const QString& start) const
{
    if (!ReadRegionalDateTime(tekst(4)).isValid())
        return {};
    return utførtNektet(tekst(4), start, Check3->isChecked(), app().clock->today());
}

void frmOppdrag::datoNektet(const QString& tekst)
{
    const QScopedValueRollback<bool> står(m_datoNektes, true);
    msgBox(tekst);
}

void frmOppdrag::utførtForlatt()
{
    // A typed done date follows the picker's rule, and a done order keeps its date: what the field
    // held when the user entered it comes back.
    const QString nektet = utførtNektetNå();
    if (nektet.isEmpty()) {
        huskDato(4);
        return;
    }
    datoNektet(nektet);
    settTilbake(4);
}

void frmOppdrag::settTilbake(int index)
{
    QWidget* felt = txtFields[index];
    // Read before the text is set and written back after it. A field unchanged on entry, then
    // typed in and refused, is thus unchanged again.
    const bool endret = felt->property("datoEndret").toBool();
    settTekst(index, felt->property("datoFør").toString());
    felt->setProperty(kDataChanged, endret);
}

void frmOppdrag::huskDato(int index)
{
    // Text and mark are kept as a pair for settTilbake. eventFilter calls this on entry, but not
    // when the focus returns with the window or from a popup.
    txtFields[index]->setProperty("datoFør", tekst(index));
    txtFields[index]->setProperty("datoEndret", txtFields[index]->property(kDataChanged));
}

}  // namespace vyra
