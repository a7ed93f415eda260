/*
 * Holds helpers shared by the console's commands: parsing whole numbers, comma lists and dates,
 * checking schema names and output folders, wrapping help text and deciding the exit after option
 * parsing. WithUserInterface installs a user interface and a SIGINT handler for the length of one
 * piece of work, and the handler only sets gInterrupted. TFolderLitter notes folders not yet made
 * (Watch) or the folders already under a root (WatchTree), and Sweep removes those the run added
 * and left empty. ViewerWorkbooks and RemoveViewerWorkbooks find and delete this process's viewer
 * workbooks in the temporary folder once its children have ended.
 */
#include "CommandSupport.h"

#include "res/Ucomlanguages.h"
#include "rtl/Exceptions.h"
#include "rtl/ExclusiveFiles.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Digits only and at most 18 of them, so std::stoll cannot overflow; a sign, a space or empty text
// fails.
bool ParseWhole(const std::string& text, long long& out) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 18) return false;
    out = std::stoll(text);
    return true;
}

// Each comma-separated piece is trimmed and must be whole, so "3, 14,15" gives {3,14,15}, while
// "3,,4" or a trailing comma fails. On failure out keeps the numbers read before the bad piece.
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
    // Both forms must take exactly 10 characters (n == 10), so a month or day written with one
    // digit is refused.
    if (!(std::sscanf(t.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &n) == 3 && n == 10) &&
        !(std::sscanf(t.c_str(), "%2d.%2d.%4d%n", &d, &m, &y, &n) == 3 && n == 10))
        return false;
    const std::string tail = rtl::Trim(t.substr(static_cast<std::size_t>(n)));
    int hh = 0, mm = 0, ss = 0, used = 0;
    // A date alone is midnight; hasTime lets a caller refuse or treat a written time differently.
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
    // The day is checked against its month's length, so a 30th of February is refused; years
    // before 1900 are refused too.
    if (y < 1900 || m < 1 || m > 12 || d < 1 || d > rtl::DaysInAMonth(y, m)) return false;
    // The time is added as a fraction of a day: 18:00 adds 64800 / 86400 = 0.75.
    out = rtl::TDateTime(rtl::EncodeDate(y, m, d).Value() + (hh * 3600 + mm * 60 + ss) / 86400.0);
    return true;
}

std::atomic<bool> gInterrupted{false};

extern "C" void OnInterrupt(int) { gInterrupted = true; }

TInterruptScope::TInterruptScope() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    // SA_RESETHAND puts the default action back once the handler runs, so the first Ctrl+C only
    // sets the flag and a second one ends the process.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_);
}

TInterruptScope::~TInterruptScope() { sigaction(SIGINT, &old_, nullptr); }

// Scopes unwind in reverse, so the old SIGINT action is back before the user interface is removed,
// whether work returns or throws.
int WithUserInterface(vcl::TUserInterface& ui, const std::function<int()>& work) {
    vcl::TUserInterfaceScope installed(ui);
    TInterruptScope interrupt;
    return work();
}

// An empty answer means the value is accepted: ASCII letters, digits and _, at most 128
// characters, no leading digit.
std::string SchemaNameProblem(const std::string& option, const std::string& value) {
    const bool name = !value.empty() && value.size() <= 128 && !(value[0] >= '0' && value[0] <= '9') &&
                      std::all_of(value.begin(), value.end(), [](char c) {
                          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
                      });
    if (name) return {};
    return option + " \"" + value + "\" is not a schema name (letters, digits and _, not beginning with a digit)";
}

std::string FolderProblem(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return {};
    // A folder that cannot even be looked at (a loop of links, a name part too long) is
    // told with the system's cause; "does not exist" would send the operator looking.
    if (ec && ec != std::errc::no_such_file_or_directory) return "cannot be used: " + ec.message();
    return std::filesystem::exists(folder, ec) ? "is not a folder" : "does not exist";
}

std::string CheckOutputFolder(const std::string& folder) {
    std::error_code ec;
    // The error is kept but not acted on here; it is reported only when the folder still does not
    // exist afterwards.
    std::filesystem::create_directories(folder, ec);
    if (const std::string problem = FolderProblem(folder); !problem.empty())
        return "the output folder \"" + folder + "\" " +
               (problem == "does not exist" ? problem + " and cannot be made" + (ec ? ": " + ec.message() : "")
                                            : problem);
    // A file of our own, made exclusively: a name planted in a shared folder (a link to
    // another file, say) is neither followed nor truncated.
    try {
        // The file is removed at once; making it is the proof that the folder can be written.
        rtl::CreateWorkFile(rtl::IncludeTrailingPathDelimiter(folder) + ".console-run").Remove();
    } catch (const rtl::EInOutError& e) {
        return "the output folder \"" + folder + "\" cannot be written: " + std::strerror(e.ErrorCode());
    }
    return {};
}

