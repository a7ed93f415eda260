// The band template engine: a report built from a template, read back by the
// independent readers; bands from the module or from the template's markers; events;
// template errors naming file, sheet, cell and text; the viewer and print commands.
#include "xl/EXLReport.h"
#include "xl/Shell.h"
#include "xl/WorkbookFile.h"

#include "XlTestSupport.h"

#include "db/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Deleter that hands objects back through TObject::Free rather than delete, for the unique_ptrs
// below.
struct Free {
    void operator()(rtl::TObject* o) const { rtl::TObject::Free(o); }
};


// Three records: card 1001 with amounts 100 and 50.5 (total 150.5) and card 1002 with 20, so the
// grand total is 170.5. The example template's rows 1-3 are the first band and rows 5-7 the group
// and data bands, then the summary follows.
class EXLReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        DS.reset(vcl::Create<db::TClientDataSet>(nullptr));
        DS->FieldDefs().Add("GRAPH_NUM", db::TFieldType::ftFloat);
        DS->FieldDefs().Add("DATEOF", db::TFieldType::ftDateTime);
        DS->FieldDefs().Add("POS_FULLNAME", db::TFieldType::ftString, 100);
        DS->FieldDefs().Add("SERVICE", db::TFieldType::ftString, 100);
        DS->FieldDefs().Add("AMOUNT", db::TFieldType::ftFloat);
        DS->CreateDataSet();
        // Builds the same time of day on day d of one month, so the dates differ only by day.
        auto day = [](int d) { return rtl::TDateTime(rtl::EncodeDateTime(2024, 3, d, 10, 30, 0, 0)); };
        DS->AppendRecord({1001.0, day(1), "АЗС №1", "АИ-95", 100.0});
        DS->AppendRecord({1001.0, day(2), "АЗС №2", "ДТ", 50.5});
        DS->AppendRecord({1002.0, day(3), "АЗС №1", "Мойка", 20.0});
        Rep.reset(vcl::Create<xl::TEXLReport>(nullptr));
        Rep->Template = CR_TEMPLATES "/example.xlsx";
        Rep->TemplSheet = "Servicings";
        Rep->DataSet = DS.get();
        // The tests below expect totals in the .xlsx output to read back as SUBTOTAL formulas; the
        // long-number test also runs with this set to false.
        Rep->LiveFormulas = true;
        // Entries referred to in templates as [#Name]; they must exist before the build, or it
        // fails as the error test shows.
        for (const char* name : {"Title", "DateCaption", "DTReport"}) Rep->Dictionary().AddField(name);
        Rep->Dictionary().FieldByName("Title")->Value = "Обслуживания по картам";
        Rep->Dictionary().FieldByName("DateCaption")->Value = "01.03.2024 - 31.03.2024";
        Rep->Dictionary().FieldByName("DTReport")->Value = "01.04.2024 09:00";
    }

    // Writes the report into the temporary directory, checks that the file is a readable workbook
    // and returns its path. The tests build the same report under both the .xlsx and .xls
    // extensions.
    std::string Build(const std::string& name) {
        std::string path = dir.File(name);
        Rep->Show(path);
        xltest::ExpectValidWorkbook(path);
        return path;
    }

    // Members are destroyed in reverse order, so Rep goes before DS, and the report never outlives
    // the data set its DataSet points at.
    std::unique_ptr<db::TClientDataSet, Free> DS;
    std::unique_ptr<xl::TEXLReport, Free> Rep;
    xltest::TTempDir dir;
    // Records the commands that Show and Print run instead of starting them; the last fixture test
    // reads its Commands, Waited and ExitCode.
    xltest::TRecordedShell shell;
};

