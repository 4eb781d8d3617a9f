#pragma once
// Copies a legacy desktop database into the program database: every table both hold, the legacy
// users with their rights, and the logged-in user made supervisor. The whole copy runs in one
// transaction, so a refused statement or a cancel leaves the program database as it was.
//
// Legacy field names only ever reach SQL as the program's own column names, quoted; the values
// are bound.

#include "core/db/Db.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

namespace vyra {

class LegacyDatabase;
struct LegacyField;
struct LegacyTable;

// The value the program database gets for a legacy value of a Jet type; false when the type has
// no rule (the field is then left out). Null values are the caller's.
bool legacyValue(int jetType, const QVariant& value, QVariant* out);

// The legacy file's counts and latest dates, as the statistics grid shows them.
struct LegacyStatistics {
    QString kunder, sisteKunde, produkter, sisteProdukt, servicer, sisteService;
};
LegacyStatistics HentGamleAvdelinger(LegacyDatabase& legacy);

// The legacy code check: codes of type 1, not expired, that no task uses (and that belong to an
// object), and code identifiers used by more than one task.
struct KodeSjekk {
    bool tabellerFinnes = false;  // false: the file lacks Koder, OppgavenesKoder or Objekt
    int ubrukte = 0;
    int flerbrukte = 0;
};
KodeSjekk sjekkbasen(LegacyDatabase& legacy);

// The rows of the program database that a run would delete: it empties Firma, Kunde and Person
// before it copies the legacy rows of those tables in (a table the legacy file holds no rows of is
// left alone, and counts 0 here).
struct ReplacedRows {
    int firma = 0;
    int kunder = 0;
    int personer = 0;
    // Some of them are the firm's own: more than the firm row, the customer and the user a new
    // database starts with.
    bool used = false;
    // Rows the run keeps that point at customers or persons it deletes (sites, orders, files,
    // messages, the duty roster), one line a table: they would be left pointing at rows that are
    // gone, or at the legacy rows that get the same ids. Such a database is not imported into.
    QStringList pointing;
    // Login names the run would leave with more than one person that is not deleted, one line a
    // name with its spellings: names that differ only in letter case or in what is around them are
    // one name at the login. Such a file is not imported.
    QStringList loginClashes;
};
ReplacedRows RowsToReplace(Db& db, LegacyDatabase& legacy, int ownPersonId, DbError* error = nullptr);
// The question that asks before a used database's rows are replaced.
QString ReplaceQuestion(const ReplacedRows& rows);
// The refusal of a database whose kept rows point at rows the run would delete.
QString PointingRefusal(const ReplacedRows& rows);
// The refusal of a file that would give one login name to two persons.
QString LoginClashRefusal(const ReplacedRows& rows);

class LegacyImport {
public:
    LegacyImport(Db& db, LegacyDatabase& legacy);

    // The table being copied (its name or the per-table importer's caption).
    std::function<void(const QString& table)> onTable;
    // After each copied row, with RowCount and RowTotal; false cancels the run.
    std::function<bool(int antall, int total)> onRow;

    int RowCount = 0;
    int RowTotal = 0;

    // NothingFound: the file held no rows of the program's tables and no users; nothing changed.
    enum class Outcome { Done, Cancelled, Failed, NotAllowed, NothingFound };
    // The whole import in one transaction. Needs Supervisor of the logged-in user. On Done the
    // login state points at the logged-in user's row as it stands after the import.
    Outcome run(DbError* error = nullptr);

    // The steps, each inside the caller's transaction; false on a refused statement (*error) or
    // a cancel (cancelled()).
    bool Import(const QString& Tabell, DbError* error);
    bool HentBrukere(DbError* error);
    bool ImportLeverandører(DbError* error);
    bool ImportPostSteder(DbError* error);
    bool ImportVerdiliste(DbError* error);
    bool cancelled() const { return m_cancelled; }
    // The step a failed run stopped in, as the user reads it: "i tabellen Kunde", "ved brukerne", ...
    QString failedStep() const { return m_step; }

    // One legacy row into table `Tabell`, with the fields the table has a column for. `OldID`:
    // also write the legacy ID into Oldid. `avdeling` (when not negative) replaces every integer
    // AVDELINGSID. Returns the new row's key, 0 when nothing was inserted, -1 on failure.
    qint64 ImporterRecord(const LegacyTable& legacy, int row, const QString& Tabell, int avdeling, bool OldID,
                          DbError* error);
    qint64 ImporterUnderRecord(const LegacyTable& legacy, int row, const QString& Tabell, bool OldID, DbError* error);
    bool ImporterFellesRecord(const LegacyTable& legacy, int row, const QString& Tabell, DbError* error);

private:
    enum class Inserter { Record, UnderRecord, FellesRecord };
    qint64 insertRecord(Inserter kind, const LegacyTable& legacy, int row, const QString& Tabell, int avdeling,
                        bool OldID, DbError* error);
    bool perTableImport(const QString& caption, const QString& legacyTable, const QString& target,
                        Inserter kind, DbError* error);
    bool countRow();
    // The program's column of that name (without regard to case), or empty.
    QString columnOf(const QString& table, const QString& field);
    QString tableOf(const QString& name);
    bool execInsert(const QString& table, const QStringList& columns, const QVariantList& values, DbError* error);
    // False with *error naming table, row and field when a text is longer than its column holds.
    bool textsFit(const QString& table, const QStringList& columns, const QVariantList& values, const QString& row,
                  DbError* error);
    bool advanceIdentity(const QString& table, DbError* error);
    void forgottenType(const QString& table, const LegacyField& field);

    Db& m_db;
    LegacyDatabase& m_legacy;
    bool m_cancelled = false;
    QString m_step;
    int m_copied = 0;  // rows and users written
    QHash<QString, QHash<QString, QString>> m_columns;  // table -> lower-case name -> column
    QHash<QString, QHash<QString, int>> m_lengths;      // table -> column -> declared text length
    QHash<QString, QString> m_tables;                   // lower-case name -> table
    QHash<QString, QSqlQuery> m_prepared;
    QSet<QString> m_reportedTypes;
};

}  // namespace vyra
