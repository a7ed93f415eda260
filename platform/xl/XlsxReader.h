// Reading an Office Open XML workbook (.xlsx, .xlsm) into the model: shared and inline
// strings, numbers, Booleans, dates (numbers in a date format), errors, formulas (shared
// formulas expanded), styles (fonts, fills, borders, number formats, alignment), merged
// ranges, column widths and hidden columns, row heights and hidden rows, and page setup.
#pragma once

#include "xl/Workbook.h"
#include "xl/ZipPackage.h"

#include <cstdint>

#include <memory>
#include <string>

namespace xl {

// Raises rtl::EInOutError when the file cannot be opened and rtl::EConvertError
// "\"path\" is not a workbook: …" for anything that is not a sound package.
// maxPart bounds each part's expanded size, maxPackage all of them (see TZipReader).
std::unique_ptr<TWorkbook> LoadXlsx(const std::string& path, std::uint64_t maxPart = kMaxPartSize,
                                    std::uint64_t maxPackage = kMaxPackageSize);

}  // namespace xl