// Worked layout: card 1001's header goes to row 5, its two records to rows 6-7 and its footer to
// row 8 (100 + 50.5 = 150.5). Card 1002 takes rows 9-11, and the summary lands in row 13 with
// 170.5.
TEST_F(EXLReportTest, ExampleTemplateBuildsGroupsTotalsAndSummaryInEveryFormat) {
    for (const char* ext : {".xlsx", ".xls"}) {
        auto rb = xltest::ReadBack(Build(std::string("servicings") + ext));
        bool xls = std::string(ext) == ".xls";
        const std::string s = "Servicings!";
        EXPECT_EQ(rb.Sheets, std::vector<std::string>{"Servicings"});
        EXPECT_EQ(rb.Cell(s + "A1").Value, "Обслуживания по картам");
        EXPECT_EQ(rb.Cell(s + "A2").Value, "Период: 01.03.2024 - 31.03.2024");
        EXPECT_EQ(rb.Cell(s + "C3").Value, "Точка обслуживания");
        // Row 4 stands between the first band and the groups: kept as it stands (blank).
        EXPECT_EQ(rb.Cell(s + "A5").Value, "Карта 1001");
        EXPECT_EQ(rb.Cell(s + "A6").Type, "none");  // the marker cell is cleared
        EXPECT_EQ(rb.Cell(s + "B6").Type, "d");
        EXPECT_EQ(rb.Cell(s + "B6").Value, "2024-03-01T10:30:00");
        EXPECT_EQ(rb.Cell(s + "C7").Value, "АЗС №2");
        EXPECT_EQ(rb.Cell(s + "E7").Value, "50.5");
        EXPECT_EQ(rb.Cell(s + "A8").Value, "Итого по карте 1001");
        EXPECT_EQ(rb.Cell(s + "E8").Value, "150.5");
        // Formulas are only checked in the .xlsx read-back; the .xls file is checked by value.
        if (!xls) {
            EXPECT_EQ(rb.Cell(s + "E8").Formula, "=SUBTOTAL(9,E6:E7)");
        }
        EXPECT_EQ(rb.Cell(s + "A9").Value, "Карта 1002");
        EXPECT_EQ(rb.Cell(s + "D10").Value, "Мойка");
        EXPECT_EQ(rb.Cell(s + "E11").Value, "20");
        // Row 12 is the blank row between the repeating rows and the summary.
        EXPECT_EQ(rb.Cell(s + "A13").Value, "Всего");
        EXPECT_EQ(rb.Cell(s + "E13").Value, "170.5");
        if (!xls) {
            // SUBTOTAL(9, …) skips the other SUBTOTAL cells in its range, so the group footers in
            // E8 and E11 are not counted twice.
            EXPECT_EQ(rb.Cell(s + "E13").Formula, "=SUBTOTAL(9,E5:E11)");
        }
        EXPECT_EQ(rb.Cell(s + "D13").Value, "3 обсл.");
        EXPECT_EQ(rb.Cell(s + "A14").Value, "Отчёт составлен 01.04.2024 09:00");
        // The merge on the title row is kept, and the group header's merge is repeated once for
        // each card.
        EXPECT_EQ(rb.Merges, (std::vector<std::string>{s + "A1:E1", s + "A5:E5", s + "A9:E9"}));
        EXPECT_EQ(rb.Widths[s + "C"], "28");
        EXPECT_EQ(rb.Heights[s + "3"], "30");
    }
}

// Trace of column A: the title is in row 1, the note outside every band stays in row 2, and
// template row 3 stays blank. Card 1001 follows, with a point header before each change of point,
// then its footer in row 9, and card 1002 in rows 10-13. Template row 9 gives row 14, the summary
// gives row 15, and the trailing row gives row 16.
TEST_F(EXLReportTest, BandsDefinedByTheModuleAndRowsOutsideBands) {
    // A template without markers, its bands given the way report modules give them.
    xl::TWorkbook tpl;
    xl::TSheet* t = tpl.AddSheet("Card");
    t->SetText(1, 1, "[#Title]");
    t->SetText(2, 1, "a note outside every band");
    t->SetText(4, 1, "Card [GRAPH_NUM]");
    t->SetText(5, 1, "[POS_FULLNAME]");
    t->SetText(6, 1, "[SERVICE]");
    t->SetText(6, 2, "[AMOUNT]");
    t->SetFormula(6, 3, "B6*2");
    t->SetText(8, 1, "card total");
    t->SetText(8, 2, "[sum AMOUNT]");
    t->SetText(10, 2, "[max AMOUNT]");
    t->SetText(11, 1, "after the summary");
    std::string tplPath = dir.File("card.xlsx");
    xl::SaveWorkbook(tpl, tplPath);
    Rep->Template = tplPath;
    Rep->TemplSheet = "card";  // sheet names are matched without regard to case
    auto& bands = Rep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:C1");
    bands.AddGroup("GRAPH_NUM", "A4:C4", "A8:C8");
    bands.AddGroup("POS_FULLNAME", "A5:C5", "");
    bands.AddBand(xl::xlrbtMasterData, "A6:C6");
    bands.AddBand(xl::xlrbtSummary, "A10:C10");
    // Item 0 is the first band, so AddGroup's header and footer take numbers 1 and 2, and the
    // second group's header takes 3.
    EXPECT_EQ(bands.Items(1)->Name, "GroupHeader1");
    EXPECT_EQ(bands.Items(2)->Name, "GroupFooter1");
    EXPECT_EQ(bands.Items(3)->Name, "GroupHeader2");
    int lastRow = 0;
    Rep->OnAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet*, int row, int) { lastRow = row; });
    auto rb = xltest::ReadBack(Build("card.xlsx"));
    const std::string s = "Card!";
    std::vector<std::string> column;
    for (int r = 1; r <= 16; ++r) column.push_back(rb.Cell(s + "A" + std::to_string(r)).Value);
    EXPECT_EQ(column, (std::vector<std::string>{"Обслуживания по картам", "a note outside every band", "", "Card 1001", "АЗС №1",
                                                "АИ-95", "АЗС №2", "ДТ", "card total", "Card 1002", "АЗС №1", "Мойка",
                                                "card total", "", "", "after the summary"}));
    // The template's B6*2 on the data row moves with the row it was laid out on: the ДТ record
    // lands in row 8.
    EXPECT_EQ(rb.Cell(s + "C8").Formula, "=B8*2");
    // The card total spans the card's point headers and data rows (5-8) but not its own header in
    // row 4.
    EXPECT_EQ(rb.Cell(s + "B9").Formula, "=SUBTOTAL(9,B5:B8)");
    EXPECT_EQ(rb.Cell(s + "B9").Value, "150.5");
    // Function 4 is MAX: the largest amount over all groups is 100.
    EXPECT_EQ(rb.Cell(s + "B15").Formula, "=SUBTOTAL(4,B4:B13)");  // the summary: over every group
    EXPECT_EQ(rb.Cell(s + "B15").Value, "100");
    // The event is handed the last row written, the "after the summary" line.
    EXPECT_EQ(lastRow, 16);
}

