// The caption dictionary: the key table against the registrations each group makes,
// registering and unregistering groups with their conditions, the currency read from the
// server, and the data field behind a format caption.
#include "FormReposit/uEXLBaseVostelReport.h"

#include "db/ClientDataSet.h"
#include "db/Fields.h"
#include "ora/OraPackage.h"
#include "res/Ucomrepresources.h"
#include "res/Ucomresources.h"
#include "rtl/Strings.h"
#include "vcl/ScriptedUI.h"

#include "FormReposit/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using reporttest::TModulePtr;

namespace {

// Test module that gives the base report a client data set and an EXL report of its own, so that
// the caption dictionary and the field lookups have real components to work on.
class TTestVostelReport : public TEXLBaseVostelReport {
public:
    using TEXLBaseVostelReport::TEXLBaseVostelReport;
    db::TClientDataSet* DS = nullptr;
    xl::TEXLReport* ExlRep = nullptr;

    // The report and its data set are wired before the base AfterCreate runs, so the base class
    // already sees both when it runs.
    void AfterCreate() override {
        EXLReport = ExlRep;
        ExlRep->DataSet = DS;
        TEXLBaseVostelReport::AfterCreate();
    }

protected:
    // The base components come first. DS gets a 50-character CLIENT_NAME string field and an
    // AMOUNT float field, which the format-caption test looks up by name; the data set is never
    // opened.
    void CreateFormComponents() override {
        TEXLBaseVostelReport::CreateFormComponents();
        DS = vcl::Create<db::TClientDataSet>(this);
        DS->SetName("DS");
        DS->FieldDefs().Add("CLIENT_NAME", db::TFieldType::ftString, 50);
        DS->FieldDefs().Add("AMOUNT", db::TFieldType::ftFloat);
        ExlRep = vcl::Create<xl::TEXLReport>(this);
        ExlRep->SetName("ExlRep");
    }
};

class CaptionDictionaryTest : public ::testing::Test {
protected:
    // Builds an unowned module for schema "RUV" on the given session, or on the fixture's default
    // session when none is given; TModulePtr frees it at the end of the test.
    TModulePtr<TTestVostelReport> Make(ora::TOraSession* s = nullptr) {
        return TModulePtr<TTestVostelReport>(vcl::Create<TTestVostelReport>(nullptr, s ? s : reporttest::Session(owner.c), "RUV"));
    }
    static std::string Value(TTestVostelReport& dm, const std::string& key) {
        xl::TEXLReportField* f = dm.ExlRep->Dictionary().FindField("res" + key);
        return f ? f->Value : "<none>";
    }
    static bool Has(TTestVostelReport& dm, const std::string& key) { return dm.ExlRep->Dictionary().FindField("res" + key) != nullptr; }
    // Counts only entries whose name starts with "res"; each match adds the comparison's true as
    // 1.
    static int Captions(TTestVostelReport& dm) {
        int n = 0;
        xl::TEXLReportDictionary& d = dm.ExlRep->Dictionary();
        for (int i = 0; i < d.Count(); ++i) n += d.Items(i)->Name.compare(0, 3, "res") == 0;
        return n;
    }

