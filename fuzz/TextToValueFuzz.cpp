// Dates and numbers typed by operators: StrToDate, StrToDateTime and StrToFloat under the
// Russian settings and the invariant ones. Each either gives a value or raises
// EConvertError, as its Try twin says; an accepted date lies in the years 1 to 9999 and
// reads back from its own text, an accepted number reads back from FloatToStr.
#include "FuzzSupport.h"

#include "rtl/Convert.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/FloatToText.h"
#include "rtl/FormatSettings.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

const double kFirstDay = rtl::EncodeDate(1, 1, 1).Value();
const double kAfterLastDay = rtl::EncodeDate(9999, 12, 31).Value() + 1;

void Dates(const std::string& text, const rtl::TFormatSettings& fs) {
    rtl::TDateTime tried;
    const bool ok = rtl::TryStrToDate(text, tried, fs);
    try {
        const rtl::TDateTime d = rtl::StrToDate(text, fs);
        fuzz::Check(ok && d.Value() == tried.Value(), "StrToDate and TryStrToDate disagree on \"" + text + "\"");
        fuzz::Check(d.Value() >= kFirstDay && d.Value() < kAfterLastDay, "a date outside the calendar from \"" + text + "\"");
        const std::string again = rtl::DateToStr(d, fs);
        fuzz::Check(rtl::StrToDate(again, fs).Value() == rtl::DateOf(d).Value(), "\"" + again + "\" does not read back");
    } catch (const rtl::EConvertError& e) {
        fuzz::Check(!ok, "StrToDate refused \"" + text + "\" that TryStrToDate took: " + e.Message());
    }

    const bool okTime = rtl::TryStrToDateTime(text, tried, fs);
    try {
        const rtl::TDateTime d = rtl::StrToDateTime(text, fs);
        fuzz::Check(okTime && d.Value() == tried.Value(), "StrToDateTime and TryStrToDateTime disagree on \"" + text + "\"");
        fuzz::Check(std::isfinite(d.Value()) && d.Value() >= kFirstDay - 1 && d.Value() < kAfterLastDay + 1,
                    "a date and time outside the calendar from \"" + text + "\"");
        if (d.Value() >= kFirstDay && d.Value() < kAfterLastDay) {
            const std::string again = rtl::DateTimeToStr(d, fs);
            const double back = rtl::StrToDateTime(again, fs).Value();
            fuzz::Check(std::fabs(back - d.Value()) < 1.0 / 86400.0, "\"" + again + "\" does not read back");
        }
    } catch (const rtl::EConvertError& e) {
        fuzz::Check(!okTime, "StrToDateTime refused \"" + text + "\" that TryStrToDateTime took: " + e.Message());
    }
}

void Numbers(const std::string& text, const rtl::TFormatSettings& fs) {
    double tried = 0;
    const bool ok = rtl::TryStrToFloat(text, tried, fs);
    try {
        const double v = rtl::StrToFloat(text, fs);
        fuzz::Check(ok && (v == tried || (std::isnan(v) && std::isnan(tried))), "StrToFloat and TryStrToFloat disagree on \"" + text + "\"");
        if (!std::isfinite(v)) return;
        const std::string again = rtl::FloatToStr(v, fs);
        const double back = rtl::StrToFloat(again, fs);
        fuzz::Check(back == v || std::fabs(back - v) <= std::fabs(v) * 1e-14, "\"" + again + "\" does not read back as " + text);
    } catch (const rtl::EConvertError& e) {
        fuzz::Check(!ok, "StrToFloat refused \"" + text + "\" that TryStrToFloat took: " + e.Message());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const rtl::TFormatSettings russian = rtl::RussianFormatSettings();
    const std::string text(fuzz::Text(data, size));
    for (const rtl::TFormatSettings* fs : {&russian, &rtl::InvariantFormatSettings()}) {
        Dates(text, *fs);
        Numbers(text, *fs);
    }
    return 0;
}