// Template rows 2, 4 and 6 (blank) and row 3 (the point header) all lie between repeating bands,
// so none of them appear: every output row comes from a band.
TEST_F(EXLReportTest, ARowLeftBetweenTheRepeatingBandsByATakenBandIsNotLaidOut) {
    // A report took its per-point group away: the row of that header stays in the
    // template with its data field, between the repeating bands, and is never laid out.
    xl::TWorkbook tpl;
    xl::TSheet* t = tpl.AddSheet("Card");
    t->SetText(1, 1, "Card [GRAPH_NUM]");
    t->SetText(3, 1, "Point [POS_FULLNAME]");
    t->SetText(5, 1, "[SERVICE]");
    t->SetText(7, 1, "[sum AMOUNT]");
    t->SetText(5, 2, "[AMOUNT]");
    std::string tplPath = dir.File("taken.xlsx");
    xl::SaveWorkbook(tpl, tplPath);
    Rep->Template = tplPath;
    Rep->TemplSheet = "Card";
    Rep->Bands().AddGroup("GRAPH_NUM", "A1:B1", "A7:B7");
    Rep->Bands().AddGroup("POS_FULLNAME", "A3:B3", "");
    Rep->Bands().AddBand(xl::xlrbtMasterData, "A5:B5");
    // Bands are numbered from 0 in the order added: group 1's header is 0 and its footer 1, so 2
    // is the second group's header.
    Rep->Bands().Delete(2);  // the per-point header
    auto rb = xltest::ReadBack(Build("taken.xlsx"));
    std::vector<std::string> column;
    for (int r = 1; r <= 7; ++r) column.push_back(rb.Cell("Card!A" + std::to_string(r)).Value);
    EXPECT_EQ(column, (std::vector<std::string>{"Card 1001", "АИ-95", "ДТ", "150.5", "Card 1002", "Мойка", "20"}));
}

