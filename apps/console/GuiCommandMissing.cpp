// console gui in a program built without Qt 6 Widgets.
#include "GuiCommand.h"

#include <cstdio>

int GuiCommand(int, char**) {
    std::fprintf(stderr,
                 "console gui: this console was built without Qt 6 Widgets (Debian: qt6-base-dev; build again "
                 "after installing it);\nmake the reports without windows with console run (console run --help)\n");
    return 1;
}
