#pragma once
// The work-order window: one order with its site's customer, technician, contract options, status
// marks, invoice receiver, sales person and material lines, editable within the user's rights.
// Its opener names itself in the property "Tag" ("Kunde", "BookeBok", "Status", "Fakturering"),
// calls HentOppdraget and, except the main window, SetOpp; closing saves the order and gives
// control back to the opener. Other windows reach it through the window registry; a lower one
// hands it its order as an OrderWindowHandOver.
//
// The window's code is split by area: frmOppdrag.cpp (loading, rights, closing), frmOppdragBygg.cpp
// (building), frmOppdragLister.cpp (pick lists and keys), frmOppdragStatus.cpp (the life-cycle
// marks), frmOppdragFaktura.cpp (invoice receiver, sales person, dates) and frmOppdragMateriell.cpp
// (the material lines).

#include "core/HandOvers.h"
#include "core/WindowLoad.h"

#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;

namespace vyra {

class WindowRegistry;
struct RecordGuard;

class frmOppdrag : public QWidget, public WindowLoad, public OrderWindowHandOver, public MaterialLineReceiver {
    Q_OBJECT
public:
    explicit frmOppdrag(const QString& tag = {}, QWidget* parent = nullptr);
    ~frmOppdrag() override;

    int OppdragID = 0;
    bool KanGodkjenneEllerFakturere = false;
    bool ErLåst = false;

    // Controls by their established names; arrays by index (absent indexes stay null).
    QTabWidget* Tab1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QPushButton* CmdSkrivArbeid = nullptr;
    QPushButton* Command1 = nullptr;  // "Vis Kunde"
    QPushButton* Command2 = nullptr;  // "Kostnader"
    QLabel* Label1[4] = {};
    QLabel* Label2[3] = {};
    QLabel* Label3[12] = {};
    QLabel* Label5[6] = {};
    QLabel* lblLabels[16] = {};
    QLineEdit* Text1[5] = {};
    QWidget* txtFields[10] = {};  // 0, 7 multi-line (QPlainTextEdit); the others QLineEdit
    QPlainTextEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QPushButton* VelgTyper = nullptr;
    QPushButton* VelgBeskrivelser = nullptr;
    QPushButton* VisPListe1 = nullptr;
    QListWidget* TypeList = nullptr;
    QListWidget* BeskrList = nullptr;
    QListWidget* PersonList = nullptr;
    QLineEdit* Selger = nullptr;
    QLabel* LblSelger = nullptr;
    QLabel* lblSelgerNavn = nullptr;
    QLabel* lblSalgsAnsvarlig = nullptr;
    QTableWidget* SelgerGrid = nullptr;
    QTimer* Timer1 = nullptr;
    QToolButton* DTPicker1 = nullptr;
    QCalendarWidget* kalender = nullptr;  // the picker's drop-down, once it has dropped down
    QCalendarWidget* kalenderen();
    QCheckBox* Check2 = nullptr;  // "Arbeid Gjenstår"
    QCheckBox* Check3 = nullptr;  // "Arbeid Fullført"
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check5 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check7 = nullptr;
    QCheckBox* Check8 = nullptr;
    QCheckBox* Check9 = nullptr;
    QLabel* lblUtførtOK = nullptr;
    QLabel* lblUtført = nullptr;
    QLabel* lblAnleggsID = nullptr;
    QLabel* lblSlettet = nullptr;
    QLabel* lblKundeid = nullptr;
    QLabel* LblAxapta = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Combo1 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* lblFatt = nullptr;
    QLabel* Label12 = nullptr;
    QTableWidget* Mgrid = nullptr;
    QLabel* lblSum[2] = {};
    QCheckBox* ChkGodkjenne = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lblGodkjentAv = nullptr;
    QCheckBox* chkFakturert = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;  // Label9(1): the invoicer's name
    QLabel* LblFakturertAv = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;

public slots:
    void HentOppdraget(int ID) override;
    void SetOpp();
    void LagNyttOppdrag();
    // The costs window appends the line it has just created; the sum follows.
    void LeggTilMateriellRad(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                             const QString& serienummer, const QString& antall, double pris, bool faktureres) override;

