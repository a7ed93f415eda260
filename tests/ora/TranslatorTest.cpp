// The dialect translator: the Oracle constructs the system's texts use, written for the
// engine, and the constructs it refuses, named with where they stand.
#include "ora/Translator.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class TCatalog : public ora::ICatalog {
public:
    std::optional<std::string> SchemaPrefix(std::string_view s) const override {
        // An empty prefix leaves RUV tables under their bare names, so "RUV.CARD" is written as
        // "CARD".
        if (s == "RUV") return std::string();
        if (s == "OC_57XX") return std::string("OC_57XX$");
        // No prefix means the schema is unknown, which produces the refusal "the unknown schema
        // XXX in XXX.V_CLIENTTRN".
        return std::nullopt;
    }
    // Unqualified objects resolve here, so the "GET_USER" in the assignment block is found under
    // RUV by HasProcedure.
    std::string DefaultSchema() const override { return "RUV"; }
    std::optional<std::string> SqlFunction(std::string_view schema, std::string_view object) const override {
        // Only RUV.REQUEST maps to an engine function, so "RUV.NO_FUNC" gets nothing and is
        // refused as an unknown function.
        if (schema == "RUV" && object == "REQUEST") return std::string("ORA_F_RUV__REQUEST");
        return std::nullopt;
    }
    // Package procedures are looked up by their dotted object name, for example
    // "LANG_PACK.SAVE_RUSSIAN_PHRASE" under OC_57XX, so "RUV.NO_SUCH.PROC" is refused.
    bool HasProcedure(std::string_view schema, std::string_view object) const override {
        return (schema == "RUV" && (object == "REQUEST" || object == "TEMP_SELECT_PACK.INS_ORDER_LINES_REPORT" ||
                                    object == "GET_USER")) ||
               (schema == "OC_57XX" && object == "LANG_PACK.SAVE_RUSSIAN_PHRASE");
    }
};

// Returns only the engine text. A refusal escapes as an exception and fails the calling test, or
// the EXPECT_NO_THROW around it.
std::string Sql(const std::string& oracle) {
    TCatalog c;
    return ora::Translate(oracle, c).Sql;
}

// Returns the refusal message. "(translated)" marks a statement that was accepted, so the failure
// output shows it instead of a message. Exceptions of any other type pass through.
std::string Refusal(const std::string& oracle) {
    TCatalog c;
    try {
        ora::Translate(oracle, c);
    } catch (const ora::ETranslateError& e) {
        return e.what();
    }
    return "(translated)";
}

