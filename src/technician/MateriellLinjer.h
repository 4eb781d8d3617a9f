#pragma once
// The material and service lines of the order shown in the technician window: its grid `Mgrid`
// (the work-order window's layout), filled, edited and extended here. The grid takes edits only
// while it is enabled (the card is editable) and the user holds KanEndreService; deleting a line
// needs the editable card alone.

#include <QDateTime>
#include <QObject>
#include <QString>

class QTableWidget;
class QWidget;

namespace vyra {

class MateriellLinjer : public QObject {
    Q_OBJECT
public:
    // `Mgrid` is the technician window's grid; `eier` the window (message boxes, rights).
    MateriellLinjer(QTableWidget* Mgrid, QWidget* eier);

    // Fills the grid with the lines of the order (0 empties it).
    void HentMateriell(int oppdragId);
    // The costs window appends the line it has just created.
    void LeggTilMateriellRad(int id, int produktId, const QString& vareNr, const QString& vareNavn,
                             const QString& serienummer, const QString& antall, double pris, bool faktureres);

    // A double-click on a cell: the date, quantity, comment or invoicing flag of that line.
    void Mgrid_DblClick(int row, int col);
    // The Delete key on the current line.
    void Mgrid_Delete();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool kanEndre() const;
    void endreDato(int row, int id);
    void endreAntall(int row, int id);
    void endreKommentar(int row, int id);
    void endreFaktureres(int row, int id);

    QTableWidget* m_grid;
    QWidget* m_eier;
    int m_oppdragId = 0;
};

}  // namespace vyra
