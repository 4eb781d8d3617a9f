#pragma once
// The "Dokumenter" tab's grid as the office and the technician window both use it: the list of the
// customer's documents, a double-click that edits the comment or opens the document, the Delete key,
// and adding a document from a file. Each window makes one for its own DokGrid.

#include "documents/OpenDocuments.h"

#include <QObject>
#include <QString>

class QTableWidget;

namespace vyra {

class DocumentGrid : public QObject {
    Q_OBJECT
public:
    // Column of the comment and of the mark in each window's grid.
    static int commentColumn(DocumentWindow w) { return w == DocumentWindow::Office ? 2 : 1; }
    static int fileNameColumn(DocumentWindow w) { return w == DocumentWindow::Office ? 3 : 2; }
    static int markColumn(DocumentWindow w) { return w == DocumentWindow::Office ? 6 : 5; }

    DocumentGrid(QTableWidget* grid, DocumentWindow window, QObject* parent = nullptr);

    // Lists the customer's documents. The office grid fills on every call (HentDok); the
    // technician grid once per customer until invalidate() (HentDokumenter), and not for 0.
    void fill(int kundeId);
    // The technician window's work order changed: the next fill lists again.
    void invalidate() { m_filled = false; }
    // The add buttons ("Nytt Dokument", "Legg til Nytt Dokument").
    void addDocument(int kundeId);

    QTableWidget* grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void doubleClick();
    void deleteCurrent();
    int currentId() const;
    QString cell(int row, int column) const;
    void setMark(int filId, const QString& holder);

    QTableWidget* m_grid;
    // Kept apart from the grid: while the grid is destroyed its viewport still sends events here,
    // and the grid may no longer be asked for it.
    QObject* m_viewport;
    DocumentWindow m_window;
    int m_kundeId = 0;
    bool m_filled = false;
    int m_pointerX = 0;  // where the pointer was last pressed, in the viewport
    QString m_lastFile;
};

}  // namespace vyra