// Trace: removing rows 2, 5, 10 and 11 gives A1:C2 for the first band, moves the group header from
// row 6 to 4, the data band from 7 to 5 and the footer from 8 to 6, and makes the summary A7:C9.
// The heading row 4 becomes row 3, so its merge becomes B3:C3.
TEST_F(EXLReportTest, TemplateRowsDeletedBeforeTheBuildTakeTheBandsAlong) {
    // Rows deleted from the template in OnBeforeBuild: one inside the first band, one
    // between the bands, one inside the summary. Every band below moves up with its
    // rows, the ones that held a deleted row shrink, and merges, formulas, print titles
    // and frozen rows follow; nothing blank or stray is left in the result.
    xl::TWorkbook tpl;
    xl::TSheet* t = tpl.AddSheet("Card");
    t->SetText(1, 1, "[#Title]");
    t->SetText(2, 1, "a first band row the report does not want");
    t->SetText(3, 1, "Период: [#DateCaption]");
    t->SetText(4, 1, "Карта");
    t->SetText(4, 2, "Сумма");
    t->Merge(xl::TRange::Parse("B4:C4"));
    t->SetText(5, 1, "a heading row the report does not want");
    t->SetText(6, 1, "Card [GRAPH_NUM]");
    t->SetText(7, 1, "[SERVICE]");
    t->SetText(7, 2, "[AMOUNT]");
    t->SetText(8, 1, "card total");
    t->SetText(8, 2, "[sum AMOUNT]");
    t->SetText(9, 1, "Всего");
    t->SetText(9, 2, "[sum AMOUNT]");
    t->SetText(10, 1, "a block of the summary the report does not want");
    t->SetText(11, 1, "twice");
    t->SetText(12, 1, "Двойная сумма");
    t->SetFormula(12, 2, "B9*2");
    t->SetText(13, 1, "Отчёт составлен [#DTReport]");
    t->PageSetup().PrintTitleFirst = t->PageSetup().PrintTitleLast = 4;
    t->View().FrozenRows = 4;
    xl::SaveWorkbook(tpl, dir.File("rows-template.xlsx"));
    Rep->Template = dir.File("rows-template.xlsx");
    Rep->TemplSheet = "Card";
    auto& bands = Rep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:C3");
    bands.AddGroup("GRAPH_NUM", "A6:C6", "A8:C8");
    bands.AddBand(xl::xlrbtMasterData, "A7:C7");
    bands.AddBand(xl::xlrbtSummary, "A9:C13");
    Rep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
        xl::TSheet* s = Rep->TemplateSheet();
        // Rows are deleted from the bottom up, so the earlier numbers still name the original
        // rows. The second delete at row 10 removes what was row 11.
        s->DeleteRows(10, 1);  // the summary block, twice at the same row
        s->DeleteRows(10, 1);
        s->DeleteRows(5, 1);
        s->DeleteRows(2, 1);
    });
    std::vector<std::string> ranges;
    Rep->OnAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet*, int, int) {
        for (int i = 0; i < bands.Count(); ++i) ranges.push_back(bands.Items(i)->Range());
    });
    // Both builds run the same OnBeforeBuild deletes, yet give the same layout, because each build
    // reads the template file again.
    for (const char* ext : {".xlsx", ".xls"}) {
        ranges.clear();
        const std::string path = Build(std::string("rows") + ext);
        auto rb = xltest::ReadBack(path);
        const std::string s = "Card!";
        std::vector<std::string> column;
        for (int r = 1; r <= 15; ++r) column.push_back(rb.Cell(s + "A" + std::to_string(r)).Value);
        EXPECT_EQ(column, (std::vector<std::string>{"Обслуживания по картам", "Период: 01.03.2024 - 31.03.2024",
                                                    "Карта", "Card 1001", "АИ-95", "ДТ", "card total", "Card 1002",
                                                    "Мойка", "card total", "Всего", "Двойная сумма",
                                                    "Отчёт составлен 01.04.2024 09:00", "", ""}))
            << ext;
        EXPECT_EQ(rb.Cell(s + "B11").Value, "170.5");
        // 341 = 2 × 170.5: the doubled-sum formula now points at the summary's total row, 11.
        EXPECT_EQ(rb.Cell(s + "B12").Value, "341");
        EXPECT_EQ(rb.Merges, std::vector<std::string>{s + "B3:C3"});
        if (std::string(ext) == ".xlsx") {
            EXPECT_EQ(rb.Cell(s + "B11").Formula, "=SUBTOTAL(9,B4:B10)");
            EXPECT_EQ(rb.Cell(s + "B12").Formula, "=B11*2");
        }
        // The template's ranges as the build saw them; the next build starts afresh.
        EXPECT_EQ(ranges, (std::vector<std::string>{"A1:C2", "A4:C4", "A6:C6", "A5:C5", "A7:C9"})) << ext;
    }
    // The heading row stays the print title and the frozen edge.
    std::unique_ptr<xl::TWorkbook> back = xl::LoadWorkbook(dir.File("rows.xlsx"));
    EXPECT_EQ(back->Sheets(0)->PageSetup().PrintTitleFirst, 3);
    EXPECT_EQ(back->Sheets(0)->PageSetup().PrintTitleLast, 3);
    EXPECT_EQ(back->Sheets(0)->View().FrozenRows, 3);
}

