/*
 * Wraps the rtl file layer so each operation answers with a result, except where it raises. Moving
 * adds its own copy-and-delete path across file systems, copying a list pairs two comma texts by
 * position, and unique names come from a numbered series probed by a predicate until one is free
 * or the bound of tries is reached.
 */
#include "ComUnits/uLongPathFilesFunctions.h"

#include "rtl/Exceptions.h"
#include "rtl/ExclusiveFiles.h"
#include "rtl/Files.h"
#include "rtl/StringList.h"
#include "rtl/Strings.h"

#include <cerrno>
#include <cstdio>

// Gives false when the source is neither a file nor a folder, or when the target is an existing
// folder; otherwise a rename is tried first.
bool LPMoveFile(std::string_view from, std::string_view to) {
    const std::string src(from), dst(to);
    if (!rtl::FileExists(src) && !rtl::DirectoryExists(src)) return false;
    if (rtl::DirectoryExists(dst)) return false;
    if (std::rename(src.c_str(), dst.c_str()) == 0) return true;
    // Only a file that failed to rename with EXDEV takes the copy path; a folder, or any other
    // rename error, gives false.
    if (errno != EXDEV || rtl::DirectoryExists(src)) return false;
    // Another file system: copy, then remove the source only once the copy is whole.
    return rtl::CopyFile(src, dst, false) && rtl::DeleteFile(src);
}

bool LPCopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    return rtl::CopyFile(from, to, failIfExists);
}

bool LPDeleteFile(std::string_view name) { return rtl::DeleteFile(rtl::Trim(name)); }

bool LPCreateDir(std::string_view dir) { return rtl::CreateDir(dir); }

bool LPForceDirectories(std::string_view dir) {
    // rtl::ForceDirectories raises for an empty name and treats the root as present.
    return rtl::ForceDirectories(dir);
}

bool LPDirectoryExists(std::string_view dir) { return rtl::DirectoryExists(dir); }

std::int32_t LPFileAge(std::string_view name) { return rtl::FileAge(name); }

// Asked of the file system directly: a file dated before 1980 has no DOS date but exists.
bool LPFileExists(std::string_view name) { return rtl::FileExists(name); }

// The pairs are matched by position: "a,b" with "c" gives false before anything is copied.
bool LPCopyFiles(std::string_view fromList, std::string_view toList) {
    rtl::TStringList from, to;
    from.SetCommaText(fromList);
    to.SetCommaText(toList);
    if (from.Count() != to.Count()) return false;
    bool ok = true;
    for (int i = 0; i < from.Count(); ++i) {
        const std::string dir = rtl::ExtractFileDir(to[i]);
        // A folder that cannot be made is not reported here; it shows up as the copy's failure.
        if (!dir.empty()) LPForceDirectories(dir);
        // The copy comes before `&& ok`, so every later pair is still copied after one has failed.
        ok = LPCopyFile(from[i], to[i], false) && ok;
    }
    return ok;
}

std::string LPUniqueFileName(std::string_view name) {
    return UniqueFileName(name, [](const std::string& n) { return LPFileExists(n) || LPDirectoryExists(n); });
}

// Tries candidates 0 to rtl::MaxNameTries - 1 of rtl::NumberedFileName's series and answers the
// first that `taken` rejects.
std::string UniqueFileName(std::string_view name, const std::function<bool(const std::string&)>& taken) {
    for (int n = 0; n < rtl::MaxNameTries; ++n) {
        std::string candidate = rtl::NumberedFileName(name, n);
        if (!taken(candidate)) return candidate;
    }
    // Each control byte of the name, such as a tab or a line break, is shown in the message as
    // '?'.
    std::string shown(name);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '?';  // a NUL would end the message
    throw rtl::EInOutError(
        "No free name for \"" + shown + "\": the " + std::to_string(rtl::MaxNameTries) + " names tried are all taken",
        EEXIST);
}

std::string LPMoveFileToNewName(std::string_view from, std::string_view to) {
    return rtl::MoveToNewName(from, to, true);
}

std::string LPCopyFileToNewName(std::string_view from, std::string_view to) {
    return rtl::CopyToNewName(from, to, true);
}
