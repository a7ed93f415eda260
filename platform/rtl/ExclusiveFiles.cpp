#include "rtl/ExclusiveFiles.h"

#include "rtl/Exceptions.h"
#include "rtl/Files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace rtl {
namespace {

std::atomic<unsigned> gWorkCounter{0};

// A name as a message shows it: a control character (a NUL would end the text) as '?'.
std::string Shown(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7F) c = '?';
    return out;
}

[[noreturn]] void Fail(const std::string& what, const std::string& name, int code) {
    throw EInOutError(what + " \"" + Shown(name) + "\": " + std::strerror(code), code);
}

[[noreturn]] void NoFreeName(std::string_view name) {
    throw EInOutError(
        "No free name for \"" + Shown(name) + "\": the " + std::to_string(MaxNameTries) + " names tried are all taken",
        EEXIST);
}

// Renames without replacing anything; 0 or the errno. Where the file system cannot rename
// that way, a hard link (which never replaces) takes the name and the old one goes.
int RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// Takes the first name of the series for which attempt (answering 0 or an errno)
// succeeds; a taken name (EEXIST) moves on to the next, any other cause ends the claim.
template <class TAttempt>
std::string ClaimName(std::string_view name, bool numbered, const std::string& what, TAttempt attempt) {
    for (int n = 0; n < (numbered ? MaxNameTries : 1); ++n) {
        std::string candidate = NumberedFileName(name, n);
        const int code = attempt(candidate);
        if (code == 0) return candidate;
        if (code != EEXIST || !numbered) Fail(what, candidate, code);
    }
    NoFreeName(name);
}

int OpenNew(const std::string& name, unsigned mode) {
    return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
}

// Copies the contents and permissions of `from` into the new file; 0 or the errno.
int CopyInto(const std::string& from, TNewFile& to) {
    // Without waiting: a FIFO under the name is refused below, not waited on.
    const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    const int refused = ::fstat(in, &st) != 0  ? errno
                        : S_ISDIR(st.st_mode)  ? EISDIR
                        : !S_ISREG(st.st_mode) ? EINVAL
                                               : 0;
    if (refused) {
        ::close(in);
        return refused;
    }
    // The creation mask must not narrow the copy's permissions.
    ::fchmod(to.Handle(), st.st_mode & 07777);
    std::vector<char> buf(1 << 16);
    int code = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            code = errno;
            break;
        }
        if (n == 0) break;
        for (ssize_t done = 0; done < n && !code;) {
            const ssize_t w = ::write(to.Handle(), buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0)
                code = errno;
            else if (w == 0)
                code = ENOSPC;
            else
                done += w;
        }
        if (code) break;
    }
    ::close(in);
    return code;
}

// A whole copy of `from` in a work file beside `name`, on the disk.
TNewFile CopyBeside(const std::string& from, std::string_view name) {
    TNewFile work = CreateWorkFile(name);
    if (const int code = CopyInto(from, work)) {
        work.Remove();
        Fail("Cannot copy \"" + from + "\" to", std::string(name), code);
    }
    try {
        work.Commit();
    } catch (...) {
        work.Remove();
        throw;
    }
    return work;
}

// The copy takes the first free name; it goes when none can be taken.
std::string NameTheCopy(TNewFile& work, std::string_view name, bool numbered) {
    try {
        return ClaimName(name, numbered, "Cannot name the file",
                         [&](const std::string& c) { return RenameNoReplace(work.Name(), c); });
    } catch (...) {
        work.Remove();
        throw;
    }
}

