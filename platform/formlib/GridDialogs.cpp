/*
 * Runs the grid dialogs behind the library's sort, find and filter exports. Each entry point
 * builds its modal dialog over the data set, shows it, reads the operator's choice back through
 * the dialog's getters and then changes the data set. The combo items are built from OfferedFields
 * in the same order as each dialog's fields_, so an item index is also an index into fields_.
 * Sorting works only on an ora::TOraQuery. Filtering uses the query's server-side filter text when
 * the data set is an ora::TOraQuery, and the data set's own Filter otherwise.
 */
#include "formlib/GridDialogs.h"

#include "ora/OraQuery.h"
#include "res/Ucomresources.h"
#include "rtl/Convert.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FloatToText.h"
#include "rtl/Format.h"
#include "rtl/Strings.h"
#include "vcl/StdCtrls.h"
#include "vcl/UserInterface.h"

namespace formlib {

RTL_DEFINE_CLASS(TLibDialog, vcl::TRowDialog)
RTL_DEFINE_CLASS(TSortDialog, TLibDialog)
RTL_DEFINE_CLASS(TFindDialog, TLibDialog)
RTL_DEFINE_CLASS(TFilterDialog, TLibDialog)

namespace {

bool IsTextType(db::TFieldType t) {
    using enum db::TFieldType;
    // Text fields are the only ones searched and compared as raw strings; every other type is
    // parsed from the typed value first.
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftWideMemo || t == ftFmtMemo;
}
bool IsDateType(db::TFieldType t) {
    using enum db::TFieldType;
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}
bool IsNumberType(db::TFieldType t) {
    using enum db::TFieldType;
    // Boolean counts as a number here, so a find or filter on it parses the typed text as a float
    // (for example "1" becomes 1.0).
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftFloat || t == ftCurrency || t == ftBCD ||
           t == ftLargeint || t == ftAutoInc || t == ftFMTBcd || t == ftBoolean;
}

std::vector<std::string> Labels(const std::vector<db::TField*>& fields) {
    std::vector<std::string> out;
    // Returns the display labels in the same order as `fields`, so combo item i names fields[i].
    for (db::TField* f : fields) out.push_back(f->DisplayLabel());
    return out;
}

// The operations of the filter dialog, with the server's and the data set's syntax.
struct TFilterOp {
    const char* Russian;
    const char* English;
    const char* Sql;
};
// The order is part of the contract: the operation combo's item index selects the entry here, and
// MakeCondition falls back to entry 0 ("=") when nothing is selected. The "LIKE" entry is treated
// specially by both condition builders.
constexpr TFilterOp kOps[] = {{"равно", "equal to", "="},
                              {"не равно", "not equal to", "<>"},
                              {"больше", "greater than", ">"},
                              {"меньше", "less than", "<"},
                              {"не меньше", "not less than", ">="},
                              {"не больше", "not greater than", "<="},
                              {"содержит", "contains", "LIKE"}};

ora::TOraQuery* OraQueryOf(db::TDataSet* dataSet) {
    // Returns null for a null data set or any data set that is not an ora::TOraQuery, so callers
    // use this one check for both cases.
    return dataSet && dataSet->InheritsFrom(ora::TOraQuery::StaticClass()) ? static_cast<ora::TOraQuery*>(dataSet)
                                                                              : nullptr;
}

// Re-opens the data set (when it was open) keeping the current record where it can.
void Reopen(db::TDataSet* dataSet, bool wasActive) {
    if (wasActive) dataSet->Open();
}

}  // namespace

// Returns an empty list for a null data set. It keeps only visible fkData fields whose label is
// not blank after trimming, so calculated and lookup fields never appear in a dialog.
std::vector<db::TField*> OfferedFields(db::TDataSet* dataSet) {
    std::vector<db::TField*> out;
    if (!dataSet) return out;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        db::TField* f = dataSet->Fields(i);
        if (f->Visible() && f->FieldKind() == db::TFieldKind::fkData && !rtl::Trim(f->DisplayLabel()).empty())
            out.push_back(f);
    }
    return out;
}

// ---- sort

TSortDialog::TSortDialog(vcl::TComponent* owner, db::TDataSet* dataSet, const std::string& caption)
    : TLibDialog(owner), dataSet_(dataSet), caption_(caption) {}

