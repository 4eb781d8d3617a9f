#pragma once
// The customer search of the office module: lists the customers whose value in the main window's
// focused field begins with the text typed there ("*" stands for any text), in that column's order.
// Enter or a double-click shows the chosen customer in the main window; Esc leaves without a choice.

#include <QDialog>
#include <QPointer>

class QTableWidget;

namespace vyra {

class frmKunde;

class FinnRecord : public QDialog {
    Q_OBJECT

public:
    explicit FinnRecord(frmKunde* main);
    ~FinnRecord() override;

    QTableWidget* DbGrid1 = nullptr;

    // Runs the search on the main window's focused field. False when the database refused it: the
    // message has been shown and the window is gone.
    bool Søket();
    // Takes the current row as the choice and hides the window.
    void Slutt();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void lagreOppsett();
    void frigiSokefelt();

    frmKunde* m_main;
    QPointer<QWidget> m_sokefelt;
};

}  // namespace vyra
