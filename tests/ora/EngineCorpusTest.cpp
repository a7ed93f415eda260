// One corpus of statements with the rows they must give (corpus/*.sqltest), run on the
// embedded engine and on the server: what one engine answers differently from the other
// fails here with the statement and both sets of rows in view.
#include "OraTestSupport.h"
#include "PgTestSupport.h"

#include "ora/OraDialect.h"
#include "ora/OraQuery.h"
#include "ora/Translator.h"
#include "rtl/Strings.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace oratest;

// One case read from a corpus file. Kind comes from the directive. Oracle sends the statement
// through the session's Oracle-style path (ExecSQL, or Translate and PrepareBound) instead of
// straight to the server. Line is the directive's line, used in failure messages.
struct TCase {
    enum class TKind { Ok, Error, Query } Kind = TKind::Ok;
    bool Oracle = false;
    // For an error case this is a fragment that must appear in the message. For a query it is the
    // expected rows, each ending in "\n".
    std::string Expected;  // the error's text, or the rows
    std::string Sql;
    int Line = 0;
};

// A file is read as blocks separated by blank lines. A block's first line that is neither blank
// nor starting with '#' is the directive. The lines after it are joined into Sql with "\n" until a
// "----" line in a query block; from then on each line goes to Expected. A blank line closes the
// block. A '#' line inside a block counts as SQL. A file that cannot be opened yields no cases.
std::vector<TCase> ReadCorpus(const std::string& path) {
    std::ifstream in(path);
    std::vector<TCase> cases;
    std::string line;
    int n = 0;
    // Points at cases.back() only after the push_back. No push_back happens while a block is open,
    // so the vector never reallocates under this pointer.
    TCase* open = nullptr;
    bool rows = false;
    while (std::getline(in, line)) {
        ++n;
        if (!open) {
            if (line.empty() || line[0] == '#') continue;
            TCase c;
            c.Line = n;
            std::istringstream head(line);
            std::string word, second;
            // For "statement error oracle no such table", word is "statement", second is "error"
            // and rest is "oracle no such table".
            head >> word >> second;
            if (word == "query") c.Kind = TCase::TKind::Query;
            else if (word == "statement" && second == "ok") c.Kind = TCase::TKind::Ok;
            else if (word == "statement" && second == "error") c.Kind = TCase::TKind::Error;
            else throw std::runtime_error(path + ":" + std::to_string(n) + ": unknown directive " + line);
            std::string rest;
            std::getline(head >> std::ws, rest);
            // A query's second word is not part of its kind, so it is put back in front of rest.
            // For example, "query oracle" gives rest "oracle".
            if (word == "query") rest = second + (rest.empty() ? "" : " " + rest);
            // This is a prefix test. substr(6) drops the word "oracle" and Trim drops the spaces,
            // so "oracle no such table" leaves Oracle true and Expected "no such table".
            if (rest.rfind("oracle", 0) == 0) {
                c.Oracle = true;
                rest = rtl::Trim(rest.substr(6));
            }
            c.Expected = rest;
            cases.push_back(c);
            open = &cases.back();
            rows = false;
            continue;
        }
        if (line.empty()) {
            open = nullptr;
            continue;
        }
        // "----" is a separator only in a query block. In other blocks it would be kept as SQL
        // text.
        if (open->Kind == TCase::TKind::Query && line == "----") {
            rows = true;
            open->Expected.clear();
            continue;
        }
        // Each row keeps its trailing "\n" so the text compares equal to what run builds: columns
        // joined by tabs, one "\n" per row.
        if (rows) open->Expected += line + "\n";
        else open->Sql += (open->Sql.empty() ? "" : "\n") + line;
    }
    return cases;
}

// Gives each column one text form so both engines can be compared as strings: "NULL" for null,
// to_string for integers, OraNumberText for floats, and the column's text for every other type.
std::string ValueText(ora::IEngineStatement& st, int c) {
    switch (st.ColumnType(c)) {
    case ora::TEngineType::Null: return "NULL";
    case ora::TEngineType::Integer: return std::to_string(st.ColumnInt(c));
    case ora::TEngineType::Float: return ora::OraNumberText(st.ColumnFloat(c));
    default: return std::string(st.ColumnText(c));
    }
}

class EngineCorpus : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { CR_SKIP_WITHOUT_SERVER(GetParam()); }
};

TEST_P(EngineCorpus, EveryStatementGivesTheSameRowsOnEveryEngine) {
    pgtest::TTestDatabase db(GetParam());
    // Only the embedded engine opens its database file here, with the same options MakeDatabase
    // uses. This happens before the session connects to the same address, and the returned
    // connection is dropped at once.
    if (!db.IsServer()) ora::OpenSQLiteConnection(db.Address(), {true, 2000});
    TOwner o;
    auto* s = vcl::Create<ora::TOraSession>(o.c);
    s->SetServer(db.Address());
    s->SetUsername("RUV");
    s->Connect();
    const std::string dir = CR_CORPUS_DIR;
    int checked = 0;
    // directory_iterator gives files in no set order. Cases within one file run in order on the
    // same session, so later statements see what earlier ones did.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".sqltest") continue;
        for (const TCase& c : ReadCorpus(entry.path().string())) {
            // Every failure message starts with file:line and the SQL, so the failing case can be
            // found in the corpus.
            const std::string at = entry.path().filename().string() + ":" + std::to_string(c.Line) + ": " + c.Sql;
            ora::TOraParams none;
            // A statement that is not a query is only executed, and "" is returned. For a query
            // the rows are flattened: two columns holding 1 and null become "1\tNULL\n".
            auto run = [&]() -> std::string {
                std::unique_ptr<ora::IEngineStatement> st;
                if (c.Kind != TCase::TKind::Query) {
                    if (c.Oracle) s->ExecSQL(c.Sql, none, "corpus");
                    else s->ExecServer(c.Sql);
                    return "";
                }
                if (c.Oracle) st = s->PrepareBound(*s->Translate(c.Sql, "corpus"), none);
                else st = s->Connection().Prepare(s->ServerSql(c.Sql));
                std::string rows;
                while (st->Step()) {
                    for (int i = 0; i < st->ColumnCount(); ++i) rows += (i ? "\t" : "") + ValueText(*st, i);
                    rows += "\n";
                }
                return rows;
            };
            ++checked;
            switch (c.Kind) {
            case TCase::TKind::Ok: EXPECT_NO_THROW(run()) << at; break;
            case TCase::TKind::Query: {
                std::string rows;
                try {
                    rows = run();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << at << "\n failed: " << e.what();
                    break;
                }
                EXPECT_EQ(rows, c.Expected) << at;
                break;
            }
            case TCase::TKind::Error:
                try {
                    run();
                    ADD_FAILURE() << at << "\n did not fail";
                } catch (const std::exception& e) {
                    // A substring match, so the corpus only needs the stable part of the engine's
                    // message.
                    EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << at << "\n failed with: " << e.what();
                }
                break;
            }
        }
    }
    EXPECT_GT(checked, 0) << "no corpus in " << dir;
}

// One test instance runs per engine in pgtest::kEngines, named by pgtest::EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, EngineCorpus, ::testing::ValuesIn(pgtest::kEngines), pgtest::EngineName);

}  // namespace
