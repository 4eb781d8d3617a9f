/*
 * Helpers that create the text fields of a window, tie them to table columns, watch them for
 * changes, open other windows by name and prepare grids. The two field makers place, style and
 * bind in one call, and both bind through the same routine. Nothing here keeps state between
 * calls.
 */
#include "technician/TeknikerVindu.h"

#include "core/AppState.h"
#include "core/BoundRecord.h"
#include "core/GridFill.h"
#include "core/Twips.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace vyra::teknikervindu {

QLineEdit* linje(QWidget* parent, const QRect& r, const QString& name, const QString& table, const QString& column)
{
    auto* e = plassert(new QLineEdit(parent), r, name);
    vanligSkrift(e);
    bind(e, table, column);
    return e;
}

QPlainTextEdit* flerlinje(QWidget* parent, const QRect& r, const QString& name, const QString& table, const QString& column)
{
    auto* e = plassert(new QPlainTextEdit(parent), r, name);
    vanligSkrift(e);
    bind(e, table, column);
    return e;
}

void bind(QWidget* control, const QString& table, const QString& column)
{
    BindControl(control, table, column);
}

// The connection ends when context is destroyed, so f may use what context owns. A widget that is
// neither of the two text box types is left unconnected without notice.
void kobleEndring(QWidget* textBox, QObject* context, std::function<void()> f)
{
    if (auto* e = qobject_cast<QLineEdit*>(textBox))
        QObject::connect(e, &QLineEdit::textChanged, context, [f] { f(); });
    else if (auto* p = qobject_cast<QPlainTextEdit*>(textBox))
        QObject::connect(p, &QPlainTextEdit::textChanged, context, [f] { f(); });
}

QWidget* åpneVindu(WindowName name, const QString& mode)
{
    // Checked before opening, so a missing window gives a message and nullptr, which callers must
    // expect.
    if (!app().windows.isRegistered(name)) {
        msgBox(QStringLiteral("Vinduet ") + name.text() + QStringLiteral(" er ikke tilgjengelig i denne versjonen."),
               MsgButtons::Ok, MsgIcon::Information);
        return nullptr;
    }
    return app().windows.open(name, mode);
}

void vidTilOverskrifter(QTableView* grid)
{
    // Never narrows: a column of 80 pixels under a heading needing 110 becomes 110, while one of
    // 200 stays. Hidden columns are skipped.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            grid->setColumnWidth(c, qMax(grid->columnWidth(c), headingWidth(grid->horizontalHeader(), c)));
}

void tomProduktliste(QTableWidget* grid)
{
    grid->setRowCount(0);
    grid->setColumnCount(11);
    grid->setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("ID"), QStringLiteral("Gruppe"),
                                     QStringLiteral("ProduktType"), QStringLiteral("Beskrivelse"),
                                     QStringLiteral("VersjonsNummer"), QStringLiteral("SerieNummer"), QStringLiteral("Merknad"),
                                     QStringLiteral("InstallertDato"), QStringLiteral("Installatør"), QStringLiteral("Navn")});
    // Must come after the headings are set, since the widths are measured from them.
    vidTilOverskrifter(grid);
}

}  // namespace vyra::teknikervindu
