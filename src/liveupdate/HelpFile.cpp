/*
 * Keeps a local copy of the help file in step with the one stored in the database. UpdateHelpFile
 * finds the stored file's row, compares its hash with the local copy, fetches the file through a
 * transfer dialog when needed, and records the path that helpFile gives out.
 */
#include "liveupdate/HelpFile.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "core/db/Db.h"
#include "documents/FileStore.h"
#include "liveupdate/UpdateStore.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vyra {

QString HelpFileFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

QString& helpFile()
{
    struct Help {
        QString file;
    };
    return app().subsystemState<Help>().file;
}

void UpdateHelpFile()
{
    AppState& a = app();
    QSqlQuery q = a.db().query(QStringLiteral("SELECT ID, Hash FROM LiveUpdate WHERE lower(FileName) = lower(?) AND Type = ?"),
                               {helpUpdateName(), helpUpdateType()});
    if (!q.next())
        return;
    const int id = q.value(0).toInt();
    const QVariant hash = q.value(1);
    q.finish();
    const QString folder = HelpFileFolder();
    if (folder.isEmpty())
        return;
    const QString local = folder + helpUpdateName();
    // When the old copy cannot be deleted the user is told why, and the update stops with helpFile
    // unchanged.
    auto remove = [&] {
        QFile old(local);
        if (old.remove())
            return true;
        msgBox(QStringLiteral("Greide ikke slette lokal fil!\r\nFeil: ") + QString::number(int(old.error()))
               + QLatin1Char(' ') + old.errorString());
        return false;
    };
    QString title = QStringLiteral("VYRAHELP");
    const QFileInfo copy(local);
    if (copy.isSymLink()) {
        // A link in the copy's place is never followed: it goes, and the stored file is fetched.
        if (!remove())
            return;
    } else if (copy.exists()) {
        // A row without a hash gives nothing to compare with, so an existing copy is kept. Case is
        // ignored because hexadecimal digits may be stored in either.
        if (hash.isNull() || HashFile(local).compare(hash.toString(), Qt::CaseInsensitive) == 0) {
            helpFile() = local;
            return;
        }
        if (!remove())
            return;
        title = helpUpdateName();
    }
    frmLastNed transfer;
    transfer.LagreFilFraBasen(local, id, title, QStringLiteral("LiveUpdate"));
    transfer.exec();
    helpFile() = local;
}

}  // namespace vyra
