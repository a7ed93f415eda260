/*
 * Drives a spreadsheet report built from a template. It sets up the report component, fills the
 * dictionary with title and period values, builds the workbook on screen or into a file, and then
 * offers edits on the built sheet. AfterCreate must run first: it hooks the component's
 * after-build event, resets the state and points the component at a template under the
 * executable's folder. Prepare, called by Execute or on demand by Show and BuildToFile, writes the
 * dictionary and hooks field-value formatting. RunBuild then runs the component with a progress
 * window and turns a lack of memory into a message naming the rows reached. DoAfterBuild sets
 * Built and the last row and column, which GetRowInReport, FillSummaryRange and the row and column
 * deletions rely on.
 */
#include "FormReposit/EXLBaseReport.h"

#include "ComUnits/uComFunctions.h"
#include "ComUnits/uEXLMyCellsParser.h"
#include "ComUnits/uINIConfig.h"
#include "ComUnits/uLongPathFilesFunctions.h"
#include "db/ClientDataSet.h"
#include "db/DataSet.h"
#include "db/Fields.h"
#include "res/Ucomlanguages.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/Exceptions.h"
#include "rtl/ExclusiveFiles.h"
#include "rtl/Files.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Strings.h"
#include "vcl/Printers.h"
#include "vcl/UserInterface.h"
#include "vcl/WinTypes.h"
#include "xl/EXLRangeFunctions.h"
#include "xl/FormulaTokens.h"
#include "xl/SheetRange.h"
#include "xl/Shell.h"
#include "ymacomp/LocaleFormats.h"

#include <cerrno>
#include <cstring>
#include <new>

RTL_DEFINE_CLASS(TEXLBaseReportDM, TYMABaseDM)

namespace {

// Unit name given to the Asserts below.
constexpr const char* kEXLBaseReportUnit = "FormReposit/EXLBaseReport";

// Date and time in the user's locale: short date, a blank, long time; the time is left
// out at exactly midnight.
std::string PeriodText(rtl::TDateTime dt) {
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    // Example: a moment at exactly midnight shows as the short date alone, while 13:05 adds the
    // long time after a blank.
    if (rtl::TimeOf(dt) == 0.0) return rtl::FormatDateTime(fs.ShortDateFormat, dt);
    return rtl::FormatDateTime(fs.ShortDateFormat + " " + fs.LongTimeFormat, dt);
}

std::string ErrorText(const std::exception& e) {
    // Messages of rtl exceptions come from Message(); other standard exceptions fall back to
    // what().
    if (const auto* r = dynamic_cast<const rtl::Exception*>(&e)) return r->Message();
    return e.what();
}

// "tt" (any case) becomes "AM/PM": the spreadsheet's notation of the 12-hour marker.
std::string SpreadsheetDateTimeFormat(std::string format) {
    // After a replacement, the index moves past the five inserted characters. Example: "h:mm tt"
    // becomes "h:mm AM/PM", and "ttt" becomes "AM/PMt" because the last t has no partner.
    for (std::size_t i = 0; i + 1 < format.size();) {
        if ((format[i] == 't' || format[i] == 'T') && (format[i + 1] == 't' || format[i + 1] == 'T')) {
            format.replace(i, 2, "AM/PM");
            i += 5;
        } else {
            ++i;
        }
    }
    return format;
}

}  // namespace

TEXLBaseReportDM::TEXLBaseReportDM(vcl::TComponent* owner) : TYMABaseDM(owner) {}

TEXLBaseReportDM::~TEXLBaseReportDM() = default;

void TEXLBaseReportDM::AfterCreate() {
    // The base setup runs first. CaptionPrefix keeps any value set before this call, while
    // FmtPrefix is always reset.
    TYMABaseDM::AfterCreate();
    if (CaptionPrefix.empty()) CaptionPrefix = "res";
    FmtPrefix = "fmt";
    // The component is needed from here on: the check comes before its first use.
    rtl::Assert(EXLReport != nullptr, "TEXLBaseReportDM: EXLReport = nil\r\nSet in OnCreate\r\n", kEXLBaseReportUnit, __LINE__);
    EXLReport->LiveFormulas = true;
    LastRow = -1;
    LastCol = -1;
    Built = false;
    Prepared = false;
    PrintAfterBuild = false;
    Copies = 1;
    PrinterIndex = -1;
    DateTimeFormat = SpreadsheetDateTimeFormat(yma::GetLocaleDateTimeFormat());
    // The component's existing after-build handler is kept so DoAfterBuild can pass the call on;
    // the module's own handler replaces it on the component.
    SavedAfterBuild = EXLReport->OnAfterBuild;
    EXLReport->OnAfterBuild = xl::TEXLAfterBuildEvent(this, &TEXLBaseReportDM::DoAfterBuild);
    FmtValueFields = std::make_unique<std::vector<db::TField*>>();
    FmtItems = std::make_unique<std::vector<xl::TEXLReportField*>>();
    // InitTemplatePaths reads EXLReport->Template, so it relies on the Assert above having passed.
    InitTemplatePaths();
    // Adds empty entries for the five names that Prepare fills, so a template can refer to them
    // before Prepare runs.
    for (const char* name : {"Title", "DT1", "DT2", "DTReport", "DateCaption"}) AddFieldToDict(name, "");
}