// With the footer row gone, row 8 is card 1002's header right after card 1001's two data rows. The
// blank template row 8 then gives row 10, ahead of the summary in row 11.
TEST_F(EXLReportTest, ABandWhoseRowsAreAllDeletedLaysOutNothingButKeepsItsRole) {
    // The example's footer row goes: the group keeps grouping, its header still repeats.
    std::string footer = "?";
    Rep->OnBeforeBuild =
        xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) { Rep->TemplateSheet()->DeleteRows(7, 1); });
    Rep->OnAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet*, int, int) {
        for (int i = 0; i < Rep->Bands().Count(); ++i)
            if (Rep->Bands().Items(i)->Name == "GroupFooter1") footer = Rep->Bands().Items(i)->Range();
    });
    auto rb = xltest::ReadBack(Build("nofooter.xlsx"));
    // The emptied band reports an empty range instead of being removed.
    EXPECT_EQ(footer, "");
    std::vector<std::string> column;
    for (int r = 5; r <= 12; ++r) column.push_back(rb.Cell("Servicings!A" + std::to_string(r)).Value);
    EXPECT_EQ(column, (std::vector<std::string>{"Карта 1001", "", "", "Карта 1002", "", "", "Всего",
                                                "Отчёт составлен 01.04.2024 09:00"}));
    EXPECT_EQ(rb.Cell("Servicings!E11").Value, "170.5");
}

// Column 3 is deleted before column 2, so the second call still names the original column B. The
// example's columns C-E shift left by two, and its D and E become B and C.
TEST_F(EXLReportTest, ColumnsDeletedBeforeTheBuildNarrowTheBands) {
    // The example's bands, given by the module; the data band names only the point
    // column, which goes with the date column before the build.
    auto& bands = Rep->Bands();
    bands.AddBand(xl::xlrbtFirst, "A1:E3");
    bands.AddGroup("GRAPH_NUM", "A5:E5", "A7:E7");
    bands.AddBand(xl::xlrbtMasterData, "C6:C6");
    bands.AddBand(xl::xlrbtSummary, "A9:E10");
    Rep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
        Rep->TemplateSheet()->DeleteColumns(3, 1);
        Rep->TemplateSheet()->DeleteColumns(2, 1);
    });
    std::vector<std::string> ranges;
    Rep->OnAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet*, int, int) {
        for (int i = 0; i < bands.Count(); ++i) ranges.push_back(bands.Items(i)->Range());
    });
    auto rb = xltest::ReadBack(Build("columns.xlsx"));
    // Bands are whole rows: the data band keeps its row when its only column goes.
    EXPECT_EQ(ranges, (std::vector<std::string>{"A1:C3", "A5:C5", "A7:C7", "B6", "A9:C10"}));
    EXPECT_EQ(rb.Cell("Servicings!B3").Value, "Услуга");
    EXPECT_EQ(rb.Cell("Servicings!B6").Value, "АИ-95");
    EXPECT_EQ(rb.Cell("Servicings!C7").Value, "50.5");
    EXPECT_EQ(rb.Cell("Servicings!C8").Formula, "=SUBTOTAL(9,C6:C7)");
    EXPECT_EQ(rb.Cell("Servicings!B13").Value, "3 обсл.");
    EXPECT_EQ(rb.Cell("Servicings!C13").Value, "170.5");
}

