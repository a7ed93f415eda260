/*
 * Wraps the platform's data grid in the IDBGrid interface and keeps a per-window list of these
 * wrappers. Once built, a TDBGridIntObj sits in front of the grid's window procedure, so child
 * controls are hidden while the grid scrolls and shown again afterwards. It claims the grid's cell
 * drawing and click events only when the caller sets a handler and the grid has none yet. The data
 * source and data set are read live from the grid, and copies taken at construction or by
 * SetDataSet serve as the fallback. TDBIntList frees its wrappers from the last added to the
 * first, and each wrapper's destructor unhooks whatever it still owns on the grid.
 */
#include "ComUnits/uTDBGridInterface_IMPL.h"

#include "ComUnits/uComFormLibInt.h"
#include "ComUnits/uComFunctions.h"
#include "rtl/Exceptions.h"
#include "vcl/UserInterface.h"

#include <algorithm>

namespace {
constexpr const char* kTDBGridInterfaceIMPLUnit = "COMUNITS/uTDBGridInterface_IMPL";

TGridInterfaced* CreateBase(vcl::TWinControl* grid) { return new TGridInterfaced(grid); }
TGridInterfaced* CreateDBGridObj(vcl::TWinControl* grid) { return new TDBGridIntObj(rtl::As<db::TDBGrid>(grid)); }
}  // namespace

RTL_DEFINE_CLASS(TGridInterfaced, rtl::TObject)
RTL_DEFINE_CLASS(TDBGridIntObj, TGridInterfaced)

TGridInterfacedClass TGridInterfaced::ClassRef() { return {&StaticClass(), &CreateBase}; }
TGridInterfacedClass TDBGridIntObj::ClassRef() { return {&StaticClass(), &CreateDBGridObj}; }

TDBGridIntObj::TDBGridIntObj(db::TDBGrid* grid) : TGridInterfaced(grid) {
    AddRef();
    dataSource_ = grid->DataSource();
    dataSet_ = dataSource_ ? dataSource_->DataSet() : nullptr;
    beforeScroll_ = rtl::TMethod<void()>(this, &TDBGridIntObj::HideChildren);
    afterScroll_ = rtl::TMethod<void()>(this, &TDBGridIntObj::ShowChildren);
    oldWndMethod_ = grid->WindowProc;
    grid->WindowProc = vcl::TWndMethod(this, &TDBGridIntObj::NewWindowProc);
}

TDBGridIntObj::~TDBGridIntObj() {
    // Each hook is removed only if it is still this object's own method, so a handler that was set
    // after it is left in place.
    if (grid_->WindowProc == vcl::TWndMethod(this, &TDBGridIntObj::NewWindowProc)) grid_->WindowProc = oldWndMethod_;
    db::TDBGrid* g = DBGrid();
    if (g->OnDrawColumnCell == db::TDrawColumnCellEvent(this, &TDBGridIntObj::DrawColumnCell))
        g->OnDrawColumnCell = nullptr;
    if (g->OnCellClick == db::TDBGridClickEvent(this, &TDBGridIntObj::CellClick)) g->OnCellClick = nullptr;
}

void TDBGridIntObj::LastReleased() noexcept {
    try {
        vcl::ShowMessage(grid_->Name() + "_Release: RefCount=" + "0");
    } catch (...) {
    }
    rtl::TObject::Free(this);
}

void TDBGridIntObj::NewWindowProc(vcl::TMessage& message) {
    rtl::Assert(static_cast<bool>(oldWndMethod_), "DBGridIntObj.NewWindowProc: FOldWndMethod = nil!!!", kTDBGridInterfaceIMPLUnit, 0);
    // Only horizontal and vertical scroll messages are wrapped. The low word of WParam is the
    // scroll code, and SB_ENDSCROLL, like any other message, goes straight to the old procedure.
    const bool scroll = message.Msg == vcl::WM_HSCROLL || message.Msg == vcl::WM_VSCROLL;
    if (!scroll || (message.WParam & 0xFFFF) == vcl::SB_ENDSCROLL) {
        oldWndMethod_(message);
        return;
    }
    // Children are hidden before the grid scrolls and shown after it. This also happens when the
    // old procedure raises, so a failed scroll does not leave them hidden.
    if (beforeScroll_) beforeScroll_();
    try {
        oldWndMethod_(message);
    } catch (...) {
        if (afterScroll_) afterScroll_();
        throw;
    }
    if (afterScroll_) afterScroll_();
}

void TDBGridIntObj::HideChildren() {
    for (int i = 0; i < grid_->ControlCount(); ++i) {
        vcl::TControl* c = grid_->Controls(i);
        if (c->Visible()) hidden_.push_back(c);
    }
    for (vcl::TControl* c : hidden_) c->Hide();
}

