/*
 * Implements the report component and its two collections: the dictionary of named values and the
 * bands with their template ranges. Show drives a build. It loads the template workbook and hooks
 * the template sheet's OnShift to the band collection, so rows or columns inserted or deleted
 * during OnBeforeBuild move every band and every left-behind row span. It then derives bands from
 * markers when the report defined none and hands the layout to TBandBuilder. Each band keeps two
 * ranges: the one as last set and the one shifted by the current build; Restore, run on each
 * template load, goes back to the former. After the build every sheet but the result is deleted,
 * and the result takes the template sheet's name before it is saved.
 */
#include "xl/EXLReport.h"

#include "xl/EXLBandBuilder.h"
#include "xl/Shell.h"
#include "xl/TemplateNotation.h"
#include "xl/WorkbookFile.h"

#include "db/DataSet.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace xl {

RTL_DEFINE_CLASS(TEXLReportField, vcl::TCollectionItem)
RTL_DEFINE_CLASS(TEXLReportDictionary, vcl::TCollection)
RTL_DEFINE_CLASS(TEXLReportBand, vcl::TCollectionItem)
RTL_DEFINE_CLASS(TEXLReportGroupHeaderBand, TEXLReportBand)
RTL_DEFINE_CLASS(TEXLReportBands, vcl::TCollection)
RTL_DEFINE_CLASS(TEXLReport, vcl::TComponent)

// ---- dictionary

TEXLReportDictionary::TEXLReportDictionary()
    : vcl::TCollection(TEXLReportField::StaticClass(), [] { return new TEXLReportField; }) {}

TEXLReportField* TEXLReportDictionary::Items(int index) const { return static_cast<TEXLReportField*>(vcl::TCollection::Items(index)); }

// A linear scan with an exact, case-sensitive string compare; with duplicate names the earliest
// item wins.
TEXLReportField* TEXLReportDictionary::FindField(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name == name) return Items(i);
    return nullptr;
}

TEXLReportField* TEXLReportDictionary::FieldByName(const std::string& name) const {
    if (TEXLReportField* f = FindField(name)) return f;
    throw rtl::EListError("Field \"" + name + "\" not found");
}

TEXLReportField* TEXLReportDictionary::AddField(const std::string& name) {
    auto* f = static_cast<TEXLReportField*>(Add());
    f->Name = name;
    return f;
}

// ---- bands

void TEXLReportBand::SetBandType(std::uint8_t type) {
    // Only the five enumerators pass; a value such as 3 raises and leaves the current type
    // unchanged.
    if (type != xlrbtFirst && type != xlrbtGroupHeader && type != xlrbtMasterData && type != xlrbtGroupFooter && type != xlrbtSummary)
        throw rtl::ERangeError("Band type " + std::to_string(type) + " is not one of 0, 1, 2, 6, 7");
    type_ = type;
}

// The rows of a band being taken away are recorded by the collection as left rows; during the
// collection's own destruction BandLeaving ignores them.
TEXLReportBand::~TEXLReportBand() {
    // The collection is still whole here; by the base's destructor this band is not.
    if (auto* bands = dynamic_cast<TEXLReportBands*>(Collection())) bands->BandLeaving(*this);
}

bool TEXLReportBand::Repeats() const noexcept {
    return type_ == xlrbtGroupHeader || type_ == xlrbtMasterData || type_ == xlrbtGroupFooter;
}

void TEXLReportBand::SetRange(const std::string& range) {
    // Parse runs first, so a text it rejects leaves bounds, given range and text all unchanged.
    bounds_ = TRange::Parse(range);
    given_ = bounds_;
    range_ = range;
}

// A rowless band still moves when rows are inserted or deleted: with Row1 = 10 and 3 rows deleted
// at 5 (Count = -3), 10 >= 8 gives Row1 = 7; with Row1 = 6, inside the deleted rows, it becomes
// min(6, 5) = 5. Row2 is then Row1 - 1, so the band stays empty.
void TEXLReportBand::Shift(const TShift& shift) {
    const TRange before = bounds_;
    if (!shift.Rows) {
        // Never vanishing: the band keeps its rows when all its columns go.
        if (!ShiftSpan(bounds_.Col1, bounds_.Col2, shift)) bounds_.Col1 = bounds_.Col2 = shift.At;
    } else if (!HasRows()) {
        // Only the place where its rows were moves.
        int& at = bounds_.Row1;
        if (shift.Count > 0 && at >= shift.At) at += shift.Count;
        if (shift.Count < 0) at = at >= shift.At - shift.Count ? at + shift.Count : std::min(at, shift.At);
        bounds_.Row2 = at - 1;
    } else if (!ShiftSpan(bounds_.Row1, bounds_.Row2, shift)) {
        // The band's rows were all deleted: it becomes empty at the place of the deletion, keeping
        // its order among the bands.
        bounds_.Row1 = shift.At;
        bounds_.Row2 = shift.At - 1;
    }
    // The text is rebuilt only on a real change, so an unmoved band keeps the range text exactly
    // as it was given.
    if (!(bounds_ == before)) range_ = HasRows() ? bounds_.Text() : std::string();
}

