/*
 * Stands in for the window's user interface during a console run. Message boxes are answered from
 * the command line's answer where their buttons allow it, and otherwise go to the terminal;
 * progress is shown live only on a non-quiet run to a terminal; modal forms are driven by a
 * one-shot script. Error and warning texts are collected, and the last list shown is kept so the
 * caller can afterwards check it for failure headings, read one section, or pull out the file
 * names between angle brackets.
 */
#include "RunUI.h"

#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"

#include <unistd.h>

#include <cstdio>

// tty_ keeps the same isatty check so OpenProgress can fall back to silent progress when stderr is
// redirected.
TRunUI::TRunUI(int answer, bool quiet)
    : answer_(answer),
      quiet_(quiet),
      terminal_(stderr, stdin, 0),
      live_(stderr, stdin, ::isatty(STDERR_FILENO) ? 1 : 0),
      tty_(::isatty(STDERR_FILENO) != 0) {}

int TRunUI::MessageBox(const vcl::TMessageBoxInfo& box) {
    const vcl::TMsgIcon icon = box.Icon();
    if (icon == vcl::TMsgIcon::Error || icon == vcl::TMsgIcon::Warning) problems_.push_back(box.Text);
    // Errors and warnings are recorded first, so even boxes passed to the terminal count as
    // problems.
    if (!box.AsksQuestion() || answer_ == 0) return terminal_.MessageBox(box);
    // The answer of the command line, where the box offers it.
    const vcl::UINT buttons = box.Buttons();
    const bool yesNo = buttons == vcl::MB_YESNO || buttons == vcl::MB_YESNOCANCEL;
    int result = 0;
    if (yesNo)
        result = answer_;
    else if (buttons == vcl::MB_OKCANCEL)
        result = answer_ == vcl::IDYES ? vcl::IDOK : vcl::IDCANCEL;
    // For any other button set the terminal handles the box, even with an answer given.
    if (result == 0) return terminal_.MessageBox(box);
    // The question and chosen answer are echoed for the log; for example, IDNO on an MB_OKCANCEL
    // box prints Cancel.
    std::fprintf(stderr, "%s%s%s\n  -> %s\n", box.Caption.c_str(), box.Caption.empty() ? "" : ": ", box.Text.c_str(),
                 result == vcl::IDYES || result == vcl::IDOK ? (yesNo ? "Yes" : "OK") : (yesNo ? "No" : "Cancel"));
    return result;
}

namespace {

// The progress of a quiet run: nothing shown, but Ctrl+C still cancels.
class TSilentProgress : public vcl::TProgressView {
public:
    void SetCaption(const std::string&) override {}
    void SetText(const std::string&) override {}
    void Restart(const std::string&, int) override {}
    bool Step(const std::string&) override { return true; }
};

}  // namespace

std::unique_ptr<vcl::TProgressView> TRunUI::OpenProgress(const std::string& caption, const std::string& text,
                                                         int count) {
    if (quiet_ || !tty_) return std::make_unique<TCancelableProgress>(std::make_unique<TSilentProgress>());
    return std::make_unique<TCancelableProgress>(live_.OpenProgress(caption, text, count));
}

void TRunUI::ShowList(const std::vector<std::string>& lines, const std::string& caption) {
    // The list is stored before the quiet check so the LastList queries also work on quiet runs.
    list_ = lines;
    listCaption_ = caption;
    if (quiet_) return;
    std::printf("%s\n", caption.c_str());
    for (const std::string& line : lines) {
        // The lines carry CR LF pairs of their own (empty lines between the headings).
        std::string text;
        for (char c : line)
            if (c != '\r') text += c;
        std::printf("%s\n", text.c_str());
    }
    std::fflush(stdout);
}

void TRunUI::RunModal(vcl::TCustomForm& form) {
    // The script is taken and cleared before it runs, so it runs once and a form it opens in turn
    // gets none.
    TModalScript script = std::move(script_);
    script_ = nullptr;
    if (script) script(form);
    // A form left without a result counts as cancelled.
    if (form.ModalResult() == vcl::mrNone) form.SetModalResult(vcl::mrCancel);
}

bool TRunUI::LastListHasFailures() const {
    // The headings are translated, so matching follows the current language.
    const std::string failed[] = {TranslateAplText(rstrNotSaved), TranslateAplText(rstrRepsIsNotCreated),
                                  TranslateAplText(rstrRefusedRepsCreation)};
    for (const std::string& line : list_)
        for (const std::string& heading : failed)
            if (line.find(heading + ":") != std::string::npos) return true;
    return false;
}

std::vector<std::string> TRunUI::LastListSection(const std::string& heading) const {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : list_) {
        // A heading line ends with ":" after the dotted separator.
        const bool isHeading = line.find(" ....") != std::string::npos && !line.empty() && line.back() == ':';
        if (isHeading) {
            in = line.find(heading + ":") != std::string::npos;
            continue;
        }
        if (in && !rtl::Trim(line).empty()) out.push_back(line);
    }
    return out;
}

std::vector<std::string> TRunUI::LastListFiles() const {
    std::vector<std::string> files;
    for (const std::string& line : list_) {
        const std::size_t open = line.find('<'), close = line.rfind('>');
        // The check close > open + 1 rejects "<>"; rfind takes the last '>', so "<a>b>" gives
        // "a>b".
        if (open != std::string::npos && close != std::string::npos && close > open + 1)
            files.push_back(line.substr(open + 1, close - open - 1));
    }
    return files;
}
