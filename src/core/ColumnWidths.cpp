#include "core/ColumnWidths.h"

#include "core/AppState.h"
#include "core/SettingsStore.h"
#include "core/Twips.h"

#include <QAbstractItemModel>
#include <QTableView>

namespace vyra {

QString Kolonnebredder::nøkkel(int kolonne) const
{
    return stamme + QString::number(kolonne);
}

int Kolonnebredder::standardFor(int kolonne) const
{
    const int i = kolonne - fra;
    return i >= 0 && i < standarder.size() ? standarder[i] : standard;
}

namespace {

// The stored width in twips, or 0 when it is missing, not a number, or 0 or less.
int lagretTwips(const Kolonnebredder& k, int kolonne)
{
    bool ok = false;
    const int twips = app().settings->get(k.seksjon, k.nøkkel(kolonne)).toInt(&ok);
    return ok && twips > 0 ? twips : 0;
}

}  // namespace

int lagretBredde(const Kolonnebredder& k, int kolonne)
{
    const int twips = lagretTwips(k, kolonne);
    return twips > 0 ? twips : k.standardFor(kolonne);
}

bool harLagretBredde(const Kolonnebredder& k, int kolonne)
{
    return lagretTwips(k, kolonne) > 0;
}

void lesBredder(QTableView* grid, const Kolonnebredder& k)
{
    const int kolonner = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = k.fra; c <= k.til && c < kolonner; ++c)
        setTwipColumnWidth(grid, c, lagretBredde(k, c));
}

void lagreBredder(const QTableView* grid, const Kolonnebredder& k)
{
    const int kolonner = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = k.fra; c <= k.til && c < kolonner; ++c)
        app().settings->save(k.seksjon, k.nøkkel(c), QString::number(pixelsToTwips(grid->columnWidth(c))));
}

}  // namespace vyra