TEXLReportBands::TEXLReportBands()
    : vcl::TCollection(TEXLReportBand::StaticClass(), [] { return new TEXLReportBand; }) {}

TEXLReportBands::~TEXLReportBands() {
    // Set before Clear so that BandLeaving records nothing for bands removed by the collection's
    // own destruction.
    closing_ = true;
    Clear();  // while this object is whole: the bands tell it that they leave
}

void TEXLReportBands::BandLeaving(const TEXLReportBand& band) {
    // A band without rows leaves nothing behind. Both the current and the as-set rows are kept, so
    // that Restore can return the left rows to where they were left.
    if (closing_ || !band.HasRows()) return;
    left_.push_back({band.bounds_.Row1, band.bounds_.Row2, band.Repeats()});
    leftGiven_.push_back({band.given_.Row1, band.given_.Row2, band.Repeats()});
}

void TEXLReportBands::Shift(const TShift& shift) {
    for (int i = 0; i < Count(); ++i) Items(i)->Shift(shift);
    // Column changes do not touch left rows. A left span that a deletion removes entirely is
    // dropped.
    if (!shift.Rows) return;
    std::vector<TLeftRows> kept;
    for (TLeftRows rows : left_)
        if (ShiftSpan(rows.First, rows.Last, shift)) kept.push_back(rows);
    left_ = std::move(kept);
}

void TEXLReportBands::Restore() {
    for (int i = 0; i < Count(); ++i) {
        TEXLReportBand* b = Items(i);
        if (b->bounds_ == b->given_) continue;
        b->bounds_ = b->given_;
        b->range_ = b->given_.Text();
    }
    // Left rows go back to the template as it was when they were left, matching the bands' given
    // ranges.
    left_ = leftGiven_;
}

TEXLReportBand* TEXLReportBands::Items(int index) const { return static_cast<TEXLReportBand*>(vcl::TCollection::Items(index)); }

TEXLReportBand* TEXLReportBands::AddBand(std::uint8_t type, const std::string& range) {
    // The unique_ptr frees the band if SetBandType or SetRange raises; ownership passes to the
    // collection only at SetCollection.
    std::unique_ptr<TEXLReportBand> band(type == xlrbtGroupHeader ? new TEXLReportGroupHeaderBand : new TEXLReportBand);
    band->SetBandType(type);
    band->SetRange(range);
    const char* stem = type == xlrbtFirst ? "FirstBand" : type == xlrbtGroupHeader ? "GroupHeader" : type == xlrbtMasterData ? "MasterData"
                                                                                   : type == xlrbtGroupFooter ? "GroupFooter" : "Summary";
    // The number is one more than the bands of the same type already present: with two MasterData
    // bands the next is "MasterData3".
    int n = 1;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->BandType() == type) ++n;
    band->Name = stem + std::to_string(n);
    band->SetCollection(this);
    return band.release();
}

TEXLReportGroupHeaderBand* TEXLReportBands::AddGroup(const std::string& field, const std::string& headerRange, const std::string& footerRange) {
    auto* header = static_cast<TEXLReportGroupHeaderBand*>(AddBand(xlrbtGroupHeader, headerRange));
    header->GroupField = field;
    // The footer is linked by name only; an empty footerRange adds no footer and leaves FooterBand
    // empty.
    if (!footerRange.empty()) header->FooterBand = AddBand(xlrbtGroupFooter, footerRange)->Name;
    return header;
}

// ---- the component

TEXLReport::TEXLReport(vcl::TComponent* owner)
    : vcl::TComponent(owner), dictionary_(std::make_unique<TEXLReportDictionary>()), bands_(std::make_unique<TEXLReportBands>()) {}

TEXLReport::~TEXLReport() = default;

void TEXLReport::LoadTemplate() {
    if (Template.empty()) throw rtl::EConvertError(Name() + ": no template workbook is set");
    // The old workbook and the sheet pointers into it are dropped first, so a failed load leaves
    // no pointer into a freed workbook.
    book_.reset();
    templateSheet_ = resultSheet_ = nullptr;
    book_ = LoadWorkbook(Template);
    templateSheet_ = book_->FindSheet(TemplSheet);
    if (!templateSheet_) throw rtl::EConvertError("\"" + Template + "\" has no sheet \"" + TemplSheet + "\"");
    placed_.clear();
    // Ranges return to their set values before OnShift is hooked, so every build shifts from the
    // same starting point.
    bands_->Restore();
    templateSheet_->OnShift = rtl::TMethod<void(const TShift&)>(this, &TEXLReport::TemplateShifted);
}

