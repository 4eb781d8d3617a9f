/*
 * Loads the customer groups into one list kept in the application state, which kundegruppeFilter()
 * hands out by reference.
 */
#include "customers/KundegruppeFilter.h"

#include "core/AppState.h"
#include "core/db/Db.h"

#include <QSqlError>

namespace vyra {

QStringList& kundegruppeFilter()
{
    struct CustomerGroups {
        QStringList patterns;
    };
    return app().subsystemState<CustomerGroups>().patterns;
}

DbError LagKundegruppeFilter()
{
    AppState& a = app();
    kundegruppeFilter().clear();
    DbError e;
    QSqlQuery q = a.db().query(QStringLiteral("select GroupName from CustomerGroups order by GroupName"), {}, &e);
    if (e)
        return e;
    QStringList groups;
    while (q.next())
        groups << q.value(0).toString().trimmed();
    // next() also returns false when the read breaks off; returning here keeps a partial list out
    // of the filter.
    if (q.lastError().isValid())
        return a.db().errorOf(q.lastError());
    kundegruppeFilter() = groups;
    return {};
}

}  // namespace vyra