void TSortDialog::Construct() {
    TLibDialog::Construct();
    SetName("SortDialog");
    SetCaption(TranslateAplText(rstr_to_Sort) + (caption_.empty() ? "" : ": " + caption_));
    fields_ = OfferedFields(dataSet_);
    const std::vector<std::string> labels = Labels(fields_);
    field1_ = AddCombo("cbField1", CaseMessageTxt("Сортировать по", "Sort by"), labels);
    desc1_ = AddCheck("chDesc1", CaseMessageTxt("По убыванию", "Descending"));
    // Item 0 of the second combo is "(none)", so every other item sits one place after its field
    // in fields_; OrderText subtracts one to undo this.
    std::vector<std::string> second{CaseMessageTxt("(нет)", "(none)")};
    second.insert(second.end(), labels.begin(), labels.end());
    field2_ = AddCombo("cbField2", CaseMessageTxt("Затем по", "Then by"), second);
    desc2_ = AddCheck("chDesc2", CaseMessageTxt("По убыванию", "Descending"));
    // With no offered fields the first combo stays at -1, and OrderText then returns an empty
    // order.
    if (!fields_.empty()) field1_->SetItemIndex(0);
    field2_->SetItemIndex(0);
    AddButton("btnOk", "OK", vcl::mrOk);
    AddButton("btnCancel", CaseMessageTxt("Отмена", "Cancel"), vcl::mrCancel);
}

std::string TSortDialog::OrderText() const {
    std::string out;
    const int i1 = field1_->ItemIndex();
    // Example: fields_ = [NAME, ID], first combo 0 with Descending ticked, second combo 2 gives
    // "NAME DESC, ID". A second key equal to the first (i2 - 1 == i1) is dropped, so a field never
    // appears twice.
    if (i1 < 0) return out;
    out = fields_[static_cast<std::size_t>(i1)]->FieldName() + (desc1_->Checked() ? " DESC" : "");
    const int i2 = field2_->ItemIndex();
    if (i2 > 0 && i2 - 1 != i1)
        out += ", " + fields_[static_cast<std::size_t>(i2 - 1)]->FieldName() + (desc2_->Checked() ? " DESC" : "");
    return out;
}

void SortDataSet(db::TDataSet* dataSet, const std::string& caption) {
    ora::TOraQuery* query = OraQueryOf(dataSet);
    // Sorting needs the query's ORDER BY, so any other kind of data set is refused before the
    // dialog opens.
    if (!query) throw rtl::Exception(TranslateAplText(rstr_msg_ImpossibleDatasForSorting));
    std::unique_ptr<TSortDialog, rtl::TObjectFree> dlg(vcl::Create<TSortDialog>(nullptr, dataSet, caption));
    if (dlg->ShowModal() != vcl::mrOk) return;
    const std::string order = dlg->OrderText();
    // An empty order (no first field chosen) leaves the query untouched and does not close it.
    if (order.empty()) return;
    const bool wasActive = query->Active();
    // A window that keeps its sort order in the FIELD macro (after "ORDER BY" in ORDER)
    // gets the new order there, so it is remembered with the window.
    ora::TMacro* orderMacro = query->FindMacro("ORDER");
    ora::TMacro* fieldMacro = query->FindMacro("FIELD");
    // The query is closed before its macros or order text change, and Reopen opens it again only
    // if it was active before.
    query->Close();
    // The macro path is taken only when both macros exist and the ORDER macro's trimmed value
    // starts with "ORDER" (case-insensitive). Otherwise the order goes through SetOrderBy.
    if (orderMacro && fieldMacro && rtl::SameText(rtl::Trim(orderMacro->Value()).substr(0, 5), "ORDER")) {
        orderMacro->SetActive(true);
        fieldMacro->SetActive(true);
        fieldMacro->SetValue(order);
        query->UnPrepare();
    } else {
        query->SetOrderBy(order);
    }
    Reopen(query, wasActive);
}

// ---- find

TFindDialog::TFindDialog(vcl::TComponent* owner, db::TDataSet* dataSet, const std::string& caption, int fieldIndex)
    : TLibDialog(owner), dataSet_(dataSet), caption_(caption), fieldIndex_(fieldIndex) {}

void TFindDialog::Construct() {
    TLibDialog::Construct();
    SetName("FindDialog");
    SetCaption(TranslateAplText(rstrSearch) + (caption_.empty() ? "" : ": " + caption_));
    fields_ = OfferedFields(dataSet_);
    field_ = AddCombo("cbField", CaseMessageTxt("Поле", "Field"), Labels(fields_));
    text_ = AddEdit("edText", CaseMessageTxt("Искать", "Find"));
    partial_ = AddCheck("chPartial", CaseMessageTxt("По началу значения", "Match the beginning"));
    partial_->SetChecked(true);
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i]->Index() == fieldIndex_) field_->SetItemIndex(static_cast<int>(i));
    // When the remembered field is not offered (hidden or unlabelled), the first offered field is
    // preselected instead.
    if (field_->ItemIndex() < 0 && !fields_.empty()) field_->SetItemIndex(0);
    AddButton("btnOk", "OK", vcl::mrOk);
    AddButton("btnCancel", CaseMessageTxt("Отмена", "Cancel"), vcl::mrCancel);
}

