/*
 * Reads and writes INI files by parsing the whole file into lines on every call and, for changes,
 * rewriting all of it. ReadLines splits the text and records its line ending and byte-order mark.
 * FindSection locates a section's lines by its header, and KeyValue parses each line. WriteLines
 * puts the edited lines into a new work file, which is committed and then renamed over the old
 * one. Nothing but the file name lives between calls, so each method sees the file as it is at
 * that moment.
 */
#include "rtl/IniFile.h"

#include "rtl/Convert.h"
#include "rtl/Exceptions.h"
#include "rtl/ExclusiveFiles.h"
#include "rtl/FloatToText.h"
#include "rtl/Strings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace rtl {
namespace {

struct Lines {
    std::vector<std::string> lines;
    // The line ending found in the file, reused for every line a rewrite writes.
    std::string eol = "\n";
    bool bom = false;  // the file starts with the UTF-8 mark, which a rewrite keeps
};

// Reads the file as lines; a missing or unreadable file is an empty one.
Lines ReadLines(const std::string& fileName) {
    Lines result;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return result;
    std::ostringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    result.bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (result.bom) text.erase(0, 3);
    // A single CRLF anywhere makes the whole file CRLF on rewrite.
    if (text.find("\r\n") != std::string::npos) result.eol = "\r\n";
    std::size_t i = 0;
    // A line ends at "\r", "\n" or "\r\n", and a final ending adds no empty line, so "a\r\nb\n"
    // gives "a" and "b".
    while (i < text.size()) {
        const std::size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        result.lines.emplace_back(text.substr(start, i - start));
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    return result;
}

std::optional<std::string> SectionName(const std::string& line) {
    const std::string t = Trim(line);
    if (t.size() >= 2 && t.front() == '[') {
        const auto close = t.find(']');
        // The name is the text between "[" and the first "]", trimmed. Anything after "]" is
        // ignored, so "[ Main ] x" names Main and "[]" names the empty section.
        if (close != std::string::npos) return Trim(std::string_view(t).substr(1, close - 1));
    }
    return std::nullopt;
}

bool IsComment(const std::string& line) {
    const std::string t = TrimLeft(line);
    // A line is a comment only when ";" or "#" comes first after leading blanks; a ";" later in a
    // line stays part of the value.
    return !t.empty() && (t[0] == ';' || t[0] == '#');
}

// Splits "key=value"; false for a line that is not one.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
    if (IsComment(line)) return false;
    // The first "=" splits the line, so a value may hold "=": "a=b=c" gives key a and value "b=c".
    const auto eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(std::string_view(line).substr(0, eq));
    if (key.empty()) return false;
    value = Trim(std::string_view(line).substr(eq + 1));
    // A value wrapped in matching double or single quotes loses that one pair. A lone quote
    // character or a mismatched pair stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return true;
}

// [begin, end) of the first section with the name: begin is the header line.
bool FindSection(const Lines& f, std::string_view section, std::size_t& begin, std::size_t& end) {
    // Only the first section with the name counts; a later section of the same name is never read
    // or changed here. Lines before any header belong to no section.
    for (std::size_t i = 0; i < f.lines.size(); ++i) {
        const auto name = SectionName(f.lines[i]);
        if (name && AnsiSameText(*name, section)) {
            begin = i;
            end = i + 1;
            while (end < f.lines.size() && !SectionName(f.lines[end])) ++end;
            return true;
        }
    }
    return false;
}

void WriteLines(const std::string& fileName, const Lines& f) {
    std::string text = f.bom ? "\xEF\xBB\xBF" : "";
    for (const auto& line : f.lines) {
        text += line;
        // Every line, the last included, is followed by the ending, so the rewritten file ends
        // with one.
        text += f.eol;
    }
    // The message says what failed and what the system gave as the cause ("File too
    // large", "No space left on device", "Read-only file system").
    std::optional<TNewFile> work;
    auto fail = [&](const char* what, int cause) {
        // Any failure after the work file exists removes it, leaving the settings file as it was.
        if (work) work->Remove();
        throw EIniFileException(std::string("Unable to write to ") + fileName + " (" + what + ": " + std::strerror(cause) + ")");
    };
    mode_t mode = 0644;
    struct stat st {};
    // The work file takes the existing file's permission bits; a file that does not exist yet gets
    // 0644.
    if (::stat(fileName.c_str(), &st) == 0) mode = st.st_mode & 07777;
    // A work file of our own beside the settings file, never one planted there.
    try {
        work.emplace(CreateWorkFile(fileName, {}, mode));
    } catch (const EInOutError& e) {
        fail("cannot create the temporary file", e.ErrorCode());
    }
    std::size_t done = 0;
    // A write may take fewer bytes than asked, so the loop resumes where it stopped. A zero-byte
    // write is reported as no space left.
    while (done < text.size()) {
        const ssize_t n = ::write(work->Handle(), text.data() + done, text.size() - done);
        if (n <= 0) fail("write failed", n == 0 ? ENOSPC : errno);
        done += static_cast<std::size_t>(n);
    }
    try {
        work->Commit();
    } catch (const EInOutError& e) {
        fail("cannot flush the file", e.ErrorCode());
    }
    // The settings file is replaced only after the whole content was written and committed.
    if (std::rename(work->Name().c_str(), fileName.c_str()) != 0) fail("cannot replace the file", errno);
}

}  // namespace

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
    const Lines f = ReadLines(fileName_);
    std::size_t begin, end;
    // A missing file, section or key gives the default.
    if (!FindSection(f, section, begin, end)) return std::string(def);
    std::string k, v;
    for (std::size_t i = begin + 1; i < end; ++i)
        if (KeyValue(f.lines[i], k, v) && AnsiSameText(k, key)) return v;
    return std::string(def);
}