    vcl::TScriptedUI ui;
    reporttest::TOwner owner;
};

TEST_F(CaptionDictionaryTest, EveryGroupRegistersItsKeysInItsOrder) {
    // Registrations per group (-1: the key handled whatever the mask), in the order the
    // groups are handled.
    const std::vector<std::pair<int, int>> expected = {
        {1, 188}, {2, 69}, {3, 96}, {4, 48}, {5, 24}, {6, 5}, {7, 8}, {11, 132}, {12, 165}, {9, 11}, {10, 13},
        {13, 52}, {14, 30}, {15, 14}, {16, 35}, {17, 6}, {18, 7}, {19, 11}, {20, 26}, {21, 9}, {22, 7},
        {23, 12}, {24, 4}, {25, 7}, {-1, 1}, {26, 3}, {27, 19}};
    // Counts runs of equal groups in table order, so a group whose keys came in two separate runs
    // would appear twice and fail the comparison. Keys of groups 1, 1, 2 give {{1,2},{2,1}}.
    std::vector<std::pair<int, int>> seen;
    std::set<std::string> distinct;
    for (const TCaptionKey& k : CaptionKeys()) {
        if (seen.empty() || seen.back().first != k.Group) seen.push_back({k.Group, 0});
        ++seen.back().second;
        distinct.insert(k.Key);
        EXPECT_FALSE(k.Value.empty()) << k.Key;
    }
    EXPECT_EQ(seen, expected);
    // 1002 registrations hold 937 distinct keys, so 65 registrations repeat a key another group
    // also registers.
    EXPECT_EQ(CaptionKeys().size(), 1002u);
    EXPECT_EQ(distinct.size(), 937u);
    // The six phrase keys begin with the Cyrillic capital Er.
    EXPECT_EQ(distinct.count("\xD0\xA0hrase_0"), 1u);
    EXPECT_EQ(distinct.count("Phrase_0"), 0u);
}

TEST_F(CaptionDictionaryTest, ValuesFollowTheRulesOfTheirKeys) {
    auto dm = Make();
    dm->Currency = "EUR";
    // Bits 0 to 27 cover every group number in the table, so every distinct key ends up in the
    // dictionary once.
    dm->SetCaptionGroups(0x0FFFFFFF);
    EXPECT_EQ(Captions(*dm), 937);
    EXPECT_EQ(Value(*dm, "Card"), std::string(rrstrCard));
    EXPECT_EQ(Value(*dm, "ForPeriod"), std::string(rrstr_ForPeriod));
    EXPECT_EQ(Value(*dm, "TitleSmall"), rtl::AnsiLowerCase(rrstrTitle1.Text()));
    EXPECT_EQ(Value(*dm, "Fax"), rstr_Fax.Text());
    EXPECT_EQ(Value(*dm, "Summa"), std::string(rrstrSum));
    // Composite captions: two resources joined by a newline, the currency in parentheses, or the
    // thousands unit followed by the currency.
    EXPECT_EQ(Value(*dm, "CardsHolder"), std::string(rrstrCard) + "\n" + std::string(rrstrHolder));
    EXPECT_EQ(Value(*dm, "CompensationCurrency"), std::string(rrstrCompensation) + " (EUR)");
    EXPECT_EQ(Value(*dm, "RealizWithoutDis"), std::string(rrstrRealizWithoutDis) + ", " + std::string(rrstrThous) + " EUR");
    EXPECT_EQ(Value(*dm, "FDefaultCurrency"), "EUR");
    EXPECT_EQ(Value(*dm, "\xD0\xA0hrase_3"), std::string(rrstrPhrase_3));
    // No key may end up empty, including those that several groups register.
    for (const TCaptionKey& k : CaptionKeys()) EXPECT_FALSE(Value(*dm, k.Key).empty()) << k.Key;
}

TEST_F(CaptionDictionaryTest, UnregisteringDeletesAGroupsEntriesAndTheAlwaysKey) {
    auto dm = Make();
    // Price comes from group 11. MiddleDiscount is the key registered whatever the mask (the -1
    // entry of the table).
    dm->RegisterCaptionGroups(1u << 11, TCaptionOperation::Add);
    EXPECT_TRUE(Has(*dm, "Price"));
    EXPECT_TRUE(Has(*dm, "MiddleDiscount"));
    dm->RegisterCaptionGroups(1u << 11, TCaptionOperation::Delete);
    EXPECT_FALSE(Has(*dm, "Price"));
    EXPECT_FALSE(Has(*dm, "MiddleDiscount"));
    // Deleting group 11 clears its bit, leaving no group registered.
    EXPECT_EQ(dm->RegisteredGroups, 0u);
    // Whatever the mask, even none.
    dm->RegisterCaptionGroups(0, TCaptionOperation::Add);
    EXPECT_TRUE(Has(*dm, "MiddleDiscount"));
    // With mask 0 only the always-registered key is present.
    EXPECT_EQ(Captions(*dm), 1);
}

TEST_F(CaptionDictionaryTest, KeysOfAGroupThatNeedAnotherGroupWaitForItsNextRegistration) {
    auto dm = Make();
    // TotalClient is a group-1 key that needs group 10. It is left out while group 10 is absent,
    // and registering group 10 afterwards does not add it; only group 1's next registration checks
    // again and finds bit 10 set.
    dm->RegisterCaptionGroups(1u << 1, TCaptionOperation::Add);
    EXPECT_TRUE(Has(*dm, "Title"));
    EXPECT_FALSE(Has(*dm, "TotalClient"));
    dm->RegisterCaptionGroups(1u << 10, TCaptionOperation::Add);
    EXPECT_FALSE(Has(*dm, "TotalClient"));
    dm->RegisterCaptionGroups(1u << 1, TCaptionOperation::Add);
    EXPECT_TRUE(Has(*dm, "TotalClient"));
    // Group 7's totals need group 9 or group 10.
    dm->RegisterCaptionGroups(1u << 7, TCaptionOperation::Add);
    EXPECT_TRUE(Has(*dm, "TotalServices"));
}

TEST_F(CaptionDictionaryTest, TheGroupEightLineOfGroupFiveWinsOverTheGroupTenLine) {
    auto dm = Make();
    // Groups 8 and 10 are both registered before group 5, so group 5 writes the group-8 text for
    // fmtTotal_Emitent; the module with only group 10 gets the emitent text instead.
    dm->RegisterCaptionGroups((1u << 8) | (1u << 10), TCaptionOperation::Add);
    dm->RegisterCaptionGroups(1u << 5, TCaptionOperation::Add);
    EXPECT_EQ(Value(*dm, "fmtTotal_Emitent"), std::string(rrstr_fmt_TotalGroup));
    EXPECT_EQ(Value(*dm, "fmtTotalEmt_POS_EMITENT"), std::string(rrstr_fmt_TotalEmitentTO));
    auto only10 = Make();
    only10->RegisterCaptionGroups(1u << 10, TCaptionOperation::Add);
    only10->RegisterCaptionGroups(1u << 5, TCaptionOperation::Add);
    EXPECT_EQ(Value(*only10, "fmtTotal_Emitent"), std::string(rrstr_fmt_TotalEmitent));
}

TEST_F(CaptionDictionaryTest, SettingTheSameGroupsRewritesWithoutDeletingAndOthersGo) {
    auto dm = Make();
    dm->SetCaptionGroups((1u << 3) | (1u << 11));
    const int count = Captions(*dm);
    // The entry is changed by hand to prove that the next call writes the resource text again.
    dm->ExlRep->Dictionary().FindField("resCard")->Value = "changed";
    // Passing the current mask keeps the caption count unchanged and restores the resource value:
    // entries are rewritten in place.
    dm->SetCaptionGroups(dm->RegisteredGroups);
    EXPECT_EQ(Captions(*dm), count);
    EXPECT_EQ(Value(*dm, "Card"), std::string(rrstrCard));
    // Narrowing the mask removes group 11's Price but keeps group 3's Card, and RegisteredGroups
    // follows the new mask.
    dm->SetCaptionGroups(1u << 3);
    EXPECT_FALSE(Has(*dm, "Price"));
    EXPECT_TRUE(Has(*dm, "Card"));
    EXPECT_EQ(dm->RegisteredGroups, 1u << 3);
}

TEST_F(CaptionDictionaryTest, PrepareRegistersTheBaseGroups) {
    auto dm = Make();
    // Execute leaves mask 0x4003 registered, which carries Title and Executor but not group 11's
    // Price.
    dm->Execute();
    EXPECT_EQ(dm->RegisteredGroups, 0x4003u);
    EXPECT_TRUE(Has(*dm, "Title"));
    EXPECT_TRUE(Has(*dm, "Executor"));
    EXPECT_FALSE(Has(*dm, "Price"));
}

TEST_F(CaptionDictionaryTest, TheCurrencyComesFromTheServerAndEmptyIsKept) {
    TTempFolder dir;
    // The test works on a copy of the demo database so that the currency updates do not reach
    // other tests; the copy's main currency reads as "руб".
    const std::string file = reporttest::DemoCopy(dir);
    ora::TOraSession* s = reporttest::Session(owner.c, file);
    EXPECT_EQ(Make(s)->Currency, "руб");
    // Marking currency ID 2 as the only main one makes a newly made module read USD.
    reporttest::Exec(s, "UPDATE CURRENCY SET IS_MAIN = CASE ID WHEN 2 THEN 1 ELSE 0 END");
    auto dm = Make(s);
    EXPECT_EQ(dm->Currency, "USD");
    EXPECT_EQ(dm->PARAM_PACK->PackageName(), "RUV.PARAM_PACK");
    // A package that fails hands over to PC_PARAM_PACK, which answers.
    dm->GetMainCurrency("NO_SUCH_PACK");
    EXPECT_EQ(dm->Currency, "USD");
    EXPECT_EQ(dm->PARAM_PACK->PackageName(), "RUV.PC_PARAM_PACK");
    // Neither answers: the rouble.
    reporttest::Exec(s, "UPDATE CURRENCY SET IS_MAIN = 0");
    EXPECT_EQ(Make(s)->Currency, "руб");
    // With an empty currency the templates keep their separators: ", " at the end and empty
    // parentheses.
    dm->Currency = "";
    dm->RegisterCaptionGroups(1u << 11, TCaptionOperation::Add);
    EXPECT_EQ(Value(*dm, "PrceRtlVATWithCurr"), std::string(rrstrPriceRetailWithVAT) + ", ");
    EXPECT_EQ(Value(*dm, "IncreaseDiscount"), std::string(rrstrDscnt) + "()");
}

TEST_F(CaptionDictionaryTest, AFormatCaptionIsFilledFromTheFieldItNames) {
    auto dm = Make();
    // Groups 1, 2, 3 and 10 are registered so that both format captions checked below exist.
    dm->SetCaptionGroups((1u << 1) | (1u << 2) | (1u << 3) | (1u << 10));
    xl::TEXLReportDictionary& d = dm->ExlRep->Dictionary();
    // resfmtTotal_Client: the field Client_Name (any case).
    EXPECT_EQ(dm->FindValueField(d.FindField("resfmtTotal_Client")), dm->DS->FindField("CLIENT_NAME"));
    // resfmtTotal_Card: no Card field; the plain caption resTotal_Card does not exist
    // either, so the item keeps its text.
    xl::TEXLReportField* card = d.FindField("resfmtTotal_Card");
    const std::string before = card->Value;
    EXPECT_EQ(dm->FindValueField(card), nullptr);
    EXPECT_EQ(card->Value, before);
    // Without a field the plain caption's value is taken when there is one.
    xl::TEXLReportField* item = d.AddField("resfmtTotal");
    // A "%s" value with no matching field: the lookup replaces it with resTotal's value.
    item->Value = "%s";
    EXPECT_EQ(dm->FindValueField(item), nullptr);
    EXPECT_EQ(item->Value, d.FindField("resTotal")->Value);
}

}  // namespace
