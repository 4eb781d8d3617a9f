#pragma once
// The installer register: the installer firms the firm works with, each firm's card and its
// contact persons, whose cards open in the person window.

#include "core/WindowLoad.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace vyra {

class WindowRegistry;

// moc reads identifiers as ASCII only: the class carries the established name through an alias
// and as its object name.
class frmInstallatoer : public QWidget, public WindowLoad {
    Q_OBJECT
public:
    explicit frmInstallatoer(QWidget* parent = nullptr);

    // The firm shown on the card; 0 until one is loaded.
    int installatørId() const { return m_id; }

    QListWidget* List1;
    QCheckBox* Check1;      // "Vis Slettede"
    QPushButton* Command1;  // "Lag NY"
    QHash<int, QWidget*> txtFields;  // the card's fields by their established index
    QCheckBox* chkFields;   // "Slettet:"
    QLabel* Label1;         // post place
    QTableWidget* PersonGrid;
    QCheckBox* Check2;      // "VisSlettede"

    void HentInstallatør();

public slots:
    void HentAlle();
    void Hentpersoner();
    void Command1_Click();

protected:
    bool Form_Load() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void PersonGrid_KeyUp(int key);
    void apneKontakt(int personId);

    int m_id = 0;
    bool m_fyller = false;
    bool m_lukket = false;
};

using frmInstallatør = frmInstallatoer;

void registerFrmInstallatør(WindowRegistry& windows);

}  // namespace vyra
