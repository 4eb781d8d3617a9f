#pragma once
// Small helpers the customer window's files share; nothing outside the window uses them.

#include "core/AppState.h"
#include "core/ColumnWidths.h"
#include "core/Twips.h"

namespace vyra::detail {

inline SettingsStore& settings() { return *app().settings; }

inline int settingInt(const QString& section, const QString& key, int def)
{
    bool ok = false;
    const int v = settings().get(section, key, QString::number(def)).toInt(&ok);
    return ok ? v : def;
}

// The window's grids that keep their column widths.
inline const Kolonnebredder kPersonBredder{QStringLiteral("Person_Flex"), 1, 7, 1200};
inline const Kolonnebredder kServiceBredder{QStringLiteral("Service_Flex"), 1, 6, 1200};
inline const Kolonnebredder kAnleggBredder{QStringLiteral("KundeAnl_Flex"), 1, 3, 800};
inline const Kolonnebredder kLeveranseBredder{QStringLiteral("KundeLev_Flex"), 2, 10, 1000};
inline const Kolonnebredder kDokBredder{QStringLiteral("DokGrid_Flex"), 1, 5, 1500, QStringLiteral("ColWidth"),
                                        {1500, 3000, 3000, 1500, 1500}};

}  // namespace vyra::detail
