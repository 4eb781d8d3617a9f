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

DatabaseContent databaseContent(Db& db, DbError* error)
{
    // The catalogue, not information_schema: a table the login may not touch is still a table.
    const QString sql = db.engine() == Engine::Postgres
                            ? QStringLiteral("SELECT lower(c.relname) FROM pg_class c WHERE c.relkind IN ('r', 'v', 'p', 'm', 'f') "
                                             "AND c.relnamespace = current_schema()::regnamespace")
                            : QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type IN ('table', 'view') "
                                             "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
    DbRows q = db.query(sql, {}, error);
    if (q.failed())
        return DatabaseContent::Program;
    bool any = false;
    while (q.next()) {
        if (q.value(0).toString() == QLatin1String("schemaversion"))
            return DatabaseContent::Program;
        any = true;
    }
    // The end of the rows and a lost connection look alike.
    if (q.failed()) {
        if (error)
            *error = q.error();
        return DatabaseContent::Program;
    }
    return any ? DatabaseContent::Foreign : DatabaseContent::Empty;
}

QString programTablesRefusal(Db& db)
{
    if (db.engine() != Engine::Postgres)
        return {};
    DbRows q = db.query(QStringLiteral("SELECT COALESCE(has_schema_privilege(current_schema(), 'CREATE'), false), current_user, "
                                       "current_database(), pg_get_userbyid(d.datdba) FROM pg_database d "
                                       "WHERE d.datname = current_database()"));
    if (q.failed())
        return q.error().text;
    if (!q.next() || q.value(0).toBool())
        return {};
    return QStringLiteral("Databasen %2 har ingen VYRA tabeller, og innloggingen %1 har ikke rett til å opprette "
                          "dem.\r\n\r\nBe eieren av databasen, %3, starte VYRA på den først, eller be den som styrer "
                          "databaseserveren gjøre %1 til eier av databasen.")
        .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
}

DbError makeProgramDatabase(Db& db)
{
    if (!db.transaction())
        return db.lastError();
    DbError e = createProgramDatabaseTables(db);
    if (!e) {
        if (!db.commit())
            e = db.lastError();
    } else {
        db.rollback();
    }
    db.forgetColumnCache();
    if (e && !e.connectionLost) {
        DbError again;
        if (databaseContent(db, &again) == DatabaseContent::Program && !again)
            return {};
    }
    return e;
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
        // The user asked for a database in this folder: a folder not there yet is made, and either
        // refusal says why rather than leave him guessing.
        const QString folder = QDir::toNativeSeparators(server.folder);
        if (!QDir().mkpath(server.folder))
            return done(false, QStringLiteral(".\r\nÅrsak: Mappen %1 finnes ikke og kan ikke opprettes.").arg(folder));
        if (DatabaseExists(server, dbName))
            return done(false, QStringLiteral(".\r\nÅrsak: Det finnes allerede en database med dette navnet i mappen %1.")
                                   .arg(folder));
        p.createIfMissing = true;
    } else {
        if (!validServerName(dbName))
            return done(false, invalid);
        // One the administrator made by hand, or another workstation made meanwhile, is said in
        // the user's words, not the server's.
        const QString taken = QStringLiteral(".\r\nÅrsak: Det finnes allerede en database med dette navnet på serveren.");
        if (DatabaseExists(server, dbName))
            return done(false, taken);
        if (DbError e = createDatabaseOnServer(server.server, dbName))
            return done(false, DatabaseExists(server, dbName) ? taken : because(e));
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
        return done(false, QStringLiteral(".\r\nÅrsak: Databasen ble ikke funnet etter at den ble opprettet."));
    if (created)
        *created = p;
    return done(true, {});
}

}  // namespace vyra
