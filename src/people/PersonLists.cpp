/*
 * Fills pick lists with technicians or installer firms and collects the technicians' work places.
 * The four public fill functions only choose a statement and a procedure name for the error box;
 * the shared template fill does the reading and works for both list boxes and combo boxes.
 */
#include "people/PersonLists.h"

#include "core/AppState.h"
#include "core/SqlRoutines.h"
#include "core/db/Db.h"

#include <QComboBox>
#include <QListWidget>
#include <QSqlError>

namespace vyra {

namespace {

// Both engines put Null names first, as the original server did.
const QString technicianSql = QStringLiteral(
    "Select Id, Navn from Person Where PersonType = 'S' and  Slettet=0 order by Navn COLLATE nb NULLS FIRST, Id");
const QString installerSql = QStringLiteral(
    "Select Id, Navn from Installatør Where Slettet =0 order by Navn COLLATE nb NULLS FIRST, Id");

// Reads the whole result before the caller touches the list, so a failure leaves it empty.
template <typename List>
void fill(List* list, const QString& sql, const QString& procedure)
{
    list->clear();
    AppState& a = app();
    DbError error;
    QSqlQuery q = a.db().query(sql, {}, &error);
    QList<QPair<QString, int>> rows;
    while (!error && q.next())
        rows.append({q.value(1).toString(), q.value(0).toInt()});
    // next() returns false both at the end of the rows and on a failure, so the query is asked
    // afterwards which of the two it was.
    if (!error && q.lastError().isValid())
        error = a.db().errorOf(q.lastError());
    if (error) {
        ReportSqlError(error, sql, QStringLiteral("SQlJoxModule"), procedure);
        return;
    }
    for (const auto& [name, id] : rows) {
        list->addItem(name);
        // A list box keeps the ID on the item and a combo box keeps it by index. setItemData uses
        // Qt::UserRole by default, so the ID lies under the same role in both.
        if constexpr (std::is_same_v<List, QListWidget>)
            list->item(list->count() - 1)->setData(Qt::UserRole, id);
        else
            list->setItemData(list->count() - 1, id);
    }
}

}  // namespace

void HentTeknikerListe(QListWidget* list) { fill(list, technicianSql, QStringLiteral("HentTeknikerListe")); }
void HentTeknikerListe(QComboBox* list) { fill(list, technicianSql, QStringLiteral("HentTeknikerListe")); }
void HentInstallatørListe(QListWidget* list) { fill(list, installerSql, QStringLiteral("HentInstallatørListe")); }
void HentInstallatørListe(QComboBox* list) { fill(list, installerSql, QStringLiteral("HentInstallatørListe")); }

// NULL and an empty text are separate groups in SQL but both read as an empty string here; the
// flag folds them into a single "Ukjent".
QStringList arbeidsSteder()
{
    QStringList r;
    bool ukjent = false;
    QSqlQuery q = app().db().query(QStringLiteral("SELECT ArbeidsSted FROM Person WHERE PersonType = 'S' AND Slettet = 0 "
                                                  "GROUP BY ArbeidsSted ORDER BY ArbeidsSted COLLATE nb"));
    while (q.next()) {
        const QString s = q.value(0).toString();
        if (s.isEmpty())
            ukjent = true;
        else if (!r.contains(s))
            r << s;
    }
    // Added last but put in front, so it does not take part in the sorting by name.
    if (ukjent)
        r.prepend(QStringLiteral("Ukjent"));
    return r;
}

}  // namespace vyra
