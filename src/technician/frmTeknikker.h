#pragma once
// The technician module's main window: the open work orders of the technician at the top, and
// below them the order card with its status boxes and material lines, the site's service history,
// the site, the customer and the customer's documents. The card is saved when another order is
// shown and when the window closes; closing it ends the program.
//
// The window's code is split by area: frmTeknikker.cpp (building, the list, the card, saving,
// acting as another technician, closing), frmTeknikkerFaner.cpp (the history, site, customer and
// documents tabs) and frmTeknikkerStatus.cpp (the status boxes and the follow-up order).

#include "core/HandOvers.h"
#include "core/WindowLoad.h"

#include <QList>
#include <QMainWindow>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;

namespace vyra {

class DocumentGrid;
class MateriellLinjer;
class OppdragsListe;
class WindowRegistry;

class frmTeknikker : public QMainWindow, public WindowLoad, public MaterialLineReceiver {
    Q_OBJECT
public:
    explicit frmTeknikker(QWidget* parent = nullptr);
    ~frmTeknikker() override;

    // The order in the card; 0 until one is shown.
    int AktivtOppdragID = 0;
    bool AnleggHentet = false;
    bool KundeHentet = false;
    bool HistorieHentet = false;
    QString Sortering;

    // The technician whose orders are listed: the user, or the one a supervisor acts as. The
    // login state keeps the supervisor, who is the one recorded in rows and documents.
    int TeknikerID = 0;
    QString TeknikerNavn;

    // Controls by their established names; arrays by index (absent indexes stay null).
    QTableView* SGrid = nullptr;  // over the open orders (OppdragsListe)
    QTabWidget* SSTab1 = nullptr;
    QMenu* mnuvelgteknikker = nullptr;
    QList<QAction*> mnuTek;
    QAction* mnuBookebok = nullptr;

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label1[4] = {};
    QLabel* Label2[3] = {};
    QLabel* Label3[3] = {};
    QLabel* Label5[6] = {};
    QLineEdit* Text1[4] = {};
    QLineEdit* Text3 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QWidget* txtFields[38] = {};  // 0, 7, 34 several lines (QPlainTextEdit); the others QLineEdit
    QCheckBox* Check[10] = {};    // Check[1] .. Check[9]
    QLabel* lblAvtaltTekniker = nullptr;
    QLabel* lblutførtav = nullptr;
    QLabel* lblStartet = nullptr;
    QLabel* lblAxaptaKunde = nullptr;
    QLabel* lblNummer = nullptr;
    QLabel* lblAnleggsid = nullptr;
    QLabel* lblutført = nullptr;
    QLabel* lblgodkjent = nullptr;
    QLabel* lblsignatur = nullptr;
    QLabel* lblKundeid = nullptr;
    QPushButton* CmdSkrivArbeid = nullptr;
    QPushButton* Command1 = nullptr;  // "Kostnader"
    QTableWidget* Mgrid = nullptr;

    QTableWidget* Hgrid = nullptr;

    QGroupBox* Frame8 = nullptr;
    QGroupBox* Frame9 = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* chkFields7 = nullptr;
    QCheckBox* Service[5] = {};
    QCheckBox* CÅrligSK = nullptr;
    QCheckBox* CFGKontroll = nullptr;
    QCheckBox* CSupportDag = nullptr;
    QCheckBox* CSupport24T = nullptr;
    QCheckBox* Check10 = nullptr;
    QLineEdit* SText1 = nullptr;
    QPlainTextEdit* SText0 = nullptr;
    QTableWidget* Overføring = nullptr;
    QTableWidget* ProdGrid = nullptr;
    QTableWidget* KortGrid = nullptr;
    QPushButton* Command4 = nullptr;  // "Hent Produkter "
    QPushButton* Command5 = nullptr;  // "Hent Adgangskort "

    QGroupBox* Frame7 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QGroupBox* Frame4 = nullptr;

    QTableWidget* DokGrid = nullptr;
    QPushButton* Command2 = nullptr;  // "Legg til Nytt Dokument"

    bool kortKanEndres() const { return m_kanEndres; }
    MateriellLinjer* materiell() const { return m_materiell; }

