// Workbook files by extension: ".xlsx" and ".xlsm" (Office Open XML, the latter with the
// macro-enabled workbook type) and ".xls" (the binary format in a compound file). The
// format always follows the file name's extension.
#pragma once

#include "xl/Workbook.h"

#include <cstdint>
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

// What a template workbook may expand to, part by part and in all: hundreds of times what
// a report template holds (tens of kilobytes), and far below what a small package made to
// expand a thousand times over would make the program hold.
inline constexpr std::uint64_t kMaxTemplatePartSize = 16ull << 20;
inline constexpr std::uint64_t kMaxTemplateSize = 64ull << 20;

// Reads a template workbook. Only Office Open XML files are read (".xlsx", ".xlsm"),
// only from a regular file, and within the template bounds above; see LoadXlsx for the
// errors.
std::unique_ptr<TWorkbook> LoadWorkbook(const std::string& path);

}  // namespace xl
