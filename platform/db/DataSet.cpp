/*
 * Implements a record set kept in a column store (store_) and shown through an ordered, filterable
 * view (order_) with a cursor over its visible rows. Fields are bound when the data set opens, in
 * DefineStore: data and internal-calc fields get a store column, and other kinds get a slot in
 * calcBuffer_. Field reads go through SourceOf, which picks the edit buffer, a peeked or
 * filter-candidate row, or the current row. Writes land in the buffers and reach the store only
 * when Post copies editBuffer_ into a row. Most operations need an open data set (CheckActive) and
 * first finish a pending edit (CheckBrowseMode), and changes reach attached data sources through
 * DataEvent unless controls are disabled.
 */
#include "db/DataSet.h"

#include "db/Collation.h"
#include "db/DataSource.h"
#include "rtl/Convert.h"
#include "rtl/Strings.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace db {

// Pairs the property names Active, Filter and Filtered with their getter and setter, so they can
// be read and written by name through the class registration.
RTL_DEFINE_CLASS(TDataSet, vcl::TComponent, rtl::Prop<TDataSet>("Active", &TDataSet::Active, &TDataSet::SetActive),
                 rtl::Prop<TDataSet>("Filter", &TDataSet::Filter, &TDataSet::SetFilter),
                 rtl::Prop<TDataSet>("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered))


// ------------------------------------------------------------------ TFieldDefs

void TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    // Names are matched without regard to case through IndexOf, so adding "id" after "ID" throws,
    // and nothing is added.
    if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate field name '" + name + "'");
    defs_.push_back(TFieldDef{name, type, size, required});
}

// Linear, case-insensitive search over the definitions in order; returns -1 when no definition has
// the name.
int TFieldDefs::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (rtl::AnsiSameText(defs_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

// ------------------------------------------------------------------ construction

TDataSet::TDataSet(vcl::TComponent* owner) : vcl::TComponent(owner) {}

TDataSet::~TDataSet() {
    // Not through Close: the events of a data set that is going away are not raised.
    state_ = TDataSetState::dsInactive;
    // Walks a copy of sources_, so the loop holds even if a source takes itself out of sources_
    // while being detached.
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->SetDataSet(nullptr);
    // Each field loses its back pointer and its free notification, so freeing a field later does
    // not call into this object as it is destroyed.
    for (TField* f : std::vector<TField*>(fields_)) {
        f->dataSet_ = nullptr;
        f->RemoveFreeNotification(this);
    }
    fields_.clear();
    // Only fields made by CreateFields are freed here. Their notifications were withdrawn above,
    // so Free does not call Notification back, and ownFields_ does not change while it is walked.
    for (TField* f : ownFields_) TObject::Free(f);
}

// On opRemove the component is dropped from both field lists, so a freed field is not read again;
// other operations only reach the base class.
void TDataSet::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    vcl::TComponent::Notification(component, operation);
    if (operation != vcl::TOperation::opRemove) return;
    if (auto it = std::find(fields_.begin(), fields_.end(), component); it != fields_.end()) fields_.erase(it);
    if (auto it = std::find(ownFields_.begin(), ownFields_.end(), component); it != ownFields_.end()) ownFields_.erase(it);
}

// Always throws. The component name, when set, is put in front: a data set named "Orders" yields
// "Orders: Field 'X' not found".
void TDataSet::Error(const std::string& message) const {
    throw EDatabaseError(Name().empty() ? message : Name() + ": " + message);
}

void TDataSet::CheckActive() const {
    if (!Active()) Error("Cannot perform this operation on a closed dataset");
}

// ------------------------------------------------------------------ fields

void TDataSet::AddField(TField* field) {
    // Fields can be added only while closed, because store columns and calc slots are handed out
    // by DefineStore when the data set opens.
    if (Active()) Error("Cannot perform this operation on an open dataset");
    fields_.push_back(field);
    // Asks to be told when the field is freed, so Notification can take it out of fields_.
    field->FreeNotification(this);
}

void TDataSet::RemoveField(TField* field) {
    if (Active()) Error("Cannot perform this operation on an open dataset");
    fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
    field->RemoveFreeNotification(this);
}

// Bounds are checked against FieldCount; for example, index 3 in a data set with three fields
// throws EListError rather than reading past the end.
TField* TDataSet::Fields(int index) const {
    if (index < 0 || index >= FieldCount()) throw rtl::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return fields_[static_cast<std::size_t>(index)];
}

// Returns the first field whose name matches without regard to case, or nullptr; FieldByName is
// the throwing form.
TField* TDataSet::FindField(std::string_view name) const {
    for (TField* f : fields_)
        if (rtl::AnsiSameText(f->FieldName(), name)) return f;
    return nullptr;
}

TField* TDataSet::FieldByName(std::string_view name) const {
    TField* f = FindField(name);
    if (!f) Error("Field '" + std::string(name) + "' not found");
    return f;
}

// Makes one field for each definition that no field of the same name already covers. The made
// fields are kept in ownFields_ and are freed by DefineStore or by the destructor.
void TDataSet::CreateFields() {
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        const TFieldDef& def = fieldDefs_.Items(i);
        if (FindField(def.Name)) continue;
        TField* f = CreateFieldOfType(def.DataType, nullptr);
        f->SetFieldName(def.Name);
        // A size of zero or less leaves the field's size as it was.
        if (def.Size > 0) f->SetSize(def.Size);
        f->SetRequired(def.Required);
        f->SetDataSet(this);
        ownFields_.push_back(f);
    }
}

// Splits on ';', trims each part and skips empty parts, so "Id; Name;" gives two fields and ""
// gives none. Every name must exist, or FieldByName throws.
std::vector<TField*> TDataSet::FieldList(std::string_view names) const {
    std::vector<TField*> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == std::string_view::npos) end = names.size();
        const std::string name = rtl::Trim(names.substr(start, end - start));
        if (!name.empty()) out.push_back(FieldByName(name));
        start = end + 1;
    }
    return out;
}