    // Handlers that tests and the area files reach.
    void Check2_Click();
    void Check3_Click();
    void ChkGodkjenne_Click();
    void chkFakturert_Click();
    void DTPicker1_DropDown();
    void DTPicker1_CloseUp(const QDate& date);
    void Command2_Click();
    void CmdSkrivArbeid_Click();
    void Command1_Click();
    void LblAxapta_Change();
    void Text4_Enter();
    void List1_Click();
    void List1_Delete();
    void Selger_Change();
    void Selger_KeyUp(int key);
    void SelgerGrid_DblClick();
    void Timer1_Timer();
    void Label13_DblClick();
    void txtFields_LostFocus(int index);
    void Mgrid_DblClick(int row, int col);
    void Mgrid_Delete();
    void VelgTyper_Click();
    void VelgBeskrivelser_Click();
    void VisPListe_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void byggVindu();
    void byggOppdragFrame(QWidget* side);
    void byggFakturaside(QWidget* side);
    void byggGodkjenning();
    // Widens the window, as far as the screen has room, until the lines' columns show whole.
    void gjørPlassForLinjene();
    bool Form_Load() override;
    // False when the shown order's edits could not be saved (the user has been told).
    bool nullstillVindu();
    // Empties what a load fills and opens the frames again, for the next load.
    void tømVindu();
    void lastOppdraget(int ID);
    bool harUlagredeEndringer() const;
    // Another window wrote orders or lines: the shown order follows.
    void endringMeldt(const QString& tabell, const QList<int>& ider);
    bool lagreOppdraget();
    // What every save of the order's fields from this window carries.
    RecordGuard lagringsvakt() const;
    // After a refused save: the order shown as it now stands, with the edits the window may still
    // save kept on it.
    void visSomLagret();
    void giTilbake();

    // Label captions set by code: marks the label changed when the value is to be saved, and runs
    // the caption's change behaviour as loading a label does.
    void settEtikett(QLabel* label, const QString& text, bool merk = true);
    void etikettEndret(QLabel* label);
    void Label2_Change();
    void navnTil(QLabel* idLabel, QLabel* navnLabel);
    bool merketEndret(QWidget* w) const;
    void merkUendret(QWidget* w);
    void settKryss(QCheckBox* box, bool ticked, bool merkUendret);
    // Opens or closes the frame "Godkjenning / Fakturering" by the rights and the boxes as shown.
    void godkjenningsRamme();
    // Why the approval or the invoiced mark is closed to the user, as he is told; empty when it is
    // open or no reason is known.
    QString merkeNektet(const QCheckBox* boks) const;
    QString tekst(int txtIndex) const;
    void settTekst(int txtIndex, const QString& text);
    // What a planned or done date field holds as the user enters it, shown again when he leaves it
    // with a text the field refuses.
    void huskDato(int txtIndex);
    // Shows again what huskDato kept, with the changed mark it had then.
    void settTilbake(int txtIndex);
    // Leaving the done date: refused as utførtNektetNå says, with what it held before shown again.
    void utførtForlatt();
    QString utførtNektetNå() const;
    // Why a done date the order has (a date) is refused under the planned start `start`; empty
    // when it holds, or when the order has no done date to hold.
    QString utførtNektetVed(const QString& start) const;
    // Before a save: false when the changed done date, or the done date under a moved start, is
    // refused (the user has been told).
    bool utførtGodtatt();
    // A date field's refusal, said once: the box takes the focus from the field the user moved to,
    // and that focus-out is no move of his.
    void datoNektet(const QString& tekst);
    void settOppAktivering();
    void visFakturaMottaker(int recId);
    void velgSelger();

    void fyllMateriell();
    void oppdaterSum();
    void lagreKolonnebredder();
    void hentKunde();
    void hentHistorikk();
    void hentKontakter();
    void avstemFaktura();
    void låsOppdrag();
    void TypeList_DblClick();
    void BeskrList_DblClick();
    void PersonList_DblClick();
    void listeTast(QListWidget* list, int key);

    int m_alternativ = 0;
    int m_kundeId = 0;
    bool m_lukket = false;
    bool m_kontaktEndret = false;
    bool m_datoNektes = false;  // a date field's refusal stands
    // Whether loading a deleted order says so: not after a refused save has said it already.
    bool m_siSlettet = true;
    int m_personListeTag = 0;
    // How much wider than drawn the window was made for the lines' columns.
    int m_linjeTillegg = 0;
};

// Registers "frmOppdrag" and "frmAxaptaCust" in the window registry.
void registerOrderWindows(WindowRegistry& windows);

}  // namespace vyra
