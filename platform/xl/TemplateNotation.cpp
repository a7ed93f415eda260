/*
 * Parses template cell text into literal parts and placeholder parts. ParseTemplateText scans for
 * brackets, gathers the literal text between them and hands the inside of each bracket pair to
 * Placeholder. Placeholder trims that text and splits it into words. It then decides by the first
 * character and the word count whether it is a dictionary entry, a band marker, a total or a data
 * field. A malformed placeholder raises rtl::EConvertError.
 */
#include "xl/TemplateNotation.h"

#include "rtl/Exceptions.h"
#include "rtl/Strings.h"

#include <cstdlib>

namespace xl {

namespace {

// Splits on spaces only; runs of spaces produce no empty words.
std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        std::size_t b = i;
        while (i < s.size() && s[i] != ' ') ++i;
        if (i > b) out.emplace_back(s.substr(b, i - b));
    }
    return out;
}

TTemplatePart Placeholder(std::string_view inner) {
    std::string body = rtl::Trim(inner);
    if (body.empty()) throw rtl::EConvertError("an empty placeholder \"[]\"");
    TTemplatePart p;
    // A leading '#' takes the rest, trimmed, as the entry name: "[# Title ]" names Title.
    if (body[0] == '#') {
        p.Kind = TTemplatePart::TKind::DictField;
        p.Text = rtl::Trim(body.substr(1));
        if (p.Text.empty()) throw rtl::EConvertError("a dictionary placeholder without a name");
        return p;
    }
    std::vector<std::string> w = Words(body);
    std::string head = rtl::LowerCase(w[0]);
    // The marker kind is matched without regard to case, but a group's field name keeps its case.
    if (w.size() >= 2 && head == "band") {
        p.Kind = TTemplatePart::TKind::BandMarker;
        p.Text = rtl::LowerCase(w[1]);
        std::size_t next = 2;
        if (p.Text == "group") {
            if (w.size() < 3) throw rtl::EConvertError("\"[band group]\" needs the field it groups on");
            p.Argument = w[2];
            next = 3;
        } else if (p.Text != "first" && p.Text != "data" && p.Text != "footer" && p.Text != "summary") {
            throw rtl::EConvertError("unknown band kind \"" + w[1] + "\" (first, group, data, footer, summary)");
        }
        // An optional last word gives the height: "[band data 2]" sets Rows to 2. "[band data
        // 2x]", "[band data 0]" or a further word raises.
        if (next < w.size()) {
            char* end = nullptr;
            long rows = std::strtol(w[next].c_str(), &end, 10);
            if (*end || rows < 1 || rows > 1000 || next + 1 < w.size())
                throw rtl::EConvertError("\"" + body + "\": a band's height is a row count from 1 to 1000");
            p.Rows = static_cast<int>(rows);
        }
        return p;
    }
    // Two words make a total: "[SUM Amount]" gives Sum over Amount. The function name is compared
    // in lower case and the field is kept as written.
    if (w.size() == 2) {
        static const std::pair<const char*, TTotalKind> totals[] = {{"sum", TTotalKind::Sum}, {"count", TTotalKind::Count},
            {"avg", TTotalKind::Average}, {"min", TTotalKind::Min}, {"max", TTotalKind::Max}};
        for (const auto& [name, kind] : totals)
            if (head == name) {
                p.Kind = TTemplatePart::TKind::Total;
                p.Total = kind;
                p.Text = w[1];
                return p;
            }
        throw rtl::EConvertError("unknown total \"" + w[0] + "\" (sum, count, avg, min, max)");
    }
    if (w.size() > 2) throw rtl::EConvertError("\"[" + body + "]\" is not a placeholder");
    // One word is a data field, so a field name cannot hold spaces.
    p.Kind = TTemplatePart::TKind::DataField;
    p.Text = body;
    return p;
}

}  // namespace

bool TTemplateText::HasPlaceholders() const {
    for (const auto& p : Parts)
        if (p.Kind != TTemplatePart::TKind::Literal) return true;
    return false;
}

TTemplateText ParseTemplateText(std::string_view text) {
    TTemplateText out;
    std::string literal;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // A doubled "[" gives one literal bracket; a lone "]" outside a placeholder stays literal
        // text.
        if (c == '[' && i + 1 < text.size() && text[i + 1] == '[') {
            literal += '[';
            i += 2;
            continue;
        }
        if (c != '[') {
            literal += c;
            ++i;
            continue;
        }
        // The first "]" closes the placeholder, so a placeholder cannot contain "]".
        std::size_t close = text.find(']', i + 1);
        if (close == std::string_view::npos) throw rtl::EConvertError("a \"[\" without its \"]\" (write \"[[\" for a bracket)");
        // Pending literal text is emitted before the placeholder so the parts keep the text's
        // order: "Card [N] of" gives Literal, DataField, Literal.
        if (!literal.empty()) {
            out.Parts.push_back({TTemplatePart::TKind::Literal, literal, TTotalKind::Sum, {}, 1});
            literal.clear();
        }
        out.Parts.push_back(Placeholder(text.substr(i + 1, close - i - 1)));
        i = close + 1;
    }
    if (!literal.empty()) out.Parts.push_back({TTemplatePart::TKind::Literal, literal, TTotalKind::Sum, {}, 1});
    return out;
}

int SubtotalNumber(TTotalKind kind) {
    switch (kind) {
        case TTotalKind::Sum: return 9;
        case TTotalKind::Count: return 2;
        case TTotalKind::Average: return 1;
        case TTotalKind::Min: return 5;
        case TTotalKind::Max: return 4;
    }
    // Reached only by a value outside the enumeration, which is treated as a sum.
    return 9;
}

}  // namespace xl
