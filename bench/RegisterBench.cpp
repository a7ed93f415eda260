// The card register, the monthly turnover by services, the card group history and the
// unserved cards end to end, each against the workbook engine's raw build of the same
// cells, in one run:
//  - end to end: the report module made on the session, its options and period, Execute
//    (the server procedure read: into the report's data set, or for the register left
//    open for the build to walk) and Save (the sheet laid out from its template sheet,
//    written to .xlsx);
//  - baseline: the cells of that very workbook (read back from the file, untimed) put into
//    a new workbook row by row through the engine's fastest path and written to .xlsx.
// The monthly turnover, the group history and the unserved cards run over a demo database
// of 2000 cards and a year's servicings; the register over one of 50,000 cards, next to
// the unserved cards over the same 50,000 cards in a month without servicings: the same
// number of rows read from a cursor, copied into a data set by the one and walked where
// it stands by the other. Times are the process's CPU time, the best of the runs; peak
// heap is measured exactly (every allocation counted), for the whole report and for its
// Execute alone.
//   register_bench [--servicings=N] [--cards=N] [--runs=R]
#include "R_Cards/uEXLReestrCard.h"
#include "R_Cards/uReportColumns.h"
#include "R_Cards/udmEXLRuvCrd_CardGroupHistory.h"
#include "R_Cards/udmEXLRuvCrd_MonthTurnoverSRV.h"
#include "R_Cards/udmexlUnservedCards.h"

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
#include "ProcedureBench.h"
#include "RawBuild.h"

#include <sys/resource.h>

#include <algorithm>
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

const std::string& Dir() { return bench::ScratchDir("registerbench"); }

// A report of the bench: how it is made, its period, and its rows once executed.
struct TCase {
    const char* Name;
    std::function<TEXLBaseTXComReport_Ruv*(ora::TOraSession*)> Make;
    rtl::TDateTime Begin, End;
    std::function<int(TEXLBaseTXComReport_Ruv*)> Rows;
    // Done after Execute, within the count (the copy of the register's rows).
    std::function<void(TEXLBaseTXComReport_Ruv*)> AfterExecute = {};
};

struct TEndToEnd {
    double Cpu = 1e30, ExecuteCpu = 0;
    long long PeakHeap = 0, ExecutePeak = 0, AfterExecute = 0;
    int Rows = 0;
};

TEndToEnd RunReport(const TCase& c, ora::TOraSession* session, TMyParams& params, const std::string& target) {
    TEndToEnd run;
    std::filesystem::remove(target);
    const long long before = gHeap.load();
    gPeak = before;
    const double cpu = CpuSeconds();
    {
        std::unique_ptr<TEXLBaseTXComReport_Ruv, TFree> report(c.Make(session));
        report->Params = &params;
        report->SetTitle(std::string(c.Name) + " (карты клиента)");
        report->SetPeriod(c.Begin, c.End);
        report->Execute();
        if (c.AfterExecute) c.AfterExecute(report.get());
        run.ExecuteCpu = CpuSeconds() - cpu;
        run.ExecutePeak = gPeak.load() - before;
        run.AfterExecute = gHeap.load() - before;
        run.Rows = c.Rows(report.get());
        if (!report->SaveToFile(target)) std::fprintf(stderr, "%s had no data\n", c.Name);
    }
    run.Cpu = CpuSeconds() - cpu;
    run.PeakHeap = gPeak.load() - before;
    return run;
}

ora::TOraSession* Open(vcl::TComponent* owner, const std::string& db) {
    auto* session = vcl::Create<ora::TOraSession>(owner);
    session->SetServer(db);
    session->SetUsername("RUV");
    server::Attach(*session);
    session->Connect();
    // Every card (as the report's cards and as the register's list), every service
    // point and service, as the window sends them when the operator chose all.
    session->Connection().Execute(std::string("INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID, NAME) SELECT '") +
                                  server::kReportCardsType +
                                  "', NAME, CAST(NAME AS TEXT) FROM CARD;"
                                  "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'CARD', NAME FROM CARD;"
                                  "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'POS', ID_POS FROM POS;"
                                  "INSERT INTO \"X$ARRAY\"(DATA_TYPE, ID) SELECT 'SERVICE', ID_SERVICE FROM SERVICE;");
    return session;
}

int DataRows(TEXLBaseTXComReport_Ruv* r) { return dynamic_cast<TEXLBaseRuvRep_OthersCards*>(r)->DS->RecordCount(); }

