// Output and delivery: saving a finished report into the save folder, preparing it for
// e-mail in a folder per addressee and day with a job in the library's job list, the
// job queue's commands, sending the jobs through the form library's mail sender, the
// settings component's folder-sending items, and the question about unsent jobs when
// the window closes.
#include "FormReposit/uDecoratedMainBaseForm1.h"

#include "ComUnits/uComFormGFG.h"
#include "ComUnits/uComFormLibInt.h"
#include "ComUnits/uComFunctions.h"
#include "ComUnits/uINIConfig.h"
#include "ComUnits/uLongPathFilesFunctions.h"
#include "ComUnits/uLongPathFunctions.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"
#include "vcl/CheckLst.h"

namespace {

constexpr const char* kDecoratedMainBaseForm1MailUnit = "FormReposit/uDecoratedMainBaseForm1";

// Formats today as a four-digit year, month and day joined by hyphens. The same text names the day
// folder in AddresseeFolder and the working folder in SendJobs, so one addressee's files of one
// day meet in one folder.
std::string Today() { return rtl::FormatDateTime("yyyy-mm-dd", rtl::Date()); }

// The files of a comma text that still exist, as a comma text.
std::string ExistingFiles(const std::string& commaText) {
    // Keeps the order of the comma text and drops each name that no longer exists; for example
    // "a,b,c" with b deleted gives "a,c". The result is empty when nothing is left, and callers
    // read that as a job whose files are all gone.
    std::unique_ptr<rtl::TStringList> files = CommaTextToList(commaText);
    rtl::TStringList left;
    for (int i = 0; i < files->Count(); ++i)
        if (LPFileExists(files->Strings(i))) left.Add(files->Strings(i));
    return left.Count() > 0 ? left.CommaText() : std::string();
}

}  // namespace

// ---------------------------------------------------------------- file names and folders

void TDecoratedMainBaseForm_1::GetReportFileName(int index, std::string& fileName) {
    // The file name is the target folder plus the caption of the report entry at this index plus
    // ".xls". It is then cleaned of characters a file name cannot hold and expanded to its UNC
    // form, so TargetFolder must be set before this call.
    std::string path = rtl::IncludeTrailingPathDelimiter(TargetFolder) + RepItemBox->Items()->Strings(index) + ".xls";
    path = CleanFileName(path);
    path = LPExpandUNCFileName(path);
    // With the settings' "new name" the name stays as wanted here: the report takes the
    // first free name of its series as it is placed (SaveReportFile), in one step, so a
    // console saving beside this one cannot take the same name.
    fileName = ReportFileExt(path);
}

// Returns false when the report could not be written. With the "new name" setting the file
// actually written may differ from fileName, so callers take the real name from GetSavedFileName.
bool TDecoratedMainBaseForm_1::SaveReportFile(IEXLReportDM* report, const std::string& fileName) {
    return ReportSettings1->IsNewFileName() ? report->SaveToNewFile(fileName) : report->SaveToFile(fileName);
}

// The base folder is used as given, with no delimiter added, followed by the addressee key and
// today, for example "<base>key/<today>". An empty key gives "<base><today>".
std::string TDecoratedMainBaseForm_1::AddresseeFolder(const std::string& key) const {
    const std::string base = ReportSettings1->FldrSendRep();
    return key.empty() ? base + Today() : base + key + "/" + Today();
}

// The fixed address from the settings takes priority; otherwise the address comes from the e-mail
// field of the current record, trimmed. An empty result makes MakeReport refuse the record in
// per-record mode.
std::string TDecoratedMainBaseForm_1::GetEMailAddress() {
    if (ReportSettings1->UseCurrentAddress()) return ReportSettings1->CurrentEmail();
    std::string address;
    GetRecordEMail(CurrentDataSet, address);
    return rtl::Trim(address);
}

// Gives empty text when there is no dataset or no field has the name that GetEMailFieldName
// returns.
void TDecoratedMainBaseForm_1::GetRecordEMail(db::TDataSet* fields, std::string& text) {
    std::string name;
    GetEMailFieldName(name);
    db::TField* f = fields ? fields->FindField(name) : nullptr;
    text = f ? rtl::Trim(f->GetAsString()) : std::string();
}

