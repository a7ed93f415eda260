/*
 * Builds the MIME text of one letter: headers, a base64 body and base64 attachments under a random
 * multipart boundary. Header texts go through OneLine and, when not ASCII, become encoded words.
 * The declared charset is Windows-1251 or UTF-8, and a text that Windows-1251 cannot hold falls
 * back to UTF-8. SplitAddresses and EncodeHeaderText are also used by the mail sender.
 */
#include "formlib/MimeMessage.h"

#include "rtl/Cp1251.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"

#include <cctype>
#include <fstream>
#include <random>
#include <sstream>

namespace formlib {
namespace {

constexpr const char* kCrLf = "\r\n";

// Each 3-byte group becomes 4 characters, padded with "=" when 1 or 2 bytes remain; lineLength 0
// means a single line.
std::string Base64(std::string_view bytes, std::size_t lineLength) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Roughly the encoded size plus room for line breaks, so the string seldom reallocates.
    out.reserve(bytes.size() * 4 / 3 + bytes.size() / 40 + 8);
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0u;
        const auto b2 = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0u;
        const unsigned v = (b0 << 16) | (b1 << 8) | b2;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
        column += 4;
        // With 76, a break follows every 19 groups; none follows the last group, and callers add
        // the final CRLF themselves.
        if (lineLength && column >= lineLength && i + 3 < bytes.size()) {
            out += kCrLf;
            column = 0;
        }
    }
    return out;
}

bool IsAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\n') return false;
    return true;
}

// The charset label the letter declares, and the text in it.
struct TCharset {
    std::string label;
    bool cp1251;
};

TCharset CharsetOf(std::string_view requested) {
    const std::string lower = rtl::LowerCase(rtl::Trim(requested));
    // Only these spellings select Windows-1251, compared case-insensitively after trimming.
    if (lower == "windows-1251" || lower == "cp1251" || lower == "win-1251") return {"windows-1251", true};
    return {"utf-8", false};  // UTF-8 carries every text, whatever else was asked for
}

std::string InCharset(std::string_view utf8, const TCharset& cs) {
    return cs.cp1251 ? rtl::Utf8ToCp1251(utf8) : std::string(utf8);
}

// The letter's character set where it holds every character of the text, else UTF-8: a
// character the code page lacks would reach the reader as "?".
TCharset CharsetFor(std::string_view utf8, const TCharset& cs) {
    // A round trip through the code page that changes the text shows a lost character.
    if (cs.cp1251 && rtl::Cp1251ToUtf8(rtl::Utf8ToCp1251(utf8)) != utf8) return {"utf-8", false};
    return cs;
}

// Header texts may not hold line breaks: they would start new headers.
std::string OneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string PercentEncoded(std::string_view utf8) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        // Letters, digits and ".-_~" pass; every other byte becomes %XX, so a space becomes "%20".
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string ContentTypeOf(std::string_view fileName) {
    // Matching ignores case, so "REPORT.XLS" gets the Excel type; unknown extensions get
    // octet-stream.
    const std::string ext = rtl::LowerCase(rtl::ExtractFileExt(fileName));
    if (ext == ".xls") return "application/vnd.ms-excel";
    if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (ext == ".xlsm") return "application/vnd.ms-excel.sheet.macroEnabled.12";
    if (ext == ".zip") return "application/zip";
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".txt") return "text/plain";
    return "application/octet-stream";
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw rtl::EInOutError("Cannot read the file to attach \"" + path + "\"");
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw rtl::EInOutError("Cannot read the file to attach \"" + path + "\"");
    return buf.str();
}

std::string RfcDate(std::time_t date) {
    std::tm tm{};
    // The time is taken in UTC, which is why the zone is written as +0000.
    gmtime_r(&date, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return text;
}

// A display name as a phrase of the address header. Plain words go as they are; ASCII text
// with a character that means something in an address ("Billing <b@x>, y") goes as one
// quoted string, so it can add no address of its own; other text as encoded words.
std::string DisplayName(std::string_view name, const TCharset& cs) {
    const std::string text = OneLine(name);
    if (!IsAscii(text)) return EncodeHeaderText(text, cs.label);
    static const std::string_view kWordCharacters = "!#$%&'*+-/=?^_`{|}~ ";
    // Text holding "=?" is quoted, since a reader could take it for an encoded word.
    bool plain = text.find("=?") == std::string::npos;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && kWordCharacters.find(c) == std::string_view::npos)
            plain = false;
    if (plain) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string AddressHeader(std::string_view name, const std::string& address, const TCharset& cs) {
    // With no name the header is just the bracketed address.
    if (name.empty()) return "<" + address + ">";
    return DisplayName(name, cs) + " <" + address + ">";
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& a : items) out += (out.empty() ? "" : ", ") + a;
    return out;
}

}  // namespace