void TDataSet::DefineStore() {
    // Fields made from the definitions are made again, so they follow definitions that
    // changed since; persistent fields stay.
    if (!ownFields_.empty() && ownFields_.size() == fields_.size()) {
        // Moved into a local first, because freeing each field triggers Notification, which erases
        // from ownFields_.
        const std::vector<TField*> old = std::move(ownFields_);
        ownFields_.clear();
        for (TField* f : old) TObject::Free(f);  // each leaves fields_ as it goes
    }
    // Definitions are used only when no field exists at all.
    if (fields_.empty()) CreateFields();
    std::vector<TColumnKind> kinds;
    int calc = 0;
    hasCalcFields_ = false;
    // Data and internal-calc fields get store columns in field order; the rest get calc slots.
    // With [Id data, Total calc, Name data], Id gets column 0, Total gets slot 0 and Name gets
    // column 1.
    for (TField* f : fields_) {
        if (f->FieldKind() == TFieldKind::fkData || f->FieldKind() == TFieldKind::fkInternalCalc) {
            f->storeCol_ = static_cast<int>(kinds.size());
            f->calcSlot_ = -1;
            kinds.push_back(ColumnKindOf(f->DataType()));
        } else {
            f->storeCol_ = -1;
            f->calcSlot_ = calc++;
            hasCalcFields_ = true;
        }
    }
    store_.Define(std::move(kinds));
    // One edit cell per store column and one calc cell per slot; the field indexes above point
    // into these two vectors.
    editBuffer_.assign(static_cast<std::size_t>(store_.ColumnCount()), TCell{});
    calcBuffer_.assign(static_cast<std::size_t>(calc), TCell{});
}

// ------------------------------------------------------------------ opening

void TDataSet::InternalOpen() {
    // The store is defined only while it has no columns, so opening again keeps its columns and
    // rows.
    if (store_.ColumnCount() == 0) DefineStore();
}

// Hook with nothing to undo here; overriders release what InternalOpen acquired.
void TDataSet::InternalClose() {}

void TDataSet::SetActive(bool active) {
    if (active == Active()) return;
    if (active) {
        // BeforeOpen fires before any state changes, so a handler that throws leaves the data set
        // closed.
        Fire(BeforeOpen);
        InternalOpen();
        // Browse is set before Reorder, so code it runs (filter handlers, fetching) sees an open
        // data set. If Reorder throws, the state is put back and InternalClose runs before
        // rethrowing.
        state_ = TDataSetState::dsBrowse;
        modified_ = false;
        try {
            Reorder();
        } catch (...) {
            state_ = TDataSetState::dsInactive;
            InternalClose();
            throw;
        }
        // The cursor goes to the first visible record, or to -1 when the view is empty;
        // AfterScroll fires only when there is a record.
        SetCursor(ViewCount() > 0 ? 0 : -1);
        bof_ = true;
        eof_ = ViewCount() == 0;
        CalculateFields();
        DataEvent(TDataEvent::deUpdateState);
        Fire(AfterOpen);
        if (!IsEmpty()) Fire(AfterScroll);
    } else {
        // BeforeClose fires while everything is still open, so handlers can read the current
        // record.
        Fire(BeforeClose);
        state_ = TDataSetState::dsInactive;
        editing_ = false;
        modified_ = false;
        InternalClose();
        // Only the view is emptied here; store rows are not touched by Close.
        order_.Clear();
        SetCursor(-1);
        bof_ = eof_ = true;
        editRow_ = -1;
        // Closed (and maybe opened again) while controls are disabled: the layout may have
        // changed by the time they are enabled.
        if (disableCount_ > 0) enableEvent_ = TDataEvent::deLayoutChange;
        DataEvent(TDataEvent::deUpdateState);
        Fire(AfterClose);
    }
}

// Setting the current state again does nothing. Any change clears modified_ and tells the data
// sources.
void TDataSet::SetState(TDataSetState state) {
    if (state == state_) return;
    state_ = state;
    modified_ = false;
    DataEvent(TDataEvent::deUpdateState);
}

// ------------------------------------------------------------------ order and view

int TDataSet::CompareRows(TRecordStore::Row, TRecordStore::Row) const { return 0; }

// Rebuilds the view from scratch. It takes the live store rows in store order, stable-sorts them
// when HasOrder, marks each one visible or hidden, and then puts the cursor back on the same
// record rather than the same position.
void TDataSet::Reorder() {
    const std::optional<TRecordStore::Row> current = CurrentRow();
    // A filter sees every record, not just those read so far.
    EnsureFilterProgram();
    if (filtered_ && (filterProgram_ || OnFilterRecord)) FetchAllRows();
    std::vector<TRecordStore::Row> rows;
    rows.reserve(store_.LiveCount());
    for (TRecordStore::Row r = 0; r < store_.RowCount(); ++r)
        if (!store_.IsDeleted(r)) rows.push_back(r);
    // The sort is stable, so rows that CompareRows calls equal keep their store order.
    if (HasOrder())
        std::stable_sort(rows.begin(), rows.end(),
                         [this](TRecordStore::Row a, TRecordStore::Row b) { return CompareRows(a, b) < 0; });
    EnsureFilterProgram();
    // Only when Narrowed does each row go through PassesFilter; otherwise every row is visible and
    // no filter handler runs.
    if (Narrowed()) order_.Assign(rows, [this](TRecordStore::Row r) { return PassesFilter(r); });
    else order_.Assign(rows, [](TRecordStore::Row) { return true; });
    PlaceCursor(current);
}

// Builds the compiled filter lazily and keeps it until a setter resets filterProgram_. The parsed
// expression is reused while its text still equals filterText_.
void TDataSet::EnsureFilterProgram() {
    if (!filtered_ || rtl::Trim(filterText_).empty()) {  // a blank filter lets every record through
        filterProgram_.reset();
        return;
    }
    if (filterProgram_) return;
    // Parse throws on a text that does not parse.
    if (!filterExpr_ || filterExpr_->Text() != filterText_) filterExpr_ = TFilterExpr::Parse(filterText_);
    filterProgram_ = std::make_unique<TFilterProgram>(
        *filterExpr_, [this](std::string_view name) { return FieldByName(name); }, filterOptions_);
}