double Mb(long long bytes) { return static_cast<double>(bytes) / 1048576.0; }

// The register as a copying report would make it: its cursor's rows copied into a data set
// of the same columns, which the build then lays out instead of the cursor.
const TReportColumn kRegisterCopy[] = {
    {"GRAPH_NUM", db::TFieldType::ftFloat},         {"CARD_STATE", db::TFieldType::ftString, 4000},
    {"CLIENT_NAME", db::TFieldType::ftString, 122}, {"CLIENT_IN_WORK", db::TFieldType::ftFloat},
    {"ADDRESS", db::TFieldType::ftString, 100},     {"CLIENT_PHONE", db::TFieldType::ftString, 11},
    {"VATNUMBER", db::TFieldType::ftString, 12},    {"FAX", db::TFieldType::ftString, 4000},
};

void CopyRegister(TEXLBaseTXComReport_Ruv* report) {
    auto* r = dynamic_cast<TEXLReestrCard*>(report);
    auto* copy = vcl::Create<db::TClientDataSet>(r);
    DeclareColumns(copy, kRegisterCopy);
    copy->CreateDataSet();
    ora::TOraStoredProc* q = r->ospGET_CARDS_LIST;
    TRowCopy rows(kRegisterCopy, q);
    for (q->First(); !q->Eof(); q->Next()) rows.Append(copy);
    r->ExlRep->DataSet = copy;
}

}  // namespace

