// The documents tab.
#include "customers/frmKunde.h"

#include "core/AppState.h"
#include "customers/FinnRecord.h"
#include "customers/frmKundeIntern.h"
#include "documents/DocumentGrid.h"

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

// Fills the documents grid for the shown customer; visKunde calls it last, when m_aktivKundeId is
// settled, so a customer that could not be read passes 0.
void frmKunde::HentDok()
{
    m_dokumenter->fill(m_aktivKundeId);
}

}  // namespace vyra
