// The template workbook builder: initialisation, dictionary and format captions, period
// checks, Show / Save / BuildToFile with their messages and errors, printing, and the
// sheet operations the reports call from their events, all on real template files whose
// output is checked and read back by independent readers.
#include "FormReposit/EXLBaseReport.h"

#include "ComUnits/uComFunctions.h"
#include "db/ClientDataSet.h"
#include "res/Ucomresources.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "vcl/Printers.h"
#include "vcl/ScriptedUI.h"
#include "xl/Shell.h"
#include "xl/WorkbookFile.h"

#include "xl/XlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

xltest::TTempDir* gTemplates = nullptr;

// A report module as the concrete reports are made: its form resource holds the data
// set DS, a second data set DS2 and the workbook component ExlRep.
class TTestReportDM : public TEXLBaseReportDM {
public:
    using TEXLBaseReportDM::TEXLBaseReportDM;
    db::TClientDataSet* DS = nullptr;
    db::TClientDataSet* DS2 = nullptr;
    xl::TEXLReport* ExlRep = nullptr;
    std::string Sheet = "Servicings";
    db::TField* FmtField = nullptr;

    void AfterCreate() override {
        EXLReport = ExlRep;
        ExlRep->DataSet = DS;
        TEXLBaseReportDM::AfterCreate();
        ExlRep->TemplSheet = Sheet;
    }
    std::string GetTemplateFolder() override { return gTemplates->Path(); }
    db::TField* FindValueField(xl::TEXLReportField* item) override { return item->Name == "resfmtPoint" ? FmtField : nullptr; }

protected:
    void CreateFormComponents() override {
        SetOldCreateOrder(true);
        DS = vcl::Create<db::TClientDataSet>(this);
        DS->SetName("DS");
        DS->FieldDefs().Add("GRAPH_NUM", db::TFieldType::ftFloat);
        DS->FieldDefs().Add("DATEOF", db::TFieldType::ftDateTime);
        DS->FieldDefs().Add("POS_FULLNAME", db::TFieldType::ftString, 100);
        DS->FieldDefs().Add("SERVICE", db::TFieldType::ftString, 100);
        DS->FieldDefs().Add("AMOUNT", db::TFieldType::ftFloat);
        DS->CreateDataSet();
        DS2 = vcl::Create<db::TClientDataSet>(this);
        DS2->SetName("DS2");
        DS2->FieldDefs().Add("RUV_TYPE_NAME", db::TFieldType::ftString, 20);
        DS2->FieldDefs().Add("COUNT", db::TFieldType::ftFloat);
        DS2->CreateDataSet();
        ExlRep = vcl::Create<xl::TEXLReport>(this);
        ExlRep->SetName("ExlRep");
        ExlRep->Template = "..\\VURovavu\\bin\\ReportTemplates\\example.xls";  // as the design-time path reads
    }
};

struct Free {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};


class EXLBaseReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        gTemplates = &templates;
        std::filesystem::copy_file(CR_TEMPLATES "/example.xlsx", templates.File("example.xlsx"));
        rtl::FormatSettings().ShortDateFormat = "dd.MM.yyyy";
        rtl::FormatSettings().LongTimeFormat = "hh:nn:ss";
        dm.reset(vcl::Create<TTestReportDM>(nullptr));
    }
    void TearDown() override {
        dm.reset();
        gTemplates = nullptr;
    }
    void AddRecords(int count) {
        for (int i = 0; i < count; ++i)
            dm->DS->AppendRecord({1001.0 + i / 2, rtl::TDateTime(rtl::EncodeDate(2024, 3, 1 + i % 28)), "АЗС №" + std::to_string(i % 3 + 1),
                                  "АИ-95", 10.0 * (i + 1)});
    }
    std::string Saved(const std::string& name) {
        EXPECT_TRUE(dm->Save(out.File(name)));
        xltest::ExpectValidWorkbook(dm->SavedFileName);
        return dm->SavedFileName;
    }

    xltest::TTempDir templates, out;
    vcl::TScriptedUI ui;
    xltest::TRecordedShell shell;
    std::unique_ptr<TTestReportDM, Free> dm;
};

