/*
 * Stands in for the user: modal windows, question boxes and progress cancellation are answered
 * from queues a test fills beforehand. Boxes, lists and popups are recorded for the test to
 * inspect, and control changes are recorded while recording is switched on. Queues are consumed
 * first in, first out, and an empty queue where an answer is needed throws, naming the window or
 * question. Clear empties every record and queue and resets the pending cancel step.
 */
#include "vcl/ScriptedUI.h"

#include "rtl/Exceptions.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"

namespace vcl {

TScriptedUI::TScriptedUI() = default;

TScriptedUI::~TScriptedUI() = default;

const TRecordedBox& TScriptedUI::LastBox() const {
    if (boxes_.empty()) throw rtl::Exception("TScriptedUI: no message box was shown");
    return boxes_.back();
}

void TScriptedUI::RunModal(TCustomForm& form) {
    // The class name is recorded before the queue is checked, so a modal with no script still
    // appears in modalForms_.
    modalForms_.push_back(form.ClassName());
    if (modals_.empty())
        throw rtl::Exception(std::string("TScriptedUI: no script queued for the modal window ") + form.ClassName() +
                             " \"" + form.Caption() + "\"");
    TModalScript script = std::move(modals_.front());
    modals_.pop_front();
    script(form);
    // A script must close the form by setting a modal result; leaving it at mrNone throws.
    if (form.ModalResult() == mrNone)
        throw rtl::Exception(std::string("TScriptedUI: the script left the modal window ") + form.ClassName() + " open");
}

namespace {

class TScriptedProgress : public TProgressView {
public:
    TScriptedProgress(std::vector<TRecordedProgress>& records, std::size_t index, int cancelAt)
        : records_(records), index_(index), cancelAt_(cancelAt) {}
    ~TScriptedProgress() override { Record().Closed = true; }
    void SetCaption(const std::string& caption) override { Record().Caption = caption; }
    void SetText(const std::string& text) override { Record().Texts.push_back(text); }
    void Restart(const std::string& text, int count) override {
        Record().Phases.push_back(text);
        Record().Counts.push_back(count);
    }
    bool Step(const std::string& text) override {
        TRecordedProgress& r = Record();
        r.Texts.push_back(text);
        ++r.Steps;
        // With cancelAt_ 3 the third Step marks the record cancelled and returns false, and every
        // later Step also returns false; 0 never cancels.
        if (cancelAt_ > 0 && r.Steps >= cancelAt_) r.Cancelled = true;
        return !r.Cancelled;
    }

private:
    // By index: the record list may grow while this window is open.
    TRecordedProgress& Record() { return records_[index_]; }
    std::vector<TRecordedProgress>& records_;
    std::size_t index_;
    int cancelAt_;
};

}  // namespace

std::unique_ptr<TProgressView> TScriptedUI::OpenProgress(const std::string& caption, const std::string& text, int count) {
    TRecordedProgress record;
    record.Caption = caption;
    record.Phases.push_back(text);
    record.Counts.push_back(count);
    progresses_.push_back(std::move(record));
    const int cancelAt = cancelAt_;
    // The cancel step applies only to the next progress window and is reset here.
    cancelAt_ = 0;
    return std::make_unique<TScriptedProgress>(progresses_, progresses_.size() - 1, cancelAt);
}

void TScriptedUI::ShowList(const std::vector<std::string>& lines, const std::string& caption) {
    lists_.push_back(TRecordedList{caption, lines});
}

void TScriptedUI::ControlChanged(TControl& control, TControlChange change) {
    // Changes are kept only while recordChanges_ is set; the name is copied at the moment of the
    // change.
    if (recordChanges_) changes_.push_back(TRecordedChange{&control, control.Name(), change});
}

int TScriptedUI::CountChanges(const TControl* control, TControlChange change) const {
    int n = 0;
    for (const TRecordedChange& c : changes_)
        if (c.Control == control && c.Change == change) ++n;
    return n;
}

void TScriptedUI::PopupMenu(TPopupMenu& menu) { popups_.push_back(menu.Name()); }

void TScriptedUI::Clear() {
    changes_.clear();
    popups_.clear();
    progresses_.clear();
    lists_.clear();
    cancelAt_ = 0;
    modals_.clear();
    modalForms_.clear();
    answers_.clear();
    boxes_.clear();
    beeps_.clear();
}

int TScriptedUI::MessageBox(const TMessageBoxInfo& box) {
    TRecordedBox record;
    static_cast<TMessageBoxInfo&>(record) = box;
    // A box that asks no question is answered IDOK without using the answer queue.
    if (!box.AsksQuestion()) {
        record.Result = IDOK;
    } else if (!answers_.empty()) {
        record.Result = answers_.front();
        answers_.pop_front();
    } else {
        // The unanswered box is recorded before throwing, so LastBox still shows which question
        // had no answer.
        boxes_.push_back(record);
        throw rtl::Exception("TScriptedUI: no answer queued for the question \"" + box.Text + "\"");
    }
    boxes_.push_back(record);
    return record.Result;
}

}  // namespace vcl
