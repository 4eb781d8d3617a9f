#include "schema/FirmAccess.h"

#include <QSqlQuery>

namespace vyra {

namespace {

// The version table stands for the program's tables: the catalogue shows it to every login,
// whether or not the login may read it (information_schema hides what a login may not touch).
const QString versionTable = QStringLiteral("FROM pg_class c WHERE c.relname = 'schemaversion' AND c.relkind = 'r' "
                                            "AND c.relnamespace = current_schema()::regnamespace");

}  // namespace

const QString& firmUsersRole()
{
    static const QString role = QStringLiteral("vyra_users");
    return role;
}

DbError grantToFirmUsers(Db& db)
{
    if (db.engine() != Engine::Postgres)
        return {};
    DbError e;
    // A read first: granting rewrites catalogue rows, which two owners' starts must not race for.
    // The role is taken by its row, so that a server without it answers "nothing to grant".
    DbRows q = db.query(
        QStringLiteral("SELECT count(*) FROM pg_roles r WHERE r.rolname = ? "
                       "AND EXISTS (SELECT 1 %1 AND pg_has_role(c.relowner, 'USAGE')) "
                       "AND (NOT has_database_privilege(r.oid, current_database(), 'CONNECT') "
                       "OR NOT has_schema_privilege(r.oid, current_schema(), 'USAGE') "
                       "OR EXISTS (SELECT 1 FROM pg_class t WHERE t.relnamespace = current_schema()::regnamespace "
                       "AND ((t.relkind IN ('r', 'v', 'p') AND NOT (has_table_privilege(r.oid, t.oid, 'SELECT') "
                       "AND has_table_privilege(r.oid, t.oid, 'INSERT') AND has_table_privilege(r.oid, t.oid, 'UPDATE') "
                       "AND has_table_privilege(r.oid, t.oid, 'DELETE'))) "
                       "OR (t.relkind = 'S' AND NOT (has_sequence_privilege(r.oid, t.oid, 'USAGE') "
                       "AND has_sequence_privilege(r.oid, t.oid, 'UPDATE'))))))")
            .arg(versionTable),
        {firmUsersRole()}, &e);
    if (e)
        return e;
    const bool needed = q.next() && q.value(0).toInt() > 0;
    q.finish();
    if (!needed)
        return {};
    // The role's name is the program's own; the database and schema names go through format().
    return db.exec(QStringLiteral("DO $$ BEGIN "
                                  "EXECUTE format('GRANT CONNECT, TEMPORARY ON DATABASE %I TO {role}', current_database()); "
                                  "EXECUTE format('GRANT USAGE ON SCHEMA %I TO {role}', current_schema()); "
                                  "EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO {role}', "
                                  "current_schema()); "
                                  "EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO {role}', "
                                  "current_schema()); "
                                  "END $$")
                       .replace(QStringLiteral("{role}"), firmUsersRole()));
}

QString firmAccessProblem(Db& db)
{
    if (db.engine() != Engine::Postgres)
        return {};
    // Each right on its own: a list of them asks whether any one is held.
    DbRows q = db.query(QStringLiteral("SELECT has_table_privilege(c.oid, 'SELECT') AND has_table_privilege(c.oid, 'INSERT') "
                                       "AND has_table_privilege(c.oid, 'UPDATE') AND has_table_privilege(c.oid, 'DELETE'), "
                                       "current_user, current_database() %1")
                            .arg(versionTable));
    // A read that fails answers nothing about the access: the start stops on it.
    if (q.failed())
        return q.error().text;
    if (!q.next() || q.value(0).toBool())
        return {};
    return QStringLiteral("Innloggingen %1 har ikke tilgang til VYRA databasen %2.\r\n\r\nBe den som styrer "
                          "databaseserveren gjøre %1 til medlem av rollen %3.")
        .arg(q.value(1).toString(), q.value(2).toString(), firmUsersRole());
}

QString firmUpgradeProblem(Db& db)
{
    if (db.engine() != Engine::Postgres)
        return {};
    DbRows q = db.query(
        QStringLiteral("SELECT pg_has_role(c.relowner, 'USAGE'), pg_get_userbyid(c.relowner) %1").arg(versionTable));
    if (q.failed())
        return q.error().text;
    if (!q.next() || q.value(0).toBool())
        return {};
    return QStringLiteral("Databasen må oppdateres til denne versjonen av VYRA, og det kan bare eieren av den, %1, "
                          "gjøre.\r\n\r\nBe %1 starte denne versjonen av VYRA først.")
        .arg(q.value(1).toString());
}

}  // namespace vyra
