/*
 * Works out per-user folders for a program on POSIX. The configuration folder comes from
 * XDG_CONFIG_HOME or the home folder, and the private temporary folder is named after the program
 * and the effective user id. ProgramSettingsFile and ProgramFileExists look in the configuration
 * folder first and beside the executable second. None of these functions create the configuration
 * folder.
 */
#include "rtl/UserFolders.h"

#include "rtl/Exceptions.h"
#include "rtl/Files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace rtl {
namespace {

// The executable's file name with its extension removed; both folder names are built from it.
std::string ProgramName() { return ChangeFileExt(ExtractFileName(HostExeName()), ""); }

// HOME wins when it is an absolute path; otherwise the password entry of the effective user is
// used. An empty result means neither source gave an absolute path.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && *pw->pw_dir == '/') return pw->pw_dir;
    return {};
}

}  // namespace

std::string UserConfigFolder() {
    std::string base;
    // A relative XDG_CONFIG_HOME is to be ignored: it would name a folder of whatever
    // folder the program was started in.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const std::string home = HomeFolder(); !home.empty())
        base = IncludeTrailingPathDelimiter(home) + ".config";
    if (base.empty()) return {};
    return IncludeTrailingPathDelimiter(base) + ProgramName() + PathDelim;
}

TIniFile ProgramSettingsFile(std::string_view name) {
    const std::string beside = HostExeFolder() + std::string(name);
    const std::string own = UserConfigFolder();
    return own.empty() ? TIniFile(beside) : TIniFile(own + std::string(name), beside);
}

bool ProgramFileExists(std::string_view name) {
    const std::string own = UserConfigFolder();
    return (!own.empty() && FileExists(own + std::string(name))) || FileExists(HostExeFolder() + std::string(name));
}

std::string UserTempFolder() {
    const uid_t me = ::geteuid();
    const std::string folder = GetTempDir() + ProgramName() + "-" + std::to_string(me);
    // EEXIST is tolerated because the folder normally survives between runs; whatever already has
    // the name is checked below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw EInOutError("Cannot make the temporary folder \"" + folder + "\": " + std::strerror(errno), errno);
    struct stat st {};
    // lstat, not stat, so a symbolic link is examined itself and fails the S_ISDIR test instead of
    // being followed.
    if (::lstat(folder.c_str(), &st) != 0)
        throw EInOutError("Cannot use the temporary folder \"" + folder + "\": " + std::strerror(errno), errno);
    // Rejects a folder owned by another user and one with group or other write permission (mask
    // 022).
    if (!S_ISDIR(st.st_mode) || st.st_uid != me || (st.st_mode & 022) != 0)
        throw EInOutError("Cannot use the temporary folder \"" + folder +
                              "\": it is not a folder of this user's that only this user may write",
                          EPERM);
    return folder + PathDelim;
}

}  // namespace rtl
