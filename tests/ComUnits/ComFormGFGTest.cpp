// The window settings store on a file of the test's own.
#include "ComUnits/uComFormGFG.h"

#include "TempFolder.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "vcl/Forms.h"
#include "vcl/ScriptedUI.h"
#include "ymacomp/ReportSettings.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

// Each test points the store at a fresh INI file in its own temporary folder before it runs, so no
// state passes between tests; Settings() names the section that holds keys written as "form/name",
// or under the bare name when the form is empty.
class ComFormGFGStore : public ::testing::Test {
protected:
    TTempFolder dir;
    std::string file = dir / "ComFormGFG.INI";
    void SetUp() override { SetComFormGFGFileName(file); }
    std::string Settings() { return GFGSection("ruv", "Settings"); }
};

// The expected text gives the order: the upper-cased schema, then the module exactly as given,
// then the kind, joined by slashes.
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
    // With an empty form name the key is stored without a prefix and read back under "Rate"
    // itself.
    EXPECT_EQ(ComFormGFG().ReadString(Settings(), "Rate", ""), "2.5") << "numbers are written with a point";
    GetSetting("ruv", "", "Rate", v, nullptr, stFloat, rtl::Variant(0.0));
    EXPECT_DOUBLE_EQ(v.AsDouble(), 2.5);
    const rtl::TDateTime when = rtl::EncodeDateTime(2026, 3, 15, 13, 45, 10, 250);
    SetSetting("ruv", "Frm", "When", nullptr, rtl::Variant(when));
    GetSetting("ruv", "Frm", "When", v, nullptr, stDate, rtl::Variant());
    // Read as stDate, the value keeps only the date; the time of day that was written is dropped.
    EXPECT_DOUBLE_EQ(v.AsDouble(), rtl::EncodeDate(2026, 3, 15).Value());
    SetSetting("ruv", "Frm", "Short", nullptr, rtl::Variant(true));
    GetSetting("ruv", "Frm", "Short", v, nullptr, stBoolean, rtl::Variant(false));
    EXPECT_TRUE(v.AsBoolean());
    // Absent: the default, converted.
    GetSetting("ruv", "Frm", "Missing", v, nullptr, stInteger, rtl::Variant(std::string("7")));
    EXPECT_EQ(v.AsInteger(), 7);
}

TEST_F(ComFormGFGStore, AStoredTextOfTheWrongTypeIsReportedWithTheText) {
    // Written straight under the key GetSetting builds, so it bypasses SetSetting's typing.
    ComFormGFG().WriteString(Settings(), "Frm/Count", "1.5");
    rtl::Variant v;
    try {
        GetSetting("ruv", "Frm", "Count", v, nullptr, stInteger, rtl::Variant(0));
        FAIL() << "a decimal text is no integer";
    } catch (const rtl::Exception& e) {
        const std::string text = e.what();
        // rfind at 0 tests for a prefix: the message must begin with the function name, the
        // section and the key on separate lines, and must contain the offending text in angle
        // brackets further on.
        EXPECT_EQ(text.rfind("uComFormGFG.GetSetting\nсекция: " + Settings() + "\nключ: Frm/Count\n", 0), 0u) << text;
        EXPECT_NE(text.find("Неверный тип считываемого значения: <1.5>\nОшибка:"), std::string::npos) << text;
    }
}

TEST_F(ComFormGFGStore, AValueOfAnUnknownKindIsShownAndNotWritten) {
    // The scripted UI records each message box shown while it lives; exactly one must appear, and
    // the null value must leave no key behind.
    vcl::TScriptedUI ui;
    SetSetting("ruv", "Frm", "Nothing", nullptr, rtl::Variant::Null());
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_EQ(ui.LastBox().Caption, "Error");
    EXPECT_NE(ui.LastBox().Text.find("Incorrect type of written value"), std::string::npos);
    EXPECT_FALSE(ComFormGFG().ValueExists(Settings(), "Frm/Nothing"));
}

// A store that cannot be written (here its folder is a file) costs the choices, not the
// work: one warning naming the file, then silence, and nothing raised.
TEST_F(ComFormGFGStore, AStoreThatCannotBeWrittenIsAWarningOnce) {
    WriteFile(dir / "file", "");
    SetComFormGFGFileName(dir / "file/ComFormGFG.INI");
    vcl::TScriptedUI ui;
    EXPECT_NO_THROW(SetPeriodStart("ruv", rtl::EncodeDate(2026, 2, 1)));
    EXPECT_NO_THROW(WriteOrder("ruv", "q", "NAME"));
    EXPECT_NO_THROW(SetSetting("ruv", "Frm", "Count", nullptr, rtl::Variant(42)));
    // Created without an owner, so it is freed by hand after use.
    yma::TReportSettings* settings = vcl::Create<yma::TReportSettings>(nullptr);
    settings->SetShortStyle(true);
    EXPECT_NO_THROW(SaveReportSettings("ruv", *settings));
    rtl::TObject::Free(settings);
    // Four different writers fail on the same store, yet only one box appears overall, and it must
    // name the full path of the store.
    ASSERT_EQ(ui.Boxes().size(), 1u);
    EXPECT_NE(ui.LastBox().Text.find(dir / "file/ComFormGFG.INI"), std::string::npos) << ui.LastBox().Text;
    EXPECT_EQ(ui.LastBox().Icon(), vcl::TMsgIcon::Warning);
}

