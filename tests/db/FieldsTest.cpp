// Fields of every type: values and conversions, nulls, display texts under the locale,
// errors, properties and events; calculated and lookup fields.
#include "DbTestSupport.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "rtl/DateTime.h"
#include "rtl/Variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace db;
using dbtest::ErrorOf;
using ::testing::HasSubstr;

namespace {

// The expected texts below build their thousands groups from this constant, so a "#,##0" format of
// 1234567 is expected as 1, separator, 234, separator, 567, and never with commas.
const std::string kNbsp = "\u00A0";  // the Russian thousands separator

// One record with a field of every type, in insert mode with every field null.
class FieldsTest : public dbtest::DbTest {
protected:
    // Each test starts from the same state: a fifteen-field data set whose single appended record
    // is not yet posted, so writes are allowed at once and every field reads as null until a test
    // writes it.
    void SetUp() override {
        DbTest::SetUp();
        // The order of these definitions sets each field's Index, from 0, and its FieldNo, from 1,
        // which the first test checks. Only NAME and CODE give a size, 5 and 4 characters.
        ds = MakeCds("Cards", {{"NAME", TFieldType::ftString, 5},
                               {"CODE", TFieldType::ftFixedChar, 4},
                               {"SMALL", TFieldType::ftSmallint},
                               {"INT", TFieldType::ftInteger},
                               {"WORD", TFieldType::ftWord},
                               {"BIG", TFieldType::ftLargeint},
                               {"FLAG", TFieldType::ftBoolean},
                               {"AMOUNT", TFieldType::ftFloat},
                               {"PRICE", TFieldType::ftCurrency},
                               {"RATE", TFieldType::ftBCD},
                               {"DAY", TFieldType::ftDate},
                               {"AT", TFieldType::ftTime},
                               {"STAMP", TFieldType::ftDateTime},
                               {"ANY", TFieldType::ftVariant},
                               {"NOTE", TFieldType::ftMemo}});
        // Append leaves the record in insert mode, so tests may write without calling Edit. Tests
        // that need a stored record call Post themselves.
        ds->Append();
    }
    // FieldByName throws EDatabaseError for an unknown name, so a mistyped name fails a test with
    // that error rather than a null dereference.
    TField* F(const char* name) const { return ds->FieldByName(name); }

    // Reassigned by every SetUp, so no test sees another test's record.
    TClientDataSet* ds = nullptr;
};

TEST_F(FieldsTest, FieldsOfTheDefinitionsHaveTheirTypesClassesAndSizes) {
    struct Case {
        const char* name;
        TFieldType type;
        const char* className;
    };
    // The rows follow the definition order, so cases[i] pairs with Fields(i). CODE is defined as
    // fixed-char but is still expected as a TStringField.
    const Case cases[] = {
        {"NAME", TFieldType::ftString, "TStringField"},     {"CODE", TFieldType::ftFixedChar, "TStringField"},
        {"SMALL", TFieldType::ftSmallint, "TSmallintField"}, {"INT", TFieldType::ftInteger, "TIntegerField"},
        {"WORD", TFieldType::ftWord, "TWordField"},          {"BIG", TFieldType::ftLargeint, "TLargeintField"},
        {"FLAG", TFieldType::ftBoolean, "TBooleanField"},    {"AMOUNT", TFieldType::ftFloat, "TFloatField"},
        {"PRICE", TFieldType::ftCurrency, "TCurrencyField"}, {"RATE", TFieldType::ftBCD, "TBCDField"},
        {"DAY", TFieldType::ftDate, "TDateField"},           {"AT", TFieldType::ftTime, "TTimeField"},
        {"STAMP", TFieldType::ftDateTime, "TDateTimeField"}, {"ANY", TFieldType::ftVariant, "TVariantField"},
        {"NOTE", TFieldType::ftMemo, "TMemoField"},
    };
    // Checked first so the loop below never asks Fields for an index past a shorter field list.
    ASSERT_EQ(ds->FieldCount(), 15);
    for (int i = 0; i < 15; ++i) {
        const Case& c = cases[i];
        TField* f = ds->Fields(i);
        EXPECT_EQ(f->FieldName(), c.name);
        EXPECT_EQ(f->DataType(), c.type) << c.name;
        EXPECT_STREQ(f->ClassName(), c.className) << c.name;
        EXPECT_EQ(f->Index(), i);
        // FieldNo runs one ahead of Index: SMALL, the third field, has Index 2 and FieldNo 3.
        EXPECT_EQ(f->FieldNo(), i + 1);
        EXPECT_EQ(f->DataSet(), ds);
    }
    EXPECT_EQ(F("NAME")->Size(), 5);
    EXPECT_EQ(ds->FindField("name"), F("NAME"));  // names are case-insensitive
    // FindField returns nullptr for an unknown name, whereas FieldByName throws an error prefixed
    // with the data set's name, as the next line expects.
    EXPECT_EQ(ds->FindField("NOPE"), nullptr);
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { ds->FieldByName("NOPE"); }), "Cards: Field 'NOPE' not found");
}

