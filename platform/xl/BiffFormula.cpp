/*
 * Compiles a parsed formula tree into the token bytes of the binary workbook format.
 * CompileBiffFormula parses the text and has TCompiler emit the tree in postfix order into its out
 * buffer: operands first, then the operator or function token. Functions are looked up by name in
 * a fixed table that gives their index, their argument count and whether their arguments are
 * emitted as references. Anything the format cannot carry raises EConvertError through Fail.
 */
#include "xl/BiffFormula.h"

#include "rtl/Exceptions.h"

#include <cmath>
#include <map>
#include <vector>

namespace xl {

namespace {

struct TFunc {
    unsigned Index;
    int FixedArgs;     // -1: a variable count
    bool RefArgs;      // arguments are taken as references (ranges)
};

const std::map<std::string, TFunc>& Functions() {
    static const std::map<std::string, TFunc> table{
        {"COUNT", {0, -1, true}},     {"IF", {1, -1, false}},        {"SUM", {4, -1, true}},
        {"AVERAGE", {5, -1, true}},   {"MIN", {6, -1, true}},        {"MAX", {7, -1, true}},
        {"ABS", {24, 1, false}},      {"INT", {25, 1, false}},       {"ROUND", {27, 2, false}},
        {"LEN", {32, 1, false}},      {"AND", {36, -1, false}},      {"OR", {37, -1, false}},
        {"NOT", {38, 1, false}},      {"TEXT", {48, 2, false}},      {"NOW", {74, 0, false}},
        {"COUNTA", {169, -1, true}},  {"TODAY", {221, 0, false}},    {"CONCATENATE", {336, -1, false}},
        {"SUMIF", {345, -1, true}},   {"COUNTIF", {346, 2, true}},   {"SUBTOTAL", {344, -1, true}},
    };
    return table;
}

class TCompiler {
public:
    explicit TCompiler(const std::string& text) : text_(text) {}

    // refClass asks for the reference-class code of a reference operand instead of the value-class
    // one; only Ref uses it, and operators always pass false to their operands.
    void Emit(const TFormulaNode& n, bool refClass) {
        using K = TFormulaNode::TKind;
        switch (n.Kind) {
            case K::Number:
                // Whole numbers from 0 to 65535 take a code byte and two bytes; anything else,
                // such as 2.5 or -1, takes a code byte and the eight-byte double.
                if (n.Number >= 0 && n.Number <= 65535 && n.Number == std::floor(n.Number)) {
                    out.U8(0x1E);
                    out.U16(static_cast<unsigned>(n.Number));
                } else {
                    out.U8(0x1F);
                    out.F64(n.Number);
                }
                return;
            case K::String: {
                std::u16string s = ToUtf16(n.Text);
                // The limit counts UTF-16 units, because PutUnicodeString writes the length in one
                // byte here.
                if (s.size() > 255) Fail("a text longer than 255 characters");
                out.U8(0x17);
                PutUnicodeString(out, s, true);
                return;
            }
            case K::Bool: out.U8(0x1D); out.U8(n.Number != 0 ? 1 : 0); return;
            case K::Error: out.U8(0x1C); out.U8(BiffErrorCode(n.Text)); return;
            case K::Name: Fail("the name \"" + n.Text + "\"");
            case K::Ref: return Ref(n.Ref, refClass);
            // Parentheses, like operators, come after their operand, so (1+2) emits 1, 2, plus,
            // then the paren token.
            case K::Paren: Emit(*n.Args[0], refClass); out.U8(0x15); return;
            case K::Percent: Emit(*n.Args[0], false); out.U8(0x14); return;
            case K::Unary: Emit(*n.Args[0], false); out.U8(n.Text == "-" ? 0x13 : 0x12); return;
            case K::Binary: {
                static const std::map<std::string, unsigned> ops{{"+", 0x03}, {"-", 0x04}, {"*", 0x05}, {"/", 0x06},
                    {"^", 0x07}, {"&", 0x08}, {"<", 0x09}, {"<=", 0x0A}, {"=", 0x0B}, {">=", 0x0C}, {">", 0x0D}, {"<>", 0x0E}};
                // "a+b+c+…" is a tree as deep as the chain is long: its left side is
                // walked in a loop, so only nesting costs stack.
                std::vector<const TFormulaNode*> chain;
                const TFormulaNode* left = &n;
                // Example: 1+2+3 parses as (1+2)+3. The chain holds the outer node, then the inner
                // one. 1 is emitted, then, walking in reverse, 2 and plus, then 3 and plus.
                for (; left->Kind == K::Binary; left = left->Args[0].get()) chain.push_back(left);
                Emit(*left, false);
                for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                    Emit(*(*it)->Args[1], false);
                    out.U8(ops.at((*it)->Text));
                }
                return;
            }
            case K::Func: {
                auto it = Functions().find(n.Text);
                if (it == Functions().end()) Fail("the function " + n.Text);
                const TFunc& f = it->second;
                if (f.FixedArgs >= 0 && static_cast<int>(n.Args.size()) != f.FixedArgs)
                    Fail(n.Text + " with " + std::to_string(n.Args.size()) + " arguments");
                // SUBTOTAL's first argument is always emitted in value class; its other arguments
                // follow the table's reference rule.
                for (std::size_t i = 0; i < n.Args.size(); ++i) Emit(*n.Args[i], f.RefArgs && !(n.Text == "SUBTOTAL" && i == 0));
                // A fixed count needs only the function index. A variable count also writes the
                // number of arguments in one byte before the index.
                if (f.FixedArgs >= 0) {
                    out.U8(0x41);
                    out.U16(f.Index);
                } else {
                    out.U8(0x42);
                    out.U8(static_cast<unsigned>(n.Args.size()));
                    out.U16(f.Index);
                }
                return;
            }
        }
    }

