/*
 * Loads an .xlsx package into a new TWorkbook. LoadXlsx calls ReadPackage, which opens the zip and
 * finds the main workbook part through the package relationships. It then reads that part's
 * relationships to locate the sheets, styles and shared strings. Small parts are parsed whole into
 * TNode trees by TTreeBuilder, and ReadStyles turns the styles part into a table of workbook style
 * ids. Each sheet part is streamed through its own TSheetHandler and then recalculated, and print
 * titles from defined names are applied once every sheet exists. Except for EInOutError, every rtl
 * error leaves LoadXlsx with a message that begins "<path>" is not a workbook.
 */
#include "xl/XlsxReader.h"

#include "xl/EXLRangeFunctions.h"
#include "xl/FormulaTokens.h"
#include "xl/NumberFormats.h"
#include "xl/XmlReader.h"
#include "xl/ZipPackage.h"

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace xl {

namespace {

// Resolves a relationship target against the part that holds it. For example, base
// "xl/workbook.xml" with "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and
// "../media/a.png" gives "media/a.png". A leading "/" marks a package-absolute target, which is
// returned without its slash.
std::string JoinPath(const std::string& base, const std::string& target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    // When base has no slash, rfind gives npos and npos + 1 wraps to 0, so dir is empty; the call
    // with base "" relies on this.
    std::string dir = base.substr(0, base.rfind('/') + 1);
    std::string path = dir + target;
    // Fold "a/../b" so that the part is found by its plain name.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (seg == "..") {
            // A ".." with nothing left to drop is ignored rather than rejected.
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") parts.push_back(seg);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out;
    // Rejoins with single slashes, so empty and "." segments vanish: "xl//./a.xml" becomes
    // "xl/a.xml".
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

// A missing attribute (null) reads as 0, and text that does not parse also gives 0.
double ToDouble(const char* s) { return s ? std::strtod(s, nullptr) : 0.0; }
int ToInt(const char* s) { return s ? std::atoi(s) : 0; }
// Only "1" and "true" count as true; null, "0", "false" and anything else are false.
bool ToBool(const char* s) { return s && (std::string_view(s) == "1" || std::string_view(s) == "true"); }

// The colours of the legacy palette, for "indexed" colour references.
std::uint32_t IndexedColor(int i) {
    static const std::uint32_t palette[] = {
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF, 0xFF0000,
        0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
        0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080,
        0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
        0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699,
        0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    // An index outside the table, negative ones included, falls back on kAutoColor.
    if (i >= 0 && i < static_cast<int>(sizeof palette / sizeof palette[0])) return palette[i];
    return kAutoColor;
}

// Reads a colour from a null-terminated name/value attribute list. "rgb" wins over "indexed".
std::uint32_t ReadColor(const char** attrs) {
    if (const char* rgb = XmlAttr(attrs, "rgb")) {
        std::string s(rgb);
        // Eight hex digits are ARGB, so the alpha pair is dropped: "FF336699" becomes "336699",
        // which is 0x336699. The mask keeps six-digit input to 24 bits.
        if (s.size() == 8) s = s.substr(2);
        return static_cast<std::uint32_t>(std::strtoul(s.c_str(), nullptr, 16)) & 0xFFFFFF;
    }
    if (const char* idx = XmlAttr(attrs, "indexed")) return IndexedColor(std::atoi(idx));
    return kAutoColor;  // theme colours and "auto" fall back on the program's own
}

// Maps a border style name to a line style and reports its weight through the out parameter. The
// weight is reset to Thin first, so every path leaves it set, and unknown names give
// TLineStyle::None.
TLineStyle LineStyleOf(const std::string& s, TBorderWeight& weight) {
    weight = TBorderWeight::Thin;
    if (s == "hair") { weight = TBorderWeight::Hairline; return TLineStyle::Continuous; }
    if (s == "thin") return TLineStyle::Continuous;
    if (s == "medium") { weight = TBorderWeight::Medium; return TLineStyle::Continuous; }
    if (s == "thick") { weight = TBorderWeight::Thick; return TLineStyle::Continuous; }
    if (s == "dashed") return TLineStyle::Dash;
    if (s == "mediumDashed") { weight = TBorderWeight::Medium; return TLineStyle::Dash; }
    if (s == "dotted") return TLineStyle::Dot;
    if (s == "double") { weight = TBorderWeight::Thick; return TLineStyle::Double; }
    if (s == "dashDot") return TLineStyle::DashDot;
    if (s == "mediumDashDot") { weight = TBorderWeight::Medium; return TLineStyle::DashDot; }
    if (s == "dashDotDot") return TLineStyle::DashDotDot;
    if (s == "mediumDashDotDot") { weight = TBorderWeight::Medium; return TLineStyle::DashDotDot; }
    if (s == "slantDashDot") { weight = TBorderWeight::Medium; return TLineStyle::SlantDashDot; }
    return TLineStyle::None;
}

// Collects every element with its attributes into a small tree; used for the small
// parts (relationships, workbook, styles).
struct TNode {
    std::string Name;
    std::map<std::string, std::string> Attrs;
    std::string Text;
    std::vector<TNode> Children;
    // The pointer refers into this node's map and stays valid only while the node lives unchanged.
    const char* Attr(const std::string& n) const {
        auto it = Attrs.find(n);
        return it == Attrs.end() ? nullptr : it->second.c_str();
    }
    // Only direct children are searched, in document order. The pointers go stale if Children is
    // modified.
    std::vector<const TNode*> All(const std::string& n) const {
        std::vector<const TNode*> out;
        for (const TNode& c : Children)
            if (c.Name == n) out.push_back(&c);
        return out;
    }
    // Returns the first direct child with that name, or null.
    const TNode* First(const std::string& n) const {
        for (const TNode& c : Children)
            if (c.Name == n) return &c;
        return nullptr;
    }
};

// Builds a TNode tree from parser callbacks. stack_ holds the chain of elements that are currently
// open.
class TTreeBuilder : public TXmlHandler {
public:
    TNode Root;
    void StartElement(std::string_view name, const char** attrs) override {
        TNode n;
        n.Name = std::string(name);
        // Attributes arrive as a null-terminated run of name/value pairs. The namespace prefix is
        // dropped, so "r:id" is stored as "id", and a later attribute with the same local name
        // overwrites an earlier one.
        for (int i = 0; attrs[i]; i += 2) {
            std::string_view a(attrs[i]);
            std::size_t colon = a.rfind(':');
            n.Attrs[std::string(colon == std::string_view::npos ? a : a.substr(colon + 1))] = attrs[i + 1];
        }
        // Pushing onto a parent's Children can reallocate that vector. Only its newest child is on
        // the stack, though, because earlier siblings were popped at their end tags, so the
        // stacked pointers stay valid.
        TNode* parent = stack_.empty() ? nullptr : stack_.back();
        if (!parent) {
            Root = std::move(n);
            stack_.push_back(&Root);
        } else {
            parent->Children.push_back(std::move(n));
            stack_.push_back(&parent->Children.back());
        }
    }
    void EndElement(std::string_view) override { stack_.pop_back(); }
    void Characters(std::string_view s) override {
        // Text from several callbacks is joined into the innermost open element.
        if (!stack_.empty()) stack_.back()->Text += s;
    }

private:
    std::vector<TNode*> stack_;
};

// The whole part is read into memory. Parse errors carry both the file and the part name.
TNode ParseTree(TZipReader& zip, const std::string& part, const std::string& file) {
    TTreeBuilder b;
    ParseXml(zip.Read(part), b, file, part);
    return std::move(b.Root);
}

// Flattens a shared-string item to plain text. It joins a direct <t> and the <t> of each <r> run
// in order and skips other children.
std::string RichText(const TNode& si) {
    std::string out;
    for (const TNode& c : si.Children) {
        if (c.Name == "t") out += c.Text;
        else if (c.Name == "r")
            for (const TNode& t : c.Children)
                if (t.Name == "t") out += t.Text;
    }
    return out;
}

// The worksheet part, streamed: a sheet can be large.
class TSheetHandler : public TXmlHandler {
public:
    // The shared strings, the style map and the file name are held by reference, so they must
    // outlive the handler; ReadPackage keeps them alive across each sheet's parse.
    TSheetHandler(TSheet& sheet, const std::vector<std::string>& shared, const std::vector<std::uint32_t>& xfs, const std::string& file)
        : sheet_(sheet), shared_(shared), xfs_(xfs), file_(file) {}

    void StartElement(std::string_view name, const char** a) override {
        if (name == "row") {
            // A row without "r" follows the previous one. The column is reset so that cells
            // without "r" count from 1.
            row_ = XmlAttr(a, "r") ? ToInt(XmlAttr(a, "r")) : row_ + 1;
            col_ = 0;
            if (row_ < 1 || row_ > kMaxSheetRows) Fail("row number out of range");
            if (const char* ht = XmlAttr(a, "ht"); ht && ToBool(XmlAttr(a, "customHeight"))) sheet_.SetRowHeight(row_, ToDouble(ht));
            else if (ht) sheet_.SetRowHeight(row_, ToDouble(ht));
            if (ToBool(XmlAttr(a, "hidden"))) sheet_.SetRowHidden(row_, true);
        } else if (name == "c") {
            if (const char* r = XmlAttr(a, "r")) {
                // A cell reference must agree with its row: "B7" inside row 7 is accepted, and
                // inside row 8 it fails.
                col_ = EXLReportGetRangeColumn(r);
                int row = EXLReportGetRangeRow(r);
                if (row != row_) Fail(std::string("cell ") + r + " lies outside its row");
            } else {
                ++col_;
            }
            // A cell with no "t" attribute is a number.
            type_ = XmlAttr(a, "t") ? XmlAttr(a, "t") : "n";
            style_ = 0;
            if (const char* s = XmlAttr(a, "s")) {
                // "s" indexes cellXfs and maps to a workbook style id. A negative value turns into
                // a huge size_t and fails the range check.
                std::size_t i = static_cast<std::size_t>(std::atoi(s));
                if (i >= xfs_.size()) Fail("cell style index out of range");
                style_ = xfs_[i];
            }
            // All per-cell state is cleared, because one handler serves every cell of the sheet.
            value_.clear();
            formula_.clear();
            hasValue_ = hasFormula_ = false;
            sharedIndex_ = -1;
            sharedRef_.clear();
            // The style is set at the cell's start, so a styled cell with no value still keeps its
            // formatting.
            if (style_) sheet_.SetStyle(row_, col_, style_);
        } else if (name == "v" || name == "t") {
            text_.clear();
            collect_ = true;
        } else if (name == "f") {
            text_.clear();
            collect_ = true;
            hasFormula_ = true;
            // A shared formula's master carries the text and "ref". Its followers carry only "si"
            // with empty text.
            if (const char* t = XmlAttr(a, "t"); t && std::string_view(t) == "shared") {
                sharedIndex_ = XmlAttr(a, "si") ? std::atoi(XmlAttr(a, "si")) : -1;
                if (const char* ref = XmlAttr(a, "ref")) sharedRef_ = ref;
            }
        } else if (name == "col") {
            int min = ToInt(XmlAttr(a, "min")), max = ToInt(XmlAttr(a, "max"));
            if (min < 1 || max < min || max > kMaxSheetColumns) Fail("a column entry out of range");
            // Entries up to kMaxSheetColumns are accepted, but widths and hidden flags are applied
            // only to the first 1024 columns.
            for (int c = min; c <= max && c <= 1024; ++c) {  // a trailing entry often spans to XFD
                if (const char* w = XmlAttr(a, "width")) sheet_.SetColumnWidth(c, std::min(255.0, ToDouble(w)));
                if (ToBool(XmlAttr(a, "hidden"))) sheet_.SetColumnHidden(c, true);
            }
        } else if (name == "mergeCell") {
            if (const char* ref = XmlAttr(a, "ref")) sheet_.Merge(TRange::Parse(ref));
        } else if (name == "pageMargins") {
            TPageSetup& p = sheet_.PageSetup();
            p.LeftMargin = ToDouble(XmlAttr(a, "left"));
            p.RightMargin = ToDouble(XmlAttr(a, "right"));
            p.TopMargin = ToDouble(XmlAttr(a, "top"));
            p.BottomMargin = ToDouble(XmlAttr(a, "bottom"));
            p.HeaderMargin = ToDouble(XmlAttr(a, "header"));
            p.FooterMargin = ToDouble(XmlAttr(a, "footer"));
        } else if (name == "pageSetup") {
            TPageSetup& p = sheet_.PageSetup();
            if (const char* o = XmlAttr(a, "orientation")) p.Landscape = std::string_view(o) == "landscape";
            if (const char* s = XmlAttr(a, "paperSize")) p.PaperSize = std::atoi(s);
            if (const char* s = XmlAttr(a, "scale")) p.Scale = std::atoi(s);
            // Relies on pageSetUpPr having been seen first; in the standard element order it sits
            // in sheetPr, near the start of the part. A missing fit count defaults to 1.
            if (fitToPage_) {
                p.FitToWidth = XmlAttr(a, "fitToWidth") ? ToInt(XmlAttr(a, "fitToWidth")) : 1;
                p.FitToHeight = XmlAttr(a, "fitToHeight") ? ToInt(XmlAttr(a, "fitToHeight")) : 1;
            }
        } else if (name == "pageSetUpPr") {
            fitToPage_ = ToBool(XmlAttr(a, "fitToPage"));
        } else if (name == "pane") {
            const char* state = XmlAttr(a, "state");
            if (state && (std::string_view(state) == "frozen" || std::string_view(state) == "frozenSplit")) {
                // The split counts are clamped so a bad value cannot exceed the sheet's limits.
                sheet_.View().FrozenRows = std::clamp(ToInt(XmlAttr(a, "ySplit")), 0, kMaxSheetRows);
                sheet_.View().FrozenCols = std::clamp(ToInt(XmlAttr(a, "xSplit")), 0, kMaxSheetColumns);
            }
        } else if (name == "selection") {
            if (const char* cell = XmlAttr(a, "activeCell"))
                sheet_.Select(EXLReportGetRangeRow(cell), EXLReportGetRangeColumn(cell));
        }
    }

    void Characters(std::string_view s) override {
        if (collect_) text_ += s;
    }

    void EndElement(std::string_view name) override {
        if (name == "v") {
            value_ = text_;
            hasValue_ = true;
            collect_ = false;
        } else if (name == "t") {
            // Appends rather than replaces, so the runs of a rich inline string join up until
            // </is>.
            inline_ += text_;
            collect_ = false;
        } else if (name == "f") {
            formula_ = text_;
            collect_ = false;
        } else if (name == "is") {
            // The joined inline text becomes the value, and inline_ is emptied for the next cell.
            value_ = inline_;
            inline_.clear();
            hasValue_ = true;
        } else if (name == "c") {
            // The cell is stored only at </c>, once its value, formula and inline text have all
            // been seen.
            StoreCell();
        }
    }

private:
    // The message starts with the same text as NotAWorkbook(file), so NamesTheFile recognises it
    // and ReadPackage passes it on unchanged.
    [[noreturn]] void Fail(const std::string& why) const {
        throw rtl::EConvertError("\"" + file_ + "\" is not a workbook: sheet \"" + sheet_.Name() + "\": " + why);
    }

    void StoreCell() {
        // A formula takes precedence over the cached <v>, which is then not stored.
        if (hasFormula_) {
            if (sharedIndex_ >= 0) {
                // A master records its text and position under its si. A follower reuses that text
                // moved by its offset from the master: with the master at C1, a follower at C3
                // passes (2, 0) to OffsetFormula. A follower met before its master fails.
                if (!formula_.empty()) shared_formulas_[sharedIndex_] = {formula_, row_, col_};
                else {
                    auto it = shared_formulas_.find(sharedIndex_);
                    if (it == shared_formulas_.end()) Fail("a shared formula without its master at " + CellName(row_, col_));
                    formula_ = OffsetFormula(it->second.Text, row_ - it->second.Row, col_ - it->second.Col);
                }
            }
            // An empty formula that has no master to borrow from falls through, and the cell keeps
            // its cached value.
            if (!formula_.empty()) {
                sheet_.SetFormula(row_, col_, formula_);
                return;
            }
        }
        if (!hasValue_) return;
        const std::string_view t = type_;
        if (t == "s") {
            char* end = nullptr;
            unsigned long i = std::strtoul(value_.c_str(), &end, 10);
            // The index must be a whole decimal number below the count of shared strings; an empty
            // value, trailing text or too large a number fails.
            if (value_.empty() || *end || i >= shared_.size()) Fail("shared string index " + value_ + " out of range at " + CellName(row_, col_));
            sheet_.SetText(row_, col_, shared_[i]);
        } else if (t == "inlineStr" || t == "str") {
            sheet_.SetText(row_, col_, value_);
        } else if (t == "b") {
            sheet_.SetBoolean(row_, col_, value_ == "1" || value_ == "true");
        } else if (t == "e") {
            // Error values are kept as their text.
            sheet_.SetText(row_, col_, value_);
        } else if (t == "d") {
            int y = 0, mo = 0, d = 0, h = 0, mi = 0;
            double sec = 0;
            // sscanf returns how many fields it filled. The date part is required and the time is
            // optional.
            if (std::sscanf(value_.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &sec) < 3)
                Fail("\"" + value_ + "\" at " + CellName(row_, col_) + " is not a date");
            rtl::TDateTime day;
            if (!rtl::TryEncodeDate(y, mo, d, day)) Fail("\"" + value_ + "\" at " + CellName(row_, col_) + " is not a date");
            // The time becomes a fraction of a day: 12:00:00 adds 43200 / 86400 = 0.5 to the day's
            // value.
            sheet_.SetDate(row_, col_, day.Value() + (h * 3600 + mi * 60 + sec) / 86400.0);
            if (style_) sheet_.SetStyle(row_, col_, style_);
        } else {
            char* end = nullptr;
            double v = std::strtod(value_.c_str(), &end);
            if (value_.empty() || *end) Fail("\"" + value_ + "\" at " + CellName(row_, col_) + " is not a number");
            // A plain number whose style has a date format is stored as a date serial.
            if (sheet_.Book().Styles().IsDate(style_)) sheet_.SetDate(row_, col_, v);
            else sheet_.SetNumber(row_, col_, v);
            if (style_) sheet_.SetStyle(row_, col_, style_);
        }
    }

    // A master shared formula: its text and the cell it sits in.
    struct TShared {
        std::string Text;
        int Row, Col;
    };
    TSheet& sheet_;
    const std::vector<std::string>& shared_;
    const std::vector<std::uint32_t>& xfs_;
    const std::string& file_;
    // Keyed by "si". It lives for one sheet only, since each sheet gets a new handler.
    std::map<int, TShared> shared_formulas_;
    // Rows and columns are 1-based; 0 means none has been seen yet.
    int row_ = 0, col_ = 0;
    std::uint32_t style_ = 0;
    std::string type_, value_, formula_, text_, inline_, sharedRef_;
    int sharedIndex_ = -1;
    bool hasValue_ = false, hasFormula_ = false, collect_ = false, fitToPage_ = false;
};

// Builds index-ordered lists of custom number formats, fonts, fills and borders. It combines each
// cellXfs entry into a TStyle, registers it with the book and returns the book's style id for each
// xf index. An id that is missing or out of range leaves that part of the style at its default.
std::vector<std::uint32_t> ReadStyles(const TNode& root, TWorkbook& book) {
    std::map<int, std::string> formats;
    if (const TNode* nf = root.First("numFmts"))
        for (const TNode* f : nf->All("numFmt"))
            if (f->Attr("numFmtId") && f->Attr("formatCode")) formats[std::atoi(f->Attr("numFmtId"))] = f->Attr("formatCode");
    std::vector<TFont> fonts;
    if (const TNode* fs = root.First("fonts"))
        for (const TNode* f : fs->All("font")) {
            TFont font;
            for (const TNode& c : f->Children) {
                const char* val = c.Attr("val");
                // An element without "val" means on, so <b/> is bold. The same rule holds for
                // italic, strike and underline.
                if (c.Name == "b") font.Bold = !val || ToBool(val);
                else if (c.Name == "i") font.Italic = !val || ToBool(val);
                else if (c.Name == "strike") font.Strike = !val || ToBool(val);
                else if (c.Name == "u") font.Underline = !val || std::string_view(val) != "none";
                else if (c.Name == "sz" && val) font.Size = ToDouble(val);
                else if (c.Name == "name" && val) font.Name = val;
                else if (c.Name == "color") {
                    // The node's attributes are rebuilt as a null-terminated name/value array so
                    // that ReadColor can read them. The pointers refer into c.Attrs and are used
                    // only during the call.
                    std::vector<const char*> attrs;
                    for (const auto& [k, v] : c.Attrs) {
                        attrs.push_back(k.c_str());
                        attrs.push_back(v.c_str());
                    }
                    attrs.push_back(nullptr);
                    font.Color = ReadColor(attrs.data());
                }
            }
            fonts.push_back(font);
        }
    auto colorOf = [](const TNode* n) {
        if (!n) return kAutoColor;
        std::vector<const char*> attrs;
        for (const auto& [k, v] : n->Attrs) {
            attrs.push_back(k.c_str());
            attrs.push_back(v.c_str());
        }
        attrs.push_back(nullptr);
        return ReadColor(attrs.data());
    };
    std::vector<std::uint32_t> fills;
    if (const TNode* fs = root.First("fills"))
        for (const TNode* f : fs->All("fill")) {
            std::uint32_t color = kAutoColor;
            // Only solid pattern fills get a colour, taken from fgColor; every other fill stays at
            // kAutoColor.
            if (const TNode* p = f->First("patternFill"); p && p->Attr("patternType") && std::string_view(p->Attr("patternType")) == "solid")
                color = colorOf(p->First("fgColor"));
            fills.push_back(color);
        }
    std::vector<std::array<TBorderEdge, 4>> borders;
    if (const TNode* bs = root.First("borders"))
        for (const TNode* b : bs->All("border")) {
            std::array<TBorderEdge, 4> edges{};
            // The order left, top, bottom, right must match the assignments to s.Left, s.Top,
            // s.Bottom and s.Right below.
            const char* names[] = {"left", "top", "bottom", "right"};
            for (int i = 0; i < 4; ++i)
                if (const TNode* e = b->First(names[i]); e && e->Attr("style")) {
                    edges[i].LineStyle = LineStyleOf(e->Attr("style"), edges[i].Weight);
                    edges[i].Color = colorOf(e->First("color"));
                }
            borders.push_back(edges);
        }
    std::vector<std::uint32_t> xfs;
    if (const TNode* cx = root.First("cellXfs"))
        for (const TNode* x : cx->All("xf")) {
            TStyle s;
            auto index = [&](const char* attr, std::size_t count) -> std::size_t {
                std::size_t i = x->Attr(attr) ? static_cast<std::size_t>(std::atoi(x->Attr(attr))) : 0;
                // A missing attribute means index 0. SIZE_MAX marks an index that is past its
                // list, and such an index is skipped.
                return i < count ? i : SIZE_MAX;
            };
            if (std::size_t i = index("fontId", fonts.size()); i != SIZE_MAX) s.Font = fonts[i];
            if (std::size_t i = index("fillId", fills.size()); i != SIZE_MAX) s.FillColor = fills[i];
            if (std::size_t i = index("borderId", borders.size()); i != SIZE_MAX) {
                s.Left = borders[i][0];
                s.Top = borders[i][1];
                s.Bottom = borders[i][2];
                s.Right = borders[i][3];
            }
            int fmt = x->Attr("numFmtId") ? std::atoi(x->Attr("numFmtId")) : 0;
            // A custom format with the same id wins over the built-in code.
            if (auto it = formats.find(fmt); it != formats.end()) s.NumberFormat = it->second;
            else if (const char* code = BuiltinFormatCode(fmt)) s.NumberFormat = code;
            if (const TNode* al = x->First("alignment")) {
                static const std::map<std::string, THAlign> h{{"left", THAlign::Left}, {"center", THAlign::Center},
                    {"right", THAlign::Right}, {"fill", THAlign::Fill}, {"justify", THAlign::Justify},
                    {"centerContinuous", THAlign::CenterAcross}};
                static const std::map<std::string, TVAlign> v{{"top", TVAlign::Top}, {"center", TVAlign::Center},
                    {"bottom", TVAlign::Bottom}, {"justify", TVAlign::Justify}};
                if (al->Attr("horizontal")) if (auto it = h.find(al->Attr("horizontal")); it != h.end()) s.HAlign = it->second;
                if (al->Attr("vertical")) if (auto it = v.find(al->Attr("vertical")); it != v.end()) s.VAlign = it->second;
                // A missing wrapText attribute turns wrapping off.
                s.Wrap = ToBool(al->Attr("wrapText"));
            }
            xfs.push_back(book.Styles().Add(s));
        }
    // Keeps index 0 valid for cells with s="0" when the part has no cellXfs.
    if (xfs.empty()) xfs.push_back(0);
    return xfs;
}

// "_xlnm.Print_Titles" of a sheet: its rows ("'Sheet'!$8:$10", possibly after columns
// "$A:$B,"). Other names and forms are left alone.
void ReadPrintTitles(const TNode& name, TWorkbook& book) {
    const char* n = name.Attr("name");
    const char* local = name.Attr("localSheetId");
    if (!n || !local || std::string_view(n) != "_xlnm.Print_Titles") return;
    // localSheetId is the 0-based position in the sheets list. Sheets are added in that order, so
    // it indexes the book directly.
    const int index = std::atoi(local);
    if (index < 0 || index >= book.SheetCount()) return;
    const std::string_view part = name.Text;
    std::size_t pos = 0;
    // Each comma-separated item is checked. A column item such as "$A:$B" yields row 0 and is
    // skipped, while "'Sheet'!$8:$10" gives first 8 and last 10.
    while (pos < part.size()) {
        std::size_t comma = part.find(',', pos);
        std::string_view item = part.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        pos = comma == std::string_view::npos ? part.size() : comma + 1;
        const std::size_t bang = item.rfind('!');
        std::string_view ref = bang == std::string_view::npos ? item : item.substr(bang + 1);
        const std::size_t colon = ref.find(':');
        if (colon == std::string_view::npos) continue;
        auto row = [](std::string_view t) {
            if (!t.empty() && t[0] == '$') t.remove_prefix(1);
            if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos) return 0;
            return std::atoi(std::string(t).c_str());
        };
        const int first = row(ref.substr(0, colon)), last = row(ref.substr(colon + 1));
        // If several row items are valid, the last one wins.
        if (first >= 1 && last >= first && last <= kMaxSheetRows) {
            book.Sheets(index)->PageSetup().PrintTitleFirst = first;
            book.Sheets(index)->PageSetup().PrintTitleLast = last;
        }
    }
}

}  // namespace

namespace {

std::string NotAWorkbook(const std::string& path) { return "\"" + path + "\" is not a workbook"; }

bool NamesTheFile(const rtl::Exception& e, const std::string& path) {
    // A starts-with test: rfind anchored at position 0 can only match a prefix.
    return e.Message().rfind(NotAWorkbook(path), 0) == 0;
}

// Throws on the first problem found; the partly built book is then dropped with the unique_ptr.
std::unique_ptr<TWorkbook> ReadPackage(const std::string& path, std::uint64_t maxPart, std::uint64_t maxPackage) {
    TZipReader zip(path, maxPart, maxPackage);
    auto fail = [&](const std::string& why) { throw rtl::EConvertError(NotAWorkbook(path) + ": " + why); };
    // Any package without [Content_Types].xml is rejected before anything else is read.
    if (!zip.Has("[Content_Types].xml")) fail("it has no content types");
    // This default is used when there is no package relationships part or it names no
    // officeDocument.
    std::string main = "xl/workbook.xml";
    if (zip.Has("_rels/.rels")) {
        TNode rels = ParseTree(zip, "_rels/.rels", path);
        for (const TNode* r : rels.All("Relationship"))
            if (r->Attr("Type") && std::string_view(r->Attr("Type")).ends_with("/officeDocument") && r->Attr("Target"))
                main = JoinPath("", r->Attr("Target"));
    }
    if (!zip.Has(main)) fail("it has no workbook part");
    TNode wb = ParseTree(zip, main, path);
    // Derives the main part's relationships part: "xl/workbook.xml" gives
    // "xl/_rels/workbook.xml.rels".
    std::string relsPart = main.substr(0, main.rfind('/') + 1) + "_rels/" + main.substr(main.rfind('/') + 1) + ".rels";
    std::map<std::string, std::string> targets;
    std::string stylesPart, stringsPart;
    if (zip.Has(relsPart)) {
        TNode rels = ParseTree(zip, relsPart, path);
        for (const TNode* r : rels.All("Relationship")) {
            if (!r->Attr("Id") || !r->Attr("Target")) continue;
            std::string target = JoinPath(main, r->Attr("Target"));
            // Targets are keyed by relationship Id, so sheets can find their parts. Styles and
            // shared strings are picked out by the end of their relationship type.
            targets[r->Attr("Id")] = target;
            std::string_view type = r->Attr("Type") ? r->Attr("Type") : "";
            if (type.ends_with("/styles")) stylesPart = target;
            if (type.ends_with("/sharedStrings")) stringsPart = target;
        }
    }
    auto book = std::make_unique<TWorkbook>();
    // The default {0} makes s="0" valid and unstyled when there is no styles part.
    std::vector<std::uint32_t> xfs{0};
    if (!stylesPart.empty() && zip.Has(stylesPart)) xfs = ReadStyles(ParseTree(zip, stylesPart, path), *book);
    std::vector<std::string> shared;
    if (!stringsPart.empty() && zip.Has(stringsPart)) {
        TNode sst = ParseTree(zip, stringsPart, path);
        // The order of the <si> items must be kept, because "s" cells index this list by position.
        for (const TNode* si : sst.All("si")) shared.push_back(RichText(*si));
    }
    const TNode* sheets = wb.First("sheets");
    if (!sheets || sheets->All("sheet").empty()) fail("it has no sheets");
    for (const TNode* s : sheets->All("sheet")) {
        const char* name = s->Attr("name");
        // The sheet's "r:id" is read as "id", because TTreeBuilder drops the namespace prefix.
        const char* id = s->Attr("id");
        if (!name || !id || !targets.count(id)) fail("a sheet without its part");
        std::string part = targets[id];
        TSheet* sheet = book->AddSheet(name);
        if (!zip.Has(part)) fail("the part of sheet \"" + std::string(name) + "\" is missing");
        // A new handler for each sheet means that shared formulas never carry over from one sheet
        // to the next.
        TSheetHandler handler(*sheet, shared, xfs, path);
        try {
            ParseXml(zip.Read(part), handler, path, part);
        } catch (const rtl::Exception& e) {
            // Errors that already name the file pass on as they are. Others, such as XML errors,
            // gain the file and the sheet name.
            if (NamesTheFile(e, path)) throw;
            fail("sheet \"" + std::string(name) + "\": " + e.Message());
        }
        // Recalculates once all of the sheet's cells and formulas are in place.
        sheet->Recalculate();
    }
    // Defined names are read last, because ReadPrintTitles needs every sheet to exist.
    if (const TNode* names = wb.First("definedNames"))
        for (const TNode* n : names->All("definedName")) ReadPrintTitles(*n, *book);
    return book;
}

}  // namespace

// Whatever a part holds, the error names the file: the operator knows which template.
std::unique_ptr<TWorkbook> LoadXlsx(const std::string& path, std::uint64_t maxPart, std::uint64_t maxPackage) {
    // EInOutError is rethrown unchanged so that read failures keep their type. Other rtl errors
    // get the NotAWorkbook prefix unless they already start with it. Exceptions outside rtl pass
    // through untouched.
    try {
        return ReadPackage(path, maxPart, maxPackage);
    } catch (const rtl::EInOutError&) {
        throw;
    } catch (const rtl::Exception& e) {
        if (NamesTheFile(e, path)) throw;
        throw rtl::EConvertError(NotAWorkbook(path) + ": " + e.Message());
    }
}

}  // namespace xl
