// Sorting a data grid's rows by one of its columns, as the operator asks by clicking the
// column's title when the window gave the title no click handler of its own.
#pragma once

namespace db {
class TDBGrid;
}

namespace qtui {

// Sorts the grid's data set by the field of the column (an index into the grid's
// Columns), ascending or descending, and keeps the current record current. A query whose
// order is its FIELD macro (after "ORDER BY" in ORDER, as the windows keep their sort
// orders) gets the order there, so the window remembers it as it remembers the sort
// dialog's; a client data set is sorted by its index fields. False, with nothing
// changed, for a column without a data field, a field name that is no plain name, or a
// data set that cannot be sorted so. Errors of reopening the query are raised.
bool SortByColumn(db::TDBGrid& grid, int column, bool descending);

}  // namespace qtui
