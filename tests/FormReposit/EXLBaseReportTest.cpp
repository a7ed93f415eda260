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
#include <tuple>

namespace {

// Runs a report module derived from TEXLBaseReportDM against real template workbooks in a
// temporary folder, and checks what it writes by reading the files back. For each test the fixture
// copies the example template, fixes the date and time formats and creates a fresh TTestReportDM.
// gTemplates is how that module's GetTemplateFolder finds the fixture's folder, so it is set
// before the module is created and cleared only after the module is freed. Tests set up bands and
// event handlers on the module's ExlRep, call Execute, Save or Show, and then inspect the written
// sheet, the boxes, beeps and progress that the scripted UI recorded, and the commands the
// recorded shell received. Handlers that run before or after the build use the module's sheet
// operations at the stage each one allows.
xltest::TTempDir* gTemplates = nullptr;

// A report module as the concrete reports are made: its form resource holds the data
// set DS, a second data set DS2 and the workbook component ExlRep.
class TTestReportDM : public TEXLBaseReportDM {
public:
    using TEXLBaseReportDM::TEXLBaseReportDM;
    // The main data set, handed to ExlRep in AfterCreate. Its field order is the order
    // AppendRecord takes values in: GRAPH_NUM, DATEOF, POS_FULLNAME, SERVICE, AMOUNT.
    db::TClientDataSet* DS = nullptr;
    // A second data set that the report never builds from; tests copy it into the result with
    // FillRangeFromDataSet.
    db::TClientDataSet* DS2 = nullptr;
    xl::TEXLReport* ExlRep = nullptr;
    // Applied to ExlRep in AfterCreate, so changing it after creation has no effect; tests that
    // need another sheet set ExlRep->TemplSheet directly.
    std::string Sheet = "Servicings";
    // Stays null unless a test sets it, so by default no format caption has a data field.
    db::TField* FmtField = nullptr;

    // EXLReport must be assigned before the base AfterCreate runs; a module that never assigns it
    // fails creation with an assertion, as the initialisation test shows. TemplSheet is set after
    // the base call, so this value is the one in force once creation ends.
    void AfterCreate() override {
        EXLReport = ExlRep;
        ExlRep->DataSet = DS;
        TEXLBaseReportDM::AfterCreate();
        ExlRep->TemplSheet = Sheet;
    }
    // Dereferences gTemplates, so it works only while a fixture is alive and has set it.
    std::string GetTemplateFolder() override { return gTemplates->Path(); }
    // The caption item name is CaptionPrefix "res" joined to the caption "fmtPoint" (FmtPrefix
    // "fmt"); only that item is bound, and only when FmtField is set.
    db::TField* FindValueField(xl::TEXLReportField* item) override { return item->Name == "resfmtPoint" ? FmtField : nullptr; }

protected:
    // Builds in code what a form resource would hold: DS, DS2 and ExlRep, each named as in the
    // resource. The template path is a design-time relative path, which the initialisation test
    // shows being reduced to the file name example.xls and resolved to example.xlsx in the
    // template folder.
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

// Deleter that lets unique_ptr release modules through rtl::TObject::Free.
struct Free {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};


class EXLBaseReportTest : public ::testing::Test {
protected:
    // The template is copied before the module is created, because creation already resolves the
    // template in that folder.
    void SetUp() override {
        gTemplates = &templates;
        std::filesystem::copy_file(CR_TEMPLATES "/example.xlsx", templates.File("example.xlsx"));
        // Fixed formats keep the expected texts stable, such as the period error's "01.03.2024
        // 00:00:01".
        rtl::FormatSettings().ShortDateFormat = "dd.MM.yyyy";
        rtl::FormatSettings().LongTimeFormat = "hh:nn:ss";
        dm.reset(vcl::Create<TTestReportDM>(nullptr));
    }
    // The module is freed first, while gTemplates still points at a live folder.
    void TearDown() override {
        dm.reset();
        gTemplates = nullptr;
    }
    // Worked example for five records: GRAPH_NUM is 1001, 1001, 1002, 1002, 1003 (i / 2
    // truncates), the days run from 1 to 5 March, the points cycle through №1 to №3, and AMOUNT is
    // 10 to 50, totalling 150. Four records give two cards and a total of 100. i % 28 keeps the
    // day valid for long runs such as 1500 records.
    void AddRecords(int count) {
        for (int i = 0; i < count; ++i)
            dm->DS->AppendRecord({1001.0 + i / 2, rtl::TDateTime(rtl::EncodeDate(2024, 3, 1 + i % 28)), "АЗС №" + std::to_string(i % 3 + 1),
                                  "АИ-95", 10.0 * (i + 1)});
    }
    // Returns SavedFileName rather than the requested name, because Save may change the name;
    // "march report?.xlsx" becomes "march_report_.xlsx".
    std::string Saved(const std::string& name) {
        EXPECT_TRUE(dm->Save(out.File(name)));
        xltest::ExpectValidWorkbook(dm->SavedFileName);
        return dm->SavedFileName;
    }
    // A fresh module on a template sheet holding just these cell texts.
    void UseTemplate(const std::string& sheet, std::initializer_list<std::pair<const char*, const char*>> cells) {
        xl::TWorkbook tpl;
        xl::TSheet* t = tpl.AddSheet(sheet);
        for (const auto& [cell, text] : cells) {
            // Only the top-left corner of each parsed reference is used, so every entry names a
            // single cell.
            const xl::TRange at = xl::TRange::Parse(cell);
            t->SetText(at.Row1, at.Col1, text);
        }
        xl::SaveWorkbook(tpl, templates.File(sheet + ".xlsx"));
        // A fresh module starts with no bands (the group-deletion test counts them). TemplSheet is
        // set after creation because AfterCreate has already applied Sheet.
        dm.reset(vcl::Create<TTestReportDM>(nullptr));
        dm->ExlRep->TemplSheet = sheet;
        dm->SetTemplateFileName(sheet + ".xlsx");
    }
    // The texts of a column of the written sheet, rows first..last.
    static std::vector<std::string> Column(const xltest::TReadBack& rb, const std::string& sheet,
                                           const std::string& col, int first, int last) {
        std::vector<std::string> out;
        for (int r = first; r <= last; ++r) out.push_back(rb.Cell(sheet + "!" + col + std::to_string(r)).Value);
        return out;
    }

