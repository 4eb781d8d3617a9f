#pragma once
// frmVaktListe, "VaktListe": the technicians on duty and in reserve per ISO week, for all work
// places together, and the roster's printout straight to the printer (or to the preview where
// there is no printer).

#include "core/WindowLoad.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vyra {

struct Kolonnebredder;
struct VaktSlutt;

class frmVaktListe : public QWidget, public WindowLoad {
    Q_OBJECT
public:
    explicit frmVaktListe(QWidget* parent = nullptr);
    ~frmVaktListe() override;

    // Sets Label4 for the chosen year and week.
    void Finnvakten();
    // Lists the duty and reserve entries of the chosen year and week.
    void HentVaktliste();

    QComboBox* Combo1 = nullptr;   // years
    QComboBox* Combo2 = nullptr;   // weeks
    QComboBox* Combo3 = nullptr;   // work places
    QLabel* Label4 = nullptr;
    QTableWidget* VaktGrid = nullptr;
    QTableWidget* Reservegrid = nullptr;
    QTableWidget* PersonGrid = nullptr;
    QPushButton* Command1_0 = nullptr;
    QPushButton* Command1_1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command2 = nullptr;

    void on_Combo1_click();
    void on_Combo2_click();
    void on_Combo3_click();
    void on_Command1_clicked(int index);
    void on_Grid_key(QTableWidget* grid, int key);
    void on_Command2_clicked();

protected:
    bool Form_Load() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int valgtAar() const;
    int valgtUke() const;
    void fyllUker();
    void settBredder(QTableWidget* grid, const Kolonnebredder& k);
    // The roster in the print preview, for a workstation that cannot print it.
    void visVaktliste(const VaktSlutt* slutt);
};

}  // namespace vyra
