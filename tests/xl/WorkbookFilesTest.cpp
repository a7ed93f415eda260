// Written workbooks pass the strict checker and read back through independent readers
// with the same values, formulas, merges, widths and heights; the template reader takes
// files another program wrote; hostile and oversized input is refused.
#include "xl/WorkbookFile.h"
#include "xl/XlsxReader.h"

#include "XlTestSupport.h"

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using xltest::ExpectValidWorkbook;
using xltest::ReadBack;

// A sheet with each kind of value, styles, a merge, sizes, formulas with their cached
// values, Cyrillic text and enough texts to split the .xls string table over records.
void FillRich(xl::TWorkbook& book) {
    xl::TSheet* s = book.AddSheet("Обслуживания");
    // Quotes, an ampersand and angle brackets must be escaped in XML and come back unchanged in
    // the A1 check below.
    s->SetText(1, 1, "Карта № \"1\" & <итог>");
    s->SetNumber(2, 1, 1234.5);
    s->SetNumber(3, 1, -0.1);
    // The cached value read back at A4 is 1234.5 + (-0.1) = 1234.4.
    s->SetFormula(4, 1, "SUBTOTAL(9,A2:A3)");
    // A4*2 is 2468.8, and the & operator joins it with the text, so the read-back expects "2468.8
    // руб.".
    s->SetFormula(5, 1, "A4*2&\" руб.\"");
    s->SetDate(6, 1, rtl::EncodeDate(2024, 3, 5));
    s->SetBoolean(7, 1, true);
    xl::TStyle st;
    st.Font.Bold = true;
    st.Font.Color = 0x123456;
    st.FillColor = 0xDDEEFF;
    st.NumberFormat = "#,##0.00\" ₽\"";
    st.Bottom = {xl::TLineStyle::Continuous, xl::TBorderWeight::Medium, 0x00AA00};
    st.HAlign = xl::THAlign::Center;
    st.Wrap = true;
    // Styles().Add returns the index that SetStyle attaches to A2 (row 2, column 1).
    s->SetStyle(2, 1, book.Styles().Add(st));
    s->Merge(xl::TRange::Parse("B1:D2"));
    s->SetColumnWidth(1, 24.5);
    // A width of 0 hides column C, and the read-back reports it as "hidden" rather than as a
    // number.
    s->SetColumnWidth(3, 0);
    s->SetRowHeight(1, 31.5);
    // Rows run from 10 to 3009 in column B, so the last text, i = 2999, is the one checked at
    // B3009.
    for (int i = 0; i < 3000; ++i) s->SetText(10 + i, 2, "строка номер " + std::to_string(i));
    s->PageSetup().Landscape = true;
    s->PageSetup().FitToWidth = 1;
    book.AddSheet("Second")->SetNumber(1, 1, 7);
}

// Each test here runs once per extension given at the instantiation below, and each run gets its
// own temporary directory, so files from one run never meet another.
class FilesTest : public ::testing::TestWithParam<const char*> {
protected:
    xltest::TTempDir dir;
};

TEST_P(FilesTest, WrittenFilePassesTheCheckerAndReadsBackTheSame) {
    xl::TWorkbook book;
    FillRich(book);
    // The extension alone decides which format SaveWorkbook writes.
    std::string path = dir.File(std::string("rich") + GetParam());
    xl::SaveWorkbook(book, path);
    ExpectValidWorkbook(path);
    auto rb = ReadBack(path);
    // The .xls read-back gives no formula text, so formulas are compared only for the XML formats,
    // while cached values are compared for all of them.
    bool xls = std::string(GetParam()) == ".xls";
    const std::string s = "Обслуживания!";
    // Sheet order must follow the order of AddSheet calls.
    EXPECT_EQ(rb.Sheets, (std::vector<std::string>{"Обслуживания", "Second"}));
    EXPECT_EQ(rb.Cell(s + "A1").Value, "Карта № \"1\" & <итог>");
    EXPECT_EQ(rb.Cell(s + "A2").Value, "1234.5");
    EXPECT_EQ(rb.Cell(s + "A3").Value, "-0.1");
    EXPECT_EQ(rb.Cell(s + "A4").Value, "1234.4");
    EXPECT_EQ(rb.Cell(s + "A5").Value, "2468.8 руб.");
    if (!xls) {
        EXPECT_EQ(rb.Cell(s + "A4").Formula, "=SUBTOTAL(9,A2:A3)");
        EXPECT_EQ(rb.Cell(s + "A5").Formula, "=A4*2&\" руб.\"");
    }
    EXPECT_EQ(rb.Cell(s + "A6").Type, "d");
    // A date is read back with type "d" and as ISO text, not as a serial number.
    EXPECT_EQ(rb.Cell(s + "A6").Value, "2024-03-05T00:00:00");
    EXPECT_EQ(rb.Cell(s + "A7").Value, "TRUE");
    EXPECT_EQ(rb.Cell(s + "B3009").Value, "строка номер 2999");
    EXPECT_EQ(rb.Cell("Second!A1").Value, "7");
    EXPECT_EQ(rb.Merges, std::vector<std::string>{s + "B1:D2"});
    EXPECT_EQ(rb.Widths[s + "A"], "24.5");
    EXPECT_EQ(rb.Widths[s + "C"], "hidden");
    EXPECT_EQ(rb.Heights[s + "1"], "31.5");
}

