// The technician window's status boxes: starting the work, the flags, closing the order as done or
// with work remaining, and the follow-up order for the technician's alternative.

#include "core/db/Db.h"
#include "technician/frmTeknikker.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/ChangeNotice.h"
#include "core/SqlRoutines.h"
#include "core/WorkingDays.h"
#include "customers/ServiceMateriell.h"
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
    // Typing in the site and customer tabs of a card that may not be edited starts nothing, nor
    // does typing on after the start was refused: the user has been told once.
    if (Check[1]->isChecked() || !m_kanEndres || m_startNektet)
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
    // The start is the order's own field: written only while the order is open and still given to
    // the technician. The first start stands: a second tick, or one from another workstation, keeps it.
    const QString sql = (Check[1]->isChecked()
                             ? QStringLiteral("update Oppdrag set Startet = coalesce(Startet, getdate()) where ID = ? and ")
                             : QStringLiteral("update Oppdrag set Startet = null where ID = ? and "))
                        + oppdragÅpenBetingelse(db, QStringLiteral("?"), true);
    int skrevet = 0;
    const DbError feil = db.exec(sql, {AktivtOppdragID, AktivtOppdragID, 0, 0, TeknikerID}, &skrevet);
    // The box and the label follow the row, so that closing the order does not stamp a second
    // start over it; a row that cannot be read leaves them as last stored.
    DbRows rad = db.query(QStringLiteral("select Startet from Oppdrag where ID = ?"), {AktivtOppdragID});
    const bool lest = !rad.failed() && rad.next();
    const bool borte = !rad.failed() && !lest;
    const QVariant startet = lest ? rad.value(0) : QVariant();
    rad.finish();
    // Told once: typing on does not ask again.
    if (feil || skrevet == 0)
        m_startNektet = true;
    if (feil)
        ReportSqlError(feil, sql, QStringLiteral("frmTeknikker"), QStringLiteral("Check1_Click"));
    else if (skrevet == 0 && borte)
        msgBox(RecordDeletedText(kStatusOppdrag), MsgButtons::Ok, MsgIcon::Warning);
    else if (skrevet == 0)
        msgBox(oppdragLukketTekst(db, AktivtOppdragID, TeknikerID));
    if (!lest) {
        settUendret(Check[1], !lblStartet->text().isEmpty());
        return;
    }
    settUendret(Check[1], !startet.isNull());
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
    DbError lesefeil;
    const std::optional<int> alternativ = alternativTil(app().db(), Label2[1]->text().toInt(), &lesefeil);
    // An alternative that could not be read is no "none": the user hears why, and the order is
    // not closed.
    if (lesefeil) {
        msgBox(lesefeil.text, MsgButtons::Ok, MsgIcon::Critical);
        settUendret(Check[2], false);
        return;
    }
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
    // The close is one of the saved fields, so the order's state at the save decides it with the
    // rest. An order whose close was refused stays open on the card with what was typed, and
    // leaves the list when it is no longer the technician's; a close not written keeps the card
    // as it is, the close with it, for the next save.
    Check[3]->setProperty(kDataChanged, true);
    switch (lagreKortet(AktivtOppdragID, false)) {
    case Lagring::Lagret:
        break;
    case Lagring::Nektet:
        visSomLagret();
        // The list follows the order's state: one no longer his leaves it, the card keeping it.
        oppdragEndret();
        return;
    case Lagring::Feilet:
        return;
    }
    // An order deleted meanwhile took nothing: its card no longer takes edits either.
    if (!kanSkrive(AktivtOppdragID))
        visSomLagret();
    HentÅpneServicer(QString());
}

void frmTeknikker::visSomLagret()
{
    Db& db = app().db();
    DbRows rad = db.query(QStringLiteral("select UtførtOK, Gjennstår, Utført, Startet from Oppdrag where ID = ?"),
                          {AktivtOppdragID});
    // A row that is gone holds none of the marks.
    const bool lest = !rad.failed() && rad.next();
    if (lest || !rad.failed()) {
        settUendret(Check[3], lest && rad.value(0).toInt() != 0);
        settUendret(Check[2], lest && rad.value(1).toInt() != 0);
        for (const auto& [etikett, verdi] : {std::pair{lblutført, lest ? rad.value(2) : QVariant()},
                                             std::pair{lblStartet, lest ? rad.value(3) : QVariant()}}) {
            etikett->setText(verdi.isNull() ? QString() : RegionalDateText(verdi.toDateTime()));
            etikett->setProperty(kDataChanged, false);
            MarkStored(etikett, verdi);
        }
        settUendret(Check[1], lest && !rad.value(3).isNull());
    }
    rad.finish();
    settKortAktivt(kanSkrive(AktivtOppdragID));
}

void frmTeknikker::LagNyttOppdrag(int Nyid)
{
    AppState& a = app();
    Oppfølger o;
    o.orgOppdrag = AktivtOppdragID;
    o.teknikerId = Nyid;
    o.kortTekniker = TeknikerID;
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
