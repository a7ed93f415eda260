// Files written while the disk fails them: the saved workbook, the settings file and the
// built report moved over its target. Each write meets each failure part-way; afterwards
// the old file is whole, nothing half-written is left in the folder, and the error names
// the file and the cause the system gave.
//
// Not produced here: a file-size limit on the move of a built report, since the limit
// stops the build of the work file before the move is reached (the workbook save covers
// a limit reached while the report's file is written).
#include "FaultInjection.h"

#include "FormReposit/EXLBaseReport.h"
#include "db/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "xl/EXLReport.h"
#include "xl/Sheet.h"
#include "xl/Workbook.h"
#include "xl/WorkbookFile.h"

#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class TFault { FileSizeLimit, FullDisk, ReadOnlyFolder, VanishedFolder, FolderIsAFile };

struct TFaultCase {
    TFault Fault;
    const char* Name;
    const char* Cause;  // the system's text for it
};

void PrintTo(const TFaultCase& c, std::ostream* os) { *os << c.Name; }

const char* ReadOnlyCause() { return ::geteuid() == 0 ? "Read-only file system" : "Permission denied"; }

const std::vector<TFaultCase>& AllFaults() {
    static const std::vector<TFaultCase> cases = {
        {TFault::FileSizeLimit, "a file-size limit", "File too large"},
        {TFault::FullDisk, "a full file system", "No space left on device"},
        {TFault::ReadOnlyFolder, "a read-only folder", ReadOnlyCause()},
        {TFault::VanishedFolder, "a vanished folder", "No such file or directory"},
        {TFault::FolderIsAFile, "a folder replaced by a file", "Not a directory"},
    };
    return cases;
}

// Well past the limits below, so every write fails part-way rather than at its start.
constexpr rlim_t kFileSizeLimit = 32 * 1024;
constexpr std::size_t kDiskSize = 64 * 1024;
const std::string kOldText = "the last good file\n";

struct TOutcome {
    std::string Error;        // empty when the write succeeded
    std::string Old;          // the old file's content afterwards
    std::set<std::string> Entries;  // the target folder's names afterwards
    std::string Skip;
};

// Puts the old file in place, makes the write meet the fault in a child process and
// reports what was left. write gets the target path and raises on failure.
TOutcome Attempt(const TFaultCase& c, const std::string& folder, const std::string& name,
                 const std::function<void(const std::string& target)>& write) {
    const std::string target = folder + "/" + name;
    fs::create_directories(folder);
    faults::WriteFile(target, kOldText);
    if (c.Fault == TFault::VanishedFolder) fs::remove_all(folder);
    if (c.Fault == TFault::FolderIsAFile) {
        fs::remove_all(folder);
        faults::WriteFile(folder, "a file where the folder was");
    }
    const std::string answer = faults::InChild([&]() -> std::string {
        std::string error;
        switch (c.Fault) {
        case TFault::FileSizeLimit: faults::LimitFileSize(kFileSizeLimit); break;
        case TFault::FullDisk:
            if (std::string why = faults::MountSmallDisk(folder, kDiskSize); !why.empty()) return why;
            faults::WriteFile(target, kOldText);  // the old file, on the small disk
            break;
        case TFault::ReadOnlyFolder:
            if (std::string why = faults::MakeReadOnly(folder); !why.empty()) return why;
            break;
        default: break;
        }
        try {
            write(target);
        } catch (const rtl::Exception& e) {
            error = e.Message();
        }
        // What the folder holds, read here: a small disk goes away with the child.
        std::string entries;
        for (const std::string& n : faults::Entries(folder)) entries += n + "\x1F";
        return error + "\x1E" + faults::ReadFile(target) + "\x1E" + entries;
    });
    if (c.Fault == TFault::ReadOnlyFolder) ::chmod(folder.c_str(), 0755);
    TOutcome out;
    if (answer.rfind(faults::kSkip, 0) == 0) {
        out.Skip = answer;
        return out;
    }
    const std::size_t a = answer.find('\x1E'), b = answer.find('\x1E', a + 1);
    if (a == std::string::npos || b == std::string::npos) {
        out.Error = "(no answer from the child) " + answer;
        return out;
    }
    out.Error = answer.substr(0, a);
    out.Old = answer.substr(a + 1, b - a - 1);
    for (std::size_t at = b + 1, end; (end = answer.find('\x1F', at)) != std::string::npos; at = end + 1)
        out.Entries.insert(answer.substr(at, end - at));
    return out;
}

