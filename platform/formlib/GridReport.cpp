/*
 * Builds a one-sheet workbook from a master data set and prints it. The sheet starts with a title
 * line and an optional hint. A header and one row follow for each master record. Under each record
 * come the detail data set's rows, shifted one column to the right. A progress window advances
 * once per master record and can cancel the build. PrintGridReport saves the workbook to a work
 * file in the temporary folder, hands that file to the spreadsheet shell to print, and deletes it
 * on every path.
 */
#include "formlib/GridReport.h"

#include "formlib/ComFormLibs.h"
#include "formlib/GridDialogs.h"
#include "res/Ucomlanguages.h"
#include "rtl/Exceptions.h"
#include "rtl/ExclusiveFiles.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "xl/Shell.h"
#include "xl/WorkbookFile.h"

namespace formlib {

namespace {

bool IsDate(db::TFieldType t) {
    using enum db::TFieldType;
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}
bool IsNumber(db::TFieldType t) {
    using enum db::TFieldType;
    // Unlike the dialogs' IsNumberType, this omits ftBoolean, so booleans are written as their
    // display text.
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
           t == ftLargeint || t == ftAutoInc || t == ftFMTBcd;
}

// The styles of the report, made once per workbook.
struct TStyles {
    std::uint32_t Title, Caption, Header, Text, Number, Date;
    // Later styles copy the one before them: Caption keeps Title's bold and becomes size 10
    // italic. Number and Date add a format to the bordered Text style.
    explicit TStyles(xl::TWorkbook& book) {
        xl::TStyle s;
        s.Font.Bold = true;
        s.Font.Size = 12;
        Title = book.Styles().Add(s);
        s.Font.Size = 10;
        s.Font.Italic = true;
        Caption = book.Styles().Add(s);
        xl::TStyle h;
        h.Font.Bold = true;
        h.FillColor = 0xD9D9D9;
        h.Wrap = true;
        h.VAlign = xl::TVAlign::Center;
        const xl::TBorderEdge thin{xl::TLineStyle::Continuous, xl::TBorderWeight::Thin, xl::kAutoColor};
        h.Left = h.Top = h.Bottom = h.Right = thin;
        Header = book.Styles().Add(h);
        xl::TStyle t;
        t.Left = t.Top = t.Bottom = t.Right = thin;
        Text = book.Styles().Add(t);
        t.NumberFormat = "#,##0.##";
        Number = book.Styles().Add(t);
        t.NumberFormat = "dd.mm.yyyy hh:mm";
        Date = book.Styles().Add(t);
    }
};

class TReportWriter {
public:
    TReportWriter(xl::TWorkbook& book, xl::TSheet& sheet) : sheet_(sheet), styles_(book) {}

    void Line(const std::string& text, std::uint32_t style, int col = 1) {
        // row_ starts at 0 and is increased before each write, so the first line lands on row 1.
        // Columns are 1-based as well.
        ++row_;
        sheet_.SetText(row_, col, text);
        sheet_.SetStyle(row_, col, style);
    }
    void Header(const std::vector<db::TField*>& fields, int col) {
        ++row_;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int c = col + static_cast<int>(i);
            sheet_.SetText(row_, c, fields[i]->DisplayLabel());
            sheet_.SetStyle(row_, c, styles_.Header);
        }
    }
    void Record(const std::vector<db::TField*>& fields, int col) {
        ++row_;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            db::TField* f = fields[i];
            const int c = col + static_cast<int>(i);
            // A null value gets only the bordered style, so the grid lines stay unbroken over
            // empty cells.
            if (f->IsNull()) {
                sheet_.SetStyle(row_, c, styles_.Text);
            } else if (IsNumber(f->DataType())) {
                sheet_.SetNumber(row_, c, f->GetAsFloat());
                sheet_.SetStyle(row_, c, styles_.Number);
            } else if (IsDate(f->DataType())) {
                sheet_.SetDate(row_, c, f->GetAsDateTime().Value());
                sheet_.SetStyle(row_, c, styles_.Date);
            } else {
                sheet_.SetText(row_, c, f->DisplayText());
                sheet_.SetStyle(row_, c, styles_.Text);
            }
        }
    }
    const TStyles& Styles() const { return styles_; }
    int Row() const { return row_; }

private:
    xl::TSheet& sheet_;
    TStyles styles_;
    int row_ = 0;
};

