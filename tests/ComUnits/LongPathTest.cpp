// The long-path file functions on real files of a temporary folder.
#include "ComUnits/uLongPathFilesFunctions.h"
#include "ComUnits/uLongPathFunctions.h"

#include "TempFolder.h"

#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

class LongPath : public ::testing::Test {
protected:
    // The temporary folder every test works in; joining it with a name by / gives a path string.
    TTempFolder tmp;
};

TEST_F(LongPath, UniqueFileNameCountsFromZeroBeforeTheExtension) {
    // A free name comes back unchanged; the counter starts only once the name is taken.
    EXPECT_EQ(LPUniqueFileName(tmp / "r.xls"), tmp / "r.xls");
    WriteFile(tmp / "r.xls", "");
    EXPECT_EQ(LPUniqueFileName(tmp / "r.xls"), tmp / "r0.xls");
    WriteFile(tmp / "r0.xls", "");
    EXPECT_EQ(LPUniqueFileName(tmp / "r.xls"), tmp / "r1.xls");
    fs::create_directory(tmp / "r1.xls");
    EXPECT_EQ(LPUniqueFileName(tmp / "r.xls"), tmp / "r2.xls") << "a folder takes the name too";

    WriteFile(tmp / "plain", "");
    // Without an extension the number goes at the end.
    EXPECT_EQ(LPUniqueFileName(tmp / "plain"), tmp / "plain0");
    fs::create_directory(tmp / "d.x");
    WriteFile(tmp / "d.x/report.tar.gz", "");
    WriteFile(tmp / "d.x/plain", "");
    // A dot in a folder name is no extension: "plain" still becomes "plain0".
    EXPECT_EQ(LPUniqueFileName(tmp / "d.x/plain"), tmp / "d.x/plain0");
    // Only the last extension stays behind the number: "report.tar.gz" becomes "report.tar0.gz".
    EXPECT_EQ(LPUniqueFileName(tmp / "d.x/report.tar.gz"), tmp / "d.x/report.tar0.gz");
}

// A name the file system cuts short (a NUL inside: an address read from a database row)
// names one existing file whatever the number; the search ends with an error naming it.
// It is run in a child process under an alarm, since a search without a bound never ends.
TEST_F(LongPath, UniqueFileNameGivesUpAfterTheBound) {
    WriteFile(tmp / "x", "");
    // The name holds a NUL; in the expected error message it appears as "?".
    const std::string cut = tmp / "x" + std::string(1, '\0') + "y.xls";
    // The search runs in a forked child, so a search that never ends costs only the child, which
    // the alarm then ends.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(20);
        try {
            // Exit code 0 means the expected error, 2 a different message and 3 no error at all;
            // _exit leaves the child without running destructors or gtest's exit handling.
            LPUniqueFileName(cut);
        } catch (const rtl::EInOutError& e) {
            ::_exit(e.Message().find("No free name for \"" + tmp / "x" + "?y.xls\"") != std::string::npos ? 0 : 2);
        }
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Passes only when the child exited on its own with code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " (14: SIGALRM, the search did not end)";
}

TEST_F(LongPath, ForceDirectories) {
    // An empty name is an error, not a false result.
    EXPECT_THROW(LPForceDirectories(""), rtl::EInOutError);
    EXPECT_TRUE(LPForceDirectories(tmp / "a/b/c"));
    EXPECT_TRUE(IsDir(tmp / "a/b/c"));
    // A trailing slash is accepted.
    EXPECT_TRUE(LPForceDirectories(tmp / "x/y/"));
    EXPECT_TRUE(IsDir(tmp / "x/y"));
    EXPECT_TRUE(LPForceDirectories(tmp / "a/b")) << "an existing folder";
    // The root already exists and counts as success.
    EXPECT_TRUE(LPForceDirectories("/"));
    WriteFile(tmp / "file", "");
    // A file standing in the path gives false.
    EXPECT_FALSE(LPForceDirectories(tmp / "file/sub"));
    EXPECT_TRUE(LPCreateDir(tmp / "one"));
    // LPCreateDir makes one level and fails when the parent is missing.
    EXPECT_FALSE(LPCreateDir(tmp / "two/three")) << "one level only";
    EXPECT_TRUE(LPDirectoryExists(tmp / "one"));
    // A plain file is not a directory.
    EXPECT_FALSE(LPDirectoryExists(tmp / "file"));
}

TEST_F(LongPath, MoveFileReplacesAnExistingTarget) {
    WriteFile(tmp / "from.txt", "new");
    WriteFile(tmp / "to.txt", "old");
    // The existing target is replaced by the source's content.
    EXPECT_TRUE(LPMoveFile(tmp / "from.txt", tmp / "to.txt"));
    EXPECT_FALSE(fs::exists(tmp / "from.txt"));
    EXPECT_EQ(ReadFile(tmp / "to.txt"), "new");

    EXPECT_FALSE(LPMoveFile(tmp / "from.txt", tmp / "again.txt")) << "the source is gone";
    fs::create_directory(tmp / "folder");
    // A folder as the target refuses the move, and the source keeps its content.
    EXPECT_FALSE(LPMoveFile(tmp / "to.txt", tmp / "folder"));
    EXPECT_EQ(ReadFile(tmp / "to.txt"), "new");
    EXPECT_TRUE(LPMoveFile(tmp / "to.txt", tmp / "folder/moved.txt"));
    EXPECT_EQ(ReadFile(tmp / "folder/moved.txt"), "new");
}

