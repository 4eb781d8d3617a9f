#pragma once
// frmAdgangsKort, "AdgangsKort": one access-card batch of a site, modal over the site card. Saved
// on close (asking first); a batch left without a card type is offered for deletion.

#include "core/WindowLoad.h"

#include <QMap>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vyra {

class frmAdgangsKort : public QWidget, public WindowLoad {
    Q_OBJECT

public:
    explicit frmAdgangsKort(QWidget* parent = nullptr);

    QMap<int, QLineEdit*> txtFields;       // 0-7
    QPlainTextEdit* txtFields8 = nullptr;  // Merknader
    QCheckBox* chkFields3 = nullptr;       // Faktureres
    QPushButton* Command1 = nullptr;
    QListWidget* List1 = nullptr;          // card types ("Krt")
    QLabel* LblID = nullptr;

    // Loads the batch into the fields (once, when the window is opened on it).
    void visBatch(int id);
    int batchId() const;

protected:
    bool Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_lukket = false;
};

}  // namespace vyra