namespace {

// Why a section or key name could not be read back from the file once written, or
// nullptr when it can.
const char* SectionFault(std::string_view section) {
    // A "]" would end the header early. Blanks around the name would be trimmed away by
    // SectionName, so the name would no longer match on reading.
    if (section.find(']') != std::string_view::npos) return "holds ']'";
    if (section.find_first_of("\r\n") != std::string_view::npos) return "holds a line break";
    if (Trim(section).size() != section.size()) return "starts or ends with a blank";
    return nullptr;
}

const char* KeyFault(std::string_view key) {
    if (Trim(key).empty()) return "is empty";
    if (key.find('=') != std::string_view::npos) return "holds '='";
    if (key.find_first_of("\r\n") != std::string_view::npos) return "holds a line break";
    // front() is reached only after the emptiness check above, so the key has at least one
    // character.
    if (key.front() == ';' || key.front() == '#') return "starts like a comment";
    if (key.front() == '[') return "starts like a section";
    if (Trim(key).size() != key.size()) return "starts or ends with a blank";
    return nullptr;
}

}  // namespace

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    const std::string where = "Unable to write to " + fileName_ + ": ";
    if (const char* fault = SectionFault(section))
        throw EIniFileException(where + "the section name \"" + std::string(section) + "\" " + fault);
    if (const char* fault = KeyFault(key))
        throw EIniFileException(where + "the key name \"" + std::string(key) + "\" in [" + std::string(section) + "] " +
                                fault);
    // All checks run before the file is read, so a refused write leaves the file untouched.
    if (value.find_first_of("\r\n") != std::string_view::npos)
        throw EIniFileException(where + "the value of [" + std::string(section) + "] " + std::string(key) +
                                " holds a line break");
    Lines f = ReadLines(fileName_);
    // The value is written as given, but ReadString trims it and strips one pair of enclosing
    // quotes, so " a " reads back as "a".
    const std::string line = std::string(key) + "=" + std::string(value);
    std::size_t begin, end;
    if (!FindSection(f, section, begin, end)) {
        // A new section is appended at the end of the file.
        f.lines.push_back("[" + std::string(section) + "]");
        f.lines.push_back(line);
    } else {
        std::string k, v;
        std::size_t insertAt = begin + 1;
        bool replaced = false;
        // An existing line with the key is replaced in place. Otherwise the new line goes after
        // the last non-blank line of the section (a key or a comment), so blank lines before the
        // next section stay below it. With "[A]", "x=1", "" and "[B]", a new key lands between
        // "x=1" and the blank line.
        for (std::size_t i = begin + 1; i < end; ++i) {
            if (KeyValue(f.lines[i], k, v)) {
                if (AnsiSameText(k, key)) {
                    f.lines[i] = line;
                    replaced = true;
                    break;
                }
                insertAt = i + 1;
            } else if (!Trim(f.lines[i]).empty()) {
                insertAt = i + 1;
            }
        }
        if (!replaced) f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), line);
    }
    WriteLines(fileName_, f);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int def) const {
    return StrToIntDef(ReadString(section, key, ""), def);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
    // The default is passed on as 1 or 0, so a missing key gives def. Any other nonzero number
    // reads as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

double TIniFile::ReadFloat(std::string_view section, std::string_view key, double def) const {
    const std::string s = ReadString(section, key, "");
    double v;
    // The invariant form is tried first, as WriteFloat writes it. A value typed with the locale's
    // separator is then tried with the current settings.
    if (TryStrToFloat(s, v, InvariantFormatSettings()) || TryStrToFloat(s, v)) return v;
    return def;
}

void TIniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    WriteString(section, key, FloatToStr(value, InvariantFormatSettings()));
}

