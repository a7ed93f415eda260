// Format, FormatFloat and FormatDateTime with format texts from anywhere (resource texts,
// templates, settings). Format takes a fixed list of arguments of every kind; a format
// that does not fit them raises EConvertError, anything else is text. The outputs stay in
// proportion to what was asked: a format cannot make the process allocate without bound.
#include "FuzzSupport.h"

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FloatToText.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/Variant.h"

#include <cstdint>
#include <limits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const rtl::TFormatSettings russian = rtl::RussianFormatSettings();
    static const rtl::Variant variantText("Вариант"), variantNumber(12.5), variantNull = rtl::Variant::Null();
    const std::string format(fuzz::Text(data, size));
    const rtl::TVarRec args[] = {42,
                                 -7LL,
                                 2.675,
                                 "Текст",
                                 'x',
                                 true,
                                 rtl::Currency::FromDouble(1234.5678),
                                 static_cast<const void*>(nullptr),
                                 variantText,
                                 variantNumber,
                                 variantNull,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 -1e300,
                                 std::numeric_limits<std::int64_t>::min()};
    for (const rtl::TFormatSettings* fs : {&russian, &rtl::InvariantFormatSettings()}) {
        try {
            (void)rtl::Format(format, args, *fs);
        } catch (const rtl::EConvertError&) {
        } catch (const rtl::EVariantError&) {
        }
        for (double v : {0.0, -1234.5678, 2.675, 1e300, -1e-300, 123456789012345678.0, std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
            try {
                (void)rtl::FormatFloat(format, v, *fs);
            } catch (const rtl::EConvertError&) {
            }
        }
        for (double d : {0.0, 45657.5208, -693593.0, 2958465.999988426, -0.75}) {
            try {
                (void)rtl::FormatDateTime(format, rtl::TDateTime(d), *fs);
            } catch (const rtl::EConvertError&) {
            }
        }
    }
    return 0;
}