// A null reads as 0, "", false (or date 0) and its Value is Null, whatever the type.
TEST_F(FieldsTest, NullReadsAsZeroEmptyAndFalse) {
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* f = ds->Fields(i);
        SCOPED_TRACE(f->FieldName());
        EXPECT_TRUE(f->IsNull());
        EXPECT_TRUE(f->Value().IsNull());
        EXPECT_EQ(f->GetAsString(), "");
        EXPECT_EQ(f->DisplayText(), "");
        EXPECT_EQ(f->Text(), "");
    }
    // Each list names only the fields for which that getter is checked. Later tests show some
    // types refuse a conversion outright instead of returning zero, such as FLAG read as Float and
    // DAY read as Integer.
    for (const char* name : {"NAME", "SMALL", "INT", "WORD", "BIG", "FLAG", "ANY", "NOTE"})
        EXPECT_EQ(F(name)->GetAsInteger(), 0) << name;
    for (const char* name : {"NAME", "SMALL", "INT", "BIG", "AMOUNT", "PRICE", "RATE", "DAY", "STAMP", "ANY"})
        EXPECT_EQ(F(name)->GetAsFloat(), 0.0) << name;
    for (const char* name : {"NAME", "INT", "FLAG", "ANY"}) EXPECT_FALSE(F(name)->GetAsBoolean()) << name;
    for (const char* name : {"NAME", "DAY", "AT", "STAMP", "ANY"}) EXPECT_EQ(F(name)->GetAsDateTime().Value(), 0.0) << name;

    // A value written and then cleared is null again, also after the record is stored.
    F("INT")->SetAsInteger(5);
    F("NAME")->SetAsString("abc");
    // Clear and writing Variant::Null are two ways of making a field null again; both are checked.
    F("INT")->Clear();
    F("NAME")->SetValue(rtl::Variant::Null());
    // Post stores the record, and the checks after it show the nulls survive storing and that a
    // null integer still reads as 0.
    ds->Post();
    EXPECT_TRUE(F("INT")->IsNull());
    EXPECT_TRUE(F("NAME")->IsNull());
    EXPECT_EQ(F("INT")->GetAsInteger(), 0);
}

TEST_F(FieldsTest, StringFieldsCutToSizeAndConvert) {
    TField* name = F("NAME");
    name->SetAsString("Карточка");  // Size counts characters
    // The text has eight characters; with Size 5 only the first five are kept.
    EXPECT_EQ(name->GetAsString(), "Карто");
    F("CODE")->SetAsString("AB");
    F("NOTE")->SetAsString(std::string(100000, 'z'));  // a memo has no size limit
    ds->Post();
    EXPECT_EQ(name->GetAsString(), "Карто");
    EXPECT_EQ(F("CODE")->GetAsString(), "AB");
    EXPECT_EQ(F("NOTE")->GetAsString().size(), 100000u);
    // A string field's Value is a Unicode string variant, not the raw stored bytes.
    EXPECT_EQ(name->Value().VarType(), rtl::varUString);
    EXPECT_EQ(name->Value().AsString(), "Карто");

    // Edit reopens the posted record so the writes below are allowed.
    ds->Edit();
    F("CODE")->SetAsString("ABCDEF");
    // CODE has size 4, so "ABCDEF" keeps "ABCD".
    EXPECT_EQ(F("CODE")->GetAsString(), "ABCD");
    name->SetAsInteger(42);
    EXPECT_EQ(name->GetAsString(), "42");
    EXPECT_EQ(name->GetAsInteger(), 42);
    name->SetAsFloat(2.5);
    // Writing a float into a string field formats it with the comma decimal separator, and reading
    // it back parses that comma.
    EXPECT_EQ(name->GetAsString(), "2,5");
    EXPECT_DOUBLE_EQ(name->GetAsFloat(), 2.5);
    name->SetAsBoolean(true);
    // A Boolean written into a string field is stored as the single letter "T".
    EXPECT_EQ(name->GetAsString(), "T");
    // Both letters and whole words are read as true, in either case of the first letter.
    for (const char* t : {"T", "y", "True", "Yes"}) {
        name->SetAsString(t);
        EXPECT_TRUE(name->GetAsBoolean()) << t;
    }
    // The empty string reads as false here, not as a conversion error.
    for (const char* t : {"F", "n", "", "No"}) {
        name->SetAsString(t);
        EXPECT_FALSE(name->GetAsBoolean()) << t;
    }
    name->SetAsDateTime(rtl::EncodeDate(2024, 3, 15));
    EXPECT_EQ(name->GetAsString(), "15.03");  // "15.03.2024" cut to 5 characters
    F("NOTE")->SetAsDateTime(rtl::EncodeDate(2024, 3, 15));
    // A memo has no size, so the whole date text survives and converts back to the same date.
    EXPECT_EQ(F("NOTE")->GetAsString(), "15.03.2024");
    EXPECT_EQ(F("NOTE")->GetAsDateTime().Value(), rtl::EncodeDate(2024, 3, 15).Value());

    name->SetAsString("x1");
    // Each failed parse raises EConvertError and quotes the offending text.
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { name->GetAsInteger(); }), HasSubstr("'x1'"));
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { name->GetAsFloat(); }), HasSubstr("'x1'"));
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { name->GetAsDateTime(); }), HasSubstr("'x1'"));
}

