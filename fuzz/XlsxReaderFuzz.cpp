// The template reader on what a spreadsheet program, a damaged disk or a hostile sender
// may hand it. The input is either a zip file as it stands (it starts with "PK") or a list
// of parts the target packs into one:
//
//   === xl/workbook.xml
//   <workbook …>…
//   === xl/worksheets/sheet1.xml
//   …
//
// so the fuzzer works on the XML and the part names (names that climb out, relationships
// that point at themselves, string indexes far past the table) as well as on the zip
// itself (damaged entries, parts that expand without bound). The reader either gives a
// workbook or refuses with EConvertError or EInOutError naming the file; a workbook it gave
// is written back and read again, and must come back with the same sheets and cells.
#include "FuzzSupport.h"

#include "rtl/Exceptions.h"
#include "xl/Sheet.h"
#include "xl/WorkbookFile.h"
#include "xl/XlsxReader.h"
#include "xl/ZipPackage.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace {

// Parts expand to at most this much each, so a bomb is refused quickly.
constexpr std::uint64_t kMaxPart = 8u << 20;

void Pack(std::string_view text, const std::string& path) {
    xl::TZipWriter zip(path, 0);
    bool open = false;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        if (line.substr(0, 4) == "=== ") {
            if (open) zip.EndPart();
            zip.BeginPart(std::string(line.substr(4)));
            open = true;
        } else if (open) {
            zip.Write(line);
            if (end < text.size()) zip.Write("\n", 1);
        }
        at = end + 1;
    }
    if (open) zip.EndPart();
    zip.Close();
}

struct TShape {
    std::vector<std::string> Sheets;
    std::size_t Cells = 0;
};

TShape ShapeOf(const xl::TWorkbook& book) {
    TShape shape;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const xl::TSheet& sheet = *book.Sheets(i);
        shape.Sheets.push_back(sheet.Name());
        for (int r = 1; r <= sheet.RowCapacity(); ++r)
            for (const xl::TCell& c : sheet.RowAt(r)->Cells) {
                ++shape.Cells;
                (void)sheet.Value(r, c.Col);
                (void)sheet.Formula(r, c.Col);
                (void)sheet.CellStyle(r, c.Col);
            }
        (void)sheet.Merges();
    }
    return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::Text(data, size);
    const std::string path = fuzz::ScratchDir() + "template.xlsx";
    if (input.substr(0, 2) == "PK") {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    } else {
        try {
            Pack(input, path);
        } catch (const rtl::EInOutError&) {
            return 0;  // a part name the zip writer cannot take
        }
    }
    std::unique_ptr<xl::TWorkbook> book;
    try {
        book = xl::LoadXlsx(path, kMaxPart);
    } catch (const rtl::EConvertError& e) {
        fuzz::Check(e.Message().find(path) != std::string::npos, "a refusal that does not name the file: " + e.Message());
        return 0;
    } catch (const rtl::EInOutError& e) {
        fuzz::Check(e.Message().find(path) != std::string::npos, "a refusal that does not name the file: " + e.Message());
        return 0;
    }
    const TShape shape = ShapeOf(*book);
    const std::string copy = fuzz::ScratchDir() + "copy.xlsx";
    try {
        xl::SaveWorkbook(*book, copy);
    } catch (const rtl::EInvalidOperation&) {
        return 0;  // a workbook the file format cannot hold (no sheet, a text too long for a cell)
    }
    const TShape again = ShapeOf(*xl::LoadXlsx(copy));
    fuzz::Check(again.Sheets == shape.Sheets, "the sheets changed on writing the workbook back");
    fuzz::Check(again.Cells == shape.Cells, "the cells changed in number on writing the workbook back");
    return 0;
}
