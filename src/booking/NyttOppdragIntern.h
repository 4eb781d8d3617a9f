#pragma once
// Small helpers the booking window's files share; nothing outside the window uses them.

#include "core/AppState.h"

#include <QFont>
#include <QHash>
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

// The lines a day cell's text takes at a width in pixels, wrapped at words as the grid draws it.
// bredder keeps each line's width from call to call: a line that fits needs no layout, and a grid's
// lines mostly fit once its columns have their final widths.
int celleLinjer(const QFont& font, int bredde, const QString& tekst, QHash<QString, qreal>& bredder);

}  // namespace vyra::detail
