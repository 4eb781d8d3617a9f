#pragma once
// Opening a stored document under the check-out mark (Fil.ÅpnetAv), watching the program that shows
// it, and storing the working copy again when it has changed. One watcher serves the office and the
// technician window alike; the windows follow its signals to show the mark in their grids.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace vyra {

enum class DocumentWindow { Office, Technician };

struct OpenDocument {
    int ProcessHandle = 0;     // 0: the program has ended (or handed the document on)
    int FilID = 0;
    QString FileName;          // the working copy's name: the stored name as a plain base name
    QString Folder;            // the working copy's folder, ending in '/'
    QString Holder;            // the name written as the mark
    QDateTime Started;
    // The program ended at once, handing the document to an instance already running: the copy
    // is watched for changes until the user closes the document in VYRA.
    bool HandedOff = false;
    QDateTime SeenModified;
    qint64 SeenSize = -1;

    bool watched() const { return ProcessHandle != 0 || HandedOff; }
    QString path() const { return Folder + FileName; }
};

enum class OpenResult {
    Opened,     // program started, mark set, watched
    InUse,      // refused: somebody has it open
    Released,   // a supervisor cleared another user's mark; not opened
    Closed,     // the user closed a handed-on document in VYRA
    Kept,       // the user kept a handed-on document open
    Failed,     // a message told why
};

class DocumentWatcher : public QObject {
    Q_OBJECT
public:
    // A program that ends within this many seconds of its start is taken to have handed the
    // document to an instance that was already running.
    static constexpr int kHandOffSeconds = 5;

    DocumentWatcher();

    // The documents opened in this run and not yet finished, in the order of opening.
    QList<OpenDocument> OpenDocuments;
    // Ticks once a second while a document is watched.
    QTimer Timer1;

    // The check-out check alone: true when the document is free; otherwise the user has been told
    // who holds it. The technician window runs it before the comment edit.
    bool checkFree(int filId);
    // Opens the stored document filId (stored file name storedName) from the given window.
    OpenResult open(int filId, const QString& storedName, DocumentWindow window);
    // One pass over the opened documents (each tick of Timer1).
    void pass();
    // The user is done with a handed-on document: a changed working copy is stored, the mark
    // cleared. False when storing failed (the document stays watched).
    bool close(int filId);
    bool isWatched(int filId) const;

signals:
    // The mark of a document was set to holder (an open) or cleared (end of watch, release).
    void marked(int filId, const QString& holder);
    void freed(int filId);

private:
    OpenDocument* entryFor(int filId);
    // Stores the working copy again when its digest differs from the stored one; with clearMark the
    // mark is cleared too (only while it is still this entry's). False when storing failed.
    bool storeAgain(OpenDocument& doc, bool clearMark);
    void clearMark(const OpenDocument& doc);
    void finish(OpenDocument& doc);
    bool m_inPass = false;
};

// The folder private to the user (mode 0700) that holds the working copies; empty with *error set
// when it cannot be made safe.
QString workingFolder(QString* error = nullptr);
// A stored file name as a plain base name that cannot leave its folder.
QString plainFileName(const QString& storedName, int filId);
// True for files that would run code when started: programs, scripts, desktop entries.
bool wouldRunCode(const QString& path);

}  // namespace vyra
