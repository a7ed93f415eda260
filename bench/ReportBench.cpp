// The servicings report end to end, against the workbook engine's raw build of the same
// cells, in one run on one demo database:
//  - end to end: the report module made on the session, its options and period, Execute
//    (the server procedure's cursor read into the report's data set) and Save (the sheet
//    laid out from the template sheet "TrnDetail_Flat", written to .xlsx);
//  - baseline: the cells of that very workbook (read back from the file, untimed) put into
//    a new workbook row by row through the engine's fastest path and written to .xlsx.
// Times are the process's CPU time (the work is single-threaded, and the machine is
// shared); each side keeps the best of its runs. Also the peak heap of the end-to-end run
// and the process's peak resident size.
//   report_bench [--servicings=N] [--runs=R]
#include "R_Cards/uEXLRuvCrd_Trn.h"

#include "ComUnits/uParams.h"
#include "db/ClientDataSet.h"
#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"
#include "server/DemoData.h"
#include "server/Packages.h"
#include "server/ServerObjects.h"
#include "vcl/ScriptedUI.h"
#include "xl/Shell.h"

#include "HeapAccounting.h"
#include "RawBuild.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

using bench::CpuSeconds;
using heap::gHeap;
using heap::gPeak;

namespace {

std::string Dir() {
    static std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "reportbench-XXXXXX").string();
        return std::string(mkdtemp(t.data()));
    }();
    return dir;
}

struct TFree {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};

struct TEndToEnd {
    double Cpu = 0, Wall = 0, ExecuteCpu = 0;
    long long PeakHeap = 0;
    int Rows = 0;
};

// The report as the window runs it over every card of the year, goods included.
TEndToEnd RunReport(ora::TOraSession* session, TMyParams& params, const std::string& target) {
    TEndToEnd run;
    std::filesystem::remove(target);
    const long long before = gHeap.load();
    gPeak = before;
    const double cpu = CpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    {
        std::unique_ptr<TEXLRuvCrd_Trn, TFree> report(vcl::Create<TEXLRuvCrd_Trn>(nullptr, session, "RUV"));
        report->UseIBSTrn = true;
        report->Params = &params;
        report->SetTitle("Отчет по обслуживаниям (карты клиента)");
        report->SetPeriod(rtl::EncodeDate(2025, 1, 1), rtl::TDateTime(rtl::EncodeDate(2025, 12, 31).Value() + 0.99999));
        report->Execute();
        run.ExecuteCpu = CpuSeconds() - cpu;
        run.Rows = report->DS->RecordCount();
        if (!report->SaveToFile(target)) std::fprintf(stderr, "the report had no data\n");
    }
    run.Cpu = CpuSeconds() - cpu;
    run.Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    run.PeakHeap = gPeak.load() - before;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    long long servicings = 100000;
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--servicings=", 13) == 0) servicings = std::atoll(argv[i] + 13);
        else if (std::strncmp(argv[i], "--runs=", 7) == 0) runs = std::max(1, std::atoi(argv[i] + 7));
        else {
            std::fprintf(stderr, "usage: report_bench [--servicings=N] [--runs=R]\n");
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
    // Every card into the report's list, as the window sends them.
    session->Connection().Execute(std::string("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, NAME) SELECT '") + server::kReportCardsType +
                                  "', NAME, CAST(NAME AS TEXT) FROM CARD");
    TMyParams params;
    params.CreateParam(ptBoolean, "SUMAmount")->SetAsBoolean(true);
    params.CreateParam(ptString, "AllowPOSType")->SetAsString("ALL");

    const std::string ours = Dir() + "/report.xlsx", baseline = Dir() + "/raw.xlsx";
    TEndToEnd best;
    best.Cpu = 1e30;
    bench::TRawSheet raw;
    double rawBest = 1e30;
    for (int i = 0; i < runs; ++i) {
        const TEndToEnd run = RunReport(session, params, ours);
        if (run.Cpu < best.Cpu) best = run;
        if (i == 0) raw = bench::ReadCells(ours);
        rawBest = std::min(rawBest, bench::RawBuild(raw, baseline));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("servicings report end to end: %d servicings, %lld cells in the sheet, %d runs each (best kept)\n", best.Rows,
                raw.Cells, runs);
    std::printf("  end to end (procedure -> data set -> template build -> .xlsx): %.0f ms CPU (%.0f ms wall)\n", best.Cpu * 1000,
                best.Wall * 1000);
    std::printf("    of which Execute (procedure -> data set) %.0f ms, Save (template build -> .xlsx) %.0f ms\n", best.ExecuteCpu * 1000,
                (best.Cpu - best.ExecuteCpu) * 1000);
    std::printf("  the engine's raw build of the same cells -> .xlsx:              %.0f ms CPU\n", rawBest * 1000);
    std::printf("  ratio %.2f\n", rawBest > 0 ? best.Cpu / rawBest : 0.0);
    std::printf("  peak heap of the end-to-end run %.1f MB (%.0f bytes per cell); peak resident size of the process %.1f MB\n",
                static_cast<double>(best.PeakHeap) / 1048576.0, raw.Cells ? static_cast<double>(best.PeakHeap) / static_cast<double>(raw.Cells) : 0.0,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("  files: report %.1f MB, raw %.1f MB\n", static_cast<double>(std::filesystem::file_size(ours)) / 1048576.0,
                static_cast<double>(std::filesystem::file_size(baseline)) / 1048576.0);
    owner.reset();
    std::filesystem::remove_all(Dir());
    return 0;
}
