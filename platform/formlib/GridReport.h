// The grid report of the form library: the records of a grid's data set (and, for each
// of them, the records of its detail grid) as a workbook, handed to the print command.
#pragma once

#include "db/DataSet.h"
#include "xl/Workbook.h"

#include <memory>
#include <string>

namespace formlib {

// Builds the workbook: the title, the master grid's caption, a header row of the visible
// fields' labels and one row per record; with a detail data set, its caption, header and
// records follow each master record, one column to the right. The data sets are left
// on the records they were on. Shows progress; the operator may cancel (the user break).
std::unique_ptr<xl::TWorkbook> BuildGridReport(db::TDataSet* master, db::TDataSet* detail,
                                               const std::string& masterHint, const std::string& detailHint,
                                               const std::string& title);

// Builds the report, writes it to a file of its own in the temporary folder, prints it
// on the default printer and removes the file again.
void PrintGridReport(db::TDataSet* master, db::TDataSet* detail, const std::string& masterHint,
                     const std::string& detailHint, const std::string& title);

}  // namespace formlib
