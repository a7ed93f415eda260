// What the console's commands share: reading numbers, number lists and dates from the
// command line, Ctrl+C as the cancel button of the progress windows, the language of a
// run, and leaving no empty folder or temporary workbook behind.
#pragma once

#include "rtl/DateTime.h"
#include "vcl/UserInterface.h"

#include <csignal>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A whole number of at most 18 digits.
bool ParseWhole(const std::string& text, long long& out);
// Whole numbers separated by commas.
bool ParseNumberList(const std::string& text, std::vector<long long>& out);
// YYYY-MM-DD or DD.MM.YYYY, optionally followed by HH:MM or HH:MM:SS. `hasTime` tells
// whether a time was given.
bool ParseDate(const std::string& text, rtl::TDateTime& out, bool& hasTime);

// The period of --from DATE --to DATE: whole days, both ends or neither.
struct TDayPeriod {
    rtl::TDateTime From, To;
    bool HaveFrom = false, HaveTo = false;

    bool Given() const noexcept { return HaveFrom && HaveTo; }
    // Takes the value of --from or --to; answers the error naming it, or nothing.
    std::string Read(const std::string& option, const std::string& value);
    // Both ends or neither, the end not before the beginning; the error, or nothing.
    std::string Check() const;
};

// A help entry: the head in a column of `column` characters after two blanks, the text
// after it wrapped to lines of at most `width` characters, continued under itself.
std::string HelpEntry(const std::string& head, const std::string& text, std::size_t column = 20,
                      std::size_t width = 92);

// What a command does with its parsed arguments before its work: with --help the usage is
// printed and 0 answered; an argument error is printed with the hint to --help and 2
// answered; otherwise nothing, and the command goes on.
std::optional<int> EndAfterParse(const char* command, const std::string& error, bool help,
                                 void (*usage)(std::FILE*));

// The output folder must take files: it is made when missing, and a file is tried in it.
// Answers what is wrong with it, naming the folder; empty when it takes files.
std::string CheckOutputFolder(const std::string& folder);

// Set by Ctrl+C while a TInterruptScope lives.
extern std::atomic<bool> gInterrupted;

// For its lifetime Ctrl+C sets gInterrupted (the progress windows' cancel button); a
// second Ctrl+C ends the program at once. The previous handler comes back at the end.
class TInterruptScope {
public:
    TInterruptScope();
    ~TInterruptScope();
    TInterruptScope(const TInterruptScope&) = delete;
    TInterruptScope& operator=(const TInterruptScope&) = delete;

private:
    struct sigaction old_ {};
};

// Runs the work with the user interface installed and Ctrl+C as the progress windows'
// cancel button; the previous interface and Ctrl+C handler come back after it, also when
// the work raises.
int WithUserInterface(vcl::TUserInterface& ui, const std::function<int()>& work);

// A progress window whose cancel button is also pressed by Ctrl+C.
class TCancelableProgress : public vcl::TProgressView {
public:
    explicit TCancelableProgress(std::unique_ptr<vcl::TProgressView> view) : view_(std::move(view)) {}
    void SetCaption(const std::string& caption) override { view_->SetCaption(caption); }
    void SetText(const std::string& text) override { view_->SetText(text); }
    void Restart(const std::string& text, int count) override { view_->Restart(text, count); }
    bool Step(const std::string& text) override { return view_->Step(text) && !gInterrupted; }

private:
    std::unique_ptr<vcl::TProgressView> view_;
};

// The language of the interface and the reports: "ru" or "en" as given, or, when none is
// given, English when the locale (LC_ALL, LC_MESSAGES, LANG, the first one set) names it
// and Russian otherwise. English installs the plug-in's language module, which the window
// and the reports translate their texts through; the console's own messages follow it.
// Answers the error naming a value that is neither.
std::string SelectLanguage(const std::string& given);

// Folders a command may leave behind empty: a watched folder that was missing when it was
// watched goes at Sweep if it is empty then, and so do the missing parents made with it;
// below a watched tree, each folder that was not there goes when it is empty. A folder
// that holds anything, or was there before, stays.
class TFolderLitter {
public:
    void Watch(const std::string& folder);
    void WatchTree(const std::string& root);
    void Sweep();

private:
    std::vector<std::string> watched_;
    std::vector<std::pair<std::string, std::set<std::string>>> trees_;
};

// The workbooks the viewer was handed by this process (built into the temporary folder
// under the process's number), oldest first.
std::vector<std::string> ViewerWorkbooks();
// Waits for the viewers this process started to end (a viewer reads its workbook while
// it shows it), then removes this process's viewer workbooks.
void RemoveViewerWorkbooks();
