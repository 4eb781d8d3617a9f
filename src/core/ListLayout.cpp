#include "core/ListLayout.h"

#include "core/AppState.h"
#include "core/ColumnWidths.h"
#include "core/Twips.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace vyra {

namespace {

QString widthKey(QWidget* form, QAbstractItemView* list, int n)
{
    return QStringLiteral("%1!%2.Hdr%3.Width").arg(form->objectName(), list->objectName()).arg(n);
}

}  // namespace

void SaveListLayout(QWidget* form, QAbstractItemView* list)
{
    QHeaderView* h = kolonnehodet(list);
    if (!h)
        return;
    for (int c = 0; c < h->count(); ++c)
        if (erBrukersBredde(list, c))
            app().settings->save(QStringLiteral("Settings"), widthKey(form, list, c + 1),
                                 QString::number(pixelsToTwips(egenBredde(list, c))));
}

void GetListLayout(QWidget* form, QAbstractItemView* list)
{
    QHeaderView* h = kolonnehodet(list);
    if (!h)
        return;
    // One repaint after all columns rather than one per column. Hiding the list instead would
    // leave it hidden for good when its window is not shown yet.
    const bool updates = list->updatesEnabled();
    list->setUpdatesEnabled(false);
    for (int c = 0; c < h->count(); ++c) {
        bool ok = false;
        const int twips = app().settings->get(QStringLiteral("Settings"), widthKey(form, list, c + 1)).toInt(&ok);
        const bool stored = ok && twips >= 0;
        const int width = stored ? twipsToPixels(twips) : h->sectionSize(c);
        h->resizeSection(c, qMax(width, headingWidth(h, c)));
        if (stored)
            brukersBredde(list, c);
    }
    list->setUpdatesEnabled(updates);
    // A column the user drags becomes his, to be stored.
    følgInnholdet(list);
}

}  // namespace vyra
