#pragma once
// Names the work-order window's files share; nothing outside the window uses them.

#include <QString>

namespace vyra::detail {

inline const QString kOppdrag = QStringLiteral("Oppdrag");
inline const QString kAnlegg = QStringLiteral("Anlegg");

}  // namespace vyra::detail