bool TIniFile::SectionExists(std::string_view section) const {
    const Lines f = ReadLines(fileName_);
    std::size_t begin, end;
    return FindSection(f, section, begin, end);
}

bool TIniFile::ValueExists(std::string_view section, std::string_view key) const {
    TStringList keys;
    ReadSection(section, keys);
    // The lookup runs over the list ReadSection fills, so matching follows that list's own
    // comparison.
    return keys.IndexOf(key) >= 0;
}

void TIniFile::ReadSection(std::string_view section, TStringList& keys) const {
    keys.BeginUpdate();
    // The list is cleared even when the section is missing, so it then comes back empty.
    keys.Clear();
    const Lines f = ReadLines(fileName_);
    std::size_t begin, end;
    if (FindSection(f, section, begin, end)) {
        std::string k, v;
        for (std::size_t i = begin + 1; i < end; ++i)
            if (KeyValue(f.lines[i], k, v)) keys.Add(k);
    }
    keys.EndUpdate();
}

void TIniFile::ReadSections(TStringList& sections) const {
    sections.BeginUpdate();
    sections.Clear();
    for (const auto& line : ReadLines(fileName_).lines)
        if (auto name = SectionName(line)) sections.Add(*name);
    sections.EndUpdate();
}

void TIniFile::ReadSectionValues(std::string_view section, TStringList& values) const {
    values.BeginUpdate();
    values.Clear();
    const Lines f = ReadLines(fileName_);
    std::size_t begin, end;
    if (FindSection(f, section, begin, end)) {
        std::string k, v;
        for (std::size_t i = begin + 1; i < end; ++i)
            if (KeyValue(f.lines[i], k, v)) values.Add(k + "=" + v);
    }
    values.EndUpdate();
}

void TIniFile::EraseSection(std::string_view section) {
    Lines f = ReadLines(fileName_);
    std::size_t begin, end;
    // A missing section leaves the file unwritten.
    if (!FindSection(f, section, begin, end)) return;
    // Removes the header and every line up to the next header, comments and blank lines included.
    f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(begin), f.lines.begin() + static_cast<std::ptrdiff_t>(end));
    WriteLines(fileName_, f);
}

void TIniFile::DeleteKey(std::string_view section, std::string_view key) {
    Lines f = ReadLines(fileName_);
    std::size_t begin, end;
    if (!FindSection(f, section, begin, end)) return;
    std::string k, v;
    for (std::size_t i = begin + 1; i < end; ++i) {
        // Only the first line with the key is removed, and the file is rewritten only when one was
        // found.
        if (KeyValue(f.lines[i], k, v) && AnsiSameText(k, key)) {
            f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(i));
            WriteLines(fileName_, f);
            return;
        }
    }
}

}  // namespace rtl
