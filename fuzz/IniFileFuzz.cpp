// Settings files as people and other programs leave them: any bytes are read without harm,
// and whatever the reader accepted survives a write. The input becomes the file; every
// section and key the reader lists is read, then three writes are made (a key replaced, a
// key added to a section, a new section). After each write the written key reads back as
// written, every other key reads as before, and no line of the file is lost: the new file
// is the old one with one line replaced or inserted, or a section appended at its end.
#include "FuzzSupport.h"

#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "rtl/StringList.h"
#include "rtl/Strings.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TKey {
    std::string Section, Key, Value;
};

// The file's lines as the reader splits them (CR LF, LF or a lone CR end a line).
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    std::string text = buf.str();
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        lines.push_back(text.substr(start, i - start));
        if (i < text.size() && text[i] == '\r') ++i;
        if (i < text.size() && text[i] == '\n') ++i;
    }
    return lines;
}

// Whether after is before with one line replaced or inserted, or with lines appended.
bool NothingLost(const std::vector<std::string>& before, const std::vector<std::string>& after) {
    std::size_t head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
    if (head == before.size()) return true;  // identical, or lines appended
    if (after.size() == before.size())       // one line replaced
        return std::equal(before.begin() + static_cast<std::ptrdiff_t>(head) + 1, before.end(),
                          after.begin() + static_cast<std::ptrdiff_t>(head) + 1);
    if (after.size() == before.size() + 1)  // one line inserted
        return std::equal(before.begin() + static_cast<std::ptrdiff_t>(head), before.end(),
                          after.begin() + static_cast<std::ptrdiff_t>(head) + 1);
    return false;
}

std::vector<TKey> ReadAll(const rtl::TIniFile& ini) {
    std::vector<TKey> all;
    rtl::TStringList sections, keys;
    ini.ReadSections(sections);
    for (int s = 0; s < sections.Count(); ++s) {
        ini.ReadSection(sections.Strings(s), keys);
        for (int k = 0; k < keys.Count(); ++k)
            all.push_back({sections.Strings(s), keys.Strings(k), ini.ReadString(sections.Strings(s), keys.Strings(k), "\x01")});
        (void)ini.ReadInteger(sections.Strings(s), "x", 0);
        (void)ini.ReadFloat(sections.Strings(s), "x", 0);
    }
    for (const TKey& k : all) {
        fuzz::Check(k.Value != "\x01", "a listed key reads as missing: [" + k.Section + "] " + k.Key);
        fuzz::Check(ini.ValueExists(k.Section, k.Key), "a listed key does not exist: [" + k.Section + "] " + k.Key);
        (void)ini.ReadInteger(k.Section, k.Key, 0);
        (void)ini.ReadFloat(k.Section, k.Key, 0);
        (void)ini.ReadBool(k.Section, k.Key, false);
    }
    return all;
}

// Writes the value, then checks the file against what was read before the write.
void WriteAndCheck(rtl::TIniFile& ini, const std::vector<TKey>& before, const std::string& section, const std::string& key,
                   const std::string& value) {
    const std::vector<std::string> linesBefore = Lines(ini.FileName());
    try {
        ini.WriteString(section, key, value);
    } catch (const rtl::EIniFileException& e) {
        // Names the reader could not find again once written are refused, naming the file.
        fuzz::Check(e.Message().find(ini.FileName()) != std::string::npos, "a refused write that does not name the file");
        fuzz::Check(Lines(ini.FileName()) == linesBefore, "a refused write changed the file");
        return;
    }
    fuzz::Check(ini.ReadString(section, key, "\x01") == value, "[" + section + "] " + key + " does not read back as written");
    for (const TKey& k : before) {
        if (rtl::AnsiSameText(k.Section, section) && rtl::AnsiSameText(k.Key, key)) continue;
        fuzz::Check(ini.ReadString(k.Section, k.Key, "\x01") == k.Value, "writing [" + section + "] " + key + " changed [" + k.Section + "] " + k.Key);
    }
    fuzz::Check(NothingLost(linesBefore, Lines(ini.FileName())), "writing [" + section + "] " + key + " lost lines of the file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::ScratchDir() + "Settings.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    rtl::TIniFile ini(path);
    const std::vector<TKey> before = ReadAll(ini);
    // Values that read back unchanged: no blanks at the ends, no enclosing quotes, no line break.
    if (!before.empty()) {
        const TKey& k = before.front();
        WriteAndCheck(ini, before, k.Section, k.Key, "replaced value");
        WriteAndCheck(ini, ReadAll(ini), k.Section, "AddedKey", "Карта №1");
    }
    WriteAndCheck(ini, ReadAll(ini), "FUZZ_NEW_SECTION", "Key", "1");
    return 0;
}
