// Message boxes by kind, the debug sink, the user break, name cleaning, the report file
// extension and the list routines of uComFunctions.
#include "ComUnits/uComFunctions.h"

#include "TempFolder.h"

#include "res/Ucomresources.h"
#include "rtl/Files.h"
#include "vcl/ScriptedUI.h"
#include "vcl/WinApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

using namespace vcl;

// Expected message-box settings for one kind number. Both message-box tests loop over these rows,
// so a change to a kind's icon, mode or caption is made here once.
struct Kind {
    int kind;
    UINT flags;                       // icon and mode
    const res::TAplResString* caption;  // ShowKindBox's caption; nullptr: empty
};

// Kinds 0 to 3 each have their own icon and mode. Kinds 0 and 3 share a caption but differ in
// icon. The values 4 and -1 lie outside that range and are expected to fall back to a bare error
// icon with an empty caption.
const Kind kKinds[] = {
    {0, MB_ICONWARNING | MB_TASKMODAL, &rstrConfirmation},
    {1, MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST, &rstrError},
    {2, MB_ICONINFORMATION, &rstrNotification},
    {3, MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST, &rstrConfirmation},
    {4, MB_ICONERROR, nullptr},
    {-1, MB_ICONERROR, nullptr},
};

// TScriptedUI records each box instead of showing it, and the tests expect IDOK from every box.
// The three handles let the owner tests tell a visible window, a hidden one and the active one
// apart.
class MessageBoxes : public ::testing::Test {
protected:
    TScriptedUI ui;
    HWND visible = CreateWindowHandle(nullptr);
    // Never shown, so the box functions must not take it as an owner.
    HWND hidden = CreateWindowHandle(nullptr);
    HWND active = CreateWindowHandle(nullptr);

    // Only visible and active are shown. Active is made the active window so that every fallback
    // to the active window has a known target.
    void SetUp() override {
        ShowWindowHandle(visible, true);
        ShowWindowHandle(active, true);
        SetActiveWindow(active);
    }
    // Resetting the languages to nullptr keeps an English set installed by one test from changing
    // the captions seen by the next.
    void TearDown() override {
        for (HWND w : {visible, hidden, active}) DestroyWindowHandle(w);
        SetComLanguages(nullptr);
    }
};

TEST_F(MessageBoxes, ShowKindBoxTakesIconModeAndCaptionFromTheKind) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.kind);
        // The owner passed here is visible, so the recorded owner must be that same window.
        EXPECT_EQ(ShowKindBox(visible, "текст", k.kind), IDOK);
        const TRecordedBox& box = ui.LastBox();
        EXPECT_EQ(box.Text, "текст");
        EXPECT_EQ(box.Flags, k.flags | MB_OK);
        EXPECT_EQ(box.Caption, k.caption ? TranslateAplText(*k.caption) : "");
        EXPECT_EQ(box.Owner, visible);
    }
    // Boxes()[1] is the box of the second table row, kind 1, shown before any language was
    // installed, so it carries the default-language caption.
    EXPECT_EQ(ui.Boxes()[1].Caption, "Ошибка");
    // After the English set is installed, the same resource strings come out differently. This
    // shows that the caption is translated on each call rather than fixed once.
    SetComLanguages(std::make_unique<TEnglishLanguagesDM>());
    ShowKindBox(visible, "text", 0);
    EXPECT_EQ(ui.LastBox().Caption, "Confirmation");
    // ShowKindBoxActive takes no window, so the owner is the window made active in SetUp.
    ShowKindBoxActive("text", 2);
    EXPECT_EQ(ui.LastBox().Caption, "Notification");
    EXPECT_EQ(ui.LastBox().Owner, active);
}

