#include "liveupdate/HelpFile.h"

#include "core/AppState.h"
#include "core/Digests.h"
#include "documents/FileStore.h"
#include "liveupdate/UpdateStore.h"

#include <QFile>

namespace vyra {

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
    const QString local = a.TempMappe + helpUpdateName();
    QString title = QStringLiteral("VYRAHELP");
    if (QFile::exists(local)) {
        if (hash.isNull() || HashFile(local) == hash.toString()) {
            a.HelpFile = local;
            return;
        }
        QFile old(local);
        if (!old.remove()) {
            msgBox(QStringLiteral("Greide ikke slette lokal fil!\r\nFeil: ") + QString::number(int(old.error()))
                   + QLatin1Char(' ') + old.errorString());
            return;
        }
        title = helpUpdateName();
    }
    frmLastNed transfer;
    transfer.LagreFilFraBasen(local, id, title, QStringLiteral("LiveUpdate"));
    transfer.exec();
    a.HelpFile = local;
}

}  // namespace vyra
