// The Oracle-style layer against what a careful engineer would write by hand, in one run
// on one demo database:
//  - ticking every card of the cards query on the server with one RCHECK_ALL call,
//    against ticking them one by one through SetCheckFldValue (each tick mirrored to the
//    tick store, as the operator's clicks are);
//  - opening the cards query (joined to the tick store) through TOraQuery and reading
//    every row, against stepping the same translated statement through the SQLite C API
//    into plain structs;
//  - making a demo database with a million servicings: time and size.
//   ora_bench [--cards=N] [--servicings=M] [--runs=R]
#include "ComUnits/uComFunctions.h"
#include "ora/OraQuery.h"
#include "ora/OraStoredProc.h"
#include "ora/SqlText.h"
#include "server/DemoData.h"
#include "server/ServerObjects.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The & macros are filled in by TBench. The outer join to the tick store makes RCHECK '+' where a
// tick row exists for this guid, query name and row id, and '-' otherwise.
const char* const kCardsQuery =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nCRD.*\n"
    "FROM &shema.v_ruv_card CRD , &SHEMA.X$ORDER_LINES_REPORT X\nWHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND\n"
    "&NAME_QUERY   = X.NAME_QUERY(+) AND\nCRD.ROWID_QUERY = X.ROWID_QUERY(+)\n&ORDER &FIELD";
// The service guid that ticks are stored under. The query macro, the stored procedure and the
// cleanup all use this same value.
constexpr const char* kGuid = "{BENCH-0000}";

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The median of several runs of the work.
double Median(int runs, const std::function<double()>& work) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(work());
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

struct TBench {
    // The owner is created first. The session, the query and each stored procedure are given it as
    // owner, and the destructor frees it.
    vcl::TComponent* owner = vcl::Create<vcl::TComponent>(nullptr);
    ora::TOraSession* session = nullptr;
    ora::TOraQuery* cards = nullptr;

    // Connects the session to the database file, then sets up the cards query. All macros are
    // filled before the query is first opened.
    explicit TBench(const std::string& file) {
        session = vcl::Create<ora::TOraSession>(owner);
        session->SetServer(file);
        session->SetUsername("RUV");
        server::Attach(*session);
        session->Connect();
        cards = vcl::Create<ora::TOraQuery>(owner);
        cards->SetName("OraQuery1");
        cards->SetSession(session);
        cards->SetSQLText(kCardsQuery);
        cards->MacroByName("shema").SetValue("RUV");
        cards->MacroByName("GUID_SERVICE").SetAsString(kGuid);
        cards->MacroByName("NAME_QUERY").SetAsString("OraQuery1");
        cards->MacroByName("ORDER").SetValue("ORDER BY");
        cards->MacroByName("FIELD").SetValue("NAME");
        cards->SetLocalUpdate(true);
        cards->SetFetchAll(true);
    }
    ~TBench() { rtl::TObject::Free(owner); }

    // Empties the tick store so that each tick method starts with no card ticked.
    void ClearTicks() { session->Connection().Execute("DELETE FROM \"X$ORDER_LINES_REPORT\""); }
    // Counts tick rows. main reads it after each method to show how many cards each one ticked.
    long long Ticks() {
        auto st = session->Connection().Prepare("SELECT count(*) FROM \"X$ORDER_LINES_REPORT\"");
        st->Step();
        return st->ColumnInt(0);
    }

    // The query is reopened after clearing, so every RCHECK reads '-'. Timing starts after the
    // open, so it covers only the per-row SetCheckFldValue calls.
    double TickOneByOne() {
        ClearTicks();
        cards->Close();
        cards->Open();
        const auto t = Clock::now();
        db::TField* check = cards->FieldByName("RCHECK");
        cards->DisableControls();
        for (cards->First(); !cards->Eof(); cards->Next()) SetCheckFldValue(check, true);
        cards->EnableControls();
        return Seconds(t);
    }

    // The procedure is built outside the timing; setting its parameters and executing it are
    // timed. It receives the query's final SQL with the ordering removed by SetOrderBy.
    double TickOnServer() {
        ClearTicks();
        cards->Close();
        auto* proc = vcl::Create<ora::TOraStoredProc>(owner);
        proc->SetSession(session);
        proc->SetStoredProcName("RUV.TEMP_SELECT_PACK.RCHECK_ALL");
        const auto t = Clock::now();
        proc->ParamByName("PGUID_SERVICE").SetAsString(kGuid);
        proc->ParamByName("PNAME_QUERY").SetAsString("OraQuery1");
        proc->ParamByName("PSQL").SetAsString(ora::SetOrderBy(cards->FinalSQL(), ""));
        proc->ParamByName("PTYPERCHECK").SetAsString("ALL");
        proc->ExecProc();
        const double s = Seconds(t);
        rtl::TObject::Free(proc);
        return s;
    }

