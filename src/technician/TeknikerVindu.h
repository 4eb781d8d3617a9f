#pragma once
// Building blocks of the technician window: controls placed in twips, bound to their columns, and
// opening the windows of other subsystems by name.

#include <QRect>
#include <QString>
#include <functional>

class QCheckBox;
class QObject;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace vyra::teknikervindu {

QLabel* etikett(QWidget* parent, const QString& text, const QRect& r, const QString& name = {});
// A sunken label that shows a value.
QLabel* verdi(QWidget* parent, const QRect& r, const QString& name);
QLabel* skjult(QWidget* parent, const QString& name);
// A frame with a bold title over controls in the regular face.
QGroupBox* ramme(QWidget* parent, const QString& title, const QRect& r, const QString& name);
QPushButton* knapp(QWidget* parent, const QString& text, const QRect& r, const QString& name);
QCheckBox* kryss(QWidget* parent, const QString& text, const QRect& r, const QString& name);
QLineEdit* linje(QWidget* parent, const QRect& r, const QString& name, const QString& table, const QString& column);
QPlainTextEdit* flerlinje(QWidget* parent, const QRect& r, const QString& name, const QString& table, const QString& column);
void bind(QWidget* control, const QString& table, const QString& column);
// Calls f whenever the text box's text changes (typed or set by code).
void kobleEndring(QWidget* textBox, QObject* context, std::function<void()> f);

// Opens a window of another subsystem in the given mode, or says that this version lacks it.
QWidget* åpneVindu(const QString& name, const QString& mode);

// Widens every shown column that is narrower than its heading.
void vidTilOverskrifter(QTableWidget* grid);

// The delivered-products statement of site 0: no rows, its column names as headings.
void tomProduktliste(QTableWidget* grid);

}  // namespace vyra::teknikervindu