    // Template files go under templates, where GetTemplateFolder points; saved reports go under
    // out.
    xltest::TTempDir templates, out;
    // Records the message boxes, beeps and progress displays the module shows, and can cancel a
    // progress display at a given step.
    vcl::TScriptedUI ui;
    // Collects the commands the module issues for viewing and printing, so tests can compare them
    // word by word.
    xltest::TRecordedShell shell;
    // Reset in SetUp and TearDown, and replaced by tests that need another template.
    std::unique_ptr<TTestReportDM, Free> dm;
};

TEST_F(EXLBaseReportTest, InitialisationSetsDictionaryTemplateAndState) {
    xl::TEXLReportDictionary& d = dm->ExlRep->Dictionary();
    // Exactly five dictionary items, in this order, exist right after creation, before any
    // Execute.
    ASSERT_EQ(d.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.Items(i)->Name, (std::vector<std::string>{"Title", "DT1", "DT2", "DTReport", "DateCaption"})[i]);
    EXPECT_EQ(dm->CaptionPrefix, "res");
    EXPECT_EQ(dm->FmtPrefix, "fmt");
    // The design-time name keeps its .xls extension, while Template on the next line is resolved
    // to the .xlsx file in the template folder.
    EXPECT_EQ(dm->TemplateFileName, "example.xls");
    EXPECT_EQ(dm->ExlRep->Template, templates.Path() + "/example.xlsx");
    EXPECT_EQ(dm->ExlRep->TemplSheet, "Servicings");
    EXPECT_TRUE(dm->ExlRep->LiveFormulas);
    // -1 means no build has run yet; after a build, LastRow holds the last written row.
    EXPECT_EQ(dm->LastRow, -1);
    EXPECT_EQ(dm->Copies, 1);
    // -1 selects no printer from the list, and the print command then has no -d option, as the
    // printing test shows.
    EXPECT_EQ(dm->PrinterIndex, -1);
    EXPECT_EQ(dm->DateTimeFormat.find("tt"), std::string::npos);

    // A module that never assigns EXLReport; creating it must throw EAssertionFailed, carrying
    // both the message and the unit name.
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
    // The first period has a zero time, so dates format without a time part in the message.
    rtl::TDateTime day = rtl::EncodeDate(2024, 3, 1);
    dm->SetPeriod(day, day);
    rtl::TDateTime later = rtl::EncodeDateTime(2024, 3, 1, 0, 0, 1, 0);
    try {
        // The begin is one second after the end. Both are formatted into the message: the begin
        // with its time, the end as a date only.
        dm->SetPeriod(later, day);
        ADD_FAILURE() << "accepted";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), rtl::Format(TranslateAplText(rstr_fmtmsg_ErrPeriod), {"01.03.2024 00:00:01", "01.03.2024"}));
    }
    // A refused period leaves the earlier value in place.
    EXPECT_EQ(dm->PeriodBegin.Value(), day.Value());
}

