// The user interface of a scheduled run: boxes go to the error stream as on the terminal;
// questions are answered as the command line says (--yes, --no) or with the box's
// default button; the one modal window a step expects is answered by that step's script;
// the result summary is printed on the standard output. Progress is drawn live while the
// error stream is a terminal and not at all otherwise, so that a job's log holds the
// summary and the problems alone. What came up is remembered, so the command can tell
// whether anything failed.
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
    explicit TRunUI(int answer, bool quiet = false);

    int MessageBox(const vcl::TMessageBoxInfo& box) override;
    void Beep(vcl::UINT type) override { terminal_.Beep(type); }
    std::unique_ptr<vcl::TProgressView> OpenProgress(const std::string& caption, const std::string& text,
                                                     int count) override;
    void ShowList(const std::vector<std::string>& lines, const std::string& caption) override;
    // Runs the script set for the next modal window; without one the window is cancelled.
    void RunModal(vcl::TCustomForm& form) override;

    using TModalScript = std::function<void(vcl::TCustomForm& form)>;
    void SetModalScript(TModalScript script) { script_ = std::move(script); }

    // For its lifetime the questions are answered `answer` whatever the command line says:
    // a step whose question the command line has already decided (the send folder typed
    // is meant) answers it so.
    class TAnswerScope {
    public:
        TAnswerScope(TRunUI& ui, int answer) : ui_(ui), previous_(ui.answer_) { ui.answer_ = answer; }
        ~TAnswerScope() { ui_.answer_ = previous_; }
        TAnswerScope(const TAnswerScope&) = delete;
        TAnswerScope& operator=(const TAnswerScope&) = delete;

    private:
        TRunUI& ui_;
        int previous_;
    };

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
    // The lines of the last summary under a heading (its translated text), up to the next.
    std::vector<std::string> LastListSection(const std::string& heading) const;
    // The files the last summary names as saved (written between < and >).
    std::vector<std::string> LastListFiles() const;

private:
    int answer_;
    bool quiet_;
    vcl::TTerminalUI terminal_;
    vcl::TTerminalUI live_;  // draws the progress while the error stream is a terminal
    bool tty_;
    TModalScript script_;
    std::vector<std::string> problems_;
    std::vector<std::string> list_;
    std::string listCaption_;
};
