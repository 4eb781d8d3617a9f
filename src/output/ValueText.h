#pragma once
// A database value in the text form the printouts and exports show it in, as Norwegian regional
// settings give it: Null as nothing, numbers with a decimal comma, dates as dd.MM.yyyy with the time
// after them unless it is midnight.

#include <QString>
#include <QVariant>

namespace vyra {

QString defaultValueText(const QVariant& value);

}  // namespace vyra