TEST_F(MessageBoxes, ShowBoxKeepsTheGivenCaptionAndTreatsKind3AsAnErrorBox) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(ShowBox(visible, "текст", "Заголовок", k.kind), IDOK);
        EXPECT_EQ(ui.LastBox().Caption, "Заголовок");
        // ShowBox uses the table's flags for every kind except 3. Kind 3 becomes a plain
        // MB_ICONERROR, losing its information icon and its task-modal and topmost flags. The
        // caption passed in is kept for every kind.
        EXPECT_EQ(ui.LastBox().Flags, k.kind == 3 ? MB_ICONERROR : k.flags);
    }
    // Kind 1 through the active-window variant keeps all of kind 1's flags.
    ShowBoxActive("active", "Заголовок", 1);
    EXPECT_EQ(ui.LastBox().Owner, active);
    EXPECT_EQ(ui.LastBox().Flags, MB_ICONERROR | MB_TASKMODAL | MB_TOPMOST);
}

TEST_F(MessageBoxes, OwnerIsTheGivenWindowOnlyWhenVisible) {
    // A handle that was shown and then destroyed must be treated like a hidden one.
    const HWND destroyed = CreateWindowHandle(nullptr);
    ShowWindowHandle(destroyed, true);
    DestroyWindowHandle(destroyed);
    // Each pair is the window given and the owner expected. Only the visible window is used as
    // given. Hidden, null and destroyed handles all fall back to the active window.
    const std::pair<HWND, HWND> cases[] = {
        {visible, visible}, {hidden, active}, {nullptr, active}, {destroyed, active}};
    for (const auto& [given, owner] : cases) {
        ShowBox(given, "x", "", 2);
        EXPECT_EQ(ui.LastBox().Owner, owner);
        ShowKindBox(given, "x", 2);
        EXPECT_EQ(ui.LastBox().Owner, owner);
    }
    // With no active window left, the fallback yields a null owner.
    SetActiveWindow(nullptr);
    ShowKindBox(hidden, "x", 0);
    EXPECT_EQ(ui.LastBox().Owner, nullptr);
}

TEST(ComFunctions, CheckAssignedRaisesWithTheText) {
    int value = 1;
    // A non-null pointer passes, and its text is never used.
    EXPECT_NO_THROW(CheckAssigned(&value, "unused"));
    try {
        CheckAssigned(static_cast<int*>(nullptr), "Не задан набор данных");
        FAIL() << "no error raised";
    } catch (const rtl::Exception& e) {
        // The message is exactly the given text, with nothing added.
        EXPECT_EQ(e.Message(), "Не задан набор данных");
    }
}

TEST(ComFunctions, DebugLogReachesTheSinkOnlyOnceOneIsSet) {
    DebugLog("nowhere");  // no sink: nothing happens
    std::vector<std::string> lines;
    // The sink is a lambda that appends each line it receives, so the test can count deliveries.
    SetDebugSink(TDebugSink::FromFunction([&](const std::string& text) { lines.push_back(text); }));
    DebugLog("select 1 from dual");
    EXPECT_EQ(lines, std::vector<std::string>{"select 1 from dual"});
    // Clearing the sink returns DebugLog to doing nothing, so the count stays at one.
    SetDebugSink(nullptr);
    DebugLog("after");
    EXPECT_EQ(lines.size(), 1u);
}

TEST(ComFunctions, UserBreakIsToldByTextOrByTerminatedClass) {
    try {
        RaiseUserBreak();
    } catch (const rtl::Exception& e) {
        // RaiseUserBreak throws a plain rtl::Exception, not a subclass, carrying the text checked
        // here.
        EXPECT_EQ(e.Message(), "user break");
        EXPECT_STREQ(e.ClassName(), "Exception");
        EXPECT_TRUE(IsUserBreak(e));
    }
    // The text test ignores case but nothing else: a trailing mark or a doubled space fails.
    // ETerminated counts whatever its text. A std::runtime_error is matched by its text too.
    // EAbort does not count, and neither does a text that merely spells a class name.
    EXPECT_TRUE(IsUserBreak(rtl::Exception("USER BREAK")));
    EXPECT_TRUE(IsUserBreak(rtl::Exception("User Break")));
    EXPECT_TRUE(IsUserBreak(rtl::ETerminated("thread stopped")));
    EXPECT_TRUE(IsUserBreak(std::runtime_error("user break")));
    EXPECT_FALSE(IsUserBreak(rtl::Exception("user break!")));
    EXPECT_FALSE(IsUserBreak(rtl::Exception("user  break")));
    EXPECT_FALSE(IsUserBreak(rtl::EAbort("")));
    EXPECT_FALSE(IsUserBreak(rtl::EConvertError("ETerminated")));
    EXPECT_FALSE(IsUserBreak(std::runtime_error("ETerminated")));
}

