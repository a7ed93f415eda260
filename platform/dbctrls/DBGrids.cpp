/*
 * Implements the grid's columns, its private data link and the grid. Data-link callbacks funnel
 * into LinkActive (activation, layout) or DataChanged (data, scroll, record), and column setters
 * call DataChanged too. LinkActive rebuilds automatic columns, clamps the selected column and
 * resets the top row; DataChanged counts an invalidation, announces a Data change and moves top_
 * so the current record stays visible. Paint and DrawCell read records through PeekRecord and end
 * every peek with EndPeek, also when a handler throws. Keys, wheel, scroll messages and clicks
 * move the data set with MoveBy, First, Last or SetRecNo.
 */
#include "dbctrls/DBGrids.h"

#include "rtl/Utf8.h"
#include "vcl/UserInterface.h"

#include <algorithm>

namespace db {

RTL_DEFINE_CLASS(TColumn, vcl::TCollectionItem)
RTL_DEFINE_CLASS(TDBGridColumns, vcl::TCollection)
RTL_DEFINE_CLASS(TDBGrid, vcl::TCustomControl)

// ------------------------------------------------------------------ columns

TDBGrid* TColumn::Grid() const {
    // A column outside any collection, or in another kind of collection, has no grid.
    auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
    return columns ? columns->Grid() : nullptr;
}

TField* TColumn::Field() const {
    TDBGrid* grid = Grid();
    TDataSet* ds = grid ? grid->DataSet() : nullptr;
    // The field is looked up by name on each call, so a column whose name is not in the data set
    // simply has no field.
    return ds && !fieldName_.empty() ? ds->FindField(fieldName_) : nullptr;
}

void TColumn::SetFieldName(const std::string& v) {
    fieldName_ = v;
    if (TDBGrid* g = Grid()) g->DataChanged();
}

std::string TColumn::TitleCaption() const {
    if (!titleCaption_.empty()) return titleCaption_;
    if (TField* f = Field()) return f->DisplayLabel();
    return fieldName_;
}

void TColumn::SetTitleCaption(const std::string& v) { titleCaption_ = v; }

int TColumn::Width() const {
    // A negative width_ means not set; SetWidth never stores a negative, so only the initial -1
    // leads to measuring.
    if (width_ >= 0) return width_;
    // The platform sizes a column to the field's display width in digits of the grid
    // font, or to its title when that is wider.
    vcl::TCanvas measure;
    const TField* f = Field();
    // Example: with no field, 10 characters; if "0" is 7 pixels wide the data width is 10*7+4 =
    // 74, and a title 90 pixels wide gives 94 instead.
    const int chars = f ? f->DisplayWidth() : 10;
    const int data = chars * measure.TextWidth("0") + 4;
    const int title = measure.TextWidth(TitleCaption()) + 4;
    return std::max(data, title);
}

void TColumn::SetWidth(int v) {
    // Negative widths become 0, which fixes the column at zero width rather than returning it to
    // the measured width.
    width_ = std::max(0, v);
    if (TDBGrid* g = Grid()) g->DataChanged();
}

void TColumn::SetVisible(bool v) {
    visible_ = v;
    if (TDBGrid* g = Grid()) g->DataChanged();
}

TDBGridColumns::TDBGridColumns(TDBGrid* grid)
    : vcl::TCollection(TColumn::StaticClass(), [] { return new TColumn; }), grid_(grid) {}

TColumn* TDBGridColumns::Add() {
    // Only while the columns are automatic does a hand-made column first clear them; the state
    // then stays csCustomized until RebuildColumns resets it.
    if (!rebuilding_ && state_ == TDBGridColumnsState::csDefault) {
        // The first column made by hand replaces the automatic ones.
        rebuilding_ = true;
        Clear();
        rebuilding_ = false;
        state_ = TDBGridColumnsState::csCustomized;
    }
    return static_cast<TColumn*>(vcl::TCollection::Add());
}

void TDBGridColumns::RebuildColumns() {
    // Columns are added through the base Add, not the customising Add, and BeginUpdate/EndUpdate
    // group the change notifications.
    rebuilding_ = true;
    BeginUpdate();
    Clear();
    if (TDataSet* ds = grid_->DataSet(); ds && ds->Active())
        for (int i = 0; i < ds->FieldCount(); ++i) {
            TField* f = ds->Fields(i);
            // Fields marked invisible get no column.
            if (!f->Visible()) continue;
            static_cast<TColumn*>(vcl::TCollection::Add())->SetFieldName(f->FieldName());
        }
    EndUpdate();
    // Rebuilding always returns the columns to automatic, even when they were customised before.
    state_ = TDBGridColumnsState::csDefault;
    rebuilding_ = false;
}

void TDBGridColumns::Update(vcl::TCollectionItem*) {
    // grid_ may be nullptr, since the constructor accepts any pointer.
    if (grid_) grid_->DataChanged();
}

// ------------------------------------------------------------------ the grid's data link

class TDBGrid::TGridDataLink : public TDataLink {
public:
    explicit TGridDataLink(TDBGrid& grid) : grid_(grid) {}

protected:
    // Activation and layout changes may need new automatic columns, so they go to LinkActive;
    // data, scroll and record changes only refresh.
    void ActiveChanged() override { grid_.LinkActive(); }
    void DataSetChanged() override { grid_.DataChanged(); }
    void DataSetScrolled(int) override { grid_.DataChanged(); }
    void RecordChanged(TField*) override { grid_.DataChanged(); }
    void LayoutChanged() override { grid_.LinkActive(); }

private:
    TDBGrid& grid_;
};

// ------------------------------------------------------------------ the grid

TDBGrid::TDBGrid(vcl::TComponent* owner)
    : vcl::TCustomControl(owner), link_(std::make_unique<TGridDataLink>(*this)),
      columns_(std::make_unique<TDBGridColumns>(this)) {
    SetTabStop(true);
    SetColor(vcl::clWindow);
    SetBounds(0, 0, 320, 120);
}

TDBGrid::~TDBGrid() {
    // Detaching comes before columns_.reset(), since the link's callbacks reach LinkActive, which
    // uses columns_.
    link_->SetDataSource(nullptr);
    columns_.reset();
}

TDataSource* TDBGrid::DataSource() const noexcept { return link_ ? link_->DataSource() : nullptr; }
TDataSet* TDBGrid::DataSet() const noexcept { return link_ ? link_->DataSet() : nullptr; }

void TDBGrid::SetDataSource(TDataSource* source) {
    if (source == link_->DataSource()) return;
    if (link_->DataSource()) link_->DataSource()->RemoveFreeNotification(this);
    link_->SetDataSource(source);
    if (source) source->FreeNotification(this);
    // Called directly so the columns and the top row follow the new source, also when it is
    // nullptr or inactive.
    LinkActive();
}

void TDBGrid::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TCustomControl::Notification(component, operation);
    // Only the removal of the linked source detaches the grid; removals of other components only
    // reach the base class.
    if (operation == vcl::TOperation::opRemove && link_ && component == link_->DataSource()) {
        link_->SetDataSource(nullptr);
        LinkActive();
    }
}

