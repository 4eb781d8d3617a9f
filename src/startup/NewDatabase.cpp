#include "startup/NewDatabase.h"

#include "core/db/Db.h"
#include "core/ui/Messages.h"

#include <QDir>
#include <QFile>

namespace vyra {

DbError createProgramDatabaseTables(Db& db)
{
    TableDef version;
    version.name = QStringLiteral("SchemaVersion");
    ColumnDef id = MakeColumn(QStringLiteral("ID"), QStringLiteral("int"), 0, true);
    id.identity = true;
    version.columns = {id, MakeColumn(QStringLiteral("Version"), QStringLiteral("int")),
                       MakeColumn(QStringLiteral("Comment"), QStringLiteral("nvarchar"), 255),
                       MakeColumn(QStringLiteral("UpdateDate"), QStringLiteral("datetime"), 0, false,
                                  QStringLiteral("getdate()"))};
    AddPrimaryKey(version, QStringLiteral("ID"));
    if (DbError e = CreateTable(db, version))
        return e;
    TableDef marker;
    marker.name = QStringLiteral("JOXIDTBL");
    marker.columns = {MakeColumn(QStringLiteral("Comment"), QStringLiteral("nvarchar"), 255)};
    return CreateTable(db, marker);
}

namespace {

// PostgreSQL keeps at most 63 bytes of a name and would silently cut a longer one.
bool validServerName(const QString& name)
{
    if (name.trimmed().isEmpty() || name.toUtf8().size() > 63)
        return false;
    for (const QChar c : name)
        if (c.isNull() || c.category() == QChar::Other_Control)
            return false;
    return true;
}

}  // namespace

bool CreateSQLDB(const DatabaseServer& server, const QString& serverName, const QString& name, DbParams* created,
                 const SchemaWait& wait)
{
    if (wait.msg)
        wait.msg(QStringLiteral("Oppretter database!"));
    auto done = [&](bool ok, const QString& suffix) {
        if (wait.removeMessage)
            wait.removeMessage();
        if (!ok)
            msgBox(QStringLiteral("Kunne ikke opprette database %1 på server %2%3").arg(name, serverName, suffix),
                   MsgButtons::Ok, MsgIcon::Critical);
        return ok;
    };
    // A name is never cut: a cut one would name another database than the user typed.
    const QString invalid = QStringLiteral(". (Ugyldig navn)\n")
        + (server.engine == Engine::Sqlite
               ? QStringLiteral("Navnet må ha 1 til %1 tegn, ikke bare blanke, uten kontrolltegn, \"/\" og \"\\\", "
                                "og kan ikke begynne med \".\".")
                     .arg(kMaxDatabaseName)
               : QStringLiteral("Navnet må ha 1 til 63 tegn (Æ, Ø, Å og andre særtegn teller som to), ikke bare "
                                "blanke, uten kontrolltegn."));
    if (name.size() > kMaxDatabaseName)
        return done(false, invalid);
    const QString& dbName = name;

    // The server's own words on why, after the program's sentence.
    auto because = [](const DbError& e) {
        return e.text.trimmed().isEmpty() ? QString() : QStringLiteral(".\r\nÅrsak: ") + e.text.trimmed();
    };
    DbParams p;
    if (server.engine == Engine::Sqlite) {
        p.engine = Engine::Sqlite;
        p.file = databaseFileName(server.folder, dbName);
        if (p.file.isEmpty())
            return done(false, invalid);
        if (!QDir(server.folder).exists() || DatabaseExists(server, dbName))
            return done(false, {});
        p.createIfMissing = true;
    } else {
        if (!validServerName(dbName))
            return done(false, invalid);
        if (DbError e = createDatabaseOnServer(server.server, dbName))
            return done(false, because(e));
        p = server.server;
        p.database = dbName;
    }
    // A database whose making stopped half way is no program database and would only block its
    // name for the next try: it goes again, before the user hears why.
    auto undo = [&](const DbError& e) {
        if (server.engine == Engine::Sqlite) {
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(p.file + suffix);
        } else {
            execOnServer(server.server, QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbName));
        }
        return done(false, because(e));
    };
    {
        DbError e;
        std::unique_ptr<Db> db = Db::open(p, e);
        if (db)
            e = createProgramDatabaseTables(*db);
        if (e) {
            db.reset();
            return undo(e);
        }
    }
    if (!DatabaseExists(server, dbName))
        return done(false, {});
    if (created)
        *created = p;
    return done(true, {});
}

}  // namespace vyra
