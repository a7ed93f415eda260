// The zip container of the Office Open XML files, over minizip and zlib.
//
// Reading refuses what a hostile or broken file could do to us: part names that climb
// out of the package ("..", a leading "/", a drive or backslash) and parts that expand
// beyond a sane bound (kMaxPartSize each, kMaxPackageSize together, counted on the bytes
// actually inflated, not on the sizes the file claims).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xl {

inline constexpr std::uint64_t kMaxPartSize = 512ull << 20;
inline constexpr std::uint64_t kMaxPackageSize = 1ull << 30;

class TZipReader {
public:
    // Opens the package. Raises rtl::EInOutError when the file cannot be read or is no
    // regular file (a FIFO, a folder, a device: refused before anything is read from it),
    // and rtl::EConvertError "\"path\" is not a workbook: …" when it is no zip, holds a
    // refused part name, or its directory claims a part or a total beyond the bounds.
    // The bounds may be made smaller (tests use that to check the refusal).
    explicit TZipReader(const std::string& path, std::uint64_t maxPart = kMaxPartSize, std::uint64_t maxPackage = kMaxPackageSize);
    ~TZipReader();
    TZipReader(const TZipReader&) = delete;
    TZipReader& operator=(const TZipReader&) = delete;

    const std::vector<std::string>& Names() const noexcept { return names_; }
    bool Has(std::string_view name) const;
    // The part's bytes. Raises rtl::EConvertError naming the file and part when it is
    // missing, damaged or too large.
    std::string Read(const std::string& name);

private:
    [[noreturn]] void Fail(const std::string& why) const;
    std::string path_;
    void* zip_ = nullptr;
    std::vector<std::string> names_;
    std::uint64_t maxPart_, maxPackage_;
    std::uint64_t inflated_ = 0;
};

// Writes a package part by part; each part is deflated as it is written.
class TZipWriter {
public:
    // Creates (truncates) the file; raises rtl::EInOutError naming it on failure.
    explicit TZipWriter(const std::string& path, int level = 1);
    ~TZipWriter();  // an unclosed package is abandoned (the caller deletes the file)
    TZipWriter(const TZipWriter&) = delete;
    TZipWriter& operator=(const TZipWriter&) = delete;

    void BeginPart(const std::string& name);
    void Write(const char* data, std::size_t size);
    void Write(std::string_view data) { Write(data.data(), data.size()); }
    void EndPart();
    // Finishes the central directory; raises rtl::EInOutError on a failed write.
    void Close();

private:
    [[noreturn]] void Fail(const std::string& why) const;
    std::string path_;
    void* zip_ = nullptr;
    int level_;
    bool open_ = false;
};

}  // namespace xl
