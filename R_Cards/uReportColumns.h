// A report's columns as one table: the name, type and size of each field of the report's
// data set and the column of the server's cursor it is copied from. The same table
// declares the fields and copies a cursor's rows, so the values always follow the
// fields, whatever their order or number.
#pragma once

#include "db/DB.h"

#include "rtl/Variant.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace db {
class TClientDataSet;
class TDataSet;
class TField;
}  // namespace db

struct TReportColumn {
    const char* Name;
    db::TFieldType Type;
    int Size = 0;                  // texts
    const char* Source = nullptr;  // the cursor's column; null: the column of the same name
    bool Required = false;
    const char* Label = nullptr;  // the field's display label, when not its name
};
using TReportColumns = std::span<const TReportColumn>;

// Declares the data set's fields, in table order (as DeclareField does). A card number
// (GRAPH_NUM, GRAFNUM) shows all its digits as text.
void DeclareColumns(db::TDataSet* dataSet, TReportColumns columns);

// Copies the rows of a cursor into a report's data set through the table.
class TRowCopy {
public:
    // Finds each column's source in the cursor (a missing one fails as FieldByName
    // does), except those named in `own`: their values are the report's, set with Set,
    // null until then.
    TRowCopy(TReportColumns columns, db::TDataSet* cursor, std::initializer_list<std::string_view> own = {});
    TRowCopy(TReportColumns columns, db::TDataSet* cursor, const std::vector<std::string_view>& own);

    // The position of a column of the table; an unknown name fails naming it.
    std::size_t Column(std::string_view name) const;
    // A value of the report's own for a column, kept for the following rows.
    void Set(std::size_t column, rtl::Variant value) { row_[column] = std::move(value); }
    void Set(std::string_view name, rtl::Variant value) { Set(Column(name), std::move(value)); }
    // The values of the cursor's current row (a null number reads 0, a null text "", a
    // null date the zero date) with the report's own, appended to the data set.
    void Append(db::TClientDataSet* dataSet);

private:
    enum class TKind { Own, Number, Text, Date };
    struct TSlot {
        db::TField* From;
        TKind Kind;
    };
    TReportColumns columns_;
    std::vector<TSlot> slots_;
    std::vector<rtl::Variant> row_;
};
