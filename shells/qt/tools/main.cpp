#include "shells/qt/tools/QtToolServices.h"
#include "shells/qt/tools/SheetCommand.h"
#include "tools/ToolCommands.h"

int main(int argc, char** argv)
{
    TQtToolServices services;
    TToolCommands commands = CoreToolCommands(services);
    // The contact sheet's pictures and labels are drawn with Qt's painter, so the sheet is this
    // shell's command.
    commands.emplace("sheet", RunSheetCommand);
    return RunTool(commands, argc, argv);
}
