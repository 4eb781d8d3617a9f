/*
 * Pushes one override cursor when a block begins and pops it when the block ends. m_set records
 * whether this object's own push is outstanding, so repeated restore() or resume() calls cannot
 * unbalance Qt's stack of override cursors.
 */
#include "core/WaitCursor.h"

#include "core/Wait.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace vyra {

namespace {

bool withScreen()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

WaitCursor::WaitCursor(bool repaint)
{
    resume();
    // Input and closes that come meanwhile wait for the block's end.
    if (repaint && m_set)
        Wait::letEventsRun();
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (m_set) {
        QGuiApplication::restoreOverrideCursor();
        m_set = false;
    }
}

void WaitCursor::resume()
{
    if (!m_set && withScreen()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_set = true;
    }
}

}  // namespace vyra