// Puts head at column 2 and the text from column+3, wrapped at width characters. With head
// "--lang" and column 20, 15 spaces follow it, so the text starts at 2+6+15 = 23; a head longer
// than column pushes the text to the next line.
std::string HelpEntry(const std::string& head, const std::string& text, std::size_t column, std::size_t width) {
    // Characters, not bytes: a continuation byte of UTF-8 adds none.
    auto length = [](const std::string& s) {
        std::size_t n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    const std::string indent(column + 3, ' ');
    std::string out = "  " + head;
    std::string line = length(head) > column ? "\n" + indent : std::string(column + 1 - length(head), ' ');
    std::size_t used = line[0] == '\n' ? indent.size() : column + 3;
    out += line;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // Only a word that is not first on its line moves down, so a word wider than the line
        // stands alone instead of looping.
        if (!first && used + 1 + length(word) > width) {
            out += "\n" + indent;
            used = indent.size();
            first = true;
        }
        out += (first ? "" : " ") + word;
        used += (first ? 0 : 1) + length(word);
        first = false;
        start = end + 1;
    }
    return out + "\n";
}

// Help prints usage to stdout and ends with 0; an error goes to stderr and ends with 2; otherwise
// nullopt lets the command go on.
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
    // Whole days only; any option other than "--from" fills To.
    if (!ParseDate(value, when, hasTime) || hasTime)
        return option + " \"" + value + "\" is not a date (YYYY-MM-DD or DD.MM.YYYY)";
    (option == "--from" ? From : To) = when;
    (option == "--from" ? HaveFrom : HaveTo) = true;
    return {};
}

std::string TDayPeriod::Check() const {
    // Both ends or neither; equal ends are a one-day period.
    if (HaveFrom != HaveTo) return "give both --from and --to";
    if (HaveFrom && To.Value() < From.Value())
        return "the period ends (" + rtl::FormatDateTime("yyyy-mm-dd", To) + ") before it begins (" +
               rtl::FormatDateTime("yyyy-mm-dd", From) + ")";
    return {};
}

std::string SelectLanguage(const std::string& given) {
    std::string lang = rtl::LowerCase(rtl::Trim(given));
    // With no --lang, the first non-empty of LC_ALL, LC_MESSAGES and LANG decides: beginning with
    // "en" in any case gives English, anything else Russian.
    if (lang.empty()) {
        std::string locale;
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
            if (const char* v = std::getenv(name); v && *v) {
                locale = v;
                break;
            }
        lang = rtl::LowerCase(locale).rfind("en", 0) == 0 ? "en" : "ru";
    }
    if (lang != "ru" && lang != "en") return "--lang \"" + given + "\" is neither ru nor en";
    // Russian is the default, set by passing no language module.
    SetComLanguages(lang == "en" ? std::make_unique<TEnglishLanguagesDM>() : nullptr);
    return {};
}

namespace {

namespace fs = std::filesystem;

std::set<std::string> FoldersBelow(const std::string& root) {
    std::set<std::string> out;
    std::error_code ec;
    // An error ends the walk quietly with what was found; paths are normalised so Sweep's set
    // comparison matches.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec)) out.insert(it->path().lexically_normal().string());
    return out;
}

// Removes the folders that are empty, the deepest first, so that a parent emptied by its
// children goes too. ::rmdir leaves a folder that holds anything.
void RemoveEmpty(std::vector<std::string> folders) {
    // More '/' means deeper, so a/b/c is tried before a/b and can empty it first.
    std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    for (const std::string& f : folders) ::rmdir(f.c_str());
}

}  // namespace

void TFolderLitter::Watch(const std::string& folder) {
    if (rtl::Trim(folder).empty()) return;
    std::error_code ec;
    // Walks up from the absolute path, noting each missing part until one exists: for /out/x/y
    // with /out present it notes /out/x/y and /out/x. It must be called before the folder is made.
    for (fs::path p = fs::absolute(folder, ec).lexically_normal(); !p.empty() && p != p.root_path();
         p = p.parent_path()) {
        if (p.filename().empty()) continue;  // a trailing delimiter
        if (fs::exists(p, ec)) break;
        watched_.push_back(p.string());
    }
}

void TFolderLitter::WatchTree(const std::string& root) {
    std::error_code ec;
    const std::string r = fs::absolute(root, ec).lexically_normal().string();
    // Snapshot of the folders below root now, compared against in Sweep.
    trees_.emplace_back(r, FoldersBelow(r));
}

void TFolderLitter::Sweep() {
    std::vector<std::string> gone = watched_;
    for (const auto& [root, before] : trees_)
        for (const std::string& f : FoldersBelow(root))
            if (!before.count(f)) gone.push_back(f);
    // Only the empty candidates vanish; lists are cleared, so a second Sweep does nothing until
    // new Watch calls.
    RemoveEmpty(std::move(gone));
    watched_.clear();
    trees_.clear();
}

std::vector<std::string> ViewerWorkbooks() {
    // The workbook engine names a shown workbook as a work file of its process,
    // "report.~<process>-<n>.xlsx", in the temporary folder.
    const std::string prefix = "report.~" + std::to_string(::getpid()) + "-";
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(rtl::GetTempDir(), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && e.path().extension() == ".xlsx")
            found.emplace_back(e.last_write_time(ec), e.path().string());
    }
    // Pairs sort by write time first, so the oldest workbook comes first.
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

void RemoveViewerWorkbooks() {
    const std::vector<std::string> books = ViewerWorkbooks();
    if (books.empty()) return;
    // Every child of the console is a viewer by now (the print command is waited for).
    while (::waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
    for (const std::string& b : books) std::remove(b.c_str());
}
