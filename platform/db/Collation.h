// Text comparison of the data layer. Order (indexes, filters with <, >, <=, >=) follows
// the Russian collation of the program's sorted string lists: "ё" beside "е", lower case
// before upper case on otherwise equal texts, Latin before Cyrillic; optionally without
// regard to case. Equality (filters with = and <>, Locate) stays exact: bytes, or
// letters compared with their case folded.
#pragma once

#include <string>
#include <string_view>

namespace db {

// <0, 0 or >0 as a sorts before, with or after b.
int CollateTexts(std::string_view a, std::string_view b, bool ignoreCase);
// Exact equality, or equality with Latin, Cyrillic and Latin-1 letters folded.
bool SameTexts(std::string_view a, std::string_view b, bool ignoreCase) noexcept;
// Whether `text` starts with `prefix` under the rules of SameTexts.
bool StartsWithText(std::string_view text, std::string_view prefix, bool ignoreCase) noexcept;
// Appends the text's sort key: keys compared as bytes order texts as CollateTexts does.
void AppendSortKey(std::string& key, std::string_view text, bool ignoreCase);

}  // namespace db
