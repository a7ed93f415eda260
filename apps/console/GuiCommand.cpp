/*
 * Runs the gui subcommand, which shows the operator console in a Qt window. It reads the options,
 * stops with exit code 1 when there is no display, and, when no --db is given, makes the demo
 * database beside the program if the file is missing. It then builds the QApplication, installs
 * the Qt user interface for the vcl layer, shows a TGuiConsole and opens the database in it.
 * Locals are destroyed in reverse order, so the console goes before the interface scope, the
 * interface and the application. The result is that of Qt's event loop once the window closes.
 */
#include "GuiCommand.h"

#include "GuiConsole.h"

#include "qtui/QtUserInterface.h"
#include "rtl/Files.h"
#include "server/DemoData.h"
#include "vcl/UserInterface.h"

#include <QtWidgets/QApplication>

#include <cstdio>
#include <string>

namespace {

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console gui [--db FILE] [--schema NAME] [--open] [--file-version V]\n"
                 "\n"
                 "Shows the operator console in a window: its menu and start page offer the services of\n"
                 "R_Cards.dll (caption, description and icon), its session works on the database given,\n"
                 "and a service opens as a window inside it. Another database can be opened from the\n"
                 "console's menu; one that cannot be opened is named with the cause, and the console\n"
                 "stays open to choose another.\n"
                 "\n"
                 "Options:\n"
                 "  --db FILE         the processing database (default: demo.db beside this program,\n"
                 "                    made when missing, as console demo makes it)\n"
                 "  --schema NAME     the schema the windows work in (default: the database's own)\n"
                 "  --open            open the card report window at once (for shortcuts and checks)\n"
                 "  --file-version V  the console file version the service windows are told\n"
                 "                    (default: 4.0.1.0)\n"
                 "  -h, --help        show this help\n"
                 "\n"
                 "Needs a display (DISPLAY or WAYLAND_DISPLAY set), or QT_QPA_PLATFORM=offscreen; on a\n"
                 "machine without one, console run makes the reports without windows.\n");
}

}  // namespace

int GuiCommand(int argc, char** argv) {
    // An empty db means the demo file beside the program, and an empty schema means the database's
    // own. The version holds its default until --file-version replaces it.
    std::string db, schema, version = "4.0.1.0";
    bool open = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            Usage(stdout);
            return 0;
        }
        if (a == "--open") {
            open = true;
            continue;
        }
        // Each valued option points at the string it fills. No duplicate check is made, so a
        // repeated option keeps its last value.
        std::string* target = a == "--db"             ? &db
                              : a == "--schema"       ? &schema
                              : a == "--file-version" ? &version
                                                      : nullptr;
        if (!target) {
            std::fprintf(stderr, "console gui: unknown option \"%s\" (console gui --help)\n", a.c_str());
            return 2;
        }
        // A valued option as the last argument, as in "console gui --db", has nothing to take and
        // ends with exit code 2.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "console gui: %s needs a value\n", a.c_str());
            return 2;
        }
        *target = argv[++i];
    }
    // This is checked before any Qt object is made, so a headless machine ends with exit code 1
    // and a pointer to console run.
    if (!qtui::DisplayAvailable()) {
        std::fprintf(stderr,
                     "console gui: there is no display to show the console on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set, nor QT_QPA_PLATFORM);\n"
                     "make the reports without windows with console run (console run --help)\n");
        return 1;
    }
    if (db.empty()) {
        // The demo database beside the program, as console demo makes it.
        db = rtl::HostExeFolder() + "demo.db";
        if (!rtl::FileExists(db)) {
            std::printf("Making the demo database %s ...\n", db.c_str());
            std::fflush(stdout);
            try {
                server::MakeDemoDatabase(db, server::TDemoOptions{});
            } catch (const std::exception& e) {
                // The console opens all the same and names the file it could not open.
                std::fprintf(stderr, "console gui: %s\n", e.what());
            }
        }
    }
    // Qt is given only the program name, not the subcommand's options. QApplication keeps
    // references to qtArgc and qtArgv, so both live in this frame until exec returns.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    qtui::PrepareApplication();
    qtui::TQtUserInterface ui;
    vcl::TUserInterfaceScope installed(ui);
    TGuiConsole console(ui, version);
    console.show();
    // --open takes effect only when the database opened. OpenService with no argument opens the
    // first service the library lists.
    if (console.OpenDatabase(db, schema) && open) console.OpenService();
    return QApplication::exec();
}
