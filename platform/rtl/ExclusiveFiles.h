// Files created and named in one exclusive step.
//
// Two processes writing into one folder at once must never both take one name, and a name
// planted in a shared folder (a file, a folder, a symbolic link, even one pointing nowhere)
// must never be written through. So every file made here is created with
// O_CREAT|O_EXCL|O_NOFOLLOW, and a finished file gets its name by a rename or a hard link
// that refuses an existing name; choosing the name and taking it are the same call. A name
// that is taken is skipped for the next one of its series; after MaxNameTries names the
// claim gives up with an error naming the first name, so no folder can hold a job for ever.
//
// Work files (what a writer fills before the result takes its final name) carry the
// process id in their name, so the work files of a process that died can be told from
// those of one still writing and removed (RemoveStaleWorkFiles).
//
// Errors are rtl::EInOutError naming the file and the system's cause, with the errno in
// ErrorCode (EEXIST when every name of a series was taken).
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// How many names a claim tries. A folder needs this many reports of one name before the
// bound is reached; a name that never works (a folder the system cannot tell apart, a
// text the file system cuts short) fails after a fraction of a second.
inline constexpr int MaxNameTries = 10000;

// The n-th name (from 0) of the numbered series of `name`: the name itself, then the stem
// with 0, 1, 2 … before the extension: "a/Rep.xlsx", "a/Rep0.xlsx", "a/Rep1.xlsx" …
std::string NumberedFileName(std::string_view name, int n);

// A file this process has just created, open for writing. The object closes the
// descriptor when it goes; the file stays unless Remove is called.
class TNewFile {
public:
    TNewFile(std::string name, int handle) noexcept : name_(std::move(name)), handle_(handle) {}
    TNewFile(TNewFile&& other) noexcept;
    TNewFile& operator=(TNewFile&& other) noexcept;
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;
    ~TNewFile();

    const std::string& Name() const noexcept { return name_; }
    int Handle() const noexcept { return handle_; }
    // Flushes the file to the disk and closes it; a write the system reports only now
    // raises, naming the file.
    void Commit();
    // Closes the descriptor and removes the file. Never throws.
    void Remove() noexcept;

private:
    std::string name_;
    int handle_ = -1;
};

// Creates a new, empty file under the first free name of `name`'s numbered series (with
// numbered false, under `name` or not at all). The mode is narrowed by the umask. Raises
// when the folder refuses (missing, not writable, full), immediately, and when the names
// are all taken.
TNewFile CreateNewFile(std::string_view name, bool numbered, unsigned mode = 0666);

// Gives the finished file `from` the first free name of `name`'s numbered series (with
// numbered false, `name` alone) without ever replacing what holds a name, and returns the
// name it now has. On another file system the file is copied into a work file beside the
// name (contents and permissions, flushed to the disk), the copy takes the name and only
// then is `from` removed. On failure `from` stays as it was and nothing is left at the
// names tried.
std::string MoveToNewName(std::string_view from, std::string_view name, bool numbered);
// The same for a copy: `from` stays.
std::string CopyToNewName(std::string_view from, std::string_view name, bool numbered);

// A new work file "<base>.~<pid>-<n><ext>" (in the folder of base), created as
// CreateNewFile creates. The extension lets a writer that goes by it write the right
// format.
TNewFile CreateWorkFile(std::string_view base, std::string_view ext = {}, unsigned mode = 0666);

// Removes the work files directly in the folder whose process is gone: regular files of
// this user (never links or folders) named as CreateWorkFile names them, whose process id
// no running process has. Returns how many went. Never throws; an unreadable folder
// removes nothing.
int RemoveStaleWorkFiles(std::string_view folder) noexcept;

}  // namespace rtl
