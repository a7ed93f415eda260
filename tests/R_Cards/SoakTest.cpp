// Consoles on one database at the same time — two on the embedded engine's file, eight
// on one PostgreSQL database — each ticking, unticking and running reports over cards
// of its own for a bounded time (CR_SOAK_SECONDS, a minute unless set). Each checks its
// own rounds as it goes (console soak); here all must finish cleanly (no lock or
// serialisation error reaches a user), have overlapped, and the workbooks they saved
// must be whole, pass the strict checker and show only the cards of the round that made
// them.
#include "ConsoleProgram.h"
#include "PgTestSupport.h"

#include "ora/Engine.h"
#include "ora/Translator.h"

#include "ComUnits/TempFolder.h"
#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct TRound {
    int Number = 0;
    std::set<std::string> Ticked;
    std::vector<std::string> Files;
};

struct TSession {
    std::string Name;
    std::vector<std::string> Cards;
    int Code = -1;
    std::string Log;
    std::vector<TRound> Rounds;
};

int SoakSeconds() {
    const char* v = std::getenv("CR_SOAK_SECONDS");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 60;
}

// The cards (by number) with servicings in the period, so that every choice among them
// gives every report data.
std::vector<std::string> ServedCards(const std::string& db, int count) {
    auto c = ora::OpenEngineConnection(db);
    auto st = c->Prepare(ora::ServerSqlFor(
        *c, "SELECT c.NAME FROM CARD c WHERE EXISTS (SELECT 1 FROM SERVICING t WHERE t.ID_CARD = c.ID_CARD AND "
            "t.IS_IBS = 0 AND t.DATEOF >= ?1 AND t.DATEOF < ?2) ORDER BY c.NAME LIMIT " +
                std::to_string(count)));
    st->Bind(1, rtl::EncodeDate(2025, 3, 1).Value());
    st->Bind(2, rtl::EncodeDate(2025, 4, 1).Value());
    std::vector<std::string> out;
    while (st->Step()) out.push_back(std::to_string(st->ColumnInt(0)));
    return out;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "round N: ticked A,B (how); saved <file> <file>"
std::vector<TRound> Rounds(const std::string& log) {
    static const std::regex line(R"(^round (\d+): ticked ([0-9,]+) \([^)]*\); saved(.*)$)");
    static const std::regex file(R"(<([^>]+)>)");
    std::vector<TRound> out;
    std::istringstream in(log);
    std::string text;
    std::smatch m;
    while (std::getline(in, text)) {
        if (!std::regex_match(text, m, line)) continue;
        TRound r;
        r.Number = std::stoi(m[1]);
        std::stringstream cards(m[2].str());
        for (std::string c; std::getline(cards, c, ',');) r.Ticked.insert(c);
        const std::string files = m[3];
        for (std::sregex_iterator f(files.begin(), files.end(), file), end; f != end; ++f) r.Files.push_back((*f)[1]);
        out.push_back(std::move(r));
    }
    return out;
}

class Soak : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { CR_SKIP_WITHOUT_SERVER(GetParam()); }
};