TEST_F(FieldsTest, IntegerFieldsKeepTheirTypesRange) {
    // One row per integer type, with the extremes of the range the field must accept.
    struct Case {
        const char* name;
        std::int64_t lo, hi;
        rtl::TVarType varType;  // varEmpty: not checked
    };
    const Case cases[] = {
        {"SMALL", -32768, 32767, rtl::varEmpty},
        {"INT", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), rtl::varInteger},
        {"WORD", 0, 65535, rtl::varEmpty},
        {"BIG", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), rtl::varInt64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TField* f = F(c.name);
        // Both ends of the range are written and read back; hi is written last, which is why the
        // Value check below expects hi.
        for (std::int64_t v : {c.lo, c.hi}) {
            f->SetAsInteger(v);
            EXPECT_EQ(f->GetAsLargeInt(), v);
            EXPECT_EQ(f->GetAsString(), std::to_string(v));
        }
        if (c.varType != rtl::varEmpty) {
            EXPECT_EQ(f->Value().VarType(), c.varType);
        }
        EXPECT_EQ(f->Value().AsInt64(), c.hi);
        // BIG's lower bound is the int64 minimum, where lo - 1 and hi + 1 would overflow, so only
        // BIG skips the out-of-range checks. For SMALL, -32769 and 32768 must be refused, the
        // first with a message holding "-32769" and "'SMALL'".
        if (c.lo > std::numeric_limits<std::int64_t>::min()) {
            const std::string e = ErrorOf<EDatabaseError>([&] { f->SetAsInteger(c.lo - 1); });
            EXPECT_THAT(e, HasSubstr(std::to_string(c.lo - 1)));
            EXPECT_THAT(e, HasSubstr(std::string("'") + c.name + "'"));
            EXPECT_EQ(f->GetAsLargeInt(), c.hi);  // the refused value is not kept
            EXPECT_THAT(ErrorOf<EDatabaseError>([&] { f->SetAsInteger(c.hi + 1); }), HasSubstr(std::to_string(c.hi + 1)));
        }
    }
    // BIG still holds the int64 maximum left by the loop; GetAsInteger refuses it with an
    // EConvertError quoting the number.
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { F("BIG")->GetAsInteger(); }), HasSubstr("9223372036854775807"));

    TField* n = F("INT");
    n->SetAsString("12");
    EXPECT_EQ(n->GetAsInteger(), 12);
    EXPECT_DOUBLE_EQ(n->GetAsFloat(), 12.0);
    EXPECT_TRUE(n->GetAsBoolean());
    // A malformed number is refused, and the next line shows the previous 12 stays.
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { n->SetAsString("12a"); }), HasSubstr("'12a'"));
    EXPECT_EQ(n->GetAsInteger(), 12);
    n->SetAsFloat(2.5);  // rounded half to even, as the platform rounds
    EXPECT_EQ(n->GetAsInteger(), 2);
    n->SetAsFloat(3.5);
    EXPECT_EQ(n->GetAsInteger(), 4);
    // A string variant is parsed as a number, so "77" writes 77.
    n->SetValue(rtl::Variant("77"));
    EXPECT_EQ(n->GetAsInteger(), 77);
    n->SetAsBoolean(false);
    EXPECT_EQ(n->GetAsInteger(), 0);
    // A blank text makes the field null instead of raising a conversion error.
    n->SetAsString(" ");
    EXPECT_TRUE(n->IsNull());
    // Asking for a type the field cannot hold is an EDatabaseError naming the type, unlike the
    // EConvertError of a text that fails to parse.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { n->GetAsDateTime(); }), "Cannot access field 'INT' as type DateTime");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { n->SetAsDateTime(rtl::EncodeDate(2024, 1, 1)); }),
              "Cannot access field 'INT' as type DateTime");

    n->SetAsInteger(1234567);
    // "#,##0" groups by thousands with the locale's separator and shows no decimals.
    n->SetDisplayFormat("#,##0");
    EXPECT_EQ(n->DisplayText(), "1" + kNbsp + "234" + kNbsp + "567");
    EXPECT_EQ(n->Text(), "1" + kNbsp + "234" + kNbsp + "567");  // no EditFormat: DisplayFormat
    // An EditFormat changes Text only; GetAsString stays unformatted under both formats.
    n->SetEditFormat("0");
    EXPECT_EQ(n->Text(), "1234567");
    EXPECT_EQ(n->GetAsString(), "1234567");
}

