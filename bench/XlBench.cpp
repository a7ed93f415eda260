// A servicings-like report built from a template: 100,000 data rows x 20 columns, two
// group levels with subtotal formulas in their footers and a summary band, laid out by
// the band engine and written to .xlsx; in the same run the same cell values are written
// with libxlsxwriter (its default mode) as the baseline, and the ratio is printed. Also
// measured: peak heap of the build per cell, the .xls build of 60,000 rows, file sizes.
//   xl_bench [--rows=N] [--xls-rows=N] [benchmark options]
#include "db/ClientDataSet.h"
#include "rtl/DateTime.h"
#include "xl/EXLReport.h"
#include "xl/Shell.h"
#include "xl/WorkbookFile.h"

#include "HeapAccounting.h"

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

using heap::gHeap;
using heap::gPeak;

namespace {

int gRows = 100000;
// 50,000 data rows with their group headers and footers fill about 60,000 sheet rows,
// within the 65,536 an .xls holds.
int gXlsRows = 50000;
constexpr int kColumns = 20;
// The order of these names is relied on by index throughout: 5 is the date column, 9 to 18 are the
// amount columns except 15, which is text, and Fill, MakeTemplate and the baseline's column widths
// all pick columns by these indices.
const char* kFields[kColumns] = {"CLIENT_ID", "WHO", "CLNT_FIELD_FOR_FIND", "CLIENT_NAME", "GRAPH_NUM", "DATEOF", "POS_FULLNAME",
                                 "ID_SERVICE", "SERVICE", "AMOUNT", "BASE_PRICE", "BEFORE_SUMPRICE", "AFTER_PRICE",
                                 "AFTER_SUMPRICE", "DISCOUNT", "TYPE_DISCOUNT", "TERMINAL", "BONUS", "CURRENT_BONUS", "NOTE"};

// The directory is made once, on the first call, through the function-local static; mkdtemp
// replaces the X's in place, every later call returns the same path, and main removes it with
// everything in it at the end.
std::string Dir() {
    static std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "xlbench-XXXXXX").string();
        return std::string(mkdtemp(t.data()));
    }();
    return dir;
}

// The template: a title, captions, two group headers, the data row, two footers with
// totals of the ten amount columns, and the summary.
std::string MakeTemplate() {
    // Template rows: 1 is the title, 2 the captions, 4 and 5 the client and card headers, 6 the
    // data row, 7 and 8 the card and client footers, and 10 the summary; rows 3 and 9 stay empty.
    // The band ranges in BuildReport name exactly these rows.
    xl::TWorkbook book;
    xl::TSheet* s = book.AddSheet("Servicings");
    xl::TStyle bold;
    bold.Font.Bold = true;
    std::uint32_t b = book.Styles().Add(bold);
    xl::TStyle money;
    money.NumberFormat = "#,##0.00";
    money.Left.LineStyle = money.Right.LineStyle = xl::TLineStyle::Continuous;
    std::uint32_t m = book.Styles().Add(money);
    xl::TStyle date;
    date.NumberFormat = "dd.mm.yyyy hh:mm";
    std::uint32_t d = book.Styles().Add(date);
    s->SetText(1, 1, "[#Title]");
    s->SetStyle(1, 1, b);
    for (int c = 0; c < kColumns; ++c) {
        s->SetText(2, c + 1, kFields[c]);
        s->SetStyle(2, c + 1, b);
        s->SetText(6, c + 1, std::string("[") + kFields[c] + "]");
        // For example, c = 5 (DATEOF, column F) gets the date style, c = 9 (AMOUNT, column J) up
        // to 18 gets the money style except 15 (TYPE_DISCOUNT), and every other column gets style
        // 0.
        s->SetStyle(6, c + 1, c == 5 ? d : c >= 9 && c <= 18 && c != 15 ? m : 0);
    }
    s->SetText(4, 1, "Клиент [CLIENT_NAME]");
    s->SetStyle(4, 1, b);
    s->Merge(xl::TRange::Parse("A4:E4"));
    s->SetText(5, 1, "Карта [GRAPH_NUM]");
    s->SetText(7, 1, "Итого по карте");
    s->SetText(8, 1, "Итого по клиенту");
    s->SetText(10, 1, "Всего");
    // The three total rows get the same nine amount columns that are money-styled in the data row,
    // each with a "[sum FIELD]" placeholder.
    for (int c = 9; c <= 18; ++c) {
        if (c == 15) continue;
        for (int r : {7, 8, 10}) {
            s->SetText(r, c + 1, std::string("[sum ") + kFields[c] + "]");
            s->SetStyle(r, c + 1, m);
        }
    }
    // Columns here are 1-based, so 4, 7 and 9 are CLIENT_NAME, POS_FULLNAME and SERVICE; the
    // baseline widens the same columns as 0-based 3, 6 and 8.
    for (int c = 1; c <= kColumns; ++c) s->SetColumnWidth(c, c == 4 || c == 7 || c == 9 ? 24 : 12);
    std::string path = Dir() + "/template.xlsx";
    xl::SaveWorkbook(book, path);
    return path;
}

