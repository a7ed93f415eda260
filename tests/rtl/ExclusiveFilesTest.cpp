// Files created and named in one exclusive step: the numbered series, names planted in
// the folder, processes claiming one name at once, the bound on the names tried, moves
// across file systems, and the work files of processes that died.
#include "rtl/ExclusiveFiles.h"

#include "TestUtil.h"
#include "rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using rtltest::ReadFile;
using rtltest::ThrowsWith;
using rtltest::WriteFile;

namespace {

namespace fs = std::filesystem;

void Write(const rtl::TNewFile& f, const std::string& text) {
    ASSERT_EQ(::write(f.Handle(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(ExclusiveFiles, NumberedSeriesCountsFromZeroBeforeTheExtension) {
    EXPECT_EQ(rtl::NumberedFileName("/a/Rep.xlsx", 0), "/a/Rep.xlsx");
    EXPECT_EQ(rtl::NumberedFileName("/a/Rep.xlsx", 1), "/a/Rep0.xlsx");
    EXPECT_EQ(rtl::NumberedFileName("/a/Rep.xlsx", 12), "/a/Rep11.xlsx");
    EXPECT_EQ(rtl::NumberedFileName("/a.b/plain", 1), "/a.b/plain0");
}

// Whatever holds a name (a file, a link to another file, a link to nothing, a folder), the
// claim passes it by: nothing is written through a link, nothing is replaced.
TEST(ExclusiveFiles, AClaimPassesEveryPlantedNameBy) {
    rtltest::TempDir dir;
    WriteFile(dir.Path("victim"), "precious");
    WriteFile(dir.Path("r.xlsx"), "earlier report");
    fs::create_symlink(dir.Path("victim"), dir.Path("r0.xlsx"));
    fs::create_symlink(dir.Path("nowhere"), dir.Path("r1.xlsx"));
    fs::create_directory(dir.Path("r2.xlsx"));

    rtl::TNewFile f = rtl::CreateNewFile(dir.Path("r.xlsx"), true);
    EXPECT_EQ(f.Name(), dir.Path("r3.xlsx"));
    Write(f, "new");
    f.Commit();
    EXPECT_EQ(ReadFile(dir.Path("r3.xlsx")), "new");
    EXPECT_EQ(ReadFile(dir.Path("victim")), "precious");
    EXPECT_EQ(ReadFile(dir.Path("r.xlsx")), "earlier report");
    EXPECT_FALSE(fs::exists(dir.Path("nowhere"))) << "a dangling link was followed";

    WriteFile(dir.Path("moved"), "moved report");
    EXPECT_EQ(rtl::MoveToNewName(dir.Path("moved"), dir.Path("r.xlsx"), true), dir.Path("r4.xlsx"));
    EXPECT_EQ(ReadFile(dir.Path("r4.xlsx")), "moved report");
    EXPECT_FALSE(fs::exists(dir.Path("moved")));
    WriteFile(dir.Path("copied"), "copied report");
    EXPECT_EQ(rtl::CopyToNewName(dir.Path("copied"), dir.Path("r.xlsx"), true), dir.Path("r5.xlsx"));
    EXPECT_EQ(ReadFile(dir.Path("copied")), "copied report");

    // Without numbering a taken name is an error naming it, and the source stays.
    EXPECT_TRUE(ThrowsWith<rtl::EInOutError>([&] { rtl::CreateNewFile(dir.Path("r0.xlsx"), false); },
                                             dir.Path("r0.xlsx") + "\": File exists"));
    EXPECT_TRUE(ThrowsWith<rtl::EInOutError>([&] { rtl::MoveToNewName(dir.Path("copied"), dir.Path("r.xlsx"), false); },
                                             dir.Path("r.xlsx") + "\": File exists"));
    EXPECT_EQ(ReadFile(dir.Path("copied")), "copied report");
    EXPECT_EQ(ReadFile(dir.Path("victim")), "precious");
    // A folder that is missing fails at once, naming the name and the cause.
    EXPECT_TRUE(ThrowsWith<rtl::EInOutError>([&] { rtl::CreateNewFile(dir.Path("no/r.xlsx"), true); },
                                             dir.Path("no/r.xlsx") + "\": No such file or directory"));
}

// Processes that create, move or copy a file to one name at the same moment each end with
// a name of their own, holding their own content.
TEST(ExclusiveFiles, ProcessesClaimingOneNameAtOnceEachGetTheirOwn) {
    rtltest::TempDir dir;
    constexpr int kProcesses = 6, kRounds = 15;
    std::set<std::string> names;
    for (int round = 0; round < kRounds; ++round) {
        int go[2], answers[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(answers), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(go[1]);
                const std::string mine = "round " + std::to_string(round) + " process " + std::to_string(p);
                const std::string own = dir.Path("own-" + std::to_string(round) + "-" + std::to_string(p));
                WriteFile(own, mine);
                char c;
                (void)::read(go[0], &c, 1);  // all start together
                std::string taken;
                try {
                    if (p % 3 == 0) {
                        rtl::TNewFile f = rtl::CreateNewFile(dir.Path("Отчет.xlsx"), true);
                        if (::write(f.Handle(), mine.data(), mine.size()) != static_cast<ssize_t>(mine.size()))
                            ::_exit(3);
                        f.Commit();
                        taken = f.Name();
                    } else if (p % 3 == 1) {
                        taken = rtl::MoveToNewName(own, dir.Path("Отчет.xlsx"), true);
                    } else {
                        taken = rtl::CopyToNewName(own, dir.Path("Отчет.xlsx"), true);
                    }
                } catch (const std::exception& e) {
                    taken = std::string("error: ") + e.what();
                }
                taken += "\n";
                (void)::write(answers[1], taken.data(), taken.size());
                ::_exit(0);
            }
            children.push_back(pid);
        }
        ::close(go[0]);
        ::close(answers[1]);
        ::close(go[1]);  // the start signal: every read returns
        std::string all;
        char buf[4096];
        for (ssize_t n; (n = ::read(answers[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
        ::close(answers[0]);
        for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
        int count = 0;
        for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1, ++count) {
            const std::string name = all.substr(at, end - at);
            ASSERT_EQ(name.rfind("error", 0), std::string::npos) << name;
            EXPECT_TRUE(names.insert(name).second) << "two processes took " << name;
            const std::string content = ReadFile(name);
            EXPECT_EQ(content.rfind("round " + std::to_string(round) + " process ", 0), 0u) << name << ": " << content;
        }
        EXPECT_EQ(count, kProcesses);
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kProcesses * kRounds));
}

// A name the file system cuts short (a NUL inside) names one existing file whatever the
// number: the claim gives up after the bound, naming the name, instead of trying for ever.
TEST(ExclusiveFiles, AClaimGivesUpAfterTheBound) {
    rtltest::TempDir dir;
    WriteFile(dir.Path("x"), "");
    const std::string cut = dir.Path("x") + std::string(1, '\0') + "y.xlsx";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ThrowsWith<rtl::EInOutError>([&] { rtl::CreateNewFile(cut, true); },
                                             "No free name for \"" + dir.Path("x") + "?y.xlsx\": the 10000 names"));
    WriteFile(dir.Path("src"), "s");
    EXPECT_TRUE(ThrowsWith<rtl::EInOutError>([&] { rtl::MoveToNewName(dir.Path("src"), cut, true); },
                                             "names tried are all taken"));
    EXPECT_EQ(ReadFile(dir.Path("src")), "s");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// On another file system the file is copied beside the name first: the name holds the
// whole file or nothing, the source goes only afterwards, no work file stays.
TEST(ExclusiveFiles, AMoveAcrossFileSystemsCopiesBesideTheName) {
    rtltest::TempDir dir;
    std::string other = "/dev/shm/exclusive_XXXXXX";
    struct stat a {
    }, b{};
    if (::stat("/dev/shm", &b) != 0 || ::stat(dir.Path().c_str(), &a) != 0 || a.st_dev == b.st_dev ||
        !::mkdtemp(other.data()))
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string src = other + "/r.xlsx";
    WriteFile(src, std::string(300000, 'r'));
    ::chmod(src.c_str(), 0640);
    WriteFile(dir.Path("r.xlsx"), "older");
    EXPECT_EQ(rtl::MoveToNewName(src, dir.Path("r.xlsx"), true), dir.Path("r0.xlsx"));
    EXPECT_EQ(ReadFile(dir.Path("r0.xlsx")), std::string(300000, 'r'));
    EXPECT_EQ(fs::status(dir.Path("r0.xlsx")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(ReadFile(dir.Path("r.xlsx")), "older");
    EXPECT_FALSE(fs::exists(src));
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.Path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"r.xlsx", "r0.xlsx"}));
    fs::remove_all(other);
}

// Work files carry their process: those of a process that died go, those of a living
// one stay, and nothing that is not a plain file of this user is touched.
TEST(ExclusiveFiles, StaleWorkFilesOfGoneProcessesAreRemoved) {
    rtltest::TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        rtl::TNewFile f = rtl::CreateWorkFile(dir.Path("report"), ".xlsx");
        (void)::write(f.Handle(), "partial", 7);
        const std::string name = f.Name() + "\n";
        (void)::write(ready[1], name.data(), name.size());
        for (;;) ::pause();  // killed while "saving"
    }
    ::close(ready[1]);
    std::string dead;
    char buf[4096];
    for (ssize_t n; dead.find('\n') == std::string::npos && (n = ::read(ready[0], buf, sizeof buf)) > 0;)
        dead.append(buf, static_cast<std::size_t>(n));
    ::close(ready[0]);
    dead.pop_back();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(fs::exists(dead)) << dead;

    const std::string gone = std::to_string(child);
    rtl::TNewFile living = rtl::CreateWorkFile(dir.Path("report"), ".xlsx");
    WriteFile(dir.Path("victim"), "precious");
    fs::create_symlink(dir.Path("victim"), dir.Path("link.~" + gone + "-7.xlsx"));
    fs::create_directory(dir.Path("folder.~" + gone + "-8"));
    WriteFile(dir.Path("Отчет.~" + gone + "-x.xlsx"), "not a work file name");
    WriteFile(dir.Path("Отчет.~" + gone + "-9.xlsx.bak~"), "not a work file name");

    EXPECT_EQ(rtl::RemoveStaleWorkFiles(dir.Path()), 1);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(living.Name()));
    EXPECT_TRUE(fs::is_symlink(dir.Path("link.~" + gone + "-7.xlsx")));
    EXPECT_EQ(ReadFile(dir.Path("victim")), "precious");
    EXPECT_TRUE(fs::is_directory(dir.Path("folder.~" + gone + "-8")));
    EXPECT_TRUE(fs::exists(dir.Path("Отчет.~" + gone + "-x.xlsx")));
    EXPECT_TRUE(fs::exists(dir.Path("Отчет.~" + gone + "-9.xlsx.bak~")));
    EXPECT_EQ(rtl::RemoveStaleWorkFiles(dir.Path("missing")), 0);
}

}  // namespace
