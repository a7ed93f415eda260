// The console program beside the test program, run as a scheduled job runs it: its exit
// code and everything it wrote to both streams; and the small demo database its tests
// run it on, made once per program.
#pragma once

#include "ComUnits/TempFolder.h"
#include "rtl/Files.h"
#include "server/DemoData.h"
#include "server/DemoDatabaseOnce.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

struct TRun {
    int Code = -1;
    std::string Output;
};

// Runs "console " + args through the shell (args are quoted by the caller), in the
// system's own language whatever the locale of the machine says.
inline TRun ConsoleProgram(const std::string& args) {
    TRun r;
    const std::string command = "env LC_ALL= LC_MESSAGES= LANG=C.UTF-8 " + rtl::HostExeFolder() + "console " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.Output += buf.data();
    const int status = ::pclose(p);
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

inline const std::string& ConsoleDemoDb() { return servertest::DemoDatabaseOnce(40, 3000, 5); }