void TEXLBaseReportDM::ReleaseWork() {
    // The formatting lists are freed before the base release; PrepareFmtFields creates them again
    // if Prepare runs later.
    FmtValueFields.reset();
    FmtItems.reset();
    TYMABaseDM::ReleaseWork();
}

void TEXLBaseReportDM::SetPeriod(rtl::TDateTime begin, rtl::TDateTime end) {
    // Equal begin and end are allowed. A begin later than the end raises an error showing both
    // dates as written by PeriodText.
    if (begin.Value() > end.Value())
        throw rtl::Exception(rtl::Format(TranslateAplText(rstr_fmtmsg_ErrPeriod), {PeriodText(begin), PeriodText(end)}));
    TYMABaseDM::SetPeriod(begin, end);
}

void TEXLBaseReportDM::SetTitle(const std::string& text) {
    Title = text;
    // Title is kept even without a component, so Prepare can still write it to the dictionary.
    if (EXLReport) EXLReport->Title = Title;
}

std::string TEXLBaseReportDM::GetDateCaption() {
    // Both ends of the period use DateTimeFormat, the locale pattern with its 12-hour marker in
    // spreadsheet notation.
    return rtl::Format(std::string(rrstr_fmt_Period),
                       {rtl::FormatDateTime(DateTimeFormat, PeriodBegin), rtl::FormatDateTime(DateTimeFormat, PeriodEnd)});
}

void TEXLBaseReportDM::SetTemplateFileName(const std::string& name) {
    TemplateFileName = name;
    ApplyTemplate();
}

void TEXLBaseReportDM::InitTemplatePaths() {
    TemplateFolder = rtl::IncludeTrailingPathDelimiter(rtl::HostExeFolder()) + "ReportTemplates/";
    // A design-time path may be written with "\" ("..\bin\ReportTemplates\RUV_CardRep.xls"):
    // only its file name counts.
    std::string design = EXLReport ? EXLReport->Template : std::string();
    // Backslashes become '/' so that ExtractFileName splits the design-time path on them.
    for (char& c : design)
        if (c == '\\') c = '/';
    SetTemplateFileName(rtl::ExtractFileName(design));
}

void TEXLBaseReportDM::ApplyTemplate() {
    if (!EXLReport) return;
    // The sheet name is read before Template is assigned and written back after, so changing the
    // template keeps the chosen sheet.
    std::string sheet = EXLReport->TemplSheet;
    // The folder is made absolute, given a trailing delimiter and stripped of leading blanks
    // before the file name is joined to it.
    std::string folder = rtl::TrimLeft(rtl::IncludeTrailingPathDelimiter(rtl::ExpandFileName(GetTemplateFolder())));
    // Templates are kept as Office Open XML workbooks: a name given with the old binary
    // extension finds the same workbook saved as ".xlsx".
    std::string file = TemplateFileName;
    // Example: "Card.xls" becomes "Card.xlsx" and "Card.XLS" becomes "Card.XLSx"; a name already
    // ending in ".xlsx" is left as it is.
    if (rtl::SameText(rtl::ExtractFileExt(file), ".xls")) file += "x";
    EXLReport->Template = folder + file;
    EXLReport->TemplSheet = sheet;
}

void TEXLBaseReportDM::Prepare() {
    // BeforePrepare runs before any dictionary value is written.
    BeforePrepare();
    AddFieldToDict("Title", Title);
    AddFieldToDict("DT1", rtl::FormatDateTime(DateTimeFormat, PeriodBegin));
    AddFieldToDict("DT2", rtl::FormatDateTime(DateTimeFormat, PeriodEnd));
    // Before a build this is the current time; after one, it is the recorded build time.
    AddFieldToDict("DTReport", rtl::FormatDateTime(DateTimeFormat, GetReportTime()));
    AddFieldToDict("DateCaption", GetDateCaption());
    PrepareFmtFields();
    Prepared = true;
    // In a silent run, the progress and open-after-save options are cleared on the component and
    // are not restored here.
    if (Silent && EXLReport) EXLReport->Options &= static_cast<std::uint8_t>(~(xl::xlroShowProgress | xl::xlroOpenAfterSave));
}

