// The run of the chosen reports: the checks before it, the reports made one after
// another over the ticked records, what becomes of each, and the summary at the end.
#include "FormReposit/uDecoratedMainBaseForm1.h"

#include "ComUnits/uComFormLibInt.h"
#include "ComUnits/uComFunctions.h"
#include "ComUnits/uDBGInt.h"
#include "ComUnits/uLongPathFilesFunctions.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"
#include "vcl/CheckLst.h"
#include "vcl/ComCtrls.h"

#include <map>

namespace {

// A date-time value counts days, so one second is 1/86400 of a day.
constexpr double kSecond = 1.0 / 86400.0;

// The name of the current record: the display text of the name column.
std::string RecordName(db::TDataSet* ds, const std::string& nameField) {
    db::TField* f = ds ? ds->FindField(nameField) : nullptr;
    // Gives an empty name when there is no dataset or no such field.
    return f ? f->DisplayText() : std::string();
}

std::string WithName(const std::string& former, const std::string& name) {
    // For example "Title" with "Name1" gives "Title Name1"; an empty former text gives just
    // "Name1".
    return former + (former.empty() ? "" : " ") + name;
}

// An error's text as the one line of a summary entry: its line breaks become spaces.
std::string Reason(const std::exception& e) {
    std::string text;
    for (const char* c = e.what(); *c; ++c) {
        // Each run of line breaks becomes one space, and breaks at the start add nothing; for
        // example "a\r\nb" gives "a b", because the '\n' finds a space already there.
        const bool lineBreak = *c == '\r' || *c == '\n';
        if (!lineBreak)
            text += *c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    return rtl::Trim(text);
}

}  // namespace

void TDecoratedMainBaseForm_1::RunReports() {
    // The run pumps messages at every progress step, so the button can be pressed again
    // while it goes on; a run inside the run would make every report twice.
    if (Busy) return;
    const double now = rtl::Now().Value();
    // A repeated click while the last run is fresh, or a double click, starts nothing.
    if (now - RunEnd.Value() < kSecond || now - LastClick.Value() < 0.3 * kSecond) {
        LastClick = rtl::TDateTime(now);
        return;
    }
    LastClick = rtl::TDateTime(now);
    // Busy and the disabled button are restored on both the normal path and the exception path.
    Busy = true;
    OkBtn->SetEnabled(false);
    try {
        RunChecked();
    } catch (...) {
        Busy = false;
        OkBtn->SetEnabled(true);
        throw;
    }
    Busy = false;
    OkBtn->SetEnabled(true);
}

bool TDecoratedMainBaseForm_1::EnsureFolderOrWarn(const std::string& folder, bool translateCheck) {
    bool ok = false;
    try {
        // A blank name fails without any attempt to create the folder, and an exception counts as
        // failure.
        ok = !rtl::Trim(folder).empty() && LPForceDirectories(folder) && LPDirectoryExists(folder);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) return true;
    const std::string check =
        translateCheck ? TranslateAplText(rstr_msg_CheckNameIsCorrect) : rstr_msg_CheckNameIsCorrect.Text();
    ShowMessageBox(rtl::Format(TranslateAplText(rstr_fmtmsg_FldrNotExstsNotCrtd), {folder}) + "\r\n" + check,
                   TranslateAplText(rstrCheckParams), 0);
    // Besides the warning, a failed folder check switches the short style off.
    ReportSettings1->SetShortStyle(false);
    return false;
}

bool TDecoratedMainBaseForm_1::CheckRunFolders() {
    yma::TReportSettings& rs = *ReportSettings1;
    // E-mail mode needs the send folder, plus a non-empty fixed address and its folder when a
    // fixed address is used. Save mode needs the save folder. Other modes need no folder.
    switch (rs.RepMode()) {
        case yma::TRepMode::rmdByEmail:
            if (!EnsureFolderOrWarn(rs.FldrSendRep(), true)) return false;
            if (rs.UseCurrentAddress()) {
                if (rtl::Trim(rs.CurrentEmail()).empty()) {
                    ShowMessageBox(TranslateAplText(rstr_msg_ActionOnFixedAddress), TranslateAplText(rstrCheckParams),
                                   2);
                    return false;
                }
                if (!EnsureFolderOrWarn(rs.FldrEmailAddr(), false)) return false;
            }
            return true;
        case yma::TRepMode::rmdSave: return EnsureFolderOrWarn(rs.FldrSavingRep(), false);
        default: return true;
    }
}

void TDecoratedMainBaseForm_1::RunChecked() {
    bool anyChecked = false;
    // Stops at the first ticked entry; with none ticked, the report page is shown and focused.
    for (int i = 0; i < RepItemBox->Count() && !anyChecked; ++i) anyChecked = RepItemBox->Checked(i);
    if (!anyChecked) {
        ShowMessageBox(TranslateAplText(rstr_msg_RepsIsNotSel), TranslateAplText(rstrCheckParams), 2);
        MainPageControl->SetActivePage(TabSheet2);
        if (RepItemBox->CanFocus()) RepItemBox->SetFocus();
        return;
    }
    if (!CheckRunFolders()) return;

    BeforeRun();
    // The send folder at run start is the one SendJobs later packs into.
    SendFolder = ReportSettings1->FldrSendRep();
    // One report per ticked record is made only when e-mailing to each record's own address.
    PerRecord = ReportSettings1->ByEmailMode() && !ReportSettings1->UseCurrentAddress();
    // The result lists and the last group of each list start empty, so AddResult's grouping never
    // continues a previous run.
    for (rtl::TStringList* list : {SavedList.get(), NotSavedList.get(), NoDataList.get(), NotCreatedList.get(),
                                   RefusedList.get(), HeaderList.get()})
        list->Clear();
    lastGroups_.clear();

    TRepCaptionItemList chosen;
    for (int i = 0; i < RepItemBox->Count(); ++i) {
        if (!RepItemBox->Checked(i)) continue;
        TReportObject* o = ReportObject(i);
        // Each chosen entry keeps its box index. An entry without a report object uses that index
        // as its number and an empty key.
        chosen.Add(i, o ? o->Number : i, o ? o->Key : std::string(), RepItemBox->Items()->Strings(i));
    }

    // The period is checked only while the date panel is visible.
    if (Panel5->Visible() && GetBeginDate().Value() > GetEndDate().Value()) {
        ShowReportError(rtl::Format(TranslateAplText(rstr_fmtmsg_ErrPeriod),
                                    {rtl::DateTimeToStr(GetBeginDate()), rtl::DateTimeToStr(GetEndDate())}));
        return;
    }
    std::string message;
    if (!CheckReports(chosen, message)) {
        ShowReportError(message);
        return;
    }

    db::TDataSet* ds = CurrentDataSet;
    rtl::Variant key;
    bool haveKey = false;
    // The current record's key is kept so the cursor can return to that record after the run.
    if (ds && ds->Active() && !KeyFieldName.empty())
        if (db::TField* f = ds->FindField(KeyFieldName); f && !ds->IsEmpty()) {
            key = f->GetAsVariant();
            haveKey = true;
        }

    // Current-record mode needs an open, non-empty dataset. Otherwise an open dataset needs ticked
    // records.
    const bool current = ReportSettings1->UseCurrentRecord();
    if (!current) {
        if (ds && ds->Active() && !HasCheckedRecords()) {
            ShowMessageBox(TranslateAplText(rstr_msg_RecForRepsIsNotSel), TranslateAplText(rstrCheckParams), 2);
            ShowRecordPage();
            return;
        }
    } else if (!ds || !ds->Active() || ds->IsEmpty()) {
        ShowReportError(TranslateAplText(rstr_msg_NoRecForReps));
        return;
    }

    // The record list shows only its ticked records while the reports are made.
    std::unique_ptr<TRcheckFiltrate> ticked;
    if (!current && ds && ds->Active())
        if (db::TField* check = ds->FindField(FRCheckFld)) {
            ticked = std::make_unique<TRcheckFiltrate>(ds, check);
            ticked->ApplyAndRemember();
        }
    // The debug switches are kept and restored in `finish`, whatever the reports set them to.
    const bool dbgEnabled = DbgIsEnable(), dbgBefore = DbgIsBeforeReport();
    RunStart = rtl::Now();

    // `finish` runs after both a normal end and an error. It releases the filter before locating
    // the kept key, then shows the summary.
    auto finish = [&] {
        RunEnd = rtl::Now();
        ticked.reset();
        SetDbgIsEnable(dbgEnabled);
        SetDbgIsBeforeReport(dbgBefore);
        if (haveKey && ds && ds->Active()) {
            try {
                ds->Locate(KeyFieldName, key);
            } catch (const std::exception&) {
                // The record may have gone; the cursor stays where it is.
            }
        }
        ShowResultSummary();
        PerRecord = false;
        Activate();
    };
    try {
        for (int p = 0; p < chosen.Count(); ++p) {
            TRepCaptionItem* item = chosen.Items(p);
            // The entry's parameter page is the current one while its report is made.
            RepItemBox->SetItemIndex(item->Index);
            RepItemBoxClick(RepItemBox);
            RunReport(item, p, chosen.Count());
        }
    } catch (const std::exception& e) {
        finish();
        // The operator's break ends the run with only the abort message; any other error is
        // rethrown after `finish`.
        if (IsUserBreak(e)) {
            ShowAbortByUser();
            return;
        }
        throw;
    }
    finish();
}

bool TDecoratedMainBaseForm_1::RunReport(TRepCaptionItem* item, int index, int count) {
    db::TDataSet* ds = CurrentDataSet;
    const std::string former = item->Title;
    // In current-record mode the entry's title gains the record's name for the summary.
    if (ReportSettings1->UseCurrentRecord()) {
        ReportDataSet = GetReportDataSet(ds, false);
        item->Title = WithName(former, RecordName(ds, NameFieldName));
        return MakeReport(item, index, count);
    }
    if (PerRecord) {
        bool result = false;
        // An inactive dataset ends the entry with false and no summary line.
        if (!ds || !ds->Active()) return false;
        db::TField* check = ds->FindField(FRCheckFld);
        // Each report may move the cursor while it collects its records; the walk goes on
        // from the record it stood on.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            if (check && !GetCheckFldValue(check)) continue;
            const db::TBookmark here = ds->GetBookmark();
            ReportDataSet = GetReportDataSet(ds, false);
            item->Title = WithName(former, RecordName(ds, NameFieldName));
            result = MakeReport(item, index, count);
            // The walk returns to its record only while that bookmark is still valid.
            if (ds->BookmarkValid(here)) ds->GotoBookmark(here);
        }
        // The title is restored, and the result is that of the last ticked record made.
        item->Title = former;
        return result;
    }
    // With true, the report takes its records from the whole dataset and not from the current
    // record alone.
    ReportDataSet = GetReportDataSet(ds, true);
    return MakeReport(item, index, count);
}

