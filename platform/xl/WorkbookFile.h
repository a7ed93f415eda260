// Workbook files by extension: ".xlsx" and ".xlsm" (Office Open XML, the latter with the
// macro-enabled workbook type) and ".xls" (the binary format in a compound file). The
// format always follows the file name's extension.
#pragma once

#include "xl/Workbook.h"

#include <memory>
#include <string>

namespace xl {

enum class TFileFormat { Xlsx, Xlsm, Xls };

// The format of a file name's extension (without regard to case). Any other extension
// raises rtl::EConvertError naming the file and the extensions known.
TFileFormat FormatOfFile(const std::string& path);

// Writes the workbook (formulas' cached values computed first). A file that cannot be
// written raises rtl::EInOutError; an ".xls" beyond the format's 65,536 rows or 256
// columns raises rtl::EInvalidOperation naming the limit and suggesting ".xlsx". On any
// error no partial file is left at path and a file already there stays as it was.
void SaveWorkbook(TWorkbook& book, const std::string& path);

// Reads a workbook. Only Office Open XML files are read (".xlsx", ".xlsm"); see LoadXlsx
// for the errors.
std::unique_ptr<TWorkbook> LoadWorkbook(const std::string& path);

}  // namespace xl
