/*
 * Runs console demo-db. It parses the counts, the seed, the schema and the target, which is a
 * file, a server URI or a --pg connection string, and refuses a target that already exists as a
 * path. It then calls MakeDemoDatabase with a callback that drives TProgressBar, and prints a
 * summary with the time taken and, for a file, its size. Argument errors answer 2, a failure while
 * making answers 1, and success 0.
 */
#include "DemoDbCommand.h"

#include "ora/Engine.h"
#include "server/DemoData.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

void Usage(std::FILE* out) {
    std::fprintf(out,
                 "Usage: console demo-db [--cards N] [--servicings M] [--seed S] [--schema NAME] FILE|URI\n"
                 "       console demo-db [options] --pg CONNINFO\n"
                 "\n"
                 "Makes a demo processing database in FILE (which must not exist yet): clients, cards,\n"
                 "card groups, service points, services with prices and a year of servicings (2025).\n"
                 "The same options always make the same database. A PostgreSQL server is named by a\n"
                 "URI (postgresql://user@host:port/database) or by --pg with a connection string; the\n"
                 "data is loaded there in one transaction, into the first schema of the search path,\n"
                 "which must not hold a processing database yet.\n"
                 "\n"
                 "Options:\n"
                 "  --cards N        number of cards (default 2000)\n"
                 "  --servicings M   number of servicings (default 100000)\n"
                 "  --seed S         seed of the made-up data (default 1)\n"
                 "  --schema NAME    the processing schema's name (default RUV)\n"
                 "  --pg CONNINFO    load into this PostgreSQL server instead of a file\n"
                 "  -h, --help       show this help\n");
}

// Rejects empty text, trailing characters ("12x"), an out-of-range value (errno set by strtoll)
// and values below min; for example --cards 0 fails against the minimum 1. The message names the
// option.
bool ParseNumber(const char* option, const char* text, long long min, long long& out) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (!*text || *end || errno || v < min) {
        std::fprintf(stderr, "console demo-db: %s needs a whole number of at least %lld, not \"%s\"\n", option, min, text);
        return false;
    }
    out = v;
    return true;
}

// A one-line progress bar on a terminal; plain phase lines otherwise.
class TProgressBar {
public:
    // Whether stderr is a terminal is decided once, when the bar is made.
    TProgressBar() : tty_(::isatty(2) != 0) {}
    void operator()(const std::string& phase, long long done, long long total) {
        // Integer percent: 250 of 1000 gives 25, and a total of 0 gives 100. A repeat of the same
        // phase and percent returns early, so a terminal line is drawn at most once per percent.
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (phase == phase_ && percent == percent_) return;
        // A new phase first closes the previous phase's output.
        if (phase != phase_ && !phase_.empty()) Finish();
        phase_ = phase;
        percent_ = percent;
        // Off a terminal the state is still tracked, so that Finish prints one "done" line per
        // phase.
        if (!tty_) return;
        // At 25% the bar fills 25 * 30 / 100 = 7 of its 30 places.
        const int width = 30, filled = percent * width / 100;
        // The carriage return redraws the same terminal line.
        std::fprintf(stderr, "\r%-14s [%s%s] %3d%% %lld/%lld", phase.c_str(), std::string(static_cast<std::size_t>(filled), '#').c_str(),
                     std::string(static_cast<std::size_t>(width - filled), '.').c_str(), percent, done, total);
        std::fflush(stderr);
    }
    void Finish() {
        // With no phase open, Finish prints nothing, so a second call adds no extra line.
        if (phase_.empty()) return;
        if (tty_) std::fprintf(stderr, "\n");
        else std::fprintf(stderr, "%s: done\n", phase_.c_str());
        phase_.clear();
    }

private:
    bool tty_;
    std::string phase_;
    int percent_ = -1;
};

}  // namespace

int DemoDbCommand(int argc, char** argv) {
    server::TDemoOptions options;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            Usage(stdout);
            return 0;
        }
        // Consumes the next argument only when there is one; a missing value is reported and
        // answers false.
        auto value = [&](long long min, long long& out) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "console demo-db: %s needs a value\n", a.c_str());
                return false;
            }
            return ParseNumber(a.c_str(), argv[++i], min, out);
        };
        long long n = 0;
        if (a == "--cards") {
            if (!value(1, n)) return 2;
            // The upper bound keeps the count within the int that Cards takes.
            if (n > 10000000) {
                std::fprintf(stderr, "console demo-db: --cards %lld is more than 10000000\n", n);
                return 2;
            }
            options.Cards = static_cast<int>(n);
        } else if (a == "--servicings") {
            if (!value(0, n)) return 2;
            options.Servicings = n;
        } else if (a == "--seed") {
            // The minimum of 0 keeps the seed non-negative, so the cast to an unsigned type keeps
            // its value.
            if (!value(0, n)) return 2;
            options.Seed = static_cast<std::uint64_t>(n);
        } else if (a == "--pg") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "console demo-db: --pg needs a connection string or URI\n");
                return 2;
            }
            const std::string conninfo = argv[++i];
            if (!file.empty()) {
                std::fprintf(stderr, "console demo-db: --pg and the database \"%s\" both name the target\n", file.c_str());
                return 2;
            }
            // A conninfo that is not already a server address gets the "pg:" prefix. A file named
            // after --pg is caught by the unexpected-argument branch, since file is then set.
            file = ora::IsServerAddress(conninfo) ? conninfo : "pg:" + conninfo;
        } else if (a == "--schema") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "console demo-db: --schema needs a value\n");
                return 2;
            }
            options.Schema = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "console demo-db: unknown option \"%s\"\n\n", a.c_str());
            Usage(stderr);
            return 2;
        } else if (file.empty()) {
            file = a;
        } else {
            std::fprintf(stderr, "console demo-db: unexpected argument \"%s\" (the file is \"%s\")\n", a.c_str(), file.c_str());
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "console demo-db: the database FILE is missing\n\n");
        Usage(stderr);
        return 2;
    }
    // An existing file is a bad argument like any other: it is never overwritten.
    std::error_code ec;
    // A server URI is checked as a path too; an error from exists counts as absent.
    if (std::filesystem::exists(file, ec)) {
        std::fprintf(stderr, "console demo-db: the file \"%s\" already exists\n", file.c_str());
        return 2;
    }
    TProgressBar bar;
    const auto started = std::chrono::steady_clock::now();
    try {
        // The bar is drawn from MakeDemoDatabase's progress callback.
        const server::TDemoSummary s = server::MakeDemoDatabase(file, options, [&](const std::string& p, long long d, long long t) { bar(p, d, t); });
        // The bar's line is ended before the summary is printed.
        bar.Finish();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // Stays empty for a server, so no size is shown there.
        char size[48] = "";
        if (!ora::IsServerAddress(file))
            std::snprintf(size, sizeof size, ", %.1f MB", static_cast<double>(s.Bytes) / (1024.0 * 1024.0));
        std::printf("Made %s (schema %s) in %.1f s%s.\n"
                    "  clients %d, cards %d, card groups %d (subgroups %d), service points %d,\n"
                    "  servicings %lld, written-off bonuses %lld\n",
                    file.c_str(), options.Schema.c_str(), seconds, size, s.Clients, s.Cards, s.Groups, s.Subgroups,
                    s.ServicePoints, s.Servicings, s.WrittenBonuses);
        return 0;
    } catch (const std::exception& e) {
        // The bar's line is ended so the error starts on a line of its own.
        bar.Finish();
        std::fprintf(stderr, "console demo-db: %s\n", e.what());
        return 1;
    }
}
