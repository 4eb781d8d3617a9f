#pragma once
// frmAnlegg, "Anlegg": the site card. One site of a customer with its codes, dates, remarks and
// service-contract options, the products, access-card batches and alarm transmissions delivered to
// it, and the list of the site codes in use. The main window opens it through the window registry
// and calls HentAnlegg; while the card is open the main window is disabled, and closing hands
// back to it with the site list refreshed and the site selected.

#include "core/HandOvers.h"
#include "core/ScreenFit.h"
#include "core/WindowLoad.h"

#include <QMap>

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace vyra {

class WindowRegistry;

class frmAnlegg : public QWidget, public WindowLoad, public SiteWindowHandOver {
    Q_OBJECT

public:
    explicit frmAnlegg(QWidget* parent = nullptr);
    ~frmAnlegg() override;

    // The site shown; 0 before the first HentAnlegg.
    int anleggId() const { return m_id; }

    QWidget* Frame1 = nullptr;
    QLabel* lblLabels14 = nullptr;          // site number: ID + 1000
    QCheckBox* Check9 = nullptr;            // Slettet
    QMap<int, QLineEdit*> txtFields;        // 0-8, 10, 11
    QPlainTextEdit* txtFields9 = nullptr;   // Merknader
    QCheckBox* chkFields7 = nullptr;        // Referanse
    QGroupBox* Frame5 = nullptr;            // Servicekontrakt
    QCheckBox* Check1 = nullptr;            // ASP/Fjernstyring
    QCheckBox* Service[5] = {};
    QLineEdit* SText1 = nullptr;            // Responstid
    QPlainTextEdit* SText0 = nullptr;       // ServiceTekst
    QCheckBox* CArligSK = nullptr;
    QCheckBox* CFGKontroll = nullptr;
    QCheckBox* CSupportDag = nullptr;
    QCheckBox* CSupport24T = nullptr;
    QListWidget* AlarmKlList = nullptr;
    QListWidget* BetList = nullptr;
    QPushButton* VisAListe = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command1 = nullptr;        // shows or hides the site-code list
    QToolButton* Command5 = nullptr;        // prints the site-code list
    QGroupBox* KodeFrame = nullptr;
    QTableWidget* KodeGrid = nullptr;
    QTableWidget* ProduktGrid = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;    // access-card batches
    QTableWidget* Overforing = nullptr;     // alarm transmissions ("Overføring")

public slots:
    // Saves the site shown (asking first), then shows the given one.
    void HentAnlegg(int ID) override;
    // Re-read the lists that the record windows change; the batch or line with the ID (when not 0)
    // becomes the current row.
    void oppdaterAdgangskort(int velgId = 0);
    void oppdaterAlarmOverforinger();
    void oppdaterProdukter();

protected:
    bool Form_Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void byggVindu();
    void byggKontrakt();
    bool nesteBesokMangler() const;
    // False when the edits could not be saved; the user has been told.
    bool lagreAnlegg();
    void visListe(QListWidget* list);
    void liste_DblClick(QListWidget* list, QLineEdit* field);
    void liste_KeyUp(QListWidget* list, int key);
    void Command1_Click();
    void KodeGrid_MouseDown(const QPoint& pos);
    void KodeGrid_DblClick();
    void ProduktGrid_KeyUp(int key);
    void MSFlexGrid1_DblClick();
    void MSFlexGrid1_KeyUp(int key);
    void Overforing_DblClick();
    void Overforing_KeyUp(int key);
    void apneAdgangskort(int id);
    void apneAlarm(const QString& mode, int linjeId);
    void Form_Resize();
    // The site's lists under their captions, and the card's least height for them.
    QList<CaptionedList> anleggLister() const;
    void listerHøyde();
    QWidget* hovedvindu() const;

    int m_id = 0;
    qint16 m_sortering = 0;
    int m_kodeKolonne = -1;
    bool m_lukker = false;
};

}  // namespace vyra
