#include "xl/XmlWriter.h"

#include "rtl/Utf8.h"

namespace xl {

void TXmlWriter::Escaped(std::string_view s, bool attribute) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        const char* rep = nullptr;
        if (c == '&') rep = "&amp;";
        else if (c == '<') rep = "&lt;";
        else if (c == '>') rep = "&gt;";
        else if (c == '"' && attribute) rep = "&quot;";
        else if (c == '\n' && attribute) rep = "&#10;";
        else if (c == '\r') rep = "&#13;";
        else if (c == '\t' && attribute) rep = "&#9;";
        else if (c < 0x20 && c != '\t' && c != '\n') rep = "";
        else if (c >= 0x80) {
            // Texts from a database or a file need not be clean UTF-8; a parser refuses the
            // whole part for one broken sequence, so it becomes U+FFFD. U+FFFE and U+FFFF
            // are no XML characters at all.
            std::size_t next = i;
            const char32_t cp = rtl::Utf8Next(s, next);
            if (next == i + 1)
                rep = "\xEF\xBF\xBD";
            else if (cp == 0xFFFE || cp == 0xFFFF)
                rep = "";
            if (rep) {
                buf_.append(s.data() + plain, i - plain);
                buf_ += rep;
                plain = next;
            }
            i = next - 1;
            continue;
        }
        if (!rep) continue;
        buf_.append(s.data() + plain, i - plain);
        buf_ += rep;
        plain = i + 1;
    }
    buf_.append(s.data() + plain, s.size() - plain);
}

}  // namespace xl
