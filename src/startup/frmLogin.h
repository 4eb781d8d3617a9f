#pragma once
// The password dialog of the login. Accepted: the user is logged in; rejected (Avbryt, Esc, the
// close box, a fourth try): the program ends.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace vyra {

class frmLogin : public QDialog {
    Q_OBJECT
public:
    // `boundName`: the database login the program is connected with. The dialog then logs in only
    // the person of that login name, which the user cannot change.
    explicit frmLogin(const QString& boundName = {}, QWidget* parent = nullptr);

    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* e) override;

private slots:
    void on_cmdOK_clicked();

private:
    // True when the user without a password has now chosen one.
    bool choosePassword(int id);

    QString m_boundName;
    int m_attempts = 0;
    int m_newPasswordFor = 0;
    QString m_newPassword;
};

}  // namespace vyra
