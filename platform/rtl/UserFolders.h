// Where a program installed in a folder its user cannot write keeps what it writes: the
// settings in the user's configuration folder, work files in a private folder of the
// user's in the temporary folder. Settings are read from the user's files first and from
// the files beside the program after them, so an installation's shared settings hold
// until the user changes one of them.
#pragma once

#include "rtl/IniFile.h"

#include <string>
#include <string_view>

namespace rtl {

// The program's folder in the user's configuration folder: $XDG_CONFIG_HOME when it is an
// absolute path, else $HOME/.config (the account's home when HOME is unset), then the
// program's file name without extension, with the trailing delimiter ("~/.config/console/").
// Empty when the user has no home. Not made here.
std::string UserConfigFolder();

// The program's settings file `name` as its user sees it: the user's own file in
// UserConfigFolder, over the file of that name beside the program (see TIniFile); the
// file beside the program alone when the user has no configuration folder.
TIniFile ProgramSettingsFile(std::string_view name);

// Whether the file `name` is in UserConfigFolder or beside the program.
bool ProgramFileExists(std::string_view name);

// A folder of the program's and the user's own in the temporary folder (GetTempDir() +
// "<program>-<user id>/", with the trailing delimiter), made with access for the user
// alone when missing. Raises EInOutError naming it when it cannot be made, or when what
// has its name is not a folder of this user's that only this user may write (a link, say,
// planted by another user): files put there are then never seen or swapped by others.
std::string UserTempFolder();

}  // namespace rtl
