#pragma once
// The few kinds of controls the administration windows place by twips: captions, framed value
// labels, frames, buttons and read-only grids of whole rows.

#include "core/Twips.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace vyra::admin {

inline QLabel* label(QWidget* parent, const QString& text, const QRect& r, bool framed = false)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(r);
    if (framed)
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return l;
}

inline QGroupBox* frame(QWidget* parent, const QString& caption, const QRect& r)
{
    auto* f = new QGroupBox(caption, parent);
    f->setGeometry(r);
    return f;
}

inline QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QRect& r)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(r);
    return b;
}

inline QTableWidget* grid(QWidget* parent, const char* name, const QRect& r,
                          QAbstractItemView::SelectionBehavior select = QAbstractItemView::SelectRows)
{
    auto* g = new QTableWidget(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(r);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(select);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(twipsToPixels(270));
    g->setWordWrap(false);
    return g;
}

// Esc belongs to the window before any of its controls sees it: the press is swallowed and the
// release closes the window. For an application event filter; true when the event was Esc's.
inline bool escapeClosesWindow(QWidget* window, QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto* w = qobject_cast<QWidget*>(o);
    auto* key = static_cast<QKeyEvent*>(e);
    if (!w || w->window() != window || key->key() != Qt::Key_Escape)
        return false;
    if (e->type() == QEvent::KeyRelease && !key->isAutoRepeat())
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    return true;
}

}  // namespace vyra::admin
