// The user interface of the console program: boxes are written to the error stream;
// questions are asked on the terminal, or answered with the box's default button when
// there is no terminal to ask (a scheduled run).
#pragma once

#include "vcl/UserInterface.h"

#include <cstdio>

namespace vcl {

class TTerminalUI : public TUserInterface {
public:
    // interactive: 1 asks on `in` whatever it is (a pipe in tests), 0 never asks, -1 asks
    // when both streams are terminals.
    explicit TTerminalUI(std::FILE* out = stderr, std::FILE* in = stdin, int interactive = -1);
    int MessageBox(const TMessageBoxInfo& box) override;
    void Beep(UINT type) override;
    std::unique_ptr<TProgressView> OpenProgress(const std::string& caption, const std::string& text, int count) override;
    void ShowList(const std::vector<std::string>& lines, const std::string& caption) override;
    // Plays a modal window as a text dialog: its buttons, check boxes, radio choices,
    // edits and lists are numbered; the operator picks one by its number, answers what
    // it asks (a new text, an item of the list), and so on until a button closes the
    // window. Without a terminal the window's cancel button is pressed (or it is
    // cancelled), so a scheduled run never waits.
    void RunModal(TCustomForm& form) override;

private:
    std::FILE* out_;
    std::FILE* in_;
    bool interactive_;
};

}  // namespace vcl