    // With fetch-all set, the timed Open includes reading every row. RecordCount then reports how
    // many rows were read.
    double OpenQuery(long long& rows) {
        cards->Close();
        const auto t = Clock::now();
        cards->Open();
        rows = cards->RecordCount();
        return Seconds(t);
    }

    // The same statement, stepped by hand into structs holding every column.
    double OpenByHand(const std::string& file, long long& rows) {
        // The statement is translated before timing starts, so only prepare, stepping and copying
        // are measured.
        const auto translated = session->Translate(cards->FinalSQL(), "bench");
        struct TRow {
            std::vector<double> numbers;
            std::vector<std::string> texts;
        };
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // The tick store is private to the session; the hand-written reader gets its own.
        sqlite3_exec(db, "CREATE TEMP TABLE \"X$ORDER_LINES_REPORT\"(GUID_SERVICE TEXT, NAME_QUERY TEXT, ROWID_QUERY TEXT,"
                         " PRIMARY KEY(GUID_SERVICE, NAME_QUERY, ROWID_QUERY)) WITHOUT ROWID", nullptr, nullptr, nullptr);
        const auto t = Clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, translated->Sql.c_str(), -1, &st, nullptr);
        std::vector<TRow> out;
        const int n = sqlite3_column_count(st);
        // Text columns are copied into texts. Every other column is read as a double, which covers
        // integers and NULLs.
        while (sqlite3_step(st) == SQLITE_ROW) {
            TRow r;
            r.numbers.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    r.texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                         static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
                else
                    r.numbers.push_back(sqlite3_column_double(st, c));
            }
            out.push_back(std::move(r));
        }
        sqlite3_finalize(st);
        const double s = Seconds(t);
        rows = static_cast<long long>(out.size());
        sqlite3_close(db);
        return s;
    }
};

// Matches only the exact name followed by '='. The first such argument wins, and a value atoll
// cannot read gives 0.
long long Arg(int argc, char** argv, const char* name, long long def) {
    const std::size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return std::atoll(argv[i] + n + 1);
    return def;
}

}  // namespace

int main(int argc, char** argv) {
    const int cards = static_cast<int>(Arg(argc, argv, "--cards", 100000));
    const long long servicings = Arg(argc, argv, "--servicings", 1000000);
    const int runs = static_cast<int>(Arg(argc, argv, "--runs", 3));
    // mkdtemp rewrites the X's in place, which is why the pattern is a writable array.
    char pattern[] = "/tmp/ora_bench_XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    try {
        // The demo database with a million servicings.
        server::TDemoOptions big;
        // The large database is timed and measured, then removed. The other tests use a separate
        // database with no servicings.
        big.Servicings = servicings;
        big.Cards = 50000;
        auto t = Clock::now();
        const server::TDemoSummary made = server::MakeDemoDatabase(dir + "/big.db", big);
        const double makeSeconds = Seconds(t);
        std::printf("demo-db: %lld servicings, %d cards: %.2f s, %.1f MB\n", made.Servicings, made.Cards, makeSeconds,
                    static_cast<double>(made.Bytes) / (1024.0 * 1024.0));
        std::filesystem::remove(dir + "/big.db");

        server::TDemoOptions o;
        o.Cards = cards;
        o.Servicings = 0;
        const std::string file = dir + "/cards.db";
        server::MakeDemoDatabase(file, o);
        TBench b(file);

        long long rows = 0, handRows = 0;
        // The query timings run before any ticking, so both readers join an empty tick store.
        const double open = Median(runs, [&] { return b.OpenQuery(rows); });
        const double hand = Median(runs, [&] { return b.OpenByHand(file, handRows); });
        std::printf("open the cards query, %lld rows: TOraQuery %.3f s, by hand on the C API %.3f s (%lld rows): ratio %.2fx\n",
                    rows, open, hand, handRows, open / hand);

        const double server = Median(runs, [&] { return b.TickOnServer(); });
        const long long serverTicks = b.Ticks();
        // Ticking one by one runs only once, while the others use the median of several runs.
        const double oneByOne = Median(1, [&] { return b.TickOneByOne(); });
        const long long handTicks = b.Ticks();
        std::printf("tick all %lld cards: RCHECK_ALL %.3f s (%lld ticks), one by one through SetCheckFldValue %.3f s (%lld ticks):"
                    " ratio %.1fx\n",
                    static_cast<long long>(cards), server, serverTicks, oneByOne, handTicks, oneByOne / server);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ora_bench: %s\n", e.what());
        // The temporary directory is removed on the error path too, before main returns 1.
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
