/*
 * Splits formula text into tokens, writes tokens back as text, and moves the references in a
 * formula when rows or columns are inserted or deleted or the formula is copied. ShiftFormula and
 * OffsetFormula both tokenise the formula, edit the TRef of each reference token that is not
 * already broken, and rebuild the text with FormulaText only when some reference changed. An
 * untouched formula therefore keeps its exact spelling, spaces included. FormulaText writes
 * references through RefText from their fields alone, so any edit to a TRef shows up in the
 * output.
 */
#include "xl/FormulaTokens.h"

#include "xl/EXLRangeFunctions.h"

#include "rtl/Exceptions.h"

#include <cctype>
#include <cstdlib>

namespace xl {

namespace {

// The casts to unsigned char keep the <cctype> calls defined for bytes above 0x7F, which a plain
// char may hold as negative values. IsNameChar counts those bytes as name characters, so UTF-8
// names stay in one token.
bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.' || static_cast<unsigned char>(c) >= 0x80; }

// Every tokenising failure goes through here, so the exception text always shows the whole formula
// with its "=" put back.
[[noreturn]] void Bad(std::string_view formula, const std::string& why) {
    throw rtl::EConvertError("\"=" + std::string(formula) + "\" is not a valid formula: " + why);
}

// Reads "$A$1" at pos; returns false (pos unchanged) when there is no cell reference.
bool ReadCell(std::string_view s, std::size_t& pos, int& row, int& col, bool& absRow, bool& absCol) {
    // Works on a copy of pos, so a failed read leaves the caller's position where it was.
    std::size_t p = pos;
    absCol = p < s.size() && s[p] == '$';
    if (absCol) ++p;
    std::size_t l0 = p;
    while (p < s.size() && IsLetter(s[p]) && p - l0 < 3) ++p;
    // At most three letters are taken: "ABCD1" stops after "ABC", finds no digit at "D" and is not
    // a cell.
    if (p == l0) return false;
    absRow = p < s.size() && s[p] == '$';
    if (absRow) ++p;
    std::size_t d0 = p;
    while (p < s.size() && IsDigit(s[p]) && p - d0 < 8) ++p;
    // A cell must not run straight into a name character or "(": "LOG10(" stays a function and
    // "A1B" a name, rather than cell A1 followed by B.
    if (p == d0 || (p < s.size() && (IsNameChar(s[p]) || s[p] == '('))) return false;
    col = 0;
    // Letters are read as base 26 with A=1: "AB" gives 1*26+2 = 28. The loop stops at the first
    // non-letter, which is "$" or the first row digit.
    for (std::size_t i = l0; i < l0 + 3 && IsLetter(s[i]); ++i) col = col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
    row = std::atoi(std::string(s.substr(d0, p - d0)).c_str());
    // Out-of-range positions such as row 0 are not references; the caller then treats the text as
    // a name.
    if (col > kMaxSheetColumns || row < 1 || row > kMaxSheetRows) return false;
    pos = p;
    return true;
}

// A sheet name is written bare only when it is non-empty, does not start with a digit and holds
// only name characters. Otherwise it is wrapped in single quotes with each inner quote doubled,
// the form the tokenizer reads back.
std::string QuoteSheet(const std::string& sheet) {
    bool plain = !sheet.empty() && !IsDigit(sheet[0]);
    for (char c : sheet)
        if (!IsNameChar(c)) plain = false;
    if (plain) return sheet;
    std::string out = "'";
    for (char c : sheet) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

std::string RefText(const TRef& r) {
    // A broken reference keeps its sheet prefix, giving "Data!#REF!", which the tokenizer reads
    // back as a broken reference.
    std::string out = r.Sheet.empty() ? std::string() : QuoteSheet(r.Sheet) + "!";
    if (r.Broken) return out + "#REF!";
    auto cell = [](int row, int col, bool ar, bool ac) {
        return (ac ? "$" : "") + ColumnName(col) + (ar ? "$" : "") + std::to_string(row);
    };
    out += cell(r.Row1, r.Col1, r.AbsRow1, r.AbsCol1);
    if (r.IsRange) out += ":" + cell(r.Row2, r.Col2, r.AbsRow2, r.AbsCol2);
    return out;
}

}  // namespace

// Subtracting one before each step makes 26 give "Z" and 27 give "AA". For 28, 27%26=1 gives "B",
// then 27/26=1 gives "A", so "AB". Zero or a negative column gives an empty string.
std::string ColumnName(int column) {
    std::string s;
    while (column > 0) {
        int r = (column - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

std::string CellName(int row, int column) { return ColumnName(column) + std::to_string(row); }

std::vector<TFormulaToken> TokenizeFormula(std::string_view f) {
    std::vector<TFormulaToken> out;
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        // Whitespace only separates tokens and is not kept, so rebuilt text has no spaces.
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        TFormulaToken t;
        // Inside a string a doubled quote stands for one quote; the token holds the unquoted
        // value.
        if (c == '"') {
            t.Kind = TTokenKind::String;
            ++i;
            for (;;) {
                if (i >= f.size()) Bad(f, "a text is not closed");
                if (f[i] == '"') {
                    if (i + 1 < f.size() && f[i + 1] == '"') {
                        t.Text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t.Text += f[i++];
            }
        } else if (IsDigit(c) || (c == '.' && i + 1 < f.size() && IsDigit(f[i + 1]))) {
            // A number may start with "." when a digit follows. Digits and dots are taken together
            // and strtod reads the collected text.
            std::size_t p = i;
            while (p < f.size() && (IsDigit(f[p]) || f[p] == '.')) ++p;
            // "E" belongs to the number only when a digit follows it, after an optional sign. So
            // "2E" stays the number 2, and "E" starts the next token.
            if (p < f.size() && (f[p] == 'E' || f[p] == 'e')) {
                std::size_t q = p + 1;
                if (q < f.size() && (f[q] == '+' || f[q] == '-')) ++q;
                if (q < f.size() && IsDigit(f[q])) {
                    p = q;
                    while (p < f.size() && IsDigit(f[p])) ++p;
                }
            }
            t.Kind = TTokenKind::Number;
            t.Text = std::string(f.substr(i, p - i));
            t.Number = std::strtod(t.Text.c_str(), nullptr);
            i = p;
        } else if (c == '#') {
            // Error literals are matched by their full text. "#REF!" becomes a broken Ref token
            // rather than an Error, so it is written back through RefText like any other
            // reference.
            static const char* errors[] = {"#REF!", "#N/A", "#DIV/0!", "#VALUE!", "#NAME?", "#NUM!", "#NULL!"};
            bool found = false;
            for (const char* e : errors) {
                std::string_view ev(e);
                if (f.substr(i, ev.size()) == ev) {
                    t.Kind = TTokenKind::Error;
                    t.Text = e;
                    i += ev.size();
                    found = true;
                    break;
                }
            }
            if (!found) Bad(f, "unknown error value");
            if (t.Text == "#REF!") {
                t.Kind = TTokenKind::Ref;
                t.Ref.Broken = true;
            }
        } else if (c == '\'' || IsLetter(c) || c == '$' || c == '_') {
            std::size_t p = i;
            std::string sheet;
            bool hasSheet = false;
            // A quoted sheet name must be followed by "!"; a doubled quote inside it stands for
            // one quote.
            if (c == '\'') {
                ++p;
                for (;;) {
                    if (p >= f.size()) Bad(f, "a sheet name is not closed");
                    if (f[p] == '\'') {
                        if (p + 1 < f.size() && f[p + 1] == '\'') {
                            sheet += '\'';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    sheet += f[p++];
                }
                if (p >= f.size() || f[p] != '!') Bad(f, "a quoted name without \"!\"");
                ++p;
                hasSheet = true;
            } else {
                // Without quotes, the run of name characters and "$" is a sheet name only when "!"
                // follows it directly. Otherwise scanning starts again at p as a cell or a name.
                std::size_t q = p;
                while (q < f.size() && (IsNameChar(f[q]) || f[q] == '$')) ++q;
                if (q < f.size() && f[q] == '!') {
                    sheet = std::string(f.substr(p, q - p));
                    p = q + 1;
                    hasSheet = true;
                }
            }
            TRef r;
            r.Sheet = sheet;
            std::size_t q = p;
            // "Sheet!#REF!" is a broken reference that keeps its sheet.
            if (hasSheet && f.substr(q, 5) == "#REF!") {
                r.Broken = true;
                t.Kind = TTokenKind::Ref;
                t.Ref = r;
                i = q + 5;
            } else if (ReadCell(f, q, r.Row1, r.Col1, r.AbsRow1, r.AbsCol1)) {
                // A single cell also fills the second corner, so code that reads Row2/Col2 sees
                // the same cell.
                r.Row2 = r.Row1;
                r.Col2 = r.Col1;
                r.AbsRow2 = r.AbsRow1;
                r.AbsCol2 = r.AbsCol1;
                // A ":" joins a second cell only when one can be read there. Otherwise q stays on
                // the ":", and the next pass of the loop raises "unexpected ":"".
                if (q < f.size() && f[q] == ':') {
                    std::size_t q2 = q + 1;
                    if (ReadCell(f, q2, r.Row2, r.Col2, r.AbsRow2, r.AbsCol2)) {
                        r.IsRange = true;
                        q = q2;
                    }
                }
                t.Kind = TTokenKind::Ref;
                t.Ref = r;
                i = q;
            } else {
                // A sheet prefix must be followed by a cell, so "Data!Total" is rejected.
                if (hasSheet) Bad(f, "a sheet name without a cell");
                while (q < f.size() && (IsNameChar(f[q]) || f[q] == '$' || f[q] == ':')) ++q;
                t.Text = std::string(f.substr(p, q - p));
                i = q;
                std::size_t k = i;
                while (k < f.size() && f[k] == ' ') ++k;
                std::string upper;
                for (char ch : t.Text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // A name is a function when "(" follows, even after spaces. i moves to the "(" so
                // the parenthesis becomes its own token and the spaces are dropped. Function names
                // and TRUE/FALSE are upper-cased; other names keep their case.
                if (k < f.size() && f[k] == '(') {
                    t.Kind = TTokenKind::Func;
                    t.Text = upper;
                    i = k;
                } else if (upper == "TRUE" || upper == "FALSE") {
                    t.Kind = TTokenKind::Bool;
                    t.Text = upper;
                    t.Number = upper == "TRUE" ? 1 : 0;
                } else {
                    t.Kind = TTokenKind::Name;
                }
            }
        } else if (c == '(') {
            t.Kind = TTokenKind::LParen;
            t.Text = "(";
            ++i;
        } else if (c == ')') {
            t.Kind = TTokenKind::RParen;
            t.Text = ")";
            ++i;
        } else if (c == ',' || c == ';') {
            t.Kind = TTokenKind::Comma;
            t.Text = ",";
            ++i;
        } else if (c == '<' || c == '>') {
            t.Kind = TTokenKind::Op;
            t.Text = c;
            ++i;
            // "<=", ">=" and "<>" are read as one operator token.
            if (i < f.size() && (f[i] == '=' || (c == '<' && f[i] == '>'))) t.Text += f[i++];
        } else if (std::string_view("+-*/^&=%").find(c) != std::string_view::npos) {
            t.Kind = TTokenKind::Op;
            t.Text = c;
            ++i;
        } else {
            Bad(f, std::string("unexpected \"") + c + "\"");
        }
        out.push_back(std::move(t));
    }
    return out;
}

std::string FormulaText(const std::vector<TFormulaToken>& tokens) {
    std::string out;
    for (const TFormulaToken& t : tokens) {
        switch (t.Kind) {
            case TTokenKind::String: {
                out += '"';
                for (char c : t.Text) {
                    out += c;
                    if (c == '"') out += '"';
                }
                out += '"';
                break;
            }
            case TTokenKind::Ref: out += RefText(t.Ref); break;
            default: out += t.Text;
        }
    }
    return out;
}

bool ShiftSpan(int& first, int& last, const TShift& shift) {
    // Insertion: positions at or after At move by Count, so a span that starts before At and ends
    // at or after it widens. Span 3..8 with 2 inserted at 5 becomes 3..10.
    if (shift.Count > 0) {
        if (first >= shift.At) first += shift.Count;
        if (last >= shift.At) last += shift.Count;  // inserted inside: the span widens
        return true;
    }
    // Deletion of n positions At..end: an end inside the deleted block snaps to the block's edge,
    // and an end past it moves back by n. Span 3..8 with 5..6 deleted (At 5, Count -2, end 6)
    // becomes 3..6.
    const int n = -shift.Count, end = shift.At + n - 1;
    auto inside = [&](int v) { return v >= shift.At && v <= end; };
    const int f = inside(first) ? shift.At : (first > end ? first - n : first);
    const int l = inside(last) ? shift.At - 1 : (last > end ? last - n : last);
    // Span 5..6 with 5..6 deleted gives f 5 and l 4, so the result is false and first and last are
    // left as they were.
    if (l < f) return false;
    first = f;
    last = l;
    return true;
}

std::string ShiftFormula(std::string_view formula, const TShift& shift, bool ownSheet, std::string_view changedSheet) {
    if (shift.Count == 0) return std::string(formula);
    std::vector<TFormulaToken> tokens = TokenizeFormula(formula);
    bool changed = false;
    for (TFormulaToken& t : tokens) {
        if (t.Kind != TTokenKind::Ref || t.Ref.Broken) continue;
        // References without a sheet name follow ownSheet; named ones must equal changedSheet
        // exactly, with case counted.
        bool target = t.Ref.Sheet.empty() ? ownSheet : t.Ref.Sheet == changedSheet;
        if (!target) continue;
        TRef before = t.Ref;
        // Only the shifted dimension is edited, through references to the two ends of the span.
        int& first = shift.Rows ? t.Ref.Row1 : t.Ref.Col1;
        int& last = shift.Rows ? t.Ref.Row2 : t.Ref.Col2;
        if (!ShiftSpan(first, last, shift)) t.Ref.Broken = true;
        // An insertion can push a span past the sheet's last row or column; such a reference
        // becomes #REF!.
        int limit = shift.Rows ? kMaxSheetRows : kMaxSheetColumns;
        if (first > limit || last > limit) t.Ref.Broken = true;
        // A single cell's second corner follows the first, so the TRef stays consistent after the
        // move.
        if (!t.Ref.IsRange && !t.Ref.Broken) {
            t.Ref.Row2 = t.Ref.Row1;
            t.Ref.Col2 = t.Ref.Col1;
        }
        if (t.Ref.Broken || before.Row1 != t.Ref.Row1 || before.Row2 != t.Ref.Row2 || before.Col1 != t.Ref.Col1 ||
            before.Col2 != t.Ref.Col2)
            changed = true;
    }
    return changed ? FormulaText(tokens) : std::string(formula);
}

// Each of the four coordinates moves on its own. "$A1:B$2" moved by (1, 1) changes only the row of
// A1 and the column of B2, giving "$A2:C$2".
std::string OffsetFormula(std::string_view formula, int rows, int columns) {
    if (rows == 0 && columns == 0) return std::string(formula);
    std::vector<TFormulaToken> tokens = TokenizeFormula(formula);
    bool changed = false;
    for (TFormulaToken& t : tokens) {
        if (t.Kind != TTokenKind::Ref || t.Ref.Broken) continue;
        TRef& r = t.Ref;
        // Any non-zero move of a relative part counts as a change, even one that breaks the
        // reference. A coordinate below 1 or past the limit makes the whole reference #REF!.
        auto move = [&](int& v, bool abs, int by, int limit) {
            if (abs || by == 0) return;
            v += by;
            changed = true;
            if (v < 1 || v > limit) r.Broken = true;
        };
        move(r.Row1, r.AbsRow1, rows, kMaxSheetRows);
        move(r.Col1, r.AbsCol1, columns, kMaxSheetColumns);
        move(r.Row2, r.AbsRow2, rows, kMaxSheetRows);
        move(r.Col2, r.AbsCol2, columns, kMaxSheetColumns);
    }
    return changed ? FormulaText(tokens) : std::string(formula);
}

}  // namespace xl
