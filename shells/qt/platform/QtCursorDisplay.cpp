/*
 * Hides the pointer by pushing one blank override cursor; showing it again, or destruction, pops
 * that one cursor.
 */
#include "shells/qt/platform/QtCursorDisplay.h"

#include <QCursor>
#include <QGuiApplication>

namespace platform {

QtCursorDisplay::~QtCursorDisplay() { SetCursorVisible(true); }

void QtCursorDisplay::SetCursorVisible(bool visible)
{
    // Asking for the current state again returns here, so overrides never stack.
    if (visible == !hidden_)
        return;
    hidden_ = !visible;
    if (hidden_)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

} // namespace platform