    // Refreshes the order list ("Change" turns the direction; see sorteringEtter). Not a slot:
    // moc does not read names beyond ASCII.
    void HentÅpneServicer(const QString& sortering);

public slots:
    // Saves the card and shows the order.
    void HentService(int id);
    // Writes the card's changed order fields to the order, asking first.
    bool Lagre(int id);
    void HentSServicene();
    void LagNyttOppdrag(int Nyid);
    // The costs window appends the line it has just created.
    void LeggTilMateriellRad(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                             const QString& serienummer, const QString& antall, double pris, bool faktureres) override;

    // Handlers that tests reach.
    void SGrid_RowColChange();
    void SGrid_HeaderClick(int x);
    void Hgrid_RowColChange();
    void mnuTek_Click(int index);
    void mnuBookebok_Click();
    void CmdSkrivArbeid_Click();
    void Command1_Click();
    void Command4_Click();
    void Command5_Click();
    void Combo1_Click();
    void SSTab1_Click(int tab);
    void txtFields_Change();
    void Check1_Click();
    void Check2_Click();
    void Check3_Click();
    void FlagCheck_Click();
    // Ticks "Arbeid Startet" as a click would.
    void merkStartet();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void byggVindu();
    void legUt();
    // On a screen narrower than the window was drawn for, the controls move within its width.
    void holdSkjermbredden();
    void endUnderSidene();
    // The site's delivered products and access cards get the rows that make them usable.
    void leggUtAnleggLister();
    // On a screen lower than the window, the order list gives up rows down to its least.
    void holdSkjermhøyden();
    int sidehøyde() const;
    void byggKort(QWidget* side);
    void byggAnlegg(QWidget* side);
    void byggKunde(QWidget* side);
    bool Form_Load() override;
    void fyllTeknikerMeny();
    void lesBredder();
    void lagreBredder();
    void oppdaterTittel();
    void settKortAktivt(bool aktivt);
    // Whether the order may still be written from this card: open, and given to its technician.
    bool kanSkrive(int id) const;
    // After a refused write: the card shows the order's closing marks as stored, and no longer
    // takes edits, so that it does not ask to save them again.
    void visSomLagret();
    // The card's one save, under the rule every write of the technician's follows. Nektet: refused
    // by the order's state or its delete (the user told why and shown what was typed), the card
    // then stays on its order with the text until another order is chosen. Feilet: not written
    // (the user told why), the card keeps its edits to be saved at the next try.
    enum class Lagring { Lagret, Nektet, Feilet };
    Lagring lagreKortet(int id, bool spør);
    // Whether any field of the card's order is changed since it was loaded or saved.
    bool kortEndret() const;
    // The texts typed on the card that are not saved, for the refusal to show.
    QString ikkeLagret() const;
    bool kanLukkes(QCheckBox* boks, const QString& merking);
    void lukkOppdrag(bool gjenstår);
    QString tekst(int index) const;

    // Fills the order list; the order `behold` stays the current row, its card untouched, while it
    // is listed (true), else the list is left without a current row.
    bool fyllOppdragsliste(int behold);
    // The card after the list was read again without its order: the first order listed is shown,
    // the card's edits saved or asked about first; with none listed the card is locked after that.
    // A card whose save was refused stays as it is, with what was typed.
    void følgListen(bool listet);
    // Orders were written in another window: the list refills, and the tabs follow whether it
    // has any order, as after "Velg Tekniker".
    void oppdragEndret();
    // The id of the order on the list's current row; 0 without one.
    int valgtOppdrag() const;
    int valgtAnlegg() const;

    QLabel* m_overføringTekst = nullptr;  // "Overføring:"
    QLabel* m_produktTekst = nullptr;     // "Leverte Produkter"
    QLabel* m_kortTekst = nullptr;        // "AdgangsKort"
    bool m_kanEndres = false;
    bool m_startNektet = false;  // "Arbeid Startet" was refused or failed since the card loaded
    bool m_lagringNektet = false;  // the card's save was refused: it keeps its order and text
    bool m_lukket = false;
    bool m_fyllerListe = false;
    bool m_lastet = false;
    OppdragsListe* m_oppdrag = nullptr;
    MateriellLinjer* m_materiell = nullptr;
    DocumentGrid* m_dokumenter = nullptr;
};

// Registers "frmTeknikker" in the window registry.
void registerFrmTeknikker(WindowRegistry& windows);

}  // namespace vyra
