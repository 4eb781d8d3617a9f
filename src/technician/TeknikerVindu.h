#pragma once
// Building blocks of the technician window: controls placed in twips, bound to their columns, and
// opening the windows of other subsystems by name.

#include "core/Controls.h"
#include "core/WindowNames.h"

#include <QRect>
#include <QString>
#include <functional>

class QObject;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTableWidget;
class QWidget;

namespace vyra::teknikervindu {

QLineEdit* linje(QWidget* parent, const QRect& r, const QString& name, const QString& table, const QString& column);
QPlainTextEdit* flerlinje(QWidget* parent, const QRect& r, const QString& name, const QString& table, const QString& column);
void bind(QWidget* control, const QString& table, const QString& column);
// Calls f whenever the text box's text changes (typed or set by code).
void kobleEndring(QWidget* textBox, QObject* context, std::function<void()> f);

// Opens a window of another subsystem in the given mode, or says that this version lacks it.
QWidget* åpneVindu(WindowName name, const QString& mode);

// Widens every shown column that is narrower than its heading.
void vidTilOverskrifter(QTableView* grid);

// No rows under the delivered-products list's column names, as the window shows the lists before
// a site's products are fetched; the window opens without asking the database for them.
void tomProduktliste(QTableWidget* grid);

}  // namespace vyra::teknikervindu