TEST_F(EXLBaseReportTest, PrepareFillsTheDictionaryAndFormatCaptionsAreFilledPerRecord) {
    dm->SetTitle("Обслуживания");
    dm->SetPeriod(rtl::EncodeDate(2024, 3, 1), rtl::EncodeDate(2024, 3, 31));
    // Neither caption gets a data field: the first has no "%", and the second has one but
    // FindValueField returns null because FmtField is unset.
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
    // Installed before Execute, so Prepare finds it and the hook calls it after formatting.
    dm2->ExlRep->FieldValueEvent = xl::TEXLFieldValueEvent::FromFunction(
        [&](rtl::TObject*, const std::string& name, rtl::Variant& v) { seenByReport.push_back(name + "=" + v.AsString()); });
    dm2->AddCaption("fmtPoint", "Точка: %s");
    dm2->DS->AppendRecord({1.0, rtl::TDateTime(rtl::EncodeDate(2024, 3, 1)), "АЗС №7", "ДТ", 5.0});
    dm2->Execute();
    dm2->Execute();  // a second Prepare must not chain the hook to itself
    // One item after two Executes, so Prepare rebuilds the list instead of appending to it.
    ASSERT_EQ(dm2->FmtItems->size(), 1u);
    rtl::Variant v = "Точка: %s";
    // Calls the event directly, as the build would for that caption cell. "%s" is replaced by the
    // current record's POS_FULLNAME, and the report's own handler then receives the formatted
    // text.
    dm2->ExlRep->FieldValueEvent(dm2->ExlRep, "resfmtPoint", v);
    EXPECT_EQ(v.AsString(), "Точка: АЗС №7");
    EXPECT_EQ(seenByReport, std::vector<std::string>{"resfmtPoint=Точка: АЗС №7"});
}

TEST_F(EXLBaseReportTest, SaveBuildsThroughTheTemporaryFolderAndReadsBack) {
    AddRecords(5);
    dm->SetTitle("Обслуживания");
    dm->Execute();
    // The space and the "?" in the name are each replaced by "_".
    std::string path = Saved("march report?.xlsx");
    EXPECT_EQ(path, out.File("march_report_.xlsx"));
    auto rb = xltest::ReadBack(dm->SavedFileName);
    EXPECT_EQ(rb.Cell("Servicings!A1").Value, "Обслуживания");
    EXPECT_EQ(rb.Cell("Servicings!E17").Value, "150");  // the summary total
    EXPECT_TRUE(dm->Built);
    EXPECT_TRUE(dm->BuildTimeSet);
    // After Save, the result sheet's selection is on row 1.
    EXPECT_EQ(dm->ExlRep->ResultSheet()->SelectedRow(), 1);
    // .xls follows the target's extension too.
    EXPECT_TRUE(dm->Save(out.File("march.xls")));
    xltest::ExpectValidWorkbook(out.File("march.xls"));
    EXPECT_EQ(xltest::ReadBack(out.File("march.xls")).Cell("Servicings!E17").Value, "150");
    // The work file goes through the temporary folder and leaves nothing there.
    xltest::TTempDir work;
    // Static form: it takes the report, the target and the work folder. The check after it shows
    // the work folder left empty.
    TEXLBaseReportDM::BuildFile(dm->ExlRep, out.File("direct.xlsm"), work.Path());
    xltest::ExpectValidWorkbook(out.File("direct.xlsm"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.Path()), {}), 0);
}

TEST_F(EXLBaseReportTest, SaveRefusesNamesWithoutAFileAndKeepsTheOldFileOnFailure) {
    // Three names without a file part: empty, a folder alone, and an extension alone. Each one
    // makes Save throw, and the message quotes the name.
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
    // Prefilled content stands for an earlier good report that a failed build must not overwrite.
    std::ofstream(target) << "last good report";
    // A sheet the template lacks makes the build fail. Save shows an error box and then rethrows
    // as EConvertError.
    dm->ExlRep->TemplSheet = "Missing";
    EXPECT_THROW(dm->Save(target), rtl::EConvertError);
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Error);
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "last good report");
}

TEST_F(EXLBaseReportTest, NoDataAndAMissingFolderAreToldAndGiveFalse) {
    dm->SetTitle("Текущие бонусы");
    // Save clears SavedFileName when there is nothing to write.
    dm->SavedFileName = "old";
    // With no records, Save returns false and writes no file. It beeps once and shows the no-data
    // text under the report's title.
    EXPECT_FALSE(dm->Save(out.File("empty.xlsx")));
    EXPECT_EQ(dm->SavedFileName, "");
    EXPECT_FALSE(std::filesystem::exists(out.File("empty.xlsx")));
    ASSERT_EQ(ui.Beeps().size(), 1u);
    EXPECT_EQ(ui.LastBox().Text, TranslateAplText(rstrNoDataOnReps));
    EXPECT_EQ(ui.LastBox().Caption, "Текущие бонусы");
    // Show with no data beeps again and never starts the viewer.
    dm->Show();
    EXPECT_EQ(ui.Beeps().size(), 2u);
    EXPECT_TRUE(shell.Commands.empty());

    AddRecords(1);
    // The target's folder does not exist: Save returns false and shows an information box naming
    // that folder.
    EXPECT_FALSE(dm->Save(out.File("nowhere/x.xlsx")));
    EXPECT_EQ(ui.LastBox().Text, rtl::Format(TranslateAplText(rstr_fmtmsg_FldrNotExsts), {out.File("nowhere")}));
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Information);
}