// A row must lie in the range, when one is set, before the filter is asked. With filtering on,
// both the expression and OnFilterRecord must accept it.
bool TDataSet::PassesFilter(TRecordStore::Row row) {
    if (HasRange() && !InRange(row)) return false;
    if (!filtered_) return true;
    if (filterProgram_ && !filterProgram_->Matches(store_, row)) return false;
    if (OnFilterRecord) {
        bool accept = true;
        const TDataSetState saved = state_;
        // While the handler runs, the state is dsFilter and filterRow_ holds the candidate, so
        // SourceOf reads fields from that row instead of the current one.
        state_ = TDataSetState::dsFilter;
        filterRow_ = row;
        try {
            OnFilterRecord(this, accept);
        } catch (...) {
            // The state and candidate are put back on a throw as well, so a failing handler does
            // not leave the data set in dsFilter.
            state_ = saved;
            filterRow_ = -1;
            throw;
        }
        state_ = saved;
        filterRow_ = -1;
        return accept;
    }
    return true;
}

// Unlike Reorder, keeps the existing order and only passes each row in order_ through the
// visibility test again.
void TDataSet::RebuildView() {
    const std::optional<TRecordStore::Row> current = CurrentRow();
    EnsureFilterProgram();
    // A filter sees every record, not just those read so far.
    if (filtered_ && (filterProgram_ || OnFilterRecord)) FetchAllRows();
    // Only when Narrowed does each row go through PassesFilter; otherwise every row is made
    // visible.
    if (Narrowed()) order_.Revisit([this](TRecordStore::Row r) { return PassesFilter(r); });
    else order_.Revisit([](TRecordStore::Row) { return true; });
    PlaceCursor(current);
}

// Puts the cursor on the remembered record when it is still in view, else on the first record.
// Only an empty view sets bof_ and eof_ here.
void TDataSet::PlaceCursor(std::optional<TRecordStore::Row> current) {
    int pos = current ? PositionOf(*current) : -1;
    if (pos < 0) pos = ViewCount() > 0 ? 0 : -1;
    SetCursor(pos);
    if (pos < 0) bof_ = eof_ = true;
}

// Adds rows from first to the end of the store into order_: after their equals in sorted place
// when HasOrder, else at the end. Rows the filter refuses are still inserted, marked hidden.
void TDataSet::RowsAppended(TRecordStore::Row first) {
    EnsureFilterProgram();
    const bool narrowed = Narrowed();
    const auto less = [this](TRecordStore::Row a, TRecordStore::Row b) { return CompareRows(a, b) < 0; };
    for (TRecordStore::Row r = first; r < store_.RowCount(); ++r) {
        if (store_.IsDeleted(r)) continue;
        const bool visible = !narrowed || PassesFilter(r);
        order_.Insert(HasOrder() ? order_.UpperBound(r, less) : order_.Size(), r, visible);
    }
}

// Rank among visible rows; callers treat a negative result as a row that is not in view.
int TDataSet::PositionOf(TRecordStore::Row row) const { return order_.VisibleRankOf(row); }

// While the cursor is lazy, the current record is cursorRow_ itself, so no position has to be
// worked out from the order.
std::optional<TRecordStore::Row> TDataSet::CurrentRow() const {
    if (!Active()) return std::nullopt;
    if (cursorLazy_) return cursorRow_ >= 0 ? std::optional<TRecordStore::Row>(static_cast<TRecordStore::Row>(cursorRow_)) : std::nullopt;
    if (cursor_ < 0 || cursor_ >= ViewCount()) return std::nullopt;
    return ViewRow(cursor_);
}

// Const but resolves the lazy position on first use and caches it, so later calls read cursor_
// directly.
int TDataSet::Cursor() const {
    if (cursorLazy_) {
        cursor_ = cursorRow_ >= 0 ? PositionOf(static_cast<TRecordStore::Row>(cursorRow_)) : -1;
        cursorLazy_ = false;
    }
    return cursor_;
}

// An explicit position replaces any lazily remembered row.
void TDataSet::SetCursor(int position) noexcept {
    cursorLazy_ = false;
    cursor_ = position;
}

// ------------------------------------------------------------------ navigation

int TDataSet::RecordCount() const {
    // Counts only the rows in view, without fetching more.
    CheckActive();
    return ViewCount();
}

int TDataSet::RecNo() const {
    // One-based; 0 when closed, while inserting, or when there is no current record.
    if (!Active() || state_ == TDataSetState::dsInsert || Cursor() < 0) return 0;
    return Cursor() + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    // Fetches until enough rows are in view or the source has no more. Asking for record 50 with
    // 20 read keeps calling FetchMore until the view reaches 50 or FetchMore returns false.
    while (recNo > ViewCount() && FetchMore()) {
    }
    // Out-of-range numbers and the current record are ignored without an error.
    if (recNo < 1 || recNo > ViewCount() || recNo - 1 == Cursor()) return;
    MoveTo(recNo - 1);
    bof_ = eof_ = false;
}

// Scroll events and the scroll notice happen only when the position changes, though calculated
// fields are recomputed either way. bof_ and eof_ are left to the callers.
void TDataSet::MoveTo(int position) {
    if (ViewCount() == 0) {
        bof_ = eof_ = true;
        return;
    }
    const bool moved = position != Cursor();
    if (moved) Fire(BeforeScroll);
    SetCursor(position);
    CalculateFields();
    if (moved) {
        DataEvent(TDataEvent::deDataSetScroll);
        Fire(AfterScroll);
    }
}

// First and Last always raise the scroll events and tell the data sources that everything
// changed, even when the cursor was already there, as the platform does.
void TDataSet::MoveToEnd(bool last) {
    CheckActive();
    CheckBrowseMode();
    // Last reads all rows first, so the record it lands on is the true last one; First needs no
    // fetching.
    if (last) FetchAllRows();
    if (ViewCount() == 0) {
        bof_ = eof_ = true;
        return;
    }
    Fire(BeforeScroll);
    SetCursor(last ? ViewCount() - 1 : 0);
    bof_ = !last;
    eof_ = last;
    CalculateFields();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterScroll);
}

void TDataSet::First() { MoveToEnd(false); }

void TDataSet::Last() { MoveToEnd(true); }

void TDataSet::Next() {
    if (MoveBy(1) == 0) eof_ = true;
}

