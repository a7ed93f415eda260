// Numbers to text: FloatToStr, FloatToStrF, FormatFloat patterns and the currency type.
#include "rtl/FloatToText.h"

#include "TestUtil.h"
#include "rtl/Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using rtl::FloatToStr;
using rtl::FormatFloat;
using rtltest::ThrowsWith;

namespace {

// The expected texts show that the process-wide settings group thousands with a no-break space.
const std::string NBSP = "\u00A0";

// FloatToStr rounds to 15 significant digits, so 0.1+0.2 gives "0,3" and 2/3 ends in 7. Up to 15
// integer digits print plainly; a 16-digit integer uses exponent form, as does anything below
// 0.0001. Exponents carry no plus sign and no leading zeros. Negative zero prints as "0", and NaN
// and the infinities print as words.
TEST(FloatToStr, FifteenSignificantDigitsUnderTheLocale) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.1 + 0.2, "0,3"},
        {100.0, "100"},
        {-2.5, "-2,5"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {2.675, "2,675"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"},
        {1e20, "1E20"},
        {-1e20, "-1E20"},
        {0.0001, "0,0001"},
        {1e-5, "1E-5"},
        {1.5e-7, "1,5E-7"},
        {0.0, "0"},
        {-0.0, "0"},
        {999999999999999.9, "1E15"},  // rounding carries into a new digit
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    // 999999999999999.9 rounds at 15 digits to 1000000000000000, which has 16 integer digits. So
    // the choice of exponent form is made after rounding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStr(c.value), c.text);
    }
}

// The invariant record both writes and reads a point as the separator, and has no group separator.
TEST(FloatToStr, InvariantSettingsWriteAndReadAPoint) {
    const auto& inv = rtl::InvariantFormatSettings();
    EXPECT_EQ(FloatToStr(1234.5, inv), "1234.5");
    EXPECT_EQ(FloatToStr(-0.25, inv), "-0.25");
    EXPECT_DOUBLE_EQ(rtl::StrToFloat("1234.5", inv), 1234.5);
    EXPECT_TRUE(ThrowsWith<rtl::EConvertError>([&] { rtl::StrToFloat("1234,5", inv); }, "'1234,5'"));
    // The invariant record is not touched by changes to the process-wide one.
    rtl::TFormatSettingsScope scope;
    rtl::FormatSettings().DecimalSeparator = "#";
    EXPECT_EQ(FloatToStr(0.5, inv), "0.5");
    EXPECT_EQ(FloatToStr(0.5), "0#5");
}

// Identities: whole numbers keep every digit a double holds exactly; beyond that, and for
// fractions, the general form of the locale.
TEST(IdentityToStr, WholeNumbersKeepAllTheirDigits) {
    using rtl::IdentityToStr;
    // IdentityToStr keeps every digit of a whole value instead of rounding to 15. 9007199254740991
    // is 2^53-1, the last integer below which every integer is exact in a double. From 2^53 on,
    // and for fractions, the result equals FloatToStr under the given settings.
    EXPECT_EQ(IdentityToStr(7826010000000017.0), "7826010000000017");
    EXPECT_EQ(IdentityToStr(-42.0), "-42");
    EXPECT_EQ(IdentityToStr(-0.0), "0");
    EXPECT_EQ(IdentityToStr(9007199254740991.0), "9007199254740991");
    EXPECT_EQ(IdentityToStr(9007199254740992.0), FloatToStr(9007199254740992.0));
    EXPECT_EQ(IdentityToStr(7.5), "7,5");
    EXPECT_EQ(IdentityToStr(7.5, rtl::InvariantFormatSettings()), "7.5");
}

