/*
 * Gives the engine Oracle-style scalar functions under ORA_ names, along with the helpers they
 * share. OraNumberText writes numbers as Oracle shows them, FormatOraDate and ParseOraDate walk a
 * date format model element by element, and Num and Text convert arguments. Dates travel as day
 * numbers, doubles with the time as a fraction. Most functions treat an empty text as NULL through
 * TextOrNull.
 */
#include "ora/OraDialect.h"

#include "ora/OraError.h"

#include "rtl/DateTime.h"
#include "rtl/Strings.h"
#include "rtl/Utf8.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ora {

namespace {

using Args = std::span<const rtl::Variant>;

// In most functions, any cleared argument makes the result NULL.
bool AnyNull(Args a) {
    for (const auto& v : a)
        if (v.IsClear()) return true;
    return false;
}

// Text is trimmed and must be a complete number literal: " 12 " gives 12, while "12a" or an empty
// text raises EOraError. Other variants go through AsDouble.
double Num(const rtl::Variant& v) {
    if (v.IsString()) {
        const std::string s = rtl::Trim(v.AsString());
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (s.empty() || *end) throw EOraError("", "invalid number \"" + s + "\"");
        return d;
    }
    return v.AsDouble();
}

std::string Text(const rtl::Variant& v) {
    // NULL reads as empty text. Date and currency values skip the integer path and are written by
    // OraNumberText.
    if (v.IsClear()) return "";
    if (v.IsString()) return v.AsString();
    // A whole number keeps every digit (a sixteen-digit card number joined into a text).
    if (v.IsOrdinal() && v.VarType() != rtl::varDate && v.VarType() != rtl::varCurrency) return std::to_string(v.AsInt64());
    return OraNumberText(v.AsDouble());
}

// An empty text is NULL, as in Oracle.
rtl::Variant TextOrNull(std::string s) { return s.empty() ? rtl::Variant::Null() : rtl::Variant(std::move(s)); }

// Upper-case names indexed by month minus one and by DayOfWeek minus one, so DayOfWeek 1 names
// Sunday.
const char* const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                               "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

// The elements of a format model, longest first.
const char* const kElements[] = {"HH24", "HH12", "YYYY", "RRRR", "MONTH", "MON", "DAY", "DDD", "YY", "RR", "MM", "DD",
                                 "DY", "HH", "MI", "SS", "AM", "PM", "FM", "Q", "D", "J"};

// In FM mode numbers lose their leading zeros: Pad(7, 2, false) gives "07", and Pad(7, 2, true)
// gives "7".
std::string Pad(long v, int width, bool fill) {
    char buf[32];
    if (fill) std::snprintf(buf, sizeof buf, "%ld", v);
    else std::snprintf(buf, sizeof buf, "%0*ld", width, v);
    return buf;
}

// Cuts the name to len characters when len is positive; the case of the format element's first two
// letters picks the output case.
std::string Cased(const char* word, std::string_view element, int len) {
    std::string w(word);
    if (len > 0) w.resize(static_cast<std::size_t>(len));
    // "Mon" gives Title case, "mon" lower, "MON" upper, as Oracle does.
    if (element.size() >= 2 && std::islower(static_cast<unsigned char>(element[0]))) return rtl::LowerCase(w);
    if (element.size() >= 2 && std::islower(static_cast<unsigned char>(element[1]))) {
        std::string r = rtl::LowerCase(w);
        r[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(r[0])));
        return r;
    }
    return w;
}

}  // namespace

