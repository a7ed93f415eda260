// Failures a test can make a write meet, the way a disk, a file system or another program
// makes them: a file-size limit reached part-way (RLIMIT_FSIZE), a full file system, a
// read-only folder, a folder that is gone or is a file, a database another connection
// holds locked. The limits and mounts are made in a child process, so the test program
// itself keeps its own; the child reports back as text.
//
// Tests run as root in CI, and root writes into folders whose permissions say no. A
// read-only folder is therefore a read-only bind mount for root and a folder without write
// permission for anyone else; a full file system is a small tmpfs. Both mounts need a
// mount namespace of the child's own (CAP_SYS_ADMIN); where that is refused the test is
// skipped and says why.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

namespace faults {

// A child's answer that asks the test to be skipped starts with this.
inline constexpr const char* kSkip = "SKIP: ";

// Runs fn in a child process and returns the text it answered. A write past the file-size
// limit fails with EFBIG there instead of ending the process (SIGXFSZ is ignored). The
// child leaves without running the test program's exit handlers.
inline std::string InChild(const std::function<std::string()>& fn) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        std::string answer;
        try {
            answer = fn();
        } catch (const std::exception& e) {
            answer = std::string("unexpected exception: ") + e.what();
        } catch (...) {
            answer = "unexpected exception";
        }
        for (std::size_t done = 0; done < answer.size();) {
            const ssize_t n = ::write(pipeFds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string answer;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) answer += "\n(the child process died: status " + std::to_string(status) + ")";
    return answer;
}

// In the child: files may grow to this many bytes and no further, until lifted again
// (the soft limit moves; the hard one stays, so no privilege is needed either way).
inline void LimitFileSize(rlim_t bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

inline void LiftFileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// In the child: a mount namespace of its own, so what it mounts goes away with it. Empty
// on success, else why not.
inline std::string OwnMounts() {
    if (::unshare(CLONE_NEWNS) != 0) return std::string(kSkip) + "no mount namespace of our own: " + std::strerror(errno);
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string(kSkip) + "mounts cannot be made private: " + std::strerror(errno);
    return {};
}

// In the child: a file system of `bytes` over the folder (which then looks empty).
inline std::string MountSmallDisk(const std::string& folder, std::size_t bytes) {
    if (std::string why = OwnMounts(); !why.empty()) return why;
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string(kSkip) + "no small file system: " + std::strerror(errno);
    return {};
}

// Makes the folder read-only for whoever runs the test: a read-only bind mount for root
// (in the child), no write permission for anyone else.
inline std::string MakeReadOnly(const std::string& folder) {
    if (::geteuid() != 0) {
        ::chmod(folder.c_str(), 0555);
        return {};
    }
    if (std::string why = OwnMounts(); !why.empty()) return why;
    if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string(kSkip) + "no read-only bind mount: " + std::strerror(errno);
    return {};
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "(missing)";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The names in the folder.
inline std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

}  // namespace faults
