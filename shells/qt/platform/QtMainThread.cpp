#include "shells/qt/platform/QtMainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform {

void QtMainThread::ProcessPendingEvents()
{
    ServeQueuedCalls();
    QCoreApplication::processEvents();
}

void QtMainThread::CallQueued()
{
    // One wake-up per queued call; a wake-up that finds the queue already served costs nothing.
    QMetaObject::invokeMethod(&context_, [this] { ServeQueuedCalls(); }, Qt::QueuedConnection);
}

} // namespace platform
