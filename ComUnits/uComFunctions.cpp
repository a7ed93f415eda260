/*
 * Collects helpers shared across windows: message boxes whose icon, modality and caption follow a
 * kind number, a replaceable debug-log sink, the user-break error, file-name cleaning, the report
 * extension choice and list-based file deletion. The check-mark part reads and writes a tick field
 * whose storage depends on the field type, and it can mirror each tick to a server store through a
 * stored procedure. TDSFiltrate snapshots a data set's filter when it is built and ANDs its own
 * condition onto it. On destruction it puts the snapshot back only when it changed the filter
 * itself and nobody changed it afterwards. TRcheckFiltrate supplies the ticked-records condition
 * for that.
 */
#include "ComUnits/uComFunctions.h"

#include "ComUnits/uINIConfig.h"
#include "ComUnits/uLongPathFilesFunctions.h"
#include "ora/OraQuery.h"
#include "ora/OraStoredProc.h"
#include "res/Ucomresources.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "vcl/Forms.h"
#include "vcl/UserInterface.h"
#include "vcl/WinApi.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Kinds outside 0 to 3 fall through to a bare error icon, with no task-modal or topmost flag.
vcl::UINT KindFlags(int kind) {
    switch (kind) {
    case 0: return vcl::MB_ICONWARNING | vcl::MB_TASKMODAL;
    case 1: return vcl::MB_ICONERROR | vcl::MB_TASKMODAL | vcl::MB_TOPMOST;
    case 2: return vcl::MB_ICONINFORMATION;
    case 3: return vcl::MB_ICONINFORMATION | vcl::MB_TASKMODAL | vcl::MB_TOPMOST;
    default: return vcl::MB_ICONERROR;
    }
}

// Kind 3 shares the confirmation caption with kind 0; unknown kinds get an empty caption.
std::string KindCaption(int kind) {
    switch (kind) {
    case 0:
    case 3: return TranslateAplText(rstrConfirmation);
    case 1: return TranslateAplText(rstrError);
    case 2: return TranslateAplText(rstrNotification);
    default: return {};
    }
}

// A window that is not visible is replaced by whichever window is active.
vcl::HWND OwnerOf(vcl::HWND wnd) { return vcl::IsWindowVisible(wnd) ? wnd : vcl::GetActiveWindow(); }

TDebugSink& Sink() {
    // Created on first use, so it exists whenever DebugLog or SetDebugSink first runs, and it
    // starts empty.
    static TDebugSink sink;
    return sink;
}

bool IsForbidden(char c) {
    switch (c) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '[': case ']': case '\\': case '|':
        return true;
    default:
        return false;
    }
}

// "." and ".." (and any other name of dots only) must not reach the file system as a name.
std::string NoDotsOnly(std::string name) {
    // An empty name is not all dots and passes through unchanged; "..." also becomes "_".
    if (!name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; })) return "_";
    return name;
}

}  // namespace

int ShowBox(vcl::HWND wnd, std::string_view text, std::string_view caption, int kind) {
    // A caller-given caption has no kind 3 of its own: it is treated like any other kind
    // above 2.
    return vcl::MessageBox(OwnerOf(wnd), text, caption, KindFlags(kind == 3 ? 4 : kind));
}

int ShowKindBox(vcl::HWND wnd, std::string_view text, int kind) {
    return vcl::MessageBox(OwnerOf(wnd), text, KindCaption(kind), KindFlags(kind));
}

int ShowBoxActive(std::string_view text, std::string_view caption, int kind) {
    return ShowBox(vcl::GetActiveWindow(), text, caption, kind);
}

int ShowKindBoxActive(std::string_view text, int kind) { return ShowKindBox(vcl::GetActiveWindow(), text, kind); }

void DebugLog(const std::string& text) {
    // An unset sink is skipped, so logging before SetDebugSink does nothing.
    if (Sink()) Sink()(text);
}

void SetDebugSink(TDebugSink sink) { Sink() = std::move(sink); }

void RaiseUserBreak() { throw rtl::Exception(kUserBreakText); }

bool IsUserBreak(const std::exception& e) {
    // The text comparison ignores case, so "User Break" also counts. Any error whose class name is
    // ETerminated counts whatever its text.
    return rtl::SameText(e.what(), kUserBreakText) || std::string_view(rtl::ExceptionClassName(e)) == "ETerminated";
}

bool HasHighChars(std::string_view text) { return rtl::HasHighBytes(text); }

vcl::TCustomForm* GetActiveForm() {
    const vcl::HWND active = vcl::GetActiveWindow();
    if (!active) return nullptr;
    for (int i = 0; i < vcl::Screen()->FormCount(); ++i) {
        vcl::TCustomForm* form = vcl::Screen()->Forms(i);
        // Forms without a window yet are skipped; the first form whose handle equals the active
        // window is returned.
        if (form->HandleAllocated() && form->Handle() == active) return form;
    }
    return nullptr;
}

