#pragma once
// Rettigheter, "System": the supervisors' window. Its tab "Rettigheter" keeps the users and
// technicians with their login names, passwords and rights boxes, and the rights profiles; its tab
// "Firma Opplysninger" the firm record and logos, the login log, the post codes, the order types,
// the ERP customer groups and the invoicing unlock. The tabs are built in their own files.

#include "core/WindowLoad.h"

#include <QWidget>
#include <QList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace vyra {

class Rettigheter : public QWidget, public WindowLoad {
    Q_OBJECT
public:
    explicit Rettigheter(QWidget* parent = nullptr);
    ~Rettigheter() override;

    // Refills the person grid for the chosen type and loads the person of its current row.
    void Hentpersoner();
    // Saves the rights boxes as a new profile; true when every row was written.
    bool LagreProfil(const QString& navn);
    // Gives the profile to the person of the grid's selected row and reloads that person.
    void HentProfil(const QString& navn);
    int aktivPersonId() const { return m_personId; }

    QTabWidget* SSTab1 = nullptr;
    // "Rettigheter"
    QRadioButton* optBrukere = nullptr;
    QRadioButton* optTekniker = nullptr;
    QTableWidget* Personergrid = nullptr;
    QPushButton* Command9 = nullptr;          // "Lag Ny Bruker" / "Lag Ny Tekniker"
    QList<QCheckBox*> Check1;                 // the 32 rights boxes
    QCheckBox* Check2 = nullptr;              // "Kan Benytte Begge Moduler"
    QList<QGroupBox*> Frame6;                 // the person frames, enabled once a person is loaded
    QLabel* lblNavn = nullptr;                // Label7(0)
    QLabel* lblArbeidsSted = nullptr;         // Label7(2)
    QPushButton* Command7 = nullptr;          // "::"
    QListWidget* List1 = nullptr;             // work places
    QLineEdit* txtLoginNavn = nullptr;        // Text4(1)
    QLineEdit* txtPassord = nullptr;          // Text4(0): a new password; never shows the stored one
    QGroupBox* fraProfiler = nullptr;
    QListWidget* List2 = nullptr;             // profiles
    QPushButton* Command1 = nullptr;          // "Lagre som Profil"
    // "Firma Opplysninger"
    QList<QLineEdit*> Text2;                  // firm fields 0..10
    QLineEdit* Text1 = nullptr;               // Y offset
    QLineEdit* Text3 = nullptr;               // X offset
    QLineEdit* Text5 = nullptr;               // invoice folder
    QLabel* LblFirmaID = nullptr;
    QLabel* lblDatabase = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* Command2 = nullptr;          // logo 1
    QPushButton* Command3 = nullptr;          // logo 2
    QPushButton* Command4 = nullptr;          // "Slett Log"
    QPushButton* Command5 = nullptr;          // "Login Log"
    QPushButton* Command6 = nullptr;          // "Åpne Fakturering"
    QPushButton* Command8 = nullptr;          // "Nye PostNummer"
    QPushButton* Command10 = nullptr;         // dealer-name clean-up
    QPushButton* Command11 = nullptr;         // new order type
    QPushButton* Command12 = nullptr;         // stock-number fix
    QLabel* lblBatchNr = nullptr;
    QTableWidget* TypeGrid = nullptr;
    QListWidget* List3 = nullptr;             // ERP customer groups

    // Handlers, public so that tests act as the user does.
    void on_Command9_clicked();
    void on_Label7_dblClick();
    void on_Command7_clicked();
    void on_List1_dblClick();
    void on_Command1_clicked();
    void on_List2_dblClick();
    void on_Command2_clicked() { velgLogo(1); }
    void on_Command3_clicked() { velgLogo(2); }
    void on_Command4_clicked();
    void on_Command5_clicked();
    void on_Command6_clicked();
    void on_Command8_clicked();
    void on_Command10_clicked();
    void on_Command11_clicked();
    void on_Command12_clicked();
    void on_TypeGrid_dblClick(int row, int column);
    void on_List3_key(int key);
    void on_List2_key(int key);
    void on_TypeGrid_key(int key);
    void on_List1_key(int key);

protected:
    // False when it closed at once (no firm record).
    bool Form_Load() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void byggRettigheter(QWidget* tab);
    void byggFirma(QWidget* tab);
    void holdSkjermbredden();
    void radEndret();
    bool lagrePerson();
    void lastPerson(int id);
    void velgPersonRad(int id);
    void loginNavnEndret();
    void hentProfiler();
    bool lastFirma();
    bool lagreFirma();
    void velgLogo(int n);
    void fjernLogo(int n);
    void hentTyper();
    void typerFårRom();
    void typerOverRammene(int kant);
    bool oppdragsTypeTekstGodtatt(const QString& tekst, int id);
    void hentKundeGrupper();
    void settFakturering();
    bool lukk();

    QLineEdit* m_passordLagret = nullptr;     // the stored hash, bound to Passord, hidden
    bool m_passordSkrevet = false;
    int m_personId = 0;
    bool m_personLastet = false;
    bool m_lukket = false;
    bool m_lastet = false;
};

}  // namespace vyra
