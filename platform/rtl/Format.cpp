/*
 * Expands a printf-like template into text. Each "%[index:][-][width][.precision]type" spec takes
 * an argument from the span, converts it by its type letter (d, u, x, e, f, g, n, m, p or s, in
 * either case) and pads it to the width. An argument counter advances with each spec and with each
 * "*". An index moves that counter, so later specs continue from the indexed argument. Floating
 * types go through FloatToStrF with the given settings. A malformed spec, an argument kind the
 * type cannot take, or running out of arguments raises EConvertError, and the message carries the
 * whole template.
 */
#include "rtl/Format.h"

#include "rtl/Convert.h"
#include "rtl/Exceptions.h"
#include "rtl/Utf8.h"
#include "rtl/Variant.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace rtl {
namespace {

[[noreturn]] void Invalid(std::string_view format) {
    throw EConvertError("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

[[noreturn]] void NoArgument(std::string_view format) {
    throw EConvertError("No argument for format '" + std::string(format) + "'");
}

// Accepts integers and ordinal variants. The wide flag marks a 64-bit (or LongWord) value, and the
// 'u' and 'x' cases below use it to decide whether a negative number shows as a 32-bit or a 64-bit
// pattern.
bool IntegerOf(const TVarRec& a, std::int64_t& v, bool& wide) {
    switch (a.GetKind()) {
    case TVarRec::Kind::Int: v = a.AsInt(); wide = a.IsWide(); return true;
    case TVarRec::Kind::Variant: {
        const Variant& var = a.AsVariant();
        if (!var.IsOrdinal()) return false;
        v = var.AsInt64();
        wide = var.VarType() == varInt64 || var.VarType() == varUInt64 || var.VarType() == varLongWord;
        return true;
    }
    default: return false;
    }
}

bool FloatOf(const TVarRec& a, double& v) {
    switch (a.GetKind()) {
    case TVarRec::Kind::Float: v = a.AsFloat(); return true;
    // Currency arrives as a count of ten-thousandths, so 12345 becomes 1.2345.
    case TVarRec::Kind::Currency: v = static_cast<double>(a.AsInt()) / 10000.0; return true;
    case TVarRec::Kind::Variant: {
        const Variant& var = a.AsVariant();
        // A null or empty variant is not a number, so the spec is invalid.
        if (var.IsNull() || var.IsEmpty()) return false;
        v = var.AsDouble();
        return true;
    }
    default: return false;
    }
}

bool StringOf(const TVarRec& a, std::string& s) {
    switch (a.GetKind()) {
    case TVarRec::Kind::String: s = a.AsString(); return true;
    // A Char argument is its code cut to a single byte.
    case TVarRec::Kind::Char: s = static_cast<char>(a.AsInt()); return true;
    case TVarRec::Kind::Variant: s = a.AsVariant().AsString(); return true;
    default: return false;
    }
}

std::string PadWidth(std::string text, int width, bool left) {
    // The width is compared with the length Utf8Length gives, not the byte count. A width of -1
    // (none given) or a negative "*" width never exceeds it, so nothing is padded.
    const int len = static_cast<int>(Utf8Length(text));
    if (width > len) {
        const std::string pad(static_cast<std::size_t>(width - len), ' ');
        text = left ? text + pad : pad + text;
    }
    return text;
}

std::string ZeroPadInt(std::string digits, bool negative, int precision) {
    // Zeros go between the sign and the digits, and the precision counts digits only: "42",
    // negative, precision 5 gives "-00042".
    if (precision > 0 && static_cast<int>(digits.size()) < precision)
        digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

}  // namespace

std::string Format(std::string_view format, std::span<const TVarRec> args, const TFormatSettings& fs) {
    std::string out;
    std::size_t argIndex = 0;
    std::size_t i = 0;
    auto nextArg = [&]() -> const TVarRec& {
        if (argIndex >= args.size()) NoArgument(format);
        return args[argIndex++];
    };
    // Widths, precisions and indexes come from resource texts, templates and settings; one
    // past any sane text is a mistake in the format, not a request for gigabytes of padding.
    constexpr int kMaxNumber = 1 << 20;
    // Returns false with value 0 when there are no digits and no "*". Checking after every digit
    // stops the value well before int overflow. A "*" argument above the limit is invalid, and one
    // below minus the limit is clamped to it.
    auto readNumber = [&](int& value) -> bool {
        if (i < format.size() && format[i] == '*') {
            ++i;
            std::int64_t v;
            bool wide;
            if (!IntegerOf(nextArg(), v, wide) || v > kMaxNumber) Invalid(format);
            value = static_cast<int>(std::max<std::int64_t>(v, -kMaxNumber));
            return true;
        }
        bool any = false;
        value = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            value = value * 10 + (format[i++] - '0');
            if (value > kMaxNumber) Invalid(format);
            any = true;
        }
        return any;
    };
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= format.size()) Invalid(format);
        if (format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        bool left = false;
        int width = -1, precision = -1, number;
        // index ':' comes first when present; without the colon, what was read (and a
        // "*" argument taken) belongs to the width
        const std::size_t save = i, saveArg = argIndex;
        // With "%1:s" the counter becomes 1 (zero-based), so this spec takes the second argument
        // and the next plain spec the third.
        if (readNumber(number) && i < format.size() && format[i] == ':') {
            argIndex = static_cast<std::size_t>(number);
            ++i;
        } else {
            i = save;
            argIndex = saveArg;
        }
        if (i < format.size() && format[i] == '-') {
            left = true;
            ++i;
        }
        if (readNumber(number)) width = number;
        if (i < format.size() && format[i] == '.') {
            ++i;
            // A bare "." with no digits means precision 0.
            precision = readNumber(number) ? number : 0;
        }
        if (i >= format.size()) Invalid(format);
        char type = format[i++];
        // ASCII upper-case letters are folded by adding 32, so "%D" behaves as "%d".
        if (type >= 'A' && type <= 'Z') type = static_cast<char>(type + 32);
        const TVarRec& arg = nextArg();
        std::string text;
        switch (type) {
        case 'd':
        case 'u': {
            std::int64_t v;
            bool wide;
            if (!IntegerOf(arg, v, wide)) Invalid(format);
            // A negative value under "u" prints its bit pattern: -1 gives 4294967295 when narrow
            // and 18446744073709551615 when wide.
            if (type == 'u' && v < 0) {
                const std::uint64_t u = wide ? static_cast<std::uint64_t>(v)
                                             : static_cast<std::uint64_t>(static_cast<std::uint32_t>(v));
                text = ZeroPadInt(std::to_string(u), false, precision);
            } else {
                const bool negative = v < 0;
                // Negating v+1 and then adding one back keeps the most negative 64-bit value from
                // overflowing.
                const std::uint64_t mag = negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
                text = ZeroPadInt(std::to_string(mag), negative, precision);
            }
            break;
        }
        case 'x': {
            std::int64_t v;
            bool wide;
            if (!IntegerOf(arg, v, wide)) Invalid(format);
            // A narrow negative value keeps only its low 32 bits, so -1 prints as the 32-bit
            // pattern rather than the 64-bit one.
            const std::int64_t bits = (!wide && v < 0) ? static_cast<std::int64_t>(static_cast<std::uint32_t>(v)) : v;
            text = IntToHex(bits, precision < 0 ? 0 : precision);
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            double v;
            if (!FloatOf(arg, v)) Invalid(format);
            // For e and g the precision counts significant digits (default 15). For f and n it
            // counts decimals (default 2), and for m it defaults to the settings'
            // CurrencyDecimals.
            switch (type) {
            case 'e': text = FloatToStrF(v, TFloatFormat::ffExponent, precision < 0 ? 15 : precision, 3, fs); break;
            case 'f': text = FloatToStrF(v, TFloatFormat::ffFixed, 15, precision < 0 ? 2 : precision, fs); break;
            case 'g': text = FloatToStrF(v, TFloatFormat::ffGeneral, precision < 0 ? 15 : precision, 3, fs); break;
            case 'n': text = FloatToStrF(v, TFloatFormat::ffNumber, 15, precision < 0 ? 2 : precision, fs); break;
            default:
                text = FloatToStrF(v, TFloatFormat::ffCurrency, 15, precision < 0 ? fs.CurrencyDecimals : precision, fs);
                break;
            }
            break;
        }
        case 'p': {
            if (arg.GetKind() != TVarRec::Kind::Pointer) Invalid(format);
            // A pointer prints its address padded to sixteen hex digits.
            text = IntToHex(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(arg.AsPointer())), 16);
            break;
        }
        case 's': {
            if (!StringOf(arg, text)) Invalid(format);
            // For strings the precision is a maximum length, cut by Utf8Left.
            if (precision >= 0) text = Utf8Left(text, static_cast<std::size_t>(precision));
            break;
        }
        default: Invalid(format);
        }
        out += PadWidth(std::move(text), width, left);
    }
    return out;
}

// Does the same expansion using the settings that FormatSettings returns.
std::string Format(std::string_view format, std::span<const TVarRec> args) {
    return Format(format, args, FormatSettings());
}

}  // namespace rtl