TEST_F(EXLBaseReportTest, InitialisationSetsDictionaryTemplateAndState) {
    xl::TEXLReportDictionary& d = dm->ExlRep->Dictionary();
    ASSERT_EQ(d.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Items(i)->Name, (std::vector<std::string>{"Title", "DT1", "DT2", "DTReport", "DateCaption"})[i]);
    EXPECT_EQ(dm->CaptionPrefix, "res");
    EXPECT_EQ(dm->FmtPrefix, "fmt");
    EXPECT_EQ(dm->TemplateFileName, "example.xls");
    EXPECT_EQ(dm->ExlRep->Template, templates.Path() + "/example.xlsx");
    EXPECT_EQ(dm->ExlRep->TemplSheet, "Servicings");
    EXPECT_TRUE(dm->ExlRep->LiveFormulas);
    EXPECT_EQ(dm->LastRow, -1);
    EXPECT_EQ(dm->Copies, 1);
    EXPECT_EQ(dm->PrinterIndex, -1);
    EXPECT_EQ(dm->DateTimeFormat.find("tt"), std::string::npos);

    class TNoComponent : public TEXLBaseReportDM {
    public:
        using TEXLBaseReportDM::TEXLBaseReportDM;
    };
    try {
        vcl::Create<TNoComponent>(nullptr);
        ADD_FAILURE() << "created";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(), "TEXLBaseReportDM: EXLReport = nil\r\nSet in OnCreate\r\n");
        EXPECT_EQ(e.Unit(), "FormReposit/EXLBaseReport");
    }
}

TEST_F(EXLBaseReportTest, PeriodBeginAfterEndIsRefusedAndTheOldPeriodStays) {
    rtl::TDateTime day = rtl::EncodeDate(2024, 3, 1);
    dm->SetPeriod(day, day);
    rtl::TDateTime later = rtl::EncodeDateTime(2024, 3, 1, 0, 0, 1, 0);
    try {
        dm->SetPeriod(later, day);
        ADD_FAILURE() << "accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), rtl::Format(TranslateAplText(rstr_fmtmsg_ErrPeriod), {"01.03.2024 00:00:01", "01.03.2024"}));
    }
    EXPECT_EQ(dm->PeriodBegin.Value(), day.Value());
}

TEST_F(EXLBaseReportTest, PrepareFillsTheDictionaryAndFormatCaptionsAreFilledPerRecord) {
    dm->SetTitle("Обслуживания");
    dm->SetPeriod(rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 3, 31));
    dm->AddCaption("fmtNoPercent", "plain");
    dm->AddCaption("fmtUnbound", "%s unbound");
    dm->Execute();
    xl::TEXLReportDictionary& d = dm->ExlRep->Dictionary();
    EXPECT_EQ(d.FieldByName("Title")->Value, "Обслуживания");
    EXPECT_EQ(d.FieldByName("DT1")->Value, rtl::FormatDateTime(dm->DateTimeFormat, rtl::EncodeDate(2024, 3, 1)));
    EXPECT_EQ(d.FieldByName("DateCaption")->Value, dm->GetDateCaption());
    EXPECT_TRUE(dm->IsPrepared());
    // A format caption with "%" is hooked even without a data field; its text stays.
    EXPECT_TRUE(static_cast<bool>(dm->ExlRep->FieldValueEvent));
    EXPECT_TRUE(dm->FmtItems->empty());

    // With a data field the caption is formatted with the record's value, and the
    // report's own handler, saved when the hook went in, has the last word.
    auto dm2 = std::unique_ptr<TTestReportDM, Free>(vcl::Create<TTestReportDM>(nullptr));
    dm2->FmtField = dm2->DS->FieldByName("POS_FULLNAME");
    std::vector<std::string> seenByReport;
    dm2->ExlRep->FieldValueEvent = xl::TEXLFieldValueEvent::FromFunction(
        [&](rtl::TObject*, const std::string& name, rtl::Variant& v) { seenByReport.push_back(name + "=" + v.AsString()); });
    dm2->AddCaption("fmtPoint", "Точка: %s");
    dm2->DS->AppendRecord({1.0, rtl::TDateTime(rtl::EncodeDate(2024, 3, 1)), "АЗС №7", "ДТ", 5.0});
    dm2->Execute();
    dm2->Execute();  // a second Prepare must not chain the hook to itself
    ASSERT_EQ(dm2->FmtItems->size(), 1u);
    rtl::Variant v = "Точка: %s";
    dm2->ExlRep->FieldValueEvent(dm2->ExlRep, "resfmtPoint", v);
    EXPECT_EQ(v.AsString(), "Точка: АЗС №7");
    EXPECT_EQ(seenByReport, std::vector<std::string>{"resfmtPoint=Точка: АЗС №7"});
}