// The checks every write shares: it failed, naming the file and the cause; the old file
// is whole where the folder still holds it; nothing else is in the folder.
void ExpectSafeFailure(const TFaultCase& c, const TOutcome& out, const std::string& target) {
    SCOPED_TRACE(c.Name);
    ASSERT_FALSE(out.Error.empty()) << "the write did not fail";
    EXPECT_NE(out.Error.find(target), std::string::npos) << out.Error;
    EXPECT_NE(out.Error.find(c.Cause), std::string::npos) << out.Error;
    if (c.Fault == TFault::VanishedFolder || c.Fault == TFault::FolderIsAFile) {
        EXPECT_TRUE(out.Entries.empty());
        return;
    }
    EXPECT_EQ(out.Old, kOldText);
    EXPECT_EQ(out.Entries, std::set<std::string>{fs::path(target).filename().string()});
}

// A workbook of a few hundred kilobytes whatever the format: numbers and texts that do
// not repeat, so the compressed package stays large too.
std::unique_ptr<xl::TWorkbook> BigWorkbook() {
    auto book = std::make_unique<xl::TWorkbook>();
    xl::TSheet& s = *book->AddSheet("Обслуживания");
    unsigned seed = 12345;
    for (int r = 1; r <= 3000; ++r) {
        for (int c = 1; c <= 4; ++c) {
            seed = seed * 1103515245u + 12345u;
            s.SetNumber(r, c, static_cast<double>(seed % 1000000) / 100.0);
        }
        s.SetText(r, 5, "Карта " + std::to_string(seed) + " АЗС №" + std::to_string(seed % 977));
    }
    return book;
}

std::string FaultName(const ::testing::TestParamInfo<TFaultCase>& info) {
    static const char* const names[] = {"FileSizeLimit", "FullDisk", "ReadOnlyFolder", "VanishedFolder",
                                        "FolderIsAFile"};
    return names[static_cast<int>(info.param.Fault)];
}

class FileWrites : public ::testing::TestWithParam<TFaultCase> {
protected:
    xltest::TTempDir dir;
    std::string Folder() const { return dir.File("out"); }
};

TEST_P(FileWrites, SavingAWorkbookKeepsTheOldFile) {
    const auto book = BigWorkbook();
    for (const std::string name : {"report.xlsx", "report.xls"}) {
        const std::string folder = dir.File("out-" + name);
        const TOutcome out =
            Attempt(GetParam(), folder, name, [&](const std::string& target) { xl::SaveWorkbook(*book, target); });
        if (!out.Skip.empty()) GTEST_SKIP() << out.Skip;
        ExpectSafeFailure(GetParam(), out, folder + "/" + name);
    }
}

TEST_P(FileWrites, WritingTheSettingsFileKeepsTheOldFile) {
    const std::string note(100 * 1024, 'n');
    const TOutcome out = Attempt(GetParam(), Folder(), "Settings.ini",
                                 [&](const std::string& target) { rtl::TIniFile(target).WriteString("COM_SETTINGS", "Note", note); });
    if (!out.Skip.empty()) GTEST_SKIP() << out.Skip;
    ExpectSafeFailure(GetParam(), out, Folder() + "/Settings.ini");
}

INSTANTIATE_TEST_SUITE_P(Faults, FileWrites, ::testing::ValuesIn(AllFaults()), FaultName);

