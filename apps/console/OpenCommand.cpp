#include "OpenCommand.h"

#include "ConsoleHost.h"

#include "R_CardsApi/R_CardsApi.h"
#include "rtl/Cp1251.h"
#include "rtl/Files.h"
#include "rtl/Module.h"
#include "vcl/UserInterface.h"

#include <cstdio>
#include <cstring>
#include <memory>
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
    std::string db = rtl::HostExeFolder() + "demo.db", schema, service, mode, version = "4.0.1.0";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            Usage(stdout);
            return 0;
        }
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

    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner(new vcl::TComponent(nullptr));
    ora::TOraSession* session = nullptr;
    try {
        session = OpenConsoleSession(owner.get(), db, schema);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "console open: %s\n", e.what());
        return 1;
    }
    auto* main = vcl::Create<TConsoleMainForm>(vcl::Application());
    main->SetCaption("Operator console");
    main->FileVersion = version;
    main->ProductVersion = version;
    main->Session = session;
    main->Schema = session->Schema();
    vcl::Application()->SetMainForm(main);

    const std::string path = rtl::HostExeFolder() + "R_Cards.dll";
    rtl::HMODULE lib = rtl::LoadLibrary(path);
    if (!lib) {
        std::fprintf(stderr, "console open: cannot load the plug-in \"%s\": %s\n", path.c_str(),
                     rtl::LastLibraryError().c_str());
        return 1;
    }
    auto getList = reinterpret_cast<TGetServiceList>(rtl::GetProcAddress(lib, "GetServiceList"));
    auto initForm = reinterpret_cast<TInitServiceForm>(rtl::GetProcAddress(lib, "InitServiceForm"));
    if (!getList || !initForm) {
        std::fprintf(stderr, "console open: \"%s\" does not export GetServiceList and InitServiceForm\n", path.c_str());
        return 1;
    }
    if (service.empty()) {
        char** list = getList();
        if (!list || !*list) {
            std::fprintf(stderr, "console open: \"%s\" offers no service\n", path.c_str());
            return 1;
        }
        service = rtl::Cp1251ToUtf8(*list);
    }
    TConsoleHost host;
    const std::string id = rtl::Utf8ToCp1251(service), accessMode = rtl::Utf8ToCp1251(mode);
    auto* form = static_cast<vcl::TCustomForm*>(initForm(id.c_str(), accessMode.c_str(), host.Host()));
    if (!form) {
        std::fprintf(stderr, "console open: the window of the service %s was not opened\n", service.c_str());
        return 1;
    }
    std::printf("Opened \"%s\" (console file version %s, schema %s, database %s)\n", form->Caption().c_str(),
                version.c_str(), main->Schema.c_str(), db.c_str());
    std::fflush(stdout);
    int code = 0;
    try {
        form->ShowModal();
    } catch (const std::exception& e) {
        vcl::Application()->ShowException(e);
        code = 1;
    }
    // A window that closed itself is freed now; one still there is closed and freed.
    vcl::Application()->ProcessMessages();
    if (host.Closed.empty()) {
        for (int i = 0; i < vcl::Screen()->FormCount(); ++i)
            if (vcl::Screen()->Forms(i) == form) {
                rtl::TObject::Free(form);
                break;
            }
    }
    for (const std::string& closed : host.Closed) std::printf("Service %s closed\n", closed.c_str());
    vcl::Application()->SetMainForm(nullptr);
    rtl::TObject::Free(main);
    // The library stays loaded until the program ends: what it handed out is its own.
    return code;
}