std::string CleanPathText(std::string_view text, bool keepDrive) {
    std::string out(text);
    // With keepDrive, positions 0 to 2 are left alone, so "C:\a:b" becomes "C:\a_b". Later
    // backslashes are still replaced, so "C:\d\f" becomes "C:\d_f".
    for (std::size_t i = keepDrive ? 3 : 0; i < out.size(); ++i)
        if (IsForbidden(out[i])) out[i] = '_';
    return NoDotsOnly(std::move(out));
}

std::string CleanFileName(std::string_view path) {
    const std::string dir = rtl::ExtractFilePath(path);
    std::string name = rtl::ExtractFileName(path);
    // Only the name part is scanned: "C:\my dir\a b?.txt" keeps its folder and becomes "C:\my
    // dir\a_b_.txt".
    for (char& c : name)
        if (c == '\r' || c == ' ' || IsForbidden(c)) c = '_';
    return dir + NoDotsOnly(std::move(name));
}

std::string ReportFileExt(std::string_view name) {
    // A format chosen for one process (a console job's own) stands above the workstation's
    // setting, which every console beside it shares.
    if (const char* format = std::getenv("CR_REPORT_FORMAT"); format && *format) {
        // Trimmed and lower-cased, so " XLSX " selects ".xlsx". Any other value falls through to
        // the settings file.
        const std::string f = rtl::LowerCase(rtl::Trim(format));
        if (f == "xls" || f == "xlsx" || f == "xlsm") return rtl::ChangeFileExt(name, "." + f);
    }
    // Read through a second handle on the same settings file, at every call.
    const rtl::TIniFile ini(INIConfig().FileName());
    // Any non-zero Export_Type, not only 1, picks ".xlsm"; a missing key reads as the default 0.
    return rtl::ChangeFileExt(name, ini.ReadInteger("EXPORT_SETTINGS", "Export_Type", 0) != 0 ? ".xlsm" : ".xls");
}

std::unique_ptr<rtl::TStringList> CommaTextToList(std::string_view text) {
    auto list = std::make_unique<rtl::TStringList>();
    list->SetCommaText(text);
    return list;
}

void DeleteFiles(const rtl::TStringList* files) {
    rtl::Assert(files != nullptr, "pFiles=nil", "COMUNITS/uComFunctions", __LINE__);
    // Names go to LPDeleteFile in list order, and its outcome is not checked here.
    for (const auto& name : *files) LPDeleteFile(name);
}

void DeleteFilesCsv(std::string_view commaText) {
    // The temporary list lives until the end of this call and so covers the whole deletion.
    const auto list = CommaTextToList(commaText);
    DeleteFiles(list.get());
}

bool DebugIniExists() { return rtl::FileExists(rtl::HostExeFolder() + "Debug.ini"); }

void GotoBookmarkEx(db::TDataSet* dataSet, const db::TBookmark& bookmark) {
    // A null data set, an invalid bookmark or a bookmark the data set no longer accepts makes this
    // call do nothing.
    if (!dataSet || !bookmark.Valid() || !dataSet->BookmarkValid(bookmark)) return;
    dataSet->GotoBookmark(bookmark);
    // Position is the record number stored with the bookmark. Example: a bookmark taken at record
    // 7 that lands on 5 with a count of 10 moves to 7; with a count of 6 it stays on 5.
    if (bookmark.Position != dataSet->RecNo() && bookmark.Position < dataSet->RecordCount())
        dataSet->SetRecNo(bookmark.Position);
}

void OrderPair(double& a, double& b) noexcept {
    // With a NaN the comparison is false, so nothing moves.
    if (a > b) std::swap(a, b);
}

// ------------------------------------------------------------------ check marks

namespace {

constexpr const char* kComFunctionsUnit = "COMUNITS/uComFunctions";

enum class TCheckKind { Text, Number, Boolean, None };

// Sorts field types into the three storages a tick can have. Every other type, dates and memos
// included, is None and never counts as ticked.
TCheckKind CheckKindOf(const db::TField* f) {
    switch (f->DataType()) {
    case db::TFieldType::ftString: case db::TFieldType::ftFixedChar: case db::TFieldType::ftWideString:
        return TCheckKind::Text;
    case db::TFieldType::ftSmallint: case db::TFieldType::ftInteger: case db::TFieldType::ftWord:
    case db::TFieldType::ftLargeint: case db::TFieldType::ftAutoInc: case db::TFieldType::ftFloat:
    case db::TFieldType::ftCurrency: case db::TFieldType::ftBCD: case db::TFieldType::ftFMTBcd:
        return TCheckKind::Number;
    case db::TFieldType::ftBoolean: return TCheckKind::Boolean;
    default: return TCheckKind::None;
    }
}

// Upper case outside string literals: who=1 becomes WHO=1, a literal 'abc' stays.
std::string UpperOutsideLiterals(const std::string& text) {
    std::string out, chunk;
    bool quoted = false;
    for (char c : text) {
        // Each quote flips the state and is copied as it is. A doubled quote inside a literal
        // flips it twice around an empty chunk, so "a='x''y'" becomes "A='x''y'".
        if (c == '\'') {
            out += quoted ? chunk : rtl::AnsiUpperCase(chunk);
            chunk.clear();
            out += c;
            quoted = !quoted;
        } else {
            chunk += c;
        }
    }
    // The last chunk is flushed the same way, so text after an unmatched quote keeps its case.
    return out + (quoted ? chunk : rtl::AnsiUpperCase(chunk));
}

}  // namespace