TEST_F(FieldsTest, BooleanFieldsShowTheirDisplayValues) {
    TField* flag = F("FLAG");
    // The cast is sound because the first test shows FLAG is created as a TBooleanField.
    auto* b = static_cast<TBooleanField*>(flag);
    flag->SetAsBoolean(true);
    // Without DisplayValues the words are "True" and "False", for both GetAsString and
    // DisplayText.
    EXPECT_EQ(flag->GetAsString(), "True");
    EXPECT_EQ(flag->DisplayText(), "True");
    EXPECT_EQ(flag->Value().VarType(), rtl::varBoolean);
    EXPECT_EQ(flag->GetAsInteger(), 1);
    // DisplayValues holds the true word, a semicolon, then the false word; these now drive
    // display, parsing and GetAsString.
    b->DisplayValues = "Да;Нет";
    EXPECT_EQ(flag->DisplayText(), "Да");
    flag->SetAsString("нет");  // any case
    EXPECT_FALSE(flag->GetAsBoolean());
    // Reading back gives the stored word as written in DisplayValues, not as the text was typed.
    EXPECT_EQ(flag->GetAsString(), "Нет");
    flag->SetAsString("д");  // a beginning of the word is enough
    EXPECT_TRUE(flag->GetAsBoolean());
    // A text that begins neither word is refused, and the field keeps its earlier true.
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { flag->SetAsString("может быть"); }), HasSubstr("'может быть'"));
    EXPECT_TRUE(flag->GetAsBoolean());
    // Integer 0 writes false.
    flag->SetAsInteger(0);
    EXPECT_FALSE(flag->GetAsBoolean());
    flag->SetValue(rtl::Variant(true));
    EXPECT_TRUE(flag->GetAsBoolean());
    // An empty text sets the field to null rather than false.
    flag->SetAsString("");
    EXPECT_TRUE(flag->IsNull());
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { flag->GetAsFloat(); }), "Cannot access field 'FLAG' as type Float");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { flag->GetAsDateTime(); }), "Cannot access field 'FLAG' as type DateTime");
}

TEST_F(FieldsTest, FloatCurrencyAndBcdFieldsFormatUnderTheLocale) {
    TField* amount = F("AMOUNT");
    amount->SetAsFloat(1234.5);
    // GetAsString ignores formats and uses the comma decimal separator, so 1234.5 becomes
    // "1234,5".
    EXPECT_EQ(amount->GetAsString(), "1234,5");
    EXPECT_EQ(amount->DisplayText(), "1234,5");
    EXPECT_EQ(amount->Value().VarType(), rtl::varDouble);
    amount->SetDisplayFormat("#,##0.00");
    EXPECT_EQ(amount->DisplayText(), "1" + kNbsp + "234,50");
    amount->SetEditFormat("0.0");
    EXPECT_EQ(amount->Text(), "1234,5");
    // Three sections apply to positive, negative and zero values: -2 shows as "(2,00)" without a
    // minus sign, and 0 shows the third section's text.
    amount->SetDisplayFormat("0.00;(0.00);ноль");
    amount->SetAsFloat(-2);
    EXPECT_EQ(amount->DisplayText(), "(2,00)");
    amount->SetAsFloat(0);
    EXPECT_EQ(amount->DisplayText(), "ноль");

    amount->SetAsString("2,25");
    EXPECT_DOUBLE_EQ(amount->GetAsFloat(), 2.25);
    // 2.25 read as an integer gives 2.
    EXPECT_EQ(amount->GetAsInteger(), 2);
    EXPECT_EQ(amount->GetAsCurrency(), rtl::Currency::FromDouble(2.25));
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { amount->SetAsString("abc"); }), HasSubstr("'abc'"));
    EXPECT_DOUBLE_EQ(amount->GetAsFloat(), 2.25);
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { amount->GetAsBoolean(); }), "Cannot access field 'AMOUNT' as type Boolean");
    // NaN is refused with EDatabaseError rather than stored.
    EXPECT_THROW(amount->SetAsFloat(std::numeric_limits<double>::quiet_NaN()), EDatabaseError);
    amount->SetAsString("");
    EXPECT_TRUE(amount->IsNull());

    TField* price = F("PRICE");
    price->SetAsFloat(1234.5);
    EXPECT_EQ(price->DisplayText(), "1" + kNbsp + "234,50 р.");  // money in the locale's format
    EXPECT_EQ(price->Text(), "1234,50");                         // edited without the currency sign
    // GetAsString carries no currency formatting: "1234,5", not the display text above.
    EXPECT_EQ(price->GetAsString(), "1234,5");
    F("RATE")->SetAsFloat(0.125);
    // Without a DisplayFormat the BCD value keeps all three decimals.
    EXPECT_EQ(F("RATE")->DisplayText(), "0,125");
    F("RATE")->SetDisplayFormat("0.00");
    // The expected "0,13" shows this display rounding takes 0.125 upward, unlike the integer
    // conversion above where 2.5 became 2.
    EXPECT_EQ(F("RATE")->DisplayText(), "0,13");
}