int main(int argc, char** argv) {
    long long servicings = 100000;
    int registerCards = 50000, runs = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--servicings=", 13) == 0)
            servicings = std::atoll(argv[i] + 13);
        else if (std::strncmp(argv[i], "--cards=", 8) == 0)
            registerCards = std::max(1, std::atoi(argv[i] + 8));
        else if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::max(1, std::atoi(argv[i] + 7));
        else {
            std::fprintf(stderr, "usage: register_bench [--servicings=N] [--cards=N] [--runs=R]\n");
            return 2;
        }
    }
    vcl::TScriptedUI ui;  // no boxes or progress bars on the terminal while timing
    xl::TSpreadsheetShell::Instance().SetRunner([](const std::vector<std::string>&, bool) { return 0; });
    server::TDemoOptions year;
    year.Cards = 2000;
    year.Servicings = servicings;
    year.Seed = 3;
    server::MakeDemoDatabase(Dir() + "/year.db", year);
    server::TDemoOptions many;
    many.Cards = registerCards;
    many.Servicings = registerCards;
    many.Seed = 5;
    server::MakeDemoDatabase(Dir() + "/cards.db", many);

    std::unique_ptr<vcl::TComponent, TFree> owner(vcl::Create<vcl::TComponent>(nullptr));
    ora::TOraSession* yearSession = Open(owner.get(), Dir() + "/year.db");
    ora::TOraSession* cardsSession = Open(owner.get(), Dir() + "/cards.db");
    TMyParams params;
    params.CreateParam(ptBoolean, "chbDetailServices")->SetAsBoolean(true);
    params.CreateParam(ptString, "CmBoxTypeCard")->SetAsString("NOTFREE");

    const rtl::TDateTime jan = rtl::EncodeDate(2025, 1, 1),
                         dec = rtl::TDateTime(rtl::EncodeDate(2025, 12, 31).Value() + 0.99999);
    const rtl::TDateTime mar = rtl::EncodeDate(2025, 3, 1),
                         marEnd = rtl::TDateTime(rtl::EncodeDate(2025, 3, 31).Value() + 0.99999);
    // A month no card was served in: every card is unserved.
    const rtl::TDateTime idle = rtl::EncodeDate(2030, 3, 1),
                         idleEnd = rtl::TDateTime(rtl::EncodeDate(2030, 3, 31).Value() + 0.99999);
    const auto unserved = [](ora::TOraSession* s) -> TEXLBaseTXComReport_Ruv* {
        auto* r = vcl::Create<TdmexlUnservedCards>(nullptr, s, "RUV");
        r->ShowFax = true;
        return r;
    };
    struct TRun {
        TCase Case;
        ora::TOraSession* Session;
    };
    const std::vector<TRun> cases = {
        {{"CardMonthTurnoverServices",
          [](ora::TOraSession* s) -> TEXLBaseTXComReport_Ruv* {
              return vcl::Create<TdmEXLRuvCrd_MonthTurnoverSRV>(nullptr, s, "RUV");
          },
          jan, dec, DataRows},
         yearSession},
        {{"CardsGroupsHistory",
          [](ora::TOraSession* s) -> TEXLBaseTXComReport_Ruv* {
              return vcl::Create<TdmEXLRuvCrd_CardGroupHistory>(nullptr, s, "RUV");
          },
          jan, dec, DataRows},
         yearSession},
        {{"UnservedCards (March)", unserved, mar, marEnd, DataRows}, yearSession},
        {{"ReestrCard",
          [](ora::TOraSession* s) -> TEXLBaseTXComReport_Ruv* {
              auto* r = vcl::Create<TEXLReestrCard>(nullptr, s, "RUV");
              r->ShowINN = r->ShowFax = true;
              return r;
          },
          mar, marEnd,
          [](TEXLBaseTXComReport_Ruv* r) {
              return dynamic_cast<TEXLReestrCard*>(r)->ospGET_CARDS_LIST->RecordCount();
          }},
         cardsSession},
        {{"ReestrCard copied into a data set",
          [](ora::TOraSession* s) -> TEXLBaseTXComReport_Ruv* {
              auto* r = vcl::Create<TEXLReestrCard>(nullptr, s, "RUV");
              r->ShowINN = r->ShowFax = true;
              return r;
          },
          mar, marEnd,
          [](TEXLBaseTXComReport_Ruv* r) { return dynamic_cast<TEXLReestrCard*>(r)->ospGET_CARDS_LIST->RecordCount(); },
          CopyRegister},
         cardsSession},
        {{"UnservedCards (every card)", unserved, idle, idleEnd, DataRows}, cardsSession},
    };
    std::printf(
        "the register and its neighbours end to end; %lld servicings of 2000 cards over 2025, and %d cards "
        "for the register; %d runs each (best kept)\n\n",
        servicings, registerCards, runs);
    std::vector<TEndToEnd> results;
    for (const TRun& r : cases) {
        const std::string ours = Dir() + "/report.xlsx", baseline = Dir() + "/raw.xlsx";
        TEndToEnd best;
        bench::TRawSheet raw;
        double rawBest = 1e30;
        for (int i = 0; i < runs; ++i) {
            const TEndToEnd run = RunReport(r.Case, r.Session, params, ours);
            if (run.Cpu < best.Cpu) best = run;
            if (i == 0) raw = bench::ReadCells(ours);
            rawBest = std::min(rawBest, bench::RawBuild(raw, baseline));
        }
        results.push_back(best);
        std::printf("%s: %d rows, %lld cells\n", r.Case.Name, best.Rows, raw.Cells);
        std::printf(
            "  end to end %.0f ms CPU (Execute %.0f ms, Save %.0f ms); the engine's raw build of the same "
            "cells %.0f ms; ratio %.2f\n",
            best.Cpu * 1000, best.ExecuteCpu * 1000, (best.Cpu - best.ExecuteCpu) * 1000, rawBest * 1000,
            rawBest > 0 ? best.Cpu / rawBest : 0.0);
        std::printf("  peak heap %.1f MB; after Execute %.1f MB held (peak %.1f MB)\n", Mb(best.PeakHeap),
                    Mb(best.AfterExecute), Mb(best.ExecutePeak));
    }
    const auto ratio = [](long long a, long long b) {
        return b > 0 ? static_cast<double>(a) / static_cast<double>(b) : 0.0;
    };
    const TEndToEnd &reg = results[3], &copied = results[4], &unservedAll = results[5];
    std::printf(
        "\nthe register's %d rows walked where they stand, against the same rows copied into a data set:\n"
        "  held after Execute %.1f MB against %.1f MB (%.2f); peak heap %.1f MB against %.1f MB (%.2f)\n",
        reg.Rows, Mb(reg.AfterExecute), Mb(copied.AfterExecute), ratio(reg.AfterExecute, copied.AfterExecute),
        Mb(reg.PeakHeap), Mb(copied.PeakHeap), ratio(reg.PeakHeap, copied.PeakHeap));
    std::printf("the unserved cards copying %d rows of the same cards: held after Execute %.1f MB, peak heap %.1f MB\n",
                unservedAll.Rows, Mb(unservedAll.AfterExecute), Mb(unservedAll.PeakHeap));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\npeak resident size of the process %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    owner.reset();
    std::filesystem::remove_all(Dir());
    return 0;
}
