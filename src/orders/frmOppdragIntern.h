#pragma once
// Names the work-order window's files share; nothing outside the window uses them.

#include <QString>

namespace vyra::detail {

inline const QString kOppdrag = QStringLiteral("Oppdrag");
inline const QString kAnlegg = QStringLiteral("Anlegg");
// The materials grid's column widths.
inline const QString kMateriellSeksjon = QStringLiteral("Mogrid_Flex");

}  // namespace vyra::detail
