// The styles part: fonts, fills and borders each kept once, number formats by their
// built-in id or an id of their own, and one cell format per style of the table.
#include "xl/NumberFormats.h"
#include "xl/OoxmlParts.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace xl {

namespace {

// Puts an opaque alpha byte in front of the low 24 bits. For example, 0x123456 becomes "FF123456";
// any higher byte of the input is dropped.
std::string Argb(std::uint32_t rgb) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "FF%06X", rgb & 0xFFFFFFu);
    return buf;
}

// Maps a line style and weight onto a border style name. nullptr means no line, and that edge is
// then written as an empty element. Thick dashed lines get the medium variants. Dot, Double and
// SlantDashDot ignore the weight.
const char* StyleName(const TBorderEdge& e) {
    bool medium = e.Weight == TBorderWeight::Medium, thick = e.Weight == TBorderWeight::Thick;
    switch (e.LineStyle) {
        case TLineStyle::None: return nullptr;
        case TLineStyle::Continuous:
            return e.Weight == TBorderWeight::Hairline ? "hair" : medium ? "medium" : thick ? "thick" : "thin";
        case TLineStyle::Dash: return medium || thick ? "mediumDashed" : "dashed";
        case TLineStyle::Dot: return "dotted";
        case TLineStyle::Double: return "double";
        case TLineStyle::DashDot: return medium || thick ? "mediumDashDot" : "dashDot";
        case TLineStyle::DashDotDot: return medium || thick ? "mediumDashDotDot" : "dashDotDot";
        case TLineStyle::SlantDashDot: return "slantDashDot";
    }
    return nullptr;
}

// Does a linear search and appends the value when it is absent. Each distinct value is therefore
// stored once, and indices follow first-seen order across the styles of the table.
template <class T>
std::size_t IndexOf(std::vector<T>& list, const T& value) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == value) return i;
    list.push_back(value);
    return list.size() - 1;
}

using TEdges = std::array<TBorderEdge, 4>;

}  // namespace