void TDBGridIntObj::ShowChildren() {
    std::vector<vcl::TControl*> list;
    // The list is taken out of hidden_ first, so hidden_ is empty before any Show runs. A control
    // that the grid no longer contains is skipped rather than shown.
    list.swap(hidden_);
    for (vcl::TControl* c : list)
        if (grid_->ContainsControl(c)) c->Show();
}

db::TColumn* TDBGridIntObj::Column(int index) const {
    db::TDBGridColumns* cols = DBGrid()->Columns();
    if (index < 0 || index >= cols->Count())
        throw rtl::EListError("TDBGridIntObj: column index out of range: " + std::to_string(index));
    return cols->Items(index);
}

int TDBGridIntObj::GetColumnCount() { return DBGrid()->Columns()->Count(); }
std::string TDBGridIntObj::GetColumnTitle(int index) { return Column(index)->TitleCaption(); }
int TDBGridIntObj::GetColumnWidth(int index) { return Column(index)->Width(); }
bool TDBGridIntObj::GetColumnVisible(int index) { return Column(index)->Visible(); }

db::TField* TDBGridIntObj::GetColumnField(int index) {
    db::TDataSet* ds = GetDataSet();
    if (!ds) return nullptr;
    db::TColumn* col = Column(index);
    // For an active data set, the column's bound field wins. Otherwise, or when the column has no
    // field, the field is looked up by the column's field name, which may give null.
    if (ds->Active()) {
        if (db::TField* f = col->Field()) return f;
    }
    return ds->FindField(col->FieldName());
}

std::uint16_t TDBGridIntObj::GetOptions() { return DBGrid()->Options(); }
void TDBGridIntObj::SetOptions(std::uint16_t options) { DBGrid()->SetOptions(options); }

void TDBGridIntObj::SetOnDrawCell(TDBGridDrawCellEvent handler) {
    onDrawCell_ = std::move(handler);
    db::TDBGrid* g = DBGrid();
    // The grid's event is taken only when it has no handler yet. If the grid already has one, that
    // handler stays and onDrawCell_ is only stored.
    if (!g->OnDrawColumnCell) g->OnDrawColumnCell = db::TDrawColumnCellEvent(this, &TDBGridIntObj::DrawColumnCell);
}

void TDBGridIntObj::DrawColumnCell(rtl::TObject*, const vcl::TRect& rect, int dataCol, db::TColumn* column,
                                   unsigned state) {
    db::TDBGrid* g = DBGrid();
    bool drawn = false;
    // The handler returns whether it drew the cell. When it did not, or no handler is set, the
    // grid's default drawing runs, so a handler can draw some cells and leave the rest.
    if (onDrawCell_) drawn = onDrawCell_(g, g->Canvas(), state, rect, column ? column->Field() : nullptr);
    if (!drawn) g->DefaultDrawColumnCell(rect, dataCol, column, state);
}

void TDBGridIntObj::SetOnCellClick(TDBGridCellClickEvent handler) {
    onCellClick_ = std::move(handler);
    db::TDBGrid* g = DBGrid();
    if (!g->OnCellClick) g->OnCellClick = db::TDBGridClickEvent(this, &TDBGridIntObj::CellClick);
}

void TDBGridIntObj::CellClick(db::TColumn* column) {
    if (onCellClick_) onCellClick_(grid_, column ? column->Field() : nullptr);
}

db::TDataSet* TDBGridIntObj::GetDataSet() {
    db::TDataSource* src = DBGrid()->DataSource();
    // The grid's current source and its data set come first. The dataSet_ copy answers only when
    // the grid has no source or the source has no data set.
    if (src && src->DataSet()) return src->DataSet();
    return dataSet_;
}

db::TDataSource* TDBGridIntObj::GetDataSource() {
    if (db::TDataSource* src = DBGrid()->DataSource()) return src;
    return dataSource_;
}

void TDBGridIntObj::SetDataSource(db::TDataSource* source) {
    // The change handler runs before the grid is switched, and only for a different source. The
    // new source's data set then goes through SetDataSet, which may fire its own change handler.
    if (onDataSourceChange_ && source != DBGrid()->DataSource()) onDataSourceChange_(this, source);
    DBGrid()->SetDataSource(source);
    SetDataSet(source ? source->DataSet() : nullptr);
}

void TDBGridIntObj::SetDataSet(db::TDataSet* dataSet) {
    if (onDataSetChange_ && dataSet != dataSet_) onDataSetChange_(this, dataSet);
    dataSet_ = dataSet;
    // The cached data set is replaced even when the grid has no source, so GetDataSet still
    // returns it in that case.
    if (db::TDataSource* src = DBGrid()->DataSource()) src->SetDataSet(dataSet);
}