void TDataSet::Prior() {
    if (MoveBy(-1) == 0) bof_ = true;
}

// Finishes any pending edit, fetches forward as needed, then clamps the target into the view and
// returns how far the cursor really moved.
int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    while (distance > 0 && Cursor() + distance > ViewCount() - 1 && FetchMore()) {
    }
    const int n = ViewCount();
    if (n == 0 || distance == 0) {
        if (n == 0) bof_ = eof_ = true;
        return 0;
    }
    // Cursor 8 in a 10-row view with nothing left to fetch and distance 5: target 9, moved 1, so
    // eof_ is set because 1 < 5. Cursor 2 with distance -5: target 0, moved -2, and bof_ is set
    // because -2 > -5.
    int target = std::clamp(Cursor() + distance, 0, n - 1);
    const int moved = target - Cursor();
    if (distance > 0) {
        bof_ = false;
        eof_ = moved < distance;
    } else {
        eof_ = false;
        bof_ = moved > distance;
    }
    if (moved != 0) MoveTo(target);
    return moved;
}

// ------------------------------------------------------------------ calculated fields

void TDataSet::CalculateFields() {
    // Calc cells are reset first, so a lookup that is skipped or a handler that sets nothing
    // leaves them null. Nothing is computed without a current record unless a record is being
    // inserted.
    if (!hasCalcFields_ || calcBuffer_.empty()) return;
    for (TCell& c : calcBuffer_) c = TCell{};
    if (!CurrentRow() && state_ != TDataSetState::dsInsert) return;
    const TDataSetState saved = state_;
    // In dsCalcFields, CheckCanModify lets the handlers write calc fields but not data fields.
    state_ = TDataSetState::dsCalcFields;
    try {
        for (TField* f : fields_) {
            // Lookups are skipped when the lookup data set is missing or closed, so those cells
            // stay null.
            if (f->FieldKind() != TFieldKind::fkLookup || !f->LookupDataSet() || !f->LookupDataSet()->Active()) continue;
            // The key values of this record, looked up in the other data set.
            std::vector<TField*> keys = FieldList(f->KeyFields);
            std::vector<rtl::Variant> values;
            for (TField* k : keys) values.push_back(k->GetAsVariant());
            // A single key field gives a plain key; several give a variant array. KeyFields "A;B"
            // looks up [a, b] against LookupKeyFields.
            const rtl::Variant key = values.size() == 1 ? values[0] : rtl::VarArrayOf(values);
            const rtl::Variant result = f->LookupDataSet()->Lookup(f->LookupKeyFields, key, f->LookupResultField);
            TCell& cell = calcBuffer_[static_cast<std::size_t>(f->calcSlot_)];
            cell.Null = result.IsClear();
            cell.Var = result;
            cell.Text = result.AsString();
            // A numeric result fills Float; Int is filled only for ordinal values and is 0 for
            // other numbers.
            if (result.IsNumeric()) cell.Float = result.AsDouble(), cell.Int = result.IsOrdinal() ? result.AsInt64() : 0;
        }
        if (OnCalcFields) OnCalcFields(this);
    } catch (...) {
        // The state is put back even when a lookup or OnCalcFields throws.
        state_ = saved;
        throw;
    }
    state_ = saved;
}

// ------------------------------------------------------------------ cells

// Where a data field's value is read: the edit buffer while a record is edited or
// inserted, the candidate row while filtering, else the current row (none when empty).
TDataSet::TSource TDataSet::SourceOf(TRecordStore::Row& row) const {
    // A peeked row takes precedence, except when it is the record under edit; then the edit buffer
    // is read, so pending changes stay visible.
    if (peekRow_ >= 0 && !(editing_ && peekRow_ == editRow_)) {
        row = static_cast<TRecordStore::Row>(peekRow_);
        return TSource::Row;
    }
    if (editing_) return TSource::Buffer;
    if (state_ == TDataSetState::dsFilter) {
        row = static_cast<TRecordStore::Row>(filterRow_);
        return TSource::Row;
    }
    const auto current = CurrentRow();
    if (!current) return TSource::None;
    row = *current;
    return TSource::Row;
}

// Returns the calc cell for a calc slot, the edit cell for a store column, or nullptr for a field
// that has neither.
const TCell* TDataSet::BufferCell(const TField& f) const {
    if (f.calcSlot_ >= 0) return &calcBuffer_[static_cast<std::size_t>(f.calcSlot_)];
    if (f.storeCol_ < 0) return nullptr;
    return &editBuffer_[static_cast<std::size_t>(f.storeCol_)];
}

bool TDataSet::CellIsNull(const TField& f) const {
    // Calc fields are read from calcBuffer_ whatever the source. A field with no column, or any
    // field of a closed data set, reads as null.
    if (f.calcSlot_ >= 0) return calcBuffer_[static_cast<std::size_t>(f.calcSlot_)].Null;
    if (f.storeCol_ < 0 || !Active()) return true;
    TRecordStore::Row row = 0;
    switch (SourceOf(row)) {
    case TSource::Buffer: return editBuffer_[static_cast<std::size_t>(f.storeCol_)].Null;
    case TSource::Row: return store_.IsNull(row, f.storeCol_);
    default: return true;
    }
}

// Calc fields and the edit buffer give the cell's value directly. Otherwise the store row is read.
// A null value reads as 0.
std::int64_t TDataSet::CellInt(const TField& f) const {
    TRecordStore::Row row = 0;
    if (f.calcSlot_ >= 0 || SourceOf(row) == TSource::Buffer) {
        const TCell* c = BufferCell(f);
        return c->Null ? 0 : c->Int;
    }
    return CellIsNull(f) ? 0 : store_.Int(row, f.storeCol_);
}

// Same routing as CellInt; a null value reads as 0.0.
double TDataSet::CellFloat(const TField& f) const {
    TRecordStore::Row row = 0;
    if (f.calcSlot_ >= 0 || SourceOf(row) == TSource::Buffer) {
        const TCell* c = BufferCell(f);
        return c->Null ? 0.0 : c->Float;
    }
    return CellIsNull(f) ? 0.0 : store_.Float(row, f.storeCol_);
}

