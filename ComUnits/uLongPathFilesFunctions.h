// File operations on paths of any length. Each reports failure through its result,
// except where its comment says it raises.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Moves, replacing an existing target file, copying across file systems when it must.
bool LPMoveFile(std::string_view from, std::string_view to);
bool LPCopyFile(std::string_view from, std::string_view to, bool failIfExists);
// Deletes the trimmed name.
bool LPDeleteFile(std::string_view name);
bool LPCreateDir(std::string_view dir);
// Creates the folder and its missing parents. An empty name raises EInOutError; a
// trailing delimiter is dropped; the root and an existing folder give true.
bool LPForceDirectories(std::string_view dir);
bool LPDirectoryExists(std::string_view dir);
// Last-write time of a file (not a folder) in local time as a DOS date-time; -1 when
// absent or dated outside the DOS range (1980..2107).
std::int32_t LPFileAge(std::string_view name);
bool LPFileExists(std::string_view name);
// Two comma texts of equal length: each source is copied over its target, whose folder
// is made first. False when the lists differ in length or any copy fails.
bool LPCopyFiles(std::string_view fromList, std::string_view toList);
// The name itself when free, else name + 0 + extension, name + 1 + extension, …; after
// rtl::MaxNameTries names raises EInOutError naming the name. Only a guess: another
// process may take the name before it is used; a file that must not replace anything
// gets its name through the two functions below.
std::string LPUniqueFileName(std::string_view name);
// The same rule (and bound) over names that `taken` says are in use (files about to be
// written, say).
std::string UniqueFileName(std::string_view name, const std::function<bool(const std::string&)>& taken);
// Give the file (a moved one, or a copy) the first free name of LPUniqueFileName's
// series, chosen and taken in one step, so a file saved meanwhile by another process is
// never replaced; answer the name taken. Raise EInOutError naming the file and the cause
// (see rtl::MoveToNewName); on failure the source stays and nothing is left at the names.
std::string LPMoveFileToNewName(std::string_view from, std::string_view to);
std::string LPCopyFileToNewName(std::string_view from, std::string_view to);
