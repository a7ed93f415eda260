/*
 * Writes the style part of a binary workbook from a style table: font records, custom number
 * formats, XF records, one style record and, when it changed, the palette. WriteBiffStyles first
 * gathers every non-automatic colour, so TPalette can fit them into its 56 places before any
 * record asks for an index. Fonts and number formats are deduplicated, so each style maps to a
 * font index and a format id, which its XF record then carries.
 */
#include "xl/BiffStyles.h"

#include "xl/NumberFormats.h"

#include "rtl/Exceptions.h"

#include <array>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

namespace xl {

namespace {

// The format's default palette, places 8 to 63.
const std::uint32_t kDefaultPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080,
    0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080,
    0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF,
    0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00,
    0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399,
    0x333333};

// Holds the colours of places 8 to 63, which places a style colour has claimed, and whether any
// default was overwritten; that last flag decides whether Write emits a record.
class TPalette {
public:
    TPalette() {
        for (int i = 0; i < 56; ++i) colors_[i] = kDefaultPalette[i];
    }
    // Places every colour, exact matches first; new colours replace the places no
    // style uses, from the end of the palette.
    void Place(const std::vector<std::uint32_t>& wanted) {
        std::vector<std::uint32_t> missing;
        for (std::uint32_t c : wanted) {
            int i = Exact(c);
            if (i >= 0) used_[i] = true;
            else missing.push_back(c);
        }
        // New colours fill unused places from 55 downward. A colour already placed by an earlier
        // missing entry is skipped. Once no unused place is left, the rest stay out and Index
        // gives them their nearest match.
        int slot = 55;
        for (std::uint32_t c : missing) {
            if (Exact(c) >= 0) continue;
            while (slot >= 0 && used_[slot]) --slot;
            if (slot < 0) break;
            colors_[slot] = c;
            used_[slot] = true;
            changed_ = true;
        }
    }
    // The palette index (8–63) of a colour; the automatic colour gives auto.
    unsigned Index(std::uint32_t c, unsigned autoIndex) const {
        if (c == kAutoColor) return autoIndex;
        int e = Exact(c);
        if (e >= 0) return 8u + static_cast<unsigned>(e);
        // Without an exact match, the place with the smallest squared RGB distance wins, the first
        // one on a tie: 0xFE0000 against 0xFF0000 has distance 1.
        int best = 0;
        long bestD = LONG_MAX;
        for (int i = 0; i < 56; ++i) {
            long dr = static_cast<long>((c >> 16) & 0xFF) - static_cast<long>((colors_[i] >> 16) & 0xFF);
            long dg = static_cast<long>((c >> 8) & 0xFF) - static_cast<long>((colors_[i] >> 8) & 0xFF);
            long db = static_cast<long>(c & 0xFF) - static_cast<long>(colors_[i] & 0xFF);
            long d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return 8u + static_cast<unsigned>(best);
    }
    void Write(TBytes& out) const {
        if (!changed_) return;
        TBytes b;
        // Body: the count, then each colour as red, green, blue and a zero byte.
        b.U16(56);
        for (std::uint32_t c : colors_) {
            b.U8((c >> 16) & 0xFF);
            b.U8((c >> 8) & 0xFF);
            b.U8(c & 0xFF);
            b.U8(0);
        }
        out.Record(0x0092, b);
    }

private:
    int Exact(std::uint32_t c) const {
        for (int i = 0; i < 56; ++i)
            if (colors_[i] == c) return i;
        return -1;
    }
    std::array<std::uint32_t, 56> colors_{};
    std::array<bool, 56> used_{};
    bool changed_ = false;
};

// Continuous lines pick their code by weight. Dash and the dash-dot kinds have a heavier code for
// medium or thick. Dot, double and slanted lines ignore the weight.
unsigned LineCode(const TBorderEdge& e) {
    bool heavy = e.Weight == TBorderWeight::Medium || e.Weight == TBorderWeight::Thick;
    switch (e.LineStyle) {
        case TLineStyle::None: return 0;
        case TLineStyle::Continuous:
            return e.Weight == TBorderWeight::Hairline ? 7 : e.Weight == TBorderWeight::Medium ? 2 : e.Weight == TBorderWeight::Thick ? 5 : 1;
        case TLineStyle::Dash: return heavy ? 8 : 3;
        case TLineStyle::Dot: return 4;
        case TLineStyle::Double: return 6;
        case TLineStyle::DashDot: return heavy ? 10 : 9;
        case TLineStyle::DashDotDot: return heavy ? 12 : 11;
        case TLineStyle::SlantDashDot: return 13;
    }
    return 0;
}

void FontRecord(TBytes& out, const TFont& f, const TPalette& pal) {
    TBytes b;
    // The size is stored in twentieths of a point: 10.5 gives 210.
    b.U16(static_cast<unsigned>(std::lround(f.Size * 20)));
    b.U16((f.Italic ? 0x02u : 0u) | (f.Strike ? 0x08u : 0u));
    b.U16(pal.Index(f.Color, 0x7FFF));
    b.U16(f.Bold ? 700 : 400);
    b.U16(0);
    b.U8(f.Underline ? 1 : 0);
    b.U8(0);
    b.U8(f.Name == "Arial" ? 0 : 1);  // character set: 0 ANSI; 1 the system default
    b.U8(0);
    PutUnicodeString(b, ToUtf16(f.Name), true);
    out.Record(0x0031, b);
}

void XfRecord(TBytes& out, unsigned font, unsigned format, bool styleXf, const TStyle& s, const TPalette& pal) {
    TBytes b;
    b.U16(font);
    b.U16(format);
    b.U16(styleXf ? 0xFFF5 : 0x0001);
    static const unsigned h[] = {0, 1, 2, 3, 4, 5, 6};
    static const unsigned v[] = {0, 1, 2, 3};
    // Horizontal alignment sits in the low three bits, wrap at 0x08 and vertical alignment from
    // bit 4; both tables map each enum value to itself.
    b.U8(h[static_cast<int>(s.HAlign)] | (s.Wrap ? 0x08u : 0u) | (v[static_cast<int>(s.VAlign)] << 4));
    b.U8(0);
    b.U8(0);
    b.U8(styleXf ? 0 : 0xFC);
    // Four 4-bit line codes for left, right, top and bottom, then 7-bit colour indices: left at
    // bit 16, right at bit 23.
    std::uint32_t border = LineCode(s.Left) | (LineCode(s.Right) << 4) | (LineCode(s.Top) << 8) | (LineCode(s.Bottom) << 12) |
                           (pal.Index(s.Left.Color, 64) << 16) | (pal.Index(s.Right.Color, 64) << 23);
    b.U32(border);
    bool filled = s.FillColor != kAutoColor;
    // Top colour in bits 0 to 6 and bottom in bits 7 to 13; bit 26 is set only when the style has
    // a fill colour.
    std::uint32_t more = pal.Index(s.Top.Color, 64) | (pal.Index(s.Bottom.Color, 64) << 7) | (filled ? (1u << 26) : 0u);
    b.U32(more);
    b.U16((filled ? pal.Index(s.FillColor, 64) : 64u) | (65u << 7));
    out.Record(0x00E0, b);
}

}  // namespace

void WriteBiffStyles(TBytes& out, const TStyleTable& styles) {
    // Checked before anything is written, so a workbook with too many styles leaves out untouched.
    if (styles.Count() > kMaxBiffStyles)
        throw rtl::EInvalidOperation("The workbook has " + std::to_string(styles.Count()) + " cell styles; an .xls file holds at most " +
                                     std::to_string(kMaxBiffStyles) + ". Save it as .xlsx");
    std::vector<std::uint32_t> colors;
    for (std::size_t i = 0; i < styles.Count(); ++i) {
        const TStyle& s = styles.Get(static_cast<std::uint32_t>(i));
        for (std::uint32_t c : {s.Font.Color, s.FillColor, s.Left.Color, s.Top.Color, s.Bottom.Color, s.Right.Color})
            if (c != kAutoColor) colors.push_back(c);
    }
    TPalette pal;
    // Placing runs before any record is written, because font and XF records store palette indices
    // that must match the final palette.
    pal.Place(colors);

    std::vector<TFont> fonts;
    std::vector<unsigned> fontOf(styles.Count());
    for (std::size_t i = 0; i < styles.Count(); ++i) {
        const TFont& f = styles.Get(static_cast<std::uint32_t>(i)).Font;
        std::size_t k = 0;
        while (k < fonts.size() && !(fonts[k] == f)) ++k;
        if (k == fonts.size()) fonts.push_back(f);
        // Fonts are found by linear search. Distinct font k, from 1 up, gets index k + 4, so the
        // second distinct font is 5.
        fontOf[i] = k == 0 ? 0 : static_cast<unsigned>(k + 4);  // the format has no font 4: 1–3 repeat font 0
    }
    FontRecord(out, fonts[0], pal);
    for (int i = 0; i < 3; ++i) FontRecord(out, fonts[0], pal);
    for (std::size_t k = 1; k < fonts.size(); ++k) FontRecord(out, fonts[k], pal);

    std::map<std::string, unsigned> custom;
    std::vector<unsigned> formatOf(styles.Count());
    for (std::size_t i = 0; i < styles.Count(); ++i) {
        const std::string& code = styles.Get(static_cast<std::uint32_t>(i)).NumberFormat;
        int id = BuiltinFormatId(code);
        if (id < 0) {
            auto it = custom.find(code);
            if (it == custom.end()) {
                // Custom codes get ids from 164 upward in order of first use, and each distinct
                // code is written once; two styles sharing a code share its id.
                it = custom.emplace(code, 164 + static_cast<unsigned>(custom.size())).first;
                TBytes b;
                b.U16(it->second);
                PutUnicodeString(b, ToUtf16(code), false);
                out.Record(0x041E, b);
            }
            id = static_cast<int>(it->second);
        }
        formatOf[i] = static_cast<unsigned>(id);
    }

    TStyle plain;
    // Fifteen style XFs come first, so style i is the XF record at position 15 + i.
    for (int i = 0; i < 15; ++i) XfRecord(out, 0, 0, true, plain, pal);
    for (std::size_t i = 0; i < styles.Count(); ++i)
        XfRecord(out, fontOf[i], formatOf[i], false, styles.Get(static_cast<std::uint32_t>(i)), pal);

    TBytes style;
    style.U16(0x8000);  // built-in style, XF 0
    style.U8(0);        // Normal
    style.U8(0xFF);
    out.Record(0x0293, style);
    pal.Write(out);
}

}  // namespace xl