TEST_F(FieldsTest, DatesAndTimesFollowTheLocale) {
    // One instant carrying both a date and a time, written to the date, time and date-time fields
    // alike.
    const rtl::TDateTime when = rtl::EncodeDateTime(2024, 3, 15, 13, 45, 10, 0);
    F("DAY")->SetAsDateTime(when);
    F("AT")->SetAsDateTime(when);
    F("STAMP")->SetAsDateTime(when);
    EXPECT_EQ(F("DAY")->GetAsDateTime().Value(), rtl::EncodeDate(2024, 3, 15).Value());  // the date part only
    EXPECT_EQ(F("DAY")->DisplayText(), "15.03.2024");
    EXPECT_EQ(F("AT")->DisplayText(), "13:45:10");
    EXPECT_EQ(F("STAMP")->DisplayText(), "15.03.2024 13:45:10");
    // A date-time field's Value is a date variant.
    EXPECT_EQ(F("STAMP")->Value().VarType(), rtl::varDate);
    // GetAsFloat returns the TDateTime's underlying number unchanged.
    EXPECT_DOUBLE_EQ(F("STAMP")->GetAsFloat(), when.Value());
    // The expected result shows yyyy, mm and dd as year, month and day, hh as hours and nn as
    // minutes.
    F("STAMP")->SetDisplayFormat("yyyy-mm-dd hh:nn");
    EXPECT_EQ(F("STAMP")->DisplayText(), "2024-03-15 13:45");
    EXPECT_EQ(F("STAMP")->Text(), "15.03.2024 13:45:10");  // the display format is for display only

    F("STAMP")->SetAsString("01.02.2024");  // midnight: no time shown
    EXPECT_EQ(F("STAMP")->GetAsString(), "01.02.2024");
    // 2024 is a leap year, so 29.02 parses.
    F("DAY")->SetAsString("29.02.2024");
    EXPECT_EQ(F("DAY")->GetAsDateTime().Value(), rtl::EncodeDate(2024, 2, 29).Value());
    F("AT")->SetAsString("08:05:00");
    // The time is read back without a leading zero in the hour: "08:05:00" becomes "8:05:00".
    EXPECT_EQ(F("AT")->GetAsString(), "8:05:00");
    // 31 February is refused with the text quoted, and the next line shows 29.02.2024 stays.
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { F("DAY")->SetAsString("31.02.2024"); }), HasSubstr("'31.02.2024'"));
    EXPECT_EQ(F("DAY")->GetAsString(), "29.02.2024");
    // A string variant is parsed as a date text under the current format.
    F("DAY")->SetValue(rtl::Variant("01.12.2023"));
    EXPECT_EQ(F("DAY")->GetAsString(), "01.12.2023");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F("DAY")->GetAsInteger(); }), "Cannot access field 'DAY' as type Integer");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F("DAY")->GetAsBoolean(); }), "Cannot access field 'DAY' as type Boolean");

    // The scope object switches the format settings, so the same value, 1 December 2023, now
    // displays month first as "12/01/2023".
    rtl::TFormatSettingsScope english(rtl::EnglishFormatSettings());
    EXPECT_EQ(F("DAY")->DisplayText(), "12/01/2023");
}

TEST_F(FieldsTest, VariantFieldsKeepWhatWasWritten) {
    TField* any = F("ANY");
    any->SetValue(rtl::Variant(5));
    ds->Post();
    // After Post the variant field keeps the integer variant type it was given.
    EXPECT_EQ(any->Value().VarType(), rtl::varInteger);
    EXPECT_EQ(any->GetAsInteger(), 5);
    EXPECT_EQ(any->GetAsString(), "5");
    ds->Edit();
    any->SetAsString("abc");
    EXPECT_EQ(any->Value().VarType(), rtl::varUString);
    // A string written to a variant field stays a string, so converting "abc" to an integer fails.
    EXPECT_THAT(ErrorOf<rtl::EConvertError>([&] { any->GetAsInteger(); }), HasSubstr("abc"));
    any->SetAsFloat(1.5);
    EXPECT_EQ(any->GetAsString(), "1,5");
    any->SetAsDateTime(rtl::EncodeDate(2024, 3, 15));
    // A date written to a variant field is kept as a date variant.
    EXPECT_EQ(any->Value().VarType(), rtl::varDate);
    any->SetAsBoolean(true);
    EXPECT_TRUE(any->GetAsBoolean());
    any->SetValue(rtl::Variant::Null());
    EXPECT_TRUE(any->IsNull());
}

