// The turnover reports end to end, each against the workbook engine's raw build of the
// same cells, in one run on one demo database (every card, the whole year, so every
// servicing counts):
//  - end to end: the report module made on the session, its options and period, Execute
//    (the server procedure's cursor read into the report's data set) and Save (the sheet
//    laid out from its template sheet, written to .xlsx);
//  - baseline: the cells of that very workbook (read back from the file, untimed) put into
//    a new workbook row by row through the engine's fastest path and written to .xlsx;
//  - the report's server procedure alone, against one indexed pass over the same
//    servicings that sums them without grouping, with the procedure's query plan.
// Times are the process's CPU time (the work is single-threaded, and the machine is
// shared); each keeps the best of its runs. Also each report's peak heap and the
// process's peak resident size.
//   turnover_bench [--servicings=N] [--runs=R]
#include "R_Cards/uEXLRuvCrdOth_TrnResult.h"
#include "R_Cards/uEXLRuvCrd_TurnOilGoods.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_POS.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_POS_Services.h"
#include "R_Cards/uEXLRuvCrd_TurnOver_Services.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraServer.h"
#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"
#include "server/DemoData.h"
#include "server/Packages.h"
#include "server/ServerObjects.h"
#include "vcl/ScriptedUI.h"
#include "xl/Shell.h"

#include "HeapAccounting.h"
#include "ProcedureBench.h"
#include "RawBuild.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using bench::CpuSeconds;
using bench::TFree;
using heap::gHeap;
using heap::gPeak;

namespace {

const std::string& Dir() { return bench::ScratchDir("turnoverbench"); }

const rtl::TDateTime kBegin = bench::kYearBegin;
const rtl::TDateTime kEnd = bench::kYearEnd;

// A report of the bench: how it is made with its fullest options, and its procedure as
// the report calls it.
struct TCase {
    const char* Name;
    std::function<TEXLBaseRuvRep_OthersCards*(ora::TOraSession*)> Make;
    const char* Procedure;
    std::function<void(ora::TOraStoredProc&)> Args;
};

struct TEndToEnd {
    double Cpu = 1e30, ExecuteCpu = 0;
    long long PeakHeap = 0;
    int Rows = 0;
};

TEndToEnd RunReport(const TCase& c, ora::TOraSession* session, TMyParams& params, const std::string& target) {
    TEndToEnd run;
    std::filesystem::remove(target);
    const long long before = gHeap.load();
    gPeak = before;
    const double cpu = CpuSeconds();
    {
        std::unique_ptr<TEXLBaseRuvRep_OthersCards, TFree> report(c.Make(session));
        report->Params = &params;
        report->SetTitle(std::string(c.Name) + " (карты клиента)");
        report->SetPeriod(kBegin, kEnd);
        report->Execute();
        run.ExecuteCpu = CpuSeconds() - cpu;
        run.Rows = report->DS->RecordCount();
        if (!report->SaveToFile(target)) std::fprintf(stderr, "%s had no data\n", c.Name);
    }
    run.Cpu = CpuSeconds() - cpu;
    run.PeakHeap = gPeak.load() - before;
    return run;
}

// The procedure as the report calls it, over the year.
double RunProcedure(const TCase& c, ora::TOraSession* session, std::string& sql, std::vector<rtl::Variant>& binds) {
    return bench::RunProcedure(
        session, c.Procedure,
        [&c](ora::TOraStoredProc& p) {
            p.ParamByName("PDATEOFSTART").SetAsDateTime(kBegin);
            p.ParamByName("PDATEOFEND").SetAsDateTime(kEnd);
            if (c.Args) c.Args(p);
        },
        sql, binds);
}

// One pass over the chosen cards' servicings of the period through the (card, time)
// index, summing them without grouping: what a grouping procedure is held to.
double IndexedPass(ora::TOraSession* session) {
    const double cpu = CpuSeconds();
    auto st = session->Connection().Prepare(std::string("SELECT count(*), sum(t.AMOUNT), sum(t.BEFORE_SUMPRICE), "
                                                        "sum(t.DISCOUNT), sum(t.AFTER_SUMPRICE) FROM (SELECT "
                                                        "DISTINCT ID FROM \"X$ARRAY\" WHERE DATA_TYPE = '") +
                                            server::kReportCardsType +
                                            "') sel JOIN CARD c ON c.NAME = sel.ID JOIN SERVICING t ON t.ID_CARD = "
                                            "c.ID_CARD WHERE t.DATEOF >= ?1 AND t.DATEOF <= ?2");
    st->Bind(1, kBegin.Value());
    st->Bind(2, kEnd.Value());
    st->Step();
    return CpuSeconds() - cpu;
}

}  // namespace

