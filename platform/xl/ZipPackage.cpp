#include "xl/ZipPackage.h"

#include "rtl/Exceptions.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace xl {

namespace {

bool SafePartName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = name.find('/', start);
        std::string_view seg = std::string_view(name).substr(start, slash == std::string::npos ? slash : slash - start);
        if (seg == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

}  // namespace

TZipReader::TZipReader(const std::string& path, std::uint64_t maxPart, std::uint64_t maxPackage)
    : path_(path), maxPart_(maxPart), maxPackage_(maxPackage) {
    std::FILE* probe = std::fopen(path.c_str(), "rb");
    if (!probe) throw rtl::EInOutError("Cannot open \"" + path + "\"");
    std::fclose(probe);
    zip_ = unzOpen64(path.c_str());
    if (!zip_) Fail("it is not a zip package");
    try {
        int rc = unzGoToFirstFile(zip_);
        while (rc == UNZ_OK) {
            // The name is asked for at its own length: the library does not end a name that
            // fills the buffer.
            unz_file_info64 info{};
            if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
                Fail("a damaged entry");
            std::string n(info.size_filename, '\0');
            if (unzGetCurrentFileInfo64(zip_, &info, n.data(), static_cast<uLong>(n.size()), nullptr, 0, nullptr, 0) !=
                UNZ_OK)
                Fail("a damaged entry");
            if (n.find('\0') != std::string::npos) Fail("a damaged entry name");
            if (!SafePartName(n)) Fail("the part name \"" + n + "\" points outside the package");
            if (n.back() != '/') names_.push_back(n);
            rc = unzGoToNextFile(zip_);
        }
        if (rc != UNZ_END_OF_LIST_OF_FILE) Fail("a damaged directory");
    } catch (...) {
        // The destructor does not run for a constructor that fails.
        unzClose(zip_);
        zip_ = nullptr;
        throw;
    }
}

TZipReader::~TZipReader() {
    if (zip_) unzClose(zip_);
}

void TZipReader::Fail(const std::string& why) const {
    throw rtl::EConvertError("\"" + path_ + "\" is not a workbook: " + why);
}

bool TZipReader::Has(std::string_view name) const { return std::find(names_.begin(), names_.end(), name) != names_.end(); }

std::string TZipReader::Read(const std::string& name) {
    if (!Has(name) || unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) Fail("the part \"" + name + "\" is missing");
    if (unzOpenCurrentFile(zip_) != UNZ_OK) Fail("the part \"" + name + "\" cannot be read");
    std::string out;
    char buf[65536];
    for (;;) {
        int n = unzReadCurrentFile(zip_, buf, sizeof buf);
        if (n < 0) {
            unzCloseCurrentFile(zip_);
            Fail("the part \"" + name + "\" is damaged");
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        inflated_ += static_cast<std::uint64_t>(n);
        if (out.size() > maxPart_ || inflated_ > maxPackage_) {
            unzCloseCurrentFile(zip_);
            Fail("the part \"" + name + "\" expands beyond " + std::to_string(out.size() > maxPart_ ? maxPart_ : maxPackage_) + " bytes");
        }
    }
    if (unzCloseCurrentFile(zip_) != UNZ_OK) Fail("the part \"" + name + "\" fails its check sum");
    return out;
}

TZipWriter::TZipWriter(const std::string& path, int level) : path_(path), level_(level) {
    errno = 0;
    zip_ = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip_) throw rtl::EInOutError("Cannot create \"" + path + "\"" + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

TZipWriter::~TZipWriter() {
    if (zip_) {
        if (open_) zipCloseFileInZip(zip_);
        zipClose(zip_, nullptr);
    }
}

// The library keeps only its own status; the cause of a failed write is the errno its
// file calls left, cleared before each call.
void TZipWriter::Fail(const std::string& why) const {
    throw rtl::EInOutError("Cannot write \"" + path_ + "\": " + why + (errno ? std::string(" (") + std::strerror(errno) + ")" : ""));
}

void TZipWriter::BeginPart(const std::string& name) {
    zip_fileinfo info{};
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    info.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
    errno = 0;
    if (zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level_, 1) != ZIP_OK)
        Fail("part " + name);
    open_ = true;
}

void TZipWriter::Write(const char* data, std::size_t size) {
    while (size > 0) {
        auto chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        errno = 0;
        if (zipWriteInFileInZip(zip_, data, chunk) != ZIP_OK) Fail("a failed write");
        data += chunk;
        size -= chunk;
    }
}

void TZipWriter::EndPart() {
    open_ = false;
    errno = 0;
    if (zipCloseFileInZip(zip_) != ZIP_OK) Fail("a failed write");
}

void TZipWriter::Close() {
    errno = 0;
    int rc = zipClose(zip_, nullptr);
    zip_ = nullptr;
    if (rc != ZIP_OK) Fail("a failed write");
}

}  // namespace xl