TEST_F(EXLBaseReportTest, SaveBuildsThroughTheTemporaryFolderAndReadsBack) {
    AddRecords(5);
    dm->SetTitle("Обслуживания");
    dm->Execute();
    std::string path = Saved("march report?.xlsx");
    EXPECT_EQ(path, out.File("march_report_.xlsx"));
    auto rb = xltest::ReadBack(dm->SavedFileName);
    EXPECT_EQ(rb.Cell("Servicings!A1").Value, "Обслуживания");
    EXPECT_EQ(rb.Cell("Servicings!E17").Value, "150");  // the summary total
    EXPECT_TRUE(dm->Built);
    EXPECT_TRUE(dm->BuildTimeSet);
    EXPECT_EQ(dm->ExlRep->ResultSheet()->SelectedRow(), 1);
    // .xls follows the target's extension too.
    EXPECT_TRUE(dm->Save(out.File("march.xls")));
    xltest::ExpectValidWorkbook(out.File("march.xls"));
    EXPECT_EQ(xltest::ReadBack(out.File("march.xls")).Cell("Servicings!E17").Value, "150");
    // The work file goes through the temporary folder and leaves nothing there.
    xltest::TTempDir work;
    TEXLBaseReportDM::BuildFile(dm->ExlRep, out.File("direct.xlsm"), work.Path());
    xltest::ExpectValidWorkbook(out.File("direct.xlsm"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.Path()), {}), 0);
}

TEST_F(EXLBaseReportTest, SaveRefusesNamesWithoutAFileAndKeepsTheOldFileOnFailure) {
    for (const std::string& name : std::vector<std::string>{"", out.Path() + "/", out.Path() + "/.xlsx"}) {
        try {
            dm->Save(name);
            ADD_FAILURE() << name;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), dm->Name() + ".Save: \"" + name + "\" file is not define");
        }
    }
    AddRecords(2);
    std::string target = out.File("keep.xlsx");
    std::ofstream(target) << "last good report";
    dm->ExlRep->TemplSheet = "Missing";
    EXPECT_THROW(dm->Save(target), rtl::EConvertError);
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Error);
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "last good report");
}

TEST_F(EXLBaseReportTest, NoDataAndAMissingFolderAreToldAndGiveFalse) {
    dm->SetTitle("Текущие бонусы");
    dm->SavedFileName = "old";
    EXPECT_FALSE(dm->Save(out.File("empty.xlsx")));
    EXPECT_EQ(dm->SavedFileName, "");
    EXPECT_FALSE(std::filesystem::exists(out.File("empty.xlsx")));
    ASSERT_EQ(ui.Beeps().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, TranslateAplText(rstrNoDataOnReps));
    EXPECT_EQ(ui.LastBox().Caption, "Текущие бонусы");
    dm->Show();
    EXPECT_EQ(ui.Beeps().size(), 2u);
    EXPECT_TRUE(shell.Commands.empty());

    AddRecords(1);
    EXPECT_FALSE(dm->Save(out.File("nowhere/x.xlsx")));
    EXPECT_EQ(ui.LastBox().Text, rtl::Format(TranslateAplText(rstr_fmtmsg_FldrNotExsts), {out.File("nowhere")}));
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Information);
}

TEST_F(EXLBaseReportTest, ShowOpensTheViewerAndSwallowsErrorsAfterShowingThem) {
    AddRecords(3);
    dm->Show();
    ASSERT_EQ(shell.Commands.size(), 1u);
    EXPECT_EQ(shell.Commands[0][0], "xdg-open");
    xltest::ExpectValidWorkbook(shell.Commands[0][1]);
    std::filesystem::remove(shell.Commands[0][1]);
    dm->ExlRep->TemplSheet = "Missing";
    dm->Show();
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Error);
    EXPECT_NE(ui.LastBox().Text.find("has no sheet \"Missing\""), std::string::npos);
    // The user break ends a build quietly.
    std::size_t boxes = ui.Boxes().size();
    dm->ExlRep->TemplSheet = "Servicings";
    dm->ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([](rtl::TObject*) { RaiseUserBreak(); });
    dm->Show();
    EXPECT_EQ(ui.Boxes().size(), boxes);
}

