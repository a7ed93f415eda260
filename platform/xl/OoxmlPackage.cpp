// The package parts of an Office Open XML workbook: content types, relationships, the
// workbook part and the shared strings.
#include "xl/OoxmlParts.h"

#include <string>

namespace xl {

namespace {
// kRelNs is both the namespace of the r: prefix in the workbook and the base of every relationship
// Type. kPkgRelNs is the namespace of the relationship parts themselves.
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPkgRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";

void Relationship(TXmlWriter& w, const std::string& id, const std::string& type, const std::string& target) {
    w.Start("Relationship");
    w.Attr("Id", id);
    w.Attr("Type", std::string(kRelNs) + "/" + type);
    w.Attr("Target", target);
    w.EndEmpty();
}
}  // namespace

// Part names here must match the ones WriteWorkbookRels points at: sheet1.xml to sheetN.xml,
// styles.xml and sharedStrings.xml. Only the workbook's content type changes with macroEnabled.
void WriteContentTypes(TXmlWriter& w, int sheetCount, bool macroEnabled) {
    w.Declaration();
    w.Start("Types");
    w.Attr("xmlns", "http://schemas.openxmlformats.org/package/2006/content-types");
    w.EndStart();
    auto def = [&](const char* ext, const char* type) {
        w.Start("Default");
        w.Attr("Extension", ext);
        w.Attr("ContentType", type);
        w.EndEmpty();
    };
    auto over = [&](const std::string& part, const std::string& type) {
        w.Start("Override");
        w.Attr("PartName", part);
        w.Attr("ContentType", type);
        w.EndEmpty();
    };
    def("rels", "application/vnd.openxmlformats-package.relationships+xml");
    def("xml", "application/xml");
    over("/xl/workbook.xml", macroEnabled ? "application/vnd.ms-excel.sheet.macroEnabled.main+xml"
                                          : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    for (int i = 1; i <= sheetCount; ++i)
        over("/xl/worksheets/sheet" + std::to_string(i) + ".xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    over("/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
    over("/xl/sharedStrings.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml");
    w.End("Types");
    w.Flush(true);
}

void WriteRootRels(TXmlWriter& w) {
    w.Declaration();
    w.Start("Relationships");
    w.Attr("xmlns", kPkgRelNs);
    w.EndStart();
    Relationship(w, "rId1", "officeDocument", "xl/workbook.xml");
    w.End("Relationships");
    w.Flush(true);
}

void WriteWorkbookPart(TXmlWriter& w, const TWorkbook& book) {
    w.Declaration();
    w.Start("workbook");
    w.Attr("xmlns", kMainNs);
    w.Attr("xmlns:r", kRelNs);
    w.EndStart();
    w.Raw("<workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews>");
    w.Start("sheets");
    w.EndStart();
    // Sheet i, counted from 0, gets sheetId i+1 and relationship rId(i+1), the ids
    // WriteWorkbookRels gives the worksheet parts in the same order.
    for (int i = 0; i < book.SheetCount(); ++i) {
        w.Start("sheet");
        w.Attr("name", book.Sheets(i)->Name());
        w.Attr("sheetId", i + 1);
        w.Attr("r:id", "rId" + std::to_string(i + 1));
        w.EndEmpty();
    }
    w.End("sheets");
    bool names = false;
    for (int i = 0; i < book.SheetCount(); ++i) {
        const TPageSetup& page = book.Sheets(i)->PageSetup();
        // Only sheets with a valid print-title row span get a name. The definedNames element opens
        // before the first such name and closes after the loop only if one was written.
        if (page.PrintTitleFirst < 1 || page.PrintTitleLast < page.PrintTitleFirst) continue;
        if (!names) w.Raw("<definedNames>");
        names = true;
        std::string sheet;
        // The sheet name is always quoted here with each quote doubled, whatever characters it
        // holds.
        for (char c : book.Sheets(i)->Name()) sheet += c == '\'' ? std::string("''") : std::string(1, c);
        w.Start("definedName");
        w.Attr("name", "_xlnm.Print_Titles");
        // localSheetId counts sheets from 0, in the same order as the sheets list above.
        w.Attr("localSheetId", i);
        w.EndStart();
        // Rows 1 to 3 of sheet Report give 'Report'!$1:$3, whole rows written absolute.
        w.Text("'" + sheet + "'!$" + std::to_string(page.PrintTitleFirst) + ":$" + std::to_string(page.PrintTitleLast));
        w.End("definedName");
    }
    if (names) w.Raw("</definedNames>");
    // The cached values are the engine's; the program computes its own when it opens.
    w.Raw("<calcPr calcId=\"0\" fullCalcOnLoad=\"1\"/>");
    w.End("workbook");
    w.Flush(true);
}

void WriteWorkbookRels(TXmlWriter& w, int sheetCount) {
    w.Declaration();
    w.Start("Relationships");
    w.Attr("xmlns", kPkgRelNs);
    w.EndStart();
    // Worksheets take rId1 to rIdN, and styles and shared strings follow at N+1 and N+2, so these
    // ids never collide with the sheets' ids.
    for (int i = 1; i <= sheetCount; ++i)
        Relationship(w, "rId" + std::to_string(i), "worksheet", "worksheets/sheet" + std::to_string(i) + ".xml");
    Relationship(w, "rId" + std::to_string(sheetCount + 1), "styles", "styles.xml");
    Relationship(w, "rId" + std::to_string(sheetCount + 2), "sharedStrings", "sharedStrings.xml");
    w.End("Relationships");
    w.Flush(true);
}

void WriteSharedStrings(TXmlWriter& w, const TStringPool& strings) {
    w.Declaration();
    w.Start("sst");
    w.Attr("xmlns", kMainNs);
    w.Attr("count", strings.Count());
    // count and uniqueCount are both the pool's entry count.
    w.Attr("uniqueCount", strings.Count());
    w.EndStart();
    for (std::uint32_t i = 0; i < strings.Count(); ++i) {
        const std::string& s = strings.Get(i);
        // xml:space="preserve" is set only when the text starts or ends with a space or holds a
        // line break, so readers keep that whitespace.
        bool keep = !s.empty() && (s.front() == ' ' || s.back() == ' ' || s.find('\n') != std::string::npos);
        w.Raw(keep ? "<si><t xml:space=\"preserve\">" : "<si><t>");
        w.Text(s);
        w.Raw("</t></si>");
    }
    w.End("sst");
    w.Flush(true);
}

}  // namespace xl
