// TEXLReport: the workbook component of a report data module. It builds a result sheet
// from a sheet of a template workbook: the bands of the template (first band once, per
// record the data band with group headers and footers where the grouping fields change,
// the summary once), dictionary values and data fields put where the template's
// placeholders say (see TemplateNotation.h), totals as live formulas with cached values,
// and the events a report hooks to adjust the template before and the result after the
// build. Show builds into a named file (the format follows its extension) or, without a
// name, into a temporary file that the viewer opens; printing hands the file to the print
// command (Shell.h).
#pragma once

#include "xl/Workbook.h"

#include "rtl/Method.h"
#include "rtl/Variant.h"
#include "vcl/Collection.h"
#include "vcl/Component.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TDataSet;
}

namespace xl {

class TEXLReport;

// ---- dictionary

class TEXLReportField : public vcl::TCollectionItem {
    RTL_DECLARE_CLASS(TEXLReportField)
public:
    std::string Name;
    std::string Value;
    std::string DisplayName() const override { return Name; }
};

class TEXLReportDictionary : public vcl::TCollection {
    RTL_DECLARE_CLASS(TEXLReportDictionary)
public:
    TEXLReportDictionary();
    TEXLReportField* Items(int index) const;
    // The first item of that name (exact case), or null.
    TEXLReportField* FindField(const std::string& name) const;
    // As FindField; a missing name raises rtl::EListError "Field "name" not found".
    TEXLReportField* FieldByName(const std::string& name) const;
    // Appends an item with that name and an empty value.
    TEXLReportField* AddField(const std::string& name);
};

// ---- bands

enum TEXLReportBandType : std::uint8_t {
    xlrbtFirst = 0,
    xlrbtGroupHeader = 1,
    xlrbtMasterData = 2,
    xlrbtGroupFooter = 6,
    xlrbtSummary = 7,
};

// A band is a run of whole rows of the template sheet. Its range follows rows and
// columns inserted into or deleted from the template (in OnBeforeBuild, say), as a
// named range of a workbook does: rows past the change move, a deletion inside shrinks
// it, an insertion inside widens it. A band whose rows were all deleted has no rows
// (Range() is empty, RangeBottom() is RangeTop() - 1) and lays out nothing, but keeps
// its place and role: a group header without rows still starts its group. Columns
// follow too but never vanish: the builder lays out whole rows. Each build reads the
// template afresh, so each starts from the ranges as they were last set (SetRange, or
// the adding of the band); what a build's changes did to them lasts until the next.
class TEXLReportBand : public vcl::TCollectionItem {
    RTL_DECLARE_CLASS(TEXLReportBand)
public:
    ~TEXLReportBand() override;
    std::string Name;  // "GroupHeader1", "MasterData1" … given when the band is added
    std::string DisplayName() const override { return Name; }
    std::uint8_t BandType() const noexcept { return type_; }
    void SetBandType(std::uint8_t type);
    // The band's rows as a range address ("A11:T11"); empty when it has no rows left.
    const std::string& Range() const noexcept { return range_; }
    // Raises rtl::EConvertError naming the text when it is no cell range.
    void SetRange(const std::string& range);
    int RangeTop() const noexcept { return bounds_.Row1; }
    int RangeBottom() const noexcept { return bounds_.Row2; }
    bool HasRows() const noexcept { return bounds_.Row2 >= bounds_.Row1; }
    const TRange& Bounds() const noexcept { return bounds_; }
    // Group headers, data and group footers: the bands repeated per record or group.
    bool Repeats() const noexcept;

private:
    friend class TEXLReportBands;
    void Shift(const TShift& shift);
    std::uint8_t type_ = xlrbtMasterData;
    std::string range_ = "A1";
    TRange bounds_;
    TRange given_;  // as last set
};

// A group header: the field it groups on and the name of its footer band.
class TEXLReportGroupHeaderBand : public TEXLReportBand {
    RTL_DECLARE_CLASS(TEXLReportGroupHeaderBand)
public:
    std::string GroupField;
    std::string FooterBand;  // "GroupFooter1"; empty for a group without footer
};

// The bands of a report. Taking a band away (Delete, DeleteGroup of the report base)
// leaves its template rows to no band; the collection remembers them, and the builder
// lays none of them out: they held the band's fields and totals, not text meant to
// stand in the result on its own. Rows that repeating bands (group headers, data,
// group footers) leave this way stay part of the repeating area, so the rows that
// separated them from the remaining bands in the template are dropped as well.
class TEXLReportBands : public vcl::TCollection {
    RTL_DECLARE_CLASS(TEXLReportBands)
public:
    TEXLReportBands();
    ~TEXLReportBands() override;
    TEXLReportBand* Items(int index) const;
    // Appends a band of the type over the range, named by its type and number
    // ("GroupHeader2"); a group header gets a TEXLReportGroupHeaderBand.
    TEXLReportBand* AddBand(std::uint8_t type, const std::string& range);
    // A group header on the field, with its footer band (added too, when footerRange is
    // not empty).
    TEXLReportGroupHeaderBand* AddGroup(const std::string& field, const std::string& headerRange, const std::string& footerRange);

