// The terminal's way of playing a modal window: a numbered text dialog over the window's
// controls.
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"
#include "vcl/TerminalUI.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vcl {
namespace {

// What the operator can work on, in the order the window shows it.
std::vector<TControl*> Workable(TWinControl& parent) {
    // Collects controls depth-first in each parent's Controls order; a hidden control is skipped
    // together with all its children, and only Visible is checked before walking into a container.
    std::vector<TControl*> out;
    std::function<void(TWinControl&)> walk = [&](TWinControl& p) {
        for (int i = 0; i < p.ControlCount(); ++i) {
            TControl* c = p.Controls(i);
            if (!c->Visible()) continue;
            // A radio group is listed as one entry and its own buttons are not walked, so the
            // operator picks from its items rather than its buttons.
            if (c->Is<TCustomRadioGroup>()) {
                if (c->Enabled()) out.push_back(c);
                continue;
            }
            // These controls are listed only while enabled and are never walked into, so no child
            // of theirs appears as a separate entry.
            if (c->Is<TButtonControl>() || c->Is<TCustomEdit>() || c->Is<TCustomComboBox>() ||
                c->Is<TCustomListBox>()) {
                if (c->Enabled()) out.push_back(c);
                continue;
            }
            // Any other windowed control counts only as a container: its children are listed in
            // its place.
            if (auto* w = dynamic_cast<TWinControl*>(c)) walk(*w);
        }
    };
    walk(parent);
    return out;
}

// Drops the line break that fgets keeps, including a carriage return before it; "3\r\n" becomes
// "3".
std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The label in front of a control (a label whose focus control it is), if any.
std::string LabelOf(TCustomForm& form, TControl* control) {
    // Takes the first label among the form's components whose FocusControl is this control; an
    // empty result means no label prefix.
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* l = dynamic_cast<TLabel*>(form.Components(i)); l && l->FocusControl() == control) return l->Caption();
    return std::string();
}

// Builds the one-line entry for a control; the label prefix goes only before edits, combo boxes
// and list boxes, while check boxes, radio buttons and groups show their own caption.
std::string Describe(TCustomForm& form, TControl* c) {
    const std::string label = LabelOf(form, c);
    std::string head = label.empty() ? std::string() : label + ": ";
    if (auto* cb = dynamic_cast<TCheckBox*>(c)) return std::string("[") + (cb->Checked() ? "x" : " ") + "] " + cb->Caption();
    if (auto* rb = dynamic_cast<TRadioButton*>(c)) return std::string("(") + (rb->Checked() ? "*" : " ") + ") " + rb->Caption();
    if (auto* g = dynamic_cast<TCustomRadioGroup*>(c)) {
        const int i = g->ItemIndex();
        return g->Caption() + ": " + (i >= 0 ? g->Items()->Strings(i) : std::string("—")) + " (choose)";
    }
    if (auto* e = dynamic_cast<TCustomEdit*>(c)) {
        // A password edit shows one star per byte of its text instead of the text.
        const std::string text = e->PasswordChar() ? std::string(e->Text().size(), '*') : e->Text();
        return head + "\"" + text + (e->ReadOnly() ? "\" (read-only)" : "\" (edit)");
    }
    if (auto* cb = dynamic_cast<TCustomComboBox*>(c)) return head + "\"" + cb->Text() + "\" (choose)";
    if (auto* lb = dynamic_cast<TCustomListBox*>(c)) {
        const int i = lb->ItemIndex();
        return head + (i >= 0 ? lb->Items()->Strings(i) : std::string("—")) + " (choose)";
    }
    // Anything else that gets here, such as a push button, is shown as its caption in angle
    // brackets.
    return "<" + c->Caption() + ">";
}

// The button that cancels the window, if it has one.
TButton* CancelButton(TCustomForm& form) {
    // Only enabled, visible controls are searched, in window order, so the first button marked
    // Cancel or carrying mrCancel wins.
    for (TControl* c : Workable(form))
        if (auto* b = dynamic_cast<TButton*>(c); b && (b->Cancel() || b->ModalResult() == mrCancel)) return b;
    return nullptr;
}

}  // namespace

