#pragma once
// The person window: the register of technicians or program users with the card of the chosen
// person and that person's messages, or the card of one contact person of a customer or an
// installer firm. The opener sets the mode (which tab it hides, and the property "Tag": "Kunde",
// "FraKunde", "FraInstallatør" or empty) and then calls one of the public slots.

#include "core/HandOvers.h"
#include "core/WindowLoad.h"
#include "people/FrmMelding.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

namespace vyra {

class FrmMelding;
class WindowRegistry;

class frmPerson : public QWidget, public WindowLoad, public PersonWindowHandOver {
    Q_OBJECT
public:
    explicit frmPerson(QWidget* parent = nullptr);
    ~frmPerson() override;

    QString tag() const;
    // A contact card shows tab 0; the register tab 1.
    bool isContactCard() const;
    int personId() const;

    QTabWidget* SSTab1;
    QRadioButton* Option1;  // "Tekniker"
    QRadioButton* Option2;  // "Brukere"
    QPushButton* Command1;  // "Lag Ny"
    QTableWidget* PersonGrid;
    QCheckBox* Check2;      // "Vis Slettet"
    QGroupBox* Frame2;      // "Meldinger"
    QComboBox* Combo1;      // printout choice
    QPushButton* Command2;  // print
    QCheckBox* VisOld;      // "Alle meldinger"
    QTableWidget* MeldingGrid;
    QLabel* lblmelding;
    QFrame* Frame1;         // the card
    // The card's fields by column name (Navn, NavnBB, ..., Merknader; Passord is no bound field)
    // and the captions beside them.
    QHash<QString, QWidget*> felt;
    QHash<QString, QLabel*> ledetekst;
    QLineEdit* txtPassord;
    QLabel* Label2;         // work place
    QPushButton* Command3;
    QLabel* lblalt;         // ID of the alternative technician
    QLabel* Label3;         // its name
    QPushButton* Command4;
    QLabel* Label1;         // post place
    QListWidget* List1;     // the pick list of both "::" buttons
    QLabel* LblId;

    // The open message editor, if any.
    FrmMelding* meldingVindu() const { return m_melding; }

public slots:
    void Start();
    void Hentpersoner();
    void HentPerson();
    void SkrivStat();
    // Openers: the register of users ("Brukere") or technicians ("Tekniker"); one technician's
    // row of the technician register; the card of one contact person.
    void visRegister(const QString& utvalg) override;
    void visTekniker(int personId);
    void visPerson(int personId) override;

    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void List1_DblClick();
    void VisOld_Click();
    // The car-stock question, when "Bil Lager" holds an unasked change.
    void BilLagerSjekk();

protected:
    // The main window waits while this one is open.
    bool Form_Load() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void lagFelt();
    void registerUtenMeldinger();
    void lagRegister();
    void lagMeldinger();
    void settRad(const QString& column, bool visible);
    void settRedigerbar();
    bool kanEndreInnlogging() const;
    // False when the database refused the edits (the user was told); they stay on the card.
    bool lagre();
    void visValgtPerson();
    void lastPerson(int id);
    void listMeldinger();
    void apneMelding(int meldingId, const QString& overskrift);
    void velgPersonRad(int row);
    void PersonGrid_KeyUp(int key);
    void MeldingGrid_KeyUp(int key);
    void MeldingGrid_DblClick();
    void List1_KeyUp(int key);

    bool m_lagerSpurt = false;
    bool m_fyller = false;
    bool m_lukket = false;
    bool m_aktivert = false;  // activated once: later activations give the keys back where they were
    QPointer<FrmMelding> m_melding;
};

void registerFrmPerson(WindowRegistry& windows);

}  // namespace vyra
