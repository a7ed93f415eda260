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

struct TCase {
    enum class TKind { Ok, Error, Query } Kind = TKind::Ok;
    bool Oracle = false;
    std::string Expected;  // the error's text, or the rows
    std::string Sql;
    int Line = 0;
};

std::vector<TCase> ReadCorpus(const std::string& path) {
    std::ifstream in(path);
    std::vector<TCase> cases;
    std::string line;
    int n = 0;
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
            head >> word >> second;
            if (word == "query") c.Kind = TCase::TKind::Query;
            else if (word == "statement" && second == "ok") c.Kind = TCase::TKind::Ok;
            else if (word == "statement" && second == "error") c.Kind = TCase::TKind::Error;
            else throw std::runtime_error(path + ":" + std::to_string(n) + ": unknown directive " + line);
            std::string rest;
            std::getline(head >> std::ws, rest);
            if (word == "query") rest = second + (rest.empty() ? "" : " " + rest);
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
        if (open->Kind == TCase::TKind::Query && line == "----") {
            rows = true;
            open->Expected.clear();
            continue;
        }
        if (rows) open->Expected += line + "\n";
        else open->Sql += (open->Sql.empty() ? "" : "\n") + line;
    }
    return cases;
}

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
    if (!db.IsServer()) ora::OpenSQLiteConnection(db.Address(), {true, 2000});
    TOwner o;
    auto* s = vcl::Create<ora::TOraSession>(o.c);
    s->SetServer(db.Address());
    s->SetUsername("RUV");
    s->Connect();
    const std::string dir = CR_CORPUS_DIR;
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".sqltest") continue;
        for (const TCase& c : ReadCorpus(entry.path().string())) {
            const std::string at = entry.path().filename().string() + ":" + std::to_string(c.Line) + ": " + c.Sql;
            ora::TOraParams none;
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
                    EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << at << "\n failed with: " << e.what();
                }
                break;
            }
        }
    }
    EXPECT_GT(checked, 0) << "no corpus in " << dir;
}

// A bind that is first only tested for NULL and then compared ("an empty bound is
// open") is one value to every engine, read whole or through a cursor a block at a
// time, with the bound given or empty.
TEST_P(EngineCorpus, ABindTestedForNullAndComparedRunsWholeAndThroughACursor) {
    pgtest::TTestDatabase db(GetParam());
    auto c = ora::OpenEngineConnection(db.Address(), {true, 2000});
    ora::ExecServerScript(*c,
                          "CREATE TABLE T(ID NUMBER(10) PRIMARY KEY, PCT NUMBER(5,2) NOT NULL);"
                          "INSERT INTO T VALUES (1, 2.5), (2, 5), (3, 7.25)");
    const std::string sql = ora::ServerSqlFor(
        *c, "SELECT ID FROM T WHERE (?1 IS NULL OR PCT >= ?1) AND (?2 IS NULL OR PCT <= ?2) ORDER BY ID");
    const struct {
        rtl::Variant From, To;
        std::string Ids;
    } cases[] = {
        {rtl::Variant::Null(), rtl::Variant::Null(), "1 2 3 "},
        {rtl::Variant(3.0), rtl::Variant::Null(), "2 3 "},
        {rtl::Variant::Null(), rtl::Variant(5.0), "1 2 "},
        {rtl::Variant(5), rtl::Variant(5), "2 "},
    };
    for (const int block : {100, 0})
        for (const auto& k : cases) {
            auto st = c->Prepare(sql);
            if (block) st->SetFetchBlock(block);
            st->Bind(1, k.From);
            st->Bind(2, k.To);
            std::string ids;
            try {
                while (st->Step()) ids += std::to_string(st->ColumnInt(0)) + " ";
            } catch (const std::exception& e) {
                ADD_FAILURE() << "block " << block << ", " << k.Ids << ": " << e.what();
            }
            EXPECT_EQ(ids, k.Ids) << "block " << block;
        }
}

// Loads filled side by side, as a card's servicings and then the card are, each past
// what a server takes at once, keep every row of each whichever finishes first.
TEST_P(EngineCorpus, LoadsFilledSideBySideKeepEveryRowWhicheverFinishesFirst) {
    pgtest::TTestDatabase db(GetParam());
    auto c = ora::OpenEngineConnection(db.Address(), {true, 2000});
    ora::ExecServerScript(*c,
                          "CREATE TABLE A(ID NUMBER(10) PRIMARY KEY, NOTE VARCHAR2(200));"
                          "CREATE TABLE B(ID NUMBER(10) PRIMARY KEY, NOTE VARCHAR2(200))");
    c->Begin();
    auto a = c->BulkLoad("A", {"ID", "NOTE"});
    auto b = c->BulkLoad("B", {"ID", "NOTE"});
    const int rows = 20000;
    for (int i = 1; i <= rows; ++i) {
        const rtl::Variant longer[] = {i, std::string(90, 'a') + std::to_string(i)};
        a->AddRow(longer);
        const rtl::Variant shorter[] = {i, std::string(60, 'b') + "\t\\" + std::to_string(i)};
        b->AddRow(shorter);
    }
    b->Finish();
    a->Finish();
    c->Commit();
    for (const char* table : {"A", "B"}) {
        auto st = c->Prepare(std::string("SELECT count(*), sum(ID), max(length(NOTE)) FROM ") + table);
        ASSERT_TRUE(st->Step());
        EXPECT_EQ(st->ColumnInt(0), rows) << table;
        EXPECT_EQ(st->ColumnInt(1), static_cast<long long>(rows) * (rows + 1) / 2) << table;
        EXPECT_EQ(st->ColumnInt(2), std::string(table) == "A" ? 95 : 67) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineCorpus, ::testing::ValuesIn(pgtest::kEngines), pgtest::EngineName);

}  // namespace
