// Writes into folders other users and processes share. Someone who can write there plants
// symbolic links under the names a writer may use for its work files, pointing at a file
// of the user's; and a report killed while it saves leaves its work file behind. No write
// may go through a planted link, and what a killed save left goes with the next save.
//
// The links are planted in a child process, for the child's own process id and a range
// of work-file numbers past any the test program has used, so every work-file name the
// writer could pick is taken by a link.
#include "FaultInjection.h"

#include "FormReposit/EXLBaseReport.h"
#include "db/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/IniFile.h"
#include "xl/EXLReport.h"
#include "xl/Sheet.h"
#include "xl/Workbook.h"
#include "xl/WorkbookFile.h"

#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string kPrecious = "the user's own file\n";
constexpr int kPlanted = 3000;

// In the child: links at every name a writer of `target` may take for its work file, all
// pointing at the victim.
void PlantLinks(const std::string& target, const std::string& victim) {
    const std::string pid = std::to_string(::getpid());
    fs::create_symlink(victim, target + ".part" + pid);
    fs::create_symlink(victim, target + ".tmp" + pid);
    for (int n = 1; n <= kPlanted; ++n) fs::create_symlink(victim, target + ".~" + pid + "-" + std::to_string(n));
}

// Plants the links, runs the write in a child and answers what it raised (empty: none);
// afterwards the victim must be as it was.
std::string WriteAmongLinks(const std::string& target, const std::function<void()>& write) {
    const std::string victim = fs::path(target).parent_path() / "victim.txt";
    faults::WriteFile(victim, kPrecious);
    std::string answer = faults::InChild([&]() -> std::string {
        PlantLinks(target, victim);
        try {
            write();
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    });
    EXPECT_EQ(faults::ReadFile(victim), kPrecious) << "a write went through a planted link";
    EXPECT_FALSE(fs::is_symlink(target)) << "a planted link took the target's name";
    return answer;
}

std::unique_ptr<xl::TWorkbook> SmallWorkbook() {
    auto book = std::make_unique<xl::TWorkbook>();
    xl::TSheet& s = *book->AddSheet("Обслуживания");
    for (int r = 1; r <= 50; ++r) {
        s.SetNumber(r, 1, r * 1.5);
        s.SetText(r, 2, "АЗС №" + std::to_string(r));
    }
    return book;
}

TEST(PlantedLinks, SavingAWorkbookNeverWritesThroughThem) {
    xltest::TTempDir dir;
    const auto book = SmallWorkbook();
    for (const std::string name : {"report.xlsx", "report.xls"}) {
        const std::string target = dir.File(name);
        EXPECT_EQ(WriteAmongLinks(target, [&] { xl::SaveWorkbook(*book, target); }), "") << name;
        xltest::ExpectValidWorkbook(target);
    }
}

TEST(PlantedLinks, CopyingBesideTheTargetNeverWritesThroughThem) {
    xltest::TTempDir dir;
    faults::WriteFile(dir.File("built.xlsx"), "the finished report");
    const std::string target = dir.File("Обслуживания.xlsx");
    EXPECT_EQ(WriteAmongLinks(target,
                              [&] {
                                  if (!rtl::CopyFile(dir.File("built.xlsx"), target, false))
                                      throw rtl::EInOutError(std::strerror(errno));
                              }),
              "");
    EXPECT_EQ(faults::ReadFile(target), "the finished report");
}

TEST(PlantedLinks, WritingTheSettingsFileNeverWritesThroughThem) {
    xltest::TTempDir dir;
    const std::string target = dir.File("Settings.ini");
    faults::WriteFile(target, "[COM_SETTINGS]\nA=1\n");
    EXPECT_EQ(WriteAmongLinks(target, [&] { rtl::TIniFile(target).WriteString("COM_SETTINGS", "B", "2"); }), "");
    EXPECT_EQ(faults::ReadFile(target), "[COM_SETTINGS]\nA=1\nB=2\n");
}

// A report of a few thousand rows: its save lasts long enough to be killed in the middle.
class KilledSave : public ::testing::Test {
protected:
    void SetUp() override {
        ds.reset(vcl::Create<db::TClientDataSet>(nullptr));
        ds->FieldDefs().Add("GRAPH_NUM", db::TFieldType::ftFloat);
        ds->FieldDefs().Add("DATEOF", db::TFieldType::ftDateTime);
        ds->FieldDefs().Add("POS_FULLNAME", db::TFieldType::ftString, 100);
        ds->FieldDefs().Add("SERVICE", db::TFieldType::ftString, 100);
        ds->FieldDefs().Add("AMOUNT", db::TFieldType::ftFloat);
        ds->CreateDataSet();
        for (int i = 0; i < 3000; ++i)
            ds->AppendRecord({1000.0 + i / 20, rtl::EncodeDateTime(2024, 3, 1 + i % 28, i % 24, i % 60, 0, 0),
                              "АЗС №" + std::to_string(i * 7919 % 10007),
                              "Услуга " + std::to_string(i * 104729 % 99991),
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

// A child saves reports through the temporary folder without end and is killed while its
// work file is there; the next save, in another process, removes what it left.
TEST_F(KilledSave, WhatItLeftInTheTemporaryFolderGoesWithTheNextSave) {
    const std::string target = dir.File("Обслуживания.xlsx");
    std::set<std::string> left;
    for (int attempt = 0; attempt < 5 && left.empty(); ++attempt) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;) TEXLBaseReportDM::BuildFile(rep.get(), target, work.Path());
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (faults::Entries(work.Path()).empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        left = faults::Entries(work.Path());
    }
    ASSERT_FALSE(left.empty()) << "the child was never killed while it saved";

    TEXLBaseReportDM::BuildFile(rep.get(), dir.File("next.xlsx"), work.Path());
    EXPECT_TRUE(faults::Entries(work.Path()).empty()) << "the killed save's work file stayed: " << *left.begin();
    xltest::ExpectValidWorkbook(dir.File("next.xlsx"));
}

}  // namespace
