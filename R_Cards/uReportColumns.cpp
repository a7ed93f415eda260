/*
 * Declares report fields from a column list and copies rows from a source cursor into a client
 * dataset with those columns. TRowCopy resolves each column's cursor field once, by Source or else
 * Name, and sorts it as text, date or number. Each Append reads the cursor's current values into
 * one reused row and appends it.
 */
#include "R_Cards/uReportColumns.h"

#include "R_Cards/uEXLBaseRuvRepCardsOthers.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "rtl/Exceptions.h"

#include <algorithm>

void DeclareColumns(db::TDataSet* dataSet, TReportColumns columns) {
    for (const TReportColumn& c : columns) {
        db::TField* f = DeclareField(dataSet, c.Type, c.Name, c.Size, c.Required);
        if (c.Label) f->SetDisplayLabel(c.Label);
        // A card number has sixteen digits; the text of the field shows every one.
        if (std::string_view(c.Name) == "GRAPH_NUM" || std::string_view(c.Name) == "GRAFNUM")
            if (auto* number = dynamic_cast<db::TFloatField*>(f)) number->Precision = 17;
    }
}

TRowCopy::TRowCopy(TReportColumns columns, db::TDataSet* cursor, std::initializer_list<std::string_view> own)
    : TRowCopy(columns, cursor, std::vector<std::string_view>(own)) {}

TRowCopy::TRowCopy(TReportColumns columns, db::TDataSet* cursor, const std::vector<std::string_view>& own)
    : columns_(columns), row_(columns.size()) {
    // Own columns are never written by Append, so they keep whatever row_ holds, which starts as
    // Null.
    for (std::size_t i = 0; i < columns.size(); ++i) row_[i] = rtl::Variant::Null();
    for (const TReportColumn& c : columns) {
        if (std::find(own.begin(), own.end(), std::string_view(c.Name)) != own.end()) {
            // An own column gets no source field, so the cursor need not have a field by that
            // name.
            slots_.push_back({nullptr, TKind::Own});
            continue;
        }
        // Source names the cursor field when it differs from the column name.
        db::TField* from = cursor->FieldByName(c.Source ? c.Source : c.Name);
        switch (c.Type) {
            case db::TFieldType::ftString:
            case db::TFieldType::ftWideString:
            case db::TFieldType::ftMemo: slots_.push_back({from, TKind::Text}); break;
            case db::TFieldType::ftDate:
            case db::TFieldType::ftDateTime: slots_.push_back({from, TKind::Date}); break;
            // Every other field type, such as integers, floats and booleans, is read as a number.
            default: slots_.push_back({from, TKind::Number}); break;
        }
    }
}

std::size_t TRowCopy::Column(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (name == columns_[i].Name) return i;
    // An unknown name throws instead of returning an index past the end.
    throw rtl::Exception("the report has no column " + std::string(name));
}

void TRowCopy::Append(db::TClientDataSet* dataSet) {
    // Slots and row values share the column order, so index i is the same column in both.
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const TSlot& s = slots_[i];
        switch (s.Kind) {
            case TKind::Own: break;
            case TKind::Number: row_[i] = NumberOf(s.From); break;
            case TKind::Text: row_[i] = TextOf(s.From); break;
            case TKind::Date: row_[i] = DateOf(s.From); break;
        }
    }
    dataSet->AppendRecord(row_);
}