void TDBGrid::LinkActive() {
    // Customised columns are kept as they are; only automatic ones follow the data set's fields.
    if (columns_->State() == TDBGridColumnsState::csDefault) columns_->RebuildColumns();
    // Example: with 3 columns and selectedIndex_ 5 it becomes 2; with no columns it becomes 0.
    if (selectedIndex_ >= columns_->Count()) selectedIndex_ = std::max(0, columns_->Count() - 1);
    top_ = 1;
    DataChanged();
}

void TDBGrid::DataChanged() {
    // Counted on every call, even with no active data set, so Invalidations reports every redraw
    // that was asked for.
    ++invalidations_;
    vcl::ControlChanged(*this, vcl::TControlChange::Data);
    // The current record stays in sight.
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    const int rec = ds->RecNo();
    // At least one row is assumed so that a grid too small for any row still follows the current
    // record.
    const int rows = std::max(1, VisibleRowCount());
    // A record number of 0 or less leaves top_ to the clamp below. Example: 5 rows, top_ 1,
    // current record 8: 8 >= 1+5, so top_ becomes 8-5+1 = 4 and record 8 is the last row shown.
    if (rec > 0) {
        if (rec < top_) top_ = rec;
        else if (rec >= top_ + rows) top_ = rec - rows + 1;
    }
    // Keeps the last page full: 20 records and 5 rows allow tops 1 to 16; fewer records than rows
    // keep top_ at 1.
    top_ = std::max(1, std::min(top_, std::max(1, ds->RecordCount() - rows + 1)));
}