void Fill(db::TClientDataSet* ds, int rows) {
    for (int c = 0; c < kColumns; ++c) {
        // Field types go by index: 5 is a date-time, 1 an integer, these seven are strings of 100,
        // and the rest are floats. The values in AppendRecord below must follow the same order.
        bool text = c == 2 || c == 3 || c == 6 || c == 7 || c == 8 || c == 15 || c == 19;
        if (c == 5) ds->FieldDefs().Add(kFields[c], db::TFieldType::ftDateTime);
        else if (c == 1) ds->FieldDefs().Add(kFields[c], db::TFieldType::ftInteger);
        else if (text) ds->FieldDefs().Add(kFields[c], db::TFieldType::ftString, 100);
        else ds->FieldDefs().Add(kFields[c], db::TFieldType::ftFloat);
    }
    ds->CreateDataSet();
    const char* points[] = {"АЗС №1 Москва, Ленинский пр. 10", "АЗС №2 Химки", "АЗС №3 Тверь", "АЗС №4 Клин"};
    const char* services[] = {"АИ-95", "АИ-92", "ДТ", "Мойка", "Кофе"};
    double start = rtl::EncodeDate(2024, 3, 1);
    for (int i = 0; i < rows; ++i) {
        // Each client spans 1000 consecutive rows and each card 10, so rows arrive already
        // grouped; 100,000 rows give 100 clients and 10,000 cards. For example, i = 12345 gives
        // client 12 and card 1234, and since 12345 % 97 = 26, amount 14.
        int client = i / 1000, card = i / 10;
        double amount = 1 + (i % 97) * 0.5;
        ds->AppendRecord({100.0 + client, 1, "ИНН " + std::to_string(7700000 + client), "ООО Клиент " + std::to_string(client),
                          4000000.0 + card, rtl::TDateTime(start + i * 0.0003), points[i % 4], std::to_string(i % 5),
                          services[i % 5], amount, 50.0, amount * 50, 49.5, amount * 49.5, amount * 0.5, "1.00%", 1000.0 + i % 7,
                          amount * 0.1, 10.0 + i % 13, i % 50 == 0 ? "с чеком" : ""});
    }
}

// Cells counts data cells (rows x 20), not sheet cells; SheetRows also counts the group header and
// footer rows.
struct TRun {
    double Ms = 0;
    long long PeakBytes = 0;
    std::uintmax_t Size = 0;
    long long Cells = 0;
    int SheetRows = 0;
};
// The benchmarks fill these and main prints them after all benchmarks have run.
TRun gOurs, gBaseline, gXls;

double Since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// The cells of the built sheet, kept to hand the same values to the baseline.
struct TOutCell {
    int Row, Col;
    xl::TCellKind Kind;
    double Number;
    std::string Text;  // text, or the formula
    std::uint32_t Style;
};
// Only the .xlsx build with keepCells fills this, and the baseline writes from it, so
// BM_TemplateBuildXlsx has to run before BM_LibxlsxwriterSameCells.
std::vector<TOutCell> gCells;

