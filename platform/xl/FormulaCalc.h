// Evaluation of the formulas the engine writes, so that written files carry cached
// values (a reader that does not recalculate still sees the totals): arithmetic,
// comparison, "&", SUM, SUBTOTAL, COUNT, COUNTA, AVERAGE, MIN, MAX, IF, ROUND and ABS.
// A formula with another function has no cached value; the files ask the spreadsheet
// program to recalculate on load anyway.
#pragma once

#include "xl/FormulaTree.h"

#include <functional>
#include <string>

namespace xl {

struct TCalcValue {
    enum class TKind { Empty, Number, Text, Bool, Error };
    TKind Kind = TKind::Empty;
    double Number = 0;
    std::string Text;  // text, or the error's text ("#DIV/0!")

    static TCalcValue Num(double v) { return {TKind::Number, v, {}}; }
    static TCalcValue Str(std::string s) { return {TKind::Text, 0, std::move(s)}; }
    static TCalcValue Boolean(bool b) { return {TKind::Bool, b ? 1.0 : 0.0, {}}; }
    static TCalcValue Err(std::string e) { return {TKind::Error, 0, std::move(e)}; }
};

// Where a formula finds the cells it names.
class TCalcContext {
public:
    virtual ~TCalcContext() = default;
    // The value of one cell (a formula cell gives its computed value).
    virtual TCalcValue Cell(const std::string& sheet, int row, int column) = 0;
    // Every non-empty cell of the range, with whether it holds a SUBTOTAL formula
    // (SUBTOTAL leaves those out, so nested group totals are not counted twice).
    virtual void ForEach(const TRef& range, const std::function<void(const TCalcValue&, bool subtotal)>& visit) = 0;
};

// The value of the tree. A function the engine does not know gives an empty value
// (no cached value is written); errors of the data give error values (#DIV/0!, #VALUE!).
TCalcValue EvaluateFormula(const TFormulaNode& node, TCalcContext& context);

// Whether every function of the tree is one EvaluateFormula computes.
bool IsComputable(const TFormulaNode& node);

}  // namespace xl