bool TDecoratedMainBaseForm_1::MakeReport(TRepCaptionItem* item, int index, int count) {
    if (ReportSettings1->ByEmailMode()) {
        std::string reason;
        bool ok = CheckRecord(CurrentDataSet, reason);
        // Field and address checks are made only when each record gets its own report.
        if (ok && PerRecord) {
            ok = CheckRecordFields(CurrentDataSet, reason);
            if (ok && rtl::Trim(GetEMailAddress()).empty()) {
                ok = false;
                reason = TranslateAplText(rstrNoEMail);
            }
        }
        if (!ok) {
            AddResult(*RefusedList, item, reason);
            return false;
        }
    }
    rtl::IPtr<IEXLReportDM> report;
    bool result = false;
    try {
        FormReport(item, report);
        result = report ? ProceedReport(item, report.Get(), index, count) : false;
    } catch (const std::exception& e) {
        // A report that fails (its server procedure, its build, its file) is not created:
        // the summary names it with the error, and the other reports are still made.
        // Nothing is shown here, as a module shows the errors it meets itself. The
        // operator's break ends the whole run.
        if (IsUserBreak(e)) throw;
        report = nullptr;
        AddResult(*NotCreatedList, item, Reason(e));
        return false;
    }
    if (!result) AddResult(*NotCreatedList, item, "");
    return result;
}

