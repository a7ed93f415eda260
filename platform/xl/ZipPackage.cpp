/*
 * Wraps minizip to read and write the package. The reader opens and checks the file itself and
 * hands minizip a duplicate of that descriptor through a custom open callback. Its constructor
 * walks the central directory once, refusing unsafe names and oversized claimed sizes and
 * recording the entry names. Read then inflates one named part, counting the real bytes against
 * the same bounds across all reads on that reader. The writer creates the file without following a
 * link and expects BeginPart, Write and EndPart for each part, then Close.
 */
#include "xl/ZipPackage.h"

#include "rtl/Exceptions.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xl {

namespace {

// Refuses empty names, absolute ones, and any with a backslash or colon, then splits at each slash
// and refuses a ".." segment: "a/../b" fails while "a/..b" passes, and a trailing slash leaves an
// empty last segment, which is allowed.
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

// A descriptor closed when the reader's constructor is done with it.
struct TFileHandle {
    int fd = -1;
    ~TFileHandle() {
        if (fd >= 0) ::close(fd);
    }
};

// The library's open: a stream over the descriptor the reader opened and checked.
voidpf ZCALLBACK OpenHeldFile(voidpf opaque, const void*, int) {
    // Duplicated so that the library's stream owns its own descriptor, and closing it leaves the
    // held one to TFileHandle; the path argument is ignored, so the file that was checked is the
    // one read.
    const int fd = ::fcntl(static_cast<TFileHandle*>(opaque)->fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

// The library's open for writing: a link planted under the name is refused, never
// written through.
voidpf ZCALLBACK CreateWithoutLinks(voidpf, const void* name, int) {
    // O_NOFOLLOW makes the open fail when the last path component is a symbolic link; O_TRUNC
    // empties an existing file.
    const int fd = ::open(static_cast<const char*>(name), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
}

std::string KindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "another kind of file";
}

std::string Beyond(const std::string& part, std::uint64_t bound) {
    return "the part \"" + part + "\" expands beyond " + std::to_string(bound) + " bytes";
}

}  // namespace

TZipReader::TZipReader(const std::string& path, std::uint64_t maxPart, std::uint64_t maxPackage)
    : path_(path), maxPart_(maxPart), maxPackage_(maxPackage) {
    // Opened without waiting (a FIFO would block until someone writes to it) and checked
    // to be a regular file before a byte is read.
    TFileHandle file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0) throw rtl::EInOutError("Cannot open \"" + path + "\": " + std::strerror(errno), errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        throw rtl::EInOutError("Cannot open \"" + path + "\": " + std::strerror(errno), errno);
    if (!S_ISREG(st.st_mode))
        throw rtl::EInOutError("\"" + path + "\" is not a regular file but " + KindOfFile(st.st_mode) +
                                   "; a workbook is read only from a file",
                               EINVAL);
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    zlib_filefunc64_def io{};
    fill_fopen64_filefunc(&io);
    io.zopen64_file = &OpenHeldFile;
    // The callback runs inside unzOpen2_64 while the local handle still holds the descriptor; the
    // duplicate it makes outlives that handle when the constructor ends.
    io.opaque = &file;
    zip_ = unzOpen2_64(path.c_str(), &io);
    if (!zip_) Fail("it is not a zip package");
    try {
        std::uint64_t claimed = 0;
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
            // An embedded NUL would cut the name short when it is later passed as a C string to
            // unzLocateFile.
            if (n.find('\0') != std::string::npos) Fail("a damaged entry name");
            if (!SafePartName(n)) Fail("the part name \"" + n + "\" points outside the package");
            // The sizes the directory claims are checked before anything is inflated; the
            // bytes actually inflated are counted again as they come (a claim may lie).
            claimed += info.uncompressed_size;
            if (info.uncompressed_size > maxPart_) Fail(Beyond(n, maxPart_));
            if (claimed > maxPackage_)
                Fail("the parts expand beyond " + std::to_string(maxPackage_) + " bytes together");
            // Entries ending in a slash are folders and are not listed as parts, but their sizes
            // still count toward the claimed total.
            if (n.back() != '/') names_.push_back(n);
            rc = unzGoToNextFile(zip_);
        }
        // Any status other than the end of the list means the walk stopped on a damaged directory.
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

// A linear search over the names kept by the constructor, with an exact, case-sensitive match.
bool TZipReader::Has(std::string_view name) const { return std::find(names_.begin(), names_.end(), name) != names_.end(); }

std::string TZipReader::Read(const std::string& name) {
    // Checking the recorded names first means a folder entry, or any name not in the directory, is
    // reported as missing.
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
        // inflated_ grows across every Read on this reader. With the default bounds, three parts
        // of 400 MiB each pass the 512 MiB part bound, but the third brings the total to 1200 MiB,
        // past the 1 GiB package bound.
        inflated_ += static_cast<std::uint64_t>(n);
        // The open entry is closed before raising; the bytes read so far are discarded together
        // with out.
        if (out.size() > maxPart_ || inflated_ > maxPackage_) {
            unzCloseCurrentFile(zip_);
            if (out.size() > maxPart_) Fail(Beyond(name, maxPart_));
            Fail("the parts expand beyond " + std::to_string(maxPackage_) + " bytes together");
        }
    }
    // Closing a fully read entry reports a CRC mismatch, so a corrupted part is caught here even
    // though inflating it succeeded.
    if (unzCloseCurrentFile(zip_) != UNZ_OK) Fail("the part \"" + name + "\" fails its check sum");
    return out;
}

TZipWriter::TZipWriter(const std::string& path, int level) : path_(path), level_(level) {
    errno = 0;
    zlib_filefunc64_def io{};
    fill_fopen64_filefunc(&io);
    io.zopen64_file = &CreateWithoutLinks;
    zip_ = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
    if (!zip_)
        throw rtl::EInOutError(
            "Cannot create \"" + path + "\"" + (errno ? std::string(": ") + std::strerror(errno) : ""), errno);
}

TZipWriter::~TZipWriter() {
    if (zip_) {
        // The destructor cannot raise, so an entry left open by a failed write is closed and the
        // archive abandoned, with both results ignored.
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
    // The final argument asks for zip64 headers, so entries of 4 GiB or more can be recorded.
    if (zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, level_, 1) != ZIP_OK)
        Fail("part " + name);
    open_ = true;
}

void TZipWriter::Write(const char* data, std::size_t size) {
    while (size > 0) {
        // The library takes an unsigned length, so data goes in slices of at most 1 GiB; 3 GiB
        // takes three calls.
        auto chunk = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
        errno = 0;
        if (zipWriteInFileInZip(zip_, data, chunk) != ZIP_OK) Fail("a failed write");
        data += chunk;
        size -= chunk;
    }
}

void TZipWriter::EndPart() {
    // open_ is cleared before the call, so the destructor does not close the same entry again when
    // this close fails.
    open_ = false;
    errno = 0;
    if (zipCloseFileInZip(zip_) != ZIP_OK) Fail("a failed write");
}

void TZipWriter::Close() {
    errno = 0;
    int rc = zipClose(zip_, nullptr);
    // The handle is dropped before rc is checked, so the destructor never closes it a second time
    // even when Close raises.
    zip_ = nullptr;
    if (rc != ZIP_OK) Fail("a failed write");
}

}  // namespace xl
