/*
 * Starts external programs for the spreadsheet shell: a viewer to show a file, a print program to
 * print it, and lpstat to list printers. Each program runs through a replaceable runner.
 * SetRunner(nullptr) installs a default that spawns the program, waits only when printing, and
 * records viewer pids that each later run reaps. Capture reads a program's standard output through
 * a pipe and gives empty text on any failure.
 */
#include "xl/Shell.h"

#include "rtl/Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace xl {

namespace {

// Viewers started without waiting; reaped later so they leave no zombie processes.
std::vector<pid_t>& Started() {
    // Allocated and never freed, so the list stays usable even during static destruction.
    static auto* pids = new std::vector<pid_t>;
    return *pids;
}

void Reap() {
    auto& pids = Started();
    for (auto it = pids.begin(); it != pids.end();) {
        // WNOHANG gives 0 while the child still runs; a pid or an error removes the entry.
        if (waitpid(*it, nullptr, WNOHANG) != 0) it = pids.erase(it);
        else ++it;
    }
}

// When outFd is not negative it becomes the child's standard output; standard input always reads
// /dev/null.
pid_t Start(const std::vector<std::string>& argv, int outFd) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    pid_t pid = 0;
    // posix_spawnp searches PATH for args[0] and returns an error number rather than setting
    // errno, hence strerror(rc).
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw rtl::EOSError("Cannot start \"" + argv[0] + "\": " + std::strerror(rc), rc);
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child killed by a signal gives -1, as does a waitpid failure.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string EnvOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // An unset or empty variable gives the fallback.
    return v && *v ? v : fallback;
}

}  // namespace

TSpreadsheetShell::TSpreadsheetShell()
    : ViewerProgram(EnvOr("CR_XL_VIEWER", "xdg-open")), PrintProgram(EnvOr("CR_XL_PRINT", "lp")) {
    SetRunner(nullptr);
}

TSpreadsheetShell& TSpreadsheetShell::Instance() {
    static TSpreadsheetShell* shell = new TSpreadsheetShell;  // lives as long as the process
    return *shell;
}

void TSpreadsheetShell::SetRunner(TRunner runner) {
    if (runner) {
        runner_ = std::move(runner);
        return;
    }
    runner_ = [](const std::vector<std::string>& argv, bool wait) {
        Reap();
        pid_t pid = Start(argv, -1);
        if (!wait) {
            Started().push_back(pid);
            return 0;
        }
        return Wait(pid);
    };
    Capture = [](const std::vector<std::string>& argv) -> std::string {
        int fds[2];
        if (pipe(fds) != 0) return {};
        pid_t pid = 0;
        try {
            pid = Start(argv, fds[1]);
        } catch (const rtl::Exception&) {
            close(fds[0]);
            close(fds[1]);
            return {};
        }
        // The parent's write end must be closed, or read never sees end of file after the child
        // exits.
        close(fds[1]);
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        // Output of a program that exits with a nonzero code is discarded.
        return Wait(pid) == 0 ? out : std::string();
    };
}

void TSpreadsheetShell::Show(const std::string& file) { runner_({ViewerProgram, file}, false); }

void TSpreadsheetShell::Print(const std::string& file, const std::string& printer, int copies) {
    std::vector<std::string> argv{PrintProgram};
    if (!printer.empty()) {
        argv.push_back("-d");
        argv.push_back(printer);
    }
    argv.push_back("-n");
    // A copy count below 1 is sent as 1.
    argv.push_back(std::to_string(copies < 1 ? 1 : copies));
    argv.push_back(file);
    int rc = runner_(argv, true);
    if (rc != 0) throw rtl::EInOutError("Printing \"" + file + "\" failed: \"" + PrintProgram + "\" ended with code " + std::to_string(rc));
}

std::vector<std::string> TSpreadsheetShell::Printers() {
    std::vector<std::string> out;
    // Without Capture the list is empty; each nonempty line lpstat prints is kept as one printer.
    std::istringstream in(Capture ? Capture({"lpstat", "-e"}) : std::string());
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.push_back(line);
    return out;
}

}  // namespace xl