// ---------------------------------------------------------------- saving and preparing

bool TDecoratedMainBaseForm_1::PrepareCheck(IEXLReportDM* report) {
    // A report whose Prepare was not called produces a kind-0 message naming its title and name.
    // The caller then adds no entry to any result list for it.
    if (report->IsPrepared()) return true;
    ShowKindMessage("TDecoratedMainBaseForm_1.ProceedReport: Title = \"" + report->GetTitle() + "\" Name = \"" +
                        report->GetName() + "\"\r\n" +
                        CaseMessageTxt("Не удалось сохранить отчет.", "Report saving was failed.") + "\r\n" +
                        CaseMessageTxt("Причина: не был вызван метод Prepare", "Reason: method Prepare is not caused"),
                    0);
    return false;
}

void TDecoratedMainBaseForm_1::SaveReport(TRepCaptionItem* item, IEXLReportDM* report) {
    if (!PrepareCheck(report)) return;
    // GetReportFileName builds the path from TargetFolder, so TargetFolder is set to the save
    // folder first.
    TargetFolder = ReportSettings1->FldrSavingRep();
    std::string file;
    GetReportFileName(item->Index, file);
    // A report that could not be written is not saved: it is listed as such.
    if (SaveReportFile(report, file))
        AddResult(*SavedList, item, report->GetSavedFileName());
    else
        AddResult(*NotSavedList, item, file);
}

void TDecoratedMainBaseForm_1::SendReport(TRepCaptionItem* item, IEXLReportDM* report) {
    if (!PrepareCheck(report)) return;
    // The address is made usable as a folder name and also serves as the job's addressee key, so
    // the day folder and the job list group files the same way.
    const std::string key = CleanPathText(GetEMailAddress(), false);
    TargetFolder = AddresseeFolder(key);
    std::string file;
    GetReportFileName(item->Index, file);
    bool folderMade = false;
    try {
        const std::string folder = rtl::ExtractFileDir(file);
        // Success needs both the create call and a check that the folder now exists. An exception
        // from either counts as failure, and the report is then listed as not saved, with the
        // reason in angle brackets.
        folderMade = LPForceDirectories(folder) && LPDirectoryExists(folder);
    } catch (const std::exception&) {
        folderMade = false;
    }
    if (!folderMade) {
        AddResult(*NotSavedList, item,
                  file + "<" +
                      rtl::Format(TranslateAplText(rstr_fmt_Reason), {TranslateAplText(rstrErrorOfFldrCreation)}) +
                      ">");
        return;
    }
    if (SaveReportFile(report, file)) {
        AddResult(*SavedList, item, report->GetSavedFileName());
        // The saved name, not the wanted name, goes into the job, because with the "new name"
        // setting the two can differ.
        EMailJobs().Add(key, report->GetSavedFileName());
    } else {
        AddResult(*NotSavedList, item, file);
    }
}

// ---------------------------------------------------------------- mail records

void TDecoratedMainBaseForm_1::PrepareByEmail() {
    // The flag pairs each prepare with one unprepare. The three connection and message records are
    // created fresh for each send or dialog and released by UnPrepareByEmail.
    rtl::Assert(!EMailPrepared, "TDecoratedMainBaseForm_1.PrepareByEmail: Reexecution PrepareByEmail!", kDecoratedMainBaseForm1MailUnit, 2698);
    SMTPInfo = std::make_unique<TSMTPConnectInfo>();
    MessageComInfo = std::make_unique<TEMailMessageComInfo>();
    MessageToInfo = std::make_unique<TEMailMessageToInfo>();
    EMailPrepared = true;
}

void TDecoratedMainBaseForm_1::UnPrepareByEmail() {
    rtl::Assert(EMailPrepared, "TDecoratedMainBaseForm_1.UnPrepareByEmail: Reexecution UnPrepareByEmail!", kDecoratedMainBaseForm1MailUnit, 2710);
    SMTPInfo.reset();
    MessageComInfo.reset();
    MessageToInfo.reset();
    EMailPrepared = false;
}

// ---------------------------------------------------------------- the jobs