TEST_P(Soak, ConsolesKeepTheirOwnTicksListsAndReports) {
    const bool server = GetParam() == "PostgreSQL";
    const int consoles = server ? 8 : 2;
    const int perConsole = server ? 4 : 6;
    const std::string db = server ? servertest::DemoDatabaseOnce(120, 6000, 5, "PostgreSQL") : ConsoleDemoDb();
    const std::vector<std::string> served = ServedCards(db, consoles * perConsole);
    ASSERT_EQ(served.size(), static_cast<std::size_t>(consoles * perConsole));
    TTempFolder work;
    std::vector<TSession> sessions(static_cast<std::size_t>(consoles));
    for (int i = 0; i < consoles; ++i) {
        TSession& s = sessions[static_cast<std::size_t>(i)];
        s.Name = std::string(1, static_cast<char>('a' + i));
        s.Cards.assign(served.begin() + i * perConsole, served.begin() + (i + 1) * perConsole);
    }
    const int seconds = SoakSeconds();

    // Both at once; each one's output and exit code go to files of its own.
    std::string both;
    int seed = 11;
    for (TSession& session : sessions) {
        TSession* s = &session;
        const fs::path dir = fs::path(work.Path()) / s->Name;
        fs::create_directories(dir);
        both += "(" + rtl::HostExeFolder() + "console soak --db '" + db + "' --cards " + Joined(s->Cards) +
                " --report 0 --report 12 --from 2025-03-01 --to 2025-03-31 --save '" + (dir / "out").string() +
                "' --seconds " + std::to_string(seconds) + " --seed " + std::to_string(seed++) + " > '" +
                (dir / "log").string() + "' 2>&1; echo $? > '" + (dir / "rc").string() + "') & ";
    }
    both += "wait";
    ASSERT_EQ(std::system(both.c_str()), 0);

    for (TSession& session : sessions) {
        TSession* s = &session;
        const fs::path dir = fs::path(work.Path()) / s->Name;
        s->Code = std::stoi("0" + ReadFile(dir / "rc"));
        s->Log = ReadFile(dir / "log");
        s->Rounds = Rounds(s->Log);
        // The console's own count of what it did, for the test log.
        if (const std::size_t at = s->Log.rfind("console soak: "); at != std::string::npos)
            std::printf("console %s: %s", s->Name.c_str(), s->Log.substr(at + 14).c_str());
        SCOPED_TRACE("console " + s->Name + ":\n" + s->Log.substr(s->Log.size() > 4000 ? s->Log.size() - 4000 : 0));
        EXPECT_EQ(s->Code, 0);
        EXPECT_NE(s->Log.find("every round checked out"), std::string::npos);
        // Enough rounds that the two overlapped many times over.
        ASSERT_GE(s->Rounds.size(), 3u);
        for (std::size_t i = 0; i < s->Rounds.size(); ++i) {
            const TRound& r = s->Rounds[i];
            EXPECT_EQ(r.Number, static_cast<int>(i) + 1);
            EXPECT_EQ(r.Files.size(), 2u);
            for (const std::string& c : r.Ticked)
                EXPECT_NE(std::find(s->Cards.begin(), s->Cards.end(), c), s->Cards.end()) << "round " << r.Number;
            for (const std::string& f : r.Files) EXPECT_TRUE(fs::exists(f)) << f;
        }
        // Nothing else was saved than the rounds report.
        std::size_t saved = 0;
        for (const auto& e : fs::recursive_directory_iterator(dir / "out")) saved += e.is_regular_file();
        EXPECT_EQ(saved, 2 * s->Rounds.size());
    }

    // A sample of each one's workbooks, read back independently: the servicings report of a
    // round lists the cards of that round and no other card of either console.
    std::set<std::string> everyCard(served.begin(), served.end());
    for (TSession& session : sessions) {
        TSession* s = &session;
        const std::size_t n = s->Rounds.size();
        // Four rounds of each of two consoles; the first and the last of each of eight.
        const std::vector<std::size_t> sample = sessions.size() > 2 ? std::vector<std::size_t>{0, n - 1}
                                                                    : std::vector<std::size_t>{0, n / 3, (2 * n) / 3, n - 1};
        for (std::size_t i : sample) {
            const TRound& r = s->Rounds[i];
            SCOPED_TRACE("console " + s->Name + ", round " + std::to_string(r.Number));
            for (const std::string& f : r.Files) xltest::ExpectValidWorkbook(f);
            const auto servicings = std::find_if(r.Files.begin(), r.Files.end(), [](const std::string& f) {
                return fs::path(f).filename().string().rfind("Отчет_по_обслуживаниям", 0) == 0;
            });
            ASSERT_NE(servicings, r.Files.end());
            const xltest::TReadBack back = xltest::ReadBack(*servicings);
            std::set<std::string> shown;
            for (const auto& [ref, cell] : back.Cells)
                if (everyCard.count(cell.Value)) shown.insert(cell.Value);
            EXPECT_EQ(shown, r.Ticked);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Soak, ::testing::ValuesIn(pgtest::kEngines), pgtest::EngineName);

}  // namespace
