/*
 * Sets the locale that default-constructed QLocale objects take from then on.
 */
#include "core/NorwegianLocale.h"

#include <QLocale>

namespace vyra {

void useNorwegianLocale()
{
    QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
}

}  // namespace vyra
