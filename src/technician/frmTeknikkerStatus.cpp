// The technician window's status boxes: starting the work, the flags, closing the order as done or
// with work remaining, and the follow-up order for the technician's alternative.

#include "core/db/Db.h"
#include "technician/frmTeknikker.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/WorkingDays.h"
#include "orders/OppdragStatus.h"
#include "technician/TeknikerData.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace vyra {

namespace {

const QString kStatusOppdrag = QStringLiteral("Oppdrag");

// A box set by code that is not to be written with the next save.
void settUendret(QCheckBox* boks, bool avkrysset)
{
    AppState& a = app();
    const bool før = a.FillingControls;
    a.FillingControls = true;
    boks->setChecked(avkrysset);
    boks->setProperty(kDataChanged, false);
    a.FillingControls = før;
}

}  // namespace

void frmTeknikker::merkStartet()
{
    // Typing in the site and customer tabs of a card that may not be edited starts nothing.
    if (Check[1]->isChecked() || !m_kanEndres)
        return;
    Check[1]->setChecked(true);
    Check1_Click();
}

void frmTeknikker::Check1_Click()
{
    AppState& a = app();
    if (a.FillingControls || !m_kanEndres || AktivtOppdragID == 0)
        return;
    Db& db = a.db();
    if (Check[1]->isChecked()) {
        // The first start stands: a second tick, or one from another workstation, keeps it.
        db.exec(QStringLiteral("update Oppdrag set Startet = coalesce(Startet, getdate()) where ID = ?"), {AktivtOppdragID});
    } else {
        db.exec(QStringLiteral("update Oppdrag set Startet = null where ID = ?"), {AktivtOppdragID});
    }
    // The label follows the row, so that closing the order does not stamp a second start over it.
    const QVariant startet = db.scalar(QStringLiteral("select Startet from Oppdrag where ID = ?"), {AktivtOppdragID});
    lblStartet->setText(startet.isNull() ? QString() : RegionalDateText(startet.toDateTime()));
    lblStartet->setProperty(kDataChanged, false);
    MarkStored(lblStartet, startet);
    changeNotice().notify(ChangedTable::Oppdrag, {AktivtOppdragID});
}

void frmTeknikker::FlagCheck_Click()
{
    if (app().FillingControls)
        return;
    merkStartet();
}

// The comment and the closing question that both closings ask for; a box refused is unticked, so
// that the next save does not close the order without its time.
bool frmTeknikker::kanLukkes(QCheckBox* boks, const QString& merking)
{
    if (Text2->toPlainText().trimmed().isEmpty()) {
        msgBox(QStringLiteral("Teknikers Kommentar MÅ være utfylt FØR Oppdraget kan Merkes med '") + merking + QStringLiteral("'"),
               MsgButtons::Ok, MsgIcon::Warning);
        settUendret(boks, false);
        return false;
    }
    if (msgBox(QStringLiteral("Er det sikkert du vil avslutte dette Oppdraget,\r\nOG at ALLE data er lagt inn?"),
               MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
        != MsgResult::Yes) {
        settUendret(boks, false);
        return false;
    }
    return true;
}

void frmTeknikker::Check3_Click()
{
    if (app().FillingControls || !Check[3]->isChecked() || !kanLukkes(Check[3], QStringLiteral("Arbeid Utført")))
        return;
    lukkOppdrag(false);
}

void frmTeknikker::Check2_Click()
{
    if (app().FillingControls || !Check[2]->isChecked() || !kanLukkes(Check[2], QStringLiteral("Arbeid Gjenstår")))
        return;
    const std::optional<int> alternativ = alternativTil(app().db(), Label2[1]->text().toInt());
    if (!alternativ || *alternativ == 0) {
        msgBox(QStringLiteral("Kan ikke lage Nytt Oppdrag da Tekniker ikke har Alternativ!"));
    } else if (msgBox(QStringLiteral("Skal det lages nytt Oppdrag?"), MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes)
               == MsgResult::Yes) {
        LagNyttOppdrag(*alternativ);
    }
    lukkOppdrag(true);
}

void frmTeknikker::lukkOppdrag(bool gjenstår)
{
    AppState& a = app();
    if (gjenstår) {
        a.FillingControls = true;
        Check[3]->setChecked(true);
        a.FillingControls = false;
    }
    const QString nå = RegionalDateText(a.clock->now());
    if (lblStartet->text().isEmpty()) {
        lblStartet->setText(nå);
        lblStartet->setProperty(kDataChanged, true);
    }
    lblutført->setText(nå);
    lblutført->setProperty(kDataChanged, true);
    txtFields[0]->setProperty(kDataChanged, false);
    txtFields[6]->setProperty(kDataChanged, false);
    // An order whose close could not be saved stays open on the card with what was typed.
    const RecordGuard vakt = oppdragLagringsvakt(AktivtOppdragID, false, false);
    if (!SaveFormRecordOrStay(this, AktivtOppdragID, kStatusOppdrag, false, &vakt))
        return;
    a.db().exec(QStringLiteral("update Oppdrag set UtførtOK = 1 where ID = ?"), {AktivtOppdragID});
    HentÅpneServicer(QString());
}

void frmTeknikker::LagNyttOppdrag(int Nyid)
{
    AppState& a = app();
    Oppfølger o;
    o.orgOppdrag = AktivtOppdragID;
    o.teknikerId = Nyid;
    o.anleggsId = lblAnleggsid->text().toInt();
    o.opprettetAv = a.login.AktivBrukerNavn;
    o.merknad = tekst(7);
    o.kommentar = Text2->toPlainText();
    o.oppdragsType = tekst(6);
    o.beskrivelse = tekst(0);
    o.axaptaKunde = lblAxaptaKunde->text().toInt();
    o.kundeTarKontakt = Check[4]->isChecked();
    o.taKontaktMedKunde = Check[5]->isChecked();
    o.garanti = Check[8]->isChecked();
    o.prosjekt = Check[9]->isChecked();
    o.prosjektNummer = tekst(35);
    o.salgsOrdre = tekst(37);
    o.saksbehandler = tekst(36);
    QDateTime dag;
    NextWorkingDay(dag);
    if (lagOppfølger(a.db(), o, dag) == OppfølgerResultat::Finnes)
        msgBox(QStringLiteral("Det er allerede generert et Nytt Oppdrag på dette Oppdraget!"));
}

}  // namespace vyra