void TDecoratedMainBaseForm_1::PrepareByEmailSafely() {
    // Releases whatever was prepared when preparing throws, then rethrows, so a failed prepare
    // never leaves the flag set for the next assert.
    try {
        PrepareByEmail();
    } catch (...) {
        if (EMailPrepared) UnPrepareByEmail();
        throw;
    }
}

// Collects the jobs that still have files, copies each addressee's files into a working folder and
// hands both lists to the mail sender. The job list is then cleared. On every path `done` releases
// the mail records and clears SendFolder.
void TDecoratedMainBaseForm_1::SendJobs() {
    PrepareByEmailSafely();
    rtl::TStringList jobs(true), prepared(true);
    auto done = [&] {
        UnPrepareByEmail();
        SendFolder.clear();
    };
    try {
        TFilesForEMail& all = EMailJobs();
        for (int i = 0; i < all.Count(); ++i) {
            const std::string files = all.Files(i);
            // Jobs with blank file text are skipped, and jobs whose files have all gone are not
            // sent.
            if (rtl::Trim(files).empty()) continue;
            const std::string left = ExistingFiles(files);
            if (!left.empty()) jobs.AddObject(all.Addressee(i), new TStringObject(left));
        }
        if (jobs.Count() > 0) {
            // Copies of the files go out, so a report the operator opens meanwhile is no obstacle.
            try {
                const std::string temp = rtl::IncludeTrailingPathDelimiter(INIConfig().GetRepWorkFldr());
                for (int i = 0; i < jobs.Count(); ++i) {
                    const std::string key = jobs.Strings(i);
                    // This uses the same key-and-day layout as AddresseeFolder, but under the
                    // working folder from the configuration.
                    const std::string work = key.empty() ? temp + Today() : temp + key + "/" + Today();
                    std::unique_ptr<rtl::TStringList> files =
                        CommaTextToList(static_cast<TStringObject*>(jobs.Objects(i))->Text);
                    // Reports of one name prepared for the addressee (runs into other send
                    // folders, or on another day) meet in one working folder, and so may
                    // the copies of another console sending at the same time: each copy
                    // takes a name of its own there in the step that makes it, so none
                    // replaces another.
                    rtl::TStringList copies;
                    try {
                        // If a working folder cannot be made, the loop over addressees ends.
                        // `prepared` then holds copies only for the addressees handled before this
                        // one.
                        if (!LPForceDirectories(work)) break;
                        for (int k = 0; k < files->Count(); ++k)
                            copies.Add(LPCopyFileToNewName(files->Strings(k),
                                                           work + "/" + rtl::ExtractFileName(files->Strings(k))));
                    } catch (...) {
                        // This addressee's partial copies are removed before the error reaches the
                        // outer catch, which keeps the earlier addressees' copies.
                        DeleteFiles(&copies);
                        throw;
                    }
                    std::string quoted;
                    for (int k = 0; k < copies.Count(); ++k)
                        quoted += (k ? "," : "") + std::string("\"") + copies.Strings(k) + "\"";
                    prepared.AddObject(key, new TStringObject(quoted));
                }
            } catch (const std::exception&) {
                // The copies made so far are used; the others go as they are.
            }
            // SendFolder is set at the start of a run; otherwise the settings' send folder is
            // used. The archive is always named Reports.zip there.
            const std::string folder = SendFolder.empty() ? ReportSettings1->FldrSendRep() : SendFolder;
            RunMailSenderEx(jobs, *SMTPInfo, *MessageComInfo, *MessageToInfo,
                            rtl::IncludeTrailingPathDelimiter(folder) + "Reports.zip", &prepared);
        } else {
            vcl::Application()->MessageBox(TranslateAplText(rstrNothingToSend),
                                           TranslateAplText(rstrJobsStackOfSending),
                                           vcl::MB_OK | vcl::MB_ICONINFORMATION);
        }
        // The job list is cleared only when no exception occurred, including after the
        // nothing-to-send message.
        all.Clear();
    } catch (...) {
        done();
        throw;
    }
    done();
}