    // Template rows that bands taken away left behind, in the template as it stands.
    struct TLeftRows {
        int First = 0, Last = 0;
        bool Repeating = false;  // left by a group header, data band or group footer
    };
    const std::vector<TLeftRows>& LeftRows() const noexcept { return left_; }

private:
    friend class TEXLReport;
    friend class TEXLReportBand;
    // The template's rows or columns changed: every band and every left row follows.
    void Shift(const TShift& shift);
    // A fresh template: the ranges as last set, the left rows as they were left there.
    void Restore();
    void BandLeaving(const TEXLReportBand& band);
    std::vector<TLeftRows> left_, leftGiven_;
    bool closing_ = false;
};

// ---- events

// Where a cell of the build comes from and goes to.
struct TEXLCellInfo {
    int TemplateRow = 0, TemplateCol = 0;
    int ResultRow = 0, ResultCol = 0;
    TSheet* Result = nullptr;
};

using TEXLBeforeBuildEvent = rtl::TMethod<void(rtl::TObject* sender)>;
// The value computed for a cell; the handler may change it (an empty value writes nothing).
using TEXLSetCellValueEvent = rtl::TMethod<void(rtl::TObject* sender, const TEXLCellInfo& cell, rtl::Variant& value)>;
// A cell was written; the handler may style the result.
using TEXLFormatCellEvent = rtl::TMethod<void(rtl::TObject* sender, const TEXLCellInfo& cell)>;
// The value of a dictionary entry as it is put into the sheet; the handler may change it.
using TEXLFieldValueEvent = rtl::TMethod<void(rtl::TObject* sender, const std::string& field, rtl::Variant& value)>;
// The result sheet is built: its last row and last column.
using TEXLAfterBuildEvent = rtl::TMethod<void(rtl::TObject* sender, TSheet* result, int lastRow, int lastCol)>;
// Records done of the total; raising from here abandons the build.
using TEXLProgressEvent = rtl::TMethod<void(rtl::TObject* sender, int done, int total)>;

// Option flags.
inline constexpr std::uint8_t xlroShowProgress = 1;  // OnProgress is raised while records are laid out
inline constexpr std::uint8_t xlroFormulas = 2;      // the files ask the program to recalculate (always set)
inline constexpr std::uint8_t xlroOpenAfterSave = 4; // a workbook built into a named file is also shown

class TEXLReport : public vcl::TComponent {
    RTL_DECLARE_CLASS(TEXLReport)
public:
    explicit TEXLReport(vcl::TComponent* owner);
    ~TEXLReport() override;

    std::string Template;   // full path of the template workbook (.xlsx)
    std::string TemplSheet;  // the template sheet's name
    void SetTemplate(const std::string& path) { Template = path; }
    db::TDataSet* DataSet = nullptr;  // not owned
    std::string Title;
    bool Print = false;
    std::string PrinterName;  // empty: the default printer
    int Copies = 1;
    std::uint8_t Options = xlroShowProgress | xlroFormulas;
    // Totals are written as live formulas (with cached values); False writes their values.
    bool LiveFormulas = false;

    TEXLReportDictionary& Dictionary() noexcept { return *dictionary_; }
    TEXLReportBands& Bands() noexcept { return *bands_; }

    TEXLBeforeBuildEvent OnBeforeBuild;
    TEXLSetCellValueEvent OnSetCellValue;
    TEXLFormatCellEvent OnFormatCell;
    TEXLFieldValueEvent FieldValueEvent;
    TEXLAfterBuildEvent OnAfterBuild;
    TEXLProgressEvent OnProgress;

    // Builds the workbook: loads the template, reads its band markers when the report
    // defined no bands, raises OnBeforeBuild, lays out the result sheet, raises
    // OnAfterBuild and writes the file. An empty name builds into a temporary file and
    // opens it in the viewer; a name builds into that file (".xlsx", ".xlsm" or ".xls", which replaces
    // an existing file only once the build succeeded). With Print set the file is printed
    // too. Errors: a template that is missing or not a workbook, a missing sheet, a
    // placeholder naming an unknown field or entry, a band out of order raise
    // rtl::EConvertError naming file, sheet, cell and text; the .xls limits raise
    // rtl::EInvalidOperation; an error of an event handler passes through. On any error
    // no target file is written.
    void Show(const std::string& fileName = {});

    // The workbooks of the current build: the template's sheet (writable in
    // OnBeforeBuild) and the result sheet (from the layout on, and after the build until
    // the next one). Null when there is none.
    TSheet* TemplateSheet() const noexcept { return templateSheet_; }
    TSheet* ResultSheet() const noexcept { return resultSheet_; }
    TWorkbook* Workbook() const noexcept { return book_.get(); }
    // The file the last build wrote.
    const std::string& LastFile() const noexcept { return lastFile_; }
    // The result row where the last build put a template row laid out once (the first
    // band, the summary, rows outside the bands), from OnAfterBuild on; 0 for a row of
    // the repeating bands, a row not laid out, or before any build. The template row
    // counts in the template as the build saw it, after OnBeforeBuild's changes; rows
    // inserted into or deleted from the result afterwards are not followed.
    int ResultRowOf(int templateRow) const noexcept;

private:
    friend class TBandBuilder;
    void LoadTemplate();
    void BandsFromMarkers();
    void TemplateShifted(const TShift& shift);
    std::unique_ptr<TEXLReportDictionary> dictionary_;
    std::unique_ptr<TEXLReportBands> bands_;
    std::unique_ptr<TWorkbook> book_;
    TSheet* templateSheet_ = nullptr;
    TSheet* resultSheet_ = nullptr;
    std::string lastFile_;
    std::vector<int> placed_;  // by template row
};

}  // namespace xl