// The view points into the edit buffer or the store, so it is only good until that cell changes. A
// null value gives an empty view.
std::string_view TDataSet::CellText(const TField& f) const {
    TRecordStore::Row row = 0;
    if (f.calcSlot_ >= 0 || SourceOf(row) == TSource::Buffer) {
        const TCell* c = BufferCell(f);
        return c->Null ? std::string_view() : std::string_view(c->Text);
    }
    return CellIsNull(f) ? std::string_view() : store_.Text(row, f.storeCol_);
}

// Same routing as CellInt; a null value gives a Null variant.
rtl::Variant TDataSet::CellVar(const TField& f) const {
    TRecordStore::Row row = 0;
    if (f.calcSlot_ >= 0 || SourceOf(row) == TSource::Buffer) {
        const TCell* c = BufferCell(f);
        return c->Null ? rtl::Variant::Null() : c->Var;
    }
    return CellIsNull(f) ? rtl::Variant::Null() : store_.Var(row, f.storeCol_);
}

// Calc fields may be written while calculating (from OnCalcFields) or while editing. Data fields
// may be written only while editing and not during calculation, so OnCalcFields setting a data
// field raises an error.
void TDataSet::CheckCanModify(const TField& f) const {
    CheckActive();
    const bool calculating = state_ == TDataSetState::dsCalcFields;
    if (f.calcSlot_ >= 0) {
        if (!calculating && !editing_) Error("Dataset not in edit or insert mode");
        return;
    }
    if (!editing_ || calculating) Error("Dataset not in edit or insert mode");
}

// After the check, the buffer cell is returned for writing in place; only Post moves it into the
// store.
TCell& TDataSet::WritableCell(TField& f) {
    CheckCanModify(f);
    return *const_cast<TCell*>(BufferCell(f));
}

// Runs after a value is written. previous holds the value before the write, when the caller passes
// one.
void TDataSet::FieldWritten(TField& f, const TCell* previous) {
    if (f.OnValidate) {
        try {
            f.OnValidate(&f);
        } catch (...) {
            if (previous) *const_cast<TCell*>(BufferCell(f)) = *previous;  // the refused value is not kept
            throw;
        }
    }
    // Writes made during calculation do not mark the record modified or raise change events, so
    // computing fields does not look like an edit.
    if (f.calcSlot_ >= 0 && state_ == TDataSetState::dsCalcFields) return;
    modified_ = true;
    if (f.OnChange) f.OnChange(&f);
    DataEvent(TDataEvent::deFieldChange, reinterpret_cast<std::intptr_t>(&f));
    // Only a data field change recomputes the calculated fields, so a calc field written from
    // OnCalcFields does not start calculation again.
    if (f.calcSlot_ < 0) CalculateFields();
}

// Reads a stored value straight from a row, with no buffer involved. An Int column of a boolean
// field becomes a bool, and a Float column of a date or time field becomes a TDateTime.
rtl::Variant TDataSet::RowValue(const TField& f, TRecordStore::Row row) const {
    if (f.storeCol_ < 0 || store_.IsNull(row, f.storeCol_)) return rtl::Variant::Null();
    switch (store_.Kind(f.storeCol_)) {
    case TColumnKind::Int:
        if (f.DataType() == TFieldType::ftBoolean) return rtl::Variant(store_.Int(row, f.storeCol_) != 0);
        return rtl::Variant(static_cast<long long>(store_.Int(row, f.storeCol_)));
    case TColumnKind::Float:
        switch (f.DataType()) {
        case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime: case TFieldType::ftTimeStamp:
            return rtl::Variant(rtl::TDateTime(store_.Float(row, f.storeCol_)));
        default: return rtl::Variant(store_.Float(row, f.storeCol_));
        }
    case TColumnKind::Text: return rtl::Variant(std::string(store_.Text(row, f.storeCol_)));
    case TColumnKind::Var: return store_.Var(row, f.storeCol_);
    }
    return {};
}

// ------------------------------------------------------------------ editing

void TDataSet::ClearEditBuffer() {
    // Only the null marks: the cells' text storage is reused by the next record.
    for (TCell& c : editBuffer_) {
        // Int, Float and Text keep their old contents behind the null mark; LoadEditBuffer and the
        // field setters write over them.
        c.Null = true;
        if (!c.Var.IsEmpty()) c.Var = rtl::Variant();
    }
}

// Copies every column of the row into the buffer; null columns only set the null mark.
void TDataSet::LoadEditBuffer(TRecordStore::Row row) {
    for (int col = 0; col < store_.ColumnCount(); ++col) {
        TCell& c = editBuffer_[static_cast<std::size_t>(col)];
        c.Null = store_.IsNull(row, col);
        if (c.Null) continue;
        switch (store_.Kind(col)) {
        case TColumnKind::Int: c.Int = store_.Int(row, col); break;
        case TColumnKind::Float: c.Float = store_.Float(row, col); break;
        case TColumnKind::Text: c.Text.assign(store_.Text(row, col)); break;
        case TColumnKind::Var: c.Var = store_.Var(row, col); break;
        }
    }
}

// Writes every column back, so columns left untouched in the buffer are written as they were
// loaded; nulls go through SetNull.
void TDataSet::StoreEditBuffer(TRecordStore::Row row) {
    for (int col = 0; col < store_.ColumnCount(); ++col) {
        const TCell& c = editBuffer_[static_cast<std::size_t>(col)];
        if (c.Null) {
            store_.SetNull(row, col);
            continue;
        }
        switch (store_.Kind(col)) {
        case TColumnKind::Int: store_.SetInt(row, col, c.Int); break;
        case TColumnKind::Float: store_.SetFloat(row, col, c.Float); break;
        case TColumnKind::Text: store_.SetText(row, col, c.Text); break;
        case TColumnKind::Var: store_.SetVar(row, col, c.Var); break;
        }
    }
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // The data sources are told before a pending edit is ended. That edit is posted if modified
    // and cancelled if not, so a Post that throws, for example on a missing required field, stops
    // the navigation that called this.
    if (!sources_.empty()) DataEvent(TDataEvent::deCheckBrowseMode);
    if (editing_) {
        if (modified_) Post();
        else Cancel();
    }
}