TEST_F(EXLBaseReportTest, PrintingTakesCopiesAndThePrinterOfTheList) {
    AddRecords(2);
    dm->SetPrint(0, 2);
    EXPECT_FALSE(dm->PrintAfterBuild);
    dm->SetPrint(40000, -1);
    EXPECT_EQ(dm->Copies, 1);
    dm->SetPrint(2, -1);
    std::string path = Saved("print.xlsx");
    ASSERT_EQ(shell.Commands.size(), 1u);
    EXPECT_EQ(shell.Commands[0], (std::vector<std::string>{"lp", "-n", "2", out.File("print.xlsx")}));
    vcl::Printer()->Printers()->Add("Office");
    vcl::Printer()->Printers()->Add("Accounts");
    dm->SetPrint(1, 1);
    Saved("print2.xlsx");
    EXPECT_EQ(shell.Commands[1], (std::vector<std::string>{"lp", "-d", "Accounts", "-n", "1", out.File("print2.xlsx")}));
    vcl::Printer()->Printers()->Clear();
}

TEST_F(EXLBaseReportTest, SheetOperationsFromTheEvents) {
    // A template with a summary band whose row C15:D15 takes DS2, one row per card type.
    xl::TWorkbook tpl;
    xl::TSheet* t = tpl.AddSheet("Flat");
    t->SetText(1, 1, "[#Title]");
    t->SetText(3, 1, "[GRAPH_NUM]");
    t->SetText(3, 2, "[AMOUNT]");
    t->SetText(5, 1, "Total");
    t->SetText(5, 2, "[sum AMOUNT]");
    t->SetText(6, 3, "#DS2.RUV_TYPE_NAME");
    t->SetText(6, 4, "#DS2.COUNT");
    t->SetText(7, 1, "end");
    xl::TStyle framed;
    framed.Left = {xl::TLineStyle::Continuous, xl::TBorderWeight::Medium, 0xFF0000};
    framed.Right = {xl::TLineStyle::Dot, xl::TBorderWeight::Thin, 0x0000FF};
    t->SetStyle(6, 3, tpl.Styles().Add(framed));
    t->SetStyle(6, 4, tpl.Styles().Add(framed));
    xl::SaveWorkbook(tpl, templates.File("flat.xlsx"));
    dm->Sheet = "Flat";
    dm.reset(vcl::Create<TTestReportDM>(nullptr));
    dm->Sheet = "Flat";
    dm->ExlRep->TemplSheet = "Flat";
    dm->SetTemplateFileName("flat.xlsx");
    auto& bands = dm->ExlRep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:D1");
    bands.AddGroup("GRAPH_NUM", "A2:D2", "A4:D4");
    bands.AddBand(xl::xlrbtMasterData, "A3:D3");
    bands.AddBand(xl::xlrbtSummary, "A5:D7");
    EXPECT_EQ(dm->FindBandByType(xl::xlrbtSummary, 2), nullptr);
    EXPECT_EQ(dm->FindBandByType(xl::xlrbtSummary, 1), bands.Items(3 + 0 + 1));
    AddRecords(4);
    for (auto [name, count] : {std::pair{"Gold", 3.0}, std::pair{"Silver", 5.0}, std::pair{"Plain", 9.0}})
        dm->DS2->AppendRecord({name, count});

    int summaryRow = -2, beforeBuild = -2;
    dm->ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
        beforeBuild = dm->GetRowInReport(6, dm->FindBandByType(xl::xlrbtSummary, 1));
        dm->SetCellValue("A7:B7", rtl::Variant::Array({"end of report", "!", "dropped"}), false);
    });
    dm->SavedAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet* result, int, int) {
        xl::TEXLReportBand* summary = dm->FindBandByType(xl::xlrbtSummary, 1);
        summaryRow = dm->GetRowInReport(6, summary);
        EXPECT_EQ(dm->GetRowInReport(3, dm->FindBandByName("MasterData1")), -1);
        dm->FillRangeFromDataSet(dm->DS2, "C" + std::to_string(summaryRow) + ":D" + std::to_string(summaryRow), false);
        EXPECT_EQ(result->Text(summaryRow, 3), "Gold");
        EXPECT_EQ(result->Value(summaryRow + 2, 4).AsDouble(), 9);
        EXPECT_EQ(result->Border(summaryRow, 3, xl::TBorderIndex::Top), framed.Left);
        EXPECT_EQ(result->Border(summaryRow + 2, 4, xl::TBorderIndex::Bottom), framed.Right);
        EXPECT_EQ(result->Text(summaryRow + 3, 1), "end of report");
        int before = dm->ExlRep->TemplateSheet()->LastRow();
        dm->DeleteRow(summaryRow + 3);  // after the build only the result changes
        EXPECT_EQ(dm->ExlRep->TemplateSheet()->LastRow(), before);
        dm->DeleteColumn("B");
        dm->AutoFitColumn("A:B");
    });
    dm->SetTitle("Flat");
    dm->Execute();
    std::string path = Saved("flat.xlsx");
    EXPECT_EQ(beforeBuild, -1);
    EXPECT_EQ(ui.Boxes()[0].Text, "TEXLBaseReportDM.GetRowInReport: RowInReport definition after creation of report - OnAfterBuild");
    auto rb = xltest::ReadBack(path);
    // 1 title, per card a header, two records, a footer (2 cards), then the summary.
    EXPECT_EQ(summaryRow, 1 + 2 * 4 + 1 + 1);
    std::string s = "Flat!";
    EXPECT_EQ(rb.Cell(s + "A" + std::to_string(summaryRow - 1)).Value, "Total");
    EXPECT_EQ(rb.Cell(s + "B" + std::to_string(summaryRow)).Value, "Gold");  // C moved left into B
    EXPECT_EQ(rb.Cell(s + "C" + std::to_string(summaryRow + 1)).Value, "5");
    EXPECT_EQ(rb.Cell(s + "A" + std::to_string(summaryRow + 3)).Type, "none");  // deleted after the build
    EXPECT_EQ(rb.Cell(s + "A" + std::to_string(summaryRow - 1)).Type, "s");
}