TEST_F(EXLBaseReportTest, ShowOpensTheViewerAndSwallowsErrorsAfterShowingThem) {
    AddRecords(3);
    dm->Show();
    ASSERT_EQ(shell.Commands.size(), 1u);
    // The viewer command gets the built file as its single argument.
    EXPECT_EQ(shell.Commands[0][0], "xdg-open");
    xltest::ExpectValidWorkbook(shell.Commands[0][1]);
    std::filesystem::remove(shell.Commands[0][1]);
    dm->ExlRep->TemplSheet = "Missing";
    // Unlike Save, Show does not rethrow a build error; it only shows it in an error box.
    dm->Show();
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Error);
    EXPECT_NE(ui.LastBox().Text.find("has no sheet \"Missing\""), std::string::npos);
    // The user break ends a build quietly.
    std::size_t boxes = ui.Boxes().size();
    dm->ExlRep->TemplSheet = "Servicings";
    // A user break raised from OnBeforeBuild ends Show with no new box.
    dm->ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([](rtl::TObject*) { RaiseUserBreak(); });
    dm->Show();
    EXPECT_EQ(ui.Boxes().size(), boxes);
}

TEST_F(EXLBaseReportTest, PrintingTakesCopiesAndThePrinterOfTheList) {
    AddRecords(2);
    // Zero copies leaves PrintAfterBuild off.
    dm->SetPrint(0, 2);
    EXPECT_FALSE(dm->PrintAfterBuild);
    // A count of 40000 leaves Copies at 1.
    dm->SetPrint(40000, -1);
    EXPECT_EQ(dm->Copies, 1);
    dm->SetPrint(2, -1);
    std::string path = Saved("print.xlsx");
    ASSERT_EQ(shell.Commands.size(), 1u);
    EXPECT_EQ(shell.Commands[0], (std::vector<std::string>{"lp", "-n", "2", out.File("print.xlsx")}));
    vcl::Printer()->Printers()->Add("Office");
    vcl::Printer()->Printers()->Add("Accounts");
    // Index 1 picks the second printer added, "Accounts", which is passed with -d.
    dm->SetPrint(1, 1);
    Saved("print2.xlsx");
    EXPECT_EQ(shell.Commands[1], (std::vector<std::string>{"lp", "-d", "Accounts", "-n", "1", out.File("print2.xlsx")}));
    // The printer list is global, so it is emptied for the tests that follow.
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
    // Different lines on the left and right make them traceable: the filled block is later
    // expected to carry the Left line as its top border and the Right line as its bottom border.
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
    // Five bands, with the group counting as two, so the summary is Items(4).
    bands.AddBand(xl::xlrbtFirst, "A1:D1");
    bands.AddGroup("GRAPH_NUM", "A2:D2", "A4:D4");
    bands.AddBand(xl::xlrbtMasterData, "A3:D3");
    bands.AddBand(xl::xlrbtSummary, "A5:D7");
    EXPECT_EQ(dm->FindBandByType(xl::xlrbtSummary, 2), nullptr);
    EXPECT_EQ(dm->FindBandByType(xl::xlrbtSummary, 1), bands.Items(3 + 0 + 1));
    AddRecords(4);
    // Three DS2 rows, to be laid out from the summary row down: Gold 3, Silver 5, Plain 9.
    for (auto [name, count] : {std::pair{"Gold", 3.0}, std::pair{"Silver", 5.0}, std::pair{"Plain", 9.0}})
        dm->DS2->AppendRecord({name, count});

    // -2 tells a handler that never ran apart from the -1 that GetRowInReport returns.
    int summaryRow = -2, beforeBuild = -2;
    // Before the build GetRowInReport has no layout to go by: it returns -1 and shows the message
    // box checked at the end.
    dm->ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
        beforeBuild = dm->GetRowInReport(6, dm->FindBandByType(xl::xlrbtSummary, 1));
        // Two target cells take the first two values; the third has no cell and is dropped.
        dm->SetCellValue("A7:B7", rtl::Variant::Array({"end of report", "!", "dropped"}), false);
    });
    // SavedAfterBuild runs after the build and receives the result sheet, so rows of the laid-out
    // report can be located and changed here.
    dm->SavedAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet* result, int, int) {
        xl::TEXLReportBand* summary = dm->FindBandByType(xl::xlrbtSummary, 1);
        summaryRow = dm->GetRowInReport(6, summary);
        // A data band is laid out once per record, so it has no single row and gives -1.
        EXPECT_EQ(dm->GetRowInReport(3, dm->FindBandByName("MasterData1")), -1);
        // Three DS2 rows are written from summaryRow down. The template row after the summary ends
        // up at summaryRow + 3, so two rows were inserted.
        dm->FillRangeFromDataSet(dm->DS2, "C" + std::to_string(summaryRow) + ":D" + std::to_string(summaryRow), false);
        EXPECT_EQ(result->Text(summaryRow, 3), "Gold");
        EXPECT_EQ(result->Value(summaryRow + 2, 4).AsDouble(), 9);
        EXPECT_EQ(result->Border(summaryRow, 3, xl::TBorderIndex::Top), framed.Left);
        EXPECT_EQ(result->Border(summaryRow + 2, 4, xl::TBorderIndex::Bottom), framed.Right);
        EXPECT_EQ(result->Text(summaryRow + 3, 1), "end of report");
        int before = dm->ExlRep->TemplateSheet()->LastRow();
        dm->DeleteRow(summaryRow + 3);  // after the build only the result changes
        EXPECT_EQ(dm->ExlRep->TemplateSheet()->LastRow(), before);
        // Removes column B of the result, so C moves into B and D into C; AutoFitColumn then sizes
        // A and B.
        dm->DeleteColumn("B");
        dm->AutoFitColumn("A:B");
    });
    dm->SetTitle("Flat");
    dm->Execute();
    std::string path = Saved("flat.xlsx");
    EXPECT_EQ(beforeBuild, -1);
    // The message GetRowInReport showed when called from OnBeforeBuild.
    EXPECT_EQ(ui.Boxes()[0].Text, "TEXLBaseReportDM.GetRowInReport: RowInReport definition after creation of report - OnAfterBuild");
    auto rb = xltest::ReadBack(path);
    // 1 title, per card a header, two records, a footer (2 cards), then the summary.
    EXPECT_EQ(summaryRow, 1 + 2 * 4 + 1 + 1);
    std::string s = "Flat!";
    EXPECT_EQ(rb.Cell(s + "A" + std::to_string(summaryRow - 1)).Value, "Total");
    EXPECT_EQ(rb.Cell(s + "B" + std::to_string(summaryRow)).Value, "Gold");  // C moved left into B
    // Silver's count of 5, now in C after the column deletion.
    EXPECT_EQ(rb.Cell(s + "C" + std::to_string(summaryRow + 1)).Value, "5");
    // The closing line deleted after the build leaves no cell at all.
    EXPECT_EQ(rb.Cell(s + "A" + std::to_string(summaryRow + 3)).Type, "none");  // deleted after the build
    EXPECT_EQ(rb.Cell(s + "A" + std::to_string(summaryRow - 1)).Type, "s");
}

