// Where the program keeps what its user writes: the configuration folder the environment
// names, and a private temporary folder that no other user can plant or share.
#include "rtl/UserFolders.h"

#include "TestUtil.h"
#include "rtl/Exceptions.h"
#include "rtl/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope (unset with nullopt).
class TEnvScope {
public:
    TEnvScope(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~TEnvScope() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

const std::string kProgram = rtl::ChangeFileExt(rtl::ExtractFileName(rtl::HostExeName()), "");

TEST(UserFolders, TheConfigurationFolderFollowsTheEnvironment) {
    const struct {
        std::optional<std::string> Xdg, Home;
        std::string Expected;
    } cases[] = {
        {"/xdg/conf", "/home/op", "/xdg/conf/" + kProgram + "/"},
        {"/xdg/conf/", "/home/op", "/xdg/conf/" + kProgram + "/"},
        {std::nullopt, "/home/op", "/home/op/.config/" + kProgram + "/"},
        {"", "/home/op", "/home/op/.config/" + kProgram + "/"},
        // A relative folder would depend on where the program was started: not taken.
        {"conf", "/home/op", "/home/op/.config/" + kProgram + "/"},
    };
    for (const auto& c : cases) {
        TEnvScope xdg("XDG_CONFIG_HOME", c.Xdg), home("HOME", c.Home);
        EXPECT_EQ(rtl::UserConfigFolder(), c.Expected) << c.Xdg.value_or("(unset)");
    }
}

TEST(UserFolders, SettingsAreTheUsersOverThoseBesideTheProgram) {
    rtltest::TempDir dir;
    TEnvScope xdg("XDG_CONFIG_HOME", dir.Path());
    const rtl::TIniFile ini = rtl::ProgramSettingsFile("Settings.ini");
    EXPECT_EQ(ini.FileName(), dir.Path(kProgram + "/Settings.ini"));
    EXPECT_EQ(ini.FallbackName(), rtl::HostExeFolder() + "Settings.ini");

    EXPECT_FALSE(rtl::ProgramFileExists("Marker.ini"));
    fs::create_directories(dir.Path(kProgram));
    rtltest::WriteFile(dir.Path(kProgram + "/Marker.ini"), "");
    EXPECT_TRUE(rtl::ProgramFileExists("Marker.ini"));
}

TEST(UserFolders, TheTemporaryFolderIsTheUsersAlone) {
    rtltest::TempDir dir;
    TEnvScope tmp("TMPDIR", dir.Path());
    const std::string expected = dir.Path(kProgram + "-" + std::to_string(::geteuid())) + "/";
    EXPECT_EQ(rtl::UserTempFolder(), expected);
    EXPECT_EQ(fs::status(expected).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(rtl::UserTempFolder(), expected) << "the same folder the next time";

    // Planted under its name: a link to a folder elsewhere, a folder others may write.
    fs::remove(expected);
    fs::create_directory(dir.Path("elsewhere"));
    fs::create_directory_symlink(dir.Path("elsewhere"), rtl::ExcludeTrailingPathDelimiter(expected));
    EXPECT_TRUE(
        rtltest::ThrowsWith<rtl::EInOutError>([] { rtl::UserTempFolder(); }, expected.substr(0, expected.size() - 1)));
    fs::remove(rtl::ExcludeTrailingPathDelimiter(expected));
    fs::create_directory(expected);
    fs::permissions(expected, fs::perms::all);
    EXPECT_TRUE(rtltest::ThrowsWith<rtl::EInOutError>([] { rtl::UserTempFolder(); }, "only this user may write"));
}

}  // namespace
