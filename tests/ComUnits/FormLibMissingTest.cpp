// Without the form library beside the program, the first wrapper that needs it stops
// with the message naming where it was looked for.
#include "ComUnits/uComFormLibInt.h"

#include "rtl/Exceptions.h"
#include "rtl/Files.h"

#include <gtest/gtest.h>

namespace {

TEST(FormLibLink, AMissingLibraryFileIsNamedWithItsPath) {
    const std::string path = rtl::HostExeFolder() + "ComFormLibs.dll";
    ASSERT_FALSE(rtl::FileExists(path)) << "this program's folder holds no form library";
    const std::string expected = "uComFormLibInt.LoadLib: \"" + path + "\" library is not found";
    try {
        SortDBGridB(nullptr, "Карты");
        FAIL() << "the missing library must be reported";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.ClassName(), "Exception");
        EXPECT_EQ(e.Message(), expected);
    }
    TSMTPConnectInfo server;
    TEMailMessageComInfo from;
    TEMailMessageToInfo letter;
    rtl::TStringList jobs;
    EXPECT_THROW(RunMailSenderEx(jobs, server, from, letter, "Reports.zip", nullptr), rtl::Exception);
}

}  // namespace
