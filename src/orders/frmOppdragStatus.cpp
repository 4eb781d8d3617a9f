// The work-order window's life-cycle marks: remaining, done, approved, invoiced; the follow-up
// order, the done-date picker and the buttons beside them.

#include "core/db/Db.h"
#include "orders/frmOppdrag.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/SqlRoutines.h"
#include "core/WindowRegistry.h"
#include "customers/frmKunde.h"
#include "orders/OppdragData.h"
#include "orders/OppdragStatus.h"
#include "output/Arbeidsseddel.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace vyra {

namespace {

// Takes a work order through done, approved and invoiced: ticks write dates, users and marks into
// the window's fields and lock or free the controls of neighbouring steps. A tick whose conditions
// fail is taken back after a message. The tick handlers return at once while FillingControls is
// set, so code can set controls without starting them. The follow-up order relies on Check2_Click
// having found m_alternativ first. Leaving for the customer offers to save the edits before the
// window closes.
OppdragRettigheter rettigheter()
{
    return {hasRight(Right::KanGodkjenne), hasRight(Right::KanFakturere), hasRight(Right::Supervisor)};
}

QString idagTekst()
{
    // The time is set to midnight, so the hour of the click does not enter the value.
    return RegionalDateText(QDateTime(app().clock->today(), QTime(0, 0)));
}

}  // namespace