TEST_F(ComFormGFGStore, ThePeriodStoreReadsGarbageAsAbsent) {
    const rtl::TDateTime begin = rtl::EncodeDateTime(2026, 2, 1, 0, 0, 0, 0);
    SetPeriodStart("ruv", begin);
    EXPECT_DOUBLE_EQ(GetPeriodStart("ruv").Value(), begin.Value());
    ComFormGFG().WriteString(GFGSection("ruv", "Period"), "ENDING", "not a date");
    // An end that is not a date reads as 0, the same as an absent one.
    EXPECT_EQ(GetPeriodEnd("ruv").Value(), 0.0);
    SetClosingDate("ruv", rtl::Now());
    // A closing date of now counts as today; one a day earlier does not.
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
    // The end is the last millisecond of the month's last day.
    EXPECT_EQ(rtl::FormatDateTime("hh:nn:ss.zzz", end), "23:59:59.999");
    EXPECT_LT(end.Value(), rtl::Now().Value() + 31) << "the previous or the current month";
}

TEST_F(ComFormGFGStore, SortOrdersAndTheirDefaultsAreSeparateKeys) {
    std::string order;
    EXPECT_FALSE(ReadOrder("ruv", "W.Q.1A2B", order));
    // The order and the default order for the same query are separate keys: writing one does not
    // hide the other.
    WriteDefaultOrder("ruv", "W.Q.1A2B", "ID");
    WriteOrder("ruv", "W.Q.1A2B", "NAME DESC");
    ASSERT_TRUE(ReadOrder("ruv", "W.Q.1A2B", order));
    EXPECT_EQ(order, "NAME DESC");
    ASSERT_TRUE(ReadDefaultOrder("ruv", "W.Q.1A2B", order));
    EXPECT_EQ(order, "ID");
    DeleteDefaultOrder("ruv", "W.Q.1A2B");
    EXPECT_FALSE(ReadDefaultOrder("ruv", "W.Q.1A2B", order));
    EXPECT_TRUE(OrderStoreEnabled("ruv"));
    // The store is switched off by SAVE set to "0" in a section named directly rather than through
    // GFGSection.
    ComFormGFG().WriteString("RUV_ORDERBY", "SAVE", "0");
    EXPECT_FALSE(OrderStoreEnabled("ruv"));
}

// The output settings of a report window go to their own section and come back into a
// fresh panel as the operator left them: the addresses (one with a space and a comma in
// it), the chosen one, the compact look and the fixed address.
TEST_F(ComFormGFGStore, ReportSettingsGoBackIntoAFreshPanel) {
    vcl::TScriptedUI ui;
    using TFormPtr = std::unique_ptr<vcl::TForm, rtl::TObjectFree>;
    // Each call builds a new form that owns a new settings panel; resetting the pointer frees the
    // previous form, and the panel goes with it.
    auto panel = [](TFormPtr& form) {
        form.reset(vcl::Create<vcl::TForm>(nullptr));
        auto* rs = vcl::Create<yma::TReportSettings>(form.get());
        rs->SetParent(form.get());
        return rs;
    };
    const std::string section = GFGSection("ruv", "ReportSettings");
    TFormPtr first;
    yma::TReportSettings* rs = panel(first);
    rs->EmailList()->Add("ivanov@client.example");
    // This address holds quotes, a space and a comma, so it checks that the stored list reads back
    // with the item intact.
    rs->EmailList()->Add("\"Отдел, ПЦ\" <pc@bank.example>");
    rs->EmailList()->Add("petrova@client.example");
    rs->SetEmailIndex(1);
    rs->SetShortStyle(true);
    rs->SetUseCurrentAddress(true);
    SaveReportSettings("ruv", *rs);
    // The flags and the chosen index are stored as the text "1".
    EXPECT_EQ(ComFormGFG().ReadString(section, "Shrt", ""), "1");
    EXPECT_EQ(ComFormGFG().ReadString(section, "AtAdr", ""), "1");
    EXPECT_EQ(ComFormGFG().ReadString(section, "EInd", ""), "1");

    TFormPtr second;
    yma::TReportSettings* again = panel(second);
    LoadReportSettings("ruv", *again);
    ASSERT_EQ(again->EmailList()->Count(), 3) << again->EmailList()->CommaText();
    EXPECT_EQ(again->EmailList()->Strings(1), "\"Отдел, ПЦ\" <pc@bank.example>");
    EXPECT_EQ(again->EmailIndex(), 1);
    EXPECT_TRUE(again->ShortStyle());
    EXPECT_TRUE(again->UseCurrentAddress());

    // Turned off and emptied: the keys go, and a fresh panel keeps its own state.
    again->EmailList()->Clear();
    again->SetShortStyle(false);
    again->SetUseCurrentAddress(false);
    SaveReportSettings("ruv", *again);
    for (const char* key : {"ELst", "EInd", "Shrt", "AtAdr"})
        EXPECT_FALSE(ComFormGFG().ValueExists(section, key)) << key;
    TFormPtr third;
    yma::TReportSettings* fresh = panel(third);
    fresh->EmailList()->Add("kept@client.example");
    // With nothing stored, the panel's own address is kept and the index stays at -1, meaning none
    // is chosen.
    LoadReportSettings("ruv", *fresh);
    EXPECT_EQ(fresh->EmailList()->Count(), 1);
    EXPECT_EQ(fresh->EmailIndex(), -1);
    // No message box appeared across any save or load in this test.
    EXPECT_TRUE(ui.Boxes().empty());
}