void TEXLBaseReportDM::PrepareFmtFields() {
    // AddCaptions runs even without a component. The two formatting lists are rebuilt from scratch
    // on each call.
    AddCaptions();
    if (!EXLReport) return;
    if (!FmtItems) FmtItems = std::make_unique<std::vector<xl::TEXLReportField*>>();
    if (!FmtValueFields) FmtValueFields = std::make_unique<std::vector<db::TField*>>();
    FmtItems->clear();
    FmtValueFields->clear();
    // Example: with the default prefixes, an entry named "resfmtTotal" whose value holds a % is a
    // formatting item, while "resTotal" or a value without % is skipped.
    const std::string prefix = CaptionPrefix + FmtPrefix;
    bool hooked = false;
    xl::TEXLReportDictionary& dict = EXLReport->Dictionary();
    for (int i = 0; i < dict.Count(); ++i) {
        xl::TEXLReportField* item = dict.Items(i);
        if (item->Name.compare(0, prefix.size(), prefix) != 0 || item->Value.find('%') == std::string::npos) continue;
        // An item is collected only when FindValueField gives a data field, and the item and its
        // field go in at the same index of the two lists.
        if (db::TField* field = FindValueField(item)) {
            FmtItems->push_back(item);
            FmtValueFields->push_back(field);
        }
        // The hook is set as soon as the first matching item is seen, whether or not a field was
        // found for it.
        if (!hooked) {
            xl::TEXLFieldValueEvent mine(this, &TEXLBaseReportDM::DoFieldValue);
            // A second Prepare must not chain the module's handler to itself.
            if (!(EXLReport->FieldValueEvent == mine)) {
                SavedFieldValue = EXLReport->FieldValueEvent;
                EXLReport->FieldValueEvent = mine;
            }
            hooked = true;
        }
    }
}

void TEXLBaseReportDM::DoFieldValue(rtl::TObject* sender, const std::string& field, rtl::Variant& value) {
    // Only the first item with that name is formatted, and only when its field is set.
    if (FmtItems)
        for (std::size_t i = 0; i < FmtItems->size(); ++i)
            if ((*FmtItems)[i]->Name == field) {
                if (db::TField* data = (*FmtValueFields)[i]) FormatFieldValue((*FmtItems)[i], data, value);
                break;
            }
    // The saved handler runs after the formatting, so it sees the formatted value.
    if (SavedFieldValue) SavedFieldValue(sender, field, value);
}

void TEXLBaseReportDM::FormatFieldValue(xl::TEXLReportField* item, db::TField* field, rtl::Variant& value) {
    // The item's Value is the format pattern, and the field's current value is its one argument.
    rtl::Variant data = field->Value();
    value = rtl::Format(item->Value, {data});
}

// Returns no field, so PrepareFmtFields collects no item unless this method is replaced.
db::TField* TEXLBaseReportDM::FindValueField(xl::TEXLReportField*) { return nullptr; }

void TEXLBaseReportDM::DoAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol) {
    // The last row and column are stored and Built is set before the saved handler runs. That
    // handler can therefore already use the helpers that require a build.
    LastRow = lastRow;
    LastCol = lastCol;
    Built = true;
    if (SavedAfterBuild) SavedAfterBuild(sender, result, lastRow, lastCol);
    // Copy mode is cleared and the first cell selected after the saved handler, so a copy made
    // there does not stay marked.
    ClearCutCopyMode(EXLReport ? EXLReport->Workbook() : nullptr);
    if (result) result->Select(1, 1);
    // From here on, GetReportTime returns this moment.
    BuildTimeSet = true;
    BuildTime = rtl::Now();
}

void TEXLBaseReportDM::Execute() {
    PrepareExecute();
    Prepare();
}

bool TEXLBaseReportDM::IsNoData() const {
    // There is no data when there is no component or data set, when the data set is closed, or
    // when it holds no records.
    return !EXLReport || !EXLReport->DataSet || !EXLReport->DataSet->Active() || EXLReport->DataSet->IsEmpty();
}

void TEXLBaseReportDM::SetPrint(int copies, int printerIndex) {
    // A count below 1 leaves printing off and the settings untouched.
    if (copies < 1) return;
    PrintAfterBuild = true;
    // Counts above 32767 fall back to one copy. Example: 40000 gives 1, and 3 gives 3.
    Copies = copies > 32767 ? 1 : copies;
    PrinterIndex = printerIndex;
}

