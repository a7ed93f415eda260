// Shared by the tests of the units over the database: the program's own service list
// (it plays the plug-in), a scripted user interface, and sessions on the demo database.
#pragma once

#include "ServerTestSupport.h"

#include "res/Ucomresources.h"
#include "rtl/Format.h"
#include "vcl/ScriptedUI.h"

namespace oraunits {

inline constexpr const char* kServiceId = "{AAAABBBB-0000-1111-2222-333344445555}";

inline std::vector<std::string> BoxTexts(const vcl::TScriptedUI& ui) {
    std::vector<std::string> out;
    for (const auto& b : ui.Boxes()) out.push_back(b.Text);
    return out;
}

}  // namespace oraunits
