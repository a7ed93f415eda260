// The window settings store on a file of the test's own.
#include "ComUnits/uComFormGFG.h"

#include "TempFolder.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "vcl/ScriptedUI.h"

#include <gtest/gtest.h>

namespace {

class ComFormGFGStore : public ::testing::Test {
protected:
    TTempFolder dir;
    std::string file = dir / "ComFormGFG.INI";
    void SetUp() override { SetComFormGFGFileName(file); }
    std::string Settings() { return GFGSection("ruv", "Settings"); }
};

TEST_F(ComFormGFGStore, SectionsAreTheUpperCasedSchemaTheModuleAndTheKind) {
    const std::string module = "R_Cards.dll";
    EXPECT_EQ(GFGSection("ruv", "Period", &module), "RUV/R_Cards.dll/Period");
}

TEST_F(ComFormGFGStore, TypedSettingsGoBackAsTheyWereWritten) {
    rtl::Variant v;
    SetSetting("ruv", "Frm", "Count", nullptr, rtl::Variant(42));
    GetSetting("ruv", "Frm", "Count", v, nullptr, stInteger, rtl::Variant(0));
    EXPECT_EQ(v.AsInteger(), 42);
    SetSetting("ruv", "", "Rate", nullptr, rtl::Variant(2.5));
    EXPECT_EQ(ComFormGFG().ReadString(Settings(), "Rate", ""), "2.5") << "numbers are written with a point";
    GetSetting("ruv", "", "Rate", v, nullptr, stFloat, rtl::Variant(0.0));
    EXPECT_DOUBLE_EQ(v.AsDouble(), 2.5);
    const rtl::TDateTime when = rtl::EncodeDateTime(2026, 3, 15, 13, 45, 10, 250);
    SetSetting("ruv", "Frm", "When", nullptr, rtl::Variant(when));
    GetSetting("ruv", "Frm", "When", v, nullptr, stDate, rtl::Variant());
    EXPECT_DOUBLE_EQ(v.AsDouble(), rtl::EncodeDate(2026, 3, 15).Value());
    SetSetting("ruv", "Frm", "Short", nullptr, rtl::Variant(true));
    GetSetting("ruv", "Frm", "Short", v, nullptr, stBoolean, rtl::Variant(false));
    EXPECT_TRUE(v.AsBoolean());
    // Absent: the default, converted.
    GetSetting("ruv", "Frm", "Missing", v, nullptr, stInteger, rtl::Variant(std::string("7")));
    EXPECT_EQ(v.AsInteger(), 7);
}

TEST_F(ComFormGFGStore, AStoredTextOfTheWrongTypeIsReportedWithTheText) {
    ComFormGFG().WriteString(Settings(), "Frm/Count", "1.5");
    rtl::Variant v;
    try {
        GetSetting("ruv", "Frm", "Count", v, nullptr, stInteger, rtl::Variant(0));
        FAIL() << "a decimal text is no integer";
    } catch (const rtl::Exception& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("uComFormGFG.GetSetting\nсекция: " + Settings() + "\nключ: Frm/Count\n", 0), 0u) << text;
        EXPECT_NE(text.find("Неверный тип считываемого значения: <1.5>\nОшибка:"), std::string::npos) << text;
    }
}

TEST_F(ComFormGFGStore, AValueOfAnUnknownKindIsShownAndNotWritten) {
    vcl::TScriptedUI ui;
    SetSetting("ruv", "Frm", "Nothing", nullptr, rtl::Variant::Null());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Caption, "Error");
    EXPECT_NE(ui.LastBox().Text.find("Incorrect type of written value"), std::string::npos);
    EXPECT_FALSE(ComFormGFG().ValueExists(Settings(), "Frm/Nothing"));
}

TEST_F(ComFormGFGStore, ThePeriodStoreReadsGarbageAsAbsent) {
    const rtl::TDateTime begin = rtl::EncodeDateTime(2026, 2, 1, 0, 0, 0, 0);
    SetPeriodStart("ruv", begin);
    EXPECT_DOUBLE_EQ(GetPeriodStart("ruv").Value(), begin.Value());
    ComFormGFG().WriteString(GFGSection("ruv", "Period"), "ENDING", "not a date");
    EXPECT_EQ(GetPeriodEnd("ruv").Value(), 0.0);
    SetClosingDate("ruv", rtl::Now());
    EXPECT_TRUE(ClosedToday("ruv"));
    SetClosingDate("ruv", rtl::IncDay(rtl::Now(), -1));
    EXPECT_FALSE(ClosedToday("ruv"));
}

TEST_F(ComFormGFGStore, TheDefaultPeriodIsAWholeCalendarMonth) {
    rtl::TDateTime begin(0.0), end(0.0);
    GetDefaultPeriod(begin, end);
    EXPECT_EQ(rtl::DayOf(begin), 1);
    EXPECT_EQ(rtl::MonthOf(begin), rtl::MonthOf(end));
    EXPECT_EQ(rtl::DayOf(end), rtl::DaysInAMonth(rtl::YearOf(end), rtl::MonthOf(end)));
    EXPECT_EQ(rtl::FormatDateTime("hh:nn:ss.zzz", end), "23:59:59.999");
    EXPECT_LT(end.Value(), rtl::Now().Value() + 31) << "the previous or the current month";
}

TEST_F(ComFormGFGStore, SortOrdersAndTheirDefaultsAreSeparateKeys) {
    std::string order;
    EXPECT_FALSE(ReadOrder("ruv", "W.Q.1A2B", order));
    WriteDefaultOrder("ruv", "W.Q.1A2B", "ID");
    WriteOrder("ruv", "W.Q.1A2B", "NAME DESC");
    ASSERT_TRUE(ReadOrder("ruv", "W.Q.1A2B", order));
    EXPECT_EQ(order, "NAME DESC");
    ASSERT_TRUE(ReadDefaultOrder("ruv", "W.Q.1A2B", order));
    EXPECT_EQ(order, "ID");
    DeleteDefaultOrder("ruv", "W.Q.1A2B");
    EXPECT_FALSE(ReadDefaultOrder("ruv", "W.Q.1A2B", order));
    EXPECT_TRUE(OrderStoreEnabled("ruv"));
    ComFormGFG().WriteString("RUV_ORDERBY", "SAVE", "0");
    EXPECT_FALSE(OrderStoreEnabled("ruv"));
}

}  // namespace
