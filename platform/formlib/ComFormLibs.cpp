/*
 * Gives the progress-window interface and the library's exported entry points for sending mail and
 * the grid tools. Each extern "C" entry point runs its work inside rtl::GuardLibCall, which passes
 * an exception back through TLibError and the bool result. Optional in/out pointers that are null
 * get defaults and are written back only when given. The static_asserts tie the grid exports to
 * the function types the plug-in calls them by.
 */
#include "formlib/ComFormLibs.h"

#include "formlib/ComFormLibsProcs.h"
#include "formlib/GridDialogs.h"
#include "formlib/GridReport.h"
#include "formlib/GridSelect.h"
#include "formlib/MailSender.h"
#include "res/Ucomlanguages.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "vcl/UserInterface.h"
#include "vcl/WinTypes.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace {

// Counts steps itself and remembers a cancel reported by the window.
class TProgressWindow : public rtl::TInterfacedObject, public IProgress_001 {
public:
    TProgressWindow(const std::string& caption, const std::string& text, int count)
        : view_(vcl::UI().OpenProgress(caption, text, count)), count_(count) {}

    void SetCaption(const std::string& caption) override { view_->SetCaption(caption); }
    void SetText(const std::string& text) override { view_->SetText(text); }
    int StepCount() const override { return count_; }
    bool Restart(const std::string& text, int count) override {
        count_ = count;
        position_ = 0;
        view_->Restart(text, count);
        // A cancel lasts across restarts: once cancelled, Restart answers false.
        return !cancelled_;
    }
    int Position() const override { return position_; }
    bool Step(const std::string& text) override {
        ++position_;
        // Once the view reports a cancel, every later Step answers false.
        if (!view_->Step(text)) cancelled_ = true;
        return !cancelled_;
    }

private:
    std::unique_ptr<vcl::TProgressView> view_;  // the window closes with the object
    int count_;
    int position_ = 0;
    bool cancelled_ = false;
};

}  // namespace

// mode is ignored.
void GetIProgressEx(rtl::IPtr<IProgress_001>& progress, const std::string& caption, const std::string& text, int count,
                    int /*mode*/) {
    // The old window goes first, as a replaced reference closes it.
    progress.Reset();
    // A fresh window starts at position 0 with the given count of steps.
    progress = rtl::IPtr<IProgress_001>(new TProgressWindow(caption, text, count));
}

void ShowFileList1(const rtl::TStringList& lines, const std::string& caption) {
    // The string list is copied into a vector for ShowList.
    std::vector<std::string> copy(lines.begin(), lines.end());
    vcl::UI().ShowList(copy, caption);
}

namespace {

void ShowResults(const std::vector<formlib::TJobResult>& results) {
    vcl::UI().ShowList(formlib::SummaryLines(results), CaseMessageTxt("Отправка отчетов", "Sending reports"));
}

}  // namespace

extern "C" {

bool _RunMailSenderEx(const rtl::TStringList* jobs, const TSMTPConnectInfo* server, const TEMailMessageComInfo* from,
                      const TEMailMessageToInfo* letter, const char* archiveName, const rtl::TStringList* prepared,
                      TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        if (!jobs || !server || !from || !letter) throw rtl::Exception("_RunMailSenderEx: a record is missing");
        std::vector<formlib::TMailJob> list = formlib::JobsOfList(*jobs);
        // Copies prepared for sending stand in for the reports they were made from.
        std::vector<std::string> copies;
        // Example: a prepared job for addressee X with the files x1.pdf replaces the files of
        // every job for X in the list, and x1.pdf is noted for deletion. A prepared job without
        // files changes nothing.
        if (prepared)
            for (const formlib::TMailJob& p : formlib::JobsOfList(*prepared))
                for (formlib::TMailJob& j : list)
                    if (j.Addressee == p.Addressee && !p.Files.empty()) {
                        j.Files = p.Files;
                        copies.insert(copies.end(), p.Files.begin(), p.Files.end());
                    }
        // A null archive name is passed as an empty text.
        const auto results = formlib::SendMailJobs(list, *server, *from, *letter, archiveName ? archiveName : "",
                                                   formlib::MailOptionsOfSettings());
        // The prepared copies are deleted once SendMailJobs returns, whatever its results. An
        // exception from sending skips the deletion.
        for (const std::string& f : copies) rtl::DeleteFile(f);
        ShowResults(results);
    });
}

