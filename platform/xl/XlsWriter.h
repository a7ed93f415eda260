// The binary workbook writer (.xls): the workbook stream in a compound file.
#pragma once

#include "xl/Workbook.h"

#include <string>

namespace xl {

inline constexpr int kMaxXlsRows = 65536;
inline constexpr int kMaxXlsColumns = 256;

// Writes the workbook. A sheet past kMaxXlsRows rows or kMaxXlsColumns columns raises
// rtl::EInvalidOperation naming the sheet, the limit and the way out (.xlsx); a formula
// the format cannot carry raises rtl::EConvertError naming it and its cell; a failed
// write raises rtl::EInOutError. Nothing is written before these checks pass.
void SaveXls(TWorkbook& book, const std::string& path);

}  // namespace xl
