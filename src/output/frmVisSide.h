#pragma once
// frmVisSide, "Forhåndsvisning": the print preview that nearly every printout is drawn into and
// shown in. From it the user prints (marking the printed pages in PagePrinted), saves a PDF, and,
// when the report handed over its rows, saves them as CSV.
//
// A caller: frmVisSide::get() (loads the window when it is not loaded), optionally sets
// previewState().ExportRecordset / ExportDaoRecordset and calls ShowExcel, draws into VSPrinter1
// (startDoc .. endDoc), calls PrintHeadAndFoot(title, 1, pageCount), then showPreview() or showModal().
// Closing the window releases it; the next get() starts with an empty document and logo.

#include "output/PreviewControl.h"

#include <QImage>
#include <QWidget>

class QFrame;
class QToolButton;

namespace vyra {

class frmVisSide : public QWidget {
    Q_OBJECT
public:
    // The window's settings section.
    static QString settingsSection() { return QStringLiteral("frmVisside"); }

    // The loaded window, loading it (placement and view restored, not shown) when there is none.
    static frmVisSide* get();
    // The loaded window, or null.
    static frmVisSide* loaded();

    PreviewControl* VSPrinter1 = nullptr;
    QImage Picture1;  // the logo of the page heads; empty in a new window
    QFrame* Frame1 = nullptr;
    QToolButton* CmdSkrivArbeid = nullptr;  // print
    QToolButton* Command1 = nullptr;        // save as PDF
    QToolButton* Command2 = nullptr;        // save the rows as CSV

    // Shows the CSV button; the rows come from ExportDaoRecordset when dao, else ExportRecordset.
    void ShowExcel(bool dao);
    // Hides the CSV button again and forgets the row source: a report without rows to export.
    void HideExcel();
    // Writes the handed-over rows as CSV to the file; false (and a message) when that failed.
    bool LagreExcel(const QString& fil);
    bool csvVisible() const;

    // Shows the window as its stored state says and brings it to the front.
    void showPreview();
    // Shows it modally and returns when it has closed; meanwhile the other windows, owner among
    // them, get their input and closes once it is gone.
    void showModal(QWidget* owner = nullptr);

public slots:
    void on_CmdSkrivArbeid_clicked();
    void on_Command1_clicked();
    void on_Command2_clicked();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    frmVisSide();
    void loadPlacement();
    void savePlacement();
    void activated();
    void layoutControls();

    int m_state = 2;  // 0 normal, 1 minimised, 2 maximised
    bool m_backFromOwnWindow = false;
    // A print made in the window before its activation came (a click that reached it ahead of the
    // window manager's focus): that activation is not the user coming back to it.
    bool m_printedBeforeActivation = false;
};

// The leading number of a text with a point as decimal sign ("110,5" -> 110), 0 when none.
double leadingNumber(const QString& text);

}  // namespace vyra