bool GetCheckFldValue(const db::TField* field) {
    rtl::Assert(field != nullptr, "TBaseForm.GetCheckFldValue: pFld=nil", kComFunctionsUnit, __LINE__);
    // A null value is unticked for every field kind.
    if (field->IsNull()) return false;
    switch (CheckKindOf(field)) {
    case TCheckKind::Text: return field->GetAsString() == "+";
    // The comparison with 1.0 is exact, so 2 or 0.5 read as unticked.
    case TCheckKind::Number: return field->GetAsFloat() == 1.0;
    case TCheckKind::Boolean: return field->GetAsBoolean();
    default: return false;
    }
}

void SetCheckFldValue(db::TField* field, bool ticked) {
    rtl::Assert(field != nullptr, "TBaseForm.SetCheckFldValue: pFld=nil", kComFunctionsUnit, __LINE__);
    const TCheckKind kind = CheckKindOf(field);
    // Returns before touching the data set, so an unchanged tick causes neither an edit nor a
    // server write.
    if (kind == TCheckKind::None || GetCheckFldValue(field) == ticked) return;
    db::TDataSet* ds = field->DataSet();
    // When the caller is already editing or inserting, the value joins that pending change and is
    // not posted here.
    const bool editing = ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert;
    if (!editing) ds->Edit();
    switch (kind) {
    case TCheckKind::Text: field->SetAsString(ticked ? "+" : "-"); break;
    case TCheckKind::Number: field->SetAsInteger(ticked ? 1 : 0); break;
    default: field->SetAsBoolean(ticked); break;
    }
    if (!editing) ds->Post();
    // Runs after the local store. If the caller's edit is still pending, the server is told before
    // that edit is posted.
    if (INIConfig().GetStoreSelect()) Set_ORDER_LINES_REPORT(ds, ticked);
}

void Set_ORDER_LINES_REPORT(db::TDataSet* dataSet, bool ticked) {
    auto* q = dynamic_cast<ora::TOraQuery*>(dataSet);
    // Needs both the field and the macro; without either one the call returns quietly.
    if (!q || !q->FindField("ROWID_QUERY") || !q->FindMacro("GUID_SERVICE")) return;
    const std::string proc = ticked ? "INS_ORDER_LINES_REPORT" : "DEL_ORDER_LINES_REPORT";
    ora::TOraStoredProc* sp = nullptr;
    try {
        const ora::TMacro* schema = q->FindMacro("Shema");
        sp = vcl::Create<ora::TOraStoredProc>(nullptr);
        sp->SetSession(q->Session());
        // The procedure name is the schema macro's value, then ".TEMP_SELECT_PACK.", then the
        // chosen name. Example: schema S and a tick give
        // "S.TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT".
        sp->SetStoredProcName((schema ? schema->Value() : std::string()) + ".TEMP_SELECT_PACK." + proc);
        sp->ParamByName("PGUID_SERVICE").SetAsString(q->MacroByName("GUID_SERVICE").AsString());
        sp->ParamByName("PNAME_QUERY").SetAsString(q->Name());
        // The row is identified by the current record's ROWID_QUERY value, so the data set must be
        // on the record being ticked.
        sp->ParamByName("PROWID_QUERY").SetAsString(q->FieldByName("ROWID_QUERY")->GetAsString());
        sp->ExecProc();
    } catch (const std::exception& e) {
        // The local tick stays; the operator learns that the server did not keep it.
        ShowBoxActive("uComFunctions.Set_ORDER_LINES_REPORT: Error execution TEMP_SELECT_PACK." + proc + ":\r\n" +
                          rtl::Trim(e.what()) + "\r\n\"Settings.ini\": [COM_SETTINGS] StoreSelect=1",
                      "Error", 2);
    }
    // Freed after the catch, so the procedure object is released on success and after a reported
    // failure alike.
    if (sp) rtl::TObject::Free(sp);
}