// The arguments are format, precision (significant digits) and decimal count. 2.675 lies slightly
// below 2.675 in binary, yet gives "2,68": rounding works on its 15-digit decimal form, where the
// 5 is exact. -0.5 with no decimals rounds away from zero to "-1".
TEST(FloatToStrF, FixedNumberCurrencyAndExponent) {
    using rtl::FloatToStrF;
    using rtl::TFloatFormat;
    EXPECT_EQ(FloatToStrF(2.675, TFloatFormat::ffFixed, 15, 2), "2,68");
    EXPECT_EQ(FloatToStrF(1234567.5, TFloatFormat::ffFixed, 15, 1), "1234567,5");
    EXPECT_EQ(FloatToStrF(-0.5, TFloatFormat::ffFixed, 15, 0), "-1");
    EXPECT_EQ(FloatToStrF(7.0, TFloatFormat::ffFixed, 15, 3), "7,000");
    // The precision limits the significant digits of every format.
    EXPECT_EQ(FloatToStrF(1234.5678, TFloatFormat::ffFixed, 4, 2), "1235,00");
    // 0.123456 at 3 significant digits is 0.123, and the remaining decimals are filled with zeros
    // up to five.
    EXPECT_EQ(FloatToStrF(0.123456, TFloatFormat::ffFixed, 3, 5), "0,12300");
    EXPECT_EQ(FloatToStrF(1234567.891, TFloatFormat::ffNumber, 7, 2), "1" + NBSP + "234" + NBSP + "568,00");
    EXPECT_EQ(FloatToStrF(2.675, TFloatFormat::ffCurrency, 2, 2), "2,70 р.");
    // With more integer digits than the precision, ffFixed falls back to exponent form. For
    // example, 1234567 has 7 digits against a precision of 4, so it prints as "1,235E…". Only that
    // prefix is checked.
    EXPECT_EQ(FloatToStrF(1234567.891, TFloatFormat::ffFixed, 4, 2).rfind("1,235E", 0), 0u);  // too many integer digits
    EXPECT_EQ(FloatToStrF(1e20, TFloatFormat::ffFixed, 15, 2), "1E20");
    EXPECT_EQ(FloatToStrF(1234567.5, TFloatFormat::ffNumber, 15, 2), "1" + NBSP + "234" + NBSP + "567,50");
    EXPECT_EQ(FloatToStrF(123.0, TFloatFormat::ffNumber, 15, 0), "123");
    // Sign and currency text follow the record. Russian settings put the minus in front and " р."
    // after; English settings wrap the amount in parentheses after "$".
    EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2), "-1" + NBSP + "234,50 р.");
    EXPECT_EQ(FloatToStrF(-1234.5, TFloatFormat::ffCurrency, 15, 2, rtl::EnglishFormatSettings()), "($1,234.50)");
    // ffExponent writes `precision` significant digits and a signed exponent padded to `digits`
    // digits. 1000 at precision 15 becomes 1 followed by 14 zeros and "E+03".
    EXPECT_EQ(FloatToStrF(1000.0, TFloatFormat::ffExponent, 15, 2), "1,00000000000000E+03");
    EXPECT_EQ(FloatToStrF(0.000123, TFloatFormat::ffExponent, 4, 1), "1,230E-4");
    EXPECT_EQ(FloatToStrF(1.0 / 3.0, TFloatFormat::ffGeneral, 4, 0), "0,3333");
    // ffGeneral switches to exponent form when the integer digits exceed the precision: 12345 at
    // precision 3 gives "1,23E4".
    EXPECT_EQ(FloatToStrF(12345.0, TFloatFormat::ffGeneral, 3, 0), "1,23E4");
}

// Digits holds the rounded digits without trailing zeros, and Exponent counts the integer digits.
// So "268" with exponent 1 reads as 2.68.
TEST(FloatToDecimal, RoundsHalfAwayFromZeroAfterFifteenDigits) {
    auto r = rtl::FloatToDecimal(2.675, 15, 2);
    EXPECT_EQ(r.Digits, "268");
    EXPECT_EQ(r.Exponent, 1);
    EXPECT_FALSE(r.Negative);
    // -0.05 to one decimal rounds away from zero to -0.1, giving digits "1" at exponent 0. The
    // sign is kept.
    r = rtl::FloatToDecimal(-0.05, 15, 1);
    EXPECT_EQ(r.Digits, "1");
    EXPECT_EQ(r.Exponent, 0);
    EXPECT_TRUE(r.Negative);
    // 0.004 to two decimals rounds to zero, which shows as an empty digit string.
    r = rtl::FloatToDecimal(0.004, 15, 2);  // rounds to nothing
    EXPECT_TRUE(r.Digits.empty());
    // 9.96 to one decimal carries into 10.0, giving "1" with exponent 2.
    r = rtl::FloatToDecimal(9.96, 15, 1);
    EXPECT_EQ(r.Digits, "1");
    EXPECT_EQ(r.Exponent, 2);
    // Non-finite values leave the digits aside and report their name in Special.
    EXPECT_EQ(rtl::FloatToDecimal(HUGE_VAL, 15, 2).Special, "INF");
}

