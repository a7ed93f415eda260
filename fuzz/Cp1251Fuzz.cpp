// The code page texts cross the C boundary in. Any bytes convert both ways: UTF-8 to
// Windows-1251 gives one byte per character, 1251 to UTF-8 gives valid UTF-8, and a text
// made only of characters the code page has comes back unchanged.
#include "FuzzSupport.h"

#include "rtl/Cp1251.h"
#include "rtl/Utf8.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);

    const std::string utf8 = rtl::Cp1251ToUtf8(bytes);
    fuzz::Check(rtl::Utf8Valid(utf8), "1251 text became invalid UTF-8");
    fuzz::Check(rtl::Utf8Length(utf8) == bytes.size(), "1251 text changed its length in characters");
    const std::string back = rtl::Utf8ToCp1251(utf8);
    fuzz::Check(back.size() == bytes.size(), "a round trip through UTF-8 changed the length");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        fuzz::Check(back[i] == bytes[i] || back[i] == '?', "a round trip through UTF-8 changed a character of the code page");

    const std::string cp = rtl::Utf8ToCp1251(bytes);
    fuzz::Check(cp.size() == rtl::Utf8Length(bytes), "UTF-8 to 1251 did not give one byte per character");
    if (rtl::Utf8Valid(bytes) && cp.find('?') == std::string::npos)
        fuzz::Check(rtl::Cp1251ToUtf8(cp) == bytes, "a text the code page holds did not come back unchanged");
    return 0;
}
