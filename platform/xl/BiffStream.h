// Little-endian byte buffers for the binary workbook format, and its record framing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace xl {

class TBytes {
public:
    std::vector<std::uint8_t> Data;

    void U8(unsigned v) { Data.push_back(static_cast<std::uint8_t>(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(std::uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void F64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        U32(static_cast<std::uint32_t>(bits));
        U32(static_cast<std::uint32_t>(bits >> 32));
    }
    void Bytes(const void* p, std::size_t n) {
        auto b = static_cast<const std::uint8_t*>(p);
        Data.insert(Data.end(), b, b + n);
    }
    void Zeros(std::size_t n) { Data.insert(Data.end(), n, 0); }
    std::size_t Size() const noexcept { return Data.size(); }
    void Patch32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) Data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    // A record: type, body length, body.
    void Record(unsigned type, const TBytes& body) {
        U16(type);
        U16(static_cast<unsigned>(body.Size()));
        Bytes(body.Data.data(), body.Size());
    }
};

// The UTF-16 code units of a UTF-8 text.
std::u16string ToUtf16(std::string_view text);

// A string with a 16-bit length (or, short, an 8-bit one), stored as UTF-16.
void PutUnicodeString(TBytes& out, const std::u16string& s, bool shortLength);

inline constexpr std::size_t kMaxRecordBody = 8224;

}  // namespace xl
