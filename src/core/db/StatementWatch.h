#pragma once
// A watcher told every statement before a connection runs it, as written and with its values: the
// window benchmark times a window's reads on their own with it. Nobody watches in the program.

#include <QString>
#include <QVariantList>
#include <functional>

namespace vyra {

using StatementWatch = std::function<void(const QString& sql, const QVariantList& params)>;
// Replaces the watcher; an empty one ends the watching.
void watchStatements(StatementWatch watch);

}  // namespace vyra