// The built report moved over its target: the work file is built in the temporary
// folder (another file system than the target's small disk or read-only mount, so the
// move copies), and whatever stops the move leaves the old report and no work file.
class ReportMove : public ::testing::TestWithParam<TFaultCase> {
protected:
    void SetUp() override {
        ds.reset(vcl::Create<db::TClientDataSet>(nullptr));
        ds->FieldDefs().Add("GRAPH_NUM", db::TFieldType::ftFloat);
        ds->FieldDefs().Add("DATEOF", db::TFieldType::ftDateTime);
        ds->FieldDefs().Add("POS_FULLNAME", db::TFieldType::ftString, 100);
        ds->FieldDefs().Add("SERVICE", db::TFieldType::ftString, 100);
        ds->FieldDefs().Add("AMOUNT", db::TFieldType::ftFloat);
        ds->CreateDataSet();
        for (int i = 0; i < 1500; ++i)
            ds->AppendRecord({1000.0 + i / 20, rtl::EncodeDateTime(2024, 3, 1 + i % 28, i % 24, i % 60, 0, 0),
                              "АЗС №" + std::to_string(i * 7919 % 10007), "Услуга " + std::to_string(i * 104729 % 99991),
                              static_cast<double>(i * 31 % 1000) + 0.25});
        rep.reset(vcl::Create<xl::TEXLReport>(nullptr));
        rep->Template = CR_TEMPLATES "/example.xlsx";
        rep->TemplSheet = "Servicings";
        rep->DataSet = ds.get();
        for (const char* name : {"Title", "DateCaption", "DTReport"}) rep->Dictionary().AddField(name)->Value = name;
    }
    struct TFree {
        void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
    };
    std::unique_ptr<db::TClientDataSet, TFree> ds;
    std::unique_ptr<xl::TEXLReport, TFree> rep;
    xltest::TTempDir dir, work;
};

TEST_P(ReportMove, KeepsTheOldReportAndLeavesNoWorkFile) {
    const std::string folder = dir.File("reports");
    const TOutcome out = Attempt(GetParam(), folder, "Обслуживания.xlsx", [&](const std::string& target) {
        TEXLBaseReportDM::BuildFile(rep.get(), target, work.Path());
    });
    if (!out.Skip.empty()) GTEST_SKIP() << out.Skip;
    ExpectSafeFailure(GetParam(), out, folder + "/Обслуживания.xlsx");
    EXPECT_TRUE(faults::Entries(work.Path()).empty()) << "a work file was left in the temporary folder";
}

TEST(ReportMoveOverAFolder, IsRefusedNamingTheFolder) {
    xltest::TTempDir dir, work;
    fs::create_directories(dir.File("report.xlsx"));
    std::unique_ptr<xl::TWorkbook> book = BigWorkbook();
    xl::SaveWorkbook(*book, dir.File("template.xlsx"));
    auto* rep = vcl::Create<xl::TEXLReport>(nullptr);
    rep->Template = dir.File("template.xlsx");
    rep->TemplSheet = "Обслуживания";
    try {
        TEXLBaseReportDM::BuildFile(rep, dir.File("report.xlsx"), work.Path());
        ADD_FAILURE() << "a report was moved over a folder";
    } catch (const rtl::EInOutError& e) {
        EXPECT_NE(e.Message().find(dir.File("report.xlsx") + "\": a folder has that name"), std::string::npos) << e.Message();
    }
    rtl::TObject::Free(rep);
    EXPECT_TRUE(fs::is_directory(dir.File("report.xlsx")));
    EXPECT_TRUE(faults::Entries(work.Path()).empty());
}

std::vector<TFaultCase> MoveFaults() {
    std::vector<TFaultCase> cases;
    for (const TFaultCase& c : AllFaults())
        if (c.Fault != TFault::FileSizeLimit) cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, ReportMove, ::testing::ValuesIn(MoveFaults()), FaultName);

}  // namespace