TEST_F(EXLBaseReportTest, SetCellValueSpreadsAcrossOrDownAndGroupsAreDeleted) {
    xl::TWorkbook book;
    xl::TSheet* sheet = book.AddSheet("T");
    dm->ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
        dm->SetCellValue("H20:I21", rtl::Variant::Array({1, 2, 3, 4, 5}), false);
        dm->SetCellValue("K20:L21", rtl::Variant::Array({1, 2, 3, 4, 5}), true);
        dm->SetCellValue("B2", rtl::Variant::Null(), false);  // clears the period caption cell
        dm->DeleteRow(30);
        xl::TSheet* t = dm->ExlRep->TemplateSheet();
        for (int r = 20; r <= 21; ++r)
            for (int c = 8; c <= 12; ++c)
                if (t->Kind(r, c) != xl::TCellKind::Empty) sheet->SetNumber(r, c, t->Value(r, c).AsDouble());
    });
    AddRecords(1);
    Saved("spread.xlsx");
    EXPECT_EQ(sheet->Value(20, 8).AsDouble(), 1);
    EXPECT_EQ(sheet->Value(20, 9).AsDouble(), 2);
    EXPECT_EQ(sheet->Value(21, 8).AsDouble(), 3);
    EXPECT_EQ(sheet->Value(21, 9).AsDouble(), 4);
    EXPECT_EQ(sheet->Value(20, 11).AsDouble(), 1);
    EXPECT_EQ(sheet->Value(21, 11).AsDouble(), 2);
    EXPECT_EQ(sheet->Value(20, 12).AsDouble(), 3);
    EXPECT_EQ(sheet->Value(21, 12).AsDouble(), 4);

    dm.reset(vcl::Create<TTestReportDM>(nullptr));
    auto& bands = dm->ExlRep->Bands();
    bands.AddGroup("GRAPH_NUM", "A5:E5", "A7:E7");
    bands.AddBand(xl::xlrbtMasterData, "A6:E6");
    dm->DeleteGroup("GroupHeader1");
    EXPECT_EQ(bands.Count(), 1);
    EXPECT_EQ(bands.Items(0)->Name, "MasterData1");
    try {
        dm->DeleteGroup("GroupHeader2");
        ADD_FAILURE() << "deleted";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(), "TEXLBaseReportDM.DeleteGroup: \"GroupHeader2\" is not exists");
    }
}

TEST_F(EXLBaseReportTest, ProgressIsShownWhileRecordsAreLaidOutAndCancelStopsQuietly) {
    AddRecords(1500);
    dm->Execute();
    Saved("long.xlsx");
    ASSERT_EQ(ui.Progresses().size(), 1u);
    EXPECT_GE(ui.Progresses()[0].Steps, 2);
    EXPECT_TRUE(ui.Progresses()[0].Closed);

    ui.CancelProgressAtStep(1);
    try {
        dm->Save(out.File("cancelled.xlsx"));
        ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
        EXPECT_TRUE(IsUserBreak(e));
    }
    EXPECT_FALSE(std::filesystem::exists(out.File("cancelled.xlsx")));
    EXPECT_TRUE(ui.Boxes().empty());
}

}  // namespace