TEST_F(FieldsTest, LabelsWidthsAndFlags) {
    TField* name = F("NAME");
    // The label defaults to the field name.
    EXPECT_EQ(name->DisplayLabel(), "NAME");
    name->SetDisplayLabel("Наименование");
    EXPECT_EQ(name->DisplayLabel(), "Наименование");
    // Error messages name the field by its display label, as the next two lines show before and
    // after the label is set.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F("FLAG")->GetAsFloat(); }), "Cannot access field 'FLAG' as type Float");
    F("FLAG")->SetDisplayLabel("Признак");
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F("FLAG")->GetAsFloat(); }), "Cannot access field 'Признак' as type Float");

    // The width of a text is its size, of a Boolean its longer word; a set width wins.
    EXPECT_EQ(name->DisplayWidth(), 5);
    EXPECT_EQ(F("FLAG")->DisplayWidth(), 5);  // "False"
    // True shows "+", false shows nothing, so the longer word is one character wide.
    static_cast<TBooleanField*>(F("FLAG"))->DisplayValues = "+;";
    EXPECT_EQ(F("FLAG")->DisplayWidth(), 1);
    // A width that is set wins over the width derived from size or words.
    name->SetDisplayWidth(30);
    EXPECT_EQ(name->DisplayWidth(), 30);

    EXPECT_TRUE(name->Visible());
    name->SetVisible(false);
    EXPECT_FALSE(name->Visible());
    name->SetTag(7);
    EXPECT_EQ(name->Tag(), 7);
    // Text aligns left by default, integers right.
    EXPECT_EQ(name->Alignment(), TAlignment::taLeftJustify);
    EXPECT_EQ(F("INT")->Alignment(), TAlignment::taRightJustify);

    name->SetReadOnly(true);
    // The message uses the display label set above, and the next line shows the refused write
    // leaves the field null.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { name->SetAsString("x"); }), "Field 'Наименование' cannot be modified");
    EXPECT_TRUE(name->IsNull());
    name->SetReadOnly(false);
    name->SetAsString("x");
    EXPECT_EQ(name->GetAsString(), "x");
}

TEST_F(FieldsTest, WritingOutsideEditModeIsRefused) {
    // Post leaves the data set browsing, where every write below must be refused.
    ds->Post();
    const std::pair<const char*, const char*> writes[] = {
        {"NAME", "a"}, {"INT", "1"}, {"FLAG", "True"}, {"AMOUNT", "1,5"}, {"DAY", "01.01.2024"}, {"ANY", "x"}};
    for (const auto& write : writes) {
        const char* n = write.first;
        const char* text = write.second;
        // Both SetAsString and Clear are refused with the data set's name as prefix, and the field
        // stays null.
        EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F(n)->SetAsString(text); }), "Cards: Dataset not in edit or insert mode") << n;
        EXPECT_EQ(ErrorOf<EDatabaseError>([&] { F(n)->Clear(); }), "Cards: Dataset not in edit or insert mode") << n;
        EXPECT_TRUE(F(n)->IsNull()) << n;
    }
    // After Close, writes still throw and reads return null or 0 instead of failing.
    ds->Close();
    EXPECT_THROW(F("NAME")->SetAsString("x"), EDatabaseError);
    EXPECT_TRUE(F("NAME")->IsNull());  // a closed data set reads as nulls
    EXPECT_EQ(F("INT")->GetAsInteger(), 0);
}

TEST_F(FieldsTest, GetAndSetTextHandlersReplaceTheConversion) {
    TField* name = F("NAME");
    std::vector<bool> asked;
    // The handler's flag is true when DisplayText asks and false when Text asks; asked records the
    // order of the calls.
    name->OnGetText = TFieldGetTextEvent::FromFunction([&](TField* f, std::string& text, bool displayText) {
        asked.push_back(displayText);
        text = "<" + f->GetAsString() + ">";
    });
    // With OnSetText assigned, SetText hands the text to the handler, which writes it itself, here
    // with "!" appended.
    name->OnSetText = TFieldSetTextEvent::FromFunction([](TField* f, const std::string& text) { f->SetAsString(text + "!"); });
    name->SetText("ab");
    EXPECT_EQ(name->GetAsString(), "ab!");  // the handler wrote it
    EXPECT_EQ(name->DisplayText(), "<ab!>");
    EXPECT_EQ(name->Text(), "<ab!>");
    // DisplayText asked first and Text second, and GetAsString never called the handler, so
    // exactly two entries.
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    EXPECT_EQ(name->GetAsString(), "ab!");  // the value itself is not the handler's text
    F("INT")->SetText("15");             // without a handler SetText is SetAsString
    EXPECT_EQ(F("INT")->GetAsInteger(), 15);
}