TEST(Translator, WritesTheDialectsConstructsForTheEngine) {
    // Each pair maps Oracle text to the exact engine text. Together they show several rules:
    // ascending ORDER BY gets NULLS LAST and DESC gets NULLS FIRST, "rownum <= 1" becomes LIMIT 1,
    // each comparison is parenthesised, and '' becomes NULL.
    const std::pair<const char*, const char*> cases[] = {
        {"SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK FROM X",
         "SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN '-' ELSE '+' END AS RCHECK FROM X"},
        {"select nvl(a, 0), nvl2(b, 1, 2) from t",
         "SELECT IFNULL(a, 0), CASE WHEN b IS NOT NULL THEN 1 ELSE 2 END FROM t"},
        {"SELECT '' as RUV, '+' as RCHECK FROM sys.dual where rownum <=1",
         "SELECT NULL AS RUV, '+' AS RCHECK FROM (SELECT 'X' AS DUMMY) DUAL LIMIT 1"},
        {"SELECT a || ' ' || b FROM t", "SELECT ORA_CONCAT(a, ' ', b) FROM t"},
        {"SELECT * FROM RUV.CARD C, OC_57xx.dpr D WHERE C.ID = :pid",
         "SELECT * FROM CARD C, \"OC_57XX$DPR\" D WHERE (C.ID = :PID)"},
        {"SELECT RUV.REQUEST('OBJECT', 'PACKAGE', 'PARAM_PACK', NULL) as vrequest FROM DUAL",
         "SELECT ORA_F_RUV__REQUEST('OBJECT', 'PACKAGE', 'PARAM_PACK', NULL) AS vrequest FROM (SELECT 'X' AS DUMMY) "
         "DUAL"},
        {"SELECT trunc(sysdate), to_char(d, 'DD.MM.YYYY') FROM t",
         "SELECT ORA_TRUNC(ORA_SYSDATE()), ORA_TO_CHAR(d, 'DD.MM.YYYY') FROM t"},
        {"SELECT a FROM t ORDER BY a, b DESC", "SELECT a FROM t ORDER BY a NULLS LAST, b DESC NULLS FIRST"},
        {"SELECT a FROM t WHERE a != 1 AND b NOT IN (1, 2) OR c NOT LIKE 'x%'",
         "SELECT a FROM t WHERE (((a <> 1) AND (b NOT IN (1, 2))) OR (c NOT LIKE 'x%'))"},
        {"SELECT a FROM t MINUS SELECT a FROM u", "SELECT a FROM t EXCEPT SELECT a FROM u"},
        {"UPDATE OC_57xx.DFM t SET t.IS_TRANSLIT = 1 WHERE t.ID_DFM = 5",
         "UPDATE \"OC_57XX$DFM\" AS t SET IS_TRANSLIT = 1 WHERE (t.ID_DFM = 5)"},
        {"INSERT INTO oc_57xx.dpr (id_dpr, name) VALUES(3, 'R_Cards.dpr')",
         "INSERT INTO \"OC_57XX$DPR\" (id_dpr, name) VALUES (3, 'R_Cards.dpr')"},
        {"SELECT (NVL(MAX(id_dpr), 0) + 1) as dpr_id_next FROM oc_57xx.dpr",
         "SELECT (IFNULL(MAX(id_dpr), 0) + 1) AS dpr_id_next FROM \"OC_57XX$DPR\" dpr"},
        // Names the engine reads as its own words are quoted, so the statement still parses.
        {"SELECT t.update, key, abort FROM t WHERE update <= 0",
         "SELECT t.\"update\" AS \"update\", \"key\", \"abort\" FROM t WHERE (\"update\" <= 0)"},
    };
    // Streaming the Oracle text names the failing case among the fourteen.
    for (const auto& [oracle, engine] : cases) EXPECT_EQ(Sql(oracle), engine) << oracle;
}

// The expected text also shows that a qualified select item gains its bare name as an alias
// (IT.NAME AS NAME), while CRD.* stays as it is.
TEST(Translator, OuterJoinMarksBecomeLeftJoinsWithTheirConditions) {
    // The card query of the window: the constant conditions and the key join all go to
    // the ON clause of the store, so unticked cards stay in the result.
    EXPECT_EQ(Sql("SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nCRD.*\n"
                  "FROM RUV.v_ruv_card CRD , RUV.X$ORDER_LINES_REPORT X\n"
                  "WHERE '{G}' = X.GUID_SERVICE(+) AND\n'OraQuery1'   = X.NAME_QUERY(+) AND\n"
                  "CRD.ROWID_QUERY = X.ROWID_QUERY(+)\nORDER BY name"),
              "SELECT CASE WHEN X.GUID_SERVICE IS NULL THEN '-' ELSE '+' END AS RCHECK, CRD.* FROM V_RUV_CARD CRD "
              "LEFT JOIN \"X$ORDER_LINES_REPORT\" X ON (('{G}' = X.GUID_SERVICE) AND ('OraQuery1' = X.NAME_QUERY) AND "
              "(CRD.ROWID_QUERY = X.ROWID_QUERY)) ORDER BY name NULLS LAST");
    // Inner joins stay before the outer table; a condition on it without the mark stays a filter.
    EXPECT_EQ(Sql("SELECT IT.NAME FROM IT, CRD, X WHERE CRD.NAME = IT.\"NAME\" AND CRD.R = X.R(+) AND X.K IS NULL"),
              "SELECT IT.NAME AS NAME FROM IT, CRD LEFT JOIN X ON ((CRD.R = X.R)) WHERE (CRD.NAME = IT.\"NAME\") AND (X.K IS NULL)");
}

