// The window a service opens. The service table names the services; the window of each
// is made by the maker registered for it, through the service window base, which checks
// the console and takes its session. Until a service registers its own window, its
// window is the bare service window: the console link, the session and the close button.
#pragma once

#include "FormReposit/uMainBaseForm.h"

#include <functional>
#include <string>

// Makes the window: (access mode, host object, service identity, icon name).
using TServiceWindowMaker =
    std::function<TMainBaseForm*(const std::string& mode, TServiceHost* host, const std::string& identity,
                                 const std::string& iconName)>;

// Registers the maker for a service identity (an empty maker restores the bare window).
void SetServiceWindowMaker(const std::string& identity, TServiceWindowMaker maker);
// Makes the window of the service row; errors of the console check pass on.
TMainBaseForm* MakeServiceWindow(int row, const std::string& mode, TServiceHost* host);