void TDataSet::Edit() {
    CheckActive();
    // Calling Edit while already editing or inserting does nothing; on an empty data set it
    // becomes Insert.
    if (editing_) return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    Fire(BeforeEdit);
    editRow_ = *CurrentRow();
    // The buffer is loaded before editing_ is set, so the load reads the store row rather than the
    // buffer.
    LoadEditBuffer(static_cast<TRecordStore::Row>(editRow_));
    editing_ = true;
    SetState(TDataSetState::dsEdit);
    CalculateFields();
    Fire(AfterEdit);
}

void TDataSet::Insert() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // The new record will take the current record's position, or position 0 when there is none. It
    // has no store row until Post.
    insertPos_ = Cursor() < 0 ? 0 : Cursor();
    appending_ = false;
    editRow_ = -1;
    ClearEditBuffer();
    editing_ = true;
    SetState(TDataSetState::dsInsert);
    DoOnNewRecord();
    // Cleared after OnNewRecord, so default values alone do not count as a change, and moving away
    // from an untouched new record cancels it instead of posting it.
    modified_ = false;
    CalculateFields();
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::DoOnNewRecord() {
    if (OnNewRecord) OnNewRecord(this);
}

void TDataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // Appending places the new record after the last one in view, which is why eof_ is set.
    insertPos_ = ViewCount();
    appending_ = true;
    editRow_ = -1;
    ClearEditBuffer();
    editing_ = true;
    SetState(TDataSetState::dsInsert);
    eof_ = true;
    DoOnNewRecord();
    modified_ = false;
    CalculateFields();
    Fire(AfterInsert);
    Fire(AfterScroll);
}

// Only required, writable data fields are checked; the message uses the display label rather than
// the field name.
void TDataSet::CheckRequiredFields() {
    for (TField* f : fields_)
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == TFieldKind::fkData && f->IsNull())
            throw EDatabaseError("Field '" + f->DisplayLabel() + "' must have a value");
}

void TDataSet::CheckPostRecord(std::int64_t) {}

void TDataSet::Post() {
    CheckActive();
    if (!editing_) return;
    // deUpdateRecord goes out before BeforePost and before the checks, so data sources can hand
    // over pending values first.
    DataEvent(TDataEvent::deUpdateRecord);
    Fire(BeforePost);
    CheckRequiredFields();
    CheckPostRecord(editRow_);
    const bool inserting = state_ == TDataSetState::dsInsert;
    // An insert gets a new row appended to the store; an edit writes back into the row it loaded.
    const TRecordStore::Row row = inserting ? store_.AppendRow() : static_cast<TRecordStore::Row>(editRow_);
    StoreEditBuffer(row);
    RowWritten(row);
    // Only the posted record is placed and filtered again: its sorted place, else where
    // it was inserted (an edited record keeps its place), and whether it stays in view.
    const auto less = [this](TRecordStore::Row a, TRecordStore::Row b) { return CompareRows(a, b) < 0; };
    // Visibility is decided on the stored values through the same test as the rest of the view.
    const bool visible = !Narrowed() || PassesFilter(row);
    if (inserting && HasOrder()) {
        // The record waits in the order's batch for its place; the cursor holds on to the
        // record rather than to a position until someone asks for one.
        if (!cursorLazy_) {
            const auto current = CurrentRow();
            cursorRow_ = current ? static_cast<std::int64_t>(*current) : -1;
            cursorLazy_ = true;
        }
        order_.InsertSorted(row, visible, less);
        if (visible) cursorRow_ = row;
    } else {
        int at = -1;
        if (HasOrder()) {
            order_.Erase(row);
            at = order_.UpperBound(row, less);
        } else if (inserting) {
            // New records go to the end when appending or when insertPos_ is past the view.
            // Otherwise they go in just before the record that held insertPos_, so inserting at
            // position 2 shows the new record as position 2.
            at = appending_ || insertPos_ >= ViewCount() ? order_.Size() : order_.RankOf(ViewRow(insertPos_));
        }
        const bool atEnd = at >= 0 && at == order_.Size();
        if (at >= 0) order_.Insert(at, row, visible);
        else order_.SetVisible(row, visible);
        // A record the filter now refuses leaves the view, and the cursor stays as near
        // as it can.
        const int pos = !visible ? -1 : atEnd ? ViewCount() - 1 : PositionOf(row);
        // If the edited record in position 4 of 5 is now refused, the view has 4 and the cursor
        // goes to min(max(4, 0), 3) = 3. An empty view gives -1.
        SetCursor(pos >= 0 ? pos : std::min(std::max(Cursor(), 0), ViewCount() - 1));
    }
    // Hook run after the record has its place in the order, before the edit state is cleared.
    RecordStored(row);
    editing_ = false;
    editRow_ = -1;
    appending_ = false;
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    bof_ = eof_ = false;
    // An edit can leave an empty view when the filter refuses the only record; bof_ and eof_ then
    // both hold.
    if (ViewCount() == 0) bof_ = eof_ = true;
    CalculateFields();
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterPost);
}

void TDataSet::Cancel() {
    CheckActive();
    if (!editing_) return;
    Fire(BeforeCancel);
    // The store is not touched, since buffer values reach a row only through Post.
    const bool inserting = state_ == TDataSetState::dsInsert;
    const bool appended = inserting && appending_;
    if (inserting) Fire(BeforeScroll);
    editing_ = false;
    editRow_ = -1;
    appending_ = false;
    ClearEditBuffer();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    if (inserting) {
        // Back to the record that was current, or to the last one after Append.
        SetCursor(ViewCount() == 0 ? -1 : appended ? ViewCount() - 1 : std::min(std::max(Cursor(), 0), ViewCount() - 1));
        bof_ = eof_ = ViewCount() == 0;
    }
    CalculateFields();
    DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterCancel);
    if (inserting) Fire(AfterScroll);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting a record that is being inserted cancels the insert, because it has no store row
    // yet.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty()) Error("Cannot perform this operation on an empty dataset");
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    // A record being edited is deleted as it was stored: its edit is dropped, not
    // cancelled (no Cancel events).
    const bool wasEditing = editing_;
    if (wasEditing) {
        editing_ = false;
        editRow_ = -1;
        ClearEditBuffer();
        state_ = TDataSetState::dsBrowse;
        modified_ = false;
    }
    const TRecordStore::Row row = *CurrentRow();
    const int at = Cursor();  // the next record takes the deleted one's position
    // The hook runs while the row still exists in the store and the order.
    RecordDeleting(row);
    store_.DeleteRow(row);
    order_.Erase(row);
    // Deleting the last of 5 records, at position 4, leaves 4, so the cursor moves to position 3.
    SetCursor(std::min(at, ViewCount() - 1));
    bof_ = Cursor() <= 0;
    eof_ = ViewCount() == 0;
    CalculateFields();
    if (wasEditing) DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// Values go to fields by position. Non-data fields use up their position but are skipped, and