TEST_F(EXLBaseReportTest, SetCellValueSpreadsAcrossOrDownAndGroupsAreDeleted) {
    xl::TWorkbook book;
    xl::TSheet* sheet = book.AddSheet("T");
    dm->ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
        // Across (false), the four cells fill row by row: H20=1, I20=2, H21=3, I21=4. The fifth
        // value has no cell.
        dm->SetCellValue("H20:I21", rtl::Variant::Array({1, 2, 3, 4, 5}), false);
        // Down (true), they fill column by column: K20=1, K21=2, L20=3, L21=4.
        dm->SetCellValue("K20:L21", rtl::Variant::Array({1, 2, 3, 4, 5}), true);
        dm->SetCellValue("B2", rtl::Variant::Null(), false);  // clears the period caption cell
        dm->DeleteRow(30);
        // The template cells are copied into a side workbook so their values can be checked after
        // Save.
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
    // Deleting by the header's name removes both of the group's bands, leaving the data band.
    dm->DeleteGroup("GroupHeader1");
    EXPECT_EQ(bands.Count(), 1);
    EXPECT_EQ(bands.Items(0)->Name, "MasterData1");
    // An unknown group name is refused with an assertion rather than ignored.
    try {
        dm->DeleteGroup("GroupHeader2");
        ADD_FAILURE() << "deleted";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(), "TEXLBaseReportDM.DeleteGroup: \"GroupHeader2\" is not exists");
    }
}