std::string GetCheckFldFilter(const db::TField* field) {
    rtl::Assert(field != nullptr, "TBaseForm.GetCheckFldValue: pFld=nil", kComFunctionsUnit, __LINE__);
    switch (CheckKindOf(field)) {
    // Field names are upper-cased: a text field named rcheck gives "RCHECK='+'".
    case TCheckKind::Text: return rtl::AnsiUpperCase(field->FieldName()) + "='+'";
    case TCheckKind::Number:
    case TCheckKind::Boolean: return rtl::AnsiUpperCase(field->FieldName()) + "=1";
    default: return {};
    }
}

// An a made only of spaces counts as blank and is dropped entirely.
std::string AndFilter(const std::string& a, const std::string& b) { return rtl::Trim(a).empty() ? b : a + " AND " + b; }

// ------------------------------------------------------------------ filter objects

TDSFiltrate::TDSFiltrate(db::TDataSet* dataSet) : DataSet(dataSet) {
    rtl::Assert(dataSet != nullptr, "uComFunctions.TDSFiltrate.Create: ADataset = nil", kComFunctionsUnit, 1720);
    // The snapshot is taken here, so the filter to restore is the one in force when the object was
    // made.
    Snapshot();
}

TDSFiltrate::~TDSFiltrate() {
    try {
        // Skipped when Restore already ran, when this object never changed the filter, or when
        // someone else changed it afterwards, so a later outside change is not undone.
        if (!Restored && ChangedByUs() && !ChangedSince()) Restore();
    } catch (...) {
        // A filter that cannot be put back is left as it stands; a destructor raises nothing.
    }
}

void TDSFiltrate::Snapshot() {
    // Restore writes back this trimmed, upper-cased text rather than the original spelling.
    SavedFilter = UpperOutsideLiterals(rtl::Trim(DataSet->Filter()));
    SavedFiltered = DataSet->Filtered();
    AppliedFilter = SavedFilter;
    AppliedFiltered = SavedFiltered;
}

void TDSFiltrate::ApplyFilter() {
    if (DataSet->Filtered()) {
        // An active filter is kept and narrowed: "A=1" with FilterText "B=2" becomes "A=1 AND
        // B=2".
        DataSet->SetFilter(AndFilter(DataSet->Filter(), FilterText));
    } else {
        // An inactive filter's old text is replaced, not combined, because it was not in force.
        DataSet->SetFilter(FilterText);
        DataSet->SetFiltered(true);
    }
}

void TDSFiltrate::ApplyAndRemember() {
    ApplyFilter();
    // Recorded so that ChangedSince can tell a later change by someone else from this object's own
    // change.
    AppliedFilter = DataSet->Filter();
    AppliedFiltered = DataSet->Filtered();
}

bool TDSFiltrate::ChangedByUs() const { return SavedFilter != AppliedFilter || SavedFiltered != AppliedFiltered; }

// Compares raw current values. Before any ApplyAndRemember, Applied holds the normalised snapshot,
// so a current text that differs from it only in case or spacing counts as changed.
bool TDSFiltrate::ChangedSince() const { return DataSet->Filter() != AppliedFilter || DataSet->Filtered() != AppliedFiltered; }

void TDSFiltrate::Restore() {
    // When the filter was on, the text is written first and the switch is set only if needed. When
    // it was off, the switch goes off before the text is written, so the saved text is never
    // applied as an active filter.
    if (SavedFiltered) {
        DataSet->SetFilter(SavedFilter);
        if (!DataSet->Filtered()) DataSet->SetFiltered(true);
    } else {
        DataSet->SetFiltered(false);
        DataSet->SetFilter(SavedFilter);
    }
    Restored = true;
}

TRcheckFiltrate::TRcheckFiltrate(db::TDataSet* dataSet, db::TField* checkField) : TDSFiltrate(dataSet), CheckField(checkField) {
    rtl::Assert(checkField != nullptr, "uComFunctions.TRcheckFilter.Create: ARcheckField = nil", kComFunctionsUnit, 1838);
    rtl::Assert(checkField->DataSet() == dataSet, "uComFunctions.TRcheckFilter.Create: ARcheckField.DataSet <> ADataset",
                kComFunctionsUnit, 1839);
    // A field of a type with no tick storage gives an empty condition.
    FilterText = GetCheckFldFilter(checkField);
}

void TRcheckFiltrate::ApplyFilter() {
    if (DataSet->Filtered()) {
        // Searches the snapshot, not the current filter, for the upper-cased field name as a plain
        // substring; when it is found, the filter is left as it is.
        if (SavedFilter.find(rtl::AnsiUpperCase(CheckField->FieldName())) == std::string::npos)
            DataSet->SetFilter(AndFilter(DataSet->Filter(), FilterText));
    } else {
        DataSet->SetFilter(FilterText);
        DataSet->SetFiltered(true);
    }
}