TRun BuildReport(int rows, const std::string& target, bool keepCells) {
    // Made once per process and shared by the .xlsx and the .xls build.
    static std::string tpl = MakeTemplate();
    auto* ds = vcl::Create<db::TClientDataSet>(nullptr);
    Fill(ds, rows);
    auto* rep = vcl::Create<xl::TEXLReport>(nullptr);
    rep->Template = tpl;
    rep->TemplSheet = "Servicings";
    rep->DataSet = ds;
    rep->LiveFormulas = true;
    rep->Dictionary().AddField("Title")->Value = "Обслуживания по картам";
    // A1:T2 spans the 20 columns of the title and caption rows. The client group's header (4) and
    // footer (8) sit outside the card group's (5 and 7), around the data row 6.
    rep->Bands().AddBand(xl::xlrbtFirst, "A1:T2");
    rep->Bands().AddGroup("CLIENT_ID", "A4:T4", "A8:T8");
    rep->Bands().AddGroup("GRAPH_NUM", "A5:T5", "A7:T7");
    rep->Bands().AddBand(xl::xlrbtMasterData, "A6:T6");
    rep->Bands().AddBand(xl::xlrbtSummary, "A10:T10");
    // Heap accounting starts only here, after the data set is filled and the bands are set, so
    // only Show counts; gPeak is reset to the current level so the difference is the growth at its
    // peak.
    long long before = gHeap.load();
    gPeak = before;
    auto t0 = std::chrono::steady_clock::now();
    rep->Show(target);
    TRun run;
    run.Ms = Since(t0);
    run.PeakBytes = gPeak.load() - before;
    run.Size = std::filesystem::file_size(target);
    run.Cells = static_cast<long long>(rows) * kColumns;
    run.SheetRows = rep->ResultSheet()->LastRow();
    // The timed Show has already finished. A second Show to a probe file runs this handler, which
    // recalculates the sheet so formula cells carry cached numbers, then copies every cell; the
    // probe file is deleted afterwards.
    if (keepCells) {
        // The cells go to the baseline from a second, untimed build.
        rep->OnAfterBuild = xl::TEXLAfterBuildEvent::FromFunction([](rtl::TObject*, xl::TSheet* s, int, int) {
            s->Recalculate();
            for (int r = 1; r <= s->RowCapacity(); ++r)
                for (const xl::TCell& c : s->RowAt(r)->Cells) {
                    TOutCell o{r, c.Col, c.Kind, c.Number, {}, c.Style};
                    // A text cell holds an index into the workbook's string table, resolved here
                    // into the string itself.
                    if (c.Kind == xl::TCellKind::Text) o.Text = s->Book().Strings().Get(c.Index);
                    if (c.Kind == xl::TCellKind::Formula) {
                        o.Text = s->FormulaOf(c).Text;
                        // The cached result goes to worksheet_write_formula_num, so the baseline
                        // file carries the same values as the built one.
                        o.Number = s->FormulaOf(c).Cached.Number;
                    }
                    gCells.push_back(std::move(o));
                }
        });
        rep->Show(target + ".probe.xlsx");
        std::filesystem::remove(target + ".probe.xlsx");
    }
    rtl::TObject::Free(rep);
    rtl::TObject::Free(ds);
    return run;
}

void BM_TemplateBuildXlsx(benchmark::State& state) {
    for (auto _ : state) gOurs = BuildReport(gRows, Dir() + "/ours.xlsx", true);
    state.counters["ms"] = gOurs.Ms;
}