// Expected types: 16-digit values in float or large-integer fields become text ("s"), even when
// negative. The 15-digit value and 12 stay numbers. Amounts sum to 1234567.89 + 150 + 0.5 =
// 1234718.39.
TEST_F(EXLReportTest, LongWholeNumbersAreWrittenAsTextWithEveryDigit) {
    // A spreadsheet keeps fifteen digits of a number: a card number laid out as one
    // would lose its last digit, and joined into text it would read "7,82601E15".
    std::unique_ptr<db::TClientDataSet, Free> cards(vcl::Create<db::TClientDataSet>(nullptr));
    cards->FieldDefs().Add("card_number", db::TFieldType::ftFloat);
    cards->FieldDefs().Add("CARD_ID", db::TFieldType::ftLargeint);
    cards->FieldDefs().Add("AMOUNT", db::TFieldType::ftFloat);
    cards->CreateDataSet();
    cards->AppendRecord({7826010000000005.0, 7826010000000009LL, 1234567.89});
    cards->AppendRecord({999999999999999.0, 12LL, 150.0});  // fifteen digits: a number still
    cards->AppendRecord({7826010000000017.0, -7826010000000021LL, 0.5});
    xl::TWorkbook tpl;
    xl::TSheet* t = tpl.AddSheet("Cards");
    t->SetText(1, 1, "№ [#Card]");
    t->SetText(1, 2, "[#Card]");
    t->SetText(2, 1, "[card_number]");
    t->SetText(2, 2, "Карта: [card_number]");
    t->SetText(2, 3, "[CARD_ID]");
    t->SetText(2, 4, "[AMOUNT]");
    t->SetText(3, 4, "[sum AMOUNT]");
    // Counted as records with a value, the cards written as text among them.
    t->SetText(3, 1, "[count card_number]");
    xl::SaveWorkbook(tpl, dir.File("cards-template.xlsx"));
    Rep->Template = dir.File("cards-template.xlsx");
    Rep->TemplSheet = "Cards";
    Rep->DataSet = cards.get();
    Rep->Dictionary().AddField("Card");
    Rep->FieldValueEvent =
        xl::TEXLFieldValueEvent::FromFunction([](rtl::TObject*, const std::string& name, rtl::Variant& v) {
            // The dictionary entry has no value of its own; the event supplies a 16-digit number,
            // which is written as text like the field values.
            if (name == "Card") v = 7826010000000033.0;  // a number from any source
        });
    Rep->Bands().AddBand(xl::xlrbtFirst, "A1:D1");
    Rep->Bands().AddBand(xl::xlrbtMasterData, "A2:D2");
    Rep->Bands().AddBand(xl::xlrbtSummary, "A3:D3");
    // Four builds: each mix of live formulas on or off and .xlsx or .xls output must give the same
    // cell types and values.
    for (bool live : {true, false})
        for (const char* ext : {".xlsx", ".xls"}) {
            Rep->LiveFormulas = live;
            auto rb = xltest::ReadBack(Build(std::string("cards") + ext));
            const std::string s = "Cards!";
            struct {
                const char* cell;
                const char* type;
                const char* value;
            } expected[] = {
                {"A1", "s", "№ 7826010000000033"},
                {"B1", "s", "7826010000000033"},
                {"A2", "s", "7826010000000005"},
                {"B2", "s", "Карта: 7826010000000005"},
                {"C2", "s", "7826010000000009"},
                {"D2", "n", "1234567.89"},
                {"A3", "n", "999999999999999"},
                {"B3", "s", "Карта: 999999999999999"},
                {"C3", "n", "12"},
                {"A4", "s", "7826010000000017"},
                {"C4", "s", "-7826010000000021"},
                {"D4", "n", "0.5"},
                {"D5", "n", "1234718.39"},
                {"A5", "n", "3"},
            };
            for (const auto& e : expected) {
                EXPECT_EQ(rb.Cell(s + e.cell).Type, e.type) << e.cell << " " << ext << " live " << live;
                EXPECT_EQ(rb.Cell(s + e.cell).Value, e.value) << e.cell << " " << ext << " live " << live;
            }
        }
    // Points the report back at the fixture's data set before the local cards object is freed at
    // the end of the body, so Rep never keeps a pointer to a freed data set.
    Rep->DataSet = DS.get();
}

// Bands come from markers written in any case: the data band is two rows tall, so the three
// records fill rows 2-7 and the summary goes to row 8. A doubled "[[" is written as a literal "[",
// and the C2:C3 merge repeats for each record.
TEST_F(EXLReportTest, MarkersInAnyCaseAndBandsOfSeveralRows) {
    xl::TWorkbook tpl;
    xl::TSheet* t = tpl.AddSheet("Tall");
    t->SetText(1, 1, "[BAND First][#Title]");
    t->SetText(2, 1, "[Band data 2]");
    t->SetText(2, 2, "[SERVICE]");
    t->SetText(3, 2, "[AMOUNT]");
    t->Merge(xl::TRange::Parse("C2:C3"));
    t->SetText(4, 1, "[band summary]Σ [[net]");
    t->SetText(4, 2, "[sum AMOUNT]");
    xl::SaveWorkbook(tpl, dir.File("tall.xlsx"));
    Rep->Template = dir.File("tall.xlsx");
    Rep->TemplSheet = "Tall";
    auto rb = xltest::ReadBack(Build("tall.xls"));
    EXPECT_EQ(rb.Cell("Tall!B4").Value, "ДТ");
    EXPECT_EQ(rb.Cell("Tall!B7").Value, "20");
    EXPECT_EQ(rb.Cell("Tall!A8").Value, "Σ [net]");
    EXPECT_EQ(rb.Cell("Tall!B8").Value, "170.5");
    EXPECT_EQ(rb.Merges, (std::vector<std::string>{"Tall!C2:C3", "Tall!C4:C5", "Tall!C6:C7"}));
    EXPECT_EQ(Rep->Bands().Count(), 3);
}

