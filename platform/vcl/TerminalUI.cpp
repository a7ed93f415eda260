/*
 * Plays message boxes, progress and lists on a text terminal. It asks the operator only when the
 * object is interactive; otherwise it takes each box's default answer, so a run without a terminal
 * never waits. MessageBox prints the heading and text, then loops over single-key answers drawn
 * from the button set. OpenProgress hands the output stream and mode to a progress view that
 * either redraws one line in place or writes a line per phase and per tenth. ShowList and Beep
 * write straight to the output, the bell only to a terminal.
 */
#include "vcl/TerminalUI.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace vcl {
namespace {

// Gives the heading word for an icon, or nullptr for any other icon, so the heading then holds
// only the caption.
const char* IconWord(TMsgIcon icon) {
    switch (icon) {
    case TMsgIcon::Error: return "Ошибка";
    case TMsgIcon::Warning: return "Внимание";
    case TMsgIcon::Information: return "Сообщение";
    case TMsgIcon::Question: return "Вопрос";
    default: return nullptr;
    }
}

struct Choice {
    int result;
    char key;
    const char* label;
};

// Each choice pairs a result with the lowercase key that answers it and the label shown in the
// prompt; an unknown button set offers OK alone.
std::vector<Choice> ChoicesOf(UINT buttons) {
    switch (buttons) {
    case MB_OKCANCEL: return {{IDOK, 'o', "[O]K"}, {IDCANCEL, 'c', "[C]ancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, 'a', "[A]bort"}, {IDRETRY, 'r', "[R]etry"}, {IDIGNORE, 'i', "[I]gnore"}};
    case MB_YESNOCANCEL: return {{IDYES, 'y', "[Y]es"}, {IDNO, 'n', "[N]o"}, {IDCANCEL, 'c', "[C]ancel"}};
    case MB_YESNO: return {{IDYES, 'y', "[Y]es"}, {IDNO, 'n', "[N]o"}};
    case MB_RETRYCANCEL: return {{IDRETRY, 'r', "[R]etry"}, {IDCANCEL, 'c', "[C]ancel"}};
    default: return {{IDOK, 'o', "[O]K"}};
    }
}

}  // namespace

// A non-negative interactive argument forces the mode (1 on, any other value off) and still needs
// both streams; a negative one asks the system whether both streams are terminals.
TTerminalUI::TTerminalUI(std::FILE* out, std::FILE* in, int interactive)
    : out_(out),
      in_(in),
      interactive_(interactive >= 0 ? (interactive == 1 && in && out)
                                    : (in && ::isatty(::fileno(in)) && out && ::isatty(::fileno(out)))) {}

int TTerminalUI::MessageBox(const TMessageBoxInfo& box) {
    const char* word = IconWord(box.Icon());
    std::string head = word ? std::string("[") + word + "]" : std::string();
    if (!box.Caption.empty()) head += (head.empty() ? "" : " ") + box.Caption;
    if (!head.empty()) std::fprintf(out_, "%s\n", head.c_str());
    std::fprintf(out_, "%s\n", box.Text.c_str());
    // A box that asks nothing is only shown and answered with IDOK, without reading input.
    if (!box.AsksQuestion()) {
        std::fflush(out_);
        return IDOK;
    }
    const auto choices = ChoicesOf(box.Buttons());
    const int def = box.DefaultResult();
    std::string prompt;
    for (const auto& c : choices) prompt += std::string(prompt.empty() ? "" : " / ") + c.label;
    // Without a terminal the default answer is returned and logged beside the prompt; a default
    // that matches no choice is returned without the log line.
    if (!interactive_) {
        for (const auto& c : choices)
            if (c.result == def) std::fprintf(out_, "%s -> %s (default, no terminal)\n", prompt.c_str(), c.label);
        std::fflush(out_);
        return def;
    }
    for (;;) {
        std::fprintf(out_, "%s? ", prompt.c_str());
        std::fflush(out_);
        char line[64];
        // End of input, or an empty line, gives the default answer.
        if (!std::fgets(line, sizeof line, in_)) return def;
        // Setting bit 0x20 lowercases an ASCII letter, so 'Y' (0x59) becomes 'y' (0x79) and
        // matches; a key that matches no choice repeats the prompt.
        const char k = static_cast<char>(line[0] | 0x20);
        if (line[0] == '\n') return def;
        for (const auto& c : choices)
            if (c.key == k) return c.result;
    }
}

namespace {

// A bar on one terminal line, redrawn in place at most every few hundredths of a second
// (a report steps once per row) and wiped when the work is done, so the lines after it
// start clean; without a terminal, one line per phase and one per tenth of the way, so a
// log stays readable.
class TTerminalProgress : public TProgressView {
public:
    // The first phase starts at once, drawing the bar or writing the phase line.
    TTerminalProgress(std::FILE* out, bool interactive, std::string caption, const std::string& text, int count)
        : out_(out), interactive_(interactive), caption_(std::move(caption)) {
        Restart(text, count);
    }
    // Blanks the whole line width and returns to its start, so the output that follows begins on a
    // clean line.
    ~TTerminalProgress() override {
        if (interactive_ && drawn_) std::fprintf(out_, "\r%*s\r", kLineWidth, "");
        std::fflush(out_);
    }
    void SetCaption(const std::string& caption) override { caption_ = caption; }
    void SetText(const std::string& text) override {
        text_ = text;
        if (interactive_) Draw();
    }
    void Restart(const std::string& text, int count) override {
        phase_ = text;
        // A negative count is kept as 0, which means an empty bar and no percentage lines.
        count_ = count > 0 ? count : 0;
        position_ = 0;
        lastTenth_ = -1;
        if (interactive_) {
            Draw();
        } else {
            std::fprintf(out_, "%s: %s%s\n", caption_.c_str(), phase_.c_str(),
                         count_ > 0 ? (" (" + std::to_string(count_) + ")").c_str() : "");
            std::fflush(out_);
        }
    }
    bool Step(const std::string& text) override {
        ++position_;
        text_ = text;
        if (interactive_) {
            const auto now = std::chrono::steady_clock::now();
            // A step that reaches count draws so the bar ends full; earlier steps draw only once
            // 50 ms have passed since the last draw.
            if (position_ >= count_ || now - lastDraw_ >= kRedraw) Draw();
        } else if (count_ > 0) {
            // With count 250, step 25 gives 10 * 25 / 250 = 1, printed as 10%, and steps 26 to 49
            // print nothing more; tenth 0 is skipped because Restart already wrote the phase line,
            // and 10LL keeps the product from overflowing int.
            const int tenth = static_cast<int>(10LL * std::min(position_, count_) / count_);
            if (tenth != lastTenth_ && tenth > 0) {
                lastTenth_ = tenth;
                std::fprintf(out_, "%s: %s %d%%\n", caption_.c_str(), phase_.c_str(), tenth * 10);
                std::fflush(out_);
            }
        }
        return true;  // the terminal has no cancel button; Ctrl+C ends the program
    }

private:
    void Draw() {
        constexpr int kWidth = 30;
        // The fill is proportional: 5 of 20 steps fills 30 * 5 / 20 = 7 of the 30 cells.
        const int filled = count_ > 0 ? static_cast<int>(static_cast<long long>(kWidth) * std::min(position_, count_) / count_) : 0;
        std::string bar(static_cast<std::size_t>(filled), '#');
        bar.append(static_cast<std::size_t>(kWidth - filled), '.');
        std::string line = caption_ + " [" + bar + "] " + phase_;
        if (count_ > 0) line += " " + std::to_string(std::min(position_, count_)) + "/" + std::to_string(count_);
        if (!text_.empty()) line += " " + text_;
        // The line is cut to kLineWidth and padded to it, so after the carriage return it covers
        // whatever longer line was drawn before.
        if (line.size() > static_cast<std::size_t>(kLineWidth)) line.resize(static_cast<std::size_t>(kLineWidth));
        std::fprintf(out_, "\r%-*s", kLineWidth, line.c_str());
        std::fflush(out_);
        drawn_ = true;
        lastDraw_ = std::chrono::steady_clock::now();
    }

    static constexpr int kLineWidth = 160;
    static constexpr std::chrono::milliseconds kRedraw{50};
    std::chrono::steady_clock::time_point lastDraw_{};

    std::FILE* out_;
    bool interactive_;
    std::string caption_, phase_, text_;
    int count_ = 0, position_ = 0, lastTenth_ = -1;
    bool drawn_ = false;
};

}  // namespace

std::unique_ptr<TProgressView> TTerminalUI::OpenProgress(const std::string& caption, const std::string& text, int count) {
    return std::make_unique<TTerminalProgress>(out_, interactive_, caption, text, count);
}

void TTerminalUI::ShowList(const std::vector<std::string>& lines, const std::string& caption) {
    std::fprintf(out_, "== %s ==\n", caption.c_str());
    for (const auto& line : lines) std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

// The bell is written only to a terminal, which keeps the control character out of a log.
void TTerminalUI::Beep(UINT) {
    if (interactive_) {
        std::fputc('\a', out_);
        std::fflush(out_);
    }
}

}  // namespace vcl
