#pragma once
// The connection wizard: where the program database lies (a local file or a PostgreSQL server),
// how the server knows the user, and which program database to use, or a new one ("<NY>").
// Accepted: a new stored connection is written and ConnectionSettings holds it; rejected
// (Avbryt, Esc, close box): the program ends.

#include "startup/FrmDialUp.h"
#include "core/db/Db.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vyra {

class frmWizard : public QDialog {
    Q_OBJECT
public:
    explicit frmWizard(QWidget* parent = nullptr);

    int step() const { return m_step; }
    // The folder of local program databases (the user's data folder).
    static QString localFolder();

    QLabel* Step;
    QGroupBox* FrmStep[3];
    QRadioButton* optSQLite;
    QRadioButton* optPostgres;
    QLabel* Label6;
    QComboBox* DialupCombo;
    QCheckBox* CheckAutoDial;
    QComboBox* ServerCombo;
    QRadioButton* IntegreatedSequrity;
    QRadioButton* Option2;
    QLabel* lblbruker;
    QLabel* lblpassord;
    QLineEdit* Username;
    QLineEdit* Password;
    // Keep the password in the desktop's keyring: ticked by itself only for the login of this
    // machine's own account, so that a colleague's login typed here is asked for at every start.
    QCheckBox* CheckHuskPassord;
    QComboBox* LanguageCombo;
    QComboBox* DatabaseCombo;
    QPushButton* Tilbake;
    QPushButton* Neste;
    QPushButton* Avbryt;

    // Writes what finishing writes: the connection settings and the new stored connection.
    void SaveAndConnect();
    QString FindLanguage(int id) const;

private slots:
    void on_Neste_clicked();
    void on_Tilbake_clicked();
    void on_DialupCombo_activated(int index);
    void on_DatabaseCombo_currentIndexChanged(int index);
    void on_Label6_clicked();

private:
    struct Language {
        QString name;
        int id;
    };
    bool local() const;
    QString serverText() const;
    // The server in upper case as the messages name it (the machine's name for a local file).
    QString serverName() const;
    DbParams serverParams() const;
    void showStep(int n);
    void authenticationChanged();
    // Connects to the server and lists its program databases and languages; true when it moved on.
    void connectAndList();
    QStringList programDatabases(QString* error, int* errorNumber, bool* tooOld);
    bool mayCreateDatabases();
    // Whether the login may use the chosen database; otherwise the user has been told why, and
    // nothing is stored.
    bool mayUseChosenDatabase();
    // Creates a database of a typed name and adds it to the list; its index, or -1.
    int createDatabase(const QString& name, bool fromStep2);
    void hangUpIfDialled(bool dialled);

    // Whether the login typed is this machine's own account (the keep box follows it).
    bool m_ownLogin = false;
    int m_step = 1;
    bool m_connected = false;
    QList<Language> m_languages;
    FrmDialUp m_dialer;
};

}  // namespace vyra