void WriteStylesPart(TXmlWriter& w, const TStyleTable& styles) {
    std::vector<TFont> fonts;
    // Slots 0 and 1 are taken before any style is read and are later written literally as the none
    // and gray125 fills. Only slots from 2 up come from style colours.
    std::vector<std::uint32_t> fills{kAutoColor, 0xFEFEFEFE};  // the two fills every file starts with
    // Border 0 is the set of four empty edges, so a style with no borders lands on id 0.
    std::vector<TEdges> borders{TEdges{}};
    // Maps a custom format code to the id given to it.
    std::map<std::string, int> custom;
    struct TXf {
        std::size_t Font, Fill, Border;
        int Format;
    };
    std::vector<TXf> xfs;
    for (std::size_t i = 0; i < styles.Count(); ++i) {
        const TStyle& s = styles.Get(static_cast<std::uint32_t>(i));
        TXf x{};
        x.Font = IndexOf(fonts, s.Font);
        // An automatic fill colour maps to fill 0, the none pattern.
        x.Fill = s.FillColor == kAutoColor ? 0 : IndexOf(fills, s.FillColor);
        // The edges are stored as left, top, bottom, right. The writer below reorders them.
        x.Border = IndexOf(borders, TEdges{s.Left, s.Top, s.Bottom, s.Right});
        x.Format = BuiltinFormatId(s.NumberFormat);
        if (x.Format < 0) {
            auto it = custom.find(s.NumberFormat);
            // Custom ids start at 164, where the built-in ids end, and grow in first-seen order.
            // For example, the first two distinct custom codes get 164 and 165.
            if (it == custom.end()) it = custom.emplace(s.NumberFormat, 164 + static_cast<int>(custom.size())).first;
            x.Format = it->second;
        }
        xfs.push_back(x);
    }
    w.Declaration();
    w.Start("styleSheet");
    w.Attr("xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    w.EndStart();
    if (!custom.empty()) {
        w.Start("numFmts");
        w.Attr("count", static_cast<long long>(custom.size()));
        w.EndStart();
        // The map is ordered by code text, so its entries are re-sorted by id before writing.
        std::vector<std::pair<int, std::string>> ordered;
        for (const auto& [code, id] : custom) ordered.emplace_back(id, code);
        std::sort(ordered.begin(), ordered.end());
        for (const auto& [id, code] : ordered) {
            w.Start("numFmt");
            w.Attr("numFmtId", id);
            w.Attr("formatCode", code);
            w.EndEmpty();
        }
        w.End("numFmts");
    }
    w.Start("fonts");
    w.Attr("count", static_cast<long long>(fonts.size()));
    w.EndStart();
    for (const TFont& f : fonts) {
        w.Raw("<font>");
        if (f.Bold) w.Raw("<b/>");
        if (f.Italic) w.Raw("<i/>");
        if (f.Strike) w.Raw("<strike/>");
        if (f.Underline) w.Raw("<u/>");
        w.Start("sz");
        w.AttrNum("val", f.Size);
        w.EndEmpty();
        if (f.Color != kAutoColor) {
            w.Start("color");
            w.Attr("rgb", Argb(f.Color));
            w.EndEmpty();
        }
        w.Start("name");
        w.Attr("val", f.Name);
        w.EndEmpty();
        w.Raw("<family val=\"2\"/>");
        w.End("font");
    }
    w.End("fonts");
    w.Start("fills");
    w.Attr("count", static_cast<long long>(fills.size()));
    w.EndStart();
    w.Raw("<fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>");
    // The loop starts at 2 because the first two fills were already written literally above.
    for (std::size_t i = 2; i < fills.size(); ++i) {
        w.Raw("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"");
        w.Raw(Argb(fills[i]));
        w.Raw("\"/><bgColor indexed=\"64\"/></patternFill></fill>");
    }
    w.End("fills");
    w.Start("borders");
    w.Attr("count", static_cast<long long>(borders.size()));
    w.EndStart();
    for (const TEdges& b : borders) {
        w.Raw("<border>");
        const char* names[] = {"left", "right", "top", "bottom"};
        // Reorders the stored left, top, bottom, right edges into the left, right, top, bottom
        // order that the border element uses.
        const TBorderEdge* edges[] = {&b[0], &b[3], &b[1], &b[2]};
        for (int i = 0; i < 4; ++i) {
            const char* style = StyleName(*edges[i]);
            w.Start(names[i]);
            if (!style) {
                w.EndEmpty();
                continue;
            }
            w.Attr("style", style);
            w.EndStart();
            // An automatic edge colour is written as auto rather than as an rgb value.
            if (edges[i]->Color == kAutoColor) w.Raw("<color auto=\"1\"/>");
            else {
                w.Start("color");
                w.Attr("rgb", Argb(edges[i]->Color));
                w.EndEmpty();
            }
            w.End(names[i]);
        }
        w.Raw("<diagonal/></border>");
    }
    w.End("borders");
    // A single master format at index 0. Every cellXfs entry points to it through xfId 0.
    w.Raw("<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
    w.Start("cellXfs");
    w.Attr("count", static_cast<long long>(xfs.size()));
    w.EndStart();
    // Both tables are indexed by the enum values of the style. A null entry leaves the attribute
    // out, so the reader's default applies.
    static const char* hnames[] = {nullptr, "left", "center", "right", "fill", "justify", "centerContinuous"};
    static const char* vnames[] = {"top", "center", nullptr, "justify"};
    for (std::size_t i = 0; i < xfs.size(); ++i) {
        // cellXfs index i is style i of the table, which is the index cells write in their s
        // attribute.
        const TStyle& s = styles.Get(static_cast<std::uint32_t>(i));
        const TXf& x = xfs[i];
        w.Start("xf");
        w.Attr("numFmtId", x.Format);
        w.Attr("fontId", static_cast<long long>(x.Font));
        w.Attr("fillId", static_cast<long long>(x.Fill));
        w.Attr("borderId", static_cast<long long>(x.Border));
        w.Attr("xfId", 0);
        // An apply flag is written only when its id is not 0.
        if (x.Format) w.Attr("applyNumberFormat", 1);
        if (x.Font) w.Attr("applyFont", 1);
        if (x.Fill) w.Attr("applyFill", 1);
        if (x.Border) w.Attr("applyBorder", 1);
        const char* h = hnames[static_cast<int>(s.HAlign)];
        const char* v = vnames[static_cast<int>(s.VAlign)];
        // An alignment child is written only when there is something to set. The xf is then left
        // open for the child; otherwise it closes empty.
        if (h || v || s.Wrap) {
            w.Attr("applyAlignment", 1);
            w.EndStart();
            w.Start("alignment");
            if (h) w.Attr("horizontal", h);
            if (v) w.Attr("vertical", v);
            if (s.Wrap) w.Attr("wrapText", 1);
            w.EndEmpty();
            w.End("xf");
        } else {
            w.EndEmpty();
        }
    }
    w.End("cellXfs");
    // The single named style, Normal, bound to master format 0.
    w.Raw("<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>");
    w.End("styleSheet");
    w.Flush(true);
}

}  // namespace xl