TEST_F(FieldsTest, OnValidateSeesTheNewValueAndMayRefuseIt) {
    TField* name = F("NAME");
    name->SetAsString("abc");
    std::vector<std::string> seen;
    int changes = 0;
    // The new value is already readable inside OnValidate, and throwing there aborts the write.
    name->OnValidate = TFieldNotifyEvent::FromFunction([&](TField* f) {
        seen.push_back(f->GetAsString());
        if (f->GetAsString() == "bad") throw EDatabaseError("not that one");
    });
    name->OnChange = TFieldNotifyEvent::FromFunction([&](TField*) { ++changes; });
    // The handler's exception reaches the caller with its own message.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { name->SetAsString("bad"); }), "not that one");
    EXPECT_EQ(name->GetAsString(), "abc");  // the old value stays
    // A refused write does not fire OnChange.
    EXPECT_EQ(changes, 0);
    name->SetAsString("good");
    // OnValidate saw both attempts, refused and accepted, in order.
    EXPECT_EQ(seen, (std::vector<std::string>{"bad", "good"}));
    EXPECT_EQ(changes, 1);
    ds->Post();
    EXPECT_EQ(name->GetAsString(), "good");
}

// OnChange is told once for every write, whichever conversion wrote it.
TEST_F(FieldsTest, OnChangeOncePerWrite) {
    struct Case {
        const char* field;
        std::function<void(TField*)> write;
    };
    // Each row writes through a different conversion or type, including Clear, and NAME appears
    // three times.
    const Case cases[] = {
        {"NAME", [](TField* f) { f->SetAsString("a"); }},
        {"NAME", [](TField* f) { f->SetAsInteger(1); }},
        {"INT", [](TField* f) { f->SetAsString("2"); }},
        {"INT", [](TField* f) { f->SetValue(rtl::Variant(3.0)); }},
        {"FLAG", [](TField* f) { f->SetAsString("True"); }},
        {"AMOUNT", [](TField* f) { f->SetAsInteger(4); }},
        {"DAY", [](TField* f) { f->SetAsString("01.01.2024"); }},
        {"ANY", [](TField* f) { f->SetAsFloat(1.5); }},
        {"NAME", [](TField* f) { f->Clear(); }},
    };
    for (const Case& c : cases) {
        int changes = 0;
        TField* f = F(c.field);
        // The handler captures this iteration's changes and f by reference.
        f->OnChange = TFieldNotifyEvent::FromFunction([&](TField* sender) {
            EXPECT_EQ(sender, f);
            ++changes;
        });
        c.write(f);
        EXPECT_EQ(changes, 1) << c.field;
        // Unhooked because the captured changes and f go out of scope when the iteration ends.
        f->OnChange = nullptr;
    }
    // The inserted record counts as modified after the writes.
    EXPECT_TRUE(ds->Modified());
}

// ------------------------------------------------------------------ calculated and lookup

class CalcFieldsTest : public dbtest::DbTest {
protected:
    // The fields are created and attached one by one before CreateDataSet, and TWICE is made
    // calculated before it is attached.
    void SetUp() override {
        DbTest::SetUp();
        ds = vcl::Create<TClientDataSet>(Owner());
        ds->SetName("Sales");
        auto* id = vcl::Create<TIntegerField>(Owner());
        id->SetFieldName("ID");
        id->SetDataSet(ds);
        amount = vcl::Create<TFloatField>(Owner());
        amount->SetFieldName("AMOUNT");
        amount->SetDataSet(ds);
        twice = vcl::Create<TFloatField>(Owner());
        twice->SetFieldName("TWICE");
        twice->SetFieldKind(TFieldKind::fkCalculated);
        twice->SetDataSet(ds);
        // Records the state of each call and sets TWICE to twice AMOUNT, leaving TWICE null while
        // AMOUNT is null.
        ds->OnCalcFields = TDataSetNotifyEvent::FromFunction([this](TDataSet* d) {
            states.push_back(d->State());
            if (!amount->IsNull()) twice->SetAsFloat(amount->GetAsFloat() * 2);
        });
        ds->CreateDataSet();
        // Three records with ID 1 to 3 and AMOUNT 10, 20 and 30, so TWICE reads 20, 40 and 60.
        for (int i = 1; i <= 3; ++i) ds->AppendRecord({i, i * 10.0});
        ds->First();
        // Cleared so each test sees only the states caused by its own steps.
        states.clear();
    }

    TClientDataSet* ds = nullptr;
    TField *amount = nullptr, *twice = nullptr;
    // Filled by OnCalcFields, one entry per call.
    std::vector<TDataSetState> states;
};

