// Support for tests that write workbooks: the strict checker and the independent
// readers (openpyxl for .xlsx/.xlsm, xlrd for .xls) run on every file written.
#pragma once

#include "xl/Shell.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace xltest {

inline std::string Run(const std::string& command, int& rc) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        rc = -1;
        return out;
    }
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

inline std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs a Python script (given as text) with the system interpreter, which has the
// independent readers and writers.
inline std::string RunPython(const std::string& script, int& rc) {
    std::string path = (std::filesystem::temp_directory_path() / ("xltest-" + std::to_string(::getpid()) + ".py")).string();
    {
        FILE* f = std::fopen(path.c_str(), "w");
        std::fwrite(script.data(), 1, script.size(), f);
        std::fclose(f);
    }
    std::string out = Run("/usr/bin/python3 " + Quote(path), rc);
    std::remove(path.c_str());
    return out;
}

// The strict checker must pass the file, warnings included.
inline void ExpectValidWorkbook(const std::string& path) {
    int rc = 0;
    std::string out = Run("/usr/bin/python3 " + Quote(CR_CHECK_WORKBOOK) + " --strict -q " + Quote(path), rc);
    EXPECT_EQ(rc, 0) << path << "\n" << out;
}

// What the independent reader saw.
struct TReadBack {
    struct TCellFact {
        std::string Type, Value, Formula;
    };
    std::map<std::string, TCellFact> Cells;  // "Sheet!A1"
    std::vector<std::string> Merges;         // "Sheet!B1:C2"
    std::map<std::string, std::string> Widths;   // "Sheet!A" -> "20" or "hidden"
    std::map<std::string, std::string> Heights;  // "Sheet!3" -> "30"
    std::vector<std::string> Sheets;

    const TCellFact& Cell(const std::string& ref) const {
        static const TCellFact none{"none", "", ""};
        auto it = Cells.find(ref);
        return it == Cells.end() ? none : it->second;
    }
};

inline TReadBack ReadBack(const std::string& path) {
    int rc = 0;
    std::string out = Run("/usr/bin/python3 " + Quote(CR_READBACK) + " " + Quote(path), rc);
    EXPECT_EQ(rc, 0) << out;
    TReadBack rb;
    std::istringstream in(out);
    std::string line;
    auto unescape = [](const std::string& s) {
        std::string o;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                char c = s[++i];
                o += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                o += s[i];
            }
        }
        return o;
    };
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            f.push_back(unescape(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (f[0] == "sheet" && f.size() == 2) rb.Sheets.push_back(f[1]);
        else if (f[0] == "cell" && f.size() == 6) rb.Cells[f[1] + "!" + f[2]] = {f[3], f[4], f[5]};
        else if (f[0] == "merge" && f.size() == 3) rb.Merges.push_back(f[1] + "!" + f[2]);
        else if (f[0] == "width" && f.size() == 4) rb.Widths[f[1] + "!" + f[2]] = f[3];
        else if (f[0] == "height" && f.size() == 4) rb.Heights[f[1] + "!" + f[2]] = f[3];
    }
    return rb;
}

// Records the commands the spreadsheet shell would run (viewer, print command) for the
// object's lifetime; ExitCode is what each of them "returns".
class TRecordedShell {
public:
    TRecordedShell() {
        xl::TSpreadsheetShell::Instance().SetRunner([this](const std::vector<std::string>& argv, bool wait) {
            Commands.push_back(argv);
            Waited.push_back(wait);
            return ExitCode;
        });
    }
    ~TRecordedShell() { xl::TSpreadsheetShell::Instance().SetRunner(nullptr); }
    TRecordedShell(const TRecordedShell&) = delete;
    TRecordedShell& operator=(const TRecordedShell&) = delete;
    std::vector<std::vector<std::string>> Commands;
    std::vector<bool> Waited;
    int ExitCode = 0;
};

// A fresh folder under the build's temporary folder, removed with the object.
class TTempDir {
public:
    TTempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "xltest-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace xltest