TEST_F(LongPath, CopyFileHonoursFailIfExists) {
    WriteFile(tmp / "src", "source");
    WriteFile(tmp / "dst", "target");
    EXPECT_FALSE(LPCopyFile(tmp / "src", tmp / "dst", true));
    EXPECT_EQ(ReadFile(tmp / "dst"), "target");
    EXPECT_TRUE(LPCopyFile(tmp / "src", tmp / "dst", false));
    EXPECT_EQ(ReadFile(tmp / "dst"), "source");
    EXPECT_TRUE(LPCopyFile(tmp / "src", tmp / "new", true));
    EXPECT_EQ(ReadFile(tmp / "new"), "source");
    EXPECT_FALSE(LPCopyFile(tmp / "none", tmp / "x", false));
    EXPECT_EQ(ReadFile(tmp / "src"), "source");
}

TEST_F(LongPath, DeleteFileTrimsTheName) {
    WriteFile(tmp / "del.txt", "");
    // Leading and trailing blanks, the tab included, are trimmed before deleting.
    EXPECT_TRUE(LPDeleteFile("  " + (tmp / "del.txt") + " \t"));
    EXPECT_FALSE(fs::exists(tmp / "del.txt"));
    EXPECT_FALSE(LPDeleteFile(tmp / "del.txt"));
    fs::create_directory(tmp / "dir");
    // A directory is not deleted by it and stays in place.
    EXPECT_FALSE(LPDeleteFile(tmp / "dir"));
    EXPECT_TRUE(IsDir(tmp / "dir"));
}

// Sets the file's modification time to the given local time.
void SetLocalMTime(const std::string& name, int year, int month, int day, int hour, int min, int sec) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    // -1 lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    // Access and modification times are both set to the same local instant.
    const timeval times[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
    ASSERT_EQ(::utimes(name.c_str(), times), 0);
}

TEST_F(LongPath, FileAgeIsTheLocalDosDateTimeOfFilesOnly) {
    WriteFile(tmp / "f", "");
    SetLocalMTime(tmp / "f", 2021, 6, 15, 10, 20, 31);
    // DOS packing puts the years since 1980 in the top bits, then month, day, hour, minute and the
    // seconds halved: 41<<25 | 6<<21 | 15<<16 | 10<<11 | 20<<5 | 15, so the 31 seconds are stored
    // as 15.
    const std::int32_t expected = static_cast<std::int32_t>(((2021u - 1980u) << 25) | (6u << 21) | (15u << 16) |
                                                            (10u << 11) | (20u << 5) | (31u / 2));
    EXPECT_EQ(LPFileAge(tmp / "f"), expected);
    EXPECT_TRUE(LPFileExists(tmp / "f"));

    fs::create_directory(tmp / "dir");
    // A folder and a missing name both give -1.
    EXPECT_EQ(LPFileAge(tmp / "dir"), -1);
    EXPECT_FALSE(LPFileExists(tmp / "dir"));
    EXPECT_EQ(LPFileAge(tmp / "missing"), -1);
    EXPECT_FALSE(LPFileExists(tmp / "missing"));
    EXPECT_FALSE(LPFileExists(""));

    // Outside the DOS date range: no age, but the file is there.
    SetLocalMTime(tmp / "f", 1975, 1, 2, 0, 0, 0);
    // 1975 is before the 1980 start of DOS dates, so the age is -1 while LPFileExists still finds
    // the file.
    EXPECT_EQ(LPFileAge(tmp / "f"), -1);
    EXPECT_TRUE(LPFileExists(tmp / "f"));
}

TEST_F(LongPath, CopyFilesMakesTheTargetFolders) {
    WriteFile(tmp / "a.txt", "A");
    WriteFile(tmp / "b c.txt", "B");
    fs::create_directory(tmp / "old");
    WriteFile(tmp / "old/b2.txt", "stale");
    // Both lists are comma separated; the source name with a blank is quoted.
    const std::string from = (tmp / "a.txt") + ",\"" + (tmp / "b c.txt") + "\"";
    // The first target needs the folders x/y made; the second overwrites the stale file.
    const std::string to = (tmp / "x/y/a2.txt") + "," + (tmp / "old/b2.txt");
    EXPECT_TRUE(LPCopyFiles(from, to));
    EXPECT_EQ(ReadFile(tmp / "x/y/a2.txt"), "A");
    EXPECT_EQ(ReadFile(tmp / "old/b2.txt"), "B");

    EXPECT_FALSE(LPCopyFiles(from, tmp / "z/only.txt"));
    // One target for two sources fails before any folder is made.
    EXPECT_FALSE(fs::exists(tmp / "z")) << "lists of different lengths copy nothing";
    // A missing source makes the copy fail.
    EXPECT_FALSE(LPCopyFiles(tmp / "missing.txt", tmp / "w/m.txt"));
}

TEST_F(LongPath, ExpandFileNameGivesAbsolutePaths) {
    // Relative names resolve against the temporary folder while this scope lives; here holds that
    // folder as the system reports it.
    TCurrentDirScope cwd(tmp.Path());
    const std::string here = fs::current_path().string();
    // An empty name stays empty in both functions.
    EXPECT_EQ(LPExpandFileName(""), "");
    EXPECT_EQ(LPExpandUNCFileName(""), "");
    EXPECT_EQ(LPExpandFileName("x.txt"), here + "/x.txt");
    // ".." and "." parts are resolved away.
    EXPECT_EQ(LPExpandFileName("sub/../y/./z.xls"), here + "/y/z.xls");
    EXPECT_EQ(LPExpandFileName("/var/../tmp/r.xls"), "/tmp/r.xls");
    EXPECT_EQ(LPExpandUNCFileName("sub/r.xls"), here + "/sub/r.xls");
    // An absolute path comes back as it is.
    EXPECT_EQ(LPExpandUNCFileName("/srv/share/r.xls"), "/srv/share/r.xls");
}

}  // namespace
