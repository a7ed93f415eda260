/*
 * Sorts a data grid's rows by the field behind one of its columns and keeps the same record
 * current afterwards. SortByColumn checks the column, its data field and the field's name, then
 * takes one of two paths by the data set's type. A query is closed, its ORDER and FIELD macros are
 * switched on, FIELD gets the name, and the query is reopened. A client data set gets the name as
 * its index fields. On both paths PlaceOf records the current record's key first, and Return
 * locates it again afterwards.
 */
#include "qtui/ColumnSort.h"

#include "db/ClientDataSet.h"
#include "dbctrls/DBGrids.h"
#include "ora/OraQuery.h"
#include "rtl/Strings.h"

#include <cctype>

namespace qtui {
namespace {

// The field name goes into the statement: only a plain name is taken.
bool PlainName(const std::string& name) {
    // A name is refused if it starts with a digit or has any character other than letters, digits,
    // '_', '$' and '#'. For example "2ND" and "A.B" are refused, while "DEPT_NO" and "SUM$#" are
    // taken as they stand.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#')) return false;
    return true;
}

// The record to come back to: its key (ROWID_QUERY where the list has it, else the first
// field) and that key's value.
struct TPlace {
    std::string Field;
    rtl::Variant Value;
};

TPlace PlaceOf(db::TDataSet& ds) {
    TPlace place;
    // An empty data set gives an empty place, so Return does nothing later.
    if (ds.IsEmpty()) return place;
    db::TField* key = ds.FindField("ROWID_QUERY");
    if (!key && ds.FieldCount() > 0) key = ds.Fields(0);
    // A key that is null also leaves the place empty, so no Locate is tried.
    if (key && !key->IsNull()) place = TPlace{key->FieldName(), key->Value()};
    return place;
}

void Return(db::TDataSet& ds, const TPlace& place) {
    if (!place.Field.empty()) ds.Locate(place.Field, place.Value);
}

}  // namespace

bool SortByColumn(db::TDBGrid& grid, int column, bool descending) {
    if (column < 0 || column >= grid.Columns()->Count()) return false;
    db::TField* field = grid.Columns()->Items(column)->Field();
    db::TDataSet* ds = grid.DataSet();
    if (!field || !ds || !ds->Active() || field->FieldKind() != db::TFieldKind::fkData) return false;
    const std::string name = field->FieldName();
    if (!PlainName(name)) return false;
    if (auto* query = dynamic_cast<ora::TOraQuery*>(ds)) {
        ora::TMacro* order = query->FindMacro("ORDER");
        ora::TMacro* fields = query->FindMacro("FIELD");
        // The query is reordered only if its ORDER macro text, trimmed, starts with "ORDER" in any
        // letter case. A shorter text is compared as it is and fails.
        if (!order || !fields || !rtl::SameText(rtl::Trim(order->Value()).substr(0, 5), "ORDER")) return false;
        const TPlace place = PlaceOf(*query);
        query->Close();
        order->SetActive(true);
        fields->SetActive(true);
        fields->SetValue(descending ? name + " DESC" : name);
        // The query is unprepared before Open so that it is prepared again with the new FIELD
        // value.
        query->UnPrepare();
        query->Open();
        Return(*query, place);
        return true;
    }
    if (auto* client = dynamic_cast<db::TClientDataSet*>(ds)) {
        if (descending) return false;  // index fields sort one way
        const TPlace place = PlaceOf(*client);
        client->SetIndexFieldNames(name);
        Return(*client, place);
        return true;
    }
    return false;
}

}  // namespace qtui
