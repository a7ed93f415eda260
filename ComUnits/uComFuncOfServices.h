// The plug-in's own identity: the file it was loaded from, and the identity of the
// service it offers (the first entry of its GetServiceList), which keys the server's tick
// store.
#pragma once

#include <string>

// The full path of the module this code is part of (the plug-in, not the host program).
std::string GetModulePath();

// Loads the module once more by its path, calls its export GetServiceList and answers
// the first identity of the list (empty when the list is empty), then lets the extra
// load go. A module without the export fails the assertion
// "GetServiceGUID: @GetServiceList = nil!!!" (COMUNITS/uComFuncOfServices).
std::string GetServiceGUID();