db::TField* TFindDialog::Field() const {
    const int i = field_->ItemIndex();
    // Returns null when no item is selected; FindInDataSet reports this to the operator and does
    // not raise.
    return i < 0 ? nullptr : fields_[static_cast<std::size_t>(i)];
}
std::string TFindDialog::Text() const { return text_->Text(); }
bool TFindDialog::Partial() const { return partial_->Checked(); }

void FindInDataSet(db::TDataSet* dataSet, const std::string& caption, int& fieldIndex) {
    // Locate needs an open data set; a null one is named "nil" in the error text.
    if (!dataSet || !dataSet->Active())
        throw rtl::Exception(rtl::Format(TranslateAplText(rstr_fmtmsg_ImpossibleDatasForFinding),
                                         {dataSet ? dataSet->Name() : std::string("nil")}));
    std::unique_ptr<TFindDialog, rtl::TObjectFree> dlg(vcl::Create<TFindDialog>(nullptr, dataSet, caption, fieldIndex));
    if (dlg->ShowModal() != vcl::mrOk) return;
    db::TField* field = dlg->Field();
    const std::string title = TranslateAplText(rstrSearch);
    if (!field) {
        vcl::MessageBox(nullptr, TranslateAplText(rstr_msg_SearchFieldIsNotSelected), title,
                        vcl::MB_OK | vcl::MB_ICONWARNING);
        return;
    }
    // The caller's fieldIndex is updated only after OK with a field chosen, so the next search
    // starts on that field. Cancel leaves it unchanged.
    fieldIndex = field->Index();
    db::TLocateOptions options = db::loCaseInsensitive;
    if (dlg->Partial()) options |= db::loPartialKey;
    rtl::Variant key(dlg->Text());
    // When the text does not parse as a date or number, the key stays the typed string. Partial
    // matching is still switched off for non-text fields.
    if (!IsTextType(field->DataType())) {
        // A number or a date is looked for by its value, not by its text.
        options &= ~db::loPartialKey;
        double number = 0;
        rtl::TDateTime date = 0;
        if (IsDateType(field->DataType()) && rtl::TryStrToDateTime(dlg->Text(), date))
            key = rtl::Variant(date);
        else if (IsNumberType(field->DataType()) && rtl::TryStrToFloat(dlg->Text(), number))
            key = rtl::Variant(number);
    }
    // A record that is not found only produces an information box. A found record moves the cursor
    // there.
    if (!dataSet->Locate(field->FieldName(), key, options))
        vcl::MessageBox(nullptr, TranslateAplText(rstr_msg_RecordNotFound) + ": \"" + dlg->Text() + "\"", title,
                        vcl::MB_OK | vcl::MB_ICONINFORMATION);
}

// ---- filter

TFilterDialog::TFilterDialog(vcl::TComponent* owner, db::TDataSet* dataSet, const std::string& caption)
    : TLibDialog(owner), dataSet_(dataSet), caption_(caption) {}

void TFilterDialog::Construct() {
    TLibDialog::Construct();
    SetName("FilterDialog");
    SetCaption(TranslateAplText(rstr_to_Filter) + (caption_.empty() ? "" : ": " + caption_));
    fields_ = OfferedFields(dataSet_);
    field_ = AddCombo("cbField", CaseMessageTxt("Поле", "Field"), Labels(fields_));
    std::vector<std::string> ops;
    for (const TFilterOp& op : kOps) ops.push_back(CaseMessageTxt(op.Russian, op.English));
    operation_ = AddCombo("cbOperation", CaseMessageTxt("Условие", "Condition"), ops);
    value_ = AddEdit("edValue", CaseMessageTxt("Значение", "Value"));
    if (!fields_.empty()) field_->SetItemIndex(0);
    operation_->SetItemIndex(0);
    AddButton("btnOk", "OK", vcl::mrOk);
    // mrAbort stands for "Clear filter"; FilterGridDataSet checks for it explicitly.
    AddButton("btnClear", CaseMessageTxt("Снять фильтр", "Clear filter"), vcl::mrAbort);
    AddButton("btnCancel", CaseMessageTxt("Отмена", "Cancel"), vcl::mrCancel);
}

db::TField* TFilterDialog::Field() const {
    const int i = field_->ItemIndex();
    // Raises instead of returning null, so both condition builders stop before any literal is
    // built.
    if (i < 0) throw rtl::Exception(TranslateAplText(rstr_msg_SearchFieldIsNotSelected));
    return fields_[static_cast<std::size_t>(i)];
}