void BM_LibxlsxwriterSameCells(benchmark::State& state) {
    for (auto _ : state) {
        std::string path = Dir() + "/baseline.xlsx";
        gHeap = 0;
        auto t0 = std::chrono::steady_clock::now();
        lxw_workbook* wb = workbook_new(path.c_str());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Servicings");
        lxw_format* money = workbook_add_format(wb);
        format_set_num_format(money, "#,##0.00");
        format_set_left(money, LXW_BORDER_THIN);
        format_set_right(money, LXW_BORDER_THIN);
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "dd.mm.yyyy hh:mm");
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        for (int c = 0; c < kColumns; ++c) worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), c == 3 || c == 6 || c == 8 ? 24 : 12, nullptr);
        for (const TOutCell& o : gCells) {
            // The engine counts rows and columns from 1, libxlsxwriter from 0.
            lxw_row_t r = static_cast<lxw_row_t>(o.Row - 1);
            lxw_col_t c = static_cast<lxw_col_t>(o.Col - 1);
            // Dates get the date format; numbers and formulas from column 10 (J) on get the money
            // format; every other cell gets no format.
            lxw_format* f = o.Kind == xl::TCellKind::Date ? date : (o.Kind == xl::TCellKind::Number || o.Kind == xl::TCellKind::Formula) && o.Col >= 10 ? money : nullptr;
            switch (o.Kind) {
                case xl::TCellKind::Number:
                case xl::TCellKind::Date: worksheet_write_number(ws, r, c, o.Number, f); break;
                case xl::TCellKind::Text: worksheet_write_string(ws, r, c, o.Text.c_str(), nullptr); break;
                // The engine's formula text is stored without a leading "=", so one is prepended
                // here.
                case xl::TCellKind::Formula: worksheet_write_formula_num(ws, r, c, ("=" + o.Text).c_str(), f, o.Number); break;
                default: break;
            }
        }
        // workbook_close writes the file, so the write is inside the timed span, as Show's write
        // is on the other side.
        workbook_close(wb);
        gBaseline.Ms = Since(t0);
        gBaseline.Size = std::filesystem::file_size(path);
        // Counted from gRows like the template build's Cells, so the per-cell figures compare
        // directly.
        gBaseline.Cells = static_cast<long long>(gRows) * kColumns;
    }
    state.counters["ms"] = gBaseline.Ms;
}

void BM_TemplateBuildXls(benchmark::State& state) {
    // Built with no probe, since gCells holds only the .xlsx cells.
    for (auto _ : state) gXls = BuildReport(gXlsRows, Dir() + "/ours.xls", false);
    state.counters["ms"] = gXls.Ms;
}

// Benchmarks run in the order they are registered here, which gives the baseline its cells. Each
// benchmark runs a single iteration.
BENCHMARK(BM_TemplateBuildXlsx)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibxlsxwriterSameCells)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateBuildXls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // argv[0] matches neither prefix and lands in rest, as benchmark::Initialize expects; every
    // unrecognised option is passed on for it to parse.
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0) gRows = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--xls-rows=", 11) == 0) gXlsRows = std::atoi(argv[i] + 11);
        else rest.push_back(argv[i]);
    }
    xl::TSpreadsheetShell::Instance().SetRunner([](const std::vector<std::string>&, bool) { return 0; });
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // gCells.size() counts every cell of the probe build, titles, captions, headers and footers
    // included, not just data cells.
    std::printf("\ndata rows %d x %d columns; %d sheet rows, %zu cells written in all\n", gRows, kColumns, gOurs.SheetRows, gCells.size());
    std::printf(".xlsx build from the template: %.0f ms; libxlsxwriter writing the same cells: %.0f ms; ratio %.2f\n", gOurs.Ms,
                gBaseline.Ms, gBaseline.Ms > 0 ? gOurs.Ms / gBaseline.Ms : 0.0);
    // For example, 100,000 rows give 2,000,000 data cells as the divisor.
    std::printf("peak heap of the build: %.1f MB, %.1f bytes per data cell\n", gOurs.PeakBytes / 1048576.0,
                gOurs.Cells ? static_cast<double>(gOurs.PeakBytes) / static_cast<double>(gOurs.Cells) : 0.0);
    std::printf("file sizes: ours %.1f MB, libxlsxwriter %.1f MB\n", gOurs.Size / 1048576.0, gBaseline.Size / 1048576.0);
    std::printf(".xls build of %d data rows (%d sheet rows): %.0f ms, %.1f MB, peak heap %.1f bytes per data cell\n", gXlsRows,
                gXls.SheetRows, gXls.Ms, gXls.Size / 1048576.0,
                gXls.Cells ? static_cast<double>(gXls.PeakBytes) / static_cast<double>(gXls.Cells) : 0.0);
    std::filesystem::remove_all(Dir());
    return 0;
}