// A store spoilt by hand: lines that are no settings and values of the wrong type give
// the defaults of those keys, and the good keys around them are still read.
TEST_F(ComFormGFGStore, GarbageLinesAndValuesOfTheWrongTypeGiveTheDefaults) {
    const std::string period = GFGSection("ruv", "Period"), report = GFGSection("ruv", "ReportSettings"),
                      order = GFGSection("ruv", "OrderBy");
    {
        // Written by hand in binary mode so the bytes go out exactly, including junk before any
        // section header.
        std::ofstream out(file, std::ios::binary);
        out << "\x01\x02 binary junk without a section\n"
            << "[" << period << "]\n"
            << "STARTING=the first of March\n"
            << "this line is no key\n"
            << "ENDING=2026-03-31 23:59:59.999\n"
            << "CLOSING=31.02.2026\n"
            << "[RUV_ORDERBY\n"
            << "SAVE=maybe\n"
            << "[" << order << "]\n"
            << "=no name\n"
            << "W.Q.1A2B=NAME DESC\n"
            << "[" << report << "]\n"
            << "EInd=second\n"
            << "Shrt=yes\n"
            << "AtAdr=1\n";
    }
    // A start that is no date reads as 0, the end written in ISO form with milliseconds is read,
    // and a closing day that does not exist in the calendar reads as 0.
    EXPECT_EQ(GetPeriodStart("ruv").Value(), 0.0);
    EXPECT_DOUBLE_EQ(GetPeriodEnd("ruv").Value(), rtl::EncodeDateTime(2026, 3, 31, 23, 59, 59, 999).Value());
    EXPECT_EQ(GetClosingDate("ruv").Value(), 0.0);
    EXPECT_FALSE(ClosedToday("ruv"));
    EXPECT_TRUE(OrderStoreEnabled("ruv")) << "a broken section header and a word for a number: the default";
    std::string text;
    // The line with an empty name does not stop the next key in the same section from being read.
    ASSERT_TRUE(ReadOrder("ruv", "W.Q.1A2B", text));
    EXPECT_EQ(text, "NAME DESC");
    // A stored period with a broken begin is no period: the default month is used.
    rtl::TDateTime begin(0.0), end(0.0), defBegin(0.0), defEnd(0.0);
    GetDefaultPeriod(defBegin, defEnd);
    GetReportPeriod("ruv", begin, end);
    EXPECT_EQ(begin.Value(), defBegin.Value());
    EXPECT_EQ(end.Value(), defEnd.Value());

    vcl::TScriptedUI ui;
    std::unique_ptr<vcl::TForm, rtl::TObjectFree> form(vcl::Create<vcl::TForm>(nullptr));
    auto* rs = vcl::Create<yma::TReportSettings>(form.get());
    rs->SetParent(form.get());
    rs->EmailList()->Add("a@client.example");
    rs->SetEmailIndex(0);
    LoadReportSettings("ruv", *rs);
    // The index text that is no number clears the choice the panel had, "yes" leaves the compact
    // look off, "1" turns the fixed address on, and the absent list keeps the panel's one address.
    EXPECT_EQ(rs->EmailIndex(), -1) << "an index that is no number: none chosen";
    EXPECT_FALSE(rs->ShortStyle()) << "a word for a number: the panel's own state";
    EXPECT_TRUE(rs->UseCurrentAddress());
    EXPECT_EQ(rs->EmailList()->Count(), 1);
}

}  // namespace