int main(int argc, char** argv) {
    long long servicings = 100000;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--servicings=", 13) == 0)
            servicings = std::atoll(argv[i] + 13);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else {
            std::fprintf(stderr, "usage: turnover_bench [--servicings=N] [--runs=R]\n");
            return 2;
        }
    }
    vcl::TScriptedUI ui;  // no boxes or progress bars on the terminal while timing
    xl::TSpreadsheetShell::Instance().SetRunner([](const std::vector<std::string>&, bool) { return 0; });
    const std::string db = Dir() + "/demo.db";
    server::TDemoOptions o;
    o.Cards = 2000;
    o.Servicings = servicings;
    o.Seed = 3;
    server::MakeDemoDatabase(db, o);

    std::unique_ptr<vcl::TComponent, TFree> owner(vcl::Create<vcl::TComponent>(nullptr));
    auto* session = vcl::Create<ora::TOraSession>(owner.get());
    session->SetServer(db);
    session->SetUsername("RUV");
    server::Attach(*session);
    session->Connect();
    // Every card, every service point, every oil product and goods, as the window sends
    // them when the operator chose all.
    session->Connection().Execute(
        std::string("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, NAME) SELECT '") + server::kReportCardsType +
        "', NAME, CAST(NAME AS TEXT) FROM CARD;"
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'POS', ID_POS FROM POS;"
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'oil', ID_SERVICE FROM SERVICE WHERE SERVICE_TYPE = 'oil';"
        "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'good', ID_SERVICE FROM SERVICE WHERE SERVICE_TYPE = 'goods';");
    TMyParams params;
    params.CreateParam(ptBoolean, "SUMAmount")->SetAsBoolean(true);
    params.CreateParam(ptBoolean, "BNSDetail")->SetAsBoolean(true);
    params.CreateParam(ptString, "AllowPOSType")->SetAsString("ALL");
    params.CreateParam(ptBoolean, "ChBoxClientDetail1")->SetAsBoolean(true);
    params.CreateParam(ptBoolean, "chkRealizedTurnoverBonus")->SetAsBoolean(true);
    const auto kind = [](ora::TOraStoredProc& p) { p.ParamByName("PTYPETRN").SetAsString("ALL"); };

    const std::vector<TCase> cases = {
        {"TrnResult",
         [](ora::TOraSession* s) {
             auto* r = vcl::Create<TEXLRuvCrdOth_TrnResult>(nullptr, s, "RUV");
             r->ShowHolders = true;
             return r;
         },
         "GET_CARD_BALANSE",
         [&](ora::TOraStoredProc& p) {
             kind(p);
             p.ParamByName("PGROUP_OF_CLIENT").SetAsInteger(1);
         }},
        {"TurnOver_Services",
         [](ora::TOraSession* s) {
             auto* r = vcl::Create<TEXLRuvCrd_TurnOver_Services>(nullptr, s, "RUV");
             r->ShowTotalOfService = true;
             r->UseIBSTrn = true;
             return r;
         },
         "GET_CARD_SERVICE_BONUS_BLNS",
         [&](ora::TOraStoredProc& p) {
             kind(p);
             p.ParamByName("P_SEPARATE_IBS_TRN").SetAsInteger(1);
         }},
        {"TurnOver_POS",
         [](ora::TOraSession* s) { return vcl::Create<TEXLRuvCrd_TurnOver_POS>(nullptr, s, "RUV"); },
         "GET_CARD_POS_BONUS_BLNS",
         {}},
        {"TurnOver_POS_Services",
         [](ora::TOraSession* s) { return vcl::Create<TEXLRuvCrd_TurnOver_POS_Services>(nullptr, s, "RUV"); },
         "GET_CARD_POSSERVICE_BONUS_BLNS",
         {}},
        {"TurnOilGoods",
         [](ora::TOraSession* s) { return vcl::Create<TEXLRuvCrd_TurnOilGoods>(nullptr, s, "RUV"); },
         "GET_CARD_TURN_GOODS_AND_OIL",
         {}},
    };

    double pass = 1e30;
    for (int i = 0; i < runs; ++i) pass = std::min(pass, IndexedPass(session));
    std::printf(
        "turnover reports end to end over %lld servicings of 2000 cards, the whole year; %d runs each (best kept)\n",
        servicings, runs);
    std::printf("one indexed pass summing the period's servicings of the cards: %.0f ms CPU\n\n", pass * 1000);
    for (const TCase& c : cases) {
        const std::string ours = Dir() + "/" + c.Name + ".xlsx", baseline = Dir() + "/raw.xlsx";
        TEndToEnd best;
        bench::TRawSheet raw;
        double rawBest = 1e30, procBest = 1e30;
        std::string sql;
        std::vector<rtl::Variant> binds;
        for (int i = 0; i < runs; ++i) {
            const TEndToEnd run = RunReport(c, session, params, ours);
            if (run.Cpu < best.Cpu) best = run;
            if (i == 0) raw = bench::ReadCells(ours);
            rawBest = std::min(rawBest, bench::RawBuild(raw, baseline));
            procBest = std::min(procBest, RunProcedure(c, session, sql, binds));
        }
        std::printf("%s: %d rows, %lld cells\n", c.Name, best.Rows, raw.Cells);
        std::printf(
            "  end to end %.0f ms CPU (Execute %.0f ms, Save %.0f ms); the engine's raw build of the same cells %.0f "
            "ms; "
            "ratio %.2f\n",
            best.Cpu * 1000, best.ExecuteCpu * 1000, (best.Cpu - best.ExecuteCpu) * 1000, rawBest * 1000,
            rawBest > 0 ? best.Cpu / rawBest : 0.0);
        std::printf("  peak heap %.1f MB\n", static_cast<double>(best.PeakHeap) / 1048576.0);
        std::printf("  %s alone %.0f ms CPU, %.2f times the indexed pass; its plan:\n%s", c.Procedure, procBest * 1000,
                    pass > 0 ? procBest / pass : 0.0, bench::QueryPlan(session, sql, binds).c_str());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak resident size of the process %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    owner.reset();
    std::filesystem::remove_all(Dir());
    return 0;
}
