#pragma once
// The live update's window: a list of files with the progress of their transfer. The start-up
// install fills it from the update store and copies the files to the workstation (AddFile,
// DownloadFiles); the web update check (SjekkWebUpdate) fills it from the maker's update list and
// drives the same list and bar while it fetches files from the maker's web server.

#include "core/WindowLoad.h"
#include "core/db/Db.h"
#include "core/ui/Network.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>

class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace vyra {

class WindowRegistry;

// Whole-number part of pos / Total x 100; 0 for a Total of 0.
int Percent(qint64 pos, qint64 Total);
// Below 1048576 bytes the size in whole KB followed by " KB", else in whole MB with " MB".
QString AbbrevateBytes(qint64 FileSize);
// Where a stored file of that type goes: the program file and its signature to the program
// folder as "New_" + name, the help file to the user's runtime folder, any other under its name in
// the current folder. Empty for a name that is no plain file name.
QString DownloadTarget(const QString& type, const QString& fileName, const QString& programFolder);

class LiveUpdate : public QDialog, public WindowLoad {
    Q_OBJECT

public:
    explicit LiveUpdate(QWidget* parent = nullptr);
    ~LiveUpdate() override;

    QTreeWidget* ListView1;
    QProgressBar* ProgressBar1;
    QPushButton* Command1;

    // Where program files go; the running program's folder unless a caller says otherwise.
    QString programFolder;
    // The longest the web check's transfers may take, whole: the list (and a signature), and
    // each listed file. A server that sends a byte now and then is cut off at these.
    int listBoundMs = 2 * 60 * 1000;
    int fileBoundMs = 30 * 60 * 1000;
    // The most one web check fetches in all, its files and the program's signature together (a
    // program file of ours is some tens of MB): a list whose sizes add up to more is refused before
    // anything is fetched, and a server that sends more than it listed is cut off at what is left.
    qint64 downloadBound = qint64(512) * 1024 * 1024;

    // Adds the newest stored version of the file (by name, any letter case) that has content.
    // False when there is none.
    bool AddFile(const QString& File, Db& LocalDB);
    // Copies every listed file to its target, one after the other, showing the window meanwhile;
    // returns when the last one is written and the window has closed.
    void DownloadFiles();
    bool Downloading() const { return m_downloading; }
    // The path an entry (numbered from 1) was written to; empty before it was.
    QString writtenPath(int entry) const;
    // The stored version number of an entry (numbered from 1); 0 for no such entry.
    int entryVersion(int entry) const;
    int entryCount() const { return int(m_entries.size()); }

    // The web update check: reads the update list, asks the user and fetches, verifies and
    // stores the new files. With Silent nothing is shown and nothing is fetched.
    void SjekkWebUpdate(bool Silent);
    bool cancelled() const { return m_cancel; }

protected:
    // Opened with the Tag "Sjekk", the window is the menu's check for updates: it runs the check,
    // which shows the window only while it fetches, and stays no window of its own (false).
    bool Form_Load() override;

private:
    struct Entry {
        qint64 id = 0;
        QString fileName;
        int fileVersion = 0;
        qint64 fileSize = 0;
        QString type;
        int chunks = 0;
        int fetched = 0;
        QString written;
    };
    void copyEntry(int index);
    void setLoaded(int row, const QString& text);
    // GET with the window alive, "Avbryt" able to stop it and the current line's progress shown.
    HttpResponse fetch(const QString& path, int wholeMs, qint64 maxBytes);
    // "Avbryt": the transfer under way stops at once and the check at its next test of the flag.
    void cancelTransfer();

    QList<Entry> m_entries;
    int m_totalChunks = 0;
    int m_fetchedChunks = 0;
    bool m_downloading = false;
    bool m_cancel = false;
    int m_current = -1;
    QByteArray m_content;
};

// "LiveUpdate" in the window registry. Mode "Sjekk" (the main window's menu) runs the web update
// check and opens no window of its own; any other mode opens the empty window.
void registerLiveUpdate(WindowRegistry& windows);

}  // namespace vyra
