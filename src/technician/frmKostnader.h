#pragma once
// frmKostnader, "Kostnader": finds ERP items at a stock location and ERP services, and turns a
// picked row into a material or service line of a work order ("Oppdrag": the work-order window,
// "Teknikker": the technician window) or a delivered product of a site ("Leveranse": the delivery
// window). The opener names itself in the property "Tag", calls HentBilLagerNr with its order (0
// for a delivery) and shows the window; while it is open the opener is disabled, and closing gives
// it back. An order's opener receives each new line as a MaterialLineReceiver.

#include "core/HandOvers.h"
#include "core/WindowLoad.h"

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vyra {

class WindowRegistry;
struct VareTreff;

class frmKostnader : public QWidget, public WindowLoad, public CostsWindowHandOver {
    Q_OBJECT
public:
    explicit frmKostnader(const QString& tag = {}, QWidget* parent = nullptr);

    int OppdragID = 0;
    int BilLagerNr = 0;

    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QRadioButton* Option1 = nullptr;  // "Materiell"
    QRadioButton* Option2 = nullptr;  // "Tjenester"
    QLabel* Label9[2] = {};
    QLineEdit* Text5 = nullptr;       // item number
    QLineEdit* Text6 = nullptr;       // item name
    QLabel* Label6 = nullptr;         // "Bil Lager Ikke definert!"
    QTableWidget* VareGrid = nullptr;
    QLabel* Label1 = nullptr;         // "Funnet: "
    QPushButton* Command2 = nullptr;  // "Lukk"

public slots:
    void HentBilLagerNr(int ID) override;
    // Hvor "NR" searches item numbers, anything else names.
    void FinnVarer(const QString& Hva, const QString& Hvor);
    void FinnTjenester(const QString& Hva, const QString& Hvor);
    void VareGrid_DblClick();

protected:
    bool Form_Load() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void byggVindu();
    QWidget* apner() const;
    void søk(QLineEdit* felt, const QString& hvor);
    void tømGrid();
    // The rows of a search; items (medLager) with their serial number and stock.
    void visTreff(const QList<VareTreff>& treff, bool medLager);

    bool m_lukket = false;
    QPointer<QWidget> m_deaktivert;  // the caller this window has disabled
};

// Registers "frmKostnader" in the window registry; the mode text becomes its Tag.
void registerFrmKostnader(WindowRegistry& windows);

}  // namespace vyra