// extra values are ignored: with fields [Id, Total calc, Name] and values {1, x, "a"}, x is not
// written. On any failure the new record is cancelled and the error rethrown.
void TDataSet::AppendRecord(const std::vector<rtl::Variant>& values) {
    Append();
    try {
        for (std::size_t i = 0; i < values.size() && i < fields_.size(); ++i)
            if (fields_[i]->FieldKind() == TFieldKind::fkData) fields_[i]->SetAsVariant(values[i]);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

// ------------------------------------------------------------------ bookmarks

TBookmark TDataSet::GetBookmark() const {
    // While editing, the bookmark names the row under edit. While inserting, there is no row, so
    // an empty bookmark is returned.
    const auto row = CurrentRow();
    if (row && !editing_) return TBookmark{*row, RecNo()};
    return editRow_ >= 0 ? TBookmark{editRow_, RecNo()} : TBookmark{};
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
    // A bookmark is valid only for a store row that exists, is not deleted, and is visible in the
    // current view.
    return Active() && b.Row >= 0 && b.Row < static_cast<std::int64_t>(store_.RowCount()) &&
           !store_.IsDeleted(static_cast<TRecordStore::Row>(b.Row)) &&
           PositionOf(static_cast<TRecordStore::Row>(b.Row)) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark& b) {
    CheckActive();
    CheckBrowseMode();
    if (!BookmarkValid(b)) Error("Record not found");
    // Goes through MoveTo, so scroll events fire only when the record is not already current.
    MoveTo(PositionOf(static_cast<TRecordStore::Row>(b.Row)));
    bof_ = eof_ = false;
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // An invalid bookmark sorts before a valid one, and two invalid ones are equal; valid ones
    // compare by view position.
    if (!a.Valid() || !b.Valid()) return a.Valid() ? 1 : (b.Valid() ? -1 : 0);
    const int pa = PositionOf(static_cast<TRecordStore::Row>(a.Row)), pb = PositionOf(static_cast<TRecordStore::Row>(b.Row));
    return pa < pb ? -1 : (pa > pb ? 1 : 0);
}

// ------------------------------------------------------------------ searching

bool TDataSet::RowMatches(const std::vector<TField*>& fields, const std::vector<rtl::Variant>& values,
                          TRecordStore::Row row, TLocateOptions options) const {
    // Every field must match its value. Null matches only a clear value, and a clear value matches
    // only null.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const TField& f = *fields[i];
        const rtl::Variant& want = values[i];
        const bool isNull = f.storeCol_ < 0 || store_.IsNull(row, f.storeCol_);
        if (want.IsClear() || isNull) {
            if (want.IsClear() != isNull) return false;
            continue;
        }
        switch (store_.Kind(f.storeCol_)) {
        case TColumnKind::Text: {
            const std::string w = want.AsString();
            const std::string_view have = store_.Text(row, f.storeCol_);
            const bool ci = (options & loCaseInsensitive) != 0;
            // With loPartialKey, "smi" matches "Smithson" when loCaseInsensitive is also set;
            // without it, the whole text must match.
            if (options & loPartialKey) {
                if (!StartsWithText(have, w, ci)) return false;
            } else if (!SameTexts(have, w, ci)) {
                return false;
            }
            break;
        }
        case TColumnKind::Int: {
            // Int columns compare as double, and a string is parsed first. For a boolean field
            // only truth counts: a stored 1 matches a wanted 5.
            const double w = want.IsString() ? rtl::StrToFloat(want.AsString()) : want.AsDouble();
            if (static_cast<double>(store_.Int(row, f.storeCol_)) != w && !(f.DataType() == TFieldType::ftBoolean &&
                                                                          (store_.Int(row, f.storeCol_) != 0) == (w != 0)))
                return false;
            break;
        }
        case TColumnKind::Float: {
            double w;
            if (want.IsString()) {
                const bool dateField = f.DataType() == TFieldType::ftDate || f.DataType() == TFieldType::ftDateTime ||
                                       f.DataType() == TFieldType::ftTime || f.DataType() == TFieldType::ftTimeStamp;
                // A string key for a date or time field is parsed as a date-time, then compared
                // exactly with the stored value.
                w = dateField ? rtl::StrToDateTime(want.AsString()).Value() : rtl::StrToFloat(want.AsString());
            } else {
                w = want.AsDouble();
            }
            if (store_.Float(row, f.storeCol_) != w) return false;
            break;
        }
        case TColumnKind::Var:
            // Var columns use a variant comparison, which takes the case option.
            if (rtl::VarCompareValue(store_.Var(row, f.storeCol_), want, (options & loCaseInsensitive) != 0) !=
                rtl::TVariantRelationship::vrEqual)
                return false;
            break;
        }
    }
    return true;
}

namespace {
// An array value gives its items and a scalar gives one value. The count must equal the number of
// key fields, so keys "A;B" with a single value throws (1 against 2).
std::vector<rtl::Variant> KeyValues(const rtl::Variant& v, std::size_t count) {
    std::vector<rtl::Variant> out;
    if (v.IsArray()) out = v.Items();
    else out.push_back(v);
    if (out.size() != count)
        throw EDatabaseError("The number of key values (" + std::to_string(out.size()) +
                             ") does not match the number of key fields (" + std::to_string(count) + ")");
    return out;
}
}  // namespace

// Only fields with a store column can be keys. All rows are fetched first, and the first match in
// view order becomes the current record.
bool TDataSet::Locate(std::string_view keyFields, const rtl::Variant& keyValues, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    const std::vector<TField*> fields = FieldList(keyFields);
    for (TField* f : fields)
        if (f->storeCol_ < 0) Error("Field '" + f->FieldName() + "' cannot be used as a search key");
    const std::vector<rtl::Variant> values = KeyValues(keyValues, fields.size());
    FetchAllRows();
    for (int pos = 0; pos < ViewCount(); ++pos)
        if (RowMatches(fields, values, ViewRow(pos), options)) {
            MoveTo(pos);
            bof_ = eof_ = false;
            return true;
        }
    return false;
}

// Searches the view like Locate but leaves the cursor and any pending edit alone, and always
// matches exactly and case-sensitively. One result field gives a plain value, several give an
// array, and no match gives Null.
rtl::Variant TDataSet::Lookup(std::string_view keyFields, const rtl::Variant& keyValues, std::string_view resultFields) {
    CheckActive();
    const std::vector<TField*> fields = FieldList(keyFields);
    const std::vector<rtl::Variant> values = KeyValues(keyValues, fields.size());
    const std::vector<TField*> results = FieldList(resultFields);
    FetchAllRows();
    for (int pos = 0; pos < ViewCount(); ++pos) {
        const TRecordStore::Row row = ViewRow(pos);
        if (!RowMatches(fields, values, row, 0)) continue;
        if (results.size() == 1) return RowValue(*results[0], row);
        std::vector<rtl::Variant> out;
        for (TField* r : results) out.push_back(RowValue(*r, row));
        return rtl::VarArrayOf(std::move(out));
    }
    return rtl::Variant::Null();
}

// ------------------------------------------------------------------ peeking

bool TDataSet::PeekRecord(int recNo) {
    // Reads the record at recNo without moving the cursor. Any earlier peek is ended first, and
    // false is returned when recNo cannot be reached.
    EndPeek();
    while (Active() && recNo > ViewCount() && FetchMore()) {
    }
    if (!Active() || recNo < 1 || recNo > ViewCount()) return false;
    const TRecordStore::Row row = ViewRow(recNo - 1);
    // The record being inserted has no row yet; the current record is read as it is.
    if (static_cast<int>(recNo - 1) == Cursor() && !(editing_ && state_ == TDataSetState::dsInsert)) return true;
    peekRow_ = row;
    if (hasCalcFields_) {
        // The current calc values are saved, and the calculated fields are worked out for the
        // peeked row; EndPeek swaps the saved values back.
        peekSavedCalc_ = calcBuffer_;
        CalculateFields();
    }
    return true;
}

void TDataSet::EndPeek() {
    // Does nothing when no peek is active, so calling it twice is harmless.
    if (peekRow_ < 0) return;
    peekRow_ = -1;
    if (hasCalcFields_) calcBuffer_.swap(peekSavedCalc_);
}

// ------------------------------------------------------------------ controls, refresh, filter

void TDataSet::EnableControls() {
    if (disableCount_ == 0) return;
    // Only the call that brings the count to zero notifies. It sends a state event if the state
    // changed, then the queued enableEvent_ when the data set was open both then and now.
    if (--disableCount_ == 0) {
        if (disableState_ != state_) DataEvent(TDataEvent::deUpdateState);
        if (disableState_ != TDataSetState::dsInactive && state_ != TDataSetState::dsInactive) DataEvent(enableEvent_);
    }
}

// A refresh rebuilds the whole view, including sort order, from the store.
void TDataSet::InternalRefresh() { Reorder(); }

void TDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    Fire(BeforeRefresh);
    InternalRefresh();
    CalculateFields();
    DataEvent(TDataEvent::deDataSetChange);
    Fire(AfterRefresh);
}