// The process id of a work file's name ("….~<pid>-<n>" with an optional extension after
// it), or 0 when the name is none.
pid_t WorkFileProcess(std::string_view file) {
    const auto mark = file.rfind(".~");
    if (mark == std::string_view::npos) return 0;
    std::string_view rest = file.substr(mark + 2);
    auto digits = [&rest](long long& value) {
        std::size_t i = 0;
        value = 0;
        while (i < rest.size() && i < 10 && rest[i] >= '0' && rest[i] <= '9') value = value * 10 + (rest[i++] - '0');
        rest.remove_prefix(i);
        return i > 0;
    };
    long long pid = 0, n = 0;
    if (!digits(pid) || rest.empty() || rest.front() != '-') return 0;
    rest.remove_prefix(1);
    if (!digits(n)) return 0;
    if (!rest.empty()) {
        // An extension: a dot, then letters and digits only.
        if (rest.front() != '.' || rest.size() == 1) return 0;
        for (char c : rest.substr(1))
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return 0;
    }
    return pid > 0 && pid <= 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

bool ProcessIsGone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string NumberedFileName(std::string_view name, int n) {
    if (n <= 0) return std::string(name);
    return ChangeFileExt(name, "") + std::to_string(n - 1) + ExtractFileExt(name);
}

TNewFile::TNewFile(TNewFile&& other) noexcept : name_(std::move(other.name_)), handle_(other.handle_) {
    other.handle_ = -1;
}

TNewFile& TNewFile::operator=(TNewFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(handle_);
        name_ = std::move(other.name_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

TNewFile::~TNewFile() {
    if (handle_ >= 0) ::close(handle_);
}

void TNewFile::Commit() {
    if (handle_ < 0) return;
    const int fd = handle_;
    handle_ = -1;
    int code = ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && !code) code = errno;
    if (code) Fail("Cannot write", name_, code);
}

void TNewFile::Remove() noexcept {
    if (handle_ >= 0) ::close(handle_);
    handle_ = -1;
    if (!name_.empty()) ::unlink(name_.c_str());
}

TNewFile CreateNewFile(std::string_view name, bool numbered, unsigned mode) {
    int fd = -1;
    std::string taken = ClaimName(name, numbered, "Cannot create", [&](const std::string& c) {
        fd = OpenNew(c, mode);
        return fd >= 0 ? 0 : errno;
    });
    return TNewFile(std::move(taken), fd);
}

TNewFile CreateWorkFile(std::string_view base, std::string_view ext, unsigned mode) {
    const std::string stem = std::string(base) + ".~" + std::to_string(::getpid()) + "-";
    for (int tries = 0; tries < MaxNameTries; ++tries) {
        std::string name = stem + std::to_string(++gWorkCounter) + std::string(ext);
        const int fd = OpenNew(name, mode);
        if (fd >= 0) return TNewFile(std::move(name), fd);
        if (errno != EEXIST) Fail("Cannot create a work file", name, errno);
    }
    NoFreeName(stem + "N" + std::string(ext));
}

std::string MoveToNewName(std::string_view from, std::string_view name, bool numbered) {
    const std::string src(from);
    bool otherDisk = false;
    std::string taken =
        ClaimName(name, numbered, ("Cannot move \"" + src + "\" to").c_str(), [&](const std::string& c) {
            const int code = RenameNoReplace(src, c);
            if (code != EXDEV) return code;
            otherDisk = true;
            return 0;
        });
    if (!otherDisk) return taken;
    TNewFile work = CopyBeside(src, name);
    taken = NameTheCopy(work, name, numbered);
    ::unlink(src.c_str());
    return taken;
}

std::string CopyToNewName(std::string_view from, std::string_view name, bool numbered) {
    TNewFile work = CopyBeside(std::string(from), name);
    return NameTheCopy(work, name, numbered);
}

int RemoveStaleWorkFiles(std::string_view folder) noexcept {
    try {
        const std::string dir = folder.empty() ? std::string(".") : std::string(folder);
        DIR* d = ::opendir(dir.c_str());
        if (!d) return 0;
        int removed = 0;
        const uid_t me = ::geteuid();
        while (const dirent* e = ::readdir(d)) {
            const pid_t pid = WorkFileProcess(e->d_name);
            if (pid == 0 || !ProcessIsGone(pid)) continue;
            struct stat st {};
            if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
            if (::unlinkat(::dirfd(d), e->d_name, 0) == 0) ++removed;
        }
        ::closedir(d);
        return removed;
    } catch (...) {
        return 0;
    }
}

}  // namespace rtl
