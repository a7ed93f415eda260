// Statement texts before translation: macros and parameters found outside literals and
// comments, macro expansion, and the ORDER BY and WHERE edits.
#include "ora/SqlText.h"

#include <gtest/gtest.h>

namespace {

// Names come back in order of first use, with duplicates dropped (:PA appears twice) and case
// kept. ":=" is assignment, not a parameter. Names inside quotes and comments are not found.
TEST(SqlText, FindsMacrosAndParametersOutsideLiteralsAndComments) {
    const char* text = "SELECT ':NOT', '&NOT' -- :NOT &NOT\nFROM &shema.T WHERE A = :PA AND B := :pb /* :NOT */ AND C = :PA &ORDER &FIELD";
    EXPECT_EQ(ora::MacroNames(text), (std::vector<std::string>{"shema", "ORDER", "FIELD"}));
    EXPECT_EQ(ora::ParamNames(text), (std::vector<std::string>{"PA", "pb"}));
}

// When the callback returns nullopt the macro is left as written (&FIELD). A macro inside quotes
// is not expanded. The '.' after &shema ends the name and stays in the text.
TEST(SqlText, ExpandsMacrosByName) {
    const std::string out = ora::ExpandMacros("SELECT * FROM &shema.T '&shema' &ORDER &FIELD",
                                              [](std::string_view n) -> std::optional<std::string> {
                                                  if (n == "shema") return std::string("RUV");
                                                  if (n == "ORDER") return std::string("ORDER BY");
                                                  return std::nullopt;
                                              });
    EXPECT_EQ(out, "SELECT * FROM RUV.T '&shema' ORDER BY &FIELD");
}

// GetOrderBy takes the top-level clause and skips the one in the subquery. An empty order removes
// the clause but keeps the space before it. A clause before FOR UPDATE is replaced in place. When
// there is no clause, the text's trailing newline is dropped before one is added.
TEST(SqlText, ReplacesRemovesAndAddsTheOrderByClause) {
    EXPECT_EQ(ora::GetOrderBy("SELECT a FROM t WHERE b IN (SELECT c FROM u ORDER BY c) ORDER BY a, b DESC"), "a, b DESC");
    EXPECT_EQ(ora::SetOrderBy("SELECT a FROM t ORDER BY a", ""), "SELECT a FROM t ");
    EXPECT_EQ(ora::SetOrderBy("SELECT a FROM t ORDER BY a FOR UPDATE", "b"), "SELECT a FROM t ORDER BY b FOR UPDATE");
    EXPECT_EQ(ora::SetOrderBy("SELECT a FROM t\n", "b"), "SELECT a FROM t ORDER BY b");
}

// The existing condition is put in parentheses before the AND, so its OR keeps its meaning.
// Without a WHERE, the condition goes before ORDER BY. A WHERE inside a subquery in FROM does not
// count.
TEST(SqlText, AddsAConditionToTheTopLevelWhereClause) {
    EXPECT_EQ(ora::AddWhere("SELECT * FROM t WHERE a = 1 OR b = 2 ORDER BY a", "ID = :ID"),
              "SELECT * FROM t WHERE (a = 1 OR b = 2) AND (ID = :ID) ORDER BY a");
    EXPECT_EQ(ora::AddWhere("SELECT * FROM t ORDER BY a", "ID = :ID"), "SELECT * FROM t WHERE ID = :ID ORDER BY a");
    EXPECT_EQ(ora::AddWhere("SELECT * FROM (SELECT x FROM u WHERE y = 1) v", "x = 2"),
              "SELECT * FROM (SELECT x FROM u WHERE y = 1) v WHERE x = 2");
}

}  // namespace
