#pragma once
// The technician module's main window. Its caption names the logged-in technician; closing it ends
// the program.

#include <QMainWindow>

namespace vyra {

class frmTeknikker : public QMainWindow {
    Q_OBJECT
public:
    explicit frmTeknikker(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace vyra
