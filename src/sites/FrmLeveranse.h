#pragma once
// FrmLeveranse, "Nye Leveranser": the products delivered to one site, and new deliveries with
// their date, installer firm and technician, picked in the costs window. Opened from the main
// window ("Kunde") and the site card ("Anlegg"), which it disables while it is open and refreshes
// when it closes.

#include "core/HandOvers.h"
#include "core/WindowLoad.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace vyra {

class DTPicker;

class FrmLeveranse : public QWidget, public WindowLoad, public DeliveryWindowHandOver {
    Q_OBJECT

public:
    explicit FrmLeveranse(QWidget* parent = nullptr);

    QGroupBox* Frame2 = nullptr;
    DTPicker* DTPicker1 = nullptr;
    QComboBox* Combo1 = nullptr;        // seller ("KAN")
    QLineEdit* Text1_6 = nullptr;       // installer; its "Tag" property holds the ID
    QLineEdit* Text1_7 = nullptr;       // technician; its "Tag" property holds the ID
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* LblAnleggID = nullptr;
    QPushButton* Command1 = nullptr;    // "Produkter"
    QTableWidget* Mgrid = nullptr;
    QListWidget* List1 = nullptr;       // installers
    QListWidget* List2 = nullptr;       // technicians

    int anleggId() const;

public slots:
    // Lists the site in LblAnleggID (or the opener's property "lblAnleggID") and disables the
    // opener named by the property "Tag".
    void Hentleverte() override;

protected:
    bool Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void byggVindu();
    void visListe(QListWidget* show, QListWidget* hide, bool installer);
    void velg(QListWidget* list, QLineEdit* field);
    void felt_KeyUp(QLineEdit* field, int key);
    void Command1_Click();
    void Mgrid_KeyUp(int key);
    QWidget* apner() const;

    bool m_lukket = false;
};

}  // namespace vyra
