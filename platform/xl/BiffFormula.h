// Formulas in the binary workbook format: a formula tree compiled into its token form
// (operands and operators in evaluation order).
#pragma once

#include "xl/BiffStream.h"
#include "xl/FormulaTree.h"

#include <string>

namespace xl {

// The token bytes of the formula. A formula the format cannot carry (a reference to
// another sheet, a defined name, a function outside the engine's table, a text over
// 255 characters) raises rtl::EConvertError naming it.
TBytes CompileBiffFormula(const std::string& formula);

// The format's code of an error value ("#DIV/0!" gives 0x07); #N/A for unknown texts.
unsigned BiffErrorCode(const std::string& text);

}  // namespace xl