// The hooks run at different points. OnBeforeBuild sees the template but no result yet.
// OnSetCellValue and OnFormatCell see template and result positions. FieldValueEvent can rewrite
// dictionary values. OnAfterBuild gets the finished sheet with the last row and column.
TEST_F(EXLReportTest, EventsSeeTemplateAndResultCells) {
    std::vector<std::string> seen;
    Rep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) {
        ASSERT_NE(Rep->TemplateSheet(), nullptr);
        EXPECT_EQ(Rep->ResultSheet(), nullptr);
        Rep->TemplateSheet()->SetText(3, 4, "Вид услуги");  // the template is writable before the build
    });
    Rep->OnSetCellValue = xl::TEXLSetCellValueEvent::FromFunction([&](rtl::TObject*, const xl::TEXLCellInfo& c, rtl::Variant& v) {
        // Template E6 is the amount cell of the data band: only the first record (100) passes 90,
        // so E7's 50.5 stays a number.
        if (c.TemplateRow == 6 && c.TemplateCol == 5 && v.AsDouble() > 90) v = "много";
    });
    Rep->OnFormatCell = xl::TEXLFormatCellEvent::FromFunction([&](rtl::TObject*, const xl::TEXLCellInfo& c) {
        if (c.TemplateRow == 3 && c.TemplateCol == 1) seen.push_back(xl::CellName(c.ResultRow, c.ResultCol));
    });
    Rep->FieldValueEvent = xl::TEXLFieldValueEvent::FromFunction([&](rtl::TObject*, const std::string& name, rtl::Variant& v) {
        if (name == "Title") v = v.AsString() + "!";
    });
    int lastRow = 0, lastCol = 0;
    Rep->OnAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([&](rtl::TObject*, xl::TSheet* result, int row, int col) {
        lastRow = row;
        lastCol = col;
        result->SetColumnWidth(3, 0);  // hide the point column
    });
    auto rb = xltest::ReadBack(Build("events.xlsx"));
    EXPECT_EQ(rb.Cell("Servicings!A1").Value, "Обслуживания по картам!");
    EXPECT_EQ(rb.Cell("Servicings!D3").Value, "Вид услуги");
    EXPECT_EQ(rb.Cell("Servicings!E6").Value, "много");
    EXPECT_EQ(rb.Cell("Servicings!E7").Value, "50.5");
    EXPECT_EQ(seen, std::vector<std::string>{"A3"});
    // Row 14 and column 5 are the example report's last row and its column E.
    EXPECT_EQ(lastRow, 14);
    EXPECT_EQ(lastCol, 5);
    EXPECT_EQ(rb.Widths["Servicings!C"], "hidden");
}

// Each case must throw an rtl::Exception whose message holds both parts, and must leave no output
// file behind.
TEST_F(EXLReportTest, TemplateErrorsNameFileSheetCellAndText) {
    auto expectError = [&](const std::string& part1, const std::string& part2) {
        try {
            Rep->Show(dir.File("bad.xlsx"));
            ADD_FAILURE() << "built";
        } catch (const rtl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(part1), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(part2), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(dir.File("bad.xlsx")));
    };
    Rep->TemplSheet = "Nope";
    expectError("example.xlsx\" has no sheet \"Nope\"", "");
    Rep->TemplSheet = "Servicings";
    Rep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) { Rep->TemplateSheet()->SetText(6, 3, "[POS_NAME]"); });
    expectError("example.xlsx\", sheet \"Servicings\", cell C6 \"[POS_NAME]\"", "\"POS_NAME\" is not a field of the data set");
    Rep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) { Rep->TemplateSheet()->SetText(2, 1, "[#Nobody]"); });
    expectError("cell A2 \"[#Nobody]\"", "not an entry of the dictionary");
    Rep->OnBeforeBuild = xl::TEXLBeforeBuildEvent::FromFunction([&](rtl::TObject*) { Rep->TemplateSheet()->SetText(6, 2, "[sum AMOUNT]"); });
    expectError("cell B6", "totals belong in a group footer or the summary band");
    // Clears the hook so the remaining cases use the unchanged template.
    Rep->OnBeforeBuild = nullptr;
    // A value that reads as a formula but is none (the title stands in A1).
    Rep->Dictionary().FieldByName("Title")->Value = "=Период: (";
    expectError("cell A1", "\"=Период: (\" is not a valid formula");
    Rep->Dictionary().FieldByName("Title")->Value = "Обслуживания по картам";
    std::ofstream(dir.File("notes.xlsx")) << "not a workbook";
    Rep->Template = dir.File("notes.xlsx");
    expectError(dir.File("notes.xlsx") + "\" is not a workbook", "");
}

