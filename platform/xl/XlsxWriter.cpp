/*
 * Saves a workbook as an Office Open XML package. Sheets that need it are recalculated first. Each
 * part is then streamed through an XML writer into its own deflated zip entry, in a fixed order,
 * and the central directory is written last by Close.
 */
#include "xl/XlsxWriter.h"

#include "xl/OoxmlParts.h"
#include "xl/ZipPackage.h"

namespace xl {

namespace {

template <class Fn>
void Part(TZipWriter& zip, const std::string& name, Fn write) {
    zip.BeginPart(name);
    TXmlWriter w([&zip](const char* data, std::size_t size) { zip.Write(data, size); });
    write(w);
    // Flush(true) hands over whatever is still buffered below the 64 KiB chunk before the entry is
    // closed; without it the tail of every part would be lost.
    w.Flush(true);
    zip.EndPart();
}

}  // namespace

void SaveXlsx(TWorkbook& book, const std::string& path, bool macroEnabled) {
    for (int i = 0; i < book.SheetCount(); ++i)
        if (book.Sheets(i)->NeedsRecalc()) book.Sheets(i)->Recalculate();
    TZipWriter zip(path);
    int n = book.SheetCount();
    Part(zip, "[Content_Types].xml", [&](TXmlWriter& w) { WriteContentTypes(w, n, macroEnabled); });
    Part(zip, "_rels/.rels", [&](TXmlWriter& w) { WriteRootRels(w); });
    Part(zip, "xl/workbook.xml", [&](TXmlWriter& w) { WriteWorkbookPart(w, book); });
    Part(zip, "xl/_rels/workbook.xml.rels", [&](TXmlWriter& w) { WriteWorkbookRels(w, n); });
    Part(zip, "xl/styles.xml", [&](TXmlWriter& w) { WriteStylesPart(w, book.Styles()); });
    Part(zip, "xl/sharedStrings.xml", [&](TXmlWriter& w) { WriteSharedStrings(w, book.Strings()); });
    // Sheet parts are numbered from 1 to n, the same count given to the content types and the
    // workbook relationships; the last argument is true only for the first sheet.
    for (int i = 0; i < n; ++i)
        Part(zip, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
             [&](TXmlWriter& w) { WriteSheetPart(w, *book.Sheets(i), i == 0); });
    zip.Close();
}

}  // namespace xl
