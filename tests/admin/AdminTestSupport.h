#pragma once
// What the administration tests read back: a grid's column, a list's entries, and rows of a
// statement with their cells joined by "|".

#include "core/db/Db.h"

#include <QComboBox>
#include <QListWidget>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTableWidget>

namespace vyra::test {

inline QStringList column(QTableWidget* g, int c)
{
    QStringList r;
    for (int row = 0; row < g->rowCount(); ++row)
        r << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return r;
}

inline QStringList items(QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

inline QStringList items(QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

inline QStringList rows(Db& db, const QString& sql, const QVariantList& params = {})
{
    QStringList r;
    QSqlQuery q = db.query(sql, params);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        r << cells.join(QLatin1Char('|'));
    }
    return r;
}

}  // namespace vyra::test
