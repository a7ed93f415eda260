// The template notation: plain cell text that anyone can edit in a spreadsheet program.
//
//   [FIELD]          the value of a field of the report's data set (current record)
//   [#Name]          the value of a dictionary entry ("[#Title]", "[#resCardNum]")
//   [sum FIELD]      a total of the field's column as a live formula; also count, avg,
//                    min and max. In a group footer it covers the group, in the summary
//                    band the whole report.
//   [band KIND]      marks the row as the first row of a band: first, data, summary,
//                    "group FIELD" (a group header on FIELD) or footer (the footer of the
//                    innermost open group header above it); "[band data 2]" makes the band
//                    two rows high. Marker cells are cleared in the result.
//   [[               a literal "["
//
// Any other text stays as it is written; a cell may mix text and placeholders
// ("Card [GRAPH_NUM] of [#Emitent]"). A cell that is exactly one data field keeps the
// field's type (numbers stay numbers, dates stay dates).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xl {

enum class TTotalKind { Sum, Count, Average, Min, Max };

struct TTemplatePart {
    enum class TKind { Literal, DataField, DictField, Total, BandMarker };
    TKind Kind = TKind::Literal;
    std::string Text;  // literal text; field, entry or marker name
    TTotalKind Total = TTotalKind::Sum;
    std::string Argument;  // band marker: the group field; empty otherwise
    int Rows = 1;          // band marker: the band's height
};

struct TTemplateText {
    std::vector<TTemplatePart> Parts;
    // Whether the text holds any placeholder (else it is copied as it stands).
    bool HasPlaceholders() const;
    // Whether the text is exactly one placeholder.
    bool IsSingle() const { return Parts.size() == 1 && Parts[0].Kind != TTemplatePart::TKind::Literal; }
};

// Splits a cell text into literal parts and placeholders. A placeholder that is not
// closed, is empty or names an unknown total or band kind raises rtl::EConvertError
// saying what is wrong (the caller adds file, sheet and cell).
TTemplateText ParseTemplateText(std::string_view text);

// The SUBTOTAL function number of a total (a count counts numbers; the builder counts a
// column of texts with 3, the non-empty cells).
int SubtotalNumber(TTotalKind kind);

}  // namespace xl
