#pragma once
// Controls placed where a window's drawing puts them (a rectangle already turned into pixels),
// named as the window names them: text first, then the place, then the name. Frames title in bold
// unless asked otherwise; the controls in them keep the regular face.

#include <QAbstractItemView>
#include <QIcon>
#include <QRect>
#include <QString>
#include <QStyle>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace vyra {

// Puts a new control in place and names it (a control the code alone reaches keeps no name).
template <typename T>
T* plassert(T* w, const QRect& r, const QString& name)
{
    w->setGeometry(r);
    if (!name.isEmpty())
        w->setObjectName(name);
    return w;
}

QLabel* etikett(QWidget* parent, const QString& text, const QRect& r, const QString& name = {});
// A label that shows a value: sunken, like the fields around it.
QLabel* verdi(QWidget* parent, const QRect& r, const QString& name);
// Draws the frame sunken, each of its four edges seen against the window.
void senketKant(QFrame* f);
// A label that holds a value the window keeps out of sight.
QLabel* skjult(QWidget* parent, const QString& name);
enum class Tittel { Fet, Vanlig };
QGroupBox* ramme(QWidget* parent, const QString& title, const QRect& r, const QString& name = {},
                 Tittel tittel = Tittel::Fet);
QPushButton* knapp(QWidget* parent, const QString& text, const QRect& r, const QString& name);
QCheckBox* kryss(QWidget* parent, const QString& text, const QRect& r, const QString& name);
// A read-only grid of whole rows (or single cells), one selected at a time, without row headings.
QTableWidget* rutenett(QWidget* parent, const QRect& r, const QString& name,
                       QAbstractItemView::SelectionBehavior select = QAbstractItemView::SelectRows);
// The regular face for a control inside a bold-titled frame, which would otherwise inherit it.
void vanligSkrift(QWidget* w);
// The style's standard icon, read once per style: the style reads its image files anew on every
// request.
QIcon standardIkon(QStyle* style, QStyle::StandardPixmap which);
// The theme's icon of that name, or else the style's standard icon; looked up once per style.
QIcon temaIkon(QStyle* style, const QString& name, QStyle::StandardPixmap fallback);

}  // namespace vyra