void TTerminalUI::RunModal(TCustomForm& form) {
    std::fprintf(out_, "== %s ==\n", form.Caption().c_str());
    // Without a terminal the window cannot be answered, so it is cancelled at once, through its
    // cancel button when there is one, so that the button's click handling runs.
    if (!interactive_) {
        if (TButton* cancel = CancelButton(form)) {
            std::fprintf(out_, "<%s> (no terminal)\n", cancel->Caption().c_str());
            cancel->Click();
        }
        // Covers a window without a cancel button and a handler that set ModalResult back to
        // mrNone, so the caller does not get mrNone back.
        if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
        std::fflush(out_);
        return;
    }
    auto readLine = [this](std::string& line) {
        char buf[1024];
        if (!std::fgets(buf, sizeof buf, in_)) return false;
        line = Trimmed(buf);
        return true;
    };
    // Lists the items numbered from 1 and hands the zero-based index to pick; when the input ends,
    // nothing is picked.
    auto choose = [&](rtl::TStringList* items, const std::function<void(int)>& pick) {
        for (int i = 0; i < items->Count(); ++i) std::fprintf(out_, "    %d) %s\n", i + 1, items->Strings(i).c_str());
        std::fprintf(out_, "    item? ");
        std::fflush(out_);
        std::string line;
        if (!readLine(line)) return;
        // atoi gives 0 for text that is not a number, which falls outside 1..Count like any other
        // wrong answer.
        const int n = std::atoi(line.c_str());
        if (n >= 1 && n <= items->Count()) pick(n - 1);
        else std::fprintf(out_, "    no item %s\n", line.c_str());
    };
    // Each round rebuilds the list, since handlers may show, hide, enable or disable controls; a
    // click that sets the form's ModalResult ends the loop.
    while (form.ModalResult() == mrNone) {
        const std::vector<TControl*> controls = Workable(form);
        for (std::size_t i = 0; i < controls.size(); ++i)
            std::fprintf(out_, "  %zu) %s\n", i + 1, Describe(form, controls[i]).c_str());
        std::fprintf(out_, "? ");
        std::fflush(out_);
        std::string line;
        if (!readLine(line)) {
            // The input ended: the window is cancelled.
            if (TButton* cancel = CancelButton(form)) cancel->Click();
            if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
            break;
        }
        // Entry n is controls[n - 1]: typing 2 acts on the second listed control.
        const int n = std::atoi(line.c_str());
        if (n < 1 || n > static_cast<int>(controls.size())) {
            std::fprintf(out_, "choose 1 to %zu\n", controls.size());
            continue;
        }
        TControl* c = controls[static_cast<std::size_t>(n - 1)];
        try {
            if (auto* e = dynamic_cast<TCustomEdit*>(c); e && e->ReadOnly()) {
                std::fprintf(out_, "    this field cannot be changed\n");
            } else if (e) {
                std::fprintf(out_, "    new text? ");
                std::fflush(out_);
                std::string text;
                if (readLine(text)) {
                    // The focus moves to the edit before its text changes; SetText then raises
                    // OnChange, as every text change of an edit does.
                    e->SetFocus();
                    e->SetText(text);
                }
            } else if (auto* cb = dynamic_cast<TCustomComboBox*>(c)) {
                // Combo and list boxes go through UserSelect, so the operator's events run:
                // OnChange, OnClick and OnSelect for a combo box, OnClick for a list box.
                choose(cb->Items(), [cb](int i) { cb->UserSelect(i); });
            } else if (auto* lb = dynamic_cast<TCustomListBox*>(c)) {
                choose(lb->Items(), [lb](int i) { lb->UserSelect(i); });
            } else if (auto* g = dynamic_cast<TCustomRadioGroup*>(c)) {
                // The operator's click on the item's button: a disabled one refuses it.
                choose(g->Items(), [this, g](int i) {
                    if (!g->Buttons(i)->Enabled())
                        std::fprintf(out_, "    item %d cannot be chosen now\n", i + 1);
                    else
                        g->UserSelect(i);
                });
            } else {
                // What remains are button controls: a push button is clicked, a check box toggles,
                // a radio button becomes checked.
                c->UserClick();
            }
        } catch (const std::exception& e) {
            // An error from a handler or an index check is printed, and the dialog goes on with
            // the next round.
            std::fprintf(out_, "%s\n", e.what());
        }
    }
    std::fflush(out_);
}

}  // namespace vcl
