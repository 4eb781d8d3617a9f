#pragma once
// frmImport, "Importer fra JOX Database": chooses a legacy desktop database, shows what it holds
// and copies it into the program database. The main and system windows are disabled while it is open.

#include "core/WindowLoad.h"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace vyra {

class LegacyDatabase;
class WindowRegistry;

// Registers "frmImport"; it opens for supervisors only.
void registerFrmImport(WindowRegistry& windows);

class frmImport : public QWidget, public WindowLoad {
    Q_OBJECT
public:
    // Opens a legacy file; null with an error number and text when it cannot be opened.
    using Opener = std::function<std::unique_ptr<LegacyDatabase>(const QString& path, int* number, QString* text)>;

    explicit frmImport(QWidget* parent = nullptr);
    ~frmImport() override;

    // The libmdb reader unless a test gives another.
    Opener openLegacy;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;          // path of the chosen file
    QPushButton* Command1 = nullptr;   // "::"
    QTableWidget* Grid = nullptr;      // statistics
    QPushButton* Command3 = nullptr;   // "Start Import"
    QPushButton* cmdAvbryt = nullptr;  // cancels a running import
    QLabel* Label5 = nullptr;          // table being copied
    QLabel* Label9 = nullptr;          // rows copied of the table's rows
    QProgressBar* ProgressBar1 = nullptr;

    void on_Command1_clicked();
    void on_Command3_clicked();
    void on_cmdAvbryt_clicked() { m_avbryt = true; }
    void HentGamleAvdelinger();
    void VisProgress(int Antall, int Total);
    LegacyDatabase* legacyDatabase() const { return m_legacy.get(); }
    bool importing() const { return m_importerer; }

protected:
    // False for a user who is no supervisor: the window replaces the firm's data and users.
    bool Form_Load() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void setOthersEnabled(bool enabled);

    std::unique_ptr<LegacyDatabase> m_legacy;
    int m_lastPercent = 0;
    bool m_importerer = false;
    bool m_avbryt = false;
    bool m_lukkEtter = false;
};

}  // namespace vyra
