// The Oracle built-in functions the translated statements call (ORA_TO_CHAR, ORA_TRUNC,
// ORA_CONCAT …), registered on every connection. Dates are day numbers counted from
// 1899-12-30 (the platform's TDateTime), so date arithmetic (d + 1, d1 - d2) is plain
// arithmetic. Oracle's rules are kept where they differ from the engine's: '' is NULL,
// || ignores NULL, TRUNC and ROUND of dates, UPPER and LOWER of Cyrillic letters.
#pragma once

#include "ora/Engine.h"

#include <functional>
#include <string>

namespace ora {

// user: the session's user name for USER.
void RegisterDialectFunctions(IEngineConnection& connection, std::function<std::string()> user);

// Oracle date format models (YYYY, MM, DD, HH24, MI, SS, MON, DY …) both ways. Raises
// EOraError naming the text and the format when a text does not fit.
std::string FormatOraDate(double day, std::string_view format);
double ParseOraDate(std::string_view text, std::string_view format);
// A number as Oracle writes it without a format: no trailing zeros, "." as separator.
std::string OraNumberText(double value);

}  // namespace ora