TEST_F(EXLBaseReportTest, DeletingTheOnlyGroupBuildsTheReportWithoutIt) {
    // The current-bonus layout sorted by card number: its only group goes after Execute.
    // The group's rows and the rows that separated them from the data band in the
    // template are not laid out; the summary still totals the data column.
    UseTemplate("CurrentBonus", {{"A1", "[#Title]"},
                                 {"A6", "end of the first band"},
                                 {"A7", "Карта"},
                                 {"B7", "Сумма"},
                                 {"A8", "1"},
                                 {"A9", "Схема: [SERVICE]"},
                                 {"A10", "scheme caption"},
                                 {"A11", "between header and data"},
                                 {"A12", "[GRAPH_NUM]"},
                                 {"B12", "[AMOUNT]"},
                                 {"C12", "[POS_FULLNAME]"},
                                 {"A13", "between data and footer"},
                                 {"A14", "Итого по схеме [SERVICE]"},
                                 {"B14", "[sum AMOUNT]"},
                                 {"A15", "Всего"},
                                 {"B15", "[sum AMOUNT]"},
                                 {"C15", "[count AMOUNT]"},
                                 {"A20", "Примечание"},
                                 {"A28", "Конец"}});
    auto& bands = dm->ExlRep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:N6");
    bands.AddGroup("SERVICE", "A9:N10", "A14:N14");
    bands.AddBand(xl::xlrbtMasterData, "A12:N12");
    bands.AddBand(xl::xlrbtSummary, "A15:N28");
    AddRecords(4);
    std::vector<int> rows;
    dm->SavedAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet*, int, int) {
        for (int r : {15, 20, 28}) rows.push_back(dm->GetRowInReport(r, dm->FindBandByType(xl::xlrbtSummary, 1)));
    });
    dm->SetTitle("Текущие бонусы");
    dm->Execute();
    // Called after Execute but before Save, and the build still runs without the group.
    dm->DeleteGroup("GroupHeader1");
    ASSERT_EQ(bands.Count(), 3);
    auto rb = xltest::ReadBack(Saved("bonus.xlsx"));
    // Rows 7 and 8 sit between the first band and the group, and they stay. Template rows 9 to 11,
    // 13 and 14 are dropped. The four data rows fill rows 9 to 12, and the summary starts at row
    // 13.
    EXPECT_EQ(
        Column(rb, "CurrentBonus", "A", 6, 14),
        (std::vector<std::string>{"end of the first band", "Карта", "1", "1001", "1001", "1002", "1002", "Всего", ""}));
    // The subtotal covers only the data rows: 10+20+30+40 = 100 over 4 records.
    EXPECT_EQ(rb.Cell("CurrentBonus!B13").Formula, "=SUBTOTAL(9,B9:B12)");
    EXPECT_EQ(rb.Cell("CurrentBonus!B13").Value, "100");
    EXPECT_EQ(rb.Cell("CurrentBonus!C13").Value, "4");
    EXPECT_EQ(rb.Cell("CurrentBonus!A18").Value, "Примечание");
    EXPECT_EQ(rb.Cell("CurrentBonus!A26").Value, "Конец");
    EXPECT_EQ(dm->LastRow, 26);
    // With the summary starting at 13 instead of 15, every summary row moves up by two: 15→13,
    // 20→18, 28→26.
    EXPECT_EQ(rows, (std::vector<int>{13, 18, 26}));
}

TEST_F(EXLBaseReportTest, DeletingTheOuterGroupKeepsTheInnerGroupAndItsTotals) {
    // The two-level discount layout without its per-card group.
    UseTemplate("Discount", {{"A1", "[#Title]"},
                             {"A8", "Услуга"},
                             {"B8", "Сумма"},
                             {"A10", "Карта [GRAPH_NUM]"},
                             {"A11", "(11)"},
                             {"A12", "Услуга [SERVICE]"},
                             {"A13", "(13)"},
                             {"A14", "[POS_FULLNAME]"},
                             {"B14", "[AMOUNT]"},
                             {"A15", "(15)"},
                             {"A16", "Итого по услуге [SERVICE]"},
                             {"B16", "[sum AMOUNT]"},
                             {"A17", "(17)"},
                             {"A18", "Итого по карте [GRAPH_NUM]"},
                             {"B18", "[sum AMOUNT]"},
                             {"A19", "Всего"},
                             {"B19", "[sum AMOUNT]"},
                             {"A32", "Конец"}});
    auto& bands = dm->ExlRep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:M7");
    bands.AddGroup("GRAPH_NUM", "A10:M10", "A18:M18");
    bands.AddGroup("SERVICE", "A12:M12", "A16:M16");
    bands.AddBand(xl::xlrbtMasterData, "A14:M14");
    bands.AddBand(xl::xlrbtSummary, "A19:M32");
    const rtl::TDateTime day(rtl::EncodeDate(2024, 3, 1));
    for (auto [card, service, amount] : {std::tuple{1001.0, "АИ-95", 10.0},
                                         {1001.0, "ДТ", 20.0},
                                         {1002.0, "ДТ", 30.0},
                                         {1002.0, "ДТ", 5.0},
                                         {1003.0, "Мойка", 7.0}})
        dm->DS->AppendRecord({card, day, "АЗС " + std::to_string(static_cast<int>(card)), service, amount});
    // GroupHeader1 is the GRAPH_NUM group because it was added first; the SERVICE group stays.
    dm->DeleteGroup("GroupHeader1");
    auto rb = xltest::ReadBack(Saved("discount.xlsx"));
    // Without the card level, the consecutive ДТ records of cards 1001 and 1002 fall into one
    // service group of three rows.
    EXPECT_EQ(Column(rb, "Discount", "A", 8, 22),
              (std::vector<std::string>{"Услуга", "", "Услуга АИ-95", "АЗС 1001", "Итого по услуге АИ-95", "Услуга ДТ",
                                        "АЗС 1001", "АЗС 1002", "АЗС 1002", "Итого по услуге ДТ", "Услуга Мойка",
                                        "АЗС 1003", "Итого по услуге Мойка", "Всего", ""}));
    EXPECT_EQ(rb.Cell("Discount!B12").Value, "10");
    EXPECT_EQ(rb.Cell("Discount!B17").Formula, "=SUBTOTAL(9,B14:B16)");
    // 20+30+5 = 55 across the three ДТ rows.
    EXPECT_EQ(rb.Cell("Discount!B17").Value, "55");
    EXPECT_EQ(rb.Cell("Discount!B20").Value, "7");
    // 10+55+7 = 72.
    EXPECT_EQ(rb.Cell("Discount!B21").Value, "72");  // the footers' subtotals are not counted twice
    EXPECT_EQ(rb.Cell("Discount!A34").Value, "Конец");
    EXPECT_EQ(dm->LastRow, 34);
}

