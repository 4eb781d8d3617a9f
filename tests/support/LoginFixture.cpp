/*
 * Builds the small set of login tables through the database's own dialect and fills Person one row
 * at a time. The tables must exist before the first person is added, and errors go to the log as
 * warnings.
 */
#include "support/LoginFixture.h"

#include "core/Login.h"
#include "core/Rights.h"

#include <QDebug>

namespace vyra::test {

bool createLoginTables(Db& db)
{
    const Dialect& d = db.dialect();
    const QString small = d.typeName(ColumnKind::SmallInt);
    QStringList rights;
    // The three rights skipped here get no column, so addPerson cannot set them: an insert naming
    // one fails.
    for (const RightInfo& r : rightsTable()) {
        if (r.right != Right::KanGodkjenne && r.right != Right::KanFakturere && r.right != Right::KanServiceKontrakt)
            rights << QStringLiteral("%1 %2 DEFAULT 0").arg(QString::fromUtf8(r.column), small);
    }
    // The first arg call takes nine values and fills %1 to %9; the second fills what is left, %10
    // to %12. A new placeholder has to keep that numbering in step.
    const QString batch =
        QStringLiteral("CREATE TABLE Person (%1, PersonType %2, Navn %3, LoginNavn %3, Initsialer %4, "
                       "Slettet %5 DEFAULT 0, Passord %6, %7);"
                       "CREATE TABLE UserLog (%8, Username %9, OK %5, Opprettet %10 DEFAULT (getdate()), LogOut %10);"
                       "CREATE TABLE Kunde (%11, Navn %3, Opprettet_Av %3, Slettet %5 DEFAULT 0);"
                       "CREATE TABLE Firma (%12, Navn %3)")
            .arg(d.identityKeyColumn("ID", "PrimaryKey_Person"), d.typeName(ColumnKind::VarChar, 1),
                 d.typeName(ColumnKind::VarChar, 50), d.typeName(ColumnKind::VarChar, 10), small,
                 d.typeName(ColumnKind::VarChar, 255), rights.join(", "), d.identityKeyColumn("ID", "PrimaryKey_UserLog"),
                 d.typeName(ColumnKind::VarChar, 30))
            .arg(d.typeName(ColumnKind::DateTime), d.identityKeyColumn("ID", "PrimaryKey_Kunde"),
                 d.identityKeyColumn("ID", "PrimaryKey_Firma"));
    if (const DbError e = db.execBatch(batch)) {
        qWarning() << e.text;
        return false;
    }
    return true;
}

int addPerson(Db& db, const QString& loginName, const QString& name, const QStringList& rights, const QString& type,
              bool askPassword, const QVariant& password, int deleted)
{
    QString cols = QStringLiteral("PersonType, Navn, LoginNavn, Slettet, BrukPassord, Passord");
    QString vals = QStringLiteral("?, ?, ?, ?, ?, ?");
    // Names go into the SQL as text and each brings a literal 1, so one right gives seven columns,
    // six bound values and a 1. The order of the bound list must follow the six fixed columns.
    for (const QString& r : rights) {
        cols += QStringLiteral(", ") + r;
        vals += QStringLiteral(", 1");
    }
    DbError e;
    const qint64 id = db.insertAndGetId(QStringLiteral("INSERT INTO Person (%1) VALUES (%2)").arg(cols, vals),
                                        {type, name, loginName, deleted, askPassword ? 1 : 0, password}, &e);
    if (e)
        qWarning() << e.text;
    return static_cast<int>(id);
}

}  // namespace vyra::test
