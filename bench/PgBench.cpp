// The server edition against the embedded one, in one run on the same demo data:
//  - the servicings report (server procedure -> data set -> template build -> .xlsx)
//    over every card's servicings on PostgreSQL next to the same on SQLite (wall time:
//    on the server much of the work is in another process);
//  - ticking every card of the cards query on the server in one RCHECK_ALL call, against
//    ticking them one by one through SetCheckFldValue over the same connection (each
//    tick a round trip to the server, as the operator's clicks are);
//  - loading a demo database of a million servicings into PostgreSQL (bulk copy).
// The server is CR_PG_CONNINFO or --pg=URI; each part works in a schema of its own,
// dropped at the end. A plain timed program; it prints the ratios.
//   pg_bench [--pg=URI] [--cards=N] [--servicings=M] [--load=L]
#include "R_Cards/uEXLRuvCrd_Trn.h"

#include "ComUnits/uComFunctions.h"
#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraQuery.h"
#include "ora/OraStoredProc.h"
#include "ora/SqlText.h"
#include "ora/Translator.h"
#include "server/DemoData.h"
#include "server/Packages.h"
#include "server/ServerObjects.h"
#include "vcl/ScriptedUI.h"
#include "xl/Shell.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time since `from` as fractional seconds (1500 ms gives 1.5), read from the steady
// clock so changes to the system clock cannot skew a timing.
double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Deleter for unique_ptr, so objects made by vcl::Create are released through rtl::TObject::Free
// rather than delete.
struct TFree {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};

// The outer join to X$ORDER_LINES_REPORT leaves X.GUID_SERVICE null for a card with no tick row,
// so DECODE gives RCHECK '-' there and '+' for a ticked card; the & macros are filled in by
// CardsQuery.
const char* const kCardsQuery =
    "SELECT DECODE(X.GUID_SERVICE, NULL, '-', '+') AS RCHECK,\nCRD.*\n"
    "FROM &shema.v_ruv_card CRD , &SHEMA.X$ORDER_LINES_REPORT X\nWHERE &GUID_SERVICE = X.GUID_SERVICE(+) AND\n"
    "&NAME_QUERY   = X.NAME_QUERY(+) AND\nCRD.ROWID_QUERY = X.ROWID_QUERY(+)";
// One service guid is used by both the query's macro and the RCHECK_ALL argument, so both ways of
// ticking act for the same service.
constexpr const char* kGuid = "{BENCH-0000}";

// A schema of its own on the server, dropped at the end.
struct TSchema {
    std::string Server, Name, Address;
    TSchema(std::string server, const std::string& name) : Server(std::move(server)), Name(name) {
        auto db = ora::OpenPgConnection(Server);
        db->Execute("DROP SCHEMA IF EXISTS " + Name + " CASCADE; CREATE SCHEMA " + Name);
        Address = Server + (Server.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + Name;
    }
    // Uses a connection of its own, independent of any session, and swallows errors, since a throw
    // from a destructor during unwinding would end the program.
    ~TSchema() {
        try {
            ora::OpenPgConnection(Server)->Execute("DROP SCHEMA IF EXISTS " + Name + " CASCADE");
        } catch (...) {
        }
    }
};

// The session is owned by `owner` and freed with it; server::Attach is called before Connect.
ora::TOraSession* Open(vcl::TComponent* owner, const std::string& db) {
    auto* s = vcl::Create<ora::TOraSession>(owner);
    s->SetServer(db);
    s->SetUsername("RUV");
    server::Attach(*s);
    s->Connect();
    return s;
}

// The servicings report as the window runs it over every card of the year.
double Report(ora::TOraSession* session, const std::string& target, int& rows) {
    // Every card is listed in X$ARRAY before the clock starts, so this setup is not timed; the
    // DELETE after the build empties it again, so the next run does not list each card twice.
    session->Connection().Execute(session->ServerSql(std::string("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, NAME) SELECT '") +
                                                     server::kReportCardsType + "', NAME, CAST(NAME AS TEXT) FROM CARD"));
    TMyParams params;
    params.CreateParam(ptBoolean, "SUMAmount")->SetAsBoolean(true);
    params.CreateParam(ptString, "AllowPOSType")->SetAsString("ALL");
    // Removed first, so the file left behind is the one this run wrote.
    std::filesystem::remove(target);
    const auto t = Clock::now();
    {
        std::unique_ptr<TEXLRuvCrd_Trn, TFree> report(vcl::Create<TEXLRuvCrd_Trn>(nullptr, session, "RUV"));
        report->UseIBSTrn = true;
        report->Params = &params;
        report->SetTitle("Отчет по обслуживаниям (карты клиента)");
        // Ending at 0.99999 of a day takes the period to the last second of 31 December.
        report->SetPeriod(rtl::EncodeDate(2025, 1, 1), rtl::TDateTime(rtl::EncodeDate(2025, 12, 31).Value() + 0.99999));
        report->Execute();
        rows = report->DS->RecordCount();
        report->SaveToFile(target);
    }
    const double s = Seconds(t);
    session->Connection().Execute("DELETE FROM \"X$ARRAY\"");
    return s;
}

ora::TOraQuery* CardsQuery(vcl::TComponent* owner, ora::TOraSession* session) {
    auto* q = vcl::Create<ora::TOraQuery>(owner);
    q->SetName("OraQuery1");
    q->SetSession(session);
    q->SetSQLText(kCardsQuery);
    q->MacroByName("shema").SetValue("RUV");
    q->MacroByName("GUID_SERVICE").SetAsString(kGuid);
    q->MacroByName("NAME_QUERY").SetAsString("OraQuery1");
    q->SetLocalUpdate(true);
    q->SetFetchAll(true);
    return q;
}

// Counts every row of the tick table whatever its guid; the figure is only this step's ticks
// because main empties the table between the two steps.
long long Ticks(ora::TOraSession* s) {
    auto st = s->Connection().Prepare(s->ServerSql("SELECT count(*) FROM \"X$ORDER_LINES_REPORT\""));
    st->Step();
    return st->ColumnInt(0);
}

}  // namespace

