#pragma once
// NyttOppdrag, "Booke Bok / Oppdrag": the technicians' week with duty, absences and booked orders,
// the orders of a chosen cell in the lower list, moving them by drag and drop and deleting them,
// the week printout, and the tab that registers a new order on the chosen technician and day.
//
// Opened through the window registry with its mode: "BOK" (booking only), "Kunde" or empty. The
// window exists once; BookingBookOpen() is true while it is loaded.

#include "booking/BookeBok.h"
#include "core/WindowLoad.h"
#include "customers/BookingBookState.h"

#include <QBrush>
#include <QDate>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

class QMimeData;

namespace vyra {

class NyttOppdragFane;
class WindowRegistry;

// The mime type of an order dragged from the lower list: its ID as decimal text.
inline constexpr char kOppdragMime[] = "application/x-vyra-oppdrag";

class NyttOppdrag : public QWidget, public WindowLoad {
    Q_OBJECT
public:
    explicit NyttOppdrag(const QString& tag = {}, QWidget* parent = nullptr);
    ~NyttOppdrag() override;

    QString Tag;
    QTabWidget* Tab1 = nullptr;
    QTableWidget* BookeGrid = nullptr;
    QFrame* Frame6 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QCalendarWidget* Calendar1 = nullptr;
    QListWidget* Anlegg = nullptr;
    QLabel* Label1_5 = nullptr;
    QLabel* AnleggsID = nullptr;
    QLabel* LblUke = nullptr;
    QLabel* LblÅr = nullptr;
    QLabel* LblPerson = nullptr;
    QLabel* LblDato = nullptr;
    QPushButton* Tilbake[2] = {};
    QPushButton* Frem[2] = {};
    QPushButton* VelgDato = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* CmdSkrivService = nullptr;
    QPushButton* Utskrift = nullptr;
    NyttOppdragFane* Fane = nullptr;
    // The work-order print offsets, over the window while "Settings" has it open.
    QGroupBox* Frame3 = nullptr;
    QLineEdit* Text3 = nullptr;       // x offset, mm
    QLineEdit* Text1 = nullptr;       // y offset, mm
    QPushButton* Command2 = nullptr;  // "Lagre"
    QPushButton* Command3 = nullptr;  // "Exit"

    // The start day: the value of Calendar1.
    QDate startDag() const;
    int AktivKundeID() const { return m_aktivKundeId; }
    const QList<Tekniker>& Teknikere() const { return m_teknikere; }
    // Booking only / technician only, as the opening tag and the user's rights decide.
    bool bareBooking() const;
    bool bareTekniker() const;
    // The drag state: the highlighted cell (row 0 = none) as the grid's rows are numbered with the
    // header as row 0.
    int MerketRad() const { return m_merketRad; }
    int MerketKol() const { return m_merketKol; }

public slots:
    void SetBookeGrid();
    void SetAvtaleBok() {}
    void VentLittDa(const QString& status);
    void SkrivBookebok();

protected:
    bool Form_Load() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The customer window this window made unseen for its customer (opened from the technician
    // window); it serves this window only and goes with it.
    QPointer<QWidget> m_skjultKunde;
    void lagKontroller();
    void lastKunde();
    void lastHoyder();
    // Without heights the user left: the bar where the day's orders get kDagensRader rows.
    void delHoyden();
    void plasserListe();
    void aktivert();
    void bredderBookeGrid();
    void hoyderBookeGrid();
    void steg(int dager);
    void BookeGrid_Velg();
    // The week's cells from the database, leaving the chosen cell, its labels and the order tab.
    void fyllUke();
    // Orders written in this or another window: the week and the day's list follow, the chosen
    // cell, row and the order being written staying as they are.
    void oppdaterUke();
    // The lower list: the person's orders of the day.
    void fyllListe(const QDate& dag, int person);
    void MSFlexGrid1_Velg();
    void BookeGrid_DblClick();
    void MSFlexGrid1_DblClick();
    void MSFlexGrid1_Slett();
    // A drag carries the order of the row pressed; the drop moves the order the drag carries.
    void startDrag(const QPoint& pos);
    void dragOver(const QPoint& pos);
    void slipp(const QMimeData& data);
    void fjernMerke();
    void Tab1_Click(int forrige);
    void Utskrift_Click();
    void CmdSkrivService_Click();
    void lagOffsetRamme();
    void Command1_Click();
    void Command2_Click();
    void lukkOffsetRamme();
    void splitterFlytt(int y);
    // Stores the heights of the grid and the list and the bar's place, as the user left them.
    void lagreSplitter();
    // Grid row (header = 0) <-> table row.
    int gridRad() const;
    QDate kolonneDag(int kol) const;

    QList<Tekniker> m_teknikere;
    BookeUke m_uke;
    int m_aktivKundeId = 0;
    int m_merketRad = 0;
    int m_merketKol = 0;
    QBrush m_merketFarge;
    int m_splitterStartY = 0;
    // The tab control's height the bar was last placed for; -1 before the heights are loaded.
    int m_fanehoyde = -1;
    // The rows the day's orders show where the user has left no heights of his own.
    static constexpr int kDagensRader = 5;
    // No heights stored: the bar is placed once more as the window first shows, its tab laid out.
    bool m_delHoyden = false;
    int m_forrigeFane = 0;
    bool m_fraMelding = false;
    QDate m_start;
    // The day and person of the lower list's query: the last chosen day cell.
    QDate m_listeDag;
    int m_listePerson = 0;
};

void registerNyttOppdrag(WindowRegistry& windows);

}  // namespace vyra
