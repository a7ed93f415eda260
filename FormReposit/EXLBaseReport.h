// TEXLBaseReportDM: the report data module that turns a template workbook into a
// finished report. It owns no workbook component itself: a concrete report sets
// EXLReport (and the component's data set) in its AfterCreate before calling the
// inherited one. Around the component it keeps the system's conventions: where templates
// live, the dictionary entries every report fills (title, period, report time, period
// caption) and the format captions filled per record, what happens after the build,
// showing, printing and saving through a temporary file, and the sheet operations the
// concrete reports call from their event handlers.
#pragma once

#include "FormReposit/uYMABaseDM.h"

#include "rtl/DateTime.h"
#include "rtl/Variant.h"
#include "xl/EXLReport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TClientDataSet;
class TField;
}
class TMyCellsParser;

class TEXLBaseReportDM : public TYMABaseDM {
    RTL_DECLARE_CLASS(TEXLBaseReportDM)
public:
    explicit TEXLBaseReportDM(vcl::TComponent* owner);

    // Initialisation: caption and format prefixes, the component's live formulas, the
    // build state, the date-time format, the after-build hook, the template path and the
    // fixed dictionary entries. Asserts that EXLReport is set ("TEXLBaseReportDM:
    // EXLReport = nil\r\nSet in OnCreate\r\n").
    void AfterCreate() override;
    void ReleaseWork() override;
    // Refuses a begin after the end with the translated rstr_fmtmsg_ErrPeriod (the old
    // period stays); equal values are accepted.
    void SetPeriod(rtl::TDateTime begin, rtl::TDateTime end) override;

    // ---- overridable steps
    virtual void AddCaptions() {}
    virtual void LocalIFProbe(rtl::TObject*) {}
    virtual void LocalizeIF(rtl::TObject*, const xl::TEXLCellInfo&, rtl::Variant&) {}
    virtual void SetTitle(const std::string& text);
    // rrstr_fmt_Period filled with the period, both ends written with DateTimeFormat.
    virtual std::string GetDateCaption();
    virtual void SetTemplateFileName(const std::string& name);
    virtual void BeforePrepare() {}
    virtual void PrepareExecute() {}
    virtual void BeforeShow() {}
    virtual void AfterShow() {}
    // A warning beep, then rstrNoDataOnReps (with the title as caption when there is one).
    virtual void ShowNoData();
    virtual std::string GetTemplateFolder() { return TemplateFolder; }
    virtual void DoAfterBuild(rtl::TObject* sender, xl::TSheet* result, int lastRow, int lastCol);
    // PrepareExecute, then Prepare.
    virtual void Execute();
    // Builds the workbook and opens it in the viewer (or tells that there is no data).
    // Errors are shown as error messages (the user break silently) and not passed on.
    virtual void Show();
    // Builds into OutFileName. False (and a message) when its folder does not exist or
    // there is no data; errors are shown (unless the user break) and passed on.
    virtual bool BuildToFile();
    // value := Format(item's text, [field's value]).
    virtual void FormatFieldValue(xl::TEXLReportField* item, db::TField* field, rtl::Variant& value);
    // The data field of a format caption; none here.
    virtual db::TField* FindValueField(xl::TEXLReportField* item);

    // ---- what the report window uses
    const std::string& GetTitle() const noexcept { return Title; }
    const std::string& GetName() const noexcept { return Name(); }
    // Fills the dictionary: title, period ends, report time, period caption, format
    // captions. With Silent, the component's progress and open-after-save flags are cleared.
    void Prepare();
    bool IsPrepared() const noexcept { return Prepared; }
    // True when the component has no data set or an empty one.
    bool IsNoData() const;
    // Ignored for copies below 1; otherwise print that many (above 32767: 1) on the
    // printer of that index (-1: the default printer).
    void SetPrint(int copies, int printerIndex);
    // Cleans the file name's characters and builds into it. An empty name, or a file
    // name part that is empty or starts with ".", raises "<name>.Save: "<given>" file is
    // not define". An existing file is replaced only when the build succeeds.
    bool Save(const std::string& fileName);
    rtl::TDateTime GetReportTime() const;

    // ---- dictionary
    // Asserts that the component is set and the name is not empty; creates the entry
    // when missing, then sets its value.
    void AddFieldToDict(xl::TEXLReport* rep, const std::string& fieldName, const std::string& value);
    void AddFieldToDict(const std::string& fieldName, const std::string& value) { AddFieldToDict(EXLReport, fieldName, value); }
    // Frees the entry when it exists (same assertions).
    void DelFieldToDict(xl::TEXLReport* rep, const std::string& fieldName);
    void DelFieldToDict(const std::string& fieldName) { DelFieldToDict(EXLReport, fieldName); }
    void AddCaption(const std::string& key, const std::string& value) { AddFieldToDict(CaptionPrefix + key, value); }
    void DelCaption(const std::string& key) { DelFieldToDict(CaptionPrefix + key); }

