#include "core/WaitCursor.h"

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
    if (repaint && m_set)
        QCoreApplication::processEvents();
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
