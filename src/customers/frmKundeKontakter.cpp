// The contact persons tab.
#include "customers/frmKunde.h"

#include "core/AppState.h"
#include "core/HandOvers.h"
#include "core/SqlRoutines.h"
#include "customers/FinnRecord.h"
#include "customers/frmKundeIntern.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace vyra {

using namespace detail;

// Opens, adds and deletes the contact persons of the shown customer. A key press on the grid first
// needs the right to change customers, then goes to LagNyPerson or flags the selected row as
// deleted. Both changes reload the list through oppdaterPersoner, and cards open through
// apnePersonkort. Column 0, which fyllGrid hides, carries the person's ID.
void frmKunde::PersonGrid_DblClick()
{
    const int row = valgtRad(PersonGrid);
    if (row < 0)
        return;
    apnePersonkort(celle(PersonGrid, row, 0).toInt());
}

void frmKunde::apnePersonkort(int personId)
{
    // apneVindu saves the shown customer first and gives null when that fails or the window is not
    // registered, so the ID is handed over only to a window that opened.
    if (QWidget* w = apneVindu(WindowNames::frmPerson, QStringLiteral("FraKunde")))
        handOver<PersonWindowHandOver>(w)->visPerson(personId);
}

void frmKunde::apneRegister(const QString& utvalg)
{
    // The person window as a register of program users ("Kunde") or technicians (no mode).
    const QString mode = utvalg == QLatin1String("Brukere") ? QStringLiteral("Kunde") : QString();
    if (QWidget* w = apneVindu(WindowNames::frmPerson, mode))
        handOver<PersonWindowHandOver>(w)->visRegister(utvalg);
}

void frmKunde::PersonGrid_KeyUp(int key)
{
    if ((key == Qt::Key_Insert || key == Qt::Key_Delete) && !requireRight(Right::KanEndreKunde))
        return;
    if (key == Qt::Key_Insert) {
        LagNyPerson();
    } else if (key == Qt::Key_Delete) {
        const int row = valgtRad(PersonGrid);
        if (row < 0)
            return;
        if (msgBox(QStringLiteral("Ønsker du å Slette ") + celle(PersonGrid, row, 1) + QStringLiteral("?"),
                   MsgButtons::YesNo, MsgIcon::Question, MsgResult::No)
            != MsgResult::Yes)
            return;
        ExecuteSql(QStringLiteral("update Person set Slettet = 1 where ID = ?"), {celle(PersonGrid, row, 0).toInt()},
                   QStringLiteral("FrmKunde"), QStringLiteral("Slette KontaktPerson"));
        // Hentpersoner alone would return at once, since m_personerHentet is still true;
        // oppdaterPersoner clears it first.
        oppdaterPersoner();
    }
}

void frmKunde::LagNyPerson()
{
    const int id = LagKontaktPerson(KontaktEier::Kunde, m_aktivKundeId);
    if (id == 0)
        return;
    oppdaterPersoner();
    apnePersonkort(id);
}

}  // namespace vyra
