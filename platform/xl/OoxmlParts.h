// The part writers of an Office Open XML workbook; XlsxWriter zips what they write.
#pragma once

#include "xl/Workbook.h"
#include "xl/XmlWriter.h"

#include <cstdint>
#include <vector>

namespace xl {

// "[Content_Types].xml"; the workbook part's type says whether macros are allowed.
void WriteContentTypes(TXmlWriter& w, int sheetCount, bool macroEnabled);
// "_rels/.rels"
void WriteRootRels(TXmlWriter& w);
// "xl/workbook.xml": the sheets, and the request to recalculate on load.
void WriteWorkbookPart(TXmlWriter& w, const TWorkbook& book);
// "xl/_rels/workbook.xml.rels": sheets rId1…rIdN, then styles and shared strings.
void WriteWorkbookRels(TXmlWriter& w, int sheetCount);
// "xl/sharedStrings.xml": every text of the pool, by its pool index.
void WriteSharedStrings(TXmlWriter& w, const TStringPool& strings);
// "xl/styles.xml": one cell format per style of the table, in table order, so a cell's
// style index is its format index.
void WriteStylesPart(TXmlWriter& w, const TStyleTable& styles);
// "xl/worksheets/sheetN.xml", streamed row by row.
void WriteSheetPart(TXmlWriter& w, const TSheet& sheet, bool selected);

}  // namespace xl
