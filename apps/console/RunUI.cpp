#include "RunUI.h"

#include "vcl/Forms.h"

#include <cstdio>

int TRunUI::MessageBox(const vcl::TMessageBoxInfo& box) {
    const vcl::TMsgIcon icon = box.Icon();
    if (icon == vcl::TMsgIcon::Error || icon == vcl::TMsgIcon::Warning) problems_.push_back(box.Text);
    if (!box.AsksQuestion() || answer_ == 0) return terminal_.MessageBox(box);
    // The answer of the command line, where the box offers it.
    const vcl::UINT buttons = box.Buttons();
    const bool yesNo = buttons == vcl::MB_YESNO || buttons == vcl::MB_YESNOCANCEL;
    int result = 0;
    if (yesNo)
        result = answer_;
    else if (buttons == vcl::MB_OKCANCEL)
        result = answer_ == vcl::IDYES ? vcl::IDOK : vcl::IDCANCEL;
    if (result == 0) return terminal_.MessageBox(box);
    std::fprintf(stderr, "%s%s%s\n  -> %s\n", box.Caption.c_str(), box.Caption.empty() ? "" : ": ", box.Text.c_str(),
                 result == vcl::IDYES || result == vcl::IDOK ? (yesNo ? "Yes" : "OK") : (yesNo ? "No" : "Cancel"));
    return result;
}

void TRunUI::ShowList(const std::vector<std::string>& lines, const std::string& caption) {
    list_ = lines;
    listCaption_ = caption;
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
    TModalScript script = std::move(script_);
    script_ = nullptr;
    if (script) script(form);
    if (form.ModalResult() == vcl::mrNone) form.SetModalResult(vcl::mrCancel);
}