TEST(ComFunctions, HasHighChars) {
    EXPECT_FALSE(HasHighChars(""));
    // 0x7F, the last ASCII code, still counts as plain; any byte from 0x80 up, as in UTF-8
    // Cyrillic, counts as high.
    EXPECT_FALSE(HasHighChars("plain ASCII \x7F"));
    EXPECT_TRUE(HasHighChars("Отчёт"));
    EXPECT_TRUE(HasHighChars("a\x80"));
}

// Each of the characters in the third case becomes an underscore, while spaces and non-ASCII
// letters stay. With keepDrive, the leading "C:\" survives and so does a leading "::", so the kept
// prefix depends on position rather than on a drive letter; the later colon of "::x:" is still
// replaced. "." and ".." become a single "_" in either mode, while ".a" is left alone.
TEST(ComFunctions, CleanPathText) {
    const struct {
        const char* text;
        bool keepDrive;
        const char* expected;
    } cases[] = {
        {"C:\\a:b", true, "C:\\a_b"},
        {"C:\\a:b", false, "C__a_b"},
        {"a\"*/:<>?[]\\|b", false, "a___________b"},
        {"::x:", true, "::x_"},
        {"file name.txt", false, "file name.txt"},
        {"Отчёт: итоги", false, "Отчёт_ итоги"},
        {".", false, "_"},
        {"..", false, "_"},
        {"..", true, "_"},
        {".a", false, ".a"},
        {"", false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(CleanPathText(c.text, c.keepDrive), c.expected) << c.text << " " << c.keepDrive;
}

// Only the part after the last slash is cleaned: "my dir [1]" keeps its space and brackets. In the
// name, spaces and control characters such as \r also become underscores, unlike in CleanPathText.
// A backslash is treated as a name character, not a separator. A trailing slash leaves an empty
// name and an unchanged path.
TEST(ComFunctions, CleanFileNameCleansOnlyTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/tmp/dir/a b\r.txt", "/tmp/dir/a_b_.txt"},
        {"/tmp/my dir [1]/x:y?.xls", "/tmp/my dir [1]/x_y_.xls"},
        {"report \"Итоги\".xls", "report__Итоги_.xls"},
        {"a\\b|c.xls", "a_b_c.xls"},
        {"/tmp/dir/..", "/tmp/dir/_"},
        {"/tmp/dir/", "/tmp/dir/"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(CleanFileName(path), expected) << path;
}

// The extension is replaced, or added when missing, according to EXPORT_SETTINGS/Export_Type in
// Settings.ini beside the program. A missing section or 0 gives .xls; 1 and 2 give .xlsm. The dot
// in the folder name out.d is not taken for an extension.
TEST(ComFunctions, ReportFileExtFollowsExportType) {
    const std::string ini = rtl::HostExeFolder() + "Settings.ini";
    const std::pair<const char*, const char*> cases[] = {
        {"[OTHER]\nx=1\n", ".xls"},
        {"[EXPORT_SETTINGS]\nExport_Type=0\n", ".xls"},
        {"[EXPORT_SETTINGS]\nExport_Type=1\n", ".xlsm"},
        {"[EXPORT_SETTINGS]\nExport_Type=2\n", ".xlsm"},
    };
    for (const auto& [settings, ext] : cases) {
        // Each pass writes its own contents to Settings.ini before the two calls.
        THostFileScope file(ini, settings);
        EXPECT_EQ(ReportFileExt("/tmp/out.d/report.txt"), std::string("/tmp/out.d/report") + ext) << settings;
        EXPECT_EQ(ReportFileExt("/tmp/out.d/report"), std::string("/tmp/out.d/report") + ext) << settings;
    }
}

// A process's own format (a console job's --format) stands above the shared setting; a
// value that names no format leaves the setting in charge.
TEST(ComFunctions, ReportFileExtTakesTheProcesssFormatFirst) {
    THostFileScope file(rtl::HostExeFolder() + "Settings.ini", "[EXPORT_SETTINGS]\nExport_Type=1\n");
    const std::pair<const char*, const char*> cases[] = {
        {"xlsx", ".xlsx"}, {" XLS ", ".xls"}, {"xlsm", ".xlsm"}, {"ods", ".xlsm"}};
    // CR_REPORT_FORMAT is read on each call. Its value is trimmed and compared without case, so "
    // XLS " gives .xls. "ods" names no known format, so the Export_Type=1 setting wins with .xlsm.
    for (const auto& [format, ext] : cases) {
        ::setenv("CR_REPORT_FORMAT", format, 1);
        EXPECT_EQ(ReportFileExt("/tmp/r.xls"), std::string("/tmp/r") + ext) << format;
    }
    ::unsetenv("CR_REPORT_FORMAT");
    // With the variable unset, the settings file alone decides again.
    EXPECT_EQ(ReportFileExt("/tmp/r.xls"), "/tmp/r.xlsm");
}

TEST(ComFunctions, CommaTextToList) {
    // The quoted item keeps its inner space and loses its quotes; an empty text gives an empty
    // list, not a null one.
    const auto list = CommaTextToList("a,\"b c\",d");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ((*list)[0], "a");
    EXPECT_EQ((*list)[1], "b c");
    EXPECT_EQ((*list)[2], "d");
    EXPECT_EQ(CommaTextToList("")->Count(), 0);
}

TEST(ComFunctions, DeleteFilesNeedsAListAndIgnoresFailures) {
    try {
        // A null list fails an assertion that carries its own text and the unit name, not an
        // ordinary exception.
        DeleteFiles(nullptr);
        FAIL() << "no assertion raised";
    } catch (const rtl::EAssertionFailed& e) {
        EXPECT_EQ(e.AssertMessage(), "pFiles=nil");
        EXPECT_EQ(e.Unit(), "COMUNITS/uComFunctions");
    }

    TTempFolder tmp;
    for (const char* name : {"a.xls", "b.xls", "c.xls", "d.xls"}) WriteFile(tmp / name, "x");
    std::filesystem::create_directory(tmp / "folder");
    // The list holds an existing file, a missing one, a path padded with spaces and a folder. The
    // missing entry and the folder fail quietly. The padded entry is trimmed before deletion,
    // since b.xls disappears. The folder is left in place.
    rtl::TStringList files{tmp / "a.xls", tmp / "missing.xls", " " + (tmp / "b.xls") + " ", tmp / "folder"};
    EXPECT_NO_THROW(DeleteFiles(&files));
    EXPECT_FALSE(std::filesystem::exists(tmp / "a.xls"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "b.xls"));
    EXPECT_TRUE(IsDir(tmp / "folder"));

    // The comma-separated form goes on after the missing middle entry, so d.xls is still deleted.
    EXPECT_NO_THROW(DeleteFilesCsv(tmp / "c.xls," + tmp / "nothing," + tmp / "d.xls"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "c.xls"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "d.xls"));
}

TEST(ComFunctions, DebugIniExistsBesideTheProgram) {
    const std::string debugIni = rtl::HostExeFolder() + "Debug.ini";
    // The file's state before the test is recorded rather than assumed, and the last check expects
    // that same state once the scope has ended.
    const bool before = std::filesystem::exists(debugIni);
    EXPECT_EQ(DebugIniExists(), before);
    {
        THostFileScope file(debugIni, "[DEBUG]\n");
        EXPECT_TRUE(DebugIniExists());
    }
    EXPECT_EQ(DebugIniExists(), before);
}

TEST(ComFunctions, OrderPair) {
    const struct {
        double a, b, lo, hi;
    } cases[] = {{3, 1, 1, 3}, {1, 3, 1, 3}, {2, 2, 2, 2}, {-0.5, -1.5, -1.5, -0.5}};
    for (const auto& c : cases) {
        double a = c.a, b = c.b;
        OrderPair(a, b);
        EXPECT_EQ(a, c.lo);
        EXPECT_EQ(b, c.hi);
    }
}

}  // namespace