void TEXLBaseReportDM::SetPrintOptions() {
    if (!EXLReport) return;
    EXLReport->Print = PrintAfterBuild;
    EXLReport->Copies = Copies;
    rtl::TStringList* printers = vcl::Printer()->Printers();
    // An index outside the printer list, such as -1, leaves the printer name empty.
    EXLReport->PrinterName = PrinterIndex >= 0 && PrinterIndex < printers->Count() ? printers->Strings(PrinterIndex) : std::string();
}

void TEXLBaseReportDM::ShowNoData() {
    vcl::MessageBeep(vcl::MB_ICONWARNING);
    std::string text = TranslateAplText(rstrNoDataOnReps);
    // The report's title is used as the caption when there is one; 2 is the message kind both
    // calls get.
    if (!Title.empty()) ShowMsg(text, Title, 2);
    else ShowKindMsg(text, 2);
}

rtl::TDateTime TEXLBaseReportDM::GetReportTime() const { return BuildTimeSet ? BuildTime : rtl::Now(); }

// Each callback advances the bar one step at a time until its position reaches done, and a false
// return from StepProgress leads to UserBreak. Example: done at 300 with the bar at 0 takes 300
// steps.
void TEXLBaseReportDM::BuildProgress(rtl::TObject*, int done, int total) {
    // buildDone_ keeps the last reported row count for the out-of-memory message.
    buildDone_ = done;
    if (!progressOpen_) {
        // The window opens on the first callback, sized by that callback's total.
        OpenProgress(Title, total);
        progressOpen_ = true;
    }
    // The builder reports every few hundred rows; the bar counts rows, so it steps up to
    // the rows laid out so far.
    while (FIProgress && FIProgress->Position() < done)
        if (!StepProgress("")) UserBreak();
}

