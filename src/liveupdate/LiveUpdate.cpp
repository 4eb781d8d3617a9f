/*
 * Copies queued files from the update store to disk and shows their progress in a small window.
 * AddFile has to come first: it appends an entry and a list row at the same index, and copyEntry
 * relies on that pairing to update the right line. DownloadFiles then walks the entries in order;
 * copyEntry gathers a file's chunks in memory, checks them and only then writes. Callers learn the
 * outcome from writtenPath and entryVersion, which count entries from 1 although the list inside
 * counts from 0.
 */
#include "liveupdate/LiveUpdate.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "core/ProgramFiles.h"
#include "core/Twips.h"
#include "core/WindowRegistry.h"
#include "core/db/Db.h"
#include "core/Wait.h"
#include "documents/FileStore.h"
#include "liveupdate/HelpFile.h"
#include "liveupdate/UpdateStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>

namespace vyra {

int Percent(qint64 pos, qint64 Total)
{
    if (Total <= 0)
        return 0;
    // Multiplying before dividing keeps the fraction that integer division would lose: 3 of 8
    // gives 300 / 8 = 37, while 3 / 8 x 100 would give 0.
    return int(pos * 100 / Total);
}

QString AbbrevateBytes(qint64 FileSize)
{
    // Both divisions round down: 1023 bytes show as "0 KB", 1048575 as "1023 KB" and 2097151 as "1
    // MB".
    if (FileSize < 1048576)
        return QString::number(FileSize / 1024) + QStringLiteral(" KB");
    return QString::number(FileSize / 1048576) + QStringLiteral(" MB");
}

QString DownloadTarget(const QString& type, const QString& fileName, const QString& programFolder)
{
    // The name is checked before any branch joins it to a folder, so no branch has to check it
    // again.
    const QString name = SafeUpdateName(fileName);
    if (name.isEmpty())
        return {};
    const QString t = type.toUpper();
    // The "New_" prefix keeps the copy apart from the installed program files until
    // InstallProgramUpdate has verified it and renames it to a numbered one.
    if (t == programUpdateType() || t == signatureUpdateType())
        return QDir(programFolder).filePath(QStringLiteral("New_") + name);
    // Without a runtime folder the target is empty, which copyEntry treats as a failed write.
    if (t == helpUpdateType())
        return HelpFileFolder().isEmpty() ? QString() : HelpFileFolder() + name;
    return name;
}

LiveUpdate::LiveUpdate(QWidget* parent)
    : QDialog(parent)
    , programFolder(ProgramFolder())
{
    setObjectName(WindowNames::LiveUpdate.text());
    setWindowTitle(QStringLiteral("Laster ned oppdateringer..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    useWindowFont(this);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("Fil Navn"), QStringLiteral("Størrelse"), QStringLiteral("Nedlastet"),
                                QStringLiteral("Hash"), QStringLiteral("Type"), QStringLiteral("Dato"),
                                QStringLiteral("Versjon")});
    // Widths in twips, one for each of the seven header labels; a column added there needs a width
    // here and a higher loop bound.
    const int widths[] = {1700, 1000, 1000, 3700, 1000, 800, 900};  // the hash shown whole
    for (int c = 0; c < 7; ++c)
        ListView1->setColumnWidth(c, twipsToPixels(widths[c]));
    ListView1->setGeometry(twipRect(120, 120, 10440, 2895));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    // The range starts as 0 to 1 because a QProgressBar whose minimum and maximum are both 0 shows
    // a busy animation instead of an empty bar.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setGeometry(twipRect(120, 3135, 10440, 255));

    Command1 = new QPushButton(QStringLiteral("Avbryt"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twipRect(4733, 3510, 1215, 375));
    // Cancels the web transfer; a copy from the database runs to its end.
    connect(Command1, &QPushButton::clicked, this, &LiveUpdate::cancelTransfer);

    const QRect client = twipRect(0, 0, 10680, 4005);
    setFixedSize(client.size());
}

LiveUpdate::~LiveUpdate() = default;

void LiveUpdate::cancelTransfer()
{
    // The flag is set first and also without a network object, so the cancellation is remembered
    // even when no transfer can be stopped.
    m_cancel = true;
    if (app().network)
        app().network->cancel();
}

// Works in two steps: find the highest version number, then read the row that carries it with its
// number of chunks. The inner join yields no row for a version without chunks, so the result is
// then false and no older version is tried.
bool LiveUpdate::AddFile(const QString& File, Db& LocalDB)
{
    DbError e;
    const QVariant newest =
        LocalDB.scalar(QStringLiteral("SELECT max(FileVersion) FROM LiveUpdate WHERE lower(FileName) = lower(?)"), {File}, &e);
    // max() over no matching rows still returns one row, holding NULL; that is how an unknown file
    // name shows.
    if (e || newest.isNull())
        return false;
    QSqlQuery q = LocalDB.query(
        QStringLiteral("SELECT LiveUpdate.ID, LiveUpdate.FileName, LiveUpdate.FileVersion, LiveUpdate.FileSize, "
                       "LiveUpdate.Type, count(LiveUpdateData.ID) AS Chunks FROM LiveUpdate INNER JOIN LiveUpdateData "
                       "ON LiveUpdate.ID = LiveUpdateData.LiveUpdateID WHERE lower(LiveUpdate.FileName) = lower(?) "
                       "AND LiveUpdate.FileVersion = ? GROUP BY LiveUpdate.ID, LiveUpdate.FileName, "
                       "LiveUpdate.FileVersion, LiveUpdate.FileSize, LiveUpdate.Type ORDER BY LiveUpdate.ID"),
        {File, newest}, &e);
    if (e || !q.next())
        return false;
    Entry entry;
    entry.id = q.value(0).toLongLong();
    entry.fileName = q.value(1).toString();
    entry.fileVersion = q.value(2).toInt();
    entry.fileSize = q.value(3).toLongLong();
    entry.type = q.value(4).toString();
    entry.chunks = q.value(5).toInt();
    q.finish();  // only the first row counts
    m_entries << entry;
    new QTreeWidgetItem(ListView1, {entry.fileName, AbbrevateBytes(entry.fileSize), QStringLiteral("0%")});
    // The bar spans all queued files: two files of 300 and 20 chunks give a maximum of 320.
    m_totalChunks += entry.chunks;
    ProgressBar1->setMaximum(std::max(m_totalChunks, 1));
    return true;
}

void LiveUpdate::setLoaded(int row, const QString& text)
{
    // The text is set only when it changes, so a file of thousands of chunks redraws its cell
    // about a hundred times at most.
    if (QTreeWidgetItem* item = ListView1->topLevelItem(row); item && item->text(2) != text)
        item->setText(2, text);
}

void LiveUpdate::copyEntry(int index)
{
    // This reference is held while events run below, so nothing may add to or remove from
    // m_entries until the copy is done; a reallocated list would leave it dangling.
    Entry& entry = m_entries[index];
    m_current = index;
    QByteArray content;
    const DbError e = forEachStoredChunk(app().db(), false, QStringLiteral("LiveUpdate.ID = ?"), {entry.id},
                                         [&](const QByteArray& chunk) {
                                             content += chunk;
                                             ++entry.fetched;
                                             ++m_fetchedChunks;
                                             // Capped because QProgressBar ignores a value above
                                             // its maximum, and more chunks may arrive than
                                             // AddFile counted.
                                             ProgressBar1->setValue(std::min(m_fetchedChunks, ProgressBar1->maximum()));
                                             setLoaded(index, QString::number(Percent(entry.fetched, entry.chunks))
                                                                  + QLatin1Char('%'));
                                             // The copy runs on the window's own thread; without
                                             // this call after each chunk the window would not
                                             // repaint or react until the file was done.
                                             Wait::letEventsRun();
                                             return true;
                                         });
    // A read error is kept as it is; the size and digest are checked only after a clean read.
    const DbError whole = e ? e : checkFetchedWhole(app().db(), false, entry.id, content.size(), HashBytes(content));
    const QString target = DownloadTarget(entry.type, entry.fileName, programFolder);
    // Written beside the target and put in its place whole: a copy that fails half way leaves
    // no partial file, and one that stops short (a lost connection) writes nothing.
    QSaveFile out(target);
    // The order matters: the file is opened only once the content has passed and the chunk count
    // equals the one AddFile saw, and commit comes last. Without a commit QSaveFile drops its
    // temporary file and leaves an existing target untouched.
    const bool written = !whole && entry.fetched == entry.chunks && !target.isEmpty()
        && out.open(QIODevice::WriteOnly) && out.write(content) == content.size() && out.commit();
    if (written)
        entry.written = target;
    else
        msgBox(QStringLiteral("Kunne ikke skrive til filen: \r\n  ") + (target.isEmpty() ? entry.fileName : target)
                   + QStringLiteral("\r\n\r\nOppdatering feilet!"),
               MsgButtons::Ok, MsgIcon::Warning);
}

// One failed file does not stop the rest; its written path just stays empty. The fetched counts
// are not reset here, so a second call over the same entries would fail the chunk count in
// copyEntry.
void LiveUpdate::DownloadFiles()
{
    if (m_entries.isEmpty())
        return;
    m_downloading = true;
    if (!isVisible())
        show();
    for (int i = 0; i < m_entries.size(); ++i)
        copyEntry(i);
    m_downloading = false;
    close();
}

QString LiveUpdate::writtenPath(int entry) const
{
    // Entry 2 reads m_entries[1]. A number out of range gives the same empty path as a failed
    // copy, so InstallProgramUpdate can ask for the signature even when none was queued.
    return entry >= 1 && entry <= m_entries.size() ? m_entries[entry - 1].written : QString();
}

int LiveUpdate::entryVersion(int entry) const
{
    return entry >= 1 && entry <= m_entries.size() ? m_entries[entry - 1].fileVersion : 0;
}

bool LiveUpdate::Form_Load()
{
    // The Tag must be set before this runs; the factory in registerLiveUpdate does so right after
    // construction.
    if (property("Tag").toString() != QLatin1String("Sjekk"))
        return true;
    SjekkWebUpdate(false);
    if (QWidget* main = app().windows.find(WindowNames::frmKunde)) {
        main->raise();
        main->activateWindow();
    }
    return false;
}

void registerLiveUpdate(WindowRegistry& windows)
{
    windows.registerFactory(WindowNames::LiveUpdate, [](const QString& mode) {
        // The window is created without a parent, so no other widget deletes it.
        auto* w = new LiveUpdate;
        w->setProperty("Tag", mode);
        return w;
    });
}

}  // namespace vyra