void TDBGrid::SetOptions(TDBGridOptions v) {
    options_ = v;
    vcl::ControlChanged(*this, vcl::TControlChange::Look);
    DataChanged();
}

void TDBGrid::SetSelectedIndex(int index) {
    // With no columns nothing is selected and neither column event fires.
    if (columns_->Count() == 0) return;
    index = std::clamp(index, 0, columns_->Count() - 1);
    if (index == selectedIndex_) return;
    // OnColExit runs while the old column is still selected and OnColEnter after the new one is
    // set.
    if (OnColExit) OnColExit(this);
    selectedIndex_ = index;
    vcl::ControlChanged(*this, vcl::TControlChange::ItemIndex);
    if (OnColEnter) OnColEnter(this);
    DataChanged();
}

TField* TDBGrid::SelectedField() const {
    // selectedIndex_ is never negative, as every change clamps it, so only the upper bound is
    // checked.
    return selectedIndex_ < columns_->Count() ? columns_->Items(selectedIndex_)->Field() : nullptr;
}

void TDBGrid::SetSelectedField(TField* field) {
    for (int i = 0; i < columns_->Count(); ++i)
        if (columns_->Items(i)->Field() == field) {
            SetSelectedIndex(i);
            return;
        }
}

int TDBGrid::VisibleRowCount() const {
    // The title row and each data row take rowHeight_ plus a one-pixel line. Example: height 120
    // and row height 17 give (120-18)/18 = 5 rows.
    const int titles = (options_ & dgTitles) ? rowHeight_ + 1 : 0;
    return std::max(0, (Height() - titles) / (rowHeight_ + 1));
}

int TDBGrid::TopRecNo() const { return top_; }

void TDBGrid::DefaultDrawColumnCell(const vcl::TRect& rect, int, TColumn* column, unsigned) {
    // The canvas as the grid set it up for the cell, or as a window's handler changed it
    // before asking for the default look (the colours of its rows).
    canvas_.FillRect(rect);
    TField* f = column->Field();
    canvas_.TextRect(rect, rect.Left + 2, rect.Top + 2, f ? f->DisplayText() : std::string());
}

