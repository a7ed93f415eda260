// What the benchmarks of the card reports share beyond the raw build: a scratch folder of
// the run, freeing the modules they make, the year the demo data spans, a server
// procedure run alone with its cursor read to the end, and the query plan of its SQL.
#pragma once

#include "RawBuild.h"

#include "ora/OraSession.h"
#include "ora/OraStoredProc.h"
#include "rtl/DateTime.h"

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The run's scratch folder, made on first use under the temporary folder.
inline const std::string& ScratchDir(const char* prefix) {
    static const std::string dir = [prefix] {
        std::string t = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        return std::string(mkdtemp(t.data()));
    }();
    return dir;
}

struct TFree {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};

inline const rtl::TDateTime kYearBegin = rtl::EncodeDate(2025, 1, 1);
inline const rtl::TDateTime kYearEnd = rtl::TDateTime(rtl::EncodeDate(2025, 12, 31).Value() + 0.99999);

// The procedure of RUV_CARD_PACK run alone, its arguments set by args, and its cursor read
// to the end; its SQL and binds kept for the plan. Returns the CPU seconds spent.
inline double RunProcedure(ora::TOraSession* session, const std::string& procedure,
                           const std::function<void(ora::TOraStoredProc&)>& args, std::string& sql,
                           std::vector<rtl::Variant>& binds) {
    const double cpu = CpuSeconds();
    std::unique_ptr<ora::TOraStoredProc, TFree> p(vcl::Create<ora::TOraStoredProc>(nullptr));
    p->SetSession(session);
    p->SetStoredProcName("RUV.RUV_CARD_PACK." + procedure);
    p->Prepare();
    if (args) args(*p);
    p->Open();
    p->FetchRemaining();
    const double spent = CpuSeconds() - cpu;
    for (const char* name : {"DATASET", "RESULT"})
        if (ora::TOraParam* cursor = p->FindParam(name))
            if (const auto& result = cursor->AsCursor()) {
                sql = result->Sql;
                binds = result->Binds;
            }
    return spent;
}

// The embedded engine's plan of a procedure's SQL, one indented line a step.
inline std::string QueryPlan(ora::TOraSession* session, const std::string& sql,
                             const std::vector<rtl::Variant>& binds) {
    auto st = session->Connection().Prepare("EXPLAIN QUERY PLAN " + sql);
    for (std::size_t i = 0; i < binds.size(); ++i) st->Bind(static_cast<int>(i) + 1, binds[i]);
    std::string out;
    while (st->Step()) out += "      " + std::string(st->ColumnText(3)) + "\n";
    return out;
}

}  // namespace bench
