#pragma once
// The editor of one message ("Registrer Meldinger"): type from the value list "MTL", text and
// period. It edits the row it is given and tells its opener when it has closed.

#include "core/WindowLoad.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vyra {

class DTPicker;
class WindowRegistry;

class FrmMelding : public QDialog, public WindowLoad {
    Q_OBJECT
public:
    // The editor of the message with that ID; its load step reads it.
    explicit FrmMelding(int meldingId = 0, QWidget* parent = nullptr);

    int meldingId() const { return m_id; }

    // Called once the window has closed, so the opener can list the messages again.
    std::function<void()> onClosed;

    QLabel* TeknikkerNavn;
    QLabel* Label2;        // type
    QPushButton* Command3;  // "::"
    QListWidget* List1;     // type pick list, tag "MTL"
    QLineEdit* Text1;
    DTPicker* DTPicker1;  // from-date
    DTPicker* DTPicker2;  // to-date

public slots:
    void Command3_Click();
    void List1_DblClick();
    // A date picked in the drop-down calendar keeps the period in order.
    void DTPicker1_CloseUp();
    void DTPicker2_CloseUp();

protected:
    // Reads the message (an absent date leaves its field at today); the editor on no message, as
    // the registry opens it, reads nothing.
    bool Form_Load() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int m_id = 0;
    bool m_closed = false;
};

// The editor on no message, for the window registry; the person window opens its own.
void registerFrmMelding(WindowRegistry& windows);

}  // namespace vyra