TEST(FormatFloat, Patterns) {
    struct Case {
        const char* format;
        double value;
        std::string text;
    };
    // "0" forces a digit and "#" shows one only if needed: "#.##" turns 0.5 into ",5" and 0 under
    // "#" into empty text. A comma in the integer part turns on grouping. Zero padding goes after
    // the minus, and surplus integer digits are kept. E+ always writes the exponent sign, E- only
    // a minus. Quoted or unquoted text is copied literally.
    const Case cases[] = {
        {"#,##0.00", 1234567.891, "1" + NBSP + "234" + NBSP + "567,89"},
        {"#,##0.00", 0.0, "0,00"},
        {"#,##0.00", -999.999, "-1" + NBSP + "000,00"},
        {"#,##0", -1234.0, "-1" + NBSP + "234"},
        {"#,##0", 123.0, "123"},
        {"0.00", 0.125, "0,13"},
        {"0.00", 2.675, "2,68"},
        {"0.00", 1.005, "1,01"},
        {"0.00", -0.125, "-0,13"},
        {"0.00", 1e15 + 0.25, "1000000000000000,00"},  // the quarter is past the 15th digit
        {"0", 0.5, "1"},
        {"0", 1.5, "2"},
        {"0", 2.5, "3"},  // half away from zero, not to even
        {"0", -2.5, "-3"},
        {"00000", 42.0, "00042"},
        {"00000", -42.0, "-00042"},
        {"000", 12345.0, "12345"},  // surplus digits are never lost
        {"#.##", 0.5, ",5"},
        {"#.##", 1.5, "1,5"},
        {"#.##", 12.345, "12,35"},
        {"#", 0.0, ""},
        {"0.0#", 1.0, "1,0"},
        {"0.0#", 1.256, "1,26"},
        {"0.00E+00", 12345.0, "1,23E+04"},
        {"0.00E+00", 0.00012345, "1,23E-04"},
        {"0.00E+00", 0.0, "0,00E+00"},
        {"0.00E-00", 12345.0, "1,23E04"},
        {"0.###E-0", 1500.0, "1,5E3"},
        {"\"Итого: \"0.00", 5.0, "Итого: 5,00"},
        {"0.00' руб.'", 5.0, "5,00 руб."},
        {"0.00' (0;0)'", 5.0, "5,00 (0;0)"},  // quoted text is not a pattern
        {"0.00 шт", 5.0, "5,00 шт"},
        // A section without a digit placeholder shows its text only.
        {"0.00;\"neg\"", -42.0, "neg"},
        {"0.00;\"neg\"", 42.0, "42,00"},
        {"abc", 0.5, "abc"},
        {"0.00;-0.00;\"ноль\"", 0.0, "ноль"},
        {"\"нет\"", 12.0, "нет"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " / " + std::to_string(c.value));
        EXPECT_EQ(FormatFloat(c.format, c.value), c.text);
    }
}

