/*
 * Opens documents stored in the database for editing in an external program and stores the changes
 * back. DocumentWatcher::open fetches a local copy, takes the ÅpnetAv mark for this user, starts
 * the program and adds an entry to OpenDocuments. While entries are watched, Timer1 drives pass,
 * which notices an ended program or a changed copy and hands the entry to storeAgain. Closing by
 * hand goes through the same storeAgain. The mark in the Fil row keeps other workstations out, so
 * it has to be taken before the program starts and given up only by the one who holds it.
 */
#include "documents/OpenDocuments.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"
#include "documents/DocumentProgress.h"
#include "documents/FileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

#include <cerrno>
#include <sys/stat.h>

namespace vyra {

namespace {

QString userName()
{
    return app().login.AktivBrukerNavn;
}

// The holder of a document: the mark's text, empty when free; nullopt when the row is gone, and
// nullopt with *err set when it could not be read.
std::optional<QString> holderOf(int filId, DbError* err = nullptr)
{
    // A NULL mark and an empty one both come back as an empty string, so callers test only
    // isEmpty(). Without err, a failed read and a missing row look the same to the caller.
    DbRows q = app().db().query(QStringLiteral("SELECT ÅpnetAv FROM Fil WHERE ID = ?"), {filId}, err);
    if (q.failed() || !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

void refuseInUse(const QString& holder)
{
    msgBox(QStringLiteral("Filen er allerede i bruk av: ") + holder);
}

void refuseStart(const QString& path, int number, const QString& description)
{
    msgBox(QStringLiteral("Greide ikke starte prammet for filen: ") + path + QStringLiteral("\nFeil nr: ")
           + QString::number(number) + QLatin1Char(' ') + description);
}

}  // namespace

QString workingFolder(QString* error)
{
    // The result ends in a slash because open builds its paths by plain concatenation. An empty
    // result means failure, and *error is written only then.
    const QString folder = privateTempFolder();
    if (folder.isEmpty() && error)
        *error = QStringLiteral("Greide ikke lage en privat mappe for arbeidskopier.");
    return folder.isEmpty() ? folder : folder + QLatin1Char('/');
}

QString plainFileName(const QString& storedName, int filId)
{
    // The stored name becomes part of a local path, so only its last component is kept. NUL
    // characters go because a system call would end the name there.
    QString name = FileNameFromPath(storedName).trimmed();
    name.remove(QChar(0));
    // These names would point at a folder instead of a file. With filId 42 the copy is called
    // Dokument42.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("Dokument%1").arg(filId);
    // A file name holds at most 255 bytes, and the copy is first written under the name plus a
    // short suffix: longer names lose the end of their stem, never their type.
    constexpr qsizetype kMaxNameBytes = 240;
    // The limit is counted in UTF-8 bytes, not characters: a letter such as Å takes two.
    if (name.toUtf8().size() > kMaxNameBytes) {
        // An ending of more than 20 bytes is not treated as a file type; the name is then cut from
        // its end as a whole.
        QString suffix = QFileInfo(name).suffix();
        if (suffix.toUtf8().size() > 20)
            suffix.clear();
        QString stem = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
        // The dot counts too. For 300 letters a followed by .pdf, room is 240 - (3 + 1) = 236, so
        // 236 letters stay and the name is exactly 240 bytes.
        const qsizetype room = kMaxNameBytes - (suffix.isEmpty() ? 0 : suffix.toUtf8().size() + 1);
        // A character outside the basic plane is two QChars, a surrogate pair. Both go together,
        // since half a pair is not valid text.
        while (stem.toUtf8().size() > room)
            stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
        name = suffix.isEmpty() ? stem : stem + QLatin1Char('.') + suffix;
    }
    return name;
}

bool wouldRunCode(const QString& path)
{
    // Matched with inherits, so a type derived from one of these is caught as well.
    static const QStringList runnable{
        QStringLiteral("application/x-executable"), QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"), QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"), QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-bat"), QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"), QStringLiteral("text/x-python3"), QStringLiteral("application/x-ruby"),
        QStringLiteral("application/x-php"), QStringLiteral("application/javascript"),
        QStringLiteral("text/javascript"), QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/vnd.appimage"), QStringLiteral("application/x-appimage"),
        QStringLiteral("application/x-csh"), QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-java-jnlp-file"), QStringLiteral("application/vnd.debian.binary-package"),
        QStringLiteral("application/x-deb"), QStringLiteral("application/x-rpm"),
        QStringLiteral("application/vnd.flatpak"), QStringLiteral("application/vnd.flatpak.ref"),
        QStringLiteral("application/vnd.flatpak.repo"), QStringLiteral("application/x-snap"),
        QStringLiteral("application/vnd.snap")};
    static const QStringList extensions{
        QStringLiteral("sh"), QStringLiteral("bash"), QStringLiteral("zsh"), QStringLiteral("csh"),
        QStringLiteral("ksh"), QStringLiteral("py"), QStringLiteral("pyw"), QStringLiteral("pl"),
        QStringLiteral("rb"), QStringLiteral("php"), QStringLiteral("js"), QStringLiteral("jar"),
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("ps1"), QStringLiteral("vbs"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run"), QStringLiteral("bin"),
        QStringLiteral("so"), QStringLiteral("lnk"), QStringLiteral("jnlp"), QStringLiteral("deb"),
        QStringLiteral("rpm"), QStringLiteral("flatpak"), QStringLiteral("flatpakref"),
        QStringLiteral("flatpakrepo"), QStringLiteral("snap")};
    // Only the last ending counts, in any letter case: report.pdf.SH gives sh and is refused
    // without the file being read.
    if (extensions.contains(QFileInfo(path).suffix().toLower()))
        return true;
    // By name and by content: a program does not become a picture by being called one.
    const QMimeDatabase db;
    for (const QMimeType& mime : {db.mimeTypeForFile(path), db.mimeTypeForFile(path, QMimeDatabase::MatchContent)})
        for (const QString& m : runnable)
            if (mime.inherits(m))
                return true;
    // A script may have a type missing from the list, so the two bytes that name an interpreter
    // are checked directly. A file that cannot be opened gives false here.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.peek(2) == "#!";
}

DocumentWatcher::DocumentWatcher()
{
    // The timer is only set up here. open starts it with the first entry, and pass stops it when
    // nothing is watched any more.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &DocumentWatcher::pass);
}

OpenDocument* DocumentWatcher::entryFor(int filId)
{
    // Finished entries can remain in the list until pass clears it, hence the test on watched().
    // The pointer leads into the list itself, so it must not be used after an append or a clear.
    for (OpenDocument& d : OpenDocuments)
        if (d.FilID == filId && d.watched())
            return &d;
    return nullptr;
}

bool DocumentWatcher::isWatched(int filId) const
{
    for (const OpenDocument& d : OpenDocuments)
        if (d.FilID == filId && d.watched())
            return true;
    return false;
}

bool DocumentWatcher::checkFree(int filId)
{
    // The own list is asked first, which spares a database read when this program has the document
    // open itself.
    if (const OpenDocument* mine = entryFor(filId)) {
        refuseInUse(mine->Holder);
        return false;
    }
    // A mark that could not be read frees nothing.
    DbError e;
    const auto holder = holderOf(filId, &e);
    if (e) {
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        return false;
    }
    if (holder && !holder->isEmpty()) {
        refuseInUse(*holder);
        return false;
    }
    // A row that is gone also ends here as free. The answer reserves nothing: someone may take the
    // mark right after, and open checks again when it takes it.
    return true;
}

OpenResult DocumentWatcher::open(int filId, const QString& storedName, DocumentWindow window)
{
    if (OpenDocument* mine = entryFor(filId)) {
        // Without HandedOff the started program is still being followed, and its end will be
        // handled by pass. Only a handed-off document needs the user to say when the work is done.
        if (!mine->HandedOff) {
            refuseInUse(mine->Holder);
            return OpenResult::InUse;
        }
        const MsgResult r = msgBox(QStringLiteral("Dokumentet er fortsatt åpent: ") + mine->FileName
                                       + QStringLiteral("\nEr du ferdig med dokumentet?"),
                                   MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes);
        if (r != MsgResult::Yes)
            return OpenResult::Kept;
        return close(filId) ? OpenResult::Closed : OpenResult::Failed;
    }

    // A read that failed knows nothing of the document: it is not gone.
    DbError e;
    const auto holder = holderOf(filId, &e);
    if (e) {
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        return OpenResult::Failed;
    }
    if (!holder) {
        msgBox(QStringLiteral("Dokumentet finnes ikke lenger i Basen!"));
        return OpenResult::Failed;
    }
    if (!holder->isEmpty()) {
        if (window == DocumentWindow::Office && hasRight(Right::Supervisor)) {
            const MsgResult r = msgBox(QStringLiteral("Filen er allerede i bruk av: ") + *holder
                                           + QStringLiteral("\nØnsker du å gjøre filen tilgjengelig igjen?"),
                                       MsgButtons::YesNo, MsgIcon::Question, MsgResult::Yes);
            if (r == MsgResult::Yes) {
                // Clears the mark whoever holds it, unlike clearMark, because the supervisor is
                // releasing another user's document.
                app().db().exec(QStringLiteral("UPDATE Fil SET ÅpnetAv = '' WHERE ID = ?"), {filId});
                emit freed(filId);
            }
            return OpenResult::Released;
        }
        refuseInUse(*holder);
        return OpenResult::InUse;
    }

    // Each document gets a folder of its own, so two documents of one name never share a copy.
    QString why;
    QString folder = workingFolder(&why);
    if (!folder.isEmpty()) {
        folder += QString::number(filId) + QLatin1Char('/');
        // A folder left from an earlier opening is accepted, which lets a copy that is already
        // there be compared and reused below. Mode 0700 keeps other users out of a new one.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            folder.clear();
    }
    const QString name = plainFileName(storedName, filId);
    if (folder.isEmpty()) {
        refuseStart(name, 5, why.isEmpty() ? QStringLiteral("Greide ikke lage mappen for arbeidskopien.") : why);
        return OpenResult::Failed;
    }
    const QString path = folder + name;

    bool fetch = true;
    // exists() follows links and is false for a link whose target is missing, so links are tested
    // for separately. A link gets an empty digest, which means it is never reused: it is removed
    // and a real file fetched in its place.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path)) {
        const QString local = QFileInfo(path).isSymLink() ? QString() : HashFile(path);
        const QVariant stored = app().db().scalar(QStringLiteral("SELECT Hash FROM Fil WHERE ID = ?"), {filId});
        // A copy whose digest matches the stored one saves the transfer. It is also kept when the
        // query gives no valid value to compare with.
        if (!local.isEmpty() && (!stored.isValid() || stored.toString() == local)) {
            fetch = false;
        } else {
            QFile old(path);
            if (!old.remove()) {
                msgBox(QStringLiteral("Greide ikke slette lokal fil!\nFeil: ") + QString::number(int(old.error()))
                       + QLatin1Char(' ') + old.errorString());
                return OpenResult::Failed;
            }
        }
    }
    if (fetch) {
        frmLastNed transfer;
        transfer.LagreFilFraBasen(path, filId, name, QStringLiteral("Fil"));
        // The transfer has told the user; without a whole copy there is nothing to open or mark.
        if (!transfer.exec()) {
            documentProgress().refresh();
            return OpenResult::Failed;
        }
    }
    documentProgress().refresh();

