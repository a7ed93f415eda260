// The console host: it plays the operator console for the card report plug-in. It loads
// R_Cards.dll from its own folder, knowing nothing of the library but its three exported
// entry points, and lists the services the library offers.
#include "CommandSupport.h"
#include "ConsoleHost.h"
#include "DemoCommand.h"
#include "DemoDbCommand.h"
#include "GuiCommand.h"
#include "OpenCommand.h"
#include "ReportCommand.h"
#include "RunCommand.h"
#include "SoakCommand.h"

#include "R_CardsApi/R_CardsApi.h"
#include "rtl/Cp1251.h"
#include "rtl/Files.h"
#include "rtl/Module.h"
#include "vcl/Icons.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Loaded from the program's own folder, never from the working folder.
constexpr const char* kPluginName = "R_Cards.dll";

// The single %s in the text is filled with the plug-in's file name.
void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console <command> [options]\n"
                 "\n"
                 "The operator console of the card report service.\n"
                 "\n"
                 "Commands:\n"
                 "  list      load %s from this program's folder and list the services it offers\n"
                 "            (identity, caption, description and icon)\n"
                 "  demo      make the demo database beside this program when missing and save each\n"
                 "            report for a sample of cards into ./Reports (console demo --help)\n"
                 "  demo-db   make a demo processing database (console demo-db --help)\n"
                 "  gui       the console in a window: services, database, the card report window\n"
                 "            (console gui --help)\n"
                 "  open      open a service window of the plug-in on a database (console open --help)\n"
                 "  report    make one report over a database and save it (console report --help)\n"
                 "  run       drive the card report window: tick records and reports, run them and\n"
                 "            preview, save or e-mail the workbooks (console run --help)\n"
                 "  soak      keep the card report window ticking, unticking and running reports over\n"
                 "            a set of cards, checking each round; run several at once to try a\n"
                 "            database under concurrent use (console soak --help)\n"
                 "\n"
                 "Options:\n"
                 "  --lang ru|en  the language of the window, the reports and the messages, for any\n"
                 "                command (default: English when LANG names it, else Russian)\n"
                 "  -h, --help    show this help (also: console <command> --help)\n",
                 kPluginName);
}

// Texts from the plug-in are CP1251 and are converted to UTF-8 for the terminal. A null pointer
// prints as "(none)".
std::string Text(const char* cp1251) { return cp1251 ? rtl::Cp1251ToUtf8(cp1251) : std::string("(none)"); }

// Loads the plug-in, resolves its three entry points, and walks the null-terminated id array from
// GetServiceList, printing each service's attributes. Answers 1 when loading fails, an entry point
// is missing or no service is listed.
int List() {
    const std::string path = rtl::HostExeFolder() + kPluginName;
    rtl::HMODULE lib = rtl::LoadLibrary(path);
    if (!lib) {
        std::fprintf(stderr, "console: cannot load the plug-in \"%s\": %s\n", path.c_str(), rtl::LastLibraryError().c_str());
        return 1;
    }
    auto getList = reinterpret_cast<TGetServiceList>(rtl::GetProcAddress(lib, "GetServiceList"));
    auto getAttribute = reinterpret_cast<TGetServiceAttribute>(rtl::GetProcAddress(lib, "GetServiceAttribute"));
    auto initForm = reinterpret_cast<TInitServiceForm>(rtl::GetProcAddress(lib, "InitServiceForm"));
    // All three entry points must resolve even though InitServiceForm is not called here, so a
    // library lacking any of them is refused.
    if (!getList || !getAttribute || !initForm) {
        std::fprintf(stderr, "console: \"%s\" does not export GetServiceList, GetServiceAttribute and InitServiceForm\n",
                     path.c_str());
        return 1;
    }
    char** services = getList();
    int count = 0;
    // A null array counts as zero services, and the walk stops at the first null id.
    for (char** id = services; id && *id; ++id, ++count) {
        // Value-initialized so that any field getAttribute leaves unset stays null and prints as
        // "(none)".
        ServiceAttributes attributes{};
        getAttribute(&attributes, *id);
        // The icon information is only printed when the plug-in handed out an icon handle.
        const vcl::TIconInfo icon = vcl::GetIconInfo(static_cast<vcl::HICON>(attributes.Icon));
        std::printf("Service %s\n", Text(*id).c_str());
        std::printf("  Caption:     %s\n", Text(attributes.Caption).c_str());
        std::printf("  Description: %s\n", Text(attributes.Description).c_str());
        if (attributes.Icon)
            std::printf("  Icon:        %s (%dx%d, %d-bit, %d images)\n", Text(attributes.IconName).c_str(), icon.Width,
                        icon.Height, icon.BitCount, icon.Images);
        else
            std::printf("  Icon:        %s (not found)\n", Text(attributes.IconName).c_str());
    }
    std::printf("%d service(s) in %s\n", count, path.c_str());
    // The library stays loaded until the program ends: the icons it handed out are its own.
    return count > 0 ? 0 : 1;
}

