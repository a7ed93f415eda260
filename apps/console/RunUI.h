// The user interface of a scheduled run: boxes go to the error stream as on the terminal;
// questions are answered as the command line says (--yes, --no) or with the box's
// default button; the one modal window a step expects is answered by that step's script;
// the result summary is printed on the standard output. What came up is remembered, so
// the command can tell whether anything failed.
#pragma once

#include "CommandSupport.h"

#include "vcl/TerminalUI.h"

#include <functional>
#include <string>
#include <vector>

class TRunUI : public vcl::TUserInterface {
public:
    // answer: vcl::IDYES, vcl::IDNO, or 0 for the box's default button. A quiet one shows
    // no progress and keeps the summaries to itself (boxes still go to the error stream).
    explicit TRunUI(int answer, bool quiet = false) : answer_(answer), quiet_(quiet), terminal_(stderr, stdin, 0) {}

    int MessageBox(const vcl::TMessageBoxInfo& box) override;
    void Beep(vcl::UINT type) override { terminal_.Beep(type); }
    std::unique_ptr<vcl::TProgressView> OpenProgress(const std::string& caption, const std::string& text,
                                                     int count) override;
    void ShowList(const std::vector<std::string>& lines, const std::string& caption) override;
    // Runs the script set for the next modal window; without one the window is cancelled.
    void RunModal(vcl::TCustomForm& form) override;

    using TModalScript = std::function<void(vcl::TCustomForm& form)>;
    void SetModalScript(TModalScript script) { script_ = std::move(script); }

    // Warnings and errors shown so far (texts).
    const std::vector<std::string>& Problems() const noexcept { return problems_; }
    // The lines of the last list shown under the caption, and the caption.
    const std::vector<std::string>& LastList() const noexcept { return list_; }
    const std::string& LastListCaption() const noexcept { return listCaption_; }
    // Forgets the last summary, so that a run that shows none is told from one that did.
    void ClearLastList() {
        list_.clear();
        listCaption_.clear();
    }
    // Whether the last summary lists a report that was not saved, not made or refused.
    bool LastListHasFailures() const;
    // The files the last summary names as saved (written between < and >).
    std::vector<std::string> LastListFiles() const;

private:
    int answer_;
    bool quiet_;
    vcl::TTerminalUI terminal_;
    TModalScript script_;
    std::vector<std::string> problems_;
    std::vector<std::string> list_;
    std::string listCaption_;
};

// Runs the work with the user interface installed and Ctrl+C as the progress windows'
// cancel button; the previous interface comes back after it.
int WithRunUI(TRunUI& ui, const std::function<int()>& work);
