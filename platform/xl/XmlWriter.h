// A tiny XML writer for the part writers: elements, attributes and escaped text appended
// to a buffer that is handed to a sink whenever it fills, so a sheet of millions of cells
// streams through a small buffer.
#pragma once

#include <charconv>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace xl {

class TXmlWriter {
public:
    using TSink = std::function<void(const char*, std::size_t)>;
    explicit TXmlWriter(TSink sink) : sink_(std::move(sink)) { buf_.reserve(kChunk + 4096); }

    void Declaration() { Raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"); }
    // "<name" — attributes follow, then EndStart or EndEmpty.
    void Start(std::string_view name) {
        buf_ += '<';
        buf_ += name;
    }
    void Attr(std::string_view name, std::string_view value) {
        buf_ += ' ';
        buf_ += name;
        buf_ += "=\"";
        Escaped(value, true);
        buf_ += '"';
    }
    void Attr(std::string_view name, long long value) {
        buf_ += ' ';
        buf_ += name;
        buf_ += "=\"";
        Int(value);
        buf_ += '"';
    }
    void AttrNum(std::string_view name, double value) {
        buf_ += ' ';
        buf_ += name;
        buf_ += "=\"";
        Number(value);
        buf_ += '"';
    }
    void EndStart() { buf_ += '>'; }
    void EndEmpty() {
        buf_ += "/>";
        Flush(false);
    }
    void End(std::string_view name) {
        buf_ += "</";
        buf_ += name;
        buf_ += '>';
        Flush(false);
    }
    // <name>text</name>
    void Element(std::string_view name, std::string_view text) {
        Start(name);
        EndStart();
        Escaped(text, false);
        End(name);
    }
    void Text(std::string_view text) { Escaped(text, false); }
    void Raw(std::string_view text) {
        buf_ += text;
        Flush(false);
    }
    void Int(long long v) {
        char tmp[24];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        buf_.append(tmp, r.ptr);
    }
    // The shortest text that reads back as the same double.
    void Number(double v) {
        char tmp[32];
        auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
        buf_.append(tmp, r.ptr);
    }
    void Flush(bool all) {
        if (all || buf_.size() >= kChunk) {
            if (!buf_.empty()) sink_(buf_.data(), buf_.size());
            buf_.clear();
        }
    }

private:
    static constexpr std::size_t kChunk = 1 << 16;
    // Markup characters are escaped; control characters that XML 1.0 cannot carry are
    // dropped (tab, line feed and carriage return stay), and so are U+FFFE and U+FFFF;
    // a malformed UTF-8 sequence becomes U+FFFD.
    void Escaped(std::string_view s, bool attribute);

    TSink sink_;
    std::string buf_;
};

}  // namespace xl
