// What the console's commands share: reading numbers, number lists and dates from the
// command line, and Ctrl+C as the cancel button of the progress windows.
#pragma once

#include "rtl/DateTime.h"
#include "vcl/UserInterface.h"

#include <csignal>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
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
