// A formula parsed into a tree: what the engine evaluates for cached values and what the
// .xls writer compiles into the binary formula form.
#pragma once

#include "xl/FormulaTokens.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xl {

struct TFormulaNode {
    enum class TKind { Number, String, Bool, Error, Ref, Func, Unary, Binary, Percent, Paren, Name };
    TKind Kind = TKind::Number;
    double Number = 0;
    std::string Text;  // string value, error text, function name or operator
    TRef Ref;
    std::vector<std::unique_ptr<TFormulaNode>> Args;
};

// The tree of a formula (without "="). Raises rtl::EConvertError naming the formula
// when it does not parse (unbalanced parentheses, a missing operand, trailing tokens).
std::unique_ptr<TFormulaNode> ParseFormula(std::string_view formula);

}  // namespace xl
