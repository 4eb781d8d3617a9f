/*
 * Fills a table with a customer's documents and turns mouse and key events on it into comment
 * edits, opening and deletion. The ID text in column 0 ties a table row to its database row, so
 * actions read it back from the grid instead of keeping a separate list. Adding and deleting go
 * through the database functions and then refill, while a comment edit or a changed holder
 * replaces a single cell. Office and technician layouts differ, so columns are looked up by
 * window.
 */
#include "documents/DocumentGrid.h"

#include "core/AppState.h"
#include "documents/CustomerDocuments.h"
#include "documents/DocumentSession.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableWidget>

namespace vyra {

namespace {

// The number of headings also sets the column count: seven for the office, six for the technician,
// whose grid has no owner column.
QStringList headings(DocumentWindow w)
{
    if (w == DocumentWindow::Office)
        return {QStringLiteral("Dok nr"), QStringLiteral("Eier"), QStringLiteral("Kommentar"),
                QStringLiteral("Dokument Navn"), QStringLiteral("Fil Dato"), QStringLiteral("Størrelse"),
                QStringLiteral("Åpnet av")};
    return {QStringLiteral("Dok. Nr."), QStringLiteral("Kommentar"), QStringLiteral("Dok. Navn"),
            QStringLiteral("Dok. Dato"), QStringLiteral("Dok. Størrelse"), QStringLiteral("Åpnet Av:")};
}

QTableWidgetItem* item(const QString& text)
{
    auto* i = new QTableWidgetItem(text);
    i->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return i;
}

}  // namespace

DocumentGrid::DocumentGrid(QTableWidget* grid, DocumentWindow window, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_viewport(grid->viewport())
    , m_window(window)
{
    const QStringList h = headings(window);
    m_grid->setColumnCount(int(h.size()));
    m_grid->setHorizontalHeaderLabels(h);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Mouse events arrive at the viewport but key events at the table itself, so both need the
    // filter.
    m_viewport->installEventFilter(this);
    m_grid->installEventFilter(this);
    // Only the office grid follows the mark; the technician grid shows what its last filling read.
    if (window == DocumentWindow::Office) {
        DocumentWatcher* w = &documentSession().watcher;
        connect(w, &DocumentWatcher::marked, this, &DocumentGrid::setMark);
        connect(w, &DocumentWatcher::freed, this, [this](int filId) { setMark(filId, QString()); });
    }
}

void DocumentGrid::fill(int kundeId)
{
    if (m_window == DocumentWindow::Technician) {
        // Customer 0 leaves the grid as it stands. For the technician, fill(7) twice queries once,
        // and fill(8) then queries again.
        if (kundeId == 0 || (m_filled && kundeId == m_kundeId))
            return;
        m_filled = true;
    }
    m_kundeId = kundeId;
    const QList<DocumentRow> rows = documentsOfCustomer(kundeId);
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const DocumentRow& d = rows[r];
        QStringList cells;
        cells << QString::number(d.ID);
        if (m_window == DocumentWindow::Office)
            cells << d.Eier;
        // This order must match headings() and the column functions: the comment, file name and
        // mark land in 2, 3 and 6 for the office, 1, 2 and 5 for the technician.
        cells << d.Kommentar << d.FileName << formatFileDate(d.Filedate) << formatFileSize(d.FileSize) << d.ÅpnetAv;
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, item(cells[c]));
    }
    // Zero width hides the ID from the user, yet cell(row, 0) can still read it.
    if (m_window == DocumentWindow::Office)
        m_grid->setColumnWidth(0, 0);
}

void DocumentGrid::addDocument(int kundeId)
{
    if (m_window == DocumentWindow::Technician && kundeId == 0) {
        msgBox(QStringLiteral("Kunde ikke definert!"));
        return;
    }
    // The technician's dialog opens on the file chosen last time; the office's starts empty.
    const QString path = app().fileDialogs->openFile(
        QString(), m_window == DocumentWindow::Technician ? m_lastFile : QString(), QString());
    if (path.isEmpty())
        return;
    m_lastFile = path;
    // The qualifier is needed because the member of the same name hides the free function.
    if (vyra::addDocument(kundeId, path) > 0) {
        // Without this the technician's fill() would return early for the same customer and the
        // new document would not appear.
        m_filled = false;
        fill(kundeId);
    }
}

int DocumentGrid::currentId() const
{
    const int row = m_grid->currentRow();
    return row < 0 ? 0 : cell(row, 0).toInt();
}

QString DocumentGrid::cell(int row, int column) const
{
    const QTableWidgetItem* i = m_grid->item(row, column);
    return i ? i->text() : QString();
}

void DocumentGrid::setMark(int filId, const QString& holder)
{
    // A document outside the current list matches no row and is ignored; an empty holder clears
    // the mark.
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        if (cell(r, 0).toInt() == filId) {
            m_grid->setItem(r, markColumn(m_window), item(holder));
            return;
        }
    }
}

void DocumentGrid::doubleClick()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const int id = cell(row, 0).toInt();
    if (m_window == DocumentWindow::Technician) {
        // In the technician window a failed check stops comment editing as well as opening.
        if (cell(row, 0).isEmpty() || !documentSession().watcher.checkFree(id))
            return;
    }
    // A double-click up to the comment's right edge edits the comment; further right it opens.
    const int column = m_grid->columnAt(m_pointerX);
    // Columns 0 to 2 edit in the office grid, 0 to 1 in the technician's. A pointer beyond the
    // last column gives -1 and so opens the document.
    if (column >= 0 && column <= commentColumn(m_window)) {
        QString typed;
        // The cell takes the text as stored, already cut to its maximum length, so no refill is
        // needed.
        if (editComment(id, cell(row, commentColumn(m_window)), &typed))
            m_grid->setItem(row, commentColumn(m_window), item(typed));
        return;
    }
    if (cell(row, 0).isEmpty())
        return;
    documentSession().watcher.open(id, cell(row, fileNameColumn(m_window)), m_window);
}

void DocumentGrid::deleteCurrent()
{
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    if (deleteDocument(cell(row, 0).toInt(), cell(row, fileNameColumn(m_window)), m_window == DocumentWindow::Office)) {
        m_filled = false;
        fill(m_kundeId);
    }
}

bool DocumentGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pointerX = int(static_cast<QMouseEvent*>(event)->position().x());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            m_pointerX = int(static_cast<QMouseEvent*>(event)->position().x());
            // Only a double-click on a row counts; that row becomes the current one.
            const QModelIndex at = m_grid->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (at.isValid()) {
                // doubleClick() works on the current row, so it has to be set first.
                m_grid->setCurrentCell(at.row(), at.column());
                doubleClick();
            }
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyRelease
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteCurrent();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vyra
