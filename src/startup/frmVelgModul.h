#pragma once
// The module choice for a user who may use both modules. Sets ValgtModul to "VYRA" or
// "Teknikker"; Avbryt and the close box leave it empty, which ends the program.

#include <QDialog>

class QPushButton;

namespace vyra {

class frmVelgModul : public QDialog {
    Q_OBJECT
public:
    explicit frmVelgModul(QWidget* parent = nullptr);
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
};

}  // namespace vyra