// Takes "--lang X" out of the arguments, whichever command they are for, and selects the
// language; answers the error, or nothing.
std::string TakeLanguage(int& argc, char** argv) {
    // Compacts argv in place, with out trailing i and each "--lang X" pair skipped. For example,
    // "console --lang en soak --seconds 5" becomes "console soak --seconds 5" with argc 4. When
    // --lang is repeated, the last value wins. With no --lang at all, an empty text goes to
    // SelectLanguage.
    std::string given;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lang") == 0) {
            if (i + 1 >= argc) return "--lang needs a value (ru or en)";
            given = argv[++i];
            if (given.empty()) return "--lang needs a value (ru or en)";
            continue;
        }
        argv[out++] = argv[i];
    }
    argc = out;
    // The shortened array is closed with a null again, as argv is; out never exceeds argc, so this
    // writes within the array.
    argv[argc] = nullptr;
    return SelectLanguage(given);
}

// Declared ahead so main can come before it.
int Dispatch(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    // The language is taken out before dispatch, so no command ever sees --lang among its options.
    if (const std::string error = TakeLanguage(argc, argv); !error.empty()) {
        std::fprintf(stderr, "console: %s\n", error.c_str());
        return 2;
    }
    const int code = Dispatch(argc, argv);
    // The workbooks the viewer was handed live as long as the console (and its viewers).
    RemoveViewerWorkbooks();
    return code;
}

namespace {

// argv[1] names the command, and each command gets the arguments shifted by one, so its own
// argv[0] is its name.
int Dispatch(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    // demo-db is handed over before printers are loaded and before any help check.
    if (command == "demo-db") return DemoDbCommand(argc - 1, argv + 1);
    bool help = false;
    // Set when -h or --help appears anywhere after the program name, even as another option's
    // value, and then printers are not loaded.
    for (int i = 1; i < argc; ++i)
        help = help || std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0;
    // Windows offer the print system's printers; making a database or listing needs none.
    if (!help && command != "list") LoadConsolePrinters();
    if (command == "demo") return DemoCommand(argc - 1, argv + 1);
    if (command == "gui") return GuiCommand(argc - 1, argv + 1);
    if (command == "open") return OpenCommand(argc - 1, argv + 1);
    if (command == "report") return ReportCommand(argc - 1, argv + 1);
    if (command == "run") return RunCommand(argc - 1, argv + 1);
    if (command == "soak") return SoakCommand(argc - 1, argv + 1);
    // Reached only for list or an unknown command. A help flag then prints the general usage and
    // answers 0, so "console xyz --help" prints help instead of the unknown-command error.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            PrintUsage(stdout);
            return 0;
        }
    }
    if (command == "list") {
        // list takes no arguments of its own.
        if (argc > 2) {
            std::fprintf(stderr, "console list: unexpected argument \"%s\"\n", argv[2]);
            return 2;
        }
        return List();
    }
    // An unknown command gets the error followed by the usage on the error stream, and answers 2.
    std::fprintf(stderr, "console: unknown command \"%s\"\n\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}

}  // namespace
