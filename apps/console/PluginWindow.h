// The console's way to a service window: its main window on a database session, and the
// plug-in R_Cards.dll loaded from the program's folder and asked for the window.
#pragma once

#include "ConsoleHost.h"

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