// Keeps a data set on its record and its controls quiet while the report reads it.
class TReadGuard {
public:
    // Controls are disabled even when the data set is closed, so the destructor can always
    // re-enable them as a pair. A bookmark is taken only from an open data set.
    explicit TReadGuard(db::TDataSet* ds) : ds_(ds) {
        if (!ds_) return;
        ds_->DisableControls();
        if (ds_->Active()) mark_ = ds_->GetBookmark();
    }
    ~TReadGuard() {
        if (!ds_) return;
        // Errors while returning to the bookmark are swallowed so that EnableControls always runs,
        // including while an exception unwinds.
        try {
            if (ds_->Active() && ds_->BookmarkValid(mark_)) ds_->GotoBookmark(mark_);
        } catch (...) {
        }
        ds_->EnableControls();
    }
    TReadGuard(const TReadGuard&) = delete;
    TReadGuard& operator=(const TReadGuard&) = delete;

private:
    db::TDataSet* ds_;
    db::TBookmark mark_;
};

std::string SheetName(const std::string& title) {
    std::string name;
    for (char ch : title)
        if (std::string_view("[]:*?/\\").find(ch) == std::string_view::npos) name += ch;
    name = rtl::Trim(name);
    if (name.empty()) return "Report";
    // At most 31 characters, cut on a character boundary.
    std::size_t chars = 0, i = 0;
    for (; i < name.size(); ++i)
        if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80 && ++chars > 31) break;
    return name.substr(0, i);
}

}  // namespace

std::unique_ptr<xl::TWorkbook> BuildGridReport(db::TDataSet* master, db::TDataSet* detail,
                                               const std::string& masterHint, const std::string& detailHint,
                                               const std::string& title) {
    auto book = std::make_unique<xl::TWorkbook>();
    xl::TSheet* sheet = book->AddSheet(SheetName(title));
    TReportWriter w(*book, *sheet);
    w.Line(title, w.Styles().Title);
    if (!masterHint.empty()) w.Line(masterHint, w.Styles().Caption);
    // With no master, or a closed one, the workbook holds only the title lines.
    if (!master || !master->Active()) return book;
    const std::vector<db::TField*> fields = OfferedFields(master);
    const std::vector<db::TField*> detailFields = detail ? OfferedFields(detail) : std::vector<db::TField*>();
    TReadGuard keepMaster(master);
    rtl::IPtr<IProgress_001> progress;
    const int count = master->RecordCount();
    GetIProgressEx(progress, title, masterHint, count, 5);
    w.Header(fields, 1);
    for (master->First(); !master->Eof(); master->Next()) {
        w.Record(fields, 1);
        // The detail's rows are read as they stand while the master sits on the current record. An
        // empty or closed detail adds nothing under that record.
        if (detail && detail->Active() && !detail->IsEmpty()) {
            if (!detailHint.empty()) w.Line(detailHint, w.Styles().Caption, 2);
            w.Header(detailFields, 2);
            // The guard returns the detail to its record after each master row.
            TReadGuard keepDetail(detail);
            for (detail->First(); !detail->Eof(); detail->Next()) w.Record(detailFields, 2);
        }
        // Cancelling raises an error; the partly built workbook is freed with `book` as the
        // exception leaves.
        if (!progress->Step(title)) throw rtl::Exception("user break");
    }
    // The detail columns start at column 2, so the width is max(master fields, detail fields + 1).
    // For example, 3 master and 4 detail fields give 5 columns.
    for (std::size_t i = 0; i < std::max(fields.size(), detailFields.size() + 1); ++i)
        sheet->AutoFitColumn(static_cast<int>(i) + 1);
    sheet->PageSetup().FitToWidth = 1;
    return book;
}

void PrintGridReport(db::TDataSet* master, db::TDataSet* detail, const std::string& masterHint,
                     const std::string& detailHint, const std::string& title) {
    std::unique_ptr<xl::TWorkbook> book = BuildGridReport(master, detail, masterHint, detailHint, title);
    // A name of our own in the shared temporary folder, taken before the workbook is
    // saved over it: nothing planted there is replaced or written through.
    const std::string file = rtl::CreateWorkFile(rtl::GetTempDir() + "GridReport", ".xlsx").Name();
    try {
        xl::SaveWorkbook(*book, file);
    } catch (...) {
        // The work file is removed whether saving fails, printing fails or both succeed, and any
        // error is raised again.
        rtl::DeleteFile(file);
        throw;
    }
    try {
        xl::TSpreadsheetShell::Instance().Print(file, "", 1);
    } catch (...) {
        rtl::DeleteFile(file);
        throw;
    }
    rtl::DeleteFile(file);
}

}  // namespace formlib
