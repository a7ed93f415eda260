/*
 * Runs the open subcommand. It parses the database, schema, service, access mode and file version,
 * then starts a TConsoleWindow with them and shows its form modally. After that it ends the
 * console and prints each service the host recorded as closed. A TFolderLitter watches the Out
 * folder of the current directory for the whole run, and Sweep is called on every path once the
 * console was tried, including a failed start. The exit code is 0, or 1 when the console could not
 * be made or the modal run threw, or 2 for bad arguments.
 */
#include "OpenCommand.h"

#include "CommandSupport.h"
#include "PluginWindow.h"

#include "R_CardsApi/R_CardsApi.h"
#include "rtl/Cp1251.h"
#include "rtl/Files.h"
#include "rtl/Module.h"
#include "vcl/UserInterface.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console open [--db FILE] [--schema NAME] [--service ID] [--mode TEXT]\n"
                 "                    [--file-version V]\n"
                 "\n"
                 "Opens the window of a service of R_Cards.dll as the operator console does: the console's\n"
                 "main window answers the window's handshake with the console's identity, its file version\n"
                 "and its database session, and the window is played as a text dialog on the terminal.\n"
                 "\n"
                 "Options:\n"
                 "  --db FILE           the processing database (default: demo.db beside this program)\n"
                 "  --schema NAME       the schema the window works in (default: the database's own)\n"
                 "  --service ID        the service identity (default: the first service of the library)\n"
                 "  --mode TEXT         the access mode handed to the window (default: empty)\n"
                 "  --file-version V    the console file version the window is told (default: 4.0.1.0)\n"
                 "  -h, --help          show this help\n");
}

}  // namespace

int OpenCommand(int argc, char** argv) {
    // db defaults to demo.db in the program's folder. Unlike gui, this command never makes the
    // file, so a missing one ends in the error of the console's start.
    std::string db = rtl::HostExeFolder() + "demo.db", schema, service, mode, version = "4.0.1.0";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            Usage(stdout);
            return 0;
        }
        // Every option here takes a value, and a repeated option keeps its last value.
        std::string* target = a == "--db" ? &db : a == "--schema" ? &schema : a == "--service" ? &service
                              : a == "--mode" ? &mode : a == "--file-version" ? &version : nullptr;
        if (!target) {
            std::fprintf(stderr, "console open: unknown option \"%s\"\n\n", a.c_str());
            Usage(stderr);
            return 2;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "console open: %s needs a value\n", a.c_str());
            return 2;
        }
        *target = argv[++i];
    }

    // The window's send folder defaults to "Out" here, made when the window shows.
    TFolderLitter litter;
    litter.Watch((std::filesystem::current_path() / "Out").string());
    // The console is held in an optional so it can be built inside the try yet live past it. If
    // construction throws, the optional stays empty.
    std::optional<TConsoleWindow> console;
    try {
        console.emplace(db, schema, version, service, mode);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console open: %s\n", e.what());
        litter.Sweep();
        return 1;
    }
    vcl::TCustomForm* form = console->Form();
    std::printf("Opened \"%s\" (console file version %s, schema %s, database %s)\n", form->Caption().c_str(),
                version.c_str(), console->Main()->Schema.c_str(), db.c_str());
    std::fflush(stdout);
    int code = 0;
    try {
        // An exception from the modal run is shown and gives exit code 1, but the console is still
        // ended and the folder swept below.
        form->ShowModal();
    } catch (const std::exception& e) {
        vcl::Application()->ShowException(e);
        code = 1;
    }
    // The console is ended before the litter is swept and before the closed services are printed.
    console->End();
    litter.Sweep();
    for (const std::string& closed : console->Host().Closed) std::printf("Service %s closed\n", closed.c_str());
    return code;
}
