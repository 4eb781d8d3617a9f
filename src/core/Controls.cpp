/*
 * Builds the widgets of a window with shared settings, and supplies icons that are kept on the
 * style object. The factories create the widget as a child of the given parent, pass it through
 * plassert with its rectangle and name, then adjust font, frame or behaviour. The value and hidden
 * labels are built on the plain label factory.
 */
#include "core/Controls.h"

#include "core/GridFill.h"

#include "core/Twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QPalette>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVariant>

#include <functional>

namespace vyra {

namespace {

// The style's dynamic properties serve as the cache, so icons live as long as their style and
// another style starts empty. An unset property yields an invalid QVariant, which cannot convert,
// so `make` runs on the first request for a key.
QIcon ikonFraStil(QStyle* style, const QByteArray& key, const std::function<QIcon()>& make)
{
    QVariant ikon = style->property(key.constData());
    if (!ikon.canConvert<QIcon>()) {
        ikon = QVariant::fromValue(make());
        style->setProperty(key.constData(), ikon);
    }
    return ikon.value<QIcon>();
}

}  // namespace

QIcon standardIkon(QStyle* style, QStyle::StandardPixmap which)
{
    return ikonFraStil(style, "vyraIkon" + QByteArray::number(int(which)),
                       [&] { return style->standardIcon(which); });
}

QIcon temaIkon(QStyle* style, const QString& name, QStyle::StandardPixmap fallback)
{
    // The fallback is part of the key, so one name with two fallbacks gets two entries. The slash
    // keeps "a1" with 2 apart from "a" with 12.
    return ikonFraStil(style, "vyraTema" + name.toUtf8() + '/' + QByteArray::number(int(fallback)),
                       [&] { return QIcon::fromTheme(name, standardIkon(style, fallback)); });
}

// Setting bold explicitly, even to false, stops the widget from inheriting it from a parent such
// as a group box with a bold title.
void vanligSkrift(QWidget* w)
{
    QFont f = w->font();
    f.setBold(false);
    w->setFont(f);
}

QLabel* etikett(QWidget* parent, const QString& text, const QRect& r, const QString& name)
{
    return plassert(new QLabel(text, parent), r, name);
}

void senketKant(QFrame* f)
{
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);
    // The style draws a sunken panel's right and bottom edges in the palette's light shade, near
    // white: beside the window's own grey they vanish, and the field reads as open at its right.
    QPalette p = f->palette();
    p.setColor(QPalette::Light, p.color(QPalette::Mid));
    f->setPalette(p);
}

QLabel* verdi(QWidget* parent, const QRect& r, const QString& name)
{
    QLabel* l = etikett(parent, QString(), r, name);
    senketKant(l);
    return l;
}

QLabel* skjult(QWidget* parent, const QString& name)
{
    QLabel* l = etikett(parent, QString(), twipRect(0, 0, 600, 240), name);
    // An explicitly hidden child stays hidden when its parent is shown.
    l->setVisible(false);
    return l;
}

QGroupBox* ramme(QWidget* parent, const QString& title, const QRect& r, const QString& name, Tittel tittel)
{
    auto* g = plassert(new QGroupBox(title, parent), r, name);
    if (tittel == Tittel::Fet) {
        QFont f = g->font();
        f.setBold(true);
        g->setFont(f);
    }
    return g;
}

QPushButton* knapp(QWidget* parent, const QString& text, const QRect& r, const QString& name)
{
    auto* b = plassert(new QPushButton(text, parent), r, name);
    // In a dialog, an auto-default button could otherwise be pressed by Enter.
    b->setAutoDefault(false);
    vanligSkrift(b);
    return b;
}

QCheckBox* kryss(QWidget* parent, const QString& text, const QRect& r, const QString& name)
{
    auto* c = plassert(new QCheckBox(text, parent), r, name);
    vanligSkrift(c);
    return c;
}

QTableWidget* rutenett(QWidget* parent, const QRect& r, const QString& name,
                       QAbstractItemView::SelectionBehavior select)
{
    auto* g = plassert(new QTableWidget(parent), r, name);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(select);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    enLinjesRader(g);
    tabForlaterGrid(g);
    g->setWordWrap(false);
    return g;
}

}  // namespace vyra
