/*
 * Evaluates parsed formula trees for a fixed set of functions (SUM, SUBTOTAL, COUNT, COUNTA,
 * AVERAGE, MIN, MAX, IF, ROUND, ABS) and the arithmetic, comparison and concatenation operators.
 * EvaluateFormula walks the tree and reads cells through TCalcContext. Function dispatches on the
 * function name, and the aggregating ones gather a TStats through Collect. Failures travel as
 * error values, not exceptions, and the first error met usually becomes the result. An unknown
 * function evaluates to empty; IsComputable finds such trees so that a binary chain over one of
 * them yields empty rather than a number.
 */
#include "xl/FormulaCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <vector>

namespace xl {

namespace {

using K = TCalcValue::TKind;
using N = TFormulaNode::TKind;

const std::set<std::string>& Known() {
    // Names are matched exactly, so "sum" is not known.
    static const std::set<std::string> names{"SUM", "SUBTOTAL", "COUNT", "COUNTA", "AVERAGE", "MIN", "MAX", "IF", "ROUND", "ABS"};
    return names;
}

// A value as a number the way arithmetic takes it: empty is 0, a Boolean 0 or 1, a text
// that reads as a number is that number; any other text is #VALUE!.
bool ToNumber(const TCalcValue& v, double& out, TCalcValue& error) {
    switch (v.Kind) {
        case K::Empty: out = 0; return true;
        case K::Number:
        case K::Bool: out = v.Number; return true;
        case K::Error: error = v; return false;
        case K::Text: {
            char* end = nullptr;
            out = std::strtod(v.Text.c_str(), &end);
            // strtod must consume the whole text: "12abc" and "" give #VALUE!, while " 5" reads as
            // 5 because strtod skips leading spaces.
            if (!v.Text.empty() && end && *end == 0) return true;
            error = TCalcValue::Err("#VALUE!");
            return false;
        }
    }
    return false;
}

std::string ToText(const TCalcValue& v) {
    switch (v.Kind) {
        case K::Number: {
            char buf[32];
            // Fifteen significant digits hide binary noise: 0.1+0.2 prints as "0.3".
            std::snprintf(buf, sizeof buf, "%.15g", v.Number);
            return buf;
        }
        case K::Bool: return v.Number != 0 ? "TRUE" : "FALSE";
        case K::Empty: return {};
        default: return v.Text;
    }
}

int Compare(const TCalcValue& a, const TCalcValue& b) {
    // Numbers (and empty) sort before text, and text before Booleans: 5 < "a" < FALSE. Text
    // compares byte by byte, so case matters.
    auto rank = [](const TCalcValue& v) { return v.Kind == K::Text ? 1 : v.Kind == K::Bool ? 2 : 0; };
    if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
    if (a.Kind == K::Text) return a.Text < b.Text ? -1 : a.Text > b.Text ? 1 : 0;
    return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
}

// The statistics a list of arguments gives: references contribute their numbers only,
// direct arguments are converted.
struct TStats {
    double Sum = 0;
    // Infinite starting points; Aggregate reports 0 for MIN and MAX when no number was seen.
    double Min = std::numeric_limits<double>::infinity();
    double Max = -std::numeric_limits<double>::infinity();
    int Count = 0;   // numbers
    int CountA = 0;  // non-empty values
    TCalcValue Error;
    bool Failed = false;
    void Add(double v) {
        Sum += v;
        Min = std::min(Min, v);
        Max = std::max(Max, v);
        ++Count;
    }
};

void Collect(const TFormulaNode& arg, TCalcContext& ctx, bool skipSubtotals, TStats& s) {
    if (arg.Kind == N::Ref) {
        if (arg.Ref.Broken) {
            s.Failed = true;
            s.Error = TCalcValue::Err("#REF!");
            return;
        }
        ctx.ForEach(arg.Ref, [&](const TCalcValue& v, bool subtotal) {
            // Cells holding SUBTOTAL results are skipped so that nested subtotals are not counted
            // twice.
            if (skipSubtotals && subtotal) return;
            if (v.Kind == K::Empty) return;
            ++s.CountA;
            if (v.Kind == K::Number) s.Add(v.Number);
            else if (v.Kind == K::Error && !s.Failed) {
                s.Failed = true;
                s.Error = v;
            }
        });
        return;
    }
    // A direct argument is converted: "3" adds 3 and TRUE adds 1, while a text that is no number
    // counts toward COUNTA but neither adds nor fails.
    TCalcValue v = EvaluateFormula(arg, ctx);
    if (v.Kind == K::Empty) return;
    ++s.CountA;
    double d = 0;
    TCalcValue err;
    if (ToNumber(v, d, err)) s.Add(d);
    else if (v.Kind == K::Error && !s.Failed) {
        s.Failed = true;
        s.Error = err;
    }
}

TCalcValue Aggregate(const std::string& fn, const TFormulaNode& node, std::size_t from, TCalcContext& ctx, bool skipSubtotals) {
    TStats s;
    for (std::size_t i = from; i < node.Args.size(); ++i) Collect(*node.Args[i], ctx, skipSubtotals, s);
    // COUNT and COUNTA answer before the error check: over 1, #N/A, 2 COUNT is 2 while SUM is
    // #N/A.
    if (fn == "COUNT") return TCalcValue::Num(s.Count);
    if (fn == "COUNTA") return TCalcValue::Num(s.CountA);
    if (s.Failed) return s.Error;
    if (fn == "SUM") return TCalcValue::Num(s.Sum);
    if (fn == "AVERAGE") return s.Count ? TCalcValue::Num(s.Sum / s.Count) : TCalcValue::Err("#DIV/0!");
    if (fn == "MIN") return TCalcValue::Num(s.Count ? s.Min : 0);
    if (fn == "MAX") return TCalcValue::Num(s.Count ? s.Max : 0);
    return {};
}

TCalcValue Function(const TFormulaNode& node, TCalcContext& ctx) {
    const std::string& fn = node.Text;
    if (!Known().count(fn)) return {};
    if (fn == "SUBTOTAL") {
        if (node.Args.empty()) return TCalcValue::Err("#VALUE!");
        TCalcValue code = EvaluateFormula(*node.Args[0], ctx);
        double c = 0;
        TCalcValue err;
        if (!ToNumber(code, c, err)) return err;
        // Only the last two digits choose the function, so 109 and 9 both mean SUM. Codes 6 to 8,
        // and negative codes, give empty.
        int kind = static_cast<int>(c) % 100;
        static const char* names[] = {nullptr, "AVERAGE", "COUNT", "COUNTA", "MAX", "MIN", nullptr, nullptr, nullptr, "SUM"};
        if (kind < 1 || kind > 9 || !names[kind]) return {};
        return Aggregate(names[kind], node, 1, ctx, true);
    }
    if (fn == "IF") {
        if (node.Args.empty() || node.Args.size() > 3) return TCalcValue::Err("#VALUE!");
        TCalcValue cond = EvaluateFormula(*node.Args[0], ctx);
        double c = 0;
        TCalcValue err;
        if (!ToNumber(cond, c, err)) return err;
        // The condition goes through ToNumber, so "0" is false and "abc" is #VALUE!. Only the
        // chosen branch is evaluated.
        if (c != 0) return node.Args.size() > 1 ? EvaluateFormula(*node.Args[1], ctx) : TCalcValue::Boolean(true);
        return node.Args.size() > 2 ? EvaluateFormula(*node.Args[2], ctx) : TCalcValue::Boolean(false);
    }
    if (fn == "ROUND" || fn == "ABS") {
        std::size_t want = fn == "ROUND" ? 2 : 1;
        if (node.Args.size() != want) return TCalcValue::Err("#VALUE!");
        double v = 0, d = 0;
        TCalcValue err;
        if (!ToNumber(EvaluateFormula(*node.Args[0], ctx), v, err)) return err;
        if (fn == "ABS") return TCalcValue::Num(std::fabs(v));
        if (!ToNumber(EvaluateFormula(*node.Args[1], ctx), d, err)) return err;
        // Digits are truncated toward zero and rounding is half away from zero: ROUND(1234.5, -2)
        // gives 12.345, which rounds to 12, so the result is 1200.
        double f = std::pow(10.0, std::trunc(d));
        return TCalcValue::Num(std::round(v * f) / f);
    }
    return Aggregate(fn, node, 0, ctx, false);
}

TCalcValue Arithmetic(const std::string& op, const TCalcValue& a, const TCalcValue& b) {
    if (op == "&") {
        if (a.Kind == K::Error) return a;
        if (b.Kind == K::Error) return b;
        return TCalcValue::Str(ToText(a) + ToText(b));
    }
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        if (a.Kind == K::Error) return a;
        if (b.Kind == K::Error) return b;
        // An empty side takes the other side's kind: empty equals both "" and 0.
        TCalcValue x = a.Kind == K::Empty ? (b.Kind == K::Text ? TCalcValue::Str("") : TCalcValue::Num(0)) : a;
        TCalcValue y = b.Kind == K::Empty ? (a.Kind == K::Text ? TCalcValue::Str("") : TCalcValue::Num(0)) : b;
        int c = Compare(x, y);
        bool r = op == "=" ? c == 0 : op == "<>" ? c != 0 : op == "<" ? c < 0 : op == ">" ? c > 0 : op == "<=" ? c <= 0 : c >= 0;
        return TCalcValue::Boolean(r);
    }
    double x = 0, y = 0;
    TCalcValue err;
    if (!ToNumber(a, x, err) || !ToNumber(b, y, err)) return err;
    double r = 0;
    if (op == "+") r = x + y;
    else if (op == "-") r = x - y;
    else if (op == "*") r = x * y;
    else if (op == "/") {
        if (y == 0) return TCalcValue::Err("#DIV/0!");
        r = x / y;
    } else if (op == "^") r = std::pow(x, y);
    // Overflow such as 10^400 becomes #NUM! rather than an infinite number.
    if (!std::isfinite(r)) return TCalcValue::Err("#NUM!");
    return TCalcValue::Num(r);
}

}  // namespace

