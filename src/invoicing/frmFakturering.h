#pragma once
// frmFakturering, "Fakturering": the approved work orders of invoiceable types that wait for the
// ERP system, narrowed by work place and order type; the user takes orders out of the list, opens
// one, and starts the run that writes the list into a batch file for the ERP system.

#include "core/WindowLoad.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vyra {

enum class FakturaSteg : int;
struct DbError;

class frmFakturering : public QWidget, public WindowLoad {
    Q_OBJECT
public:
    explicit frmFakturering(QWidget* parent = nullptr);

    void HentServicer();
    void SjekkSum();
    // The run of the "Fakturer" button.
    void Command2_Click();

    QComboBox* Combo1 = nullptr;  // work place
    QComboBox* Combo2 = nullptr;  // order type
    QTableWidget* FakGrid = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Label2 = nullptr;

    // Tests make a step of the run fail through this.
    std::function<bool(FakturaSteg)> feilVed;

    static constexpr int kKolonner = 13;

protected:
    // False (the window must go) when the user may not invoice.
    bool Form_Load() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void filterValgt(QComboBox* box, const QString& key);
    void apneOppdrag();
    void fjernRader();
    void settKontrollerAktive(bool on);
    void fyllBoks(QComboBox* box, const QStringList& verdier, const QString& lagret);
    void visLesefeil(const DbError& feil, const QString& sql);
};

}  // namespace vyra
