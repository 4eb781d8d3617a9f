#pragma once
// frmFakturering, "Fakturering": the approved work orders of invoiceable types that wait for the
// ERP system, narrowed by work place and order type; the user takes orders out of the list, opens
// one, and starts the run that writes the list into a batch file for the ERP system.

#include "core/WindowLoad.h"

#include <QSet>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vyra {

enum class FakturaSteg : int;
struct DbError;

struct FaktureringsFilter;
struct FaktureringsListe;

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
    static constexpr int kKundeKolonne = 10;  // the name of the customer that owns the order's site

protected:
    // False (the window must go) when the user may not invoice.
    bool Form_Load() override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    FaktureringsFilter valgtFilter() const;
    void visRader(const FaktureringsListe& liste);
    // Orders or their lines changed in another window: the list follows, once for a burst of notices.
    void endringMeldt(const QString& tabell);
    void oppdaterListe();
    void filterValgt(QComboBox* box, const QString& key);
    void apneOppdrag();
    void fjernRader();
    void settKontrollerAktive(bool on);
    void fyllBoks(QComboBox* box, const QStringList& verdier, const QString& lagret);
    void visLesefeil(const DbError& feil, const QString& sql);

    // Orders the user took out of the list; they stay out until the list is fetched anew.
    QSet<int> m_fjernet;
    bool m_fylt = false;      // the list has been filled once
    bool m_fyller = false;    // a filling is reading: a notice now is in what it reads
    bool m_kjører = false;    // the run works; it fills the list itself at its end
    bool m_lukkes = false;    // a close came while the run worked: it closes at the run's end
    bool m_planlagt = false;  // a refill waits for the event loop
    bool m_utdatert = false;  // a change was noticed while the run worked
};

}  // namespace vyra
