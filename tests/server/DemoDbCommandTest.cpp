// console demo-db as an operator runs it: a database made, an existing file refused,
// bad arguments named, the exit codes.
#include "OraTestSupport.h"

#include "rtl/Files.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

namespace {

struct TRun {
    int code = -1;
    std::string output;
};

FILE* Start(const std::string& args) {
    return ::popen((rtl::HostExeFolder() + "console " + args + " 2>&1").c_str(), "r");
}

TRun Finish(FILE* p) {
    TRun r;
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.output += buf.data();
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TRun Console(const std::string& args) { return Finish(Start(args)); }

TEST(DemoDbCommand, MakesTheDatabaseAndRefusesWhatItCannotDo) {
    oratest::TTempDir dir;
    const std::string file = dir / "demo.db";
    const TRun made = Console("demo-db --cards 20 --servicings 50 --seed 2 " + file);
    EXPECT_EQ(made.code, 0) << made.output;
    EXPECT_NE(made.output.find("Made " + file + " (schema RUV)"), std::string::npos) << made.output;
    EXPECT_NE(made.output.find("cards 36"), std::string::npos)
        << made.output;  // two loyalty cards, two fleets of seven
    EXPECT_TRUE(std::filesystem::exists(file));
    const TRun again = Console("demo-db " + file);
    EXPECT_EQ(again.code, 2);  // a bad argument like any other
    EXPECT_NE(again.output.find("already exists"), std::string::npos) << again.output;
    const TRun bad = Console("demo-db --cards many " + dir / "b.db");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.output.find("--cards needs a whole number of at least 1, not \"many\""), std::string::npos) << bad.output;
    // Bounds and names: a slip of the keyboard is refused before the disk fills; the
    // schema's name goes into the statements.
    const std::pair<std::string, std::string> refused[] = {
        {"--servicings 50000001", "--servicings 50000001 is more than 50000000"},
        {"--cards 10000001", "--cards 10000001 is more than 10000000"},
        {"--schema 'RUV; --'", "--schema \"RUV; --\" is not a schema name"},
    };
    for (const auto& [args, says] : refused) {
        const TRun r = Console("demo-db " + args + " " + dir / "b.db");
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find(says), std::string::npos) << args << "\n" << r.output;
    }
    EXPECT_EQ(Console("demo-db").code, 2);
    EXPECT_EQ(Console("demo-db --help").code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.db"));
}

// Two runs making one file at the same moment: one makes it whole, the other is told the
// file exists; neither takes the other's work, and no work file is left.
TEST(DemoDbCommand, TwoRunsOnOneFileAtOnceLeaveOneWholeDatabase) {
    oratest::TTempDir dir;
    const std::string file = dir / "demo.db";
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(file);
        const std::string args = "demo-db --cards 300 --servicings 20000 " + file;
        FILE* a = Start(args);
        FILE* b = Start(args);
        const TRun ra = Finish(a), rb = Finish(b);
        EXPECT_EQ((ra.code == 0) + (rb.code == 0), 1) << ra.output << "\n" << rb.output;
        const TRun& refused = ra.code == 0 ? rb : ra;
        EXPECT_NE(refused.output.find("\"" + file + "\" already exists"), std::string::npos) << refused.output;
        {
            auto db = ora::OpenSQLiteConnection(file);
            auto check = db->Prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check->Step());
            EXPECT_EQ(check->ColumnText(0), "ok");
            // As many servicings as the run that made it says (the loyalty programme adds
            // its own to those asked for).
            const TRun& made = ra.code == 0 ? ra : rb;
            const std::size_t said = made.output.rfind("servicings ");
            ASSERT_NE(said, std::string::npos) << made.output;
            auto count = db->Prepare("SELECT COUNT(*) FROM SERVICING");
            ASSERT_TRUE(count->Step());
            EXPECT_EQ(count->ColumnInt(0), std::stoi(made.output.substr(said + 11)));
            EXPECT_GE(count->ColumnInt(0), 20000);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
    }
}

}  // namespace