TCalcValue EvaluateFormula(const TFormulaNode& node, TCalcContext& ctx) {
    switch (node.Kind) {
        case N::Number: return TCalcValue::Num(node.Number);
        case N::String: return TCalcValue::Str(node.Text);
        case N::Bool: return TCalcValue::Boolean(node.Number != 0);
        case N::Error: return TCalcValue::Err(node.Text);
        case N::Name: return TCalcValue::Err("#NAME?");
        case N::Paren: return EvaluateFormula(*node.Args[0], ctx);
        case N::Ref:
            if (node.Ref.Broken) return TCalcValue::Err("#REF!");
            // A range naming more than one cell cannot stand where a single value is needed.
            if (node.Ref.IsRange && (node.Ref.Row1 != node.Ref.Row2 || node.Ref.Col1 != node.Ref.Col2))
                return TCalcValue::Err("#VALUE!");
            return ctx.Cell(node.Ref.Sheet, node.Ref.Row1, node.Ref.Col1);
        case N::Func: return Function(node, ctx);
        case N::Unary: {
            TCalcValue v = EvaluateFormula(*node.Args[0], ctx);
            if (node.Text == "+") return v;
            // Negation is 0 - v, so the operand converts as arithmetic does: "5" gives -5 and an
            // empty cell gives 0.
            return Arithmetic("-", TCalcValue::Num(0), v);
        }
        // 50% evaluates as 50 / 100 = 0.5.
        case N::Percent: return Arithmetic("/", EvaluateFormula(*node.Args[0], ctx), TCalcValue::Num(100));
        case N::Binary: {
            // "a+b+c+…" is a tree as deep as the chain is long: its left side is walked
            // in a loop, so only nesting costs stack.
            std::vector<const TFormulaNode*> chain;
            const TFormulaNode* left = &node;
            for (; left->Kind == N::Binary; left = left->Args[0].get()) chain.push_back(left);
            TCalcValue a = EvaluateFormula(*left, ctx);
            bool leftComputable = IsComputable(*left);
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                const TFormulaNode& op = **it;
                TCalcValue b = EvaluateFormula(*op.Args[1], ctx);
                const bool rightComputable = IsComputable(*op.Args[1]);
                // An empty side that came from an uncomputable tree empties the whole result.
                // Since leftComputable only ever turns false, FOO()+1+2 stays empty at every step
                // rather than becoming 3.
                if (a.Kind == K::Empty && !leftComputable) a = {};
                else if (b.Kind == K::Empty && !rightComputable) a = {};
                else a = Arithmetic(op.Text, a, b);
                leftComputable = leftComputable && rightComputable;
            }
            return a;
        }
    }
    return {};
}

bool IsComputable(const TFormulaNode& node) {
    // An explicit stack instead of recursion, so deep trees cost no call stack. An unknown
    // function at any depth makes the whole tree uncomputable.
    std::vector<const TFormulaNode*> todo{&node};
    while (!todo.empty()) {
        const TFormulaNode* n = todo.back();
        todo.pop_back();
        if (n->Kind == N::Func && !Known().count(n->Text)) return false;
        for (const auto& a : n->Args) todo.push_back(a.get());
    }
    return true;
}

}  // namespace xl