TEST(Translator, BlocksBecomeProcedureCallsWithTheirArguments) {
    TCatalog c;
    // The schema and object come back in upper case, as the catalog knows them. The bind ":text"
    // becomes BareBind "TEXT" without its colon, and the empty literal '' becomes NULL.
    const ora::TTranslation t = ora::Translate("begin OC_57xx.lang_pack.SAVE_RUSSIAN_PHRASE(:text,12,''); end;", c);
    ASSERT_EQ(t.Kind, ora::TStatementKind::Block);
    ASSERT_EQ(t.Steps.size(), 1u);
    EXPECT_EQ(t.Steps[0].Schema, "OC_57XX");
    EXPECT_EQ(t.Steps[0].Object, "LANG_PACK.SAVE_RUSSIAN_PHRASE");
    ASSERT_EQ(t.Steps[0].Args.size(), 3u);
    EXPECT_EQ(t.Steps[0].Args[0].BareBind, "TEXT");
    EXPECT_EQ(t.Steps[0].Args[1].Sql, "12");
    EXPECT_EQ(t.Steps[0].Args[2].Sql, "NULL");

    // A block holding only "null;" still yields one step, of kind Null, rather than none.
    const ora::TTranslation nothing = ora::Translate("begin\nnull;\nend;", c);
    ASSERT_EQ(nothing.Steps.size(), 1u);
    EXPECT_EQ(nothing.Steps[0].Kind, ora::TBlockStep::TKind::Null);

    // ":R := GET_USER" is a call whose result lands in Target "R". ":N := :A + 1" is an expression
    // step that keeps its engine text, parenthesised.
    const ora::TTranslation assign = ora::Translate("BEGIN :R := GET_USER; :N := :A + 1; END;", c);
    ASSERT_EQ(assign.Steps.size(), 2u);
    EXPECT_EQ(assign.Steps[0].Object, "GET_USER");
    EXPECT_EQ(assign.Steps[0].Target, "R");
    EXPECT_EQ(assign.Steps[1].Sql, "(:A + 1)");
}

TEST(Translator, HintsTellTheTypesOfComputedColumns) {
    TCatalog c;
    const ora::TTranslation t =
        ora::Translate("SELECT DECODE(X.G, NULL, '-', '+') AS RCHECK, sysdate D, COUNT(*) N, A.B FROM A, X", c);
    ASSERT_EQ(t.Columns.size(), 3u);
    EXPECT_EQ(t.Columns[0].Name, "RCHECK");
    EXPECT_EQ(t.Columns[0].Type, ora::TValueHint::Text);
    // The DECODE's results are '-' and '+', both one character long, so the text width is 1.
    EXPECT_EQ(t.Columns[0].Size, 1);
    EXPECT_EQ(t.Columns[1].Type, ora::TValueHint::Date);
    EXPECT_EQ(t.Columns[2].Type, ora::TValueHint::Number);
}

