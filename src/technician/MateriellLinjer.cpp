#include "technician/MateriellLinjer.h"

#include <QWidget>

namespace vyra {

MateriellLinjer::MateriellLinjer(QTableWidget* Mgrid, QWidget* eier) : QObject(eier), m_grid(Mgrid), m_eier(eier) {}

void MateriellLinjer::HentMateriell(int) {}

void MateriellLinjer::LeggTilMateriellRad(int, int, const QString&, const QString&, const QString&, const QString&,
                                          double, bool)
{
}

}  // namespace vyra
