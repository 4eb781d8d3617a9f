#pragma once
// frmStatusService, "Status Service": the work orders of one stage (not started, started, done,
// approved, invoiced) in a date range, narrowed by work place, order type and technician. A
// double-click opens an order; the print button prints the list and, for the approved orders, can
// then mark them invoiced once every page went to the printer.

#include "core/WindowLoad.h"
#include "invoicing/StatusService.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QRadioButton;
class QPushButton;
class QStandardItemModel;
class QTableWidget;
class QToolButton;

namespace vyra {

class DTPicker;

class frmStatusService : public QWidget, public WindowLoad {
    Q_OBJECT
public:
    explicit frmStatusService(QWidget* parent = nullptr);

    // Builds the statement from the controls, sets the caption and reloads the list.
    void HentServicer();
    // The print button: the printout and, after it, the marking.
    void CmdSkrivArbeid_Click();

    StatusSteg valgtSteg() const;

    QGroupBox* Frame1 = nullptr;
    DTPicker* DTFra = nullptr;
    DTPicker* DTTil = nullptr;
    QComboBox* Combo1 = nullptr;  // work place
    QComboBox* Combo2 = nullptr;  // order type
    QComboBox* Combo3 = nullptr;  // technician, carrying the person's ID
    QRadioButton* Option5 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QPushButton* Command1 = nullptr;
    QToolButton* CmdSkrivArbeid = nullptr;
    QTableWidget* Grid = nullptr;
    // The rows of the statement behind the list, in its order, with its column names and values:
    // what the CSV export writes and the marking goes through.
    QStandardItemModel* Rader = nullptr;

    static constexpr int kKolonner = 11;

protected:
    bool Form_Load() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void lastListe();
    // A click on a heading: the other direction by the column last pressed.
    void sorter();
    void sorterRader();
    // Reloads the list as last loaded, keeping its sort and its chosen order.
    void oppdaterListe();
    void apneOppdrag();
    void valgEndret();

    StatusSporring m_sporring;
    QList<int> m_bredder;     // pixels, columns 0 to 10, kept when a stage shows fewer columns
    int m_sortKolonne = 0;
    int m_sortRetning = 0;    // 0 none, 1 ascending, 2 descending
    bool m_hodeTrykket = false;
};

}  // namespace vyra