std::string OraNumberText(double value) {
    // Positive infinity becomes "~", and every other non-finite value becomes "-~".
    if (std::isnan(value) || std::isinf(value)) return value > 0 ? "~" : "-~";
    // Whole numbers below 1e15 in magnitude print without a fraction, and negative zero prints as
    // "0". Anything else takes up to 15 significant digits, so 0.1 + 0.2 prints as "0.3".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return std::string(buf) == "-0" ? "0" : buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

std::string FormatOraDate(double day, std::string_view format) {
    const rtl::TDateTime dt(day);
    int y, mo, d, h, mi, s, ms;
    rtl::DecodeDate(dt, y, mo, d);
    rtl::DecodeTime(dt, h, mi, s, ms);
    std::string out;
    bool fill = false;
    std::size_t i = 0;
    while (i < format.size()) {
        // Quoted text is copied without its quotes; an unclosed quote runs to the end of the
        // format.
        if (format[i] == '"') {
            const std::size_t end = format.find('"', i + 1);
            out.append(format.substr(i + 1, (end == std::string_view::npos ? format.size() : end) - i - 1));
            i = end == std::string_view::npos ? format.size() : end + 1;
            continue;
        }
        const char* element = nullptr;
        // Elements match case-insensitively, and the first hit in kElements wins, so "HH24" is not
        // read as "HH" then "24", nor "DDD" as "DD" then "D".
        for (const char* e : kElements) {
            const std::size_t n = std::char_traits<char>::length(e);
            if (format.size() - i >= n && rtl::SameText(format.substr(i, n), e)) {
                element = e;
                break;
            }
        }
        // Any other character, such as a separator, is copied as it stands.
        if (!element) {
            out += format[i++];
            continue;
        }
        const std::string_view el = format.substr(i, std::char_traits<char>::length(element));
        i += el.size();
        const std::string e = element;
        // FM toggles, so a second FM turns zero padding back on.
        if (e == "FM") fill = !fill;
        else if (e == "YYYY" || e == "RRRR") out += Pad(y, 4, fill);
        else if (e == "YY" || e == "RR") out += Pad(y % 100, 2, fill);
        else if (e == "MM") out += Pad(mo, 2, fill);
        else if (e == "DD") out += Pad(d, 2, fill);
        else if (e == "DDD") out += Pad(static_cast<long>(std::floor(day) - rtl::EncodeDate(y, 1, 1).Value()) + 1, 3, fill);
        else if (e == "HH24") out += Pad(h, 2, fill);
        else if (e == "HH" || e == "HH12") out += Pad(h % 12 == 0 ? 12 : h % 12, 2, fill);
        else if (e == "MI") out += Pad(mi, 2, fill);
        else if (e == "SS") out += Pad(s, 2, fill);
        else if (e == "AM" || e == "PM") out += h < 12 ? "AM" : "PM";
        else if (e == "Q") out += std::to_string((mo - 1) / 3 + 1);
        else if (e == "D") out += std::to_string(rtl::DayOfWeek(dt));
        else if (e == "J") out += std::to_string(static_cast<long>(std::floor(day)) + 2415019);
        else if (e == "MON") out += Cased(kMonths[mo - 1], el, 3);
        else if (e == "MONTH") {
            std::string m = Cased(kMonths[mo - 1], el, 0);
            // Without FM, the name is blank-padded to nine characters.
            if (!fill) m.resize(9, ' ');
            out += m;
        } else if (e == "DY") out += Cased(kDays[rtl::DayOfWeek(dt) - 1], el, 3);
        else if (e == "DAY") {
            std::string w = Cased(kDays[rtl::DayOfWeek(dt) - 1], el, 0);
            if (!fill) w.resize(9, ' ');
            out += w;
        }
    }
    return out;
}

double ParseOraDate(std::string_view text, std::string_view format) {
    // Fields the format does not name keep these defaults, and a missing year becomes the current
    // one below.
    int y = 1, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    bool pm = false, ampm = false, yearGiven = false;
    std::size_t ti = 0, fi = 0;
    auto bad = [&]() -> double {
        throw EOraError("", "the text \"" + std::string(text) + "\" does not match the date format \"" + std::string(format) + "\"");
    };
    // Skips leading blanks, then reads one to maxDigits digits; finding none is a mismatch.
    auto number = [&](int maxDigits) {
        while (ti < text.size() && text[ti] == ' ') ++ti;
        std::size_t start = ti;
        while (ti < text.size() && ti - start < static_cast<std::size_t>(maxDigits) && std::isdigit(static_cast<unsigned char>(text[ti]))) ++ti;
        if (ti == start) bad();
        return std::atoi(std::string(text.substr(start, ti - start)).c_str());
    };
    while (fi < format.size()) {
        if (format[fi] == '"') {
            const std::size_t end = format.find('"', fi + 1);
            const std::size_t n = (end == std::string_view::npos ? format.size() : end) - fi - 1;
            // A quoted literal skips as many text characters as it holds, without comparing them.
            ti += n;
            fi = end == std::string_view::npos ? format.size() : end + 1;
            continue;
        }
        const char* element = nullptr;
        for (const char* e : kElements) {
            const std::size_t n = std::char_traits<char>::length(e);
            if (format.size() - fi >= n && rtl::SameText(format.substr(fi, n), e)) {
                element = e;
                break;
            }
        }
        if (!element) {
            // Separators match any separator, as Oracle lets them.
            if (ti < text.size() && !std::isalnum(static_cast<unsigned char>(text[ti]))) ++ti;
            else if (ti < text.size() && text[ti] == format[fi]) ++ti;
            ++fi;
            continue;
        }
        const std::string e = element;
        fi += e.size();
        if (e == "FM") continue;
        if (e == "YYYY" || e == "RRRR") y = number(4), yearGiven = true;
        else if (e == "YY" || e == "RR") {
            y = number(2);
            // Two-digit years pivot at 50: "49" gives 2049 and "50" gives 1950.
            y += y < 50 ? 2000 : 1900;
            yearGiven = true;
        } else if (e == "MM") mo = number(2);
        else if (e == "DD") d = number(2);
        else if (e == "HH24") h = number(2);
        else if (e == "HH" || e == "HH12") h = number(2), ampm = true;
        else if (e == "MI") mi = number(2);
        else if (e == "SS") s = number(2);
        else if (e == "AM" || e == "PM") {
            if (ti + 2 > text.size()) bad();
            // Anything other than PM in those two characters counts as AM.
            pm = rtl::SameText(text.substr(ti, 2), "PM");
            ti += 2;
        } else if (e == "MON" || e == "MONTH") {
            bool found = false;
            for (int m = 0; m < 12 && !found; ++m) {
                const std::string full = kMonths[m];
                // For each month the full name is tried before its three-letter abbreviation, so
                // MON also accepts a full name and MONTH an abbreviation.
                for (const std::string& cand : {full, full.substr(0, 3)})
                    if (text.size() - ti >= cand.size() && rtl::SameText(text.substr(ti, cand.size()), cand)) {
                        mo = m + 1;
                        ti += cand.size();
                        found = true;
                        break;
                    }
            }
            if (!found) bad();
        } else {
            // Elements with no parse rule here (DAY, DY, DDD, Q, D, J) make the text a mismatch.
            bad();
        }
    }
    while (ti < text.size() && text[ti] == ' ') ++ti;
    if (ti != text.size()) bad();
    // For twelve-hour times, 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    if (ampm) h = h % 12 + (pm ? 12 : 0);
    if (!yearGiven) y = rtl::YearOf(rtl::Date());
    rtl::TDateTime date;
    // The date must exist and the time must be in range; a day 31 in a thirty-day month fails.
    if (!rtl::TryEncodeDate(y, mo, d, date) || h > 23 || mi > 59 || s > 59) bad();
    // The time becomes a fraction of a day: 18:00 adds 64800 / 86400 = 0.75.
    return date.Value() + (h * 3600 + mi * 60 + s) / 86400.0;
}

// Every function is registered as deterministic except ORA_SYSDATE and ORA_USER, which read the
// clock and the user callback. An empty callback makes ORA_USER return NULL.
void RegisterDialectFunctions(IEngineConnection& c, std::function<std::string()> user) {
    c.RegisterFunction("ORA_CONCAT", -1, true, [](Args a) {
        std::string r;
        for (const auto& v : a) r += Text(v);
        // NULL arguments add nothing, and a result with no characters is NULL.
        return TextOrNull(std::move(r));
    });
    c.RegisterFunction("ORA_TO_CHAR", -1, true, [](Args a) -> rtl::Variant {
        if (a.empty() || a.size() > 2) throw EOraError("", "TO_CHAR takes one or two arguments");
        if (a[0].IsClear()) return rtl::Variant::Null();
        if (a.size() == 1 || a[1].IsClear()) return TextOrNull(Text(a[0]));
        // A text first argument is returned unchanged.
        if (a[0].IsString()) return a[0];
        const std::string fmt = a[1].AsString();
        // A number format is made of 9, 0, separators and FM; anything else is a date format.
        bool numeric = true;
        for (char ch : rtl::UpperCase(fmt))
            if (!std::strchr("90.,DGFM$ ", ch)) numeric = false;
        if (!numeric) return TextOrNull(FormatOraDate(a[0].AsDouble(), fmt));
        const std::string up = rtl::UpperCase(fmt);
        const bool fm = up.find("FM") != std::string::npos;
        // Decimals are counted after the first '.' or 'D'. "999.99" gives two, so 3.14159 is
        // written "3.14", with a leading blank for the sign unless FM is present or the value is
        // negative.
        const std::size_t dot = up.find_first_of(".D");
        int decimals = 0;
        if (dot != std::string::npos)
            for (std::size_t k = dot + 1; k < up.size() && (up[k] == '9' || up[k] == '0'); ++k) ++decimals;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, Num(a[0]));
        std::string r = buf;
        if (!fm && r[0] != '-') r = " " + r;
        return r;
    });
    c.RegisterFunction("ORA_TO_DATE", -1, true, [](Args a) -> rtl::Variant {
        if (a.empty() || a.size() > 2) throw EOraError("", "TO_DATE takes one or two arguments");
        if (a[0].IsClear()) return rtl::Variant::Null();
        // A value that is not text is taken to be a date already and is returned as it is; the
        // default format is DD.MM.YYYY.
        if (!a[0].IsString()) return a[0];
        return ParseOraDate(a[0].AsString(), a.size() > 1 && !a[1].IsClear() ? a[1].AsString() : "DD.MM.YYYY");
    });
    c.RegisterFunction("ORA_TO_NUMBER", -1, true, [](Args a) -> rtl::Variant {
        if (a.empty() || a[0].IsClear()) return rtl::Variant::Null();
        return Num(a[0]);
    });
    c.RegisterFunction("ORA_TRUNC", -1, true, [](Args a) -> rtl::Variant {
        if (a.empty() || a.size() > 2) throw EOraError("", "TRUNC takes one or two arguments");
        if (a[0].IsClear()) return rtl::Variant::Null();
        const double x = Num(a[0]);
        // A text second argument truncates a date to that unit. The hour and minute units floor
        // with a 1e-9 nudge, so a value stored a hair below a whole hour or minute by floating
        // rounding still counts as that hour or minute.
        if (a.size() == 2 && a[1].IsString()) {
            const std::string u = rtl::UpperCase(a[1].AsString());
            int y, mo, d;
            rtl::DecodeDate(rtl::TDateTime(x), y, mo, d);
            if (u == "DD" || u == "DDD" || u == "J") return std::floor(x);
            if (u == "MM" || u == "MON" || u == "MONTH" || u == "RM") return rtl::EncodeDate(y, mo, 1).Value();
            if (u == "YYYY" || u == "YEAR" || u == "YY" || u == "Y" || u == "SYYYY") return rtl::EncodeDate(y, 1, 1).Value();
            if (u == "Q") return rtl::EncodeDate(y, (mo - 1) / 3 * 3 + 1, 1).Value();
            if (u == "HH" || u == "HH24") return std::floor(x * 24 + 1e-9) / 24;
            if (u == "MI") return std::floor(x * 1440 + 1e-9) / 1440;
            throw EOraError("", "TRUNC with the date format \"" + a[1].AsString() + "\"");
        }
        // Otherwise, that many decimal places are kept: TRUNC(123.456, 1) scales to 1234.56,
        // truncates to 1234 and gives 123.4, while TRUNC(123.456, -1) gives 120.
        const double digits = a.size() == 2 && !a[1].IsClear() ? std::trunc(Num(a[1])) : 0;
        const double f = std::pow(10.0, digits);
        return std::trunc(x * f) / f;
    });
    c.RegisterFunction("ORA_ROUND", -1, true, [](Args a) -> rtl::Variant {
        if (a.empty() || AnyNull(a)) return rtl::Variant::Null();
        // ROUND(2.5) gives 3 and ROUND(-2.5) gives -3; negative digits round to tens, hundreds and
        // so on.
        const double digits = a.size() > 1 ? std::trunc(Num(a[1])) : 0;
        const double f = std::pow(10.0, digits);
        const double x = Num(a[0]) * f;
        return std::round(x) / f;  // halves away from zero
    });
    c.RegisterFunction("ORA_ADD_MONTHS", 2, true, [](Args a) -> rtl::Variant {
        if (AnyNull(a)) return rtl::Variant::Null();
        const double x = Num(a[0]);
        // The month count is truncated to a whole number, and IncMonth does the calendar work.
        const rtl::TDateTime r = rtl::IncMonth(rtl::TDateTime(x), static_cast<int>(Num(a[1])));
        return r.Value();
    });
    c.RegisterFunction("ORA_LAST_DAY", 1, true, [](Args a) -> rtl::Variant {
        if (AnyNull(a)) return rtl::Variant::Null();
        const double x = Num(a[0]);
        int y, mo, d;
        rtl::DecodeDate(rtl::TDateTime(x), y, mo, d);
        // The argument's time of day is kept on the month's last day.
        return rtl::EncodeDate(y, mo, rtl::DaysInAMonth(y, mo)).Value() + (x - std::floor(x));
    });
    c.RegisterFunction("ORA_MONTHS_BETWEEN", 2, true, [](Args a) -> rtl::Variant {
        if (AnyNull(a)) return rtl::Variant::Null();
        int y1, m1, d1, y2, m2, d2;
        rtl::DecodeDate(rtl::TDateTime(Num(a[0])), y1, m1, d1);
        rtl::DecodeDate(rtl::TDateTime(Num(a[1])), y2, m2, d2);
        // Only the calendar dates count, not the time of day. The day difference is divided by 31,
        // so days one apart in the same month give about 0.032.
        return (y1 - y2) * 12.0 + (m1 - m2) + (d1 - d2) / 31.0;
    });
    c.RegisterFunction("ORA_UPPER", 1, true, [](Args a) -> rtl::Variant {
        return a[0].IsClear() ? rtl::Variant::Null() : rtl::Variant(rtl::AnsiUpperCase(Text(a[0])));
    });
    c.RegisterFunction("ORA_LOWER", 1, true, [](Args a) -> rtl::Variant {
        return a[0].IsClear() ? rtl::Variant::Null() : rtl::Variant(rtl::AnsiLowerCase(Text(a[0])));
    });
    c.RegisterFunction("ORA_INITCAP", 1, true, [](Args a) -> rtl::Variant {
        if (a[0].IsClear()) return rtl::Variant::Null();
        const std::string s = rtl::AnsiLowerCase(Text(a[0]));
        std::string r;
        bool start = true;
        std::size_t pos = 0;
        while (pos < s.size()) {
            const std::size_t from = pos;
            const char32_t cp = rtl::Utf8Next(s, pos);
            const std::string ch(s.substr(from, pos - from));
            // Any non-ASCII code point counts as a letter. Each run of letters and digits starts
            // upper case, so "o'neil" becomes "O'Neil".
            const bool letter = cp >= 0x80 || std::isalnum(static_cast<int>(cp));
            r += start && letter ? rtl::AnsiUpperCase(ch) : ch;
            start = !letter;
        }
        return r;
    });
    c.RegisterFunction("ORA_MOD", 2, true, [](Args a) -> rtl::Variant {
        if (AnyNull(a)) return rtl::Variant::Null();
        const double m = Num(a[1]);
        // A zero divisor returns the dividend. fmod keeps the dividend's sign, so MOD(-7, 3) gives
        // -1.
        return m == 0 ? Num(a[0]) : std::fmod(Num(a[0]), m);
    });
    c.RegisterFunction("ORA_CEIL", 1, true, [](Args a) -> rtl::Variant { return AnyNull(a) ? rtl::Variant::Null() : rtl::Variant(std::ceil(Num(a[0]))); });
    c.RegisterFunction("ORA_FLOOR", 1, true, [](Args a) -> rtl::Variant { return AnyNull(a) ? rtl::Variant::Null() : rtl::Variant(std::floor(Num(a[0]))); });
    c.RegisterFunction("ORA_POWER", 2, true, [](Args a) -> rtl::Variant { return AnyNull(a) ? rtl::Variant::Null() : rtl::Variant(std::pow(Num(a[0]), Num(a[1]))); });
    c.RegisterFunction("ORA_SQRT", 1, true, [](Args a) -> rtl::Variant { return AnyNull(a) ? rtl::Variant::Null() : rtl::Variant(std::sqrt(Num(a[0]))); });
    c.RegisterFunction("ORA_LENGTH", 1, true, [](Args a) -> rtl::Variant {
        if (a[0].IsClear()) return rtl::Variant::Null();
        const std::string s = Text(a[0]);
        // The length counts UTF-8 code points, and an empty text gives NULL.
        return s.empty() ? rtl::Variant::Null() : rtl::Variant(static_cast<long long>(rtl::Utf8Length(s)));
    });
    c.RegisterFunction("ORA_SUBSTR", -1, true, [](Args a) -> rtl::Variant {
        if (a.size() < 2 || a.size() > 3) throw EOraError("", "SUBSTR takes two or three arguments");
        if (AnyNull(a)) return rtl::Variant::Null();
        const std::string s = Text(a[0]);
        const long n = static_cast<long>(rtl::Utf8Length(s));
        long p = static_cast<long>(Num(a[1]));
        // Positions count code points. 0 means 1, and a negative position counts from the end: in
        // "abcdef", position -2 becomes 5, giving "ef".
        if (p == 0) p = 1;
        if (p < 0) p = n + p + 1;
        if (p < 1 || p > n) return rtl::Variant::Null();
        long len = a.size() == 3 ? static_cast<long>(Num(a[2])) : n;
        if (len < 1) return rtl::Variant::Null();
        const std::size_t b = rtl::Utf8Offset(s, static_cast<std::size_t>(p - 1));
        // The end is clamped to the text's length, so a length past the end takes the rest.
        const std::size_t e = rtl::Utf8Offset(s, static_cast<std::size_t>(std::min(n, p - 1 + len)));
        return TextOrNull(s.substr(b, e - b));
    });
    c.RegisterFunction("ORA_INSTR", -1, true, [](Args a) -> rtl::Variant {
        if (a.size() < 2 || a.size() > 4) throw EOraError("", "INSTR takes two to four arguments");
        if (AnyNull(a)) return rtl::Variant::Null();
        const std::string s = Text(a[0]), t = Text(a[1]);
        long start = a.size() > 2 ? static_cast<long>(Num(a[2])) : 1;
        long occurrence = a.size() > 3 ? static_cast<long>(Num(a[3])) : 1;
        if (start < 1) start = 1;  // searching backwards is not offered
        // The search runs over bytes from the start's byte offset, and each hit is turned back
        // into a code-point position.
        std::size_t from = rtl::Utf8Offset(s, static_cast<std::size_t>(start - 1));
        while (occurrence-- > 0) {
            const std::size_t at = s.find(t, from);
            if (at == std::string::npos) return 0LL;
            if (occurrence == 0) return static_cast<long long>(rtl::Utf8Length(std::string_view(s).substr(0, at)) + 1);
            // The next search starts one byte after the hit, so overlapping occurrences count; an
            // occurrence count below 1 never enters the loop and gives 0.
            from = at + 1;
        }
        return 0LL;
    });
    auto pad = [](Args a, bool left) -> rtl::Variant {
        if (a.size() < 2 || a.size() > 3) throw EOraError("", "LPAD and RPAD take two or three arguments");
        if (AnyNull(a)) return rtl::Variant::Null();
        const std::string s = Text(a[0]);
        const std::string p = a.size() > 2 ? Text(a[2]) : " ";
        const long width = static_cast<long>(Num(a[1]));
        const long n = static_cast<long>(rtl::Utf8Length(s));
        if (width <= 0 || p.empty()) return rtl::Variant::Null();
        // A text already at least width code points long is cut to width.
        if (n >= width) return TextOrNull(s.substr(0, rtl::Utf8Offset(s, static_cast<std::size_t>(width))));
        std::string fill;
        const long pn = static_cast<long>(rtl::Utf8Length(p));
        long need = width - n;
        while (need >= pn) fill += p, need -= pn;
        fill += p.substr(0, rtl::Utf8Offset(p, static_cast<std::size_t>(need)));
        return left ? fill + s : s + fill;
    };
    c.RegisterFunction("ORA_LPAD", -1, true, [pad](Args a) { return pad(a, true); });
    c.RegisterFunction("ORA_RPAD", -1, true, [pad](Args a) { return pad(a, false); });
    c.RegisterFunction("ORA_SYSDATE", 0, false, [](Args) -> rtl::Variant { return rtl::Now().Value(); });
    c.RegisterFunction("ORA_USER", 0, false, [user](Args) -> rtl::Variant { return TextOrNull(user ? user() : std::string()); });
}

}  // namespace ora