// A formula .xls cannot hold (a bare name) is refused naming the cell and the format that
// keeps it; the same workbook saves as .xlsx.
TEST(XlsFormulas, AFormulaTheFormatCannotHoldNamesItsCellAndTheWayOut) {
    xltest::TTempDir dir;
    xl::TWorkbook book;
    xl::TSheet* s = book.AddSheet("Tpl");
    // Row 10, column 2 is the cell the error must name as B10.
    s->SetFormula(10, 2, "resTerminal");
    try {
        xl::SaveWorkbook(book, dir.File("names.xls"));
        ADD_FAILURE() << "the formula was written to .xls";
    } catch (const rtl::Exception& e) {
        EXPECT_NE(e.Message().find("Cell B10 of sheet \"Tpl\""), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find(".xlsx"), std::string::npos) << e.Message();
    }
    // The refused save must leave no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("names.xls")));
    xl::SaveWorkbook(book, dir.File("names.xlsx"));
    ExpectValidWorkbook(dir.File("names.xlsx"));
}

TEST_P(FilesTest, AFailedWriteLeavesTheOldFileAndNoPartialOne) {
    std::string path = dir.File(std::string("keep") + GetParam());
    // An earlier file sits at the target path so the test can show that a failed save leaves it
    // untouched.
    std::ofstream(path) << "old report";
    xl::TWorkbook book;
    xl::TSheet* s = book.AddSheet("S");
    s->SetNumber(1, 1, 1);
    // Each format gets its own way to fail: .xls gets row 65537, one past its row limit, and the
    // other formats get a 40000-character text that makes the save throw.
    if (std::string(GetParam()) == ".xls") s->SetNumber(65537, 1, 1);
    else s->SetText(1, 2, std::string(40000, 'x'));
    EXPECT_ANY_THROW(xl::SaveWorkbook(book, path));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "old report");
    // Exactly one entry left in the directory means no temporary or partial file survived the
    // failure.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// Texts from a database or a file need not be clean UTF-8; a broken sequence becomes the
// replacement character and what XML cannot carry is dropped, so the file still opens.
TEST_P(FilesTest, TextsThatAreNoCleanUtf8StillMakeAReadableFile) {
    xl::TWorkbook book;
    // The sheet name ends in a lone lead byte, and the name is expected back as "Лист" plus
    // U+FFFD.
    xl::TSheet* s = book.AddSheet("Лист\xD0");
    s->SetText(1, 1,
               "ул\xD0"
               "E. Мира");  // a lead byte without its follower
    s->SetText(2, 1,
               "a\xFF\xC0\xAF"
               "b");                                      // bytes no sequence starts with, an overlong '/'
    s->SetText(3, 1, "x\xEF\xBF\xBEy\x01z\xEF\xBF\xBD");  // U+FFFE, a control character, a real U+FFFD
    const std::string path = dir.File(std::string("unclean") + GetParam());
    xl::SaveWorkbook(book, path);
    ExpectValidWorkbook(path);
    auto rb = ReadBack(path);
    EXPECT_EQ(rb.Sheets, std::vector<std::string>{"Лист\uFFFD"});
    EXPECT_EQ(rb.Cell("Лист\uFFFD!A1").Value,
              "ул\uFFFD"
              "E. Мира");
    // Each of the three stray bytes, \xFF, \xC0 and \xAF, becomes its own U+FFFD.
    EXPECT_EQ(rb.Cell("Лист\uFFFD!A2").Value,
              "a\uFFFD\uFFFD\uFFFD"
              "b");
    if (std::string(GetParam()) != ".xls") {
        EXPECT_EQ(rb.Cell("Лист\uFFFD!A3").Value, "xyz\uFFFD");
    }
}

