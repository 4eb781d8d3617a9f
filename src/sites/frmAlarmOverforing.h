#pragma once
// frmAlarmOverføring, "AlarmOverføring": one alarm-transmission line of a site. In mode "NY" it
// creates the line and is modal over the site card; otherwise it shows an existing line, modeless.
// Saved on close (asking first); the product picked is stored whatever the answer.

#include "core/WindowLoad.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vyra {

class frmAlarmOverforing : public QWidget, public WindowLoad {
    Q_OBJECT

public:
    explicit frmAlarmOverforing(const QString& mode = {}, QWidget* parent = nullptr);

    QMap<int, QLineEdit*> txtFields;       // 0, 1, 3
    QPlainTextEdit* txtFields2 = nullptr;  // Merknad
    QLabel* ProduktID = nullptr;
    QLabel* LblID = nullptr;
    QLabel* LblAnleggID = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QListWidget* List1 = nullptr;          // receivers in use
    QListWidget* List2 = nullptr;          // products delivered to the site

    // Opens the window on a line: mode "NY" creates a new line of the site; otherwise the line
    // given is loaded, after the line shown so far has been saved (asking first).
    void Start(const QString& mode, int linjeId, int anleggId);
    int linjeId() const { return m_id; }

protected:
    bool Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool lagre();
    void visProdukt();
    void visListe(QListWidget* show, QListWidget* hide);

    int m_id = 0;
    bool m_lukket = false;
};

}  // namespace vyra