int main(int argc, char** argv) {
    // The environment gives the default; a --pg= argument read below replaces it.
    std::string pg = std::getenv("CR_PG_CONNINFO") ? std::getenv("CR_PG_CONNINFO") : "";
    int cards = 100000;
    long long servicings = 100000, load = 1000000;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pg=", 5) == 0) pg = argv[i] + 5;
        else if (std::strncmp(argv[i], "--cards=", 8) == 0) cards = std::atoi(argv[i] + 8);
        else if (std::strncmp(argv[i], "--servicings=", 13) == 0) servicings = std::atoll(argv[i] + 13);
        else if (std::strncmp(argv[i], "--load=", 7) == 0) load = std::atoll(argv[i] + 7);
        else {
            std::fprintf(stderr, "usage: pg_bench [--pg=URI] [--cards=N] [--servicings=M] [--load=L]\n");
            return 2;
        }
    }
    if (pg.empty()) {
        std::fprintf(stderr, "pg_bench: no server (--pg=URI or CR_PG_CONNINFO; scripts/pg-test-server.sh starts one)\n");
        return 2;
    }
    vcl::TScriptedUI ui;
    // Spreadsheet launches go to a runner that does nothing and answers 0, so no program is
    // started while timing.
    xl::TSpreadsheetShell::Instance().SetRunner([](const std::vector<std::string>&, bool) { return 0; });
    std::string dir = (std::filesystem::temp_directory_path() / "pgbench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and returns the name of the folder it made.
    dir = mkdtemp(dir.data());
    try {
        server::TDemoOptions o;
        o.Cards = cards;
        o.Servicings = servicings;
        // The same options and seed for both engines, so both reports run over the same data.
        o.Seed = 3;
        const std::string lite = dir + "/demo.db";
        auto t = Clock::now();
        server::MakeDemoDatabase(lite, o);
        const double liteMade = Seconds(t);
        // Named by process id so runs on one server at the same time do not collide; the
        // destructor drops it when the try block ends or throws.
        TSchema schema(pg, "bench_" + std::to_string(::getpid()));
        t = Clock::now();
        server::MakeDemoDatabase(schema.Address, o);
        const double pgMade = Seconds(t);
        std::printf("demo data: %d cards, %lld servicings; made in %.1f s on SQLite, %.1f s on PostgreSQL\n", cards,
                    servicings, liteMade, pgMade);

        std::unique_ptr<vcl::TComponent, TFree> owner(vcl::Create<vcl::TComponent>(nullptr));
        ora::TOraSession* onLite = Open(owner.get(), lite);
        ora::TOraSession* onPg = Open(owner.get(), schema.Address);
        int rowsLite = 0, rowsPg = 0;
        // Starting at 1e30 lets the first run's time always become the best.
        double bestLite = 1e30, bestPg = 1e30;
        // The engines alternate within each run, and the lower of the two times is kept for each;
        // the ratio is PostgreSQL over SQLite, so 300 ms against 200 ms prints 1.50.
        for (int run = 0; run < 2; ++run) {
            bestLite = std::min(bestLite, Report(onLite, dir + "/lite.xlsx", rowsLite));
            bestPg = std::min(bestPg, Report(onPg, dir + "/pg.xlsx", rowsPg));
        }
        std::printf("servicings report over %d servicings (best of 2, wall): SQLite %.0f ms, PostgreSQL %.0f ms (%d rows); "
                    "ratio %.2f (aim within 2)\n",
                    rowsLite, bestLite * 1000, bestPg * 1000, rowsPg, bestPg / bestLite);

        // Ticking on the server.
        ora::TOraQuery* q = CardsQuery(owner.get(), onPg);
        auto* proc = vcl::Create<ora::TOraStoredProc>(owner.get());
        proc->SetSession(onPg);
        proc->SetStoredProcName("RUV.TEMP_SELECT_PACK.RCHECK_ALL");
        t = Clock::now();
        proc->ParamByName("PGUID_SERVICE").SetAsString(kGuid);
        proc->ParamByName("PNAME_QUERY").SetAsString("OraQuery1");
        // The procedure gets the query's FinalSQL passed through SetOrderBy with an empty
        // ordering.
        proc->ParamByName("PSQL").SetAsString(ora::SetOrderBy(q->FinalSQL(), ""));
        proc->ParamByName("PTYPERCHECK").SetAsString("ALL");
        proc->ExecProc();
        const double oneCall = Seconds(t);
        const long long byCall = Ticks(onPg);
        // Clears the server call's ticks, so the one-by-one count below starts from zero instead
        // of adding to them.
        onPg->Connection().Execute("DELETE FROM \"X$ORDER_LINES_REPORT\"");
        // Opened before the clock starts; with FetchAll the fetch is not part of the ticking time.
        q->Open();
        t = Clock::now();
        db::TField* check = q->FieldByName("RCHECK");
        // Controls are disabled around the walk so bound controls are not refreshed at every
        // record.
        q->DisableControls();
        for (q->First(); !q->Eof(); q->Next()) SetCheckFldValue(check, true);
        q->EnableControls();
        const double oneByOne = Seconds(t);
        const long long byHand = Ticks(onPg);
        // Time per round trip is oneByOne divided by the ticks made: 2 s over 100000 ticks prints
        // 20 µs.
        std::printf("ticking every card on PostgreSQL: %lld in one server call %.0f ms, %lld one by one %.0f ms "
                    "(%.0f µs a round trip); ratio %.0f (aim at least 50)\n",
                    byCall, oneCall * 1000, byHand, oneByOne * 1000, oneByOne * 1e6 / static_cast<double>(byHand),
                    oneByOne / oneCall);
        // Frees the sessions, query and procedure before the load part, and before the schema's
        // destructor drops the schema at the end of the block.
        owner.reset();

        // A million servicings into the server.
        if (load > 0) {
            // The load gets a schema of its own with a fixed 50000 cards, so its time does not
            // depend on --cards.
            TSchema big(pg, "bench_load_" + std::to_string(::getpid()));
            server::TDemoOptions l;
            l.Cards = 50000;
            l.Servicings = load;
            l.Seed = 1;
            t = Clock::now();
            server::MakeDemoDatabase(big.Address, l);
            const double loaded = Seconds(t);
            // The same options written to a SQLite file give the figure the server load is
            // compared with.
            const std::string file = dir + "/load.db";
            t = Clock::now();
            server::MakeDemoDatabase(file, l);
            const double file1 = Seconds(t);
            std::printf("loading %lld servicings (50000 cards): PostgreSQL %.1f s (aim under 60), SQLite file %.1f s; "
                        "ratio %.2f\n",
                        load, loaded, file1, loaded / file1);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pg_bench: %s\n", e.what());
        // The scratch folder is removed on failure too; by this point unwinding has already
        // dropped the schemas.
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