void TDataSet::SetFilter(const std::string& text) {
    // Setting the same text again does nothing.
    if (text == filterText_) return;
    // Parsed now, so a bad text is refused where it is set and nothing changes; a text
    // naming an unknown field is refused when it is bound, and the filter in force stays.
    std::shared_ptr<const TFilterExpr> expr = rtl::Trim(text).empty() ? nullptr : TFilterExpr::Parse(text);
    const bool apply = Active() && filtered_;
    // A pending edit is finished before the filter changes, and only when the filter applies now.
    if (apply) CheckBrowseMode();
    std::string oldText = std::exchange(filterText_, text);
    std::shared_ptr<const TFilterExpr> oldExpr = std::exchange(filterExpr_, std::move(expr));
    filterProgram_.reset();
    if (apply) {
        try {
            // If binding or a filter handler throws, the old text and expression come back, the
            // view is rebuilt with them, and the error is rethrown.
            RebuildView();
        } catch (...) {
            filterText_ = std::move(oldText);
            filterExpr_ = std::move(oldExpr);
            filterProgram_.reset();
            RebuildView();
            throw;
        }
        // After a new filter applies, the cursor goes to the first record, with the scroll events
        // that First raises.
        First();
    }
}

void TDataSet::SetFiltered(bool filtered) {
    if (filtered == filtered_) return;
    // The flag is set before checking browse mode and rebuilding; on failure it is flipped back
    // and the view rebuilt.
    filtered_ = filtered;
    filterProgram_.reset();
    if (Active()) {
        CheckBrowseMode();
        try {
            RebuildView();
        } catch (...) {
            filtered_ = !filtered;
            filterProgram_.reset();
            RebuildView();
            throw;
        }
        First();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
    if (options == filterOptions_) return;
    // The compiled program depends on the options, so it is dropped and rebuilt on next use. The
    // view is rebuilt only when a filter is in force.
    filterOptions_ = options;
    filterProgram_.reset();
    if (Active() && filtered_) {
        CheckBrowseMode();
        RebuildView();
        First();
    }
}

// ------------------------------------------------------------------ data sources

void TDataSet::AddDataSource(TDataSource* source) {
    // Adding a source that is already attached does nothing.
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void TDataSet::RemoveDataSource(TDataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
    if (disableCount_ > 0) return;  // EnableControls tells what it must
    // Walks a copy, so a source may attach or detach sources while handling the event.
    for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->DataEvent(event, info);
}

}  // namespace db