void TEXLBaseReportDM::RunBuild(const std::string& fileName) {
    // The module's progress window follows the layout of the records, unless the report
    // hooked progress itself.
    bool own = !EXLReport->OnProgress;
    if (own) EXLReport->OnProgress = xl::TEXLProgressEvent(this, &TEXLBaseReportDM::BuildProgress);
    // The state of the previous build is reset before the component runs.
    Built = false;
    progressOpen_ = false;
    buildDone_ = 0;
    // restore runs on every path: in each handler before leaving, and once after success. It puts
    // back the progress event only if this call set it.
    auto restore = [&] {
        if (own) EXLReport->OnProgress = nullptr;
        if (progressOpen_) CloseProgress();
        progressOpen_ = false;
    };
    try {
        // An empty file name shows the workbook; otherwise the workbook is built into that file
        // through the configured temporary folder.
        if (fileName.empty()) EXLReport->Show();
        else BuildFile(EXLReport, fileName, INIConfig().GetRepTempFldr());
    } catch (const std::bad_alloc&) {
        restore();
        // Without the progress of the layout (a silent run) the report's records are named.
        const bool counted = own && (EXLReport->Options & xl::xlroShowProgress);
        db::TDataSet* ds = EXLReport->DataSet;
        // Only std::bad_alloc becomes the out-of-memory message; every other exception is raised
        // again unchanged after restore.
        RaiseOutOfMemory(CaseMessageTxt("построение книги", "building the workbook"),
                         counted || !ds || !ds->Active() ? buildDone_ : ds->RecordCount());
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void TEXLBaseReportDM::RaiseOutOfMemory(const std::string& step, long long rows) {
    // The report's data set is closed before the message is raised.
    if (EXLReport && EXLReport->DataSet) EXLReport->DataSet->Close();
    throw rtl::EOutOfMemory(CaseMessageTxt("Недостаточно памяти для отчёта \"", "Not enough memory for the report \"") +
                            Title + CaseMessageTxt("\": шаг «", "\": step \"") + step +
                            CaseMessageTxt("», строк к этому моменту: ", "\", rows reached: ") + std::to_string(rows) +
                            CaseMessageTxt(". Выберите более короткий период или меньше карт.",
                                           ". Choose a shorter period or fewer cards."));
}

void TEXLBaseReportDM::Show() {
    try {
        // Print options are set before Prepare, and Prepare runs only if it has not run yet.
        SetPrintOptions();
        if (!Prepared) Prepare();
        BeforeShow();
        if (IsNoData()) ShowNoData();
        else RunBuild({});
        AfterShow();
    } catch (const std::exception& e) {
        // Errors are shown, not raised; a user break ends the call without a message.
        if (!IsUserBreak(e)) ShowKindMsg(ErrorText(e), 1);
    }
}

bool TEXLBaseReportDM::Save(const std::string& fileName) {
    std::string clean = CleanFileName(fileName);
    std::string name = rtl::ExtractFileName(clean);
    // Example: an empty name, "reports/" or ".xlsx" is refused.
    if (clean.empty() || name.empty() || name[0] == '.')
        throw rtl::Exception(rtl::Format("%s.Save: \"%s\" file is not define", {Name(), fileName}));
    // The old file is not deleted first: BuildFile replaces it only with a finished build,
    // so a failed or empty run leaves the last good report (KeepOldFile changes nothing).
    OutFileName = clean;
    return BuildToFile();
}

bool TEXLBaseReportDM::BuildToFile() {
    std::string folder = rtl::ExtractFileDir(OutFileName);
    // A bare file name is checked against the current folder.
    if (folder.empty()) folder = ".";
    if (!LPDirectoryExists(folder)) {
        ShowKindMsg(rtl::Format(TranslateAplText(rstr_fmtmsg_FldrNotExsts), {folder}), 2);
        // A missing folder is reported, and nothing is built.
        return false;
    }
    SetPrintOptions();
    try {
        if (!Prepared) Prepare();
        if (IsNoData()) {
            ShowNoData();
            // When there is no data, SavedFileName is emptied and false is returned.
            SavedFileName.clear();
            return false;
        }
        RunBuild(OutFileName);
        SavedFileName = OutFileName;
        return true;
    } catch (const std::exception& e) {
        // Unlike Show, this method shows the error and then raises it again; a user break is
        // raised without a message.
        if (!IsUserBreak(e)) ShowKindMsg(ErrorText(e), 1);
        throw;
    }
}

void TEXLBaseReportDM::BuildFile(xl::TEXLReport* component, const std::string& target, const std::string& tempFolder) {
    // An empty temporary folder means the system's temporary directory.
    std::string folder = rtl::IncludeTrailingPathDelimiter(tempFolder.empty() ? rtl::GetTempDir() : tempFolder);
    // What reports killed while saving left behind is of no use to anyone: it goes before
    // this build adds its own (here and beside the target, where a move across file
    // systems copies).
    rtl::RemoveStaleWorkFiles(folder);
    rtl::RemoveStaleWorkFiles(rtl::ExtractFileDir(target));
    // The work file is made exclusively, so nothing planted in a shared folder is written
    // through; it takes the target's extension, since the format follows the name.
    std::string work;
    try {
        work = rtl::CreateWorkFile(folder + "report", rtl::ExtractFileExt(target)).Name();
    } catch (const rtl::EInOutError& e) {
        // The error is raised again with the folder and the system text for its code.
        throw rtl::EInOutError("Cannot make a work file in \"" + folder + "\": " + std::strerror(e.ErrorCode()),
                               e.ErrorCode());
    }
    // Printing and showing take the finished target, not the work file.
    bool print = component->Print;
    std::uint8_t options = component->Options;
    component->Print = false;
    // The component builds into the work file with printing and open-after-save switched off. Both
    // settings are put back afterwards, on success and on failure.
    component->Options &= static_cast<std::uint8_t>(~xl::xlroOpenAfterSave);
    try {
        component->Show(work);
    } catch (...) {
        component->Print = print;
        component->Options = options;
        // A failed build deletes its work file before the exception goes on.
        LPDeleteFile(work);
        throw;
    }
    component->Print = print;
    component->Options = options;
    if (!LPMoveFile(work, target)) {
        // errno is read right after the move, before deleting the work file can change it.
        const int cause = errno;
        LPDeleteFile(work);
        // When a folder already has the target's name, that is given as the cause.
        const std::string why = LPDirectoryExists(target) ? "a folder has that name" : std::strerror(cause);
        throw rtl::EInOutError("Cannot move \"" + work + "\" to \"" + target + "\": " + why);
    }
    xl::TSpreadsheetShell& shell = xl::TSpreadsheetShell::Instance();
    // Opening and printing use the options saved before the build and act on the moved target.
    if (options & xl::xlroOpenAfterSave) shell.Show(target);
    if (print) shell.Print(target, component->PrinterName, component->Copies);
}

// ---- dictionary

void TEXLBaseReportDM::AddFieldToDict(xl::TEXLReport* rep, const std::string& fieldName, const std::string& value) {
    // An existing entry keeps its place and only gets the new value; a missing entry is added.
    rtl::Assert(rep != nullptr, "TEXLBaseReportDM.AddFieldToDict: exlRep = nil\r\n", kEXLBaseReportUnit, __LINE__);
    rtl::Assert(!fieldName.empty(), "TEXLBaseReportDM.AddFieldToDict: FieldName is not defined\r\n", kEXLBaseReportUnit, __LINE__);
    xl::TEXLReportField* f = rep->Dictionary().FindField(fieldName);
    if (!f) f = rep->Dictionary().AddField(fieldName);
    f->Value = value;
}

// When the entry is a formatting item, it leaves both lists at the same index, keeping them
// paired, before the entry is freed.
void TEXLBaseReportDM::DelFieldToDict(xl::TEXLReport* rep, const std::string& fieldName) {
    rtl::Assert(rep != nullptr, "TEXLBaseReportDM.DelFieldToDict: exlRep = nil\r\n", kEXLBaseReportUnit, __LINE__);
    rtl::Assert(!fieldName.empty(), "TEXLBaseReportDM.DelFieldToDict: FieldName is not defined\r\n", kEXLBaseReportUnit, __LINE__);
    if (xl::TEXLReportField* f = rep->Dictionary().FindField(fieldName)) {
        if (FmtItems) {
            for (std::size_t i = 0; i < FmtItems->size(); ++i)
                if ((*FmtItems)[i] == f) {
                    FmtItems->erase(FmtItems->begin() + static_cast<std::ptrdiff_t>(i));
                    FmtValueFields->erase(FmtValueFields->begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        rtl::TObject::Free(f);
    }
}

// ---- bands

xl::TEXLReportBand* TEXLBaseReportDM::FindBandByName(const std::string& name) const {
    // Returns the first band with that display name.
    if (!EXLReport) return nullptr;
    xl::TEXLReportBands& bands = EXLReport->Bands();
    for (int i = 0; i < bands.Count(); ++i)
        if (bands.Items(i)->DisplayName() == name) return bands.Items(i);
    return nullptr;
}

xl::TEXLReportBand* TEXLBaseReportDM::FindBandByType(std::uint8_t type, std::uint8_t n) const {
    if (!EXLReport) return nullptr;
    xl::TEXLReportBands& bands = EXLReport->Bands();
    // n counts from 1 among bands of that type, so an n of 0 matches none. Example: n = 2 gives
    // the second summary band.
    int seen = 0;
    for (int i = 0; i < bands.Count(); ++i)
        if (bands.Items(i)->BandType() == type && ++seen == n) return bands.Items(i);
    return nullptr;
}

void TEXLBaseReportDM::DeleteGroup(const std::string& name) {
    xl::TEXLReportBand* band = FindBandByName(name);
    // The group must exist. The header's footer name is read before the header is deleted.
    rtl::Assert(band != nullptr, "TEXLBaseReportDM.DeleteGroup: \"" + name + "\" is not exists", kEXLBaseReportUnit, __LINE__);
    std::string footer;
    if (auto* header = dynamic_cast<xl::TEXLReportGroupHeaderBand*>(band)) footer = header->FooterBand;
    EXLReport->Bands().Delete(band->Index());
    // The footer's index is read after the first deletion.
    if (!footer.empty())
        if (xl::TEXLReportBand* f = FindBandByName(footer)) EXLReport->Bands().Delete(f->Index());
}

int TEXLBaseReportDM::GetRowInReport(int templateRow, xl::TEXLReportBand* band) {
    rtl::Assert(band != nullptr, "TEXLBaseReportDM.GetRowInReport: ABand = nil", kEXLBaseReportUnit, __LINE__);
    // Only summary bands are answered, and only after a build; otherwise a message is shown and -1
    // is returned.
    if (band->BandType() != xl::xlrbtSummary) {
        vcl::ShowMessage("TEXLBaseReportDM.GetRowInReport: Implementation while only for BandType = xlrbtSummary");
        return -1;
    }
    if (!Built) {
        vcl::ShowMessage("TEXLBaseReportDM.GetRowInReport: RowInReport definition after creation of report - OnAfterBuild");
        return -1;
    }
    // Where the build put the row: counting back from the last row is wrong as soon as
    // rows follow the summary band in the template.
    const int row = EXLReport->ResultRowOf(templateRow);
    // A row that is not positive becomes -1.
    return row > 0 ? row : -1;
}

// ---- sheet operations

void TEXLBaseReportDM::DeleteRow(int row) {
    if (!EXLReport) return;
    // The row goes through a cell name in column A, so row 7 is read as "A7".
    int r = xl::EXLReportGetRangeRow("A" + std::to_string(row));
    if (xl::TSheet* result = EXLReport->ResultSheet()) result->DeleteRows(r, 1);
    // The template loses the row too, but only before a build, so the next build no longer has it.
    if (!Built)
        if (xl::TSheet* tpl = EXLReport->TemplateSheet()) tpl->DeleteRows(r, 1);
}

void TEXLBaseReportDM::DeleteColumn(const std::string& letters) {
    if (!EXLReport) return;
    // The letters go through a cell name in row 1, so "C" is read as "C1".
    int c = xl::EXLReportGetRangeColumn(letters + "1");
    if (xl::TSheet* result = EXLReport->ResultSheet()) result->DeleteColumns(c, 1);
    if (!Built)
        if (xl::TSheet* tpl = EXLReport->TemplateSheet()) tpl->DeleteColumns(c, 1);
}

void TEXLBaseReportDM::AutoFitColumn(const std::string& column) {
    xl::TSheet* result = EXLReport ? EXLReport->ResultSheet() : nullptr;
    if (!result) return;
    // Example: "B" fits one column, while "B:D" or "D:B" fits B, C and D.
    std::size_t colon = column.find(':');
    int first = xl::EXLReportGetRangeColumn(column.substr(0, colon) + "1");
    int last = colon == std::string::npos ? first : xl::EXLReportGetRangeColumn(column.substr(colon + 1) + "1");
    for (int c = std::min(first, last); c <= std::max(first, last); ++c) result->AutoFitColumn(c);
}

void TEXLBaseReportDM::HideColumn(const std::string& letters) {
    xl::TSheet* result = EXLReport ? EXLReport->ResultSheet() : nullptr;
    if (!result) return;
    const int c = xl::EXLReportGetRangeColumn(letters + "1");
    // Width 0 and the hidden flag are both set on the column.
    result->SetColumnWidth(c, 0);
    result->SetColumnHidden(c, true);
}

void TEXLBaseReportDM::SetCellValue(const std::string& cell, const rtl::Variant& value, bool downFirst) {
    if (!EXLReport) return;
    // Values go to the template and the result sheet alike. A missing sheet is skipped, and empty
    // values are never written.
    xl::TSheet* sheets[] = {EXLReport->TemplateSheet(), EXLReport->ResultSheet()};
    auto write = [&](int row, int col, const rtl::Variant& v) {
        if (v.IsEmpty()) return;
        for (xl::TSheet* s : sheets)
            if (s) s->SetValue(row, col, v);
    };
    std::string first = xl::EXLReportGetRangeFirst(cell);
    int r0 = xl::EXLReportGetRangeRow(first), c0 = xl::EXLReportGetRangeColumn(first);
    // A single value goes to the first cell of the range.
    if (!value.IsArray()) return write(r0, c0, value);
    std::string lastCell = xl::EXLReportGetRangeLast(cell);
    int r1 = xl::EXLReportGetRangeRow(lastCell), c1 = xl::EXLReportGetRangeColumn(lastCell);
    int r = r0, c = c0;
    // Array items fill the range in order; an empty item is skipped but still takes its cell.
    // Example for "A1:B2": downFirst gives A1, A2, B1, B2, otherwise A1, B1, A2, B2, and a fifth
    // item is dropped.
    for (const rtl::Variant& item : value.Items()) {
        if (r > r1 || c > c1) break;
        write(r, c, item);
        if (downFirst) {
            if (++r > r1) {
                r = r0;
                ++c;
            }
        } else if (++c > c1) {
            c = c0;
            ++r;
        }
    }
}

void TEXLBaseReportDM::InsertRowCopy(int templFirst, int templCount, std::string& block) {
    xl::TSheet* result = EXLReport ? EXLReport->ResultSheet() : nullptr;
    if (!result) return;
    // Both corners of the block go through ShiftCell with the block's row count, and the result is
    // written back to the caller's string. The template rows are then copied at the new first row.
    int height = RangeLastRow(block) - RangeFirstRow(block) + 1;
    TCellRange a = FirstCellOf(block), b = LastCellOf(block);
    block = ShiftCell(a, height) + ":" + ShiftCell(b, height);
    result->CopyRows(templFirst, templCount, RangeFirstRow(block));
    if (xl::TWorkbook* app = EXLReport->Workbook()) app->CutCopyMode = 1;
}

void TEXLBaseReportDM::FillRangeFromDataSet(db::TClientDataSet* dataSet, const std::string& range, bool autoFit) {
    xl::TSheet* result = EXLReport ? EXLReport->ResultSheet() : nullptr;
    if (!result || !dataSet) return;
    xl::TRange area = xl::TRange::Parse(range);
    std::unique_ptr<TMyCellsParser, void (*)(TMyCellsParser*)> parser(new TMyCellsParser, [](TMyCellsParser* p) { rtl::TObject::Free(p); });
    // The parser reads the cell codes of the template range against the data set's owner.
    parser->LoadFromRange(dataSet->Owner(), xl::TSheetRange(*result, area));
    int height = area.Rows();
    int records = dataSet->Active() ? dataSet->RecordCount() : 0;
    if (records > 0) {
        // One copy of the template rows per record, inserted at once below them, so a
        // long data set costs one move of the rows under the block, not one per record.
        result->CopyRows(area.Row1, height, area.Row2 + 1, records);
        if (xl::TWorkbook* app = EXLReport->Workbook()) app->CutCopyMode = 1;
        dataSet->First();
        // Record k fills the block that starts height times k rows below the template. Example:
        // for template A3:D4 and three records, the blocks start at rows 5, 7 and 9. The loop also
        // stops early at the end of the data set.
        for (int k = 0; k < records && !dataSet->Eof(); ++k, dataSet->Next()) {
            int top = area.Row2 + 1 + k * height;
            SetCellsOfParser(xl::CellName(top, area.Col1) + ":" + xl::CellName(top + height - 1, area.Col2), *parser);
        }
    }
    // The template rows go; the filled blocks move up into their place. Without records
    // nothing is filled and nothing is bordered: the template's cell codes must not stay.
    parser.reset();
    // Deleting the template rows moves the blocks up; in the example they end up at rows 3 to 8,
    // which DrawRangeBorders then frames.
    result->DeleteRows(area.Row1, height);
    if (records > 0)
        DrawRangeBorders(xl::CellName(area.Row1, area.Col1) + ":" + xl::CellName(area.Row1 + records * height - 1, area.Col2), autoFit);
    ClearCutCopyMode(EXLReport->Workbook());
}

bool TEXLBaseReportDM::FillSummaryRange(db::TClientDataSet* dataSet, const std::string& templateRange) {
    xl::TEXLReportBand* summary = FindBandByType(xl::xlrbtSummary, 1);
    // Only the first summary band is used, and nothing is filled before a build.
    if (!summary || !Built) return false;
    const xl::TRange area = xl::TRange::Parse(templateRange);
    // Example: a template "B12:E12" whose row 12 was built into row 40 is filled at "B40:E40",
    // without fitting row heights.
    const int row = GetRowInReport(area.Row1, summary);
    if (row < 1) return false;
    FillRangeFromDataSet(dataSet, xl::CellName(row, area.Col1) + ":" + xl::CellName(row + area.Rows() - 1, area.Col2),
                         false);
    return true;
}

void TEXLBaseReportDM::SetCellsOfParser(const std::string& block, TMyCellsParser& parser) {
    xl::TRange area = xl::TRange::Parse(block);
    // The range must have one column per parser item.
    rtl::Assert(area.Columns() == parser.Count(),
                "TEXLBaseReportDM.SetCellsOfParser: CellsCount in ARange and ItemCount in ACellsParser is not equally\r\nARange = " +
                    block + " Columns.Count = " + std::to_string(area.Columns()) + "\r\n" +
                    "ACellsParser.ColumnsCount = " + std::to_string(parser.Count()) + "\r\n",
                kEXLBaseReportUnit, __LINE__);
    xl::TSheet* sheets[] = {EXLReport->TemplateSheet(), EXLReport->ResultSheet()};
    for (int r = 1; r <= area.Rows(); ++r)
        for (int c = 1; c <= area.Columns(); ++c) {
            // Each column's item is evaluated again for every row of the range, and a non-empty
            // value goes to both sheets.
            rtl::Variant v = parser.Items(c - 1)->Evaluate();
            if (v.IsEmpty()) continue;
            for (xl::TSheet* s : sheets)
                if (s) s->SetValue(area.Row1 + r - 1, area.Col1 + c - 1, v);
        }
}

void TEXLBaseReportDM::DrawRangeBorders(const std::string& range, bool autoFit) {
    xl::TSheet* result = EXLReport ? EXLReport->ResultSheet() : nullptr;
    if (!result) return;
    int r0 = RangeFirstRow(range), r1 = RangeLastRow(range);
    int c0 = RangeFirstCol(range), c1 = RangeLastCol(range);
    if (autoFit)
        for (int r = r0; r <= r1; ++r) result->AutoFitRow(r);
    // The top edge takes the style of the first cell's left border, and the bottom edge takes that
    // of the top-right cell's right border.
    result->SetBorder(xl::TRange{r0, c0, r0, c1}, xl::TBorderIndex::Top, result->Border(r0, c0, xl::TBorderIndex::Left));
    result->SetBorder(xl::TRange{r1, c0, r1, c1}, xl::TBorderIndex::Bottom, result->Border(r0, c1, xl::TBorderIndex::Right));
}

void TEXLBaseReportDM::ClearCutCopyMode(xl::TWorkbook* application) {
    // CutCopyMode is written only when it is not already 0.
    if (application && application->CutCopyMode != 0) application->CutCopyMode = 0;
}