void TDBGrid::Paint() {
    canvas_.Clear();
    TDataSet* ds = DataSet();
    const int indicator = (options_ & dgIndicator) ? IndicatorWidth : 0;
    int y = 0;
    if (options_ & dgTitles) {
        int x = indicator;
        for (int c = 0; c < columns_->Count(); ++c) {
            TColumn* col = columns_->Items(c);
            if (!col->Visible()) continue;
            // Invisible columns take no space; each column is followed by a one-pixel gap.
            const vcl::TRect r{x, y, x + col->Width(), y + rowHeight_};
            canvas_.Brush.Color = vcl::clBtnFace;
            canvas_.FillRect(r);
            canvas_.TextRect(r, r.Left + 2, r.Top + 2, col->TitleCaption());
            x = r.Right + 1;
        }
        y += rowHeight_ + 1;
    }
    // Without an active data set only the titles are drawn.
    if (!ds || !ds->Active()) return;
    const int current = ds->RecNo();
    const int rows = VisibleRowCount();
    for (int i = 0; i < rows; ++i) {
        const int recNo = top_ + i;
        // The loop stops at the first record PeekRecord cannot reach; EndPeek after the loop ends
        // the peek either way.
        if (!ds->PeekRecord(recNo)) break;
        const vcl::TRect rowRect{0, y, ClientWidth(), y + rowHeight_};
        if (indicator) {
            canvas_.Brush.Color = vcl::clBtnFace;
            canvas_.FillRect({0, y, indicator, y + rowHeight_});
            if (recNo == current) canvas_.Draw(0, y, 0);  // the current-record arrow
        }
        int x = indicator;
        for (int c = 0; c < columns_->Count(); ++c) {
            TColumn* col = columns_->Items(c);
            if (!col->Visible()) continue;
            const vcl::TRect r{x, rowRect.Top, x + col->Width(), rowRect.Bottom};
            try {
                // c also counts hidden columns, so it stays an index into Columns, as DrawDataCell
                // and the handler expect.
                DrawDataCell(r, c, CellState(recNo, current, c));
            } catch (...) {
                // The peek is ended before the exception leaves, as on the normal path after the
                // loop.
                ds->EndPeek();
                throw;
            }
            x = r.Right + 1;
        }
        y += rowHeight_ + 1;
    }
    ds->EndPeek();
}

unsigned TDBGrid::CellState(int recNo, int current, int column) {
    unsigned state = 0;
    // With dgRowSelect every cell of the current record is selected, otherwise only the selected
    // column's cell.
    if (recNo == current && ((options_ & dgRowSelect) || column == selectedIndex_)) state |= gdSelected;
    // Focus is added only to cells that are already selected.
    if (state && Focused()) state |= gdFocused;
    return state;
}

void TDBGrid::DrawDataCell(const vcl::TRect& rect, int column, unsigned state) {
    TColumn* col = columns_->Items(column);
    // Each cell starts from the column's colour, the focused current cell from the
    // selection's; a handler may change the brush before it draws.
    canvas_.Brush.Color = (state & gdSelected) && (state & gdFocused) ? vcl::clHighlight : col->Color();
    // The font is reset for each cell, so a handler's font change does not carry over to the next
    // cell.
    canvas_.Font()->Assign(*Font());
    // With DefaultDrawing both draw and the handler draws last, on top; without it a handler draws
    // alone, and the default look stands in only when there is none.
    if (DefaultDrawing || !OnDrawColumnCell) DefaultDrawColumnCell(rect, column, col, state);
    if (OnDrawColumnCell) OnDrawColumnCell(this, rect, column, col, state);
}

bool TDBGrid::DrawCell(int recNo, int column, const vcl::TRect& rect) {
    canvas_.Clear();
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || column < 0 || column >= columns_->Count()) return false;
    const int current = ds->RecNo();
    // EndPeek is called even when PeekRecord fails.
    if (!ds->PeekRecord(recNo)) {
        ds->EndPeek();
        return false;
    }
    try {
        DrawDataCell(rect, column, CellState(recNo, current, column));
    } catch (...) {
        ds->EndPeek();
        throw;
    }
    ds->EndPeek();
    return true;
}

void TDBGrid::Scroll(int distance) {
    TDataSet* ds = DataSet();
    // A zero distance makes no MoveBy call.
    if (ds && ds->Active() && distance != 0) ds->MoveBy(distance);
}

void TDBGrid::UserClickCell(int row, int column) {
    // A row above the first is no record (0), but the click still focuses the grid.
    UserClickRecord(row < 0 ? 0 : top_ + row, column);
}

void TDBGrid::UserClickRecord(int recNo, int column) {
    // A hidden or disabled grid ignores the click entirely and does not take focus.
    if (!Showing() || !Enabled()) return;
    if (CanFocus()) SetFocus();
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    // Record numbers outside 1 to RecordCount, including the 0 from a click above the first row,
    // stop after focusing.
    if (recNo < 1 || recNo > ds->RecordCount()) return;
    // Example: current record 7, click on record 4: MoveBy(-3).
    Scroll(recNo - ds->RecNo());
    SetSelectedIndex(column);
    // SetSelectedIndex clamps, so an out-of-range column still selects the nearest column but
    // raises no OnCellClick.
    if (OnCellClick && column >= 0 && column < columns_->Count()) OnCellClick(columns_->Items(column));
}

