/*
 * Small helpers for writing SQL: upper-casing a string byte by byte, quoting a string literal, and
 * looking up a function name. The lookups check fixed sets: all known builtins, and the builtins
 * whose result is text, number or date.
 */
#include "ora/SqlWriter.h"

#include <cctype>

namespace ora::sql {

std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

std::string Literal(const std::string& s) {
    std::string r = "'";
    // Each single quote is doubled, so it's becomes 'it''s'.
    for (char c : s) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

bool IsOracleBuiltin(const std::string& name) {
    static const std::set<std::string> known = {
        "TO_CHAR",  "TO_DATE", "TO_NUMBER", "TRUNC", "ROUND", "ADD_MONTHS", "LAST_DAY", "MONTHS_BETWEEN",
        "UPPER",    "LOWER",   "INITCAP",   "MOD",   "CEIL",  "FLOOR",      "LPAD",     "RPAD",
        "INSTR",    "SUBSTR",  "CONCAT",    "POWER", "SQRT",  "GREATEST",   "LEAST",    "CHR",
        "ASCII",    "LENGTH",  "TRIM",      "LTRIM", "RTRIM", "REPLACE",    "ABS",      "SIGN",
        "COALESCE", "NULLIF",  "COUNT",     "SUM",   "AVG",   "MIN",        "MAX",      "NVL"};
    // The lookup is exact and case-sensitive against upper-case entries, so 'nvl' is found only
    // after passing through Upper.
    return known.count(name) > 0;
}

TValueHint CallHint(const std::string& name) {
    static const std::set<std::string> text = {"TO_CHAR", "SUBSTR", "UPPER", "LOWER",   "INITCAP", "TRIM", "LTRIM",
                                               "RTRIM",   "LPAD",   "RPAD",  "REPLACE", "CONCAT",  "CHR"};
    static const std::set<std::string> number = {"TO_NUMBER",      "COUNT", "SUM",  "AVG",    "ROUND", "MOD",   "CEIL",
                                                 "FLOOR",          "ABS",   "SIGN", "LENGTH", "INSTR", "POWER", "SQRT",
                                                 "MONTHS_BETWEEN", "ASCII"};
    static const std::set<std::string> date = {"TO_DATE", "ADD_MONTHS", "LAST_DAY"};
    // No name is in more than one of the three sets, so the order of checks does not change the
    // result. Builtins in none of them, such as NVL, TRUNC, MIN or MAX, give Unknown.
    if (text.count(name)) return TValueHint::Text;
    if (number.count(name)) return TValueHint::Number;
    if (date.count(name)) return TValueHint::Date;
    return TValueHint::Unknown;
}

}  // namespace ora::sql
