// Text to numbers and back: integers (decimal and hexadecimal), floats under the locale
// settings, Booleans.
#include "rtl/Convert.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace rtl;
using rtltest::ThrowsWith;

namespace {

// IntToHex pads with leading zeros up to the requested digit count but never cuts digits. For
// example, 0xABCDEF at width 2 keeps all six digits, and 0 at width 0 still gives one "0".
// IntToStr must cope with INT64_MIN, whose magnitude has no positive int64 counterpart.
TEST(Convert, IntToStrAndHex) {
    EXPECT_EQ(IntToStr(-42), "-42");
    EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    // A 32-bit value is written as its 32-bit pattern (colour constants are negative);
    // a 64-bit one as its 64-bit pattern.
    EXPECT_EQ(IntToHex(-1, 8), "FFFFFFFF");
    // Asking for fewer digits than the pattern needs adds nothing: -1 at width 2 still gives all
    // eight digits of its 32-bit pattern.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(static_cast<std::int32_t>(0xFF000000u), 8), "FF000000");
    // An unsigned value with the top bit set prints as its eight hex digits with no sign, and
    // width 0 adds no padding.
    EXPECT_EQ(IntToHex(0x80000000u, 0), "80000000");
    EXPECT_EQ(IntToHex(std::int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
}

// Each accepted text goes through both the throwing StrToInt and TryStrToInt, so the two must
// agree on every case. Surrounding blanks, a leading plus, leading zeros, and "$" or "0x" prefixes
// in either letter case are all accepted.
TEST(Convert, StrToIntAcceptsDecimalHexSignAndBlanks) {
    struct Case {
        const char* text;
        int value;
    };
    // Hex text is read as a 32-bit pattern, so "$FFFFFFFF" is -1 and "$80000000" is INT32_MIN.
    // Decimal text must fit the signed range, so both ends are probed. The sign goes before the
    // "$" prefix: "-$10" is -16.
    const Case cases[] = {
        {"123", 123},         {" -45 ", -45},        {"+7", 7},           {"007", 7},
        {"$FF", 255},         {"$ff", 255},          {"0x1F", 31},        {"0X1f", 31},
        {"-$10", -16},        {"$FFFFFFFF", -1},     {"$80000000", INT32_MIN},
        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
        int v = 0;
        EXPECT_TRUE(TryStrToInt(c.text, v));
        EXPECT_EQ(v, c.value);
    }
}

TEST(Convert, StrToIntRefusesGarbageAndOutOfRangeNamingTheText) {
    // Rejected texts include lone signs or prefixes with no digits, inner blanks, decimal points
    // or commas, and values one past either int32 end. Also rejected are a hex value one digit too
    // wide, a number that overflows even 64 bits, and fullwidth digits that are not ASCII digits.
    for (const char* bad : {"12a", "", " ", "-", "+", "$", "0x", "1 2", "1.0", "1,0", "2147483648", "-2147483649",
                            "$100000000", "99999999999999999999", "１２"}) {
        SCOPED_TRACE(bad);
        // The message quotes the whole text in single quotes, including the empty and blank texts.
        EXPECT_TRUE(ThrowsWith<EConvertError>([&] { StrToInt(bad); }, "'" + std::string(bad) + "' is not a valid integer value"));
        // Only the false result of TryStrToInt is checked; the test does not check what is left in
        // v.
        int v = 77;
        EXPECT_FALSE(TryStrToInt(bad, v));
        EXPECT_EQ(StrToIntDef(bad, -3), -3);
    }
}

// StrToInt64 takes both int64 ends. Sixteen hex F's form a 64-bit pattern giving -1. One digit
// more, or one past either decimal end, throws.
TEST(Convert, StrToInt64TakesTheWholeRange) {
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("5000000000"), 5000000000);
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("$FFFFFFFF"), 4294967295);  // 64 bits: no sign from bit 31
    // Only the quoted text is matched here, not the rest of the message.
    EXPECT_TRUE(ThrowsWith<EConvertError>([] { StrToInt64("9223372036854775808"); }, "'9223372036854775808'"));
    EXPECT_THROW(StrToInt64("-9223372036854775809"), EConvertError);
    EXPECT_THROW(StrToInt64("$10000000000000000"), EConvertError);
    EXPECT_EQ(StrToInt64Def("x", 5), 5);
}

// The process-wide separator is a comma, so "1.5" is rejected until an English record is passed in
// or installed by a scope. The separator may open or close the number (",5", "5,"), and the
// exponent letter may be either case.
TEST(Convert, StrToFloatFollowsTheDecimalSeparator) {
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloat(" -2,25 "), -2.25);
    EXPECT_DOUBLE_EQ(StrToFloat("1,5e3"), 1500.0);
    EXPECT_DOUBLE_EQ(StrToFloat("1E-2"), 0.01);
    EXPECT_DOUBLE_EQ(StrToFloat(",5"), 0.5);
    EXPECT_DOUBLE_EQ(StrToFloat("5,"), 5.0);
    EXPECT_DOUBLE_EQ(StrToFloat("42"), 42.0);
    EXPECT_TRUE(ThrowsWith<EConvertError>([] { StrToFloat("1.5"); }, "'1.5' is not a valid floating point value"));
    const auto en = EnglishFormatSettings();
    EXPECT_DOUBLE_EQ(StrToFloat("1.5", en), 1.5);
    EXPECT_THROW(StrToFloat("1,5", en), EConvertError);
    {
        // The scope installs the English record for this block only. The loop below runs under the
        // comma separator again.
        TFormatSettingsScope english(en);
        EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
    }
    // Each text fails, whether it has no digits, an exponent without digits or mantissa, or two
    // separators. So do grouping by a blank or no-break space, the words for infinity and NaN,
    // hex, a value beyond double range, a doubled sign, and a lone sign.
    for (const char* bad : {"", "abc", "1e", "e5", "1,5,5", "1 000,5", "1\u00A0000,5", "inf", "nan", "0x10", "1e400", "--1", "+"}) {
        SCOPED_TRACE(bad);
        double v = 9.0;
        EXPECT_FALSE(TryStrToFloat(bad, v));
        // Unlike the integer case, a failed TryStrToFloat must leave the output untouched.
        EXPECT_EQ(v, 9.0);
        EXPECT_EQ(StrToFloatDef(bad, -1.0), -1.0);
    }
}

// BoolToStr writes true as "-1" unless its second argument asks for words. StrToBool accepts True
// or False in any case with blanks trimmed; other text is read as a number. Zero ("0", "0,0")
// gives false, and any other value ("1", "-1", "2", "0.5") gives true.
TEST(Convert, BooleansAsTheyAreWritten) {
    EXPECT_EQ(BoolToStr(true), "-1");
    EXPECT_EQ(BoolToStr(false), "0");
    EXPECT_EQ(BoolToStr(true, true), "True");
    EXPECT_EQ(BoolToStr(false, true), "False");
    struct Case {
        const char* text;
        bool value;
    };
    for (const Case& c : {Case{"true", true}, Case{"TRUE", true}, Case{" False ", false}, Case{"0", false},
                          Case{"1", true}, Case{"-1", true}, Case{"2", true}, Case{"0,0", false}, Case{"0.5", true}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToBool(c.text), c.value);
    }
    // A non-English word, "yes", the single letter "t" and empty text are all rejected. Each
    // message quotes the text and says it is not a valid boolean value.
    for (const char* bad : {"yes", "", "истина", "t"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(ThrowsWith<EConvertError>([&] { StrToBool(bad); }, "'" + std::string(bad) + "' is not a valid boolean value"));
    }
}

}  // namespace