bool TDBGridIntObj::CheckFieldVisible() {
    db::TDataSet* ds = GetDataSet();
    if (!ds) return false;
    db::TField* f = ds->FindField(checkFieldName_);
    return f && f->Visible();
}

bool TDBGridIntObj::GetChecked() {
    db::TDataSet* ds = GetDataSet();
    if (!ds) return false;
    db::TField* f = ds->FindField(checkFieldName_);
    return f && GetCheckFldValue(f);
}

void TDBGridIntObj::SetChecked(bool checked) {
    db::TDataSet* ds = GetDataSet();
    if (!ds) return;
    // started is true only when this call opens the edit. Example: a data set already in dsInsert
    // keeps its insert after the value is set, and posting is left to the caller.
    const bool started = ds->State() != db::TDataSetState::dsEdit && ds->State() != db::TDataSetState::dsInsert;
    if (started) ds->Edit();
    try {
        SetCheckFldValue(ds->FieldByName(checkFieldName_), checked);
        if (started && (ds->State() == db::TDataSetState::dsEdit || ds->State() == db::TDataSetState::dsInsert))
            ds->Post();
    } catch (...) {
        // On failure, only an edit this call opened is cancelled, and only while the data set is
        // active and not back in browse state. The exception is then raised again.
        if (started && ds->State() != db::TDataSetState::dsBrowse && ds->Active()) ds->Cancel();
        throw;
    }
}

void TDBGridIntObj::CheckAll() { RunSelectGrid(this, kSelectAll, "RCHECK", true); }
void TDBGridIntObj::UncheckAll() { RunSelectGrid(this, kUnselectAll, "RCHECK", true); }
void TDBGridIntObj::InvertChecks() { RunSelectGrid(this, kInvertSelection, "RCHECK", true); }
// The By variants pass the dataSet_ copy, not the grid's live data set, to RunMySelect.
void TDBGridIntObj::CheckAllBy(TDataSetWorkEvent run, TDataSetWorkEvent after) {
    RunMySelect(dataSet_, kSelectAll, run, after, "RCHECK", true);
}
void TDBGridIntObj::UncheckAllBy(TDataSetWorkEvent run, TDataSetWorkEvent after) {
    RunMySelect(dataSet_, kUnselectAll, run, after, "RCHECK", true);
}
void TDBGridIntObj::InvertChecksBy(TDataSetWorkEvent run, TDataSetWorkEvent after) {
    RunMySelect(dataSet_, kInvertSelection, run, after, "RCHECK", true);
}

void TDBGridIntObj::StretchLastColumn(int minWidth) { StretchColumn(GetColumnCount() - 1, minWidth); }

void TDBGridIntObj::StretchColumn(int index, int minWidth) {
    db::TDBGrid* g = DBGrid();
    db::TDBGridColumns* cols = g->Columns();
    if (index < 0 || cols->Count() < index + 1) return;
    int others = 0;
    for (int i = 0; i < cols->Count(); ++i)
        if (i != index) others += cols->Items(i)->Width();
    if (g->Options() & db::dgIndicator) others += db::IndicatorWidth;
    // The column gets the client width left after the other columns, the indicator when shown, and
    // one pixel per column plus one. Example: client width 500, three columns, others 100 and 150,
    // no indicator gives 500 - 250 - 3 - 1 = 246, applied only if at least minWidth and 20.
    const int width = g->ClientWidth() - others - cols->Count() - 1;
    if (width >= minWidth && width >= 20) cols->Items(index)->SetWidth(width);
}

TDBIntList::~TDBIntList() { Clear(); }

void TDBIntList::Add(TGridInterfaced* item) {
    if (item) items_.push_back(item);
}

IDBGrid* TDBIntList::GetItem(int index) const {
    IDBGrid* grid = Objects(index)->AsDBGrid();
    if (!grid)
        throw rtl::Exception("TDBIntList.GetItem(" + std::to_string(index) + "): IDBGrid interface is not obtained");
    return grid;
}

IDBGrid* TDBIntList::FindByControl(const vcl::TControl* control) const {
    if (!control) return nullptr;
    for (TGridInterfaced* item : items_)
        if (item->Grid() == control) return item->AsDBGrid();
    return nullptr;
}

void TDBIntList::Clear() {
    std::vector<TGridInterfaced*> items;
    // The vector is emptied before anything is freed, and items are freed from the last added to
    // the first.
    items.swap(items_);
    for (auto it = items.rbegin(); it != items.rend(); ++it) rtl::TObject::Free(*it);
}