void frmOppdrag::Check2_Click()
{
    AppState& a = app();
    // Removing the tick does nothing here: the date and done mark it set are not taken back.
    if (a.FillingControls || !Check2->isChecked())
        return;
    OppdragStatus s;
    s.OppdragsType = tekst(6);
    s.OppdragBeskrivelse = tekst(0);
    s.TeknikerKommentar = Text2->toPlainText();
    if (s.OppdragsType.isEmpty() || s.OppdragBeskrivelse.isEmpty() || s.TeknikerKommentar.isEmpty()) {
        msgBox(hindringTekst(Overgang::GjenstarKontor, Hindring::Tekster), MsgButtons::Ok, MsgIcon::Warning);
        settKryss(Check2, false, true);
        return;
    }
    // PersonList_DblClick puts the technician's id in this label. An empty label gives 0 as the
    // id.
    DbRows q = a.db().query(QStringLiteral("select Alternativ from Person where ID = ?"), {Label2[1]->text().toInt()});
    if (!q.next()) {
        // A read that failed is no technician gone: the user hears why. The end of the rows and a
        // link lost while they came look alike.
        const DbError e = q.failed() ? q.error() : q.lastError().isValid() ? a.db().errorOf(q.lastError()) : DbError{};
        if (e)
            msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        else
            msgBox(QStringLiteral("Fant ikke Tekniker!"));
        settKryss(Check2, false, true);
        return;
    }
    // Kept in the member because LagNyttOppdrag takes it as the new order's technician. A NULL in
    // the column also becomes 0 and is refused below.
    m_alternativ = q.value(0).toInt();
    // Ends the read before the question is shown and before the follow-up order runs its own
    // statements.
    q.finish();
    if (m_alternativ == 0) {
        msgBox(QStringLiteral("Kan ikke lage Nytt Oppdrag da Tekniker ikke har Alternativ!"));
        settKryss(Check2, false, true);
        return;
    }
    // No skips just the new order: the present one is marked done with today's date either way.
    if (msgBox(QStringLiteral("Skal det lages nytt Oppdrag?"), MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes)
        LagNyttOppdrag();
    settTekst(4, idagTekst());
    settEtikett(lblUtførtOK, QStringLiteral("1"));
    settKryss(Check3, true, false);
    godkjenningsRamme();
}

// Needs m_alternativ from Check2_Click. The values are read from the window, not from the table,
// so edits not saved yet go into the new order. Labels that are empty or not numeric give 0.
void frmOppdrag::LagNyttOppdrag()
{
    OppfølgingsData d;
    d.orgOppdrag = OppdragID;
    d.opprettetAv = app().login.AktivBrukerNavn;
    d.anleggsId = lblAnleggsID->text().toInt();
    d.oppdragsType = tekst(6);
    d.teknikerId = m_alternativ;
    d.beskrivelse = oppfølgingsBeskrivelse(Text2->toPlainText(), tekst(0));
    d.merknad = tekst(7);
    d.axaptaKunde = LblAxapta->text().trimmed().toInt();
    d.prosjekt = Check9->isChecked();
    d.garanti = Check8->isChecked();
    d.serviceK = Check7->isChecked();
    d.faktura = Check6->isChecked();
    d.taKontakt = Check5->isChecked();
    d.kundeTarKontakt = Check4->isChecked();
    // Starts false, so the message comes only if lagOppfølging reports that a follow-up exists.
    bool finnes = false;
    lagOppfølging(d, &finnes);
    if (finnes)
        msgBox(QStringLiteral("Det er allerede generert et Oppdrag på dette Oppdraget!"));
}

void frmOppdrag::Check3_Click()
{
    if (app().FillingControls)
        return;
    if (Check3->isChecked()) {
        // The same three texts are required as for Check2. After a refusal the box is unticked and
        // godkjenningsRamme still runs, as it does when the user removes the tick.
        if (tekst(6).isEmpty() || tekst(0).isEmpty() || Text2->toPlainText().isEmpty()) {
            msgBox(hindringTekst(Overgang::UtfortKontor, Hindring::Tekster), MsgButtons::Ok, MsgIcon::Warning);
            settKryss(Check3, false, true);
        } else {
            settTekst(4, idagTekst());
            settEtikett(lblUtførtOK, QStringLiteral("1"));
        }
    }
    godkjenningsRamme();
}

void frmOppdrag::ChkGodkjenne_Click()
{
    AppState& a = app();
    if (a.FillingControls)
        return;
    if (ChkGodkjenne->isChecked()) {
        OppdragStatus s;
        // Approval marks the order done further down, so the test is made as if it were done
        // already. Customer and seller are taken from the window as it stands, saved or not.
        s.UtførtOK = true;
        s.AxaptaKunde = LblAxapta->text().trimmed().toInt();
        s.Selger = LblSelger->text();
        OppdragRettigheter r = rettigheter();
        r.KanGodkjenne = true;  // the box is only available with the right
        const Hindring h = hindringFor(Overgang::Godkjenn, s, r);
        if (h != Hindring::Ingen) {
            msgBox(hindringTekst(Overgang::Godkjenn, h));
            // Nothing else has been changed at this point, so removing the tick is all there is to
            // undo.
            settKryss(ChkGodkjenne, false, true);
            return;
        }
        settEtikett(Label6, a.clock->today().toString(QStringLiteral("dd.MM.yyyy")));
        Label7->setText(a.login.AktivBrukerNavn);
        settEtikett(lblGodkjentAv, QString::number(a.login.AktivBrukerID));
        // The three frames are closed while the order is approved; the branch below opens the same
        // three.
        Frame1->setEnabled(false);
        Frame2->setEnabled(false);
        Frame4->setEnabled(false);
        settKryss(Check3, true, false);
        // A done date already there is kept: 03.03 stays 03.03, while an empty field gets today,
        // written under the filling flag.
        if (tekst(4).isEmpty()) {
            a.FillingControls = true;
            settTekst(4, idagTekst());
            a.FillingControls = false;
        }
        settEtikett(lblUtførtOK, QStringLiteral("1"));
        // Approval opens the invoice box, but just for a user with the right to invoice.
        if (hasRight(Right::KanFakturere))
            chkFakturert->setEnabled(true);
    } else {
        // Withdrawing clears the approver and closes the invoice box. The done date and done mark
        // set by the approval remain.
        settEtikett(Label6, QString());
        Label7->clear();
        settEtikett(lblGodkjentAv, QStringLiteral("0"));
        Frame1->setEnabled(true);
        Frame2->setEnabled(true);
        Frame4->setEnabled(true);
        chkFakturert->setEnabled(false);
    }
}

void frmOppdrag::chkFakturert_Click()
{
    AppState& a = app();
    if (a.FillingControls)
        return;
    if (chkFakturert->isChecked()) {
        settEtikett(Label8, a.clock->today().toString(QStringLiteral("dd.MM.yyyy")));
        settEtikett(LblFakturertAv, QString::number(a.login.AktivBrukerID));
        // An invoiced order's approval is locked; the invoice tick must be removed before the
        // approval can be.
        ChkGodkjenne->setEnabled(false);
    } else {
        settEtikett(Label8, QString());
        settEtikett(LblFakturertAv, QStringLiteral("0"));
        // The approval box is given back to a user who may approve; for others it stays as it was.
        if (hasRight(Right::KanGodkjenne))
            ChkGodkjenne->setEnabled(true);
    }
}

void frmOppdrag::DTPicker1_DropDown()
{
    const QString fra = tekst(3);
    if (fra.isEmpty()) {
        msgBox(QStringLiteral("Feltet 'Utføres Fra' må først settes!"));
        return;
    }
    const QDateTime start = ReadRegionalDateTime(fra);
    if (!start.isValid()) {
        msgBox(QStringLiteral("Feltet 'Utføres Fra' har ikke riktig data verdi!"));
        return;
    }
    // The typed date follows the same rule (utførtNektet).
    const UtførtOmråde område = utførtOmråde(start, app().clock->today());
    QCalendarWidget* kalender = kalenderen();
    // The range is set before the selected date, because the calendar holds its selection within
    // the range in force.
    kalender->setDateRange(område.fra, område.til);
    // The start day is proposed if the range begins there, else the last day. A start of 05.03
    // with the range 05.03 to 10.03 opens on 05.03; with 07.03 to 10.03 it opens on 10.03.
    kalender->setSelectedDate(område.fra == start.date() ? område.fra : område.til);
    // Global coordinates place the calendar just under the picker, at its left edge.
    kalender->move(DTPicker1->mapToGlobal(QPoint(0, DTPicker1->height())));
    kalender->show();
    kalender->raise();
    // The keys go to the days: the arrows move, Return picks, Esc closes.
    kalender->setFocus(Qt::PopupFocusReason);
}

void frmOppdrag::DTPicker1_CloseUp(const QDate& date)
{
    // Done before the tests, so the field comes to the front even when no date was chosen.
    txtFields[4]->raise();
    if (app().FillingControls || !date.isValid())
        return;
    settTekst(4, RegionalDateText(QDateTime(date, QTime(0, 0))));
}

void frmOppdrag::Command2_Click()
{
    if (!app().erpOnline()) {
        msgBox(QStringLiteral("Axapta Off-Line!"));
        return;
    }
    QWidget* kost = app().windows.open(WindowNames::frmKostnader, QStringLiteral("Oppdrag"));
    if (!kost)
        return;
    kost->setProperty("Tag", QStringLiteral("Oppdrag"));
    // The window is known here as a plain QWidget; the hand-over interface is what lets it be told
    // which order to fetch.
    handOver<CostsWindowHandOver>(kost)->HentBilLagerNr(OppdragID);
    kost->raise();
}

void frmOppdrag::CmdSkrivArbeid_Click()
{
    SkrivArbeidsseddel(OppdragID);
}

void frmOppdrag::Command1_Click()
{
    QWidget* endret = nullptr;
    // The search covers nested children too and stops at the first changed field bound to Oppdrag:
    // whether there is one matters, not which.
    for (QWidget* w : findChildren<QWidget*>())
        if (w->property(kDataMember).toString() == QLatin1String("Oppdrag") && merketEndret(w)) {
            endret = w;
            break;
        }
    // An order whose edits could not be saved stays open with them.
    const RecordGuard vakt = lagringsvakt();
    // The order of the tests matters: no question without changes, and no save before a Yes and an
    // accepted done date. A refused date or failed save keeps the window open; No goes on and
    // leaves the edits unsaved.
    if (endret
        && msgBox(QStringLiteral("Det er gjort endringer!\r\nVil du Lagre?"), MsgButtons::YesNo, MsgIcon::Question)
               == MsgResult::Yes
        && (!utførtGodtatt() || !SaveFormRecordOrStay(this, OppdragID, QStringLiteral("Oppdrag"), false, &vakt)))
        return;
    if (m_kundeId == 0) {
        msgBox(QStringLiteral("Har ikke referanse til Kunde!"), MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    const int kundeId = m_kundeId;
    // The customer window is looked up, not opened. If it is not open, this window just closes.
    auto* kunde = qobject_cast<frmKunde*>(app().windows.find(WindowNames::frmKunde));
    if (kunde)
        kunde->HentKunde(kundeId);
    // After this call only locals and app() are used, so the rest does not depend on this window's
    // members.
    close();
    if (QWidget* bok = app().windows.find(WindowNames::NyttOppdrag))
        bok->close();
    if (kunde) {
        kunde->raise();
        kunde->setEnabled(true);
    }
}

}  // namespace vyra