// The platform's reference table: four values under each pattern.
TEST(FormatFloat, ReferenceTable) {
    struct Row {
        const char* format;
        std::string plus, minus, half, zero;  // 1234, -1234, 0.5, 0
    };
    // k is 1234 with the locale's group separator, shared by every grouped pattern in the table.
    const std::string k = "1" + NBSP + "234";
    // An empty pattern acts like FloatToStr. A second section formats negatives without a minus of
    // its own. An empty second section falls back to the first, with a minus, and a third section
    // covers zero. "#" patterns print zero as empty digits, but "E-0" still writes "0E0".
    const Row rows[] = {
        {"", "1234", "-1234", "0,5", "0"},
        {"0", "1234", "-1234", "1", "0"},
        {"0.00", "1234,00", "-1234,00", "0,50", "0,00"},
        {"#.##", "1234", "-1234", ",5", ""},
        {"#,##0.00", k + ",00", "-" + k + ",00", "0,50", "0,00"},
        {"#,##0.00;(#,##0.00)", k + ",00", "(" + k + ",00)", "0,50", "0,00"},
        {"#,##0.00;;Zero", k + ",00", "-" + k + ",00", "0,50", "Zero"},
        {"0.000E+00", "1,234E+03", "-1,234E+03", "5,000E-01", "0,000E+00"},
        {"#.###E-0", "1,234E3", "-1,234E3", "5E-1", "0E0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.format);
        EXPECT_EQ(FormatFloat(r.format, 1234.0), r.plus);
        EXPECT_EQ(FormatFloat(r.format, -1234.0), r.minus);
        EXPECT_EQ(FormatFloat(r.format, 0.5), r.half);
        EXPECT_EQ(FormatFloat(r.format, 0.0), r.zero);
    }
}

// The section is chosen after rounding to the pattern's decimals. So ±0.001, which round to 0,00,
// take the zero section.
TEST(FormatFloat, SectionsForNegativeAndZero) {
    const char* f = "0.00;(0.00);'ноль'";
    EXPECT_EQ(FormatFloat(f, 1.5), "1,50");
    EXPECT_EQ(FormatFloat(f, -1.5), "(1,50)");  // the negative section writes no minus sign
    EXPECT_EQ(FormatFloat(f, 0.0), "ноль");
    EXPECT_EQ(FormatFloat(f, 0.001), "ноль");   // zero once rounded
    EXPECT_EQ(FormatFloat(f, -0.001), "ноль");
    EXPECT_EQ(FormatFloat("0.00;;'-'", -1.5), "-1,50");  // an empty negative section uses the first
    EXPECT_EQ(FormatFloat("0.00;;'-'", 0.0), "-");
    // Unquoted text in a section is copied as written.
    EXPECT_EQ(FormatFloat("0.00;minus 0.00", -2.0), "minus 2,00");
    EXPECT_EQ(FormatFloat("0.00", -0.001), "0,00");  // no minus on a rounded zero
}

TEST(FormatFloat, EnglishAndInvariantSeparators) {
    // Inside the English scope, a record passed in explicitly still wins: the invariant one writes
    // no group separators.
    rtl::TFormatSettingsScope english(rtl::EnglishFormatSettings());
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891), "1,234,567.89");
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.891, rtl::InvariantFormatSettings()), "1234567.89");
    EXPECT_EQ(FormatFloat("0.00E+00", 12345.0), "1.23E+04");
    EXPECT_EQ(FormatFloat("", 0.25), "0.25");  // an empty pattern is FloatToStr
}

// Currency stores the value times 10000 in Scaled. FromDouble rounds half away from zero to four
// decimals (1.23456 gives 12346). It throws on values out of range or on NaN. CurrToStr drops
// trailing zeros and prints even the int64 minimum in full.
TEST(Currency, FixedPointTenThousandths) {
    EXPECT_EQ(rtl::Currency::FromDouble(1.23456).Scaled, 12346);
    EXPECT_EQ(rtl::Currency::FromDouble(-2.675).Scaled, -26750);
    EXPECT_DOUBLE_EQ(rtl::Currency{-15000}.ToDouble(), -1.5);
    EXPECT_EQ(rtl::CurrToStr(rtl::Currency{12345}), "1,2345");
    EXPECT_EQ(rtl::CurrToStr(rtl::Currency{-15000}), "-1,5");
    EXPECT_EQ(rtl::CurrToStr(rtl::Currency{20000}), "2");
    EXPECT_EQ(rtl::CurrToStr(rtl::Currency{std::numeric_limits<std::int64_t>::min()}), "-922337203685477,5808");
    EXPECT_LT(rtl::Currency{1}, rtl::Currency{2});
    EXPECT_TRUE(ThrowsWith<rtl::EConvertError>([] { rtl::Currency::FromDouble(1e300); }, "not a valid currency value"));
    EXPECT_THROW(rtl::Currency::FromDouble(std::nan("")), rtl::EConvertError);
}

}  // namespace