TEST(Translator, RefusesWhatItDoesNotKnowNamingTheConstructAndThePlace) {
    using namespace std::string_literals;
    // Each case pairs a statement with a fragment expected in the message. Positions count lines
    // and columns from 1. For "SELECT a FROM XXX.V_CLIENTTRN", the 14 characters "SELECT a FROM "
    // put XXX at column 15.
    const std::pair<std::string, const char*> cases[] = {
        {"SELECT a FROM t START WITH a = 1 CONNECT BY PRIOR a = b",
         "a hierarchical query (CONNECT BY) (line 1, column 17)"},
        {"SELECT a FROM XXX.V_CLIENTTRN", "the unknown schema XXX in XXX.V_CLIENTTRN (line 1, column 15)"},
        {"SELECT 'abc FROM t", "an unterminated string literal (line 1, column 8)"},
        {"SELECT a FROM t WHERE rownum <= 5 ORDER BY a", "ROWNUM together with ORDER BY"},
        {"SELECT a FROM t, u WHERE t.x(+) = u.y(+)", "an outer join mark (+) on two tables in one condition"},
        {"SELECT a FROM &shema.T", "the macro &shema that was not expanded (line 1, column 15)"},
        {"SELECT rank() over (order by a) FROM t", "an analytic function (OVER)"},
        {"SELECT a FROM t WHERE", "an unexpected end of the statement"},
        {"MERGE INTO t USING u ON (1=1)", "the statement MERGE"},
        {"begin RUV.NO_SUCH.PROC(1); end;", "the unknown server procedure RUV.NO_SUCH.PROC"},
        {"SELECT RUV.NO_FUNC(1) FROM DUAL", "the unknown function RUV.NO_FUNC"},
        // Bind names travel to the engine, which takes letters, digits, "_" and "$" in them.
        {"SELECT :P#1 FROM DUAL", "the bind variable :P#1 (line 1, column 8)"},
        {"SELECT :\"a b\" FROM DUAL", "the bind variable :a b (line 1, column 8)"},
        // A qualified star stands only as a whole item of the select list.
        {"SELECT C * D.* FROM D", "a qualified star (.*) inside an expression (line 1, column 12)"},
        {"SELECT -D.*, 1 FROM D", "a qualified star (.*) inside an expression (line 1, column 8)"},
        {"SELECT D.* update FROM D", "an alias of a qualified star (.*) (line 1, column 12)"},
        {"SELECT a FROM D WHERE (D.*) = 1", "a qualified star (.*) inside an expression (line 1, column 24)"},
        // The engine stops reading at a NUL byte, so the rest of the statement would be lost.
        {"SELECT 'a\0b' FROM DUAL"s, "a NUL character (line 1, column 10)"},
        {"SELECT \"A\0\" FROM DUAL"s, "a NUL character (line 1, column 10)"},
    };
    // Refusal runs a second time only to print the whole message when the fragment is missing.
    for (const auto& [oracle, what] : cases) EXPECT_NE(Refusal(oracle).find(what), std::string::npos) << oracle << " → " << Refusal(oracle);
}

// Nesting is bounded, so a statement of thousands of parentheses, signs or NOTs is refused
// instead of exhausting the stack; the depth real statements use passes.
TEST(Translator, RefusesNestingPastItsBoundAndTakesWhatRealStatementsUse) {
    // The helper writes depth openings, then "1", then depth closings. nested(2, "(", ")") gives
    // "((1))" and nested(2, "- ", "") gives "- - 1".
    auto nested = [](int depth, const std::string& open, const std::string& close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "1";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    for (const auto& [open, close] :
         {std::pair<std::string, std::string>{"(", ")"}, {"- ", ""}, {"(SELECT ", " FROM DUAL)"}}) {
        SCOPED_TRACE(open);
        // 100000 levels must be refused and 60 accepted, so the bound lies somewhere between them.
        EXPECT_NE(Refusal("SELECT " + nested(100000, open, close) + " FROM DUAL").find("nested deeper than"),
                  std::string::npos);
        EXPECT_NO_THROW(Sql("SELECT " + nested(60, open, close) + " FROM DUAL"));
    }
    // A run of NOTs has no closing text, so it gets the same check in a WHERE condition.
    EXPECT_NE(Refusal("SELECT 1 FROM DUAL WHERE " + nested(100000, "NOT ", "") + " = 1").find("nested deeper than"),
              std::string::npos);
    // Chains nest to the left as they are read.
    for (const std::string op : {" OR ", " AND ", " + ", " * "}) {
        std::string chain = "a";
        // 100000 operators join 100001 operands. Because each operator sits one level above the
        // previous one, a flat chain counts against the same bound as parentheses do.
        for (int i = 0; i < 100000; ++i) chain += op + "a";
        EXPECT_NE(Refusal("SELECT 1 FROM DUAL WHERE " + chain + " = 1").find("nested deeper than"), std::string::npos)
            << op;
    }
}

}  // namespace
