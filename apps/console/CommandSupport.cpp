#include "CommandSupport.h"

#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

bool ParseWhole(const std::string& text, long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
    out = std::stoll(text);
    return true;
}

bool ParseNumberList(const std::string& text, std::vector<long long>& out) {
    out.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        long long n = 0;
        if (!ParseWhole(rtl::Trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)),
                        n))
            return false;
        out.push_back(n);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

bool ParseDate(const std::string& text, rtl::TDateTime& out, bool& hasTime) {
    const std::string t = rtl::Trim(text);
    int y = 0, m = 0, d = 0, n = 0;
    if (!(std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &n) == 3 && n == 10) &&
        !(std::sscanf(t.c_str(), "%2d.%2d.%4d%n", &d, &m, &y, &n) == 3 && n == 10))
        return false;
    const std::string tail = rtl::Trim(t.substr(static_cast<std::size_t>(n)));
    int hh = 0, mm = 0, ss = 0, used = 0;
    hasTime = !tail.empty();
    if (hasTime) {
        const bool seconds = std::sscanf(tail.c_str(), "%2d:%2d:%2d%n", &hh, &mm, &ss, &used) == 3 &&
                             used == static_cast<int>(tail.size());
        if (!seconds) {
            ss = 0;
            if (!(std::sscanf(tail.c_str(), "%2d:%2d%n", &hh, &mm, &used) == 2 &&
                  used == static_cast<int>(tail.size())))
                return false;
        }
        if (hh > 23 || mm > 59 || ss > 59 || hh < 0 || mm < 0 || ss < 0) return false;
    }
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > rtl::DaysInAMonth(y, m)) return false;
    out = rtl::TDateTime(rtl::EncodeDate(y, m, d).Value() + (hh * 3600 + mm * 60 + ss) / 86400.0);
    return true;
}

std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int) { gInterrupted = true; }

TInterruptScope::TInterruptScope() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_);
}

TInterruptScope::~TInterruptScope() { sigaction(SIGINT, &old_, nullptr); }

std::string CheckOutputFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder))
        return "the output folder \"" + folder + "\" does not exist and cannot be made" +
               (ec ? ": " + ec.message() : "");
    const std::string probe = rtl::IncludeTrailingPathDelimiter(folder) + ".console-run-" + std::to_string(::getpid());
    FILE* f = std::fopen(probe.c_str(), "w");
    if (!f) return "the output folder \"" + folder + "\" cannot be written";
    std::fclose(f);
    std::remove(probe.c_str());
    return {};
}

std::optional<int> EndAfterParse(const char* command, const std::string& error, bool help,
                                 void (*usage)(std::FILE*)) {
    if (help) {
        usage(stdout);
        return 0;
    }
    if (error.empty()) return std::nullopt;
    std::fprintf(stderr, "console %s: %s\n(console %s --help lists the options)\n", command, error.c_str(), command);
    return 2;
}

std::string TDayPeriod::Read(const std::string& option, const std::string& value) {
    rtl::TDateTime when;
    bool hasTime = false;
    if (!ParseDate(value, when, hasTime) || hasTime)
        return option + " \"" + value + "\" is not a date (YYYY-MM-DD or DD.MM.YYYY)";
    (option == "--from" ? From : To) = when;
    (option == "--from" ? HaveFrom : HaveTo) = true;
    return {};
}

std::string TDayPeriod::Check() const {
    if (HaveFrom != HaveTo) return "give both --from and --to";
    if (HaveFrom && To.Value() < From.Value())
        return "the period ends (" + rtl::FormatDateTime("yyyy-mm-dd", To) + ") before it begins (" +
               rtl::FormatDateTime("yyyy-mm-dd", From) + ")";
    return {};
}