void TEXLReport::TemplateShifted(const TShift& shift) { bands_->Shift(shift); }

// placed_ is indexed by template row, so index 0 and anything past its end answer 0.
int TEXLReport::ResultRowOf(int templateRow) const noexcept {
    return templateRow >= 1 && templateRow < static_cast<int>(placed_.size())
               ? placed_[static_cast<std::size_t>(templateRow)]
               : 0;
}

// Band markers stand in for bands the module did not define: each marker starts a band
// at its row; a footer closes the innermost open group header above it.
void TEXLReport::BandsFromMarkers() {
    TSheet& t = *templateSheet_;
    std::vector<TEXLReportGroupHeaderBand*> open;
    // Taken once, before any marker adds a band: with bands defined beforehand every marker is
    // skipped, but each marker cell is still parsed, so a malformed marker raises either way.
    bool any = bands_->Count() > 0;
    for (int r = 1; r <= t.RowCapacity(); ++r) {
        for (const TCell& c : t.RowAt(r)->Cells) {
            if (c.Kind != TCellKind::Text) continue;
            const std::string& text = book_->Strings().Get(c.Index);
            // A cheap case-insensitive filter; only cells that contain "[band" are fully parsed.
            if (rtl::LowerCase(text).find("[band") == std::string::npos) continue;
            TTemplateText parsed;
            try {
                parsed = ParseTemplateText(text);
            } catch (const rtl::EConvertError& e) {
                throw rtl::EConvertError("\"" + Template + "\", sheet \"" + t.Name() + "\", cell " + CellName(r, c.Col) + " \"" + text + "\": " + e.Message());
            }
            for (const TTemplatePart& p : parsed.Parts) {
                if (p.Kind != TTemplatePart::TKind::BandMarker || any) continue;
                int lastCol = std::max(1, t.LastColumn());
                // Marker rows across all used columns: a marker at row 5 spanning 2 rows, with 20
                // used columns, gives "A5:T6".
                std::string range = CellName(r, 1) + ":" + CellName(r + p.Rows - 1, lastCol);
                if (p.Text == "first") bands_->AddBand(xlrbtFirst, range);
                else if (p.Text == "data") bands_->AddBand(xlrbtMasterData, range);
                else if (p.Text == "summary") bands_->AddBand(xlrbtSummary, range);
                else if (p.Text == "group") {
                    // Pushed so that a later footer can close it; a group header never closed by a
                    // footer stays without one.
                    auto* h = bands_->AddGroup(p.Argument, range, "");
                    open.push_back(h);
                } else if (p.Text == "footer") {
                    if (open.empty())
                        throw rtl::EConvertError("\"" + Template + "\", sheet \"" + t.Name() + "\", cell " + CellName(r, c.Col) + " \"" + text +
                                                 "\": a footer without a group header above it");
                    open.back()->FooterBand = bands_->AddBand(xlrbtGroupFooter, range)->Name;
                    open.pop_back();
                }
            }
        }
    }
}

void TEXLReport::Show(const std::string& fileName) {
    // The process id and a counter shared by all reports make temporary names distinct across
    // processes and calls.
    static std::atomic<unsigned> counter{0};
    std::string target = fileName;
    if (target.empty())
        target = rtl::GetTempDir() + "report-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".xlsx";
    FormatOfFile(target);  // an unknown extension fails before any work
    LoadTemplate();
    // Markers first, so that OnBeforeBuild finds those bands too and they follow its changes.
    BandsFromMarkers();
    if (OnBeforeBuild) OnBeforeBuild(this);
    std::string name = templateSheet_->Name();
    // The result is added under a placeholder name and renamed only after the template sheet is
    // deleted.
    resultSheet_ = book_->AddSheet("~result");
    int lastRow = TBandBuilder(*this).Build();
    if (OnAfterBuild) OnAfterBuild(this, resultSheet_, lastRow, resultSheet_->LastColumn());
    // The file holds the result alone, under the template sheet's name.
    for (int i = book_->SheetCount() - 1; i >= 0; --i)
        if (book_->Sheets(i) != resultSheet_) book_->DeleteSheet(i);
    // The template sheet no longer exists; leaving the pointer set would expose a freed sheet.
    templateSheet_ = nullptr;
    resultSheet_->SetName(name);
    SaveWorkbook(*book_, target);
    lastFile_ = target;
    TSpreadsheetShell& shell = TSpreadsheetShell::Instance();
    // A temporary file is always opened, since it has no other use; a named file is opened only
    // with xlroOpenAfterSave.
    if (fileName.empty() || (Options & xlroOpenAfterSave)) shell.Show(target);
    if (Print) shell.Print(target, PrinterName, Copies);
}

}  // namespace xl