TEST_F(EXLBaseReportTest, AGroupDeletedWhileTheDataBandMovesToItsOtherRow) {
    // The monthly turnover without services: before the build the service column goes,
    // the only group goes, and the data band moves to the template's row without services.
    UseTemplate("Monthly", {{"A1", "[#Title]"},
                            {"A9", "Карта"},
                            {"E9", "Услуга"},
                            {"F9", "Сумма"},
                            {"A10", "Карта [GRAPH_NUM]"},
                            {"A11", "(11)"},
                            {"A12", "[GRAPH_NUM]"},
                            {"E12", "[SERVICE]"},
                            {"F12", "[AMOUNT]"},
                            {"A13", "(13)"},
                            {"A14", "[GRAPH_NUM]"},
                            {"B14", "[POS_FULLNAME]"},
                            {"F14", "[AMOUNT]"},
                            {"A15", "(15)"},
                            {"A16", "Итого по карте"},
                            {"F16", "[sum AMOUNT]"},
                            {"A18", "Всего"},
                            {"F18", "[sum AMOUNT]"},
                            {"A28", "Конец"}});
    auto& bands = dm->ExlRep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:AD8");
    bands.AddGroup("GRAPH_NUM", "A10:AD10", "A16:AD16");
    bands.AddBand(xl::xlrbtMasterData, "A12:AD12");
    bands.AddBand(xl::xlrbtSummary, "A18:AD28");
    AddRecords(4);
    dm->ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
        // Column F moves into E, so the amounts and totals are read from column E.
        dm->DeleteColumn("E");
        dm->DeleteGroup("GroupHeader1");
        // Row 14 holds POS_FULLNAME in B, so B10 shows the first record's "АЗС №1".
        dm->FindBandByName("MasterData1")->SetRange("A14:AD14");
    });
    auto rb = xltest::ReadBack(Saved("monthly.xlsx"));
    // Row 14 is template row 17, the blank between the footer and the summary; the summary moves
    // from 18 to 15, and 28 becomes 25.
    EXPECT_EQ(Column(rb, "Monthly", "A", 9, 15),
              (std::vector<std::string>{"Карта", "1001", "1001", "1002", "1002", "", "Всего"}));
    EXPECT_EQ(Column(rb, "Monthly", "E", 9, 15),
              (std::vector<std::string>{"Сумма", "10", "20", "30", "40", "", "100"}));
    EXPECT_EQ(rb.Cell("Monthly!B10").Value, "АЗС №1");
    EXPECT_EQ(rb.Cell("Monthly!A25").Value, "Конец");
    EXPECT_EQ(dm->LastRow, 25);
}

