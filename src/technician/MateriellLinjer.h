#pragma once
// The material and service lines of the order shown in the technician window: its grid `Mgrid`
// (the work-order window's layout), filled, edited and extended here.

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

private:
    QTableWidget* m_grid;
    QWidget* m_eier;
};

}  // namespace vyra