std::vector<std::string> SplitAddresses(std::string_view list) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Empty pieces are skipped: "a@x; ,b@y" gives a@x and b@y.
    while (start <= list.size()) {
        const std::size_t end = list.find_first_of(",;", start);
        const std::size_t stop = end == std::string_view::npos ? list.size() : end;
        std::string a = rtl::Trim(list.substr(start, stop - start));
        if (!a.empty()) out.push_back(std::move(a));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

std::string EncodeHeaderText(std::string_view utf8, std::string_view charset) {
    const std::string text = OneLine(utf8);
    if (IsAscii(text)) return text;
    // CharsetFor may turn a requested Windows-1251 into UTF-8 when the text has characters the
    // code page lacks.
    const TCharset cs = CharsetFor(text, CharsetOf(charset));
    // Encoded words of at most 75 characters, split between characters, folded onto
    // continuation lines.
    const std::size_t maxBytes = 45 - cs.label.size() / 2;
    // For utf-8, 43 bytes give 60 base64 characters, and a word of 72 including "=?utf-8?B?" and
    // "?="; for windows-1251, 39 bytes give 71.
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        std::string chunk;
        while (end < text.size()) {
            std::size_t next = end;
            rtl::Utf8Next(text, next);
            const std::string piece = InCharset(std::string_view(text).substr(pos, next - pos), cs);
            // Characters are added one at a time and converted as they grow; the first one is
            // always taken, even if it alone passes maxBytes.
            if (piece.size() > maxBytes && end > pos) break;
            chunk = piece;
            end = next;
        }
        if (!out.empty()) out += "\r\n ";
        out += "=?" + cs.label + "?B?" + Base64(chunk, 0) + "?=";
        pos = end;
    }
    return out;
}

std::string BuildMessage(const TEMailMessageComInfo& from, const TEMailMessageToInfo& letter,
                         const std::string& recipient, const std::vector<std::string>& files, std::time_t date) {
    const TCharset cs = CharsetOf(from.Charset);
    // Seeded from the date and a random device, so two letters built in the same second still get
    // different boundaries and IDs.
    std::mt19937_64 rng(static_cast<std::uint64_t>(date) ^ std::random_device{}());
    const std::string boundary = "----=_Part_" + std::to_string(rng()) + "_" + std::to_string(date);
    // The Message-ID's domain is the part of the sender address after "@", or "localhost" when
    // there is none.
    const std::string domain = [&] {
        const auto at = from.SenderAddress.find('@');
        return at == std::string::npos ? std::string("localhost") : from.SenderAddress.substr(at + 1);
    }();

    std::string m;
    m += "From: " + AddressHeader(from.SenderName, OneLine(from.SenderAddress), cs) + kCrLf;
    if (!from.SenderOrganisation.empty())
        m += "Organization: " + EncodeHeaderText(from.SenderOrganisation, cs.label) + kCrLf;
    // The recipient is written unchanged apart from line breaks; SendMailJobs has already checked
    // it.
    m += "To: " + OneLine(recipient) + kCrLf;
    const std::vector<std::string> copies = SplitAddresses(OneLine(letter.CopyTo));
    if (!copies.empty()) m += "Cc: " + Joined(copies) + kCrLf;
    m += "Subject: " + EncodeHeaderText(letter.Subject, cs.label) + kCrLf;
    m += "Date: " + RfcDate(date) + kCrLf;
    m += "Message-ID: <" + std::to_string(rng()) + "." + std::to_string(date) + "@" + domain + ">" + kCrLf;
    m += "MIME-Version: 1.0";
    m += kCrLf;
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + kCrLf;
    m += kCrLf;
    m += "This is a multi-part message in MIME format.";
    m += kCrLf;

    // The body chooses its own charset, so a Windows-1251 letter whose body needs UTF-8 still
    // keeps Windows-1251 headers.
    const TCharset bodyCharset = CharsetFor(letter.Body, cs);
    m += "--" + boundary + kCrLf;
    m += "Content-Type: text/plain; charset=" + bodyCharset.label + kCrLf;
    m += "Content-Transfer-Encoding: base64";
    m += kCrLf;
    m += kCrLf;
    m += Base64(InCharset(letter.Body, bodyCharset), 76) + kCrLf;

    for (const std::string& path : files) {
        const std::string name = rtl::ExtractFileName(path);
        // Non-ASCII names go as a UTF-8 encoded word, and again below as percent-encoded
        // filename*, for readers that know either form.
        const std::string encodedName = IsAscii(name) ? name : "=?utf-8?B?" + Base64(name, 0) + "?=";
        m += "--" + boundary + kCrLf;
        m += "Content-Type: " + ContentTypeOf(name) + "; name=\"" + encodedName + "\"" + kCrLf;
        m += "Content-Transfer-Encoding: base64";
        m += kCrLf;
        m += "Content-Disposition: attachment; filename=\"" + encodedName + "\"; filename*=utf-8''" +
             PercentEncoded(name) + kCrLf;
        m += kCrLf;
        m += Base64(ReadWholeFile(path), 76) + kCrLf;
    }
    // The boundary followed by "--" closes the multipart.
    m += "--" + boundary + "--" + kCrLf;
    return m;
}

}  // namespace formlib