TEST_P(FilesTest, FrozenRowsAndPrintTitlesReachTheFile) {
    xl::TWorkbook book;
    book.AddSheet("Cover")->SetNumber(1, 1, 1);
    // The apostrophe in the name forces quoting wherever the sheet is named in a reference, such
    // as the print titles.
    xl::TSheet* s = book.AddSheet("Rep'ort");
    for (int r = 1; r <= 40; ++r) s->SetNumber(r, 1, r);
    s->View().FrozenRows = 3;
    s->PageSetup().PrintTitleFirst = 2;
    s->PageSetup().PrintTitleLast = 3;
    // Rows inserted above move the titles and widen the frozen rows.
    s->InsertRows(1, 1);
    // Inserting one row at row 1 turns 3 frozen rows into 4 and moves the titles from rows 2–3 to
    // rows 3–4.
    EXPECT_EQ(s->View().FrozenRows, 4);
    EXPECT_EQ(s->PageSetup().PrintTitleFirst, 3);
    EXPECT_EQ(s->PageSetup().PrintTitleLast, 4);
    const std::string path = dir.File(std::string("frozen") + GetParam());
    xl::SaveWorkbook(book, path);
    ExpectValidWorkbook(path);
    int rc = 0;
    // For .xls, xlrd reports the frozen pane and the Print_Titles name with its sheet scope and
    // zero-based rows, upper bound exclusive. For the other formats, openpyxl reports the freeze
    // cell and the title rows.
    const std::string script = std::string(GetParam()) == ".xls"
        ? "import xlrd\nb = xlrd.open_workbook('" + path + "', formatting_info=True)\ns = b.sheet_by_index(1)\n"
          "print(s.panes_are_frozen, s.horz_split_pos)\n"
          "n = [x for x in b.name_obj_list if x.name == 'Print_Titles'][0]\na = n.area2d()\nprint('titles', n.scope, a[1], a[2])\n"
        : "import openpyxl\nb = openpyxl.load_workbook('" + path + "')\ns = b.worksheets[1]\n"
          "print(s.freeze_panes, s.print_title_rows)\n";
    const std::string out = xltest::RunPython(script, rc);
    EXPECT_EQ(rc, 0) << out;
    if (std::string(GetParam()) == ".xls") {
        // The frozen flag prints as 1 and the horizontal split as 4 rows.
        EXPECT_NE(out.find("1 4\n"), std::string::npos) << out;
        // Scope 1 is the second sheet, and the rows 3–4 print zero-based and exclusive as 2 and 4.
        EXPECT_NE(out.find("titles 1 2 4"), std::string::npos) << out;
    } else {
        // Four frozen rows put the first unfrozen cell at A5, and the titles read "$3:$4".
        EXPECT_NE(out.find("A5 $3:$4"), std::string::npos) << out;
        auto read = xl::LoadXlsx(path);
        EXPECT_EQ(read->Sheets(1)->View().FrozenRows, 4);
        EXPECT_EQ(read->Sheets(1)->PageSetup().PrintTitleFirst, 3);
        EXPECT_EQ(read->Sheets(1)->PageSetup().PrintTitleLast, 4);
        // The Cover sheet has no print titles, so the first title row reads back as 0.
        EXPECT_EQ(read->Sheets(0)->PageSetup().PrintTitleFirst, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, FilesTest, ::testing::Values(".xlsx", ".xlsm", ".xls"));

TEST(XlsLimits, PastTheRowOrColumnLimitTheBuildFailsNamingItAndTheWayOut) {
    xltest::TTempDir dir;
    // Row 65537 and column 257 are each one past the .xls limit of 65,536 rows and 256 columns.
    for (auto [row, col] : {std::pair{65537, 1}, std::pair{1, 257}}) {
        xl::TWorkbook book;
        book.AddSheet("Big")->SetNumber(row, col, 1);
        try {
            xl::SaveWorkbook(book, dir.File("big.xls"));
            ADD_FAILURE() << "no error";
        } catch (const rtl::EInvalidOperation& e) {
            EXPECT_NE(std::string(e.what()).find("65,536 rows and 256 columns"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(".xlsx"), std::string::npos);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("big.xls")));
    xl::TWorkbook fits;
    // Both sheets sit exactly on the limits, so this workbook must save as .xls.
    fits.AddSheet("Rows")->SetNumber(65536, 1, 1);
    fits.AddSheet("Columns")->SetNumber(1, 256, 1);
    xl::SaveWorkbook(fits, dir.File("fits.xls"));
    ExpectValidWorkbook(dir.File("fits.xls"));
    // An extension the writer does not know is refused with EConvertError.
    EXPECT_THROW(xl::SaveWorkbook(fits, dir.File("report.ods")), rtl::EConvertError);
}

TEST(XlsxReader, ReadsWhatAnotherProgramWrote) {
    xltest::TTempDir dir;
    std::string path = dir.File("other.xlsx");
    // openpyxl writes the file, so the reader is tested on a package that this library's writer
    // did not produce.
    std::string script =
        "import openpyxl\n"
        "from openpyxl.styles import Font, Border, Side, PatternFill, Alignment\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Tmpl'\n"
        "ws['A1'] = 'Заголовок'; ws['A1'].font = Font(bold=True, size=14, color='FF0000')\n"
        "ws['A2'] = 3; ws['A3'] = 4.25; ws['A4'] = '=SUM(A2:A3)'; ws['B2'] = True\n"
        "ws['A2'].border = Border(top=Side(style='medium', color='0000FF'))\n"
        "ws['A3'].number_format = '0.000'; ws['A3'].fill = PatternFill('solid', fgColor='FFFF00')\n"
        "ws['A3'].alignment = Alignment(horizontal='right', wrap_text=True)\n"
        "ws.merge_cells('C1:E1'); ws.column_dimensions['B'].width = 33; ws.row_dimensions[2].height = 40\n"
        "ws.column_dimensions['F'].hidden = True\n"
        "ws.page_setup.orientation = 'landscape'\n"
        "wb.create_sheet('Two')['B5'] = 'x'\n"
        "import datetime\nwb.iso_dates = True\nws['C3'] = datetime.datetime(2024, 3, 5, 10, 30)\n"
        "wb.save('" + path + "')\n";
    int rc = 0;
    std::string out = xltest::RunPython(script, rc);
    // The test stops here if Python or openpyxl is unavailable or the script fails.
    ASSERT_EQ(rc, 0) << out;
    auto book = xl::LoadWorkbook(path);
    ASSERT_EQ(book->SheetCount(), 2);
    xl::TSheet* s = book->Sheets(0);
    EXPECT_EQ(s->Name(), "Tmpl");
    EXPECT_EQ(s->Text(1, 1), "Заголовок");
    EXPECT_TRUE(s->CellStyle(1, 1).Font.Bold);
    EXPECT_EQ(s->CellStyle(1, 1).Font.Size, 14);
    // openpyxl's colour 'FF0000' must come back as the RGB value 0xFF0000.
    EXPECT_EQ(s->CellStyle(1, 1).Font.Color, 0xFF0000u);
    EXPECT_EQ(s->Value(2, 1).AsDouble(), 3);
    EXPECT_EQ(s->Formula(4, 1), "=SUM(A2:A3)");
    // 7.25 is the sum of A2 and A3, 3 + 4.25.
    EXPECT_EQ(s->Value(4, 1).AsDouble(), 7.25);
    EXPECT_EQ(s->Value(2, 2).AsBoolean(), true);
    xl::TBorderEdge top = s->Border(2, 1, xl::TBorderIndex::Top);
    EXPECT_EQ(top.LineStyle, xl::TLineStyle::Continuous);
    EXPECT_EQ(top.Weight, xl::TBorderWeight::Medium);
    EXPECT_EQ(top.Color, 0x0000FFu);
    EXPECT_EQ(s->CellStyle(3, 1).NumberFormat, "0.000");
    EXPECT_EQ(s->CellStyle(3, 1).FillColor, 0xFFFF00u);
    EXPECT_EQ(s->CellStyle(3, 1).HAlign, xl::THAlign::Right);
    EXPECT_TRUE(s->CellStyle(3, 1).Wrap);
    EXPECT_EQ(s->Merges(), std::vector<xl::TRange>{xl::TRange::Parse("C1:E1")});
    // Column 2 is B, given width 33 by the script; column 6 is F, which the script hides.
    EXPECT_EQ(s->ColumnWidth(2), 33);
    EXPECT_TRUE(s->ColumnHidden(6));
    EXPECT_EQ(s->RowHeight(2), 40);
    EXPECT_TRUE(s->PageSetup().Landscape);
    EXPECT_EQ(book->Sheets(1)->Text(5, 2), "x");
    EXPECT_EQ(s->Kind(3, 3), xl::TCellKind::Date);  // an ISO date cell
    // With iso_dates set, openpyxl stores the date as ISO text, and it must load as the same
    // serial that EncodeDateTime gives for 10:30 on that day.
    EXPECT_DOUBLE_EQ(s->Value(3, 3).AsDouble(), rtl::EncodeDateTime(2024, 3, 5, 10, 30, 0, 0));
}

TEST(XlsxReader, RefusesWhatIsNoSoundWorkbook) {
    xltest::TTempDir dir;
    // The lambda checks that the message names the path in quotes as "not a workbook" and contains
    // the particular reason. maxPart defaults to the library's bound, and one case lowers it.
    auto expectRefused = [](const std::string& path, const std::string& part, std::uint64_t maxPart = xl::kMaxPartSize) {
        try {
            xl::LoadXlsx(path, maxPart);
            ADD_FAILURE() << path << " was read";
        } catch (const rtl::EConvertError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("\"" + path + "\" is not a workbook"), std::string::npos) << m;
            EXPECT_NE(m.find(part), std::string::npos) << m;
        }
    };
    std::ofstream(dir.File("text.xlsx")) << "just text";
    expectRefused(dir.File("text.xlsx"), "not a zip");
    // Each archive is built by Python's zipfile, with body holding Python lines that add entries.
    // A failing script fails the assertion, which returns only from this lambda.
    auto zip = [&](const std::string& name, const std::string& body) {
        int rc = 0;
        std::string out = xltest::RunPython(
            "import zipfile\nz = zipfile.ZipFile('" + dir.File(name) + "', 'w', zipfile.ZIP_DEFLATED)\n" + body + "z.close()\n", rc);
        ASSERT_EQ(rc, 0) << out;
    };
    // An entry named with "../" steps out of the package root.
    zip("climb.xlsx", "z.writestr('[Content_Types].xml', '<Types/>')\nz.writestr('../../evil.xml', 'x')\n");
    expectRefused(dir.File("climb.xlsx"), "points outside the package");
    // A name longer than any buffer a reader might keep for it, still climbing out at its end.
    zip("long-name.xlsx",
        "z.writestr('[Content_Types].xml', '<Types/>')\nz.writestr('a' * 1100 + '/../../evil.xml', 'x')\n");
    // The message keeps the end of the long name, which is where it climbs out.
    expectRefused(dir.File("long-name.xlsx"), "/../../evil.xml\" points outside the package");
    // 5,000,000 spaces against the 1,000,000-byte bound passed just below.
    zip("bomb.xlsx", "z.writestr('[Content_Types].xml', '<Types/>')\nz.writestr('xl/workbook.xml', ' ' * 5000000)\n");
    expectRefused(dir.File("bomb.xlsx"), "expands beyond 1000000 bytes", 1000000);
    // Truncated XML is refused, and the message names the part that failed to parse.
    zip("broken.xlsx", "z.writestr('[Content_Types].xml', '<Types/>')\nz.writestr('xl/workbook.xml', '<workbook><sheets>')\n");
    expectRefused(dir.File("broken.xlsx"), "part xl/workbook.xml");
    // A sound package whose sheet holds a cell address that is none.
    zip("bad-cell.xlsx",
        "z.writestr('[Content_Types].xml', '<Types/>')\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" "
        "r:id=\"rId1\"/></sheets></workbook>')\n"
        "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id=\"rId1\" Type=\"t/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
        "z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData><row r=\"1\"><c "
        "r=\"A0\"><v>1</v></c></row></sheetData></worksheet>')\n");
    // Row 0 does not exist, so A0 is refused and named with its sheet.
    expectRefused(dir.File("bad-cell.xlsx"), "sheet \"S\": 'A0' is not a valid cell address");
    // A file that does not exist is an I/O error, kept apart from the EConvertError used for
    // content that is not a workbook.
    EXPECT_THROW(xl::LoadWorkbook(dir.File("missing.xlsx")), rtl::EInOutError);
}

// A template is read only from a regular file: a FIFO put in its place (which would block
// the read until someone writes into it) is refused at once, naming it. The load runs in
// a child process under an alarm, so a read that blocks fails the test instead of hanging.
TEST(TemplateWorkbook, OnlyARegularFileIsRead) {
    xltest::TTempDir dir;
    const std::string fifo = dir.File("RUV_CardRep.xlsx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The load runs in a forked child so that a blocking read can only hang the child, which the
    // alarm then ends.
    const pid_t child = ::fork();
    // In the child, exit code 0 means the expected message, 2 means another EInOutError message,
    // and 3 means the load returned without refusing.
    if (child == 0) {
        ::alarm(10);
        try {
            xl::LoadWorkbook(fifo);
        } catch (const rtl::EInOutError& e) {
            ::_exit(e.Message() ==
                            "\"" + fifo +
                                "\" is not a regular file but a FIFO (named pipe); a workbook is read only from a file"
                        ? 0
                        : 2);
        }
        ::_exit(3);
    }
    // The parent waits for the child and passes only if it exited normally with code 0.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " (14: SIGALRM, the read blocked)";
    // A directory named like a workbook must be refused as a folder.
    std::filesystem::create_directory(dir.File("folder.xlsx"));
    try {
        xl::LoadWorkbook(dir.File("folder.xlsx"));
        ADD_FAILURE() << "a folder was read";
    } catch (const rtl::EInOutError& e) {
        EXPECT_NE(e.Message().find("is not a regular file but a folder"), std::string::npos) << e.Message();
    }
}

// A small template whose parts expand a thousand times over is refused before anything is
// inflated, naming the part (or the whole) and the bound, at a size no template comes near.
TEST(TemplateWorkbook, PartsExpandOnlyToWhatATemplateNeeds) {
    xltest::TTempDir dir;
    // Every archive gets the content types, a workbook with one sheet S and its relationship; body
    // adds the remaining parts at the highest compression level.
    auto make = [&](const std::string& name, const std::string& body) {
        int rc = 0;
        std::string out = xltest::RunPython("import zipfile\nz = zipfile.ZipFile('" + dir.File(name) +
                                                "', 'w', zipfile.ZIP_DEFLATED, compresslevel=9)\n"
                                                "z.writestr('[Content_Types].xml', '<Types/>')\n"
                                                "z.writestr('xl/workbook.xml', '<workbook xmlns:r=\"r\"><sheets><sheet "
                                                "name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
                                                "z.writestr('xl/_rels/workbook.xml.rels', "
                                                "'<Relationships><Relationship Id=\"rId1\" Type=\"t/worksheet\" "
                                                "Target=\"worksheets/sheet1.xml\"/></Relationships>')\n" +
                                                body + "z.close()\n",
                                            rc);
        ASSERT_EQ(rc, 0) << out;
    };
    // Here the whole message is compared, so both the part and the exact bound are fixed.
    auto refused = [&](const std::string& name, const std::string& why) {
        try {
            xl::LoadWorkbook(dir.File(name));
            ADD_FAILURE() << name << " was read";
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(e.Message(), "\"" + dir.File(name) + "\" is not a workbook: " + why);
        }
    };
    // A sound sheet but for 40 MB of blanks between its rows: about 40 KB packed.
    make("bomb.xlsx",
         "z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData>' + ' ' * (40 << 20) + "
         "'</sheetData></worksheet>')\n");
    // About 40 MiB of spaces (40 << 20 = 41,943,040 bytes) packs to under 200,000 bytes.
    EXPECT_LT(std::filesystem::file_size(dir.File("bomb.xlsx")), 200000u);
    // 41,943,040 bytes exceeds the per-part bound of 16,777,216 bytes (16 MiB).
    refused("bomb.xlsx", "the part \"xl/worksheets/sheet1.xml\" expands beyond 16777216 bytes");
    // Five parts of 15 << 20 = 15,728,640 bytes each stay under the per-part bound, but together
    // they reach 78,643,200 bytes.
    make("many.xlsx",
         "z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData/></worksheet>')\n"
         "for n in range(5): z.writestr('xl/media/blank%d.xml' % n, ' ' * (15 << 20))\n");
    // 78,643,200 bytes exceeds the combined bound of 67,108,864 bytes (64 MiB), so the refusal
    // names all parts together rather than any one part.
    refused("many.xlsx", "the parts expand beyond 67108864 bytes together");
}

}  // namespace