TEST_F(EXLBaseReportTest, TemplateRowsDeletedBeforeTheBuildLeaveNoBlankRows) {
    // The services turnover without its service totals: row 18 of the summary band is
    // deleted four times before the build, and the summary closes up.
    UseTemplate("Services", {{"A1", "[#Title]"},
                             {"A8", "Карта"},
                             {"A10", "Карта [GRAPH_NUM]"},
                             {"A12", "[SERVICE]"},
                             {"B12", "[AMOUNT]"},
                             {"A14", "Итого по карте"},
                             {"B14", "[sum AMOUNT]"},
                             {"A16", "Всего"},
                             {"B16", "[sum AMOUNT]"},
                             {"A18", "Итого по услугам"},
                             {"A19", "Услуга"},
                             {"C20", "#DS2.RUV_TYPE_NAME"},
                             {"D20", "#DS2.COUNT"},
                             {"A21", "—"},
                             {"A30", "Примечание"},
                             {"A32", "Конец"}});
    auto& bands = dm->ExlRep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:M6");
    bands.AddGroup("GRAPH_NUM", "A10:M10", "A14:M14");
    bands.AddBand(xl::xlrbtMasterData, "A12:M12");
    bands.AddBand(xl::xlrbtSummary, "A15:M32");
    AddRecords(4);
    for (auto [name, count] : {std::pair{"Gold", 3.0}, std::pair{"Silver", 5.0}}) dm->DS2->AppendRecord({name, count});
    // The same module builds twice. The second pass expects the summary rows back, so rows deleted
    // from the template in the first pass do not carry over to the next Save.
    for (bool totals : {false, true}) {
        SCOPED_TRACE(totals ? "with the service totals" : "without them");
        int totalsRow = 0;
        dm->ExlRep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
            // Each call removes the row now at 18, so four calls remove template rows 18 to 21.
            // Row 30 becomes 26 and then lands at 29 after the +3 shift of the layout.
            if (!totals)
                for (int i = 0; i < 4; ++i) dm->DeleteRow(18);
        });
        dm->SavedAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet*, int, int) {
            if (!totals) return;
            totalsRow = dm->GetRowInReport(20, dm->FindBandByType(xl::xlrbtSummary, 1));
            dm->FillRangeFromDataSet(dm->DS2, "C" + std::to_string(totalsRow) + ":D" + std::to_string(totalsRow),
                                     false);
        });
        auto rb = xltest::ReadBack(Saved(totals ? "services-totals.xlsx" : "services.xlsx"));
        const std::string s = "Services!";
        EXPECT_EQ(rb.Cell(s + "A19").Value, "Всего");  // 6 + three rows + 2 cards of 4 rows, then the summary
        EXPECT_EQ(rb.Cell(s + "B19").Value, "100");
        if (!totals) {
            EXPECT_EQ(Column(rb, "Services", "A", 21, 24), (std::vector<std::string>{"", "", "", ""}));
            EXPECT_EQ(rb.Cell(s + "A29").Value, "Примечание");
            EXPECT_EQ(rb.Cell(s + "A31").Value, "Конец");
            EXPECT_EQ(dm->LastRow, 31);  // no blank rows after the end
        } else {
            EXPECT_EQ(rb.Cell(s + "A21").Value, "Итого по услугам");
            // Template row 20 plus the layout shift of 3.
            EXPECT_EQ(totalsRow, 23);
            EXPECT_EQ(rb.Cell(s + "C23").Value, "Gold");
            EXPECT_EQ(rb.Cell(s + "C24").Value, "Silver");
            EXPECT_EQ(rb.Cell(s + "A25").Value, "—");
            // Filling two DS2 rows inserted one row, so the end moves from 35 to 36.
            EXPECT_EQ(rb.Cell(s + "A36").Value, "Конец");
        }
    }
}

TEST_F(EXLBaseReportTest, GetRowInReportCountsTheRowsAfterTheSummaryBand) {
    // Signature lines follow the summary band; they are laid out once after it, and the
    // summary's rows are where the build put them, not counted back from the last row.
    UseTemplate("Signed", {{"A1", "[#Title]"},
                           {"A2", "[GRAPH_NUM]"},
                           {"B2", "[AMOUNT]"},
                           {"A3", "Всего"},
                           {"B3", "[sum AMOUNT]"},
                           {"A4", "Средняя"},
                           {"B4", "[avg AMOUNT]"},
                           {"A5", "Подпись"},
                           {"A6", "Дата"},
                           {"A7", "М. П."}});
    auto& bands = dm->ExlRep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:D1");
    bands.AddBand(xl::xlrbtMasterData, "A2:D2");
    bands.AddBand(xl::xlrbtSummary, "A3:D4");
    AddRecords(2);
    std::vector<int> rows;
    dm->SavedAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet* result, int, int) {
        xl::TEXLReportBand* summary = dm->FindBandByType(xl::xlrbtSummary, 1);
        for (int r : {3, 4, 6}) rows.push_back(dm->GetRowInReport(r, summary));
        rows.push_back(dm->GetRowInReport(2, summary));  // a data row: laid out per record
        EXPECT_EQ(result->Text(rows[1], 1), "Средняя");
    });
    Saved("signed.xlsx");
    // One title row, two data rows, the two summary rows at 4 and 5, and the three rows after the
    // summary at 6 to 8.
    EXPECT_EQ(dm->LastRow, 8);
    // Summary rows 3 and 4 map to 4 and 5, and the row after the summary maps from 6 to 7. The
    // data row gives -1.
    EXPECT_EQ(rows, (std::vector<int>{4, 5, 7, -1}));
}

TEST_F(EXLBaseReportTest, ProgressIsShownWhileRecordsAreLaidOutAndCancelStopsQuietly) {
    // Enough records for the progress display to advance at least twice.
    AddRecords(1500);
    dm->Execute();
    Saved("long.xlsx");
    ASSERT_EQ(ui.Progresses().size(), 1u);
    EXPECT_GE(ui.Progresses()[0].Steps, 2);
    EXPECT_TRUE(ui.Progresses()[0].Closed);

    // Cancelling makes Save throw a user break instead of returning false, and no file is written.
    ui.CancelProgressAtStep(1);
    try {
        dm->Save(out.File("cancelled.xlsx"));
        ADD_FAILURE() << "saved";
    } catch (const std::exception& e) {
        EXPECT_TRUE(IsUserBreak(e));
    }
    EXPECT_FALSE(std::filesystem::exists(out.File("cancelled.xlsx")));
    // No box at all in the test: neither the completed build nor the cancelled one shows a
    // message.
    EXPECT_TRUE(ui.Boxes().empty());
}

}  // namespace
