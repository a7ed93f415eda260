// Work on statement texts as the components keep them, before translation: the macros
// (&name) and parameters (:name) a text holds, macro expansion, and the two clause edits
// the platform makes on a query's text — replacing its ORDER BY clause and adding a
// condition to its WHERE clause. String literals, quoted names and comments are never
// looked into.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ora {

// Names in order of first appearance, each once (case ignored). ":=" is no parameter.
std::vector<std::string> MacroNames(std::string_view text);
std::vector<std::string> ParamNames(std::string_view text);

// The text with every &name replaced by value(name); a name value() answers none for
// stays as it is.
std::string ExpandMacros(std::string_view text, const std::function<std::optional<std::string>(std::string_view)>& value);

// The text with every :name replaced by value(name); a name value() answers none for
// stays. Only whole bind names outside literals and comments are replaced.
std::string ReplaceBinds(std::string_view text, const std::function<std::optional<std::string>(std::string_view)>& value);

// The top-level ORDER BY clause's column list ("" when there is none).
std::string GetOrderBy(std::string_view sql);
// The text with its top-level ORDER BY clause replaced by "ORDER BY fields", or removed
// when fields is blank; a text without one gets it at its end.
std::string SetOrderBy(std::string_view sql, std::string_view fields);
// The text with the condition joined to its top-level WHERE clause: "WHERE (old) AND
// (condition)", or a new WHERE clause before GROUP BY / ORDER BY / the end.
std::string AddWhere(std::string_view sql, std::string_view condition);

}  // namespace ora
