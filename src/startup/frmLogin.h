#pragma once
// The password dialog of the login. Accepted: the user is logged in; rejected (Avbryt, Esc, the
// close box, a fourth try): the program ends.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace vyra {

// What a user is told who types the login name of a person that must have a password and has none.
QString noPasswordYetText(const QString& loginName);

class frmLogin : public QDialog {
    Q_OBJECT
public:
    // `boundName`: the database login the program is connected with. The dialog then logs in only
    // the person of that login name, which the user cannot change. `knownPerson`: the person the
    // program already knows the user to be (that login's, or the system account's), 0 for none:
    // only he may choose a password where his person asks for one and has none yet.
    explicit frmLogin(const QString& boundName = {}, int knownPerson = 0, QWidget* parent = nullptr);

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
    int m_knownPerson = 0;
    int m_attempts = 0;
    int m_newPasswordFor = 0;
    QString m_newPassword;
};

}  // namespace vyra
