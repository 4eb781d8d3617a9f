#pragma once
// The office module's main window: one customer with its contact persons, sites, deliveries,
// work orders and documents, the menus that reach the rest of the office module, and the end of
// the program when it closes.
//
// Other windows reach it through the window registry and, being of higher subsystems, call it as
// this class.

#include "core/HandOvers.h"
#include "core/WindowLoad.h"
#include "core/WindowNames.h"
#include "customers/FinnRecord.h"
#include "customers/KundeData.h"
#include "documents/StatusAreaProgress.h"

#include <QColor>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vyra {

class DocumentGrid;
class WindowRegistry;


class frmKunde : public QMainWindow, public WindowLoad, public ShownCustomerHandOver {
    Q_OBJECT

public:
    explicit frmKunde(QWidget* parent = nullptr);
    ~frmKunde() override;
    // The customer and site on screen, saved as leaving the customer saves them: before the window
    // shows another customer, and before another window or a printout reads this one. False when a
    // save failed: the user has been told, and nothing is handed over.
    bool lagreVist() override;

    int AktivKundeID() const { return m_aktivKundeId; }
    // The site whose deliveries, contract options and work orders are shown; 0 when none.
    int AktivtAnleggID() const { return m_anleggId; }
    // The tab control's shown tab.
    int visibleTab() const;

    // Called when the window has closed and its closing work is done: ends the program.
    std::function<void()> onProgramEnd;

    // Customer fields by their established index (0-10, 17, 27-33); 9 and 17 are multi-line.
    QMap<int, QWidget*> txtFields;
    QLabel* Label5[4] = {};
    QPushButton* Command4[4] = {};
    QCheckBox* Check2 = nullptr;
    QPushButton* command3 = nullptr;
    QPushButton* Command8 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* List1 = nullptr;
    QLabel* LblID = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTableWidget* PersonGrid = nullptr;
    QCheckBox* Check1 = nullptr;
    QTableWidget* AnleggGrid = nullptr;
    QCheckBox* Check3 = nullptr;
    QTableWidget* LeveranseGrid = nullptr;
    QTableWidget* ServiceGrid = nullptr;
    QCheckBox* Check4 = nullptr;
    QLabel* Label3[3] = {};
    QGroupBox* Frame5 = nullptr;
    QTableWidget* DokGrid = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QProgressBar* Bar = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;

    // Menus and their items, by their established names.
    QAction* Bok = nullptr;
    QMenu* MnuUtskrift = nullptr;
    QAction* MnuKundeListe = nullptr;
    QAction* mnuKunderMedServicekontrakt = nullptr;
    QAction* mnuKunderUtenServicekontrakt = nullptr;
    QAction* MnuKunderMedRespons = nullptr;
    QAction* mnuSkrivAnlegg = nullptr;
    QAction* MnuNesteSK = nullptr;
    QAction* mnuSkrivServiceHistorie = nullptr;
    QAction* MnuIkkeLverteArbeidsSedler = nullptr;
    QMenu* MnuAnsatte = nullptr;
    QAction* mnuBrukere = nullptr;
    QAction* mnuServicePersoner = nullptr;
    QAction* MnuVaktListe = nullptr;
    QAction* MnuInstallatør = nullptr;
    QMenu* mnuStatus = nullptr;
    QAction* mnuStatusService = nullptr;
    QAction* mnuFakturering = nullptr;
    QMenu* MnuHSystem = nullptr;
    QAction* mnuSystem = nullptr;
    QAction* mnuLiveUpdate = nullptr;
    QMenu* MnuTilkobling = nullptr;
    QAction* MnuKoblettil = nullptr;
    QAction* mnubrukveiviser = nullptr;
    QMenu* mnusøketter = nullptr;
    QAction* mnusøkaktive = nullptr;
    QAction* MnuSøkSlettede = nullptr;

    // The customer search window, once it has been shown.
    FinnRecord* finnRecord() const { return m_finn; }
    // Made hidden for another window (before load()): the stepping order of PageDown and PageUp is
    // read when the window first shows, or at the first step, not at its load. A window that stays
    // hidden never steps, and reading the firm's customers by name was most of its load.
    void stegRekkefolgeVedVisning() { m_stegVedVisning = true; }

public slots:
    // False when the shown customer's edits could not be saved: that customer stays.
    bool HentKunde(int ID);
    void Hentpersoner();
    void HentServicene();
    void LagNyttAnlegg();
    void HentProdukterOgService();
    void HentDok();
    void LagNyPerson();
    void FinnKunde(const QString& Retning);
    void HentAnleggene();