// Walks backwards so that Delete does not shift entries not yet visited. Jobs with blank file text
// are kept. Returns true while any job remains.
bool TDecoratedMainBaseForm_1::DropDeadJobs() {
    TFilesForEMail& all = EMailJobs();
    for (int i = all.Count() - 1; i >= 0; --i) {
        const std::string files = all.Files(i);
        if (!rtl::Trim(files).empty() && ExistingFiles(files).empty()) all.Delete(i);
    }
    return all.Count() > 0;
}

void TDecoratedMainBaseForm_1::DeleteJobFiles() {
    TFilesForEMail& all = EMailJobs();
    // Deletes the listed files but leaves the jobs in place; both callers clear the list
    // afterwards.
    for (int i = 0; i < all.Count(); ++i) DeleteFilesCsv(all.Files(i));
}

void TDecoratedMainBaseForm_1::actSendReportsExecute(rtl::TObject*) {
    if (AskYesNo(TranslateAplText(rstr_cnf_SentPreparedReports), TranslateAplText(rstrConfirmation))) SendJobs();
}

void TDecoratedMainBaseForm_1::btnByEmailOperationClick(rtl::TObject*) {
    vcl::MenuOpen(btnByEmailOperation, pmenuByEmailOperation);
}

void TDecoratedMainBaseForm_1::pmenuEMailItemViewListClick(rtl::TObject*) {
    TFilesForEMail& all = EMailJobs();
    rtl::TStringList lines;
    for (int i = 0; i < all.Count(); ++i) {
        // Each addressee is shown as a heading after a blank line, followed by that addressee's
        // files.
        lines.Add("\r\n" + rtl::Format(TranslateAplText(rstr_fmt_ToAddress), {all.Addressee(i)}));
        TSDF* files = all.FileList(i);
        for (int k = 0; k < files->Count(); ++k) lines.Add(files->Strings(k));
    }
    ShowFileList1(lines, TranslateAplText(rstr_stt_PreparedForSending));
}

void TDecoratedMainBaseForm_1::pmenuEMailItemDelReportsClick(rtl::TObject*) {
    if (!AskYesNo(TranslateAplText(rstr_cnf_DelPreparedReports), TranslateAplText(rstrConfirmation))) return;
    DeleteJobFiles();
    // Removes both the prepared files and the jobs. The cancel command below removes only the jobs
    // and leaves the files on disk.
    EMailJobs().Clear();
}

void TDecoratedMainBaseForm_1::pmenuEMailItemCancelSendClick(rtl::TObject*) {
    if (AskYesNo(TranslateAplText(rstr_cnf_DelJobsNotDelReports), TranslateAplText(rstrConfirmation)))
        EMailJobs().Clear();
}

void TDecoratedMainBaseForm_1::ActionList1Update(rtl::TObject* sender, bool& handled) {
    TMainBaseForm::ActionList1Update(sender, handled);
    // This runs on every action update, so jobs whose files were deleted outside the program
    // vanish and the send action and panel hide when no job remains.
    const bool jobs = DropDeadJobs();
    actSendReports->SetEnabled(jobs);
    actSendReports->SetVisible(jobs);
    pnlEmailOperation->SetVisible(jobs);
}

bool TDecoratedMainBaseForm_1::CloseQuery() {
    // Closing is refused while a run is in progress, and the base form's check comes next.
    if (Busy) return false;
    if (!TMainBaseForm::CloseQuery()) return false;
    TFilesForEMail& all = EMailJobs();
    if (all.Count() == 0) return true;
    const int answer = vcl::Application()->MessageBox(
        rtl::Format(TranslateAplText(rstr_fmtmsg_JobsCountOfSending1), {all.Count()}) + "\r\n" +
            TranslateAplText(rstr_cnf_DelJobsNotDelReports1),
        TranslateAplText(rstrJobsStackOfSending), vcl::MB_YESNOCANCEL | vcl::MB_ICONQUESTION);
    // Cancel keeps the window open; Yes deletes the files and the jobs; No closes with the jobs
    // untouched.
    if (answer == vcl::IDCANCEL) return false;
    if (answer == vcl::IDYES) {
        DeleteJobFiles();
        all.Clear();
    }
    return true;
}

// ---------------------------------------------------------------- the output settings

