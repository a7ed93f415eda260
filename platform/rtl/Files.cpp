/*
 * File and folder helpers built on POSIX calls, plus path functions that work on text alone (only
 * ExpandFileName reads the current folder). Existence checks stat the name and split on whether it
 * is a folder. ForceDirectories recurses up to the first existing folder and creates downward.
 * CopyFile fills an exclusive work file beside the target and renames it into place, or with
 * failIfExists hands the whole job to CopyToNewName so that seeing and taking the name are one
 * step.
 */
#include "rtl/Files.h"

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/ExclusiveFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace rtl {
namespace {

std::string Str(std::string_view s) { return std::string(s); }

}  // namespace

bool FileExists(std::string_view name) {
    struct stat st {};
    // stat follows symbolic links, so a link to a file counts as a file and a link pointing
    // nowhere counts as absent.
    return !name.empty() && ::stat(Str(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view name) {
    struct stat st {};
    return !name.empty() && ::stat(Str(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(std::string_view dir) { return !dir.empty() && ::mkdir(Str(dir).c_str(), 0777) == 0; }

bool ForceDirectories(std::string_view dir) {
    // The root "/" excludes to an empty text and counts as existing. "a/b/c/" becomes "a/b/c",
    // whose parent "a/b" is forced first.
    if (dir.empty()) throw EInOutError("Unable to create directory");
    std::string d = ExcludeTrailingPathDelimiter(dir);
    if (d.empty() || DirectoryExists(d)) return true;
    const std::string parent = ExtractFileDir(d);
    // The comparison stops the recursion when the parent text equals the folder itself.
    if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
    // A failed mkdir still succeeds when the folder now exists, e.g. made by another process in
    // between.
    return CreateDir(d) || DirectoryExists(d);
}

bool RemoveDir(std::string_view dir) { return ::rmdir(Str(dir).c_str()) == 0; }
// Folders are refused; unlink removes a link itself, not what it points to.
bool DeleteFile(std::string_view name) { return !DirectoryExists(name) && ::unlink(Str(name).c_str()) == 0; }
bool RenameFile(std::string_view from, std::string_view to) {
    // The platform's rename refuses an existing target.
    if (FileExists(to) || DirectoryExists(to)) return false;
    return std::rename(Str(from).c_str(), Str(to).c_str()) == 0;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    const std::string src = Str(from), dst = Str(to);
    struct stat st {};
    if (::stat(src.c_str(), &st) != 0) return false;
    // A folder at either end fails with EISDIR before any work file is made.
    if (S_ISDIR(st.st_mode) || DirectoryExists(dst)) {
        errno = EISDIR;
        return false;
    }
    // Copied into a work file beside the target (made exclusively, never through a link
    // planted under its name), then named: a failed copy leaves no half-written target,
    // and the target is the old file or the whole new one.
    try {
        if (failIfExists) {
            // With numbered false this takes dst alone or raises EEXIST, which the catch below
            // turns into errno.
            CopyToNewName(src, dst, false);
            return true;
        }
        // The work file lies in dst's folder, so the final rename stays on one file system.
        TNewFile work = CreateWorkFile(dst);
        const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
        // An open failure is kept in code, so the loop never runs and the work file is removed
        // below.
        int code = in < 0 ? errno : 0;
        ::fchmod(work.Handle(), st.st_mode & 07777);  // the creation mask must not narrow the copy's permissions
        std::vector<char> buf(1 << 16);
        while (!code) {
            const ssize_t n = ::read(in, buf.data(), buf.size());
            if (n <= 0) {
                if (n < 0) code = errno;
                break;
            }
            // Partial writes are resumed; a write of zero bytes counts as ENOSPC so the loop
            // cannot spin.
            for (ssize_t done = 0; done < n && !code;) {
                const ssize_t w = ::write(work.Handle(), buf.data() + done, static_cast<std::size_t>(n - done));
                if (w <= 0)
                    code = w < 0 ? errno : ENOSPC;
                else
                    done += w;
            }
        }
        if (in >= 0) ::close(in);
        if (code) {
            work.Remove();
            // errno is set again after Remove, whose own calls may change it.
            errno = code;
            return false;
        }
        try {
            work.Commit();
        } catch (...) {
            work.Remove();
            throw;
        }
        // On POSIX, rename replaces an existing dst in one step, so readers see the old file or
        // the whole copy.
        if (std::rename(work.Name().c_str(), dst.c_str()) != 0) {
            code = errno;
            work.Remove();
            errno = code;
            return false;
        }
        return true;
    } catch (const EInOutError& e) {
        // A code of 0 becomes EIO, so false always comes with a non-zero errno.
        errno = e.ErrorCode() ? e.ErrorCode() : EIO;
        return false;
    }
}

std::int32_t FileAge(std::string_view name) {
    struct stat st {};
    if (name.empty() || ::stat(Str(name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    // Only whole seconds of the modification time are used.
    return DateTimeToFileDate(UnixToLocalDateTime(st.st_mtim.tv_sec));
}

std::string ExtractFilePath(std::string_view name) {
    const auto p = name.rfind(PathDelim);
    return p == std::string_view::npos ? std::string() : Str(name.substr(0, p + 1));
}

std::string ExtractFileDir(std::string_view name) {
    const auto p = name.rfind(PathDelim);
    if (p == std::string_view::npos) return {};
    // "/x" gives "/", while "x" with no delimiter gives "".
    if (p == 0) return "/";  // the root keeps its delimiter
    return Str(name.substr(0, p));
}

std::string ExtractFileName(std::string_view name) {
    const auto p = name.rfind(PathDelim);
    return Str(p == std::string_view::npos ? name : name.substr(p + 1));
}

std::string ExtractFileExt(std::string_view name) {
    const std::string file = ExtractFileName(name);
    // Only the file name part is searched, so "a.b/c" has no extension and ".bashrc" is all
    // extension.
    const auto p = file.rfind('.');
    return p == std::string::npos ? std::string() : file.substr(p);
}

std::string ChangeFileExt(std::string_view name, std::string_view ext) {
    const std::string file = ExtractFileName(name);
    const auto p = file.rfind('.');
    // For "a.b/c.txt" the file is "c.txt", the dot at 1, so cut is 9-(5-1)=5 and the stem kept is
    // "a.b/c".
    const std::size_t cut = p == std::string::npos ? name.size() : name.size() - (file.size() - p);
    return Str(name.substr(0, cut)) + Str(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view dir) {
    std::string d = Str(dir);
    if (d.empty() || d.back() != PathDelim) d += PathDelim;
    return d;
}

std::string ExcludeTrailingPathDelimiter(std::string_view dir) {
    std::string d = Str(dir);
    // Only one delimiter goes: "a//" becomes "a/", and "/" becomes "".
    if (d.size() > 1 && d.back() == PathDelim) d.pop_back();
    else if (d == "/") d.clear();
    return d;
}

// Example: "/a/./b/../c/" keeps parts "a" and "c" and gives "/a/c/"; a ".." at the root is
// dropped.
std::string ExpandFileName(std::string_view name) {
    if (name.empty()) return {};
    std::string path = name.front() == PathDelim ? Str(name) : IncludeTrailingPathDelimiter(GetCurrentDir()) + Str(name);
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        const auto next = path.find(PathDelim, i);
        const std::size_t end = next == std::string::npos ? path.size() : next;
        const std::string part = path.substr(i, end - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        if (next == std::string::npos) break;
        i = next + 1;
    }
    std::string out;
    for (const auto& p : parts) out += PathDelim + p;
    if (out.empty()) out = "/";
    // A trailing delimiter names a folder; keep it.
    if (path.size() > 1 && path.back() == PathDelim && out != "/") out += PathDelim;
    return out;
}

std::string GetCurrentDir() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

std::string GetTempDir() {
    const char* t = std::getenv("TMPDIR");
    return IncludeTrailingPathDelimiter(t && *t ? t : "/tmp");
}

std::string HostExeName() {
    char buf[PATH_MAX];
    // readlink writes no terminating zero, so its length builds the string.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string HostExeFolder() { return ExtractFilePath(HostExeName()); }

std::uint32_t GetTickCount() noexcept {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Computed in 64 bits and cut to 32, so the count wraps about every 49.7 days.
    const std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

}  // namespace rtl