    // For the windows that this one opens: refresh a list, and select the row of a site or an
    // order without acting as a click.
    void oppdaterPersoner();
    void oppdaterAnlegg();
    void oppdaterService();
    void velgAnleggRad(int anleggId);
    void velgOppdragRad(int oppdragId);
    // Makes the site the chosen one: its row selected, and the lists and contract fields its own
    // (the fields of the site chosen before saved first).
    void velgAnlegg(int anleggId);
    // Acts as a mouse click on the selected site row.
    void AnleggGrid_Click();
    // Runs the tab control's click for the shown tab.
    void SSTab1_Click();
    // The logged-in user's rights were loaded again: menus, tabs and buttons follow them.
    void rettigheterEndret();

protected:
    // False when there is no customer to show: the message has been shown and the caller ends
    // the program without any closing work.
    bool Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void byggVindu();
    void byggMenyer();
    void installerTastefilter(QWidget* w);
    // Another window wrote orders or delivered products: the shown site's lists refill, the
    // chosen order staying chosen.
    void endringMeldt(const QString& tabell);
    void brukRettigheter();
    void settKolonnebredder();
    void lagreKolonnebredder();
    void plasser();
    void lesFirma();
    void Form_Resize();
    void plasserForSkjermen();
    bool lavSkjerm() const;
    // False, with the user told, when the list could not be read: it is then empty, and that is no
    // answer about the customer.
    bool fyllGrid(QTableWidget* grid, const QString& sql, const QVariantList& params,
                  const QStringList& dateColumns = {});
    void tomGrid(QTableWidget* grid);
    // The chosen site's deliveries, then its work orders; false, with the user told once, when the
    // deliveries could not be read (the work orders are then left empty, unread).
    bool visAnleggetsLister();
    bool hentLeveranser();
    // No site chosen: the site's lists empty.
    void tomAnlegg();
    // The chosen site's fields; false, with the user told, when they could not be read: they are
    // then empty and read-only.
    bool lesAnlegget();
    void tomAnleggsfelter();
    void settLeveranseOverskrifter();

    // Event handlers of the controls.
    void command3_Click();
    void Command4_Click(int index);
    void List1_DblClick();
    void List1_KeyUp(int key);
    void txtFields_Change(int index);
    void Text1_KeyUp(int key);
    void PersonGrid_DblClick();
    void PersonGrid_KeyUp(int key);
    void AnleggGrid_DblClick();
    void AnleggGrid_KeyUp(int key);
    void LeveranseGrid_DblClick();
    void LeveranseGrid_KeyUp(int key);
    void ServiceGrid_DblClick();
    void ServiceGrid_KeyUp(int key);
    void Command8_Click();
    void kontraktKryss(QCheckBox* ticked, QCheckBox* partner);
    void visFinnRecord();
    void sokOmfang(QAction* clicked);
    void visKobling();
    void brukVeiviser();
    void fakturering();
    QWidget* apneVindu(WindowName name, const QString& mode);
    void apneRegister(const QString& utvalg);
    void apnePersonkort(int personId);
    void apneLeveranser();
    void apneNyttOppdrag();
    int valgtRad(QTableWidget* grid) const;
    QString celle(QTableWidget* grid, int row, int col) const;
    // False when the edits could not be saved; the user has been told.
    bool lagreKunde();
    bool lagreAnlegg();
    // The lists and contract fields of the site whose row is selected.
    void visValgtAnlegg();
    // Shows the customer without saving the one on screen first.
    void visKunde(int ID);

    int m_aktivKundeId = 0;
    int m_anleggId = 0;
    bool m_personerHentet = false;
    bool m_anleggHentet = false;
    bool m_lastet = false;
    bool m_lukket = false;
    KundeNavigasjon m_navigasjon;
    bool m_stegLest = false;
    bool m_stegVedVisning = false;
    void lesStegRekkefolge();
    QPointer<FinnRecord> m_finn;
    QMap<QString, QCheckBox*> m_kontrakt;
    std::unique_ptr<StatusAreaProgress> m_progress;
    DocumentGrid* m_dokumenter = nullptr;
    const QEvent* m_sisteTast = nullptr;
    QPointer<QWidget> m_sisteMottaker;
    // Keys pressed while this window had them: a release acts only after its own press here.
    QSet<int> m_trykket;
};

// Registers the main window's factory ("frmKunde") in the window registry: the window is created,
// loaded and shown; when its load finds no customer the program ends there.
void registerFrmKunde(WindowRegistry& windows);

// The live update's refresh of the help file at each load of the main window; wired by src/app,
// nothing happens while it is empty.
std::function<void()>& updateHelpFileHook();

}  // namespace vyra
