// TIniFile on real files in a scratch folder: private-profile reading rules, immediate
// writes that keep the rest of the file, and failed writes that leave the old file whole.
#include "rtl/IniFile.h"

#include "TestUtil.h"
#include "rtl/FloatToText.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace rtl;
using rtltest::ReadFile;
using rtltest::ThrowsWith;
using rtltest::WriteFile;

namespace {

// A fixture object is built anew for each test, so each test gets its own TempDir and a name
// inside it. dir is declared before name because name is initialised from it.
class IniFile : public ::testing::Test {
protected:
    rtltest::TempDir dir;
    std::string name = dir.Path("Settings.ini");
};

// Copies the list into a std::vector so that EXPECT_EQ can compare a whole list against a Texts
// literal and print both sides on failure.
std::vector<std::string> Items(const TStringList& list) { return {list.begin(), list.end()}; }
using Texts = std::vector<std::string>;

// The expectations trace the reading rules. Spaces around key and value are dropped. A value
// wrapped in a matching pair of double or single quotes loses them and keeps its inner spaces,
// while a lone opening quote, or quotes inside the text, stay as written. Only the first '='
// splits a line, so Eq reads "a=b".
TEST_F(IniFile, ReadsKeysCaseInsensitivelyTrimmedAndUnquoted) {
    WriteFile(name,
              "; a comment\n"
              "[Main]\n"
              "  Path  =  /opt/cards  \n"
              "Quoted=\"  spaced  \"\n"
              "Single='one'\n"
              "Half=\"open\n"
              "Inner=a \"b\" c\n"
              "Empty=\n"
              "Eq=a=b\n"
              "[ Отчёты ]\n"
              "Заголовок=Отчеты по картам\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("main", "PATH", "def"), "/opt/cards");
    EXPECT_EQ(ini.ReadString("MAIN", "quoted", "def"), "  spaced  ");
    EXPECT_EQ(ini.ReadString("Main", "Single", "def"), "one");
    EXPECT_EQ(ini.ReadString("Main", "Half", "def"), "\"open");
    EXPECT_EQ(ini.ReadString("Main", "Inner", "def"), "a \"b\" c");
    EXPECT_EQ(ini.ReadString("Main", "Empty", "def"), "");  // present but empty is not the default
    EXPECT_EQ(ini.ReadString("Main", "Eq", "def"), "a=b");
    // Case-insensitive matching reaches Cyrillic: "ОТЧЁТЫ" finds the section written "[ Отчёты ]",
    // and the padding inside that header's brackets is trimmed too.
    EXPECT_EQ(ini.ReadString("ОТЧЁТЫ", "заголовок", "def"), "Отчеты по картам");
    EXPECT_EQ(ini.ReadString("Main", "Заголовок", "def"), "def");  // keys belong to their section
}

// Every Read* call returns its default when the file does not exist. ReadSections empties the list
// it is given, so "stale" is gone even though nothing is added.
TEST_F(IniFile, MissingFileSectionOrKeyGivesTheDefault) {
    const TIniFile absent(dir.Path("absent.ini"));
    EXPECT_EQ(absent.ReadString("S", "K", "def"), "def");
    EXPECT_EQ(absent.ReadInteger("S", "K", 7), 7);
    EXPECT_TRUE(absent.ReadBool("S", "K", true));
    EXPECT_EQ(absent.ReadFloat("S", "K", 2.5), 2.5);
    EXPECT_FALSE(absent.SectionExists("S"));
    TStringList sections{"stale"};
    absent.ReadSections(sections);
    EXPECT_TRUE(sections.Empty());

    WriteFile(name, "[S]\nK=1\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("Other", "K", "def"), "def");
    EXPECT_EQ(ini.ReadString("S", "Other", "def"), "def");
    EXPECT_FALSE(ini.ValueExists("S", "Other"));
    EXPECT_TRUE(ini.ValueExists("s", "k"));
    // dir.Path() with no argument is the scratch folder itself; opening it as an ini file must
    // read as absent rather than throw.
    const TIniFile folder(dir.Path());  // a folder is no file
    EXPECT_EQ(folder.ReadString("S", "K", "def"), "def");
}

// Each garbled line is expected to be ignored without hiding the lines after it: text before the
// first header, lines without '=', an empty key, an unclosed header, a raw-byte line and lines
// starting with ';' or '#'. The CR before the LF on Next's line is not part of its value. The "[]"
// header ends section A, so Nameless is not listed under it.
TEST_F(IniFile, GarbledLinesAreSkipped) {
    WriteFile(name,
              "garbage before any section\n"
              "[A]\n"
              "no equals sign here\n"
              "=no key\n"
              "[broken header\n"
              "\x01\x02\xFF\xFE\n"
              "# hash comment=1\n"
              ";Key=commented out\n"
              "Key=value\n"
              "]odd[\n"
              "Next=2\r\n"
              "[]\n"
              "Nameless=3\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("A", "Key", "def"), "value");
    EXPECT_EQ(ini.ReadString("A", "Next", "def"), "2");
    // The ';' line is a comment, not a key whose name begins with ';'.
    EXPECT_EQ(ini.ReadString("A", ";Key", "def"), "def");
    TStringList keys;
    ini.ReadSection("A", keys);
    EXPECT_EQ(Items(keys), (Texts{"Key", "Next"}));
}

// ReadInteger accepts surrounding spaces, a leading minus, and hex written with "$" or "0x" ($1F
// gives 31, 0x10 gives 16). Digits followed by other text, an empty value, or a number too large
// for the result all give the default.
TEST_F(IniFile, IntegersBooleansAndFloats) {
    WriteFile(name,
              "[N]\n"
              "Dec= 42 \n"
              "Neg=-7\n"
              "Hex=$1F\n"
              "CHex=0x10\n"
              "Bad=12abc\n"
              "Blank=\n"
              "Big=99999999999\n"
              "Zero=0\n"
              "One=1\n"
              "Two=2\n"
              "Minus=-1\n"
              "Word=true\n"
              "Point=1.5\n"
              "Comma=2,5\n");
    const TIniFile ini(name);
    EXPECT_EQ(ini.ReadInteger("N", "Dec", 0), 42);
    EXPECT_EQ(ini.ReadInteger("N", "Neg", 0), -7);
    EXPECT_EQ(ini.ReadInteger("N", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "CHex", 0), 16);
    EXPECT_EQ(ini.ReadInteger("N", "Bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("N", "Blank", -1), -1);
    EXPECT_EQ(ini.ReadInteger("N", "Big", -1), -1);
    // ReadBool goes through the integer reading, so 0 is false and any other number, negatives
    // included, is true.
    EXPECT_FALSE(ini.ReadBool("N", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("N", "One", false));
    EXPECT_TRUE(ini.ReadBool("N", "Two", false));
    EXPECT_TRUE(ini.ReadBool("N", "Minus", false));
    // "true" is not a number, so each of the two calls returns its own default; calling with both
    // defaults proves it.
    EXPECT_TRUE(ini.ReadBool("N", "Word", true));  // not a number: the default
    EXPECT_FALSE(ini.ReadBool("N", "Word", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "Point", 0), 1.5);
    // A point and a comma are both accepted as the decimal separator.
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "Comma", 0), 2.5);  // the locale's separator is read too
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "Word", -1), -1);
}

// Written numbers must not follow the locale. Floats use a point, and 1/3 is cut to fifteen
// significant digits. Booleans are written as 1 and 0. The scope then holds EnglishFormatSettings
// until the test ends, to check a second set of settings.
TEST_F(IniFile, NumbersAreWrittenWithAPointWhateverTheLocale) {
    TIniFile ini(name);
    ini.WriteFloat("N", "F", 1234.5);
    ini.WriteFloat("N", "Third", 1.0 / 3.0);
    ini.WriteInteger("N", "I", -12);
    ini.WriteBool("N", "T", true);
    ini.WriteBool("N", "B", false);
    // Each write to the existing section N goes after the section's previous key, so the keys
    // appear in call order.
    EXPECT_EQ(ReadFile(name), "[N]\nF=1234.5\nThird=0.333333333333333\nI=-12\nT=1\nB=0\n");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("N", "F", 0), 1234.5);
    EXPECT_EQ(ini.ReadInteger("N", "I", 0), -12);
    EXPECT_TRUE(ini.ReadBool("N", "T", false));
    EXPECT_FALSE(ini.ReadBool("N", "B", true));
    TFormatSettingsScope english(EnglishFormatSettings());
    ini.WriteFloat("N", "F", 1234567.25);
    EXPECT_EQ(ini.ReadString("N", "F", ""), "1234567.25");  // no thousands separator either
}

// Reader and writer share only the path. Each read opens the file again, so a write by the other
// object or by another program is seen at once. Each write starts from what is on disk at that
// moment.
TEST_F(IniFile, NothingIsCached) {
    const TIniFile reader(name);
    TIniFile writer(name);
    EXPECT_EQ(reader.ReadString("S", "K", "def"), "def");
    writer.WriteString("S", "K", "first");
    EXPECT_EQ(reader.ReadString("S", "K", "def"), "first");
    WriteFile(name, "[S]\nK=changed by hand\n");  // another program edits the file
    EXPECT_EQ(reader.ReadString("S", "K", "def"), "changed by hand");
    EXPECT_EQ(writer.ReadString("S", "K", "def"), "changed by hand");
    writer.WriteString("S", "Other", "x");
    EXPECT_EQ(ReadFile(name), "[S]\nK=changed by hand\nOther=x\n");  // the hand edit survives
}

// Section and key names match case-insensitively, Cyrillic included, and the spelling written
// first is kept. "MAIN" and "PATH" update the existing Path line instead of adding lines, and
// ReadSections still lists "Отчёты" as first written. On reading, quotes written into a value are
// removed and an unquoted value is trimmed, so a caller who wants the padding kept must quote it.
TEST_F(IniFile, EveryWriteReachesTheFileAtOnce) {
    TIniFile ini(name);
    ini.WriteString("Main", "Path", "/opt");
    EXPECT_EQ(ReadFile(name), "[Main]\nPath=/opt\n");
    ini.WriteString("MAIN", "Path", "/srv");  // the same section in another case
    EXPECT_EQ(ReadFile(name), "[Main]\nPath=/srv\n");
    ini.WriteString("Main", "PATH", "/usr");  // the same key in another case
    TStringList keys;
    ini.ReadSection("Main", keys);
    EXPECT_EQ(keys.Count(), 1);
    EXPECT_EQ(ini.ReadString("main", "path", ""), "/usr");
    ini.WriteString("Отчёты", "Заголовок", "Отчеты по картам");
    ini.WriteString("ОТЧЁТЫ", "заголовок", "Отчёты");
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(Items(sections), (Texts{"Main", "Отчёты"}));
    EXPECT_EQ(ini.ReadString("Отчёты", "Заголовок", ""), "Отчёты");
    ini.WriteString("Main", "Quoted", "\"  padded  \"");
    EXPECT_EQ(ini.ReadString("Main", "Quoted", ""), "  padded  ");
    ini.WriteString("Main", "Padded", "  x  ");
    EXPECT_EQ(ini.ReadString("Main", "Padded", ""), "x");  // the reading rules trim
}

TEST_F(IniFile, ALineBreakInAValueIsRefused) {
    TIniFile ini(name);
    ini.WriteString("S", "K", "old");
    // Each value is refused with an EIniFileException whose message carries the file name. A lone
    // "\r" counts as a line break. After every attempt the file must still hold exactly K=old.
    for (const char* value : {"two\nlines", "two\r\nlines", "cr\r"}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(ThrowsWith<EIniFileException>([&] { ini.WriteString("S", "K", value); }, name));
        EXPECT_EQ(ReadFile(name), "[S]\nK=old\n");
    }
}

// Names that the reading rules could not find again are refused, naming the file and the
// name, and the file is left as it was; names that read back are written.
TEST_F(IniFile, NamesThatCannotBeReadBackAreRefused) {
    // shown is the text the message must carry for each name: the name in double quotes, or "line
    // break" when it holds one. Refused keys start with a comment sign or a space, hold '=', look
    // like a header, or are empty. Refused sections hold ']' or start with a space. Each refused
    // write is tried twice, once per expected text.
    TIniFile ini(name);
    ini.WriteString("S", "K", "old");
    struct Case {
        const char* section;
        const char* key;
        const char* shown;
    };
    const Case refused[] = {
        {"S", ";K", "\";K\""},  {"S", "#K", "\"#K\""},    {"S", "a=b", "\"a=b\""}, {"S", "[K]", "\"[K]\""},
        {"S", "", "\"\""},      {"S", " K", "\" K\""},     {"S", "K\nL", "line break"}, {"A]B", "K", "\"A]B\""},
        {" S", "K", "\" S\""}, {"S\n", "K", "line break"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key);
        EXPECT_TRUE(ThrowsWith<EIniFileException>([&] { ini.WriteString(c.section, c.key, "v"); }, c.shown));
        EXPECT_TRUE(ThrowsWith<EIniFileException>([&] { ini.WriteString(c.section, c.key, "v"); }, name));
        EXPECT_EQ(ReadFile(name), "[S]\nK=old\n");
    }
    // Comment signs later in a name, '[' inside a section name, and an empty section name are all
    // accepted, and each of these names must read its value back.
    const Case accepted[] = {{"S", "Key;2", ""}, {"A[B", "K;1", ""}, {"Раздел", "Ключ #2", ""}, {"", "K", ""}};
    for (const Case& c : accepted) {
        ini.WriteString(c.section, c.key, "value");
        EXPECT_EQ(ini.ReadString(c.section, c.key, "missing"), "value") << c.section << " / " << c.key;
    }
}

TEST_F(IniFile, RewritingKeepsOtherLinesCommentsAndLineEnds) {
    const std::string original =
        "; settings of the card reports\r\n"
        "[A]\r\n"
        "x=1\r\n"
        "# note\r\n"
        "y = 2\r\n"
        "\r\n"
        "[B]\r\n"
        "z=3\r\n";
    WriteFile(name, original);
    TIniFile ini(name);
    // Changing x rewrites only that line and keeps its CRLF. The comments, "y = 2" with its
    // spaces, and the blank line are left as they were, and "a" finds [A] without renaming it.
    ini.WriteString("a", "x", "5");
    EXPECT_EQ(ReadFile(name),
              "; settings of the card reports\r\n[A]\r\nx=5\r\n# note\r\ny = 2\r\n\r\n[B]\r\nz=3\r\n");
    ini.WriteString("A", "new", "n");  // after the section's last entry, before the blank line
    EXPECT_EQ(ReadFile(name),
              "; settings of the card reports\r\n[A]\r\nx=5\r\n# note\r\ny = 2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n");
    // A section not yet in the file is added at the end, and its header and key lines get CRLF
    // like the file's existing lines.
    ini.WriteString("C", "w", "4");
    EXPECT_EQ(ReadFile(name),
              "; settings of the card reports\r\n[A]\r\nx=5\r\n# note\r\ny = 2\r\nnew=n\r\n\r\n[B]\r\nz=3\r\n"
              "[C]\r\nw=4\r\n");
}

// A file saved by an editor that marks UTF-8 keeps its mark: dropping it would also make
// a second mark at the start (or bytes that look like one) read as the first.
TEST_F(IniFile, RewritingKeepsTheByteOrderMark) {
    // The mark appears twice here, so its second copy and "junk" form the first line. The rewrite
    // must keep both copies and that line byte for byte.
    WriteFile(name, "\xEF\xBB\xBF\xEF\xBB\xBFjunk\n[A]\nx=1\n");
    TIniFile ini(name);
    ini.WriteString("A", "y", "Карта");
    EXPECT_EQ(ReadFile(name), "\xEF\xBB\xBF\xEF\xBB\xBFjunk\n[A]\nx=1\ny=Карта\n");
    // A file written without the mark must not gain one when it is rewritten.
    WriteFile(name, "[A]\nx=1\n");
    ini.WriteString("A", "x", "2");
    EXPECT_EQ(ReadFile(name), "[A]\nx=2\n");
}

// ReadSections keeps file order and spelling. ReadSection and ReadSectionValues refill the list
// they are given rather than appending to it. ReadSectionValues strips b's quotes, while the file
// keeps "2" quoted. [three] exists but lists no keys.
TEST_F(IniFile, SectionsKeysAndErasing) {
    WriteFile(name, "[One]\na=1\nb=\"2\"\n[Two]\nc=3\n[three]\n");
    TIniFile ini(name);
    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(Items(list), (Texts{"One", "Two", "three"}));
    ini.ReadSection("ONE", list);
    EXPECT_EQ(Items(list), (Texts{"a", "b"}));
    ini.ReadSectionValues("one", list);
    EXPECT_EQ(Items(list), (Texts{"a=1", "b=2"}));
    EXPECT_TRUE(ini.SectionExists("THREE"));
    ini.ReadSection("three", list);
    EXPECT_TRUE(list.Empty());

    // DeleteKey removes only the a=1 line, and "A" matches "a". A missing key or a missing section
    // leaves the file byte for byte as it was.
    ini.DeleteKey("one", "A");
    EXPECT_EQ(ReadFile(name), "[One]\nb=\"2\"\n[Two]\nc=3\n[three]\n");
    ini.DeleteKey("one", "missing");
    ini.DeleteKey("missing", "b");
    EXPECT_EQ(ReadFile(name), "[One]\nb=\"2\"\n[Two]\nc=3\n[three]\n");
    // EraseSection removes the header together with all its lines. Erasing the last section leaves
    // the file ending after b's line.
    ini.EraseSection("TWO");
    EXPECT_EQ(ReadFile(name), "[One]\nb=\"2\"\n[three]\n");
    EXPECT_FALSE(ini.SectionExists("Two"));
    ini.EraseSection("absent");
    ini.EraseSection("three");
    EXPECT_EQ(ReadFile(name), "[One]\nb=\"2\"\n");
}

// A user's own file over the one shared beside the program: each key from the first file
// that holds it, lists from both, and every change in the user's file alone (made, with
// its folders, at the first write).
TEST_F(IniFile, AUsersFileStandsOverTheSharedOne) {
    // own lies three folders down, none of which exist yet, while shared is the fixture's usual
    // path. Reads fall through to shared, and the first write must create own along with its
    // folders.
    const std::string shared = dir.Path("Settings.ini"), own = dir.Path("home/.config/console/Settings.ini");
    WriteFile(shared, "[Mail]\nSrv=smtp.shared\nPort=25\n[Shared]\nx=1\n");
    TIniFile ini(own, shared);
    EXPECT_EQ(ini.ReadString("Mail", "Srv", ""), "smtp.shared");
    EXPECT_FALSE(std::filesystem::exists(own)) << "reading makes nothing";

    // own takes the spelling of this call ("mail", "srv"), while shared keeps its lines untouched.
    ini.WriteString("mail", "srv", "smtp.mine");
    ini.WriteInteger("Own", "y", 2);
    EXPECT_EQ(ReadFile(own), "[mail]\nsrv=smtp.mine\n[Own]\ny=2\n");
    EXPECT_EQ(ReadFile(shared), "[Mail]\nSrv=smtp.shared\nPort=25\n[Shared]\nx=1\n");
    EXPECT_EQ(ini.ReadString("Mail", "Srv", ""), "smtp.mine");
    EXPECT_EQ(ini.ReadInteger("Mail", "Port", 0), 25);
    EXPECT_TRUE(ini.ValueExists("Shared", "x"));
    EXPECT_TRUE(ini.SectionExists("Own"));

    // Lists merge both files, own first. own's "mail" stands for shared's "Mail", so that section
    // appears once, and in it own's "srv" comes before shared's "Port".
    TStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(Items(list), (Texts{"mail", "Own", "Shared"}));
    ini.ReadSection("Mail", list);
    EXPECT_EQ(Items(list), (Texts{"srv", "Port"}));
    ini.ReadSectionValues("Mail", list);
    EXPECT_EQ(Items(list), (Texts{"srv=smtp.mine", "Port=25"}));

    // The user's value goes; the shared one shows again.
    ini.DeleteKey("Mail", "Srv");
    EXPECT_EQ(ini.ReadString("Mail", "Srv", ""), "smtp.shared");
    EXPECT_EQ(ReadFile(shared), "[Mail]\nSrv=smtp.shared\nPort=25\n[Shared]\nx=1\n");
    // The folder made by the first write must grant read, write and search to its owner only.
    EXPECT_EQ(std::filesystem::status(dir.Path("home/.config/console")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all)
        << "the settings may hold a password";
}

// In the single-file form a write under missing folders throws with the path in the message, and
// nothing is left to read back.
TEST_F(IniFile, WriteIntoAMissingFolderRaises) {
    const std::string lost = dir.Path("no/such/folder/Settings.ini");
    TIniFile ini(lost);
    EXPECT_TRUE(ThrowsWith<EIniFileException>([&] { ini.WriteString("S", "K", "v"); }, lost));
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
}

// A write that fails half way (here: the file-size limit is hit) must raise and leave the
// old file whole. Root ignores permissions, but not this limit.
TEST_F(IniFile, AFailedWriteLeavesTheOldFileWhole) {
    const std::string original = "[S]\nK=old\n; keep me\n";
    WriteFile(name, original);
    TIniFile ini(name);

    // The current limit is kept so that it can be put back after the one failing write.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE returns an error instead of killing the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The original is 20 bytes. The rewritten file would be 4 + 203 + 10 = 217 bytes, past the
    // 64-byte limit.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and the signal handler are put back straight after this single call and before any
    // EXPECT, so later writes in this test and in other tests are not cut short.
    const bool raised = ThrowsWith<EIniFileException>([&] { ini.WriteString("S", "K", std::string(200, 'x')); }, name);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(raised);
    // All 20 old bytes, comment included, must still be there, and the object must still read from
    // them.
    EXPECT_EQ(ReadFile(name), original);
    EXPECT_EQ(ini.ReadString("S", "K", ""), "old");
    ini.WriteString("S", "K", "new");  // and the next write works
    EXPECT_EQ(ini.ReadString("S", "K", ""), "new");
}

}  // namespace