// This version accepts every record and clears the reason; the other checks below behave the same
// way.
bool TDecoratedMainBaseForm_1::CheckRecord(db::TDataSet*, std::string& reason) {
    reason.clear();
    return true;
}

bool TDecoratedMainBaseForm_1::CheckRecordFields(db::TDataSet*, std::string& reason) {
    reason.clear();
    return true;
}

bool TDecoratedMainBaseForm_1::CheckReports(TRepCaptionItemList&, std::string& message) {
    message.clear();
    return true;
}

// This version gives no dataset for the report.
db::TDataSet* TDecoratedMainBaseForm_1::GetReportDataSet(db::TDataSet*, bool) { return nullptr; }

void TDecoratedMainBaseForm_1::FormReport(TRepCaptionItem* item, rtl::IPtr<IEXLReportDM>& report) {
    // This version gives no report, so MakeReport lists the entry as not created after the kind-0
    // message.
    report = nullptr;
    ShowKindMessage(
        "TDecoratedMainBaseForm_1.FormReport: function FormReport not override for \"" + item->DisplayText() + "\"", 0);
}

bool TDecoratedMainBaseForm_1::ProceedReport(TRepCaptionItem* item, IEXLReportDM* report, int index, int count) {
    if (!report) throw rtl::Exception("TDecoratedMainBaseForm_1.ProceedReport: rep=nil");
    // A report without data counts as success and appears only in the no-data section.
    if (report->IsNoData()) {
        AddResult(*NoDataList, item, "");
        return true;
    }
    yma::TReportSettings& rs = *ReportSettings1;
    // Printing uses the settings' copies, and printer index -1 when no printers exist.
    if (rs.AutoPrint()) report->SetPrint(rs.Copies(), rs.PrintersExists() ? rs.PrinterIndex() : -1);
    bool result = true;
    switch (rs.RepMode()) {
        case yma::TRepMode::rmdPreview:
            // Several previews are shown with their 1-based position among all of them, for
            // example 2 of 3. A false result means the operator stopped, which shows the abort
            // message.
            if (count == 1)
                report->Show();
            else
                result = report->ShowOf(index + 1, count);
            break;
        case yma::TRepMode::rmdSave: SaveReport(item, report); break;
        case yma::TRepMode::rmdByEmail: SendReport(item, report); break;
    }
    if (!result) ShowAbortByUser();
    return result;
}

