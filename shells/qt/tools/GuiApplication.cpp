/*
 * Creates a Qt GUI application on the first call, unless one already exists.
 */
#include "shells/qt/tools/GuiApplication.h"

#include <QGuiApplication>

void EnsureGuiApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, since Qt keeps argc and argv for the application's life.
    static int argc = 1;
    static char name[] = "imagesaver-tool";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}