TEST_F(CalcFieldsTest, CalculatedOnScrollAndOnFieldChangeInCalcState) {
    EXPECT_TRUE(twice->Calculated());
    // A calculated field gets FieldNo 0, unlike data fields, which start at 1.
    EXPECT_EQ(twice->FieldNo(), 0);
    EXPECT_DOUBLE_EQ(twice->GetAsFloat(), 20.0);
    ds->Next();
    EXPECT_DOUBLE_EQ(twice->GetAsFloat(), 40.0);
    ds->Last();
    EXPECT_DOUBLE_EQ(twice->GetAsFloat(), 60.0);
    ASSERT_FALSE(states.empty());
    // Every OnCalcFields call seen ran in dsCalcFields, and the data set is back to browsing
    // afterwards.
    for (TDataSetState s : states) EXPECT_EQ(s, TDataSetState::dsCalcFields);
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);

    ds->Edit();
    amount->SetAsFloat(7);
    EXPECT_DOUBLE_EQ(twice->GetAsFloat(), 14.0);  // at once, before posting
    ds->Post();
    EXPECT_DOUBLE_EQ(twice->GetAsFloat(), 14.0);
    ds->Append();
    // The appended record's AMOUNT is null, so the handler leaves TWICE null.
    EXPECT_TRUE(twice->IsNull());
    amount->SetAsFloat(1.5);
    EXPECT_DOUBLE_EQ(twice->GetAsFloat(), 3.0);
    // Cancel drops the appended record and returns to the last record, AMOUNT 7, so TWICE reads 14
    // again.
    ds->Cancel();
    EXPECT_DOUBLE_EQ(twice->GetAsFloat(), 14.0);

    // Outside OnCalcFields and editing, a calculated field is not written.
    EXPECT_EQ(ErrorOf<EDatabaseError>([&] { twice->SetAsFloat(1); }), "Sales: Dataset not in edit or insert mode");
    // Locate on a calculated field fails with an error naming the field.
    EXPECT_THAT(ErrorOf<EDatabaseError>([&] { ds->Locate("TWICE", 20.0); }), HasSubstr("TWICE"));
}

TEST_F(CalcFieldsTest, LookupFieldsShowTheOtherDataSetsValue) {
    // The looked-up data set: client 1 and client 2, each with a name.
    auto* clients = MakeCds("Clients", {{"ID", TFieldType::ftInteger}, {"NAME", TFieldType::ftString, 30}});
    clients->AppendRecord({1, "Иванов"});
    clients->AppendRecord({2, "Петрова"});
    clients->First();

    auto* cards = vcl::Create<TClientDataSet>(Owner());
    auto* card = vcl::Create<TStringField>(Owner());
    card->SetFieldName("CARD");
    card->SetDataSet(cards);
    auto* clientId = vcl::Create<TIntegerField>(Owner());
    clientId->SetFieldName("CLIENT_ID");
    clientId->SetDataSet(cards);
    auto* clientName = vcl::Create<TStringField>(Owner());
    clientName->SetFieldName("CLIENT_NAME");
    // A lookup field matches the cards' KeyFields against the clients' LookupKeyFields and shows
    // the clients' LookupResultField.
    clientName->SetFieldKind(TFieldKind::fkLookup);
    clientName->SetLookupDataSet(clients);
    clientName->KeyFields = "CLIENT_ID";
    clientName->LookupKeyFields = "ID";
    clientName->LookupResultField = "NAME";
    // Attached after the lookup settings are filled in, and before CreateDataSet.
    clientName->SetDataSet(cards);
    cards->CreateDataSet();
    // Card 7001 points at client 2, card 7002 at client 1, and card 7003 at client 9, which does
    // not exist.
    cards->AppendRecord({"7001", 2});
    cards->AppendRecord({"7002", 1});
    cards->AppendRecord({"7003", 9});

    cards->First();
    EXPECT_TRUE(clientName->Lookup());
    EXPECT_EQ(clientName->GetAsString(), "Петрова");
    cards->Next();
    EXPECT_EQ(clientName->GetAsString(), "Иванов");
    cards->Next();
    EXPECT_TRUE(clientName->IsNull());  // no such client
    cards->Edit();
    // Changing the key while editing updates the lookup at once, before Post.
    clientId->SetAsInteger(2);
    EXPECT_EQ(clientName->GetAsString(), "Петрова");
    cards->Post();
    EXPECT_EQ(clients->RecNo(), 1);  // the looked-up data set does not move

    // The looked-up data set freed: the lookup field shows nothing, nothing breaks.
    rtl::TObject::Free(clients);
    EXPECT_EQ(clientName->LookupDataSet(), nullptr);
    cards->First();
    EXPECT_TRUE(clientName->IsNull());
}

}  // namespace
