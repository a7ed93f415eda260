// The console's way to a service window: its main window on a database session, and the
// plug-in R_Cards.dll loaded from the program's folder and asked for the window.
#pragma once

#include "ConsoleHost.h"

#include <memory>
#include <string>

// Opens the session on the database and makes the console's main window, which answers
// the service windows' handshake. Raises with a message naming the file when the
// database is missing, no database, or locked by another program.
TConsoleMainForm* StartConsole(vcl::TComponent* owner, const std::string& db, const std::string& schema,
                               const std::string& version);
// Loads the plug-in and opens the window of the service (empty: its first service).
// Raises with a message when the plug-in, an entry point or the window is missing.
vcl::TCustomForm* OpenPluginWindow(TConsoleHost& host, std::string& service, const std::string& mode);
// Frees the window unless it closed (and freed) itself, and lets the main window go.
void EndConsole(TConsoleMainForm* main, TConsoleHost& host, vcl::TCustomForm* form);

// The console started on a database with a service window of the plug-in open, for the
// commands that work through the window. The window is freed (unless it closed itself)
// and the main window let go by End, or when the object goes.
class TConsoleWindow {
public:
    // Raises with the message of StartConsole or OpenPluginWindow; nothing stays open then.
    TConsoleWindow(const std::string& db, const std::string& schema, const std::string& version,
                   std::string service = "", const std::string& mode = "");
    ~TConsoleWindow() { End(); }
    TConsoleWindow(const TConsoleWindow&) = delete;
    TConsoleWindow& operator=(const TConsoleWindow&) = delete;

    TConsoleMainForm* Main() const noexcept { return main_; }
    vcl::TCustomForm* Form() const noexcept { return form_; }
    const TConsoleHost& Host() const noexcept { return host_; }
    void End();

private:
    std::unique_ptr<vcl::TComponent, rtl::TObjectFree> owner_;
    TConsoleHost host_;
    TConsoleMainForm* main_ = nullptr;
    vcl::TCustomForm* form_ = nullptr;
};
