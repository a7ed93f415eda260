/*
 * Writes a version 3 compound file with 512-byte sectors that holds one stream. After the header
 * come the stream's sectors, one directory sector, the allocation table sectors and then any index
 * sectors that list table sectors beyond the 109 the header holds. The table and index sizes
 * depend on each other, so they are counted repeatedly until they settle. The whole file is built
 * in memory before it is opened.
 */
#include "xl/CompoundFile.h"

#include "xl/BiffStream.h"

#include "rtl/Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace xl {

namespace {

// Special allocation table entries, in order: an unused sector, the end of a chain, a sector of
// the table itself, and a sector of the table's index.
constexpr std::uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSect = 0xFFFFFFFD, kDifSect = 0xFFFFFFFC;
constexpr std::size_t kSector = 512;

// Appends one 128-byte directory entry with no siblings. The name's byte length counts its
// terminator and is 0 for an unused entry; four entries fill the one directory sector.
void DirEntry(TBytes& out, const std::u16string& name, int type, std::uint32_t child, std::uint32_t start, std::uint32_t size) {
    std::size_t begin = out.Size();
    for (char16_t c : name) out.U16(c);
    out.Zeros(64 - name.size() * 2);
    out.U16(name.empty() ? 0 : static_cast<unsigned>((name.size() + 1) * 2));
    out.U8(static_cast<unsigned>(type));
    out.U8(1);  // black
    out.U32(kFree);  // left sibling
    out.U32(kFree);  // right sibling
    out.U32(child);
    out.Zeros(16 + 4 + 8 + 8);  // class id, state bits, times
    out.U32(start);
    out.U32(size);
    out.U32(0);
    (void)begin;
}

}  // namespace

void WriteCompoundFile(const std::string& path, const std::string& streamName, std::vector<std::uint8_t> stream) {
    if (stream.size() < 4096) stream.resize(4096, 0);
    std::size_t streamSectors = (stream.size() + kSector - 1) / kSector;
    std::size_t fat = 0, difat = 0;
    // Each table sector maps 128 sectors, and each index sector lists 127 table sectors plus a
    // link. Example: a 4096-byte stream takes 8 sectors, and 8+1 needs one table sector. Then
    // 8+1+1 still needs one, so the loop stops with fat 1 and difat 0.
    for (;;) {
        std::size_t total = streamSectors + 1 + fat + difat;
        std::size_t needFat = (total + 127) / 128;
        std::size_t needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat;
        difat = needDifat;
    }
    auto dirSector = static_cast<std::uint32_t>(streamSectors);
    auto firstFat = static_cast<std::uint32_t>(streamSectors + 1);
    auto firstDifat = static_cast<std::uint32_t>(firstFat + fat);

    // The table's fat*128 entries cover at least every sector the loop counted. The stream is a
    // single chain from sector 0.
    std::vector<std::uint32_t> table(fat * 128, kFree);
    for (std::size_t i = 0; i < streamSectors; ++i) table[i] = i + 1 < streamSectors ? static_cast<std::uint32_t>(i + 1) : kEnd;
    table[dirSector] = kEnd;
    for (std::size_t i = 0; i < fat; ++i) table[firstFat + i] = kFatSect;
    for (std::size_t i = 0; i < difat; ++i) table[firstDifat + i] = kDifSect;

    TBytes header;
    const std::uint8_t sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    header.Bytes(sig, 8);
    header.Zeros(16);
    header.U16(0x003E);
    header.U16(0x0003);
    header.U16(0xFFFE);
    header.U16(9);
    header.U16(6);
    header.Zeros(6);
    header.U32(0);
    header.U32(static_cast<std::uint32_t>(fat));
    header.U32(dirSector);
    header.U32(0);
    // With no mini table, the mini table start is end-of-chain and its count is zero.
    header.U32(4096);
    header.U32(kEnd);
    header.U32(0);
    header.U32(difat ? firstDifat : kEnd);
    header.U32(static_cast<std::uint32_t>(difat));
    for (std::size_t i = 0; i < 109; ++i) header.U32(i < fat ? static_cast<std::uint32_t>(firstFat + i) : kFree);

    TBytes dir;
    std::u16string name(streamName.begin(), streamName.end());
    // The root has no mini stream; its child is entry 1, the stream, which starts at sector 0.
    DirEntry(dir, u"Root Entry", 5, 1, kEnd, 0);
    DirEntry(dir, name, 2, kFree, 0, static_cast<std::uint32_t>(stream.size()));
    DirEntry(dir, u"", 0, kFree, 0, 0);
    DirEntry(dir, u"", 0, kFree, 0, 0);

    TBytes tail;
    for (std::uint32_t v : table) tail.U32(v);
    // Each index sector carries the next 127 table sector numbers after the header's 109, then the
    // next index sector or end-of-chain.
    for (std::size_t d = 0; d < difat; ++d) {
        for (std::size_t k = 0; k < 127; ++k) {
            std::size_t index = 109 + d * 127 + k;
            tail.U32(index < fat ? static_cast<std::uint32_t>(firstFat + index) : kFree);
        }
        tail.U32(d + 1 < difat ? static_cast<std::uint32_t>(firstDifat + d + 1) : kEnd);
    }

    auto fail = [&](const char* what) {
        throw rtl::EInOutError(std::string(what) + " \"" + path + "\": " + std::strerror(errno), errno);
    };
    // A link planted under the name is refused, never written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) fail("Cannot create");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(::fdopen(fd, "wb"), &std::fclose);
    if (!f) {
        // close may overwrite errno, so the cause from fdopen is kept for the message.
        const int cause = errno;
        ::close(fd);
        errno = cause;
        fail("Cannot create");
    }
    auto put = [&](const void* p, std::size_t n) {
        if (n && std::fwrite(p, 1, n, f.get()) != n) fail("Cannot write");
    };
    put(header.Data.data(), header.Size());
    put(stream.data(), stream.size());
    // The stream is padded to whole sectors, so the directory lands at sector streamSectors.
    std::vector<std::uint8_t> pad(streamSectors * kSector - stream.size(), 0);
    put(pad.data(), pad.size());
    put(dir.Data.data(), dir.Size());
    put(tail.Data.data(), tail.Size());
    if (std::fflush(f.get()) != 0) fail("Cannot write");
    // Released before fclose so that the close error can be reported and the deleter does not
    // close the stream again.
    std::FILE* raw = f.release();
    if (std::fclose(raw) != 0) fail("Cannot write");
}

}  // namespace xl
