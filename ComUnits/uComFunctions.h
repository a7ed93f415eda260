// Small services many windows and modules share: message boxes by kind, the user-break
// error, the debug log sink, file-name cleaning, the report file extension and a handful
// of list routines.
#pragma once

#include "db/DataSet.h"
#include "rtl/Exceptions.h"
#include "rtl/Method.h"
#include "rtl/StringList.h"
#include "vcl/WinTypes.h"

#include <exception>
#include <memory>
#include <string>
#include <string_view>

// Message-box kinds: 0 warning (task-modal, caption rstrConfirmation), 1 error
// (task-modal, topmost, rstrError), 2 information (rstrNotification), 3 information
// (task-modal, topmost, rstrConfirmation; standard-caption boxes only); any other kind
// is an error box with an empty caption. The owner is the given window when it is
// visible, else the active window. Each returns the button pressed.
int ShowBox(vcl::HWND wnd, std::string_view text, std::string_view caption, int kind);
int ShowKindBox(vcl::HWND wnd, std::string_view text, int kind);
int ShowBoxActive(std::string_view text, std::string_view caption, int kind);
int ShowKindBoxActive(std::string_view text, int kind);

// Raises an error with the text when the value is none.
template <class T>
void CheckAssigned(const T& value, const std::string& text) {
    if (!value) throw rtl::Exception(text);
}

// The debug log: a sink that is empty at load, so DebugLog does nothing until one is set.
using TDebugSink = rtl::TMethod<void(const std::string& text)>;
void DebugLog(const std::string& text);
void SetDebugSink(TDebugSink sink);

// The user break: a plain error "user break", told apart by its text (any case) or by an
// error of class ETerminated.
inline constexpr const char* kUserBreakText = "user break";
[[noreturn]] void RaiseUserBreak();
bool IsUserBreak(const std::exception& e);

// True when any byte of the text is 128 or above.
bool HasHighChars(std::string_view text);

namespace vcl {
class TCustomForm;
}
// The form that owns the active window, or nullptr.
vcl::TCustomForm* GetActiveForm();

// Replaces the characters a file name may not hold (" * / : < > ? [ ] \ |) by "_"; with
// keepDrive the first three characters stay. A name made only of dots ("." or "..")
// would name the folder itself or its parent, so it becomes "_".
std::string CleanPathText(std::string_view text, bool keepDrive);
// Cleans only the file-name part of a path (carriage return and blank are replaced too);
// the folder part stays as it is.
std::string CleanFileName(std::string_view path);

// The name with the report extension: ".xlsm" when EXPORT_SETTINGS/Export_Type is not 0,
// else ".xls". The process's environment variable CR_REPORT_FORMAT (xls, xlsx or xlsm)
// chooses for that process alone, above the setting (a console job's --format).
std::string ReportFileExt(std::string_view name);

// A new list filled from comma text.
std::unique_ptr<rtl::TStringList> CommaTextToList(std::string_view text);
// Deletes every file of the list, ignoring failures; the list must be given.
void DeleteFiles(const rtl::TStringList* files);
void DeleteFilesCsv(std::string_view commaText);
// True when "Debug.ini" exists in the host program's folder.
bool DebugIniExists();
// a becomes the smaller, b the larger value.
void OrderPair(double& a, double& b) noexcept;
// When the bookmark is given and valid, goes to it; then, when the record number the
// bookmark was taken at differs from the current one and is below the record count,
// moves to that number (a re-read data set keeps its old place by position).
void GotoBookmarkEx(db::TDataSet* dataSet, const db::TBookmark& bookmark);

// ---- check marks
// The check field of a selectable record: "+" / "-" for a text field, 1 / 0 for a
// number, true / false for a Boolean; any other type is never ticked.

// Whether the field holds the ticked value. No field fails the assertion
// "TBaseForm.GetCheckFldValue: pFld=nil".
bool GetCheckFldValue(const db::TField* field);
// Ticks or unticks the record: nothing when it already is so; otherwise the value is
// stored (the record is edited and posted unless it is being edited already) and, with
// COM_SETTINGS/StoreSelect on, mirrored to the server's tick store. No field fails the
// assertion "TBaseForm.SetCheckFldValue: pFld=nil".
void SetCheckFldValue(db::TField* field, bool ticked);
// Writes the tick of the current record to the server's tick store
// (TEMP_SELECT_PACK.INS_/DEL_ORDER_LINES_REPORT of the schema in the query's "Shema"
// macro, on the query's session) for an Oracle query that has a ROWID_QUERY field and a
// GUID_SERVICE macro; other data sets are left alone. A failure is shown, not raised.
void Set_ORDER_LINES_REPORT(db::TDataSet* dataSet, bool ticked);
// The filter selecting ticked records: "RCHECK='+'" for a text field, "NAME=1" for a
// number or Boolean, "" for other types.
std::string GetCheckFldFilter(const db::TField* field);
// a + " AND " + b, or b alone when a is blank.
std::string AndFilter(const std::string& a, const std::string& b);

// ---- filter objects
// Narrow a data set to a condition for a while and put its filter back afterwards.
class TDSFiltrate {
public:
    // Takes a snapshot; no data set fails the assertion
    // "uComFunctions.TDSFiltrate.Create: ADataset = nil".
    explicit TDSFiltrate(db::TDataSet* dataSet);
    // Restores the snapshot when this object changed the filter and nobody changed it since.
    virtual ~TDSFiltrate();
    TDSFiltrate(const TDSFiltrate&) = delete;
    TDSFiltrate& operator=(const TDSFiltrate&) = delete;

    // Saved := the data set's filter, trimmed and upper-cased (string literals keep
    // their case), and its switch; Applied := Saved.
    void Snapshot();
    // Adds FilterText to the data set's filter (switching the filter on when it was off).
    virtual void ApplyFilter();
    // ApplyFilter, then Applied := the filter as it now stands.
    void ApplyAndRemember();
    bool ChangedByUs() const;
    // Somebody else changed the filter since this object last did.
    bool ChangedSince() const;
    // Puts the snapshot back and sets Restored.
    void Restore();

    db::TDataSet* DataSet = nullptr;
    std::string SavedFilter;
    bool SavedFiltered = false;
    std::string AppliedFilter;
    bool AppliedFiltered = false;
    bool Restored = false;
    std::string FilterText;
};

// The ticked-records condition of a check field. A filter that already names the check
// field is left as it is.
class TRcheckFiltrate : public TDSFiltrate {
public:
    // No field fails "uComFunctions.TRcheckFilter.Create: ARcheckField = nil", a field of
    // another data set "uComFunctions.TRcheckFilter.Create: ARcheckField.DataSet <> ADataset".
    TRcheckFiltrate(db::TDataSet* dataSet, db::TField* checkField);
    void ApplyFilter() override;

    db::TField* CheckField = nullptr;
};

