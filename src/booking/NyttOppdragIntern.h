#pragma once
// Small helpers the booking window's files share; nothing outside the window uses them.

#include "core/AppState.h"

#include <QTableWidget>

namespace vyra::detail {

inline QTableWidgetItem* celle(QTableWidget* g, int r, int c)
{
    QTableWidgetItem* i = g->item(r, c);
    if (!i) {
        i = new QTableWidgetItem;
        g->setItem(r, c, i);
    }
    return i;
}

inline int innstilling(const QString& seksjon, const QString& nokkel, int standard)
{
    bool ok = false;
    const int v = app().settings->get(seksjon, nokkel, QString::number(standard)).toInt(&ok);
    return ok ? v : standard;
}

}  // namespace vyra::detail