    TBytes out;

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw rtl::EConvertError("The formula \"=" + text_ + "\" cannot be written to .xls: " + what +
                                 " is not supported there (an .xlsx file keeps it)");
    }
    // A broken reference keeps its token with a zeroed body of the normal length, 4 bytes for a
    // cell and 8 for an area, so the token's size does not change.
    void Ref(const TRef& r, bool refClass) {
        if (!r.Sheet.empty()) Fail("a reference to sheet \"" + r.Sheet + "\"");
        bool area = r.IsRange;
        if (r.Broken) {
            out.U8(area ? (refClass ? 0x2B : 0x4B) : (refClass ? 0x2A : 0x4A));
            out.Zeros(area ? 8 : 4);
            return;
        }
        // Rows and columns are 1-based here and written 0-based, so the checks allow up to 65536
        // and 256.
        if (r.Row1 > 65536 || r.Row2 > 65536 || r.Col1 > 256 || r.Col2 > 256) Fail("a reference past row 65536 or column IV");
        // Column word: the 0-based column, with 0x4000 set for a relative column and 0x8000 for a
        // relative row. A relative B3 gives 0xC001; $B$3 gives 0x0001.
        auto col = [](int c, bool absCol, bool absRow) {
            return static_cast<unsigned>(c - 1) | (absCol ? 0u : 0x4000u) | (absRow ? 0u : 0x8000u);
        };
        if (!area) {
            out.U8(refClass ? 0x24 : 0x44);
            out.U16(static_cast<unsigned>(r.Row1 - 1));
            out.U16(col(r.Col1, r.AbsCol1, r.AbsRow1));
        } else {
            out.U8(refClass ? 0x25 : 0x45);
            out.U16(static_cast<unsigned>(r.Row1 - 1));
            out.U16(static_cast<unsigned>(r.Row2 - 1));
            out.U16(col(r.Col1, r.AbsCol1, r.AbsRow1));
            out.U16(col(r.Col2, r.AbsCol2, r.AbsRow2));
        }
    }

    // Refers to the caller's formula text, which must outlive the compiler; only error messages
    // read it.
    const std::string& text_;
};

}  // namespace

unsigned BiffErrorCode(const std::string& text) {
    static const std::map<std::string, unsigned> codes{{"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F},
        {"#REF!", 0x17}, {"#NAME?", 0x1D}, {"#NUM!", 0x24}, {"#N/A", 0x2A}};
    auto it = codes.find(text);
    // An unknown text maps to the same code as #N/A.
    return it == codes.end() ? 0x2A : it->second;
}

TBytes CompileBiffFormula(const std::string& formula) {
    auto tree = ParseFormula(formula);
    TCompiler c(formula);
    c.Emit(*tree, false);
    return std::move(c.out);
}

}  // namespace xl