void TDecoratedMainBaseForm_1::AddResult(rtl::TStringList& list, TRepCaptionItem* item, const std::string& reason) {
    // When the reason is empty, an ungrouped line ends in a single space.
    const std::string tail = reason.empty() ? std::string() : "<" + reason + ">";
    // Only the no-data, not-created and refused lists group their lines, and only in per-record or
    // current-record runs. For example, two records refused for the same reason give "Cap
    // <reason>" followed by "\tTitle A" and "\tTitle B".
    const bool groupable = &list == NoDataList.get() || &list == NotCreatedList.get() || &list == RefusedList.get();
    if (!groupable || !(PerRecord || ReportSettings1->UseCurrentRecord())) {
        list.Add(item->Caption + "\t" + item->Title + " " + tail);
        return;
    }
    const std::string group = item->Caption + " " + tail;
    // The last group header of each list is kept in a map keyed by the list's address. A new
    // header is added only when the group changes.
    std::string& last = lastGroups_[&list];
    if (list.Count() == 0 || last != group) {
        list.Add(group);
        last = group;
    }
    list.Add("\t" + item->Title);
}

void TDecoratedMainBaseForm_1::ShowResultSummary() {
    rtl::TStringList lines;
    // The separator is a space, 45 dots and two spaces.
    const std::string separator = " " + std::string(45, '.') + "  ";
    if (HeaderList->Count() > 0) {
        lines.Add(separator);
        for (int i = 0; i < HeaderList->Count(); ++i) lines.Add(HeaderList->Strings(i));
        HeaderList->Clear();
    }
    // The sections always appear in this order under their translated titles, and each list is
    // emptied once shown.
    const std::pair<rtl::TStringList*, const res::TAplResString*> sections[] = {
        {SavedList.get(), &rstrSavedReps},
        {NotSavedList.get(), &rstrNotSaved},
        {NoDataList.get(), &rstrNoDataOnReps},
        {NotCreatedList.get(), &rstrRepsIsNotCreated},
        {RefusedList.get(), &rstrRefusedRepsCreation}};
    for (const auto& [list, title] : sections) {
        if (list->Count() == 0) continue;
        lines.Add("\r\n" + separator + TranslateAplText(*title) + ":");
        for (int i = 0; i < list->Count(); ++i) lines.Add(list->Strings(i));
        list->Clear();
    }
    lastGroups_.clear();
    // When every list is empty, no window appears; otherwise pending messages are processed before
    // the summary is shown.
    if (lines.Count() == 0) return;
    vcl::Application()->ProcessMessages();
    ShowFileList1(lines, TranslateAplText(rstrReportsResult));
}
