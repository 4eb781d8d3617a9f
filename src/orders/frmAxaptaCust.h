#pragma once
// "Finn Axapta Kunde": finds ERP customers of the firm's company account by the beginning of their
// name, within the firm's customer groups, and hands the one picked to the window that opened it.

#include "core/WindowLoad.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vyra {

struct ErpKontakt {
    QString navn;
    int recId = 0;
};

// The customer picked, with its contact persons.
struct AxaptaKundeValg {
    int recId = 0;
    QString kontonummer;
    QString navn;
    QString adresse;
    QString postnummer;  // trimmed
    QList<ErpKontakt> kontakter;
};

class frmAxaptaCust : public QDialog, public WindowLoad {
    Q_OBJECT
public:
    explicit frmAxaptaCust(QWidget* parent = nullptr);

    // Searches with the text in Text1 and fills the grid.
    void HentDe();

    // The opener takes the picked customer here; the window then closes.
    std::function<void(const AxaptaKundeValg&)> onValgt;

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QTableWidget* AxaptaGrid = nullptr;

protected:
    bool Form_Load() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void velg();
    void lagreKolonnebredder();
    bool m_lagret = false;
};

// The contact persons of an ERP customer of the firm's company account, by its account number as
// the ERP system spells it (blanks included), in the order the ERP database returns them.
QList<ErpKontakt> HentErpKontakter(const QString& kontonummer);

// The customer-group condition of an ERP customer search: "" without groups, else
// " and (custgroup like ? or ...)" with one value per group.
QString kundegruppeVilkår(const QStringList& grupper);
// A search text as the name pattern: "*" stands for any run of characters, and the text matches
// the beginning of the name.
QString navneMønster(const QString& søketekst);

}  // namespace vyra