    // The check reads the content, so it has to follow the transfer. It comes before the mark is
    // taken, so a refusal leaves nothing to undo in the database.
    if (wouldRunCode(path)) {
        refuseStart(path, 5, QStringLiteral("Filtypen kan kjøre programkode og startes ikke."));
        return OpenResult::Failed;
    }
    // The mark is taken before the start, in one statement, so two workstations cannot both win.
    const QString me = userName();
    int taken = 0;
    if (const DbError e = app().db().exec(
            QStringLiteral("UPDATE Fil SET ÅpnetAv = ? WHERE ID = ? AND (ÅpnetAv IS NULL OR ÅpnetAv = '')"), {me, filId}, &taken)) {
        msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
        return OpenResult::Failed;
    }
    // If two workstations both read an empty mark above, the first UPDATE changes one row and the
    // second finds the condition no longer true and changes 0. The second one ends here without
    // starting a program.
    if (taken != 1) {
        // Taken meanwhile: the holder is named only as read, never as nobody.
        DbError e;
        const auto holder = holderOf(filId, &e);
        if (e) {
            msgBox(e.text, MsgButtons::Ok, MsgIcon::Critical);
            return OpenResult::Failed;
        }
        refuseInUse(holder.value_or(QString()));
        return OpenResult::InUse;
    }
    const int handle = app().processes->openDocument(path);
    if (handle == 0) {
        // No entry exists yet, so pass would never give this mark back; it has to be done here.
        app().db().exec(QStringLiteral("UPDATE Fil SET ÅpnetAv = '' WHERE ID = ? AND ÅpnetAv = ?"), {filId, me});
        refuseStart(path, 1155, QStringLiteral("Ingen program er knyttet til denne filtypen."));
        return OpenResult::Failed;
    }
    // The entry is made only once the mark is held and the program started. Holder keeps the name
    // as it was written to the mark, since later updates compare against exactly that text.
    OpenDocument doc;
    doc.ProcessHandle = handle;
    doc.FilID = filId;
    doc.FileName = name;
    doc.Folder = folder;
    doc.Holder = me;
    doc.Started = app().clock->now();
    OpenDocuments.append(doc);
    Timer1.start();
    emit marked(filId, me);
    return OpenResult::Opened;
}

void DocumentWatcher::clearMark(const OpenDocument& doc)
{
    // The condition on the holder protects a mark that has changed hands: if a supervisor released
    // the document and a colleague then opened it, the colleague's mark stays.
    app().db().exec(QStringLiteral("UPDATE Fil SET ÅpnetAv = '' WHERE ID = ? AND ÅpnetAv = ?"),
                    {doc.FilID, doc.Holder});
}

namespace {

// Where the edits are when they could not be stored; the copy is never deleted by the watcher.
QString keptCopy(const OpenDocument& doc)
{
    return QStringLiteral("\nDen endrede filen er tatt vare på i: ") + QDir::toNativeSeparators(doc.path());
}

}  // namespace

// False means that a store was tried and failed, so the entry must stay watched. True means
// nothing is left to try, which covers an unchanged copy, an unreadable copy and a missing row as
// well as a successful store. With clear set, the mark is given up too.
bool DocumentWatcher::storeAgain(OpenDocument& doc, bool clear)
{
    Db& db = app().db();
    QFile file(doc.path());
    const QString digest = HashFile(doc.path());
    const QVariant stored = db.scalar(QStringLiteral("SELECT Hash FROM Fil WHERE ID = ?"), {doc.FilID});
    // A row that is gone has nothing left to store into: the copy stays where the user is told.
    if (!digest.isEmpty() && !stored.isValid()) {
        msgBox(QStringLiteral("Dokumentet ") + doc.FileName + QStringLiteral(" finnes ikke lenger i Basen!")
                   + keptCopy(doc),
               MsgButtons::Ok, MsgIcon::Warning);
        return true;
    }
    // A copy that cannot be read leaves the stored content as it was.
    if (digest.isEmpty() || !stored.isValid() || stored.toString() == digest || !file.open(QIODevice::ReadOnly)) {
        // Nothing is written in this case, so the mark needs an update of its own. After a store
        // it is cleared inside the transaction instead.
        if (clear && stored.isValid())
            clearMark(doc);
        return true;
    }
    beginStoreProgress();
    DbError e;
    if (!db.transaction()) {
        e = db.lastError();
    } else {
        // The content is replaced as a whole: old chunks must go first, because new ones are
        // appended under the same FilID and reading returns every chunk of the row. Deleting and
        // storing share one transaction, so the rollback brings the old content back when a later
        // step fails.
        e = db.exec(QStringLiteral("DELETE FROM FilData WHERE FilID = ?"), {doc.FilID});
        if (!e) {
            // Content and mark change together, so nobody finds the document free with the old
            // content in it. The CASE leaves a mark held by someone else untouched.
            e = clear ? db.exec(QStringLiteral("UPDATE Fil SET Hash = ?, FileSize = ?, "
                                               "ÅpnetAv = CASE WHEN ÅpnetAv = ? THEN '' ELSE ÅpnetAv END WHERE ID = ?"),
                                {digest, file.size(), doc.Holder, doc.FilID})
                      : db.exec(QStringLiteral("UPDATE Fil SET Hash = ?, FileSize = ? WHERE ID = ?"),
                                {digest, file.size(), doc.FilID});
        }
        if (!e)
            e = storeChunksAsRecorded(db, file, doc.FilID, doc.FileName);
        if (!e && !db.commitOrLook(QStringLiteral("SELECT ID FROM Fil WHERE ID = ? AND Hash = ?"), {doc.FilID, digest}))
            e = db.lastError();
        if (e)
            db.rollback();
    }
    // The display is put back to rest before any message, on success and failure alike.
    endStoreProgress();
    if (e) {
        msgBox(QStringLiteral("Greide ikke lagre endringene i ") + doc.FileName + QStringLiteral(" i Basen!\nFeil: ")
                   + QString::number(e.number) + QLatin1Char(' ') + e.text + keptCopy(doc),
               MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    return true;
}

void DocumentWatcher::finish(OpenDocument& doc)
{
    // With both fields reset the entry no longer counts as watched, but it stays in the list until
    // pass clears it. The database is not touched here; storeAgain must have dealt with the mark
    // before.
    doc.ProcessHandle = 0;
    doc.HandedOff = false;
    emit freed(doc.FilID);
}

void DocumentWatcher::pass()
{
    // Storing shows messages and finish emits a signal, either of which may lead back here. A
    // nested pass would work on the same entries and could clear the list under the references
    // held by the outer one.
    if (m_inPass)
        return;
    m_inPass = true;
    Processes& processes = *app().processes;
    for (qsizetype i = 0; i < OpenDocuments.size(); ++i) {
        OpenDocument& doc = OpenDocuments[i];
        if (doc.ProcessHandle != 0) {
            if (processes.isRunning(doc.ProcessHandle))
                continue;
            processes.release(doc.ProcessHandle);
            doc.ProcessHandle = 0;
            // A starter that ends this soon is taken to have passed the document on to another
            // program, so its end does not mean the editing is over. The mark is then kept. In the
            // test below storeAgain stands first because it must run in both cases.
            const bool handedOff = doc.Started.secsTo(app().clock->now()) < kHandOffSeconds;
            // A copy that could not be stored stays watched until the user closes it in VYRA.
            if (!storeAgain(doc, !handedOff) || handedOff) {
                doc.HandedOff = true;
                const QFileInfo info(doc.path());
                // The state seen now is the baseline for later passes. Size -1 stands for a
                // missing file, which tells it apart from an empty one of size 0.
                doc.SeenModified = info.lastModified();
                doc.SeenSize = info.exists() ? info.size() : -1;
                continue;
            }
            finish(doc);
        } else if (doc.HandedOff) {
            const QFileInfo info(doc.path());
            const qint64 size = info.exists() ? info.size() : -1;
            if (info.lastModified() == doc.SeenModified && size == doc.SeenSize)
                continue;
            // Tried once per change, so a failing store does not ask every second.
            storeAgain(doc, false);
            // These values were read before the store, and QFileInfo keeps them. A write made
            // while storing therefore shows as a new change on the next pass.
            doc.SeenModified = info.lastModified();
            doc.SeenSize = size;
        }
    }
    // Entries are dropped all at once, and only when none is watched, so the loop above never has
    // one removed beneath it. Until then finished entries are just skipped.
    bool any = false;
    for (const OpenDocument& d : OpenDocuments)
        any = any || d.watched();
    if (!any) {
        Timer1.stop();
        OpenDocuments.clear();
    }
    m_inPass = false;
}

bool DocumentWatcher::close(int filId)
{
    OpenDocument* doc = entryFor(filId);
    // Nothing watched counts as closed, so calling this twice for one document does no harm.
    if (!doc)
        return true;
    // The program may still be running. Its handle is given up here, and its end is no longer
    // waited for.
    if (doc->ProcessHandle != 0) {
        app().processes->release(doc->ProcessHandle);
        doc->ProcessHandle = 0;
    }
    // Set before storing, so that after a failure the entry remains watched through changes to its
    // file and open offers to close it again.
    doc->HandedOff = true;
    if (!storeAgain(*doc, true))
        return false;
    finish(*doc);
    // Stops the timer and empties the list at once if this was the last document. doc may point to
    // a removed entry afterwards and must not be used.
    pass();
    return true;
}

}  // namespace vyra