void TDecoratedMainBaseForm_1::PrepareReportSettings() {
    ApplyRunMode();
    yma::TReportSettings& rs = *ReportSettings1;
    // The folders from the configuration are set first, so that LoadReportSettings can override
    // them with the stored settings.
    rs.SetFldrSavingRep(INIConfig().GetAutoSaveFolder());
    rs.SetFldrSendRep(INIConfig().GetSendRepFldr());
    LoadReportSettings(Shema, rs);
    // The menu items and popup handlers are added only once, however often the settings are
    // prepared.
    if (!settingsPrepared_) {
        settingsPrepared_ = true;
        EMailFolderItem = new vcl::TMenuItem(&rs);
        EMailFolderItem->SetName("EMailFolderItem");
        EMailFolderItem->SetCaption(TranslateAplText(rstrSendingEMail));
        EMailFolderItem->OnClick = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::EMailFolderItemClick);
        rs.Mn_EmailFolder()->Items()->Add(EMailFolderItem);
        SendRepFolderItem = new vcl::TMenuItem(&rs);
        SendRepFolderItem->SetName("SendRepFolderItem");
        SendRepFolderItem->SetCaption(TranslateAplText(rstrSendingEMail));
        SendRepFolderItem->OnClick = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::SendRepFolderItemClick);
        rs.Mn_SendRepFolder()->Items()->Add(SendRepFolderItem);
        // The previous popup handler is kept so the new one can call it before enabling its own
        // item.
        savedEMailPopup_ = rs.Mn_EmailFolder()->OnPopup;
        rs.Mn_EmailFolder()->OnPopup = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::EMailFolderMenuPopup);
        savedSendRepPopup_ = rs.Mn_SendRepFolder()->OnPopup;
        rs.Mn_SendRepFolder()->OnPopup = vcl::TNotifyEvent(this, &TDecoratedMainBaseForm_1::SendRepFolderMenuPopup);
    }
    rtl::Variant shortStyle;
    try {
        // Short style is read as a boolean setting keyed by this form's name and the settings
        // component's name. A failed read gives false.
        GetSetting(Shema, Name(), rs.Name(), shortStyle, nullptr, stBoolean, false);
        rs.SetShortStyle(shortStyle.AsBoolean());
    } catch (const std::exception&) {
        rs.SetShortStyle(false);
    }
}

void TDecoratedMainBaseForm_1::EMailFolderMenuPopup(rtl::TObject* sender) {
    if (savedEMailPopup_) savedEMailPopup_(sender);
    // The item can be clicked only while the address folder exists.
    EMailFolderItem->SetEnabled(LPDirectoryExists(ReportSettings1->FldrEmailAddr()));
}

void TDecoratedMainBaseForm_1::SendRepFolderMenuPopup(rtl::TObject* sender) {
    if (savedSendRepPopup_) savedSendRepPopup_(sender);
    SendRepFolderItem->SetEnabled(LPDirectoryExists(ReportSettings1->FldrSendRep()));
}

void TDecoratedMainBaseForm_1::EMailFolderItemClick(rtl::TObject*) {
    SendFolderByDialog(LPExpandUNCFileName(ReportSettings1->FldrEmailAddr()), 1);
}

void TDecoratedMainBaseForm_1::SendRepFolderItemClick(rtl::TObject*) {
    SendFolderByDialog(LPExpandUNCFileName(ReportSettings1->FldrSendRep()), 0);
}

// A missing folder gives a kind-2 message and nothing is prepared. Otherwise the mail records are
// released whether the dialog ends normally or throws. The pack and recycle flags come from the
// configuration.
void TDecoratedMainBaseForm_1::SendFolderByDialog(const std::string& folder, unsigned char mode) {
    if (!LPDirectoryExists(folder)) {
        ShowKindMessage(rtl::Format(TranslateAplText(rstr_fmtmsg_FldrNotExstsNotCrtd), {folder}), 2);
        return;
    }
    PrepareByEmailSafely();
    try {
        DlgSendingFilesByEMail_A(folder, mode, *SMTPInfo, *MessageComInfo, *MessageToInfo, INIConfig().GetToPack(),
                                 INIConfig().GetRecyClear());
    } catch (...) {
        UnPrepareByEmail();
        throw;
    }
    UnPrepareByEmail();
}
