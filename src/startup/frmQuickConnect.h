#pragma once
// The list of stored connections shown at start: pick one, delete one, open the wizard, or stop.
// Accepted: ConnectionSettings holds the chosen entry; WizardRequested: the caller shows the
// wizard; rejected: the program ends.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTreeWidget;

namespace vyra {

class frmQuickConnect : public QDialog {
    Q_OBJECT
public:
    enum { WizardRequested = 2 };
    explicit frmQuickConnect(QWidget* parent = nullptr);

    QTreeWidget* ListView1;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    QPushButton* Command2;
    QPushButton* Command1;
    QCheckBox* Check1;
    // Set by OK when the chosen entry's password must be asked for.
    bool askPassword = false;

    // Entry numbers of the listed rows, in list order.
    QList<int> listedEntries() const;

private slots:
    void on_OKButton_clicked();
    void on_Command2_clicked();
    void on_Command1_clicked();
    void on_Check1_clicked();

private:
    void load();
};

}  // namespace vyra