namespace {

struct TCondition {
    // Field is the field name, Op the SQL operator from kOps, and Literal the value already
    // normalised to a type-independent form. Text marks a string field whose literal must be
    // quoted.
    std::string Field, Op, Literal;
    bool Text = false;
};

TCondition MakeCondition(db::TField* field, int op, const std::string& value) {
    // A negative operation index (nothing selected) means kOps[0], that is "=".
    TCondition c{field->FieldName(), kOps[op < 0 ? 0 : op].Sql, {}, IsTextType(field->DataType())};
    // Text values keep their spaces, because " ab" and "ab" differ. Dates and numbers are trimmed
    // before parsing.
    const std::string v = c.Text ? value : rtl::Trim(value);
    // "contains" has no meaning for numbers or dates, so it becomes equality.
    if (c.Op == std::string("LIKE") && !c.Text) c.Op = "=";
    if (c.Text) {
        c.Literal = v;
    } else if (IsDateType(field->DataType())) {
        rtl::TDateTime d = 0;
        if (!rtl::TryStrToDateTime(v, d))
            throw rtl::EConvertError("\"" + value + "\" " + CaseMessageTxt("не является датой", "is not a date") + " (" +
                                     field->DisplayLabel() + ")");
        // Dates are written in one fixed pattern, which ServerCondition's TO_DATE mask and the
        // local filter both read.
        c.Literal = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", d);
    } else {
        double number = 0;
        // The operator's locale is tried first, then the invariant settings. Example: "1,5" under
        // a comma-decimal locale parses to 1.5 and is written as "1.5", so the literal never
        // depends on the locale.
        if (!rtl::TryStrToFloat(v, number) && !rtl::TryStrToFloat(v, number, rtl::InvariantFormatSettings()))
            throw rtl::EConvertError("\"" + value + "\" " + CaseMessageTxt("не является числом", "is not a number") +
                                     " (" + field->DisplayLabel() + ")");
        c.Literal = rtl::FloatToStr(number, rtl::InvariantFormatSettings());
    }
    return c;
}

}  // namespace

std::string TFilterDialog::ServerCondition() const {
    db::TField* field = Field();
    const TCondition c = MakeCondition(field, operation_->ItemIndex(), value_->Text());
    if (c.Op == std::string("LIKE"))
        return "UPPER(" + c.Field + ") LIKE " + rtl::QuotedStr("%" + rtl::AnsiUpperCase(c.Literal) + "%");
    if (c.Text) return c.Field + " " + c.Op + " " + rtl::QuotedStr(c.Literal);
    if (IsDateType(field->DataType()))
        return c.Field + " " + c.Op + " TO_DATE(" + rtl::QuotedStr(c.Literal) + ", 'YYYY-MM-DD HH24:MI:SS')";
    return c.Field + " " + c.Op + " " + c.Literal;
}

std::string TFilterDialog::LocalCondition() const {
    db::TField* field = Field();
    const TCondition c = MakeCondition(field, operation_->ItemIndex(), value_->Text());
    // The data-set filter syntax uses "=" with * wildcards for contains. For "ab" this gives NAME
    // = '*ab*', with no case folding of the literal.
    if (c.Op == std::string("LIKE")) return c.Field + " = " + rtl::QuotedStr("*" + c.Literal + "*");
    // Dates are quoted here as the fixed-pattern text and are not wrapped in a server function.
    if (c.Text || IsDateType(field->DataType())) return c.Field + " " + c.Op + " " + rtl::QuotedStr(c.Literal);
    return c.Field + " " + c.Op + " " + c.Literal;
}

void FilterGridDataSet(unsigned char& state, IDBGrid* grid, const std::string& caption) {
    if (!grid) throw rtl::Exception("_FilterByDBGridD: the grid is not given");
    db::TDataSet* dataSet = grid->GetDataSet();
    if (!dataSet) throw rtl::Exception("_FilterByDBGridD: the grid has no data set");
    std::unique_ptr<TFilterDialog, rtl::TObjectFree> dlg(vcl::Create<TFilterDialog>(nullptr, dataSet, caption));
    const int result = dlg->ShowModal();
    // Cancel returns at this point, so the filter and `state` stay as they were.
    if (result != vcl::mrOk && result != vcl::mrAbort) return;
    const bool clear = result == vcl::mrAbort;
    const bool wasActive = dataSet->Active();
    if (ora::TOraQuery* query = OraQueryOf(dataSet)) {
        // The condition is built before SetFilterSQL, so an EConvertError from a bad value leaves
        // the current filter in place.
        const std::string condition = clear ? std::string() : dlg->ServerCondition();
        query->SetFilterSQL(condition);
        Reopen(query, wasActive);
    } else {
        // LocalCondition is evaluated before SetFilter runs, so a conversion error changes nothing
        // here either. Clearing empties the text and turns Filtered off.
        dataSet->SetFilter(clear ? std::string() : dlg->LocalCondition());
        dataSet->SetFiltered(!clear);
    }
    // The value is 1 after OK and 0 after clear, replacing whatever value (including 2, unknown)
    // came in.
    state = clear ? 0 : 1;
}

}  // namespace formlib