void TDBGrid::UserDblClickCell(int row, int column) {
    if (!Showing() || !Enabled()) return;
    // UserClickCell does the click's focusing, moving and selecting before DblClick.
    UserClickCell(row, column);
    DblClick();
}

void TDBGrid::UserClickTitle(int column) {
    if (!Showing() || !Enabled() || !(options_ & dgTitles)) return;
    if (column >= 0 && column < columns_->Count() && OnTitleClick) OnTitleClick(columns_->Items(column));
}

void TDBGrid::KeyDown(unsigned short& key, vcl::TShiftState shift) {
    vcl::TCustomControl::KeyDown(key, shift);  // OnKeyDown first: it may take the key
    if (key == 0) return;
    TDataSet* ds = DataSet();
    const bool ctrl = (shift & vcl::ssCtrl) != 0;
    switch (key) {
    case vcl::VK_DOWN: Scroll(1); break;
    case vcl::VK_UP: Scroll(-1); break;
    // Page keys move by one visible page, at least one record.
    case vcl::VK_NEXT: Scroll(std::max(1, VisibleRowCount())); break;
    case vcl::VK_PRIOR: Scroll(-std::max(1, VisibleRowCount())); break;
    case vcl::VK_HOME:
        // Ctrl+Home and Ctrl+End move to the first or last record; plain Home and End select the
        // first or last column.
        if (ctrl && ds && ds->Active()) ds->First();
        else SetSelectedIndex(0);
        break;
    case vcl::VK_END:
        if (ctrl && ds && ds->Active()) ds->Last();
        else SetSelectedIndex(columns_->Count() - 1);
        break;
    case vcl::VK_LEFT: SetSelectedIndex(selectedIndex_ - 1); break;
    case vcl::VK_RIGHT: SetSelectedIndex(selectedIndex_ + 1); break;
    // Keys not handled keep their value for the caller; handled ones are set to 0 below.
    default: return;
    }
    key = 0;
}

bool TDBGrid::DoMouseWheel(vcl::TShiftState shift, int wheelDelta, vcl::TPoint pos) {
    if (vcl::TCustomControl::DoMouseWheel(shift, wheelDelta, pos)) return true;
    // One record per notch, as the platform's grid moves.
    Scroll(wheelDelta < 0 ? 1 : -1);
    return true;
}

void TDBGrid::WndProc(vcl::TMessage& m) {
    if (m.Msg == vcl::WM_VSCROLL) {
        TDataSet* ds = DataSet();
        // The low word of WParam carries the scroll code, the high word the thumb position.
        switch (m.WParam & 0xFFFF) {
        case vcl::SB_LINEUP: Scroll(-1); break;
        case vcl::SB_LINEDOWN: Scroll(1); break;
        case vcl::SB_PAGEUP: Scroll(-std::max(1, VisibleRowCount())); break;
        case vcl::SB_PAGEDOWN: Scroll(std::max(1, VisibleRowCount())); break;
        case vcl::SB_THUMBPOSITION:
        case vcl::SB_THUMBTRACK:
            // Thumb positions start at 0 and record numbers at 1: position 0 is record 1.
            if (ds && ds->Active()) ds->SetRecNo(static_cast<int>((m.WParam >> 16) & 0xFFFF) + 1);
            break;
        case vcl::SB_TOP:
            if (ds && ds->Active()) ds->First();
            break;
        case vcl::SB_BOTTOM:
            if (ds && ds->Active()) ds->Last();
            break;
        default: break;  // SB_ENDSCROLL: the scroll is over, nothing moves
        }
        // Every WM_VSCROLL is answered here with 0 and never reaches the base WndProc.
        m.Result = 0;
        return;
    }
    vcl::TCustomControl::WndProc(m);
}

}  // namespace db
