#pragma once
// The booking window's second tab, "Nytt Oppdrag": the form that registers a new work order for the
// main window's current customer on the technician and day chosen in the booking grid.

#include <QDate>
#include <QString>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vyra {

class NyttOppdragFane : public QWidget {
    Q_OBJECT
public:
    explicit NyttOppdragFane(QWidget* parent = nullptr);

    // Load steps that fill the tab: the customer's last used invoice places, name and address, and
    // contact persons. Clears the changed marks of what it fills.
    void LastKunde(int kundeId, const QString& kundeNavn, const QString& kundeAdresse);
    // The technician row and day chosen in the booking grid (0 / invalid date = none chosen).
    void VelgTeknikerOgDag(int teknikerId, const QString& navnBB, const QDate& dag);
    // Called when the tab is about to be shown: restores the last chosen sales person.
    void VisesNå();
    // True when a control of the order form carries its changed mark (the closing question).
    bool HarEndringer() const;
    // The site chosen in the booking tab's site list (0 = none); the order is booked on it. Without
    // it the save takes the site that the window's own "AnleggsID" label or "Anlegg" list holds.
    void VelgAnlegg(int anleggsId);
    // On a screen narrower than the tab was drawn for, the tab keeps to `bredde` pixels: the
    // frames on the right narrow, and their fields with them, by what it lacks.
    void holdBredde(int bredde);

    // The kept day of a day field (txtFields(3) or txtFields(10)); invalid when none.
    static QDate dagIFelt(const QLineEdit* felt);

    // Order form.
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtFields6 = nullptr;       // order type, set by a pick only
    QPlainTextEdit* txtFields0 = nullptr;  // description
    QLineEdit* txtFields3 = nullptr;       // first day
    QLineEdit* txtFields10 = nullptr;      // last day
    QLineEdit* txtFields1 = nullptr;       // time of day
    QLabel* Label1_3 = nullptr;            // the technician's booking name
    QLabel* Label2_3 = nullptr;            // hidden: the technician's person ID
    QLabel* AnleggsID = nullptr;           // hidden: the chosen site
    QLineEdit* txtFields4 = nullptr;       // project number
    QLineEdit* txtFields5 = nullptr;       // sales order
    QLineEdit* txtFields8 = nullptr;       // case officer
    QPlainTextEdit* txtFields7 = nullptr;  // remark
    QPushButton* Command5 = nullptr;       // "::" month view for the first day
    QPushButton* Command4 = nullptr;       // "::" month view for the last day
    QPushButton* VelgTyper = nullptr;
    QPushButton* VelgBeskrivelser = nullptr;
    QCalendarWidget* Kalender = nullptr;
    QListWidget* TypeList = nullptr;
    QListWidget* BeskrList = nullptr;
    QPushButton* Lagre = nullptr;
    // Sales person.
    QLineEdit* Selger = nullptr;
    QLabel* lblSelger = nullptr;
    QLabel* LblSelgerNavn = nullptr;
    QLabel* lblSalgsAnsvarlig = nullptr;
    QTableWidget* SelgerGrid = nullptr;
    // "Oppdrags Stedet".
    QGroupBox* Frame2 = nullptr;
    QLabel* Kunde0 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text2_0 = nullptr;  // telephone, display only
    QLineEdit* Text2_1 = nullptr;  // mobile
    // "Faktura Stedet".
    QGroupBox* Frame4 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* txtFields2 = nullptr;       // ERP account number
    QLineEdit* txtFields18 = nullptr;      // ERP name
    QPlainTextEdit* txtFields11 = nullptr; // ERP address
    QLineEdit* txtFields13 = nullptr;      // ERP post code
    QLabel* Label2_1 = nullptr;            // its post place
    QLabel* lblAxapta = nullptr;           // hidden: the ERP customer's record ID, "0" = none
    // "Sist Brukte F. Steder".
    QGroupBox* Frame5 = nullptr;
    QListWidget* List1 = nullptr;

signals:
    // A new order was saved: the window rebuilds its grid.
    void OppdragLagret(int oppdragId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void byggOrdre();
    void byggSted();
    void byggFaktura();
    void settDag(QLineEdit* felt, const QString& tekst, const QDate& dag);
    void Kalender_Click(const QDate& dag);
    void veksleKalender(const QString& modus);
    void VelgTyper_Click();
    void VelgBeskrivelser_Click();
    void Combo1_Click(int index);
    void feltEndret(const QString& tekst);
    void Lagre_Click();
    void Text4_Enter();
    void List1_DblClick();
    void Selger_Change();
    void Selger_KeyUp(int key);
    void merkFrigitt();
    int anleggIVinduet() const;

    int m_kundeId = 0;
    int m_anleggsId = 0;
    int m_teknikerId = 0;
};

}  // namespace vyra