// An exception from OnAfterBuild reaches the caller. The earlier file keeps its content, and the
// directory still holds only that one file, so nothing partial is left next to it.
TEST_F(EXLReportTest, AFailedBuildLeavesTheOldTargetIntact) {
    std::string target = dir.File("march.xlsx");
    std::ofstream(target) << "last month's report";
    Rep->OnAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([](rtl::TObject*, xl::TSheet*, int, int) { throw rtl::EAbort("stop"); });
    EXPECT_THROW(Rep->Show(target), rtl::EAbort);
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "last month's report");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// Show with no path builds into LastFile and opens the viewer without waiting for it. Printing
// runs lp with the printer and copy count and waits for it, and a non-zero exit code from lp
// becomes EInOutError.
TEST_F(EXLReportTest, ShowingOpensTheViewerAndPrintingRunsThePrintCommand) {
    Rep->Show();
    ASSERT_EQ(shell.Commands.size(), 1u);
    EXPECT_EQ(shell.Commands[0][0], "xdg-open");
    EXPECT_EQ(shell.Commands[0][1], Rep->LastFile());
    EXPECT_FALSE(shell.Waited[0]);
    xltest::ExpectValidWorkbook(Rep->LastFile());
    std::filesystem::remove(Rep->LastFile());

    Rep->Print = true;
    Rep->PrinterName = "Kyocera 2nd floor";
    Rep->Copies = 2;
    std::string path = Build("print.xls");
    ASSERT_EQ(shell.Commands.size(), 2u);
    EXPECT_EQ(shell.Commands[1], (std::vector<std::string>{"lp", "-d", "Kyocera 2nd floor", "-n", "2", path}));
    EXPECT_TRUE(shell.Waited[1]);
    shell.ExitCode = 1;
    EXPECT_THROW(Rep->Show(dir.File("print2.xlsx")), rtl::EInOutError);
}

// With no records no group rows are laid out. Rows 1-4 stay, template row 12 gives blank row 5,
// and the summary lands in row 6 with a total of 0.
TEST_F(EXLReportTest, NoRecordsGiveAnEmptyRepeatingSectionAndZeroTotals) {
    DS->EmptyDataSet();
    auto rb = xltest::ReadBack(Build("empty.xlsx"));
    EXPECT_EQ(rb.Cell("Servicings!A6").Value, "Всего");
    EXPECT_EQ(rb.Cell("Servicings!E6").Value, "0");
}

}  // namespace

namespace {

// The real runner starts programs without a shell; the print command's failure is told.
TEST(SpreadsheetShell, RunsTheConfiguredProgramsAndReadsThePrinterList) {
    // The shell object is shared by every test, so its programs and Capture are saved here and put
    // back before the test ends. The programs true and false exit with 0 and 1. A failing print
    // program raises EInOutError, and one that cannot be started raises EOSError.
    xl::TSpreadsheetShell& shell = xl::TSpreadsheetShell::Instance();
    std::string viewer = shell.ViewerProgram, print = shell.PrintProgram;
    shell.ViewerProgram = "true";
    // The path contains shell syntax, which only a shell would act on.
    EXPECT_NO_THROW(shell.Show("/tmp/a file; rm -rf x.xlsx"));
    shell.PrintProgram = "true";
    EXPECT_NO_THROW(shell.Print("/tmp/report.xlsx", "Office", 2));
    shell.PrintProgram = "false";
    EXPECT_THROW(shell.Print("/tmp/report.xlsx", "", 1), rtl::EInOutError);
    shell.PrintProgram = "no-such-print-program";
    EXPECT_THROW(shell.Print("/tmp/report.xlsx", "", 1), rtl::EOSError);
    shell.ViewerProgram = viewer;
    shell.PrintProgram = print;

    auto capture = shell.Capture;
    shell.Capture = [](const std::vector<std::string>& argv) {
        EXPECT_EQ(argv, (std::vector<std::string>{"lpstat", "-e"}));
        return std::string("Office\nAccounts_2nd_floor\n");
    };
    // Each line of the lpstat output gives one printer name, and empty output gives an empty list.
    EXPECT_EQ(shell.Printers(), (std::vector<std::string>{"Office", "Accounts_2nd_floor"}));
    shell.Capture = [](const std::vector<std::string>&) { return std::string(); };  // no print system
    EXPECT_TRUE(shell.Printers().empty());
    shell.Capture = capture;
}

}  // namespace
