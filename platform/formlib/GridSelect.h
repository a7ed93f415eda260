// Ticking every record of a grid: by the library record by record through the grid
// interface, or by the form's own work (one server call, say).
#pragma once

#include "formlib/DBGridInterface.h"

#include <string>

namespace formlib {

// Mode 0 ticks every record of the grid's data set, 1 unticks them, 3 inverts each. The
// check field must exist (an error names it). With keepPlace the grid ends on the record
// it was on. Shows progress on large data sets; a cancel is the user break.
void SelectGrid(IDBGrid* grid, unsigned char mode, const std::string& fieldName, bool keepPlace);
// Runs the form's work for the mode on the data set, then its after-work.
void MySelect(db::TDataSet* dataSet, unsigned char mode, const TDataSetWorkEvent& run, const TDataSetWorkEvent& after,
              const std::string& fieldName);

}  // namespace formlib
