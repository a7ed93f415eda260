// Shared icons loaded from a module's registered resources.
#include "vcl/Icons.h"

#include "rtl/Module.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace vcl;

// One image as the directory describes it: width and height are the single bytes stored in the
// entry, and bits is the per-pixel bit count.
struct Image {
    unsigned char width, height;  // 0 stands for 256
    std::uint16_t bits;
};

// An .ico file: the directory (reserved 0, type 1, count), one 16-byte entry per image,
// then 8 bytes of data per image.
std::vector<unsigned char> IcoFile(const std::vector<Image>& images) {
    // The 6-byte header is reserved 0, type 1 and the image count as a little-endian 16-bit value.
    // Only the low byte of the count is taken, so more than 255 images would wrap.
    std::vector<unsigned char> b = {0, 0, 1, 0, static_cast<unsigned char>(images.size()), 0};
    // The first image's data starts right after the directory. For three images that is 6 + 16 * 3
    // = 54.
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
    for (const Image& im : images) {
        // Entry layout: width, height, colour count 0, reserved 0, planes 1, bit count in two
        // little-endian bytes, data size 8 and the data offset. With three images the offsets are
        // 54, 62 and 70.
        const unsigned char entry[16] = {im.width, im.height, 0, 0, 1, 0,
                                         static_cast<unsigned char>(im.bits), static_cast<unsigned char>(im.bits >> 8),
                                         8, 0, 0, 0,
                                         static_cast<unsigned char>(offset), static_cast<unsigned char>(offset >> 8), 0, 0};
        b.insert(b.end(), entry, entry + 16);
        offset += 8;
    }
    // Every image's data is the same 8 filler bytes, so a three-image file is 54 + 24 = 78 bytes
    // long.
    b.insert(b.end(), 8 * images.size(), 0xAB);
    return b;
}

// Resources must outlive their registration: static data, as a module's would be.
const std::vector<unsigned char> kTwoSizes = IcoFile({{16, 16, 32}, {48, 48, 8}, {32, 32, 32}});
// The first entry's 0 width and height bytes stand for 256, which makes it larger than the 64x64
// image beside it.
const std::vector<unsigned char> kLarge = IcoFile({{0, 0, 32}, {64, 64, 32}});
const std::vector<unsigned char> kGarbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'};
// This copy drops the last byte, so the last image's data runs one byte past the end of the file.
const std::vector<unsigned char> kTruncated(kTwoSizes.begin(), kTwoSizes.end() - 1);

// Each test starts with the same registrations and ends with the icons and resources of both fake
// modules released.
class Icons : public ::testing::Test {
protected:
    // Two fake modules: any distinct addresses serve as module bases.
    const void* const moduleA = &kTwoSizes;
    const void* const moduleB = &kLarge;

    // Module A holds one valid icon group, two broken ones and valid icon bytes filed under the
    // bitmap type. Module B holds a valid group under the same name as module A's.
    void SetUp() override {
        rtl::RegisterResource(moduleA, rtl::RT_GROUP_ICON, "MAINICON", kTwoSizes);
        rtl::RegisterResource(moduleA, rtl::RT_GROUP_ICON, "GARBAGE", kGarbage);
        rtl::RegisterResource(moduleA, rtl::RT_GROUP_ICON, "TRUNCATED", kTruncated);
        rtl::RegisterResource(moduleA, rtl::RT_BITMAP, "PICTURE", kTwoSizes);
        rtl::RegisterResource(moduleB, rtl::RT_GROUP_ICON, "MAINICON", kLarge);
    }
    // Each module's icons are freed before its resources are unregistered, so no loaded icon
    // outlives the data it was read from.
    void TearDown() override {
        for (const void* m : {moduleA, moduleB}) {
            FreeModuleIcons(m);
            rtl::UnregisterResources(m);
        }
    }
};

// Of 16x16x32, 48x48x8 and 32x32x32, the 48x48 image is reported even though its bit count is the
// lowest, so size decides before colour depth.
TEST_F(Icons, LoadingTwiceGivesTheSameHandleAndTheLargestImage) {
    const HICON icon = LoadIconShared(moduleA, "MAINICON");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconShared(moduleA, "MAINICON"), icon);
    EXPECT_EQ(LoadIconShared(moduleA, "mainIcon"), icon) << "resource names ignore case";
    const TIconInfo info = GetIconInfo(icon);
    EXPECT_EQ(info.Width, 48);
    EXPECT_EQ(info.Height, 48);
    EXPECT_EQ(info.BitCount, 8);
    EXPECT_EQ(info.Images, 3);
    const auto bytes = GetIconBytes(icon);
    ASSERT_GE(bytes.size(), 6u) << "a face draws the icon from its file bytes";
    EXPECT_EQ(bytes[2], 1) << "the bytes are an .ico file";
    EXPECT_TRUE(GetIconBytes(nullptr).empty());

    // The cache is keyed by module as well as by name.
    const HICON other = LoadIconShared(moduleB, "MAINICON");
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, icon) << "the same name in another module is another icon";
    EXPECT_EQ(GetIconInfo(other).Width, 256) << "a width byte of 0 means 256";
    EXPECT_EQ(GetIconInfo(other).Height, 256);
}

// Every failure gives a null handle, and a null handle reads back as all-zero info.
TEST_F(Icons, MissingOrBrokenResourcesGiveNoIcon) {
    EXPECT_EQ(LoadIconShared(moduleA, "NOSUCHICON"), nullptr);
    EXPECT_EQ(LoadIconShared(moduleA, "GARBAGE"), nullptr);
    EXPECT_EQ(LoadIconShared(moduleA, "TRUNCATED"), nullptr);
    // PICTURE holds well-formed icon bytes, so it is refused for its resource type, not for its
    // content.
    EXPECT_EQ(LoadIconShared(moduleA, "PICTURE"), nullptr) << "a bitmap is not an icon group";
    // This address was never registered as a module.
    EXPECT_EQ(LoadIconShared(&kGarbage, "MAINICON"), nullptr) << "a module with no resources";
    const TIconInfo none = GetIconInfo(nullptr);
    EXPECT_EQ(none.Width, 0);
    EXPECT_EQ(none.Height, 0);
    EXPECT_EQ(none.Images, 0);
}

// After freeing, the stale handle reads like a null one (Width 0), and loading again rebuilds the
// icon from the still-registered bytes.
TEST_F(Icons, FreeModuleIconsFreesOnlyThatModulesIcons) {
    const HICON a = LoadIconShared(moduleA, "MAINICON");
    const HICON b = LoadIconShared(moduleB, "MAINICON");
    ASSERT_TRUE(a && b);
    FreeModuleIcons(moduleA);
    EXPECT_EQ(GetIconInfo(a).Width, 0) << "the freed handle is no longer an icon";
    EXPECT_EQ(GetIconInfo(b).Width, 256);
    const HICON again = LoadIconShared(moduleA, "MAINICON");
    ASSERT_NE(again, nullptr) << "the resource is still registered";
    EXPECT_EQ(GetIconInfo(again).Width, 48);
}

}  // namespace
