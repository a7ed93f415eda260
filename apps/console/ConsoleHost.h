// The console's side of the service link: the main window that answers a service
// window's request with the console's identity, version and session; the host object
// that hears a service close; and the one database session of the console.
#pragma once

#include "R_CardsApi/ConsoleLink.h"
#include "ora/OraSession.h"
#include "vcl/Forms.h"

#include <memory>
#include <string>
#include <vector>

// The console's main window. While it handles a WM_SRV_REQUEST it sends its information
// record and its session record to the asking window, and accepts the request only when
// both were accepted.
class TConsoleMainForm : public vcl::TForm {
    RTL_DECLARE_CLASS(TConsoleMainForm)
public:
    explicit TConsoleMainForm(vcl::TComponent* owner) : vcl::TForm(owner) {}

    // What the console answers: whether it is the standard console, its file version, the
    // schema and the session.
    bool IsConsole = true;
    std::string FileVersion = "4.0.1.0";
    std::string ProductVersion = "4.0.1.0";
    std::string Schema;
    ora::TOraSession* Session = nullptr;
    int Requests = 0;  // how many requests arrived

protected:
    void WndProc(vcl::TMessage& message) override;

private:
    std::string schemaText_;  // what the session record's schema points to
};

// The host object handed to InitServiceForm: it records the services that closed and
// answers with the status it is set to.
class TConsoleHost {
public:
    TConsoleHost();
    TServiceHost* Host() noexcept { return &host_; }
    int Status = 0;
    std::vector<std::string> Closed;  // identities, in the order they closed

private:
    static int ServiceClosed(TServiceHost* host, void* reserved, const char* identity, int flag);
    struct THostRecord : TServiceHost {
        TConsoleHost* Owner;
    };
    THostRecord host_;
};

// What keeps `file` from being opened as a processing database, to follow its name: it
// does not exist (with the way to make one), it is a folder, a device or another special
// file, or it is empty (opening would make an empty database of it); empty when it may
// be opened. Never throws.
std::string DatabaseFileProblem(const std::string& file);

// Opens the database file (which must exist) as the console's session on the schema
// (empty: the processing schema of the file), with the server objects attached. Raises
// with a message naming the file when it is missing or no database (DatabaseFileProblem).
ora::TOraSession* OpenConsoleSession(vcl::TComponent* owner, const std::string& file, const std::string& schema);

// The printers the windows offer are those of the print system, read once as the console
// starts (none when there is no print system: the print command's default printer).
void LoadConsolePrinters();