    // ---- bands
    xl::TEXLReportBand* FindBandByName(const std::string& name) const;
    // The n-th band (from 1) of the type, in collection order; null when none.
    xl::TEXLReportBand* FindBandByType(std::uint8_t type, std::uint8_t n) const;
    // Deletes the band, and the footer of a group header with one. Asserts that it exists.
    // Usable before the build (in Execute or OnBeforeBuild): the report is then built
    // without the group. The rows of the deleted bands are not laid out, nor are the
    // rows that separated them from the remaining repeating bands in the template; the
    // groups left keep grouping, and totals in the summary and the remaining footers
    // still total the data band's columns (TEXLReportBands).
    void DeleteGroup(const std::string& name);
    // The result row of a template row of the summary band (or any row laid out once),
    // from OnAfterBuild on, wherever the build put it: rows after the summary band, rows
    // deleted before the build and groups taken away are all counted right. -1 for a
    // row that was not laid out once; -1 with a message for a band of another type or
    // before the build. The template row counts in the template as the build saw it.
    int GetRowInReport(int templateRow, xl::TEXLReportBand* band);

    // ---- sheet operations
    // The entire row (column) goes from the result, and before the build from the
    // template, as often as it is called. Before the build the bands follow the template
    // (TEXLReportBand): those below a deleted row move up with their rows, a band that
    // held it shrinks, so neither a stray nor a blank row reaches the result; merges,
    // formulas, print titles and frozen rows of the template follow as well.
    void DeleteRow(int row);
    void DeleteColumn(const std::string& letters);
    // Auto-fits a result column ("D"), or each column of a span ("D:S").
    void AutoFitColumn(const std::string& column);
    // Hides a result column ("D"): its width becomes 0 and it is marked hidden, so it
    // neither shows nor prints; its cells (and the totals over them) stay.
    void HideColumn(const std::string& letters);
    // Writes a value, or spreads a one-dimensional array over the range (down first or
    // across first), into the template sheet and then the result sheet.
    void SetCellValue(const std::string& cell, const rtl::Variant& value, bool downFirst = false);
    // Fills the result's row range once per record of the data set through a cell parser
    // of the range's template cells, then borders the filled block.
    void FillRangeFromDataSet(db::TClientDataSet* dataSet, const std::string& range, bool autoFit);
    // After the build: writes the data set, one result row per record, where the result
    // shows a template range of the first summary band ("E20:K20", whose cells name the
    // data set's fields as "#DS_2.AMOUNT"). False, with nothing written, when the report
    // has no summary band or the range's row is not in the result.
    bool FillSummaryRange(db::TClientDataSet* dataSet, const std::string& templateRange);
    // Copies the rows templFirst..templFirst+templCount-1 and inserts the copy, as entire
    // rows, below the block, whose address moves down by its height.
    void InsertRowCopy(int templFirst, int templCount, std::string& block);
    void DrawRangeBorders(const std::string& range, bool autoFit);
    // The parser's values for the current record into the block, template sheet first.
    void SetCellsOfParser(const std::string& block, TMyCellsParser& parser);
    static void ClearCutCopyMode(xl::TWorkbook* application);
    // Builds into a work file of the temporary folder (a unique name with the target's
    // extension) and moves it over the target; a failed build or move leaves the target
    // as it was and raises.
    static void BuildFile(xl::TEXLReport* component, const std::string& target, const std::string& tempFolder);

    // ---- state
    std::string Title;
    std::string TemplateFolder;
    std::string TemplateFileName;
    std::string OutFileName;
    bool Prepared = false;
    bool UseCurrentRecord = false;
    xl::TEXLReport* EXLReport = nullptr;  // a component of the module, not owned
    bool PrintAfterBuild = false;
    std::int32_t Copies = 1;
    std::string DateTimeFormat;
    std::int32_t PrinterIndex = -1;
    xl::TEXLAfterBuildEvent SavedAfterBuild;
    xl::TEXLFieldValueEvent SavedFieldValue;
    std::unique_ptr<std::vector<db::TField*>> FmtValueFields;
    std::unique_ptr<std::vector<xl::TEXLReportField*>> FmtItems;
    bool Built = false;
    bool BuildTimeSet = false;
    std::int32_t LastRow = -1;
    std::int32_t LastCol = -1;
    bool UseLocalIF = false;
    std::string CaptionPrefix;
    std::string LocalIFName;
    rtl::TDateTime BuildTime;
    std::string FmtPrefix;
    bool KeepOldFile = false;
    std::string SavedFileName;

protected:
    ~TEXLBaseReportDM() override;
    void InitTemplatePaths();
    void ApplyTemplate();
    void PrepareFmtFields();
    void SetPrintOptions();
    void DoFieldValue(rtl::TObject* sender, const std::string& field, rtl::Variant& value);
    // Runs the component's build with the module's progress window. Memory that runs out
    // raises as RaiseOutOfMemory says, naming the records laid out so far (all the
    // report's records when the layout reports no progress).
    void RunBuild(const std::string& fileName);
    // For memory that ran out at `step` with `rows` rows reached: the report's records go
    // (the run has failed, and the message needs memory to be made) and rtl::EOutOfMemory
    // names the report, the step and the rows and suggests a shorter period or fewer
    // cards; a bare std::bad_alloc tells an operator nothing to act on.
    [[noreturn]] void RaiseOutOfMemory(const std::string& step, long long rows);

private:
    void BuildProgress(rtl::TObject* sender, int done, int total);
    bool progressOpen_ = false;
    int buildDone_ = 0;
};
