#pragma once
// Reading a text value by a registry-style key path from the program's settings stores: the root
// name picks the store, the sub key is the group path and the value name the key.

#include <QString>

namespace vyra {

// "HKEY_CURRENT_USER\Sub\Key" reads the user's settings, "HKEY_LOCAL_MACHINE\Sub\Key" the
// installation-wide ones; any other root stands for no key and gives an empty text. A path that
// does not begin with "HKEY_" or ends in "\" is reported ("Incorrect Format:") and gives an empty
// text. A missing value, or one that would not fit 255 characters with its end, gives the default.
// The value is given up to its first NUL, without its leading blanks.
QString ReadRegistryString(const QString& keyPath, const QString& valueName, const QString& defaultValue);

}  // namespace vyra
