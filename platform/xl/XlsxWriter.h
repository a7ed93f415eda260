// The Office Open XML packager: zips the part writers' output into one file.
#pragma once

#include "xl/Workbook.h"

#include <string>

namespace xl {

// Writes the workbook to path; macroEnabled gives the ".xlsm" workbook type. Raises
// rtl::EInOutError on a failed write (the file may be left partial; SaveWorkbook
// removes it).
void SaveXlsx(TWorkbook& book, const std::string& path, bool macroEnabled);

}  // namespace xl
