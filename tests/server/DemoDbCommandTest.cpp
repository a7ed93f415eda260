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

TRun Console(const std::string& args) {
    TRun r;
    const std::string command = rtl::HostExeFolder() + "console " + args + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) r.output += buf.data();
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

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
    EXPECT_EQ(Console("demo-db").code, 2);
    EXPECT_EQ(Console("demo-db --help").code, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "b.db"));
}

}  // namespace