bool _DlgSendingFilesByEMail_A(const char* folder, unsigned char mode, const TSMTPConnectInfo* server,
                               const TEMailMessageComInfo* from, const TEMailMessageToInfo* letter, bool pack,
                               bool clearAfterSending, TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        if (!folder || !server || !from || !letter)
            throw rtl::Exception("_DlgSendingFilesByEMail_A: a record is missing");
        const std::vector<formlib::TMailJob> jobs = formlib::JobsOfFolder(folder);
        // Mode 1 shows the address caption; any other mode shows the prepared-reports caption.
        const std::string caption = mode == 1 ? CaseMessageTxt("Отправка файлов по адресам", "Sending files by address")
                                              : CaseMessageTxt("Отправка подготовленных отчетов", "Sending prepared reports");
        // An empty folder gets an information message and a true result, not an error.
        if (jobs.empty()) {
            vcl::MessageBox(nullptr, CaseMessageTxt("Нет файлов для отправки в папке ", "No files to send in the folder ") +
                                         folder, caption, vcl::MB_OK | vcl::MB_ICONINFORMATION);
            return;
        }
        std::vector<std::string> lines;
        for (const auto& j : jobs) {
            lines.push_back(j.Addressee + ":");
            for (const auto& f : j.Files) lines.push_back("  " + f);
        }
        vcl::UI().ShowList(lines, caption);
        // Three jobs ask "Letters to send: 3?".
        const std::string question = CaseMessageTxt("Отправить писем: ", "Letters to send: ") + std::to_string(jobs.size()) + "?";
        if (vcl::MessageBox(nullptr, question, caption, vcl::MB_YESNO | vcl::MB_ICONQUESTION) != vcl::IDYES) return;
        // Options come from the settings, and the caller's pack and clear flags override them.
        formlib::TMailOptions options = formlib::MailOptionsOfSettings();
        options.Pack = pack;
        options.ClearAfterSending = clearAfterSending;
        // Packed letters always use the archive name "Reports.zip".
        ShowResults(formlib::SendMailJobs(jobs, *server, *from, *letter, "Reports.zip", options));
    });
}

}  // extern "C"

// The grid procedures, found by name.
#define CR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// A null text becomes an empty string.
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

CR_EXPORT bool _SortDBGridB(db::TDataSet* dataSet, const char* caption, TLibError* error) {
    return rtl::GuardLibCall(error, [&] { formlib::SortDataSet(dataSet, Str(caption)); });
}

CR_EXPORT bool _FindByDBGridExB(db::TDataSet* dataSet, const char* caption, int* fieldIndex, TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        // fieldIndex is in/out: it starts at 0 when null, and the index the search ends on is
        // written back only when given.
        int index = fieldIndex ? *fieldIndex : 0;
        formlib::FindInDataSet(dataSet, Str(caption), index);
        if (fieldIndex) *fieldIndex = index;
    });
}

CR_EXPORT bool _FilterByDBGridD(unsigned char* state, IDBGrid* grid, const char* caption, TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        // state is in/out: it starts at 2 when null and is written back only when given.
        unsigned char s = state ? *state : 2;
        formlib::FilterGridDataSet(s, grid, Str(caption));
        if (state) *state = s;
    });
}

CR_EXPORT bool GridReport(db::TDataSet* master, db::TDataSet* detail, const char* masterHint, const char* detailHint,
                          const char* title, TLibError* error) {
    return rtl::GuardLibCall(error,
                   [&] { formlib::PrintGridReport(master, detail, Str(masterHint), Str(detailHint), Str(title)); });
}

CR_EXPORT bool RunSelectGrid(IDBGrid* grid, unsigned char mode, const char* fieldName, unsigned char flag,
                             TLibError* error) {
    // Any nonzero flag counts as true.
    return rtl::GuardLibCall(error, [&] { formlib::SelectGrid(grid, mode, Str(fieldName), flag != 0); });
}

CR_EXPORT bool RunMySelect(db::TDataSet* dataSet, unsigned char mode, const TDataSetWorkEvent* run,
                           const TDataSetWorkEvent* after, const char* fieldName, unsigned char /*flag*/,
                           TLibError* error) {
    return rtl::GuardLibCall(error, [&] {
        // A missing event is passed as a default-constructed TDataSetWorkEvent. The flag is
        // ignored.
        formlib::MySelect(dataSet, mode, run ? *run : TDataSetWorkEvent(), after ? *after : TDataSetWorkEvent(),
                          Str(fieldName));
    });
}

// The exports keep the shapes the plug-in calls them by.
static_assert(std::is_same_v<decltype(&_SortDBGridB), T_SortDBGridB>);
static_assert(std::is_same_v<decltype(&_FindByDBGridExB), T_FindByDBGridExB>);
static_assert(std::is_same_v<decltype(&_FilterByDBGridD), T_FilterByDBGridD>);
static_assert(std::is_same_v<decltype(&GridReport), T_GridReport>);
static_assert(std::is_same_v<decltype(&RunSelectGrid), T_RunSelectGrid>);
static_assert(std::is_same_v<decltype(&RunMySelect), T_RunMySelect>);
